// Failures and crashes at every file operation of the operations that
// rewrite period files from the aggregation side: base, comprehensive and
// direct-report aggregation, filling the direct-report store and turning it
// back into base data, and the upward report. After a failed run every file
// is as before and the operator was told; after a crash and the next start
// every file is all as before or all as after.
#include "installation_sweep.h"

#include "app/direct_report/direct_stores.h"
#include "app/totals/direct_total.h"
#include "app/up_report/up_report.h"
#include "platform/os/file_ops.h"
#include "support/fault_runs.h"
#include "tables/period_files/interrupted_writes.h"

#include <cerrno>

namespace {

using namespace totalstest;
using testsupport::expectWhole;
using zemb::TotalOutcome;
using zemb::UnitKind;

const std::string own = "110000000";  // the installation's unit code

// Both base units chosen and entered, checked, ready to be aggregated.
void entered(Totals& t) {
  t.choose(UnitKind::Base);
  t.enter("SDATA.DBF", U1, {{"1", "2", "3"}, {"3", "4", "7"}, {"5", "6", "11"}});
  t.enter("SDATA.DBF", U2, {{"10", "20", "30"}, {"30", "40", "70"}, {"50", "60", "110"}});
  t.set("SDATA1.DBF", U1, "RS", "1.5");
  t.set("SDATA1.DBF", U2, "RS", "2.25");
  t.set("SSELE.DBF", U1, "STAT", "2");
  t.set("SSELE.DBF", U2, "STAT", "2");
  setTabStat(T, P, statBaseChecked, 1);
}

TEST(FaultSweeps, Aggregations) {
  Totals t;
  entered(t);
  const zemb::BaseTotalJob base = t.baseJob();
  expectWhole(testsupport::runFaultSweeps(
      sweep(t, "base aggregation", [&] { return zemb::baseTotal(base) == TotalOutcome::Written; })));

  t.choose(UnitKind::Comp);
  t.enter("MDATA.DBF", C1, {{"100", "200"}, {"300", "400"}, {"500", "600"}});
  const zemb::CompTotalJob comp = t.compJob();
  expectWhole(testsupport::runFaultSweeps(
      sweep(t, "comprehensive aggregation", [&] { return zemb::compTotalRun(comp) == TotalOutcome::Written; })));

  // The upward report over the comprehensive totals.
  ASSERT_EQ(zemb::compTotalRun(comp), TotalOutcome::Written);
  const TableShape shape = tableShapeOf(t.table(T));
  zemb::UpReportJob up;
  up.paths = &comp.paths;
  up.shape = &shape;
  up.ownLevel = 'B';
  for (const repRow& r : t.def->repRows) up.rowLevels.push_back(r.rowLevel);
  t.def->releaseAll();
  expectWhole(testsupport::runFaultSweeps(
      sweep(t, "upward report", [&] { return zemb::writeUpReport(up) == zemb::UpReportOutcome::Written; })));
}

TEST(FaultSweeps, DirectReportStores) {
  Totals t;
  entered(t);
  const std::string dir = t.inst.periodDir(T, P);
  expectWhole(testsupport::runFaultSweeps(
      sweep(t, "filling the direct-report store", [&] { return zemb::makeSDC(dir, t.inst.yearDir, own) == 1; })));

  ASSERT_EQ(zemb::makeSDC(dir, t.inst.yearDir, "220000000"), 1);
  ASSERT_EQ(zemb::makeSDC(dir, t.inst.yearDir, own), 1);
  zemb::DirectTotalJob job;
  job.shape = tableShapeOf(t.table(T));
  t.def->releaseAll();
  job.paths = *periodPathsOf(dataDir(), T, P);
  expectWhole(testsupport::runFaultSweeps(sweep(
      t, "direct-report aggregation", [&] { return zemb::directTotalRun(job).outcome == TotalOutcome::Written; })));

  t.enter("SDATA.DBF", U1, {{"7"}});
  expectWhole(testsupport::runFaultSweeps(
      sweep(t, "direct-report store into base data", [&] { return zemb::sdcToBaseRun(T, P, 3, true) > 0; })));
}

// A disk that fills up half-way through the base aggregation of 1,000
// units: the operator is told and every file stays as it was.
TEST(FaultSweeps, AFullDiskDuringTheBaseAggregationOfAThousandUnits) {
  testsupport::InstallationSpec install = totalsSpec();
  install.baseUnits.clear();
  for (int i = 1; i <= 1000; ++i) {
    std::string code = std::to_string(i);
    code.insert(0, 9 - code.size(), '0');
    install.baseUnits.push_back({code, gb("厂"), gb("工厂"), {i % 2 ? "1300000" : "1302000", "110100"}});
  }
  Totals t(install);
  t.choose(UnitKind::Base);
  {
    Code4 s;
    Data4* data = d4open(s, t.file("SDATA.DBF").c_str());
    ASSERT_TRUE(data);
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
      d4fieldJ(data, 3)->assign(std::to_string(d4recNo(data)));
      d4fieldJ(data, 4)->assign("2");
    }
    d4close(data);
  }
  const zemb::BaseTotalJob job = t.baseJob();
  const testsupport::FileImage before = testsupport::imageOf(t.inst.root);
  os::resetFileOps();
  ASSERT_EQ(zemb::baseTotal(job), TotalOutcome::Written);
  const long long ops = os::fileOpCount();
  const testsupport::FileImage after = testsupport::imageOf(t.inst.root);
  ASSERT_NE(testsupport::differences(before, after), "");

  for (long long full : {ops / 4, ops / 2, ops * 3 / 4}) {
    testsupport::restoreImage(t.inst.root, before);
    const std::size_t shown = t.seam.events.size();
    os::resetFileOps();
    os::armFileFault({os::FaultMode::Fail, full, ENOSPC, true});
    EXPECT_EQ(zemb::baseTotal(job), TotalOutcome::Failed) << "disk full from operation " << full << " of " << ops;
    os::resetFileOps();
    EXPECT_GT(t.seam.events.size(), shown);
    EXPECT_TRUE(t.seam.lastText().contains(QStringLiteral("原有数据未改变"))) << t.seam.lastText().toStdString();
    EXPECT_EQ(testsupport::differences(before, testsupport::imageOf(t.inst.root)), "") << "from " << full;
  }
}

}  // namespace
