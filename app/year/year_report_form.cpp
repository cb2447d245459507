/*
 * The yearly report mode shows the working year's table list in a grid. Its view button opens a
 * modal settings dialog where the operator picks a data source and the periods to fold. On OK, the
 * chosen periods are folded through makeTotalNianBao for the table definition that CurDiskTab
 * points at, and the definition is released. The dialog then closes and, if the fold succeeded,
 * opens the yearly window of that source for period 0. runYearReport opens the list with prepare
 * and then runs the application's event loop.
 */
#include "app/year/year_report_form.h"

#include "data/kernel/input_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "app/browse/comp_input.h"
#include "app/browse/view_windows.h"
#include "app/input/input_window.h"
#include "app/year/year_fold.h"
#include "app/zemb_form.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/grid/fit_columns.h"
#include "platform/ui/font_faces.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <optional>

namespace zemb {

namespace {

void centre(QWidget* w) {
  // A widget that has no screen keeps its position.
  if (const QScreen* s = w->screen()) w->move(s->availableGeometry().center() - w->rect().center());
}

}  // namespace

TYearReportForm::TYearReportForm(QWidget* parent) : QWidget(parent) {
  // Stays null until prepare opens the list; openTableListGrid then points it at this form's
  // definition.
  CurDiskTab = nullptr;
  setWindowTitle(QStringLiteral("浏览年报数据"));
  setObjectName("YearReportForm");
  resize(560, 400);
  centre(this);
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  LMDGroupBox1 = new QGroupBox(QStringLiteral("报表集合"), this);
  Panel = new QWidget(LMDGroupBox1);
  Panel->setObjectName("Panel");
  auto* panelLayout = new QVBoxLayout(Panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  ViewButton = new QPushButton(QStringLiteral("&V. 浏览年报"), LMDGroupBox1);
  ViewButton->setObjectName("ViewButton");
  CloseButton = new QPushButton(QStringLiteral("&X. 关闭"), this);
  CloseButton->setObjectName("CloseButton");
  connect(ViewButton, &QPushButton::clicked, this, &TYearReportForm::ViewButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  auto* group = new QVBoxLayout(LMDGroupBox1);
  group->addWidget(Panel, 1);
  auto* viewRow = new QHBoxLayout;
  viewRow->addStretch();
  viewRow->addWidget(ViewButton);
  group->addLayout(viewRow);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(CloseButton);
  auto* form = new QVBoxLayout(this);
  form->addWidget(LMDGroupBox1, 1);
  form->addLayout(bottom);
}

// closeTableListGrid clears CurDiskTab only while it still points at this form's definition.
TYearReportForm::~TYearReportForm() { closeTableListGrid(code4, tableList, tableDef, tableGrid); }

bool TYearReportForm::prepare() {
  if (!openWorkingYear() || !openTableListGrid(code4, Panel, tableList, tableDef, tableGrid)) return false;
  // Locks every field but the last: with six fields, columns 1 to 5.
  for (int column = 1; column < d4numFields(tableList); ++column) tableGrid->Lock(column);
  // As wide as the main window makes itself for the same list.
  fitWindowToGridColumns(*this, *tableGrid);
  return true;
}

void TYearReportForm::ViewButtonClick() {
  // If prepare failed or the list is empty, the click does nothing.
  if (!tableList || d4recCount(tableList) <= 0) return;
  // The dialog's constructor reads the table row through CurDiskTab, so this runs before the
  // dialog is built.
  tableGrid->setRecNo();
  runYearReportSet(this);
}

TYearReportSetForm::TYearReportSetForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("伪年报设置"));
  setObjectName("YearReportSetForm");
  setModal(true);
  RadioDS = new QGroupBox(QStringLiteral("数据来源"), this);
  RadioDS->setObjectName("RadioDS");
  auto* dsLayout = new QGridLayout(RadioDS);
  for (std::size_t k = 0; k < yearSources().size(); ++k) {
    auto* b = new QRadioButton(QString::fromUtf8(yearSources()[k].caption), RadioDS);
    dsLayout->addWidget(b, 0, static_cast<int>(k));
    sources.push_back(b);
  }
  // The comprehensive source starts selected, matching what source() returns when no button is
  // checked.
  sources[1]->setChecked(true);
  QICheck = new QGroupBox(QStringLiteral("参加汇总的期别"), this);
  QICheck->setObjectName("QICheck");
  // No pointer to this layout is kept; fillPeriods finds it through QICheck->layout() and casts
  // it, so it must stay a QGridLayout.
  new QGridLayout(QICheck);
  OKButton = new QPushButton(QStringLiteral("&O.确定"), this);
  OKButton->setObjectName("OKButton");
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);
  CancelButton->setObjectName("CancelButton");
  connect(OKButton, &QPushButton::clicked, this, &TYearReportSetForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* form = new QVBoxLayout(this);
  form->addWidget(RadioDS);
  form->addWidget(QICheck, 1);
  form->addLayout(buttons);
  fillPeriods();
}

void TYearReportSetForm::fillPeriods() {
  // Runs only from the constructor, so the list is empty here; without a table definition no
  // period boxes appear.
  for (QCheckBox* c : periods) delete c;
  periods.clear();
  diskTab* def = CurDiskTab;
  if (!def) return;
  def->readTableRow();
  // The first character of the table code selects the period names; an empty code counts as 'A'.
  const char frequency = def->code.empty() ? 'A' : def->code[0];
  const std::vector<const char*>& names = periodNamesFor(frequency);
  auto* grid = static_cast<QGridLayout*>(QICheck->layout());
  // Only the first 12 names get boxes; with twelve months, box k = 4 goes to row 1, column 1.
  const int count = static_cast<int>(std::min<std::size_t>(names.size(), 12));
  // Three columns, filled row by row: four quarters take all three.
  for (int k = 0; k < count; ++k) {
    auto* c = new QCheckBox(QString::fromUtf8(names[static_cast<std::size_t>(k)]), QICheck);
    c->setChecked(true);
    grid->addWidget(c, k / 3, k % 3);
    periods.push_back(c);
  }
}

void TYearReportSetForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  centre(this);
}

int TYearReportSetForm::source() const {
  for (std::size_t k = 0; k < sources.size(); ++k)
    if (sources[k]->isChecked()) return static_cast<int>(k);
  return 1;
}

std::vector<int> TYearReportSetForm::chosenPeriods() const {
  std::vector<int> out;
  for (std::size_t k = 0; k < periods.size(); ++k)
    if (periods[k]->isChecked()) out.push_back(static_cast<int>(k) + 1);
  return out;
}

int TYearReportSetForm::makeYearReport() {
  const std::vector<int> chosen = chosenPeriods();
  diskTab* def = CurDiskTab;
  // With no checked period or no table, it returns 0 without building a fold and without a
  // message.
  if (chosen.empty() || !def) return 0;
  makeTotalNianBao fold(*def, chosen);
  const int done = fold.fold(yearSources()[static_cast<std::size_t>(source())]);
  // The definition is released before the fold object is destroyed on return.
  def->releaseAll();
  return done;
}

void TYearReportSetForm::OKButtonClick() {
  // The source is read first, so the window that opens matches the source that was folded.
  const int from = source();
  const int done = makeYearReport();
  // The dialog closes even when the fold fails, because the fold has already told the operator
  // why.
  accept();
  if (!done) return;
  switch (from) {
    case 0: runYearBaseInput(); break;
    case 1: runYearCompInput(); break;
    default: runYearTotalView(0, std::nullopt); break;
  }
}

void runYearReportSet(QWidget* owner) {
  // exec blocks until the dialog is accepted or rejected; the form lives on the stack.
  TYearReportSetForm form(owner);
  form.exec();
}

void runYearReport() {
  TYearReportForm form;
  // If the working year or the list cannot be opened, the window is never shown.
  if (!form.prepare()) return;
  form.show();
  QApplication::exec();
}

}  // namespace zemb
