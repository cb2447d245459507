#include "data/grid/cb_row_window.h"

#include <gtest/gtest.h>

namespace {

RowWindow win(int pos, int count, int row, int visible) {
  RowWindow w;
  w.recordPos = pos;
  w.recordCount = count;
  w.windowRow = row;
  w.visibleRows = visible;
  return w;
}

// Runs planMove and applyMove as MoveBy does.
RowWindow moved(RowWindow w, int distance, bool kernel = false) {
  applyMove(w, planMove(w, distance, kernel).distance);
  return w;
}

TEST(RowWindow, MovesStopAtTheEndsAndKeepTheWindowInside) {
  struct Case {
    RowWindow from;
    int distance;
    int pos, row;
  } cases[] = {
      {win(18, 20, 5, 10), 5, 20, 7},    // clamped at the last record
      {win(3, 20, 2, 10), -100, 1, 0},   // clamped at the first
      {win(7, 20, 4, 10), 0, 7, 4},      // nothing
      {win(20, 20, 9, 10), 1, 20, 9},    // plain mode: Down on the last record stays
      {win(1, 20, 0, 10), -1, 1, 0},     // Up on the first record stays
      {win(9, 20, 8, 10), 3, 12, 9},     // window scrolls by 2, row held at the bottom
      {win(12, 20, 1, 10), -5, 7, 0},    // window scrolls up
      {win(5, 1000000, 4, 10), 999990, 999995, 9},
  };
  for (const auto& c : cases) {
    RowWindow w = moved(c.from, c.distance);
    EXPECT_EQ(w.recordPos, c.pos) << c.from.recordPos << "+" << c.distance;
    EXPECT_EQ(w.windowRow, c.row) << c.from.recordPos << "+" << c.distance;
  }
}

TEST(RowWindow, ApplyMoveReportsHowFarTheWindowTopMoved) {
  RowWindow w = win(9, 20, 8, 10);
  EXPECT_EQ(applyMove(w, 3), 2);  // rows 1..10 -> 3..12
  EXPECT_EQ(w.topPosition(), 3);
  w = win(12, 20, 5, 10);
  EXPECT_EQ(applyMove(w, -10), -5);  // the top moves only as far as the window must
  EXPECT_EQ(w.topPosition(), 2);
  w = win(5, 20, 2, 10);
  EXPECT_EQ(applyMove(w, 3), 0);
}

TEST(RowWindow, KernelDownOnTheLastRowWrapsToTheFirstRowOfTheNextColumn) {
  RowWindow w = win(4, 4, 3, 10);
  MovePlan p = planMove(w, 1, true);
  EXPECT_TRUE(p.nextColumn);
  EXPECT_EQ(p.distance, -3);
  applyMove(w, p.distance);
  EXPECT_EQ(w.recordPos, 1);
  EXPECT_EQ(w.windowRow, 0);
  // Only a move of one wraps; Page Down on the last row stays.
  EXPECT_EQ(planMove(win(4, 4, 3, 10), 10, true).distance, 0);
  // A unit of one row: no move at all, but still the next column.
  p = planMove(win(1, 1, 0, 10), 1, true);
  EXPECT_EQ(p.distance, 0);
  EXPECT_TRUE(p.nextColumn);
}

TEST(RowWindow, AdjustPlacesTheWindowAfterTheFileChanged) {
  struct Case {
    RowWindow from;
    int pos, row;
  } cases[] = {
      {win(3, 3, 0, 10), 3, 2},     // small file: row = position - 1
      {win(18, 20, 2, 10), 18, 7},  // window kept full at the end
      {win(5, 20, 2, 10), 5, 2},    // room below: row kept
      {win(9, 4, 8, 10), 4, 3},     // records gone: down to the last one
      {win(4, 0, 3, 10), 1, 0},     // file became empty: valid positions
      {win(1, 1, 0, 10), 1, 0},
  };
  for (const auto& c : cases) {
    RowWindow w = c.from;
    clampPosition(w);
    adjustWindow(w);
    EXPECT_EQ(w.recordPos, c.pos) << c.from.recordPos << "/" << c.from.recordCount;
    EXPECT_EQ(w.windowRow, c.row) << c.from.recordPos << "/" << c.from.recordCount;
  }
}

TEST(RowWindow, BottomRowCountAndBar) {
  RowWindow w = win(1, 3, 0, 10);
  EXPECT_EQ(rowCountFor(w, true), 4);
  EXPECT_EQ(rowCountFor(w, false), 2);
  EXPECT_EQ(rowCountFor(win(1, 0, 0, 10), true), 2);
  EXPECT_EQ(rowCountFor(win(1, 50, 0, 10), true), 11);

  windowAtBottom(w);
  EXPECT_EQ(w.recordPos, 3);
  EXPECT_EQ(w.windowRow, 2);
  w = win(1, 50, 0, 10);
  windowAtBottom(w);
  EXPECT_EQ(w.windowRow, 9);
  EXPECT_EQ(w.indexOfRow(1), 40);
  EXPECT_EQ(w.indexOfRow(10), 49);

  EXPECT_EQ(rowBarFor(win(7, 50, 3, 10)), (RowBar{1, 59, 10, 7}));
  EXPECT_EQ(visibleRowsFor(250, 24, 23, 1), 9);
  EXPECT_EQ(visibleRowsFor(10, 24, 23, 1), 1);
}

TEST(RowWindow, BarActions) {
  RowWindow w = win(20, 50, 4, 10);
  EXPECT_EQ(barMoveFor(w, RowBarAction::LineUp, 0), (BarMove{BarMove::By, -5}));  // just above the window
  EXPECT_EQ(barMoveFor(w, RowBarAction::LineDown, 0), (BarMove{BarMove::By, 6}));
  EXPECT_EQ(barMoveFor(w, RowBarAction::PageUp, 0), (BarMove{BarMove::By, -10}));
  EXPECT_EQ(barMoveFor(w, RowBarAction::Thumb, 1), (BarMove{BarMove::First, 0}));
  EXPECT_EQ(barMoveFor(w, RowBarAction::Thumb, 30), (BarMove{BarMove::By, 10}));
  EXPECT_EQ(barMoveFor(w, RowBarAction::Thumb, 50), (BarMove{BarMove::Last, 0}));
  EXPECT_EQ(barMoveFor(w, RowBarAction::Tracking, 30), BarMove{});
}

}  // namespace
