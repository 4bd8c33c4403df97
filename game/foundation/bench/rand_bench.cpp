// CRandGen against std::mt19937 on the same seed, after checking that both
// give the same numbers. Prints numbers per second of each and the median
// ratio (engine time / peer time) of interleaved runs with its spread.
//
//   game_rand_bench [--quick]   (--quick: fewer numbers, two runs, outputs checked)
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <vector>

#include "BenchRounds.h"
#include "CRandGen.h"

namespace {

// CPU time used by the whole process, in seconds. Time spent waiting for the processor is not
// counted, and only differences between two calls mean anything.
double RandBenchNow() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Sorts its own copy, so the caller's order stays. With an even count it picks the upper of the
// two middle values: of two runs, the larger. The vector must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::QuickMode(argc, argv);
  bench::Describe(
      "20,000,000 numbers of the game's random generator; process CPU time",
      "std::mt19937 on the same seed (the same numbers, checked first)",
      "dependent on the core's state, not on its vector units: both generators are scalar integer "
      "code built here (std::mt19937 is a header) calling no library, so no GLIBC_TUNABLES "
      "glibc.cpu.hwcaps switch moved it, yet two unswitched runs gave 0.72 and 0.53: the two loops "
      "use the core differently (clock, a busy sibling thread), and another processor gives its "
      "own ratio; process CPU time (one thread)");
  constexpr uint32_t kSeed = 20240611;
  const int kCount = quick ? 200000 : 20000000;
  CRandGen engine;
  engine.Seed(kSeed);
  std::mt19937 peer(kSeed);
  // The twister renews its 624-word state about 160 times in 100,000 outputs, so the renewal is
  // compared as well as the first block. Both generators step once per pass and stay aligned for
  // the timed loops.
  for (int i = 0; i < 100000; ++i) {
    if (engine.Generate() != peer() + (bench::Skewed() && i == 7 ? 1u : 0u)) {
      fprintf(stderr, "CRandGen and std::mt19937 differ at output %d\n", i);
      return 1;
    }
  }

  std::vector<double> ratios, engineRates, peerRates;
  // Sums wrap harmlessly, and printing a bit of the result keeps the loops from being optimised
  // away.
  uint32_t sink = 0;
  // Each run times the two generators back to back, so a change in clock speed tends to hit both
  // halves of a ratio. t1 ends one interval and starts the other.
  for (int run = 0; run < (quick ? 2 : 7); ++run) {
    const double t0 = RandBenchNow();
    for (int i = 0; i < kCount; ++i) sink += engine.Generate();
    const double t1 = RandBenchNow();
    for (int i = 0; i < kCount; ++i) sink += static_cast<uint32_t>(peer());
    const double t2 = RandBenchNow();
    engineRates.push_back(kCount / (t1 - t0));
    peerRates.push_back(kCount / (t2 - t1));
    // Below 1 the engine is faster: 0.05 s against 0.10 s gives 0.5.
    ratios.push_back((t1 - t0) / (t2 - t1));
  }
  // Sorted in place, so front and back are the spread. The printed median is that of the paired
  // ratios, not the quotient of the two median rates.
  std::sort(ratios.begin(), ratios.end());
  printf("CRandGen: %.1f M numbers/s, std::mt19937: %.1f M numbers/s (medians)\n",
         Median(engineRates) / 1e6, Median(peerRates) / 1e6);
  printf(
      "ratio median %.2f (%.2f..%.2f) over %zu interleaved runs (engine time / peer time) [%u]\n",
      ratios[ratios.size() / 2], ratios.front(), ratios.back(), ratios.size(), sink & 1);
  bench::PrintMemory(
      "the numbers of a run",
      [&] {
        for (int i = 0; i < kCount; ++i) sink += engine.Generate();
      },
      "std::mt19937",
      [&] {
        for (int i = 0; i < kCount; ++i) sink += static_cast<uint32_t>(peer());
      });
  return 0;
}
