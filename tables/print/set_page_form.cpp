/*
 * The print range dialog: a page box with current, all and range choices and from/to spin boxes,
 * and a unit box that stays hidden until the More button (enabled only for a data-entry face)
 * shows it. showSetPageForm resets the global printRange, runs the dialog modally and returns
 * okFlag. MoreButtonClick sets printRange.multiUnit, and OKButtonClick reads the unit choices only
 * when that is set, so the unit range reaches the preview only after More was pressed.
 */
#include "tables/print/set_page_form.h"

#include "data/system/process_values.h"
#include "tables/print/pagination.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

PrintRange printRange;

namespace {

// Button ids 0, 1, 2, so checkedId() + 1 gives the 1/2/3 choice codes; the third choice, the
// range, is checked at start.
QButtonGroup* radioGroup(QGroupBox* box, QVBoxLayout* into, const char* a, const char* b, const char* c) {
  auto* group = new QButtonGroup(box);
  int id = 0;
  for (const char* t : {a, b, c}) {
    auto* r = new QRadioButton(QString::fromUtf8(t), box);
    group->addButton(r, id++);
    into->addWidget(r);
  }
  group->button(2)->setChecked(true);
  return group;
}

QSpinBox* spin(QWidget* parent) {
  auto* s = new QSpinBox(parent);
  // Range 1..1 until showPages or MoreButtonClick widens it to the real counts.
  s->setRange(1, 1);
  s->setValue(1);
  return s;
}

void addRange(QVBoxLayout* into, QWidget* parent, QSpinBox* from, QSpinBox* to) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QString::fromUtf8("从"), parent));
  row->addWidget(from);
  row->addWidget(new QLabel(QString::fromUtf8("到"), parent));
  row->addWidget(to);
  into->addLayout(row);
}

}  // namespace

TSetPageForm::TSetPageForm(int pageCount, bool displayMode, int unitCount, QWidget* owner)
    : QDialog(owner), pageCount_(std::max(pageCount, 1)), displayMode_(displayMode), unitCount_(std::max(unitCount, 1)) {
  setWindowTitle(QString::fromUtf8("打印报表"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  LMDGroupBox1 = new QGroupBox(QString::fromUtf8("单页表设置"), this);
  auto* pageBox = new QVBoxLayout(LMDGroupBox1);
  PageRadio = radioGroup(LMDGroupBox1, pageBox, "当前分页", "全部分页", "指定范围");
  From = spin(LMDGroupBox1);
  To = spin(LMDGroupBox1);
  addRange(pageBox, LMDGroupBox1, From, To);
  PageLabel = new QLabel(LMDGroupBox1);
  pageBox->addWidget(PageLabel);

  MoreGroupBox = new QGroupBox(QString::fromUtf8("要打印的单位"), this);
  auto* unitBox = new QVBoxLayout(MoreGroupBox);
  UnitRadio = radioGroup(MoreGroupBox, unitBox, "当前单位", "全部单位", "指定范围");
  UnitFrom = spin(MoreGroupBox);
  UnitTo = spin(MoreGroupBox);
  addRange(unitBox, MoreGroupBox, UnitFrom, UnitTo);
  TLabel = new QLabel(MoreGroupBox);
  unitBox->addWidget(TLabel);
  MoreGroupBox->hide();

  MoreButton = new QPushButton(QString::fromUtf8("&M.多单位打印 >>"), this);
  OKButton = new QPushButton(QString::fromUtf8("&O.确定"), this);
  CancelButton = new QPushButton(QString::fromUtf8("&C.取消"), this);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(LMDGroupBox1);
  boxes->addWidget(MoreGroupBox);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(MoreButton);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  layout->addLayout(buttons);

  showPages();
  okFlag = 0;
  // A single border: the operator cannot drag it to another size (nor
  // maximise it); the unit box widens it.
  setFixedWidth(320);
  // Height fixed to the current content; MoreButtonClick recomputes it after showing the unit box.
  setFixedHeight(sizeHint().height());
  MoreButton->setEnabled(displayMode_);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(MoreButton, &QPushButton::clicked, this, [this] { MoreButtonClick(); });
}

void TSetPageForm::showPages() {
  PageLabel->setText(QString::fromUtf8("共计 %1 张分页").arg(pageCount_));
  From->setRange(1, pageCount_);
  To->setRange(1, pageCount_);
  // From stays at 1 and To goes to the last page, so the range starts out covering every page.
  To->setValue(pageCount_);
}

void TSetPageForm::OKButtonClick() {
  printRange.fromPage = From->value();
  printRange.toPage = To->value();
  printRange.pageChoice = PageRadio->checkedId() + 1;
  // Choice 1 replaces both ends with currentPage, the page the preview shows; choices 2 and 3 pass
  // the spin values as they stand.
  if (printRange.pageChoice == 1) printRange.fromPage = printRange.toPage = currentPage;
  if (printRange.multiUnit == 1) {
    printRange.unitChoice = UnitRadio->checkedId() + 1;
    printRange.fromUnit = UnitFrom->value();
    printRange.toUnit = UnitTo->value();
    // Choosing the current unit clears multiUnit and the unit range, so the preview prints the
    // current unit's pages only.
    if (printRange.unitChoice == 1) printRange.multiUnit = printRange.fromUnit = printRange.toUnit = 0;
  }
  okFlag = 1;
  accept();
}

void TSetPageForm::CancelButtonClick() {
  okFlag = 0;
  reject();
}

void TSetPageForm::MoreButtonClick() {
  if (!displayMode_) return;
  printRange.multiUnit = 1;
  // Widens the fixed width for the second box; the button disables itself, so this runs once per
  // dialog.
  setFixedWidth(630);
  MoreGroupBox->show();
  setFixedHeight(sizeHint().height());
  MoreButton->setEnabled(false);
  showPages();
  UnitFrom->setRange(1, unitCount_);
  UnitTo->setRange(1, unitCount_);
  UnitTo->setValue(unitCount_);
  TLabel->setText(QString::fromUtf8("共计 %1 个单位").arg(unitCount_));
}

int showSetPageForm(int pageCount, bool displayMode, int unitCount, QWidget* owner) {
  // Reset first so a multiUnit left by an earlier run does not carry over.
  printRange = PrintRange{};
  TSetPageForm form(pageCount, displayMode, unitCount, owner);
  form.exec();
  return form.okFlag;
}
