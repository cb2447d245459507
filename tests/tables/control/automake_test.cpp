// The standard layout of a table definition: its cells, texts and boxes, its
// round trip through the layout file, the refusals, and the single box
// operations and the standard-layout test around it.
#include "tables/control/cbetab.h"
#include "tables/control/layout_hit_test.h"

#include "data/dialogs/non_mean_form.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/kernel/input_knl.h"
#include "data/system/system_info.h"
#include "support/dbf_tables.h"
#include "support/rep_writer.h"
#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "support/tables/layout_invariants.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/layout_attributes.h"
#include "tables/layout/layout_reader.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using testsupport::gb;

namespace {

testsupport::RepColumnDef column(int j, std::uint8_t width, const char* name = nullptr, const char* unit = "") {
  testsupport::RepColumnDef c;
  c.code = "A" + std::to_string(j + 1);
  c.name = name ? gb(name) : "C" + std::to_string(j + 1);
  c.width = width;
  c.unit = gb(unit);
  c.showUnit = gb(unit);
  return c;
}

testsupport::RepRowDef row(std::string text) {
  testsupport::RepRowDef r;
  r.text = std::move(text);
  return r;
}

testsupport::RepItemDef item(const char* caption, const char* field, const char* unit) {
  testsupport::RepItemDef i;
  i.caption = gb(caption);
  i.field = field;
  i.unit = gb(unit);
  return i;
}

// A layout control over a definition written into a fresh table directory.
class AutoMake : public ::testing::Test {
 protected:
  // The definition directory must exist before define writes its rep file into it.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path().toStdString() + "/";
    std::filesystem::create_directories(root + "D10101");
    tab.resize(900, 600);
  }
  // CurDiskTab is global and points at this fixture's disk, so it must not outlive the fixture.
  void TearDown() override { CurDiskTab = nullptr; }
  // Called before each build or check. A later call rewrites the same file, which is how tests
  // change the definition under a layout that already exists.
  void define(const testsupport::RepDefinition& def) {
    ASSERT_TRUE(testsupport::writeRepFile(root + "D10101/D10101.rep", def));
    disk.setPath(root);
    disk.setTableRow("D10101", "T", '2', '1', '1', 'A');
    CurDiskTab = &disk;
  }
  // The slots that walkTopChain visits from the line's firstBelow, in that order. The tests read
  // them as that row's cells, left to right.
  std::vector<std::int32_t> chain(const hx* l) const {
    std::vector<std::int32_t> v;
    tab.walkTopChain(l->firstBelow, [&](std::int32_t s) { v.push_back(s); });
    return v;
  }
  const hx* line(int n) const {
    const hx* l = tab.firstLine;
    while (l && n-- > 0) l = l->next;
    return l;
  }
  const bx& cell(std::int32_t slot) const { return *tab.pool().at(slot); }
  // Cells in use: all pool slots less the free ones.
  int usedSlots() const { return tab.pool().slotCount() - tab.pool().freeCount(); }
  std::string layoutFile() const { return root + "D10101/D10101.TAB"; }

  QTemporaryDir dir;
  std::string root;
  testsupport::ScriptedSeam seam;
  // Declared after seam, so it is destroyed first and uninstalls the seam before that seam goes
  // away.
  ui::ScopedSeam scoped{seam};
  diskTab disk{nullptr};
  TCBETAB tab{nullptr, false};
};

TEST_F(AutoMake, BuildsTheStandardLayoutOfADefinition) {
  testsupport::RepDefinition def;
  def.columns = {column(0, 10, "本年", "千元"), column(1, 4, "上年", " 吨 "), column(2, 0, "比", "")};
  def.rows = {row(gb("  合计 ")), row(gb("其中:工业"))};
  def.headText = gb("工业产值表");
  def.upNote = gb("表号:D101");
  def.downNote = gb("负责人:");
  def.items = {item("填表人", "TBR", ""), item("电话号码", "DH", "号")};
  define(def);
  // A zoom other than 100, to show that building leaves it as it was.
  tab.zoom = 80;
  ASSERT_EQ(tab.autoMakeTable(0), 1);
  EXPECT_TRUE(testsupport::layoutInvariantProblems(tab).empty());
  EXPECT_EQ(tab.zoom, 80);
  EXPECT_EQ(seam.events.size(), 0u);

  // 5 columns, 5 rows; the lines: top, unit row (right of the stub head),
  // label row, two data rows, bottom.
  const std::int32_t top = 5 * rowHeight;
  ASSERT_EQ(tab.lineCount(), 6);
  // Four head cells (stub head and three names), three unit cells and five labels make 12, and
  // each of the two data rows adds 5: 22.
  EXPECT_EQ(usedSlots(), 3 * 3 + 3 + 2 * 5);
  const auto labels = chain(line(2));
  ASSERT_EQ(labels.size(), 5u);
  std::vector<std::int32_t> widths;
  for (std::int32_t s : labels) widths.push_back(cell(s).right - cell(s).left);
  // The stub as wide as "其中:工业" (9 bytes) needs; 序号 56; 8 x length + 16.
  EXPECT_EQ(widths, (std::vector<std::int32_t>{80, 56, 96, 48, 16}));
  // The table's left edge sits at 32, and its right edge at 32 + 296 = 328.
  EXPECT_EQ(cell(labels[0]).left, 32);
  EXPECT_EQ(cell(labels[0]).top, top + 2 * rowHeight);
  EXPECT_EQ(tab.tableRect, (LayoutRect{32, top, 32 + 80 + 56 + 96 + 48 + 16, top + 5 * rowHeight}));

  std::vector<std::string> texts;
  for (std::int32_t s : labels) texts.push_back(cell(s).text);
  // Stub and number labels come first, then the column numbers 1 to 3.
  EXPECT_EQ(texts, (std::vector<std::string>{gb("甲"), gb("序号"), "1", "2", "3"}));

  const auto head = chain(line(0));
  ASSERT_EQ(head.size(), 4u);
  // The stub head covers the stub and 序号 columns (80 + 56 = 136) and is two rows deep, over both
  // the name row and the unit row.
  EXPECT_EQ(cell(head[0]).rect(), (LayoutRect{32, top, 32 + 136, top + 2 * rowHeight}));
  EXPECT_TRUE(cell(head[0]).text.empty());
  EXPECT_EQ(cell(head[1]).text, gb("本年"));
  EXPECT_EQ(cell(head[1]).align, alignLeft | alignVCentre);
  // Name cells are one row deep, with their unit cells in the row below.
  EXPECT_EQ(cell(head[3]).bottom, top + rowHeight);
  const auto units = chain(line(1));
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(cell(units[0]).text, gb("千元"));
  // The blanks around the unit are dropped.
  EXPECT_EQ(cell(units[1]).text, gb("吨"));
  EXPECT_TRUE(cell(units[2]).text.empty());
  EXPECT_EQ(cell(units[0]).align, alignCentre | alignVCentre);
  EXPECT_EQ(cell(units[0]).left, cell(head[1]).left);

  const auto row1 = chain(line(3)), row2 = chain(line(4));
  ASSERT_EQ(row1.size(), 5u);
  // Row texts lose their surrounding blanks and are left-aligned.
  EXPECT_EQ(cell(row1[0]).text, gb("合计"));
  EXPECT_EQ(cell(row1[0]).align, alignLeft | alignVCentre);
  // The 序号 column numbers the data rows from 1.
  EXPECT_EQ(cell(row1[1]).text, "1");
  EXPECT_EQ(cell(row2[0]).text, gb("其中:工业"));
  EXPECT_EQ(cell(row2[1]).text, "2");
  for (std::size_t j = 2; j < 5; ++j) EXPECT_TRUE(cell(row2[j]).text.empty());

  // Boxes: unit label, title, up note, down note; one box per item.
  const std::int32_t L = 32, R = tab.tableRect.right, B = tab.tableRect.bottom;
  ASSERT_EQ(tab.textBoxes.size(), 4u);
  const bx& unit = *tab.textBoxes[0];
  // The unit label is 320 wide, in the band 10 to 50 above the table.
  EXPECT_EQ(unit.rect(), (LayoutRect{L, top - 50, L + 320, top - 10}));
  EXPECT_EQ(unit.text, gb("填报单位:"));
  EXPECT_EQ(unit.align, 5);
  const bx& title = *tab.textBoxes[1];
  // The title is centred between L and R. With R = 328, the width 140 + 28 = 168 leaves 128 of
  // slack, so x = 32 + 64 = 96.
  const std::int32_t x = L + (R - L - 14 * 10 - 28) / 2;
  EXPECT_EQ(title.rect(), (LayoutRect{x, top - 90, x + 14 * 10 + 28, top - 50}));
  EXPECT_EQ(title.fontName, faceHei());
  EXPECT_EQ(title.fontHeight, 28);
  EXPECT_EQ(title.align, 6);
  // The up note in a band of its own above the title.
  EXPECT_EQ(tab.textBoxes[2]->rect(), (LayoutRect{R - 200, top - 130, R, top - 90}));
  EXPECT_EQ(tab.textBoxes[2]->text, gb("表号:D101"));
  // The down note spans the table's width, 20 to 60 below its bottom.
  EXPECT_EQ(tab.textBoxes[3]->rect(), (LayoutRect{L, B + 20, R, B + 60}));
  EXPECT_EQ(tab.textBoxes[3]->text, gb("负责人:"));

  ASSERT_EQ(tab.itemBoxes.size(), 2u);
  const bx& i0 = *tab.itemBoxes[0];
  const bx& i1 = *tab.itemBoxes[1];
  // Each item's caption is followed by 30 blanks, and then by its unit if it has one.
  EXPECT_EQ(i0.text, gb("填表人") + std::string(30, ' '));
  EXPECT_EQ(i0.rect(), (LayoutRect{L, B + 40, L + 8 * 36 + 24, B + 80}));
  EXPECT_EQ(i1.text, gb("电话号码") + std::string(30, ' ') + gb("号"));
  // Item boxes stand 50 apart, the first 40 below the table.
  EXPECT_EQ(i1.top - i0.top, 50);
  EXPECT_EQ(i1.right - i1.left, 8 * 40 + 24);
  EXPECT_EQ(i1.itemName, gb("电话号码"));
  EXPECT_EQ(i1.itemUnit, gb("号"));
  EXPECT_EQ(i1.itemField, "DH");
  EXPECT_EQ(i1.align, 5);

  // A freshly built standard layout passes the standard-layout check.
  EXPECT_EQ(tab.isTuvo4Table(), 1);
  EXPECT_TRUE(disk.repColumns.empty() && disk.repRows.empty());  // released again
}

// The up note stands at the table's right in a band of its own above the
// title (above the unit label without one), as deep as its lines need, so
// that no two boxes around the table share any part of the paper, whatever
// the table's width; a note too deep for the room above stops at the top.
TEST_F(AutoMake, TheUpNoteHasABandOfItsOwnAboveTheOtherBoxes) {
  const std::string lines3 = gb("表号:D101\r\n制表机关:国家统计局\r\n文号:国统字(2002)1号");
  std::string lines12;
  // N0 to N11, separated by CR LF.
  for (int i = 0; i < 12; ++i) lines12 += (i ? "\r\n" : "") + std::string("N") + std::to_string(i);
  struct Case {
    const char* name;
    int columns;
    bool title;
    std::string note;
    std::int32_t depth;  // 0: up to the top of the window
  } cases[] = {
      {"narrow table", 2, true, gb("表号:D101"), 40},
      {"wide table", 24, true, gb("表号:D101"), 40},
      {"no title", 2, false, gb("表号:D101"), 40},
      {"three lines", 2, true, lines3, 40 + 2 * 16},
      {"a line of 30 bytes wraps once", 2, true, std::string(30, 'x'), 40 + 16},
      {"twelve lines", 2, true, lines12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::RepDefinition def;
    for (int j = 0; j < c.columns; ++j) def.columns.push_back(column(j, 6));
    def.rows = {row("R1")};
    if (c.title) def.headText = gb("工业产值表");
    def.upNote = c.note;
    define(def);
    ASSERT_EQ(tab.autoMakeTable(0), 1);
    ASSERT_EQ(tab.textBoxes.size(), c.title ? 3u : 2u);
    const bx& note = *tab.textBoxes.back();
    EXPECT_EQ(note.text, c.note);
    const std::int32_t R = tab.tableRect.right;
    // The note's bottom is the top of the title band (90 above the table), or of the unit label
    // band (50 above) when there is no title.
    const std::int32_t above = tab.tableRect.top - (c.title ? 90 : 50);
    // A depth of 0 stands for a note too deep for the room: its box is clamped to start at y = 0.
    EXPECT_EQ(note.rect(), (LayoutRect{R - 200, c.depth ? above - c.depth : 0, R, above}));
    // Strict comparisons mean boxes that only share an edge do not count as overlapping.
    for (std::size_t i = 0; i < tab.textBoxes.size(); ++i)
      for (std::size_t k = i + 1; k < tab.textBoxes.size(); ++k) {
        const bx &a = *tab.textBoxes[i], &b = *tab.textBoxes[k];
        EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) << i << " " << k;
      }
  }
}

// The filter description of an aggregated view stands 80 pixels above the
// table on the left; a text long enough to run into the centred title goes
// above it instead, clear of every box of the head.
TEST_F(AutoMake, TheConditionTextKeepsClearOfTheHead) {
  struct Case {
    const char* name;
    std::string text;
    bool atItsPlace;
  } cases[] = {
      {"short", "A>1", true},
      {"as long as the table", std::string(60, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::RepDefinition def;
    // Twelve narrow columns keep the table wide enough for a short condition, but not for 60
    // bytes.
    for (int j = 0; j < 12; ++j) def.columns.push_back(column(j, 6));
    def.rows = {row("R1")};
    def.headText = gb("工业产值表");
    def.upNote = gb("表号:D101");
    define(def);
    ASSERT_EQ(tab.autoMakeTable(0), 1);
    tab.insertCondi(c.text);
    const bx& condition = *tab.textBoxes.back();
    EXPECT_EQ(condition.text, c.text);
    EXPECT_EQ(condition.left, tab.firstLine->left);
    // Only the short text keeps its place 80 above the table; the long one is moved up.
    EXPECT_EQ(condition.top == tab.tableRect.top - 80, c.atItsPlace);
    // However far it is moved, the condition never goes above the paper's top.
    EXPECT_GE(condition.top, 0);
    // Every box but the last, which is the condition itself.
    for (std::size_t i = 0; i + 1 < tab.textBoxes.size(); ++i) {
      const bx& b = *tab.textBoxes[i];
      EXPECT_FALSE(condition.left < b.right && b.left < condition.right && condition.top < b.bottom &&
                   b.top < condition.bottom)
          << i;
    }
  }
}

struct Shape {
  int columns, rows;
  bool items, notes;
};

class AutoMakeShapes : public AutoMake, public ::testing::WithParamInterface<Shape> {};

TEST_P(AutoMakeShapes, RoundTripsThroughTheLayoutFile) {
  const Shape p = GetParam();
  testsupport::RepDefinition def;
  // Widths cycle from 4 to 12, and odd-indexed columns carry the unit "t", so both unit cells and
  // blank unit cells occur.
  for (int j = 0; j < p.columns; ++j) def.columns.push_back(column(j, static_cast<std::uint8_t>(4 + j % 9), nullptr, j % 2 ? "t" : ""));
  for (int i = 0; i < p.rows; ++i) def.rows.push_back(row("R" + std::to_string(i + 1)));
  if (p.items) def.items = {item("填表人", "TBR", ""), item("面积", "MJ", "亩"), item("备注", "BZ", "")};
  if (p.notes) {
    def.headText = gb("标题");
    def.upNote = "U";
    def.downNote = "D";
  }
  define(def);
  ASSERT_EQ(tab.autoMakeTable(0), 1);
  EXPECT_TRUE(testsupport::layoutInvariantProblems(tab).empty());
  EXPECT_EQ(usedSlots(), testsupport::standardCellCount(p.columns, p.rows));
  // Top, unit, label and bottom lines, plus one line per data row.
  EXPECT_EQ(tab.lineCount(), p.rows + 4);
  // With notes: unit label, title, up note and down note. Without them: the unit label only.
  EXPECT_EQ(tab.textBoxes.size(), p.notes ? 4u : 1u);
  EXPECT_EQ(tab.itemBoxes.size(), p.items ? 3u : 0u);
  if (p.notes) {
    EXPECT_EQ(tab.textBoxes[2]->rect(), (LayoutRect{tab.tableRect.right - 200, tab.tableRect.top - 130,
                                                    tab.tableRect.right, tab.tableRect.top - 90}));
  }
  EXPECT_EQ(tab.isTuvo4Table(), 1);

  // A fixed text in the last data cell, then through the file.
  const auto last = chain(line(p.rows + 2));
  bx c = cell(last.back());
  c.text = gb("无");
  // The cell is edited as a copy and written back into its slot.
  tab.saveVMMCell(last.back(), c);
  const auto sketch = testsupport::sketchOfModel(tab);
  ASSERT_TRUE(testsupport::writeLayoutFile(layoutFile(), sketch));

  TCBETABModel plain;
  ASSERT_TRUE(loadLayoutFile(layoutFile(), plain, {p.columns, p.rows, '0'}, false));
  EXPECT_TRUE(testsupport::layoutInvariantProblems(plain).empty());
  const auto again = testsupport::sketchOfModel(plain);
  ASSERT_EQ(again.cells.size(), sketch.cells.size());
  for (std::size_t k = 0; k < sketch.cells.size(); ++k) {
    EXPECT_EQ(again.cells[k].rect, sketch.cells[k].rect) << k;
    EXPECT_EQ(again.cells[k].text, sketch.cells[k].text) << k;
    EXPECT_EQ(again.cells[k].alignCode, sketch.cells[k].alignCode) << k;
  }
  ASSERT_EQ(plain.textBoxes.size(), tab.textBoxes.size());
  for (std::size_t k = 0; k < tab.textBoxes.size(); ++k) {
    EXPECT_EQ(plain.textBoxes[k]->rect(), tab.textBoxes[k]->rect());
    EXPECT_EQ(plain.textBoxes[k]->text, tab.textBoxes[k]->text);
  }
  ASSERT_EQ(plain.itemBoxes.size(), tab.itemBoxes.size());
  for (std::size_t k = 0; k < tab.itemBoxes.size(); ++k) {
    EXPECT_EQ(plain.itemBoxes[k]->rect(), tab.itemBoxes[k]->rect());
    EXPECT_EQ(plain.itemBoxes[k]->itemField, tab.itemBoxes[k]->itemField);
  }

  TCBETABModel merged(true);
  // Loaded with the flag set, the model gives one text per data row plus an empty entry at the
  // end, and one fixed text per data cell in row order.
  ASSERT_TRUE(loadLayoutFile(layoutFile(), merged, {p.columns, p.rows, '0'}, true));
  EXPECT_TRUE(testsupport::layoutInvariantProblems(merged).empty());
  ASSERT_EQ(merged.rowTexts.size(), static_cast<std::size_t>(p.rows) + 1);
  for (int i = 0; i < p.rows; ++i) EXPECT_EQ(merged.rowTexts[static_cast<std::size_t>(i)], "R" + std::to_string(i + 1));
  EXPECT_TRUE(merged.rowTexts.back().empty());
  ASSERT_EQ(merged.fixTexts.size(), static_cast<std::size_t>(p.rows * p.columns));
  for (std::size_t k = 0; k + 1 < merged.fixTexts.size(); ++k) EXPECT_TRUE(merged.fixTexts[k].empty()) << k;
  // The last entry in row order is the last column of the last row, where the text was set.
  EXPECT_EQ(merged.fixTexts.back(), gb("无"));
}

INSTANTIATE_TEST_SUITE_P(Definitions, AutoMakeShapes,
                         ::testing::Values(Shape{1, 1, false, false}, Shape{4, 3, true, false},
                                           Shape{5, 6, false, true}, Shape{40, 60, true, true}),
                         [](const ::testing::TestParamInfo<Shape>& i) {
                           const Shape& p = i.param;
                           return std::to_string(p.columns) + "x" + std::to_string(p.rows) +
                                  (p.items ? "_items" : "") + (p.notes ? "_notes" : "");
                         });

TEST_F(AutoMake, RefusesTooManyCellsAndNoColumnsKeepingTheLayout) {
  testsupport::RepDefinition def;
  for (int j = 0; j < 100; ++j) def.columns.push_back(column(j, 0));
  for (int i = 0; i < 72; ++i) def.rows.push_back(row("r"));
  define(def);
  // 100 columns x 72 rows is 7200, which is exactly at the limit and still accepted.
  ASSERT_EQ(tab.autoMakeTable(0), 1);  // exactly 7200 data cells
  EXPECT_EQ(usedSlots(), testsupport::standardCellCount(100, 72));
  EXPECT_TRUE(testsupport::layoutInvariantProblems(tab).empty());
  const int before = usedSlots();

  // 379 x 19 = 7201, one cell over. The added columns are copies of column(0, 0).
  def.columns.resize(379, column(0, 0));
  def.rows.resize(19);
  define(def);
  EXPECT_EQ(tab.autoMakeTable(0), 0);
  EXPECT_EQ(seam.lastText(), QStringLiteral("甲栏 x 宾栏总数不能超过7200个!"));
  EXPECT_EQ(seam.beeps, 1);
  // A refusal leaves the layout as it was and still releases the definition.
  EXPECT_EQ(usedSlots(), before);
  EXPECT_TRUE(disk.repColumns.empty());

  def.columns.clear();
  define(def);
  EXPECT_EQ(tab.autoMakeTable(0), 0);
  EXPECT_EQ(seam.lastText(), QStringLiteral("宾栏未定义"));
  EXPECT_EQ(seam.beeps, 2);
  EXPECT_EQ(usedSlots(), before);
}

// Rows that are empty or only blank give the narrowest stub.
TEST_F(AutoMake, EmptyRowTextsLeaveANarrowStub) {
  testsupport::RepDefinition def;
  def.columns = {column(0, 2)};
  def.rows = {row(""), row("   ")};
  define(def);
  ASSERT_EQ(tab.autoMakeTable(0), 1);
  const auto labels = chain(line(2));
  // With no row text, the stub is only 8 wide.
  EXPECT_EQ(cell(labels[0]).right - cell(labels[0]).left, 8);
  for (int i = 3; i <= 4; ++i) EXPECT_TRUE(cell(chain(line(i))[0]).text.empty());
  EXPECT_EQ(tab.textBoxes.size(), 1u);  // the unit label only
}

TEST_F(AutoMake, StandardTestFailsOnceTheLayoutDiffers) {
  testsupport::RepDefinition def;
  def.columns = {column(0, 4), column(1, 4)};
  def.rows = {row("a"), row("b")};
  define(def);
  ASSERT_EQ(tab.autoMakeTable(0), 1);
  EXPECT_EQ(tab.isTuvo4Table(), 1);
  // The stub cells of the data rows are left as the block.
  const std::vector<std::int32_t> stubs{chain(line(3))[0], chain(line(4))[0]};
  EXPECT_EQ(layoutmouse::selectedCells(tab), stubs);
  EXPECT_EQ(tab.blockSelected, 1);

  // A deepened data row passes and is given rowHeight again; a block chosen
  // before gives way to the stub cells.
  tab.curSlot = chain(line(3))[0];
  tab.stepHeight = 20;
  tab.xia_kuo(0);
  ASSERT_EQ(cell(chain(line(3))[0]).bottom - cell(chain(line(3))[0]).top, rowHeight + 20);
  // The block is replaced by a head cell, to see the check put the stub cells back as the block.
  tab.ClearBlock();
  tab.pool().at(chain(line(0))[1])->selected = 1;
  tab.blockSelected = 1;
  EXPECT_EQ(tab.isTuvo4Table(), 1);
  // The check gives both data rows rowHeight again, measured on a data column.
  for (int i = 3; i <= 4; ++i) EXPECT_EQ(cell(chain(line(i))[2]).bottom - cell(chain(line(i))[2]).top, rowHeight);
  EXPECT_EQ(layoutmouse::selectedCells(tab), stubs);
  EXPECT_TRUE(testsupport::layoutInvariantProblems(tab).empty());

  // A definition with another column count.
  def.columns.push_back(column(2, 4));
  define(def);
  EXPECT_EQ(tab.isTuvo4Table(), 0);
  def.columns.pop_back();
  define(def);

  // A split data cell.
  tab.curSlot = chain(line(3))[3];
  tab.InsertShortVolLine(cell(tab.curSlot).left + 10);
  EXPECT_EQ(tab.isTuvo4Table(), 0);
  // Building again replaces the split layout with the standard one.
  ASSERT_EQ(tab.autoMakeTable(0), 1);

  // A label without its text.
  const auto labels = chain(line(2));
  bx c = cell(labels[2]);
  c.text.clear();
  tab.saveVMMCell(labels[2], c);
  EXPECT_EQ(tab.isTuvo4Table(), 0);
}

TEST_F(AutoMake, TextBoxOperations) {
  testsupport::RepDefinition def;
  def.columns = {column(0, 4)};
  def.rows = {row("a")};
  def.items = {item("甲", "A", "")};
  define(def);
  ASSERT_EQ(tab.autoMakeTable(0), 1);
  const std::size_t boxes = tab.textBoxes.size();

  tab.delEditBox();  // none open: nothing
  EXPECT_EQ(tab.textBoxes.size(), boxes);

  // With originY at -100, the new box's rectangle comes out as 32 to 232 across and 120 to 160
  // down.
  tab.originY = -100;
  tab.insertEditBox();
  ASSERT_EQ(tab.textBoxes.size(), boxes + 1);
  bx& free = *tab.textBoxes.back();
  EXPECT_EQ(free.rect(), (LayoutRect{32, 120, 232, 160}));
  EXPECT_EQ(free.text, gb("文字框"));
  tab.ActiveEditBox(&free);
  tab.delEditBox();
  EXPECT_EQ(tab.textBoxes.size(), boxes);

  tab.originX = 10;
  tab.originY = 0;
  tab.insertCondi("A>1");
  // The condition follows the table shifted by originX, so its left is 32 - 10 = 22. Its width is
  // 8 x 3 + 16 for the three characters of "A>1", and it stands 80 to 50 above the table.
  EXPECT_EQ(tab.textBoxes.back()->rect(), (LayoutRect{22, 5 * rowHeight - 80, 22 + 24 + 16, 5 * rowHeight - 50}));
  tab.originX = 0;

  // A title padded with blanks is as wide as its text and centred over the
  // table.
  tab.insertHead(gb("  标题") + std::string(20, ' '));
  const bx& title = *tab.textBoxes.back();
  EXPECT_EQ(title.text, gb("标题"));
  EXPECT_EQ(title.right - title.left, 14 * 4 + 28);
  // The title's centre matches the centre of the top line.
  EXPECT_EQ((title.left + title.right) / 2, (tab.firstLine->left + tab.firstLine->right) / 2);

  // With the item boxes gone, insertAllOther makes one box per item again, 40 below the table.
  tab.itemBoxes.clear();
  tab.insertAllOther();
  ASSERT_EQ(tab.itemBoxes.size(), 1u);
  EXPECT_EQ(tab.itemBoxes[0]->top, tab.tableRect.bottom + 40);

  tab.ClearAllTable();
  // A second clear, on a table that is already empty, must leave it empty without failing.
  tab.ClearAllTable();
  EXPECT_EQ(tab.firstLine, nullptr);
  EXPECT_EQ(usedSlots(), 0);
  EXPECT_TRUE(tab.textBoxes.empty() && tab.itemBoxes.empty());
  tab.insertEditBox();  // no layout: nothing
  EXPECT_TRUE(tab.textBoxes.empty());
  // A build from an empty layout succeeds.
  EXPECT_EQ(tab.autoMakeTable(0), 1);
}

}  // namespace

// --- a lower level's additions ------------------------------------------------

class OwnLevel : public AutoMake {
 protected:
  // The global sysInfo is swapped for one whose level code is "B", and TearDown puts the original
  // back before the base teardown.
  void SetUp() override {
    AutoMake::SetUp();
    saved = std::move(sysInfo);
    sysInfo = std::make_unique<SysInfo>();
    sysInfo->levelCode = "B";
  }
  void TearDown() override {
    sysInfo = std::move(saved);
    AutoMake::TearDown();
  }
  // The code takes the name, and number1 places the column among the upper level's. Own columns
  // use 0.
  static testsupport::RepColumnDef col(const char* name, char level, std::uint16_t number, std::uint8_t width,
                                       const char* unit) {
    auto c = column(0, width, name, unit);
    c.code = name;
    c.level = level;
    c.number1 = number;
    return c;
  }
  static testsupport::RepRowDef rowOf(const char* text, char level, std::uint16_t number) {
    auto r = row(text);
    r.level = level;
    r.number1 = number;
    return r;
  }
  // The upper level's definition and its standard layout.
  testsupport::RepDefinition upper() const {
    testsupport::RepDefinition d;
    d.columns = {col("A1", 'A', 1, 4, "a1"), col("A2", 'A', 2, 5, "a2"), col("A3", 'A', 3, 6, "a3")};
    d.rows = {rowOf("R1", 'A', 1), rowOf("R2", 'A', 2), rowOf("R3", 'A', 3)};
    d.items = {item("填表人", "TBR", "")};
    return d;
  }
  void buildUpper() {
    define(upper());
    ASSERT_EQ(tab.autoMakeTable(0), 1);
  }
  std::vector<std::string> texts(const std::vector<std::int32_t>& cells) const {
    std::vector<std::string> v;
    for (std::int32_t s : cells) v.push_back(cell(s).text);
    return v;
  }
  std::vector<std::int32_t> widths(const std::vector<std::int32_t>& cells) const {
    std::vector<std::int32_t> v;
    for (std::int32_t s : cells) v.push_back(cell(s).right - cell(s).left);
    return v;
  }

  std::unique_ptr<SysInfo> saved;
};

TEST_F(OwnLevel, OwnColumnsAndRowsLandWhereTheDefinitionPlacesThem) {
  buildUpper();
  const std::int32_t bottomBefore = tab.tableRect.bottom;
  const auto upperLabels = chain(line(2));
  const std::int32_t stubW = widths(upperLabels)[0];
  // A no-meaning text of upper row 2 stays in that row.
  const std::int32_t fixedSlot = chain(line(4))[3];
  bx f = cell(fixedSlot);
  f.text = gb("无");
  tab.saveVMMCell(fixedSlot, f);

  auto full = upper();
  // B0 before every upper column, B1 and B2 after upper column 3, an own row
  // after upper row 2, an own item.
  full.columns.insert(full.columns.begin(), col("B0", 'B', 0, 3, "b0"));
  full.columns.push_back(col("B1", 'B', 0, 7, "b1"));
  full.columns.push_back(col("B2", 'B', 0, 2, "b2"));
  // BR goes in after R2, so the rows become R1, R2, BR, R3.
  full.rows.insert(full.rows.begin() + 2, rowOf("BR", 'B', 0));
  auto own = item("电话", "DH", "");
  own.level = 'B';
  full.items.push_back(own);
  define(full);
  tab.insertBIN();
  EXPECT_EQ(seam.events.size(), 0u);
  EXPECT_TRUE(testsupport::layoutInvariantProblems(tab).empty());
  // Six columns and four rows after the addition, and four lines more than the data rows.
  EXPECT_EQ(usedSlots(), testsupport::standardCellCount(6, 4));
  EXPECT_EQ(tab.lineCount(), 4 + 4);

  const auto labels = chain(line(2));
  EXPECT_EQ(texts(labels), (std::vector<std::string>{gb("甲"), gb("序号"), "1", "2", "3", "4", "5", "6"}));
  // Each column is 8 x width + 16 wide: B0's width 3 gives 40, and B1's width 7 gives 72.
  EXPECT_EQ(widths(labels), (std::vector<std::int32_t>{stubW, 56, 40, 48, 56, 64, 72, 32}));
  const auto names = chain(line(0));
  // Own columns' name cells are blank, while the upper columns keep their names.
  EXPECT_EQ(texts(names), (std::vector<std::string>{"", "", "A1", "A2", "A3", "", ""}));
  const auto units = chain(line(1));
  EXPECT_EQ(texts(units), (std::vector<std::string>{"b0", "a1", "a2", "a3", "b1", "b2"}));
  // The new first column has a name cell and a unit cell like the others.
  EXPECT_EQ(cell(names[1]).bottom, cell(names[2]).bottom);
  EXPECT_EQ(cell(units[0]).left, cell(labels[2]).left);

  for (int i = 0; i < 4; ++i) {
    const auto r = chain(line(3 + i));
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(cell(r[0]).text, (std::vector<std::string>{"R1", "R2", "BR", "R3"})[static_cast<std::size_t>(i)]);
    EXPECT_EQ(cell(r[1]).text, std::to_string(i + 1));
    // Every data row is 36 deep, which is also how far the new row pushes the item boxes down.
    EXPECT_EQ(cell(r[0]).bottom - cell(r[0]).top, 36);
    for (std::size_t j = 0; j < r.size(); ++j) EXPECT_EQ(cell(r[j]).left, cell(labels[j]).left);
    for (std::size_t j = 2; j < r.size(); ++j)
      EXPECT_EQ(cell(r[j]).text, i == 1 && j == 4 ? gb("无") : "") << i << "," << j;
  }
  // The upper level's item moved down with the new row; the own item is
  // the definition's second.
  ASSERT_EQ(tab.itemBoxes.size(), 2u);
  // The upper item moves down by the new row's 36 and stays 40 below the table.
  EXPECT_EQ(tab.itemBoxes[0]->top, bottomBefore + 36 + 40);
  EXPECT_EQ(tab.itemBoxes[1]->top, bottomBefore + 36 + 40 + 50);
  EXPECT_EQ(tab.itemBoxes[1]->itemField, "DH");
  EXPECT_EQ(tab.isTuvo4Table(), 1);
  EXPECT_EQ(tab.modified, 1);
  // With ZEMB_LAYOUT_PICTURES set to a directory the result is written there
  // as a picture, to be looked at.
  if (const QString pictures = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES"); !pictures.isEmpty()) {
    QImage img(tab.clientArea().size(), QImage::Format_RGB32);
    QPainter painter(&img);
    tab.renderTo(painter, QRect(QPoint(0, 0), img.size()));
    painter.end();
    img.save(QDir(pictures).filePath("own-level.png"));
  }

  // Nothing narrower than its length needs.
  define(full);
  tab.autoColWidth();
  EXPECT_EQ(seam.events.size(), 0u);
}

TEST_F(OwnLevel, MinistryLevelAndNothingToAddAreReported) {
  buildUpper();
  const auto before = testsupport::sketchOfModel(tab);
  auto full = upper();
  full.columns.push_back(col("B1", 'B', 0, 7, "b1"));
  define(full);
  // At level A the addition is refused, and the cells compare equal to the sketch taken before.
  sysInfo->levelCode = "A";
  tab.insertBIN();
  EXPECT_EQ(seam.lastText(), QStringLiteral("部级单位不用此功能!"));
  EXPECT_EQ(seam.beeps, 1);
  const auto after = testsupport::sketchOfModel(tab);
  ASSERT_EQ(after.cells.size(), before.cells.size());
  for (std::size_t k = 0; k < before.cells.size(); ++k) {
    EXPECT_EQ(after.cells[k].rect, before.cells[k].rect);
    EXPECT_EQ(after.cells[k].text, before.cells[k].text);
  }

  // Only an own item: added, and the layout is said to be the upper one.
  sysInfo->levelCode = "B";
  auto items = upper();
  auto own = item("电话", "DH", "");
  own.level = 'B';
  items.items.push_back(own);
  define(items);
  tab.insertBIN();
  EXPECT_EQ(seam.lastText(), QStringLiteral("自动生成的表和上级表一样!若有扩充项目,请重建表样"));
  EXPECT_EQ(tab.itemBoxes.size(), 2u);
  // The cell count stays at the upper layout's.
  EXPECT_EQ(usedSlots(), static_cast<int>(before.cells.size()));
}

TEST_F(OwnLevel, ColumnWidthCheckNamesEachNarrowColumn) {
  buildUpper();
  auto wider = upper();
  wider.columns[0].width = 9;   // needs 72, has 48
  wider.columns[2].width = 20;  // needs 160, has 64
  define(wider);
  tab.autoColWidth();
  // One report per narrow column, numbered from 1.
  ASSERT_EQ(seam.events.size(), 2u);
  EXPECT_EQ(seam.events[0].text, QStringLiteral("第1列宽度不够"));
  EXPECT_EQ(seam.events[1].text, QStringLiteral("第3列宽度不够"));
  EXPECT_EQ(seam.beeps, 2);
}

// --- no-meaning texts -----------------------------------------------------------

void whenAsked(std::function<void(TNonMeanForm*)> act) {
  // The zero-delay timer fires inside the modal dialog's own event loop, so this must be called
  // before the call that opens the form. The ASSERT only returns from the lambda.
  QTimer::singleShot(0, [act] {
    auto* form = qobject_cast<TNonMeanForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    act(form);
  });
}

TEST_F(AutoMake, NoMeaningTextsAreStoredReloadedAndFlaggedForTheKernels) {
  testsupport::RepDefinition def;
  def.columns = {column(0, 4), column(1, 4), column(2, 4)};
  def.rows = {row("a"), row("b")};
  define(def);
  ASSERT_EQ(tab.autoMakeTable(0), 1);
  const auto r1 = chain(line(3)), r2 = chain(line(4));
  auto select = [&](std::int32_t s) {
    tab.pool().at(s)->selected = 1;
    tab.blockSelected = 1;
  };

  // A blank text changes nothing.
  tab.changed = 0;
  select(r1[3]);
  whenAsked([](TNonMeanForm* f) {
    f->Edit->insert(QStringLiteral("   "));
    f->OkButton->click();
  });
  tab.setFix();
  EXPECT_TRUE(cell(r1[3]).text.empty());
  EXPECT_EQ(tab.changed, 0);

  // The selected cells and the open cell take the text.
  select(r2[4]);
  tab.activeCell = r2[2];
  // The open cell receives the text as well as the selected block.
  tab.ActiveCell(r2[2]);
  whenAsked([](TNonMeanForm* f) {
    f->Edit->insert(QStringLiteral(" 无 "));
    f->OkButton->click();
  });
  tab.setFix();
  for (std::int32_t s : {r1[3], r2[4], r2[2]}) {
    EXPECT_EQ(cell(s).text, gb("无"));
    EXPECT_EQ(cell(s).selected, 0);
  }
  EXPECT_EQ(tab.changed, 1);

  ASSERT_TRUE(testsupport::writeLayoutFile(layoutFile(), testsupport::sketchOfModel(tab)));
  TCBETABModel merged(true);
  ASSERT_TRUE(loadLayoutFile(layoutFile(), merged, {3, 2, '0'}, true));
  // The global points at merged's table, so it is reset to nullptr before merged goes out of
  // scope.
  setCurrentNoMeaningCells(&merged.fixTextTable());
  const NoMeaningCells& fixed = *currentNoMeaningCells();
  ASSERT_EQ(fixed.size(), 6u);
  // Data row 1 column 2; data row 2 columns 1 and 3: the kernels read these
  // cells as 0, flag them and write them blank.
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(fixed.isFixed(k), k == 1 || k == 3 || k == 5) << k;

  // A unit's period data holds numbers in every cell; the kernel the
  // formulas read through gives 0 for the no-meaning ones and flags them.
  const std::string data = root + "SDATA.DBF", units = root + "SSELE.DBF";
  testsupport::writeDbf(data, {{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 10, 2}, {"A3", 'N', 10, 2}},
                        std::vector<std::vector<std::string>>{{"U1", "1", "11", "12", "13"}, {"U1", "2", "21", "22", "23"}});
  testsupport::writeDbf(units, {{"SA01", 'C', 9}, {"NAME", 'C', 20}, {"STAT", 'C', 1}},
                        std::vector<std::vector<std::string>>{{"U1", "one", "0"}});
  {
    INPUTKnl k;
    ASSERT_EQ(k.open(root + "NOOTHER.DBF", data, units, "SA01", 2), 1);
    // Data rows 1 to 2 and columns 3 to 5, the A1 to A3 fields after SA01 and LN. Values come back
    // row by row.
    cellRange all;
    all.firstRow = 1;
    all.firstCol = 3;
    all.lastRow = 2;
    all.lastCol = 5;
    ASSERT_TRUE(k.readBlock(all));
    // The stored 12, 21 and 23 sit in the no-meaning cells, so they read as 0.
    EXPECT_EQ(all.values, (std::vector<double>{11, 0, 13, 0, 22, 0}));
    EXPECT_EQ(all.noMeaning, (std::vector<unsigned char>{0, 1, 0, 1, 0, 1}));
  }
  setCurrentNoMeaningCells(nullptr);
}

namespace {

// The analysis-table layout: one column per column item, its width from LEN,
// its unit from C_UNIT ("无" none) and UNIT, the stub 160 pixels wider, the
// table's name as the title.
TEST_F(AutoMake, BuildsTheLayoutOfAnAnalysisTable) {
  const std::string cols = root + "COL.DBF", list = root + "FXREG.DBF";
  testsupport::writeDbf(cols, {{"NAME", 'C', 20}, {"LEN", 'N', 3}, {"C_UNIT", 'C', 8}, {"UNIT", 'C', 8}},
                        std::vector<std::vector<std::string>>{{gb("产值"), "10", gb("千"), gb("元")},
                                                              {gb("户数"), "4", gb("无"), gb("户")}});
  testsupport::writeDbf(list, {{"FXNO", 'C', 6}, {"FXNAME", 'C', 40}},
                        std::vector<std::vector<std::string>>{{"000001", gb("  分行业产值  ")}});
  Code4 settings;
  settings.errOpen = 0;
  Data4* colFile = d4open(settings, cols.c_str());
  Data4* listFile = d4open(settings, list.c_str());
  ASSERT_TRUE(colFile && listFile);
  // The first record of the list supplies the table's name.
  d4top(listFile);

  tab.zoom = 80;
  tab.autoMakeFXTable(listFile, colFile);
  // The table keeps both files open and does not close them, so the test closes them at its end.
  EXPECT_EQ(tab.fxRowFile, listFile);
  EXPECT_EQ(tab.fxColFile, colFile);
  EXPECT_EQ(tab.zoom, 80);
  EXPECT_TRUE(testsupport::layoutInvariantProblems(tab).empty());

  // Caption, unit and label rows over one data row.
  ASSERT_EQ(tab.lineCount(), 5);
  const auto head = chain(line(0));
  ASSERT_EQ(head.size(), 3u);
  EXPECT_EQ(cell(head[1]).text, gb("产值"));
  EXPECT_EQ(cell(head[2]).text, gb("户数"));
  EXPECT_EQ(cell(head[1]).align, alignLeft | alignVCentre);
  const auto units = chain(line(1));
  ASSERT_EQ(units.size(), 2u);
  // C_UNIT and UNIT are joined, and a C_UNIT of 无 leaves only UNIT.
  EXPECT_EQ(cell(units[0]).text, gb("千元"));
  EXPECT_EQ(cell(units[1]).text, gb("户"));
  EXPECT_EQ(cell(units[0]).align, alignCentre | alignVCentre);

  const auto labels = chain(line(2));
  std::vector<std::string> texts;
  std::vector<std::int32_t> widths;
  for (std::int32_t s : labels) {
    texts.push_back(cell(s).text);
    widths.push_back(cell(s).right - cell(s).left);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{gb("甲"), gb("序号"), "1", "2"}));
  // 8-pixel columns widened: the stub by 160, 序号 by 48, LEN x 8 + 8.
  EXPECT_EQ(widths, (std::vector<std::int32_t>{168, 56, 96, 48}));

  bool titled = false;
  // The table's name, stripped of its blanks, is one of the text boxes.
  for (const auto& b : tab.textBoxes) titled = titled || b->text == gb("分行业产值");
  EXPECT_TRUE(titled);

  d4close(colFile);
  d4close(listFile);
}

}  // namespace
