// Shared by the navigation engine's benchmarks: one core, thread CPU time and wall time,
// interleaved rounds and their ratio line, memory measured in a child process, loud failures.
//
// The machine is shared with other builds, so the benchmarks pin themselves to one core of the
// set they may run on and time with the CPU time of their thread (user and system time, so the
// system calls a side makes are counted, but not the time another process held the core).
#pragma once
#include <malloc.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "kq/bench_memory.h"

namespace kqbench {

// Quick mode, `<bench> --quick` (what CTest runs): small generated data and two rounds, answers
// checked as in a full run, no goal judged. The flag is taken out of argv, so the other arguments
// keep their places.
inline bool& QuickFlag() {
  static bool quick = false;
  return quick;
}
inline bool QuickMode(int& argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--quick") != 0) return false;
  for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
  --argc;
  return QuickFlag() = true;
}

// KQ_BENCH_SKEW=1: the benchmark alters one side's answer before its check, which must then fail
// (how scripts/bench.sh --skew shows that every check can fail).
inline bool Skewed() {
  const char* v = std::getenv("KQ_BENCH_SKEW");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

// Rounds of a run: two in quick mode, else the first argument (at least 5) or `def`.
inline int RoundsOf(bool quick, int argc, char** argv, int def) {
  if (quick) return 2;
  return std::max(5, argc > 1 ? std::atoi(argv[1]) : def);
}

// Prints the message and ends the benchmark with status 1: a side that cannot run, or answers
// that differ, must never pass unnoticed.
[[noreturn]] inline void Fail(const char* bench, const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  std::fprintf(stderr, "%s: FAILED: ", bench);
  std::vfprintf(stderr, fmt, ap);
  std::fputc('\n', stderr);
  va_end(ap);
  std::exit(1);
}

// Pins the process to the first core of its allowed set; that core's number, or -1. In quick mode
// it stays where it is (quick runs time nothing, and CTest runs several at once).
inline int PinToOneCore() {
  if (QuickFlag()) return sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return -1;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &set)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(c, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0 ? c : -1;
  }
  return -1;
}

inline double CpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}
inline double WallMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Ratio {
  double median = 0, min = 0, max = 0;
  size_t rounds = 0;
};
// Our time over the peer's, round by round.
inline Ratio RatioOf(const std::vector<double>& ours, const std::vector<double>& peer) {
  std::vector<double> r;
  for (size_t i = 0; i < ours.size() && i < peer.size(); ++i) r.push_back(ours[i] / peer[i]);
  Ratio out;
  if (r.empty()) return out;
  out.median = Median(r);
  out.min = *std::min_element(r.begin(), r.end());
  out.max = *std::max_element(r.begin(), r.end());
  out.rounds = r.size();
  return out;
}

// "<what>: ratio M (min..max) over N interleaved rounds (median per round: ours X us, peer Y us)".
inline Ratio PrintRatio(const char* what, const std::vector<double>& ours,
                        const std::vector<double>& peer) {
  const Ratio r = RatioOf(ours, peer);
  std::printf(
      "%s: ratio %.2f (%.2f..%.2f) over %zu interleaved rounds (median per round: ours %.1f us, "
      "peer %.1f us)\n",
      what, r.median, r.min, r.max, r.rounds, Median(ours), Median(peer));
  return r;
}

using kq::bench::ChildKiB;
using kq::bench::StatusKiB;

}  // namespace kqbench
