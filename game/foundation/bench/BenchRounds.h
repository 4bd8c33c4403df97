// Shared by the game's benchmarks: thread CPU time (other builds share the
// machine, so wall time would count their work too), interleaved rounds of
// ours against a peer, and the one line every benchmark prints:
//   <what>: ours <ms> ms, <peer> <ms> ms; ratio median M (min..max) over N interleaved rounds
#ifndef VAYLO_BENCH_ROUNDS_H
#define VAYLO_BENCH_ROUNDS_H

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <vector>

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

// Rounds from the command line (at least 5), default def.
inline int RoundsFromArgs(int argc, char** argv, int def) {
  const int n = argc > 1 ? atoi(argv[1]) : def;
  return n < 5 ? 5 : n;
}

[[noreturn]] inline void Fail(const char* bench, const char* why) {
  fprintf(stderr, "%s: %s\n", bench, why);
  exit(1);
}

}  // namespace bench

#endif  // VAYLO_BENCH_ROUNDS_H
