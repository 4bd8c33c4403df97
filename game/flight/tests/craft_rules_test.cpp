// The glider's rules: ids without a title, events outside the table, and
// the tilt recalibration from the screen corner.
#include <gtest/gtest.h>

#include "Craft.h"
#include "DataStorage.h"
#include "FlightHarness.h"

namespace craft_rules_test {

using flightharness::Flight;

class Rules : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(flight.Start()); }
  DataStorage& store() { return *flight.host.storage; }
  Flight flight;
};

TEST_F(Rules, IdWithoutATitleIsNotAnAchievement) {
  EXPECT_EQ(flight.craft->handleEvent(19, 0x7654321, 0, 0, 0), 27);
  EXPECT_FALSE(store().getBoolean(0x7654321));
  EXPECT_EQ(flight.craft->handleEvent(99, 0, 0, 0, 0), 25);
}

TEST_F(Rules, CornerRecalibrationKeepsTheOriginY) {
  flight.craft->setAccelerometerOrigin(-0.55f, 0.125f, -0.8f);
  const float at[3] = {0, -100, 100};
  flight.craft->place(3, at, 0, 90, 0.004f);
  for (int i = 0; i < Craft::kRing; ++i) flight.craft->accelerometer(-0.25f, 0.5f, -0.5f);
  flight.host.events.clear();
  flight.craft->onPointerPressed(Flight::kWidth - 10, Flight::kHeight - 10);
  EXPECT_FLOAT_EQ(flight.craft->accelerometerOrigin()[0], -0.25f);
  EXPECT_FLOAT_EQ(flight.craft->accelerometerOrigin()[1], 0.125f);
  EXPECT_FLOAT_EQ(flight.craft->accelerometerOrigin()[2], -0.5f);
  ASSERT_EQ(flight.host.events.size(), 1u);
  EXPECT_EQ(flight.host.events[0], std::make_pair(11, 0x21ff047c));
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
    flight.craft->handleEvent(10, 1088, c.value, c.total, 0);
    EXPECT_STREQ(flight.craft->counterText(), c.text) << c.value;
    EXPECT_EQ(flight.craft->counterImage(), 1088);
    EXPECT_EQ(flight.craft->counterTime(), 2000);
  }
  flight.Frames(100);
  EXPECT_LE(flight.craft->counterTime(), 0);
}

TEST_F(Rules, CustomisationIsEnteredFromThePadAndLeftOnceSettled) {
  Camera* camera = flight.craft->camera();
  EXPECT_EQ(flight.craft->handleEvent(1, 0, 0, 0, 0), 25);  // not in customisation: nothing
  EXPECT_EQ(flight.craft->state(), 0);
  flight.craft->handleEvent(0, 0, 0, 0, 0);
  EXPECT_EQ(flight.craft->state(), 13);
  EXPECT_EQ(camera->getState(), 1);
  EXPECT_FALSE(flight.craft->mayPause());
  flight.craft->handleEvent(1, 0, 0, 0, 0);  // still moving in: refused
  EXPECT_EQ(flight.craft->state(), 13);
  flight.Frames(51);
  EXPECT_EQ(camera->getState(), 2);
  EXPECT_FLOAT_EQ(camera->orbitYaw(), 0.565f);
  flight.craft->handleEvent(1, 0, 0, 0, 0);
  EXPECT_EQ(flight.craft->state(), 0);
  EXPECT_EQ(camera->getState(), 3);
  flight.Frames(51);
  EXPECT_EQ(camera->getState(), 0);
  EXPECT_FLOAT_EQ(camera->orbitYaw(), 0);
}

TEST_F(Rules, PendingRewardIsAwardedOnceAndCleared) {
  flight.craft->handleEvent(7, 0, 0, 0, 0);  // all blue crystals
  EXPECT_EQ(flight.craft->pendingReward(), 14);
  flight.host.events.clear();
  flight.craft->handleEvent(21, 0, 0, 0, 0);
  EXPECT_EQ(flight.craft->pendingReward(), 0);
  ASSERT_FALSE(flight.host.events.empty());
  EXPECT_EQ(flight.host.events[0], std::make_pair(13, 0));
  DataStorage saved("settings.dat");
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.getInt(0x31ca243e), 0);
}

// Wing 7 stores up to 5 boosts; wing 4 charges in thermals; wing 0 has no ability.
TEST_F(Rules, BoostsAreStoredUpToTheCapacityThenApplied) {
  Craft& craft = *flight.craft;
  craft.setCraftStyle(7, 0);
  const float at[3] = {0, -100, 100};
  craft.place(3, at, 0, 90, 0.004f);
  for (int i = 0; i < 5; ++i) craft.handleEvent(11, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(craft.charge(7), 5);
  EXPECT_FLOAT_EQ(craft.gaugeRatio(), 1);
  EXPECT_FLOAT_EQ(craft.speed(), 0.004f);
  craft.handleEvent(11, 0, 0, 0, 0);  // full: applies at once
  EXPECT_FLOAT_EQ(craft.speed(), 0.0065f);
  EXPECT_FLOAT_EQ(craft.charge(7), 5);
  craft.place(3, at, 0, 90, 0.004f);
  craft.handleEvent(12, 0, 0, 0, 0);  // use a stored one
  EXPECT_FLOAT_EQ(craft.speed(), 0.0065f);
  EXPECT_FLOAT_EQ(craft.charge(7), 4);
  EXPECT_FLOAT_EQ(craft.gaugeRatio(), 0.8f);
  // Not in flight: nothing.
  craft.place(0, at, 0, 90, 0);
  craft.handleEvent(12, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(craft.charge(7), 4);
}

TEST_F(Rules, WingWithoutAbilityBoostsAtOnceAndHasNoGauge) {
  Craft& craft = *flight.craft;
  ASSERT_EQ(craft.wing(), 0);
  const float at[3] = {0, -100, 100};
  craft.place(3, at, 0, 90, 0.004f);
  craft.handleEvent(11, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(craft.speed(), 0.0065f);
  EXPECT_FLOAT_EQ(craft.gaugeRatio(), 0);
}

TEST_F(Rules, ThermalWingChargesInsideAThermal) {
  Craft& craft = *flight.craft;
  craft.setCraftStyle(4, 0);
  craft.setInputOverride(true, 0, 0);
  const float at[3] = {flightscenes::kThermalAt[0], flightscenes::kThermalAt[1] - 4, 20};
  craft.place(3, at, 0, 90, 0.004f);
  flight.Frames(10);
  EXPECT_NEAR(craft.charge(4), 10 * 20 * 0.00015f, 1e-5f);
}

}  // namespace craft_rules_test
