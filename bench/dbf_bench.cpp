// Speed of the table engine over files of 1,000,000 records. Every benchmark
// reports records per second (items_per_second). BM_PlainRead reads the scan
// file with a plain read() loop in the same run, as the yardstick for the scan.
//
// The files are made once in a scratch directory ($TMPDIR or /tmp) and
// removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf/dbf.h"

namespace {

constexpr long kRecords = 1000000;
constexpr int kNumericFields = 20;

std::string scratchDir() {
  static std::string dir = [] {
    std::string templ = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    templ += "/dbfbench.XXXXXX";
    return std::string(::mkdtemp(templ.data()));
  }();
  return dir;
}

std::string path(const char* name) { return scratchDir() + "/" + name; }

void quiet(Code4& c) {
  c.safety = 0;
  c.errOpen = 0;
}

// 20 fields N(10,2).
const std::string& numbersFile() {
  static std::string file = [] {
    std::string p = path("NUMBERS.DBF");
    Code4 c;
    quiet(c);
    std::vector<std::string> names;
    std::vector<FIELD4INFO> fields;
    for (int i = 1; i <= kNumericFields; ++i) names.push_back(std::string(1, 'F').append(std::to_string(i)));
    for (const std::string& n : names) fields.push_back({n.c_str(), 'N', 10, 2});
    fields.push_back({nullptr, 0, 0, 0});
    Data4* d = d4create(c, p.c_str(), fields.data());
    for (long r = 0; r < kRecords; ++r) {
      d4appendStart(d, 0);
      for (int j = 1; j <= kNumericFields; ++j) d4fieldJ(d, j)->assignDouble((r % 1000) * 0.25 + j);
      d4append(d);
    }
    d4close(d);
    return p;
  }();
  return file;
}

// KEY C(9) in a shuffled order, VALUE N(12,2).
const std::string& keysFile() {
  static std::string file = [] {
    std::string p = path("KEYS.DBF");
    Code4 c;
    quiet(c);
    FIELD4INFO fields[] = {{"KEY", 'C', 9, 0}, {"VALUE", 'N', 12, 2}, {nullptr, 0, 0, 0}};
    Data4* d = d4create(c, p.c_str(), fields);
    std::mt19937 rng(7);
    std::vector<long> perm(kRecords);
    for (long i = 0; i < kRecords; ++i) perm[std::size_t(i)] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    char key[16];
    for (long r = 0; r < kRecords; ++r) {
      d4appendStart(d, 0);
      std::snprintf(key, sizeof key, "K%08ld", perm[std::size_t(r)]);
      d4fieldJ(d, 1)->assign(key);
      d4fieldJ(d, 2)->assignDouble(r * 0.5);
      d4append(d);
    }
    d4close(d);
    return p;
  }();
  return file;
}

void BM_Scan(benchmark::State& state) {
  Code4 c;
  quiet(c);
  Data4* d = d4open(c, numbersFile().c_str());
  for (auto _ : state) {
    long n = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  d4close(d);
}

void BM_ScanReadingAField(benchmark::State& state) {
  Code4 c;
  quiet(c);
  Data4* d = d4open(c, numbersFile().c_str());
  Field4* f = d4fieldJ(d, kNumericFields);
  for (auto _ : state) {
    double sum = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) sum += f->getDouble();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  d4close(d);
}

void BM_PlainRead(benchmark::State& state) {
  std::vector<char> buf(1 << 20);
  const std::string& file = numbersFile();
  for (auto _ : state) {
    int fd = ::open(file.c_str(), O_RDONLY);
    long total = 0;
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0) total += n;
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Append(benchmark::State& state) {
  FIELD4INFO fields[] = {{"KEY", 'C', 9, 0}, {"VALUE", 'N', 12, 2}, {nullptr, 0, 0, 0}};
  std::string p = path("APPEND.DBF");
  for (auto _ : state) {
    state.PauseTiming();
    Code4 c;
    quiet(c);
    Data4* d = d4create(c, p.c_str(), fields);
    state.ResumeTiming();
    for (long r = 0; r < kRecords; ++r) {
      d4appendStart(d, 0);
      d4blank(d);
      d4fieldJ(d, 1)->assign("K0000000");
      d4fieldJ(d, 2)->assignDouble(r * 0.5);
      d4append(d);
    }
    d4close(d);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  ::unlink(p.c_str());
}

void BM_BuildTag(benchmark::State& state) {
  Code4 c;
  quiet(c);
  Data4* d = d4open(c, keysFile().c_str());
  TAG4INFO tags[] = {{"BYKEY", "KEY", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  for (auto _ : state) {
    Index4* index = i4create(d, nullptr, tags);
    benchmark::DoNotOptimize(index);
    state.PauseTiming();
    i4close(index);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  d4close(d);
}

void BM_RandomSeek(benchmark::State& state) {
  constexpr long kSeeks = 100000;
  Code4 c;
  quiet(c);
  Data4* d = d4open(c, keysFile().c_str());
  TAG4INFO tags[] = {{"BYKEY", "KEY", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  i4create(d, nullptr, tags);
  d4tagSelect(d, Tag4(*d, "BYKEY"));
  std::mt19937 rng(11);
  std::uniform_int_distribution<long> pick(0, kRecords - 1);
  std::vector<std::string> keys;
  char key[16];
  for (long i = 0; i < kSeeks; ++i) {
    std::snprintf(key, sizeof key, "K%08ld", pick(rng));
    keys.push_back(key);
  }
  long found = 0;
  for (auto _ : state) {
    for (const std::string& k : keys) found += d4seek(d, k.c_str()) == 0;
  }
  if (found != static_cast<long>(state.iterations()) * kSeeks) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations() * kSeeks);
  d4close(d);
}

void BM_Pack(benchmark::State& state) {
  std::string p = path("PACK.DBF");
  for (auto _ : state) {
    state.PauseTiming();
    {
      // A copy of the numbers file with every tenth record marked.
      std::FILE* in = std::fopen(numbersFile().c_str(), "rb");
      std::FILE* out = std::fopen(p.c_str(), "wb");
      std::vector<char> buf(1 << 20);
      std::size_t n;
      while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, out);
      std::fclose(in);
      std::fclose(out);
    }
    Code4 c;
    quiet(c);
    Data4* d = d4open(c, p.c_str());
    for (long r = 10; r <= kRecords; r += 10) {
      d4go(d, r);
      d4delete(d);
    }
    d4flush(d);
    state.ResumeTiming();
    d4pack(d);
    state.PauseTiming();
    if (d4recCount(d) != kRecords - kRecords / 10) state.SkipWithError("wrong count after pack");
    d4close(d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  ::unlink(p.c_str());
}

}  // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanReadingAField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildTag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomSeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* f : {"NUMBERS.DBF", "KEYS.DBF"}) ::unlink(path(f).c_str());
  ::rmdir(scratchDir().c_str());
  return 0;
}
