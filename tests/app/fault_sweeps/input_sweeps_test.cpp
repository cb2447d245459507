// Failures and crashes at every file operation of data entry's writers:
// saving a unit (its rows and its STAT in the unit list), computing every
// unit and a check run over every unit reach the disk together or not at
// all.
#include "installation_sweep.h"

#include "app/input/formula_run.h"
#include "app/input/unit_status.h"
#include "support/fault_runs.h"
#include "tables/period_files/interrupted_writes.h"

namespace {

using namespace totalstest;
using testsupport::expectWhole;

// A sweep over the open kernel, which the sweep's restored files are read
// into anew before each run.
testsupport::FaultRun sweep(Totals& t, INPUTKnl& knl, const char* name, std::function<bool()> op) {
  return sweep(t, name, [&knl, op] {
    d4reload(knl.dataFile);
    d4reload(knl.unitList);
    knl.top();
    return op();
  });
}

TEST(FaultSweeps, ComputingAndCheckingEveryUnit) {
  testsupport::InstallationSpec install = totalsSpec();
  for (auto& table : install.tables) table.rep.checkFormulas = {"L3==L1+L2"};
  Totals t(install);
  t.choose(zemb::UnitKind::Base);
  t.enter("SDATA.DBF", U1, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
  t.enter("SDATA.DBF", U2, {{"10", "20"}, {"30", "40"}, {"50", "60"}});
  t.set("SSELE.DBF", U1, "STAT", "1");
  t.set("SSELE.DBF", U2, "STAT", "1");
  diskTab& def = t.table(T);
  def.readCalcFormulas();
  def.readCheckFormulas();
  INPUTKnl knl;
  ASSERT_EQ(knl.open(t.file("SDATA1.DBF"), t.file("SDATA.DBF"), t.file("SSELE.DBF"), "SA01", 3), 1);

  expectWhole(testsupport::runFaultSweeps(sweep(t, knl, "computing every unit", [&] {
    const zemb::ComputeResult r = zemb::computeFormulas(knl, def, true);
    return r.written && r.units == 2;
  })));
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U2)[2][3], "110.00");

  expectWhole(testsupport::runFaultSweeps(sweep(t, knl, "checking every unit", [&] {
    const zemb::CheckResult r = zemb::checkFormulas(knl, def, zemb::equFromFirst);
    return r.written && r.unitsChecked == 2;
  })));
  for (const auto& row : rows(t.file("SSELE.DBF"))) EXPECT_EQ(row[2], "2");
  def.releaseAll();
}

TEST(FaultSweeps, SavingAUnit) {
  Totals t;
  t.choose(zemb::UnitKind::Base);
  INPUTKnl knl;
  ASSERT_EQ(knl.open(t.file("SDATA1.DBF"), t.file("SDATA.DBF"), t.file("SSELE.DBF"), "SA01", 3), 1);

  expectWhole(testsupport::runFaultSweeps(sweep(t, knl, "saving a unit", [&] {
    knl.skipUnit(1);
    knl.sync();
    // A value typed into the second unit's first row, still in the record
    // buffer when the save begins; the save writes its last row as well.
    d4fieldJ(knl.dataFile, 3)->assign("7");
    return zemb::saveUnitRows(knl, [&] {
      knl.skipRow(2);
      return d4fieldJ(knl.dataFile, 4)->assign("9") < 0 ? -1 : 1;
    });
  })));
  // What the save wrote: both rows.
  const Rows rows = rowsOf(t.file("SDATA.DBF"), U2);
  EXPECT_EQ(rows[0][1], "7.00");
  EXPECT_EQ(rows[2][2], "9.00");
}

}  // namespace
