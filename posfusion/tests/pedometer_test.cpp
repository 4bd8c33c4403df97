#include "posfusion/pdr_pedometer.h"

#include <gtest/gtest.h>

#include <vector>

#include "delivery_gen.h"

namespace {

using posfusion::gen::DeliveryGen;
using posfusion::gen::Motion;

struct Recording {
  std::vector<double> xyz;
  std::vector<uint32_t> intervals;
  size_t size() const { return intervals.size(); }
};

Recording Record(uint32_t seed, const Motion& motion, int samples) {
  Recording r;
  DeliveryGen gen(seed);
  gen.Samples(motion, samples, &r.xyz, &r.intervals);
  return r;
}

// Feeds samples [from, to); returns the sample indices at which a step was accepted.
std::vector<int> Feed(const Recording& r, size_t from = 0, size_t to = SIZE_MAX) {
  std::vector<int> steps;
  for (size_t i = from; i < std::min(to, r.size()); ++i) {
    if (PDR_Pedometer_DetectStep(&r.xyz[3 * i], r.intervals[i]) == 1)
      steps.push_back(static_cast<int>(i));
  }
  return steps;
}

PdrStepInfo Info() {
  PdrStepInfo s;
  PDR_Pedometer_GetStepInfo(&s);
  return s;
}

TEST(Pedometer, InitialStateAndFixedAnswers) {
  PDR_Pedometer_Init();
  EXPECT_EQ(PDR_Pedometer_GetVersion(), 1520);
  const PdrStepInfo s = Info();
  EXPECT_EQ(s.nStepCount, 0u);
  EXPECT_EQ(s.nRateIndex, 10000);
  EXPECT_EQ(s.reserved2, 10000);
  EXPECT_EQ(PDR_Speedometer_GetPedestrianBoardingMode(), 1);
  PDR_Speedometer_SetPedestrianBoardingMode(0);
  EXPECT_EQ(PDR_Pedometer_GetPedestrianBoardingMode(), 0);
  PDR_Pedometer_GetStepInfo(nullptr);
  PDR_Pedometer_SetStepInfo(nullptr);
}

TEST(Pedometer, StillDeviceCountsNoStepAndItsStillnessGrows) {
  PDR_Pedometer_Init();
  const Recording still = Record(3, Motion{0.0, 0.0, 0.0, 0.01, 6}, 400);
  uint32_t before = 0;
  for (size_t i = 0; i < still.size(); ++i) {
    EXPECT_EQ(PDR_Pedometer_DetectStep(&still.xyz[3 * i], still.intervals[i]), 0);
    const uint32_t now = Info().nNoMoveTime;
    // The first three samples still carry the jump from the zero start in the activity ring.
    if (i >= 3) {
      EXPECT_EQ(now, before + still.intervals[i]) << i;
    }
    before = now;
  }
  EXPECT_EQ(Info().nStepCount, 0u);
  EXPECT_GT(before, 19000u);

  // Movement past 5 s of stillness is tolerated for five samples, then the time restarts.
  const Recording walk = Record(4, Motion{}, 6);
  for (int i = 0; i < 5; ++i) PDR_Pedometer_DetectStep(&walk.xyz[3 * i], 50);
  EXPECT_EQ(Info().nNoMoveTime, before);
  PDR_Pedometer_DetectStep(&walk.xyz[15], 50);
  EXPECT_EQ(Info().nNoMoveTime, 0u);
}

TEST(Pedometer, GeneratedWalkIsCounted) {
  struct Row {
    const char* name;
    Motion motion;
  };
  const Row rows[] = {
      {"2 steps/s", Motion{}},
      {"2 steps/s with 10 ms jitter", Motion{2.0, 3.0, 2.5, 0.05, 10}},
      {"1.6 steps/s", Motion{1.6, 3.0, 2.5, 0.05, 5}},
      {"2.5 steps/s", Motion{2.5, 4.0, 3.0, 0.05, 5}},
  };
  for (const Row& r : rows) {
    const int steps = 100;
    const Recording walk = Record(11, r.motion, static_cast<int>(steps / r.motion.cadence * 20));
    PDR_Pedometer_Init();
    Feed(walk);
    // The start-up cycles are not steps: at most five of the hundred may be missed.
    const PdrStepInfo s = Info();
    EXPECT_GE(s.nStepCount, 95u) << r.name;
    EXPECT_LE(s.nStepCount, 100u) << r.name;
    EXPECT_GT(s.dDistance, 0.5 * s.nStepCount) << r.name;
    EXPECT_GT(s.dSpeed, 3.0) << r.name;
    EXPECT_LT(s.dSpeed, 12.0) << r.name;
  }
}

TEST(Pedometer, FirstEvaluationAfterInitIsARestart) {
  const Recording walk = Record(11, Motion{}, 200);
  PDR_Pedometer_Init();
  const std::vector<int> steps = Feed(walk);
  ASSERT_GE(steps.size(), 3u);
  const int period = steps[2] - steps[1];  // samples per step
  EXPECT_NEAR(period, 10, 1);
  // The cycle that ended one period before the first accepted step was judged and dropped.
  EXPECT_GE(steps[0], 2 * period - 1);
  PDR_Pedometer_Init();
  Feed(walk, 0, steps[0] + 1);
  EXPECT_EQ(Info().nStepCount, 1u);
}

TEST(Pedometer, FastStrongStartIsHeldThenCountedAtOnce) {
  const Recording walk = Record(11, Motion{2.5, 4.0, 3.0, 0.02, 0}, 200);
  PDR_Pedometer_Init();
  const std::vector<int> steps = Feed(walk, 0, 200);
  ASSERT_FALSE(steps.empty());
  PDR_Pedometer_Init();
  Feed(walk, 0, steps[0]);
  EXPECT_EQ(Info().nStepCount, 0u);
  EXPECT_EQ(PDR_Pedometer_DetectStep(&walk.xyz[3 * steps[0]], walk.intervals[steps[0]]), 1);
  const PdrStepInfo s = Info();
  EXPECT_EQ(s.nStepCount, 3u);  // the two held steps and this one
  EXPECT_EQ(s.nGaitClass, 3);
  // Three rise-and-fall cycles (one a restart) came before the acceptance.
  EXPECT_GE(steps[0], 3 * 8 - 1);
}

TEST(Pedometer, IntervalAbove200MsMarksTheStepInvalid) {
  const Recording walk = Record(11, Motion{}, 200);
  PDR_Pedometer_Init();
  const std::vector<int> steps = Feed(walk);
  ASSERT_FALSE(steps.empty());
  const int first = steps[0];
  // Same accelerations, one interval changed inside the cycle of the first accepted step.
  for (uint32_t interval : {199u, 201u}) {
    Recording changed = walk;
    changed.intervals[first - 3] = interval;
    PDR_Pedometer_Init();
    const std::vector<int> got = Feed(changed, 0, first + 1);
    if (interval <= 200) {
      EXPECT_EQ(got, std::vector<int>{first}) << interval;
    } else {
      EXPECT_TRUE(got.empty()) << interval;
    }
  }
}

TEST(Pedometer, BoutEndsSixtySamplesAfterTheLastStep) {
  const Recording walk = Record(11, Motion{}, 200);
  const Recording still = Record(12, Motion{0.0, 0.0, 0.0, 0.01, 0}, 120);
  PDR_Pedometer_Init();
  ASSERT_FALSE(Feed(walk).empty());
  // Samples since the last accepted step (the stop itself may still end one).
  int since = 0;
  struct Seen {
    uint16_t prevailing;
    uint16_t gait;
    double speed;
  };
  std::vector<Seen> seen(121);
  for (size_t i = 0; i < still.size(); ++i) {
    since = PDR_Pedometer_DetectStep(&still.xyz[3 * i], 50) == 1 ? 0 : since + 1;
    const PdrStepInfo s = Info();
    if (since <= 120) seen[since] = {s.nPrevailingGaitClass, s.nGaitClass, s.dSpeed};
  }
  ASSERT_GT(since, 60);
  EXPECT_EQ(seen[39].prevailing, 2);
  EXPECT_EQ(seen[40].prevailing, 0);  // the gait history is forgotten
  EXPECT_EQ(seen[40].gait, 2);
  EXPECT_GT(seen[59].speed, 0);
  EXPECT_EQ(seen[60].speed, 0);  // the bout is over
  EXPECT_EQ(seen[60].gait, 0);
}

TEST(Pedometer, SetStepInfoContinuesTheCountAndPauseSkipsASample) {
  PDR_Pedometer_Init();
  PdrStepInfo start{};
  start.nStepCount = 500;
  start.dDistance = 320.0;
  start.dExertion = 1.5;
  PDR_Pedometer_SetStepInfo(&start);
  EXPECT_EQ(Info().nStepCount, 500u);
  const Recording walk = Record(11, Motion{}, 400);
  Feed(walk);
  const PdrStepInfo s = Info();
  EXPECT_GE(s.nStepCount, 500u + 35u);
  EXPECT_GT(s.dDistance, 320.0);
  EXPECT_GT(s.dExertion, 1.5);

  // A pause request clears the stillness and drops the sample it lands on.
  const Recording still = Record(12, Motion{0.0, 0.0, 0.0, 0.01, 0}, 20);
  PDR_Pedometer_Init();
  Feed(still);
  ASSERT_GT(Info().nNoMoveTime, 0u);
  PDR_Pedometer_EnterPause();
  EXPECT_EQ(PDR_Pedometer_DetectStep(&still.xyz[0], 50), 0);
  EXPECT_EQ(Info().nNoMoveTime, 0u);
  PDR_Pedometer_DetectStep(&still.xyz[3], 50);
  EXPECT_EQ(Info().nNoMoveTime, 50u);
}

TEST(Pedometer, VerticalShakingAloneIsNoWalk) {
  // x and y never change: the axis test compares Z against X + Y = 0 and rejects every step.
  const Recording shake = Record(11, Motion{2.0, 3.0, 0.0, 0.0, 0}, 400);
  PDR_Pedometer_Init();
  EXPECT_TRUE(Feed(shake).empty());
  EXPECT_EQ(Info().nStepCount, 0u);
  EXPECT_EQ(Info().dSpeed, 0);
}

TEST(Pedometer, ZeroIntervalsAndWildSamplesAreSafe) {
  const Recording walk = Record(11, Motion{}, 300);
  PDR_Pedometer_Init();
  for (size_t i = 0; i < walk.size(); ++i) {
    // Every interval 0: the frequency would be infinite, so no step is taken.
    EXPECT_EQ(PDR_Pedometer_DetectStep(&walk.xyz[3 * i], 0), 0) << i;
  }
  EXPECT_EQ(Info().nStepCount, 0u);

  PDR_Pedometer_Init();
  const double wild[][3] = {{NAN, 0, 0}, {1e308, -1e308, 1e308}, {INFINITY, 0, 0}, {0, 0, 0}};
  for (int k = 0; k < 3000; ++k)
    PDR_Pedometer_DetectStep(wild[k % 4], k % 7 == 0 ? 0xFFFFFFFFu : 50);
  PdrSample s{0, 0, 9.8, 65535};
  for (int k = 0; k < 1300; ++k) PDR_Speedometer_DetectStep(&s);
  EXPECT_EQ(PDR_Speedometer_DetectStep(nullptr), 0);
}

}  // namespace
