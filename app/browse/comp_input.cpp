/*
 * Runs the comprehensive data-entry window for one period of the current table and, after it
 * closes, records in the table status whether the units taking part in aggregation are balanced.
 * The launchers first refuse a table without a layout file or a period without chosen
 * comprehensive units. They then build a compInput, whose prepare creates the layout control,
 * opens the kernel on MDATA1, MDATA and MSELE, loads the layout and embeds the grid. Only a
 * prepare result of 1 lets the window run. prepare points the shared curKnl and CurCBETAB at this
 * window, and the launchers set CurDiskTab back to their table once a window has been prepared and
 * shown.
 */
#include "app/browse/comp_input.h"

#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/browse/layout_setup.h"
#include "app/input/formula_run.h"
#include "app/input/kernel_open.h"
#include "app/totals/total_files.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "data/system/tab_stat.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/definition/table_column_formats.h"
#include "tables/period_files/period_file_sets.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdlib>

namespace zemb {

namespace {

// The unit code under which base aggregation keeps its result in the unit list.
constexpr const char* baseTotalCode = "999999998";

void refuse(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

// Yields 0 when the field is absent or its trimmed text does not start with a number, so a blank
// STAT or HZ counts as 0.
int numberOf(Data4* list, const char* field) {
  Field4* f = d4field(list, field);
  return f ? std::atoi(text::trim(f->str()).c_str()) : 0;
}

// An empty path and a missing file are both treated as a missing layout.
bool layoutMissing(diskTab& def) {
  const std::string layout = def.tableFilePath(".TAB");
  return layout.empty() || !os::fileExists(layout);
}

// Records of the file (0 when missing or unreadable).
long recordsIn(const std::string& path) {
  // A missing file counts as 0 records without being opened.
  if (!os::fileExists(path)) return 0;
  Code4 settings;
  settings.autoOpen = 0;
  settings.errOpen = 0;
  return recordCountOf(settings, path);
}

std::string unitName(INPUTKnl& k) {
  // Field 2 of the unit list's current record, trimmed. It is empty when there is no list or the
  // list has fewer than two fields.
  return k.unitList && d4numFields(k.unitList) >= 2 ? text::trim(d4fieldJ(k.unitList, 2)->str()) : std::string();
}

// The comprehensive entry of one period, shown modally; the table status
// follows. yearly: the yearly report, which neither computes nor writes
// anything (its period has no status flags): it shows the folded values as
// they are.
void runComp(diskTab& def, int period, bool yearly) {
  compInput window(QApplication::activeWindow(), 0);
  window.period = period;
  // With computing off, prepare skips computeCurrent, so the yearly values are drawn exactly as
  // read.
  if (yearly) window.offers = {.typing = false, .computing = false, .checking = true, .choosingUnit = false};
  if (window.prepare() != 1) return;
  window.execFitted();
  // Only a real period has status flags to write; the yearly one is left alone.
  if (!yearly) window.updateTableStat();
  // Reached only when prepare succeeded and the window was shown.
  CurDiskTab = &def;
}

}  // namespace

compInput::compInput(QWidget* owner, int fromBaseTotal_) : TInputWindow(owner), fromBaseTotal(fromBaseTotal_) {
  BaseTableMode = 0;
}

int compInput::prepare() {
  setWindowTitle(QStringLiteral("综合表数据录入"));
  // The window always works on the current table; without one, prepare gives 0 and shows no
  // message.
  def = CurDiskTab;
  if (!def) return 0;
  installTableColumnFormats();
  createLayoutControl(*this, true);
  knl = std::make_unique<INPUTKnl>();
  curKnl = knl.get();
  knl->firstDataField = 3;
  knl->firstItemField = 2;
  def->readTableRow();
  const auto paths = periodPathsOf(dataDir(), def->code, period);
  if (!paths) return 0;
  // The item file is passed only when the table defines items and MDATA1 exists; otherwise an
  // empty path goes in its place.
  const std::string other = def->itemCount > 0 && os::fileExists(paths->mdata1) ? paths->mdata1 : std::string();
  if (!openKernel(*knl, {other, paths->mdata, paths->msele}, "MA01", def->rowCount,
                  QStringLiteral("综合列表库文件不存在!")))
    return 0;
  if (!loadLayout(*this, *def, ".TAB")) return 0;
  embedGrid(*this, true);
  // Without the pseudo-unit's record, the seek would leave the list on another unit.
  if (fromBaseTotal == 1) {
    // The result must be there: a list without it would show another unit
    // under the base totals' caption.
    if (d4seek(knl->unitList, baseTotalCode) != 0) {
      refuse(QStringLiteral("没有基层汇总数据(%1),请先进行基层汇总!").arg(QString::fromLatin1(baseTotalCode)));
      return 0;
    }
    // After the seek, the kernel's master, then the grid, then the item data are moved onto the
    // pseudo-unit in that order; the grid step is skipped when embedGrid could not build one.
    knl->syncToMaster();
    if (grid) grid->locateWithMaster();
    knl->seekOther();
  }
  unitInput->setText(text::decode(unitName(*knl)));
  // Runs once, before the first draw, so the window opens on computed values.
  if (offers.computing) computeCurrent();
  tab->draw();
  return 1;
}

void compInput::computeCurrent() {
  if (!def || !knl) return;
  // The formulas are read on every call and released at the end, even when there are none.
  def->readCalcFormulas();
  if (def->calcCount > 0) {
    curKnl = knl.get();
    computeFormulas(*knl, *def, false);
  }
  def->releaseAll();
}

bool compUnitsBalanced(Data4* unitList, bool baseUnitsChosen) {
  if (!unitList) return true;
  const long rec = d4recNo(unitList);
  bool balanced = true;
  // The loop stops at the first unbalanced unit. Example: units (HZ 1, STAT 2), (HZ 1, STAT 1),
  // (HZ 1, STAT 2) give false at the second unit.
  for (int rc = d4top(unitList); rc == 0 && balanced; rc = d4skip(unitList, 1)) {
    if (numberOf(unitList, "HZ") != 1) continue;
    const int stat = numberOf(unitList, "STAT");
    if (stat == 0) {
      const bool pseudo = text::trim(d4fieldJ(unitList, 1)->str()) == baseTotalCode;
      // The pseudo-unit with STAT 0 passes only while no base unit is chosen. Any other unit with
      // STAT 0 fails.
      balanced = pseudo && !baseUnitsChosen;
    } else {
      balanced = stat == 2;
    }
  }
  // The saved record is restored only when it is a valid record number.
  if (rec >= 1 && rec <= d4recCount(unitList)) d4go(unitList, rec);
  return balanced;
}

void compInput::updateTableStat() {
  if (!def || !knl || !knl->unitList) return;
  const auto paths = periodPathsOf(dataDir(), def->code, period);
  // Base units count as chosen when the period's SSELE holds at least one record.
  const bool baseChosen = paths && recordsIn(paths->ssele) > 0;
  const bool balanced = compUnitsBalanced(knl->unitList, baseChosen);
  setTabStat(def->code, period, statCompChecked, balanced ? 1 : 0);
  // An unbalanced result also clears the totalled and report-checked flags; a balanced one leaves
  // them as they are.
  if (!balanced) {
    setTabStat(def->code, period, statCompTotalled, 0);
    setTabStat(def->code, period, statReportChecked, 0);
  }
}

void runCompInput() {
  diskTab* def = CurDiskTab;
  if (!def) return;
  def->readTableRow();
  if (layoutMissing(*def)) return refuse(QStringLiteral("报表结构文件不存在!"));
  // The period question takes the frequency letter, which is the first character of the table
  // code. A result of 0 (cancelled, or no code) ends the launcher.
  const int period = def->code.empty() ? 0 : choosePeriod(def->code[0]);
  if (period == 0) return;
  const auto paths = periodPathsOf(dataDir(), def->code, period);
  if (!paths || recordsIn(paths->msele) <= 0) return refuse(QStringLiteral("请先选择综合填报单位!"));
  runComp(*def, period, false);
  // Releases the table data read for the window once the window is gone.
  def->releaseAll();
}

void runYearCompInput() {
  diskTab* def = CurDiskTab;
  if (!def) return;
  def->readTableRow();
  if (layoutMissing(*def)) return refuse(QStringLiteral("报表结构文件不存在!"));
  // Period 0 is the yearly directory; no period is asked for.
  const auto paths = periodPathsOf(dataDir(), def->code, 0);
  if (!paths || recordsIn(paths->msele) <= 0) return refuse(QStringLiteral("请先选择综合填报单位!"));
  runComp(*def, 0, true);
  def->releaseAll();
}

void runBaseTotalView(int period, const std::string& description) {
  diskTab* def = CurDiskTab;
  if (!def) return;
  if (layoutMissing(*def)) return refuse(QStringLiteral("报表结构文件不存在!"));
  {
    compInput window(QApplication::activeWindow(), 1);
    window.period = period;
    if (window.prepare() == 1) {
      window.execWithCondition(description);
      // The status is written only after a prepared window was shown.
      window.updateTableStat();
    }
  }
  CurDiskTab = def;
}

}  // namespace zemb
