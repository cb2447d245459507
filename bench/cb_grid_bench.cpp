// The record grid over big files: binding, moving to the end and reading a
// screenful of rows must not grow with the number of records.
#include "data/cb_grid_core.h"

#include "platform/dbf/dbf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kScreenRows = 30;

// One file per size, made once: CODE C(8), NAME C(20), VALUE N(12,2).
struct BigFile {
  std::string dir;
  std::string path;
  Code4 code;
  explicit BigFile(long records) {
    char templ[] = "/tmp/cbgridbench.XXXXXX";
    dir = ::mkdtemp(templ);
    path = dir + "/big.dbf";
    code.safety = 0;
    FIELD4INFO fields[] = {{"CODE", 'C', 8, 0}, {"NAME", 'C', 20, 0}, {"VALUE", 'N', 12, 2}, {nullptr, 0, 0, 0}};
    Data4* d = d4create(code, path.c_str(), fields);
    char buf[16];
    for (long i = 1; i <= records; ++i) {
      d4appendStart(d, 0);
      d4blank(d);
      std::snprintf(buf, sizeof buf, "%08ld", i);
      d4fieldJ(d, 1)->assign(buf);
      d4fieldJ(d, 2)->assign(std::string("name ") + buf);
      d4fieldJ(d, 3)->assignDouble(double(i) / 100);
      d4append(d);
    }
    d4close(d);
  }
  ~BigFile() {
    std::remove(path.c_str());
    ::rmdir(dir.c_str());
  }
};

BigFile& fileOf(long records) {
  static std::map<long, std::unique_ptr<BigFile>> files;
  auto& f = files[records];
  if (!f) f = std::make_unique<BigFile>(records);
  return *f;
}

void BM_OpenGrid(benchmark::State& state) {
  BigFile& f = fileOf(state.range(0));
  for (auto _ : state) {
    Code4 code;
    Data4* d = d4open(code, f.path.c_str());
    CBGridCore grid;
    grid.visibleRows = kScreenRows;
    grid.bindFile(d);
    benchmark::DoNotOptimize(grid.recordCount);
    grid.recallOnClose = 0;
  }
}

void BM_MoveToEnd(benchmark::State& state) {
  BigFile& f = fileOf(state.range(0));
  Code4 code;
  Data4* d = d4open(code, f.path.c_str());
  CBGridCore grid;
  grid.recallOnClose = 0;
  grid.visibleRows = kScreenRows;
  grid.bindFile(d);
  for (auto _ : state) {
    grid.Last();
    grid.First();
  }
}

void BM_DrawScreen(benchmark::State& state) {
  BigFile& f = fileOf(state.range(0));
  Code4 code;
  Data4* d = d4open(code, f.path.c_str());
  CBGridCore grid;
  grid.recallOnClose = 0;
  grid.visibleRows = kScreenRows;
  grid.bindFile(d);
  grid.MoveBy(static_cast<int32_t>(state.range(0) / 2));
  for (auto _ : state) {
    grid.forgetRows();
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= grid.columnCount(); ++c)
        benchmark::DoNotOptimize(grid.cellText(grid.rowWindow().indexOfRow(r), c));
  }
}

}  // namespace

BENCHMARK(BM_OpenGrid)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveToEnd)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawScreen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
