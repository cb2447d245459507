// Step resizes, head rows, moving the layout and fonts on small layouts
// built in the test, with the graph checked after every step.
#include "layout_edit_fixture.h"

#include "platform/text/gb2312.h"

#include <functional>

using namespace layoutedit;

namespace {

std::string gb(const char* utf8) { return text::encode(QString::fromUtf8(utf8)).value(); }

// Rectangles and texts of the cells in drawing order, without slots, and
// the boxes: what a head row added and removed again must give back.
std::string geometry(const TCBETABModel& m) {
  std::string o = lines(m) + " |";
  for (const hx* l = m.firstLine; l; l = l->next)
    m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      const bx* c = m.pool().at(s);
      o += " [" + std::to_string(c->left) + ',' + std::to_string(c->top) + ',' + std::to_string(c->right) + ',' +
           std::to_string(c->bottom) + ']' + c->text;
    });
  for (const auto& b : m.textBoxes) o += " box " + std::to_string(b->top) + '-' + std::to_string(b->bottom);
  return o;
}

}  // namespace

TEST(StepResizes, EachMovesTheGridLineThroughTheCurrentCellByTheStep) {
  struct Case {
    const char* name;
    std::function<void(TCBETABModel&)> op;
    std::vector<int> xs, ys;
  };
  const std::vector<int> xs{56, 96, 136, 176}, ys{120, 140, 160, 180};
  const Case cases[] = {
      {"xia_kuo deepens the row", [](TCBETABModel& m) { m.stepHeight = 10; m.xia_kuo(0); }, xs, {120, 140, 170, 190}},
      {"up_shou shortens it", [](TCBETABModel& m) { m.stepHeight = 10; m.up_shou(0); }, xs, {120, 140, 150, 170}},
      {"up_shou by the row's whole height: nothing", [](TCBETABModel& m) { m.stepHeight = 20; m.up_shou(0); }, xs, ys},
      {"right_kuo widens the column", [](TCBETABModel& m) { m.stepWidth = 10; m.right_kuo(0); }, {56, 96, 146, 186}, ys},
      {"right_shou narrows it", [](TCBETABModel& m) { m.stepWidth = 39; m.right_shou(0); }, {56, 96, 97, 137}, ys},
      {"right_shou by the column's whole width: nothing", [](TCBETABModel& m) { m.stepWidth = 40; m.right_shou(0); }, xs, ys},
      {"a step of 0 or less: nothing",
       [](TCBETABModel& m) {
         m.stepWidth = 0;
         m.stepHeight = -10;
         m.right_kuo(0);
         m.xia_kuo(0);
         m.up_shou(0);
         m.stepWidth = -10;
         m.right_shou(0);
         m.right_kuo(0);
       },
       xs, ys},
      {"no current cell", [](TCBETABModel& m) { m.curSlot = -1; m.stepWidth = 10; m.right_kuo(0); }, xs, ys},
      {"the steps through the keyed access",
       [](TCBETABModel& m) {
         m.PutValue(333, 5);
         m.PutValue(405, 7);
         m.PutValue(1, 99);
         m.right_kuo(0);
         m.xia_kuo(0);
       },
       {56, 96, 141, 181}, {120, 140, 167, 187}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCBETABModel m;
    grid(m, 3, 3, 40, 20, false);
    m.curSlot = 4;
    const std::string before = picture(m);
    c.op(m);
    EXPECT_EQ(lines(m), gridLines(c.xs, c.ys));
    EXPECT_EQ(cells(m), gridCells(c.xs, c.ys));
    EXPECT_EQ(m.changed, picture(m) != before);
    EXPECT_EQ(m.modified, picture(m) != before);
    EXPECT_SOUND(m);
  }
}

TEST(StepResizes, AnEdgeCrossingCellGrowsAndShrinksAndEachUndoesTheOther) {
  TCBETABModel m;
  build(m, {{56, 120, 136}, {96, 140, 136}, {56, 160, 136}},
        {{{56, 120, 96, 160}, "a"}, {{96, 120, 136, 140}, "b"}, {{96, 140, 136, 160}, "c"}});
  const std::string before = picture(m);
  m.curSlot = 1;
  m.stepHeight = 15;
  m.xia_kuo(0);  // a crosses b's bottom: it grows with the column
  EXPECT_EQ(cells(m), "0[56,120,96,175]'a' 1[96,120,136,155]'b' 2[96,155,136,175]'c'");
  EXPECT_SOUND(m);
  m.up_shou(0);
  EXPECT_EQ(picture(m), before);
  m.stepWidth = 30;
  m.curSlot = 0;
  m.right_kuo(0);
  m.right_shou(0);
  EXPECT_EQ(picture(m), before);
}

TEST(StepResizes, ATableWiderThanALayoutFileHoldsIsNotWidened) {
  TCBETABModel m;
  grid(m, 1, 2, 16356, 20, false);  // right end 32768
  m.curSlot = 0;
  m.stepWidth = 10;
  m.right_kuo(0);
  EXPECT_EQ(m.firstLine->right, 32768);
  m.right_shou(0);  // narrowing still works
  EXPECT_EQ(m.firstLine->right, 32758);
  m.right_kuo(0);  // and widening back to 32768 too
  EXPECT_EQ(m.firstLine->right, 32768);
  EXPECT_SOUND(m);
}

TEST(KeyedAccess, OriginAndStepsByKey) {
  TCBETABModel m;
  for (auto [key, value] : {std::pair{168, -30}, {170, -40}, {333, 12}, {405, 36}}) {
    m.PutValue(key, value);
    EXPECT_EQ(m.GetValue(key), value) << key;
  }
  EXPECT_EQ(m.originX, -30);
  EXPECT_EQ(m.originY, -40);
  EXPECT_EQ(m.stepWidth, 12);
  EXPECT_EQ(m.stepHeight, 36);
  m.PutValue(169, 5);
  EXPECT_EQ(m.GetValue(169), 0);
}

namespace {

// A standard head: the stub head over two head rows of 36 (a group head g
// over x and y), one unit row, a title box above the table and a box below.
void standardHead(TCBETABModel& m) {
  build(m, {{56, 120, 176}, {96, 156, 176}, {56, 192, 176}, {56, 228, 176}},
        {{{56, 120, 96, 192}, "S"},
         {{96, 120, 176, 156}, "g"},
         {{96, 156, 136, 192}, "x"},
         {{136, 156, 176, 192}, "y"},
         {{56, 192, 96, 228}, "u"},
         {{96, 192, 136, 228}, ""},
         {{136, 192, 176, 228}, ""}});
  for (int top : {60, 240}) {
    auto b = std::make_unique<bx>();
    b->left = 60, b->top = top, b->right = 160, b->bottom = top + 30;
    m.textBoxes.push_back(std::move(b));
  }
}

}  // namespace

TEST(HeadRows, AddingARowAndRemovingItGivesTheHeadBack) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETABModel m;
  standardHead(m);
  const std::string before = geometry(m);

  // A freshly generated head has no row above the one right of the stub
  // head: nothing to remove.
  m.deleteOneRow();
  EXPECT_EQ(geometry(m), before);

  m.zoom = 150;
  m.insertTabHead();
  EXPECT_EQ(m.zoom, 150);
  EXPECT_EQ(lines(m), "120:56-176 156:96-176 192:96-176 228:56-176 264:56-176");
  EXPECT_EQ(cells(m), "0[56,120,96,228]'S' 1[96,120,176,156] 7[96,156,176,192]'g' 2[96,192,136,228]'x' "
                      "3[136,192,176,228]'y' 4[56,228,96,264]'u' 5[96,228,136,264] 6[136,228,176,264]");
  EXPECT_EQ(m.textBoxes[0]->top, 60);   // the title stays
  EXPECT_EQ(m.textBoxes[1]->top, 276);  // the box below moves with the table
  EXPECT_EQ(m.pool().at(1)->topType, 1);
  EXPECT_EQ(m.pool().at(7)->topType, 1);
  EXPECT_EQ(m.modified, 1);
  EXPECT_SOUND(m);

  m.deleteOneRow();
  EXPECT_EQ(geometry(m), before);
  EXPECT_EQ(m.zoom, 150);
  EXPECT_EQ(m.firstLine->firstBelow, 8);  // the stub head's lower part
  m.walkTopChain(m.firstLine->firstBelow, [&](std::int32_t s) { EXPECT_EQ(m.pool().at(s)->topType, 0); });
  EXPECT_SOUND(m);
  EXPECT_EQ(seam.beeps, 0);

  // Twice up and twice down.
  m.insertTabHead();
  m.insertTabHead();
  EXPECT_SOUND(m);
  m.deleteOneRow();
  m.deleteOneRow();
  EXPECT_EQ(geometry(m), before);
  m.deleteOneRow();
  EXPECT_EQ(geometry(m), before);
  EXPECT_SOUND(m);
}

TEST(HeadRows, AddingARowToHeadsOfOtherShapes) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  {
    // Top cells of one depth: the rightmost is chosen, the leftmost grows.
    TCBETABModel m;
    grid(m, 2, 2);
    m.insertTabHead();
    EXPECT_EQ(lines(m), "120:56-136 156:96-136 176:56-136 196:56-136");
    EXPECT_EQ(cells(m), "0[56,120,96,176]'r0c0' 1[96,120,136,156] 4[96,156,136,176]'r0c1' 2[56,176,96,196]'r1c0' "
                        "3[96,176,136,196]'r1c1'");
    EXPECT_SOUND(m);
  }
  {
    // One column: its top cell is split, its text goes into the lower part.
    TCBETABModel m;
    grid(m, 2, 1);
    m.insertTabHead();
    EXPECT_EQ(cells(m), "0[56,120,96,156] 2[56,156,96,176]'r0c0' 1[56,176,96,196]'r1c0'");
    EXPECT_SOUND(m);
  }
  {
    // The stub head shallower than the cell beside it: it alone is split,
    // the other top cell grows whole and is left as the block (a block
    // chosen before gives way).
    TCBETABModel m;
    build(m, {{56, 120, 136}, {56, 140, 96}, {56, 160, 136}, {56, 180, 136}},
          {{{56, 120, 96, 140}, "a"},
           {{96, 120, 136, 160}, "b"},
           {{56, 140, 96, 160}, "c"},
           {{56, 160, 96, 180}, "d"},
           {{96, 160, 136, 180}, "e"}});
    m.pool().at(4)->selected = 1;
    m.blockSelected = 1;
    m.insertTabHead();
    EXPECT_EQ(cells(m), "0[56,120,96,156] 1[96,120,136,196]'b' 5[56,156,96,176]'a' 2[56,176,96,196]'c' "
                        "3[56,196,96,216]'d' 4[96,196,136,216]'e'");
    std::vector<std::int32_t> chosen;
    for (std::int32_t s = 0; s <= 5; ++s)
      if (m.pool().at(s)->selected) chosen.push_back(s);
    EXPECT_EQ(chosen, std::vector<std::int32_t>{1});
    EXPECT_EQ(m.blockSelected, 1);
    EXPECT_SOUND(m);
  }
  {
    // A full pool: the message, and nothing changes.
    TCBETABModel m(false, 7);
    standardHead(m);
    const std::string before = picture(m);
    m.insertTabHead();
    EXPECT_EQ(picture(m), before);
    EXPECT_EQ(seam.lastText(), QStringLiteral("单元数超过限制"));
  }
}

TEST(HeadRows, RemovingARowSplitsTheDeeperTopCellsFirst) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  {
    // Top row: stub head S, a cell p over two rows and q over one.
    TCBETABModel m;
    build(m, {{56, 120, 176}, {136, 140, 176}, {96, 160, 176}, {96, 180, 176}, {56, 200, 176}},
          {{{56, 120, 96, 200}, "S"}, {{96, 120, 136, 160}, "p"}, {{136, 120, 176, 140}, "q"},
           {{136, 140, 176, 160}, "r"}, {{96, 160, 136, 180}, "s"}, {{136, 160, 176, 180}, "t"},
           {{96, 180, 136, 200}, "v"}, {{136, 180, 176, 200}, "w"}});
    m.deleteOneRow();
    // q goes; S and p lose their upper 20 pixels; everything moves up 36.
    EXPECT_EQ(lines(m), "104:56-176 124:96-176 144:96-176 164:56-176");
    EXPECT_EQ(cells(m), "8[56,104,96,164]'S' 9[96,104,136,124]'p' 3[136,104,176,124]'r' 4[96,124,136,144]'s' "
                        "5[136,124,176,144]'t' 6[96,144,136,164]'v' 7[136,144,176,164]'w'");
    EXPECT_SOUND(m);
  }
  EXPECT_EQ(seam.beeps, 0);
}

TEST(Moving, TheWholeLayoutAndItsBoxesMove) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  TCBETABModel m;
  standardHead(m);
  m.activeCell = 2;
  m.LocateChange(10, -20);
  EXPECT_EQ(m.activeCell, -1);
  EXPECT_EQ(lines(m), "100:66-186 136:106-186 172:66-186 208:66-186");
  EXPECT_EQ(m.pool().at(0)->rect(), (LayoutRect{66, 100, 106, 172}));
  EXPECT_EQ(m.textBoxes[0]->rect(), (LayoutRect{70, 40, 170, 70}));
  EXPECT_EQ(m.textBoxes[1]->rect(), (LayoutRect{70, 220, 170, 250}));
  EXPECT_EQ(m.tableRect, (LayoutRect{66, 100, 186, 208}));
  EXPECT_SOUND(m);
  const std::string before = picture(m);
  m.LocateChange(std::numeric_limits<int>::max(), 0);  // out of range: nothing
  EXPECT_EQ(picture(m), before);
  EXPECT_EQ(seam.beeps, 1);
}

TEST(Fonts, TheChosenCellsAndOpenTextBoxesTakeTheFont) {
  TCBETABModel m;
  grid(m, 2, 2);
  select(m, {0, 1});
  m.activeCell = 3;
  auto box = std::make_unique<bx>();
  box->active = 1;
  m.textBoxes.push_back(std::move(box));
  m.textBoxes.push_back(std::make_unique<bx>());
  m.SetFont({gb("黑体"), 24, true, false, false});
  for (std::int32_t s : {0, 1, 3}) {
    const bx& c = *m.pool().at(s);
    EXPECT_EQ(c.fontName, gb("黑体"));
    EXPECT_EQ(c.fontHeight, 24);
    EXPECT_EQ(c.fontStyle, 1);  // bold or not, the word is odd
    EXPECT_EQ(c.selected, 0);
  }
  EXPECT_EQ(m.pool().at(2)->fontName, "Fixedsys");
  EXPECT_EQ(m.textBoxes[0]->fontName, gb("黑体"));
  EXPECT_EQ(m.textBoxes[0]->fontHeight, 24);
  EXPECT_EQ(m.textBoxes[1]->fontHeight, 16);
  EXPECT_EQ(m.blockSelected, 0);

  // Styles: a regular font gives 1 as well; italic 2, underline 4.
  m.activeCell = 2;
  m.SetFont({"Fixedsys", 16, false, true, true});
  EXPECT_EQ(m.pool().at(2)->fontStyle, 7);
  m.SetFont({"Fixedsys", 16, false, false, false});
  EXPECT_EQ(m.pool().at(2)->fontStyle, 1);

  // A name longer than the field is cut between characters.
  m.SetFont({gb("一二三四五六七八九十"), 16, false, false, false});
  EXPECT_EQ(m.pool().at(2)->fontName, gb("一二三四五六七八九"));
}
