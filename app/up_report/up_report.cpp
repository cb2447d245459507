#include "app/up_report/up_report.h"

#include "app/browse/view_windows.h"
#include "app/totals/total_files.h"
#include "data/dialogs/period_choice.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"
#include "platform/dbf/dbf.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_file_sets.h"
#include "tables/period_files/period_layouts.h"
#include "tables/period_files/staged_files.h"

#include <filesystem>
#include <optional>

namespace zemb {

namespace {

void refuse(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

// Starts a blank record of fresh and fills every field from `first` on from
// the field of the same name of from's current record (a field from lacks
// stays blank).
bool fillByName(Data4* fresh, Data4* from, int first) {
  if (d4appendStart(fresh, 0) < 0 || d4blank(fresh) < 0) return false;
  if (!from || d4eof(from) || d4bof(from)) return true;
  for (int j = first; j <= d4numFields(fresh); ++j) {
    Field4* to = d4fieldJ(fresh, j);
    if (Field4* source = d4field(from, to->name()); source && to->assignField(*source) < 0) return false;
  }
  return true;
}

}  // namespace

UpReportOutcome writeUpReport(const UpReportJob& job) {
  const PeriodPaths& p = *job.paths;
  const TableShape& t = *job.shape;
  const PeriodFields columns = reportFields(t, job.ownLevel);
  const PeriodFields items = t.hasItems() ? reportItemFields(t, job.ownLevel) : PeriodFields{};
  std::vector<std::string> targets = {p.report};
  if (!items.empty()) targets.push_back(p.report1);
  if (!checkWritable(targets)) return UpReportOutcome::Failed;

  Code4 settings;
  settings.autoOpen = 0;
  settings.safety = 0;
  OpenFiles files(settings);
  Data4* total = files.open(p.total);
  Data4* total1 = items.empty() ? nullptr : files.open(p.total1);
  bool ok = files.ok();
  StagedFiles staged(settings);
  if (ok) {
    Data4* report = staged.stage(p.report, toField4info(columns));
    ok = report != nullptr;
    // Record k of the totals is definition row k; rows of the own level
    // stay here and the others are numbered anew without gaps.
    long number = 0;
    std::size_t k = 0;
    for (int rc = d4top(total); ok && rc == 0 && k < job.rowLevels.size(); rc = d4skip(total, 1), ++k) {
      if (job.rowLevels[k] == job.ownLevel) continue;
      ok = fillByName(report, total, 2) && d4fieldJ(report, 1)->assignLong(++number) >= 0 && d4append(report) >= 0;
    }
  }
  if (ok && !items.empty()) {
    Data4* report1 = staged.stage(p.report1, toField4info(items));
    d4top(total1);
    ok = report1 && fillByName(report1, total1, 1) && d4append(report1) >= 0;
  }
  files.closeAll();
  // The report, the removal of an item file no item goes to any more and
  // flag 9 change together.
  const bool dropItems = items.empty() && os::fileExists(p.report1);
  if (dropItems) staged.keep(p.report1);
  staged.keep(makeYearPath(fileNameTable[fnTabStat]));
  const auto inPlace = [&] {
    return (!dropItems || os::removeFile(os::resolveCase(p.report1))) &&
           writeTabStat(t.code, p.period, statReportChecked, 0);
  };
  if (!ok || !staged.commit(inPlace)) {
    staged.discard();
    error4set(&settings, 0);
    refuse(QStringLiteral("上报表不能写入,原有上报表未改变!"));
    return UpReportOutcome::Failed;
  }
  return UpReportOutcome::Written;
}

void makeUpReport() {
  diskTab* def = CurDiskTab;
  if (!def) return;
  const char own = getUnitLevel();
  if (own == 'A') return refuse(QStringLiteral("部级单位,不形成上报表!"));
  def->readTableRow();
  if (def->defLevel == own) return refuse(QStringLiteral("本级定义的表,不形成上报表!"));
  const int period = def->code.empty() ? 0 : choosePeriod(def->code[0]);
  if (period == 0) return;
  const std::optional<PeriodPaths> paths = periodPathsOf(dataDir(), def->code, period);
  if (!paths || !os::fileExists(paths->total)) return refuse(QStringLiteral("汇总库文件不存在!"));
  if (!getTabStat(def->code, period, statCompTotalled)) {
    refuse(QStringLiteral("综合汇总未完成,不能形成上报表!"));
    setTabStat(def->code, period, statReportChecked, 0);
    return;
  }
  const TableShape shape = tableShapeOf(*def);
  UpReportJob job;
  job.paths = &*paths;
  job.shape = &shape;
  job.ownLevel = own;
  for (const repRow& r : def->repRows) job.rowLevels.push_back(r.rowLevel);
  def->releaseAll();
  // Checked before anything is written: a run that stops leaves the old report.
  if (shape.hasItems() && !os::fileExists(paths->total1)) return refuse(QStringLiteral("补充汇总库文件不存在!"));
  if (writeUpReport(job) != UpReportOutcome::Written) return;
  runUpReportView(period);
}

}  // namespace zemb
