#pragma once
// The display decimals and multiplier of each column of the current report
// table, as its definition gives them. The kernels take them when they build
// their column list; the table definition (a layer above the kernels)
// installs the source, so the kernels do not depend on it.
#include <functional>
#include <string>
#include <vector>

struct ColumnFormat {
  std::string code;  // the column's code, which is also its field name in the data files
  int showDec = 0;   // display decimals
  int times = 1;     // multiplier 1, 10, 100 ...
};

// Returns the current table's column formats, from the upward-report form of
// the definition when `fromEp` is set; nothing when there is no current table.
using ColumnFormatSource = std::function<std::vector<ColumnFormat>(bool fromEp)>;

void installColumnFormatSource(ColumnFormatSource source);
// The formats from the installed source, or none when no source is installed.
std::vector<ColumnFormat> currentColumnFormats(bool fromEp);
