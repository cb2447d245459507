/*
 * Wraps OtherReportCopy in a dialog. The left box shows the work table list with year and period
 * combos. The right box shows the chosen table's unit list, with a show button and a choice
 * between all units and the marked ones. prepare must run before exec, because the combos and
 * grids are filled only after the copy object has created its work files. Every year, period or
 * table change ends in an OtherReportCopy call followed by a grid Adjust, and OK appends the units
 * to the caller's list. The run functions build the form on the stack, so the work files are
 * closed when they return.
 */
#include "app/units/other_report_form.h"

#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "tables/definition/disk_tab.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zemb {

TOtherReportForm::TOtherReportForm(UnitKind kind, Data4* callerList, Data4* mainTableList, QWidget* owner)
    : QDialog(owner), copy(kind, callerList, mainTableList) {
  buildControls();
}

// copy is a member and is destroyed after this body, while the QDialog base deletes its child
// widgets only after that; without these deletes the grids would outlive the open files.
TOtherReportForm::~TOtherReportForm() {
  // The grids go before the files they show.
  delete tableGrid;
  delete unitGrid;
  tableGrid = unitGrid = nullptr;
}

void TOtherReportForm::buildControls() {
  setWindowTitle(QStringLiteral("填报单位来自他表"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  resize(720, 460);

  LMDGroupBox1 = new QGroupBox(QStringLiteral("请选择报表"), this);
  // Panel1 and Panel2 get empty layouts here; prepare adds the grids to them once the work files
  // exist.
  Panel1 = new QWidget(LMDGroupBox1);
  new QVBoxLayout(Panel1);
  Panel1->layout()->setContentsMargins(0, 0, 0, 0);
  LMDSimpleLabel1 = new QLabel(QStringLiteral("选择年份"), LMDGroupBox1);
  LMDSimpleLabel2 = new QLabel(QStringLiteral("选择期别"), LMDGroupBox1);
  yearChoice = new QComboBox(LMDGroupBox1);
  timeChoice = new QComboBox(LMDGroupBox1);
  auto* choices = new QHBoxLayout;
  choices->addWidget(LMDSimpleLabel1);
  choices->addWidget(yearChoice, 1);
  choices->addSpacing(16);
  choices->addWidget(LMDSimpleLabel2);
  choices->addWidget(timeChoice, 1);
  auto* left = new QVBoxLayout(LMDGroupBox1);
  left->addWidget(Panel1, 1);
  left->addLayout(choices);

  LMDGroupBox2 = new QGroupBox(QStringLiteral("当前表填报单位"), this);
  Panel2 = new QWidget(LMDGroupBox2);
  new QVBoxLayout(Panel2);
  Panel2->layout()->setContentsMargins(0, 0, 0, 0);
  dispUnit = new QPushButton(QStringLiteral("&V.显示单位"), LMDGroupBox2);
  choiceAllUnits = new QRadioButton(QStringLiteral("全部单位"), LMDGroupBox2);
  choiceSomeUnits = new QRadioButton(QStringLiteral("部分单位"), LMDGroupBox2);
  // All units is the default, so OK copies every listed unit unless the operator picks the marked
  // ones.
  choiceAllUnits->setChecked(true);
  auto* unitRow = new QHBoxLayout;
  unitRow->addWidget(dispUnit);
  unitRow->addStretch();
  unitRow->addWidget(choiceAllUnits);
  unitRow->addWidget(choiceSomeUnits);
  auto* right = new QVBoxLayout(LMDGroupBox2);
  right->addWidget(Panel2, 1);
  right->addLayout(unitRow);

  OKButton = new QPushButton(QStringLiteral("&O.确定"), this);
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(LMDGroupBox1, 1);
  boxes->addWidget(LMDGroupBox2, 1);
  auto* form = new QVBoxLayout(this);
  form->addLayout(boxes, 1);
  form->addLayout(buttons);

  // activated fires only on the operator's choice, not on setCurrentIndex, so filling the combos
  // in prepare and fillPeriods loads nothing by itself.
  connect(yearChoice, &QComboBox::activated, this, &TOtherReportForm::yearChoiceChange);
  connect(timeChoice, &QComboBox::activated, this, &TOtherReportForm::timeChoiceChange);
  connect(dispUnit, &QPushButton::clicked, this, &TOtherReportForm::dispUnitClick);
  connect(OKButton, &QPushButton::clicked, this, &TOtherReportForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TOtherReportForm::CancelButtonClick);
}

void TOtherReportForm::fillPeriods() {
  timeChoice->clear();
  // The period names depend on the current table's frequency letter, and the selection restarts at
  // the first name.
  for (const char* name : listedPeriodNamesFor(copy.frequency())) timeChoice->addItem(QString::fromUtf8(name));
  timeChoice->setCurrentIndex(0);
}

int TOtherReportForm::prepare() {
  if (!copy.prepare()) return 0;
  // The year bytes are decoded for display; loadYear accepts only text that isYear passes.
  for (const std::string& y : copy.years) yearChoice->addItem(text::decode(y));
  yearChoice->setCurrentIndex(0);

  tableGrid = new TCBGrid(Panel1);
  Panel1->layout()->addWidget(tableGrid);
  tableGrid->SetDataFile(copy.tables);
  for (int c = 1; c <= tableGrid->columnCount(); ++c) tableGrid->Lock(c);
  // Each record move in the table grid goes through tableMoved, which refills the periods only
  // when the table code changes.
  tableGrid->OnRecordMove = [this] { tableMoved(); };
  fillPeriods();

  unitGrid = new TCBGrid(Panel2);
  Panel2->layout()->addWidget(unitGrid);
  unitGrid->SetDataFile(copy.units);
  for (int c = 1; c <= unitGrid->columnCount(); ++c) unitGrid->Lock(c);
  // Comp unit lists have four fields, so column 3 shows the aggregation flag and column 4 the
  // status. Base lists have three fields, so column 3 shows the status and the fourth caption goes
  // unused.
  const char* captions[] = {"单位代码", "单位名称", copy.units && d4numFields(copy.units) == 4 ? "汇总" : "状态", "状态"};
  for (int c = 1; c <= unitGrid->columnCount() && c <= 4; ++c)
    unitGrid->setHz(c, *text::encode(QString::fromUtf8(captions[c - 1])));
  return 1;
}

void TOtherReportForm::yearChoiceChange() {
  // On failure the work list is already empty, so the grid is only adjusted to show that; the unit
  // list keeps what it held.
  if (!copy.loadYear(yearChoice->currentText().toStdString())) {
    tableGrid->Adjust();
    return;
  }
  tableGrid->Adjust();
  // After loadYear the new year's first table is current, so its units for the chosen period are
  // shown before the grid moves to its first row.
  dispUnitClick();
  tableGrid->First();
}

void TOtherReportForm::timeChoiceChange() { dispUnitClick(); }

void TOtherReportForm::dispUnitClick() {
  // setRecNo on the table grid runs before the copy reads the current table row.
  tableGrid->setRecNo();
  // An empty period combo gives -1, which is taken as index 0, that is period 1.
  copy.showUnits(timeChoice->currentIndex() < 0 ? 0 : timeChoice->currentIndex());
  unitGrid->Adjust();
}

void TOtherReportForm::tableMoved() {
  tableGrid->setRecNo();
  if (copy.tableMoved()) {
    fillPeriods();
    // Only a new table empties the unit list, so only then are the periods refilled and the unit
    // grid redrawn.
    unitGrid->Adjust();
  }
}

void TOtherReportForm::OKButtonClick() {
  // result becomes 1 even when nothing was added, for example when every chosen unit is already
  // listed.
  copy.copyUnits(choiceAllUnits->isChecked());
  result = 1;
  accept();
}

void TOtherReportForm::CancelButtonClick() {
  result = 0;
  reject();
}

namespace {

int runOtherReport(UnitKind kind, Data4* callerList, Data4* mainTableList, QWidget* owner) {
  TOtherReportForm form(kind, callerList, mainTableList, owner);
  // Both prepare variants run the same prepare, because the kind was fixed in the constructor.
  // When prepare fails the dialog is not shown and result stays 0.
  const int ok = kind == UnitKind::Base ? form.prepareBase() : form.prepareComp();
  if (ok) form.exec();
  return form.result;
}

}  // namespace

int runOtherReportBase(Data4* callerList, Data4* mainTableList, QWidget* owner) {
  return runOtherReport(UnitKind::Base, callerList, mainTableList, owner);
}

int runOtherReportComp(Data4* callerList, Data4* mainTableList, QWidget* owner) {
  return runOtherReport(UnitKind::Comp, callerList, mainTableList, owner);
}

}  // namespace zemb
