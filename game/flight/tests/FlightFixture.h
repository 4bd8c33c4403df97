// A test fixture over a started glider: the craft, a flight placed with
// scripted inputs, and the count of a sound slot's plays.
#ifndef VAYLO_FLIGHT_TESTS_FLIGHTFIXTURE_H
#define VAYLO_FLIGHT_TESTS_FLIGHTFIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>

#include "Craft.h"
#include "FlightHarness.h"

namespace flightharness {

class FlightFixture : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(flight.Start()); }
  Craft& craft() { return *flight.craft; }
  // Flying at the position, heading and speed, with the pitch and turn inputs held.
  void Fly(float x, float y, float z, float heading, float speed = 0.004f, float pitch = 0,
           float turn = 0) {
    const float at[3] = {x, y, z};
    craft().setInputOverride(true, pitch, turn);
    craft().place(Craft::kStateFlying, at, heading, 90, speed);
  }
  int Sounds(int slot) const {
    return static_cast<int>(std::count(flight.host.sounds.begin(), flight.host.sounds.end(), slot));
  }
  Flight flight;
};

}  // namespace flightharness

#endif  // VAYLO_FLIGHT_TESTS_FLIGHTFIXTURE_H
