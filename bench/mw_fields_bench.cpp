// Reading every field of a one-record answer of 20,000 fields with
// TMWBuffer::GetFields, field after field, as a caller walking an answer
// does. The reference is a plain scan of the same answer's bytes, cutting
// the fields at the field delimiters and adding up their lengths; the two
// are timed alternately on the same clock (vs_ref, see reference.h). Reading
// field after field is linear, so vs_ref stays far above the quadratic
// walk's (which read this answer in seconds). Each run checks what it read:
// the number of fields and the bytes of every field against the values
// written.
#include "bench/reference.h"
#include "exchange/buffer/mw_buffer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kFields = 20000;

struct Answer {
  std::vector<std::string> values;
  std::size_t totalBytes = 0;
  std::string payload;  // the answer's data as it comes off the line
  Answer() {
    exchange::TMWBuffer b;
    b.Rewrite();
    std::vector<exchange::MWValue> record;
    for (int i = 0; i < kFields; ++i) {
      // Unit codes and amounts; every 97th field holds a delimiter byte,
      // written escaped.
      std::string v = i % 2 ? std::to_string(110000000 + i) : std::to_string(i * 7) + ".25";
      if (i % 97 == 0) v += '\x12';
      totalBytes += v.size();
      values.push_back(v);
      record.emplace_back(v);
    }
    b.WriteRecord(record);
    payload = std::string(b.Payload());
  }
};

const Answer& answer() {
  static const Answer a;
  return a;
}

// The reference: one pass over the record's bytes (after the three
// declaration bytes), every field ended by the field delimiter (the last
// one too, as the buffer writes them), escapes counted as one byte.
std::size_t scanBytes(const std::string& payload, int& fields) {
  const char fd = payload[1], rd = payload[2], esc = payload[0];
  std::size_t bytes = 0;
  fields = 0;
  bool open = false;
  for (std::size_t i = 3; i < payload.size() && payload[i] != rd; ++i) {
    if (payload[i] == fd) {
      ++fields;
      open = false;
    } else {
      if (payload[i] == esc) ++i;
      ++bytes;
      open = true;
    }
  }
  if (open) ++fields;
  return bytes;
}

void GetFieldsOfOneRecord(benchmark::State& state) {
  const Answer& a = answer();
  exchange::TMWBuffer buffer;
  buffer.LoadData(a.payload);
  bench::OwnTimer own, reference;
  bool right = true;
  for (auto _ : state) {
    reference.start();
    int scanned = 0;
    const std::size_t scannedBytes = scanBytes(a.payload, scanned);
    reference.stop();
    benchmark::DoNotOptimize(scannedBytes);
    right = right && scanned == kFields && scannedBytes == a.totalBytes;

    own.start();
    buffer.First();
    const int count = buffer.GetFieldCount();
    std::size_t bytes = 0;
    bool same = count == kFields;
    for (int i = 0; i < count; ++i) {
      const std::string f = buffer.GetFields(i);
      bytes += f.size();
      same = same && f == a.values[static_cast<std::size_t>(i)];
    }
    own.stop();
    right = right && same && bytes == a.totalBytes;
  }
  if (!right) state.SkipWithError("the fields read differ from those written");
  state.counters["fields"] = kFields;
  state.counters["own_ms"] = own.median() * 1e3;
  bench::reportRatio(state, reference.median(), own);
}

BENCHMARK(GetFieldsOfOneRecord)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
