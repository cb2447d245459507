#include "tables/layout/layout_writer.h"

#include "layout_file_bytes.h"
#include "platform/os/file_ops.h"
#include "support/demo/demo_installation.h"
#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/layout_attributes.h"
#include "tables/layout/layout_codec.h"
#include "tables/layout/layout_reader.h"
#include "tables/print/page_setup.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using layoutbytes::Bytes;
using layoutbytes::defaultHead;
using layoutbytes::firstDifference;
using testsupport::gb;

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> imageOf(TCBETABModel& m, const std::vector<repItem>& items = {}) {
  QString error;
  auto image = layoutFileImage(m, items, error);
  EXPECT_TRUE(image) << error.toStdString();
  return image.value_or(std::vector<std::uint8_t>{});
}

std::unique_ptr<bx> textBox(LayoutRect r, const char* utf8, const char* face) {
  auto b = std::make_unique<bx>();
  b->left = r.left;
  b->top = r.top;
  b->right = r.right;
  b->bottom = r.bottom;
  b->text = gb(utf8);
  b->fontName = gb(face);
  return b;
}

void edit(TCBETABModel& m, std::int32_t slot, const std::function<void(bx&)>& change) {
  bx c;
  ASSERT_TRUE(m.readVMMCell(slot, c));
  change(c);
  m.saveVMMCell(slot, c);
}

class LayoutWriter : public ::testing::Test {
 protected:
  void SetUp() override { resetPageSetup(); }
  void TearDown() override { resetPageSetup(); }
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

// Two cells side by side with their own fonts, alignments, borders and
// attribute words, and two text boxes of 5 and 7 bytes: every section of
// the file, checked byte by byte.
TEST_F(LayoutWriter, SmallLayoutByteForByte) {
  TCBETABModel m;
  ASSERT_TRUE(m.initTable(1, 2, 40, 30));  // cells (56,120)-(96,150) and (96,120)-(136,150)
  const std::int32_t a = m.firstLine->firstBelow;
  const std::int32_t b = m.pool().at(a)->nextTop;
  edit(m, a, [](bx& c) {
    c.text = "ab";
    c.fontName = gb("黑体");
    c.fontHeight = -20;
    c.align = alignLeft | alignVCentre;
    c.topType = 0;
    c.bottomType = 2;
    c.leftType = 3;
    c.rightType = 4;
    c.attr4 = 7;
    c.attr5 = 300;
    c.attr6 = -2;
  });
  edit(m, b, [](bx& c) { c.align = alignRight; });
  m.textBoxes.push_back(textBox({10, 20, 30, 40}, "12345", "黑体"));
  m.textBoxes.push_back(textBox({10, 50, 90, 70}, "abcdefg", "楷体"));

  // 461 head, 2 lines, 2 cells, 2 attributes, 2 boxes + 12 text bytes, one cell text
  const std::size_t size = 461 + 24 + 36 + 190 + 64 + 12 + 10;
  Bytes e = defaultHead(size);
  e.w16(72, 2);
  e.w16(74, 2);
  e.w16(76, 2);
  e.w32(82, 461);
  e.w32(86, 485);
  e.w32(90, 521);
  e.w32(118, 711);
  e.w32(94, 787);  // behind the box texts: section + 64 + 5 + 7
  e.w32(207, 797);
  // lines: left, right, y, 0, first below, first above
  e.hex(461, "380088007800" "0000" "0100" "0000");
  e.hex(473, "380088009600" "0000" "0000" "0100");
  // cells: number, rectangle, next / second bottom link, next / second top link
  e.hex(485, "0100" "380078006000" "9600" "0200" "0000" "0200" "0000");
  e.hex(503, "0200" "600078008800" "9600" "0000" "0100" "0000" "0100");
  // attributes: |height| twice, face 黑体 2, left 0, 1, 15, 0, word 1, borders, words 3 and 2
  e.hex(521 + 2, "1400" "1400" "0200" "0000" "0100" "0f00" "0000" "0700" "00020304");
  e.w16(521 + 87, 0xFFFE);
  e.w16(521 + 89, 300);
  // the initial grid's borders of the right cell: thick top and bottom, thin left
  e.hex(616 + 2, "1000" "1000" "0000" "0200" "0100" "0f00" "0000" "0000" "00000100");
  // boxes: rectangle, 4 x 4, centred 1, 1, face (黑体 1, 楷体 2), height twice, length, text address
  e.hex(711, "0a0014001e002800" "0400040004000400" "0100" "0100" "0100" "1000" "1000" "0500");
  e.w32(711 + 28, 775);
  e.hex(743, "0a0032005a004600" "0400040004000400" "0100" "0100" "0200" "1000" "1000" "0700");
  e.w32(743 + 28, 780);
  std::memcpy(e.b.data() + 775, "12345abcdefg", 12);
  // the one cell text: number 1, kind 1, 1, length 2; the empty right cell has none
  e.hex(787, "0100" "0100" "0100" "0200" "6162");

  const auto image = imageOf(m);
  ASSERT_EQ(image.size(), size);
  EXPECT_EQ(firstDifference(image, e.b), -1);
}

TEST_F(LayoutWriter, EmptyLayoutAndOneLine) {
  TCBETABModel empty;
  Bytes e = defaultHead(461);
  for (std::size_t at : {82, 86, 90, 94, 118, 207}) e.w32(at, 461);
  auto image = imageOf(empty);
  ASSERT_EQ(image.size(), 461u);
  EXPECT_EQ(firstDifference(image, e.b), -1);

  TCBETABModel oneLine;
  hx* l = oneLine.Inithx();
  l->left = 10;
  l->y = 40;
  l->right = 200;
  oneLine.firstLine = l;
  Bytes f = defaultHead(473);
  f.w16(74, 1);
  f.w32(82, 461);
  for (std::size_t at : {86, 90, 94, 118, 207}) f.w32(at, 473);
  f.hex(461, "0a00c8002800" "0000" "0000" "0000");
  image = imageOf(oneLine);
  ASSERT_EQ(image.size(), 473u);
  EXPECT_EQ(firstDifference(image, f.b), -1);
}

TEST_F(LayoutWriter, FaceAndAlignmentCodes) {
  const struct {
    const char* face;  // UTF-8
    std::int32_t align;
    int faceCode, alignCode;
  } cases[] = {
      {"黑体", alignLeft, 2, 0},
      {"仿宋", alignCentre, 1, 1},
      {"楷体", alignRight, 3, 2},
      {"宋体", 0, 0, 1},
      {"Fixedsys", alignRight | alignLeft, 0, 0},
      {"黑体 ", alignCentre | alignRight, 0, 1},  // exact comparison: a blank makes it another name
  };
  for (const auto& c : cases) {
    TCBETABModel m;
    ASSERT_TRUE(m.initTable(1, 1, 40, 30));
    edit(m, m.firstLine->firstBelow, [&](bx& cell) {
      cell.fontName = gb(c.face);
      cell.align = c.align;
    });
    const auto image = imageOf(m);
    const std::size_t attr = 461 + 24 + 18;
    ASSERT_GT(image.size(), attr + 10);
    EXPECT_EQ(image[attr + 6], c.faceCode) << c.face;
    EXPECT_EQ(image[attr + 8], c.alignCode) << c.align;
  }
}

TEST_F(LayoutWriter, PageSetUpAndSupplementaryItems) {
  pageSetup.orientation = 1;
  pageSetup.zoom = 100.0;
  pageSetup.paperCode = 9;
  pageSetup.margins = {2.0f, 2.0f, 1.0f, 1.0f, 0.5f, 0.5f};
  TCBETABModel m;
  auto item = std::make_unique<bx>();
  item->left = 100;
  item->top = 300;
  item->itemField = "BZ01";
  item->itemName = "Name";
  item->itemUnit = "kg";
  m.itemBoxes.push_back(std::move(item));
  repItem def;
  def.itemType = 'N';
  def.itemWidth = 10;
  def.itemDec = 2;
  const auto image = imageOf(m, {def});

  ASSERT_EQ(image.size(), 461u + 8 + 103);
  Bytes e(image.size());
  e.hex(211, "0100" "0000000000005940" "0900");
  e.hex(413, "0100" "0000000000885340" "0b00");  // the old block: zoom x 75 / 96, paper 11
  for (std::size_t at : {211, 413})
    for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(image[at + k], e.b[at + k]) << at + k;
  EXPECT_EQ(image[205], 1);
  EXPECT_EQ(image[207], 461 & 0xFF);
  // entry head {0, 9, 0, 0}, then the record
  Bytes r(image.size());
  r.hex(461, "0000" "0900" "0000" "0000");
  std::memcpy(r.b.data() + 469, "BZ01", 4);
  r.b[469 + 11] = 'N';
  r.w16(469 + 12, 10);
  r.w16(469 + 14, 2);
  std::memcpy(r.b.data() + 469 + 17, "Name", 4);
  std::memcpy(r.b.data() + 469 + 58, "kg", 2);
  // x, y; x + 8 x 4, y; x + 32 + 8 x 10 + 16, y
  r.hex(469 + 91, "6400" "2c01" "8400" "2c01" "e400" "2c01");
  for (std::size_t k = 461; k < image.size(); ++k) EXPECT_EQ(image[k], r.b[k]) << k;
}

// The supplementary-item definitions a file was written with: type, input
// length and decimals of each of its items.
std::vector<repItem> itemDefinitionsOf(const std::string& file) {
  TDOSRead codec;
  codec.setMem(fileBytes(file), 0, 0, 0);
  tableHead head;
  float w = 0, h = 0;
  std::vector<repItem> defs;
  if (!codec.GetTableHead(head, w, h)) return defs;
  for (const others& o : codec.readOther().value_or(std::vector<others>{})) {
    repItem d;
    d.itemType = static_cast<char>(o.typeLetter);
    d.itemWidth = static_cast<std::uint8_t>(o.width);
    d.itemDec = static_cast<std::uint8_t>(o.decimals);
    defs.push_back(d);
  }
  return defs;
}

// Written, read back and written again: the same layout, and the second
// file is the first.
void expectRoundTrip(const std::string& file, const std::string& scratch, const LayoutLoadContext& context = {}) {
  TCBETABModel loaded;
  ASSERT_TRUE(loadLayoutFile(file, loaded, context, false)) << file;
  const PageSetup page = pageSetup;
  const std::vector<repItem> items = itemDefinitionsOf(file);
  diskTable out(scratch);
  QString error;
  ASSERT_TRUE(out.WriteLayout(loaded, items, error)) << error.toStdString();
  resetPageSetup();
  TCBETABModel again;
  ASSERT_TRUE(loadLayoutFile(scratch, again, context, false)) << file;
  EXPECT_EQ(testsupport::sketchOfModel(again), testsupport::sketchOfModel(loaded)) << file;
  EXPECT_EQ(pageSetup, page) << file;
  EXPECT_EQ(again.textBoxes.size(), loaded.textBoxes.size());
  const auto first = fileBytes(scratch);
  ASSERT_TRUE(diskTable(scratch).WriteLayout(again, items, error));
  EXPECT_EQ(fileBytes(scratch), first) << file;
}

TEST_F(LayoutWriter, RoundTripsOverFixturesAndDemoLayouts) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString() + "/";
  const std::string scratch = root + "OUT.TAB";

  testsupport::StandardLayoutSpec plan;
  plan.captions = {"产值", "利润"};
  plan.units = {"万元", "元"};
  plan.rowNames = {"工业", "农业", "合计"};
  plan.fixedTexts = {{3, 2, "无"}};
  auto standard = testsupport::standardLayout(plan);
  standard.page.zoom = 80.0;
  standard.page.paperCode = 9;
  standard.cells.front().valueD = 5;
  standard.cells.front().valueE = -3;
  standard.cells.front().valueF = 9;
  ASSERT_TRUE(testsupport::writeLayoutFile(root + "STD.TAB", standard));
  expectRoundTrip(root + "STD.TAB", scratch);
  ASSERT_TRUE(testsupport::writeLayoutFile(root + "BLOCK.TAB", testsupport::blockLayout(3, 4, 5, true)));
  expectRoundTrip(root + "BLOCK.TAB", scratch);

  ASSERT_TRUE(testsupport::writeDemoInstallation(root + "demo/"));
  int layouts = 0;
  QDirIterator it(QString::fromStdString(root + "demo"), {"*.TAB", "*._AB"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    expectRoundTrip(it.next().toStdString(), scratch);
    ++layouts;
  }
  EXPECT_GT(layouts, 2);
  EXPECT_EQ(seam.events.size(), 0u);
}

// Nothing is written for a layout that is refused or a disk that fails: the
// earlier file stays, and the caller gets the reason.
TEST_F(LayoutWriter, RefusalsAndFailuresKeepTheEarlierFile) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/FORM.TAB";
  {
    std::ofstream(path, std::ios::binary) << "earlier";
  }
  auto goodModel = [](TCBETABModel& m) { ASSERT_TRUE(m.initTable(2, 2, 40, 30)); };
  auto expectKept = [&](const QString& error, const char* why) {
    EXPECT_FALSE(error.isEmpty()) << why;
    const auto bytes = fileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier") << why;
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path().toStdString())) ++entries;
    EXPECT_EQ(entries, 1u) << why;
  };

  {  // a broken graph: a cell that no longer reaches its right neighbour
    TCBETABModel m;
    goodModel(m);
    edit(m, m.firstLine->firstBelow, [](bx& c) { c.right -= 5; });
    QString error;
    EXPECT_FALSE(diskTable(path).WriteLayout(m, {}, error));
    EXPECT_EQ(error, QStringLiteral("表格结构有错,不能存盘!"));
    expectKept(error, "invariants");
  }
  {  // past the 1 MB image: text boxes of 30000 bytes each
    TCBETABModel m;
    goodModel(m);
    for (int k = 0; k < 35; ++k) {
      m.textBoxes.push_back(textBox({10, 20, 30, 40}, "", "黑体"));
      m.textBoxes.back()->text.assign(30000, 'x');
    }
    QString error;
    EXPECT_FALSE(diskTable(path).WriteLayout(m, {}, error));
    EXPECT_EQ(error, QStringLiteral("表格太大(超过1MB),不能存盘!"));
    expectKept(error, "too large");
    m.textBoxes.resize(34);  // 34 x 30032 bytes and the rest still fit
    EXPECT_TRUE(diskTable(dir.path().toStdString() + "/BIG.TAB").WriteLayout(m, {}, error));
    fs::remove(dir.path().toStdString() + "/BIG.TAB");
  }
  int failures = 0;
  for (int op = 1; op <= 4; ++op) {  // the disk fails at each file operation of the write
    TCBETABModel m;
    goodModel(m);
    os::resetFileOps();
    os::armFileFault({os::FaultMode::Fail, op, EIO});
    QString error;
    const bool written = diskTable(path).WriteLayout(m, {}, error);
    os::resetFileOps();
    if (written) break;
    ++failures;
    EXPECT_TRUE(error.startsWith(QStringLiteral("不能建立文件"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << error.toStdString();
    expectKept(error, "disk failure");
  }
  EXPECT_GE(failures, 3);  // creating, writing, flushing, renaming
}

TEST_F(LayoutWriter, WriteTabFileTakesTheCurrentLayoutAndItemDefinitions) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/FORM.TAB";
  QString error;
  ASSERT_EQ(CurCBETAB, nullptr);
  EXPECT_FALSE(WriteTabFile(path, error));
  EXPECT_FALSE(fs::exists(path));

  TCBETABModel m;
  ASSERT_TRUE(m.initTable(2, 3, 40, 30));
  CurCBETAB = &m;
  const bool written = WriteTabFile(path, error);
  CurCBETAB = nullptr;
  ASSERT_TRUE(written) << error.toStdString();
  TCBETABModel back;
  ASSERT_TRUE(loadLayoutFile(path, back, {}, false));
  EXPECT_EQ(testsupport::sketchOfModel(back), testsupport::sketchOfModel(m));
}

}  // namespace
