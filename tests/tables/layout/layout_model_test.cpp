/*
 * Tests how TCBETABModel builds grids, copies cells by slot, recomputes its bounds, clears itself
 * and walks cell chains. initTable lays out rows and columns of a fixed cell size starting at (56,
 * 120). InitTable instead divides a given rectangle. Both builders take cell slots from the
 * model's pool and link each cell into per-line chains. The helpers see the model only through its
 * line list, slot copies and the shared invariant checker.
 */
#include "tables/layout/layout_model.h"

#include "support/scripted_seam.h"
#include "support/tables/layout_invariants.h"

#include <gtest/gtest.h>

namespace {

std::vector<hx*> linesOf(const TCBETABModel& m) {
  std::vector<hx*> v;
  for (hx* l = m.firstLine; l; l = l->next) v.push_back(l);
  return v;
}

// Returns a copy of the cell in the slot. An unreadable slot fails the test but still returns a
// default bx.
bx cellAt(const TCBETABModel& m, std::int32_t slot) {
  bx c;
  EXPECT_TRUE(m.readVMMCell(slot, c));
  return c;
}

// gtest evaluates the streamed message only when the check fails, so front() runs only on a
// non-empty list.
void expectNoProblems(const TCBETABModel& m) {
  auto problems = testsupport::layoutInvariantProblems(m);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace

// Builds 2 rows of 3 cells, each 40 by 20. The lines lie at y 120, 140 and 160 and span x 56 to 56
// + 3 × 40 = 176. Slots are filled row by row, so slot 4 is the middle cell of row two, at x
// 96..136 and y 140..160.
TEST(LayoutModel, InitTableBuildsRegularGridAt56_120) {
  TCBETABModel m;
  ASSERT_TRUE(m.initTable(2, 3, 40, 20));
  auto lines = linesOf(m);
  ASSERT_EQ(lines.size(), 3u);
  const int ys[] = {120, 140, 160};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i]->y, ys[i]);
    EXPECT_EQ(lines[i]->left, 56);
    EXPECT_EQ(lines[i]->right, 176);
  }
  EXPECT_EQ(lines[0]->firstAbove, -1);
  EXPECT_EQ(lines[0]->firstBelow, 0);
  EXPECT_EQ(lines[2]->firstAbove, 3);
  EXPECT_EQ(lines[2]->firstBelow, -1);

  bx c0 = cellAt(m, 0), c5 = cellAt(m, 5), c4 = cellAt(m, 4);
  // Outer edges have type 0 and inner edges type 1. Slot 0 is the top-left corner and slot 5 the
  // bottom-right, so their types mirror each other.
  EXPECT_EQ((std::array<int, 4>{c0.topType, c0.leftType, c0.bottomType, c0.rightType}),
            (std::array<int, 4>{0, 0, 1, 1}));
  EXPECT_EQ((std::array<int, 4>{c5.topType, c5.bottomType, c5.leftType, c5.rightType}),
            (std::array<int, 4>{1, 0, 1, 0}));
  EXPECT_EQ(c4.rect(), (LayoutRect{96, 140, 136, 160}));
  EXPECT_EQ(c4.prevTop, 3);
  EXPECT_EQ(c4.nextBottom, 5);
  EXPECT_EQ(c5.nextTop, -1);
  EXPECT_EQ(c4.topLine, lines[1]);
  EXPECT_EQ(c4.bottomLine, lines[2]);
  EXPECT_EQ(m.tableRect, (LayoutRect{56, 120, 176, 160}));
  EXPECT_EQ(m.hMax, 176);
  EXPECT_EQ(m.vMax, 160);
  EXPECT_EQ(m.hPage, 40);
  EXPECT_EQ(m.activeCell, -1);
  EXPECT_EQ(m.pool().freeCount(), m.pool().slotCount() - 6);
  expectNoProblems(m);
}

// Divides (0,0)-(100,50) into 3 columns and 2 rows. Each column is 100 / 3 = 33 wide and the
// remainder is dropped, so the lines end at 99. Each row is exactly 50 / 2 = 25 high. The open
// left and right sides get type 4.
TEST(LayoutModel, InitTableDividesRectangleWithOpenSides) {
  TCBETABModel m;
  ASSERT_TRUE(m.InitTable(0, 0, 100, 50, 3, 2));
  auto lines = linesOf(m);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->right, 99);
  EXPECT_EQ(lines[2]->y, 50);
  bx first = cellAt(m, 0), last = cellAt(m, 5);
  EXPECT_EQ(first.rect(), (LayoutRect{0, 0, 33, 25}));
  EXPECT_EQ(first.leftType, 4);
  EXPECT_EQ(first.topType, 0);
  EXPECT_EQ(last.rightType, 4);
  EXPECT_EQ(last.bottomType, 0);
  EXPECT_EQ(m.tableRect, (LayoutRect{0, 0, 99, 50}));
  expectNoProblems(m);
}

// Every case must fail before anything is built, leaving no lines and no slot taken. Two columns
// of 0x7FFFFFFF do not fit in an int.
TEST(LayoutModel, GridBuildersRefuseEmptyAndNegativeSizes) {
  TCBETABModel m;
  struct Case {
    int rows, columns, w, h;
  } cases[] = {{0, 3, 40, 20}, {2, 0, 40, 20}, {-2, 3, 40, 20}, {2, 3, -40, 20}, {2, 3, 40, -1},
               {1, 2, 0x7FFFFFFF, 20}};
  for (const auto& c : cases) {
    EXPECT_FALSE(m.initTable(c.rows, c.columns, c.w, c.h)) << c.rows << "x" << c.columns;
    EXPECT_EQ(m.firstLine, nullptr);
    EXPECT_EQ(m.pool().freeCount(), m.pool().slotCount());
  }
  EXPECT_FALSE(m.InitTable(0, 0, 100, 50, 0, 2));
  EXPECT_FALSE(m.InitTable(100, 0, 0, 50, 3, 2));
  EXPECT_EQ(m.firstLine, nullptr);
}

// The pool has only 5 slots. A 2 × 3 grid needs 6, so it is refused with one information message
// and no slot taken. A 1 × 5 grid fits exactly.
TEST(LayoutModel, GridBuildersCheckThePoolCapacityFirst) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETABModel m(false, 5);
  EXPECT_FALSE(m.initTable(2, 3, 40, 20));
  EXPECT_EQ(m.firstLine, nullptr);
  EXPECT_EQ(m.pool().freeCount(), 5);
  ASSERT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
  EXPECT_EQ(seam.lastText(), QStringLiteral("单元数超过限制"));
  EXPECT_FALSE(m.InitTable(0, 0, 100, 50, 3, 2));
  EXPECT_TRUE(m.initTable(1, 5, 10, 10));
}

// The pool hands out released slot 1 first, then 3, 4 and 5. Row one gets slots 1 and 3 and row
// two gets 4 and 5, and every link uses those slots.
TEST(LayoutModel, GridLinksFollowTheSlotsThePoolHandsOut) {
  TCBETABModel m;
  // Slots 0 and 2 are taken (say by a caller that did not clear the pool).
  m.pool().alloc();
  m.pool().alloc();
  m.pool().alloc();
  m.pool().release(1);
  ASSERT_TRUE(m.initTable(2, 2, 10, 10));
  auto lines = linesOf(m);
  EXPECT_EQ(lines[0]->firstBelow, 1);
  bx first = cellAt(m, 1);
  EXPECT_EQ(first.nextTop, 3);
  EXPECT_EQ(lines[1]->firstBelow, 4);
  EXPECT_EQ(lines[2]->firstAbove, 4);
  bx second = cellAt(m, 4);
  EXPECT_EQ(second.nextBottom, 5);
  EXPECT_EQ(cellAt(m, 5).prevTop, 4);
}

TEST(LayoutModel, CopiesOfNoCellChangeNothing) {
  TCBETABModel m;
  ASSERT_TRUE(m.initTable(1, 1, 10, 10));
  bx buffer;
  buffer.text = "keep";
  EXPECT_FALSE(m.readVMMCell(-1, buffer));
  EXPECT_EQ(buffer.text, "keep");
  bx before = cellAt(m, 0);
  m.saveVMMCell(-1, buffer);
  EXPECT_EQ(cellAt(m, 0).text, before.text);
}

// GetRect derives tableRect, each line's right end and hMax from the cells. The 2 × 2 grid first
// ends at 56 + 2 × 40 = 136.
TEST(LayoutModel, GetRectFollowsTheCells) {
  TCBETABModel m;
  m.GetRect();  // no lines: nothing happens
  EXPECT_EQ(m.tableRect, LayoutRect{});
  ASSERT_TRUE(m.initTable(2, 2, 40, 20));
  // Widen the right column: its cells move their right edges to 200.
  for (std::int32_t s : {1, 3}) {
    bx c = cellAt(m, s);
    c.right = 200;
    m.saveVMMCell(s, c);
  }
  m.GetRect();
  EXPECT_EQ(m.tableRect, (LayoutRect{56, 120, 200, 160}));
  for (hx* l : linesOf(m)) EXPECT_EQ(l->right, 200);
  EXPECT_EQ(m.hMax, 200);
  expectNoProblems(m);
}

// The second ClearAllTable runs on an already empty model. Because every slot returns to the pool,
// a new grid starts again at slot 0.
TEST(LayoutModel, ClearAllTableEmptiesEverythingAndCanRepeat) {
  TCBETABModel m;
  ASSERT_TRUE(m.initTable(3, 3, 10, 10));
  m.textBoxes.push_back(std::make_unique<bx>());
  m.rowTexts = {"a"};
  m.originX = -20;
  m.ClearAllTable();
  m.ClearAllTable();
  EXPECT_EQ(m.firstLine, nullptr);
  EXPECT_EQ(m.lineCount(), 0);
  EXPECT_TRUE(m.textBoxes.empty());
  EXPECT_TRUE(m.rowTexts.empty());
  EXPECT_EQ(m.originX, 0);
  EXPECT_EQ(m.pool().freeCount(), m.pool().slotCount());
  ASSERT_TRUE(m.initTable(1, 1, 10, 10));
  EXPECT_EQ(m.firstLine->firstBelow, 0);

  // Boxes without any cells (a layout of boxes only) go too.
  TCBETABModel boxesOnly;
  boxesOnly.textBoxes.push_back(std::make_unique<bx>());
  boxesOnly.itemBoxes.push_back(std::make_unique<bx>());
  ASSERT_EQ(boxesOnly.firstLine, nullptr);
  boxesOnly.ClearAllTable();
  EXPECT_TRUE(boxesOnly.textBoxes.empty());
  EXPECT_TRUE(boxesOnly.itemBoxes.empty());
}

// The 64-slot pool bounds the walk. The looped three-cell chain is visited 64 times before
// walkTopChain returns false.
TEST(LayoutModel, ChainWalksStopOnACycle) {
  TCBETABModel m(false, 64);
  ASSERT_TRUE(m.initTable(1, 3, 10, 10));
  bx last;
  m.readVMMCell(2, last);
  last.nextTop = 0;  // cycle back to the first cell
  m.saveVMMCell(2, last);
  int visits = 0;
  EXPECT_FALSE(m.walkTopChain(0, [&](std::int32_t) { ++visits; }));
  EXPECT_EQ(visits, 64);
  m.GetRect();  // must return
  EXPECT_FALSE(testsupport::layoutInvariantProblems(m).empty());
}
