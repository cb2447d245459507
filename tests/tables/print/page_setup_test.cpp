/*
 * Tests the global pageSetup record and its reset defaults, the mapping between Windows paper
 * codes and Qt page sizes, the page set-up form TPrintSetupForm and the custom-size dialog
 * TPaperDlg. Each form test builds TPrintSetupForm from PagePrinterValues, an optional QPrinter
 * and a PrinterPapers list, and calls prepare() before reading any widget. It then changes
 * widgets, presses OK or Cancel, and checks what was written to pageSetup, to the values and to
 * the printer. The runPaperDialog hook stands in for the custom-size dialog, and the modal tests
 * queue a button click before making the blocking call.
 */
#include "tables/print/page_setup.h"

#include "tables/layout/layout_model.h"
#include "tables/print/paper_dialog.h"
#include "tables/print/paper_list.h"
#include "tables/print/print_setup_form.h"
#include "platform/ui/keyboard_conventions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class PageSetupForm : public ::testing::Test {
 protected:
  // pageSetup is global, so it is reset before and after each test to keep one test's choices out
  // of the next.
  void SetUp() override { resetPageSetup(); }
  void TearDown() override {
    resetPageSetup();
    InputWindowOpen = 0;
  }
  // Gives three entries: A4 (code 9), the wide fanfold (39) and the custom entry (256) that
  // paperList appends when its flag is true. A current code of 9 makes prepare select index 0.
  static PrinterPapers threePapers() {
    PrinterPapers pp;
    pp.available = true;
    pp.deviceName = "P1";
    pp.papers = paperList({QPageSize(QPageSize::A4), QPageSize(QPageSize::FanFoldUS)}, true);
    pp.currentCode = 9;
    return pp;
  }
};

}  // namespace

TEST(PageSetup, DefaultsAfterReset) {
  // Non-default values are set first so the test shows that reset overwrites them.
  pageSetup.zoom = 50;
  pageSetup.paperCode = 9;
  pageSetup.autoPackColumns = 1;
  resetPageSetup();
  EXPECT_EQ(pageSetup.orientation, 0);
  EXPECT_EQ(pageSetup.zoom, 100.0);
  EXPECT_EQ(pageSetup.paperCode, 39);
  // The margins are in centimetres. Index 0 is top, 2 is left and 3 is right, as the form tests
  // show: TopEdit 7 mm gives 0.7 and RightEdit 15 mm gives 1.5.
  EXPECT_EQ(pageSetup.margins, (std::array<float, 6>{1.0f, 1.0f, 0.75f, 0.75f, 0.5f, 0.5f}));
  EXPECT_EQ(pageSetup.centring, 2);
  EXPECT_EQ(pageSetup.spare1, 0);
  EXPECT_EQ(pageSetup.spare2, 0);
  EXPECT_EQ(pageSetup.customWidth, 34.0f);
  EXPECT_EQ(pageSetup.customHeight, 28.0f);
  EXPECT_EQ(pageSetup.autoPackColumns, 0);
}

TEST(PaperList, WindowsCodesMapToQtPageSizes) {
  struct Case {
    int code;
    int w, h;  // tenths of a millimetre
  } cases[] = {{9, 2100, 2970}, {8, 2970, 4200}, {11, 1480, 2100}, {1, 2159, 2794}, {39, 3778, 2794}};
  for (const auto& c : cases) {
    QPageSize s = pageSizeForPaperCode(c.code, 0, 0);
    ASSERT_TRUE(s.isValid()) << c.code;
    EXPECT_EQ(paperCodeOf(s), c.code);
    auto list = paperList({s}, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].widthTenths, c.w) << c.code;
    EXPECT_EQ(list[0].heightTenths, c.h) << c.code;
  }
  EXPECT_FALSE(pageSizeForPaperCode(9999, 0, 0).isValid());
  // Code 256 builds the page from the given centimetres, so 34 x 28 becomes 340 x 280 mm, and the
  // size maps back to 256.
  QPageSize custom = pageSizeForPaperCode(256, 34.0, 28.0);
  EXPECT_NEAR(custom.size(QPageSize::Millimeter).width(), 340.0, 0.01);
  EXPECT_NEAR(custom.size(QPageSize::Millimeter).height(), 280.0, 0.01);
  EXPECT_EQ(paperCodeOf(custom), 256);

  // The list keeps the order it is given and puts the custom entry last, so the fanfold's name is
  // at index 0.
  auto list = paperList({QPageSize(QPageSize::FanFoldUS), QPageSize(QPageSize::A4)}, true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, QStringLiteral("宽行打印纸(宽37.78厘米 x 高27.94厘米)"));
  EXPECT_EQ(list[2].code, 256);
}

TEST(PaperList, WithoutAPrinterPdfOutputOffersTheUsualSizes) {
  // The paper list depends on the installed printer, so the test only runs when no printer is
  // installed.
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
  QPrinter printer;
  PrinterPapers pp = printerPapers(printer);
  ASSERT_TRUE(pp.available);
  std::vector<int> codes;
  for (const auto& p : pp.papers) codes.push_back(p.code);
  EXPECT_NE(std::find(codes.begin(), codes.end(), 9), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 39), codes.end());
  EXPECT_EQ(codes.back(), 256);
}

TEST_F(PageSetupForm, ShowsPaperSizesAndMarginsCutToMillimetres) {
  // The form truncates millimetres instead of rounding them: 10.9 shows as 10 and 85.7 as 85.
  // Sizes are shown in centimetres without trailing zeros, so 2100 tenths of a millimetre shows as
  // 21.
  PagePrinterValues values{7.5, 10.9, 12.3, 5.0, 85.7};
  TPrintSetupForm form(values, nullptr, threePapers());
  ASSERT_EQ(form.prepare(), 1);
  EXPECT_EQ(form.PaperComboBox->count(), 3);
  EXPECT_EQ(form.PaperComboBox->itemText(1), QStringLiteral("宽行打印纸(宽37.78厘米 x 高27.94厘米)"));
  EXPECT_EQ(form.selectedPaper, 0);
  EXPECT_EQ(form.PanelWidth->text(), QStringLiteral("21厘米"));
  EXPECT_EQ(form.PanelHeight->text(), QStringLiteral("29.7厘米"));
  EXPECT_EQ(form.TopEdit->value(), 7);
  EXPECT_EQ(form.BottomEdit->value(), 10);
  EXPECT_EQ(form.LeftEdit->value(), 12);
  EXPECT_EQ(form.PZOOMEdit->value(), 85);
  EXPECT_TRUE(form.SimpleLabel->text().endsWith(QStringLiteral(" 当前打印设备 P1")));
  // The packing check stays hidden unless InputWindowOpen is set.
  EXPECT_FALSE(form.AutoPackCheck->isVisibleTo(&form));

  // Switching to landscape swaps the two size panels.
  QTest::mouseClick(form.landscapeItem, Qt::LeftButton);
  EXPECT_EQ(form.PanelWidth->text(), QStringLiteral("29.7厘米"));
  EXPECT_EQ(form.PanelHeight->text(), QStringLiteral("21厘米"));

  form.LeftEdit->setValue(12);
  form.TopEdit->setValue(7);
  // The spin box clamps 2000 to its maximum of 900, and OK writes 900 to both the values and
  // pageSetup.
  form.PZOOMEdit->setValue(2000);  // kept within its limit
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_EQ(form.okFlag, 1);
  EXPECT_EQ(pageSetup.orientation, 1);
  EXPECT_FLOAT_EQ(pageSetup.margins[2], 1.2f);
  EXPECT_FLOAT_EQ(pageSetup.margins[0], 0.7f);
  EXPECT_EQ(values.leftMm, 12);
  EXPECT_EQ(values.topMm, 7);
  EXPECT_EQ(values.zoom, 900);
  EXPECT_EQ(pageSetup.zoom, 900);
  EXPECT_EQ(pageSetup.paperCode, 9);
}

// A current code of 39 selects the fanfold at index 1, so the width panel shows 37.78 cm.
TEST_F(PageSetupForm, TheSelectedPaperIsThePrintersCurrentOne) {
  PagePrinterValues values;
  auto papers = threePapers();
  papers.currentCode = 39;
  TPrintSetupForm form(values, nullptr, papers);
  form.prepare();
  EXPECT_EQ(form.selectedPaper, 1);
  EXPECT_EQ(form.PanelWidth->text(), QStringLiteral("37.78厘米"));
}

TEST_F(PageSetupForm, CustomSizeAsksForTheSizeAndShowsIt) {
  PagePrinterValues values;
  TPrintSetupForm form(values, nullptr, threePapers());
  form.prepare();
  std::vector<std::pair<double, double>> asked;
  // The hook receives the current custom size, the reset default of 34 x 28. It writes 40.5 x 30
  // and returns 1 to accept.
  form.runPaperDialog = [&](double* w, double* h) {
    asked.emplace_back(*w, *h);
    *w = 40.5;
    *h = 30;
    return 1;
  };
  form.PaperComboBox->setCurrentIndex(2);
  form.PaperComboBoxClick();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(34.0, 28.0));
  // The custom size is stored in pageSetup as soon as it is accepted, before OK is pressed.
  EXPECT_EQ(pageSetup.customWidth, 40.5f);
  EXPECT_EQ(form.PanelWidth->text(), QStringLiteral("40.5厘米"));
  EXPECT_EQ(form.PanelHeight->text(), QStringLiteral("30厘米"));
  form.OKButtonClick();
  EXPECT_EQ(pageSetup.paperCode, 256);
}

// With a PDF-format printer, OK sets the printer's page to Windows id 39 and the orientation to
// landscape.
TEST_F(PageSetupForm, OkSetsThePrintersPaperAndOrientation) {
  PagePrinterValues values;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  TPrintSetupForm form(values, &printer, threePapers());
  form.prepare();
  form.PaperComboBox->setCurrentIndex(1);
  form.PaperComboBoxClick();
  form.landscapeItem->setChecked(true);
  form.OKButtonClick();
  EXPECT_EQ(printer.pageLayout().pageSize().windowsId(), 39);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(pageSetup.paperCode, 39);
}

// With no paper list, the combo box and the panels stay empty. OK then keeps the paperCode set
// beforehand but still stores the margins and the orientation.
TEST_F(PageSetupForm, WithoutAPrinterOnlyMarginsZoomAndOrientationAreStored) {
  PagePrinterValues values{10, 10, 10, 10, 100};
  PrinterPapers none;
  none.deviceName = "";
  TPrintSetupForm form(values, nullptr, none);
  form.prepare();
  EXPECT_EQ(form.PaperComboBox->count(), 0);
  EXPECT_TRUE(form.PanelWidth->text().isEmpty());
  pageSetup.paperCode = 11;
  form.RightEdit->setValue(15);
  form.landscapeItem->setChecked(true);
  form.OKButtonClick();
  EXPECT_EQ(pageSetup.paperCode, 11);
  EXPECT_FLOAT_EQ(pageSetup.margins[3], 1.5f);
  EXPECT_EQ(pageSetup.orientation, 1);
}

// Clicking the packing check writes pageSetup at once, so Cancel does not undo it.
TEST_F(PageSetupForm, PackingChoiceTakesEffectEvenWhenCancelled) {
  InputWindowOpen = 1;
  PagePrinterValues values;
  TPrintSetupForm form(values, nullptr, threePapers());
  form.prepare();
  EXPECT_TRUE(form.AutoPackCheck->isVisibleTo(&form));
  form.show();
  QTest::mouseClick(form.AutoPackCheck, Qt::LeftButton);
  EXPECT_EQ(pageSetup.autoPackColumns, 1);
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_EQ(form.okFlag, 0);
  EXPECT_EQ(pageSetup.autoPackColumns, 1);
}

// The width field drops letters: typing "2a1.b5" leaves "21.5". "21." parses as 21 and a lone "."
// as 0.
TEST(PaperDialog, AcceptsOnlyDigitsAndPoint) {
  TPaperDlg dlg(34, 28);
  dlg.show();
  EXPECT_EQ(dlg.PWidth->text(), QStringLiteral("34"));
  dlg.PWidth->clear();
  QTest::keyClicks(dlg.PWidth, "2a1.b5");
  EXPECT_EQ(dlg.PWidth->text(), QStringLiteral("21.5"));
  QTest::keyClick(dlg.PWidth, Qt::Key_Backspace);
  EXPECT_EQ(dlg.PWidth->text(), QStringLiteral("21."));
  dlg.PHeight->setText(QStringLiteral("."));  // not a number: 0
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.okFlag, 1);
  EXPECT_EQ(dlg.width, 21.0);
  EXPECT_EQ(dlg.height, 0.0);
}

// Return, Esc and Tab are the dialog's keys, not characters to sift out:
// Return from a size confirms it, Esc cancels, Tab moves to the other size.
TEST(PaperDialog, ReturnEscAndTabWorkFromTheSizes) {
  ui::installKeyboardConventions();
  TPaperDlg dlg(34, 28);
  dlg.show();
  dlg.activateWindow();
  // Key events only reach the dialog once its window is active, so the test waits for that before
  // sending keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  dlg.PWidth->setFocus();
  QTest::keyClick(dlg.PWidth, Qt::Key_Tab);
  EXPECT_TRUE(dlg.PHeight->hasFocus());
  dlg.PHeight->selectAll();
  QTest::keyClicks(dlg.PHeight, "29.7");
  QTest::keyClick(dlg.PHeight, Qt::Key_Return);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.okFlag, 1);
  EXPECT_EQ(dlg.height, 29.7);

  TPaperDlg cancelled(34, 28);
  cancelled.show();
  cancelled.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&cancelled));
  cancelled.PWidth->setFocus();
  QTest::keyClick(cancelled.PWidth, Qt::Key_Escape);
  EXPECT_FALSE(cancelled.isVisible());
  EXPECT_EQ(cancelled.okFlag, 0);
}

// Cancel leaves width at the constructor's 34 even though the field shows 50.
TEST(PaperDialog, CancelKeepsTheSize) {
  TPaperDlg dlg(34, 28);
  dlg.show();
  dlg.PWidth->setText(QStringLiteral("50"));
  QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.okFlag, 0);
  EXPECT_EQ(dlg.width, 34.0);
}

namespace {
// Clicks a button of the modal dialog that the next call opens.
void clickInModalSoon(const char* which) {
  // A zero-delay timer fires inside the modal dialog's event loop, so the click happens during the
  // blocking call that follows. A failed ASSERT here only leaves the lambda.
  QTimer::singleShot(0, [which] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    for (auto* b : modal->findChildren<QPushButton*>())
      if (b->text().contains(QString::fromUtf8(which))) b->click();
  });
}
}  // namespace

// OK with the fields untouched writes back 34 and 28, and Cancel leaves w at 10.
TEST(PaperDialog, ShownModallyWritesBackOnlyOnOk) {
  double w = 34, h = 28;
  clickInModalSoon("确定");
  EXPECT_EQ(showPaperDlg(&w, &h), 1);
  EXPECT_EQ(w, 34.0);
  EXPECT_EQ(h, 28.0);
  clickInModalSoon("取消");
  w = 10;
  EXPECT_EQ(showPaperDlg(&w, &h), 0);
  EXPECT_EQ(w, 10.0);
}

// Top margin 5 mm is stored as 0.5 cm, and the call returns the form's OK flag: 1 on OK, 0 on
// Cancel.
TEST_F(PageSetupForm, ShownModallyReturnsTheOkFlag) {
  PagePrinterValues values{5, 5, 5, 5, 100};
  clickInModalSoon("确定");
  EXPECT_EQ(showPrintSetupForm(values, nullptr), 1);
  EXPECT_FLOAT_EQ(pageSetup.margins[0], 0.5f);
  clickInModalSoon("取消");
  EXPECT_EQ(showPrintSetupForm(values, nullptr), 0);
}
