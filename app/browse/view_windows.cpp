#include "app/browse/view_windows.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/browse/layout_setup.h"
#include "app/check_view/not_equ_view.h"
#include "app/input/formula_run.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/definition/table_column_formats.h"
#include "tables/period_files/period_file_sets.h"
#include "platform/text/path_text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zemb {

namespace {

constexpr std::size_t descriptionLimit = 255;

void refuse(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

std::string gb(const QString& text) { return text::encode(text).value_or(std::string()); }

void showViewUnit(TInputWindow& w) {
  if (w.knl && w.knl->unitList && d4numFields(w.knl->unitList) >= 2)
    w.unitInput->setText(text::decode(text::trim(d4fieldJ(w.knl->unitList, 2)->str())));
}

// Writes the kernel's pending record so that the copies can be read back.
void flushKernel(TInputWindow& w) {
  if (w.grid) w.grid->save();
  if (!w.knl) return;
  if (w.knl->dataFile) d4flush(w.knl->dataFile);
  if (w.knl->otherFile) d4flush(w.knl->otherFile);
  if (w.knl->unitList) d4flush(w.knl->unitList);
}

// What the two browse windows share up to the embedded grid: 1, or 0 after
// a message. upward: the upward report (REPORT, "._AB", the "._ep" lists).
int prepareView(TInputWindow& w, bool upward, ViewFiles& files) {
  BaseTableMode = 0;
  for (QWidget* b : std::initializer_list<QWidget*>{w.UnitButton, w.TopButton, w.PrevButton, w.NextButton,
                                                     w.BottomButtn})
    b->hide();
  w.unitInput->setEnabled(false);
  w.setWindowTitle(upward ? QStringLiteral("上报数据浏览") : QStringLiteral("综合汇总数据浏览"));
  w.def = CurDiskTab;
  if (!w.def) return 0;
  diskTab& def = *w.def;
  installTableColumnFormats();
  createLayoutControl(w, false);
  w.knl = std::make_unique<INPUTKnl>();
  curKnl = w.knl.get();
  w.knl->firstDataField = 3;
  w.knl->firstItemField = 2;
  if (upward) {
    w.knl->useEp = 1;
    def.useEp = 1;
  }
  def.readTableRow();
  const std::string unitName = installationUnitName();

  const auto paths = periodPathsOf(dataDir(), def.code, w.period);
  if (!paths) return 0;
  // The yearly report's view (period 0) keeps its copies out of the period
  // directory: the yearly directory holds what the fold made and, after a
  // computation, the totals stored back, nothing else.
  files.dir = w.period == 0 ? makeYearPath("TEMP/") : paths->dir;
  files.source = upward ? paths->report : paths->total;
  const std::string items = upward ? paths->report1 : paths->total1;
  files.itemSource = def.itemCount > 0 && os::fileExists(items) ? items : std::string();
  if (!os::fileExists(files.source)) {
    refuse(upward ? QStringLiteral("上报表文件不存在,请先生成上报表!") : QStringLiteral("汇总库文件不存在!"));
    return 0;
  }
  long rows = 0;
  if (!makeViewCopies(files, unitName, &rows)) return 0;
  const std::string other = files.itemSource.empty() ? std::string() : files.itemCopy();
  if (w.knl->open(other, files.copy(), files.unitList(), "MA01", static_cast<int>(rows)) != 1) return 0;
  if (!loadLayout(w, def, upward ? "._AB" : ".TAB")) return 0;
  embedGrid(w, false);
  return 1;
}

}  // namespace

// --- the upward report -------------------------------------------------------

viewReport::viewReport(QWidget* owner) : TInputWindow(owner) {}

viewReport::~viewReport() {
  if (def) def->useEp = 0;
}

int viewReport::prepare() {
  if (!prepareView(*this, true, files)) return 0;
  compute();
  showViewUnit(*this);
  tab->draw();
  return 1;
}

void viewReport::compute() {
  if (!knl || !def) return;
  if (!saveUnit()) return;
  def->readCalcFormulasEp();
  if (def->calcCount > 0) {
    curKnl = knl.get();
    computeFormulas(*knl, *def, false);
  }
  def->releaseAll();
  if (isVisible()) showUnit();
}

int viewReport::checkReport() {
  if (!knl || !def) return 0;
  saveUnit();
  def->readCheckFormulasEp();
  if (def->checkCount == 0) {
    def->releaseAll();
    setTabStat(def->code, period, statReportChecked, 1);
    return 0;
  }
  curKnl = knl.get();
  const CheckResult r = checkCurrentUnit(*knl, *def);
  def->releaseAll();
  if (r.rows.empty()) {
    setTabStat(def->code, period, statReportChecked, 1);
    return 1;
  }
  // The operator sees what does not balance before the window goes.
  if (ViewNotEQUForm) delete ViewNotEQUForm.data();
  const std::string path = makeYearPath("TEMP\\EQU.DBF");
  if (!writeCheckResults(path, r.rows) || !showNotEQUModal(path))
    refuse(QStringLiteral("校核结果不能写入%1!").arg(text::pathText(path)));
  setTabStat(def->code, period, statReportChecked, 0);
  return 0;
}

void viewReport::afterInput() {
  if (!knl || !def) return;
  compute();
  checkReport();
  flushKernel(*this);
  storeViewCopies(files);
}

// --- the comprehensive totals -------------------------------------------------

viewInput::viewInput(QWidget* owner) : TInputWindow(owner) {}

int viewInput::prepare() {
  if (!prepareView(*this, false, files)) return 0;
  // Totals that are not typed (the yearly ones) are computed only when the
  // operator says so: "否" leaves them as folded.
  computeAsking(!offers.typing);
  if (grid) grid->masterTop();
  showViewUnit(*this);
  tab->draw();
  return 1;
}

StoreResult viewInput::storeTotals() {
  flushKernel(*this);
  return storeViewCopies(files);
}

std::string totalViewDescription(const std::string& description, char frequency, int period,
                                 const std::string& year) {
  const std::vector<const char*>& names = listedPeriodNamesFor(frequency);
  const QString name = period >= 1 && period <= static_cast<int>(names.size())
                           ? QString::fromUtf8(names[static_cast<std::size_t>(period - 1)])
                           : QString();
  const std::string suffix =
      gb(QStringLiteral("  期别: %1年%2").arg(QString::fromStdString(year), name));
  // The period is what tells the totals apart: the description gives way.
  const std::size_t room = suffix.size() < descriptionLimit ? descriptionLimit - suffix.size() : 0;
  return text::cut(description, room) + suffix;
}

namespace {

void runTotals(int period, const std::optional<std::string>& description, bool yearly) {
  diskTab* def = CurDiskTab;
  if (!def) return;
  def->readTableRow();
  std::string text;
  if (description)
    text = totalViewDescription(*description, def->code.empty() ? 'A' : def->code[0], period, getYear());
  {
    viewInput window(QApplication::activeWindow());
    window.period = period;
    // The yearly totals cannot be typed into, but they can be computed;
    // what a computation changed is stored back like the period's totals.
    if (yearly) window.offers = {.typing = false, .computing = true, .checking = true, .choosingUnit = false};
    if (window.prepare() == 1) {
      window.execWithCondition(text);
      window.storeTotals();
    }
  }
  CurDiskTab = def;
}

}  // namespace

void runUpReportView(int period) {
  diskTab* def = CurDiskTab;
  if (!def) return;
  {
    viewReport window(QApplication::activeWindow());
    window.period = period;
    if (window.prepare() == 1) {
      window.execFitted();
    }
  }
  CurDiskTab = def;
}

void runTotalView(int period, const std::optional<std::string>& description) {
  runTotals(period, description, false);
}

void runYearTotalView(int period, const std::optional<std::string>& description) {
  runTotals(period, description, true);
}

}  // namespace zemb
