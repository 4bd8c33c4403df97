// The engine over simulated walks with known truth. GPS chain only: the output must beat the raw
// fixes, dead-reckon through outages, rejoin the fixes and hold still while the walker stands.
// Multi-client mode: the Wi-Fi chain carries a GPS outage, a ride is declared and ended, lying
// still brings the low-power advice, and the logs read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "posfusion/device_attitude.h"
#include "posfusion/quorin_api.h"
#include "posfusion/quorin_math.h"
#include "posfusion/quorin_state.h"
#include "engine_fixture.h"
#include "log_lines.h"
#include "log_reader.h"
#include "multi_walk_run.h"
#include "walk_sim.h"

namespace {

using posfusion::gen::WalkEpoch;
using posfusion::gen::WalkOptions;
using posfusion::gen::WalkSim;

struct Output {
  const WalkEpoch* epoch;
  double pos[3];
  float motion[3];
  int valid;
  int positionState;
  int powerMode;
  double error;     // m from the truth
  double fixError;  // m from the truth, valid fixes only
};

double Distance(const double* a, const double* b) {
  const double p[3] = {a[0], a[1], 0}, q[3] = {b[0], b[1], 0};
  return Quorin_CalcTwoPointDistant(p, q);
}

double Rms(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x * x;
  return v.empty() ? 0 : std::sqrt(s / v.size());
}

// clock: the system time the n-th fix (from 0) is delivered with, from its true one.
using FixClock = std::function<uint32_t(int n, uint32_t t)>;

std::vector<Output> Walk(const WalkSim& sim, const FixClock& clock = nullptr) {
  std::vector<Output> out;
  int n = 0;
  for (const auto& e : sim.events()) {
    if (!e.gps) {
      const auto& p = e.packet;
      Quorin_API_DeliverSensorData(p.acc, p.aux, p.ori, p.times, p.intervals);
      continue;
    }
    const auto& f = e.epoch.fix;
    const uint32_t systemTime = clock ? clock(n, f.systemTime) : f.systemTime;
    ++n;
    Quorin_API_DeliverGpsData(f.position, f.motion, f.fixTime, systemTime, e.epoch.flag,
                              e.epoch.usedCount);
    Output o{};
    o.epoch = &e.epoch;
    int fourth;
    Quorin_API_EncodeOutputData(o.pos, o.motion, &o.valid, &fourth);
    o.positionState = g_iFlagOutputPositionState;
    o.powerMode = g_nPowerMode;
    o.error = Distance(o.pos, e.epoch.truth);
    o.fixError = e.epoch.flag == 1 ? Distance(f.position, e.epoch.truth) : 0;
    out.push_back(o);
  }
  return out;
}

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);  // back to the load state
    Quorin_AttitudeInitialize();
    Quorin_API_Initialize(QUORIN_API_MODE_GPSPDR);
  }
  void TearDown() override { Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT); }
};

TEST_F(WalkTest, AroundTheBlock) {
  const WalkSim sim(WalkOptions{20261217, 3.0, 10.0f});
  std::vector<Output> out;
  {
    posfusion::test::LogLines quiet;  // a line per sensor packet
    out = Walk(sim);
  }
  ASSERT_GT(sim.duration(), 300);

  // With fixes (after a 10 s start and 10 s after each outage): better than the raw fixes.
  auto settling = [&](double t) {
    if (t < 10) return true;
    for (const auto& o : sim.outages())
      if (t >= o.start && t < o.end + 10) return true;
    return false;
  };
  std::vector<double> fused, raw;
  for (const Output& o : out) {
    if (o.epoch->flag != 1 || settling(o.epoch->time)) continue;
    fused.push_back(o.error);
    raw.push_back(o.fixError);
  }
  const double rmsFused = Rms(fused), rmsRaw = Rms(raw);
  std::printf(
      "walk %.0f s at %.2f m/s: RMS error with fixes %.2f m (raw fixes %.2f m, %zu epochs)\n",
      sim.duration(), sim.speed(), rmsFused, rmsRaw, fused.size());
  EXPECT_LT(rmsFused, rmsRaw);

  // Outages: dead reckoning stays near the truth and its accuracy grows; the output then rejoins.
  // The steps give the true speed and the orientation the true heading less the declination, so
  // what drifts is the filter's own: a few metres at most over 45 s.
  constexpr double kOutageBound = 5.0;  // m
  constexpr double kRejoinBound = 5.0;  // m, 10 s after the fixes return
  for (size_t k = 0; k < sim.outages().size(); ++k) {
    const auto& span = sim.outages()[k];
    double worst = 0, previousAccuracy = 0, rejoin = -1;
    int dead = 0;
    bool growing = true;
    for (const Output& o : out) {
      const double t = o.epoch->time;
      if (o.epoch->outage == static_cast<int>(k)) {
        worst = std::max(worst, o.error);
        dead += o.positionState == 3;
        if (o.powerMode == 2 && t > span.start) growing = growing && o.motion[2] > previousAccuracy;
        previousAccuracy = o.motion[2];
        EXPECT_EQ(o.valid, 1) << t;
      }
      if (rejoin < 0 && t >= span.end + 10) rejoin = o.error;
    }
    std::printf(
        "outage %zu (%.0f s): worst dead-reckoning error %.2f m, accuracy grew to %.1f m, "
        "error 10 s after the fixes return %.2f m\n",
        k, span.end - span.start, worst, previousAccuracy, rejoin);
    EXPECT_LT(worst, kOutageBound) << k;
    EXPECT_GE(dead, static_cast<int>(span.end - span.start) - 1) << k;
    EXPECT_TRUE(growing) << k;
    EXPECT_LT(rejoin, kRejoinBound) << k;
  }

  // Standing: once the steps have stopped the output is held (position state 4) where it was.
  const auto stand = sim.standStill();
  const double* held = nullptr;
  double drift = 0;
  int states = 0, epochs = 0;
  for (const Output& o : out) {
    const double t = o.epoch->time;
    if (t < stand.start + 6 || t >= stand.end) continue;
    ++epochs;
    states += o.positionState == 4;
    if (held == nullptr) held = o.pos;
    drift = std::max(drift, Distance(o.pos, held));
  }
  std::printf("stand-still: output moved %.2f m over %d epochs\n", drift, epochs);
  EXPECT_EQ(states, epochs);
  EXPECT_LT(drift, 0.5);
}

// A receiver that now and then delivers a fix with a value no position has (not a number,
// infinite, off the globe) must not have it taken as a fix: no output of the walk is then other
// than finite and on the globe, and the good fixes still carry it near the truth.
TEST_F(WalkTest, FixesWithImpossibleValuesAreRefused) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  const struct {
    const char* what;
    int field;  // 0-2 latitude, longitude, altitude; 3-5 heading, speed, accuracy
    double value;
  } cases[] = {
      {"latitude NaN", 0, nan},        {"latitude -inf", 0, -inf}, {"latitude 1e300", 0, 1e300},
      {"latitude 90.5", 0, 90.5},      {"longitude NaN", 1, nan},  {"longitude inf", 1, inf},
      {"longitude -180.5", 1, -180.5}, {"altitude NaN", 2, nan},   {"altitude -inf", 2, -inf},
      {"heading NaN", 3, nan},         {"speed inf", 4, inf},      {"accuracy NaN", 5, nan},
  };
  const WalkSim sim(WalkOptions{20261217, 3.0, 10.0f});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    int fixes = 0, bad = 0, goodValid = 0, goodFixes = 0, impossible = 0;
    double worst = 0;
    {
      posfusion::test::LogLines quiet;
      for (const auto& e : sim.events()) {
        if (!e.gps) {
          const auto& p = e.packet;
          Quorin_API_DeliverSensorData(p.acc, p.aux, p.ori, p.times, p.intervals);
          continue;
        }
        posfusion::gen::GpsFix f = e.epoch.fix;
        const bool spoilt = e.epoch.flag == 1 && ++fixes % 12 == 0;
        if (spoilt) {
          ++bad;
          if (c.field < 3)
            f.position[c.field] = c.value;
          else
            f.motion[c.field - 3] = static_cast<float>(c.value);
        }
        Quorin_API_DeliverGpsData(f.position, f.motion, f.fixTime, f.systemTime, e.epoch.flag,
                                  e.epoch.usedCount);
        double pos[3];
        float motion[3];
        int valid = 0, fourth;
        Quorin_API_EncodeOutputData(pos, motion, &valid, &fourth);
        const bool onGlobe = std::isfinite(pos[0]) && std::isfinite(pos[1]) &&
                             std::isfinite(pos[2]) && std::fabs(pos[0]) <= 90 &&
                             std::fabs(pos[1]) <= 180 && std::isfinite(motion[0]) &&
                             std::isfinite(motion[1]) && std::isfinite(motion[2]);
        impossible += !onGlobe;
        if (e.epoch.flag == 1 && !spoilt && e.epoch.time > 10) {
          ++goodFixes;
          goodValid += valid == 1;
          if (onGlobe) worst = std::max(worst, Distance(pos, e.epoch.truth));
        }
      }
    }
    ASSERT_GT(bad, 10);
    EXPECT_EQ(impossible, 0);
    EXPECT_EQ(goodValid, goodFixes);
    EXPECT_LT(worst, 25.0);
  }
}

using posfusion::gen::MultiClientWalkSim;
using posfusion::gen::MultiEvent;
using posfusion::gen::MultiOutput;

// The caller's clock set wrong: the fix before each outage (or one in twelve) at a wrong time,
// the clock stepped for good, or wrapping. The pass must take a step of the clock for what it is
// and not dead-reckon over it: the output stays with the clean run's all through the outages.
TEST_F(WalkTest, ClockStepsAreNotDeadReckonedOver) {
  const WalkSim sim(WalkOptions{20261217, 3.0, 10.0f});
  std::vector<Output> clean;
  {
    posfusion::test::LogLines quiet;
    clean = Walk(sim);
  }
  // Index of the last fix before each outage.
  std::vector<int> beforeOutage;
  for (size_t i = 0; i + 1 < clean.size(); ++i)
    if (clean[i].epoch->outage < 0 && clean[i + 1].epoch->outage >= 0)
      beforeOutage.push_back(static_cast<int>(i));
  ASSERT_EQ(beforeOutage.size(), 2u);
  const int middle = static_cast<int>(clean.size() / 2);
  const uint32_t wrapAt = clean[middle].epoch->fix.systemTime;
  auto before = [&](int n) {
    return std::find(beforeOutage.begin(), beforeOutage.end(), n) != beforeOutage.end();
  };
  struct Row {
    const char* name;
    FixClock clock;
  };
  const Row rows[] = {
      {"fix before each outage 10 min early",
       [&](int n, uint32_t t) { return before(n) ? t - 600000 : t; }},
      {"fix before each outage an hour ahead",
       [&](int n, uint32_t t) { return before(n) ? t + 3600000 : t; }},
      {"fix before each outage 20 s ahead",
       [&](int n, uint32_t t) { return before(n) ? t + 20000 : t; }},
      {"fix before each outage at 4294967295",
       [&](int n, uint32_t t) { return before(n) ? 4294967295u : t; }},
      {"fix before each outage at 0", [&](int n, uint32_t t) { return before(n) ? 0u : t; }},
      {"one fix in twelve at 4294967295",
       [](int n, uint32_t t) { return n % 12 == 11 ? 4294967295u : t; }},
      {"one fix in twelve 10 min early",
       [](int n, uint32_t t) { return n % 12 == 11 ? t - 600000 : t; }},
      {"clock set 10 min back for good halfway",
       [&](int n, uint32_t t) { return n >= middle ? t - 600000 : t; }},
      {"clock set an hour ahead for good halfway",
       [&](int n, uint32_t t) { return n >= middle ? t + 3600000 : t; }},
      {"clock wrapping halfway", [&](int, uint32_t t) { return t - wrapAt; }},
  };
  constexpr double kWithin = 10.0;  // m beyond the clean run's error
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    std::vector<Output> out;
    {
      posfusion::test::LogLines quiet;
      out = Walk(sim, r.clock);
    }
    ASSERT_EQ(out.size(), clean.size());
    double worst = 0;
    int invalid = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (clean[i].valid != 1) continue;
      invalid += out[i].valid != 1;
      if (out[i].valid == 1) worst = std::max(worst, out[i].error - clean[i].error);
    }
    std::printf("%-42s worst %.1f m beyond the clean run, %d outputs lost validity\n", r.name,
                worst, invalid);
    EXPECT_LE(worst, kWithin);
    EXPECT_EQ(invalid, 0);
  }
}

class MultiClientWalkTest : public posfusion::test::EngineTest {};

TEST_F(MultiClientWalkTest, GpsOutageRideAndLyingStill) {
  const MultiClientWalkSim sim(20261217);
  // Mode 3 initialised twice: the second start must not leak the first one's lock or logs.
  Quorin_API_Initialize(QUORIN_API_MODE_MULTICLIENT);
  posfusion::gen::MultiRun run;
  {
    posfusion::test::LogLines quiet;
    run = posfusion::gen::RunMultiClientWalk(sim, posfusion::gen::Logging::kWindows);
  }
  const auto& seg = sim.segments();
  auto in = [&](const MultiEvent* e, int s) { return e->segment == s; };

  // Per segment: the error of the outputs against the truth and the chains they came from.
  for (size_t s = 0; s < seg.size(); ++s) {
    std::vector<double> err[2];
    for (const MultiOutput& o : run.outputs)
      if (in(o.event, static_cast<int>(s))) err[o.chain - 1].push_back(o.error);
    std::printf(
        "%-18s %4.0f-%4.0f s: GPS chain %3zu outputs, RMS error %6.2f m; Wi-Fi chain %3zu outputs, "
        "RMS "
        "error %6.2f m\n",
        seg[s].name, seg[s].start, seg[s].end, err[0].size(), Rms(err[0]), err[1].size(),
        Rms(err[1]));
  }

  // GPS outage: every output comes from the Wi-Fi chain, near the truth, its accuracy the fix's
  // HPE when usable and never above 450 m when the HPE is 450 or more.
  constexpr double kWifiBound = 150;  // m: the simulated fixes err by up to about HPE / 2
  int outageOutputs = 0;
  for (const MultiOutput& o : run.outputs) {
    if (!in(o.event, MultiClientWalkSim::kGpsOutage)) continue;
    ++outageOutputs;
    const double hpe = o.event->wps.fix[2];
    EXPECT_EQ(o.chain, 2) << o.event->time;
    EXPECT_EQ(o.valid, 1) << o.event->time;
    EXPECT_LT(o.error, kWifiBound) << o.event->time;
    if (hpe > 0 && hpe < 450) {
      EXPECT_FLOAT_EQ(o.motion[2], static_cast<float>(hpe)) << o.event->time;
    } else {
      EXPECT_LE(o.motion[2], 450.0f) << o.event->time << " HPE " << hpe;
    }
  }
  EXPECT_GE(outageOutputs, 25);

  // Ride: declared within three GPS fixes of reaching 36 km/h, walking again within ten GPS
  // passes of setting off on foot; never declared while walking before.
  double reached = -1, declared = -1, offFoot = -1, walkingAgain = -1;
  int gpsSinceReached = 0, gpsSinceOffFoot = 0, falseRides = 0;
  for (const MultiOutput& o : run.outputs) {
    const double t = o.event->time;
    if (o.chain != 1) continue;
    if (o.event->segment < MultiClientWalkSim::kRide) falseRides += o.walking == 0 && t > 30;
    if (in(o.event, MultiClientWalkSim::kRide) && reached < 0 && o.event->gps.motion[1] >= 36)
      reached = t;
    if (reached >= 0 && declared < 0) {
      ++gpsSinceReached;
      if (o.walking == 0) declared = t;
    }
    if (in(o.event, MultiClientWalkSim::kWalkAgain) && offFoot < 0) offFoot = t;
    if (offFoot >= 0 && walkingAgain < 0) {
      ++gpsSinceOffFoot;
      if (o.walking == 1) walkingAgain = t;
    }
  }
  std::printf(
      "ride: 36 km/h at %.0f s, declared at %.0f s (%d fixes); on foot at %.0f s, walking at %.0f "
      "s "
      "(%d passes)\n",
      reached, declared, gpsSinceReached, offFoot, walkingAgain, gpsSinceOffFoot);
  EXPECT_EQ(falseRides, 0);
  ASSERT_GE(reached, 0);
  EXPECT_GE(declared, 0);
  EXPECT_LE(gpsSinceReached, 3);
  EXPECT_GE(walkingAgain, 0);
  EXPECT_LE(gpsSinceOffFoot, 10);

  // Lying still: "stay normal", once "enter low power", then "stay low"; walking off: "enter
  // normal" at the first packet, then "stay normal".
  std::vector<int> still, off;
  for (const auto& a : run.advice) {
    std::vector<int>* v = in(a.event, MultiClientWalkSim::kLyingStill) ? &still
                          : in(a.event, MultiClientWalkSim::kWalkOff)  ? &off
                                                                       : nullptr;
    if (v != nullptr && (v->empty() || v->back() != a.advice)) v->push_back(a.advice);
  }
  EXPECT_EQ(still, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(off, (std::vector<int>{3, 2}));
  double lowAt = -1;
  for (const auto& a : run.advice)
    if (a.advice == 1 && lowAt < 0) lowAt = a.event->time;
  std::printf("lying still from %.0f s: low-power advice at %.0f s\n",
              seg[MultiClientWalkSim::kLyingStill].start, lowAt);

  // Logging: two periods, index 0 and 1, every GPS fix of a window in its raw GPS log.
  EXPECT_EQ(run.loggingStarts, 2);
  for (int index = 0; index < 2; ++index) {
    posfusion::logs::LogSet set;
    ASSERT_TRUE(posfusion::logs::ReadLogSet(LogDir(), static_cast<uint16_t>(index), &set)) << index;
    const auto& w = sim.loggingWindows()[index];
    size_t fixes = 0;
    for (const MultiEvent& e : sim.events())
      fixes += e.kind == MultiEvent::kGps && e.time >= w.start && e.time < w.end;
    EXPECT_EQ(set.rawGps.size(), fixes) << index;
    EXPECT_FALSE(set.compensatedWps.empty()) << index;
    std::printf(
        "log set %d: %zu deliveries listed, %zu raw GPS, %zu Wi-Fi, %zu sensor, %zu satellite "
        "records\n",
        index, set.deliverList.size(), set.rawGps.size(), set.wps.size(), set.sensor.size(),
        set.svStatus.size());
  }
}

}  // namespace
