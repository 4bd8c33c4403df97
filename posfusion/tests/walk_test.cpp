// The engine over a simulated walk with known truth, GPS chain only: the output must beat the raw
// fixes, dead-reckon through outages, rejoin the fixes and hold still while the walker stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "posfusion/device_attitude.h"
#include "posfusion/quorin_api.h"
#include "posfusion/quorin_math.h"
#include "posfusion/quorin_state.h"
#include "log_lines.h"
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

std::vector<Output> Walk(const WalkSim& sim) {
  std::vector<Output> out;
  for (const auto& e : sim.events()) {
    if (!e.gps) {
      const auto& p = e.packet;
      Quorin_API_DeliverSensorData(p.acc, p.aux, p.ori, p.times, p.intervals);
      continue;
    }
    const auto& f = e.epoch.fix;
    Quorin_API_DeliverGpsData(f.position, f.motion, f.fixTime, f.systemTime, e.epoch.flag, e.epoch.usedCount);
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
  std::printf("walk %.0f s at %.2f m/s: RMS error with fixes %.2f m (raw fixes %.2f m, %zu epochs)\n",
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
    std::printf("outage %zu (%.0f s): worst dead-reckoning error %.2f m, accuracy grew to %.1f m, "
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

}  // namespace
