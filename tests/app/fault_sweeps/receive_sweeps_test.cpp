// Failures and crashes at every file operation of receiving a package: a
// lower unit's standard package (the unit joins the register and the
// period's list, its rows go into the data files) and a base direct-report
// package (the period's store and its twin made from it).
#include "../packages/packages_fixture.h"

#include "support/fault_runs.h"
#include "tables/period_files/interrupted_writes.h"

#include <filesystem>

namespace {

using namespace packagestest;
using testsupport::expectWhole;

// A receive over the higher installation. The package is expanded into the
// year's TEMP, scratch that every receive makes anew: it is put back after
// each run and at the next open, so that the sweep sees the data files.
testsupport::FaultRun receiveSweep(HigherSite& h, const char* name, std::function<bool()> receive) {
  const std::string temp = h.inst.yearDir + "TEMP";
  std::filesystem::create_directories(temp);
  const testsupport::FileImage scratch = testsupport::imageOf(temp);
  testsupport::FaultRun run;
  run.name = name;
  run.root = h.inst.root;
  run.seam = &h.seam;
  run.crashSamples = 50;
  run.operation = [&h, temp, scratch, receive] {
    const bool ok = receive();
    testsupport::restoreImage(temp, scratch);
    return ok;
  };
  run.nextOpen = [&h, temp, scratch] {
    recoverYearDirectory(h.inst.yearDir);
    testsupport::restoreImage(temp, scratch);
  };
  return run;
}

TEST(FaultSweeps, StandardPackageReceived) {
  Shared shared;
  const std::string pak = shared.path("2002REP.pak");
  {
    LowerSite low;
    low.packTo(pak);
  }
  HigherSite high;
  expectWhole(testsupport::runFaultSweeps(receiveSweep(high, "standard package received", [&] {
    high.seam.answers = {true, true};  // the unit added to MLIST and to MSELE
    return high.receive(pak) == 1;
  })));
  EXPECT_EQ(rowsOf(high.file("MDATA.DBF"), Lower).size(), 3u);
}

TEST(FaultSweeps, BaseDirectPackageReceived) {
  Shared shared;
  const std::string pak = shared.path("2002BASE.pak");
  {
    LowerSite low;
    low.packBaseDirectTo(pak);
  }
  HigherSite high;
  high.choose(zemb::UnitKind::Base);
  expectWhole(testsupport::runFaultSweeps(
      receiveSweep(high, "base direct package received", [&] { return receiveBase(pak) == 1; })));
  EXPECT_EQ(rows(high.file("SDC.DBF")).size(), 6u);
}

}  // namespace
