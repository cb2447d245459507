/*
 * Runs base aggregation for one table and period. It checks that the input files exist, decides
 * which listed base units take part using the filter conditions and the unit register, and sums
 * those units' rows and items. The results go into staged copies of MDATA, MSELE and MDATA1 as the
 * pseudo-unit's records. Unit selection runs first and visits each unit once, through a kernel
 * when a cell condition is set and through the list file otherwise; the row and item scans then
 * read only the chosen units. commitTotals commits the staged files together with the status
 * flags, and runBaseTotal asks the operator's questions before the run.
 */
#include "app/totals/base_total.h"

#include "data/kernel/input_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "app/browse/comp_input.h"
#include "app/totals/condi_form.h"
#include "app/totals/total_files.h"
#include "app/totals/unit_sums.h"
#include "app/units/unit_choice.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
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
#include <memory>
#include <optional>

namespace zemb {

namespace {

// A single-tag index on the register's SA01 field, built at run time so that d4seek can find a
// unit by its code.
const TAG4INFO registerTag[] = {{"DATA", "SA01", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// Beeps, then shows the message; callers chain it with a 0 return through the comma operator.
void refuse(const char* utf8) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(utf8));
}

}  // namespace

int checkBaseTotalFiles(Code4& settings, const PeriodPaths& p, const TableShape& t) {
  // Each refusal returns 0 after its message. The register, the base list file and at least one
  // listed record are all required.
  if (!os::fileExists(makeYearPath(fileNameTable[fnSlist]))) return refuse("基层单位总库不存在!"), 0;
  if (!os::fileExists(p.sdata)) return refuse("基层列表库文件不存在!"), 0;
  if (recordCountOf(settings, p.sdata) <= 0) return refuse("填报单位信息建立不完全,不能汇总!"), 0;
  // When MDATA or MSELE cannot be prepared, error4set clears the library's error state before 0 is
  // returned.
  if (prepareFile(settings, p.mdata, unitDataFields("MA01", t), FileUpkeep::CreateWhenMissing, {}) ==
          FileResult::Failed ||
      prepareFile(settings, p.msele, compListFields(), FileUpkeep::CreateWhenMissing, {}) == FileResult::Failed) {
    error4set(&settings, 0);
    return 0;
  }
  if (t.hasItems()) {
    if (!os::fileExists(p.sdata1)) return refuse("补充输入项数据库不存在!"), 0;
    if (!os::fileExists(p.mdata1)) return refuse("综合补充输入项列表库不存在!"), 0;
  }
  return 1;
}

TotalOutcome baseTotal(const BaseTotalJob& job) {
  const PeriodPaths& p = job.paths;
  const TableShape& t = job.shape;
  const bool typeOne = t.baseKind == '1';
  const int perUnit = t.baseRowsPerUnit();
  const int rowCount = t.rowCount;

  std::vector<std::string> targets = {p.mdata, p.msele};
  if (t.hasItems()) targets.push_back(p.mdata1);
  // Every target's writability is checked before any file is opened, so a read-only target fails
  // the run before anything is read.
  if (!checkWritable(targets)) return TotalOutcome::Failed;

  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  OpenFiles files(settings);
  Data4* list = files.open(p.ssele);
  Data4* reg = files.open(job.registerPath);
  Data4* sdata = files.open(p.sdata);
  Data4* mdata = files.open(p.mdata);
  Data4* msele = files.open(p.msele);
  Data4* sdata1 = t.hasItems() ? files.open(p.sdata1) : nullptr;
  Data4* mdata1 = t.hasItems() ? files.open(p.mdata1) : nullptr;
  if (!files.ok()) return TotalOutcome::Failed;
  // The register index exists only for unit selection and is closed once that is done; finding
  // units by code depends on the DATA tag being selected.
  Index4* regIndex = i4create(reg, nullptr, registerTag);
  d4tagSelect(reg, Tag4(*reg, "DATA"));

  // The cell condition reads the units' cells through a kernel of its own.
  KernelScope kernelScope;
  INPUTKnl* kernel = nullptr;
  Expr4Ptr cellExpr;
  // Only a non-blank cell condition opens a kernel. Without one, the unit-code filter is compiled
  // against the list file instead of the kernel's unit list.
  if (!text::trim(job.filters.cell).empty()) {
    kernel = kernelScope.open(t.hasItems() ? p.sdata1 : std::string(), p.sdata, p.ssele, "SA01", perUnit);
    if (!kernel) return TotalOutcome::Failed;
    cellExpr = compileFilter(kernel->dataFile, job.filters.cell);
  }
  Data4* unitsFile = kernel ? kernel->unitList : list;
  Expr4Ptr codeExpr = compileFilter(unitsFile, job.filters.unitCode);
  Expr4Ptr classExpr = compileClassFilter(reg, job.filters.classification);
  if (filterRefused(cellExpr, job.filters.cell) || filterRefused(codeExpr, job.filters.unitCode) ||
      filterRefused(classExpr, job.filters.classification))
    return TotalOutcome::Failed;
  std::vector<Expr4Ptr> rowExprs;
  // Only type-1 tables (one base row per unit) compile row conditions. A row with no given
  // condition gets none, so no unit feeds it.
  if (typeOne)
    for (int r = 0; r < rowCount; ++r)
      rowExprs.push_back(r < static_cast<int>(job.rowConditions.size())
                             ? compileClassFilter(reg, job.rowConditions[static_cast<std::size_t>(r)])
                             : nullptr);

  const long listed = d4recCount(list);
  meter progress(0, 0, 0, 0, QStringLiteral("正在进行基层汇总..."),
                 static_cast<double>(t.hasItems() ? 2 * listed : listed));
  long visited = 0;

  // Which units take part, and (one row per unit) which rows each feeds.
  UnitSet units;
  std::vector<std::vector<int>> feeds;
  const std::size_t expected = static_cast<std::size_t>(std::max(listed, 0L));
  units.reserve(expected);
  feeds.reserve(expected);
  // Returns false only when the operator declines to go on past a unit the register lacks; blank
  // codes and codes met before return true without being decided again.
  auto decide = [&](const std::string& code) {
    if (code.empty()) return true;
    const std::size_t known = units.codes.size();
    const int u = units.add(code);
    // units.add gives back the existing index for a repeated code, so an index below the size
    // before the call means a duplicate. Only new units get a feeds entry, which keeps feeds
    // aligned index for index with units.
    if (static_cast<std::size_t>(u) < known) return true;  // met before
    feeds.emplace_back();
    if (d4seek(reg, code.c_str()) != 0) {
      ui::errorBeep();
      if (askConfirm(QStringLiteral("基层单位总库中没有%1这个单位,继续吗?").arg(text::decode(code)),
                     QStringLiteral("是"), QStringLiteral("否")) != 1)
        return false;
      // Its register fields read as blank.
      d4bottom(reg);
      d4skip(reg, 1);
    }
    const bool pass = filterHolds(cellExpr.get()) && filterHolds(codeExpr.get()) && filterHolds(classExpr.get());
    units.takesPart[static_cast<std::size_t>(u)] = pass;
    // For example, a unit whose register record satisfies the conditions of rows 0 and 2 feeds
    // only those two target rows.
    if (pass && typeOne)
      for (int r = 0; r < rowCount; ++r)
        if (rowExprs[static_cast<std::size_t>(r)] && filterHolds(rowExprs[static_cast<std::size_t>(r)].get()))
          feeds[static_cast<std::size_t>(u)].push_back(r);
    progress.setPos(static_cast<double>(++visited));
    return true;
  };
  if (kernel) {
    for (int rc = kernel->top(); rc == 0; rc = kernel->skipUnit(1))
      if (!decide(kernel->unitCode)) return TotalOutcome::Abandoned;
  } else {
    for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1))
      if (!decide(text::trim(d4fieldJ(list, 1)->str()))) return TotalOutcome::Abandoned;
  }
  i4close(regIndex);

  RowSums rows(sdata, 3, mdata, 3, rowCount);
  // In type-1 tables each unit's single record is added to every row it feeds, possibly none;
  // otherwise record r adds to row r. The codes returned are those of units whose rows are
  // incomplete or duplicated.
  std::vector<std::string> problems = scanUnitRows(sdata, units, perUnit, [&](int u, int r, const char* record) {
    if (!typeOne) return rows.addRecord(r, record);
    for (int target : feeds[static_cast<std::size_t>(u)]) rows.addRecord(target, record);
  });
  std::optional<ItemSums> items;
  if (t.hasItems()) {
    items.emplace(sdata1, 2, mdata1, 2);
    for (const std::string& code : scanUnitItems(sdata1, units, [&](int) { items->addRecord(); }))
      if (std::find(problems.begin(), problems.end(), code) == problems.end()) problems.push_back(code);
    progress.setPos(static_cast<double>(2 * listed));
  }
  if (!problems.empty()) {
    ui::errorBeep();
    // Declining returns before anything is staged, so the files stay as they were.
    if (askConfirm(QStringLiteral("以下基层单位的数据行不全或重复:%1,这些单位只汇总已有的行,继续汇总吗?")
                       .arg(unitListText(problems)),
                   QStringLiteral("是"), QStringLiteral("否")) != 1)
      return TotalOutcome::Abandoned;
  }

  // The new MDATA, MSELE and MDATA1 beside the old ones.
  StagedFiles staged(settings);
  std::string problem;
  const std::string pseudo = baseTotalUnit;
  // The pseudo-unit's rows are numbered 1 to rowCount in field 2. Any failed store or append, such
  // as a sum that does not fit (reported through problem), stops the rewrite.
  bool ok = rewriteWithUnit(staged, mdata, pseudo, [&](Data4* fresh, bool) {
    for (int r = 0; r < rowCount; ++r) {
      if (!startRecord(fresh, pseudo)) return false;
      d4fieldJ(fresh, 2)->assignLong(r + 1);
      if (!rows.store(fresh, r, &problem) || d4append(fresh) < 0) return false;
    }
    return true;
  });
  ok = ok && rewriteWithUnit(staged, msele, pseudo, [&](Data4* fresh, bool found) {
    // An existing pseudo-unit record is copied; a new one gets the description in field 2. Either
    // way HZ becomes 1 and STAT becomes the job's status, which is '1' when the operator went on
    // with unchecked data.
    if (!(found ? copyRecord(msele, fresh) : startRecord(fresh, pseudo))) return false;
    if (!found) d4fieldJ(fresh, 2)->assign(*text::encode(QStringLiteral("基层汇总数据")));
    d4field(fresh, "HZ")->assign("1");
    d4field(fresh, "STAT")->assign(std::string(1, job.resultStatus));
    return d4append(fresh) >= 0;
  });
  if (items)
    ok = ok && rewriteWithUnit(staged, mdata1, pseudo, [&](Data4* fresh, bool found) {
      if (!(found ? copyRecord(mdata1, fresh) : startRecord(fresh, pseudo))) return false;
      return items->store(fresh, &problem) && d4append(fresh) >= 0;
    });
  // All inputs are closed before commitTotals swaps in the staged files.
  files.closeAll();
  // commitTotals is given ok and the problem text; when it succeeds, the base-totalled and
  // base-total-in flags are set to 1.
  if (!commitTotals(staged, ok, problem, t.code, p.period, {{statBaseTotalled, 1}, {statBaseTotalIn, 1}}))
    return TotalOutcome::Failed;
  return TotalOutcome::Written;
}

void runBaseTotal(TCBGrid* tableGrid, TotalFilters& filters) {
  diskTab* def = CurDiskTab;
  if (!tableGrid || !def) return;
  tableGrid->setRecNo();
  def->readTableRow();
  // A code that names no table files: reading the row has said so.
  if (!os::isTableCode(def->code)) return;
  // Only base kinds '1' and '2' have a base table.
  if (def->baseKind != '1' && def->baseKind != '2') return refuse("此表无基层表!");
  // The period choice depends on the first character of the table code; an empty code or a
  // cancelled choice (0) stops here.
  const int period = def->code.empty() ? 0 : choosePeriod(def->code[0]);
  if (period == 0) return;

  BaseTotalJob job;
  job.shape = tableShapeOf(*def);
  for (const repRow& r : def->repRows) job.rowConditions.push_back(r.rowCondition);
  // The definition is released once its shape and row conditions have been copied into the job.
  def->releaseAll();
  const std::optional<PeriodPaths> paths = periodPathsOf(dataDir(), job.shape.code, period);
  if (!paths) return;
  job.paths = *paths;
  job.registerPath = makeYearPath(fileNameTable[fnSlist]);
  {
    // The file check runs under settings of its own, scoped to this block, before baseTotal opens
    // the files.
    Code4 settings;
    settings.autoOpen = 0;
    settings.safety = 0;
    if (!checkBaseTotalFiles(settings, job.paths, job.shape)) return;
  }
  const std::string& code = job.shape.code;
  // On unchecked data, declining also clears the totalled flag, and going on marks the result
  // status '1'.
  if (!getTabStat(code, period, statBaseChecked)) {
    ui::errorBeep();
    if (askConfirm(QStringLiteral("有数据没有填好的单位或校核不平的单位,继续汇总吗?"), QStringLiteral("是"),
                   QStringLiteral("否")) != 1) {
      setTabStat(code, period, statBaseTotalled, 0);
      return;
    }
    job.resultStatus = '1';
  }
  // The filters are cleared before each run, so a rerun starts without the previous conditions
  // unless the dialog sets them again.
  filters.clear();
  if (getTabStat(code, period, statBaseTotalled)) {
    ui::errorBeep();
    if (askConfirm(QStringLiteral("本期数据已经汇总,重新汇总吗?"), QStringLiteral("是"), QStringLiteral("否")) != 1)
      return runBaseTotalView(period, std::string());
  }
  if (askConfirm(QStringLiteral("要加入汇总过滤条件吗?"), QStringLiteral("是"), QStringLiteral("否")) == 1) {
    CondiContext context{job.paths.sdata, job.shape.rowCount, static_cast<int>(job.shape.columns.size()),
                         job.paths.ssele};
    runCondi(context, filters);
  }
  job.filters = filters;
  const TotalOutcome done = baseTotal(job);
  if (done == TotalOutcome::Failed) return;
  // An abandoned run still shows what stands; a failed one shows nothing further here.
  if (done == TotalOutcome::Abandoned) showInfo(QStringLiteral("基层汇总已终止,汇总数据未改变!"));
  // The result (or what stands after a stop) is shown with the description.
  runBaseTotalView(period, filters.note);
}

}  // namespace zemb
