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

}  // namespace craft_rules_test
