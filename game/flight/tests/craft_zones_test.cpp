// Trigger zones of the generated level: records from the scene with the
// audio slot kept within 0..49, entry zones firing once, and the gate's
// entry and exit columns about the level's anchor.
#include <gtest/gtest.h>

#include "Craft.h"
#include "FlightFixture.h"

namespace craft_zones_test {

using namespace flightscenes;

class Zones : public flightharness::FlightFixture {};

TEST(ZoneAudio, SlotFromTheSceneTextStaysWithinTheTable) {
  const struct {
    const char* text;
    int slot;
  } cases[] = {{"AUDIO0", 25},
               {"AUDIO24", 49},
               {"AUDIO-25", 0},
               {"AUDIO-24", 1},
               {"AUDIO25", 0},
               {"AUDIO30", 0},
               {"AUDIO-30", 0},
               {"AUDIO", 0},
               {"AUDIOx", 0},
               {"AUDIO3x", 0},
               {"VOICE3", 0},
               {nullptr, 0},
               {"AUDIO99999999999999999999", 0},
               {"AUDIO-2147483648", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Craft::AudioSlot(c.text), c.slot) << (c.text ? c.text : "null");
}

TEST_F(Zones, RecordsFromTheScene) {
  // Three fixed zones, the two anchors of the world, the two gate zones.
  ASSERT_EQ(craft().zoneCount(0), 7);
  EXPECT_EQ(craft().zone(0, 0).audio, 28);
  EXPECT_EQ(craft().zone(0, 1).audio, 0);
  EXPECT_EQ(craft().zone(0, 2).audio, 0);
  EXPECT_FLOAT_EQ(craft().zone(0, 0).size, 4);
  EXPECT_FLOAT_EQ(craft().zone(0, 0).position[2], kZoneZ - 2);
  EXPECT_EQ(craft().zone(0, 0).shape, 0x065689ba);
  EXPECT_FLOAT_EQ(craft().zone(0, 5).size, 6);  // gate opens: 0.6 of the anchor's size
  EXPECT_EQ(craft().zone(0, 5).shape, 0x1b919227);
  EXPECT_FLOAT_EQ(craft().zone(0, 6).size, 8);
  EXPECT_EQ(craft().zone(0, 6).shape, 0x1d51a73e);
}

TEST_F(Zones, EntryZoneFiresOnceAndPlaysItsAudio) {
  const struct {
    float x;
    int slot, plays;
  } cases[] = {{0, 28, 1}, {20, 55, 0}, {40, -5, 0}};
  for (const auto& c : cases) {
    flight.host.sounds.clear();
    Fly(c.x, kZoneY - 4.05f, kZoneZ, 0);
    flight.Frames(20);
    EXPECT_EQ(Sounds(c.slot), c.plays) << c.x;
    EXPECT_EQ(Sounds(25 + 30), 0);
  }
}

TEST_F(Zones, GateOpensEnteringItsColumnAndClosesLeavingTheWiderOne) {
  ASSERT_EQ(craft().gateState(), flight::kGateClosed);
  Fly(2, -6.05f, 10, 0);  // beside pad 0's tower
  flight.Frames(1);
  EXPECT_EQ(craft().gateState(), flight::kGateOpening);  // opening while the gate animation plays
  flight.Frames(kGateMs / 20 + 1);
  EXPECT_EQ(craft().gateState(), flight::kGateOpen);
  flight.Frames(150 - kGateMs / 20 - 1);  // y about 6: inside the closing column still
  EXPECT_EQ(craft().gateState(), flight::kGateOpen);
  flight.Frames(60);  // past y 8, and the closing animation has run
  EXPECT_EQ(craft().gateState(), flight::kGateClosed);
}

}  // namespace craft_zones_test
