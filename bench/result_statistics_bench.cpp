// The statistics and correlation matrix of an analysis result of 100,000
// data rows x 20 items (and a total row), as the statistics form computes
// them: the data rows read through the table engine, the five statistics
// of every item and the matrix of coefficients. Reported as a ratio to a
// reference (vs_ref, see reference.h): a hand-written loop reading the same
// numbers from the same file the cheapest way the engine offers (every
// record in turn, each field read as a number) and computing the same
// quantities in one pass of sums, sums of squares and cross products. The
// two run alternately, and the results are checked against each other.
#include "analysis/stats/item_statistics.h"
#include "bench/reference.h"
#include "platform/dbf/dbf.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kItems = 20;

struct ResultFile {
  QTemporaryDir dir;
  std::string path;
  ResultFile() {
    path = dir.path().toStdString() + "/Total.dbf";
    Code4 c;
    c.safety = 0;
    Field4info fields;
    fields.add("SA01", 'C', 9, 0);
    fields.add("ROWNAME", 'C', 20, 0);
    fields.add("LN", 'N', 6, 0);
    fields.add("ISDETAIL", 'C', 1, 0);
    for (int i = 1; i <= kItems; ++i) fields.add(("A" + std::to_string(i)).c_str(), 'N', 16, 2);
    Data4* d = d4create(c, path.c_str(), fields);
    d4bulkAppend(d, 1);
    for (int r = 0; r <= kRows; ++r) {
      d4appendStart(d, 0);
      d4blank(d);
      d4fieldJ(d, 3)->assignDouble(r + 1);
      for (int i = 0; i < kItems; ++i) {
        const double v = r == 0 ? 1e9 : std::fmod(r * (i + 3) * 7.31, 1000.0) - 300 + i * (r % 17);
        d4fieldJ(d, 5 + i)->assignDouble(std::round(v * 100) / 100);
      }
      d4append(d);
    }
    d4close(d);
  }
};

ResultFile& resultFile() {
  static ResultFile f;
  return f;
}

struct Results {
  std::vector<quelvora::ItemStatistics> stats;
  std::vector<double> matrix;
};

Results own(Data4* d) {
  const quelvora::DataRows rows = quelvora::CountDataRows(d, true);
  const quelvora::ItemValues v = quelvora::readItemValues(d, rows, kItems);
  return {quelvora::computeItemStatistics(v), quelvora::computeCorrelation(v)};
}

// The hand loop: one pass over the records, sums kept per item and pair.
Results reference(Data4* d) {
  std::vector<Field4*> f;
  for (int i = 0; i < kItems; ++i) f.push_back(d4fieldJ(d, 5 + i));
  std::vector<double> x(kItems), sum(kItems, 0), lo(kItems, 1e300), hi(kItems, -1e300);
  std::vector<double> cross(kItems * kItems, 0);
  long n = 0;
  for (int rc = d4go(d, 2); rc == 0; rc = d4skip(d, 1), ++n) {
    for (int i = 0; i < kItems; ++i) {
      x[i] = f[i]->getDouble();
      sum[i] += x[i];
      lo[i] = std::min(lo[i], x[i]);
      hi[i] = std::max(hi[i], x[i]);
    }
    for (int i = 0; i < kItems; ++i)
      for (int j = i; j < kItems; ++j) cross[i * kItems + j] += x[i] * x[j];
  }
  Results out;
  std::vector<double> mean(kItems), var(kItems);
  for (int i = 0; i < kItems; ++i) {
    mean[i] = sum[i] / n;
    var[i] = cross[i * kItems + i] / n - mean[i] * mean[i];
    out.stats.push_back({sum[i], mean[i], std::sqrt(var[i]), hi[i], lo[i]});
  }
  out.matrix.assign(kItems * kItems, 0);
  for (int i = 0; i < kItems; ++i)
    for (int j = i; j < kItems; ++j)
      out.matrix[i * kItems + j] = out.matrix[j * kItems + i] =
          (cross[i * kItems + j] / n - mean[i] * mean[j]) / std::sqrt(var[i] * var[j]);
  return out;
}

bool agree(const Results& a, const Results& b) {
  auto close = [](double p, double q) { return std::abs(p - q) <= 1e-6 * std::max(1.0, std::abs(q)); };
  if (a.stats.size() != b.stats.size() || a.matrix.size() != b.matrix.size()) return false;
  for (std::size_t i = 0; i < a.stats.size(); ++i) {
    const auto& s = a.stats[i];
    const auto& t = b.stats[i];
    if (!close(s.sum, t.sum) || !close(s.mean, t.mean) || !close(s.deviation, t.deviation) ||
        !close(s.maximum, t.maximum) || !close(s.minimum, t.minimum))
      return false;
  }
  for (std::size_t i = 0; i < a.matrix.size(); ++i)
    if (!close(a.matrix[i], b.matrix[i])) return false;
  return true;
}

void BM_StatisticsWithCorrelation(benchmark::State& state) {
  Code4 c;
  Data4* d = d4open(c, resultFile().path.c_str());
  bench::OwnTimer mine;
  std::vector<double> refTimes;
  Results a, b;
  for (auto _ : state) {
    mine.start();
    a = own(d);
    mine.stop();
    const double start = bench::cpuSeconds();
    b = reference(d);
    refTimes.push_back(bench::cpuSeconds() - start);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
  if (!agree(a, b)) {
    state.SkipWithError("the statistics differ from the reference");
    std::fprintf(stderr, "results differ\n");
  }
  std::sort(refTimes.begin(), refTimes.end());
  bench::reportRatio(state, refTimes[refTimes.size() / 2], mine);
  state.counters["cells"] = benchmark::Counter(static_cast<double>(kRows) * kItems * state.iterations(),
                                               benchmark::Counter::kIsRate);
  d4close(d);
}
BENCHMARK(BM_StatisticsWithCorrelation)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
