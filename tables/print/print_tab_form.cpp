/*
 * The print preview dialog: a toolbar (zoom list, page buttons, set-up, fit to paper, print,
 * close, centring boxes) over a scroll area holding a PageView that paints one recorded page of
 * Prn. On first show, prepare copies pageSetup's zoom and margins into pagePrinter, takeGeometry
 * turns paper, orientation and resolutions into pixel geometry, and makePages paginates into Prn.
 * Set-up, fit to paper and the centring boxes change those values and paginate again. Printing
 * asks the range dialog, records the chosen pages (or unit range) and hands them to
 * printRecordedPages, then puts the preview's pages back.
 */
#include "tables/print/print_tab_form.h"

#include "data/grid/cb_grid.h"
#include "data/kernel/input_knl.h"
#include "data/system/messages.h"
#include "platform/dbf/dbf.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/print/page_setup.h"
#include "tables/print/paper_list.h"
#include "tables/print/set_page_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Set by showPrintTabForm for the length of the dialog; the destructor clears it only when it
// still points at that form.
TPrintTabForm* PrintTabForm = nullptr;

// The page shown, as the paper it is printed on, scaled by the view's zoom.
class PageView : public QWidget {
 public:
  explicit PageView(TPrintTabForm& form) : form_(form) { setAutoFillBackground(false); }
  // Changed only through setViewZoom and the zoom list, never by pagination; the print zoom lives
  // in pagePrinter and pageSetup.
  double zoom = 100;  // percent of the printed size
  int page = 1;
  // Screen pixels per printer pixel.
  double scale() const {
    // Recorded pages are in printer pixels, so this converts them to screen pixels: zoom 100,
    // screen 96 dpi, printer 600 dpi gives 0.16. It is 0 while the printer resolution is unknown.
    return form_.printerDpi > 0 ? zoom * 0.01 * form_.screenDpi / form_.printerDpi : 0;
  }
  QSize paperSize() const {
    // Screen pixels per millimetre: 600 / 25.4 * 0.16 is about 3.78, so A4's 210 mm becomes 793
    // pixels wide at 100%.
    const double px = form_.printerDpi / 25.4 * scale();
    // At least one pixel each way, so a zero scale still leaves a widget with a size.
    return {std::max(1, static_cast<int>(form_.pageWmm * px)), std::max(1, static_cast<int>(form_.pageHmm * px))};
  }
  void relayout() {
    // The paper is drawn at (10, 10), so 20 pixels give a 10-pixel dark border on every side.
    resize(paperSize() + QSize(20, 20));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect paper(QPoint(10, 10), paperSize());
    p.fillRect(paper, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip keeps ops that run past the paper off the dark border; the scale lets paintPage
    // draw in printer pixels.
    p.setClipRect(paper);
    p.translate(paper.topLeft());
    p.scale(scale(), scale());
    form_.Prn.paintPage(p, page);
  }

 private:
  TPrintTabForm& form_;
};

namespace {

// A text-only tool button, with an optional tooltip, appended to the toolbar row.
QToolButton* toolButton(QWidget* parent, QHBoxLayout* bar, const char* text, const char* hint = nullptr) {
  auto* b = new QToolButton(parent);
  b->setText(QString::fromUtf8(text));
  if (hint) b->setToolTip(QString::fromUtf8(hint));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addWidget(b);
  return b;
}

}  // namespace

TPrintTabForm::TPrintTabForm(TCBETAB* t, diskTab* d, QWidget* owner) : QDialog(owner), TPrintTabPages(t, d) {
  setWindowTitle(QString::fromUtf8("模拟显示及打印"));
  resize(808, 580);
  auto* bar = new QHBoxLayout;
  ZoomList = new QComboBox(this);
  ZoomList->setToolTip(QString::fromUtf8("页面显示比例"));
  // The order matters: ZoomListClick maps indices 0 to 5 to fixed percents and 6, 7 and 8 to fit
  // width, height and whole page.
  for (const char* item : {"200%", "175%", "150%", "125%", "100%", "50%", "适应窗口宽", "适应窗口高", "适应整个窗口"})
    ZoomList->addItem(QString::fromUtf8(item));
  bar->addWidget(ZoomList);
  TopButton = toolButton(this, bar, "|<", "第一页");
  PrevButton = toolButton(this, bar, "<", "前一页");
  NextButton = toolButton(this, bar, ">", "下一页");
  BottomButton = toolButton(this, bar, ">|", "最后一页");
  Setup = toolButton(this, bar, "&S.设置");
  FitPaperButton = toolButton(this, bar, "&F.适应纸张");
  Print = toolButton(this, bar, "&O.打印");
  CLoseButton = toolButton(this, bar, "&C.关闭");
  CheckUD = new QCheckBox(QString::fromUtf8("上下居中"), this);
  CheckLR = new QCheckBox(QString::fromUtf8("左右居中"), this);
  bar->addWidget(CheckUD);
  bar->addWidget(CheckLR);
  bar->addStretch();
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  view_ = new PageView(*this);
  scroll_->setWidget(view_);
  StatusBar = new QStatusBar(this);
  pageNumberLabel = new QLabel(StatusBar);
  StatusBar->addWidget(pageNumberLabel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(bar);
  layout->addWidget(scroll_, 1);
  layout->addWidget(StatusBar);

  // Builds a temporary high-resolution printer (the default one, or PDF output when there is none)
  // carrying pageSetup's paper and orientation, and passes it with the margins and zoom to the
  // set-up form. Returns that form's result, 0 on cancel.
  runSetup = [this](PagePrinterValues& values) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    QPrinter printer(QPrinter::HighResolution);
    if (info.isNull())
      printer.setOutputFormat(QPrinter::PdfFormat);
    else
      printer.setPrinterName(info.printerName());
    // The printer holds the paper and orientation the preview uses.
    const QPageSize size = pageSizeForPaperCode(pageSetup.paperCode, pageSetup.customWidth, pageSetup.customHeight);
    if (size.isValid()) printer.setPageSize(size);
    printer.setPageOrientation(pageSetup.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    return showPrintSetupForm(values, &printer);
  };
  // The range dialog writes its answer into the global printRange; only its 1 or 0 comes back
  // here.
  runSetPage = [this](int pages, bool displayMode, int units) { return showSetPageForm(pages, displayMode, units, this); };

  connect(ZoomList, &QComboBox::activated, this, [this] { ZoomListClick(); });
  connect(TopButton, &QToolButton::clicked, this, [this] { TopButtonClick(); });
  connect(PrevButton, &QToolButton::clicked, this, [this] { PrevButtonClick(); });
  connect(NextButton, &QToolButton::clicked, this, [this] { NextButtonClick(); });
  connect(BottomButton, &QToolButton::clicked, this, [this] { BottomButtonClick(); });
  connect(Setup, &QToolButton::clicked, this, [this] { SetupClick(); });
  connect(FitPaperButton, &QToolButton::clicked, this, [this] { FitPaperButtonClick(); });
  connect(Print, &QToolButton::clicked, this, [this] { PrintClick(); });
  connect(CLoseButton, &QToolButton::clicked, this, [this] { CLoseButtonClick(); });
  connect(CheckUD, &QCheckBox::clicked, this, [this] { CheckUDClick(); });
  connect(CheckLR, &QCheckBox::clicked, this, [this] { CheckLRClick(); });
}

TPrintTabForm::~TPrintTabForm() {
  if (PrintTabForm == this) PrintTabForm = nullptr;
}

void TPrintTabForm::takeGeometry() {
  QPageSize size = pageSizeForPaperCode(pageSetup.paperCode, pageSetup.customWidth, pageSetup.customHeight);
  // A paper code with no known size falls back to A4.
  if (!size.isValid()) size = QPageSize(QPageSize::A4);
  // The paper as it is defined (the wide fanfold is wider than high),
  // turned for landscape.
  const QSizeF mm = size.size(QPageSize::Millimeter);
  // Orientation 1 is landscape: the defined paper's width and height are swapped, so pageWmm and
  // pageHmm always describe the page as printed.
  landscape = pageSetup.orientation == 1;
  pageWmm = landscape ? mm.height() : mm.width();
  pageHmm = landscape ? mm.width() : mm.height();
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  // 600 dpi is assumed when there is no default printer or it reports no resolution; the screen
  // falls back to 96.
  double dpi = 600;
  if (!info.isNull()) {
    QPrinter printer(info, QPrinter::HighResolution);
    if (printer.resolution() > 0) dpi = printer.resolution();
  }
  const double screen = logicalDpiX() > 0 ? logicalDpiX() : 96;
  setPageGeometry(pageWmm, pageHmm, pagePrinter.leftMm, pagePrinter.topMm, pagePrinter.rightMm, pagePrinter.bottomMm,
              dpi, screen, pagePrinter.zoom);
}

void TPrintTabForm::prepare() {
  pagePrinter.zoom = pageSetup.zoom;
  // Each stored margin is multiplied by ten to give the millimetres pagePrinter holds: a stored 2
  // becomes 20 mm.
  pagePrinter.topMm = pageSetup.margins[0] * 10.0;
  pagePrinter.bottomMm = pageSetup.margins[1] * 10.0;
  pagePrinter.leftMm = pageSetup.margins[2] * 10.0;
  pagePrinter.rightMm = pageSetup.margins[3] * 10.0;
  // Geometry must come before makePages, which paginates with printScale, printWidth and
  // printHeight.
  takeGeometry();
  // Centring code: 1 up-down, 2 left-right, 3 both, 0 neither.
  const int centring = pageSetup.centring;
  CheckUD->setChecked(centring == 1 || centring == 3);
  CheckLR->setChecked(centring == 2 || centring == 3);
  makePages();
  // Index 8 is "fit whole window", matching the zoomToPage that follows.
  ZoomList->setCurrentIndex(8);
  refresh();
  zoomToPage();
}

void TPrintTabForm::refresh() {
  // Keeps the shown page inside 1..pageCount; with no pages it stays 1 while the label shows 0.
  shown_ = std::clamp(shown_, 1, std::max(1, Prn.pageCount()));
  view_->page = shown_;
  view_->relayout();
  showPageNumber();
}

void TPrintTabForm::showPageNumber() {
  // "0 of 0" when pagination produced no pages.
  pageNumberLabel->setText(QStringLiteral("%1 of %2").arg(Prn.pageCount() ? shown_ : 0).arg(Prn.pageCount()));
}

int TPrintTabForm::pageShown() const { return Prn.pageCount() ? shown_ : 0; }

void TPrintTabForm::showPage(int n) {
  shown_ = n;
  refresh();
}

double TPrintTabForm::viewZoom() const { return view_->zoom; }

void TPrintTabForm::setViewZoom(double percent) {
  // A zero or negative percent keeps the old zoom but still lays the view out again.
  if (percent > 0) view_->zoom = percent;
  view_->relayout();
}

void TPrintTabForm::zoomToWidth() {
  const double paperScreen = pageWmm / 25.4 * screenDpi;
  // 24 pixels cover the view's 20-pixel border plus slack: a viewport 818 wide and A4 at 96 dpi
  // (793.7 px) give (818 - 24) * 100 / 793.7, about 100%.
  if (paperScreen > 0) setViewZoom((scroll_->viewport()->width() - 24) * 100.0 / paperScreen);
}

void TPrintTabForm::zoomToHeight() {
  const double paperScreen = pageHmm / 25.4 * screenDpi;
  if (paperScreen > 0) setViewZoom((scroll_->viewport()->height() - 24) * 100.0 / paperScreen);
}

void TPrintTabForm::zoomToPage() {
  const double w = pageWmm / 25.4 * screenDpi, h = pageHmm / 25.4 * screenDpi;
  if (w <= 0 || h <= 0) return;
  // The smaller of the width and height fits, so the whole page stays visible.
  setViewZoom(std::min((scroll_->viewport()->width() - 24) * 100.0 / w,
                       (scroll_->viewport()->height() - 24) * 100.0 / h));
}

void TPrintTabForm::ZoomListClick() {
  static const double percents[] = {200, 175, 150, 125, 100, 50};
  const int i = ZoomList->currentIndex();
  if (i >= 0 && i < 6)
    setViewZoom(percents[i]);
  else if (i == 6)
    zoomToWidth();
  else if (i == 7)
    zoomToHeight();
  else if (i == 8)
    zoomToPage();
}

// Returns with nothing changed when the seam is missing or the form is cancelled.
void TPrintTabForm::SetupClick() {
  const std::int32_t packBefore = pageSetup.autoPackColumns;
  if (!runSetup || runSetup(pagePrinter) == 0) return;
  // Only the zoom is copied back here; takeGeometry then reads paper, orientation and margins from
  // pageSetup and pagePrinter.
  pageSetup.zoom = pagePrinter.zoom;
  takeGeometry();
  // Turning column packing on packs the layout's columns, turning it off restores their widths; an
  // unchanged setting touches neither.
  if (tab && packBefore == 0 && pageSetup.autoPackColumns == 1) tab->GetPackColWidths();
  if (tab && packBefore == 1 && pageSetup.autoPackColumns == 0) tab->RestoreColWidths();
  makePages();
  ZoomList->setCurrentIndex(8);
  refresh();
  zoomToPage();
}

void TPrintTabForm::FitPaperButtonClick() {
  if (!tab || screenDpi <= 0) return;
  unsigned L = 0, T = 0, R = 0, B = 0;
  tab->getStart(L, T, R, B);
  // Layout extent is in screen pixels; this ratio converts it to printer pixels at 100% print
  // zoom.
  const double ratio = printerDpi / screenDpi;
  const double w = (static_cast<double>(R) - L) * ratio, h = (static_cast<double>(B) - T) * ratio;
  // An empty table or paper gives nothing to fit.
  if (w <= 0 || h <= 0 || printWidth <= 0 || printHeight <= 0) return;
  // Zoom that fits each way, the smaller wins: usable width 4500 px against a table of 5000 px
  // gives 90, height giving 120, so 90 is used.
  const double zoomW = printWidth * 100 / w, zoomH = printHeight * 100 / h;
  const double zoom = zoomH < zoomW ? zoomH : zoomW;
  pageSetup.zoom = zoom;
  pagePrinter.zoom = zoom;
  // printScale is set directly rather than through takeGeometry, since paper and margins are
  // unchanged.
  printZoom = zoom;
  printScale = ratio * zoom * 0.01;
  makePages();
  refresh();
}

void TPrintTabForm::centringChanged() {
  const bool ud = CheckUD->isChecked(), lr = CheckLR->isChecked();
  // Same codes prepare reads: both 3, left-right 2, up-down 1.
  pageSetup.centring = ud && lr ? 3 : lr ? 2 : ud ? 1 : 0;
  makePages();
  refresh();
}

void TPrintTabForm::CheckUDClick() { centringChanged(); }
void TPrintTabForm::CheckLRClick() { centringChanged(); }

void TPrintTabForm::TopButtonClick() {
  if (shown_ != 1) showPage(1);
  // The label is rewritten even when the page does not change.
  showPageNumber();
}
void TPrintTabForm::PrevButtonClick() {
  if (shown_ >= 2) showPage(shown_ - 1);
  showPageNumber();
}
void TPrintTabForm::NextButtonClick() {
  if (shown_ < Prn.pageCount()) showPage(shown_ + 1);
  showPageNumber();
}
void TPrintTabForm::BottomButtonClick() {
  if (shown_ != Prn.pageCount() && Prn.pageCount() > 0) showPage(Prn.pageCount());
  showPageNumber();
}

void TPrintTabForm::PrintClick() {
  // Nothing to print when there are no pages or the last pagination failed.
  if (Prn.pageCount() < 1 || paginationFailed == 1) return;
  TCBGrid* grid = tab ? tab->embeddedGrid() : nullptr;
  INPUTKnl* k = grid ? grid->knl : nullptr;
  // Units counted from the kernel's unit list; 0 when the layout has no embedded grid or kernel.
  const int units = k && k->unitList ? static_cast<int>(d4recCount(k->unitList)) : 0;
  // "当前分页" in the range dialog is the page the operator is looking at,
  // not whichever page was drawn last (a pagination or an earlier print).
  currentPage = shown_ >= 1 ? shown_ : 1;
  if (!runSetPage || runSetPage(tabInfo.pageCount, tab && tab->displayMode, units) == 0) return;
  // renderRange records into Prn, so the preview's pages are kept here and put back afterwards.
  const TPagePrinter preview = Prn;
  bool ok = false;
  QString told;
  if (printRange.multiUnit == 1) {
    if (renderRange(printRange.fromPage, printRange.toPage, printRange.fromUnit, printRange.toUnit) > 0)
      ok = printRecordedPages(Prn, printerDpi, pdfPath, &told, pageWmm, pageHmm, landscape);
  } else {
    // Pages outside 1..pageCount are dropped; a range left empty yields no pages, and
    // printRecordedPages then reports failure.
    const int from = std::max(printRange.fromPage, 1), to = std::min(printRange.toPage, Prn.pageCount());
    TPagePrinter chosen;
    for (int n = from; n <= to; ++n) {
      // The first chosen page opens the document, each later one starts a new page, and its
      // recorded canvas is copied in.
      if (n == from)
        chosen.beginDoc();
      else
        chosen.newPage();
      chosen.canvas() = Prn.page(n);
    }
    ok = printRecordedPages(chosen, printerDpi, pdfPath, &told, pageWmm, pageHmm, landscape);
  }
  Prn = preview;  // the preview keeps showing the pages of the current unit
  refresh();
  if (!ok) {
    ui::errorBeep();
    showInfo(QString::fromUtf8("打印失败!"));
  } else if (!told.isEmpty() && pdfPath.isEmpty()) {
    showInfo(QString::fromUtf8("没有可用的打印机, 打印结果已存入文件: ") + told);
  }
}

void TPrintTabForm::CLoseButtonClick() { close(); }

void TPrintTabForm::FormShow() {
  // Prepares only on the first show, so hiding and showing again keeps pagination and view.
  if (prepared_) return;
  prepared_ = true;
  prepare();
}

void TPrintTabForm::FormClose() {
  // closeEvent and done both call this; the flag makes the width restore happen once.
  if (closed_) return;
  closed_ = true;
  // Packed columns are changed on the live layout, so their widths are restored when the preview
  // goes.
  if (tab && pageSetup.autoPackColumns == 1) tab->RestoreColWidths();
}

void TPrintTabForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TPrintTabForm::closeEvent(QCloseEvent* e) {
  FormClose();
  QDialog::closeEvent(e);
}

void TPrintTabForm::done(int r) {
  FormClose();
  QDialog::done(r);
}

int showPrintTabForm(TCBETAB* tab, diskTab* def, QWidget* owner) {
  TPrintTabForm form(tab, def, owner);
  PrintTabForm = &form;
  // The form lives on this stack frame; exec runs it modally and PrintTabForm is cleared before it
  // is destroyed.
  form.setWindowState(Qt::WindowMaximized);
  const int result = form.exec();
  PrintTabForm = nullptr;
  return result;
}
