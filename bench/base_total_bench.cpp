// Base aggregation of 10,000 units x 20 rows x 30 columns, beside one plain
// scan of the same SDATA through the table engine (every field of every
// record read as text). The ratio aggregation / scan is reported; the
// aggregation may cost at most twice the scan.
#include "app/totals/base_total.h"
#include "bench/unit_period.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "platform/dbf/dbf.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int units = 10000;
constexpr int rows = 20;
constexpr int columns = 30;

struct Period {
  QTemporaryDir dir;
  zemb::BaseTotalJob job;

  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

  Period() {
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
        for (int c = 1; c <= columns; ++c) d4fieldJ(df, c + 2)->assignDouble(k * 0.01 + row * 0.5 + c);
        d4append(df);
      }
    }
    d4close(df);
    d4close(uf);
    d4close(rf);
  }
};

Period& period() {
  static Period p;
  return p;
}

double scanSeconds = 0;
double totalSeconds = 0;

void BM_PlainScanOfSdata(benchmark::State& state) {
  auto& p = period();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Code4 settings;
    Data4* data = d4open(settings, p.job.paths.sdata.c_str());
    std::size_t bytes = 0;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
      for (int j = 1; j <= d4numFields(data); ++j) bytes += d4fieldJ(data, j)->str().size();
    d4close(data);
    benchmark::DoNotOptimize(bytes);
    scanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}

void BM_BaseAggregation(benchmark::State& state) {
  auto& p = period();
  bench::QuietSeam seam;
  ui::ScopedSeam scoped(seam);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (zemb::baseTotal(p.job) != zemb::TotalOutcome::Written) state.SkipWithError("aggregation failed");
    totalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (scanSeconds > 0) state.counters["ratio_to_scan"] = totalSeconds / scanSeconds;
}

BENCHMARK(BM_PlainScanOfSdata)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaseAggregation)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
