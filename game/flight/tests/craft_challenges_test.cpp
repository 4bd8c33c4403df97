// Scripted flights over the generated level's flock and timed challenge: the
// landing on pad 9 that starts the flock, members carried one at a time (the
// load sinking the glider faster) and delivered with the counter, the result
// after the last delivery, a landing that drops the carried member; the launch
// from pad 10 that starts the challenge, a slow-motion item stretching play,
// the judged score when the clock runs out; above level 5 nothing judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Craft.h"
#include "DataStorage.h"
#include "FernixGame.h"
#include "FlightHarness.h"
#include "FlightUtil.h"
#include "Flock.h"
#include "GameConfig.h"
#include "LODGroup.h"
#include "TimedChallenge.h"

namespace craft_challenges_test {

using flightharness::Flight;
using namespace flightscenes;

class ChallengeFlights : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(flight.Start()); }
  Craft& craft() { return *flight.craft; }
  // Flying level at the point (stall speed when speed is 0).
  void Fly(const float at[3], float heading = 0, float speed = 0) {
    craft().setInputOverride(true, 0, 0);
    craft().place(Craft::kStateFlying, at, heading, 90, speed);
  }
  // Lands on the pad from its -x side and waits for the landing and the fade.
  void LandOn(const float pad[3], int index) {
    flight.host.fadeStatus = UI::kClear;
    const float at[3] = {pad[0] - 2, pad[1], pad[2] + 1};
    Fly(at, -90, 0.004f);
    flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateLanding);
    flight.Frames(101);
    flight.host.fadeStatus = UI::kCovered;
    flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateOnPad);
    ASSERT_EQ(craft().pad(), index);
    flight.host.fadeStatus = UI::kClear;
  }
  // A tap on the glider launches it; fadeStatus is the fade seen while it leaves the pad.
  void Launch(UI::FadeStatus fadeStatus) {
    craft().camera()->setCraftScreenCoordinates(240, 160);
    flight.Tap(240, 160);
    flight.host.fadeStatus = fadeStatus;
    flight.Frames(3 + kLaunchMs / 20);  // the launch animation plays out first
    ASSERT_EQ(craft().state(), Craft::kStateLeavingPad);
    flight.host.fadeStatus = UI::kClear;
    flight.Frames(76);
    ASSERT_EQ(craft().state(), Craft::kStateFlying);
  }
  int FirstFree(const Flock& f) {
    for (int i = 0; i < f.memberCount(); ++i)
      if (f.member(i).state == Flock::kFree) return i;
    return -1;
  }
  void OverMember(const Flock& f, int i) {
    float p[3];
    f.memberWorldPosition(i, p);
    Fly(p);
  }
  // The height lost in one level frame at the point.
  float SinkAt(const float at[3]) {
    Fly(at, 0, 0.004f);
    const float before = craft().position()[2];
    flight.Frames(1);
    return before - craft().position()[2];
  }
  int Count(int sound) const {
    return static_cast<int>(
        std::count(flight.host.sounds.begin(), flight.host.sounds.end(), sound));
  }
  Flight flight;
};

TEST_F(ChallengeFlights, FlockMembersAreCarriedOneAtATimeAndTheLastDeliveryIsJudged) {
  Flock* f = craft().flock(0);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->memberCount(), 3);
  EXPECT_FALSE(f->running());
  LandOn(kPad9At, 9);
  ASSERT_TRUE(f->running());

  int carry = 2;
  GameConfig::getWingDetails(craft().wing(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, &carry, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
  const float kCarry[5] = {1.75f, 1.25f, 1, 0.25f, 0.1f};
  const float load = std::max(2.5f * kCarry[carry], 1.0f);  // a villager weighs 2
  const float open[3] = {-60, -120, 40};
  const float unloaded = SinkAt(open);
  ASSERT_GT(unloaded, 0);

  for (int delivered = 1; delivered <= 3; ++delivered) {
    const int m = FirstFree(*f);
    ASSERT_GE(m, 0);
    OverMember(*f, m);
    flight.Frames(1);
    ASSERT_EQ(f->carried(), m);
    EXPECT_EQ(f->member(m).state, Flock::kPickingUp);
    flight.Frames(50);
    ASSERT_EQ(f->member(m).state, Flock::kCarried);
    EXPECT_TRUE(craft().hasGuidance());
    EXPECT_NEAR(SinkAt(open) / unloaded, load, 1e-3f);
    // Another member in reach stays free while one is carried.
    const int other = FirstFree(*f);
    if (other >= 0) {
      OverMember(*f, other);
      flight.Frames(1);
      EXPECT_EQ(f->member(other).state, Flock::kFree);
      EXPECT_EQ(f->carried(), m);
    }
    Fly(kDropAt);
    flight.Frames(1);
    ASSERT_EQ(f->member(m).state, Flock::kDelivering);
    EXPECT_FALSE(craft().hasGuidance());
    EXPECT_NEAR(SinkAt(open) / unloaded, 1, 1e-3f);
    Fly(kDropAt);
    flight.Frames(38);
    ASSERT_EQ(f->member(m).state, Flock::kDelivered);
    if (delivered < 3) {
      EXPECT_EQ(craft().counterImage(), 0x424);
      EXPECT_EQ(std::wstring(craft().counterText()), std::to_wstring(delivered) + L"/3");
      EXPECT_TRUE(flight.host.results.empty());
    }
  }
  // Within level 0's limit and without a best: a new best, stored.
  ASSERT_EQ(flight.host.results.size(), 1u);
  EXPECT_EQ(flight.host.results[0], (std::vector<int>{0x21ff0290, 1150, 21}));
  const int stored = flight.host.storage->getInt(FlightUtil::getHashKey("level1_flock_time"));
  EXPECT_GT(stored, 0);
  EXPECT_EQ(stored % 100, 0);
}

TEST_F(ChallengeFlights, LandingDropsTheCarriedMemberBackIntoItsArea) {
  Flock* f = craft().flock(0);
  ASSERT_NE(f, nullptr);
  LandOn(kPad9At, 9);
  const int m = FirstFree(*f);
  OverMember(*f, m);
  flight.Frames(51);
  ASSERT_EQ(f->member(m).state, Flock::kCarried);
  const float at[3] = {kPad9At[0] - 2, kPad9At[1], kPad9At[2] + 1};
  Fly(at, -90, 0.004f);
  flight.Frames(1);
  ASSERT_EQ(craft().state(), Craft::kStateLanding);
  EXPECT_EQ(f->carried(), -1);
  EXPECT_EQ(f->member(m).state, Flock::kFree);
  EXPECT_EQ(f->getCarryWeight(), 0);
}

TEST_F(ChallengeFlights, TimedChallengeFromPadTenWithSlowMotionStretchingPlay) {
  TimedChallenge* c = craft().timedChallenge(0);
  LODGroup* g = craft().challengeGroup(0);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->itemCount(), 5);
  ASSERT_EQ(c->slowMotionCount(), 2);
  EXPECT_FLOAT_EQ(c->getTimeRatio(), -1);
  LandOn(kPad10At, 10);
  // The level's crystals wait while the challenge runs.
  EXPECT_FALSE(craft().group(0, 0)->active());
  EXPECT_TRUE(craft().group(0, 1)->active());

  // Level 0's challenge has a cutscene: the launch fades out and the
  // challenge starts with the cutscene once the screen is black.
  flight.host.fades.clear();
  Launch(UI::kCovered);
  EXPECT_EQ(flight.host.fades, (std::vector{UI::kFadeOut}));
  int cutscene = -1;
  GameConfig::getTimedChallengeDetails(0, nullptr, nullptr, nullptr, nullptr, nullptr, &cutscene,
                                       nullptr, nullptr, nullptr);
  const auto& events = flight.host.events;
  EXPECT_NE(std::find(events.begin(), events.end(),
                      std::make_pair(flight::kEventFirstCutscene + cutscene, 1)),
            events.end());
  ASSERT_NE(c->getTimeRatio(), -1);

  // A slow-motion item: pulled in for a second, counted, the clock slowed.
  const int item = c->slowMotionItem(0);
  const float* p = g->itemPosition(item);
  const float at[3] = {p[0], p[1], p[2]};
  Fly(at);
  flight.Frames(51);
  ASSERT_TRUE(g->collected(item));
  EXPECT_EQ(g->collectedCount(), 1);
  EXPECT_EQ(Count(19), 1);
  EXPECT_EQ(Count(7), 1);
  EXPECT_FLOAT_EQ(c->timeScale(), 0.25f);
  int counter = -1, items = 0;
  GameConfig::getTimedChallengeDetails(0, nullptr, nullptr, &counter, nullptr, nullptr, nullptr,
                                       nullptr, &items, nullptr);
  EXPECT_EQ(craft().counterImage(), counter);
  EXPECT_EQ(std::wstring(craft().counterText()), L"1/" + std::to_wstring(items));

  // Two seconds of play move the clock half a second.
  const int before = c->elapsed();
  const float away[3] = {-140, 60, 45};
  Fly(away);
  flight.Frames(100);
  EXPECT_EQ(c->elapsed() - before, 500);

  // Flying on until the clock runs out: the warning once, the score judged.
  EXPECT_EQ(Count(23), 0);
  for (int i = 0; i < 40 && c->getTimeRatio() != -1; ++i) {
    Fly(away);
    flight.Frames(20, 100);
  }
  ASSERT_FLOAT_EQ(c->getTimeRatio(), -1);
  EXPECT_EQ(Count(23), 1);
  ASSERT_EQ(flight.host.results.size(), 1u);
  EXPECT_EQ(flight.host.results[0], (std::vector<int>{0x21ff0355, 582, -1}));
  EXPECT_EQ(flight.host.storage->getInt(c->bestScoreKey()), 1);
  // Back to the home pad, the crystals re-armed.
  EXPECT_EQ(craft().pad(), 0);
  EXPECT_TRUE(craft().group(0, 0)->active());
}

TEST_F(ChallengeFlights, AboveLevelFiveNothingIsCollectedOrJudged) {
  craft().setLevel(6, false);
  TimedChallenge* c = craft().timedChallenge(6);
  LODGroup* g = craft().challengeGroup(6);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(c->limit(), -1);
  LandOn(kPad10At, 10);
  // Without a cutscene the challenge starts as the glider leaves the pad.
  flight.host.fades.clear();
  Launch(UI::kFadingIn);
  EXPECT_TRUE(flight.host.fades.empty());
  ASSERT_NE(c->getTimeRatio(), -1);
  const float* p = g->itemPosition(0);
  const float at[3] = {p[0], p[1], p[2]};
  Fly(at);
  flight.Frames(100);
  EXPECT_FALSE(g->collected(0));
  EXPECT_EQ(g->collectedCount(), 0);
  for (int i = 0; i < 10; ++i) {
    Fly(at);
    flight.Frames(20, 100);
  }
  EXPECT_EQ(g->collectedCount(), 0);
  EXPECT_EQ(c->elapsed(), 0);
  EXPECT_TRUE(flight.host.results.empty());
  EXPECT_NE(c->getTimeRatio(), -1);
}

}  // namespace craft_challenges_test
