/*
 * Loads layout files with loadLayoutFile, and through diskTab::loadTAB, from files written from
 * test sketches or from patched byte images. A plain load builds every cell, line, text box and
 * item box and copies the page values into the global pageSetup. A merged load builds only the
 * head and first row and collects row names and fixed texts into rowTexts and fixTexts. A refused
 * file must leave an empty layout, a fully free pool, one message through the seam and an
 * untouched pageSetup. The fixture resets pageSetup before and after each test because loads write
 * that shared state.
 */
#include "tables/layout/layout_reader.h"

#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "support/tables/layout_invariants.h"
#include "tables/layout/byte_order.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/layout_attributes.h"
#include "tables/print/page_setup.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using testsupport::gb;

namespace {

class LayoutReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    resetPageSetup();
  }
  void TearDown() override { resetPageSetup(); }

  // Every file is written under the same name in the temporary directory, so each write replaces
  // the last one.
  std::string path(const char* name = "T.TAB") const { return dir.path().toStdString() + "/" + name; }
  std::string write(const testsupport::LayoutSketch& s) {
    EXPECT_TRUE(testsupport::writeLayoutFile(path(), s));
    return path();
  }
  // Writes a patched image byte for byte, which is how the tests produce files the sketch writer
  // would never emit.
  std::string writeBytes(const std::vector<std::uint8_t>& b) {
    std::ofstream(path(), std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                  static_cast<std::streamsize>(b.size()));
    return path();
  }
  // Cells reachable from the lines, in file order.
  std::vector<bx> cells(const TCBETABModel& m) const {
    std::vector<bx> out;
    // Each line's firstBelow starts the chain of cells hanging from that line. Slots that no line
    // reaches are not listed.
    for (hx* l = m.firstLine; l; l = l->next)
      m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
        bx c;
        m.readVMMCell(s, c);
        out.push_back(c);
      });
    return out;
  }
  // Counts slots from the pool, not from the lines, so unreachable cells that still hold a slot
  // are counted.
  int usedSlots(const TCBETABModel& m) const { return m.pool().slotCount() - m.pool().freeCount(); }
  void expectSound(const TCBETABModel& m) const {
    auto p = testsupport::layoutInvariantProblems(m);
    EXPECT_TRUE(p.empty()) << p.front();
  }

  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

// Fixed texts are given by 1-based row and column. In a three-column table, (1, 2) lands at
// fixTexts[1] and (3, 3) at fixTexts[8], following (row − 1) × 3 + column − 1.
testsupport::StandardLayoutSpec sampleSpec() {
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"产量", "产值", "利润"};
  plan.units = {"吨", "万元", "万元"};
  plan.rowNames = {"总计", "工业", "农业"};
  plan.fixedTexts = {{1, 2, "无"}, {3, 3, "x"}};
  return plan;
}

}  // namespace

TEST_F(LayoutReader, PlainLoadBuildsTheWholeLayout) {
  auto sketch = testsupport::standardLayout(sampleSpec());
  const auto parts = testsupport::geometryOf(sketch);
  for (auto& c : sketch.cells)
    if (c.rect == parts.dataCell(1, 1)) c.alignCode = 2;  // right-aligned
  testsupport::SketchTextBox box;
  box.rect = {56, 40, 400, 80};
  box.text = gb("工业生产表");
  box.alignCode = 1;
  box.faceCode = 3;
  box.fontHeight = 24;
  sketch.textBoxes = {box};
  others item;
  item.code = "BZR";
  item.name = "abcd";
  item.unit = "wxyz";
  item.width = 10;
  item.nameX = 100;
  item.nameY = 50;
  item.unitX = 228;
  sketch.items = {item};
  sketch.page.paperCode = 9;
  sketch.page.zoom = 80;
  sketch.page.customWidth = 30;

  TCBETABModel m;
  ASSERT_TRUE(loadLayoutFile(write(sketch), m, {3, 3, '0'}, false));
  EXPECT_TRUE(seam.events.empty());
  expectSound(m);
  const int n = testsupport::standardCellCount(3, 3);
  EXPECT_EQ(usedSlots(m), n);
  EXPECT_EQ(m.lineCount(), 3 + 4);
  auto got = cells(m);
  auto want = testsupport::cellsInFileOrder(sketch);
  ASSERT_EQ(got.size(), want.size());
  // Cells come back in file order with their rectangles and texts intact. Every loaded cell gets
  // attr2 15.
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].rect(), want[i].rect) << i;
    EXPECT_EQ(got[i].text, want[i].text) << i;
    EXPECT_EQ(got[i].attr2, 15);
  }
  EXPECT_EQ(got[7].text, gb("甲"));
  EXPECT_EQ(got[0].topType, 0);
  EXPECT_EQ(got[0].align, 6);
  // Row names are written left-aligned, data cells centred; the first
  // data cell was set right-aligned.
  EXPECT_EQ(got[12].align, 5);
  EXPECT_EQ(got[14].align, 20);
  EXPECT_EQ(got[15].align, 6);
  // Nothing collected in a plain load.
  EXPECT_EQ(m.rowTexts.size(), 4u);
  EXPECT_EQ(m.fixTexts.size(), 9u);
  // Both vectors are sized for the table, with four row texts and 3 × 3 fixed texts, but a plain
  // load leaves every entry empty.
  for (const auto& t : m.rowTexts) EXPECT_TRUE(t.empty());
  for (const auto& t : m.fixTexts) EXPECT_TRUE(t.empty());

  ASSERT_EQ(m.textBoxes.size(), 1u);
  const bx& b = *m.textBoxes[0];
  EXPECT_EQ(b.rect(), (LayoutRect{56, 40, 400, 80}));
  EXPECT_EQ(b.fontName, faceHei());  // whatever the face code says
  EXPECT_EQ(b.fontSize, 24);
  EXPECT_EQ(b.align, 6);
  EXPECT_EQ(b.text, gb("工业生产表"));

  ASSERT_EQ(m.itemBoxes.size(), 1u);
  const bx& it = *m.itemBoxes[0];
  // The item box starts at nameX, nameY. Its text pads the name with spaces up to the unit, and
  // the item's code goes to itemField.
  EXPECT_EQ(it.rect(), (LayoutRect{100, 50, 300, 90}));
  EXPECT_EQ(it.text, "abcd" + std::string(12, ' ') + "wxyz");
  EXPECT_EQ(it.itemField, "BZR");
  EXPECT_EQ(it.align, 5);

  // After a successful load, the file's page values are copied into the global pageSetup.
  EXPECT_EQ(pageSetup.paperCode, 9);
  EXPECT_EQ(pageSetup.zoom, 80);
  EXPECT_EQ(pageSetup.customWidth, 30);
}

TEST_F(LayoutReader, MergedLoadKeepsHeadAndFirstRowAndCollectsTexts) {
  auto plan = sampleSpec();
  auto sketch = testsupport::standardLayout(plan);
  // The third row's name cell gets height 12 and face 2. The merged load records these per row in
  // the globals rowFontHeights and rowFontFaces.
  for (auto& c : sketch.cells)
    if (c.text == gb("农业")) {
      c.fontHeight = 12;
      c.faceCode = 2;
    }
  TCBETABModel m(true);
  ASSERT_TRUE(loadLayoutFile(write(sketch), m, {3, 3, '0'}, true));
  expectSound(m);
  const int head = testsupport::standardHeadCells(3);
  // Only the head plus five cells and five lines are built. The remaining rows are read only for
  // their texts.
  EXPECT_EQ(usedSlots(m), head + 5);
  EXPECT_EQ(m.lineCount(), 5);
  ASSERT_EQ(m.rowTexts.size(), 4u);
  EXPECT_EQ(m.rowTexts[0], gb("总计"));
  EXPECT_EQ(m.rowTexts[1], gb("工业"));
  EXPECT_EQ(m.rowTexts[2], gb("农业"));
  EXPECT_TRUE(m.rowTexts[3].empty());
  ASSERT_EQ(m.fixTexts.size(), 9u);
  EXPECT_EQ(m.fixTexts[1], gb("无"));
  EXPECT_EQ(m.fixTexts[8], "x");
  EXPECT_EQ(rowFontHeights, (std::vector<std::int32_t>{16, 16, 12}));
  EXPECT_EQ(rowFontFaces, (std::vector<std::int32_t>{0, 0, 2}));
  auto got = cells(m);
  // The last reachable cell is the first row's last data cell, which keeps no text. got[head] is
  // the first row's name cell.
  EXPECT_EQ(got.back().text, "");  // the first row's last data cell
  EXPECT_EQ(got[head].text, gb("总计"));
}

TEST_F(LayoutReader, MergedLoadOfBlockLayoutRoutesTextsByCellNumber) {
  // 3 head cells, 4 columns, 2 rows: 15 cells whose texts are their numbers.
  auto sketch = testsupport::blockLayout(3, 4, 2, true);
  const std::string file = write(sketch);
  TCBETABModel m;
  ASSERT_TRUE(loadLayoutFile(file, m, {4, 2, '0'}, true));
  // The name cells 4 and 10 go to rowTexts. The cell after each name (5 and 11) is skipped. The
  // four data cells of each row go to fixTexts, so row two's 12..15 land at indexes 4..7.
  EXPECT_EQ(m.rowTexts[0], "4");
  EXPECT_EQ(m.rowTexts[1], "10");
  EXPECT_EQ(m.fixTexts[0], "6");
  EXPECT_EQ(m.fixTexts[5], "13");
  for (const auto& t : m.fixTexts) EXPECT_NE(t, "5");
  // The merged load builds 15 - (2 - 1) x 4 = 11 cells: the head, the first
  // row and the two cells behind it (10 and 11). No line reaches those two,
  // so they give their slots back; the layout keeps head and first row.
  auto got = cells(m);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got.back().text, "9");
  EXPECT_EQ(usedSlots(m), 9);
  expectSound(m);
  {
    TCBETABModel tooSmall(true, 10);  // room for 10 of the 11 cells
    EXPECT_FALSE(loadLayoutFile(file, tooSmall, {4, 2, '0'}, true));
    EXPECT_EQ(seam.lastText(), QStringLiteral("单元数超过限制"));
    TCBETABModel justEnough(true, 11);
    EXPECT_TRUE(loadLayoutFile(file, justEnough, {4, 2, '0'}, true));
    // Eleven slots are taken during the load, and the two unreachable cells give theirs back,
    // leaving 11 − 9 = 2 free.
    EXPECT_EQ(justEnough.pool().freeCount(), 2);
  }

  // The same file loaded plainly builds all 15 cells and collects nothing.
  ASSERT_TRUE(loadLayoutFile(file, m, {4, 2, '0'}, false));
  EXPECT_EQ(usedSlots(m), 15);
  for (const auto& t : m.rowTexts) EXPECT_TRUE(t.empty());
  for (const auto& t : m.fixTexts) EXPECT_TRUE(t.empty());
  expectSound(m);
}

TEST_F(LayoutReader, OneRowBaseTableCollectsOnlyTheFirstRowsFixedTexts) {
  auto sketch = testsupport::blockLayout(3, 4, 2, true);
  TCBETABModel m;
  // With '1' as the third context field, only row one's four data texts are collected, even though
  // the file has two rows.
  LayoutLoadContext ctx{4, 2, '1', true, false, false};
  ASSERT_TRUE(loadLayoutFile(write(sketch), m, ctx, true));
  for (const auto& t : m.rowTexts) EXPECT_TRUE(t.empty());
  EXPECT_EQ(m.fixTexts, (std::vector<std::string>{"6", "7", "8", "9"}));
}

TEST_F(LayoutReader, AttributeCodesMapToFontsAndAlignment) {
  testsupport::LayoutSketch s = testsupport::blockLayout(1, 3, 1, false);
  // Cell i gets the codes of case i. Face 0 gives Fixedsys at size 16 but faceSong at 12, and
  // unknown face 9 falls back to faceSong. Align codes 0, 1 and 2 load as flags 5, 6 and 20, while
  // 7 stays 7.
  struct Case {
    int face, size, align;
    std::string fontName;
    int flags;
  } cases[] = {
      {0, 16, 0, "Fixedsys", 5}, {0, 12, 1, faceSong(), 6}, {1, 16, 2, faceFang(), 20},
      {2, 16, 7, faceHei(), 7},  {3, 20, 1, faceKai(), 6},  {9, 14, 1, faceSong(), 6},
  };
  ASSERT_EQ(s.cells.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    s.cells[i].faceCode = static_cast<std::int16_t>(cases[i].face);
    s.cells[i].fontHeight = static_cast<std::int16_t>(cases[i].size);
    s.cells[i].alignCode = static_cast<std::int16_t>(cases[i].align);
    s.cells[i].valueD = static_cast<std::int16_t>(100 + i);
    s.cells[i].valueE = 7;
    s.cells[i].valueF = -8;
  }
  s.cells[2].topType = 3;
  s.cells[2].leftType = 2;
  TCBETABModel m;
  ASSERT_TRUE(loadLayoutFile(write(s), m, {}, false));
  auto got = cells(m);
  ASSERT_EQ(got.size(), 6u);
  // valueD, valueE and valueF load as attr4, attr6 and attr5, and attr1 is always 1.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(got[i].fontName, cases[i].fontName) << i;
    EXPECT_EQ(got[i].align, cases[i].flags) << i;
    EXPECT_EQ(got[i].faceCode, cases[i].face);
    EXPECT_EQ(got[i].fontSize, cases[i].size);
    EXPECT_EQ(got[i].attr1, 1);
    EXPECT_EQ(got[i].attr4, static_cast<int>(100 + i));
    EXPECT_EQ(got[i].attr6, 7);
    EXPECT_EQ(got[i].attr5, -8);
  }
  EXPECT_EQ(got[2].topType, 3);
  EXPECT_EQ(got[2].leftType, 2);
  // And back: the codes a writer stores for these cells.
  EXPECT_EQ(faceCodeForName("Fixedsys"), 0);
  EXPECT_EQ(faceCodeForName(faceHei()), 2);
  EXPECT_EQ(faceCodeForName(faceKai()), 3);
  EXPECT_EQ(alignCodeFor(20), 2);
  EXPECT_EQ(alignCodeFor(5), 0);
  EXPECT_EQ(alignCodeFor(4), 1);
}

TEST_F(LayoutReader, TextsAreCutWithoutSplittingAPair) {
  auto s = testsupport::blockLayout(1, 0, 1, false);
  std::string long_;
  while (long_.size() < 1030) long_ += "a" + gb("表");  // pairs at odd offsets
  s.cells[0].text = long_;
  TCBETABModel m;
  ASSERT_TRUE(loadLayoutFile(write(s), m, {}, false));
  auto got = cells(m);
  // The text repeats one ASCII byte and a two-byte pair, so byte k starts a pair when k % 3 == 1.
  // Keeping 1023 bytes ends at byte 1022, a pair's second half, so the cut is already on a
  // boundary. The test accepts 1022 or 1023 bytes, as long as the result is a prefix.
  EXPECT_LE(got[0].text.size(), 1023u);
  EXPECT_GE(got[0].text.size(), 1022u);
  EXPECT_EQ(got[0].text, long_.substr(0, got[0].text.size()));
  EXPECT_NE(static_cast<unsigned char>(got[0].text.back()), 0xB1);  // not the first half of 表
}

TEST_F(LayoutReader, CellNumbersOutsideTheFileMapToNone) {
  auto s = testsupport::blockLayout(1, 1, 1, true);
  auto image = testsupport::layoutImage(s);
  // Head offsets 86 and 82 hold where the cell and line sections start. Cell records are 18 bytes
  // long, so 18 × 3 reaches the fourth cell.
  auto cellAt = static_cast<std::size_t>(le::i32(image, 86));
  auto lineAt = static_cast<std::size_t>(le::i32(image, 82));
  le::put16(image, cellAt + 18 * 3 + 14, -3);  // cell 4, last of its line: next -3
  le::put16(image, cellAt + 18 * 1 + 16, 40);  // cell 2: previous 40
  le::put16(image, lineAt + 8 + 2, 99);        // the top line: first cell above 99
  TCBETABModel m;
  ASSERT_TRUE(loadLayoutFile(writeBytes(image), m, {}, false));
  // Each number outside the file's cells (-3, 40 and 99) loads as -1.
  EXPECT_EQ(m.firstLine->firstAbove, -1);
  expectSound(m);  // the backward links follow the forward chains
  auto got = cells(m);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3].nextTop, -1);
  EXPECT_EQ(got[1].prevTop, -1);
}

TEST_F(LayoutReader, WrongFormatWordIsRefusedAndKeepsThePageSetUp) {
  auto s = testsupport::blockLayout(1, 1, 1, true);
  s.page.paperCode = 9;
  auto image = testsupport::layoutImage(s);
  // Offset 66 holds the format word, and 808 is refused. The existing 1 × 1 grid is cleared
  // anyway. Zoom stays 55, and the paper code is not the file's 9.
  le::put16(image, 66, 808);
  pageSetup.zoom = 55;
  TCBETABModel m;
  m.initTable(1, 1, 10, 10);
  EXPECT_FALSE(loadLayoutFile(writeBytes(image), m, {}, false));
  EXPECT_EQ(m.firstLine, nullptr);
  EXPECT_EQ(seam.lastText(), QStringLiteral("文件格式不对"));
  EXPECT_EQ(pageSetup.zoom, 55);
  EXPECT_EQ(pageSetup.paperCode, 39);
}

TEST_F(LayoutReader, MissingFileShowsTheSystemErrorAndLeavesAnEmptyLayout) {
  TCBETABModel m;
  m.initTable(1, 1, 10, 10);
  // A missing file is reported through the system-error path, not the format message, and the
  // earlier grid is still cleared.
  EXPECT_FALSE(loadLayoutFile(path("NONE.TAB"), m, {}, false));
  EXPECT_EQ(m.firstLine, nullptr);
  EXPECT_EQ(seam.count(testsupport::SeamEvent::SystemError), 1);
}

TEST_F(LayoutReader, ExhaustedPoolLeavesAnEmptyLayout) {
  TCBETABModel m(false, 10);
  // Ten slots cannot hold the 15-cell layout. The partly built layout is cleared and all ten slots
  // are free again.
  EXPECT_FALSE(loadLayoutFile(write(testsupport::blockLayout(3, 4, 2, true)), m, {}, false));
  EXPECT_EQ(seam.lastText(), QStringLiteral("单元数超过限制"));
  EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
  EXPECT_EQ(m.firstLine, nullptr);
  EXPECT_EQ(m.pool().freeCount(), 10);
}

// Each damaged file is refused: empty layout, one message, page set-up kept.
TEST_F(LayoutReader, DamagedFilesAreRefusedCleanly) {
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"a", "b"};
  plan.rowNames = {"r1", "r2"};
  auto sketch = testsupport::standardLayout(plan);
  testsupport::SketchTextBox box;
  box.rect = {1, 2, 3, 4};
  box.text = "box";
  sketch.textBoxes = {box};
  others item;
  item.name = "n";
  sketch.items = {item};
  const auto good = testsupport::layoutImage(sketch);
  std::span<const std::uint8_t> g(good);
  // Section offsets come from the good image's head: lines at 82, cells at 86, texts at 94, text
  // boxes at 118 and items at 207. The 16-bit cell count is at 72.
  const auto lineAt = static_cast<std::size_t>(le::i32(g, 82));
  const auto cellAt = static_cast<std::size_t>(le::i32(g, 86));
  const auto textAt = static_cast<std::size_t>(le::i32(g, 94));
  const auto boxAt = static_cast<std::size_t>(le::i32(g, 118));
  const auto itemAt = static_cast<std::size_t>(le::i32(g, 207));
  const int cellsN = le::i16(g, 72);

  using Image = std::vector<std::uint8_t>;
  struct Case {
    const char* name;
    std::function<void(Image&)> damage;
    bool merged = false;
  } cases[] = {
      {"shorter than the head", [](Image& b) { b.resize(200); }},
      {"empty file", [](Image& b) { b.clear(); }},
      {"cut inside the attributes", [&](Image& b) { b.resize(cellAt + 18 * cellsN + 40); }},
      {"negative cell count", [](Image& b) { le::put16(b, 72, -1); }},
      {"negative line count", [](Image& b) { le::put16(b, 74, -5); }},
      {"cells without lines", [](Image& b) { le::put16(b, 74, 0); }},
      {"negative text-box count", [](Image& b) { le::put16(b, 76, -1); }},
      {"negative item count", [](Image& b) { le::put16(b, 205, -2); }},
      {"more lines than the file holds", [](Image& b) { le::put16(b, 74, 3000); }},
      {"more cells than the file holds", [](Image& b) { le::put16(b, 72, 30000); }},
      {"line section far outside", [](Image& b) { le::puti32(b, 82, 0x7FFFFFF0); }},
      {"negative cell section", [](Image& b) { le::puti32(b, 86, -18); }},
      {"attribute section past the end", [](Image& b) { le::puti32(b, 90, static_cast<std::int32_t>(b.size()) - 50); }},
      {"text section past the end", [](Image& b) { le::puti32(b, 94, static_cast<std::int32_t>(b.size()) + 1); }},
      {"text box section past the end", [](Image& b) { le::puti32(b, 118, static_cast<std::int32_t>(b.size()) - 8); }},
      {"negative text length", [&](Image& b) { le::put16(b, textAt + 6, -4); }},
      {"text length past the end", [&](Image& b) { le::put16(b, textAt + 6, 30000); }},
      {"negative box text length", [&](Image& b) { le::put16(b, boxAt + 26, -1); }},
      {"box text past the end", [&](Image& b) { le::put16(b, boxAt + 26, 20000); }},
      {"item record cut off", [&](Image& b) { b.resize(itemAt + 8 + 50); }},
      {"top chain cycle", [&](Image& b) { le::put16(b, cellAt + 18 * 2 + 14, 1); }},
      {"cell in two top chains", [&](Image& b) { le::put16(b, lineAt + 12 * 2 + 8, 2); }},
      {"bottom chain cycle", [&](Image& b) { le::put16(b, cellAt + 18 * 4 + 10, 4); }},
      {"cell hangs from a line but stands on none", [&](Image& b) { le::put16(b, lineAt + 12 * 3 + 10, 0); }},
      {"cell stands above the line it hangs from",
       [&](Image& b) {
         // Line 1 (below the captions) names the label row's first cell as
         // its first cell above: that cell also hangs from line 2.
         le::put16(b, lineAt + 12 * 1 + 10, 6);
         le::put16(b, lineAt + 12 * 3 + 10, 2);
       }},
      {"format word 0", [](Image& b) { le::put16(b, 66, 0); }},
      {"zoom not a number", [](Image& b) { le::putf64(b, 213, std::nan("")); }},
      {"zoom zero", [](Image& b) { le::putf64(b, 213, 0.0); }},
      {"margin infinite", [](Image& b) { le::putf32(b, 227, INFINITY); }},
      {"merged: more data rows than cells", [](Image&) {}, true},
  };
  // Each case damages its own copy of the good image. Zoom is set to 42 after the reset, so any
  // write by a refused load shows up.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image bad = good;
    c.damage(bad);
    seam.events.clear();
    resetPageSetup();
    pageSetup.zoom = 42;
    TCBETABModel m(c.merged);
    // Merged cases ask for 40 data rows, more than the file's cells can supply. All other cases
    // ask for the file's real 2 × 2.
    LayoutLoadContext ctx{2, c.merged ? 40 : 2, '0'};
    EXPECT_FALSE(loadLayoutFile(writeBytes(bad), m, ctx, c.merged));
    EXPECT_EQ(m.firstLine, nullptr);
    EXPECT_EQ(m.pool().freeCount(), m.pool().slotCount());
    EXPECT_TRUE(m.textBoxes.empty() && m.itemBoxes.empty());
    EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
    EXPECT_EQ(seam.lastText(), QStringLiteral("文件格式不对"));
    EXPECT_EQ(pageSetup.zoom, 42);
  }
  // The undamaged image loads, in both ways.
  TCBETABModel m;
  // Both loads use one model, so the merged load also replaces the plain one.
  EXPECT_TRUE(loadLayoutFile(writeBytes(good), m, {2, 2, '0'}, false));
  EXPECT_TRUE(loadLayoutFile(writeBytes(good), m, {2, 2, '0'}, true));
}

TEST_F(LayoutReader, LoadTABLoadsIntoTheCurrentLayout) {
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"a", "b"};
  plan.rowNames = {"r1", "r2"};
  QDir(dir.path()).mkdir("D10101");
  ASSERT_TRUE(testsupport::writeLayoutFile(path("D10101/D10101.TAB"), testsupport::standardLayout(plan)));
  diskTab tab(nullptr);
  tab.setPath(dir.path().toStdString() + "/");
  tab.setTableRow("D10101", "t", '0', '1', '1', 'A');
  tab.colCount = 2;
  tab.rowCount = 2;
  // loadTAB fills the model that the global CurCBETAB points to. With InputWindowOpen set it loads
  // merged and collects rowTexts. With it clear it loads plainly, so rowTexts[1] comes back empty.
  TCBETABModel m(true);
  CurCBETAB = &m;
  InputWindowOpen = 1;
  EXPECT_EQ(tab.loadTAB(), 1);
  EXPECT_EQ(m.rowTexts[1], "r2");
  InputWindowOpen = 0;
  EXPECT_EQ(tab.loadTAB(), 1);
  EXPECT_TRUE(m.rowTexts[1].empty());
  tab.setTableRow("D10102", "t", '0', '1', '1', 'A');  // no layout file
  // A missing layout file makes loadTAB return 0, and the model is still emptied.
  EXPECT_EQ(tab.loadTAB(), 0);
  EXPECT_EQ(m.firstLine, nullptr);
  // CurCBETAB is global, so it must not keep pointing at this test's model once the model is gone.
  CurCBETAB = nullptr;
}

// Random damage anywhere in a file never crashes the reader or makes it read
// outside the file (the sanitizers watch); a refused file leaves nothing.
TEST_F(LayoutReader, RandomlyDamagedFilesLoadOrAreRefused) {
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"a", "b", "c"};
  plan.rowNames = {"r1", "r2", "r3"};
  plan.fixedTexts = {{2, 2, "f"}};
  auto sketch = testsupport::standardLayout(plan);
  testsupport::SketchTextBox box;
  box.rect = {1, 2, 3, 4};
  box.text = "box";
  sketch.textBoxes = {box, box};
  others item;
  item.name = "n";
  sketch.items = {item};
  const auto good = testsupport::layoutImage(sketch);
  // The fixed seed makes all 150 rounds damage the same bytes on every run. next returns bits 8 to
  // 23 of the state.
  std::uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  for (int round = 0; round < 150; ++round) {
    auto bad = good;
    // Each round overwrites one to four bytes, and odd rounds load merged.
    const int flips = 1 + static_cast<int>(next() % 4);
    for (int f = 0; f < flips; ++f) {
      // Half of the damage hits the head, where the counts and addresses are.
      std::size_t at = next() % 2 ? next() % 461 : next() % bad.size();
      bad[at] = static_cast<std::uint8_t>(next());
    }
    const bool merged = round % 2 == 1;
    TCBETABModel m(false, 512);
    seam.events.clear();
    const bool loaded = loadLayoutFile(writeBytes(bad), m, {3, 3, '0'}, merged);
    if (!loaded) {
      EXPECT_EQ(m.firstLine, nullptr) << round;
      EXPECT_EQ(m.pool().freeCount(), 512) << round;
      EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1) << round;
    } else {
      // Every kept cell hangs from one line and stands on one line.
      int reached = 0;
      // Each reached cell must hang from the line whose chain reached it and must stand on some
      // line.
      for (hx* l = m.firstLine; l; l = l->next)
        EXPECT_TRUE(m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
          bx c;
          m.readVMMCell(s, c);
          EXPECT_EQ(c.topLine, l);
          EXPECT_NE(c.bottomLine, nullptr);
          ++reached;
        }));
      // Reached cells must equal the slots in use, so no kept cell lies outside every top chain.
      EXPECT_EQ(reached, 512 - m.pool().freeCount()) << round;
    }
  }
}

TEST_F(LayoutReader, FixedTextsArePublishedForTheKernels) {
  auto sketch = testsupport::blockLayout(3, 4, 2, true);
  {
    TCBETABModel m;
    ASSERT_TRUE(loadLayoutFile(write(sketch), m, {4, 2, '0'}, true));
    // The published table reads the model's fixTexts live, so clearing fixTexts[1] makes cell 1 no
    // longer fixed. Its size is 2 rows × 4 columns = 8, so index 8 is out of range.
    setCurrentNoMeaningCells(&m.fixTextTable());
    NoMeaningCells* cells = currentNoMeaningCells();
    ASSERT_EQ(cells->size(), 8u);
    ASSERT_TRUE(cells->isFixed(0));
    EXPECT_EQ(*cells->textAt(0), "6");
    m.fixTexts[1].clear();
    EXPECT_FALSE(cells->isFixed(1));
    EXPECT_FALSE(cells->isFixed(8));
  }
  EXPECT_EQ(currentNoMeaningCells(), nullptr);  // withdrawn with the layout
}
