#pragma once
// A sweep over the aggregation fixture's installation: every file under its
// root, the operator told through its seam, and the next open the start-up
// recovery of its year directory.
#include "../totals/totals_fixture.h"

#include "support/fault_runs.h"
#include "tables/period_files/interrupted_writes.h"

#include <functional>

namespace totalstest {

inline testsupport::FaultRun sweep(Totals& t, const char* name, std::function<bool()> op) {
  testsupport::FaultRun run;
  run.name = name;
  run.root = t.inst.root;
  run.seam = &t.seam;
  run.operation = std::move(op);
  run.nextOpen = [&t] { recoverYearDirectory(t.inst.yearDir); };
  return run;
}

}  // namespace totalstest
