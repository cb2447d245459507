/*
 * Tests TDOSRead, the reader and writer of the binary layout file, which is a 461-byte head
 * followed by the lines, cells, cell attributes, text boxes with their texts, cell texts and
 * supplementary items. Golden tests build an image with testsupport::layoutImage and compare it
 * byte for byte with one written by hand at fixed offsets. Reading tests hand an image to setMem
 * and call GetTableHead before any section reader, because the head carries the section addresses
 * and counts those readers follow. Other tests damage head fields or cut the image to check that
 * readers refuse it.
 */
#include "tables/layout/layout_codec.h"

#include "layout_file_bytes.h"
#include "support/tables/layout_builders.h"

#include <gtest/gtest.h>

#include <cstring>

using layoutbytes::Bytes;
using layoutbytes::defaultHead;
using layoutbytes::firstDifference;

namespace {

// Reads the head before returning, as every section reader needs; the EXPECT reports an image
// whose head is refused.
TDOSRead readerOver(const std::vector<std::uint8_t>& image, int columns = 0, int rows = 0, int merged = 0) {
  TDOSRead r;
  r.setMem(image, columns, rows, merged);
  tableHead h;
  float w = 0, hh = 0;
  EXPECT_EQ(r.GetTableHead(h, w, hh), 1);
  return r;
}

}  // namespace

TEST(LayoutCodecGolden, EmptyLayoutIsExactlyTheHead) {
  testsupport::LayoutSketch empty;
  auto image = testsupport::layoutImage(empty);
  Bytes e = defaultHead(461);
  for (std::size_t at : {82, 86, 90, 94, 118, 207}) e.w32(at, 461);
  ASSERT_EQ(image.size(), 461u);
  EXPECT_EQ(firstDifference(image, e.b), -1);
}

TEST(LayoutCodecGolden, OneCellWithTextAndTextBox) {
  testsupport::LayoutSketch s;
  s.lines = {{56, 120, 96}, {56, 140, 96}};
  testsupport::SketchCell cell;
  cell.rect = {56, 120, 96, 140};
  cell.text = "A";
  cell.topType = 0;
  cell.rightType = 3;
  cell.valueD = 7;
  cell.valueE = -2;
  cell.valueF = 300;
  s.cells = {cell};
  testsupport::SketchTextBox box;
  box.rect = {10, 20, 30, 40};
  box.text = "xy";
  box.alignCode = 2;
  box.faceCode = 3;
  box.fontHeight = 12;
  s.textBoxes = {box};

  // 461 head, 24 lines, 18 cell, 95 attribute, 32 box + 2 box text, 9 cell text
  const std::size_t size = 461 + 24 + 18 + 95 + 34 + 9;
  Bytes e = defaultHead(size);
  // Counts: one cell at offset 72, two lines at 74, one text box at 76.
  e.w16(72, 1);
  e.w16(74, 2);
  e.w16(76, 1);
  // Addresses are running sums of the section sizes: lines at 461, cells at 461 + 24 = 485,
  // attributes at 503, boxes at 503 + 95 = 598, cell texts at 598 + 34 = 632, items at 632 + 9 =
  // 641.
  e.w32(82, 461);
  e.w32(86, 485);
  e.w32(90, 503);
  e.w32(118, 598);
  e.w32(94, 632);
  e.w32(207, 641);
  // lines: left, right, y, 0, first below, first above
  e.hex(461, "380060007800000001000000");
  // The top line at y 120 has cell 1 below it; the bottom line at y 140 (0x8C) has cell 1 above
  // it.
  e.hex(473, "38006000" "8c00" "0000" "0000" "0100");
  // cell 1: number, rectangle, no neighbours
  e.hex(485, "010038007800" "60008c00");
  // attribute: size 16, height 16, face 0, align 1, A 1, B 15, C 0, D 7, types 0 1 1 3
  e.w16(503 + 2, 16);
  e.w16(503 + 4, 16);
  e.w16(503 + 8, 1);
  e.w16(503 + 10, 1);
  e.w16(503 + 12, 15);
  e.w16(503 + 16, 7);
  e.hex(503 + 18, "00010103");
  // valueE of -2 is stored as the 16-bit two's complement 0xFFFE, little-endian; valueF 300
  // follows at offset 89.
  e.w16(503 + 87, 0xFFFE);
  e.w16(503 + 89, 300);
  // text box record, its text behind the box table
  e.hex(598, "0a0014001e002800" "0400040004000400" "0200" "0100" "0300" "0c00" "0c00" "0200");
  // The box record holds the absolute offset of its text: 598 + 32 = 630, where the two bytes of
  // "xy" lie.
  e.w32(598 + 28, 630);
  e.hex(630, "7879");
  // cell text: number 1, kind 1, 1, length 1, "A"
  e.hex(632, "010001000100010041");

  auto image = testsupport::layoutImage(s);
  ASSERT_EQ(image.size(), size);
  EXPECT_EQ(firstDifference(image, e.b), -1);
}

TEST(LayoutCodec, WriteThenReadGivesTheRecordsBack) {
  auto plan = testsupport::StandardLayoutSpec{};
  plan.captions = {"产量", "产值"};
  plan.units = {"吨", "万元"};
  plan.rowNames = {"合计", "甲企业"};
  auto sketch = testsupport::standardLayout(plan);
  sketch.textBoxes.clear();
  // Taken before writing, so the cells read back can be compared one by one in the file's order.
  const auto cellsWritten = testsupport::cellsInFileOrder(sketch);
  // Every page field gets a value other than its default so the round trip can show that each one
  // is kept.
  sketch.page.orientation = 1;
  sketch.page.zoom = 85.5;
  sketch.page.paperCode = 9;
  sketch.page.margins = {2.0f, 1.5f, 1.0f, 0.5f, 0.25f, 0.125f};
  sketch.page.centring = 3;
  sketch.page.spare1 = 4;
  sketch.page.spare2 = -5;
  sketch.page.customWidth = 21.5f;
  sketch.page.customHeight = 12.25f;
  auto image = testsupport::layoutImage(sketch);

  TDOSRead r;
  r.setMem(image, 0, 0, 0);
  tableHead h;
  float w = 0, hh = 0;
  ASSERT_EQ(r.GetTableHead(h, w, hh), 1);
  EXPECT_TRUE(r.hasMarker());
  EXPECT_EQ(h.headText, "VIRELO SOFT for Windows 95/98/NT");
  EXPECT_EQ(h.formatWord, 809);
  EXPECT_EQ(h.fileLength, static_cast<int>(image.size()));
  EXPECT_EQ(h.cellCount, testsupport::standardCellCount(2, 2));
  EXPECT_EQ(h.lineCount, 6);
  EXPECT_EQ(h.orientation, 1);
  EXPECT_EQ(h.zoom, 85.5);
  EXPECT_EQ(h.paperCode, 9);
  EXPECT_EQ(h.margins, (std::array<float, 6>{2.0f, 1.5f, 1.0f, 0.5f, 0.25f, 0.125f}));
  EXPECT_EQ(h.centring, 3);
  EXPECT_EQ(h.spare1, 4);
  EXPECT_EQ(h.spare2, -5);
  EXPECT_EQ(w, 21.5f);
  EXPECT_EQ(hh, 12.25f);
  // Paper 9 is kept in the new block; the old block always says 11.
  EXPECT_EQ(image[221], 9);
  EXPECT_EQ(image[423], 11);

  auto lines = r.ReadHeng();
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 6u);
  for (std::size_t i = 0; i < lines->size(); ++i) {
    EXPECT_EQ((*lines)[i].left, sketch.lines[i].left) << i;
    EXPECT_EQ((*lines)[i].right, sketch.lines[i].right) << i;
    EXPECT_EQ((*lines)[i].y, sketch.lines[i].y) << i;
  }
  EXPECT_GT((*lines)[1].left, (*lines)[0].left);  // the unit row starts right of the stub head
  EXPECT_EQ((*lines)[1].firstBelow, 4);   // first unit cell
  EXPECT_EQ((*lines)[2].firstAbove, 1);   // the stub head
  auto cells = r.ReadCell();
  ASSERT_TRUE(cells);
  ASSERT_EQ(cells->size(), 17u);
  for (std::size_t i = 0; i < cells->size(); ++i) {
    const auto& c = (*cells)[i];
    EXPECT_EQ((LayoutRect{c.left, c.top, c.right, c.bottom}), cellsWritten[i].rect) << i;
  }
  EXPECT_EQ((*cells)[0].nextBottom, 4);   // the stub head's bottom neighbour: first unit cell
  EXPECT_EQ((*cells)[5].cellNo, 6);
  EXPECT_EQ((*cells)[5].left, sketch.lines[0].left);  // "甲"
  EXPECT_EQ((*cells)[5].nextTop, 7);
  auto attrs = r.readExpandCell();
  ASSERT_TRUE(attrs);
  EXPECT_EQ((*attrs)[0].valueB, 15);
  EXPECT_EQ((*attrs)[0].cellNo, 0);  // the cell number is not stored
  for (std::size_t i = 0; i < attrs->size(); ++i) EXPECT_EQ((*attrs)[i].alignCode, cellsWritten[i].alignCode) << i;
  EXPECT_EQ((*attrs)[9].alignCode, 0);   // the first row's stub text, left-aligned
  EXPECT_EQ((*attrs)[12].alignCode, 1);  // its data cells centred
  auto boxes = r.readEditBox();
  ASSERT_TRUE(boxes);
  EXPECT_TRUE(boxes->empty());
  // Without boxes the box section starts where the cell texts do.
  EXPECT_EQ(h.textBoxAddr, h.textAddr);
}

TEST(LayoutCodec, OldPrintBlockWithoutTheMarker) {
  testsupport::LayoutSketch s;
  s.page.zoom = 100.0;
  auto image = testsupport::layoutImage(s);
  // Changing the first byte removes the marker, so GetTableHead takes zoom, paper and orientation
  // from the old print block.
  image[0] = 'X';  // another maker's file
  image[423] = 11;
  TDOSRead r;
  r.setMem(image, 0, 0, 0);
  tableHead h;
  float w = 5.5f, hh = 6.5f;
  ASSERT_EQ(r.GetTableHead(h, w, hh), 1);
  EXPECT_FALSE(r.hasMarker());
  EXPECT_EQ(h.zoom, 100.0);  // 78.125 in the file
  // The old block's 11 at byte 423 comes back as paper code 39.
  EXPECT_EQ(h.paperCode, 39);
  EXPECT_EQ(w, 5.5f);  // custom size only from the new block
  EXPECT_EQ(hh, 6.5f);
  // Old block read from its own place: change the new block, nothing moves.
  image[221] = 9;
  image[413] = 1;
  r.setMem(image, 0, 0, 0);
  r.GetTableHead(h, w, hh);
  EXPECT_EQ(h.paperCode, 39);
  EXPECT_EQ(h.orientation, 1);
}

TEST(LayoutCodec, MergeModeReadsTheLeadingRecords) {
  // 60 cells and 12 lines; 5 data rows of 7 columns.
  testsupport::LayoutSketch s = testsupport::blockLayout(15, 7, 5, false);
  // Five copies of the last line raise the line records to 12.
  s.lines.insert(s.lines.end(), 5, s.lines.back());  // 12 line records
  ASSERT_EQ(s.cells.size(), 60u);
  auto full = testsupport::layoutImage(s);
  auto r = readerOver(full, 7, 5, 1);
  // In merge mode only the leading records are read: 8 of the 12 lines and 32 of the 60 cells.
  // Each reader returns exactly that many, starting with cell number 1.
  EXPECT_EQ(r.linesToRead(), 8);
  EXPECT_EQ(r.cellsToRead(), 32);
  auto lines = r.ReadHeng();
  auto cells = r.ReadCell();
  auto attrs = r.readExpandCell();
  ASSERT_TRUE(lines && cells && attrs);
  EXPECT_EQ(lines->size(), 8u);
  EXPECT_EQ(cells->size(), 32u);
  EXPECT_EQ(attrs->size(), 32u);
  EXPECT_EQ((*cells)[0].cellNo, 1);
}

TEST(LayoutCodec, TextBoxTextsFollowTheBoxTable) {
  testsupport::LayoutSketch s;
  for (const char* t : {"12345", "", "abcdefg"}) {
    testsupport::SketchTextBox b;
    b.rect = {1, 2, 3, 4};
    b.text = t;
    s.textBoxes.push_back(b);
  }
  auto image = testsupport::layoutImage(s);
  auto r = readerOver(image);
  auto boxes = r.readEditBox();
  ASSERT_TRUE(boxes);
  ASSERT_EQ(boxes->size(), 3u);
  const int start = 461;
  // Three 32-byte box records take 96 bytes, so the first text starts at 461 + 96. "12345" moves
  // the next text to +101, and the empty text takes no bytes, so the third shares that offset.
  EXPECT_EQ((*boxes)[0].textOffset, start + 96);
  EXPECT_EQ((*boxes)[1].textOffset, start + 101);  // a text of length 0 still has its record
  EXPECT_EQ((*boxes)[1].textLength, 0);
  EXPECT_EQ((*boxes)[2].textOffset, start + 101);
  EXPECT_EQ((*boxes)[0].fontHeight, 16);
  EXPECT_EQ((*boxes)[0].topType, 4);
  // The cell-text section begins behind the last box text.
  EXPECT_EQ(image[94] | image[95] << 8, start + 96 + 12);
}

TEST(LayoutCodec, SupplementaryItemNamesAreCutWithinTheirFields) {
  testsupport::LayoutSketch s;
  others item;
  item.code = "ABCDEFGHIJKLMN";  // longer than 10
  item.name = std::string(40, 'N');
  item.unit = testsupport::gb("万元万元万元万元万元万元万元万元万元");  // 36 bytes of pairs
  item.width = 10;
  item.typeLetter = 'N';
  item.nameX = 100;
  item.nameY = 50;
  item.unitX = 228;
  s.items = {item};
  auto image = testsupport::layoutImage(s);
  // Each item record follows an 8-byte head. The code field ends with the NUL at offset 10, so a
  // 14-letter code keeps ten letters, and the type letter sits at 11.
  const std::size_t rec = 461 + 8;
  EXPECT_EQ(image[rec + 10], 0);
  EXPECT_EQ(image[rec + 11], 'N');
  // The name starts at 17 and keeps 31 bytes before its NUL at 48, which is why the reader returns
  // 31 letters.
  EXPECT_EQ(image[rec + 17 + 30], 'N');
  EXPECT_EQ(image[rec + 48], 0);
  // A cut never splits a double-byte pair: 30 bytes of the unit, then NUL.
  EXPECT_GE(image[rec + 58 + 29], 160);
  EXPECT_EQ(image[rec + 58 + 30], 0);
  EXPECT_EQ(image[rec + 89], 0);

  auto r = readerOver(image);
  auto items = r.readOther();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ((*items)[0].code, "ABCDEFGHIJ");
  EXPECT_EQ((*items)[0].name, std::string(31, 'N'));
  EXPECT_EQ((*items)[0].unit.size(), 30u);
  EXPECT_EQ((*items)[0].unitX, 228);
}

TEST(LayoutCodec, ItemReadingStopsAtAnotherKind) {
  testsupport::LayoutSketch s;
  others item;
  item.name = "a";
  s.items = {item, item};
  auto image = testsupport::layoutImage(s);
  // Byte 2 of an item head is its kind, 9 for items. Writing 1 there makes readOther stop after
  // the first item.
  image[461 + 8 + 103 + 2] = 1;  // the second head is no item
  auto r = readerOver(image);
  auto items = r.readOther();
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 1u);
}

TEST(LayoutCodec, ReadersRefuseSectionsOutsideTheImage) {
  auto plan = testsupport::StandardLayoutSpec{};
  plan.captions = {"a"};
  plan.rowNames = {"r"};
  auto image = testsupport::layoutImage(testsupport::standardLayout(plan));
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    int width;
  } cases[] = {
      {"line address past the end", 82, 0x7FFFFFF0, 4},
      {"negative line address", 82, 0xFFFFFFFF, 4},
      {"cell address past the end", 86, static_cast<std::uint32_t>(image.size() - 10), 4},
      {"attribute address past the end", 90, static_cast<std::uint32_t>(image.size()), 4},
      {"negative cell count", 72, 0xFFFF, 2},
  };
  for (const auto& c : cases) {
    auto bad = image;
    // Each case overwrites one head field, little-endian, in its own width. The head still reads,
    // but at least one section reader must refuse what it points at.
    for (int i = 0; i < c.width; ++i) bad[c.at + i] = (c.value >> (8 * i)) & 0xFF;
    TDOSRead r;
    r.setMem(bad, 0, 0, 0);
    tableHead h;
    float w, hh;
    ASSERT_EQ(r.GetTableHead(h, w, hh), 1);
    const bool allRead = r.ReadHeng() && r.ReadCell() && r.readExpandCell();
    EXPECT_FALSE(allRead) << c.name;
  }
  TDOSRead shortImage;
  // 460 bytes is one short of the head, so GetTableHead returns 0.
  std::vector<std::uint8_t> head(image.begin(), image.begin() + 460);
  shortImage.setMem(head, 0, 0, 0);
  tableHead h;
  float w, hh;
  EXPECT_EQ(shortImage.GetTableHead(h, w, hh), 0);
}

TEST(LayoutCodec, WritingImageGrowsPastOneMegabyte) {
  TDOSRead w;
  // The writer is driven in file order: a new image, each section address set in turn, 40 cell
  // texts, the item address, and the head last.
  w.NewMem();
  w.SethengStartAddr();
  w.SetBaseStructAddr();
  w.SetexpandStructAddr();
  w.SetEditBoxAddr(0);
  w.SettextAddr();
  const std::string text(30000, 'x');
  for (int i = 0; i < 40; ++i) w.SaveText({1, 1, 1, static_cast<std::int16_t>(text.size())}, text);
  w.SetotherAddr();
  w.saveTableHead(tableHead{}, 34.0f, 28.0f);
  auto image = w.GetMem();
  // Each text adds an 8-byte head and its 30000 bytes, 30008 in all. Forty of them make 1,200,320
  // bytes behind the 461-byte head.
  EXPECT_EQ(image.size(), 461u + 40 * 30008);
  EXPECT_EQ(image.back(), 'x');
}

TEST(LayoutCodec, CellFontsOfTheStubColumn) {
  auto plan = testsupport::StandardLayoutSpec{};
  plan.captions = {"a", "b"};
  plan.rowNames = {"r1", "r2", "r3"};
  auto sketch = testsupport::standardLayout(plan);
  // Row 2's stub cell in 仿宋 at 12 pixels.
  for (auto& c : sketch.cells)
    if (c.text == "r2") {
      c.fontHeight = 12;
      c.faceCode = 1;
    }
  auto image = testsupport::layoutImage(sketch);
  auto r = readerOver(image, 2, 3, 1);
  std::vector<std::int32_t> heights(3, -1), faces(3, -1);
  ASSERT_TRUE(r.readCellFont(heights, faces));
  // Only the r2 stub cell was changed, so the middle row reads height 12 and face 1, while the
  // others keep the default height 16 and face 0.
  EXPECT_EQ(heights, (std::vector<std::int32_t>{16, 12, 16}));
  EXPECT_EQ(faces, (std::vector<std::int32_t>{0, 1, 0}));
  // Never more entries than the arrays hold.
  std::vector<std::int32_t> one(1, -1), oneFace(1, -1);
  ASSERT_TRUE(r.readCellFont(one, oneFace));
  EXPECT_EQ(one[0], 16);
}

TEST(LayoutCodecGolden, SupplementaryItemRecord) {
  testsupport::LayoutSketch s;
  others item;
  item.code = "BZ01";
  item.typeLetter = 'C';
  item.width = 10;
  item.decimals = 2;
  item.name = "Name";
  item.unit = "Unit";
  item.nameX = 100;
  item.nameY = 50;
  item.nameEndX = 132;
  item.nameEndY = 50;
  item.unitX = 228;
  item.unitY = 50;
  s.items = {item};
  Bytes e = defaultHead(461 + 8 + 103);
  for (std::size_t at : {82, 86, 90, 94, 118, 207}) e.w32(at, 461);
  // One item is counted at offset 205. Its 8-byte head lies at 461 and its 103-byte record at 469,
  // since every section address is 461.
  e.w16(205, 1);
  e.hex(461, "0000090000000000");  // head: number 0, kind 9, 0, length 0
  const std::size_t r = 469;
  std::memcpy(e.b.data() + r, "BZ01", 4);
  e.b[r + 11] = 'C';
  e.w16(r + 12, 10);
  e.w16(r + 14, 2);
  std::memcpy(e.b.data() + r + 17, "Name", 4);
  std::memcpy(e.b.data() + r + 58, "Unit", 4);
  // The six coordinates nameX, nameY, nameEndX, nameEndY, unitX and unitY are 16-bit values from
  // offset 91: 100, 50, 132, 50, 228, 50.
  e.hex(r + 91, "6400320084003200e4003200");
  auto image = testsupport::layoutImage(s);
  ASSERT_EQ(image.size(), e.b.size());
  EXPECT_EQ(firstDifference(image, e.b), -1);
}
