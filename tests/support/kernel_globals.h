#pragma once
// Puts back the process-wide state a test of the grid in kernel mode
// changes: the current kernel, the column formats, the no-meaning cells,
// the base-table mode and keeping the cursor across units.
#include "data/grid/cb_grid_core.h"
#include "data/kernel/column_formats.h"
#include "data/kernel/cur_knl.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/system/process_values.h"

namespace testsupport {

inline void resetKernelGlobals() {
  curKnl = nullptr;
  installColumnFormatSource(nullptr);
  setCurrentNoMeaningCells(nullptr);
  BaseTableMode = 0;
  keepCursor = 1;
}

}  // namespace testsupport
