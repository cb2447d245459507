// Block reads and writes of the input kernel over a period of 10,000 units x
// 20 rows x 30 columns, reported as cells per second.
#include "data/kernel/input_knl.h"
#include "platform/dbf/dbf.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int units = 10000;
constexpr int rows = 20;
constexpr int columns = 30;

struct Period {
  QTemporaryDir dir;
  std::string data, unitList;

  Period() {
    data = dir.filePath("SDATA.DBF").toStdString();
    unitList = dir.filePath("SSELE.DBF").toStdString();
    Code4 settings;
    settings.safety = 0;
    Field4info d;
    d.add("SA01", 'C', 9);
    d.add("LN", 'C', 3);
    for (int c = 1; c <= columns; ++c) d.add(("A" + std::to_string(c)).c_str(), 'N', 12, 2);
    Data4* df = d4create(settings, data.c_str(), d);
    Field4info u;
    u.add("SA01", 'C', 9);
    u.add("STAT", 'C', 1);
    Data4* uf = d4create(settings, unitList.c_str(), u);
    char code[16];
    for (int k = 0; k < units; ++k) {
      std::snprintf(code, sizeof code, "%09d", k);
      d4appendStart(uf, 0);
      d4blank(uf);
      d4fieldJ(uf, 1)->assign(code);
      d4append(uf);
      for (int r = 1; r <= rows; ++r) {
        d4appendStart(df, 0);
        d4blank(df);
        d4fieldJ(df, 1)->assign(code);
        d4fieldJ(df, 2)->assign(std::to_string(r));
        for (int c = 1; c <= columns; ++c) d4fieldJ(df, c + 2)->assignDouble(k + r * 0.5 + c);
        d4append(df);
      }
    }
    d4close(df);
    d4close(uf);
  }
};

Period& period() {
  static Period p;
  return p;
}

void runBlocks(benchmark::State& state, bool write) {
  auto& p = period();
  INPUTKnl k;
  if (k.open("", p.data, p.unitList, "SA01", rows) != 1) {
    state.SkipWithError("kernel did not open");
    return;
  }
  cellRange range;
  range.firstRow = 1;
  range.lastRow = rows;
  range.firstCol = 3;
  range.lastCol = columns + 2;
  range.sizeValues();
  long long cells = 0;
  for (auto _ : state) {
    k.top();
    for (int u = 0; u < units; ++u) {
      if (write) k.writeBlock(range);
      else k.readBlock(range);
      cells += static_cast<long long>(rows) * columns;
      if (u + 1 < units) k.skipUnit(1);
    }
    benchmark::DoNotOptimize(range.values.data());
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
}

void BM_ReadBlocks(benchmark::State& state) { runBlocks(state, false); }
void BM_WriteBlocks(benchmark::State& state) { runBlocks(state, true); }

BENCHMARK(BM_ReadBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
