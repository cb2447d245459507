/*
 * Free functions over a RowWindow value that do the grid's row arithmetic without a widget or
 * file. A move is two steps: planMove trims the requested distance to the records that exist, then
 * applyMove shifts recordPos and windowRow and reports how far the window's top moved. After the
 * file changes, clampPosition runs first and adjustWindow then places the window. rowBarFor and
 * barMoveFor translate between the window and the vertical scroll bar.
 */
#include "data/grid/cb_row_window.h"

#include <algorithm>

int32_t visibleRowsFor(int32_t clientHeight, int32_t titleHeight, int32_t rowHeight, int32_t lineWidth) {
  int32_t step = rowHeight + lineWidth;
  if (step <= 0) return 1;
  return std::max<int32_t>(1, (clientHeight - titleHeight) / step);
}

// Example: 10 visible rows and 3 records give 3 + 1 = 4 grid rows; an empty file gives 2.
int32_t rowCountFor(const RowWindow& w, bool bound) {
  if (!bound) return 2;
  int32_t v = std::min(w.visibleRows, w.recordCount);
  return v > 0 ? v + 1 : 2;
}

MovePlan planMove(const RowWindow& w, int32_t distance, bool kernelMode) {
  MovePlan plan;
  if (distance == 0 || w.recordCount <= 0) return plan;
  if (distance > 0) {
    if (w.recordPos >= w.recordCount) {
      if (!kernelMode || distance != 1) return plan;
      // Wrap: at record 5 of 5 the distance becomes 1 - 5 = -4, which lands on the first record.
      distance = 1 - w.recordPos;
      plan.nextColumn = true;
    }
    // Example: at record 3 of 5 a move of 10 is cut to 2.
    if (w.recordPos + distance >= w.recordCount) distance = w.recordCount - w.recordPos;
  } else {
    if (w.recordPos <= 1) return plan;
    if (w.recordPos + distance <= 1) distance = 1 - w.recordPos;
  }
  plan.distance = distance;
  return plan;
}

int32_t applyMove(RowWindow& w, int32_t distance) {
  int32_t oldTop = w.topPosition();
  int32_t rows = std::max<int32_t>(1, w.visibleRows);
  // Example: 10 rows, windowRow 9, record 20, a move of 3 keeps windowRow at 9; the top goes from
  // 11 to 14 and 3 is returned.
  w.windowRow = std::clamp(w.windowRow + distance, 0, rows - 1);
  w.recordPos += distance;
  // The window never starts before the first record.
  w.windowRow = std::min(w.windowRow, w.recordPos - 1);
  return w.topPosition() - oldTop;
}

bool clampPosition(RowWindow& w) {
  if (w.recordCount <= 0) {
    w.recordPos = 1;
    return false;
  }
  if (w.recordPos < 1) w.recordPos = 1;
  if (w.recordPos >= w.recordCount) {
    w.recordPos = w.recordCount;
    return true;
  }
  return false;
}

void adjustWindow(RowWindow& w) {
  int32_t rows = std::max<int32_t>(1, w.visibleRows);
  if (w.recordCount <= 0) {
    w.recordPos = 1;
    w.windowRow = 0;
    return;
  }
  if (w.windowRow > w.recordCount - 1) w.windowRow = w.recordCount - 1;
  int32_t below = rows - w.windowRow - 1;
  int32_t left = w.recordCount - w.recordPos;
  // Keeps the window full at the end: 10 rows, 50 records, record 48 on windowRow 2 gives 7 rows
  // below but only 2 records left, so windowRow becomes 7 and records 41 to 50 are shown.
  if (left < below && w.recordCount >= rows) w.windowRow += below - left;
  if (rows >= w.recordCount) w.windowRow = std::max(0, w.recordPos - 1);
  w.windowRow = std::clamp(w.windowRow, 0, std::min(rows - 1, w.recordPos - 1));
}

void windowAtBottom(RowWindow& w) {
  int32_t rows = std::max<int32_t>(1, w.visibleRows);
  w.recordPos = std::max<int32_t>(1, w.recordCount);
  w.windowRow = std::max(0, std::min(rows, w.recordCount) - 1);
}

RowBar rowBarFor(const RowWindow& w) {
  RowBar b;
  b.minimum = 1;
  // The extra visibleRows - 1 lets the thumb reach the last record with a full window.
  b.maximum = std::max<int32_t>(1, w.recordCount + w.visibleRows - 1);
  b.page = std::max<int32_t>(1, w.visibleRows);
  b.position = w.recordPos;
  return b;
}

BarMove barMoveFor(const RowWindow& w, RowBarAction action, int32_t thumbPos) {
  switch (action) {
    // These distances go one record above the window's top, or to the first record below its
    // bottom.
    case RowBarAction::LineUp: return {BarMove::By, -w.windowRow - 1};
    case RowBarAction::LineDown: return {BarMove::By, w.visibleRows - w.windowRow};
    case RowBarAction::PageUp: return {BarMove::By, -w.visibleRows};
    case RowBarAction::PageDown: return {BarMove::By, w.visibleRows};
    case RowBarAction::Thumb:
      if (thumbPos <= 1) return {BarMove::First, 0};
      // A thumb position becomes a distance from the current record; the ends map to First and
      // Last.
      if (thumbPos < w.recordCount) return {BarMove::By, thumbPos - w.recordPos};
      return {BarMove::Last, 0};
    case RowBarAction::Top: return {BarMove::First, 0};
    case RowBarAction::Bottom: return {BarMove::Last, 0};
    case RowBarAction::Tracking: break;
  }
  return {};
}
