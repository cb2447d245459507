/*
 * Runs the page set-up dialog, which edits the global pageSetup and the caller's
 * PagePrinterValues. showPrintSetupForm gathers the printer's papers, makes the page set-up's
 * paper current, builds the form and calls prepare. prepare fills the paper combo box together
 * with the parallel arrays paperSizes, paperCodes and paperNames, and loads orientation, margins
 * and zoom. While the form is open, choosing the custom paper runs runPaperDialog, and changing
 * paper or orientation refreshes the width and height shown. OK writes paper and orientation to
 * the printer and every value to pageSetup and pagePrinter. Cancel only sets okFlag to 0, so a
 * custom size or auto-pack choice already written to pageSetup stays.
 */
#include "tables/print/print_setup_form.h"

#include "tables/layout/layout_model.h"
#include "tables/print/page_setup.h"
#include "tables/print/paper_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* marginEdit(QWidget* parent, const char* name) {
  auto* e = new QSpinBox(parent);
  e->setObjectName(QString::fromLatin1(name));
  // Whole millimetres from 0 to 999; QSpinBox clamps a stored value outside this range.
  e->setRange(0, 999);
  e->setSuffix(QStringLiteral("毫米"));
  return e;
}

// For example 21 gives "21厘米" and 29.7 gives "29.7厘米".
QString centimetres(double v) { return QString::number(v, 'g', 15) + QStringLiteral("厘米"); }

}  // namespace

TPrintSetupForm::TPrintSetupForm(PagePrinterValues& pagePrinter, QPrinter* printer, PrinterPapers papers,
                                 QWidget* parent)
    : QDialog(parent), runPaperDialog(showPaperDlg), pagePrinter_(pagePrinter), printer_(printer),
      papers_(std::move(papers)) {
  setWindowTitle(QStringLiteral("页面设置"));

  Orientation = new QGroupBox(this);
  portraitItem = new QRadioButton(QStringLiteral("纵向打印"), Orientation);
  landscapeItem = new QRadioButton(QStringLiteral("转向打印"), Orientation);
  orientationGroup = new QButtonGroup(this);
  // The ids 0 and 1 match pageSetup.orientation and orientationItem, where 1 means landscape.
  orientationGroup->addButton(portraitItem, 0);
  orientationGroup->addButton(landscapeItem, 1);
  auto* orientationBox = new QVBoxLayout(Orientation);
  orientationBox->addWidget(portraitItem);
  orientationBox->addWidget(landscapeItem);

  TopEdit = marginEdit(this, "TopEdit");
  BottomEdit = marginEdit(this, "BottomEdit");
  LeftEdit = marginEdit(this, "LeftEdit");
  RightEdit = marginEdit(this, "RightEdit");
  PaperComboBox = new QComboBox(this);
  PanelWidth = new QLabel(this);
  PanelHeight = new QLabel(this);
  PZOOMEdit = new QSpinBox(this);
  PZOOMEdit->setRange(1, 900);
  PZOOMEdit->setSuffix(QStringLiteral(" %"));
  AutoPackCheck = new QCheckBox(QStringLiteral("自动压缩列"), this);
  // Stays hidden until prepare, which shows it only while InputWindowOpen is nonzero.
  AutoPackCheck->setVisible(false);
  SimpleLabel = new QLabel(this);
  OKButton = new QPushButton(QStringLiteral("&O.确定"), this);
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);

  auto* grid = new QGridLayout;
  int row = 0;
  auto addRow = [&](const QString& label, QWidget* w) {
    auto* l = new QLabel(label, this);
    l->setBuddy(w);
    grid->addWidget(l, row, 0);
    grid->addWidget(w, row++, 1);
  };
  addRow(QStringLiteral("上边距"), TopEdit);
  addRow(QStringLiteral("下边距"), BottomEdit);
  addRow(QStringLiteral("左边距"), LeftEdit);
  addRow(QStringLiteral("右边距"), RightEdit);
  addRow(QStringLiteral("&R.纸张大小"), PaperComboBox);
  addRow(QStringLiteral("纸张宽度"), PanelWidth);
  addRow(QStringLiteral("纸张高度"), PanelHeight);
  addRow(QStringLiteral("打印缩放比例"), PZOOMEdit);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AutoPackCheck);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* root = new QVBoxLayout(this);
  root->addWidget(SimpleLabel);
  root->addWidget(Orientation);
  root->addLayout(grid);
  root->addLayout(buttons);

  connect(OKButton, &QPushButton::clicked, this, &TPrintSetupForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TPrintSetupForm::CancelButtonClick);
  connect(orientationGroup, &QButtonGroup::idClicked, this, [this](int) { OrientationClick(); });
  connect(AutoPackCheck, &QCheckBox::clicked, this, &TPrintSetupForm::AutoPackCheckClick);
  // activated fires on a user's choice and not on the setCurrentIndex call in prepare, so filling
  // the form does not open the custom size dialog.
  connect(PaperComboBox, &QComboBox::activated, this, [this](int) { PaperComboBoxClick(); });
}

int TPrintSetupForm::orientationItem() const { return landscapeItem->isChecked() ? 1 : 0; }

int TPrintSetupForm::prepare() {
  AutoPackCheck->setVisible(InputWindowOpen != 0);
  (pageSetup.orientation == 1 ? landscapeItem : portraitItem)->setChecked(true);
  if (papers_.available) {
    paperCount = static_cast<int>(papers_.papers.size());
    for (const PaperInfo& p : papers_.papers) {
      paperSizes.emplace_back(p.widthTenths, p.heightTenths);
      paperCodes.push_back(p.code);
      paperNames.push_back(p.code == paperWideFanfold ? wideFanfoldName() : p.name);
      PaperComboBox->addItem(paperNames.back());
    }
    // Falls back to the first paper when none has the current code. With no papers, -1 leaves the
    // combo box empty and makes showPaperSize return at once.
    selectedPaper = paperCount > 0 ? 0 : -1;
    for (int i = 0; i < paperCount; ++i)
      if (paperCodes[static_cast<std::size_t>(i)] == papers_.currentCode) selectedPaper = i;
    PaperComboBox->setCurrentIndex(selectedPaper);
    if (selectedPaper >= 0) papers_.currentCode = paperCodes[static_cast<std::size_t>(selectedPaper)];
    showPaperSize();
  }
  // prepare adds to the label text and the combo box rather than replacing them, so it runs once
  // per form.
  SimpleLabel->setText(SimpleLabel->text() + QStringLiteral(" 当前打印设备 ") + papers_.deviceName);
  // Whole millimetres and percent: the fraction is cut off.
  TopEdit->setValue(static_cast<int>(pagePrinter_.topMm));
  BottomEdit->setValue(static_cast<int>(pagePrinter_.bottomMm));
  LeftEdit->setValue(static_cast<int>(pagePrinter_.leftMm));
  RightEdit->setValue(static_cast<int>(pagePrinter_.rightMm));
  PZOOMEdit->setValue(static_cast<int>(pagePrinter_.zoom));
  AutoPackCheck->setChecked(pageSetup.autoPackColumns != 0);
  return 1;
}

void TPrintSetupForm::showPaperSize() {
  if (selectedPaper < 0 || selectedPaper >= paperCount) return;
  const auto i = static_cast<std::size_t>(selectedPaper);
  std::int32_t w = paperSizes[i].first;
  std::int32_t h = paperSizes[i].second;
  if (paperCodes[i] == paperCustom) {
    // Custom sizes are kept in centimetres. Times 100 puts them in the list's unit of tenths of a
    // millimetre (hundredths of a centimetre): 21 cm gives 2100, which shows as 21厘米.
    w = static_cast<std::int32_t>(pageSetup.customWidth * 100);
    h = static_cast<std::int32_t>(pageSetup.customHeight * 100);
  }
  // Sizes are kept in portrait. Landscape swaps them so the labels show the page as printed, and
  // A4 then reads 29.7 by 21 cm.
  if (orientationItem() == 1) std::swap(w, h);
  PanelWidth->setText(centimetres(w * 0.01));
  PanelHeight->setText(centimetres(h * 0.01));
}

void TPrintSetupForm::OrientationClick() { showPaperSize(); }

// Written at once, before OK or Cancel.
void TPrintSetupForm::AutoPackCheckClick() { pageSetup.autoPackColumns = AutoPackCheck->isChecked() ? 1 : 0; }

void TPrintSetupForm::PaperComboBoxClick() {
  selectedPaper = PaperComboBox->currentIndex();
  if (selectedPaper < 0 || selectedPaper >= paperCount) return;
  if (paperCodes[static_cast<std::size_t>(selectedPaper)] == paperCustom) {
    double w = pageSetup.customWidth;
    double h = pageSetup.customHeight;
    // A cancelled paper dialog keeps the old custom size. Choosing the custom entry again reopens
    // the dialog, since activated also fires when the same item is picked.
    if (runPaperDialog && runPaperDialog(&w, &h)) {
      pageSetup.customWidth = static_cast<float>(w);
      pageSetup.customHeight = static_cast<float>(h);
    }
  }
  showPaperSize();
}

void TPrintSetupForm::OKButtonClick() {
  const int item = orientationItem();
  // Without a valid selection, the stored paper code and the printer's page size are left as they
  // were.
  const bool paperChosen = papers_.available && selectedPaper >= 0 && selectedPaper < paperCount;
  if (printer_ && papers_.available) {
    if (paperChosen) {
      const std::int32_t code = paperCodes[static_cast<std::size_t>(selectedPaper)];
      QPageSize size = pageSizeForPaperCode(code, pageSetup.customWidth, pageSetup.customHeight);
      // A code Qt does not know gives an invalid size, which leaves the printer's page size
      // unchanged.
      if (size.isValid()) printer_->setPageSize(size);
    }
    // The printer gets the orientation only when papers are available, while pageSetup gets it in
    // every case.
    printer_->setPageOrientation(item == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  pageSetup.orientation = item;
  pagePrinter_.topMm = TopEdit->value();
  pagePrinter_.bottomMm = BottomEdit->value();
  pagePrinter_.leftMm = LeftEdit->value();
  pagePrinter_.rightMm = RightEdit->value();
  pagePrinter_.zoom = PZOOMEdit->value();
  // The zoom is written to both pagePrinter and pageSetup.
  pageSetup.zoom = PZOOMEdit->value();
  // The spin boxes hold millimetres and pageSetup.margins holds centimetres, in the order top,
  // bottom, left, right: 15 mm becomes 1.5.
  pageSetup.margins[0] = static_cast<float>(TopEdit->value() * 0.1);
  pageSetup.margins[1] = static_cast<float>(BottomEdit->value() * 0.1);
  pageSetup.margins[2] = static_cast<float>(LeftEdit->value() * 0.1);
  pageSetup.margins[3] = static_cast<float>(RightEdit->value() * 0.1);
  if (paperChosen) pageSetup.paperCode = paperCodes[static_cast<std::size_t>(selectedPaper)];
  okFlag = 1;
  accept();
}

void TPrintSetupForm::CancelButtonClick() {
  okFlag = 0;
  reject();
}

int showPrintSetupForm(PagePrinterValues& pagePrinter, QPrinter* printer) {
  PrinterPapers papers;
  if (printer) {
    // Without a printer, papers stays unavailable: the combo box stays empty and OK changes no
    // paper.
    papers = printerPapers(*printer);
    // The form starts on the paper the preview lays its pages out on and
    // prints on: the page set-up's.
    startOnPaper(papers, pageSetup.paperCode, pageSetup.customWidth, pageSetup.customHeight);
  }
  // The active window becomes the parent, so the form is centred over it.
  TPrintSetupForm form(pagePrinter, printer, std::move(papers), QApplication::activeWindow());
  // prepare returns 1, so the form is shown. The result is okFlag, which OK sets to 1 and Cancel
  // sets to 0.
  if (form.prepare()) form.exec();
  return form.okFlag;
}
