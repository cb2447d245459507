// Block reads and writes of the input kernel over a period of 10,000 units x
// 20 rows x 30 columns, reported as cells per second and as a ratio to a
// reference (vs_ref, see reference.h): a plain read() of the data file for
// the reads; for the writes (non-zero values), a hand-written loop through
// the table engine assigning the same values to the same records.
#include "data/kernel/input_knl.h"
#include "bench/reference.h"
#include "bench/unit_period.h"
#include "platform/dbf/dbf.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include <memory>
#include <string>

namespace {

constexpr int units = 10000;
constexpr int rows = 20;
constexpr int columns = 30;

struct Period : bench::UnitPeriod {
  Period() : bench::UnitPeriod(units, rows, columns, [](int k, int r, int c) { return k + r * 0.5 + c; }) {}
};

Period& period() {
  static Period p;
  return p;
}

long plainRead(const std::string& file) {
  static std::vector<char> buf(1 << 20);
  int fd = ::open(file.c_str(), O_RDONLY);
  long total = 0;
  ssize_t n;
  while ((n = ::read(fd, buf.data(), buf.size())) > 0) total += n;
  ::close(fd);
  benchmark::DoNotOptimize(total);
  return total;
}

double blockValue(int unit, int r, int c, int pass) { return unit * 0.5 + r * 0.25 + c + pass; }

// The writes by hand: each unit's rows found on a tag, every field assigned.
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
  void write(int pass) {
    Field4* unitCode = d4fieldJ(uf, 1);
    Field4* code = d4fieldJ(df, 1);
    const std::size_t width = static_cast<std::size_t>(code->len());
    int u = 0;
    for (int rc = d4top(uf); rc == 0; rc = d4skip(uf, 1), ++u) {
      const char* unit = unitCode->ptr();
      int r = 0;
      for (int s = d4seekN(df, unit, unitCode->len()); s == 0 && r < rows && std::memcmp(code->ptr(), unit, width) == 0;
           s = d4skip(df, 1), ++r)
        for (int col = 1; col <= columns; ++col) d4fieldJ(df, col + 2)->assignDouble(blockValue(u, r + 1, col, pass));
    }
    d4flush(df);
  }
};

void runBlocks(benchmark::State& state, bool write) {
  auto& p = period();
  plainRead(p.data);
  double ref = 0;
  if (write) {
    HandFiles hand(p);
    int pass = 0;
    ref = bench::medianSeconds([&] { hand.write(++pass); }, 3);
  } else {
    ref = bench::medianSeconds([&] { plainRead(p.data); }, 7);
  }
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
  bench::OwnTimer own;
  int pass = 10;
  for (auto _ : state) {
    own.start();
    k.top();
    for (int u = 0; u < units; ++u) {
      if (write) {
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < columns; ++c)
            range.values[static_cast<std::size_t>(r) * columns + c] = blockValue(u, r + 1, c + 1, pass);
        k.writeBlock(range);
      } else {
        k.readBlock(range);
      }
      cells += static_cast<long long>(rows) * columns;
      if (u + 1 < units) k.skipUnit(1);
    }
    benchmark::DoNotOptimize(range.values.data());
    own.stop();
    ++pass;
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
  bench::reportRatio(state, ref, own);
}

void BM_ReadBlocks(benchmark::State& state) { runBlocks(state, false); }
void BM_WriteBlocks(benchmark::State& state) { runBlocks(state, true); }

BENCHMARK(BM_ReadBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
