// Shared by the game's benchmarks: thread CPU time (other builds share the
// machine, so wall time would count their work too), interleaved rounds of
// ours against a peer, and the lines every benchmark prints:
//   <what>: ours <ms> ms, <peer> <ms> ms; ratio median M (min..max) over N interleaved rounds
//   memory: <what>, resident peak over what was resident before (child process): ours N KiB, ...
#ifndef VAYLO_BENCH_ROUNDS_H
#define VAYLO_BENCH_ROUNDS_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "kq/bench_memory.h"

namespace bench {

inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Thread CPU seconds of one call of work.
template <class Work>
double Time(Work&& work) {
  const double start = ThreadSeconds();
  work();
  return ThreadSeconds() - start;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Rounds {
  std::vector<double> ours, peer;

  // One round: ours then the peer, or the peer first on odd rounds so that
  // neither side always runs on caches the other warmed.
  template <class Ours, class Peer>
  void Run(Ours&& a, Peer&& b) {
    if (ours.size() % 2 == 0) {
      ours.push_back(Time(a));
      peer.push_back(Time(b));
    } else {
      peer.push_back(Time(b));
      ours.push_back(Time(a));
    }
  }

  double Ratio() const {
    std::vector<double> r;
    for (size_t i = 0; i < ours.size(); ++i) r.push_back(ours[i] / peer[i]);
    return Median(r);
  }

  void Print(const char* what, const char* peerName) const {
    std::vector<double> r;
    for (size_t i = 0; i < ours.size(); ++i) r.push_back(ours[i] / peer[i]);
    printf(
        "%s: ours %.3f ms, %s %.3f ms; ratio median %.2f (%.2f..%.2f) over %zu interleaved "
        "rounds\n",
        what, Median(ours) * 1e3, peerName, Median(peer) * 1e3, Median(r),
        *std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end()), r.size());
  }
};

// Each side's memory: the resident peak of one call of its work in a child process, over what
// was resident before it.
template <class Ours, class Peer>
void PrintMemory(const char* what, Ours&& ours, const char* peerName, Peer&& peer) {
  const auto none = [] {};
  const long a = kq::bench::ChildKiB(none, ours), b = kq::bench::ChildKiB(none, peer);
  printf(
      "memory: %s, resident peak over what was resident before (child process): ours %ld KiB, "
      "%s %ld KiB\n",
      what, a, peerName, b);
}

// Quick mode, `<bench> --quick` (what CTest runs): small data and two rounds, answers checked as
// in a full run, no goal judged. QuickMode takes the flag out of argv, so the other arguments keep
// their places, and remembers it for Quick().
inline bool& QuickFlag() {
  static bool quick = false;
  return quick;
}
inline bool Quick() { return QuickFlag(); }
inline bool QuickMode(int& argc, char** argv) {
  if (argc < 2 || strcmp(argv[1], "--quick") != 0) return false;
  for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
  --argc;
  return QuickFlag() = true;
}

// KQ_BENCH_SKEW=1: the benchmark alters one side's answer before its check, which must then fail
// (how scripts/bench.sh --skew shows that every check can fail).
inline bool Skewed() {
  const char* v = getenv("KQ_BENCH_SKEW");
  return v != nullptr && strcmp(v, "1") == 0;
}

// Rounds of the run: two in quick mode (QuickMode called first), else the first argument (at
// least 5) or def.
inline int RoundsFromArgs(int argc, char** argv, int def) {
  if (Quick()) return 2;
  const int n = argc > 1 ? atoi(argv[1]) : def;
  return n < 5 ? 5 : n;
}

// "timed: ...", "peer: ..." and "machine: ..." lines, which scripts/bench.sh puts on the
// benchmarks' page; the last says whether another machine would give the same ratios, and why.
inline void Describe(const char* timed, const char* peer, const char* machine) {
  printf("timed: %s\npeer: %s\nmachine: %s\n", timed, peer, machine);
}

[[noreturn]] inline void Fail(const char* bench, const char* why) {
  fprintf(stderr, "%s: %s\n", bench, why);
  exit(1);
}

}  // namespace bench

#endif  // VAYLO_BENCH_ROUNDS_H
