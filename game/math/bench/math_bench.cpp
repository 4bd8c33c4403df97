// Calls per second of the engine's Sin, Sqrt and ATan2 against the 16.16
// routines of Allegro 4 (fixsin, fixsqrt, fixatan2) and libm's sin, sqrt and
// atan2 on doubles, on generated inputs of the kind the engine sees: angles
// over two turns either way, squared lengths up to 32768.0 and direction
// vectors of up to 100.0 a side.
//
// First every input is run through the engine and Allegro and each result
// compared with libm's within the precision the routine is built for (the
// engine: the sine table's step of 0.088 degrees, the 8 fraction bits of the
// root, and for the arc tangent the 1/1024 cosine step, which with a length
// rounded down to 1/256 makes up to 5 degrees near the axes for vectors of
// length about 1; Allegro: its sine table's step of 0.7 degrees); a result
// outside it, or a range error from Allegro, stops the benchmark. Then the three
// are timed in interleaved runs (thread CPU time) and the median calls per
// second, and the median ratio of the engine's time to each peer's with its
// spread, printed. The engine's results are its own table's, not Allegro's
// (a coarser table of 256 steps a turn), so only the precision is compared.
//
//   game_math_bench [--quick] [runs]   (--quick: 4 passes a run, two runs)
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "../../foundation/bench/BenchRounds.h"
#include "CMathFixed.h"

namespace {

using F = CMathFixed;

constexpr int kInputs = 1 << 16;
int kPassesPerRun = 64;
constexpr double kPi = 3.14159265358979323846;

// Allegro reports range errors through allegro_errno, null until the
// library is installed (never, here): point it at a private int first.
int g_fixErrno = 0;

struct Inputs {
  std::vector<int> angles;       // 16.16 degrees
  std::vector<fixed> binAngles;  // the same, in Allegro's 256-per-turn units
  std::vector<double> radians;   // the same, for libm
  std::vector<int> squares;      // 16.16
  std::vector<int> ys, xs;       // 16.16 vector components
};

Inputs Generate() {
  std::mt19937 rng(0x5EED);
  std::uniform_int_distribution<int> angle(-720 * F::One, 720 * F::One);
  std::uniform_int_distribution<int> square(0, INT32_MAX);
  std::uniform_int_distribution<int> side(-100 * F::One, 100 * F::One);
  Inputs in;
  for (int i = 0; i < kInputs; ++i) {
    const int a = angle(rng);
    in.angles.push_back(a);
    in.binAngles.push_back(ftofix(a / 65536.0 * 256.0 / 360.0));
    in.radians.push_back(a / 65536.0 * kPi / 180.0);
    in.squares.push_back(square(rng));
    int y, x;
    do {  // lengths the engine measures: above 1/256, below 181
      y = side(rng);
      x = side(rng);
    } while (static_cast<int64_t>(y) * y + static_cast<int64_t>(x) * x < int64_t{1} << 16);
    in.ys.push_back(y);
    in.xs.push_back(x);
  }
  return in;
}

// Directions compared modulo a full turn.
double AngleGap(double a, double b) { return std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0); }

struct Gap {
  const char* what;
  double limit;  // the precision the routine is built for
  double worst = 0;
  int at = -1;
  void Note(int i, double gap) {
    if (gap > worst) worst = gap, at = i;
  }
};

// Both the engine and Allegro against libm, each within its own precision.
void CheckAgreement(const Inputs& in) {
  Gap gaps[] = {
      {"engine Sin", 0.0016},
      {"fixsin", 0.0062},
      {"engine Sqrt", 1.0 / 256 + 1e-9},
      {"fixsqrt", 0.0001},
      {"engine ATan2 (degrees)", 5.1},
      {"fixatan2 (degrees)", 0.71},
  };
  for (int i = 0; i < kInputs; ++i) {
    const double sine = std::sin(in.radians[i]);
    gaps[0].Note(i, std::fabs(F::Sin(in.angles[i]) / 65536.0 - sine) + (bench::Skewed() ? 1 : 0));
    gaps[1].Note(i, std::fabs(fixtof(fixsin(in.binAngles[i])) - sine));

    const double root = std::sqrt(in.squares[i] / 65536.0);
    gaps[2].Note(i, std::fabs(F::Sqrt(in.squares[i]) / 65536.0 - root));
    gaps[3].Note(i, std::fabs(fixtof(fixsqrt(in.squares[i])) - root));

    const double dir = std::atan2(in.ys[i] / 65536.0, in.xs[i] / 65536.0) * 180.0 / kPi;
    gaps[4].Note(i, AngleGap(F::ATan2(in.ys[i], in.xs[i]) / 65536.0, dir));
    gaps[5].Note(i, AngleGap(fixtof(fixatan2(in.ys[i], in.xs[i])) * 360.0 / 256.0, dir));
  }
  bool ok = g_fixErrno == 0;
  if (!ok) std::fprintf(stderr, "Allegro reported a range error (%d)\n", g_fixErrno);
  std::printf("largest gap from libm over %d inputs:\n", kInputs);
  for (const Gap& g : gaps) {
    std::printf("  %-24s %.6f (limit %.6f)\n", g.what, g.worst, g.limit);
    if (g.worst > g.limit) {
      std::fprintf(stderr, "%s is off by %.6f at input %d\n", g.what, g.worst, g.at);
      ok = false;
    }
  }
  if (!ok) std::exit(1);
}

volatile int64_t g_sinkI;
volatile double g_sinkD;

// Thread CPU seconds for kPassesPerRun passes over the inputs (other builds
// share the machine).
double Time(const std::function<void()>& pass) {
  return bench::Time([&] {
    for (int p = 0; p < kPassesPerRun; ++p) pass();
  });
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Contender {
  const char* name;
  std::function<void()> pass;
  std::vector<double> seconds;
};

void Report(const char* op, std::vector<Contender>& c) {
  const double calls = static_cast<double>(kInputs) * kPassesPerRun;
  std::printf("\n%s\n", op);
  for (const Contender& x : c)
    std::printf("  %-10s %8.1f M calls/s\n", x.name, calls / Median(x.seconds) / 1e6);
  for (size_t k = 1; k < c.size(); ++k) {
    std::vector<double> ratios;
    for (size_t r = 0; r < c[0].seconds.size(); ++r)
      ratios.push_back(c[0].seconds[r] / c[k].seconds[r]);
    std::sort(ratios.begin(), ratios.end());
    std::printf("  %s against %s: ratio median %.2f (%.2f..%.2f) over %zu interleaved rounds\n", op,
                c[k].name, Median(ratios), ratios.front(), ratios.back(), ratios.size());
  }
  std::printf(
      "  memory: a pass of each over the inputs, resident peak over what was resident "
      "before (child process):");
  for (const Contender& x : c)
    std::printf(" %s %ld KiB", x.name, kq::bench::ChildKiB([] {}, x.pass));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  allegro_errno = &g_fixErrno;
  const bool quick = bench::QuickMode(argc, argv);
  const int runs = quick ? 2 : argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
  if (quick) kPassesPerRun = 4;
  bench::Describe(
      "4,194,304 calls a run of the game's 16.16 Sin, Sqrt and ATan2 on generated angles, squared "
      "lengths and directions (each checked within its own precision first); thread CPU time",
      "Allegro 4's fixsin, fixsqrt, fixatan2, and libm's sin, sqrt, atan2 on doubles",
      "dependent for Sin against sin and ATan2 against atan2: glibc picks libm's FMA code for sin "
      "and atan2 at run time; with glibc cut to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) Sin against "
      "sin fell 0.11 -> 0.09 and, in a repeat, 0.13 -> 0.10..0.12, ATan2 against atan2 1.12 -> "
      "1.03 and 0.94..1.01 -> 0.77..0.82; unswitched runs also drifted (sin 0.11..0.13, atan2 "
      "0.94..1.15)\n"
      "machine: independent of the vector units for the ratios against Allegro and sqrt: Allegro's "
      "fixed-point routines are scalar tables and sqrt one instruction, compiled for the baseline "
      "processor, and no switch moved them outside two unswitched runs' spreads; thread CPU time");
  const Inputs in = Generate();
  CheckAgreement(in);

  std::vector<Contender> sine = {
      {"engine",
       [&] {
         int64_t s = 0;
         for (int a : in.angles) s += F::Sin(a);
         g_sinkI = s;
       },
       {}},
      {"fixsin",
       [&] {
         int64_t s = 0;
         for (fixed a : in.binAngles) s += fixsin(a);
         g_sinkI = s;
       },
       {}},
      {"sin",
       [&] {
         double s = 0;
         for (double a : in.radians) s += std::sin(a);
         g_sinkD = s;
       },
       {}},
  };
  std::vector<Contender> root = {
      {"engine",
       [&] {
         int64_t s = 0;
         for (int v : in.squares) s += F::Sqrt(v);
         g_sinkI = s;
       },
       {}},
      {"fixsqrt",
       [&] {
         int64_t s = 0;
         for (int v : in.squares) s += fixsqrt(v);
         g_sinkI = s;
       },
       {}},
      {"sqrt",
       [&] {
         double s = 0;
         for (int v : in.squares) s += std::sqrt(v / 65536.0);
         g_sinkD = s;
       },
       {}},
  };
  std::vector<Contender> direction = {
      {"engine",
       [&] {
         int64_t s = 0;
         for (int i = 0; i < kInputs; ++i) s += F::ATan2(in.ys[i], in.xs[i]);
         g_sinkI = s;
       },
       {}},
      {"fixatan2",
       [&] {
         int64_t s = 0;
         for (int i = 0; i < kInputs; ++i) s += fixatan2(in.ys[i], in.xs[i]);
         g_sinkI = s;
       },
       {}},
      {"atan2",
       [&] {
         double s = 0;
         for (int i = 0; i < kInputs; ++i) s += std::atan2(in.ys[i] / 65536.0, in.xs[i] / 65536.0);
         g_sinkD = s;
       },
       {}},
  };

  for (int r = 0; r < runs; ++r)
    for (auto* group : {&sine, &root, &direction})
      for (Contender& c : *group) c.seconds.push_back(Time(c.pass));

  std::printf("%d interleaved runs of %d calls each\n", runs, kInputs * kPassesPerRun);
  Report("Sin", sine);
  Report("Sqrt", root);
  Report("ATan2", direction);
  return 0;
}
