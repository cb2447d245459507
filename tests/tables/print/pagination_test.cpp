// Pagination of the demo's comprehensive table (its standard layout: a
// 128-pixel stub, data columns of 80, 96 and 128 pixels, a 238-pixel head
// with its up note and title, four 36-pixel rows; the first test checks these) at
// several print scales and papers, and what the pages repeat.
#include "platform/text/gb2312.h"
#include "tab_print_fixture.h"
#include "tables/print/tab_pages.h"

#include <utility>
#include <vector>

namespace {

using Bands = std::vector<std::pair<int, int>>;

struct PaginationCase {
  const char* name;
  double printerDpi, zoom;
  double paperW, paperH, margin;  // millimetres
  Bands rowBands, colBands;
};

// Millimetres of a number of pixels at 96 dpi, a hair over so that the
// truncated usable size is the pixel count itself.
double mm96(int px) { return (px + 0.01) * 25.4 / 96; }

using PagesOfDemo = testsupport::DemoTablePrint;

class Pagination : public testsupport::DemoTablePrint, public ::testing::WithParamInterface<PaginationCase> {};

std::vector<std::string> pageTexts(const RecordedPage& page) {
  std::vector<std::string> texts;
  for (const PageOp& op : page.ops)
    if (op.kind == PageOp::Text) texts.push_back(text::decode(op.text).toStdString());
  return texts;
}

bool has(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// The sizes the paper sizes below are chosen around, read from the layout:
// the stub, the data columns' label cells, the head from the topmost box
// to the first data row, the data rows.
TEST_F(PagesOfDemo, TheLayoutTheCasesAreChosenAround) {
  bx head, c;
  ASSERT_TRUE(tab->readVMMCell(tab->firstLine->firstBelow, head));
  EXPECT_EQ(head.right - head.left, 128);
  std::vector<std::int32_t> widths;
  tab->walkTopChain(head.bottomLine->firstBelow, [&](std::int32_t s) {
    tab->readVMMCell(s, c);
    widths.push_back(c.right - c.left);
  });
  ASSERT_EQ(widths.size(), 5u);
  EXPECT_EQ(widths[2], 80);
  EXPECT_EQ(widths[3], 96);
  EXPECT_EQ(widths[4], 128);
  std::int32_t top = tab->firstLine->y;
  for (const auto& b : tab->textBoxes) top = std::min(top, b->top);
  bx grid;
  ASSERT_TRUE(tab->readVMMCell(tab->gridCell, grid));
  EXPECT_EQ(grid.top - top, 238);
  EXPECT_EQ(grid.bottom - grid.top, 4 * 36);
}

TEST_P(Pagination, CutsRowsAndColumnsIntoBandsAcrossThenDown) {
  const PaginationCase c = GetParam();
  TPrintTabPages pages(tab.get(), def.get());
  pages.setPageGeometry(c.paperW, c.paperH, c.margin, c.margin, c.margin, c.margin, c.printerDpi, 96, c.zoom);
  ASSERT_TRUE(pages.makePages()) << seam.lastText().toStdString();
  const std::size_t n = c.rowBands.size() * c.colBands.size();
  ASSERT_EQ(pages.tabInfo.pageCount, static_cast<int>(n));
  EXPECT_EQ(pageTotal, static_cast<int>(n));
  ASSERT_EQ(pages.Prn.pageCount(), static_cast<int>(n));
  const char* stubs[] = {"合计", "国有企业", "集体企业", "其他企业"};
  const char* captions[] = {"单位数", "从业人员", "营业收入"};
  for (std::size_t p = 0; p < n; ++p) {
    SCOPED_TRACE(p + 1);
    const auto rows = c.rowBands[p / c.colBands.size()];
    const auto cols = c.colBands[p % c.colBands.size()];
    const pageEntry& e = pages.tabInfo.pageEntries[p];
    EXPECT_EQ(std::make_pair(e.rowFrom, e.rowTo), rows);
    EXPECT_EQ(std::make_pair(e.colFrom, e.colTo), cols);
    // The head over the page's columns, the stub beside its rows, the
    // title on every page; nothing of other bands.
    const auto texts = pageTexts(pages.Prn.page(static_cast<int>(p) + 1));
    EXPECT_TRUE(has(texts, "统计单位基本情况"));
    EXPECT_TRUE(has(texts, "甲"));
    for (int r = 0; r < 4; ++r) EXPECT_EQ(has(texts, stubs[r]), r >= rows.first && r <= rows.second) << stubs[r];
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(has(texts, captions[k]), k >= cols.first && k <= cols.second) << captions[k];
    // Every page has its width and height in printer pixels, within the
    // usable area.
    EXPECT_GT(pages.tabInfo.pageSizes[p].pageWidth, 0);
    EXPECT_LE(pages.tabInfo.pageSizes[p].pageWidth, pages.tabInfo.usableWidth);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pagination,
    ::testing::Values(
        PaginationCase{"ScreenScaleA4", 96, 100, 210, 297, 10, {{0, 3}}, {{0, 2}}},
        // The stub and one column across; the head and two rows down. In
        // this case and the next two not even one row fits with the item
        // boxes below the table (404 pixels): the rows alone are cut.
        PaginationCase{"TwoRowBandsThreeColumnBands", 96, 100, mm96(300), mm96(320), 0, {{0, 1}, {2, 3}},
                       {{0, 0}, {1, 1}, {2, 2}}},
        PaginationCase{"ExactFitIsAFit", 96, 100, mm96(432), mm96(382), 0, {{0, 3}}, {{0, 2}}},
        PaginationCase{"OnePixelShort", 96, 100, mm96(431), mm96(381), 0, {{0, 2}, {3, 3}}, {{0, 1}, {2, 2}}},
        PaginationCase{"Printer600Zoom100A4", 600, 100, 210, 297, 10, {{0, 3}}, {{0, 2}}},
        // 12.5 printer pixels a pixel: 304 x 12.5 = 3800 of 4488 across.
        PaginationCase{"Printer600Zoom200A4", 600, 200, 210, 297, 10, {{0, 3}}, {{0, 1}, {2, 2}}},
        // 9.375 a pixel: 304 x 9.375 = 2850 of 3023 across. Down, the head
        // and all four rows fit (3581 of 4488), but not with the item boxes
        // 130 pixels below the last row (4800): the last band keeps the
        // three rows that fit with them (4462).
        PaginationCase{"Printer600Zoom150A5", 600, 150, 148, 210, 10, {{0, 0}, {1, 3}}, {{0, 1}, {2, 2}}},
        // The whole width fits (4050 of 4488); 382 x 9.375 = 3581 of 3023
        // down, the head and two rows 2906.
        PaginationCase{"Printer600Zoom150A5Landscape", 600, 150, 210, 148, 10, {{0, 1}, {2, 3}}, {{0, 2}}},
        // 15.625 a pixel: the head and one row 4281 of 4488 down.
        PaginationCase{"Printer600Zoom250A4Landscape", 600, 250, 297, 210, 10, {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
                       {{0, 1}, {2, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PagesOfDemo, PrintScaleIsPrinterDpiTimesZoomOverScreenDpi) {
  TPrintTabPages pages(tab.get(), def.get());
  pages.setPageGeometry(210, 297, 10, 10, 10, 10, 600, 96, 100);
  EXPECT_DOUBLE_EQ(printScale, 6.25);
  EXPECT_NEAR(pages.printWidth, 190 * 600 / 25.4, 1e-6);
  EXPECT_NEAR(pages.leftPx, 10 * 600 / 25.4, 1e-6);
}

TEST_F(PagesOfDemo, AFailedPaginationLeavesNothingToShowOrPrint) {
  TPrintTabPages pages(tab.get(), def.get());
  pages.setPageGeometry(210, 297, 10, 10, 10, 10, 600, 96, 100);
  ASSERT_TRUE(pages.makePages());
  ASSERT_EQ(pages.Prn.pageCount(), 1);
  // At zoom 400 on A5 the stub and one column do not fit side by side.
  pages.setPageGeometry(148, 210, 10, 10, 10, 10, 600, 96, 400);
  EXPECT_FALSE(pages.makePages());
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("分页失败!"));
  EXPECT_EQ(paginationFailed, 1);
  EXPECT_EQ(pages.Prn.pageCount(), 0);
  EXPECT_EQ(pages.renderRange(1, 1, 0, 0), 0);
  // The layout is as it was: a later pagination succeeds again.
  pages.setPageGeometry(210, 297, 10, 10, 10, 10, 600, 96, 100);
  EXPECT_TRUE(pages.makePages());
  EXPECT_EQ(paginationFailed, 0);
}

TEST_F(PagesOfDemo, DrawingAPageLeavesTheLayoutWhereItWas) {
  std::vector<bx> before;
  for (std::int32_t s : tab->headCells) {
    bx c;
    tab->readVMMCell(s, c);
    before.push_back(c);
  }
  TPrintTabPages pages(tab.get(), def.get());
  pages.setPageGeometry(mm96(300), mm96(320), 0, 0, 0, 0, 96, 96, 100);
  ASSERT_TRUE(pages.makePages());
  ASSERT_EQ(pages.tabInfo.pageCount, 6);
  for (std::size_t i = 0; i < before.size(); ++i) {
    bx c;
    tab->readVMMCell(tab->headCells[i], c);
    EXPECT_EQ(c.left, before[i].left);
    EXPECT_EQ(c.right, before[i].right);
  }
}

}  // namespace

namespace {

// The same table's layout without a kernel: in the layout editor (edit
// mode, the data cells drawn as cells with their own texts) and in a
// data-entry face whose grid is not embedded (no grid cell).
class LayoutOnly : public ::testing::TestWithParam<bool> {};

TEST_P(LayoutOnly, PaginatesAndDrawsWithoutAKernel) {
  const bool display = GetParam();
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  QTemporaryDir dir;
  ASSERT_TRUE(testsupport::writeDemoInstallation(dir.path().toStdString() + "/"));
  diskTab def(nullptr);
  def.setPath(dir.path().toStdString() + "/2002/");
  def.setTableRow("A20101", "", '0', '1', '1', 'A');
  TCBETAB tab(nullptr, display);
  LayoutLoadContext ctx;
  ctx.columns = def.colCount;
  ctx.rows = def.rowCount;
  ctx.baseKind = '0';
  ASSERT_TRUE(loadLayoutFile(def.tableFilePath(".TAB"), tab, ctx, display));
  tab.GetRect();
  ASSERT_EQ(tab.gridCell, noSlot);
  resetPageSetup();
  TPrintTabPages pages(&tab, &def);
  pages.setPageGeometry(mm96(300), mm96(320), 0, 0, 0, 0, 96, 96, 100);
  ASSERT_TRUE(pages.makePages()) << seam.lastText().toStdString();
  // The merged load leaves one data row until a grid is embedded.
  const int count = display ? 3 : 6;
  ASSERT_EQ(pages.Prn.pageCount(), count);
  const auto texts = pageTexts(pages.Prn.page(count));
  // Without an embedding a face has no cell classes: only its rules print.
  EXPECT_FALSE(pages.Prn.page(count).ops.empty());
  if (!display) {
    EXPECT_TRUE(has(texts, "营业收入"));
    EXPECT_FALSE(has(texts, "单位数"));
    EXPECT_TRUE(has(texts, "其他企业"));
    EXPECT_FALSE(has(texts, "合计"));
  }
  // The class lists of edit mode live only while the pages are made.
  if (!display) {
    EXPECT_TRUE(tab.headCells.empty());
    EXPECT_TRUE(tab.dataCells.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, LayoutOnly, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "NoGridCell" : "EditMode"); });

}  // namespace

namespace {

TEST(EmptyLayout, IsRefusedWithTheMessageAndNothingPrints) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  TCBETAB tab(nullptr, false);
  TPrintTabPages pages(&tab, nullptr);
  pages.setPageGeometry(210, 297, 10, 10, 10, 10, 600, 96, 100);
  EXPECT_FALSE(pages.makePages());
  EXPECT_EQ(seam.lastText(), QString::fromUtf8("分页失败!"));
  EXPECT_EQ(pages.Prn.pageCount(), 0);
  paginationFailed = 0;
}

}  // namespace
