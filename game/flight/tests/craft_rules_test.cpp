// The glider's rules: the achievement rule with its special conditions, ids
// without a title, events outside the table, and the tilt recalibration from
// the screen corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Animator.h"
#include "Craft.h"
#include "DataStorage.h"
#include "FlightHarness.h"
#include "GameConfig.h"

namespace craft_rules_test {

using flightharness::Flight;

class Rules : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(flight.Start()); }
  DataStorage& store() { return *flight.host.storage; }
  Flight flight;
};

TEST_F(Rules, IdWithoutATitleIsNotAnAchievement) {
  EXPECT_EQ(flight.craft->handleEvent(flight::kGliderAchievement, 0x7654321, 0, 0, 0),
            flight::kGliderNoAchievement);
  EXPECT_FALSE(store().getBoolean(0x7654321));
  // Listed ids are titled: awarded once, then refused as earned.
  EXPECT_EQ(flight.craft->handleEvent(flight::kGliderAchievement, 0x0a33798d, 0, 0, 0),
            flight::kGliderDone);
  EXPECT_EQ(flight.craft->handleEvent(flight::kGliderAchievement, 0x0a33798d, 0, 0, 0),
            flight::kGliderRefused);
  EXPECT_TRUE(store().getBoolean(0x0a33798d));
  EXPECT_EQ(flight.craft->handleEvent(99, 0, 0, 0, 0), flight::kGliderDone);
}

// The table's title of an id (every listed id has one).
int TitleOf(int id) {
  int title = -1;
  GameConfig::getAchievementDetails(id, nullptr, nullptr, &title, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr);
  return title;
}

// Each award of a set uses the token of the first earned prerequisite whose token is free; the
// last one shows the set's completion award in place of its own popup.
TEST_F(Rules, TokenSetsTakeAFreeTokenPerAward) {
  struct Set {
    const char* name;
    std::vector<int> members, prerequisites, tokens;
    int completion, completionCutscene;
  };
  const Set sets[] = {
      {"four",
       {0x09e35a82, 0x053191e1, 0x14467e44, 0x1ca49559},
       {0x3eeb4f0d, 0x09c2acb2, 0x2d8f578f, 0x1b1ea430},
       {0x1b332b2e, 0x0edd7d07, 0x0287cee0, 0x363220b9},
       0x1e32fa9e,
       5},
      {"three",
       {0x2757d3bc, 0x0a5be38d, 0x2d5ff35e},
       {0x22ccc281, 0x0e1e511c, 0x00f69b47},
       {0x2e45cb50, 0x3ab5cf25, 0x38da2d06},
       0x2e3a5db4,
       7},
  };
  Craft& craft = *flight.craft;
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    const size_t n = set.members.size();
    // No prerequisite earned: no token, refused, nothing marked.
    flight.host.events.clear();
    EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, set.members[0], 0, 0, 0),
              flight::kGliderRefused);
    EXPECT_FALSE(store().getBoolean(set.members[0]));
    EXPECT_TRUE(flight.host.events.empty());
    // The second prerequisite earned: its token goes to the first award.
    store().addBoolean(set.prerequisites[1], true);
    flight.host.infos.clear();
    EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, set.members[0], 0, 0, 0),
              flight::kGliderDone);
    EXPECT_TRUE(store().getBoolean(set.members[0]));
    EXPECT_TRUE(store().getBoolean(set.tokens[1]));
    EXPECT_FALSE(store().getBoolean(set.tokens[0]));
    EXPECT_EQ(flight.host.events.front(), std::make_pair(+flight::kEventDropInfo, 0));
    ASSERT_EQ(flight.host.infos.size(), 1u);
    EXPECT_EQ(flight.host.infos[0].header, TitleOf(set.members[0]));  // kind 5: title, text
    // The award plays its world animation (the fixture carries the first set's first one).
    if (set.members[0] == static_cast<int>(flightscenes::kEarnedAchievement)) {
      MultiRootAnimator* animator = craft.animator();
      const int index = animator->findAnimation(static_cast<int>(flightscenes::kEarnedAnimation));
      ASSERT_GE(index, 0);
      EXPECT_EQ(animator->getStatus(index), Animator::kPlayingOnce);
    }
    // Its token is taken and the member is earned: both refused.
    EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, set.members[1], 0, 0, 0),
              flight::kGliderRefused);
    EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, set.members[0], 0, 0, 0),
              flight::kGliderRefused);
    EXPECT_FALSE(store().getBoolean(set.members[1]));
    // Every prerequisite earned: each remaining award takes the next free token in order.
    for (int p : set.prerequisites) store().addBoolean(p, true);
    for (size_t i = 1; i < n; ++i) {
      flight.host.infos.clear();
      flight.host.events.clear();
      EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, set.members[i], 0, 0, 0),
                flight::kGliderDone)
          << i;
      EXPECT_TRUE(store().getBoolean(set.members[i])) << i;
      EXPECT_TRUE(store().getBoolean(set.tokens[i == 1 ? 0 : i])) << i;
      const bool last = i + 1 == n;
      EXPECT_EQ(store().getBoolean(set.completion), last) << i;
      ASSERT_EQ(flight.host.infos.size(), 1u) << i;
      if (last) {
        // The completion's own popup (kind 0) and cutscene, not the member's.
        EXPECT_EQ(flight.host.infos[0].header, 0x21ff04f1);
        EXPECT_EQ(flight.host.infos[0].text, TitleOf(set.completion));
        EXPECT_NE(
            std::find(flight.host.events.begin(), flight.host.events.end(),
                      std::make_pair(flight::kEventFirstCutscene + set.completionCutscene, -1)),
            flight.host.events.end());
      } else {
        EXPECT_EQ(flight.host.infos[0].header, TitleOf(set.members[i]));
      }
    }
    // All tokens are taken.
    for (int t : set.tokens) EXPECT_TRUE(store().getBoolean(t));
  }
}

TEST_F(Rules, SpecialAchievementsWaitForTheirConditions) {
  Craft& craft = *flight.craft;
  const int kHint = 0x21ff014f;
  struct Case {
    const char* name;
    int id;
    float refusedSpeed, awardedSpeed;
    int refusedText;                     // the popup text of a refusal (0: none)
    void (*meet)(Craft&, DataStorage&);  // makes the condition true
  };
  const Case cases[] = {
      {"needs 0x00fc2b0b", 0x19e8d955, 0, 0, 0x21ff016d,
       [](Craft&, DataStorage& s) { s.addBoolean(0x00fc2b0b, true); }},
      {"speed 0.005625", 0x20e71273, 0.0056249f, 0.005625f, 0, [](Craft&, DataStorage&) {}},
      {"speed of the second", 0x2dbe38c0, 0.004f, 0.006f, 0, [](Craft&, DataStorage&) {}},
      {"speed of the third", 0x3651f8a4, 0, 0.005625f, 0, [](Craft&, DataStorage&) {}},
      {"wing 7", 0x2e452360, 0, 0, 0x21ff03a3,
       [](Craft& c, DataStorage&) { c.setCraftStyle(7, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flight.host.infos.clear();
    EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, c.id, 0, 0, c.refusedSpeed),
              flight::kGliderRefused);
    EXPECT_FALSE(store().getBoolean(c.id));
    if (c.refusedText != 0) {
      ASSERT_EQ(flight.host.infos.size(), 1u);
      EXPECT_EQ(flight.host.infos[0].header, kHint);
      EXPECT_EQ(flight.host.infos[0].text, c.refusedText);
    } else {
      EXPECT_TRUE(flight.host.infos.empty());
    }
    c.meet(craft, store());
    flight.host.infos.clear();
    EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, c.id, 0, 0, c.awardedSpeed),
              flight::kGliderDone);
    EXPECT_TRUE(store().getBoolean(c.id));
    ASSERT_EQ(flight.host.infos.size(), 1u);
    EXPECT_EQ(flight.host.infos[0].text, TitleOf(c.id));
  }
  // The further id is refused once the pink reward is earned.
  EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, 0x02a6f025, 0, 0, 0),
            flight::kGliderDone);
  store().addBoolean(0x02a6f025, false);
  store().addBoolean(0x377e7d23, true);
  EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, 0x02a6f025, 0, 0, 0),
            flight::kGliderRefused);
  EXPECT_FALSE(store().getBoolean(0x02a6f025));
}

// A cutscene award starts its cutscene (controller event 17 + index, argument 1 in flight) and
// its popup waits for it (event 12) only when the cutscene started.
TEST_F(Rules, CutsceneAwardsHoldTheirPopupWhileTheCutsceneRuns) {
  Craft& craft = *flight.craft;
  const float at[3] = {0, -100, 100};
  struct Case {
    int id, cutscene;
    Craft::State state;
    int started;
  };
  const Case cases[] = {
      {0x2aa3e42c, 0, Craft::kStateOnPad, 1},    // kind 5
      {0x0ceff226, 4, Craft::kStateFlying, 1},   // kind 5, in flight
      {0x00a0bad5, 17, Craft::kStateFlying, 0},  // kind 0, not started
      {0x36c7c4c1, 14, Craft::kStateOnPad, 1},   // kind 0, collection
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    craft.place(c.state, at, 0, 90, c.state == Craft::kStateFlying ? 0.004f : 0);
    flight.host.controllerResult = c.started;
    flight.host.events.clear();
    EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, c.id, 0, 0, 0), flight::kGliderDone);
    std::vector<std::pair<int, int>> cutsceneEvents;
    for (const auto& e : flight.host.events)
      if (e.first == flight::kEventDelayInfo || e.first >= flight::kEventFirstCutscene)
        cutsceneEvents.push_back(e);
    std::vector<std::pair<int, int>> expected = {
        {flight::kEventFirstCutscene + c.cutscene, c.state == Craft::kStateFlying ? 1 : -1}};
    if (c.started) expected.push_back({flight::kEventDelayInfo, 0});
    EXPECT_EQ(cutsceneEvents, expected);
    EXPECT_TRUE(store().getBoolean(c.id));
  }
  flight.host.controllerResult = 0;
}

TEST_F(Rules, CornerRecalibrationKeepsTheOriginY) {
  flight.craft->setAccelerometerOrigin(-0.55f, 0.125f, -0.8f);
  const float at[3] = {0, -100, 100};
  flight.craft->place(Craft::kStateFlying, at, 0, 90, 0.004f);
  for (int i = 0; i < Craft::kRing; ++i) flight.craft->accelerometer(-0.25f, 0.5f, -0.5f);
  flight.host.events.clear();
  flight.craft->onPointerPressed(Flight::kWidth - 10, Flight::kHeight - 10);
  EXPECT_FLOAT_EQ(flight.craft->accelerometerOrigin()[0], -0.25f);
  EXPECT_FLOAT_EQ(flight.craft->accelerometerOrigin()[1], 0.125f);
  EXPECT_FLOAT_EQ(flight.craft->accelerometerOrigin()[2], -0.5f);
  ASSERT_EQ(flight.host.events.size(), 1u);
  EXPECT_EQ(flight.host.events[0], std::make_pair(+flight::kEventInfo, 0x21ff047c));
  // Outside the corner nothing changes.
  flight.craft->setAccelerometerOrigin(-0.55f, 0.125f, -0.8f);
  flight.craft->onPointerPressed(Flight::kWidth - 80, Flight::kHeight - 10);
  EXPECT_FLOAT_EQ(flight.craft->accelerometerOrigin()[0], -0.55f);
}

TEST_F(Rules, CounterTextIsBounded) {
  const struct {
    int value, total;
    const wchar_t* text;
  } cases[] = {{3, 25, L"3/25"},
               {7, 0, L"7"},
               {7, -1, L"7"},
               {-2147483647 - 1, 2147483647, L"-2147483648/214"}};
  for (const auto& c : cases) {
    flight.craft->handleEvent(flight::kGliderShowCounter, 1088, c.value, c.total, 0);
    EXPECT_STREQ(flight.craft->counterText(), c.text) << c.value;
    EXPECT_EQ(flight.craft->counterImage(), 1088);
    EXPECT_EQ(flight.craft->counterTime(), 2000);
  }
  flight.Frames(100);
  EXPECT_LE(flight.craft->counterTime(), 0);
}

TEST_F(Rules, CustomisationIsEnteredFromThePadAndLeftOnceSettled) {
  Camera* camera = flight.craft->camera();
  EXPECT_EQ(flight.craft->handleEvent(flight::kGliderLeaveCustomize, 0, 0, 0, 0),
            flight::kGliderDone);  // not in customisation: nothing
  EXPECT_EQ(flight.craft->state(), Craft::kStateOnPad);
  flight.craft->handleEvent(flight::kGliderEnterCustomize, 0, 0, 0, 0);
  EXPECT_EQ(flight.craft->state(), Craft::kStateHeld);
  EXPECT_EQ(camera->getState(), flight::kCameraEnteringCustomize);
  EXPECT_FALSE(flight.craft->mayPause());
  flight.craft->handleEvent(flight::kGliderLeaveCustomize, 0, 0, 0, 0);  // still moving in: refused
  EXPECT_EQ(flight.craft->state(), Craft::kStateHeld);
  flight.Frames(51);
  EXPECT_EQ(camera->getState(), flight::kCameraCustomize);
  EXPECT_FLOAT_EQ(camera->orbitYaw(), 0.565f);
  flight.craft->handleEvent(flight::kGliderLeaveCustomize, 0, 0, 0, 0);
  EXPECT_EQ(flight.craft->state(), Craft::kStateOnPad);
  EXPECT_EQ(camera->getState(), flight::kCameraLeavingCustomize);
  flight.Frames(51);
  EXPECT_EQ(camera->getState(), flight::kCameraOrbit);
  EXPECT_FLOAT_EQ(camera->orbitYaw(), 0);
}

TEST_F(Rules, PendingRewardIsAwardedOnceAndCleared) {
  flight.craft->handleEvent(flight::kGliderAllBlue, 0, 0, 0, 0);  // all blue crystals
  EXPECT_EQ(flight.craft->pendingReward(), flight::Reward::kAllBlue);
  flight.host.events.clear();
  flight.craft->handleEvent(flight::kGliderPendingReward, 0, 0, 0, 0);
  EXPECT_EQ(flight.craft->pendingReward(), flight::Reward::kNone);
  ASSERT_FALSE(flight.host.events.empty());
  EXPECT_EQ(flight.host.events[0], std::make_pair(+flight::kEventDropInfo, 0));
  DataStorage saved("settings.dat");
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.getInt(0x31ca243e), flight::StoredValue(flight::Reward::kNone));
}

// The collection check: with no reward pending and the three colour rewards earned, finding the
// six collections earned puts their animation at its last frame and awards the collector; the
// animation goes there again at a later check, when the award itself is refused as earned.
TEST_F(Rules, CompletedCollectionsFinishTheirAnimation) {
  Craft& craft = *flight.craft;
  MultiRootAnimator& animator = *craft.animator();
  const int index = animator.findAnimation(static_cast<int>(flightscenes::kCollectionAnimation));
  ASSERT_GE(index, 0);
  auto finished = [&] {
    return animator.getPosition(index) == static_cast<int>(flightscenes::kCollectionMs) - 1 &&
           animator.getStatus(index) == Animator::kStopped;
  };
  for (int id : {0x30811124, 0x202f152b, 0x30df3b7a, 0x3e709e37, 0x123f8818, 0x22efae67})
    store().addBoolean(id, true);
  craft.handleEvent(flight::kGliderCollectionCheck, 0, 0, 0, 0);
  EXPECT_FALSE(finished()) << "colour rewards missing";
  store().addBoolean(0x377e7d23, true);
  store().addBoolean(0x2565ccc3, true);
  craft.handleEvent(flight::kGliderAllBlue, 0, 0, 0,
                    0);  // all blue crystals: the blue reward is pending
  craft.handleEvent(flight::kGliderCollectionCheck, 0, 0, 0, 0);
  EXPECT_FALSE(finished()) << "reward pending";
  EXPECT_FALSE(store().getBoolean(0x34432314));
  craft.handleEvent(flight::kGliderPendingReward, 0, 0, 0,
                    0);  // the blue reward is earned, which checks again
  EXPECT_TRUE(finished());
  EXPECT_TRUE(store().getBoolean(0x34432314));
  animator.goToFirstFrame(index);
  EXPECT_EQ(craft.handleEvent(flight::kGliderAchievement, 0x34432314, 0, 0, 0),
            flight::kGliderRefused);
  craft.handleEvent(flight::kGliderCollectionCheck, 0, 0, 0, 0);
  EXPECT_TRUE(finished());
}

// Wing 7 stores up to 5 boosts; wing 4 charges in thermals; wing 0 has no ability.
TEST_F(Rules, BoostsAreStoredUpToTheCapacityThenApplied) {
  Craft& craft = *flight.craft;
  craft.setCraftStyle(7, 0);
  const float at[3] = {0, -100, 100};
  craft.place(Craft::kStateFlying, at, 0, 90, 0.004f);
  for (int i = 0; i < 5; ++i) craft.handleEvent(flight::kGliderBoostCollected, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(craft.charge(7), 5);
  EXPECT_FLOAT_EQ(craft.gaugeRatio(), 1);
  EXPECT_FLOAT_EQ(craft.speed(), 0.004f);
  craft.handleEvent(flight::kGliderBoostCollected, 0, 0, 0, 0);  // full: applies at once
  EXPECT_FLOAT_EQ(craft.speed(), 0.0065f);
  EXPECT_FLOAT_EQ(craft.charge(7), 5);
  craft.place(Craft::kStateFlying, at, 0, 90, 0.004f);
  craft.handleEvent(flight::kGliderUseBoost, 0, 0, 0, 0);  // use a stored one
  EXPECT_FLOAT_EQ(craft.speed(), 0.0065f);
  EXPECT_FLOAT_EQ(craft.charge(7), 4);
  EXPECT_FLOAT_EQ(craft.gaugeRatio(), 0.8f);
  // Not in flight: nothing.
  craft.place(Craft::kStateOnPad, at, 0, 90, 0);
  craft.handleEvent(flight::kGliderUseBoost, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(craft.charge(7), 4);
}

TEST_F(Rules, WingWithoutAbilityBoostsAtOnceAndHasNoGauge) {
  Craft& craft = *flight.craft;
  ASSERT_EQ(craft.wing(), 0);
  const float at[3] = {0, -100, 100};
  craft.place(Craft::kStateFlying, at, 0, 90, 0.004f);
  craft.handleEvent(flight::kGliderBoostCollected, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(craft.speed(), 0.0065f);
  EXPECT_FLOAT_EQ(craft.gaugeRatio(), 0);
}

TEST_F(Rules, ThermalWingChargesInsideAThermal) {
  Craft& craft = *flight.craft;
  craft.setCraftStyle(4, 0);
  craft.setInputOverride(true, 0, 0);
  const float at[3] = {flightscenes::kThermalAt[0], flightscenes::kThermalAt[1] - 4, 20};
  craft.place(Craft::kStateFlying, at, 0, 90, 0.004f);
  flight.Frames(10);
  EXPECT_NEAR(craft.charge(4), 10 * 20 * 0.00015f, 1e-5f);
}

}  // namespace craft_rules_test
