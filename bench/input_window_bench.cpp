// The data-entry window over a period of 10,000 units x 20 rows x 30 columns.
//
// ComputeAllUnits / CheckAllUnits: ten calculation formulas
// "L<20+i>=L<2i-1>+L<2i>" computed for every unit, and the ten check
// formulas "L<20+i>==L<2i-1>+L<2i>" checked over every unit (the run from
// the first unit), as the window's buttons do. Reported as cell evaluations
// (result cells computed or compared) per second, beside a hand-written loop
// through the table engine doing the same arithmetic over the same records
// (vs_ref, see reference.h), the two alternating iteration by iteration;
// "memory_cells/s" is the same loop over values already in memory, the
// bound no file-based run can pass.
//
// UnitMove: moving from one unit to the next in a data-entry window (save,
// unit status, the grid following the unit list, redraw), as time per move
// over 100 and 10,000 units. The reference is the same window over 100
// units, so vs_ref near 1 for 10,000 units means a move does not grow with
// the number of units.
#include "data/kernel/input_knl.h"
// (the kernel header first: it must precede Qt's keyword macros)
#include "app/input/formula_run.h"
#include "app/input/input_window.h"
#include "bench/reference.h"
#include "bench/unit_period.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
#include "data/system/process_values.h"
#include "platform/dbf/dbf.h"
#include "tables/definition/disk_tab.h"

#include <QApplication>
#include <QLayout>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int units = 10000;
constexpr int rows = 20;
constexpr int columns = 30;
constexpr int formulas = 10;

double cellValue(int k, int r, int c) {
  if (c > 20) return cellValue(k, r, 2 * (c - 20) - 1) + cellValue(k, r, 2 * (c - 20));
  return (k % 1000) * 0.25 + r + c * 0.5;
}

// A period whose every unit is entered (STAT "1").
struct Period : bench::UnitPeriod {
  Period(int n, int perUnit) : bench::UnitPeriod(n, perUnit, columns, cellValue) {
    Code4 s;
    Data4* list = d4open(s, unitList.c_str());
    for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1)) d4fieldJ(list, 2)->assign("1");
    d4close(list);
  }
};

Period& period(int n, int perUnit = rows) {
  static std::map<std::pair<int, int>, std::unique_ptr<Period>> made;
  auto& p = made[{n, perUnit}];
  if (!p) p = std::make_unique<Period>(n, perUnit);
  return *p;
}

// The table's definition as the window reads it.
std::unique_ptr<diskTab> definition() {
  auto def = std::make_unique<diskTab>(nullptr);
  def->code = "C10201";
  def->baseKind = '2';
  def->rowCount = rows;
  def->colCount = columns;
  for (int c = 1; c <= columns; ++c) {
    repColumn col;
    col.colCode = "A" + std::to_string(c);
    def->repColumns.push_back(col);
  }
  for (int i = 1; i <= formulas; ++i) {
    const std::string l = "L" + std::to_string(20 + i), a = "L" + std::to_string(2 * i - 1),
                      b = "L" + std::to_string(2 * i);
    def->calcFormulas.push_back(l + "=" + a + "+" + b);
    def->checkFormulas.push_back(l + "==" + a + "+" + b);
  }
  def->calcCount = def->checkCount = formulas;
  return def;
}

bool closeTo(double a, double b) { return a - b >= -1e-6 && a - b < 1e-6; }

// The same arithmetic by hand through the table engine: every record of the
// data file, ten sums assigned (compute) or compared (check).
struct HandFiles {
  Code4 c;
  Data4* df = nullptr;
  explicit HandFiles(const Period& p) {
    c.safety = 0;
    df = d4open(c, p.data.c_str());
  }
  ~HandFiles() { d4close(df); }
  long run(bool check) {
    long fails = 0;
    std::vector<Field4*> f(columns + 1);
    for (int j = 1; j <= columns; ++j) f[static_cast<std::size_t>(j)] = d4fieldJ(df, j + 2);
    for (int rc = d4top(df); rc == 0; rc = d4skip(df, 1)) {
      for (int i = 1; i <= formulas; ++i) {
        const double sum = f[static_cast<std::size_t>(2 * i - 1)]->getDouble() + f[static_cast<std::size_t>(2 * i)]->getDouble();
        Field4* to = f[static_cast<std::size_t>(20 + i)];
        if (check) fails += !closeTo(to->getDouble(), sum);
        else to->assignDouble(sum);
      }
    }
    benchmark::DoNotOptimize(fails);
    return fails;
  }
};

// The same over values in memory.
double memoryLoop(bool check) {
  static std::vector<double> v;
  if (v.empty()) {
    v.resize(static_cast<std::size_t>(units) * rows * columns);
    for (int k = 0; k < units; ++k)
      for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
          v[(static_cast<std::size_t>(k) * rows + (r - 1)) * columns + (c - 1)] = cellValue(k, r, c);
  }
  return bench::medianSeconds([check] {
    long fails = 0;
    for (std::size_t at = 0; at < v.size(); at += columns)
      for (int i = 1; i <= formulas; ++i) {
        const double sum = v[at + 2 * i - 2] + v[at + 2 * i - 1];
        if (check) fails += !closeTo(v[at + 19 + i], sum);
        else v[at + 19 + i] = sum;
      }
    benchmark::DoNotOptimize(fails);
    benchmark::ClobberMemory();
  });
}

void computeOrCheck(benchmark::State& state, bool check) {
  Period& p = period(units);
  auto def = definition();
  INPUTKnl knl;
  if (knl.open("", p.data, p.unitList, "SA01", rows) != 1) {
    state.SkipWithError("kernel did not open");
    return;
  }
  HandFiles hand(p);
  if (hand.run(check) != 0) {
    state.SkipWithError("the hand loop found unbalanced cells");
    return;
  }
  const double memory = memoryLoop(check);
  BaseTableMode = 1;
  // The reference and the run alternate, so that both meet the same load
  // of the machine; each is the median of its times.
  bench::OwnTimer reference, own;
  bool wrong = false;
  for (auto _ : state) {
    reference.start();
    wrong = wrong || hand.run(check) != 0;
    reference.stop();
    own.start();
    if (check) {
      const zemb::CheckResult r = zemb::checkFormulas(knl, *def, zemb::equFromFirst);
      wrong = wrong || r.unitsChecked != units || r.failedUnits != 0;
    } else {
      const zemb::ComputeResult r = zemb::computeFormulas(knl, *def, true);
      wrong = wrong || r.units != units || !r.failures.empty();
    }
    own.stop();
  }
  BaseTableMode = 0;
  if (wrong) state.SkipWithError("not every unit was computed or balanced");
  const double cells = static_cast<double>(units) * rows * formulas;
  state.counters["cells/s"] = own.median() > 0 ? cells / own.median() : 0;
  state.counters["memory_cells/s"] = memory > 0 ? cells / memory : 0;
  bench::reportRatio(state, reference.median(), own);
}

void ComputeAllUnits(benchmark::State& state) { computeOrCheck(state, false); }
void CheckAllUnits(benchmark::State& state) { computeOrCheck(state, true); }

// A data-entry window over a period, with the grid over its kernel (no
// layout around it).
struct Window {
  zemb::TInputWindow w;
  explicit Window(Period& p) {
    w.knl = std::make_unique<INPUTKnl>();
    w.knl->open("", p.data, p.unitList, "SA01", rows);
    curKnl = w.knl.get();
    w.grid = new TCBGrid(w.Panel);
    w.Panel->layout()->addWidget(w.grid);
    w.grid->SetOptions(w.grid->Options() | goEditing | goAlwaysShowEditor);
    w.grid->SetKnl(w.knl.get());
    w.grid->updateStat = 1;
    w.resize(1000, 700);
    w.show();
    QApplication::processEvents();
  }
  ~Window() {
    delete w.grid;  // before the kernel goes
    w.grid = nullptr;
  }
  // One move to the next unit, drawn; back to the first at the end.
  void next() {
    if (w.knl->unitPos >= w.knl->unitCount) w.firstUnit();
    w.NextButtonClick();
    QApplication::processEvents();
  }
};

double secondsPerMove(Window& win, int moves) {
  const double start = bench::cpuSeconds();
  for (int i = 0; i < moves; ++i) win.next();
  return (bench::cpuSeconds() - start) / moves;
}

void UnitMove(benchmark::State& state) {
  double ref = 0;
  {
    Window small(period(100));
    secondsPerMove(small, 50);
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) t.push_back(secondsPerMove(small, 200));
    std::sort(t.begin(), t.end());
    ref = t[t.size() / 2];
  }
  Window win(period(static_cast<int>(state.range(0))));
  bench::OwnTimer own;
  for (auto _ : state) {
    own.start();
    win.next();
    own.stop();
  }
  state.counters["units"] = static_cast<double>(state.range(0));
  bench::reportRatio(state, ref, own);
}

// Opening a data-entry window over a period of 10,000 or 100,000 units (the
// kernel over its files, the grid, shown), as time per open, the files
// unchanged since the window was last opened over them (the first, untimed
// open builds the tags; later ones find them kept beside the files). The
// reference is the same open over 10,000 units: vs_ref at or above 0.5 for
// 100,000 units means an open takes at most twice as long at ten times the
// units.
double secondsToOpen(Period& p) {
  const double start = bench::cpuSeconds();
  double seconds = 0;
  {
    Window win(p);
    seconds = bench::cpuSeconds() - start;
    if (win.w.knl->unitCount != static_cast<int>(d4recCount(win.w.knl->unitList)) || win.w.knl->unitCount <= 0)
      seconds = -1;
  }
  return seconds;
}

// Period files written less than two seconds ago have no kept tags yet (a
// change in the same clock tick could leave their times as they were).
void letRest() { QThread::msleep(2100); }

void OpenWindow(benchmark::State& state) {
  Period& small = period(10000);
  Period& p = period(static_cast<int>(state.range(0)));
  letRest();
  secondsToOpen(small);
  secondsToOpen(p);
  // Only the opens are timed, the reference's and this size's alternating;
  // each figure is the median of its opens.
  std::vector<double> refs, opens;
  bool wrong = false;
  for (auto _ : state) {
    refs.push_back(secondsToOpen(small));
    const double t = secondsToOpen(p);
    wrong = wrong || t < 0 || refs.back() < 0;
    opens.push_back(t);
  }
  std::sort(refs.begin(), refs.end());
  const double ref = refs[refs.size() / 2];
  std::sort(opens.begin(), opens.end());
  if (wrong) state.SkipWithError("the window did not open over every unit");
  state.counters["units"] = static_cast<double>(state.range(0));
  state.counters["open_ms"] = opens[opens.size() / 2] * 1e3;
  bench::reportRatio(state, ref, opens[opens.size() / 2]);
}

BENCHMARK(ComputeAllUnits)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CheckAllUnits)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(UnitMove)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
