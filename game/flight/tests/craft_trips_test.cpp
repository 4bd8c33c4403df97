// Trips of the generated levels: checkpoints read from the start pad, the
// launch that starts a trip, the finish pad taken only after the last
// checkpoint, the results against the target time and the best, and the
// speed trip's growth factor and timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Animator.h"
#include "Craft.h"
#include "DataStorage.h"
#include "FernixGame.h"
#include "FlightFixture.h"
#include "FlightUtil.h"
#include "GameConfig.h"

namespace craft_trips_test {

using namespace flightscenes;

class Trips : public flightharness::FlightFixture {
 protected:
  // Lands on pad 1, comes back on it, and launches: the trip of pad 1 runs.
  void LaunchFromPad1() {
    flight.host.fadeStatus = UI::kClear;
    Fly(kPad1X - 2, 0, kPadZ + 1, -90);
    flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateLanding);
    flight.Frames(101);
    flight.host.fadeStatus = UI::kCovered;
    flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateOnPad);
    ASSERT_EQ(craft().pad(), 1);
    flight.host.fadeStatus = UI::kClear;
    craft().camera()->setCraftScreenCoordinates(240, 160);
    flight.Tap(240, 160);
    flight.Frames(3 + kLaunchMs / 20);  // the launch animation plays out first
    ASSERT_EQ(craft().state(), Craft::kStateLeavingPad);
    flight.Frames(76);
    ASSERT_EQ(craft().state(), Craft::kStateFlying);
    ASSERT_EQ(craft().trip(), 1);
  }
  void TakeCheckpoints(int times) {
    for (int i = 0; i < times; ++i) {
      const float* cp = craft().checkpointAt(1, craft().checkpoint());
      Fly(cp[0], cp[1] - 1, cp[2], 0);
      flight.Frames(1);
    }
  }
};

TEST_F(Trips, CheckpointsComeFromTheStartPad) {
  ASSERT_EQ(craft().checkpointCount(1), 2);
  EXPECT_FLOAT_EQ(craft().checkpointAt(1, 0)[0], kPad1X);
  EXPECT_FLOAT_EQ(craft().checkpointAt(1, 0)[1], 30);
  EXPECT_FLOAT_EQ(craft().checkpointAt(1, 1)[1], 60);
  EXPECT_EQ(craft().checkpointCount(2), 0);
}

TEST_F(Trips, FinishPadTakesTheGliderOnlyAfterTheLastCheckpoint) {
  LaunchFromPad1();
  TakeCheckpoints(1);
  EXPECT_EQ(craft().checkpoint(), 1);
  Fly(kFinishX - 2, 0, kPadZ + 1, -90);
  flight.Frames(1);
  EXPECT_EQ(craft().state(), Craft::kStateFlying);
  TakeCheckpoints(1);
  Fly(kFinishX - 2, 0, kPadZ + 1, -90);
  flight.Frames(1);
  EXPECT_EQ(craft().state(), Craft::kStateLanding);
  EXPECT_EQ(craft().pad(), 5);
}

// Results: the elapsed time is brought to target + offset before the fade ends.
TEST_F(Trips, ResultsAgainstTargetAndBest) {
  int target = -1;
  GameConfig::getTripDetails(0, 0, nullptr, nullptr, nullptr, nullptr, &target, nullptr);
  ASSERT_GT(target, 20000);
  const int key = FlightUtil::getHashKey("level1_trip1");
  const struct {
    bool hasBest;
    int bestOffset, offset;
    int text;
    bool stored;
    bool negativeBest = false;  // a damaged file's best of -100 ms: no best at all
  } cases[] = {
      {false, 0, 0, 0x21ff0343, true},      // exactly on target counts as beaten
      {false, 0, 100, 0x21ff027b, true},    // slower, no best yet
      {true, 1000, 0, 0x21ff0343, true},    // best above the target, now on it
      {true, -1000, 0, 0x21ff017a, false},  // slower than the best
      {true, 0, -500, 0x21ff0393, true},    // a new best under a beaten target
      {true, 0, 100, 0x21ff027b, true, true},
  };
  for (const auto& c : cases) {
    if (c.hasBest)
      flight.host.storage->addInt(key, c.negativeBest ? -100 : target + c.bestOffset);
    else
      flight.host.storage->clearInt(key);
    LaunchFromPad1();
    TakeCheckpoints(2);
    Fly(kFinishX - 2, 0, kPadZ + 1, -90);
    flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateLanding);
    flight.Frames(101);
    ASSERT_EQ(craft().state(), Craft::kStateLanded);
    const int want = target + c.offset;
    ASSERT_LT(craft().tripElapsed(), want);
    craft().update(want - craft().tripElapsed());
    ASSERT_EQ(craft().tripElapsed(), want);
    flight.host.events.clear();
    flight.host.fadeStatus = UI::kCovered;
    flight.Frames(1);
    EXPECT_EQ(craft().state(), Craft::kStateOnPad);
    EXPECT_EQ(craft().trip(), 0);
    const auto& events = flight.host.events;
    EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(+flight::kEventInfo, c.text)),
              events.end())
        << c.offset << " " << c.bestOffset;
    const int expected = c.stored ? want : target + c.bestOffset;
    EXPECT_EQ(flight.host.storage->getInt(key), expected) << c.offset;
  }
}

TEST_F(Trips, SpeedTripGrowthFactorNeverDropsBelowTheFloor) {
  craft().setLevel(6, false);
  LaunchFromPad1();
  ASSERT_TRUE(craft().speedTrip());
  float speed = 0;
  for (int i = 0; i < 30; ++i) {
    TakeCheckpoints(1);
    EXPECT_EQ(craft().checkpointsPassed(), i + 1);
    const float expected = i == 0 ? 1.1f : fmaxf(1.1f - 0.005f * i, 1.025f);
    EXPECT_NEAR(craft().speedMultiplier(1), expected, 1e-5f) << i;
    EXPECT_GE(craft().speedMultiplier(1), 1.025f);
    EXPECT_GT(craft().speed(), speed);
    speed = craft().speed();
  }
  EXPECT_FLOAT_EQ(craft().speedMultiplier(1), 1.025f);
}

// The speed trip's timer: stopped at the launch at the timer animation's
// length, wound back up and running from each checkpoint, the warning sound
// once as it crosses 2.5 s, and at 0 the trip times out (fade, popups, kStateTripTimeOver).
TEST_F(Trips, SpeedTripTimerRunsOutAfterItsAnimation) {
  craft().setLevel(6, false);
  LaunchFromPad1();
  EXPECT_EQ(craft().speedTripTimer(), static_cast<int>(kSpeedTimerMs));
  EXPECT_FALSE(craft().speedTripTimerRunning());
  flight.Frames(10);
  EXPECT_EQ(craft().speedTripTimer(), static_cast<int>(kSpeedTimerMs));
  TakeCheckpoints(1);
  EXPECT_TRUE(craft().speedTripTimerRunning());
  flight.host.sounds.clear();
  flight.host.events.clear();
  flight.host.fades.clear();
  const float open[3] = {-120, 120, 150};
  int warnedAt = -1, timedOutAt = -1;
  for (int frame = 1; frame <= 260 && timedOutAt < 0; ++frame) {
    craft().place(Craft::kStateFlying, open, 0, 90, 0.004f);
    flight.Frames(1);
    const auto& sounds = flight.host.sounds;
    if (warnedAt < 0 && std::count(sounds.begin(), sounds.end(), 23) > 0) warnedAt = frame;
    if (craft().state() == Craft::kStateTripTimeOver) timedOutAt = frame;
  }
  // The timer counts from the frame after the marker's next animations.
  const int step = 20, start = 2;
  EXPECT_EQ(warnedAt, start + (static_cast<int>(kSpeedTimerMs) - 2500) / step - 1);
  EXPECT_EQ(timedOutAt, start + static_cast<int>(kSpeedTimerMs) / step - 1);
  const auto& sounds = flight.host.sounds;
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 23), 1);
  const auto& events = flight.host.events;
  EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(+flight::kEventCloseInfo, 0)),
            events.end());
  EXPECT_NE(
      std::find(events.begin(), events.end(), std::make_pair(+flight::kEventInfo, 0x21ff021d)),
      events.end());
  EXPECT_EQ(flight.host.fades, std::vector{UI::kFadeOut});
  EXPECT_FALSE(craft().speedTripTimerRunning());
  EXPECT_EQ(craft().speedTripTimer(), 0);
}

// Leaving a level during a speed trip: the boost and the speed decay to
// cruise over two seconds instead of carrying on.
TEST_F(Trips, LeavingASpeedTripDecaysTheBoostOverTwoSeconds) {
  craft().setLevel(6, false);
  LaunchFromPad1();
  TakeCheckpoints(3);
  const float boosted = craft().speed();
  ASSERT_GT(boosted, 0.0055f);
  craft().setLevel(0, true);
  flight.Frames(50);
  EXPECT_LT(craft().speed(), boosted - 0.4f * (boosted - 0.004f));
  EXPECT_GT(craft().speed(), 0.004f);
  flight.Frames(51);
  EXPECT_NEAR(craft().speed(), 0.004f, 0.0001f);
}

}  // namespace craft_trips_test

namespace craft_trips_test {

// Markers whose showing (slot 34) and taken (slot 35) animations run for a while.
// A new game ends the running trip, empties the wings' charges and rests every
// award animation at its start.
TEST_F(Trips, NewGameEndsTheTripAndRestsTheAwardAnimations) {
  LaunchFromPad1();
  TakeCheckpoints(2);
  ASSERT_EQ(craft().trip(), 1);
  ASSERT_GT(craft().tripElapsed(), 0);
  int storing = -1;  // a wing that stores a collected boost as charge
  for (int w = 0; w < 13 && storing < 0; ++w) {
    int ability = 0;
    GameConfig::getWingDetails(w, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &ability, nullptr, nullptr);
    if (ability == 1) storing = w;
  }
  ASSERT_GE(storing, 0);
  craft().setCraftStyle(storing, 0);
  craft().handleEvent(flight::kGliderBoostCollected, 0, 0, 0, 0);
  ASSERT_GT(craft().charge(storing), 0);
  MultiRootAnimator* animator = craft().animator();
  const int award = animator->findAnimation(static_cast<int>(kEarnedAnimation));
  ASSERT_GE(award, 0);
  animator->play(award, false, 0);
  flight.Frames(5);
  ASSERT_GT(animator->getPosition(award), 0);
  craft().handleEvent(flight::kGliderNewGame, 0, 0, 0, 0);
  EXPECT_EQ(craft().trip(), 0);
  EXPECT_EQ(craft().tripElapsed(), 0);
  EXPECT_EQ(craft().checkpointsPassed(), 0);
  EXPECT_FALSE(craft().speedTripTimerRunning());
  EXPECT_EQ(craft().charge(storing), 0);
  EXPECT_EQ(animator->getStatus(award), Animator::kStopped);
  EXPECT_EQ(animator->getPosition(award), 0);
  EXPECT_EQ(craft().bank(), 0);
  EXPECT_EQ(craft().pitchAngle(), 0);
}

class MarkedTrips : public Trips {
 protected:
  void SetUp() override {
    packwriter::Pack pack = GamePack();
    for (packwriter::Entry& e : pack.entries)
      for (uint32_t marker : kMarkerModels)
        if (e.index == (marker & 0x7FFF)) e.data = AnimatedMarker();
    ASSERT_TRUE(flight.Start(pack));
  }
  // Which markers show: -1 none, 0 ordinary, 1 speed trip, 2 both.
  int Shown() {
    const bool a = craft().marker(0)->isRenderingEnabled(),
               b = craft().marker(1)->isRenderingEnabled();
    return a && b ? 2 : (a ? 0 : (b ? 1 : -1));
  }
  static std::vector<float> At(const float* p) { return {p[0], p[1], p[2]}; }
  std::vector<float> MarkerAt(int which) {
    float t[3] = {};
    craft().marker(which)->getTranslation(t);
    return At(t);
  }
  static constexpr int kShowFrames = static_cast<int>(kMarkerShowMs) / 20;
  static constexpr int kTakenFrames = static_cast<int>(kMarkerTakenMs) / 20;
};

// The start pad shows the ordinary marker at the first checkpoint; each taken checkpoint plays
// its animation, then the trip's marker moves to the next one; the markers go with the trip.
TEST_F(MarkedTrips, MarkersShowAtTheNextCheckpoint) {
  for (int level : {0, 6}) {
    SCOPED_TRACE(level);
    const bool speed = level == 6;
    craft().setLevel(level, false);
    ASSERT_NE(craft().marker(0), nullptr);
    ASSERT_NE(craft().marker(1), nullptr);
    EXPECT_EQ(Shown(), -1);
    LaunchFromPad1();
    ASSERT_EQ(craft().speedTrip(), speed);
    // Shown on the pad at the first checkpoint, slot 34 playing; launching keeps it.
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(MarkerAt(0), At(craft().checkpointAt(1, 0)));
    TakeCheckpoints(1);
    EXPECT_EQ(craft().markerState(), flight::kMarkerLeaving);
    EXPECT_EQ(craft().slotStatus(35), Animator::kPlayingOnce);
    EXPECT_EQ(Shown(), 0);  // still at the checkpoint just taken
    const float open[3] = {-120, 120, 150};
    for (int i = 0; i < kTakenFrames + 1; ++i) {
      craft().place(Craft::kStateFlying, open, 0, 90, 0.004f);
      flight.Frames(1);
    }
    EXPECT_EQ(craft().markerState(), flight::kMarkerAppearing);
    EXPECT_EQ(craft().slotStatus(34), Animator::kPlayingOnce);
    const int which = speed ? 1 : 0;
    EXPECT_EQ(Shown(), which);
    EXPECT_EQ(MarkerAt(which), At(craft().checkpointAt(1, 1)));
    for (int i = 0; i < kShowFrames + 1; ++i) {
      craft().place(Craft::kStateFlying, open, 0, 90, 0.004f);
      flight.Frames(1);
    }
    EXPECT_EQ(craft().markerState(), flight::kMarkerShown);
    // A level change ends the trip and hides them.
    craft().setLevel(level == 0 ? 6 : 0, false);
    EXPECT_EQ(Shown(), -1);
    craft().setLevel(0, false);
  }
}

// While the taken checkpoint's animation plays the next checkpoint is not the guidance target.
TEST_F(MarkedTrips, TakenCheckpointHoldsTheGuidanceUntilItsAnimationEnds) {
  LaunchFromPad1();
  const float* next = craft().checkpointAt(1, 1);
  const float far[3] = {next[0] + 40, next[1] - 40, next[2]};
  craft().place(Craft::kStateFlying, far, 0, 90, 0.004f);
  flight.Frames(1);
  ASSERT_TRUE(craft().hasGuidance());
  EXPECT_EQ(At(craft().guidanceTarget()), At(craft().checkpointAt(1, 0)));
  TakeCheckpoints(1);
  for (int i = 0; i < kTakenFrames + 1; ++i) {
    craft().place(Craft::kStateFlying, far, 0, 90, 0.004f);
    flight.Frames(1);
    SCOPED_TRACE(i);
    if (craft().markerState() == flight::kMarkerLeaving)
      EXPECT_NE(At(craft().guidanceTarget()), At(next));
    else
      EXPECT_EQ(At(craft().guidanceTarget()), At(next));
  }
  EXPECT_EQ(craft().markerState(), flight::kMarkerAppearing);
  EXPECT_EQ(At(craft().guidanceTarget()), At(next));
}

}  // namespace craft_trips_test
