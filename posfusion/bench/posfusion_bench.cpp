// Throughput of the pedometer, the Kalman filter and the coordinate round trips on generated data;
// the round trips run next to GeographicLib's geocentric conversion on the same points. Each
// part's memory is the resident peak of its timed work once, in a child process.
//
//   posfusion_bench [--quick]   (--quick: a tenth of the points, two runs)
#include <GeographicLib/Geocentric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "delivery_gen.h"
#include "kq/bench_memory.h"
#include "posfusion/pdr_pedometer.h"
#include "posfusion/quorin_math.h"

namespace {

constexpr double kPi = 3.141592653589793;
// main lowers this to 2 for a quick run, and does so before the parts start, since they read it
// for both the loops and the printed run counts.
int kRuns = 7;
bool g_quick = false;

using Clock = std::chrono::steady_clock;

// Runs f once and returns its wall time. The steady clock never steps back, so a change of the
// system time cannot give a negative duration.
template <typename F>
double Seconds(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Takes a copy, so the caller's order is kept; v must not be empty. An even count yields the upper
// of the two middle values: with two runs, index 1 is the larger one.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A volatile store must be carried out, so the value written here has to be computed.
volatile double g_sink;

struct Point {
  double lat, lon, h;  // degrees, metres
};

// The fixed seed gives repeated calls the same points. Latitude stops at 89.9 degrees because
// longitude loses its meaning at the poles, where a round trip need not return it.
std::vector<Point> Points(size_t n) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> lat(-89.9, 89.9), lon(-180, 180), h(-100, 9000);
  std::vector<Point> pts(n);
  for (Point& p : pts) p = {lat(rng), lon(rng), h(rng)};
  return pts;
}

// Horizontal and vertical error of a round trip, metres.
double Error(const Point& p, double lat, double lon, double h) {
  // Takes the short way round the date line: 179.9999 against -179.9999 degrees is a difference of
  // 0.0002, not 359.9998.
  double dlon = std::remainder(lon - p.lon, 360.0);
  // One degree counts as about 111,319 m, the arc on a sphere of the equatorial radius. That is
  // close enough for the tiny differences measured here.
  double north = (lat - p.lat) * kPi / 180 * 6378137.0;
  // Meridians converge towards the poles, so the same longitude error is half as long at latitude
  // 60.
  double east = dlon * kPi / 180 * 6378137.0 * std::cos(p.lat * kPi / 180);
  return std::sqrt(north * north + east * east + (h - p.h) * (h - p.h));
}

void Pedometer() {
  posfusion::gen::DeliveryGen gen(5);
  std::vector<double> xyz;
  std::vector<uint32_t> intervals;
  posfusion::gen::Motion walk;
  walk.jitterMs = 8;
  gen.Samples(walk, 200000, &xyz, &intervals);
  std::vector<double> rates;
  uint32_t steps = 0;
  // The timed runs and the memory measurement share this work. xyz holds three values for each
  // interval, hence the index 3 * i.
  auto detect = [&] {
    for (size_t i = 0; i < intervals.size(); ++i)
      PDR_Pedometer_DetectStep(&xyz[3 * i], intervals[i]);
  };
  for (int r = 0; r < kRuns; ++r) {
    // Stays outside the timed call, so the rate covers step detection alone.
    PDR_Pedometer_Init();
    const double s = Seconds(detect);
    PdrStepInfo info;
    PDR_Pedometer_GetStepInfo(&info);
    steps = info.nStepCount;
    rates.push_back(intervals.size() / s);
  }
  std::printf(
      "pedometer: %.3g samples/s (median of %d; %u steps in %zu samples of a 2 steps/s walk)\n",
      Median(rates), kRuns, steps, intervals.size());
  std::printf(
      "memory: the pedometer over the samples once, resident peak over what was resident before "
      "(child process): %ld KiB (no outside peer)\n",
      kq::bench::ChildKiB([] { PDR_Pedometer_Init(); }, detect));
}

void Kalman() {
  std::mt19937 rng(3);
  std::normal_distribution<double> noise(0, 5);
  const int n = 500000;
  std::vector<double> z(2 * n);
  for (int i = 0; i < n; ++i) {
    // The true heading starts at 90 degrees and gains 0.01 per step, so it passes 360 at step
    // 27,000 and exercises the wrapping. Adding 360 first keeps the noisy value positive, as fmod
    // keeps the sign of its argument.
    z[2 * i] = std::fmod(90 + 0.01 * i + noise(rng) + 360, 360);
    z[2 * i + 1] = 1 + noise(rng) / 5;
  }
  // H picks the first two of three states. The diagonal of R holds the variances of the generated
  // noise: 5 squared for the heading and 1 squared for the rate. FuseHeading_GPSPDR uses the same
  // matrices.
  const double H[6] = {1, 0, 0, 0, 1, 0}, R[4] = {25, 0, 0, 1};
  std::vector<double> rates;
  double x[3], P[9];
  // x and P carry over from step to step, so start must run before each pass.
  auto filter = [&] {
    for (int i = 0; i < n; ++i) Quorin_KalmanFilter(x, P, 100, H, R, 0.4, &z[2 * i], 1, 1, 1);
  };
  // Restores the starting state, so each run filters the same measurements from the same point.
  auto start = [&] {
    const double x0[3] = {90, 0, 0}, P0[9] = {100, 0, 0, 0, 100, 0, 0, 0, 100};
    std::copy(x0, x0 + 3, x);
    std::copy(P0, P0 + 9, P);
  };
  for (int r = 0; r < kRuns; ++r) {
    start();
    const double s = Seconds(filter);
    g_sink = x[0];
    rates.push_back(n / s);
  }
  std::printf("kalman: %.3g heading steps/s (two measurements, angle wrapping; median of %d)\n",
              Median(rates), kRuns);
  std::printf(
      "memory: the filter over the steps once, resident peak over what was resident before "
      "(child process): %ld KiB (no outside peer)\n",
      kq::bench::ChildKiB(start, filter));
}

int Coordinates() {
  const std::vector<Point> pts = Points(g_quick ? 40000 : 400000);
  const GeographicLib::Geocentric& peer = GeographicLib::Geocentric::WGS84();

  // Both must agree on the points before their speeds mean anything.
  double worstGap = 0;
  for (const Point& p : pts) {
    // The Quorin functions take radians while the peer takes degrees; heights are metres on both
    // sides.
    const double llh[3] = {p.lat * kPi / 180, p.lon * kPi / 180, p.h};
    double ours[3], X, Y, Z;
    Quorin_LLH2XYZ(ours, llh);
    peer.Forward(p.lat, p.lon, p.h, X, Y, Z);
    // Setting this variable to 1 moves the peer's X by a metre, a thousand times the limit below,
    // which makes the agreement check fail.
    const char* skew = std::getenv("KQ_BENCH_SKEW");
    if (skew != nullptr && std::strcmp(skew, "1") == 0) X += 1;
    worstGap = std::max(
        {worstGap, std::fabs(ours[0] - X), std::fabs(ours[1] - Y), std::fabs(ours[2] - Z)});
  }
  // A gap of 1 mm or more ends the part before anything is timed, and main passes the 1 on as the
  // exit status.
  if (!(worstGap < 1e-3)) {
    std::fprintf(stderr, "FAIL: earth-centred coordinates differ from GeographicLib by %.3g m\n",
                 worstGap);
    return 1;
  }

  std::vector<double> oursRate, peerRate, ratio;
  double oursWorst = 0, peerWorst = 0, worst = 0;
  // The error computation is timed on both sides. Its equal cost pulls the ratio towards 1, but it
  // also makes use of each result.
  auto ours = [&] {
    for (const Point& p : pts) {
      const double llh[3] = {p.lat * kPi / 180, p.lon * kPi / 180, p.h};
      double xyz[3], back[3];
      Quorin_LLH2XYZ(xyz, llh);
      Quorin_XYZ2LLH(back, xyz);
      worst = std::max(worst, Error(p, back[0] * 180 / kPi, back[1] * 180 / kPi, back[2]));
    }
  };
  auto theirs = [&] {
    for (const Point& p : pts) {
      double X, Y, Z, lat, lon, h;
      peer.Forward(p.lat, p.lon, p.h, X, Y, Z);
      peer.Reverse(X, Y, Z, lat, lon, h);
      worst = std::max(worst, Error(p, lat, lon, h));
    }
  };
  for (int r = 0; r < kRuns; ++r) {
    // Both lambdas write the same worst, so it is cleared before each side and read straight
    // after.
    worst = 0;
    const double so = Seconds(ours);
    oursWorst = worst;
    worst = 0;
    const double sp = Seconds(theirs);
    peerWorst = worst;
    oursRate.push_back(pts.size() / so);
    peerRate.push_back(pts.size() / sp);
    // Pairs the two timings of one run, so a slow spell of the machine tends to hit both. Below 1
    // means ours took less time.
    ratio.push_back(so / sp);
  }
  // Sorting in place also puts the smallest and largest ratio at the ends, which are printed as
  // the spread.
  std::sort(ratio.begin(), ratio.end());
  std::printf(
      "LLH->XYZ->LLH: ours %.3g round trips/s (worst error %.3g m), GeographicLib %.3g/s (worst "
      "%.3g m)\n",
      Median(oursRate), oursWorst, Median(peerRate), peerWorst);
  std::printf(
      "  round trips, time ours/GeographicLib: ratio median %.2f (%.2f..%.2f) over %d interleaved "
      "runs; forward conversions agree within %.2g m\n",
      ratio[ratio.size() / 2], ratio.front(), ratio.back(), kRuns, worstGap);
  std::printf(
      "memory: the round trips once, resident peak over what was resident before (child "
      "process): ours %ld KiB, GeographicLib %ld KiB\n",
      kq::bench::ChildKiB([] {}, ours), kq::bench::ChildKiB([] {}, theirs));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is looked at.
  g_quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  if (g_quick) kRuns = 2;
  std::printf(
      "timed: the pedometer and the Kalman filter on generated data (no outside peer), and "
      "400,000 coordinate round trips (latitude, longitude, height to earth-centred and back); "
      "wall time\n"
      "peer: GeographicLib's Geocentric (WGS84) Forward and Reverse on the same points (forward "
      "conversions equal within 1 mm first)\n"
      "machine: dependent on libm for the round trips: both sides call glibc's libm (atan2, sin, "
      "cos, sqrt; GeographicLib picks no code itself), whose FMA variants glibc picks at run time; "
      "glibc cut to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) moved the ratio 0.69 -> 0.74, inside "
      "its spread; the pedometer and Kalman figures have no peer and follow the processor; wall "
      "time\n");
  Pedometer();
  Kalman();
  return Coordinates();
}
