#pragma once
// Each benchmark runs a reference beside it (a plain read() of the same file,
// a hand-written loop doing the same work) and reports its own speed as a
// ratio to it: "vs_ref" = reference time / own time, so 1 means as fast as
// the reference, 0.25 four times slower. The reference is timed in the same
// run, as the median of a few runs, so the ratio does not depend on the
// machine or on how warm the page cache is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

template <class Fn>
double medianSeconds(Fn&& fn, int runs = 5) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    fn();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Times each iteration of the benchmark's own work (what the ratio compares).
class OwnTimer {
 public:
  void start() { start_ = Clock::now(); }
  void stop() { times_.push_back(std::chrono::duration<double>(Clock::now() - start_).count()); }
  double median() const {
    std::vector<double> t = times_;
    std::sort(t.begin(), t.end());
    return t.empty() ? 0 : t[t.size() / 2];
  }

 private:
  Clock::time_point start_;
  std::vector<double> times_;
};

inline void reportRatio(benchmark::State& state, double referenceSeconds, const OwnTimer& own) {
  double mine = own.median();
  state.counters["ref_ms"] = referenceSeconds * 1e3;
  state.counters["vs_ref"] = mine > 0 ? referenceSeconds / mine : 0;
}

}  // namespace bench
