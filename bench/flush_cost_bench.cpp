// What flushing to disk costs: the base aggregation of 2,000 units x 20
// rows x 30 columns (its results committed through the journal, every
// staged file, the journal and the directory flushed) and the data-entry
// save of one unit (zemb::saveUnitRows: its rows and STAT committed in place
// with their kept records, journal, files and directory flushed), each
// beside the same work with the flushes switched off (os::setFileFlushes).
// The two runs alternate; "vs_ref" = time without flushes / time with them,
// on the wall clock (a flush waits for the disk, which CPU time would not
// show).
#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/unit_status.h"
#include "app/totals/base_total.h"
#include "bench/reference.h"
#include "bench/unit_period.h"
#include "platform/dbf/dbf.h"
#include "platform/os/file_ops.h"
#include "platform/ui/message_seam.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int units = 2000, rows = 20, columns = 30;

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Period {
  bench::UnitPeriod base{units, rows, columns, [](int k, int r, int c) { return k * 0.01 + r * 0.5 + c; }};
  zemb::BaseTotalJob job;

  Period() {
    Code4 settings;
    settings.safety = 0;
    const std::string dir = base.dir.path().toStdString() + "/";
    job.shape.code = "C10201";
    job.shape.baseKind = '2';
    job.shape.rowCount = rows;
    job.paths.table = "C10201";
    job.paths.period = 1;
    job.paths.dir = dir;
    job.paths.ssele = base.unitList;
    job.paths.sdata = base.data;
    job.paths.msele = dir + "MSELE.DBF";
    job.paths.mdata = dir + "MDATA.DBF";
    job.registerPath = dir + "SLIST.DBF";
    Field4info m;
    m.add("MA01", 'C', 9);
    m.add("LN", 'C', 3);
    for (int c = 1; c <= columns; ++c) m.add(("A" + std::to_string(c)).c_str(), 'N', 12, 2);
    d4close(d4create(settings, job.paths.mdata.c_str(), m));
    Field4info ms;
    ms.add("MA01", 'C', 9);
    ms.add("MA02", 'C', 30);
    ms.add("HZ", 'C', 1);
    ms.add("STAT", 'C', 1);
    d4close(d4create(settings, job.paths.msele.c_str(), ms));
    Field4info r;
    r.add("SA01", 'C', 9);
    r.add("SA02", 'C', 30);
    Data4* reg = d4create(settings, job.registerPath.c_str(), r);
    Code4 s2;
    Data4* list = d4open(s2, base.unitList.c_str());
    for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1)) {
      d4appendStart(reg, 0);
      d4blank(reg);
      d4fieldJ(reg, 1)->assign(d4fieldJ(list, 1)->str());
      d4append(reg);
    }
    d4close(reg);
  }
};

Period& period() {
  static Period p;
  return p;
}

// Runs work with and without flushes alternately; reports the ratio.
template <class Work>
void alternate(benchmark::State& state, Work&& work) {
  std::vector<double> with, without;
  for (auto _ : state) {
    for (bool flushes : {false, true}) {
      os::setFileFlushes(flushes);
      const double start = wallSeconds();
      if (!work()) state.SkipWithError("the work failed");
      (flushes ? with : without).push_back(wallSeconds() - start);
    }
  }
  os::setFileFlushes(true);
  std::sort(with.begin(), with.end());
  std::sort(without.begin(), without.end());
  const double own = with[with.size() / 2], ref = without[without.size() / 2];
  state.counters["ref_ms"] = ref * 1e3;
  state.counters["own_ms"] = own * 1e3;
  state.counters["vs_ref"] = own > 0 ? ref / own : 0;
}

void BM_BaseAggregationFlushed(benchmark::State& state) {
  Period& p = period();
  bench::QuietSeam seam;
  ui::ScopedSeam scoped(seam);
  alternate(state, [&] {
    if (zemb::baseTotal(p.job) != zemb::TotalOutcome::Written) return false;
    // Its own result: the pseudo-unit's 20 rows in MDATA.
    Code4 s;
    Data4* m = d4open(s, p.job.paths.mdata.c_str());
    const bool ok = m && d4recCount(m) == rows;
    d4close(m);
    return ok;
  });
}

// The data-entry save: a value typed into the current unit's first row
// (its STAT "0"), then the save (its rows and STAT through one commit that keeps only
// their records). Each round saves the next unit; the check reads the value
// and the STAT back from the disk through a handle of its own.
void BM_UnitSaveFlushed(benchmark::State& state) {
  Period& p = period();
  bench::QuietSeam seam;
  ui::ScopedSeam scoped(seam);
  INPUTKnl knl;
  if (knl.open("", p.base.data, p.base.unitList, "SA01", 3) != 1) {
    state.SkipWithError("the kernel does not open");
    return;
  }
  long round = 0;
  alternate(state, [&] {
    ++round;
    const int unit = static_cast<int>(round % units);
    knl.top();
    if (unit > 0) knl.skipUnit(unit);
    knl.sync();
    // An unentered unit as the save finds it: its STAT goes to "1".
    d4field(knl.unitList, "STAT")->assign("0");
    d4fieldJ(knl.dataFile, 3)->assignDouble(static_cast<double>(round));
    if (!zemb::saveUnitRows(knl, [] { return 0; })) return false;
    Code4 s;
    Data4* check = d4open(s, p.base.data.c_str());
    const bool saved = check && d4go(check, static_cast<long>(unit) * rows + 1) == 0 &&
                       d4fieldJ(check, 3)->getDouble() == static_cast<double>(round);
    Data4* list = d4open(s, p.base.unitList.c_str());
    const bool status = list && d4go(list, unit + 1) == 0 && d4field(list, "STAT")->str() == "1";
    code4close(&s);
    return saved && status;
  });
}

BENCHMARK(BM_BaseAggregationFlushed)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnitSaveFlushed)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
