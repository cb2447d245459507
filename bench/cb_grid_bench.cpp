// The record grid over big files: binding, moving to the end and reading a
// screenful of rows must not grow with the number of records.
#include "data/grid/cb_grid_core.h"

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
    char buf[24];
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

// A descending tag over the file's codes that leaves out the first 499 records, selected
// on the open file (built once per file, outside the timed loops).
struct TaggedFile {
  Code4 code;
  Data4* data = nullptr;
  Index4* index = nullptr;
  explicit TaggedFile(const std::string& path) {
    code.safety = 0;
    data = d4open(code, path.c_str());
    TAG4INFO tags[] = {{"CODES", "CODE", "CODE>='00000500'", 0, r4descending}, {nullptr, nullptr, nullptr, 0, 0}};
    index = i4create(data, nullptr, tags);
    d4tagSelect(data, Tag4(*data, "CODES"));
  }
};

TaggedFile& taggedOf(long records) {
  static std::map<long, std::unique_ptr<TaggedFile>> files;
  auto& f = files[records];
  if (!f) f = std::make_unique<TaggedFile>(fileOf(records).path);
  return *f;
}

// A grid over the file: plain (record order) or over the tagged file.
struct Grid {
  Code4 code;
  Data4* data = nullptr;
  CBGridCore grid;
  Grid(long records, bool tagged) {
    grid.recallOnClose = 0;  // the tagged file stays open for the next run
    grid.visibleRows = kScreenRows;
    if (tagged) {
      TaggedFile& t = taggedOf(records);
      data = t.data;
      grid.cdxIndex = t.index;
    } else {
      data = d4open(code, fileOf(records).path.c_str());
    }
    grid.bindFile(data);
  }
};

void BM_OpenGrid(benchmark::State& state) {
  BigFile& f = fileOf(state.range(0));
  for (auto _ : state) {
    Code4 code;
    Data4* d = d4open(code, f.path.c_str());
    CBGridCore grid;
    grid.recallOnClose = 0;
    grid.visibleRows = kScreenRows;
    grid.bindFile(d);
    benchmark::DoNotOptimize(grid.recordCount);
  }
}

// Binding a grid to a file whose tag is selected, and counting what it shows.
void BM_OpenGridTagged(benchmark::State& state) {
  TaggedFile& t = taggedOf(state.range(0));
  for (auto _ : state) {
    CBGridCore grid;
    grid.recallOnClose = 0;
    grid.visibleRows = kScreenRows;
    grid.cdxIndex = t.index;
    grid.bindFile(t.data);
    grid.top();
    benchmark::DoNotOptimize(grid.recordCount);
  }
}

void moveToEnd(benchmark::State& state, bool tagged) {
  Grid g(state.range(0), tagged);
  state.counters["shown"] = g.grid.recordCount;
  for (auto _ : state) {
    g.grid.Last();
    g.grid.First();
  }
}

void drawScreen(benchmark::State& state, bool tagged) {
  Grid g(state.range(0), tagged);
  state.counters["shown"] = g.grid.recordCount;
  g.grid.MoveBy(g.grid.recordCount / 2);
  for (auto _ : state) {
    g.grid.forgetRows();
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= g.grid.columnCount(); ++c)
        benchmark::DoNotOptimize(g.grid.cellText(g.grid.rowWindow().indexOfRow(r), c));
  }
}

void BM_MoveToEnd(benchmark::State& state) { moveToEnd(state, false); }
void BM_MoveToEndTagged(benchmark::State& state) { moveToEnd(state, true); }
void BM_DrawScreen(benchmark::State& state) { drawScreen(state, false); }
void BM_DrawScreenTagged(benchmark::State& state) { drawScreen(state, true); }

}  // namespace

// Sizes: the first argument of the program may replace the big size
// (e.g. "cb_grid_bench 100000"); the small one is always 10,000 records.
#define GRID_SIZES(b) b->Arg(10000)->Arg(bigSize())->Unit(benchmark::kMicrosecond)

namespace {
long& bigSizeSlot() {
  static long n = 1000000;
  return n;
}
long bigSize() { return bigSizeSlot(); }
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) {
    const long n = std::strtol(argv[1], nullptr, 10);
    if (n > 0) bigSizeSlot() = n;
  }
  GRID_SIZES(benchmark::RegisterBenchmark("BM_OpenGrid", BM_OpenGrid));
  GRID_SIZES(benchmark::RegisterBenchmark("BM_OpenGridTagged", BM_OpenGridTagged));
  GRID_SIZES(benchmark::RegisterBenchmark("BM_MoveToEnd", BM_MoveToEnd));
  GRID_SIZES(benchmark::RegisterBenchmark("BM_MoveToEndTagged", BM_MoveToEndTagged));
  GRID_SIZES(benchmark::RegisterBenchmark("BM_DrawScreen", BM_DrawScreen));
  GRID_SIZES(benchmark::RegisterBenchmark("BM_DrawScreenTagged", BM_DrawScreenTagged));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
