// Deliveries holding a value no device reports, made through the exported entry points as the
// location service makes them, on the multi-client walk and drive: one such delivery, or one in
// twelve of its kind, of every field of every input path. No valid output may be impossible, the
// error must come back to the clean run's within a stated time, and a delivery refused whole must
// leave the engine as if it had never been made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "log_lines.h"
#include "multi_walk_run.h"
#include "posfusion/device_limits.h"
#include "posfusion/quorin_state.h"
#include "walk_sim.h"

namespace {

namespace lim = quorin::limits;
using posfusion::gen::MultiClientWalkSim;
using posfusion::gen::MultiEvent;
using posfusion::gen::MultiOutput;
using posfusion::gen::MultiRoute;
using posfusion::gen::MultiRun;

const double kNan = std::nan(""), kInf = HUGE_VAL;

struct Field {
  const char* name;
  MultiEvent::Kind kind;
  // Refused whole: a Wi-Fi fix or a satellite report. A GPS fix with an impossible value runs
  // its pass as one without a position, one at an impossible time none, and the output fetched
  // after either runs a Wi-Fi pass; a sensor packet loses the sample alone.
  bool refusedWhole;
  bool number;                 // a floating-point field: NaN, the infinities and 1e300 are tried
  std::vector<double> beyond;  // finite values beyond the device's range, or wrong ones
  std::function<void(MultiEvent&, double)> set;
};

// A clock set wrong by ms (modulo 2^32, as the caller's clock wraps).
uint32_t Skewed(uint32_t t, double ms) {
  return t + static_cast<uint32_t>(static_cast<int64_t>(ms));
}
constexpr double kTenMinutesEarly = -600000, kHourAhead = 3600000, kTwentySecondsAhead = 20000;

// Every field a delivery carries, with values beyond its device's range.
std::vector<Field> Fields() {
  auto gpsPos = [](int i) { return [i](MultiEvent& e, double v) { e.gps.position[i] = v; }; };
  auto gpsMotion = [](int i) {
    return [i](MultiEvent& e, double v) { e.gps.motion[i] = static_cast<float>(v); };
  };
  auto gpsTime = [](int i) {
    return [i](MultiEvent& e, double v) { e.gps.fixTime[i] = static_cast<uint16_t>(v); };
  };
  auto wpsFix = [](int i) { return [i](MultiEvent& e, double v) { e.wps.fix[i] = v; }; };
  auto wpsTime = [](int i) {
    return [i](MultiEvent& e, double v) { e.wps.fixTime[i] = static_cast<uint16_t>(v); };
  };
  auto acc = [](int i) {
    return [i](MultiEvent& e, double v) { e.packet.acc[3 * 5 + i] = static_cast<float>(v); };
  };
  auto ori = [](int i) {
    return [i](MultiEvent& e, double v) { e.packet.ori[4 * 2 + i] = static_cast<float>(v); };
  };
  auto aux = [](MultiEvent& e, double v) { e.packet.aux[4 * 3 + 1] = static_cast<float>(v); };
  auto interval = [](MultiEvent& e, double v) { e.packet.intervals[4] = static_cast<int32_t>(v); };
  auto sv = [](float* (*field)(MultiEvent&)) {
    return [field](MultiEvent& e, double v) { field(e)[1] = static_cast<float>(v); };
  };
  auto gpsClock = [](MultiEvent& e, double v) { e.gps.systemTime = Skewed(e.gps.systemTime, v); };
  auto gpsClockAt = [](MultiEvent& e, double v) { e.gps.systemTime = static_cast<uint32_t>(v); };
  auto wpsClock = [](MultiEvent& e, double v) { e.wps.systemTime = Skewed(e.wps.systemTime, v); };
  auto wpsClockAt = [](MultiEvent& e, double v) { e.wps.systemTime = static_cast<uint32_t>(v); };
  auto sampleClock = [](MultiEvent& e, double v) {
    for (int32_t& t : e.packet.times) t = static_cast<int32_t>(Skewed(static_cast<uint32_t>(t), v));
  };
  auto flag = [](MultiEvent& e, double v) { e.flag = static_cast<int>(v); };
  auto used = [](MultiEvent& e, double v) { e.usedCount = static_cast<uint16_t>(v); };
  auto svCount = [](MultiEvent& e, double v) { e.sv.count = static_cast<int>(v); };
  auto svPrn = [](MultiEvent& e, double v) { e.sv.prn[2] = static_cast<int32_t>(v); };
  auto svMask = [](int i) {
    return [i](MultiEvent& e, double v) { e.sv.masks[i] = static_cast<uint32_t>(v); };
  };
  const MultiEvent::Kind gps = MultiEvent::kGps, wps = MultiEvent::kWps,
                         sensor = MultiEvent::kSensor, svs = MultiEvent::kSvStatus;
  return {
      {"GPS latitude", gps, false, true, {90.5, -91}, gpsPos(0)},
      {"GPS longitude", gps, false, true, {180.5}, gpsPos(1)},
      {"GPS altitude", gps, false, true, {18001, -1001}, gpsPos(2)},
      {"GPS heading", gps, false, true, {361, -1}, gpsMotion(0)},
      {"GPS speed", gps, false, true, {1853, 1e30, -1}, gpsMotion(1)},
      {"GPS accuracy", gps, false, true, {20000, -1}, gpsMotion(2)},
      {"GPS fourth value", gps, false, true, {}, gpsMotion(3)},
      {"GPS hour", gps, false, false, {24}, gpsTime(QUORIN_FIXTIME_HOUR)},
      {"GPS year", gps, false, false, {1979, 2138}, gpsTime(QUORIN_FIXTIME_YEAR)},
      {"GPS minute", gps, false, false, {60, 65535}, gpsTime(QUORIN_FIXTIME_MINUTE)},
      {"GPS month", gps, false, false, {13}, gpsTime(QUORIN_FIXTIME_MONTH)},
      {"GPS day", gps, false, false, {32}, gpsTime(QUORIN_FIXTIME_DAY)},
      {"GPS clock skew",
       gps,
       false,
       false,
       {kTenMinutesEarly, kHourAhead, kTwentySecondsAhead},
       gpsClock},
      {"GPS clock", gps, false, false, {4294967295.0, 0}, gpsClockAt},
      {"GPS fix flag", gps, false, false, {2, 7, -1}, flag},
      {"GPS used count", gps, false, false, {33, 65535, 0}, used},
      {"Wi-Fi latitude", wps, true, true, {95}, wpsFix(0)},
      {"Wi-Fi longitude", wps, true, true, {-181}, wpsFix(1)},
      {"Wi-Fi HPE", wps, true, true, {40000, -3}, wpsFix(2)},
      {"Wi-Fi second", wps, true, false, {61}, wpsTime(QUORIN_FIXTIME_SECOND)},
      {"Wi-Fi year", wps, true, false, {1979, 65535}, wpsTime(QUORIN_FIXTIME_YEAR)},
      {"Wi-Fi hour", wps, true, false, {24}, wpsTime(QUORIN_FIXTIME_HOUR)},
      {"Wi-Fi month", wps, true, false, {13}, wpsTime(QUORIN_FIXTIME_MONTH)},
      {"Wi-Fi clock skew", wps, false, false, {kTenMinutesEarly, kHourAhead, 5}, wpsClock},
      {"Wi-Fi clock", wps, false, false, {4294967295.0, 0}, wpsClockAt},
      {"Wi-Fi fix flag", wps, false, false, {2, 7, -1}, flag},
      {"Wi-Fi used count", wps, false, false, {65535, 0}, used},
      {"accelerometer x", sensor, false, true, {160}, acc(0)},
      {"accelerometer y", sensor, false, true, {-160}, acc(1)},
      {"accelerometer z", sensor, false, true, {160}, acc(2)},
      {"orientation azimuth", sensor, false, true, {361, -1}, ori(0)},
      {"orientation pitch", sensor, false, true, {181}, ori(1)},
      {"orientation roll", sensor, false, true, {-91}, ori(2)},
      {"orientation accuracy", sensor, false, true, {4, -2}, ori(3)},
      {"auxiliary sample", sensor, false, true, {}, aux},
      {"sample interval", sensor, false, false, {-1, 65536, 2147483647}, interval},
      {"sample clock skew", sensor, false, false, {kTenMinutesEarly, kHourAhead}, sampleClock},
      {"satellite SNR", svs, true, true, {100, -1}, sv([](MultiEvent& e) { return e.sv.snr; })},
      {"satellite elevation", svs, true, true, {91}, sv([](MultiEvent& e) {
         return e.sv.elevation;
       })},
      {"satellite azimuth", svs, true, true, {361}, sv([](MultiEvent& e) { return e.sv.azimuth; })},
      {"satellite count", svs, true, false, {33, -1, 2147483647}, svCount},
      {"satellite number", svs, true, false, {-1, 256}, svPrn},
      {"used-in-fix mask", svs, false, false, {0, 4294967295.0}, svMask(2)},
      {"ephemeris mask", svs, false, false, {0}, svMask(0)},
  };
}

// A valid output no device could have led to.
bool Impossible(const MultiOutput& o) {
  const auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
  return o.valid == 1 &&
         !(within(o.pos[0], -lim::kMaxLatitude, lim::kMaxLatitude) &&
           within(o.pos[1], -lim::kMaxLongitude, lim::kMaxLongitude) &&
           within(o.pos[2], lim::kGpsMinAltitude, lim::kGpsMaxAltitude) &&
           within(o.motion[0], 0, lim::kMaxHeading) && within(o.motion[1], 0, lim::kGpsMaxSpeed) &&
           std::isfinite(o.motion[2]) && o.motion[2] >= 0);
}

// The bytes of each value, in order, in one allocation.
template <class... T>
std::string Bytes(const T&... v) {
  std::string s((sizeof v + ...), '\0');
  char* p = s.data();
  ((std::memcpy(p, &v, sizeof v), p += sizeof v), ...);
  return s;
}

// The state the satellite reports and the Wi-Fi fixes leave: the satellite table and counters,
// the Wi-Fi fixes, their speed window and the records they are copied into.
std::string StateBytes() {
  return Bytes(g_tSvStatus, g_nWeakSignalTime, g_nGPSFixTime, g_WpsDataInfo, g_PrevWpsDataInfo,
               g_PreWpsDataInfoForSpeedCalc, g_tWpsSpeedWindow, g_nWpsSpeedWindowIndex,
               g_dMeanWpsSpeed, g_dMeanWpsHpe, g_tRawPositionDataInfo, g_tCompensatedWpsDataInfo);
}

bool SameOutput(const MultiOutput& a, const MultiOutput& b) {
  return a.valid == b.valid && a.walking == b.walking && std::equal(a.pos, a.pos + 3, b.pos) &&
         std::equal(a.motion, a.motion + 3, b.motion);
}

// Time within which the error is back after each bad delivery, before the next one.
constexpr double kRecoverySeconds = 5.0;

// An output of a run with bad deliveries is back when it is valid as the clean run's output is
// and, valid, errs by at most kBackWithin more.
constexpr double kBackWithin = 3.0;  // m
bool Back(const MultiOutput& o, const MultiOutput& clean) {
  return o.valid == clean.valid && (o.valid != 1 || o.error <= clean.error + kBackWithin);
}

// A valid output this much further from the truth than any valid output of the clean run in the
// kRecoverySeconds before it (an output held back that long is no worse than the clean run was
// then) is far off, however briefly.
constexpr double kFarOff = 100.0;  // m

struct Disturbance {
  double worstExcess = 0;  // m, of a valid output over the clean run's valid output
  double longest = 0;      // s from a bad delivery to the first output back for good
  int carried = 0;         // bad deliveries whose disturbance lasts to the next one
  int farOff = 0;          // valid outputs far off
};

// times: of the bad deliveries, in order. Each is followed until the next one (or the end).
Disturbance Measure(const MultiRun& clean, const MultiRun& run, const std::vector<double>& times) {
  Disturbance d;
  // The worst valid error of the clean run over the kRecoverySeconds up to each output.
  std::vector<double> recent(clean.outputs.size(), 0);
  for (size_t i = 0, from = 0; i < clean.outputs.size(); ++i) {
    const double t = clean.outputs[i].event->time;
    while (clean.outputs[from].event->time < t - kRecoverySeconds) ++from;
    for (size_t j = from; j <= i; ++j)
      if (clean.outputs[j].valid == 1) recent[i] = std::max(recent[i], clean.outputs[j].error);
  }
  for (size_t b = 0; b < times.size(); ++b) {
    const double from = times[b], to = b + 1 < times.size() ? times[b + 1] : 1e9;
    double last = -1;    // time of the last output not back
    double backAt = -1;  // time of the first output after it
    for (size_t i = 0; i < run.outputs.size(); ++i) {
      const MultiOutput &o = run.outputs[i], &c = clean.outputs[i];
      const double t = o.event->time;
      if (t < from || t >= to) continue;
      if (o.valid == 1 && c.valid == 1) d.worstExcess = std::max(d.worstExcess, o.error - c.error);
      if (o.valid == 1 && o.error > recent[i] + kFarOff) ++d.farOff;
      if (!Back(o, c)) {
        last = t;
        backAt = -1;
      } else if (last >= 0 && backAt < 0) {
        backAt = t;
      }
    }
    if (last < 0) continue;
    if (backAt < 0)
      ++d.carried;
    else
      d.longest = std::max(d.longest, backAt - from);
  }
  return d;
}

struct Route {
  const char* name;
  MultiRoute route;
};

class RefusalTest : public posfusion::test::EngineTest {
 protected:
  MultiRun Run(const MultiClientWalkSim& sim, const posfusion::gen::DeliveryFilter& filter) {
    TearDown();
    SetUp();
    posfusion::test::LogLines quiet;
    return posfusion::gen::RunMultiClientWalk(sim, posfusion::gen::Logging::kOff, filter);
  }
  void Path(MultiEvent::Kind kind);
};

// Which deliveries of a kind are spoilt: the 50th, the first after 100 s (in the walk's GPS
// outage, or the first fix after it), the last before the route's first GPS outage, or one in
// twelve.
enum Spoil { kOnce, kOnceLater, kBeforeOutage, kOneInTwelve };
const char* const kSpoilNames[] = {"once", "once later", "before outage", "one in 12"};
constexpr int kSpoils = 4;

// Index among the deliveries of a kind of the last one before the route's first GPS outage.
int LastBeforeOutage(const MultiClientWalkSim& sim, MultiEvent::Kind kind) {
  const double start = sim.gpsOutages().at(0).start;
  int n = 0, last = -1;
  for (const MultiEvent& e : sim.events()) {
    if (e.kind != kind) continue;
    if (e.time < start) last = n;
    ++n;
  }
  return last;
}

// Every field of the deliveries of one kind, on the walk and the drive.
void RefusalTest::Path(MultiEvent::Kind kind) {
  const Route routes[] = {{"walk", MultiRoute::kWalk}, {"drive", MultiRoute::kDrive}};
  for (const Route& route : routes) {
    const MultiClientWalkSim sim(20261224, route.route);
    const MultiRun clean = Run(sim, nullptr);
    ASSERT_GT(clean.outputs.size(), 200u) << route.name;
    for (const MultiOutput& o : clean.outputs) ASSERT_FALSE(Impossible(o)) << o.event->time;
    // The run that never made the spoilt deliveries depends on the kind and the spoiling alone:
    // made once for each, when a field refused whole first needs it.
    struct Without {
      bool made = false;
      MultiRun run;
      std::vector<std::string> states;  // before each delivery
    } withouts[kSpoils];
    for (const Field& f : Fields()) {
      if (f.kind != kind) continue;
      std::vector<double> values = f.beyond;
      if (f.number) values.insert(values.end(), {kNan, kInf, -kInf, 1e300});
      Disturbance worst[kSpoils];
      const int beforeOutage = LastBeforeOutage(sim, kind);
      for (double v : values) {
        for (Spoil spoil : {kOnce, kOnceLater, kBeforeOutage, kOneInTwelve}) {
          SCOPED_TRACE(std::string(route.name) + ", " + f.name + " " + std::to_string(v) + ", " +
                       kSpoilNames[spoil]);
          // Whether the n-th delivery of the kind (from 0), made at time t, is spoilt.
          bool later = false;
          auto spoilt = [&](int n, double t) {
            if (spoil == kOnce) return n == 49;
            if (spoil == kBeforeOutage) return n == beforeOutage;
            if (spoil == kOneInTwelve) return n % 12 == 11;
            if (later || t < 100) return false;
            return later = true;
          };
          std::vector<double> bad;
          // Before each delivery, kept only where a run without the bad deliveries is compared.
          std::vector<std::string> states;
          int seen = 0;
          const MultiRun run = Run(sim, [&](MultiEvent& e) {
            if (f.refusedWhole) states.push_back(StateBytes());
            if (e.kind != f.kind || !spoilt(seen++, e.time)) return true;
            f.set(e, v);
            bad.push_back(e.time);
            return true;
          });
          if (bad.empty()) continue;  // no delivery of the kind after 100 s
          ASSERT_EQ(run.outputs.size(), clean.outputs.size());
          int impossible = 0;
          for (const MultiOutput& o : run.outputs) impossible += Impossible(o);
          EXPECT_EQ(impossible, 0);
          const Disturbance d = Measure(clean, run, bad);
          EXPECT_LE(d.longest, kRecoverySeconds);
          EXPECT_EQ(d.carried, 0);
          EXPECT_EQ(d.farOff, 0);
          Disturbance& w = worst[spoil];
          w.worstExcess = std::max(w.worstExcess, d.worstExcess);
          w.longest = std::max(w.longest, d.longest);
          w.farOff += d.farOff;
          if (!f.refusedWhole) continue;
          // Refused whole: the same state and outputs as a run that never made those deliveries.
          Without& without = withouts[spoil];
          if (!without.made) {
            seen = 0;
            later = false;
            without.run = Run(sim, [&](MultiEvent& e) {
              without.states.push_back(StateBytes());
              return e.kind != f.kind || !spoilt(seen++, e.time);
            });
            without.made = true;
          }
          ASSERT_EQ(without.run.outputs.size(), run.outputs.size());
          size_t differ = 0;
          for (size_t i = 0; i < run.outputs.size(); ++i)
            differ += !SameOutput(run.outputs[i], without.run.outputs[i]);
          EXPECT_EQ(differ, 0u);
          EXPECT_TRUE(states == without.states);
        }
      }
      std::printf("%-5s %-20s", route.name, f.name);
      for (int k = 0; k < kSpoils; ++k)
        std::printf(" | %s: +%.1f m, %.1f s%s", kSpoilNames[k], worst[k].worstExcess,
                    worst[k].longest, worst[k].farOff != 0 ? ", far off" : "");
      std::printf("\n");
    }
  }
}

TEST_F(RefusalTest, GpsFixes) { Path(MultiEvent::kGps); }
TEST_F(RefusalTest, WifiFixes) { Path(MultiEvent::kWps); }
TEST_F(RefusalTest, SensorPackets) { Path(MultiEvent::kSensor); }
TEST_F(RefusalTest, SatelliteReports) { Path(MultiEvent::kSvStatus); }

}  // namespace
