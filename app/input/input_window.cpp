#include "app/input/input_window.h"

#include "tables/print/print_tab_form.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/check_view/not_equ_view.h"
#include "app/input/complete_form.h"
#include "app/input/formula_run.h"
#include "app/input/input_settings.h"
#include "app/input/kernel_open.h"
#include "app/input/other_input_form.h"
#include "app/input/unit_status.h"
#include "data/dialogs/no_meaning_cells.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/quiet_open.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/leave_step.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/definition/table_column_formats.h"
#include "tables/period_files/period_file_sets.h"
#include "tables/transfer/turn_form.h"
#include "platform/text/path_text.h"
#include "platform/ui/confirming_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zemb {

namespace {

QPushButton* button(QWidget* parent, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setFixedSize(89, 22);
  // Enter belongs to the grid and the unit box: it never presses a button.
  b->setAutoDefault(false);
  return b;
}

QToolButton* arrow(QWidget* parent, Qt::ArrowType type, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setArrowType(type);
  b->setToolTip(QString::fromUtf8(hint));
  b->setFixedSize(24, 22);
  return b;
}

void freeViewer() {
  if (ViewNotEQUForm) delete ViewNotEQUForm.data();
}

// What a check that found nothing unbalanced tells: success only for the
// units it judged; units passed over as never entered are named, and a
// check that judged none says so instead of success.
QString checkOutcomeText(const CheckResult& r, int options) {
  if (r.unitsSkipped == 0) return QStringLiteral("表内校核成功!");
  if (r.unitsChecked == 0)
    return (options & equCurrentUnit) ? QStringLiteral("当前单位未录入数据,没有校核!")
                                      : QStringLiteral("没有校核任何单位:要校核的单位都未录入数据!");
  return QStringLiteral("表内校核成功!\n另有%1个单位未录入数据,没有校核!").arg(r.unitsSkipped);
}

}  // namespace

TInputWindow::TInputWindow(QWidget* owner) : ClosePathDialog(owner) {
  setWindowTitle(QStringLiteral("数据录入"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* tools = new QWidget(this);
  tools->setFixedHeight(60);
  auto* toolRows = new QVBoxLayout(tools);
  toolRows->setContentsMargins(4, 3, 4, 3);
  toolRows->setSpacing(4);
  auto* first = new QHBoxLayout;
  ComputeButton = button(tools, "&C.公式计算");
  EQUButton = button(tools, "&K.表内校核");
  DataOutButton = button(tools, "&D.转入转出");
  SetupButton = button(tools, "&S.基本设置");
  PrintButton = button(tools, "&P.报表打印");
  CloseButton = button(tools, "&X.关 闭");
  for (QPushButton* b : {ComputeButton, EQUButton, DataOutButton, SetupButton, PrintButton, CloseButton})
    first->addWidget(b);
  first->addStretch();
  auto* second = new QHBoxLayout;
  second->addWidget(new QLabel(QStringLiteral("单位名称:"), tools));
  unitInput = new QLineEdit(tools);
  unitInput->setFixedWidth(220);
  second->addWidget(unitInput);
  UnitButton = button(tools, "&B.完成情况");
  second->addWidget(UnitButton);
  TopButton = arrow(tools, Qt::UpArrow, "第一个单位");
  PrevButton = arrow(tools, Qt::LeftArrow, "前一个单位");
  NextButton = arrow(tools, Qt::RightArrow, "下一个单位");
  BottomButtn = arrow(tools, Qt::DownArrow, "最后一个单位");
  for (QToolButton* b : {TopButton, PrevButton, NextButton, BottomButtn}) second->addWidget(b);
  second->addStretch();
  toolRows->addLayout(first);
  toolRows->addLayout(second);
  outer->addWidget(tools);
  Panel = new QWidget(this);
  auto* panelLayout = new QVBoxLayout(Panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel, 1);

  watchUnitBox();

  connect(ComputeButton, &QPushButton::clicked, this, &TInputWindow::ComputeButtonClick);
  connect(EQUButton, &QPushButton::clicked, this, &TInputWindow::EQUButtonClick);
  connect(DataOutButton, &QPushButton::clicked, this, &TInputWindow::DataOutButtonClick);
  connect(SetupButton, &QPushButton::clicked, this, &TInputWindow::SetupButtonClick);
  connect(UnitButton, &QPushButton::clicked, this, &TInputWindow::UnitButtonClick);
  connect(PrintButton, &QPushButton::clicked, this, &TInputWindow::PrintButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &TInputWindow::CloseButtonClick);
  connect(TopButton, &QToolButton::clicked, this, &TInputWindow::TopButtonClick);
  connect(PrevButton, &QToolButton::clicked, this, &TInputWindow::PrevButtonClick);
  connect(NextButton, &QToolButton::clicked, this, &TInputWindow::NextButtonClick);
  connect(BottomButtn, &QToolButton::clicked, this, &TInputWindow::BottomButtnClick);
  resize(1000, 700);
  // The window opens with the close button focused; Esc presses it.
  CloseButton->setFocus();
  setCloseButton(CloseButton);
  BaseTableMode = 1;
  InputWindowOpen = 1;
}

TInputWindow::~TInputWindow() {
  unwatchUnitBox();
  freeViewer();
  setCurrentNoMeaningCells(nullptr);
  // The grid (owned by the layout control) lets go of the kernel's files
  // when it goes: the control goes before the kernel.
  delete tab;
  tab = nullptr;
  grid = nullptr;
  CurCBETAB = nullptr;
  if (curKnl == knl.get()) curKnl = nullptr;
  knl.reset();
  InputWindowOpen = 0;
}

std::string TInputWindow::unitField(int j) const {
  if (!knl || !knl->unitList || d4numFields(knl->unitList) < j) return {};
  return text::trim(d4fieldJ(knl->unitList, j)->str());
}

int TInputWindow::prepareBase(diskTab& d) {
  def = &d;
  CurDiskTab = def;
  installTableColumnFormats();
  BaseTableMode = 1;
  const auto paths = periodPathsOf(dataDir(), def->code, period);
  if (!paths) return 0;
  knl = std::make_unique<INPUTKnl>();
  curKnl = knl.get();
  const int rows = def->baseKind == '1' ? 1 : def->rowCount;
  const std::string other = def->itemCount > 0 && os::fileExists(paths->sdata1) ? paths->sdata1 : std::string();
  if (!openKernel(*knl, {other, paths->sdata, paths->ssele}, "SA01", rows, QStringLiteral("基层列表库文件不存在!")))
    return 0;
  unitInput->setText(text::decode(unitField(2)));

  const std::string layout = def->tableFilePath(".TAB");
  if (layout.empty() || !os::fileExists(layout)) {
    ui::errorBeep();
    showInfo(QStringLiteral("报表结构文件不存在!"));
    return 0;
  }
  tab = new TCBETAB(Panel, true);
  tab->onItemClick = [] { runOtherInput(); };
  Panel->layout()->addWidget(tab);
  CurCBETAB = tab;
  if (def->loadTAB() != 1) {
    ui::errorBeep();
    showInfo(QStringLiteral("读取报表结构失败!"));
    return 0;
  }
  tab->resize(Panel->size());
  tab->GetRect();
  grid = new TCBGrid();
  grid->lsRaised = false;
  grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
  grid->SetKnl(knl.get());
  grid->updateStat = 1;
  // A value stored by a way that moves nothing (the wheel with nothing to
  // scroll, F4, a save that keeps the cell) is committed at once, as one
  // stored by a move is.
  grid->OnCellStored = [this] { return savingUnit_ || saveUnitRows(*knl, [] { return 1; }); };
  const bool embedded = def->baseKind == '1' ? tab->autoMakeBaseTable(grid) : tab->autoMakeCompTable(grid);
  if (!embedded) {
    delete grid;
    grid = nullptr;
  }
  setCurrentNoMeaningCells(&tab->fixTextTable());
  tab->show();
  tab->draw();
  return 1;
}

bool TInputWindow::saveUnit() {
  if (!knl || !offers.typing) return true;
  // The cell being typed in is left as any move leaves it.
  const bool outer = savingUnit_;
  savingUnit_ = true;
  const bool saved = saveUnitRows(*knl, [this] { return grid ? (grid->leaveCellAllowed() ? 1 : -1) : 0; });
  savingUnit_ = outer;
  return saved;
}

void TInputWindow::showUnit() {
  unitInput->setText(text::decode(unitField(unitInput->hasFocus() ? 1 : 2)));
  if (grid) {
    grid->locateWithMaster();
    knl->seekOther();
    grid->repaintAll();
  }
  if (tab) tab->update();
}

void TInputWindow::moveUnit(int step) {
  if (!saveUnit()) return;
  const int rc = grid ? grid->masterSkip(step) : knl->skipUnit(step);
  if (rc != 0) {
    ui::errorBeep();
    return;
  }
  showUnit();
}

void TInputWindow::firstUnit() {
  if (!saveUnit()) return;
  if (grid) grid->masterTop();
  else knl->top();
  showUnit();
}

void TInputWindow::lastUnit() {
  if (!saveUnit()) return;
  if (grid) grid->masterBottom();
  else knl->bottom();
  showUnit();
}

void TInputWindow::moveBy(int how) {
  operations.run([&] {
    if (!knl) return;
    // A value that cannot be written keeps the unit: nothing moves (the
    // grid has told why).
    if (grid && !grid->leaveCellAllowed()) return;
    // With the automatic check on, an unbalanced unit keeps the window (its
    // failures are in the check viewer).
    if (autoCheckUnit && checkTable(1) == 0) return;
    if (how == -2) firstUnit();
    else if (how == 2) lastUnit();
    else moveUnit(how);
  });
}

void TInputWindow::compute() { computeAsking(false); }

void TInputWindow::computeAsking(bool noLeavesValues) {
  if (!knl || !def) return;
  if (!saveUnit()) return;
  def->readCalcFormulas();
  if (def->calcCount == 0) return;
  curKnl = knl.get();
  const bool all = askConfirm(QStringLiteral("计算所有填报单位的数据吗?"), QStringLiteral("是"), QStringLiteral("否")) != 0;
  if (!all && noLeavesValues) return;
  const ComputeResult r = computeFormulas(*knl, *def, all);
  if (r.written && !r.failures.empty()) {
    QString names;
    for (const std::string& f : r.failures) names += QStringLiteral("\n") + text::decode(f);
    ui::errorBeep();
    showInfo(QStringLiteral("以下公式不能计算:") + names);
  }
  showUnit();
}

int TInputWindow::checkTable(int silent) {
  if (!knl || !def) return 1;
  const int options = silent ? equCurrentUnit : runEQUSet();
  if (options < 0) return 1;
  if (!saveUnit()) return 1;
  def->readCheckFormulas();
  freeViewer();
  const CheckResult r = checkFormulas(*knl, *def, options);
  if (!r.written) return silent ? 0 : 1;  // told already; a silent check keeps the unit
  if (!r.rows.empty()) {
    const std::string path = makeYearPath("TEMP\\EQU.DBF");
    if (!writeCheckResults(path, r.rows) || !showNotEQU(path, this)) {
      ui::errorBeep();
      showInfo(QStringLiteral("校核结果不能写入%1!").arg(text::pathText(path)));
    }
  } else if (!silent) {
    ui::errorBeep();
    showInfo(checkOutcomeText(r, options));
  }
  return r.lastFailed ? 0 : 1;
}

void TInputWindow::ComputeButtonClick() {
  operations.run([&] {
    freeViewer();
    compute();
  });
}

void TInputWindow::EQUButtonClick() {
  operations.run([&] {
    freeViewer();
    checkTable(0);
  });
}

void TInputWindow::DataOutButtonClick() {
  operations.run([&] {
    freeViewer();
    if (!saveUnit()) return;
    showTurnForm();
    showUnit();
  });
}

// The grid's Enter direction and row lines go through the settings dialog
// and come back when it was closed with OK.
void TInputWindow::SetupButtonClick() {
  operations.run([&] {
    freeViewer();
    bool enterRight = !grid || grid->enterKey == 39;
    bool rowLines = !grid || grid->showRowLines != 0;
    const bool before[2] = {enterRight, rowLines};
    runInputSet(enterRight, rowLines);
    if (grid && (before[0] != enterRight || before[1] != rowLines)) {
      grid->enterKey = enterRight ? 39 : 40;
      grid->showRowLines = rowLines ? 1 : 0;
      const TGridOptions lines = rowLines ? grid->Options() | goHorzLine : grid->Options() & ~goHorzLine;
      grid->SetOptions(lines);
      grid->repaintAll();
    }
    if (tab) tab->update();
  });
}

// The completion status; the unit the operator leaves selected there is
// shown on return.
void TInputWindow::UnitButtonClick() {
  operations.run([&] {
    freeViewer();
    if (!knl || !saveUnit()) return;
    showCompletion();
  });
}

void TInputWindow::showCompletion() {
  freeViewer();
  runComplete(windowTitle(), *knl);
  showUnit();
}

// The preview prints the unit shown (or a range of units) from the kernel,
// so the unit is saved first; the check results window closes.
void TInputWindow::PrintButtonClick() {
  operations.run([&] {
    freeViewer();
    if (!saveUnit()) return;
    showPrintTabForm(tab, def, this);
    showUnit();
  });
}

// A value the grid refuses keeps the window open (the grid has told why).
void TInputWindow::CloseButtonClick() {
  operations.run([&] {
    if (saveUnit()) accept();
  });
}

// The title bar's close saves the unit shown as the close button does; a
// value the grid refuses keeps the window open.
bool TInputWindow::canClose() {
  bool saved = false;
  operations.run([&] { saved = saveUnit(); });
  return saved;
}

void TInputWindow::done(int result) {
  if (isVisible()) {
    // The cell or the unit box being typed in is left first; one that
    // refuses keeps the window open.
    if (!ui::leaveFocusedField(this, ui::LeaveFor::Close)) return;
    if (grid) grid->save();
    afterInput();
  }
  QDialog::done(result);
}

int TInputWindow::prepare() { return CurDiskTab ? prepareBase(*CurDiskTab) : 0; }

void TInputWindow::execWithCondition(std::string_view condition) {
  const std::string shown = text::trim(condition);
  if (!shown.empty() && tab) {
    tab->insertCondi(shown);
    tab->draw();
  }
  execFitted();
}

void TInputWindow::execFitted() {
  applyOffers();
  QRect form;
  if (tab) {
    auto add = [&](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
      if (r > l && b > t) form |= QRect(QPoint(l, t), QPoint(r, b));
    };
    add(tab->tableRect.left, tab->tableRect.top, tab->tableRect.right, tab->tableRect.bottom);
    for (const auto& box : tab->textBoxes) add(box->left, box->top, box->right, box->bottom);
    for (const auto& box : tab->itemBoxes) add(box->left, box->top, box->right, box->bottom);
  }
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // The form from the layout's origin with the same margin right and below
  // as it has left; the toolbar above it.
  constexpr int margin = 40, toolbar = 60;
  const QSize fitted(std::max(form.right() + std::max(margin, form.left()), 640),
                     std::max(toolbar + form.bottom() + margin, 400));
  const QSize frame = frameGeometry().size() - geometry().size();
  if (form.isEmpty() || fitted.width() + frame.width() > screen.width() ||
      fitted.height() + frame.height() > screen.height()) {
    setWindowState(Qt::WindowMaximized);
  } else {
    resize(fitted);
    move(screen.center() - QPoint(fitted.width() / 2, fitted.height() / 2));
  }
  exec();
}

TEQUSetForm::TEQUSetForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("表内校核"));
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("校核选项"), this);
  auto* g = new QVBoxLayout(group);
  const char* texts[3] = {"从第一个单位-->最后单位", "从当前单位-->最后单位", "只校核当前单位"};
  for (int i = 0; i < 3; ++i) {
    options[i] = new QRadioButton(QString::fromUtf8(texts[i]), group);
    g->addWidget(options[i]);
  }
  options[1]->setChecked(true);
  // The focus starts on the checked choice, so the arrow keys select as
  // they move.
  options[1]->setFocus();
  outer->addWidget(group);
  whenStop = new QCheckBox(QStringLiteral("遇到不平单位立即停止"), this);
  whenStop->setChecked(true);
  outer->addWidget(whenStop);
  auto* buttons = new QHBoxLayout;
  StartButton = new QPushButton(QStringLiteral("&S.开始"), this);
  ui::markConfirming(StartButton);
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);
  buttons->addStretch();
  buttons->addWidget(StartButton);
  buttons->addWidget(CancelButton);
  outer->addLayout(buttons);
  connect(StartButton, &QPushButton::clicked, this, [this] {
    started = true;
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    started = false;
    reject();
  });
}

int runEQUSet() {
  TEQUSetForm form(QApplication::activeWindow());
  form.exec();
  if (!form.started) return -1;
  const int values[3] = {equFromFirst, equFromCurrent, equCurrentUnit};
  int v = equFromCurrent;
  for (int i = 0; i < 3; ++i)
    if (form.options[i]->isChecked()) v = values[i];
  return v + (form.whenStop->isChecked() ? equStopAtFailure : 0);
}

void runBaseInput(Data4* tableList) {
  diskTab* def = CurDiskTab;
  if (!tableList || !def) return;
  def->readTableRow();
  if (def->baseKind == '0') {
    ui::errorBeep();
    showInfo(QStringLiteral("此表无基层表!"));
    return;
  }
  const std::string layout = def->tableFilePath(".TAB");
  if (layout.empty() || !os::fileExists(layout)) {
    ui::errorBeep();
    showInfo(QStringLiteral("报表结构文件不存在!"));
    return;
  }
  const int period = def->code.empty() ? 0 : choosePeriod(def->code[0]);
  if (period == 0) return;
  const auto paths = periodPathsOf(dataDir(), def->code, period);
  long units = 0;
  if (paths && os::fileExists(paths->ssele)) {
    Code4 s;
    s.autoOpen = 0;
    units = recordCountOf(s, paths->ssele);
    code4close(&s);
  }
  if (units <= 0) {
    ui::errorBeep();
    showInfo(QStringLiteral("请先选择基层填报单位!"));
    return;
  }
  {
    TInputWindow window(QApplication::activeWindow());
    window.period = period;
    if (window.prepareBase(*def) == 1) {
      window.execFitted();
      if (window.knl) updateTableStat(def->code, period, window.knl->unitList);
    }
  }
  CurDiskTab = def;
  def->releaseAll();
}

}  // namespace zemb
