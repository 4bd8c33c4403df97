// The message engine's benchmarks' run modes. Quick mode, `<bench> --quick` (what CTest runs):
// two runs, answers checked as in a full run, no goal judged. KQ_BENCH_SKEW=1 alters one side's
// answer before its check, which must then fail (how scripts/bench.sh --skew shows that every
// check can fail). PrintMemory gives the "memory:" line of every benchmark here.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "kq/bench_memory.h"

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

// One side of the "memory:" line: its name, what it needs made first (not counted) and its work.
struct MemorySide {
  const char* name;
  std::function<void()> work;
  std::function<void()> prepare = [] {};
};

// The "memory:" line: for each side the resident peak of its work done once in a child process of
// its own, over what was resident before it, and the same of a child doing nothing (the baseline,
// in every side's figure). `note`, if any, says what the figures hold.
inline void PrintMemory(const char* what, const std::vector<MemorySide>& sides,
                        const char* note = nullptr) {
  std::printf("memory: resident peak of %s (child process):", what);
  const char* comma = "";
  for (const MemorySide& s : sides) {
    std::printf("%s %s %ld KiB", comma, s.name, kq::bench::ChildKiB(s.prepare, s.work));
    comma = ",";
  }
  if (note != nullptr) std::printf(" (%s)", note);
  std::printf("; baseline (a child doing nothing) %ld KiB\n", kq::bench::ChildKiB([] {}, [] {}));
}

}  // namespace zqvbench
