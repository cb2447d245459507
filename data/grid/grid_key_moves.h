#pragma once
// How a navigation key moves the current cell and the top-left cell of the
// grid. A plain function over the grid's state, usable without a window.
// Keys are Qt key codes; Shift+Tab arrives as Qt::Key_Backtab.
#include "data/grid/grid_types.h"

#include <functional>

struct KeyMoveInput {
  CellCoord Cur;
  CellCoord TopLeft;
  int32_t ColCount = 0;
  int32_t RowCount = 0;
  int32_t FixedCols = 0;
  int32_t FixedRows = 0;
  int32_t LastFullVisibleCol = 0;
  int32_t LastFullVisibleRow = 0;
  CellCoord MaxTopLeft;  // the greatest useful top-left cell
  TGridOptions Options = 0;
  std::function<bool(int32_t)> ColTabStop;  // absent: every column is a stop
};

struct KeyMoveResult {
  CellCoord Cur;      // clamped to the scrolling cells
  CellCoord TopLeft;  // clamped to FixedCols/FixedRows .. MaxTopLeft
  bool OpenEditor = false;     // F2
  bool ShiftReleased = false;  // Shift+Tab: the step does not extend the selection
};

KeyMoveResult GridKeyMove(const KeyMoveInput& in, int key, bool ctrl, bool shift, bool alt);
