/*
 * Builds and drives the two unit-choice dialogs: a register grid above and the table's unit list
 * below, each bound to a file that UnitChoice opens in prepare. Every button handler follows the
 * same order: move the file to the grid's selected row with setRecNo, call the matching UnitChoice
 * step, then redraw the grids from the changed files. Until prepare has made the grids, every
 * handler returns at once because the grid pointers are still null. Whatever way the dialog
 * closes, closing runs the integrity test, and it copies the list to the period's other tables
 * when the checkbox is ticked. runChoice supplies the table and the period, shows the form, and
 * releases the table definition only after the form is gone.
 */
#include "app/units/unit_choice_form.h"

#include "app/units/other_report_form.h"
#include "app/units/status_texts.h"
#include "data/classify/ivar_construction.h"
#include "data/dialogs/filter_form.h"
#include "data/dialogs/locate_form.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/grid/m_code.h"
#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zemb {

namespace {

// Captions are UTF-8 literals, so they go through fromUtf8; the letter after "&" becomes the
// button's Alt shortcut.
QPushButton* button(const char* caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

TUnitChoiceForm::TUnitChoiceForm(UnitKind kind, int period, TCBGrid* tableGrid, QWidget* owner)
    : ClosePathDialog(owner), choice(kind, period), tableListGrid(tableGrid) {
  buildControls();
}

TUnitChoiceForm::~TUnitChoiceForm() {
  // The grids (and a filter dialog bound to one) go before the files.
  delete registerGrid;
  delete listGrid;
  registerGrid = listGrid = nullptr;
}

void TUnitChoiceForm::buildControls() {
  const bool base = choice.kind() == UnitKind::Base;
  setWindowTitle(base ? QStringLiteral("基层填报单位选择") : QStringLiteral("综合表填报单位选择"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  resize(760, 600);

  LMDGroupBox1 = new QGroupBox(base ? QStringLiteral("基层填报单位总表(Insert键选择)")
                                    : QStringLiteral("综合填报单位总表(Insert键选择)"),
                               this);
  LMDGroupBox1->setObjectName("LMDGroupBox1");
  // Each panel gets an empty layout with no margins, so that the grid prepare adds later fills it
  // from edge to edge.
  Panel1 = new QWidget(LMDGroupBox1);
  new QVBoxLayout(Panel1);
  Panel1->layout()->setContentsMargins(0, 0, 0, 0);
  transRecordButton = button("&T.选    中", "transRecordButton", LMDGroupBox1);
  transAllButton = button("&L.选择全部", "transAllButton", LMDGroupBox1);
  FilterButton = button("&F.过    滤", "FilterButton", LMDGroupBox1);
  locateButton = button("&S.定    位", "locateButton", LMDGroupBox1);
  auto* upperButtons = new QVBoxLayout;
  for (QPushButton* b : {transRecordButton, transAllButton, FilterButton, locateButton}) upperButtons->addWidget(b);
  upperButtons->addStretch();
  auto* upper = new QHBoxLayout(LMDGroupBox1);
  upper->addWidget(Panel1, 1);
  upper->addLayout(upperButtons);

  LMDGroupBox2 = new QGroupBox(QStringLiteral("本表填报单位"), this);
  LMDGroupBox2->setObjectName("LMDGroupBox2");
  Panel2 = new QWidget(LMDGroupBox2);
  new QVBoxLayout(Panel2);
  Panel2->layout()->setContentsMargins(0, 0, 0, 0);
  DelButton = button("&D.删    除", "DelButton", LMDGroupBox2);
  deleAllButton = button("&Z.全部删除", "deleAllButton", LMDGroupBox2);
  OtherButton = button("&G.来自他表", "OtherButton", LMDGroupBox2);
  auto* lowerButtons = new QVBoxLayout;
  for (QPushButton* b : {DelButton, deleAllButton, OtherButton}) lowerButtons->addWidget(b);
  lowerButtons->addStretch();
  auto* lower = new QHBoxLayout(LMDGroupBox2);
  lower->addWidget(Panel2, 1);
  lower->addLayout(lowerButtons);

  // The box is read only in closing(); ticking it has no effect until the dialog closes.
  QICheck = new QCheckBox(QStringLiteral("其他表同期的填报单位与此填报单位相同"), this);
  QICheck->setObjectName("QICheck");
  CLoseButton = button("&X.关闭", "CLoseButton", this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(QICheck);
  bottom->addStretch();
  bottom->addWidget(CLoseButton);

  auto* form = new QVBoxLayout(this);
  // The height is shared 3:2 between the register and the list.
  form->addWidget(LMDGroupBox1, 3);
  form->addWidget(LMDGroupBox2, 2);
  form->addLayout(bottom);

  connect(transRecordButton, &QPushButton::clicked, this, &TUnitChoiceForm::transRecordButtonClick);
  connect(transAllButton, &QPushButton::clicked, this, &TUnitChoiceForm::transAllButtonClick);
  connect(FilterButton, &QPushButton::clicked, this, &TUnitChoiceForm::FilterButtonClick);
  connect(locateButton, &QPushButton::clicked, this, &TUnitChoiceForm::locateButtonClick);
  connect(DelButton, &QPushButton::clicked, this, &TUnitChoiceForm::DelButtonClick);
  connect(deleAllButton, &QPushButton::clicked, this, &TUnitChoiceForm::deleAllButtonClick);
  connect(OtherButton, &QPushButton::clicked, this, &TUnitChoiceForm::OtherButtonClick);
  connect(CLoseButton, &QPushButton::clicked, this, &TUnitChoiceForm::CLoseButtonClick);
}

int TUnitChoiceForm::prepare(diskTab& def) {
  tableDef = &def;
  // When UnitChoice refuses, no grid is made, so the handlers stay inert and the caller does not
  // show the form.
  if (!choice.prepare(def)) return 0;
  const bool base = choice.kind() == UnitKind::Base;

  registerGrid = new TCBGrid(Panel1);
  registerGrid->setObjectName("registerGrid");
  Panel1->layout()->addWidget(registerGrid);
  registerGrid->SetDataFile(choice.registerFile);
  for (int c = 1; c <= registerGrid->columnCount(); ++c) registerGrid->Lock(c);
  registerGrid->SetFieldName(classVariables().itemNames(), 3);

  listGrid = new TCBGrid(Panel2);
  listGrid->setObjectName("listGrid");
  Panel2->layout()->addWidget(listGrid);
  listGrid->SetDataFile(choice.listFile);
  for (int c = 1; c <= listGrid->columnCount(); ++c) listGrid->Lock(c);
  // Base lists get code, name and status; comprehensive lists put HZ third. The loop stops at
  // whichever runs out first, the columns or the captions, so a column beyond the captions gets no
  // caption from this code.
  std::vector<const char*> captions = {"单位代码", "单位名称"};
  if (!base) captions.push_back("汇总标志");
  captions.push_back("状态");
  for (int c = 1; c <= listGrid->columnCount() && c <= static_cast<int>(captions.size()); ++c)
    listGrid->setHz(c, text::gbLiteral(captions[c - 1]));
  if (!base) listGrid->setEnum("HZ", aggregationCodes());
  listGrid->setEnum("STAT", statusCodes());
  // This runs after construction has finished, so the dynamic_cast sees a TCompForm; only that
  // form reacts to a double-click on the list.
  if (auto* comp = dynamic_cast<TCompForm*>(this))
    listGrid->On_DblClick = [comp](TCBGrid*) { comp->showAggregationMenu(); };
  registerGrid->Adjust();
  listGrid->Adjust();
  return 1;
}

void TUnitChoiceForm::refreshList(bool toLast) {
  if (!listGrid) return;
  // After additions the grid jumps to the bottom, where new units were appended; after deletions
  // it is adjusted in place.
  if (toLast)
    listGrid->AdjustBottom();
  else
    listGrid->Adjust();
}

void TUnitChoiceForm::transRecordButtonClick() {
  if (!registerGrid) return;
  // transferMarked falls back to the file's current record when nothing is marked, so the file
  // must first sit on the row the grid shows.
  registerGrid->setRecNo();
  choice.transferMarked();
  registerGrid->Adjust();
  refreshList(true);
}

void TUnitChoiceForm::transAllButtonClick() {
  if (!registerGrid) return;
  registerGrid->setRecNo();
  choice.transferAll();
  registerGrid->Adjust();
  refreshList(true);
}

void TUnitChoiceForm::DelButtonClick() {
  if (!listGrid) return;
  listGrid->setRecNo();
  // A deleted unit may have been the current record, so the grid goes back to the first one
  // whenever a unit was removed.
  if (choice.deleteUnit() > 0) listGrid->First();
  refreshList(false);
}

void TUnitChoiceForm::deleAllButtonClick() {
  if (!listGrid) return;
  if (choice.deleteAllUnits()) listGrid->First();
  refreshList(false);
}

void TUnitChoiceForm::FilterButtonClick() {
  if (registerGrid) showFilterForm(this, registerGrid, registerGrid, 0);
}

void TUnitChoiceForm::locateButtonClick() {
  if (registerGrid) locateRecord(*registerGrid, this);
}

int TUnitChoiceForm::takeFromOtherTable() {
  // Without a table-list grid the dialog gets no table list.
  Data4* tables = tableListGrid ? tableListGrid->dataFile : nullptr;
  const int taken = choice.kind() == UnitKind::Base ? runOtherReportBase(choice.listFile, tables, this)
                                                    : runOtherReportComp(choice.listFile, tables, this);
  // A zero return means nothing was added, so the after-step is skipped; the list is redrawn
  // either way.
  if (taken) {
    choice.afterOtherTable();
    if (listGrid) listGrid->First();
  }
  refreshList(false);
  return taken;
}

void TUnitChoiceForm::OtherButtonClick() { takeFromOtherTable(); }

void TUnitChoiceForm::CLoseButtonClick() { close(); }

// Every way out (关闭, Esc, the title bar's close): the integrity test,
// then the copy to the other tables of the period.
void TUnitChoiceForm::closing() {
  // The argument true makes UnitChoice ask before it repairs the list.
  choice.checkIntegrity(true);
  if (QICheck->isChecked() && tableListGrid && tableListGrid->dataFile) {
    choice.copyToSamePeriodTables(tableListGrid->dataFile);
    // The copy works on the table list, so the definition is read again from the table list's
    // current row.
    if (tableDef) tableDef->readTableRow();
  }
}

TCompForm::TCompForm(int period, TCBGrid* tableGrid, QWidget* owner)
    : TUnitChoiceForm(UnitKind::Comp, period, tableGrid, owner) {}

void TCompForm::showAggregationMenu() {
  // There is no menu on an empty list, nor anywhere off the HZ column.
  if (!listGrid || !choice.listFile || d4recCount(choice.listFile) == 0) return;
  colInfo* c = listGrid->GetStruct();
  if (!c || text::trim(c->fieldName) != "HZ") return;
  // Any earlier menu is removed before the new one is built; aggregationMenu is a QPointer, so it
  // is null once deleteLater has done its work.
  delete aggregationMenu;
  aggregationMenu = new QMenu(this);
  aggregationMenu->setFont(font());
  aggregationMenu->addAction(QStringLiteral("不参加汇总"), this, [this] { setAggregation(0); });
  aggregationMenu->addAction(QStringLiteral("参加汇总"), this, [this] { setAggregation(1); });
  for (QAction* a : aggregationMenu->actions()) a->setFont(font());
  // At the right edge of the current cell and the bottom of its row (the
  // grid gives that point on the screen).
  int x = 0, y = 0;
  listGrid->GetCurCellXY(x, y);
  aggregationMenu->popup(QPoint(x, y));
}

void TCompForm::setAggregation(int tag) {
  // The flag is written to the record under the grid's cursor, so the file is moved there first.
  // The menu is only scheduled for deletion because this call comes from one of its own actions.
  listGrid->setRecNo();
  choice.setAggregation(tag);
  listGrid->Adjust();
  if (aggregationMenu) aggregationMenu->deleteLater();
}

namespace {

template <typename Form>
void runChoice(TCBGrid* tableGrid, bool refuseWithoutBase) {
  diskTab* def = CurDiskTab;
  if (!tableGrid || !def) return;
  // The definition row follows the table selected in the grid.
  tableGrid->setRecNo();
  def->readTableRow();
  // Only the base-unit form refuses a table whose base kind is '0'.
  if (refuseWithoutBase && def->baseKind == '0') {
    ui::errorBeep();
    showInfo(QStringLiteral("此表无基层表!"));
    return;
  }
  // The period is chosen from the first letter of the table code; 0, which is also what an empty
  // code gives, means that nothing opens.
  const int period = def->code.empty() ? 0 : choosePeriod(def->code[0]);
  if (period == 0) return;
  {
    Form form(period, tableGrid, QApplication::activeWindow());
    if (form.prepare(*def)) form.exec();
  }
  def->releaseAll();
}

}  // namespace

void runBaseChoice(TCBGrid* tableGrid) { runChoice<TBaseChoiceForm>(tableGrid, true); }
void runCompChoice(TCBGrid* tableGrid) { runChoice<TCompForm>(tableGrid, false); }

}  // namespace zemb
