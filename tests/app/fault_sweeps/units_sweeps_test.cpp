// Failures and crashes at every file operation of the unit choice: the
// period files prepared (re-created when the definition changed) and every
// unit of the register added with its blank rows.
#include "../totals/totals_fixture.h"

#include "support/fault_runs.h"
#include "tables/period_files/interrupted_writes.h"

namespace {

using namespace totalstest;

// Not yet whole: the period files are created one by one and the units are
// added in place, so a failure or a crash part-way leaves some of them.
// Kept here, off, until the unit choice commits through the journal.
TEST(FaultSweeps, DISABLED_UnitChoice) {
  for (zemb::UnitKind kind : {zemb::UnitKind::Base, zemb::UnitKind::Comp}) {
    Totals t;
    testsupport::FaultRun run;
    run.name = kind == zemb::UnitKind::Base ? "base unit choice" : "comprehensive unit choice";
    run.root = t.inst.root;
    run.seam = &t.seam;
    run.operation = [&] {
      zemb::UnitChoice c(kind, P);
      return c.prepare(t.table(T)) == 1 && c.transferAll() > 0;
    };
    run.nextOpen = [&t] { recoverYearDirectory(t.inst.yearDir); };
    const testsupport::FaultRunResult r = testsupport::runFaultSweeps(run);
    EXPECT_EQ(r.failBad, 0);
    EXPECT_EQ(r.crashMixed, 0);
  }
}

}  // namespace
