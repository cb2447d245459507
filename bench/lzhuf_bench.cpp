// Speed of the LZHUF codec on a 10 MB package-like image (DBF members of
// fixed-width records: unit codes, GB2312 names, numbers with blanks and many
// zeros, then the directory and trailer), reported in MB/s
// (bytes_per_second). Beside it, zlib's deflate and inflate at level 6 on
// the same bytes as the yardstick; every benchmark also reports its
// compressed size as a fraction of the input (size_ratio), and the LZHUF
// ones their speed relative to zlib's in CPU time (vs_ref, see reference.h)
// and their size relative to zlib's (vs_zlib_size); what the codec packs
// or expands is checked against the input.
#include <benchmark/benchmark.h>

#include "bench/reference.h"
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exchange/lzhuf/lzhuf.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kSize = 10 * 1000 * 1000;

const Bytes& image() {
  static const Bytes data = [] {
    static const char* names[] = {"\xB1\xB1\xBE\xA9\xCA\xD0\xB5\xDA\xD2\xBB\xB9\xA4\xB3\xA7",
                                  "\xCC\xEC\xBD\xF2\xBB\xAF\xB9\xA4\xD3\xD0\xCF\xDE\xB9\xAB\xCB\xBE",
                                  "\xC9\xCF\xBA\xA3\xB7\xC4\xD6\xAF\xB3\xA7", "\xBA\xCF\xBC\xC6"};
    std::mt19937 gen(42);
    Bytes out;
    char field[64];
    while (out.size() < kSize - 2000) {
      // A member: a DBF header of 32 + 32 per field, then records.
      const int fields = 10 + static_cast<int>(gen() % 30);
      Bytes header(32 + 32 * fields + 1, 0);
      header[0] = 3;
      for (int f = 0; f < fields; ++f) {
        std::snprintf(field, sizeof field, "H%d", f + 1);
        std::memcpy(&header[32 + 32 * f], field, std::strlen(field));
        header[32 + 32 * f + 11] = 'N';
        header[32 + 32 * f + 16] = 12;
        header[32 + 32 * f + 17] = 2;
      }
      header.back() = 0x0D;
      out.insert(out.end(), header.begin(), header.end());
      const int records = 50 + static_cast<int>(gen() % 400);
      for (int r = 0; r < records; ++r) {
        std::string rec = " ";
        std::snprintf(field, sizeof field, "%09u", 110000000u + static_cast<unsigned>(gen() % 5000));
        rec += field;
        std::string name = names[gen() % 4];
        name.resize(40, ' ');
        rec += name;
        for (int f = 0; f < fields; ++f) {
          const double v = (gen() % 3 == 0) ? 0.0 : static_cast<double>(gen() % 1000000) / 100.0;
          std::snprintf(field, sizeof field, "%12.2f", v);
          rec += field;
        }
        out.insert(out.end(), rec.begin(), rec.end());
      }
      out.push_back(0x1A);
    }
    out.resize(kSize - 423, 0);
    out.resize(kSize, 0);
    return out;
  }();
  return data;
}

Bytes lzhPacked() { return lzh::compressBuffer(image().data(), image().size()); }

Bytes zlibPacked() {
  uLongf size = compressBound(image().size());
  Bytes out(size);
  compress2(out.data(), &size, image().data(), image().size(), 6);
  out.resize(size);
  return out;
}

void finish(benchmark::State& state, std::size_t packedSize) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image().size()));
  state.counters["size_ratio"] = static_cast<double>(packedSize) / static_cast<double>(image().size());
}

// Both sides in CPU time (see reference.h): vs_ref is zlib's time over the
// codec's, so 1 means as fast as zlib.
void BM_LzhufCompress(benchmark::State& state) {
  const double zlib = bench::medianSeconds([] { benchmark::DoNotOptimize(zlibPacked()); }, 3);
  std::size_t size = 0;
  bench::OwnTimer own;
  Bytes out;
  for (auto _ : state) {
    own.start();
    out = lzhPacked();
    own.stop();
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // What was packed expands to the input.
  Bytes back;
  if (lzh::expandBuffer(out.data(), out.size(), back) != lzh::Result::ok || back != image())
    state.SkipWithError("expanding does not give the input back");
  finish(state, size);
  bench::reportRatio(state, zlib, own);
  state.counters["vs_zlib_size"] = static_cast<double>(size) / static_cast<double>(zlibPacked().size());
}

void BM_LzhufExpand(benchmark::State& state) {
  const Bytes packed = lzhPacked();
  const Bytes zpacked = zlibPacked();
  const double zlib = bench::medianSeconds([&] {
    Bytes back(image().size());
    uLongf n = back.size();
    uncompress(back.data(), &n, zpacked.data(), zpacked.size());
    benchmark::DoNotOptimize(back.data());
  }, 3);
  Bytes out;
  bench::OwnTimer own;
  bool ok = true;
  for (auto _ : state) {
    own.start();
    ok = ok && lzh::expandBuffer(packed.data(), packed.size(), out) == lzh::Result::ok;
    own.stop();
    benchmark::DoNotOptimize(out.data());
  }
  if (!ok || out != image()) state.SkipWithError("expanding does not give the input back");
  finish(state, packed.size());
  bench::reportRatio(state, zlib, own);
}

void BM_ZlibDeflate6(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    Bytes out = zlibPacked();
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, size);
}

void BM_ZlibInflate(benchmark::State& state) {
  const Bytes packed = zlibPacked();
  Bytes back(image().size());
  for (auto _ : state) {
    uLongf n = back.size();
    if (uncompress(back.data(), &n, packed.data(), packed.size()) != Z_OK) state.SkipWithError("inflate");
    benchmark::DoNotOptimize(back.data());
  }
  finish(state, packed.size());
}

}  // namespace

BENCHMARK(BM_LzhufCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzhufExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
