#pragma once
// Each benchmark runs a reference beside it (a plain read() of the same file,
// a hand-written loop doing the same work) and reports its own speed as a
// ratio to it: "vs_ref" = reference time / own time, so 1 means as fast as
// the reference, 0.25 four times slower. The reference is timed in the same
// run, as the median of a few runs, so the ratio does not depend on the
// machine or on how warm the page cache is. Times are the process's CPU time
// (user and system, so a read() from the page cache counts), which other
// programs running on the machine do not inflate.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace bench {

inline double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Fn>
double medianSeconds(Fn&& fn, int runs = 5) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    double start = cpuSeconds();
    fn();
    times.push_back(cpuSeconds() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Times each iteration of the benchmark's own work (what the ratio compares).
class OwnTimer {
 public:
  void start() { start_ = cpuSeconds(); }
  void stop() { times_.push_back(cpuSeconds() - start_); }
  double median() const {
    std::vector<double> t = times_;
    std::sort(t.begin(), t.end());
    return t.empty() ? 0 : t[t.size() / 2];
  }

 private:
  double start_ = 0;
  std::vector<double> times_;
};

// mine: the benchmark's own time (a median of its runs).
inline void reportRatio(benchmark::State& state, double referenceSeconds, double mine) {
  state.counters["ref_ms"] = referenceSeconds * 1e3;
  state.counters["vs_ref"] = mine > 0 ? referenceSeconds / mine : 0;
}

inline void reportRatio(benchmark::State& state, double referenceSeconds, const OwnTimer& own) {
  reportRatio(state, referenceSeconds, own.median());
}

}  // namespace bench
