/*
 * Checks how item boxes get their text. composeItemText joins a caption, a value padded to its
 * field and a unit, cut to 127 bytes. In display mode, drawing the control rewrites each item
 * box's text from the current unit's supplementary record, with the boxes placed using the scroll
 * origin. In edit mode, or with no current definition, the boxes keep the text they already hold.
 * The fixture makes a definition, a kernel and a control, and each test draws them and reads the
 * box texts afterwards.
 */
#include "tables/control/cbetab.h"
#include "tables/control/item_box_text.h"

#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "support/dbf_tables.h"
#include "support/rep_writer.h"
#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "support/text_recorder.h"
#include "tables/definition/disk_tab.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

using testsupport::gb;

namespace {

// Returns the smallest rectangle holding every dark pixel (lightness under 128) inside r. It is an
// empty QRect when r has no ink, so two blank areas compare equal.
QRect inkIn(const QImage& img, const QRect& r) {
  QRect box;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixelColor(x, y).lightness() < 128) box |= QRect(x, y, 1, 1);
  return box;
}

// The field is width + 2 bytes: the value plus one trailing blank, with blanks added on the left.
// For width 6, "123" becomes four blanks, "123" and one blank, 8 bytes in all. A longer value is
// never cut: "1234567" in width 3 still gets its trailing blank.
TEST(ItemBoxText, CaptionValueInItsFieldAndUnit) {
  struct Case {
    const char* name;
    std::string caption, value;
    int width;
    std::string unit, expected;
  } cases[] = {
      {"value right-aligned in width + 2", gb("人数"), "123", 6, gb("人"), gb("人数") + "    123 " + gb("人")},
      {"blanks trimmed", "  " + gb("人数") + " ", "  123  ", 6, " " + gb("人") + " ",
       gb("人数") + "    123 " + gb("人")},
      {"empty value: width + 2 blanks", gb("人数"), "", 6, gb("人"), gb("人数") + "        " + gb("人")},
      {"a value longer than its field is shown whole", "A", "1234567", 3, "", "A1234567 "},
      {"a value filling its field exactly", "A", "1234", 3, "u", "A1234 u"},
  };
  for (const auto& c : cases) EXPECT_EQ(composeItemText(c.caption, c.value, c.width, c.unit), c.expected) << c.name;

  // A text over 127 bytes is cut, never inside a Han character.
  std::string longCaption = "x";
  for (int i = 0; i < 70; ++i) longCaption += gb("大");
  // The caption is 1 + 70 × 2 = 141 bytes. The cut keeps "x" and 63 whole characters, 127 bytes.
  const std::string cut = composeItemText(longCaption, "1", 2, "");
  EXPECT_EQ(cut.size(), 127u);
  EXPECT_EQ(cut, "x" + longCaption.substr(1, 126));
  // Without the leading "x" the characters start at byte 0, so byte 127 would split the 64th
  // character. The text stops at 126 bytes instead.
  const std::string odd = composeItemText(gb("大") + longCaption.substr(1), "1", 2, "");
  EXPECT_EQ(odd.size(), 126u);
}

// A data-entry face: the table definition with two supplementary items, a
// kernel over three units of which the second has no item record, and two
// item boxes below the layout.
class ItemBoxes : public ::testing::Test {
 protected:
  // Item BZ1 has width 6 and BZ2 has width 8. SDATA1 holds item records for U1 and U3 only, so U2
  // has none. Both boxes start as "stale" so that a rewrite can be seen.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path().toStdString() + "/";
    std::filesystem::create_directories(root + "D10101");
    testsupport::RepDefinition def;
    testsupport::RepItemDef a, b;
    a.caption = gb("填表人");
    a.field = "BZ1";
    a.width = 6;
    a.unit = gb("名");
    b.caption = gb("电话");
    b.field = "BZ2";
    b.width = 8;
    def.items = {a, b};
    ASSERT_TRUE(testsupport::writeRepFile(root + "D10101/D10101.rep", def));
    definition = std::make_unique<diskTab>(nullptr);
    definition->setPath(root);
    definition->setTableRow("D10101", "T", '2', '1', '1', 'A');
    definition->readColumns();  // the definition's own lists must survive drawing
    CurDiskTab = definition.get();

    using testsupport::writeDbf;
    writeDbf(file("SDATA.DBF"), {{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}},
             std::vector<std::vector<std::string>>{{"U1", "1", "1"}, {"U2", "1", "2"}, {"U3", "1", "3"}});
    writeDbf(file("SSELE.DBF"), {{"SA01", 'C', 9}, {"NAME", 'C', 20}, {"STAT", 'C', 1}},
             std::vector<std::vector<std::string>>{{"U1", "one", "0"}, {"U2", "two", "0"}, {"U3", "three", "0"}});
    writeDbf(file("SDATA1.DBF"), {{"SA01", 'C', 9}, {"BZ1", 'C', 10}, {"BZ2", 'N', 10, 0}},
             std::vector<std::vector<std::string>>{{"U1", gb("张三"), "5551234"}, {"U3", "", "7"}});
    ASSERT_EQ(kernel.open(file("SDATA1.DBF"), file("SDATA.DBF"), file("SSELE.DBF"), "SA01", 1), 1);
    ASSERT_EQ(kernel.top(), 0);
    curKnl = &kernel;

    tab.resize(600, 300);
    ASSERT_TRUE(tab.initTable(1, 2, 80, 40));
    for (int j = 0; j < 2; ++j) {
      auto box = std::make_unique<bx>();
      // The boxes are 240 wide at x = 56 and x = 306, from y 200 to 230.
      box->left = 56 + 250 * j, box->top = 200, box->right = 296 + 250 * j, box->bottom = 230;
      box->text = "stale";
      box->align = alignLeft | alignVCentre;
      tab.itemBoxes.push_back(std::move(box));
    }
  }
  void TearDown() override {
    curKnl = nullptr;
    CurDiskTab = nullptr;
  }
  std::string file(const char* name) const { return root + name; }
  // In display mode this draw is what refreshes the item box texts, so the tests call it before
  // reading texts().
  QImage render() {
    QImage img(tab.clientArea().size(), QImage::Format_RGB32);
    QPainter p(&img);
    tab.renderTo(p, QRect(QPoint(0, 0), img.size()));
    return img;
  }
  std::vector<std::string> texts() const { return {tab.itemBoxes[0]->text, tab.itemBoxes[1]->text}; }

  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  QTemporaryDir dir;
  std::string root;
  std::unique_ptr<diskTab> definition;
  INPUTKnl kernel;
  TCBETAB tab{nullptr, true};
};

TEST_F(ItemBoxes, ShowTheCurrentUnitsValuesInDisplayMode) {
  const QImage img = render();
  // U1's BZ1 fills a field 6 + 2 = 8 bytes wide, giving three blanks before the name and one
  // after. Its BZ2 of 7 digits in a 10-byte field gets two blanks before and one after. The second
  // item has no unit, so nothing follows.
  EXPECT_EQ(texts(), (std::vector<std::string>{gb("填表人") + "   " + gb("张三") + " " + gb("名"),
                                                gb("电话") + "  5551234 "}));
  int ink = 0;
  for (int y = 200; y < 230; ++y)
    for (int x = 56; x < 296; ++x) ink += img.pixelColor(x, y).lightness() < 128;
  EXPECT_GT(ink, 100);
  // The area after scrolling is this one moved by (-20, -50), so the same ink falls inside both
  // areas.
  const QRect before = inkIn(img, QRect(50, 195, 240, 40));
  tab.WMHScroll(1, 0);  // 20 pixels: the box is drawn 20 pixels further left
  tab.WMVScroll(1, 0);  // 50 pixels up
  const QRect after = inkIn(render(), QRect(30, 145, 240, 40));
  EXPECT_EQ(after, before.translated(-20, -50));
  EXPECT_EQ(definition->repColumns.size(), 0u);  // no columns in this definition
  EXPECT_EQ(definition->itemCount, 2);           // counts as they were
  EXPECT_TRUE(definition->repItems.empty());     // its lists as they were

  ASSERT_EQ(kernel.skipUnit(1), 0);  // U2 has no item record: blanks, not a neighbour's value
  render();
  // Blank fields are width + 2: 8 blanks for BZ1 and 10 for BZ2.
  EXPECT_EQ(texts(), (std::vector<std::string>{gb("填表人") + std::string(8, ' ') + gb("名"),
                                                gb("电话") + std::string(10, ' ')}));
  ASSERT_EQ(kernel.skipUnit(1), 0);
  render();
  // U3's BZ2 is "7": 8 blanks, the digit and the trailing blank fill 10 bytes.
  EXPECT_EQ(texts()[1], gb("电话") + std::string(8, ' ') + "7 ");
  using testsupport::SeamEvent;
  EXPECT_EQ(seam.count(SeamEvent::Information) + seam.count(SeamEvent::SystemError), 0);
}

// A supplementary text written on a GBK code page (喆 86 B4 starts below
// 160, 镕 E9 46 ends in "F") is drawn as the characters it holds.
TEST_F(ItemBoxes, ShowTextsWrittenOnAGbkCodePageAsTheirCharacters) {
  // Record 1 of the item file is U1's, and field 2 of that record is BZ1.
  ASSERT_EQ(d4go(kernel.otherFile, 1), 0);  // U1's items
  d4fieldJ(kernel.otherFile, 2)->assign("\x86\xB4\xE9\x46" "ab");
  d4flush(kernel.otherFile);
  testsupport::TextRecorder device(tab.clientArea().width(), tab.clientArea().height());
  QPainter p(&device);
  tab.renderTo(p, QRect(0, 0, device.width(), device.height()));
  p.end();
  // (Blanks are not drawn.)
  EXPECT_TRUE(device.joined().contains(QString::fromUtf8("填表人喆镕ab名"))) << device.joined().toStdString();
  // No replacement character appears, so every byte pair was drawn as a character.
  EXPECT_FALSE(device.joined().contains(QChar(0xFFFD)));
}

// An edit-mode control draws its item boxes without recomposing them, even while a definition and
// kernel are current.
TEST_F(ItemBoxes, KeepTheirOwnTextsInEditModeAndWithoutADefinition) {
  TCBETAB editor(nullptr, false);
  editor.resize(600, 300);
  ASSERT_TRUE(editor.initTable(1, 1, 80, 40));
  auto box = std::make_unique<bx>();
  box->left = 56, box->top = 200, box->right = 296, box->bottom = 230;
  box->text = "caption";
  editor.itemBoxes.push_back(std::move(box));
  QImage img(editor.clientArea().size(), QImage::Format_RGB32);
  QPainter p(&img);
  editor.renderTo(p, QRect(QPoint(0, 0), img.size()));
  EXPECT_EQ(editor.itemBoxes[0]->text, "caption");

  // With no definition, the display-mode fixture control also leaves the texts as they were set.
  CurDiskTab = nullptr;
  render();
  EXPECT_EQ(texts(), (std::vector<std::string>{"stale", "stale"}));
}

}  // namespace
