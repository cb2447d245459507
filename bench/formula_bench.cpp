// Speed of the formula engine over cell ranges, for 10,000 units of 20 rows.
//
// CheckFormula / CalculationFormula: "L5 == L1 + L2 + L3" and
// "L4 = L1 + L2 * 2 - L3" compiled once and evaluated per unit over a kernel
// that keeps its cells in memory, so the figures are the engine's own cost;
// the reference is a hand-written loop doing the same arithmetic over the same
// cells.
//
// CheckFormulaOverFile: "L3 == L1 + L2" end to end through a real INPUTKnl
// over a DBF; the reference is a hand-written loop over the same file through
// the table engine (seek the unit, read its rows' three fields, compare).
//
// Each reports cells read per second and its ratio to the reference (vs_ref,
// see reference.h).
#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "bench/reference.h"
#include "bench/unit_period.h"
#include "data/formula/cell_refs.h"
#include "data/kernel/cur_knl.h"
#include "data/formula/expr4.h"
#include "data/system/process_values.h"
#include "platform/dbf/dbf.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int units = 10000;
constexpr int rows = 20;
constexpr int columns = 6;

class MemoryKnl : public INPUTKnl {
 public:
  std::vector<double> cells = std::vector<double>(static_cast<std::size_t>(units) * rows * columns);
  int unit = 0;
  long long cellsRead = 0;

  MemoryKnl() { rowsPerUnit = rows; }
  double* at(int row, int field) {
    return &cells[(static_cast<std::size_t>(unit) * rows + (row - 1)) * columns + (field - 3)];
  }
  bool readBlock(cellRange& r) override {
    std::size_t k = 0;
    for (int row = r.firstRow; row <= r.lastRow; ++row)
      for (int f = r.firstCol; f <= r.lastCol; ++f) r.values[k++] = *at(row, f);
    cellsRead += static_cast<long long>(k);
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

bool closeTo(double a, double b) { return a - b >= -1e-6 && a - b < 1e-6; }

// The same work as the formula, written by hand over the kernel's cells.
void handCheck(MemoryKnl& k) {
  long fails = 0;
  for (k.unit = 0; k.unit < units; ++k.unit)
    for (int r = 1; r <= rows; ++r)
      fails += !closeTo(*k.at(r, 7), *k.at(r, 3) + *k.at(r, 4) + *k.at(r, 5));
  benchmark::DoNotOptimize(fails);
}

void handCalculation(MemoryKnl& k) {
  for (k.unit = 0; k.unit < units; ++k.unit)
    for (int r = 1; r <= rows; ++r) *k.at(r, 6) = *k.at(r, 3) + *k.at(r, 4) * 2 - *k.at(r, 5);
  benchmark::ClobberMemory();
}

void run(benchmark::State& state, const char* formula, bool check) {
  Fixture f;
  Expr4Ptr e(expr4parseLow(f.data, formula));
  if (!e) {
    state.SkipWithError("formula does not compile");
    return;
  }
  double ref = bench::medianSeconds([&] { check ? handCheck(f.knl) : handCalculation(f.knl); });
  bench::OwnTimer own;
  f.knl.cellsRead = 0;
  long held = 0;  // units the check found true, over every run
  for (auto _ : state) {
    own.start();
    for (f.knl.unit = 0; f.knl.unit < units; ++f.knl.unit) {
      failCount = 0;
      if (check) {
        held += expr4true(e.get()) == 1;
      } else {
        char* result = nullptr;
        benchmark::DoNotOptimize(expr4evaluate(e.get(), &result));
      }
      freeCellRefs();
    }
    own.stop();
  }
  // The result beside the same arithmetic by hand: the units whose every
  // row holds, or every computed cell.
  bool right = true;
  long want = 0;
  for (f.knl.unit = 0; f.knl.unit < units; ++f.knl.unit) {
    MemoryKnl& k = f.knl;
    bool all = true;
    for (int r = 1; r <= rows; ++r) {
      all = all && closeTo(*k.at(r, 7), *k.at(r, 3) + *k.at(r, 4) + *k.at(r, 5));
      if (!check) right = right && closeTo(*k.at(r, 6), *k.at(r, 3) + *k.at(r, 4) * 2 - *k.at(r, 5));
    }
    want += all;
  }
  if (check) right = held == want * static_cast<long>(state.iterations());
  if (!right) state.SkipWithError("the formula's result differs from the hand loop's");
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(f.knl.cellsRead), benchmark::Counter::kIsRate);
  bench::reportRatio(state, ref, own);
}

void CheckFormula(benchmark::State& state) { run(state, "L5 == L1 + L2 + L3", true); }
void CalculationFormula(benchmark::State& state) { run(state, "L4 = L1 + L2 * 2 - L3", false); }

// A period of 10,000 units x 20 rows x 10 columns N(12,2) where column 3 is
// the sum of columns 1 and 2 on every row, so the check always holds.
struct Period : bench::UnitPeriod {
  Period()
      : bench::UnitPeriod(units, rows, 10, [](int k, int r, int c) {
          const double a = k * 0.25 + r, b = r * 1.5;
          return c == 1 ? a : c == 2 ? b : c == 3 ? a + b : c * 3.5 + k;
        }) {}
};

Period& period() {
  static Period p;
  return p;
}

// By hand through the table engine: each unit's rows found by its code on a
// tag, three fields of each row read and compared.
struct HandFiles {
  Code4 c;
  Data4* df = nullptr;
  Data4* uf = nullptr;
  explicit HandFiles(const Period& p) {
    c.safety = 0;
    df = d4open(c, p.data.c_str());
    uf = d4open(c, p.unitList.c_str());
    TAG4INFO tags[] = {{"DATA", "SA01", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    i4create(df, nullptr, tags);
    d4tagSelect(df, Tag4(*df, "DATA"));
  }
  ~HandFiles() {
    d4close(df);
    d4close(uf);
  }
  void check() {
    Field4* unitCode = d4fieldJ(uf, 1);
    Field4* code = d4fieldJ(df, 1);
    Field4 *a = d4fieldJ(df, 3), *b = d4fieldJ(df, 4), *sum = d4fieldJ(df, 5);
    const std::size_t width = static_cast<std::size_t>(code->len());
    long fails = 0;
    for (int rc = d4top(uf); rc == 0; rc = d4skip(uf, 1)) {
      const char* unit = unitCode->ptr();
      int n = 0;
      for (int r = d4seekN(df, unit, unitCode->len()); r == 0 && n < rows && std::memcmp(code->ptr(), unit, width) == 0;
           r = d4skip(df, 1), ++n)
        fails += !closeTo(sum->getDouble(), a->getDouble() + b->getDouble());
    }
    benchmark::DoNotOptimize(fails);
  }
};

void CheckFormulaOverFile(benchmark::State& state) {
  Period& p = period();
  INPUTKnl knl;
  if (knl.open("", p.data, p.unitList, "SA01", rows) != 1) {
    state.SkipWithError("kernel did not open");
    return;
  }
  Expr4Ptr e(expr4parseLow(knl.dataFile, "L3 == L1 + L2"));
  if (!e) {
    state.SkipWithError("formula does not compile");
    return;
  }
  HandFiles hand(p);
  hand.check();  // warm the page cache
  double ref = bench::medianSeconds([&] { hand.check(); });
  curKnl = &knl;
  valuesInMemory = 0;
  bench::OwnTimer own;
  long long cells = 0;
  long failed = 0;
  for (auto _ : state) {
    own.start();
    knl.top();
    for (int u = 0; u < units; ++u) {
      failCount = 0;
      failed += expr4true(e.get()) != 1;
      freeCellRefs();
      cells += 3LL * rows;
      if (u + 1 < units) knl.skipUnit(1);
    }
    own.stop();
  }
  curKnl = nullptr;
  if (failed) state.SkipWithError("the check failed on some unit");
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
  bench::reportRatio(state, ref, own);
}

BENCHMARK(CheckFormula)->Unit(benchmark::kMillisecond);
BENCHMARK(CalculationFormula)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckFormulaOverFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
