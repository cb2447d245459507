#pragma once
// The print preview "模拟显示及打印": the current layout paginated into
// printer pages at the page set-up's print zoom, shown scaled; zoom list,
// page buttons, page set-up, fit to paper, centring, and printing a page
// range for the current reporting unit or a range of units.
#include "tables/print/print_setup_form.h"
#include "tables/print/tab_pages.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QStatusBar;
class QToolButton;
class PageView;

class TPrintTabForm : public QDialog, public TPrintTabPages {
  Q_OBJECT
 public:
  TPrintTabForm(TCBETAB* tab, diskTab* def, QWidget* owner = nullptr);
  ~TPrintTabForm() override;

  QComboBox* ZoomList;
  QToolButton* TopButton;
  QToolButton* PrevButton;
  QToolButton* NextButton;
  QToolButton* BottomButton;
  QToolButton* Setup;
  QToolButton* FitPaperButton;
  QToolButton* Print;
  QToolButton* CLoseButton;
  QCheckBox* CheckUD;
  QCheckBox* CheckLR;
  QStatusBar* StatusBar;
  QLabel* pageNumberLabel;

  // The page printer's margins (millimetres) and print zoom, as the page
  // set-up form edits them.
  PagePrinterValues pagePrinter;
  double pageWmm = 0, pageHmm = 0;  // paper, as oriented
  bool landscape = false;

  // Seams for tests: the page set-up form, the print range dialog, and a
  // PDF file to print to in place of the printer.
  std::function<int(PagePrinterValues&)> runSetup;
  std::function<int(int pageCount, bool displayMode, int unitCount)> runSetPage;
  QString pdfPath;

  void prepare();
  void showPageNumber();
  int pageShown() const;
  void showPage(int n);
  // The view's zoom in percent of the printed size.
  double viewZoom() const;
  void setViewZoom(double percent);
  void zoomToWidth();
  void zoomToHeight();
  void zoomToPage();

  void ZoomListClick();
  void SetupClick();
  void FitPaperButtonClick();
  void CheckUDClick();
  void CheckLRClick();
  void TopButtonClick();
  void PrevButtonClick();
  void NextButtonClick();
  void BottomButtonClick();
  void PrintClick();
  void CLoseButtonClick();
  void FormShow();
  void FormClose();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void done(int r) override;

 private:
  // The common step: paper and margins of the set-up, the resolutions,
  // printScale and the usable area.
  void takeGeometry();
  void centringChanged();
  void refresh();
  QScrollArea* scroll_;
  PageView* view_;
  int shown_ = 1;
  bool prepared_ = false;
  bool closed_ = false;
};

// The preview currently open, null while none.
extern TPrintTabForm* PrintTabForm;

// Runs the preview over a layout and its definition; the dialog's result.
int showPrintTabForm(TCBETAB* tab, diskTab* def, QWidget* owner = nullptr);
