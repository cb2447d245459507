// Failures and crashes at every file operation of saving a unit in data
// entry: the unit's rows and its STAT in the unit list reach the disk
// together or not at all.
#include "../totals/totals_fixture.h"

#include "app/input/unit_status.h"
#include "support/fault_runs.h"
#include "tables/period_files/interrupted_writes.h"

namespace {

using namespace totalstest;

TEST(FaultSweeps, SavingAUnit) {
  Totals t;
  t.choose(zemb::UnitKind::Base);
  INPUTKnl knl;
  ASSERT_EQ(knl.open(t.file("SDATA1.DBF"), t.file("SDATA.DBF"), t.file("SSELE.DBF"), "SA01", 3), 1);

  testsupport::FaultRun run;
  run.name = "saving a unit";
  run.root = t.inst.root;
  run.seam = &t.seam;
  run.nextOpen = [&t] { recoverYearDirectory(t.inst.yearDir); };
  run.operation = [&] {
    // The sweep has put the files back under the open kernel.
    d4reload(knl.dataFile);
    d4reload(knl.unitList);
    knl.top();
    knl.skipUnit(1);
    knl.sync();
    // A value typed into the second unit's first row, still in the record
    // buffer when the save begins; the save writes its last row as well.
    d4fieldJ(knl.dataFile, 3)->assign("7");
    return zemb::saveUnitRows(knl, [&] {
      knl.skipRow(2);
      return d4fieldJ(knl.dataFile, 4)->assign("9") < 0 ? -1 : 1;
    });
  };
  const testsupport::FaultRunResult r = testsupport::runFaultSweeps(run);
  EXPECT_GT(r.failedAsBefore, 0);
  EXPECT_EQ(r.failBad, 0);
  EXPECT_EQ(r.crashMixed, 0);
  EXPECT_GT(r.crashBefore, 0);
  EXPECT_GT(r.crashAfter, 0);
  // What the save wrote: both rows.
  const Rows rows = rowsOf(t.file("SDATA.DBF"), U2);
  EXPECT_EQ(rows[0][1], "7.00");
  EXPECT_EQ(rows[2][2], "9.00");
}

}  // namespace
