// Vertical lines and merging on small layouts built in the test: the
// expected lines and cells after each operation, the graph sound after
// every step, refusals changing nothing.
#include "layout_edit_fixture.h"

#include <functional>

using namespace layoutedit;

namespace {

// A cell over two rows left, two cells right of it.
void tallLeft(TCBETABModel& m) {
  // Each line triple reads left end, y, right end, as lines() prints them: the line at 140 starts
  // at 96, so only b and c meet it and a spans both rows.
  build(m, {{56, 120, 136}, {96, 140, 136}, {56, 160, 136}},
        {{{56, 120, 96, 160}, "a"}, {{96, 120, 136, 140}, "b"}, {{96, 140, 136, 160}, "c"}});
}
// Builds an operation that makes slot the current cell and inserts a short vertical line at window
// x there; a slot of -1 leaves no current cell, which the cases use to check the refusal.
auto vsplit = [](std::int32_t slot, int x) {
  return [=](TCBETABModel& m) {
    m.curSlot = slot;
    m.InsertShortVolLine(x);
  };
};
// What row3 gives untouched: one row of three 40-pixel cells from y 120 to 160. Every case that
// must change nothing compares against these two strings.
const char* row3Lines = "120:56-176 160:56-176";
const char* row3Cells = "0[56,120,96,160]'r0c0' 1[96,120,136,160]'r0c1' 2[136,120,176,160]'r0c2'";

// A head beside a stub head over three rows: two head rows of two cells
// (a b / c d) above a last row (e f) that merges never reach.
void head(TCBETABModel& m) {
  // The lines at 140 and 160 start at x 96, so the stub head S at 56 to 96 spans all three rows
  // while a to f sit in three rows of two.
  build(m, {{56, 120, 176}, {96, 140, 176}, {96, 160, 176}, {56, 180, 176}},
        {{{56, 120, 96, 180}, "S"},
         {{96, 120, 136, 140}, "a"},
         {{136, 120, 176, 140}, "b"},
         {{96, 140, 136, 160}, "c"},
         {{136, 140, 176, 160}, "d"},
         {{96, 160, 136, 180}, "e"},
         {{136, 160, 176, 180}, "f"}});
}
// The untouched output of head, used by the merge cases that must leave the layout as built.
const char* headLines = "120:56-176 140:96-176 160:96-176 180:56-176";
const char* headCells =
    "0[56,120,96,180]'S' 1[96,120,136,140]'a' 2[136,120,176,140]'b' 3[96,140,136,160]'c' 4[136,140,176,160]'d' "
    "5[96,160,136,180]'e' 6[136,160,176,180]'f'";
// The ids are copied into a vector because the array behind an initializer_list ends with the
// call, and the returned lambda runs later. blockSelected is set only for a non-empty list, so
// merge({}) calls makeToOne with no block.
auto merge = [](std::initializer_list<std::int32_t> ids) {
  std::vector<std::int32_t> v(ids);
  return [=](TCBETABModel& m) {
    for (std::int32_t s : v) m.pool().at(s)->selected = 1;
    m.blockSelected = !v.empty();
    m.makeToOne();
  };
};

}  // namespace

TEST(VerticalLines, AShortLineSplitsTheCurrentCellIntoLeftAndRight) {
  // Worked window coordinates: with originX -20, window x 50 gives layout x 70; under zoom 200,
  // window x 141 is 70.5 and lands on 71. With a selection, bInsertShortVolLine(66) on current
  // cell 0 is 10 right of its left edge 56, so cell 2 at 136 is split at 146.
  const EditCase cases[] = {
      {"the left part keeps the text", row3, vsplit(0, 70), row3Lines,
       "0[56,120,70,160]'r0c0' 3[70,120,96,160] 1[96,120,136,160]'r0c1' 2[136,120,176,160]'r0c2'"},
      {"the last cell of a row", row3, vsplit(2, 175), row3Lines,
       "0[56,120,96,160]'r0c0' 1[96,120,136,160]'r0c1' 2[136,120,175,160]'r0c2' 3[175,120,176,160]"},
      {"a cell over two rows: both parts span them", tallLeft, vsplit(0, 70), "120:56-136 140:96-136 160:56-136",
       "0[56,120,70,160]'a' 3[70,120,96,160] 1[96,120,136,140]'b' 2[96,140,136,160]'c'"},
      {"on the cell's edges or outside nothing happens",
       row3, [](TCBETABModel& m) { for (int x : {56, 96, 30, 200}) vsplit(0, x)(m); }, row3Lines, row3Cells},
      {"no current cell", row3, vsplit(-1, 70), row3Lines, row3Cells},
      {"window x with the origin", [](TCBETABModel& m) { row3(m); m.originX = -20; }, vsplit(0, 50), row3Lines,
       "0[56,120,70,160]'r0c0' 3[70,120,96,160] 1[96,120,136,160]'r0c1' 2[136,120,176,160]'r0c2'"},
      {"window x under a zoom of 200 % rounds up", [](TCBETABModel& m) { row3(m); m.zoom = 200; }, vsplit(0, 141),
       row3Lines, "0[56,120,71,160]'r0c0' 3[71,120,96,160] 1[96,120,136,160]'r0c1' 2[136,120,176,160]'r0c2'"},
      {"the line tool on a selection splits each cell as far right of its left",
       [](TCBETABModel& m) { row3(m); select(m, {0, 2}); },
       [](TCBETABModel& m) { m.curSlot = 0; m.bInsertShortVolLine(66); }, row3Lines,
       "0[56,120,66,160]'r0c0' 3[66,120,96,160] 1[96,120,136,160]'r0c1' 2[136,120,146,160]'r0c2' "
       "4[146,120,176,160]"},
      {"the line tool on an unselected cell splits it alone", [](TCBETABModel& m) { row3(m); select(m, {2}); },
       [](TCBETABModel& m) { m.curSlot = 1; m.bInsertShortVolLine(100); }, row3Lines,
       "0[56,120,96,160]'r0c0' 1[96,120,100,160]'r0c1' 3[100,120,136,160] 2[136,120,176,160]'r0c2'"},
      {"a long line splits every cell it crosses", tallLeft, [](TCBETABModel& m) { m.InsertLongVolLine(116); },
       "120:56-136 140:96-136 160:56-136",
       "0[56,120,96,160]'a' 1[96,120,116,140]'b' 3[116,120,136,140] 2[96,140,116,160]'c' 4[116,140,136,160]"},
      {"a long line on an edge splits nothing", tallLeft, [](TCBETABModel& m) { m.InsertLongVolLine(96); },
       "120:56-136 140:96-136 160:56-136", "0[56,120,96,160]'a' 1[96,120,136,140]'b' 2[96,140,136,160]'c'"},
  };
  for (const EditCase& c : cases) runCase(c);
}

// Sets distinct edge types and an alignment on a so the test can tell which values each part of
// the split keeps.
TEST(VerticalLines, TheNewPartTakesTheRightEdgeAndSplittingThenErasingGivesTheLayoutBack) {
  TCBETABModel m;
  tallLeft(m);
  bx& a = *m.pool().at(0);
  a.topType = 0, a.bottomType = 2, a.leftType = 3, a.rightType = 4, a.align = 5;
  const std::string before = picture(m);
  m.curSlot = 0;
  m.InsertShortVolLine(70);
  // readVMMCell copies a slot's cell into a bx and reports whether it succeeded; the test reads
  // the left part 0 and the new part 3.
  bx p, q;
  ASSERT_TRUE(m.readVMMCell(0, p));
  ASSERT_TRUE(m.readVMMCell(3, q));
  // The new right part gets left type 1 and copies a's top, bottom and right types, while the left
  // part keeps all four of a's types.
  EXPECT_EQ((std::array<int, 4>{q.topType, q.bottomType, q.leftType, q.rightType}), (std::array<int, 4>{0, 2, 1, 4}));
  EXPECT_EQ((std::array<int, 4>{p.topType, p.bottomType, p.leftType, p.rightType}), (std::array<int, 4>{0, 2, 3, 4}));
  EXPECT_EQ(p.align, 5);
  EXPECT_EQ(q.align, 6);
  EXPECT_EQ(m.curSlot, 0);
  EXPECT_EQ(m.changed, 1);
  EXPECT_SOUND(m);
  // Erasing the short line from the left part must also bring back the edge types and alignment,
  // since picture is compared whole.
  m.curSlot = 0;
  m.DeleteShortVolLine();
  EXPECT_EQ(picture(m), before);
}

TEST(VerticalLines, AFullPoolRefusesWithTheMessageAndAnyNumberOfCellsSplits) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  {
    // A pool of four slots: row3 uses three, so exactly one is free.
    TCBETABModel m(false, 4);
    row3(m);
    select(m, {0, 1, 2});
    const std::string before = picture(m);
    m.curSlot = 0;
    // Three selected cells would need three new slots, so the split is refused as a whole and the
    // picture stays as it was.
    m.bInsertShortVolLine(70);  // three splits, one slot
    EXPECT_EQ(picture(m), before);
    m.InsertLongVolLine(200);
    // ClearBlock drops the selection so the long line at 116 crosses only cell 1 (96 to 136) and
    // takes the last free slot.
    m.ClearBlock();
    m.InsertLongVolLine(116);  // one split: fits
    EXPECT_EQ(m.pool().freeCount(), 0);
    m.curSlot = 0;
    // No slot is left, so this split shows the pool-full message, the second information counted
    // below.
    m.InsertShortVolLine(70);
    EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 2);
    EXPECT_EQ(seam.lastText(), QStringLiteral("单元数超过限制"));
    EXPECT_EQ(seam.beeps, 2);
    EXPECT_SOUND(m);
  }
  // A long line down a column of 3000 rows.
  TCBETABModel m;
  // 3000 rows of one 40-wide, 2-high cell use 3000 slots; the long line at 70 crosses each cell
  // and takes another 3000, hence the free count below.
  grid(m, 3000, 1, 40, 2, false);
  m.InsertLongVolLine(70);
  EXPECT_EQ(m.pool().freeCount(), MyMem::defaultSlotCount - 6000);
  EXPECT_SOUND(m);
}

TEST(VerticalLines, InsertingAColumnRightOfACell) {
  // insertOneCol(slot, width) adds a column of that width right of the cell in slot. From slot 0
  // the new part lies at 96 to 126 and the table grows from 136 to 166; from slot 2 the cell above
  // widens instead of being split.
  const EditCase cases[] = {
      {"from the top: the whole column gets a new right part", [](TCBETABModel& m) { grid(m, 2, 2); },
       [](TCBETABModel& m) { m.insertOneCol(0, 30); }, "120:56-166 140:56-166 160:56-166",
       "0[56,120,96,140]'r0c0' 4[96,120,126,140] 1[126,120,166,140]'r0c1' 2[56,140,96,160]'r1c0' "
       "5[96,140,126,160] 3[126,140,166,160]'r1c1'"},
      {"from the second row: the cell above spans the new column", [](TCBETABModel& m) { grid(m, 2, 2); },
       [](TCBETABModel& m) { m.insertOneCol(2, 30); }, "120:56-166 140:56-166 160:56-166",
       "0[56,120,126,140]'r0c0' 1[126,120,166,140]'r0c1' 2[56,140,96,160]'r1c0' 4[96,140,126,160] "
       "3[126,140,166,160]'r1c1'"},
      {"a group head above widens with its column",
       [](TCBETABModel& m) {
         // Group head g spans x and y; inserting 20 right of y (slot 3) widens g from 136 to 156
         // and pushes h and z right by 20.
         build(m, {{56, 120, 176}, {56, 140, 176}, {56, 160, 176}},
               {{{56, 120, 136, 140}, "g"}, {{136, 120, 176, 140}, "h"}, {{56, 140, 96, 160}, "x"},
                {{96, 140, 136, 160}, "y"}, {{136, 140, 176, 160}, "z"}});
       },
       [](TCBETABModel& m) { m.insertOneCol(3, 20); }, "120:56-196 140:56-196 160:56-196",
       "0[56,120,156,140]'g' 1[156,120,196,140]'h' 2[56,140,96,160]'x' 3[96,140,136,160]'y' 5[136,140,156,160] "
       "4[156,140,196,160]'z'"},
      {"no width, no cell", [](TCBETABModel& m) { grid(m, 2, 2); },
       [](TCBETABModel& m) { m.insertOneCol(0, 0); m.insertOneCol(-1, 10); m.insertOneCol(7, 10); },
       "120:56-136 140:56-136 160:56-136",
       "0[56,120,96,140]'r0c0' 1[96,120,136,140]'r0c1' 2[56,140,96,160]'r1c0' 3[96,140,136,160]'r1c1'"},
  };
  for (const EditCase& c : cases) runCase(c);

  // A table too wide to widen gets no column, and no cell is split.
  TCBETABModel m;
  // Two columns of 16356 from x 56 end at 32768, the same edge at which right_kuo refused to
  // widen.
  grid(m, 2, 2, 16356, 20, false);
  const std::string before = picture(m);
  m.insertOneCol(0, 10);
  EXPECT_EQ(picture(m), before);
}

// Both chosen cells are in the 40-wide left column: it becomes 80 wide and each chosen cell is
// split at its middle, x 96, pushing the right column from 96 to 136.
TEST(VerticalLines, BlockColSplitsTheChosenCellsThroughTheirMiddles) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETABModel m;
  grid(m, 2, 2);
  select(m, {0, 2});
  m.curSlot = 0;
  m.blockCol();
  // The first row's chosen cell doubled its column; each chosen cell split.
  EXPECT_EQ(lines(m), "120:56-176 140:56-176 160:56-176");
  EXPECT_EQ(cells(m), "0[56,120,96,140]'r0c0' 4[96,120,136,140] 1[136,120,176,140]'r0c1' 2[56,140,96,160]'r1c0' "
                      "5[96,140,136,160] 3[136,140,176,160]'r1c1'");
  EXPECT_SOUND(m);
}

TEST(Merging, ABlockOfHeadCellsBecomesItsFirstCell) {
  // The expected output for a 2 x 2 merge drops the line at 140 and leaves cell 1 covering 96 to
  // 176 by 120 to 160. Selecting {1, 5} gives the same result as {1, 3} because the last row is
  // left out. Selecting {0, 1} is refused because the box 56 to 136 by 120 to 180 also holds
  // unselected c and e.
  const EditCase cases[] = {
      {"a 2 x 2 block: the texts joined by CR LF in row order", head, merge({1, 4}),
       "120:56-176 160:96-176 180:56-176",
       "0[56,120,96,180]'S' 1[96,120,176,160]'a\r\nb\r\nc\r\nd' 5[96,160,136,180]'e' 6[136,160,176,180]'f'"},
      {"a column of two", head, merge({1, 3}), "120:56-176 140:136-176 160:96-176 180:56-176",
       "0[56,120,96,180]'S' 1[96,120,136,160]'a\r\nc' 2[136,120,176,140]'b' 4[136,140,176,160]'d' "
       "5[96,160,136,180]'e' 6[136,160,176,180]'f'"},
      {"a row of two", head, merge({3, 4}), "120:56-176 140:96-176 160:96-176 180:56-176",
       "0[56,120,96,180]'S' 1[96,120,136,140]'a' 2[136,120,176,140]'b' 3[96,140,176,160]'c\r\nd' "
       "5[96,160,136,180]'e' 6[136,160,176,180]'f'"},
      {"a block reaching into the last row is cut off above it", head, merge({1, 5}),
       "120:56-176 140:136-176 160:96-176 180:56-176",
       "0[56,120,96,180]'S' 1[96,120,136,160]'a\r\nc' 2[136,120,176,140]'b' 4[136,140,176,160]'d' "
       "5[96,160,136,180]'e' 6[136,160,176,180]'f'"},
      {"empty texts add no lines", [](TCBETABModel& m) { head(m); m.pool().at(2)->text.clear(); m.pool().at(3)->text.clear(); },
       merge({1, 4}), "120:56-176 160:96-176 180:56-176",
       "0[56,120,96,180]'S' 1[96,120,176,160]'a\r\nd' 5[96,160,136,180]'e' 6[136,160,176,180]'f'"},
      {"one cell stays as it was", head, merge({2}), headLines, headCells},
      {"only the last row: nothing", head, merge({5, 6}), headLines, headCells},
      {"nothing selected", head, merge({}), headLines, headCells},
      {"a box the cells inside do not fill: refused", head, merge({0, 1}), headLines, headCells, 1},
  };
  for (const EditCase& c : cases) runCase(c);
}

TEST(Merging, ABlockThatCannotBecomeOneCellIsGivenBackWhole) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETABModel m;
  // Five cells turning round a middle one: no two of them share both lines
  // or a width, so no line between them can be erased.
  // The middle one is two cells, which do merge before the rest is stuck.
  build(m, {{56, 120, 216}, {96, 160, 176}, {136, 180, 176}, {136, 200, 216}, {96, 240, 216}, {56, 260, 216}},
        {{{56, 120, 96, 260}, "S"},
         {{96, 120, 176, 160}, "A"},
         {{176, 120, 216, 200}, "B"},
         {{136, 200, 216, 240}, "C"},
         {{96, 160, 136, 240}, "D"},
         {{136, 160, 176, 180}, "E"},
         {{136, 180, 176, 200}, "e"},
         {{96, 240, 216, 260}, "u"}});
  ASSERT_TRUE(problems(m).empty());
  const std::string before = picture(m);
  // Choosing A and C must leave the whole layout as built, with a single beep.
  select(m, {1, 3});
  m.makeToOne();
  EXPECT_EQ(picture(m), before);
  EXPECT_EQ(seam.beeps, 1);
  EXPECT_SOUND(m);
}

TEST(Merging, CheckBlockGivesTheFirstCellAndTheBoxAndClearsTheSelection) {
  TCBETABModel m;
  head(m);
  // The slots are selected out of order; checkBlock still reports slot 2 as the first cell.
  select(m, {4, 2, 5});
  int first = -1, left = 0, top = 0, right = 0, bottom = 0;
  // checkBlock returns 1 and writes the first cell and the box into its reference arguments, here
  // slot 2 and 136, 120, 176, 180.
  EXPECT_EQ(m.checkBlock(first, left, top, right, bottom), 1);
  EXPECT_EQ((std::array<int, 5>{first, left, top, right, bottom}), (std::array<int, 5>{2, 136, 120, 176, 180}));
  // checkBlock also clears every selected flag, so the second call finds no block and returns 0.
  for (std::int32_t s = 0; s < 7; ++s) EXPECT_EQ(m.pool().at(s)->selected, 0);
  EXPECT_EQ(m.checkBlock(first, left, top, right, bottom), 0);
}
