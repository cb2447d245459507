// The recorded operations of the demo table's page, and printing a range of
// units to a PDF file.
#include "platform/text/gb2312.h"
#include "tab_print_fixture.h"
#include "tables/print/tab_pages.h"
#include "support/tables/layout_builders.h"
#include "data/system/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace {

using testsupport::DemoTablePrint;
using testsupport::pdfPages;

const PageOp* findText(const RecordedPage& page, const char* utf8) {
  const std::string gb = testsupport::gb(utf8);
  for (const PageOp& op : page.ops)
    if (op.kind == PageOp::Text && op.text == gb) return &op;
  return nullptr;
}

int countLines(const RecordedPage& page, const std::function<bool(const PageOp&)>& pred) {
  return static_cast<int>(std::count_if(page.ops.begin(), page.ops.end(),
                                        [&](const PageOp& op) { return op.kind == PageOp::Line && pred(op); }));
}

std::string unitNameOf(INPUTKnl& k) {
  std::string name = d4fieldJ(k.unitList, 2)->str();
  trimBlank(name);
  return name;
}

class PageDrawing : public DemoTablePrint {
 protected:
  // One page at 600 dpi, zoom 100 (scale 6.25), drawn at the top-left
  // margin corner (10 mm = 236 printer pixels).
  void paginate(TPrintTabPages& pages) {
    pageSetup.centring = 0;
    pages.setPageGeometry(210, 297, 10, 10, 10, 10, 600, 96, 100);
    ASSERT_TRUE(pages.makePages());
    ASSERT_EQ(pages.Prn.pageCount(), 1);
  }
  static constexpr int ox = 236, oy = 236;
  static constexpr double s = 6.25;
  static int at(double v, int origin) { return static_cast<int>(v * s + origin); }
};

TEST_F(PageDrawing, ValuesAreRightAlignedInTheirCellsWithTheColumnsDecimals) {
  TPrintTabPages pages(tab.get(), def.get());
  paginate(pages);
  const RecordedPage& page = pages.Prn.page(1);
  const int L = pages.tabInfo.layoutLeft, T = pages.tabInfo.layoutTop;
  bx col, row;
  // Row 1 of the first unit, third column (two display decimals): 15.
  tab->readVMMCell(pages.tabInfo.columnCells[2], col);
  tab->readVMMCell(pages.tabInfo.rowCells[1], row);
  const PageOp* v = findText(page, "15.00");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->align, alignRight | alignVCentre);
  EXPECT_EQ(v->fontHeight, 100);
  EXPECT_EQ(v->rect, (LayoutRect{at(col.left - L, ox), at(row.top - T, oy), at(col.right - 8 - L, ox),
                                 at(row.bottom - T, oy)}));
  // No decimals in the first column; row 3's figure there is 33.
  EXPECT_NE(findText(page, "33"), nullptr);
  EXPECT_EQ(findText(page, "33.00"), nullptr);
}

TEST_F(PageDrawing, RulesFrameTheDataAreaWithAThickLastLine) {
  TPrintTabPages pages(tab.get(), def.get());
  paginate(pages);
  const RecordedPage& page = pages.Prn.page(1);
  const int L = pages.tabInfo.layoutLeft, T = pages.tabInfo.layoutTop;
  bx first, last, lastRow;
  tab->readVMMCell(pages.tabInfo.columnCells[0], first);
  tab->readVMMCell(pages.tabInfo.columnCells[2], last);
  tab->readVMMCell(pages.tabInfo.rowCells[3], lastRow);
  const int xa = at(first.left - L, ox), xb = at(last.right - L, ox), yb = at(lastRow.bottom - T, oy);
  // The table's bottom under the data: thick (2 x 6.25 -> 12 pixels).
  EXPECT_EQ(countLines(page, [&](const PageOp& op) {
              return op.y1 == yb && op.y2 == yb && op.x1 == xa && op.x2 == xb && op.penWidth == 12;
            }),
            1);
  // A vertical rule at the data area's left and between every two data
  // columns, thin (6 pixels), all reaching the bottom; the standard layout
  // is open at its sides: no rule at the table's right edge.
  EXPECT_GE(countLines(page, [&](const PageOp& op) { return op.x1 == xa && op.x2 == xa && op.y2 == yb; }), 1);
  for (int k = 0; k < 3; ++k) {
    bx c;
    tab->readVMMCell(pages.tabInfo.columnCells[k], c);
    const int x = at(c.right - L, ox);
    const int rules = countLines(page, [&](const PageOp& op) { return op.x1 == x && op.x2 == x && op.y2 == yb; });
    if (k < 2) {
      EXPECT_GE(rules, 1) << k;
      EXPECT_EQ(countLines(page, [&](const PageOp& op) {
                  return op.x1 == x && op.x2 == x && op.y2 == yb && op.penWidth == 6;
                }),
                rules)
          << k;
    } else {
      EXPECT_EQ(c.rightType, borderNone);
      EXPECT_EQ(rules, 0);
    }
  }
  // The stub rows' texts sit left of the data area.
  const PageOp* stub = findText(page, "国有企业");
  ASSERT_NE(stub, nullptr);
  EXPECT_LT(stub->rect.right, xa);
}

TEST_F(PageDrawing, TheUnitNameBoxShowsTheUnitAndKeepsItsText) {
  // The layout's reporting-unit label, in the face "Fixedsys" as layouts
  // of other makers give it.
  bx* box = nullptr;
  for (const auto& b : tab->textBoxes)
    if (b->text == testsupport::gb("填报单位:")) box = b.get();
  ASSERT_NE(box, nullptr);
  box->fontName = "Fixedsys";
  TPrintTabPages pages(tab.get(), def.get());
  paginate(pages);
  const std::string expected = testsupport::gb("填报单位:") + " " + unitNameOf(*kernel);
  const auto& ops = pages.Prn.page(1).ops;
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [&](const PageOp& op) { return op.text == expected; }), 1);
  EXPECT_EQ(box->text, testsupport::gb("填报单位:"));
  // The face "Fixedsys" prints as 宋体.
  const auto it = std::find_if(ops.begin(), ops.end(), [&](const PageOp& op) { return op.text == expected; });
  ASSERT_NE(it, ops.end());
  EXPECT_EQ(it->face, testsupport::gb("宋体"));
}

TEST_F(PageDrawing, ItemBoxesShowTheItemTheyNameWhereverItStands) {
  def->readTextItems();
  const std::vector<repItem> items = def->repItems;
  def->releaseAll();
  if (def->tableList) def->readTableRow();
  ASSERT_GE(items.size(), 2u);
  ASSERT_GE(tab->itemBoxes.size(), 2u);
  bx& first = *tab->itemBoxes[0];
  bx& second = *tab->itemBoxes[1];
  ASSERT_FALSE(first.itemField.empty());
  // The first box now names the second item and the other way round.
  std::swap(first.itemField, second.itemField);
  const std::string firstText = first.text, secondText = second.text;
  TPrintTabPages pages(tab.get(), def.get());
  paginate(pages);
  auto topOf = [&](const repItem& item) {
    const std::string caption = text::trim(item.itemCaption);
    for (const PageOp& op : pages.Prn.page(1).ops)
      if (op.kind == PageOp::Text && op.text.rfind(caption, 0) == 0) return std::pair{op.rect.top, op.rect.left};
    ADD_FAILURE() << "no text for an item";
    return std::pair{0, 0};
  };
  // The second item's text stands where the first box is, and so on.
  const bool firstBefore = std::pair{first.top, first.left} < std::pair{second.top, second.left};
  EXPECT_EQ(topOf(items[1]) < topOf(items[0]), firstBefore);
  EXPECT_EQ(first.text, firstText);  // printing leaves the layout's own texts
  EXPECT_EQ(second.text, secondText);
}

// The demo table at zoom 250 on A4, upright and turned, prints on several
// pages narrower than its title and its unit label. On every page each text
// lies between the paper's edges, no two texts share any of the paper (the
// up note, the title and the unit label among them), and the title keeps
// the width its characters take, so that it prints on one line. With
// ZEMB_PRINT_PDF set to a directory the pages are also written there, to be
// looked at.
TEST_F(PageDrawing, TextsOfMultiPagePrintsStayWholeApartAndOnThePaper) {
  struct Case {
    const char* name;
    double widthMm, heightMm;
    int pages;
  } cases[] = {{"A4", 210, 297, 6}, {"A4 turned", 297, 210, 8}};
  const std::string title = testsupport::gb("统计单位基本情况");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPrintTabPages pages(tab.get(), def.get());
    pageSetup.centring = 2;
    pages.setPageGeometry(c.widthMm, c.heightMm, 10, 10, 10, 10, 600, 96, 250);
    ASSERT_TRUE(pages.makePages());
    ASSERT_EQ(pages.Prn.pageCount(), c.pages);
    const double paperW = c.widthMm * 600 / 25.4;
    for (int n = 1; n <= c.pages; ++n) {
      SCOPED_TRACE(n);
      std::vector<const PageOp*> texts;
      for (const PageOp& op : pages.Prn.page(n).ops)
        if (op.kind == PageOp::Text) texts.push_back(&op);
      const PageOp* head = findText(pages.Prn.page(n), "统计单位基本情况");
      ASSERT_NE(head, nullptr);
      EXPECT_GE(head->rect.right - head->rect.left, 14 * static_cast<double>(title.size()) * printScale);
      EXPECT_NE(findText(pages.Prn.page(n), "表号:A20101"), nullptr);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const LayoutRect& a = texts[i]->rect;
        EXPECT_TRUE(a.left >= 0 && a.right <= paperW) << text::decode(texts[i]->text).toStdString();
        for (std::size_t k = i + 1; k < texts.size(); ++k) {
          const LayoutRect& b = texts[k]->rect;
          EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
              << text::decode(texts[i]->text).toStdString() << " / " << text::decode(texts[k]->text).toStdString();
        }
      }
    }
    const QString look = qEnvironmentVariable("ZEMB_PRINT_PDF");
    if (!look.isEmpty()) {
      const QString pdf = QDir(look).filePath(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
      EXPECT_TRUE(printRecordedPages(pages.Prn, pages.printerDpi, pdf, nullptr, c.widthMm, c.heightMm, false));
    }
  }
}

// The supplementary-item boxes stand below the table; at zoom 250 on A4 the
// head, the four rows and the boxes do not fit one page. The last row band
// keeps the rows that fit with the boxes, which print whole under its last
// row within the usable area, also centred down; pages of an earlier band
// leave them out (they would stand below rows printed later, past the
// usable area). Turned, not even one row fits with the boxes: the rows are
// cut as if there were none.
TEST_F(PageDrawing, BoxesBelowTheTablePrintWholeUnderTheLastRow) {
  struct Case {
    const char* name;
    double widthMm, heightMm;
    int centring, pages;
    bool boxesFit;
  } cases[] = {{"A4", 210, 297, 2, 6, true}, {"A4 centred down", 210, 297, 3, 6, true},
               {"A4 turned", 297, 210, 2, 8, false}};
  const std::string items[] = {testsupport::gb("单位负责人"), testsupport::gb("报出日期")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPrintTabPages pages(tab.get(), def.get());
    pageSetup.centring = c.centring;
    pages.setPageGeometry(c.widthMm, c.heightMm, 10, 10, 10, 10, 600, 96, 250);
    ASSERT_TRUE(pages.makePages());
    ASSERT_EQ(pages.Prn.pageCount(), c.pages);
    const double usableBottom = pages.topPx + pages.printHeight;
    for (int n = 1; n <= c.pages; ++n) {
      SCOPED_TRACE(n);
      const bool lastBand = pages.tabInfo.pageEntries[n - 1].rowTo == 3;
      for (const std::string& item : items) {
        const auto op = std::find_if(pages.Prn.page(n).ops.begin(), pages.Prn.page(n).ops.end(),
                                     [&](const PageOp& o) { return o.kind == PageOp::Text && o.text.starts_with(item); });
        ASSERT_EQ(op != pages.Prn.page(n).ops.end(), lastBand);
      }
      if (!c.boxesFit) continue;
      for (const PageOp& op : pages.Prn.page(n).ops) {
        if (op.kind != PageOp::Text) continue;
        EXPECT_TRUE(op.rect.top >= pages.topPx && op.rect.bottom <= usableBottom)
            << text::decode(op.text).toStdString() << " " << op.rect.top << ".." << op.rect.bottom;
      }
    }
  }
}

TEST_F(PageDrawing, PrintingTwoUnitsGivesEachItsPagesAndReturnsToTheUnit) {
  TPrintTabPages pages(tab.get(), def.get());
  pageSetup.centring = 2;
  // Zoom 250 on A4: six pages, one per data column of two row bands.
  pages.setPageGeometry(210, 297, 10, 10, 10, 10, 600, 96, 250);
  ASSERT_TRUE(pages.makePages());
  ASSERT_EQ(pages.tabInfo.pageCount, 6);
  const int unitBefore = kernel->unitPos;
  const long recordBefore = d4recNo(kernel->dataFile);

  // Pages 2 to 3 of units 1 to 2.
  ASSERT_EQ(pages.renderRange(2, 3, 1, 2), 4);
  EXPECT_EQ(kernel->unitPos, unitBefore);
  EXPECT_EQ(d4recNo(kernel->dataFile), recordBefore);
  // Page 2 shows the second column: unit 1's row 0 there is 4, unit 2's 1004.
  EXPECT_NE(findText(pages.Prn.page(1), "4"), nullptr);
  EXPECT_NE(findText(pages.Prn.page(3), "1004"), nullptr);
  EXPECT_EQ(findText(pages.Prn.page(1), "1004"), nullptr);

  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("range.pdf"));
  QString told;
  ASSERT_TRUE(printRecordedPages(pages.Prn, pages.printerDpi, pdf, &told, 210, 297, false));
  EXPECT_EQ(told, pdf);
  EXPECT_EQ(pdfPages(pdf), 4);

  // With ZEMB_PRINT_PDF set to a file name, every page of both units is
  // also written there, to be looked at.
  const QString look = qEnvironmentVariable("ZEMB_PRINT_PDF");
  if (!look.isEmpty()) {
    ASSERT_EQ(pages.renderRange(1, 6, 1, 2), 12);
    EXPECT_TRUE(printRecordedPages(pages.Prn, pages.printerDpi, look, nullptr, 210, 297, false));
  }
}

}  // namespace
