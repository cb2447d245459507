#include "data/grid/grid_layout.h"

#include <gtest/gtest.h>

#include <vector>

void PrintTo(const GridRect& r, std::ostream* os) {
  *os << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
}

namespace {

// One axis of a small grid: cell sizes, title cells, first scrolling cell,
// one-pixel lines and a client extent.
AxisLayout Axis(std::vector<int32_t> sizes, int32_t fixed, int32_t first, int32_t client, int32_t line = 1) {
  AxisLayout a;
  const int32_t count = static_cast<int32_t>(sizes.size());
  ComputeFixedLayout(a, line, fixed, first, count, [sizes](int32_t i) { return sizes.at(i); });
  ComputeScrollingLayout(a, client);
  return a;
}

// Five 40-pixel columns, one title column, 200 pixels of client width:
// column 0 covers 0..39 with its line at 40, column 1 41..80 (line 81),
// column 2 82..121, column 3 123..162, column 4 164..203 (cut at 200).
AxisLayout Columns(int32_t first = 1) { return Axis({40, 40, 40, 40, 40}, 1, first, 200); }

TEST(GridLayout, AxisBoundaries) {
  const AxisLayout a = Columns();
  EXPECT_EQ(a.FixedBoundary, 41);
  EXPECT_EQ(a.LastFullVisibleCell, 3);
  EXPECT_EQ(a.FullVisBoundary, 164);
  EXPECT_EQ(a.GridBoundary, 200);  // the partly shown column ends at the client edge

  const AxisLayout fits = Axis({40, 40, 40}, 1, 1, 200);
  EXPECT_EQ(fits.LastFullVisibleCell, 2);
  EXPECT_EQ(fits.GridBoundary, 123);

  const AxisLayout noLines = Axis({40, 40, 40, 40, 40}, 1, 1, 200, 0);
  EXPECT_EQ(noLines.FixedBoundary, 40);
  EXPECT_EQ(noLines.LastFullVisibleCell, 4);
  EXPECT_EQ(noLines.GridBoundary, 200);
}

TEST(GridLayout, LocateCellAtLinePixels) {
  const AxisLayout a = Columns();
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0}, {39, 0}, {40, 0},  // the line after a cell belongs to it
      {41, 1}, {81, 1}, {82, 2}, {163, 3}, {164, 4}, {204, 4}, {205, -1},
  };
  for (auto [x, cell] : cases) EXPECT_EQ(LocateCell(a, x), cell) << "x=" << x;
  const AxisLayout scrolled = Columns(3);
  EXPECT_EQ(LocateCell(scrolled, 41), 3);
  EXPECT_EQ(LocateCell(scrolled, 123), -1);
}

TEST(GridLayout, LastTopLeft) {
  const AxisLayout a = Columns();
  EXPECT_EQ(LastTopLeftFor(a, 4), 2);  // columns 2..4 fit in 200 pixels, 1..4 do not
  EXPECT_EQ(LastTopLeftFor(a, 3), 1);
  EXPECT_EQ(LastTopLeftFor(Axis({40, 300, 40}, 1, 1, 200), 1), 1);  // too wide: the cell itself
  EXPECT_EQ(LastTopLeftFor(Axis({40, 40, 40}, 1, 1, 200), 2), 1);   // all fit: the first one
}

GridLayout SmallGrid(CellCoord topLeft = {1, 1}, int32_t cols = 5) {
  GridLayout l;
  l.Horz = Axis(std::vector<int32_t>(static_cast<size_t>(cols), 40), 1, topLeft.X, 200);
  l.Vert = Axis({24, 24, 24, 24, 24}, 1, topLeft.Y, 120);  // rows at 25, 50, 75, 100
  return l;
}

TEST(GridLayout, BlockToScreen) {
  struct Case {
    CellSpan block;
    bool withLine;
    CellCoord topLeft;
    GridRect want;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, false, {1, 1}, {41, 25, 81, 49}},
      {{1, 1, 1, 1}, true, {1, 1}, {41, 25, 82, 50}},
      {{0, 0, 0, 0}, false, {1, 1}, {0, 0, 40, 24}},
      {{4, 4, 4, 4}, false, {1, 1}, {164, 100, 200, 120}},  // partly shown, cut at the client edge
      {{1, 1, 3, 2}, false, {1, 1}, {41, 25, 163, 74}},
      {{1, 1, 1, 1}, false, {2, 1}, {}},                     // scrolled out of view
      {{1, 1, 3, 1}, false, {2, 1}, {41, 25, 122, 49}},      // starts at the first column shown
      {{2, 1, 1, 1}, false, {1, 1}, {}},                     // reversed block
  };
  for (const auto& c : cases)
    EXPECT_EQ(BlockToScreen(SmallGrid(c.topLeft), c.block, c.withLine), c.want)
        << c.block.Left << "," << c.block.Top << " to " << c.block.Right << "," << c.block.Bottom;
  // A column more than one past the last fully visible one is not on screen.
  EXPECT_EQ(BlockToScreen(SmallGrid({1, 1}, 7), {5, 1, 5, 1}, false), GridRect{});
}

TEST(GridLayout, SizingHitTest) {
  const GridLayout l = SmallGrid();
  struct Case {
    TGridOptions options;
    int32_t x, y;
    MouseState state;
    int32_t index, line, offset;
  };
  const Case cases[] = {
      {goColSizing, 78, 10, msColSizing, 1, 81, 3},    // 3 pixels before the line
      {goColSizing, 85, 10, msColSizing, 1, 81, -4},   // 4 pixels after it
      {goColSizing, 77, 10, msNormal, -1, 0, 0},
      {goColSizing, 86, 10, msNormal, -1, 0, 0},
      {goColSizing, 81, 30, msNormal, -1, 0, 0},       // only in the title rows
      {goColSizing, 199, 10, msColSizing, 4, 200, 1},  // the partly shown column's edge
      {goRowSizing, 10, 49, msRowSizing, 1, 49, 0},
      {goRowSizing, 50, 49, msNormal, -1, 0, 0},       // only in the title columns
      {0, 81, 10, msNormal, -1, 0, 0},
  };
  for (const auto& c : cases) {
    const SizingHit h = SizingHitTest(l, c.options, c.x, c.y);
    EXPECT_EQ(h.State, c.state) << c.x << "," << c.y;
    EXPECT_EQ(h.Index, c.index) << c.x << "," << c.y;
    if (c.state != msNormal) {
      EXPECT_EQ(h.LinePos, c.line);
      EXPECT_EQ(h.Offset, c.offset);
    }
  }
}

}  // namespace
