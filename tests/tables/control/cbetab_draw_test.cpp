#include "tables/control/cbetab.h"

#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "tables/layout/layout_reader.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::gb;

namespace {

bool dark(const QImage& img, int x, int y) { return img.pixelColor(x, y).lightness() < 128; }

// The dark pixels of column x between y0 and y1, or of row y between x0 and x1.
std::vector<int> darkInColumn(const QImage& img, int x, int y0, int y1) {
  std::vector<int> out;
  for (int y = y0; y <= y1; ++y)
    if (dark(img, x, y)) out.push_back(y);
  return out;
}
std::vector<int> darkInRow(const QImage& img, int y, int x0, int x1) {
  std::vector<int> out;
  for (int x = x0; x <= x1; ++x)
    if (dark(img, x, y)) out.push_back(x);
  return out;
}
// The bounding box of the dark pixels inside r (null when there are none).
QRect inkIn(const QImage& img, const QRect& r) {
  QRect box;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (dark(img, x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

class LayoutDrawing : public ::testing::Test {
 protected:
  QImage render(TCBETAB& tab) {
    QImage img(tab.clientArea().size(), QImage::Format_RGB32);
    img.fill(Qt::gray);
    QPainter p(&img);
    tab.renderTo(p, QRect(QPoint(0, 0), img.size()));
    return img;
  }
  bx cell(TCBETAB& tab, std::int32_t slot) {
    bx c;
    tab.readVMMCell(slot, c);
    return c;
  }
  void change(TCBETAB& tab, std::int32_t slot, const std::function<void(bx&)>& fn) {
    bx c = cell(tab, slot);
    fn(c);
    tab.saveVMMCell(slot, c);
  }

  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
};

// A 2 x 2 grid of 80 x 40 cells at (56, 120): slots 0 1 / 2 3.
TEST_F(LayoutDrawing, BorderTypes) {
  TCBETAB tab(nullptr, false);
  tab.resize(600, 400);
  ASSERT_TRUE(tab.initTable(2, 2, 80, 40));
  const QImage img = render(tab);
  EXPECT_EQ(darkInColumn(img, 100, 110, 130), (std::vector<int>{119, 120})) << "thick top";
  EXPECT_EQ(darkInColumn(img, 100, 150, 170), (std::vector<int>{160})) << "thin inner";
  EXPECT_EQ(darkInRow(img, 140, 40, 70), (std::vector<int>{55, 56})) << "thick left";
  EXPECT_EQ(darkInRow(img, 140, 126, 146), (std::vector<int>{136})) << "thin inner";
  EXPECT_EQ(darkInRow(img, 140, 206, 226), (std::vector<int>{215, 216})) << "thick right";
  EXPECT_EQ(darkInColumn(img, 100, 190, 210), (std::vector<int>{199, 200})) << "thick bottom";
  // Lines meet: the corners are covered.
  EXPECT_TRUE(dark(img, 56, 120) && dark(img, 216, 200) && dark(img, 136, 160));
}

TEST_F(LayoutDrawing, InnerEdgesTakeTheTypeOfTheCellBelowOrRight) {
  struct Case {
    const char* name;
    std::function<void(TCBETAB&)> setUp;
    bool horizontal;  // probe the inner horizontal edge under column 0, else the inner vertical of row 0
    std::vector<int> expected;
  } cases[] = {
      {"thin by default", [](TCBETAB&) {}, true, {160}},
      {"thick from the cell below", [&](TCBETAB& t) { change(t, 2, [](bx& c) { c.topType = borderThick; }); },
       true, {159, 160}},
      {"thick from the cell to the right", [&](TCBETAB& t) { change(t, 1, [](bx& c) { c.leftType = borderThick; }); },
       false, {135, 136}},
      {"the cell above's bottom type is never drawn",
       [&](TCBETAB& t) {
         change(t, 0, [](bx& c) { c.bottomType = borderThick; });
         change(t, 2, [](bx& c) { c.topType = borderNone; });
       },
       true, {}},
      {"double thin shows thin", [&](TCBETAB& t) { change(t, 2, [](bx& c) { c.topType = borderDoubleThin; }); },
       true, {160}},
      {"thin and thick shows thin", [&](TCBETAB& t) { change(t, 2, [](bx& c) { c.topType = borderThinThick; }); },
       true, {160}},
      {"an unknown type draws nothing", [&](TCBETAB& t) { change(t, 2, [](bx& c) { c.topType = 7; }); }, true, {}},
      {"erase draws white", [&](TCBETAB& t) { change(t, 2, [](bx& c) { c.topType = borderErase; }); }, true, {}},
  };
  for (const auto& c : cases) {
    TCBETAB tab(nullptr, false);
    tab.resize(600, 400);
    ASSERT_TRUE(tab.initTable(2, 2, 80, 40));
    c.setUp(tab);
    const QImage img = render(tab);
    if (c.horizontal) EXPECT_EQ(darkInColumn(img, 100, 150, 170), c.expected) << c.name;
    else EXPECT_EQ(darkInRow(img, 140, 126, 146), c.expected) << c.name;
  }
}

// The standard layout of tests/support: top-left cell "项目" over (56, 120)
// to (256, 184), three data columns of 80 from x 256, data rows of 36 from y 208.
class StandardLayoutDrawing : public LayoutDrawing {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    testsupport::StandardLayoutSpec plan;
    plan.captions = {"产值", "人数", "收入"};
    plan.units = {"千元", "人", "千元"};
    plan.rowNames = {"合计", "工业", "农业"};
    plan.fixedTexts = {{2, 3, "-"}};
    ASSERT_TRUE(testsupport::writeLayoutFile(path(), testsupport::standardLayout(plan)));
  }
  std::string path() const { return dir.path().toStdString() + "/S.TAB"; }
  void load(TCBETAB& tab) {
    tab.resize(800, 600);
    ASSERT_TRUE(loadLayoutFile(path(), tab, {}, false));
  }
  // The slot of the cell whose left-top corner is (x, y).
  std::int32_t slotAt(const TCBETAB& tab, int x, int y) {
    std::int32_t found = noSlot;
    for (hx* l = tab.firstLine; l; l = l->next)
      tab.walkTopChain(l->firstBelow, [&](std::int32_t s) {
        bx c;
        tab.readVMMCell(s, c);
        if (c.left == x && c.top == y) found = s;
      });
    return found;
  }
  QTemporaryDir dir;
};

TEST_F(StandardLayoutDrawing, CellTextsSitInsideTheirCellsAsAligned) {
  TCBETAB tab(nullptr, false);
  load(tab);
  const QImage img = render(tab);
  // "项目", centred both ways in (56, 120)-(256, 184).
  const QRect corner = inkIn(img, QRect(59, 123, 195, 59));
  ASSERT_FALSE(corner.isNull());
  EXPECT_NEAR(corner.center().x(), 156, 2);
  EXPECT_NEAR(corner.center().y(), 152, 3);
  EXPECT_NEAR(corner.width(), 32, 4);  // two Han characters of 16
  // A stub text ("合计", left-aligned) starts just inside its cell.
  const QRect stub = inkIn(img, QRect(58, 210, 150, 32));
  ASSERT_FALSE(stub.isNull());
  EXPECT_LE(stub.left(), 62);
  EXPECT_GE(stub.left(), 60);
  EXPECT_TRUE(inkIn(img, QRect(340, 212, 72, 28)).isNull()) << "an empty data cell";
  const QRect fixed = inkIn(img, QRect(419, 247, 74, 30));  // "-" right-aligned in row 2, column 3
  ASSERT_FALSE(fixed.isNull());
  EXPECT_NEAR(fixed.right(), 492, 2);
}

TEST_F(StandardLayoutDrawing, ScrollingMovesTheDrawing) {
  TCBETAB tab(nullptr, false);
  load(tab);
  EXPECT_EQ(darkInRow(render(tab), 200, 40, 70), (std::vector<int>{55, 56}));

  tab.WMHScroll(1, 0);  // line right: 20 pixels
  tab.WMVScroll(3, 0);  // page down: 50 pixels
  EXPECT_EQ(std::make_tuple(tab.hPos, tab.originX, tab.vPos, tab.originY), std::make_tuple(20, -20, 50, -50));
  const QImage img = render(tab);
  EXPECT_EQ(darkInRow(img, 150, 20, 50), (std::vector<int>{35, 36}));
  EXPECT_EQ(darkInColumn(img, 100, 60, 80), (std::vector<int>{69, 70}));

  tab.WMHScroll(5, 100);  // a dragged thumb leaves the view where it is
  EXPECT_EQ(tab.hPos, 20);
  tab.WMHScroll(4, 100000);  // beyond the end: the end
  EXPECT_EQ(tab.hPos, tab.hMax);
  EXPECT_EQ(tab.originX, -tab.hMax);
  tab.WMVScroll(2, 0);
  tab.WMVScroll(2, 0);  // page up past the start stops at 0
  EXPECT_EQ(std::make_pair(tab.vPos, tab.originY), std::make_pair(0, 0));
}

TEST_F(StandardLayoutDrawing, ActiveCellSelectionAndTextBoxes) {
  TCBETAB tab(nullptr, false);
  load(tab);
  tab.activeCell = slotAt(tab, 56, 120);  // "项目": the editor shows it
  change(tab, slotAt(tab, 256, 208), [](bx& c) { c.selected = 1; });
  auto box = std::make_unique<bx>();
  *box = bx{};
  box->left = 300, box->top = 40, box->right = 420, box->bottom = 72;
  box->text = gb("标题");
  box->align = alignLeft | alignVCentre;
  tab.textBoxes.push_back(std::move(box));
  const QImage img = render(tab);
  EXPECT_TRUE(inkIn(img, QRect(59, 123, 195, 59)).isNull()) << "the active cell's text";
  EXPECT_TRUE(dark(img, 296, 226)) << "the selected cell is inverted";
  const QRect title = inkIn(img, QRect(290, 30, 200, 60));
  ASSERT_FALSE(title.isNull());
  EXPECT_GE(title.left(), 303);
  EXPECT_LE(title.left(), 306);
  EXPECT_GE(title.top(), 43);
  EXPECT_LE(title.bottom(), 70);
}

TEST_F(StandardLayoutDrawing, DisplayModeDrawsTheFixedCellsAndNothingForAGridCellWithoutAGrid) {
  TCBETAB tab(nullptr, true);
  load(tab);
  // The head (everything above the first data row) is fixed; the data rows
  // are one grid cell whose grid is missing.
  for (hx* l = tab.firstLine; l; l = l->next)
    tab.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      if (cell(tab, s).top < 208) tab.fixedCells.push_back(s);
    });
  tab.gridCell = slotAt(tab, 56, 208);
  tab.GetRect();        // as the data-entry windows do after loading
  tab.WMVScroll(1, 0);  // 50 pixels down
  const QImage img = render(tab);
  EXPECT_EQ(darkInColumn(img, 300, 60, 80), (std::vector<int>{69, 70})) << "the head's thick top, scrolled";
  EXPECT_TRUE(inkIn(img, QRect(40, 160, 500, 200)).isNull()) << "nothing below the head's last line";
  EXPECT_EQ(darkInColumn(img, 300, 150, 160), (std::vector<int>{}));
}

TEST_F(LayoutDrawing, ExclusiveOrOutlineToggles) {
  TCBETAB tab(nullptr, false);
  tab.resize(600, 400);
  ASSERT_TRUE(tab.initTable(2, 2, 80, 40));
  tab.DrawXORRect(20, 20, 300, 140);
  QImage img = render(tab);
  EXPECT_EQ(img.pixelColor(150, 20), QColor(0, 255, 255)) << "red over white";
  EXPECT_EQ(img.pixelColor(56, 140), QColor(255, 0, 0)) << "red over the black left edge";
  tab.DrawXORRect(20, 20, 300, 140);
  EXPECT_TRUE(tab.xorOutlines().empty());
  img = render(tab);
  EXPECT_EQ(img.pixelColor(150, 20), QColor(Qt::white));
}

TEST_F(LayoutDrawing, DrawsNothingWithoutALayout) {
  TCBETAB empty(nullptr, false);
  empty.resize(300, 200);
  EXPECT_TRUE(inkIn(render(empty), QRect(0, 0, 280, 180)).isNull());
}

}  // namespace
