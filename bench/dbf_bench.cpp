// Speed of the table engine over files of 1,000,000 records. Every benchmark
// reports records (or values) per second and its ratio to a reference run
// beside it (see reference.h): a plain read() of the file for the scans, a
// plain write() for appending, sorting the keys by hand for a tag build.
//
// The files are made once in a scratch directory ($TMPDIR or /tmp) and
// removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/reference.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/record_numbers.h"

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

// One plain read() pass over a file in 1 MiB pieces: the scan's reference.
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

double plainReadSeconds(const std::string& file) {
  plainRead(file);  // warm the page cache
  return bench::medianSeconds([&] { plainRead(file); }, 7);
}

// Moving only: every record is made current, no field is read.
void BM_ScanMoving(benchmark::State& state) {
  Code4 c;
  quiet(c);
  Data4* d = d4open(c, numbersFile().c_str());
  double ref = plainReadSeconds(numbersFile());
  bench::OwnTimer own;
  for (auto _ : state) {
    own.start();
    long n = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) ++n;
    benchmark::DoNotOptimize(n);
    own.stop();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  bench::reportRatio(state, ref, own);
  d4close(d);
}

// Every field (or only the first) of every record read as a number, the
// fields of a record read together where the processor allows it (see
// RecordNumbers), or one at a time.
void scanReading(benchmark::State& state, bool together, int fieldsRead) {
  dbf::allowDigitVectors(together);
  Code4 c;
  quiet(c);
  Data4* d = d4open(c, numbersFile().c_str());
  std::vector<Field4*> fields;
  for (int j = 1; j <= fieldsRead; ++j) fields.push_back(d4fieldJ(d, j));
  double ref = plainReadSeconds(numbersFile());
  bench::OwnTimer own;
  double sum = 0;
  for (auto _ : state) {
    own.start();
    // One running total per field: a single total would chain every addition
    // to the one before it through memory, timing that chain rather than the
    // reading.
    std::vector<double> sums(fields.size(), 0.0);
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
      for (std::size_t j = 0; j < fields.size(); ++j) sums[j] += fields[j]->getDouble();
    sum = 0;
    for (double s : sums) sum += s;
    benchmark::DoNotOptimize(sum);
    own.stop();
  }
  // Every value is (r % 1000) * 0.25 + j: the sum is known.
  double want = 0;
  for (long r = 0; r < 1000; ++r)
    for (int j = 1; j <= fieldsRead; ++j) want += r * 0.25 + j;
  want *= kRecords / 1000;
  if (std::fabs(sum - want) > 1e-3 * want) state.SkipWithError("wrong sum");
  state.SetItemsProcessed(state.iterations() * kRecords * fieldsRead);
  bench::reportRatio(state, ref, own);
  state.counters["together"] = dbf::digitVectorsUsed() ? 1 : 0;
  d4close(d);
  dbf::allowDigitVectors(true);
}

void BM_ScanReadingEveryField(benchmark::State& state) { scanReading(state, true, kNumericFields); }
void BM_ScanReadingEveryFieldOneByOne(benchmark::State& state) { scanReading(state, false, kNumericFields); }
void BM_ScanReadingOneField(benchmark::State& state) { scanReading(state, true, 1); }
void BM_ScanReadingOneFieldOneByOne(benchmark::State& state) { scanReading(state, false, 1); }

// Appends 1,000,000 records of non-zero values, record by record (range 0)
// or to a file being built (range 1, d4bulkAppend), each record's fields
// assigned; or to a file being built, each record copied whole, as a file
// rewritten with one unit replaced copies the others' records (the engine's
// own cost per appended record, without the fields' formatting): into the
// record buffer and appended (range 2), or handed over in one call with
// d4appendRecord (range 3). The reference writes the
// same number of bytes with plain write() calls of 1 MiB. The two alternate
// round by round on the same clock (CPU time), each the median of its
// rounds; the file appended is read back after every round.
void BM_Append(benchmark::State& state) {
  const bool bulk = state.range(0) != 0;
  const bool copied = state.range(0) >= 2;
  const bool handed = state.range(0) == 3;
  FIELD4INFO fields[] = {{"KEY", 'C', 9, 0}, {"VALUE", 'N', 12, 2}, {nullptr, 0, 0, 0}};
  std::string p = path("APPEND.DBF");
  std::string raw = path("APPEND.RAW");
  const std::size_t bytes = std::size_t(kRecords) * 22;
  const std::vector<char> block(1 << 20, '1');
  auto plainWrite = [&] {
    int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t done = 0; done < bytes; done += block.size())
      if (::write(fd, block.data(), std::min(block.size(), bytes - done)) < 0) break;
    ::close(fd);
  };
  auto readsBack = [&] {
    Code4 c;
    quiet(c);
    Data4* d = d4open(c, p.c_str());
    long n = 0;
    double sum = 0;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++n) sum += d4fieldJ(d, 2)->getDouble();
    const double want = 0.5 * (double(kRecords) * (kRecords - 1) / 2) + 0.25 * kRecords;
    const bool right = n == kRecords && d4recCount(d) == kRecords && std::fabs(sum - want) <= 1e-6 * want;
    d4close(d);
    return right;
  };
  // The records to copy: the same as the assigned ones.
  std::vector<char> records;
  if (copied) {
    char rec[23];
    records.resize(std::size_t(kRecords) * 22);
    for (long r = 0; r < kRecords; ++r) {
      std::snprintf(rec, sizeof rec, " K0000000 %12.2f", r * 0.5 + 0.25);
      std::memcpy(records.data() + std::size_t(r) * 22, rec, 22);
    }
  }
  std::vector<double> refs;
  bench::OwnTimer own;
  bool right = true;
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(raw.c_str());
    const double start = bench::cpuSeconds();
    plainWrite();
    refs.push_back(bench::cpuSeconds() - start);
    ::unlink(p.c_str());
    Code4 c;
    quiet(c);
    Data4* d = d4create(c, p.c_str(), fields);
    if (bulk) d4bulkAppend(d, 1);
    state.ResumeTiming();
    own.start();
    if (handed) {
      for (long r = 0; r < kRecords; ++r) d4appendRecord(d, records.data() + std::size_t(r) * 22);
    } else if (copied) {
      for (long r = 0; r < kRecords; ++r) {
        d4appendStart(d, 0);
        std::memcpy(d4record(d), records.data() + std::size_t(r) * 22, 22);
        d4append(d);
      }
    } else {
      for (long r = 0; r < kRecords; ++r) {
        d4appendStart(d, 0);
        d4blank(d);
        d4fieldJ(d, 1)->assign("K0000000");
        d4fieldJ(d, 2)->assignDouble(r * 0.5 + 0.25);
        d4append(d);
      }
    }
    d4close(d);
    own.stop();
    state.PauseTiming();
    right = right && readsBack();
    state.ResumeTiming();
  }
  if (!right) state.SkipWithError("the appended file reads back wrong");
  std::sort(refs.begin(), refs.end());
  state.SetItemsProcessed(state.iterations() * kRecords);
  bench::reportRatio(state, refs[refs.size() / 2], own);
  ::unlink(raw.c_str());
  ::unlink(p.c_str());
}

// The keys of the file read by hand and sorted: the reference for a tag build.
double sortKeysSeconds() {
  return bench::medianSeconds([] {
    Code4 c;
    quiet(c);
    Data4* d = d4open(c, keysFile().c_str());
    std::vector<std::pair<std::string, long>> keys;
    keys.reserve(kRecords);
    Field4* f = d4fieldJ(d, 1);
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) keys.emplace_back(f->str(), d4recNo(d));
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
    d4close(d);
  }, 3);
}

// The same keys, one a line, sorted by GNU sort in the byte order of the
// tag: CPU time of the sort process (user and system).
double gnuSortSeconds() {
  const std::string lines = path("KEYS.TXT"), sorted = path("KEYS.SORTED");
  {
    Code4 c;
    quiet(c);
    Data4* d = d4open(c, keysFile().c_str());
    std::FILE* out = std::fopen(lines.c_str(), "w");
    Field4* f = d4fieldJ(d, 1);
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) std::fprintf(out, "%s\n", f->str().c_str());
    std::fclose(out);
    d4close(d);
  }
  const std::string cmd = "LC_ALL=C sort -o " + sorted + " " + lines;
  double seconds = 0;
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    if (std::system(cmd.c_str()) != 0) return 0;
    getrusage(RUSAGE_CHILDREN, &after);
    auto secs = [](const rusage& r) {
      return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
    };
    times.push_back(secs(after) - secs(before));
  }
  std::sort(times.begin(), times.end());
  seconds = times[1];
  ::unlink(lines.c_str());
  ::unlink(sorted.c_str());
  return seconds;
}

void BM_BuildTag(benchmark::State& state) {
  Code4 c;
  quiet(c);
  Data4* d = d4open(c, keysFile().c_str());
  TAG4INFO tags[] = {{"BYKEY", "KEY", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  double ref = sortKeysSeconds();
  const double gnu = gnuSortSeconds();
  bench::OwnTimer own;
  bool ordered = true;
  for (auto _ : state) {
    own.start();
    Index4* index = i4create(d, nullptr, tags);
    benchmark::DoNotOptimize(index);
    own.stop();
    state.PauseTiming();
    // Every key once, in order: K00000000 .. K00999999.
    d4tagSelect(d, Tag4(*d, "BYKEY"));
    long n = 0;
    char want[32];
    for (int rc = d4top(d); rc == 0 && ordered; rc = d4skip(d, 1), ++n) {
      std::snprintf(want, sizeof want, "K%08ld", n);
      ordered = d4fieldJ(d, 1)->str() == want;
    }
    ordered = ordered && n == kRecords;
    d4tagSelect(d, static_cast<Tag4*>(nullptr));
    i4close(index);
    state.ResumeTiming();
  }
  if (!ordered) state.SkipWithError("the tag's order is wrong");
  state.SetItemsProcessed(state.iterations() * kRecords);
  bench::reportRatio(state, ref, own);
  state.counters["gnu_sort_ms"] = gnu * 1e3;
  state.counters["vs_gnu_sort"] = own.median() > 0 ? gnu / own.median() : 0;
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
  // Reference: binary search of the same keys in a sorted vector.
  std::vector<std::string> sorted;
  for (long i = 0; i < kRecords; ++i) {
    std::snprintf(key, sizeof key, "K%08ld", i);
    sorted.push_back(key);
  }
  double ref = bench::medianSeconds([&] {
    long hits = 0;
    for (const std::string& k : keys) hits += std::binary_search(sorted.begin(), sorted.end(), k);
    benchmark::DoNotOptimize(hits);
  });
  bench::OwnTimer own;
  long found = 0;
  for (auto _ : state) {
    own.start();
    for (const std::string& k : keys) found += d4seek(d, k.c_str()) == 0;
    own.stop();
  }
  if (found != static_cast<long>(state.iterations()) * kSeeks) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations() * kSeeks);
  bench::reportRatio(state, ref, own);
  d4close(d);
}

// Writing single records of a file with a unique tag, each changing its key
// (and back): the reference writes the same records with pwrite().
void BM_KeyChangeUniqueTag(benchmark::State& state) {
  constexpr int kChanges = 100;
  Code4 c;
  quiet(c);
  Data4* d = d4open(c, keysFile().c_str());
  TAG4INFO tags[] = {{"BYKEY", "KEY", nullptr, 1, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  i4create(d, nullptr, tags);
  std::mt19937 rng(5);
  std::uniform_int_distribution<long> pick(1, kRecords);
  std::vector<long> recs;
  for (int i = 0; i < kChanges; ++i) recs.push_back(pick(rng));
  const int width = d4recWidth(d);
  long headerBytes = 0;
  {
    unsigned char head[12] = {};
    int fd = ::open(keysFile().c_str(), O_RDONLY);
    if (::pread(fd, head, sizeof head, 0) == sizeof head) headerBytes = head[8] | (head[9] << 8);
    ::close(fd);
  }
  double ref = bench::medianSeconds([&] {
    int fd = ::open(keysFile().c_str(), O_RDWR);
    std::vector<char> rec(static_cast<std::size_t>(width));
    for (long r : recs) {
      off_t at = headerBytes + off_t(r - 1) * width;
      if (::pread(fd, rec.data(), rec.size(), at) < 0) break;
      for (int k = 0; k < 2; ++k)
        if (::pwrite(fd, rec.data(), rec.size(), at) < 0) break;
    }
    ::close(fd);
  });
  bench::OwnTimer own;
  char key[16];
  for (auto _ : state) {
    own.start();
    for (long r : recs) {
      d4go(d, r);
      std::string old = d4fieldJ(d, 1)->str();
      std::snprintf(key, sizeof key, "Z%08ld", r);
      d4fieldJ(d, 1)->assign(key);
      d4flush(d);
      d4fieldJ(d, 1)->assign(old);
      d4flush(d);
    }
    own.stop();
  }
  // Every key is back, and the tag finds each changed record by it.
  d4tagSelect(d, Tag4(*d, "BYKEY"));
  bool back = true;
  for (long r : recs) {
    d4go(d, r);
    const std::string k = d4fieldJ(d, 1)->str();
    back = back && k[0] == 'K' && d4seek(d, k.c_str()) == 0 && d4recNo(d) == r;
  }
  if (!back) state.SkipWithError("a changed key did not come back in the tag");
  state.SetItemsProcessed(state.iterations() * kChanges * 2);
  bench::reportRatio(state, ref, own);
  d4close(d);
}

void BM_Pack(benchmark::State& state) {
  std::string p = path("PACK.DBF");
  auto copyFile = [&] {
    std::FILE* in = std::fopen(numbersFile().c_str(), "rb");
    std::FILE* out = std::fopen(p.c_str(), "wb");
    std::vector<char> buf(1 << 20);
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, out);
    std::fclose(in);
    std::fclose(out);
  };
  // Reference: a plain copy of the file.
  double ref = bench::medianSeconds(copyFile, 3);
  bench::OwnTimer own;
  for (auto _ : state) {
    state.PauseTiming();
    copyFile();  // a copy of the numbers file with every tenth record marked
    Code4 c;
    quiet(c);
    Data4* d = d4open(c, p.c_str());
    for (long r = 10; r <= kRecords; r += 10) {
      d4go(d, r);
      d4delete(d);
    }
    d4flush(d);
    state.ResumeTiming();
    own.start();
    d4pack(d);
    own.stop();
    state.PauseTiming();
    if (d4recCount(d) != kRecords - kRecords / 10) state.SkipWithError("wrong count after pack");
    d4close(d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  bench::reportRatio(state, ref, own);
  ::unlink(p.c_str());
}

}  // namespace

BENCHMARK(BM_ScanMoving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanReadingEveryField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanReadingEveryFieldOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanReadingOneField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanReadingOneFieldOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Append)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_BuildTag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomSeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyChangeUniqueTag)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* f : {"NUMBERS.DBF", "KEYS.DBF"}) ::unlink(path(f).c_str());
  ::rmdir(scratchDir().c_str());
  return 0;
}
