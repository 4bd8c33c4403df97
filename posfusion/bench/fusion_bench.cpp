// Declinations per second next to GeographicLib's magnetic model loaded with the same coefficients,
// and deliveries per second through the whole engine over the simulated walk. Each side's memory
// is the resident peak of its timed work once, in a child process.
//
//   posfusion_fusion_bench [--quick]   (--quick: two runs; the declinations are checked first, and
//   logging may not change the outputs)
#include <GeographicLib/MagneticModel.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "../declination_table.h"
#include "kq/bench_memory.h"
#include "kq/log_capture.h"
#include "posfusion/declination.h"
#include "posfusion/device_attitude.h"
#include "multi_walk_run.h"
#include "posfusion/file_logging.h"
#include "posfusion/quorin_api.h"
#include "walk_sim.h"

namespace {

// Times the declination function and the engine, and prints rates, ratios and memory peaks. main
// runs three parts in turn: declinations against GeographicLib, the simulated walk through the
// engine, and the multi-client walk with logging on and off. The first and last compare results
// before they time anything, and a mismatch ends the program with status 1. The walks finalize and
// initialize the engine themselves, so that work is part of their figures. kRuns sets the number
// of timed repeats and must be at least 1, as the medians index into the results.
int kRuns = 7;

// KQ_BENCH_SKEW=1: one side's answer is altered before its check, which must then fail.
bool Skewed() {
  const char* v = std::getenv("KQ_BENCH_SKEW");
  return v != nullptr && std::strcmp(v, "1") == 0;
}
constexpr double kRadToDeg = 57.29577951308232;
using Clock = std::chrono::steady_clock;

// Wall time of one call, taken from the steady clock so that a change of the system time cannot
// distort it.
template <typename F>
double Seconds(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Works on a copy, so the caller's order stays. With 7 values it takes index 3, the middle; with
// the 2 of a quick run it takes index 1, the larger. The list must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "FAIL: %s\n", what);
  std::exit(1);
}

// A volatile write counts as a visible effect, so the compiler cannot drop the computations whose
// result ends here.
volatile double g_sink;

// Factor between Schmidt semi-normalized and unnormalized coefficients of degree n and order m.
// The first loop gives the order 0 value, the second steps up to order m. For n = 2 the first loop
// gives 1 * 3/2 = 1.5; for m = 1 that is multiplied by sqrt(2 * 2 / 3), about 1.155, which gives
// about 1.732.
double Schmidt(int n, int m) {
  double s = 1;
  for (int k = 1; k <= n; ++k) s = s * (2.0 * k - 1) / k;
  for (int k = 1; k <= m; ++k) s *= std::sqrt((n - k + 1) * (k == 1 ? 2.0 : 1.0) / (n + k));
  return s;
}

// Writes the lowest byte first whatever the byte order of the host: 12 becomes 0C 00 00 00.
void PutI32(std::ofstream& out, int32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  out.write(reinterpret_cast<const char*>(b), 4);
}

void PutF64(std::ofstream& out, double v) {
  // memcpy takes the bit pattern of the double without breaking the aliasing rules; the shifts
  // then fix the byte order as in PutI32.
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof v);
  unsigned char b[8];
  for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(bits >> (8 * k));
  out.write(reinterpret_cast<const char*>(b), 8);
}

// Our coefficients, unfolded, as a magnetic model file set of GeographicLib in dir.
void WriteModel(const std::string& dir) {
  std::ofstream meta(dir + "/kq2005.wmm");
  meta << "WMMF-1\nName kq2005\nDescription declination model of the engine\nRadius 6371200\n"
          "NumModels 1\nEpoch 2005\nDeltaEpoch 5\nMinTime 2005\nMaxTime 2015\nMinHeight -10000\n"
          "MaxHeight 1000000\nNormalization Schmidt\nID KQ2005AA\n";
  std::ofstream cof(dir + "/kq2005.wmm.cof", std::ios::binary);
  // These eight bytes must equal the ID line of the metadata, because the peer compares the two
  // when it loads the model.
  cof.write("KQ2005AA", 8);
  // The peer expects two sets one after the other: the field at the epoch, then its change per
  // year.
  for (const double(*table)[13] : {kDeclinationC, kDeclinationCd}) {
    // Degree and order of the set. They tell the reader how many values follow: 91 cosine terms,
    // then 78 sine terms.
    PutI32(cof, 12);
    PutI32(cof, 12);
    // The order m is the outer loop because the file holds the terms order by order. The degree 0
    // term is written as zero. Dividing by the Schmidt factor undoes the scaling of the table, to
    // match the normalization named in the metadata.
    for (int m = 0; m <= 12; ++m)
      for (int n = m; n <= 12; ++n) PutF64(cof, n == 0 ? 0 : table[m][n] / Schmidt(n, m));
    // One square table holds both kinds: cosine terms on and above the diagonal, sine terms below
    // it. For degree 3 and order 2 the cosine is at [2][3] and the sine at [3][1]. Order 0 has no
    // sine term, so m starts at 1.
    for (int m = 1; m <= 12; ++m)
      for (int n = m; n <= 12; ++n) PutF64(cof, table[n][m - 1] / Schmidt(n, m));
  }
  if (!meta || !cof) Fail("cannot write the peer's model files");
}

// A mkdtemp pattern in $TMPDIR, else /tmp.
std::string TempPattern(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/" + name;
}

struct Place {
  double lat, lon, h;
  int year;
};

void Declination() {
  // The fixed seed gives the same places on each run of the program. Latitudes stop short of the
  // poles, where declination loses its meaning, and the years lie within the 2005 to 2015 span
  // written to the model file.
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> lat(-89, 89), lon(-180, 180), h(0, 3000);
  std::uniform_int_distribution<int> year(2005, 2012);
  std::vector<Place> places(20000);
  for (Place& p : places) p = {lat(rng), lon(rng), h(rng), year(rng)};

  auto declination = [](const GeographicLib::MagneticModel& model, const Place& p) {
    double bx, by, bz;
    model(p.year, p.lat, p.lon, p.h, bx, by, bz);
    // bx points east and by north, so the angle is measured from true north and is positive to the
    // east: equal components give 45 degrees.
    return std::atan2(bx, by) * kRadToDeg;
  };
  std::string dirName = TempPattern("kq_magXXXXXX");
  // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer, and
  // dirName must outlive dir.
  char* dir = dirName.data();
  if (mkdtemp(dir) == nullptr) Fail("no temporary folder");
  WriteModel(dir);
  GeographicLib::MagneticModel peer("kq2005", dir);
  // The peer's memory with its model's load, while the files are there.
  const long peerLoadKiB =
      kq::bench::ChildKiB([] {},
                          [&] {
                            const GeographicLib::MagneticModel model("kq2005", dir);
                            double sum = 0;
                            for (const Place& p : places) sum += declination(model, p);
                            g_sink = sum;
                          });
  // The peer has read its coefficients into memory by now, so the files can go before the
  // comparison and the timing.
  std::remove((std::string(dir) + "/kq2005.wmm").c_str());
  std::remove((std::string(dir) + "/kq2005.wmm.cof").c_str());
  rmdir(dir);

  auto theirs = [&](const Place& p) { return declination(peer, p); };
  double worst = 0;
  for (const Place& p : places) {
    // The skew adds a whole degree, far above the 1e-6 limit, which shows that the check can fail.
    double d = Quorin_CalcDeclination(p.h, p.lat, p.lon, p.year) - theirs(p) + (Skewed() ? 1 : 0);
    // Wraps the difference, so that two angles on either side of 180 compare as close: 179.9 and
    // -179.9 differ by 359.8, which becomes -0.2.
    d = std::remainder(d, 360.0);
    worst = std::max(worst, std::fabs(d));
  }
  if (!(worst < 1e-6)) {
    std::fprintf(stderr, "FAIL: declinations differ from GeographicLib by %.3g degrees\n", worst);
    std::exit(1);
  }

  std::vector<double> ours, theirsRate, ratio;
  double sum = 0;
  auto oursAll = [&] {
    for (const Place& p : places) sum += Quorin_CalcDeclination(p.h, p.lat, p.lon, p.year);
  };
  auto theirsAll = [&] {
    for (const Place& p : places) sum += theirs(p);
  };
  // Both sides run back to back in each round, so a change in machine speed tends to hit both. The
  // ratio is taken per round for the same reason; below 1 means ours took less time.
  for (int r = 0; r < kRuns; ++r) {
    sum = 0;
    const double so = Seconds(oursAll);
    const double sp = Seconds(theirsAll);
    g_sink = sum;
    ours.push_back(places.size() / so);
    theirsRate.push_back(places.size() / sp);
    ratio.push_back(so / sp);
  }
  // Sorted once here so that the front, middle and back are the smallest, median and largest
  // ratio.
  std::sort(ratio.begin(), ratio.end());
  std::printf(
      "declination: ours %.3g/s, GeographicLib %.3g/s (same coefficients, worst difference %.2g "
      "deg)\n",
      Median(ours), Median(theirsRate), worst);
  std::printf(
      "  time ours/GeographicLib: ratio median %.2f (%.2f..%.2f) over %d interleaved runs\n",
      ratio[ratio.size() / 2], ratio.front(), ratio.back(), kRuns);
  std::printf(
      "memory: the %zu declinations once, resident peak over what was resident before (child "
      "process): ours %ld KiB (coefficients built in), GeographicLib %ld KiB (model loaded "
      "before), "
      "%ld KiB with its model's load\n",
      places.size(), kq::bench::ChildKiB([] {}, oursAll), kq::bench::ChildKiB([] {}, theirsAll),
      peerLoadKiB);
}

void Engine() {
  const posfusion::gen::WalkSim sim(posfusion::gen::WalkOptions{});
  size_t deliveries = 0;
  // One complete run: restart the engine, then feed the events in their stored order. The same
  // closure serves the timing and the memory figure, so both cover the same work.
  auto walk = [&] {
    Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
    Quorin_AttitudeInitialize();
    Quorin_API_Initialize(QUORIN_API_MODE_GPSPDR);
    double pos[3];
    float motion[3];
    int valid, fourth;
    for (const auto& e : sim.events()) {
      if (e.gps) {
        const auto& f = e.epoch.fix;
        Quorin_API_DeliverGpsData(f.position, f.motion, f.fixTime, f.systemTime, e.epoch.flag,
                                  e.epoch.usedCount);
        // Output is fetched after GPS deliveries alone; sensor packets are just handed in. The
        // rate still counts both kinds of event as one delivery.
        Quorin_API_EncodeOutputData(pos, motion, &valid, &fourth);
      } else {
        const auto& p = e.packet;
        Quorin_API_DeliverSensorData(p.acc, p.aux, p.ori, p.times, p.intervals);
      }
    }
    g_sink = pos[0];
    deliveries = sim.events().size();
  };
  std::vector<double> rates;
  for (int r = 0; r < kRuns; ++r) rates.push_back(sim.events().size() / Seconds(walk));
  std::sort(rates.begin(), rates.end());
  std::printf(
      "engine: %.3g deliveries/s over the %.0f s walk (%zu deliveries; median of %d, spread "
      "%.3g-%.3g)\n",
      Median(rates), sim.duration(), deliveries, kRuns, rates.front(), rates.back());
  std::printf(
      "memory: the walk once through the engine (its start included), resident peak over what "
      "was resident before (child process): %ld KiB (no outside peer)\n",
      kq::bench::ChildKiB([] {}, walk));
}

// Deliveries per second of the multi-client walk with every log written and with logging off;
// the outputs must be the same either way.
void MultiClientLogging() {
  std::string rootName = TempPattern("kq_quorinhwXXXXXX");
  char* root = rootName.data();
  if (mkdtemp(root) == nullptr) Fail("no temporary folder");
  const std::string logDir = std::string(root) + "/data/gps/SensorAiding";
  // Just the parent folder is made here, because each walk removes the log folder itself before it
  // starts the engine.
  std::filesystem::create_directories(std::string(root) + "/data/gps");
  // Must come before the first walk, so that its logs land in the temporary folder, where the
  // check below looks for them.
  posfusion::SetLogRootForTesting(root);
  const posfusion::gen::MultiClientWalkSim sim(7);
  using posfusion::gen::Logging;
  auto walk = [&](Logging logging) {
    Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
    // Clears the logs of the walk before, so they do not pile up over the runs and the file check
    // sees what this walk wrote.
    std::filesystem::remove_all(logDir);
    Quorin_API_Initialize(QUORIN_API_MODE_MULTICLIENT);
    return posfusion::gen::RunMultiClientWalk(sim, logging);
  };
  const auto on = walk(Logging::kThroughout);
  // Without this check, two walks that both wrote nothing would pass the comparison and the
  // logging figure would mean nothing.
  if (!std::filesystem::exists(logDir + "/RawGps0.txt")) Fail("logging wrote no logs");
  const auto off = walk(Logging::kOff);
  if (on.outputs.size() != off.outputs.size()) Fail("logging changes the number of outputs");
  for (size_t i = 0; i < on.outputs.size(); ++i) {
    const auto &a = on.outputs[i], &b = off.outputs[i];
    // Compares the bytes, not the values, so a difference in the last bit is caught and even 0.0
    // against -0.0 counts as a change.
    if (std::memcmp(a.pos, b.pos, sizeof a.pos) != 0 ||
        std::memcmp(a.motion, b.motion, sizeof a.motion) != 0 || a.valid != b.valid ||
        a.walking != b.walking) {
      Fail("logging changes the outputs");
    }
  }

  std::vector<double> rateOn, rateOff, ratio;
  const double n = static_cast<double>(sim.events().size());
  for (int r = 0; r < kRuns; ++r) {
    const double sOn = Seconds([&] { walk(Logging::kThroughout); });
    const double sOff = Seconds([&] { walk(Logging::kOff); });
    rateOn.push_back(n / sOn);
    rateOff.push_back(n / sOff);
    // Above 1 means logging costs time: 1.2 s with it against 1.0 s without gives 1.2.
    ratio.push_back(sOn / sOff);
  }
  // Measured before the temporary folder is removed, as these walks still write their logs into
  // it.
  const long onKiB = kq::bench::ChildKiB([] {}, [&] { walk(Logging::kThroughout); });
  const long offKiB = kq::bench::ChildKiB([] {}, [&] { walk(Logging::kOff); });
  Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
  std::filesystem::remove_all(root);
  std::sort(ratio.begin(), ratio.end());
  std::printf(
      "multi-client walk (%zu deliveries, %.0f s): logging on %.3g deliveries/s, off %.3g "
      "deliveries/s\n",
      sim.events().size(), sim.duration(), Median(rateOn), Median(rateOff));
  std::printf("  time logging on/off: ratio median %.2f (%.2f..%.2f) over %d interleaved runs\n",
              ratio[ratio.size() / 2], ratio.front(), ratio.back(), kRuns);
  std::printf(
      "memory: the multi-client walk once (its start included), resident peak over what was "
      "resident before (child process): logging on %ld KiB, off %ld KiB\n",
      onKiB, offKiB);
}

}  // namespace

int main(int argc, char** argv) {
  // The option is recognized as the first argument alone; anything else leaves the seven runs.
  if (argc > 1 && std::strcmp(argv[1], "--quick") == 0) kRuns = 2;
  std::printf(
      "timed: declinations of generated places and times through the magnetic model; deliveries "
      "through the whole engine over the simulated walk; the multi-client walk with every log "
      "written against logging off; wall time\n"
      "peer: GeographicLib's MagneticModel loaded with the same coefficients (declinations equal "
      "within 1e-6 degrees first); the engine parts have no outside peer\n"
      "machine: dependent on libm and on the core's state: both declination sides are libm-heavy "
      "(glibc picks its FMA variants at run time; glibc cut to SSE2, GLIBC_TUNABLES "
      "glibc.cpu.hwcaps, gave 0.39 against 0.38 and 0.31 in two unswitched runs), and the engine's "
      "figures have no peer; logging on/off moved 1.37 -> 1.33 under the switch, 1.41 in a second "
      "unswitched run; wall time\n");
  // The engine logs a line per sensor packet; the figures measure the engine, not stderr.
  kq_log_set_capture([](int, const char*, const char*, void*) {}, nullptr);
  // A failed check exits inside the part, so later parts do not run and reaching the return means
  // that the comparisons passed.
  Declination();
  Engine();
  MultiClientLogging();
  return 0;
}
