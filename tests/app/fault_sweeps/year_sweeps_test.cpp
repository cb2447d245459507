// Failures and crashes at every file operation of the yearly fold: the
// yearly data, items and unit list written together over an earlier fold.
#include "../year/year_fixture.h"

#include "support/fault_runs.h"
#include "tables/period_files/interrupted_writes.h"

namespace {

using namespace yeartest;

TEST(FaultSweeps, YearFold) {
  for (int source : {0, 2}) {  // the base unit data; the totals
    Year y;
    const zemb::YearSource& s = zemb::yearSources()[static_cast<std::size_t>(source)];
    for (int q = 1; q <= 4; ++q) {
      std::map<std::string, Rows> units{{U1, same(std::to_string(10 * q))}};
      if (!s.totals) units[U2] = same(std::to_string(q));
      y.data(q, s.sourceName, s.totals ? nullptr : s.keyField, units);
    }
    ASSERT_EQ(y.fold(source, {1, 2}), 1);  // the earlier yearly report
    testsupport::FaultRun run;
    run.name = source == 0 ? "year fold: base units" : "year fold: totals";
    run.root = y.inst.root;
    run.seam = &y.seam;
    run.crashSamples = 50;
    run.operation = [&y, source] { return y.fold(source, {1, 2, 3, 4}) == 1; };
    run.nextOpen = [&y] { recoverYearDirectory(y.inst.yearDir); };
    testsupport::expectWhole(testsupport::runFaultSweeps(run));
    EXPECT_EQ(testsupport::peerRecords(y.file(0, s.sourceName)).size(), source == 0 ? 4u : 2u);
  }
}

}  // namespace
