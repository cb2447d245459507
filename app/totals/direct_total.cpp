/*
 * Sums the direct-report store SDC.DBF, and its item file SDC1.DBF, into the period's TOTAL and
 * TOTAL1 files. directTotal asks the user the questions, optionally builds the store from the
 * unit's own base data, gathers the filters and hands a DirectTotalJob to directTotalRun. The run
 * decides each unit, keyed by parent and code, once on its first record, using the unit-code, cell
 * and classification conditions. For tables of base kind '1', each row condition then picks the
 * total rows the unit feeds; for other kinds, a record's LN names its row. The sums go into staged
 * files that commitTotals swaps in, and the totals view is shown afterwards.
 */
#include "app/totals/direct_total.h"

#include "data/kernel/base_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "app/browse/view_windows.h"
#include "app/direct_report/direct_stores.h"
#include "app/totals/condi_form.h"
#include "app/totals/total_files.h"
#include "app/totals/unit_sums.h"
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

#include <map>
#include <optional>

namespace zemb {

namespace {

std::string trimmedField(Data4* data, int j) { return text::trim(d4fieldJ(data, j)->str()); }

// A store unit: its parent and code.
std::string unitKey(Data4* store) { return trimmedField(store, 1) + '\x01' + trimmedField(store, 2); }

// curKnl is saved at construction; the destructor restores it before releasing the kernel, so
// curKnl never points at a freed kernel on any return path of directTotalRun.
class KernelPublish {
 public:
  KernelPublish() : saved_(curKnl) {}
  ~KernelPublish() {
    curKnl = saved_;
    kernel.reset();
  }
  std::unique_ptr<BASEKnl> kernel;

 private:
  INPUTKnl* saved_;
};

}  // namespace

DirectTotalResult directTotalRun(const DirectTotalJob& job) {
  DirectTotalResult result;
  const PeriodPaths& p = job.paths;
  const TableShape& t = job.shape;
  const bool typeOne = t.baseKind == '1';
  const int perUnit = t.baseRowsPerUnit();
  const int rowCount = t.rowCount;
  const std::string storePath = os::resolveCase(p.dir + "SDC.DBF");
  const std::string storeItemPath = os::resolveCase(p.dir + "SDC1.DBF");
  // Row totals are made only when TOTAL already exists; item totals also need items in the table
  // shape, plus SDC1.DBF and TOTAL1.
  const bool withTotal = os::fileExists(p.total);
  const bool withItems = t.hasItems() && os::fileExists(storeItemPath) && os::fileExists(p.total1);

  std::vector<std::string> targets;
  if (withTotal) targets.push_back(p.total);
  if (withItems) targets.push_back(p.total1);
  // Writability is checked before any file is opened, so a refused target leaves nothing open.
  if (!checkWritable(targets)) return result;

  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  OpenFiles files(settings);
  Data4* store = files.open(storePath);
  Data4* total = withTotal ? files.open(p.total) : nullptr;
  Data4* storeItems = withItems ? files.open(storeItemPath) : nullptr;
  Data4* total1 = withItems ? files.open(p.total1) : nullptr;
  if (!files.ok()) return result;
  // Without an LN field a record cannot be placed in a row, so the run stops with the default
  // outcome.
  const int lnField = d4fieldNumber(store, "LN");
  if (lnField < 1) return result;

  KernelPublish publish;
  Expr4Ptr cellExpr;
  // The kernel is built only for a non-blank cell condition; it is opened over the same store and
  // made current so that the condition compiles over its data file.
  if (!text::trim(job.filters.cell).empty()) {
    publish.kernel = std::make_unique<BASEKnl>();
    if (!publish.kernel->open(storePath, perUnit)) return result;
    curKnl = publish.kernel.get();
    cellExpr = compileFilter(publish.kernel->dataFile, job.filters.cell);
  }
  Expr4Ptr codeExpr = compileFilter(store, job.filters.unitCode);
  Expr4Ptr classExpr = compileClassFilter(store, job.filters.classification);
  if (filterRefused(cellExpr, job.filters.cell) || filterRefused(codeExpr, job.filters.unitCode) ||
      filterRefused(classExpr, job.filters.classification))
    return result;
  std::vector<Expr4Ptr> rowExprs;
  // Only for base kind '1': there is one expression per total row, and a row with no condition
  // gets null, so no unit feeds it.
  if (typeOne)
    for (int r = 0; r < rowCount; ++r)
      rowExprs.push_back(r < static_cast<int>(job.rowConditions.size())
                             ? compileClassFilter(store, job.rowConditions[static_cast<std::size_t>(r)])
                             : nullptr);

  // Each unit decided on its first record: which units take part, and (one
  // row per unit) which rows each feeds.
  meter progress(0, 0, 0, 0, QStringLiteral("正在对直报库汇总..."),
                 static_cast<double>(perUnit > 0 ? d4recCount(store) / perUnit : 0));
  // A key present in feeds marks a passing unit; for kind '1' its vector lists the rows it feeds,
  // while for other kinds the vector stays empty.
  std::map<std::string, std::vector<int>> feeds;  // passing units
  // One flag per LN for each unit seen, used to skip repeated LNs and to find incomplete units
  // later.
  std::map<std::string, std::vector<char>> seen;
  std::vector<std::string> problems;
  RowSums rows(store, lnField + 1, total ? total : store, total ? 2 : lnField + 1, rowCount);
  std::string lastKey;
  bool passing = false;
  long decided = 0;
  for (int rc = d4top(store); rc == 0; rc = d4skip(store, 1)) {
    if (d4deleted(store)) continue;
    const std::string key = unitKey(store);
    // A unit is decided only when the key changes; records that follow with the same key carry the
    // same passing state.
    if (key != lastKey) {
      lastKey = key;
      auto known = seen.find(key);
      if (known == seen.end()) {
        if (publish.kernel) {
          // The kernel's file is the same store, so the same record number puts the kernel on the
          // unit's first record before the cell condition is tested.
          d4go(publish.kernel->dataFile, d4recNo(store));
          publish.kernel->sync();
        }
        passing = filterHolds(codeExpr.get()) && filterHolds(cellExpr.get()) && filterHolds(classExpr.get());
        seen.emplace(key, std::vector<char>(static_cast<std::size_t>(perUnit), 0));
        // Progress counts decided units, matching the meter's maximum of records divided by rows
        // per unit.
        progress.setPos(static_cast<double>(++decided));
        if (passing) {
          std::vector<int>& f = feeds[key];
          if (typeOne) {
            for (int r = 0; r < rowCount; ++r)
              if (rowExprs[static_cast<std::size_t>(r)] && filterHolds(rowExprs[static_cast<std::size_t>(r)].get()))
                f.push_back(r);
          }
        }
      } else {
        // Rows of one unit apart from each other: still its own rows.
        passing = feeds.count(key) > 0;
      }
    }
    if (!passing) continue;
    const long ln = d4fieldJ(store, lnField)->getLong();
    auto& s = seen[key];
    // An LN outside 1..perUnit, or one already taken, is skipped; for example, with perUnit 3 a
    // second LN 2 of the same unit adds nothing.
    if (ln < 1 || ln > perUnit || s[static_cast<std::size_t>(ln - 1)]) continue;
    s[static_cast<std::size_t>(ln - 1)] = 1;
    // Without TOTAL, records are still marked in seen, so the completeness check below still
    // works.
    if (!total) continue;
    if (typeOne) {
      // Each record of a kind '1' unit is added into every row the unit feeds; a unit feeding rows
      // 0 and 4 adds each of its records into TOTAL rows 1 and 5.
      for (int r : feeds[key]) rows.addRecord(r);
    } else {
      rows.addRecord(static_cast<int>(ln - 1));
    }
  }
  result.units = static_cast<long>(feeds.size());
  // Passing units with any LN missing are listed by their code, which is the part of the key after
  // the separator.
  for (const auto& [key, s] : seen)
    if (feeds.count(key) && std::find(s.begin(), s.end(), 0) != s.end())
      problems.push_back(key.substr(key.find('\x01') + 1));

  std::optional<ItemSums> items;
  if (withItems) {
    items.emplace(storeItems, 3, total1, 1);
    std::map<std::string, bool> taken;
    meter itemProgress(0, 0, 0, 0, QStringLiteral("正在对直报补充库汇总..."), static_cast<double>(d4recCount(storeItems)));
    long visited = 0;
    for (int rc = d4top(storeItems); rc == 0; rc = d4skip(storeItems, 1)) {
      itemProgress.setPos(static_cast<double>(++visited));
      if (d4deleted(storeItems)) continue;
      const std::string key = unitKey(storeItems);
      // Only the first SDC1 record of each passing unit is summed.
      if (!feeds.count(key) || taken[key]) continue;
      taken[key] = true;
      items->addRecord();
    }
  }
  if (!problems.empty()) {
    ui::errorBeep();
    // Any answer but "是" abandons the run with nothing written.
    if (askConfirm(QStringLiteral("以下直报单位的数据行不全:%1,这些单位只汇总已有的行,继续汇总吗?")
                       .arg(unitListText(problems)),
                   QStringLiteral("是"), QStringLiteral("否")) != 1) {
      result.outcome = TotalOutcome::Abandoned;
      return result;
    }
  }

  StagedFiles staged(settings);
  std::string problem;
  bool ok = true;
  if (total) {
    Data4* fresh = staged.stage(d4fileName(total), Field4info(*total));
    ok = fresh != nullptr;
    // TOTAL is rewritten with one record per row, carrying its row number in field 1; the first
    // failed step stops the later writes and problem collects the message.
    for (int r = 0; ok && r < rowCount; ++r)
      ok = d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 && d4fieldJ(fresh, 1)->assignLong(r + 1) >= 0 &&
           rows.store(fresh, r, &problem) && d4append(fresh) >= 0;
  }
  if (ok && items) {
    Data4* fresh = staged.stage(d4fileName(total1), Field4info(*total1));
    ok = fresh && d4appendStart(fresh, 0) >= 0 && d4blank(fresh) >= 0 && items->store(fresh, &problem) &&
         d4append(fresh) >= 0;
  }
  // Files are closed before the commit, so the staged files can replace them.
  files.closeAll();
  // The status flags are set only when TOTAL was part of the write.
  if (!commitTotals(staged, ok, problem, t.code, p.period,
                    total ? StatusFlags{{statCompTotalled, 1}, {statBaseTotalIn, 1}} : StatusFlags{}))
    return result;
  result.outcome = TotalOutcome::Written;
  return result;
}

namespace {

// The totals view over this table's definition.
void showTotals(diskTab& def, int period, const std::optional<std::string>& description) {
  // CurDiskTab points at this definition only while the view runs, and is then put back.
  diskTab* const held = CurDiskTab;
  CurDiskTab = &def;
  runTotalView(period, description);
  CurDiskTab = held;
}

}  // namespace

void directTotal(diskTab& def, int period, TotalFilters& filters) {
  def.readTableRow();
  // A code that names no table files: reading the row has said so.
  if (!os::isTableCode(def.code)) return;
  // Only base kinds '1' and '2' have a base table to sum.
  if (def.baseKind != '1' && def.baseKind != '2') {
    ui::errorBeep();
    showInfo(QStringLiteral("此表无基层表!"));
    return;
  }
  const std::string own = ownUnitCode();
  if (own.empty()) {
    ui::errorBeep();
    showInfo(QStringLiteral("单位注册信息还没有填好,不能汇总!"));
    return;
  }
  const std::string code = def.code;
  // A table already totalled for the period offers browsing instead; any answer but "汇总" shows the
  // totals and returns.
  if (getTabStat(code, period, statCompTotalled)) {
    ui::errorBeep();
    if (askConfirm(QStringLiteral("您想进行汇总,还是想浏览汇总结果?"), QStringLiteral("汇总"),
                   QStringLiteral("浏览")) != 1)
      return showTotals(def, period, std::nullopt);
  }
  DirectTotalJob job;
  job.shape = tableShapeOf(def);
  // The shape and row conditions are taken from def before def.releaseAll is called.
  for (const repRow& r : def.repRows) job.rowConditions.push_back(r.rowCondition);
  def.releaseAll();
  const std::optional<PeriodPaths> paths = periodPathsOf(dataDir(), code, period);
  if (!paths) return;
  job.paths = *paths;
  if (askConfirm(QStringLiteral("转入本单位的基层数据参加汇总吗?"), QStringLiteral("是"), QStringLiteral("否")) == 1) {
    // Transferring the unit's own base data needs the period's checked flag; makeSDC then builds
    // the store in the period directory.
    if (!getTabStat(code, period, statBaseChecked)) {
      ui::errorBeep();
      showInfo(QStringLiteral("有数据没有填好的单位或校核不平的单位,不能转入!"));
      return;
    }
    if (!makeSDC(job.paths.dir, dataDir(), own)) return;
  }
  // Filters are cleared on every run, so a cancelled dialog leaves no conditions from an earlier
  // run.
  filters.clear();
  if (!os::fileExists(job.paths.dir + "SDC.DBF")) return;
  if (askConfirm(QStringLiteral("要加入汇总过滤条件吗?"), QStringLiteral("是"), QStringLiteral("否")) == 1) {
    const std::string store = os::resolveCase(job.paths.dir + "SDC.DBF");
    // The cell and unit-code conditions are both checked over the store file.
    CondiContext context{store, job.shape.rowCount, static_cast<int>(job.shape.columns.size()), store};
    runCondi(context, filters);
  }
  job.filters = filters;
  const DirectTotalResult r = directTotalRun(job);
  if (r.outcome != TotalOutcome::Written) return;
  // The count of passing units is added to the description shown with the totals.
  filters.note += *text::encode(QStringLiteral("参加汇总单位: %1个").arg(r.units));
  showTotals(def, period, filters.note);
}

}  // namespace zemb
