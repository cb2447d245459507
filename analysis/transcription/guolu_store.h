#pragma once
// Storing the two tables of a transcription answer as <work>/VTTAL.DBF (the
// rows) and <work>/VMSELE.DBF (the pages). Both are written beside their
// targets and checked before they are renamed in together, so that an
// unusable answer leaves the earlier pair as it was.
#include <QString>

#include <string>
#include <string_view>

namespace quelvora {

// Why the pair is not a usable transcription table for views of rowsPerUnit
// rows per page, or an empty text when it is: both open as DBF; VMSELE has
// a field MA01 and a field 2; VTTAL has MA01, LN and at least one value
// field (from field 5 on); VTTAL holds rowsPerUnit records for every VMSELE
// record.
QString checkGuoluTables(const std::string& vttalPath, const std::string& vmselePath, int rowsPerUnit);

// Writes the pair into workDir once it passes checkGuoluTables. An empty
// text on success; otherwise the message to show, and both earlier files
// are unchanged.
QString storeGuoluTables(const std::string& workDir, std::string_view vttal, std::string_view vmsele,
                         int rowsPerUnit);

}  // namespace quelvora
