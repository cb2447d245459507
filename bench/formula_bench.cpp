// Speed of the formula engine over cell ranges: the check formula
// "L5 == L1 + L2 + L3" and the calculation "L4 = L1 + L2 * 2 - L3", each
// compiled once and evaluated for 10,000 units of 20 rows. The kernel keeps
// the cells in memory, so the figures are the engine's own cost.
#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "data/formula/cell_refs.h"
#include "data/kernel/cur_knl.h"
#include "data/formula/expr4.h"
#include "data/system/process_values.h"
#include "platform/dbf/data4.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int units = 10000;
constexpr int rows = 20;
constexpr int columns = 6;

class MemoryKnl : public INPUTKnl {
 public:
  std::vector<double> cells = std::vector<double>(static_cast<std::size_t>(units) * rows * columns);
  int unit = 0;

  MemoryKnl() { rowsPerUnit = rows; }
  double* at(int row, int field) {
    return &cells[(static_cast<std::size_t>(unit) * rows + (row - 1)) * columns + (field - 3)];
  }
  bool readBlock(cellRange& r) override {
    std::size_t k = 0;
    for (int row = r.firstRow; row <= r.lastRow; ++row)
      for (int f = r.firstCol; f <= r.lastCol; ++f) r.values[k++] = *at(row, f);
    return true;
  }
  bool writeBlock(cellRange& r) override {
    std::size_t k = 0;
    for (int row = r.firstRow; row <= r.lastRow; ++row)
      for (int f = r.firstCol; f <= r.lastCol; ++f) *at(row, f) = r.values[k++];
    return true;
  }
};

struct Fixture {
  QTemporaryDir dir;
  Code4 code;
  Data4* data = nullptr;
  MemoryKnl knl;
  Fixture() {
    code.safety = 0;
    static const FIELD4INFO fields[] = {{"SA01", 'C', 9, 0}, {"ROWNO", 'N', 3, 0}, {nullptr, 0, 0, 0}};
    data = d4create(code, (dir.path().toStdString() + "/BENCH.DBF").c_str(), fields);
    for (std::size_t i = 0; i < knl.cells.size(); ++i) knl.cells[i] = static_cast<double>(i % 97);
    curKnl = &knl;
  }
  ~Fixture() {
    curKnl = nullptr;
    d4close(data);
  }
};

void run(benchmark::State& state, const char* formula, bool check) {
  Fixture f;
  Expr4Ptr e(expr4parseLow(f.data, formula));
  if (!e) {
    state.SkipWithError("formula does not compile");
    return;
  }
  long long cells = 0;
  for (auto _ : state) {
    for (f.knl.unit = 0; f.knl.unit < units; ++f.knl.unit) {
      failCount = 0;
      if (check) {
        benchmark::DoNotOptimize(expr4true(e.get()));
      } else {
        char* result = nullptr;
        benchmark::DoNotOptimize(expr4evaluate(e.get(), &result));
      }
      freeCellRefs();
    }
    cells += static_cast<long long>(units) * rows;
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
}

void CheckFormula(benchmark::State& state) { run(state, "L5 == L1 + L2 + L3", true); }
void CalculationFormula(benchmark::State& state) { run(state, "L4 = L1 + L2 * 2 - L3", false); }

BENCHMARK(CheckFormula)->Unit(benchmark::kMillisecond);
BENCHMARK(CalculationFormula)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
