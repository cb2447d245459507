// The print preview over the demo's comprehensive table: opening, zoom list,
// page buttons, set-up, fit, centring, and printing units to a PDF file.
#include "tab_print_fixture.h"
#include "tables/print/print_tab_form.h"
#include "tables/print/set_page_form.h"

#include "platform/text/gb2312.h"
#include "support/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

namespace {

using testsupport::DemoTablePrint;
using testsupport::pdfPages;

class Preview : public DemoTablePrint {
 protected:
  std::unique_ptr<TPrintTabForm> open() {
    auto form = std::make_unique<TPrintTabForm>(tab.get(), def.get());
    form->screenDpi = 96;
    form->show();
    QApplication::processEvents();
    return form;
  }
};

TEST_F(Preview, OpensWithTheDefaultSetUpFittedToTheWindow) {
  auto form = open();
  EXPECT_EQ(form->ZoomList->currentIndex(), 8);
  EXPECT_EQ(form->ZoomList->currentText(), QString::fromUtf8("适应整个窗口"));
  EXPECT_TRUE(form->CheckLR->isChecked());
  EXPECT_FALSE(form->CheckUD->isChecked());
  EXPECT_EQ(pageSetup.centring, 2);
  EXPECT_EQ(form->Prn.pageCount(), 1);
  EXPECT_EQ(form->pageNumberLabel->text(), QStringLiteral("1 of 1"));
  // With ZEMB_LAYOUT_PICTURES set to a directory the preview is written
  // there as a PNG file, to be looked at.
  const QString pictures = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES");
  if (!pictures.isEmpty()) form->grab().save(QDir(pictures).filePath(QStringLiteral("A20101.preview.png")));
}

// The page is the paper as it is defined, turned for landscape: the wide
// fanfold (the default paper) and a custom 34 x 28 cm paper are wider than
// high in portrait. The preview's page, its column bands at zoom 260 and the
// printed page follow it.
TEST_F(Preview, ThePageIsThePaperAsDefinedTurnedForLandscape) {
  struct Case {
    const char* name;
    int paperCode, orientation;
    double widthMm, heightMm;
    int columnBands;
  } cases[] = {
      {"wide fanfold", 39, 0, 377.8, 279.4, 1},
      {"wide fanfold turned", 39, 1, 279.4, 377.8, 2},
      {"custom 34 x 28", 256, 0, 340, 280, 1},
      {"custom 34 x 28 turned", 256, 1, 280, 340, 2},
  };
  QTemporaryDir out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetPageSetup();
    pageSetup.paperCode = c.paperCode;
    pageSetup.orientation = c.orientation;
    pageSetup.zoom = 260;
    auto form = open();
    EXPECT_NEAR(form->pageWmm, c.widthMm, 0.1);
    EXPECT_NEAR(form->pageHmm, c.heightMm, 0.1);
    const auto& pages = form->tabInfo.pageEntries;
    EXPECT_EQ(std::count_if(pages.begin(), pages.end(), [](const pageEntry& e) { return e.rowFrom == 0; }),
              c.columnBands);

    form->pdfPath = out.filePath(QStringLiteral("page.pdf"));
    form->runSetPage = [](int, bool, int) {
      printRange = PrintRange{1, 1, 3, 0, 0, 0, 0};
      return 1;
    };
    form->Print->click();
    const auto [w, h] = testsupport::pdfPageSize(form->pdfPath);
    EXPECT_NEAR(w, c.widthMm * 72 / 25.4, 1);
    EXPECT_NEAR(h, c.heightMm * 72 / 25.4, 1);
  }
}

TEST_F(Preview, PageButtonsZoomListAndSetUp) {
  // The default paper turned: three column bands at zoom 350.
  pageSetup.orientation = 1;
  pageSetup.zoom = 350;
  auto form = open();
  ASSERT_EQ(form->Prn.pageCount(), 3);
  form->NextButton->click();
  form->NextButton->click();
  form->NextButton->click();
  EXPECT_EQ(form->pageNumberLabel->text(), QStringLiteral("3 of 3"));
  form->PrevButton->click();
  EXPECT_EQ(form->pageShown(), 2);
  form->TopButton->click();
  EXPECT_EQ(form->pageShown(), 1);
  form->BottomButton->click();
  EXPECT_EQ(form->pageShown(), 3);

  form->ZoomList->setCurrentIndex(2);
  form->ZoomListClick();
  EXPECT_DOUBLE_EQ(form->viewZoom(), 150);
  EXPECT_EQ(form->Prn.pageCount(), 3);

  // The set-up form returns zoom 100: paginated again, one page.
  form->runSetup = [](PagePrinterValues& v) {
    v.zoom = 100;
    return 1;
  };
  form->Setup->click();
  EXPECT_EQ(pageSetup.zoom, 100);
  EXPECT_DOUBLE_EQ(printScale, form->printerDpi / 96);
  EXPECT_EQ(form->Prn.pageCount(), 1);
  EXPECT_EQ(form->ZoomList->currentIndex(), 8);
  // Cancelled: nothing changes.
  form->runSetup = [](PagePrinterValues&) { return 0; };
  form->Setup->click();
  EXPECT_EQ(form->Prn.pageCount(), 1);
}

TEST_F(Preview, FitToPaperAndCentring) {
  pageSetup.orientation = 1;
  pageSetup.zoom = 350;
  auto form = open();
  ASSERT_EQ(form->Prn.pageCount(), 3);
  form->FitPaperButton->click();
  EXPECT_EQ(form->Prn.pageCount(), 1);
  EXPECT_GT(pageSetup.zoom, 100);
  EXPECT_LT(pageSetup.zoom, 350);
  // Fitted: the page fills the usable width or height to within a pixel or so.
  const pageSize s = form->tabInfo.pageSizes[0];
  EXPECT_TRUE(form->printWidth - s.pageWidth < 8 || form->printHeight - s.pageHeight < 8);

  // Margins that leave no paper: nothing to fit, the zoom stays.
  const double zoom = pageSetup.zoom;
  form->printWidth = 0;
  form->FitPaperButton->click();
  EXPECT_EQ(pageSetup.zoom, zoom);

  form->CheckUD->click();
  EXPECT_EQ(pageSetup.centring, 3);
  form->CheckLR->click();
  EXPECT_EQ(pageSetup.centring, 1);
  form->CheckUD->click();
  EXPECT_EQ(pageSetup.centring, 0);
}

// The table fits the paper at the page set-up's zoom: fitting it to the
// paper keeps it on one page, all rows and the item boxes below them, and
// the page fills the usable height or width.
TEST_F(Preview, FitToPaperKeepsATableThatFitsOnOnePage) {
  auto form = open();
  ASSERT_EQ(form->Prn.pageCount(), 1);
  form->FitPaperButton->click();
  EXPECT_NE(pageSetup.zoom, 100);
  ASSERT_EQ(form->Prn.pageCount(), 1);
  const pageEntry& page = form->tabInfo.pageEntries[0];
  EXPECT_EQ(page.rowFrom, 0);
  EXPECT_EQ(page.rowTo, def->rowCount - 1);
  const pageSize s = form->tabInfo.pageSizes[0];
  EXPECT_LE(s.pageHeight, form->tabInfo.usableHeight);
  EXPECT_LE(s.pageWidth, form->tabInfo.usableWidth);
  EXPECT_TRUE(form->printWidth - s.pageWidth < 8 || form->printHeight - s.pageHeight < 8);
  std::vector<std::string> texts;
  for (const PageOp& op : form->Prn.page(1).ops)
    if (op.kind == PageOp::Text) texts.push_back(op.text);
  for (const auto& item : tab->itemBoxes)
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
      return t.starts_with(text::trim(item->itemName));
    })) << item->itemName;
  const QString pictures = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES");
  if (!pictures.isEmpty()) form->grab().save(QDir(pictures).filePath(QStringLiteral("A20101.fit.preview.png")));
}

// A layout 1000 x 500 pixels, printer pixels 6.25 times screen pixels and a
// usable area of 6000 x 4500: zoom 96, the smaller of 96 and 144.
TEST(FitToPaper, TakesTheSmallerOfTheWidthAndHeightZooms) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  resetPageSetup();
  TCBETAB tab(nullptr, false);
  ASSERT_TRUE(tab.InitTable(0, 0, 1000, 500, 4, 4));
  tab.GetRect();
  TPrintTabForm form(&tab, nullptr);
  form.setPageGeometry(6000 * 25.4 / 600, 4500 * 25.4 / 600, 0, 0, 0, 0, 600, 96, 100);
  form.FitPaperButtonClick();
  EXPECT_NEAR(pageSetup.zoom, 96, 1e-9);
  EXPECT_NEAR(form.pagePrinter.zoom, 96, 1e-9);
  EXPECT_NEAR(printScale, 6, 1e-9);
  EXPECT_EQ(form.Prn.pageCount(), 1);
  resetPageSetup();
  printScale = 1;
}

// The page set-up form shows the paper the preview prints on, and the paper
// it sets is the one the next print comes out on. The printed page's size is
// read from the PDF file.
TEST_F(Preview, TheSetUpFormShowsThePaperThatPrints) {
  auto form = open();
  QTemporaryDir out;
  form->pdfPath = out.filePath(QStringLiteral("page.pdf"));
  form->runSetPage = [](int, bool, int) {
    printRange = PrintRange{1, 1, 3, 0, 0, 0, 0};
    return 1;
  };
  // The centimetres a panel shows ("37.78厘米"), and those of a PDF page's
  // points (a PDF writer keeps sizes to about a point).
  auto shownCm = [](const QString& t) {
    return t.endsWith(QStringLiteral("厘米")) ? t.chopped(2).toDouble() : -1.0;
  };
  auto cm = [](double pt) { return pt / 72 * 2.54; };
  struct Shown {
    QString paper, width, height;
    bool landscape = false;
  };
  auto setUp = [&](const std::function<void(TPrintSetupForm*)>& act) {
    Shown shown;
    testsupport::whenModal<TPrintSetupForm>([&](TPrintSetupForm* f) {
      shown = {f->PaperComboBox->currentText(), f->PanelWidth->text(), f->PanelHeight->text(),
               f->landscapeItem->isChecked()};
      act(f);
    });
    form->Setup->click();
    return shown;
  };

  form->Print->click();
  auto [w, h] = testsupport::pdfPageSize(form->pdfPath);
  ASSERT_GT(w, 0);
  EXPECT_NEAR(w, 1071, 1);
  EXPECT_NEAR(h, 792, 1);
  Shown shown = setUp([](TPrintSetupForm* f) {
    f->PaperComboBox->setCurrentIndex(f->PaperComboBox->findText(QStringLiteral("A4")));
    f->PaperComboBoxClick();
    f->landscapeItem->click();
    f->OKButton->click();
  });
  EXPECT_EQ(shown.paper, QStringLiteral("宽行打印纸(宽37.78厘米 x 高27.94厘米)"));
  EXPECT_NEAR(shownCm(shown.width), cm(w), 0.04);
  EXPECT_NEAR(shownCm(shown.height), cm(h), 0.04);
  EXPECT_FALSE(shown.landscape);

  form->Print->click();
  std::tie(w, h) = testsupport::pdfPageSize(form->pdfPath);
  EXPECT_NEAR(w, 842, 1);
  EXPECT_NEAR(h, 595, 1);
  shown = setUp([](TPrintSetupForm* f) { f->CancelButton->click(); });
  EXPECT_EQ(shown.paper, QStringLiteral("A4"));
  EXPECT_TRUE(shown.landscape);
  EXPECT_NEAR(shownCm(shown.width), cm(w), 0.04);
  EXPECT_NEAR(shownCm(shown.height), cm(h), 0.04);
}

TEST_F(Preview, PrintsAPageRangeForARangeOfUnitsToPdf) {
  pageSetup.orientation = 1;
  pageSetup.zoom = 350;
  auto form = open();
  ASSERT_EQ(form->Prn.pageCount(), 3);
  QTemporaryDir out;
  form->pdfPath = out.filePath(QStringLiteral("units.pdf"));
  int askedPages = 0, askedUnits = 0;
  form->runSetPage = [&](int pages, bool displayMode, int units) {
    askedPages = pages;
    askedUnits = units;
    EXPECT_TRUE(displayMode);
    printRange = PrintRange{2, 3, 3, 1, 2, 3, 1};
    return 1;
  };
  const int unitBefore = kernel->unitPos;
  form->Print->click();
  EXPECT_EQ(askedPages, 3);
  EXPECT_GE(askedUnits, 2);
  EXPECT_EQ(pdfPages(form->pdfPath), 4);
  EXPECT_EQ(kernel->unitPos, unitBefore);
  EXPECT_EQ(form->Prn.pageCount(), 3);  // the preview still shows its own pages

  // One unit, pages 1 to 2.
  form->runSetPage = [](int, bool, int) {
    printRange = PrintRange{1, 2, 3, 0, 0, 0, 0};
    return 1;
  };
  form->Print->click();
  EXPECT_EQ(pdfPages(form->pdfPath), 2);

  // "当前分页" offers the page on the screen, not the page drawn last by the
  // pagination or by the print before.
  form->TopButton->click();
  form->NextButton->click();
  int offered = 0;
  form->runSetPage = [&](int, bool, int) {
    offered = currentPage;
    printRange = PrintRange{currentPage, currentPage, 1, 0, 0, 0, 0};
    return 1;
  };
  form->Print->click();
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(pdfPages(form->pdfPath), 1);
}

}  // namespace
