/*
 * Checks the per-index extent store: an ExtentArray starts absent and answers Get with the
 * caller's default, SetExtentCount grows, shrinks or frees it, MoveExtentEntry moves one entry to
 * a new place, and SameExtents compares two arrays. Failures are compared by message text through
 * FailureOf.
 */
#include "data/grid/grid_extents.h"
#include "data/grid/grid_types.h"
#include "support/grid_failure.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FailureOf;

TEST(GridExtents, GrowShrinkAndFree) {
  ExtentArray a;
  EXPECT_FALSE(a.Present());
  EXPECT_EQ(a.Get(3, 40), 40);
  SetExtentCount(a, 3, 40);
  a.Set(1, 55);
  SetExtentCount(a, 5, 24);  // new entries take the new default, old ones stay
  EXPECT_EQ(a.Values(), (std::vector<int32_t>{40, 55, 40, 24, 24}));
  SetExtentCount(a, 2, 99);
  EXPECT_EQ(a.Values(), (std::vector<int32_t>{40, 55}));
  EXPECT_EQ(a.Get(7, 40), 40);  // beyond the kept entries: the default
  SetExtentCount(a, 0, 40);
  EXPECT_FALSE(a.Present());
}

TEST(GridExtents, Limits) {
  ExtentArray a;
  // A negative count fails at once, and so does a count of MaxExtentCount, so the array stays
  // absent.
  EXPECT_EQ(FailureOf([&] { SetExtentCount(a, -1, 0); }), "Too many rows or columns deleted");
  EXPECT_EQ(FailureOf([&] { SetExtentCount(a, MaxExtentCount, 0); }), "Grid too large for operation");
  EXPECT_FALSE(a.Present());
  SetExtentCount(a, 2, 7);
  EXPECT_EQ(FailureOf([&] { SetExtentCount(a, -1, 0); }), "Too many rows or columns deleted");
  EXPECT_EQ(a.Values(), (std::vector<int32_t>{7, 7}));  // a refused count changes nothing
}

TEST(GridExtents, MoveEntry) {
  struct Case {
    int from, to;
    std::vector<int32_t> want;
  };
  // MoveExtentEntry counts places from 1 while Set counts from 0: moving 1 to 4 lifts the first
  // value, 10, to the fourth place and shifts 20, 30 and 40 forward one; moving 5 to 5 leaves all
  // five as they were.
  const Case cases[] = {
      {1, 4, {20, 30, 40, 10, 50}},
      {4, 1, {40, 10, 20, 30, 50}},
      {2, 3, {10, 30, 20, 40, 50}},
      {5, 5, {10, 20, 30, 40, 50}},
  };
  for (const auto& c : cases) {
    ExtentArray a;
    SetExtentCount(a, 5, 0);
    for (int i = 0; i < 5; ++i) a.Set(i, (i + 1) * 10);
    MoveExtentEntry(a, c.from, c.to);
    EXPECT_EQ(a.Values(), c.want) << c.from << "->" << c.to;
  }
  ExtentArray absent;
  MoveExtentEntry(absent, 1, 2);
  EXPECT_FALSE(absent.Present());
}

TEST(GridExtents, Same) {
  ExtentArray a, b;
  EXPECT_TRUE(SameExtents(a, b));
  SetExtentCount(a, 2, 40);
  EXPECT_FALSE(SameExtents(a, b));
  SetExtentCount(b, 2, 40);
  EXPECT_TRUE(SameExtents(a, b));
  b.Set(1, 41);
  EXPECT_FALSE(SameExtents(a, b));
}

}  // namespace
