#pragma once
// The rows a unit owns in a period data file (SDATA, MDATA: the unit code in
// field 1, LN in field 2, n rows with LN 1 to n in that order; SDATA1,
// MDATA1: field 1 only, one record per unit). Rows are always found by the
// unit code and LN, never by their position in the file, so a change of the
// table's row count never lets one unit's operation touch another's rows.
#include "tables/period_files/period_file_build.h"

#include <string>
#include <vector>

class Code4;
class Data4;
class StagedFiles;

// Appends the unit's rows: with LN, n blank rows with LN 1..n; without, n
// blank records carrying only the code. False when a write failed.
bool appendUnitRows(Data4* data, const std::string& code, int n, bool withLn);

// Removes every row whose field 1 holds the code (other marked records stay
// marked). The number of rows removed, negative on an engine error.
long deleteUnitRows(Data4* data, const std::string& code);

// True when some row of the open file carries the code.
bool hasUnitRows(Data4* data, const std::string& code);

struct RowSyncResult {
  bool changed = false;   // the file was written
  bool declined = false;  // rows holding data would go and the question said no
  bool failed = false;    // the file could not be opened or written
};

// Brings the file at path in line with the unit list: afterwards every unit
// of `units` has exactly its rows (LN 1..n in order; one record without LN)
// and nothing else is left. Rows of units not in the list go, as do
// duplicate rows and rows with an LN outside 1..n; a unit without rows gets
// blank ones. When the rows of a unit are incomplete or out of order the
// file is rewritten in place of a file beside it (units in the order they
// first appear, missing ones after them in list order). Before rows of a
// listed unit that hold values are dropped, askLoss decides. When progress
// is given it is called once per record and unit visited. With staged, a
// file that must change is always rewritten, into staged, for the caller
// to commit with others (changed then says it was staged).
RowSyncResult syncUnitRows(Code4& settings, const std::string& path, const std::vector<std::string>& units, int n,
                           bool withLn, const LossQuestion& askLoss,
                           const std::function<void()>& progress = {}, StagedFiles* staged = nullptr);

// The unit codes of a unit list (field 1 of every record, trimmed), in
// record order.
std::vector<std::string> unitCodesOf(Data4* list);
