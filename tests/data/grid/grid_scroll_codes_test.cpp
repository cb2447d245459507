/*
 * Checks the scroll arithmetic that needs no widget. ScrollTarget maps a scroll code and a thumb
 * position to the new first scrolling cell of one axis. PixelScrollTarget does the same in pixels
 * for one column wider than its room. ScrollBarPosition maps a cell back onto the bar's 0..127
 * range.
 */
#include "data/grid/grid_scroll_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(GridScrollCodes, TargetPerCode) {
  // First scrolling cell 3 of 1..10, cells 3..6 fully shown, the page before
  // would start at 1.
  ScrollAxisState s{3, 1, 10, 6, 1, false};
  const std::pair<int, int32_t> cases[] = {
      {scLineUp, 2},   {scLineDown, 4},  {scPageUp, 1},        {scPageDown, 6},
      {scTop, 1},      {scBottom, 10},   {scThumbTrack, 3},    {scEndScroll, 3},
      {99, 3},
  };
  // An unknown code such as 99 leaves the position at 3. So does a tracking move while
  // ThumbTracking is false, and so does the end of a scroll.
  for (auto [code, want] : cases) EXPECT_EQ(ScrollTarget(s, code, 0), want) << "code " << code;

  EXPECT_EQ(ScrollTarget(s, scThumbPosition, 127), 10);
  EXPECT_EQ(ScrollTarget(s, scThumbPosition, 0), 1);
  EXPECT_EQ(ScrollTarget(s, scThumbPosition, 64), 6);  // 1 + 64 * 9 / 127 = 5.54, rounded
  s.ThumbTracking = true;
  EXPECT_EQ(ScrollTarget(s, scThumbTrack, 127), 10);
}

TEST(GridScrollCodes, ClampedAndNeverStuck) {
  ScrollAxisState top{1, 1, 10, 4, 1, false};
  EXPECT_EQ(ScrollTarget(top, scLineUp, 0), 1);
  EXPECT_EQ(ScrollTarget(top, scPageUp, 0), 1);
  ScrollAxisState bottom{10, 1, 10, 13, 8, false};
  EXPECT_EQ(ScrollTarget(bottom, scLineDown, 0), 10);
  // A page always moves at least one cell.
  ScrollAxisState wide{3, 1, 10, 3, 3, false};
  // The page before would also start at 3, yet a page down or up still steps one cell.
  EXPECT_EQ(ScrollTarget(wide, scPageDown, 0), 4);
  EXPECT_EQ(ScrollTarget(wide, scPageUp, 0), 2);
  // Everything fits: nothing moves, whatever the code.
  ScrollAxisState fits{1, 1, 1, 4, 1, true};
  // When the first and last cells are both 1, every code returns 1, even with a thumb position of
  // 127.
  for (int code = 0; code <= 8; ++code) EXPECT_EQ(ScrollTarget(fits, code, 127), 1);
}

TEST(GridScrollCodes, BarPosition) {
  EXPECT_EQ(ScrollBarPosition(1, 1, 10), 0);
  EXPECT_EQ(ScrollBarPosition(10, 1, 10), 127);
  EXPECT_EQ(ScrollBarPosition(5, 1, 10), 56);  // 4 * 127 / 9 = 56.4
  EXPECT_EQ(ScrollBarPosition(1, 1, 1), 0);    // everything fits: no division by zero
  EXPECT_EQ(ScrollBarPosition(2, 1, 0), 0);
}

TEST(GridScrollCodes, PixelOffsetOfSingleColumn) {
  // A 300-pixel column in 200 pixels of room: offsets 0..100.
  const int w = 300, space = 200, step = 8;
  // From an offset of 50, a line moves by the step of 8. A page of 200 overshoots and is clamped
  // to 100 or to 0.
  const std::pair<int, int32_t> cases[] = {{scLineDown, 58}, {scLineUp, 42}, {scPageDown, 100},
                                           {scPageUp, 0},    {scTop, 0},      {scBottom, 100}};
  for (auto [code, want] : cases)
    EXPECT_EQ(PixelScrollTarget(50, code, 0, w, space, step, false), want) << "code " << code;
  EXPECT_EQ(PixelScrollTarget(50, scThumbPosition, 70, w, space, step, false), 70);
  // A tracking move follows the thumb only when the last argument is true; otherwise the offset
  // stays at 50.
  EXPECT_EQ(PixelScrollTarget(50, scThumbTrack, 70, w, space, step, false), 50);
  EXPECT_EQ(PixelScrollTarget(50, scThumbTrack, 70, w, space, step, true), 70);
  EXPECT_EQ(PixelScrollTarget(0, scBottom, 0, 150, 200, step, false), 0);  // fits: stays at 0
}

}  // namespace
