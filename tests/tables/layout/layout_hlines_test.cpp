/*
 * Checks horizontal-line edits. InsertShorthx places a short line through the current cell and
 * InsertLonghx a line across the table. bInsertShorthx and blockRow form the line tool for a
 * selection. DelHengS, the del_heng cases and DeleteShorthx erase a cell's bottom line and merge
 * it with the cell below. Most cases go through runCase from the fixture, which compares printed
 * segments, cells and beeps and checks graph soundness. Other tests check which borders and
 * attributes a split copies, that a full slot pool refuses an insertion as a whole, and that
 * drawing a line and erasing it returns the exact picture.
 */
#include "layout_edit_fixture.h"

#include <functional>

using namespace layoutedit;

namespace {

// Builds a case operation that makes slot the current cell and inserts a short line at window y.
auto split = [](std::int32_t slot, int y) {
  return [=](TCBETABModel& m) {
    m.curSlot = slot;
    m.InsertShorthx(y);
  };
};
// Applies the splits in order. Later splits see the segments earlier ones made, which is how the
// joining and growing cases arise.
auto splits = [](std::vector<std::pair<std::int32_t, int>> steps) {
  return [=](TCBETABModel& m) {
    for (auto [slot, y] : steps) {
      m.curSlot = slot;
      m.InsertShorthx(y);
    }
  };
};
// The unchanged picture of row3: one row of three 40 x 40 cells between y 120 and 160.
const char* row3Cells = "0[56,120,96,160]'r0c0' 1[96,120,136,160]'r0c1' 2[136,120,176,160]'r0c2'";

// A tall cell left, two cells right of it.
void tallLeft(TCBETABModel& m) {
  // Same shape as the edge test's tallLeft, but with texts, so the tests can see which cell keeps
  // which text.
  build(m, {{56, 120, 136}, {96, 140, 136}, {56, 160, 136}},
        {{{56, 120, 96, 160}, "a"}, {{96, 120, 136, 140}, "b"}, {{96, 140, 136, 160}, "c"}});
}

}  // namespace

// A split keeps the slot for the upper part and gives the text to a new lower slot. Splitting slot
// 0 at 130 leaves 0 at 120 to 130 and adds 3 at 130 to 160 with 'r0c0'. A new segment extends a
// neighbour's segment at the same height, two separate segments are joined into one, and a
// different height makes its own segment.
TEST(HorizontalLines, ShortLinesSplitTheCurrentCellAndJoinSegments) {
  // Window y becomes table y after the origin and zoom. With originY -20, window 110 is table 130.
  // At 200 %, window 261 is table 130.5, which rounds up to 131. A y on or outside the cell's top
  // or bottom, or no current cell, changes nothing.
  const EditCase cases[] = {
      {"a segment of its own; the lower part takes the text", row3, split(0, 130),
       "120:56-176 130:56-96 160:56-176", "0[56,120,96,130] 1[96,120,136,160]'r0c1' 2[136,120,176,160]'r0c2' "
       "3[56,130,96,160]'r0c0'"},
      {"left and right: two segments at one height", row3, splits({{0, 130}, {2, 130}}),
       "120:56-176 130:56-96 130:136-176 160:56-176",
       "0[56,120,96,130] 1[96,120,136,160]'r0c1' 2[136,120,176,130] 3[56,130,96,160]'r0c0' "
       "4[136,130,176,160]'r0c2'"},
      {"then the middle joins them into one", row3, splits({{0, 130}, {2, 130}, {1, 130}}),
       "120:56-176 130:56-176 160:56-176",
       "0[56,120,96,130] 1[96,120,136,130] 2[136,120,176,130] 3[56,130,96,160]'r0c0' "
       "5[96,130,136,160]'r0c1' 4[136,130,176,160]'r0c2'"},
      {"the left neighbour's segment grows right", row3, splits({{0, 130}, {1, 130}}),
       "120:56-176 130:56-136 160:56-176",
       "0[56,120,96,130] 1[96,120,136,130] 2[136,120,176,160]'r0c2' 3[56,130,96,160]'r0c0' "
       "4[96,130,136,160]'r0c1'"},
      {"the right neighbour's segment grows left", row3, splits({{1, 130}, {0, 130}}),
       "120:56-176 130:56-136 160:56-176",
       "0[56,120,96,130] 1[96,120,136,130] 2[136,120,176,160]'r0c2' 4[56,130,96,160]'r0c0' "
       "3[96,130,136,160]'r0c1'"},
      {"different heights stay apart", row3, splits({{0, 130}, {1, 131}}),
       "120:56-176 130:56-96 131:96-136 160:56-176",
       "0[56,120,96,130] 1[96,120,136,131] 2[136,120,176,160]'r0c2' 3[56,130,96,160]'r0c0' "
       "4[96,131,136,160]'r0c1'"},
      {"on the cell's top or bottom nothing happens", row3, splits({{0, 120}, {0, 160}, {0, 170}}),
       "120:56-176 160:56-176", row3Cells},
      {"no current cell", row3, split(-1, 130), "120:56-176 160:56-176", row3Cells},
      {"window y with the origin", [](TCBETABModel& m) { row3(m); m.originY = -20; },
       split(0, 110), "120:56-176 130:56-96 160:56-176",
       "0[56,120,96,130] 1[96,120,136,160]'r0c1' 2[136,120,176,160]'r0c2' 3[56,130,96,160]'r0c0'"},
      {"window y under a zoom of 200 % rounds up", [](TCBETABModel& m) { row3(m); m.zoom = 200; },
       split(0, 261), "120:56-176 131:56-96 160:56-176",
       "0[56,120,96,131] 1[96,120,136,160]'r0c1' 2[136,120,176,160]'r0c2' 3[56,131,96,160]'r0c0'"},
  };
  for (const EditCase& c : cases) runCase(c);
}

// After the split, the upper part keeps all its borders, alignment, font height and selection. The
// lower part copies the bottom, left and right borders but gets top type 1, align 6, font height
// 16, "Fixedsys" and no selection. InsertShorthx sets changed and lineInserted but leaves modified
// at 0.
TEST(HorizontalLines, SplitCopiesBordersAndLeavesTheUpperPartItsOwn) {
  TCBETABModel m;
  grid(m, 1, 1, 40, 40);
  bx& c = *m.pool().at(0);
  c.topType = 0;
  c.bottomType = 2;
  c.leftType = 3;
  c.rightType = 4;
  c.align = 5;
  c.fontHeight = 24;
  c.selected = 1;
  m.curSlot = 0;
  m.InsertShorthx(140);
  bx p, q;
  ASSERT_TRUE(m.readVMMCell(0, p));
  ASSERT_TRUE(m.readVMMCell(1, q));
  EXPECT_EQ((std::array<int, 4>{p.topType, p.bottomType, p.leftType, p.rightType}), (std::array<int, 4>{0, 2, 3, 4}));
  EXPECT_EQ((std::array<int, 4>{q.topType, q.bottomType, q.leftType, q.rightType}), (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(p.align, 5);
  EXPECT_EQ(p.fontHeight, 24);
  EXPECT_EQ(p.selected, 1);
  EXPECT_EQ(q.align, 6);
  EXPECT_EQ(q.fontHeight, 16);
  EXPECT_EQ(q.fontName, "Fixedsys");
  EXPECT_EQ(q.selected, 0);
  EXPECT_EQ(m.curSlot, 0);
  EXPECT_EQ(m.changed, 1);
  EXPECT_EQ(m.lineInserted, 1);
  EXPECT_EQ(m.modified, 0);
}

TEST(HorizontalLines, LongLinesAndTheLineTool) {
  // A long line at 150 cuts cell 0 and cell 2 (140 to 160); each lower part takes the text. At
  // 140, a height that already has a segment, nothing changes even though cell 0 crosses it. With
  // the tool, an unselected current cell is split alone.
  const EditCase cases[] = {
      {"across the table, through a cell over two rows", tallLeft,
       [](TCBETABModel& m) { m.InsertLonghx(150); }, "120:56-136 140:96-136 150:56-136 160:56-136",
       "0[56,120,96,150] 1[96,120,136,140]'b' 2[96,140,136,150] 3[56,150,96,160]'a' 4[96,150,136,160]'c'"},
      {"at the height of a segment anywhere", tallLeft, [](TCBETABModel& m) { m.InsertLonghx(140); },
       "120:56-136 140:96-136 160:56-136", "0[56,120,96,160]'a' 1[96,120,136,140]'b' 2[96,140,136,160]'c'"},
      {"outside the table", tallLeft, [](TCBETABModel& m) { m.InsertLonghx(100); },
       "120:56-136 140:96-136 160:56-136", "0[56,120,96,160]'a' 1[96,120,136,140]'b' 2[96,140,136,160]'c'"},
      {"the tool on an unselected cell splits it alone", row3,
       [](TCBETABModel& m) { select(m, {2}); m.curSlot = 1; m.bInsertShorthx(130); },
       "120:56-176 130:96-136 160:56-176",
       "0[56,120,96,160]'r0c0' 1[96,120,136,130] 2[136,120,176,160]'r0c2' 3[96,130,136,160]'r0c1'"},
      {"the tool on a selection splits each cell as deep below its top",
       [](TCBETABModel& m) {
         // Cells 1 (120 to 130) and 3 (130 to 160) are stacked in the middle column between
         // full-height cells 0 and 2.
         build(m, {{56, 120, 176}, {96, 130, 136}, {56, 160, 176}},
               {{{56, 120, 96, 160}, "a"}, {{96, 120, 136, 130}, "b"}, {{136, 120, 176, 160}, "c"},
                {{96, 130, 136, 160}, "d"}});
         // With the current cell's top at 120, y 135 means 15 below each selected cell's top. Cell
         // 1 ends at 130, so that depth misses it and only cells 0 and 2 are split.
         select(m, {0, 1, 2});
       },
       [](TCBETABModel& m) { m.curSlot = 0; m.bInsertShorthx(135); },
       "120:56-176 130:96-136 135:56-96 135:136-176 160:56-176",
       "0[56,120,96,135] 1[96,120,136,130]'b' 2[136,120,176,135] 3[96,130,136,160]'d' 4[56,135,96,160]'a' "
       "5[136,135,176,160]'c'"},
      {"one row deeper, split through the middles", row3,
       [](TCBETABModel& m) { select(m, {0, 1}); m.curSlot = 0; m.blockRow(); },
       "120:56-176 160:56-136 200:56-176",
       "0[56,120,96,160] 1[96,120,136,160] 2[136,120,176,200]'r0c2' 3[56,160,96,200]'r0c0' 4[96,160,136,200]'r0c1'"},
  };
  // For blockRow, the selected cells double in height to 200 and split through their old bottoms,
  // the text going to the lower part. The unselected cell 2 only stretches to 200.
  for (const EditCase& c : cases) runCase(c);
}

// Unlike InsertShorthx, the tool clears every selection flag, including those of the three new
// slots, and sets modified. The current slot stays the same.
TEST(HorizontalLines, TheLineToolUnselectsAndMarksTheLayoutModified) {
  TCBETABModel m;
  row3(m);
  select(m, {0, 1, 2});
  m.curSlot = 2;
  m.bInsertShorthx(150);
  EXPECT_EQ(lines(m), "120:56-176 150:56-176 160:56-176");
  for (std::int32_t s = 0; s < 6; ++s) EXPECT_EQ(m.pool().at(s)->selected, 0) << s;
  EXPECT_EQ(m.modified, 1);
  EXPECT_EQ(m.curSlot, 2);
  EXPECT_SOUND(m);
}

TEST(HorizontalLines, AFullPoolRefusesEveryInsertionBeforeChangingAnything) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  // A pool for four cells; three are used by the grid, so the first split takes the last free
  // slot.
  TCBETABModel m(false, 4);
  grid(m, 1, 3, 40, 40);
  m.curSlot = 0;
  m.InsertShorthx(130);  // takes the last slot
  const std::string full = picture(m);
  m.curSlot = 1;
  m.InsertShorthx(130);
  EXPECT_EQ(seam.beeps, 1);
  m.InsertLonghx(140);
  EXPECT_EQ(seam.beeps, 2);
  select(m, {1, 2});
  const std::string selected = picture(m);
  m.bInsertShorthx(140);
  EXPECT_EQ(seam.beeps, 3);
  // Each refused insertion beeps once and leaves even the selection untouched. Clearing the block
  // then gives back the exact picture taken before selecting.
  EXPECT_EQ(picture(m), selected);
  m.blockRow();
  EXPECT_EQ(seam.beeps, 4);
  EXPECT_EQ(picture(m), selected);
  m.ClearBlock();
  EXPECT_EQ(picture(m), full);
  EXPECT_SOUND(m);

  // Two cells to split and one slot left: refused as a whole too.
  TCBETABModel n(false, 4);
  grid(n, 1, 3, 40, 40);
  select(n, {0, 1});
  n.curSlot = 0;
  const std::string before = picture(n);
  // Splitting two selected cells needs two slots. Only one is free, so nothing is split, not even
  // the first cell.
  n.bInsertShorthx(130);
  EXPECT_EQ(picture(n), before);
  EXPECT_EQ(seam.beeps, 5);
}

TEST(HorizontalLines, ErasingMergesWithTheCellDirectlyBelow) {
  // Makes slot the current cell and erases its bottom line, merging it with the cell directly
  // below.
  auto erase = [](std::int32_t slot) {
    return [=](TCBETABModel& m) {
      m.curSlot = slot;
      m.DelHengS();
    };
  };
  auto grid23 = [](TCBETABModel& m) { grid(m, 2, 3); };
  const std::string grid23Cells =
      "0[56,120,96,140]'r0c0' 1[96,120,136,140]'r0c1' 2[136,120,176,140]'r0c2' 3[56,140,96,160]'r1c0' "
      "4[96,140,136,160]'r1c1' 5[136,140,176,160]'r1c2'";
  // Erasing the left end of a segment trims it from the left (140:96-176), and the right end trims
  // it from the right. The middle piece leaves two segments, with the right one linked next after
  // the left. The upper cell extends to the lower cell's bottom and the lower slot is freed. A
  // bottom-row cell changes nothing silently. A cell below of a different width beeps instead.
  const EditCase cases[] = {
      {"the whole segment goes", [](TCBETABModel& m) { grid(m, 2, 1); }, erase(0), "120:56-96 160:56-96",
       "0[56,120,96,160]'r0c0'"},
      {"the left end of a segment", grid23, erase(0), "120:56-176 140:96-176 160:56-176",
       "0[56,120,96,160]'r0c0' 1[96,120,136,140]'r0c1' 2[136,120,176,140]'r0c2' 4[96,140,136,160]'r1c1' "
       "5[136,140,176,160]'r1c2'"},
      {"the right end of a segment", grid23, erase(2), "120:56-176 140:56-136 160:56-176",
       "0[56,120,96,140]'r0c0' 1[96,120,136,140]'r0c1' 2[136,120,176,160]'r0c2' 3[56,140,96,160]'r1c0' "
       "4[96,140,136,160]'r1c1'"},
      {"the middle piece leaves two segments, the right one next", grid23, erase(1),
       "120:56-176 140:56-96 140:136-176 160:56-176",
       "0[56,120,96,140]'r0c0' 1[96,120,136,160]'r0c1' 2[136,120,176,140]'r0c2' 3[56,140,96,160]'r1c0' "
       "5[136,140,176,160]'r1c2'"},
      {"the bottom row has no line to erase", grid23, erase(4), "120:56-176 140:56-176 160:56-176", grid23Cells},
      {"a wider cell below", [](TCBETABModel& m) {
         build(m, {{56, 120, 136}, {56, 140, 136}, {56, 160, 136}},
               {{{56, 120, 96, 140}, "a"}, {{96, 120, 136, 140}, "b"}, {{56, 140, 136, 160}, "c"}});
       },
       erase(0), "120:56-136 140:56-136 160:56-136", "0[56,120,96,140]'a' 1[96,120,136,140]'b' 2[56,140,136,160]'c'",
       1},
      {"a narrower cell below", [](TCBETABModel& m) {
         build(m, {{56, 120, 136}, {56, 140, 136}, {56, 160, 136}},
               {{{56, 120, 136, 140}, "a"}, {{56, 140, 96, 160}, "b"}, {{96, 140, 136, 160}, "c"}});
       },
       erase(0), "120:56-136 140:56-136 160:56-136", "0[56,120,136,140]'a' 1[56,140,96,160]'b' 2[96,140,136,160]'c'",
       1},
      {"a case that is not the cell's does nothing", grid23,
       [](TCBETABModel& m) {
         // The del_heng variants each handle one position of the cell within its segment. Slot 1
         // is the middle piece, so only del_heng3 acts on it, and del_heng3 does nothing for slot
         // 0 at the left end.
         m.curSlot = 1;
         m.del_heng0();
         m.del_heng1();
         m.del_heng2();
         m.curSlot = 0;
         m.del_heng3();
       },
       "120:56-176 140:56-176 160:56-176", grid23Cells},
      {"the case of the cell does it", grid23, [](TCBETABModel& m) { m.curSlot = 1; m.del_heng3(); },
       "120:56-176 140:56-96 140:136-176 160:56-176",
       "0[56,120,96,140]'r0c0' 1[96,120,136,160]'r0c1' 2[136,120,176,140]'r0c2' 3[56,140,96,160]'r1c0' "
       "5[136,140,176,160]'r1c2'"},
  };
  for (const EditCase& c : cases) runCase(c);
}

TEST(HorizontalLines, ErasingKeepsTheUpperTextAndLeavesTheFlagsAlone) {
  TCBETABModel m;
  grid(m, 3, 1);
  m.activeCell = 1;
  m.pool().at(0)->text.clear();
  m.curSlot = 0;
  // The text of the lower slot 1 moves up only because the upper text is empty.
  m.DelHengS();  // the empty upper cell takes the lower cell's text
  EXPECT_EQ(cells(m), "0[56,120,96,160]'r1c0' 2[56,160,96,180]'r2c0'");
  EXPECT_EQ(m.activeCell, -1);  // the lower cell was active
  // Now slot 0 merges with slot 2 and keeps 'r1c0', so slot 2's 'r2c0' is dropped. Neither erase
  // sets modified or changed.
  m.DelHengS();                 // the upper cell's own text stays
  EXPECT_EQ(cells(m), "0[56,120,96,180]'r1c0'");
  EXPECT_EQ(m.curSlot, 0);
  EXPECT_EQ(m.modified, 0);
  EXPECT_EQ(m.changed, 0);
  EXPECT_SOUND(m);
}

TEST(HorizontalLines, DeleteShorthxMergesTheActiveCellOrEachSelectedColumnRun) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  {
    TCBETABModel m;
    grid(m, 3, 2);
    m.activeCell = 2;
    // With no block, the active cell (row 1, column 0) merges with slot 4 below it, reaching 180.
    // Slot 4 is freed and modified is set.
    m.DeleteShorthx();
    EXPECT_EQ(cells(m), "0[56,120,96,140]'r0c0' 1[96,120,136,140]'r0c1' 2[56,140,96,180]'r1c0' "
                        "3[96,140,136,160]'r1c1' 5[96,160,136,180]'r2c1'");
    EXPECT_EQ(m.modified, 1);
    EXPECT_SOUND(m);
  }
  {
    // Selected: column 1 whole and column 0's top two; a selected active
    // cell takes the block road.
    TCBETABModel m;
    grid(m, 3, 2);
    m.activeCell = 0;
    // Column 1's three cells merge into slot 1 (120 to 180) and column 0's top two into slot 0
    // (120 to 160). Unselected slot 4 stays. The block flag and every selection are cleared
    // afterwards.
    select(m, {0, 2, 1, 3, 5});
    m.DeleteShorthx();
    EXPECT_EQ(cells(m), "0[56,120,96,160]'r0c0' 1[96,120,136,180]'r0c1' 4[56,160,96,180]'r2c0'");
    EXPECT_EQ(m.blockSelected, 0);
    EXPECT_EQ(m.pool().at(0)->selected + m.pool().at(1)->selected, 0);
    EXPECT_EQ(m.modified, 1);
    EXPECT_SOUND(m);
  }
  {
    // Selected cells of different widths do not merge.
    TCBETABModel m;
    build(m, {{56, 120, 136}, {56, 140, 136}, {56, 160, 136}},
          {{{56, 120, 136, 140}, "a"}, {{56, 140, 96, 160}, "b"}, {{96, 140, 136, 160}, "c"}});
    select(m, {0, 1, 2});
    const std::string before = cells(m);
    // Cell 0 spans both columns while 1 and 2 are one column each, so no vertical pair matches.
    // Nothing merges and no beep is made.
    m.DeleteShorthx();
    EXPECT_EQ(cells(m), before);
    EXPECT_EQ(m.DownCellBlockFlag(0), 0);
    EXPECT_SOUND(m);
  }
  EXPECT_EQ(seam.beeps, 0);
}

TEST(HorizontalLines, DrawingALineAndErasingItGivesBackTheLayout) {
  // Each way of placing the new segment, then the erase of the split cell.
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, int>> before;  // splits made first
    std::int32_t slot;
  };
  const Case cases[] = {
      {"own segment", {}, 1},
      {"segment grown right", {{0, 130}}, 1},
      {"segment grown left", {{2, 130}}, 1},
      {"segments joined", {{0, 130}, {2, 130}}, 1},
  };
  // For each way the new segment can be placed at 130, inserting and then erasing from slot 1 must
  // give back the picture, including chain links, borders and the free count, without a beep.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScriptedSeam seam;
    ui::ScopedSeam scoped(seam);
    TCBETABModel m;
    row3(m);
    // The earlier splits build the neighbour segments the new line will grow or join.
    splits(c.before)(m);
    const std::string first = picture(m);
    m.curSlot = c.slot;
    m.InsertShorthx(130);
    EXPECT_SOUND(m);
    EXPECT_NE(picture(m), first);
    m.curSlot = c.slot;
    m.DelHengS();
    EXPECT_EQ(picture(m), first);
    EXPECT_SOUND(m);
    EXPECT_EQ(seam.beeps, 0);
  }
  // A line across the table comes out cell by cell.
  TCBETABModel m;
  tallLeft(m);
  const std::string first = picture(m);
  // The long line at 150 splits cells 0 and 2. Erasing the bottom line of each upper part merges
  // it back with its lower part and frees the new slot.
  m.InsertLonghx(150);
  for (std::int32_t s : {0, 2}) {
    m.curSlot = s;
    m.DelHengS();
  }
  EXPECT_EQ(picture(m), first);
}
