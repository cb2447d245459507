// Alignment and font of the open and selected cells, widening and narrowing
// a column, and packing the data columns with its exact undo.
#include "tables/control/cbetab.h"

#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "support/tables/layout_invariants.h"
#include "tables/control/qz_edit.h"
#include "tables/control/qz_edit_info.h"
#include "tables/layout/layout_reader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::gb;

namespace {

// Fixture around one shown 640 x 480 control that is made the current layout. Members are built in
// declaration order, so seam and scoped exist before tab and outlive it. TearDown clears CurCBETAB
// so the global never names the control after the fixture is gone.
class LayoutFormatting : public ::testing::Test {
 protected:
  void SetUp() override {
    tab.resize(640, 480);
    tab.show();
    CurCBETAB = &tab;
  }
  void TearDown() override { CurCBETAB = nullptr; }
  // Returns a copy read through readVMMCell. Changing it does nothing to the table until
  // saveVMMCell writes it back, as edit does.
  bx cell(std::int32_t slot) const {
    bx c;
    tab.readVMMCell(slot, c);
    return c;
  }
  // Read, change, write: the whole record is saved again, so fields the lambda leaves alone keep
  // their stored values.
  void edit(std::int32_t slot, const std::function<void(bx&)>& change) {
    bx c = cell(slot);
    change(c);
    tab.saveVMMCell(slot, c);
  }
  // Sets the activeCell field and also calls ActiveCell with the same slot, so both agree that the
  // slot is the open cell.
  void open(std::int32_t slot) {
    tab.activeCell = slot;
    tab.ActiveCell(slot);
  }
  // Passes only when layoutInvariantProblems reports no messages; on failure gtest prints the list
  // it returned.
  void expectSound() const { EXPECT_EQ(testsupport::layoutInvariantProblems(tab), std::vector<std::string>{}); }
  // Every cell's rectangle by slot, and every line's extent.
  std::vector<LayoutRect> geometry() const {
    // Lines are walked through next from firstLine. Each line adds a rectangle with left, y, right
    // and a zero bottom, then the rectangle of each cell on its firstBelow chain. Two results
    // compare equal only if every extent, every cell rectangle and their order are the same.
    std::vector<LayoutRect> g;
    for (hx* l = tab.firstLine; l; l = l->next) {
      g.push_back({l->left, l->y, l->right, 0});
      tab.walkTopChain(l->firstBelow, [&](std::int32_t s) { g.push_back(cell(s).rect()); });
    }
    return g;
  }
  std::vector<std::int32_t> lefts(std::initializer_list<std::int32_t> which) const {
    std::vector<std::int32_t> out;
    for (auto s : which) out.push_back(cell(s).left);
    return out;
  }
  std::vector<std::int32_t> rights(std::initializer_list<std::int32_t> which) const {
    std::vector<std::int32_t> out;
    for (auto s : which) out.push_back(cell(s).right);
    return out;
  }

  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  TCBETAB tab{nullptr, false};
};

TEST_F(LayoutFormatting, AlignmentGoesToSelectedCellsTheOpenCellAndTheFirstOpenBox) {
  ASSERT_TRUE(tab.initTable(2, 2, 80, 40));
  edit(0, [](bx& c) { c.selected = 1; });
  edit(1, [](bx& c) { c.selected = 1; });
  open(3);
  // Only a horizontal alignment is passed in. The checks show it is stored together with
  // alignVCentre on selected cells 0 and 1, on the open cell 3 and in the editor's flags, while
  // unselected cell 2 is left alone.
  tab.TextLinoType(alignRight);
  for (std::int32_t s : {0, 1, 3}) EXPECT_EQ(cell(s).align, alignRight | alignVCentre) << s;
  EXPECT_EQ(cell(2).align, alignCentre | alignVCentre) << "neither selected nor open";
  EXPECT_EQ(tab.editor->core.info->flags, alignRight | alignVCentre);
  tab.TextLinoType(alignCentre);
  EXPECT_EQ(cell(3).align, 6) << "centre with vertical centre";
  // Once cell 3 is closed, the next alignment goes to the newly opened edit box, its editInfo and
  // the editor; cell 3 keeps 6.
  tab.UnActiveCell(3);

  bx* box = tab.CreateEditBox({300, 300, 400, 340}, "t", 16);
  ASSERT_NE(box, nullptr);
  tab.TextLinoType(alignLeft);
  EXPECT_EQ(box->align, alignLeft | alignVCentre);
  EXPECT_EQ(box->editInfo->flags, alignLeft | alignVCentre);
  EXPECT_EQ(tab.editor->core.info->flags, alignLeft | alignVCentre);
  EXPECT_EQ(cell(3).align, 6) << "a closed cell keeps its alignment";
  expectSound();
}

TEST_F(LayoutFormatting, FontOfTheOpenCellElseTheOpenBox) {
  ASSERT_TRUE(tab.initTable(1, 2, 80, 40));
  std::string name = "unchanged";
  int height = -1;
  // With nothing open GetFont returns 0 and writes neither out-parameter, which the sentinel
  // values "unchanged" and -1 show.
  EXPECT_EQ(tab.GetFont(name, height), 0);
  EXPECT_EQ(name, "unchanged");
  EXPECT_EQ(height, -1);

  edit(1, [](bx& c) {
    c.fontName = gb("黑体");
    c.fontHeight = 24;
  });
  open(1);
  EXPECT_EQ(tab.GetFont(name, height), 1);
  EXPECT_EQ(name, gb("黑体"));
  EXPECT_EQ(height, 24);
  tab.UnActiveCell(1);

  // With the cell closed, the font comes from the open box: "Fixedsys" and the height 20 passed to
  // CreateEditBox, not cell 1's 24.
  tab.CreateEditBox({300, 300, 400, 340}, "", 20);
  EXPECT_EQ(tab.GetFont(name, height), 1);
  EXPECT_EQ(name, "Fixedsys");
  EXPECT_EQ(height, 20);
}

TEST_F(LayoutFormatting, WideningAndNarrowingAColumn) {
  // Two rows of three 40-pixel cells from x 56: slots 0 1 2 / 3 4 5.
  ASSERT_TRUE(tab.initTable(2, 3, 40, 20));
  // curSlot picks the column and stepWidth the step. Widening by 10 moves slot 0's right from 96
  // to 106 in both rows, and the cells to its right shift with it: slot 1 becomes 106..146 and
  // slot 2 becomes 146..186.
  tab.curSlot = 0;
  tab.stepWidth = 10;
  tab.right_kuo(0);
  EXPECT_EQ(rights({0, 1, 2, 3, 4, 5}), (std::vector<std::int32_t>{106, 146, 186, 106, 146, 186}));
  EXPECT_EQ(lefts({1, 2, 4, 5}), (std::vector<std::int32_t>{106, 146, 106, 146}));
  // tableRect is read only after GetRect; its right edge then matches the shifted last column,
  // 186.
  tab.GetRect();
  EXPECT_EQ(tab.tableRect.right, 186);
  EXPECT_EQ(tab.modified, 1);
  expectSound();

  // Narrowing column 1 by 10 takes slot 1 from 106..146 to 106..136, and slots 2 and 5 shift left
  // to 136..176. Slot 0 stays at 106.
  tab.curSlot = 1;
  tab.right_shou(0);
  EXPECT_EQ(rights({0, 1, 2, 4, 5}), (std::vector<std::int32_t>{106, 136, 176, 136, 176}));
  EXPECT_EQ(lefts({2, 5}), (std::vector<std::int32_t>{136, 136}));
  expectSound();

  // A narrowing that would leave a cell empty does nothing.
  const auto before = geometry();
  // changed is cleared so that the test can see the refused step leave it alone. Column 1 is 30
  // wide now (106..136), and a 30-pixel narrowing would leave it 0 wide.
  tab.changed = 0;
  tab.curSlot = 1;
  tab.stepWidth = 30;
  tab.right_shou(0);
  EXPECT_EQ(geometry(), before);
  EXPECT_EQ(tab.changed, 0);
}

TEST_F(LayoutFormatting, WideningStopsBeyond32767Pixels) {
  // One 40000-pixel cell from x 56 already ends at 40056, past 32767, so a 10-pixel widening
  // leaves the geometry exactly as it was.
  ASSERT_TRUE(tab.initTable(1, 1, 40000, 20));
  const auto before = geometry();
  tab.curSlot = 0;
  tab.stepWidth = 10;
  tab.right_kuo(0);
  EXPECT_EQ(geometry(), before);
}

TEST(PackWidths, TextAndValueNeeds) {
  struct Case {
    std::string text;
    std::int32_t textWidth, valueWidth;
  };
  // In the ASCII cases the text width is 8 pixels per character of the longest line, where CR, LF
  // or CRLF ends a line: "abc\rdefgh\n" gives 5 x 8 = 40. The value width is 8 per character of
  // the whole string, breaks included, plus 16: 10 x 8 + 16 = 96. An empty string gives 0 for
  // both, and 3000 characters give 24000 and 24016, unclipped.
  const Case cases[] = {
      {"", 0, 0},
      {"ab", 16, 32},
      {gb("本年累计"), 64, 80},
      {gb("合计") + "\r\n" + gb("(万元)"), 48, 8 * 12 + 16},
      {"abc\rdefgh\n", 40, 8 * 10 + 16},  // lone CR and LF end lines too
      {"abcd\r", 32, 56},                  // a final lone CR
      {std::string(3000, 'x'), 24000, 24016},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TCBETAB::textWidthPixels(c.text), c.textWidth) << c.text;
    EXPECT_EQ(TCBETAB::valueWidthPixels(c.text), c.valueWidth) << c.text;
  }
}

class ColumnPacking : public LayoutFormatting {
 protected:
  // Writes a standard layout with the given captions and two row names to P.TAB in the temporary
  // directory, then loads it into tab. parts is taken from the same sketch, so expected positions
  // come from the spec rather than from the control.
  void load(const std::vector<std::string>& captions) {
    testsupport::StandardLayoutSpec shape;
    shape.captions = captions;
    shape.rowNames = {"工业", "农业"};
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/P.TAB";
    const auto sketch = testsupport::standardLayout(shape);
    parts = testsupport::geometryOf(sketch);
    ASSERT_TRUE(testsupport::writeLayoutFile(path, sketch));
    ASSERT_TRUE(loadLayoutFile(path, tab, {}, false));
  }
  // By default QTemporaryDir removes the directory and P.TAB when the fixture is destroyed.
  QTemporaryDir dir;
  testsupport::StandardGeometry parts;  // where the loaded layout's parts are
};

TEST_F(ColumnPacking, ColumnsTakeTheirCaptionsWidthAndComeBackExactly) {
  // Captions needing 112, 32, nothing and 48 pixels (the longest line of
  // "合计" / "(万元)"); columns are 80 wide. A column can't be packed to
  // nothing: it keeps its width.
  load({"上年同期实际数", "本年", "", "合计\r\n(万元)"});
  // The box is created and closed before the snapshot, so packing has to move it and the restore
  // has to put it back.
  bx* box = tab.CreateEditBox({300, 40, 400, 70}, gb("单位负责人"), 16);
  ASSERT_NE(box, nullptr);
  tab.UnActiveEditBox();
  const auto before = geometry();
  const auto widthsBefore = tab.dataColumnWidths();
  ASSERT_EQ(widthsBefore, (std::vector<std::int32_t>{80, 80, 80, 80}));

  // Three rounds show that packing and restoring repeat with identical results, not only once.
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    tab.GetPackColWidths();
    EXPECT_EQ(tab.dataColumnWidths(), (std::vector<std::int32_t>{112, 32, 80, 48}));
    // head is the distance from the table's left edge to the first data column; it scales along
    // with the packed columns.
    const std::int32_t L = parts.table.left, head = parts.dataLeft() - L;
    EXPECT_EQ(tab.tableRect.right, L + head + 112 + 32 + 80 + 48);
    // The box keeps its width and the proportional place of its centre
    // from the table's left edge: ratio (112 + 32 + 80 + 48 + head) /
    // (320 + head), the widths the columns really got.
    const double centre = L + (350 - L) * (112 + 32 + 80 + 48 + head) / double(320 + head);
    // The box centre starts at 350, the middle of 300..400. Its left edge is the scaled centre
    // minus half the kept width of 100, and the tolerance of 1 allows for rounding to whole
    // pixels.
    EXPECT_NEAR(box->left, centre - 50, 1);
    EXPECT_EQ(box->right - box->left, 100);
    EXPECT_EQ(box->top, 40);
    expectSound();

    // The restore brings back every width, line and cell rectangle, and the box's exact rectangle.
    tab.RestoreColWidths();
    EXPECT_EQ(tab.dataColumnWidths(), widthsBefore);
    EXPECT_EQ(geometry(), before);
    EXPECT_EQ(box->rect(), (LayoutRect{300, 40, 400, 70}));
    expectSound();
  }
  // A restore without a packing changes nothing.
  tab.RestoreColWidths();
  EXPECT_EQ(geometry(), before);
}

TEST_F(ColumnPacking, UnchangedTotalLeavesBoxesWhereTheyAre) {
  // 112 + 48 = 160, the width the two columns had.
  load({"上年同期实际数", "合计\r\n(万元)"});
  bx* box = tab.CreateEditBox({300, 40, 400, 70}, "x", 16);
  tab.UnActiveEditBox();
  // The total stays 160, so the centre ratio is 1 and the box keeps its rectangle exactly.
  tab.GetPackColWidths();
  EXPECT_EQ(tab.dataColumnWidths(), (std::vector<std::int32_t>{112, 48}));
  EXPECT_EQ(box->rect(), (LayoutRect{300, 40, 400, 70}));
  expectSound();
}

TEST_F(ColumnPacking, ManyColumnsPackBeyond32767PixelsAndRestore) {
  // More columns than a 512-entry scratch holds, 48 pixels wide; packing
  // widens every third column to 128 pixels, far beyond 32767 in all.
  std::vector<std::string> captions;
  // Captions cycle by i % 3: empty (the column keeps its 48), "栏" followed by the index, and a
  // long caption that needs 128.
  for (int i = 0; i < 600; ++i)
    captions.push_back(i % 3 == 0 ? std::string() : i % 3 == 1 ? "栏" + std::to_string(i) : "本年累计实际完成");
  testsupport::StandardLayoutSpec shape;
  shape.captions = captions;
  shape.rowNames = {"工业"};
  shape.columnLength = 4;  // 48 pixels
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.path().toStdString() + "/W.TAB";
  ASSERT_TRUE(testsupport::writeLayoutFile(path, testsupport::standardLayout(shape)));
  ASSERT_TRUE(loadLayoutFile(path, tab, {}, false));
  const auto before = geometry();
  for (int cycle = 0; cycle < 2; ++cycle) {
    tab.GetPackColWidths();
    const auto packed = tab.dataColumnWidths();
    ASSERT_EQ(packed.size(), 600u);
    for (std::size_t i = 0; i < packed.size(); ++i) {
      // For the indexed captions the width grows with the number of digits: 8 x 3 = 24 at i = 1,
      // and 8 x 5 = 40 at i = 100.
      const std::int32_t need = i % 3 == 0 ? 48 : i % 3 == 1 ? 8 * static_cast<std::int32_t>(2 + std::to_string(i).size()) : 128;
      EXPECT_EQ(packed[i], need) << i;
    }
    // Even the smallest widths give at least 200 x 48 + 200 x 24 + 200 x 128 = 40000 pixels.
    EXPECT_GT(tab.tableRect.right, 32767);
    expectSound();
    tab.RestoreColWidths();
    EXPECT_EQ(geometry(), before);
  }
}

}  // namespace
