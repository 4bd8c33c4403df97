// The message engine's benchmarks' run modes. Quick mode, `<bench> --quick` (what CTest runs):
// two runs, answers checked as in a full run, no goal judged. KQ_BENCH_SKEW=1 alters one side's
// answer before its check, which must then fail (how scripts/bench.sh --skew shows that every
// check can fail).
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zqvbench {

inline bool Quick(int argc, char** argv) {
  return argc > 1 && std::strcmp(argv[1], "--quick") == 0;
}

inline bool Skewed() {
  const char* v = std::getenv("KQ_BENCH_SKEW");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

// The "timed:", "peer:" and "machine:" lines of the benchmarks' page (the last: whether another
// machine would give the same ratios, and why).
inline void Describe(const char* timed, const char* peer, const char* machine) {
  std::printf("timed: %s\npeer: %s\nmachine: %s\n", timed, peer, machine);
}

// This thread's CPU time in seconds: other work on the machine does not count.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace zqvbench
