/*
 * Checks edge moves (rightExtend, rightPack, downExtend, downPack) and short-vertical-line merges
 * (DeleteShortVolLine, DeleteShortVx) on small layouts built straight into a model. Each table
 * case builds its layout with a setup function and runs one operation. A scripted seam counts
 * beeps during the operation. The case then compares the printed segments and cells, the beep
 * count, the modified flag and the fixture's graph invariants. Every case gets a fresh model and
 * seam, so cases share no state. Two more tests check that extending and then packing restores the
 * exact picture, and which border types a merged cell keeps.
 */
#include "layout_edit_fixture.h"

#include <functional>
#include <limits>

using namespace layoutedit;

namespace {

// One row of the edge table. setup builds the layout and move runs the edge operation. lines and
// cells are the expected fixture printouts, beeps is the count the seam must record, and modified
// is the expected value of the model's flag.
struct EdgeCase {
  const char* name;
  std::function<void(TCBETABModel&)> setup;
  std::function<void(TCBETABModel&)> move;
  std::string lines, cells;
  int beeps;
  int modified;
};

// Three rows and three columns of 40 x 20 cells at (56, 120), without texts so they match
// gridCells. The x edges are 56 + 40j, giving xs3 = 56, 96, 136, 176, and the y edges are 120 +
// 20i, giving ys3.
void grid3(TCBETABModel& m) { grid(m, 3, 3, 40, 20, false); }
const std::vector<int> xs3{56, 96, 136, 176}, ys3{120, 140, 160, 180};

// A cell over two rows on the left, two cells on the right.
void tallLeft(TCBETABModel& m) {
  // The middle segment at y 140 spans only x 96 to 136. Cell 0 therefore hangs from 120 and stands
  // on 160, while cells 1 and 2 meet at that short segment.
  build(m, {{56, 120, 136}, {96, 140, 136}, {56, 160, 136}},
        {{{56, 120, 96, 160}, ""}, {{96, 120, 136, 140}, ""}, {{96, 140, 136, 160}, ""}});
}
// A cell over two columns on top, two cells below.
void wideTop(TCBETABModel& m) {
  // All three segments span the full width here; only the lower row is split at x 96.
  build(m, {{56, 120, 136}, {56, 140, 136}, {56, 160, 136}},
        {{{56, 120, 136, 140}, ""}, {{56, 140, 96, 160}, ""}, {{96, 140, 136, 160}, ""}});
}

}  // namespace

TEST(EdgeMoves, MoveTheWholeGridLineThroughTheEdge) {
  // Moving an edge shifts every later edge by the same amount instead of squeezing the neighbour:
  // 96 to 106 turns 136 and 176 into 146 and 186. Positions are window coordinates, so with
  // originX -30 the window x 76 lands on table x 106. Packing onto the cell's own left edge,
  // extending left of it (90 for slot 4, whose left is 96), or an overflowing target beeps and
  // changes nothing. Slot -1 or 9 in a 3 x 3 grid is silently ignored. Extending to 57 leaves a
  // column 1 wide and shifts the rest left by 39.
  const EdgeCase cases[] = {
      {"widen the first column", grid3, [](TCBETABModel& m) { m.rightExtend(106, 0); },
       gridLines({56, 106, 146, 186}, ys3), gridCells({56, 106, 146, 186}, ys3), 0, 1},
      {"widen in client coordinates", [](TCBETABModel& m) { grid3(m); m.originX = -30; },
       [](TCBETABModel& m) { m.rightExtend(76, 0); },
       gridLines({56, 106, 146, 186}, ys3), gridCells({56, 106, 146, 186}, ys3), 0, 1},
      {"narrow onto the table's left edge", grid3, [](TCBETABModel& m) { m.rightPack(56, 0); },
       gridLines(xs3, ys3), gridCells(xs3, ys3), 1, 0},
      {"narrow through extend", grid3, [](TCBETABModel& m) { m.rightExtend(57, 0); },
       gridLines({56, 57, 97, 137}, ys3), gridCells({56, 57, 97, 137}, ys3), 0, 1},
      {"narrow onto the next edge left", grid3, [](TCBETABModel& m) { m.rightPack(96, 4); },
       gridLines(xs3, ys3), gridCells(xs3, ys3), 1, 0},
      {"past the next edge left", grid3, [](TCBETABModel& m) { m.rightExtend(90, 4); },
       gridLines(xs3, ys3), gridCells(xs3, ys3), 1, 0},
      {"bottom edge to its own place", grid3, [](TCBETABModel& m) { m.downExtend(140, 0); },
       gridLines(xs3, ys3), gridCells(xs3, ys3), 0, 0},
      {"raise the middle row's bottom", grid3, [](TCBETABModel& m) { m.downExtend(150, 3); },
       gridLines(xs3, {120, 140, 150, 170}), gridCells(xs3, {120, 140, 150, 170}), 0, 1},
      {"raise onto the row's top", grid3, [](TCBETABModel& m) { m.downPack(140, 3); },
       gridLines(xs3, ys3), gridCells(xs3, ys3), 1, 0},
      {"deepen the last row", grid3, [](TCBETABModel& m) { m.downExtend(200, 8); },
       gridLines(xs3, {120, 140, 160, 200}), gridCells(xs3, {120, 140, 160, 200}), 0, 1},
      {"beyond the coordinate range", grid3,
       [](TCBETABModel& m) { m.rightExtend(std::numeric_limits<int>::max(), 0); },
       gridLines(xs3, ys3), gridCells(xs3, ys3), 1, 0},
      {"no cell", grid3, [](TCBETABModel& m) { m.rightExtend(200, -1); m.downExtend(200, 9); },
       gridLines(xs3, ys3), gridCells(xs3, ys3), 0, 0},
      {"a cell over two rows grows with the edge it crosses", tallLeft,
       [](TCBETABModel& m) { m.downExtend(150, 1); }, "120:56-136 150:96-136 170:56-136",
       "0[56,120,96,170] 1[96,120,136,150] 2[96,150,136,170]", 0, 1},
      {"and shrinks with it", tallLeft, [](TCBETABModel& m) { m.downPack(121, 1); },
       "120:56-136 121:96-136 141:56-136", "0[56,120,96,141] 1[96,120,136,121] 2[96,121,136,141]", 0, 1},
      {"but the table's top stops it", tallLeft, [](TCBETABModel& m) { m.downPack(120, 1); },
       "120:56-136 140:96-136 160:56-136", "0[56,120,96,160] 1[96,120,136,140] 2[96,140,136,160]", 1, 0},
      {"a cell over two columns narrows with the edge it crosses", wideTop,
       [](TCBETABModel& m) { m.rightPack(70, 1); }, "120:56-110 140:56-110 160:56-110",
       "0[56,120,110,140] 1[56,140,70,160] 2[70,140,110,160]", 0, 1},
  };
  // Each case gets its own seam and model so beep counts and pool state start from zero.
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScriptedSeam seam;
    ui::ScopedSeam scoped(seam);
    TCBETABModel m;
    c.setup(m);
    c.move(m);
    EXPECT_EQ(lines(m), c.lines);
    EXPECT_EQ(cells(m), c.cells);
    EXPECT_EQ(seam.beeps, c.beeps);
    EXPECT_EQ(m.modified, c.modified);
    EXPECT_SOUND(m);
    // Only when a move modified the layout must the table rectangle's right and hMax have followed
    // the first segment's right end. In a refused case they are not checked here.
    if (c.modified) {
      EXPECT_EQ(m.tableRect.right, m.firstLine->right);
      EXPECT_EQ(m.hMax, m.tableRect.right);
    }
  }
}

// The picture includes borders, chain links, the free count and the active cell, so restoring the
// coordinates alone would not be enough to pass.
TEST(EdgeMoves, ExtendThenPackGivesBackTheLayout) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETABModel m;
  tallLeft(m);
  const std::string before = picture(m);
  // Slot 1's bottom goes from 140 to 175, pushing the bottom segment from 160 to 195. Then slot
  // 0's right goes from 96 to 120, pushing 136 to 160.
  m.downExtend(175, 1);
  m.rightExtend(120, 0);
  EXPECT_SOUND(m);
  // The packs undo both moves in reverse order: 120 back to 96, then 175 back to 140.
  m.rightPack(96, 0);
  m.downPack(140, 1);
  EXPECT_EQ(picture(m), before);
  EXPECT_EQ(seam.beeps, 0);
}

namespace {

// Like EdgeCase, plus activeAfter, the activeCell value the model must hold after the operation.
struct MergeCase {
  const char* name;
  std::function<void(TCBETABModel&)> setup;
  std::function<void(TCBETABModel&)> op;
  std::string cells;
  int beeps;
  int modified;
  std::int32_t activeAfter;
};

// Two rows of three 40 x 20 cells named "r<row>c<column>", whose unchanged picture is grid23Cells.
void grid23(TCBETABModel& m) { grid(m, 2, 3); }
// The right neighbour of slot 0 reaches over two rows.
void tallRight(TCBETABModel& m) {
  // Cell 1 runs from 120 to 160, because the segment at 140 covers only x 56 to 96.
  build(m, {{56, 120, 136}, {56, 140, 96}, {56, 160, 136}},
        {{{56, 120, 96, 140}, "a"}, {{96, 120, 136, 160}, "b"}, {{56, 140, 96, 160}, "c"}});
}
const char* grid23Cells =
    "0[56,120,96,140]'r0c0' 1[96,120,136,140]'r0c1' 2[136,120,176,140]'r0c2' "
    "3[56,140,96,160]'r1c0' 4[96,140,136,160]'r1c1' 5[136,140,176,160]'r1c2'";

}  // namespace

TEST(ShortVerticalLines, MergeWithTheRightNeighbourBetweenTheSameLines) {
  // A merge keeps the left cell's slot and text and frees the right one. For example, slot 0 grows
  // to x 136 and slot 1 disappears, and an active cell that was merged away becomes -1. A
  // neighbour spanning two rows is not merged: the only effect is the cleared selection, with
  // modified left at 0. DeleteShortVx on an active cell in the last column beeps. With a block it
  // merges horizontal runs of selected cells, but selections with no such run still report
  // modified 1 without changing the cells.
  const MergeCase cases[] = {
      {"merge keeps the left text", grid23, [](TCBETABModel& m) { m.curSlot = 0; m.DeleteShortVolLine(); },
       "0[56,120,136,140]'r0c0' 2[136,120,176,140]'r0c2' 3[56,140,96,160]'r1c0' 4[96,140,136,160]'r1c1' "
       "5[136,140,176,160]'r1c2'",
       0, 1, -1},
      {"neighbour over two rows: only unselected", tallRight,
       [](TCBETABModel& m) { select(m, {0}); m.curSlot = 0; m.DeleteShortVolLine(); },
       "0[56,120,96,140]'a' 1[96,120,136,160]'b' 2[56,140,96,160]'c'", 0, 0, -1},
      {"the merged neighbour was active", grid23,
       [](TCBETABModel& m) { m.activeCell = 1; m.curSlot = 0; m.DeleteShortVolLine(); },
       "0[56,120,136,140]'r0c0' 2[136,120,176,140]'r0c2' 3[56,140,96,160]'r1c0' 4[96,140,136,160]'r1c1' "
       "5[136,140,176,160]'r1c2'",
       0, 1, -1},
      {"active cell of the last column: nothing to delete", grid23,
       [](TCBETABModel& m) { m.activeCell = 2; m.DeleteShortVx(); }, grid23Cells, 1, 0, 2},
      {"active cell of the first column merges right", grid23,
       [](TCBETABModel& m) { m.activeCell = 3; m.DeleteShortVx(); },
       "0[56,120,96,140]'r0c0' 1[96,120,136,140]'r0c1' 2[136,120,176,140]'r0c2' 3[56,140,136,160]'r1c0' "
       "5[136,140,176,160]'r1c2'",
       0, 1, 3},
      {"a selected row becomes one cell", grid23,
       [](TCBETABModel& m) { select(m, {3, 4, 5}); m.DeleteShortVx(); },
       "0[56,120,96,140]'r0c0' 1[96,120,136,140]'r0c1' 2[136,120,176,140]'r0c2' 3[56,140,176,160]'r1c0'", 0,
       1, -1},
      {"the active cell's selected neighbour takes the block road", grid23,
       [](TCBETABModel& m) { m.activeCell = 2; select(m, {1, 2}); m.DeleteShortVx(); },
       "0[56,120,96,140]'r0c0' 1[96,120,176,140]'r0c1' 3[56,140,96,160]'r1c0' 4[96,140,136,160]'r1c1' "
       "5[136,140,176,160]'r1c2'",
       0, 1, -1},
      {"a selected column has no short vertical lines", grid23,
       [](TCBETABModel& m) { select(m, {1, 4}); m.DeleteShortVx(); }, grid23Cells, 0, 1, -1},
      {"a selected pair across a taller cell", tallRight,
       [](TCBETABModel& m) { select(m, {0, 1, 2}); m.DeleteShortVx(); },
       "0[56,120,96,140]'a' 1[96,120,136,160]'b' 2[56,140,96,160]'c'", 0, 1, -1},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScriptedSeam seam;
    ui::ScopedSeam scoped(seam);
    TCBETABModel m;
    c.setup(m);
    // Slots in use before the operation; merges only free slots, so the count afterwards can only
    // stay or shrink.
    const int used = m.pool().slotCount() - m.pool().freeCount();
    c.op(m);
    EXPECT_EQ(cells(m), c.cells);
    EXPECT_EQ(seam.beeps, c.beeps);
    EXPECT_EQ(m.modified, c.modified);
    EXPECT_EQ(m.activeCell, c.activeAfter);
    EXPECT_SOUND(m);
    // Removed cells gave their slots back; nothing stays selected after the
    // block forms.
    int count = 0, selected = 0;
    // Every cell reachable from some segment's below-chain is counted. The count must equal the
    // used slots, so no freed slot stays linked and no used slot is orphaned.
    for (const hx* l = m.firstLine; l; l = l->next)
      m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
        ++count;
        selected += m.pool().at(s)->selected;
      });
    EXPECT_EQ(count, m.pool().slotCount() - m.pool().freeCount());
    EXPECT_LE(count, used);
    EXPECT_EQ(selected, 0);
  }
}

TEST(ShortVerticalLines, MergedCellKeepsItsOwnBordersAndTakesTheRightOne) {
  TCBETABModel m;
  grid(m, 1, 2);
  // Each side gets a distinct value, so the expected array shows which cell each border came from.
  m.pool().at(0)->topType = 0;
  m.pool().at(0)->leftType = 2;
  m.pool().at(1)->rightType = 3;
  m.pool().at(1)->topType = 4;
  m.curSlot = 0;
  // Expected result: top and left stay cell 0's own (0 and 2), right comes from the removed cell
  // (3), and bottom stays at 1. Cell 1's top type 4 is dropped. The merged cell spans to 136, slot
  // 1 is freed with its text cleared, and changed is set.
  m.DeleteShortVolLine();
  bx c;
  ASSERT_TRUE(m.readVMMCell(0, c));
  EXPECT_EQ((std::array<int, 4>{c.topType, c.leftType, c.rightType, c.bottomType}),
            (std::array<int, 4>{0, 2, 3, 1}));
  EXPECT_EQ(m.curSlot, 0);
  EXPECT_EQ(m.curCell.right, 136);
  EXPECT_TRUE(m.pool().isFree(1));
  EXPECT_TRUE(m.pool().at(1)->text.empty());
  EXPECT_EQ(m.changed, 1);
}
