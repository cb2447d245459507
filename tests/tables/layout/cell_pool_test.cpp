/*
 * Tests MyMem, a pool of numbered slots. init sizes it and alloc hands out the lowest free slot,
 * or -1 once none is left. release puts a slot back so it is the next one given, and reset frees
 * every slot. at and write reach a slot's bx record only for indices inside the pool.
 */
#include "tables/layout/cell_pool.h"

#include "support/scripted_seam.h"

#include <gtest/gtest.h>

TEST(CellPool, HandsOutSlotsInOrderUntilFull) {
  MyMem pool;
  ASSERT_EQ(pool.init(MyMem::defaultSlotCount), 1);
  for (std::int32_t s = 0; s < MyMem::defaultSlotCount; ++s) ASSERT_EQ(pool.alloc(), s);
  EXPECT_EQ(pool.alloc(), -1);
  EXPECT_EQ(pool.freeCount(), 0);
  pool.reset();
  EXPECT_EQ(pool.freeCount(), MyMem::defaultSlotCount);
  EXPECT_EQ(pool.alloc(), 0);
}

TEST(CellPool, ReleasedSlotIsTheNextOneGiven) {
  MyMem pool;
  pool.init(64);
  for (int i = 0; i < 10; ++i) pool.alloc();
  pool.release(5);
  EXPECT_EQ(pool.alloc(), 5);
  EXPECT_EQ(pool.alloc(), 10);
}

// The pool offers exactly the count it was given: thirteen allocations succeed in order and the
// fourteenth gives -1.
TEST(CellPool, CountNotAMultipleOfEightOffersExactlyThatMany) {
  MyMem pool;
  pool.init(13);
  EXPECT_EQ(pool.freeCount(), 13);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(pool.alloc(), i);
  EXPECT_EQ(pool.alloc(), -1);
  pool.release(12);
  pool.release(13);  // outside: ignored
  EXPECT_EQ(pool.freeCount(), 1);
}

TEST(CellPool, SlotsOutsideThePoolHaveNoRecord) {
  MyMem pool;
  pool.init(8);
  bx cell;
  cell.text = "x";
  pool.write(8, cell);
  pool.write(-1, cell);
  EXPECT_EQ(pool.at(8), nullptr);
  EXPECT_EQ(pool.at(-1), nullptr);
  pool.write(7, cell);
  ASSERT_NE(pool.at(7), nullptr);
  EXPECT_EQ(pool.at(7)->text, "x");
}

TEST(CellPool, PoolWithoutStorageHandsOutNothing) {
  // The seam is installed so any message the uninitialised pool raises goes to the scripted seam.
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  MyMem pool;  // never initialised
  EXPECT_EQ(pool.alloc(), -1);
  EXPECT_EQ(pool.at(0), nullptr);
  pool.release(0);
  EXPECT_EQ(pool.freeCount(), 0);
}
