#pragma once
// Storing the result table the server computed for one analysis table as
// <table dir>/Total.dbf. The bytes are written beside the old result and
// checked before they replace it, so that an unusable answer leaves the
// earlier result as it was.
#include <QString>

#include <string>
#include <string_view>

namespace quelvora {

// Why bytes are not a usable result table for columnItems column items, or
// an empty text when they are: they open as a DBF; field 1 is a character
// field at least 9 wide (the page key); a field LN exists; from field 5 on
// there is one numeric field per column item (any fields after those are
// not looked at).
QString checkResultTable(const std::string& path, int columnItems);

// Writes bytes as <tableDir>/Total.dbf (an existing file of that name found
// without regard to case is replaced) once they pass checkResultTable. An
// empty text on success; otherwise why, and the old file is unchanged.
QString storeResultTable(const std::string& tableDir, std::string_view bytes, int columnItems);

}  // namespace quelvora
