// Base aggregation of 1,000, 10,000 and 100,000 units x 20 rows x 30
// columns, beside a scan of the same SDATA through the table engine that
// reads the same 30 fields of every record as numbers and adds them up.
// The two are alternated, each timed in CPU time, and vs_ref (see
// reference.h) is the scan's median over the aggregation's: 1 / vs_ref is
// how many scans an aggregation costs, and it should stay the same at every
// size. The aggregation's result (the sums in MDATA) is checked.
#include "app/totals/base_total.h"
#include "bench/reference.h"
#include "bench/unit_period.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "platform/dbf/dbf.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int rows = 20;
constexpr int columns = 30;

double cell(int k, int row, int c) { return k * 0.01 + row * 0.5 + c; }

struct Period {
  QTemporaryDir dir;
  zemb::BaseTotalJob job;
  int units = 0;

  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

  explicit Period(int n) : units(n) {
    Code4 settings;
    settings.safety = 0;
    job.shape.code = "C10201";
    job.shape.baseKind = '2';
    job.shape.rowCount = rows;
    job.paths.table = "C10201";
    job.paths.period = 1;
    job.paths.dir = dir.path().toStdString() + "/";
    job.paths.ssele = path("SSELE.DBF");
    job.paths.sdata = path("SDATA.DBF");
    job.paths.msele = path("MSELE.DBF");
    job.paths.mdata = path("MDATA.DBF");
    job.registerPath = path("SLIST.DBF");

    Field4info d, m;
    d.add("SA01", 'C', 9);
    m.add("MA01", 'C', 9);
    d.add("LN", 'N', 3);
    m.add("LN", 'N', 3);
    for (int c = 1; c <= columns; ++c) {
      d.add(("A" + std::to_string(c)).c_str(), 'N', 14, 2);
      m.add(("A" + std::to_string(c)).c_str(), 'N', 14, 2);
    }
    Data4* df = d4create(settings, job.paths.sdata.c_str(), d);
    d4close(d4create(settings, job.paths.mdata.c_str(), m));
    Field4info u;
    u.add("SA01", 'C', 9);
    u.add("SA02", 'C', 30);
    u.add("STAT", 'C', 1);
    Data4* uf = d4create(settings, job.paths.ssele.c_str(), u);
    Field4info r;
    r.add("SA01", 'C', 9);
    r.add("SA02", 'C', 30);
    r.add("SA03", 'C', 60);
    Data4* rf = d4create(settings, job.registerPath.c_str(), r);
    for (Data4* f : {df, uf, rf}) d4bulkAppend(f, 1);
    Field4info ms;
    ms.add("MA01", 'C', 9);
    ms.add("MA02", 'C', 30);
    ms.add("HZ", 'C', 1);
    ms.add("STAT", 'C', 1);
    d4close(d4create(settings, job.paths.msele.c_str(), ms));
    char code[16];
    for (int k = 0; k < units; ++k) {
      std::snprintf(code, sizeof code, "%09d", k);
      for (Data4* f : {uf, rf}) {
        d4appendStart(f, 0);
        d4blank(f);
        d4fieldJ(f, 1)->assign(code);
        d4append(f);
      }
      for (int row = 1; row <= rows; ++row) {
        d4appendStart(df, 0);
        d4blank(df);
        d4fieldJ(df, 1)->assign(code);
        d4fieldJ(df, 2)->assignLong(row);
        for (int c = 1; c <= columns; ++c) d4fieldJ(df, c + 2)->assignDouble(cell(k, row, c));
        d4append(df);
      }
    }
    d4close(df);
    d4close(uf);
    d4close(rf);
  }
};

Period& period(int units) {
  static std::map<int, std::unique_ptr<Period>> made;
  auto& p = made[units];
  if (!p) p = std::make_unique<Period>(units);
  return *p;
}

// The reference: every record of SDATA, its 30 fields read as numbers.
double scan(const Period& p) {
  Code4 settings;
  Data4* data = d4open(settings, p.job.paths.sdata.c_str());
  std::vector<Field4*> fields;
  for (int c = 1; c <= columns; ++c) fields.push_back(d4fieldJ(data, c + 2));
  std::vector<double> sums(fields.size(), 0.0);
  for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
    for (std::size_t j = 0; j < fields.size(); ++j) sums[j] += fields[j]->getDouble();
  d4close(data);
  double total = 0;
  for (double s : sums) total += s;
  benchmark::DoNotOptimize(total);
  return total;
}

// Every sum of the pseudo unit's rows in MDATA as it should be.
bool resultRight(const Period& p) {
  Code4 settings;
  Data4* m = d4open(settings, p.job.paths.mdata.c_str());
  const double n = p.units, codes = n * (n - 1) / 2 * 0.01;
  int found = 0;
  bool right = true;
  for (int rc = d4top(m); rc == 0; rc = d4skip(m, 1)) {
    const int row = static_cast<int>(d4fieldJ(m, 2)->getDouble());
    ++found;
    for (int c = 1; c <= columns; ++c)
      right = right && std::fabs(d4fieldJ(m, c + 2)->getDouble() - (codes + n * (row * 0.5 + c))) < 0.005;
  }
  d4close(m);
  return right && found == rows;
}

void BM_BaseAggregation(benchmark::State& state) {
  auto& p = period(static_cast<int>(state.range(0)));
  bench::QuietSeam seam;
  ui::ScopedSeam scoped(seam);
  scan(p);  // warm the page cache
  std::vector<double> scans;
  bench::OwnTimer own;
  bool failed = false;
  for (auto _ : state) {
    const double start = bench::cpuSeconds();
    scan(p);
    scans.push_back(bench::cpuSeconds() - start);
    own.start();
    failed = failed || zemb::baseTotal(p.job) != zemb::TotalOutcome::Written;
    own.stop();
  }
  if (failed) state.SkipWithError("aggregation failed");
  else if (!resultRight(p)) state.SkipWithError("wrong sums in MDATA");
  std::sort(scans.begin(), scans.end());
  state.counters["units"] = p.units;
  bench::reportRatio(state, scans[scans.size() / 2], own);
}

BENCHMARK(BM_BaseAggregation)->Arg(1000)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaseAggregation)->Arg(10000)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaseAggregation)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
