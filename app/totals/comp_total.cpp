/*
 * Runs comprehensive aggregation for one table and period. The rows of the comprehensive units
 * listed in MSELE are summed from MDATA into TOTAL, and their item records from MDATA1 into
 * TOTAL1. Each unit is visited once, through a kernel when a cell or unit-code condition is set.
 * Separate unit sets, driven by the unit's HZ flag, decide which units feed rows and which feed
 * items. TOTAL is rebuilt from the row sums, while TOTAL1 keeps its records and has its first one
 * overwritten. Both are staged and committed together by commitTotals, which also sets the
 * totalled flag.
 */
#include "app/totals/comp_total.h"

#include "data/kernel/input_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "app/browse/view_windows.h"
#include "app/totals/condi_form.h"
#include "app/totals/total_files.h"
#include "app/totals/unit_sums.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/meter.h"
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"
#include "platform/dbf/dbf.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/staged_files.h"

#include <algorithm>
#include <optional>

namespace zemb {

namespace {

void refuse(const char* utf8) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(utf8));
}

}  // namespace

// Unlike the base check, this one creates nothing: MDATA and TOTAL must already exist, and MDATA1
// and TOTAL1 too when the table has items.
int checkCompTotalFiles(const PeriodPaths& p, const TableShape& t) {
  if (!os::fileExists(p.mdata)) return refuse("综合列表库文件不存在!"), 0;
  if (!os::fileExists(p.total)) return refuse("汇总库文件不存在!"), 0;
  if (t.hasItems()) {
    if (!os::fileExists(p.mdata1)) return refuse("综合补充输入项列表库不存在!"), 0;
    if (!os::fileExists(p.total1)) return refuse("上报补充输入项数据库不存在!"), 0;
  }
  return 1;
}

TotalOutcome compTotalRun(const CompTotalJob& job) {
  const PeriodPaths& p = job.paths;
  const TableShape& t = job.shape;
  const int rowCount = t.rowCount;

  std::vector<std::string> targets = {p.total};
  if (t.hasItems()) targets.push_back(p.total1);
  if (!checkWritable(targets)) return TotalOutcome::Failed;

  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  OpenFiles files(settings);
  Data4* list = files.open(p.msele);
  Data4* mdata = files.open(p.mdata);
  Data4* total = files.open(p.total);
  Data4* mdata1 = t.hasItems() ? files.open(p.mdata1) : nullptr;
  Data4* total1 = t.hasItems() ? files.open(p.total1) : nullptr;
  if (!files.ok()) return TotalOutcome::Failed;

  // The conditions are asked of each unit through a kernel: its data file
  // stands on the unit's first row, its item file on the unit's item record.
  KernelScope kernelScope;
  INPUTKnl* kernel = nullptr;
  // Either condition opens the kernel, since both are compiled against its data file.
  const bool filtered = !text::trim(job.filters.cell).empty() || !text::trim(job.filters.unitCode).empty();
  if (filtered) {
    kernel = kernelScope.open(t.hasItems() ? p.mdata1 : std::string(), p.mdata, p.msele, "MA01", rowCount);
    if (!kernel) return TotalOutcome::Failed;
  }
  Expr4Ptr cellExpr = kernel ? compileFilter(kernel->dataFile, job.filters.cell) : nullptr;
  Expr4Ptr codeExpr = kernel ? compileFilter(kernel->dataFile, job.filters.unitCode) : nullptr;
  if (filterRefused(cellExpr, job.filters.cell) || filterRefused(codeExpr, job.filters.unitCode))
    return TotalOutcome::Failed;
  // For the items the unit-code condition is asked of the unit's item
  // record. One that names a row field cannot be asked there: the unit's
  // items then follow its rows, so both totals cover the same units.
  Expr4Ptr itemCodeExpr =
      kernel && kernel->otherFile ? compileFilter(kernel->otherFile, job.filters.unitCode, true) : nullptr;
  Data4* unitsFile = kernel ? kernel->unitList : list;
  // HZ may be missing; its flag then reads blank, so the unit feeds rows but not items.
  Field4 hz(*unitsFile, "HZ");

  meter progress(0, 0, 0, 0, QStringLiteral("正在进行综合汇总..."), static_cast<double>(d4recCount(list)));
  long visited = 0;
  UnitSet rowUnits, itemUnits;
  auto decide = [&](const std::string& code) {
    // Codes already decided are passed over, so a unit listed twice is decided once. rowUnits and
    // itemUnits get the same codes in the same order, which keeps r and i equal.
    if (code.empty() || rowUnits.find(code) >= 0) return;
    const std::string flag = hz.isValid() ? text::trim(hz.str()) : std::string();
    const int r = rowUnits.add(code);
    const int i = itemUnits.add(code);
    bool cellHolds = true;
    if (cellExpr) {
      // The cell references may move the data file: the unit's first row is
      // put back for the unit-code condition.
      const long record = d4recNo(kernel->dataFile);
      const int row = kernel->row;
      cellHolds = filterHolds(cellExpr.get());
      // Only a record number inside the file is restored; 0 or a position past the end is left as
      // the condition left it.
      if (record >= 1 && record <= d4recCount(kernel->dataFile)) d4go(kernel->dataFile, record);
      kernel->row = row;
    }
    const bool codeHolds = filterHolds(codeExpr.get());
    const bool itemCodeHolds = itemCodeExpr ? filterHolds(itemCodeExpr.get()) : codeHolds;
    // A flag starting with '0' keeps the unit out of the row totals, and only a flag starting with
    // '1' lets it into the item totals. So HZ "1" feeds both, "0" feeds neither and "2" feeds rows
    // only.
    rowUnits.takesPart[static_cast<std::size_t>(r)] = cellHolds && codeHolds && flag.rfind('0', 0) != 0;
    itemUnits.takesPart[static_cast<std::size_t>(i)] = cellHolds && itemCodeHolds && flag.rfind('1', 0) == 0;
    progress.setPos(static_cast<double>(++visited));
  };
  if (kernel) {
    for (int rc = kernel->top(); rc == 0; rc = kernel->skipUnit(1)) decide(kernel->unitCode);
  } else {
    for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1)) decide(text::trim(d4fieldJ(list, 1)->str()));
  }

  RowSums rows(mdata, 3, total, 2, rowCount);
  std::vector<std::string> problems =
      scanUnitRows(mdata, rowUnits, rowCount, [&](int, int r, const char* record) { rows.addRecord(r, record); });
  std::optional<ItemSums> items;
  if (t.hasItems()) {
    items.emplace(mdata1, 2, total1, 1);
    for (const std::string& code : scanUnitItems(mdata1, itemUnits, [&](int) { items->addRecord(); }))
      if (std::find(problems.begin(), problems.end(), code) == problems.end()) problems.push_back(code);
  }
  if (!problems.empty()) {
    ui::errorBeep();
    if (askConfirm(QStringLiteral("以下综合单位的数据行不全或重复:%1,这些单位只汇总已有的行,继续汇总吗?")
                       .arg(unitListText(problems)),
                   QStringLiteral("是"), QStringLiteral("否")) != 1)
      return TotalOutcome::Abandoned;
  }

  StagedFiles staged(settings);
  std::string problem;
  bool ok = false;
  // TOTAL is built from scratch as one blank record per row, with field 1 holding the 1-based row
  // number followed by that row's sums. A failed staging or the first failed step leaves ok false.
  if (Data4* fresh = staged.stage(d4fileName(total), Field4info(*total))) {
    ok = true;
    for (int r = 0; ok && r < rowCount; ++r) {
      ok = d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 && d4fieldJ(fresh, 1)->assignLong(r + 1) >= 0 &&
           rows.store(fresh, r, &problem) && d4append(fresh) >= 0;
    }
  }
  if (ok && items) {
    // The first record takes the sums (its other fields stay); the rest is kept.
    Data4* fresh = staged.stage(d4fileName(total1), Field4info(*total1));
    ok = fresh != nullptr;
    bool first = true;
    // Every record is copied, and the first one takes the item sums. The deletion mark is set here
    // only on copies of deleted records after the first.
    for (int rc = d4top(total1); ok && rc == 0; rc = d4skip(total1, 1)) {
      ok = copyRecord(total1, fresh);
      if (ok && first) ok = items->store(fresh, &problem);
      if (ok && d4deleted(total1) && !first) d4record(fresh)[0] = '*';
      ok = ok && d4append(fresh) >= 0;
      first = false;
    }
    // A TOTAL1 with no records (first still true) gets a single blank record that holds the sums.
    if (ok && first)
      ok = d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 && items->store(fresh, &problem) &&
           d4append(fresh) >= 0;
  }
  files.closeAll();
  // On success only the comprehensive-totalled flag is set.
  if (!commitTotals(staged, ok, problem, t.code, p.period, {{statCompTotalled, 1}})) return TotalOutcome::Failed;
  return TotalOutcome::Written;
}

void compTotal(TCBGrid* tableGrid, TotalFilters& filters) {
  diskTab* def = CurDiskTab;
  if (!tableGrid || !def) return;
  tableGrid->setRecNo();
  def->readTableRow();
  // A code that names no table files: reading the row has said so.
  if (!os::isTableCode(def->code)) return;
  const int period = choosePeriod(def->code[0]);
  if (period == 0) return;
  const std::string code = def->code;
  // When the data is already totalled, choosing 浏览 shows the existing result with no description
  // instead of rerunning.
  if (getTabStat(code, period, statCompTotalled)) {
    ui::errorBeep();
    if (askConfirm(QStringLiteral("您想进行汇总,还是想浏览汇总结果?"), QStringLiteral("汇总"),
                   QStringLiteral("浏览")) != 1)
      return runTotalView(period, std::nullopt);
  }
  CompTotalJob job;
  job.shape = tableShapeOf(*def);
  def->releaseAll();
  const std::optional<PeriodPaths> paths = periodPathsOf(dataDir(), code, period);
  if (!paths) return;
  job.paths = *paths;
  if (!checkCompTotalFiles(job.paths, job.shape)) return;
  if (!getTabStat(code, period, statCompChecked)) {
    ui::errorBeep();
    // Declining on unchecked data clears the totalled flag and stops. Going on leaves no status
    // mark, unlike base aggregation.
    if (askConfirm(QStringLiteral("数据校核不平或未填完,继续汇总吗?"), QStringLiteral("是"), QStringLiteral("否")) != 1) {
      setTabStat(code, period, statCompTotalled, 0);
      return;
    }
  }
  // Only the cell, unit-code and note texts are cleared; the other filter fields keep their
  // values.
  filters.cell.clear();
  filters.unitCode.clear();
  filters.note.clear();
  if (askConfirm(QStringLiteral("要加入汇总过滤条件吗?"), QStringLiteral("是"), QStringLiteral("否")) == 1) {
    // The condition dialog is given MDATA as both its data path and its list path.
    CondiContext context{job.paths.mdata, job.shape.rowCount, static_cast<int>(job.shape.columns.size()),
                         job.paths.mdata};
    runCompCondi(context, filters);
  }
  job.filters = filters;
  const TotalOutcome done = compTotalRun(job);
  // Only a written result is shown. A failure shows nothing further here, and an abandoned run
  // reports that the totals are unchanged.
  if (done == TotalOutcome::Written) {
    runTotalView(period, filters.note);
  } else if (done == TotalOutcome::Abandoned) {
    showInfo(QStringLiteral("综合汇总已终止,汇总数据未改变!"));
  }
}

}  // namespace zemb
