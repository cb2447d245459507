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

// The standard layout of three columns and three rows, "-" fixed in data
// row 2, column 3; where its parts are is read from the layout itself.
class StandardLayoutDrawing : public LayoutDrawing {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    testsupport::StandardLayoutSpec plan;
    plan.captions = {"产值", "人数", "收入"};
    plan.units = {"千元", "人", "千元"};
    plan.rowNames = {"合计", "工业", "农业"};
    plan.fixedTexts = {{2, 3, "-"}};
    const auto sketch = testsupport::standardLayout(plan);
    g = testsupport::geometryOf(sketch);
    ASSERT_TRUE(testsupport::writeLayoutFile(path(), sketch));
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
  // The inside of a rectangle, `in` pixels off each edge.
  static QRect inside(const LayoutRect& r, int in) {
    return QRect(QPoint(r.left + in, r.top + in), QPoint(r.right - in, r.bottom - in));
  }
  // The unit cell of column 1 ("千元", centred both ways).
  LayoutRect unit1() const { return {g.dataLeft(), g.lineYs[1], g.columnLefts[3], g.lineYs[2]}; }
  QTemporaryDir dir;
  testsupport::StandardGeometry g;
};

TEST_F(StandardLayoutDrawing, CellTextsSitInsideTheirCellsAsAligned) {
  TCBETAB tab(nullptr, false);
  load(tab);
  ASSERT_GT(g.table.left, 4);
  const QImage img = render(tab);
  // "千元", centred both ways in its unit cell.
  const QRect unit = inkIn(img, inside(unit1(), 3));
  ASSERT_FALSE(unit.isNull());
  EXPECT_NEAR(unit.center().x(), (unit1().left + unit1().right) / 2, 2);
  EXPECT_NEAR(unit.center().y(), (unit1().top + unit1().bottom) / 2, 3);
  EXPECT_NEAR(unit.width(), 32, 4);  // two Han characters of 16
  // A stub text ("合计", left-aligned) starts just inside its cell.
  const LayoutRect stubCell{g.table.left, g.dataTop(), g.columnLefts[1], g.lineYs[4]};
  const QRect stub = inkIn(img, inside(stubCell, 2));
  ASSERT_FALSE(stub.isNull());
  EXPECT_LE(stub.left(), stubCell.left + 6);
  EXPECT_GE(stub.left(), stubCell.left + 4);
  EXPECT_TRUE(inkIn(img, inside(g.dataCell(1, 2), 4)).isNull()) << "an empty data cell";
  // "-" centred in row 2, column 3.
  const LayoutRect fixedCell = g.dataCell(2, 3);
  const QRect fixed = inkIn(img, inside(fixedCell, 3));
  ASSERT_FALSE(fixed.isNull());
  EXPECT_NEAR(fixed.center().x(), (fixedCell.left + fixedCell.right) / 2, 2);
}

TEST_F(StandardLayoutDrawing, ScrollingMovesTheDrawing) {
  TCBETAB tab(nullptr, false);
  load(tab);
  // The thin rule between the stub and 序号, the thick top.
  const int S = g.columnLefts[1], T = g.table.top, y = g.dataTop() + 10, x = g.dataLeft() + 10;
  ASSERT_GT(S, 30);
  EXPECT_EQ(darkInRow(render(tab), y, S - 10, S + 10), (std::vector<int>{S}));

  tab.WMHScroll(1, 0);  // line right: 20 pixels
  tab.WMVScroll(3, 0);  // page down: 50 pixels
  EXPECT_EQ(std::make_tuple(tab.hPos, tab.originX, tab.vPos, tab.originY), std::make_tuple(20, -20, 50, -50));
  const QImage img = render(tab);
  EXPECT_EQ(darkInRow(img, y - 50, S - 30, S - 10), (std::vector<int>{S - 20}));
  EXPECT_EQ(darkInColumn(img, x, T - 60, T - 40), (std::vector<int>{T - 51, T - 50})) << "thick top";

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
  tab.activeCell = slotAt(tab, unit1().left, unit1().top);  // "千元": the editor shows it
  const LayoutRect data11 = g.dataCell(1, 1);
  change(tab, slotAt(tab, data11.left, data11.top), [](bx& c) { c.selected = 1; });
  auto box = std::make_unique<bx>();
  *box = bx{};
  box->left = 300, box->top = 40, box->right = 420, box->bottom = 72;
  box->text = gb("标题");
  box->align = alignLeft | alignVCentre;
  tab.textBoxes.push_back(std::move(box));
  const QImage img = render(tab);
  EXPECT_TRUE(inkIn(img, inside(unit1(), 3)).isNull()) << "the active cell's text";
  EXPECT_TRUE(dark(img, data11.left + 40, data11.top + 18)) << "the selected cell is inverted";
  ASSERT_GT(g.table.top, 110);  // the box lies above everything of the layout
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
  const int T = g.table.top, Y = g.dataTop(), x = g.columnLefts.back() - 20;
  for (hx* l = tab.firstLine; l; l = l->next)
    tab.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      if (cell(tab, s).top < Y) tab.fixedCells.push_back(s);
    });
  tab.gridCell = slotAt(tab, g.table.left, Y);
  tab.GetRect();        // as the data-entry windows do after loading
  tab.WMVScroll(1, 0);  // 50 pixels down
  const QImage img = render(tab);
  EXPECT_EQ(darkInColumn(img, x, T - 60, T - 40), (std::vector<int>{T - 51, T - 50})) << "the head's thick top, scrolled";
  EXPECT_TRUE(inkIn(img, QRect(g.table.left - 16, Y - 48, 500, 200)).isNull()) << "nothing below the head's last line";
  EXPECT_EQ(darkInColumn(img, x, Y - 58, Y - 48), (std::vector<int>{}));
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
