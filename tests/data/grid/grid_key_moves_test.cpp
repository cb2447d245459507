#include "data/grid/grid_key_moves.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

namespace {

// 5 x 5 cells, one title row and column, columns 1..3 and rows 1..3 fully
// shown, the greatest top-left cell (2, 2).
KeyMoveInput Grid(CellCoord cur, CellCoord topLeft = {1, 1}) {
  KeyMoveInput in;
  in.Cur = cur;
  in.TopLeft = topLeft;
  in.ColCount = 5;
  in.RowCount = 5;
  in.FixedCols = 1;
  in.FixedRows = 1;
  in.LastFullVisibleCol = topLeft.X + 2;
  in.LastFullVisibleRow = topLeft.Y + 2;
  in.MaxTopLeft = {2, 2};
  in.Options = DefaultGridOptions;
  return in;
}

struct Case {
  const char* name;
  CellCoord cur;
  int key;
  bool ctrl, shift;
  CellCoord wantCur, wantTopLeft;
};

TEST(GridKeyMoves, Table) {
  const Case cases[] = {
      {"down", {1, 1}, Qt::Key_Down, false, false, {1, 2}, {1, 1}},
      {"up at the top stays", {1, 1}, Qt::Key_Up, false, false, {1, 1}, {1, 1}},
      {"right", {2, 1}, Qt::Key_Right, false, false, {3, 1}, {1, 1}},
      {"end", {2, 2}, Qt::Key_End, false, false, {4, 2}, {1, 1}},
      {"home", {3, 2}, Qt::Key_Home, false, false, {1, 2}, {1, 1}},
      {"page down moves row and top row", {1, 1}, Qt::Key_PageDown, false, false, {1, 3}, {1, 2}},
      {"ctrl+down scrolls only", {1, 1}, Qt::Key_Down, true, false, {1, 1}, {1, 2}},
      {"ctrl+end", {1, 1}, Qt::Key_End, true, false, {4, 4}, {1, 1}},
      {"ctrl+home", {3, 3}, Qt::Key_Home, true, false, {1, 1}, {1, 1}},
      {"ctrl+page down", {1, 1}, Qt::Key_PageDown, true, false, {1, 3}, {1, 1}},
      {"ctrl+right pages", {1, 1}, Qt::Key_Right, true, false, {3, 1}, {2, 1}},
      {"tab", {2, 1}, Qt::Key_Tab, false, false, {3, 1}, {1, 1}},
      {"tab wraps to next row", {4, 1}, Qt::Key_Tab, false, false, {1, 2}, {1, 1}},
      {"tab wraps to first row", {4, 4}, Qt::Key_Tab, false, false, {1, 1}, {1, 1}},
      {"shift+tab", {3, 2}, Qt::Key_Backtab, false, true, {2, 2}, {1, 1}},
      {"shift+tab wraps back", {1, 2}, Qt::Key_Backtab, false, true, {4, 1}, {1, 1}},
      {"shift+tab wraps to last row", {1, 1}, Qt::Key_Backtab, false, true, {4, 4}, {1, 1}},
  };
  for (const auto& c : cases) {
    const KeyMoveResult r = GridKeyMove(Grid(c.cur), c.key, c.ctrl, c.shift, false);
    EXPECT_EQ(r.Cur, c.wantCur) << c.name;
    EXPECT_EQ(r.TopLeft, c.wantTopLeft) << c.name;
  }
}

TEST(GridKeyMoves, TabSkipsColumnsThatAreNoStop) {
  KeyMoveInput in = Grid({1, 1});
  in.ColTabStop = [](int32_t c) { return c != 2 && c != 3; };
  EXPECT_EQ(GridKeyMove(in, Qt::Key_Tab, false, false, false).Cur, (CellCoord{4, 1}));
  // Shift+Tab: one step back; the repeated steps past columns that are no
  // stop go forwards, so a step back onto such a column returns to the start.
  in.Cur = {4, 1};
  const KeyMoveResult back = GridKeyMove(in, Qt::Key_Backtab, false, true, false);
  EXPECT_EQ(back.Cur, (CellCoord{4, 1}));
  EXPECT_TRUE(back.ShiftReleased);
  in.Cur = {1, 2};  // back over the row end onto column 4, a stop
  EXPECT_EQ(GridKeyMove(in, Qt::Key_Backtab, false, true, false).Cur, (CellCoord{4, 1}));
  // No column is a stop: a full round ends on the starting column.
  in.ColTabStop = [](int32_t) { return false; };
  in.Cur = {2, 1};
  EXPECT_EQ(GridKeyMove(in, Qt::Key_Tab, false, false, false).Cur, (CellCoord{2, 2}));
  // Alt+Tab is not the grid's.
  in.Cur = {2, 1};
  EXPECT_EQ(GridKeyMove(in, Qt::Key_Tab, false, false, true).Cur, (CellCoord{2, 1}));
}

TEST(GridKeyMoves, RowSelectAndF2) {
  KeyMoveInput in = Grid({1, 2});
  in.Options |= goRowSelect;
  EXPECT_EQ(GridKeyMove(in, Qt::Key_Right, false, false, false).Cur, (CellCoord{1, 3}));
  EXPECT_EQ(GridKeyMove(in, Qt::Key_End, false, false, false).Cur, (CellCoord{1, 4}));
  EXPECT_EQ(GridKeyMove(in, Qt::Key_Right, true, false, false).TopLeft, (CellCoord{1, 1}));
  EXPECT_TRUE(GridKeyMove(Grid({1, 1}), Qt::Key_F2, false, false, false).OpenEditor);
}

}  // namespace
