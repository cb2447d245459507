#pragma once
// Connects the kernels' column formats (display decimals and multipliers) to
// the current table definition.
#include "data/kernel/column_formats.h"

#include <vector>

class diskTab;

// The display decimals and multipliers of a table's columns, read from its
// definition file (the upward-report form when fromEp is set). The table's
// own lists are left as they are: the columns are read into a scratch
// definition of the same table. Nothing when table is null or the file
// cannot be read.
std::vector<ColumnFormat> tableColumnFormats(const diskTab* table, bool fromEp);

// Installs the source that answers for CurDiskTab.
void installTableColumnFormats();
