// The glider over the generated world and level: set-up and pads, the
// flight model's speed, stall, bounds and steam columns, the probes' pick
// budget, landing on a pad, crashes, the saved statistics and the chase
// camera's touch, launch, stall blends and lag.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>

#include <limits>
#include <vector>

#include "CSwerve.h"
#include "Craft.h"
#include "FernixGame.h"
#include "FlightFixture.h"
#include "FlightUtil.h"
#include "SettingsWriter.h"
#include "m3g/kit.h"

namespace craft_flight_test {

using flightharness::Flight;
using namespace flightscenes;

// Takes everything from the shared fixture; the name only groups the tests below. GoogleTest
// builds a new fixture object for each TEST_F, so what one test does to the craft or host object
// does not reach the next.
class Glider : public flightharness::FlightFixture {};

TEST_F(Glider, BuildsOnPadZeroOfLevelZero) {
  EXPECT_EQ(craft().level(), 0);
  EXPECT_EQ(craft().state(), Craft::kStateOnPad);
  EXPECT_EQ(craft().pad(), 0);
  EXPECT_TRUE(craft().padAt(0, 0).present);
  EXPECT_TRUE(craft().padAt(0, 1).present);
  EXPECT_FLOAT_EQ(craft().padAt(0, 1).position[0], kPad1X);
  EXPECT_FALSE(craft().padAt(0, 2).present);
  EXPECT_TRUE(craft().mayPause());
  // The sky mesh draws behind everything.
  m3g::IObject3D* mesh = craft().world()->find(kSkyMesh);
  ASSERT_NE(mesh, nullptr);
  m3g::IAppearance* appearance = static_cast<m3g::IMesh*>(mesh)->getAppearance(0);
  ASSERT_NE(appearance, nullptr);
  EXPECT_EQ(appearance->getLayer(), -10);
  // The appearance and the mesh found above are both counted references held by the caller, so
  // each one gets its own Release.
  appearance->Release();
  mesh->Release();
}

// A turn of 30 degrees about (0, 0, -1) is the same rotation as -30 degrees about (0, 0, 1), so
// flipping the axis has to flip the sign of the angle as well.
TEST_F(Glider, PadAxisPointingDownIsStoredUpWithTheAngleNegated) {
  m3g::IObject3D* pad = craft().world()->find(kPad1);
  ASSERT_NE(pad, nullptr);
  static_cast<m3g::INode*>(pad)->setOrientation(30, 0, 0, -1);
  pad->Release();
  // The pads were read when the craft was built, so the level is set again to make it read the
  // changed node.
  craft().setLevel(0, false);
  const Craft::Pad& stored = craft().padAt(0, 1);
  EXPECT_FLOAT_EQ(stored.orientation[0], -30);
  EXPECT_FLOAT_EQ(stored.orientation[3], 1);
}

// A plain TEST with its own Flight, because the scene in the pack has to be replaced before Start
// builds the craft from it.
TEST(GliderSetUp, LevelWithoutPadZeroStartsOnPadOne) {
  packwriter::Pack pack = GamePack();
  // Entries are matched on the low 15 bits of the scene's id; comparing with the whole id would
  // miss the entry if a higher bit were set.
  for (packwriter::Entry& e : pack.entries)
    if (e.index == (kLevel0Scene & 0x7FFF)) e.data = Level0Scene(false);
  Flight flight;
  ASSERT_TRUE(flight.Start(pack));
  EXPECT_EQ(flight.craft->pad(), 1);
  EXPECT_FLOAT_EQ(flight.craft->position()[0], kPad1X);
}

// A collision group placed off its container's origin: its offset moves into
// its children, so picks with world coordinates land on the moved ground and
// wall; the level's own sky meshes get their layers.
TEST(GliderSetUp, MovedCollisionGroupIsPickedWhereItStands) {
  packwriter::Pack pack = GamePack();
  for (packwriter::Entry& e : pack.entries)
    if (e.index == (kLevel0Scene & 0x7FFF)) e.data = Level0Scene(true, "4", "1", true);
  Flight flight;
  ASSERT_TRUE(flight.Start(pack));
  const float dx = kMovedCollisionAt[0], dz = kMovedCollisionAt[2];
  // near is what castRay returns and surface is what getSurfaceID reports afterwards. The two can
  // differ: from kWallX + 2 the moved wall lies dx - 2 units ahead, so its surface is reported
  // although the ray does not count as near. A surface of 0 means nothing was hit, as for the ray
  // starting 1 unit below the moved ground, which also shows that no ground stayed behind at the
  // old height.
  const struct {
    float from[3], along[3];
    bool near;
    int surface;
  } cases[] = {
      {{0, 0, dz + 4}, {0, 0, -1}, true, static_cast<int>(kGround)},
      {{0, 0, dz - 1}, {0, 0, -1}, false, 0},
      {{kWallX + dx - 3, 0, 20}, {1, 0, 0}, true, static_cast<int>(kWall)},
      {{kWallX + 2, 0, 20}, {1, 0, 0}, false, static_cast<int>(kWall)},
      {{kWallX + dx + 1, 0, 20}, {1, 0, 0}, false, 0},
      {{-165, -170, dz + 3}, {0, 0, -1}, true, static_cast<int>(kSurfaceSoft)},
  };
  for (const auto& c : cases) {
    const swvVector3D from{c.from[0], c.from[1], c.from[2]};
    const swvVector3D along{c.along[0], c.along[1], c.along[2]};
    // The surface belongs to the latest cast, so castRay has to come before getSurfaceID for each
    // row.
    EXPECT_EQ(flight.craft->castRay(1, from, along), c.near) << c.from[0] << " " << c.from[2];
    EXPECT_EQ(flight.craft->getSurfaceID(), c.surface) << c.from[0] << " " << c.from[2];
  }
  m3g::IObject3D* group = flight.craft->world()->find(kCollision);
  ASSERT_NE(group, nullptr);
  float t[3];
  // The group itself must end at the origin: if its offset were handed to the children and also
  // kept here, they would be moved twice.
  static_cast<m3g::INode*>(group)->getTranslation(t);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[2], 0);
  group->Release();
  // Lower layers are drawn first, so the third mesh at -9 draws over the two at -10.
  const int layers[3] = {-10, -10, -9};
  for (int i = 0; i < 3; ++i) {
    m3g::IObject3D* mesh = flight.craft->world()->find(kLevelSkyMeshes[i]);
    ASSERT_NE(mesh, nullptr) << i;
    m3g::IAppearance* appearance = static_cast<m3g::IMesh*>(mesh)->getAppearance(0);
    ASSERT_NE(appearance, nullptr) << i;
    EXPECT_EQ(appearance->getLayer(), layers[i]) << i;
    appearance->Release();
    mesh->Release();
  }
}

// No frame runs between place and the check, so the height comes from the placed position alone:
// -3 is clamped to 0 and 5.5 is returned as it is.
TEST_F(Glider, CurrentHeightIsZeroBelowGround) {
  const struct { float z, height; } cases[] = {{-3, 0}, {0, 0}, {5.5f, 5.5f}};
  for (const auto& c : cases) {
    const float at[3] = {0, 0, c.z};
    craft().place(Craft::kStateOnPad, at, 0, 90, 0);
    EXPECT_FLOAT_EQ(craft().getCurrentHeight(), c.height) << c.z;
  }
}

TEST_F(Glider, SameWingAndStyleAgainChangeNothingAndMinusOneKeeps) {
  craft().setCraftStyle(3, 4);
  EXPECT_EQ(craft().wing(), 3);
  EXPECT_EQ(craft().style(), 4);
  craft().setCraftStyle(3, 4);
  EXPECT_EQ(craft().wing(), 3);
  // A wing of -1 leaves wing 3 in place, while the style passed with it still takes effect.
  craft().setCraftStyle(-1, 7);
  EXPECT_EQ(craft().wing(), 3);
  EXPECT_EQ(craft().style(), 7);
}

// Pitch input handed to the flight model is twice the tilt; 0.05 gives exactly 0.1.
TEST_F(Glider, NoseDownGainsSpeedOnlyAboveTheLevelBand) {
  // The upper edge belongs to the level band: 0.05 reaches the model as 0.1 and gains nothing,
  // while 0.1 arrives as 0.2 and does.
  const struct {
    float pitch;
    bool gains;
  } cases[] = {{0.05f, false}, {0.0f, false}, {0.1f, true}, {0.4f, true}};
  for (const auto& c : cases) {
    // Each case is placed afresh at speed 0.001, so speed gained in one case cannot leak into the
    // next.
    Fly(0, -100, 150, 0, 0.001f, c.pitch);
    flight.Frames(1);
    if (c.gains)
      EXPECT_GT(craft().speed(), 0.001f) << c.pitch;
    else
      EXPECT_LE(craft().speed(), 0.001f) << c.pitch;
  }
}

TEST_F(Glider, StallFreezesHeadingAndSinkGrowsToItsCap) {
  // The full turn input of 1 gives the heading check its meaning: without it the heading would
  // stay put even in normal flight.
  Fly(0, -100, 150, 10, 0.0001f, -0.4f, 1.0f);  // well below any stall speed, nose up
  flight.Frames(1);
  ASSERT_EQ(craft().state(), Craft::kStateStalled);
  const float heading = craft().heading();
  float sink = craft().sink();
  for (int i = 0; i < 10; ++i) {
    flight.Frames(1);
    EXPECT_EQ(craft().state(), Craft::kStateStalled);
    EXPECT_FLOAT_EQ(craft().heading(), heading);
    // Each stalled frame adds kBaseSink until kMaxSink is reached. The expectation builds on the
    // sink read in the previous frame, so a single wrong step shows up at its own index.
    const float expected = fminf(sink + Craft::kBaseSink, Craft::kMaxSink);
    EXPECT_NEAR(craft().sink(), expected, 1e-7f) << i;
    sink = craft().sink();
  }
  // Ten frames have to be enough to reach the cap; raising kMaxSink or lowering kBaseSink may call
  // for a longer loop.
  EXPECT_FLOAT_EQ(craft().sink(), Craft::kMaxSink);
  // Nose down recovers.
  craft().setInputOverride(true, 0.3f, 0);
  flight.Frames(1);
  EXPECT_EQ(craft().state(), Craft::kStateFlying);
}

TEST_F(Glider, AboveTheStallBoundaryDoesNotStall) {
  // The boundary is exclusive. At -0.375 the model receives -0.75 and keeps flying in spite of a
  // speed far below stalling; at -0.376 it receives -0.752 and stalls.
  const struct {
    float pitch;
    int state;
  } cases[] = {{-0.375f, Craft::kStateFlying},
               {-0.376f, Craft::kStateStalled},
               {-0.5f, Craft::kStateStalled}};
  for (const auto& c : cases) {
    Fly(0, -100, 150, 0, 0.0001f, c.pitch);
    flight.Frames(1);
    EXPECT_EQ(craft().state(), c.state) << c.pitch;
  }
}

TEST_F(Glider, PressedAgainstTheBoundItFliesAlongIt) {
  // Heading -80: mostly +x, a little +y.
  Fly(849.9f, 0, 150, -80, 0.004f);
  // Fifty frames of 20 ms at 0.004 units per ms cover about 4 units. Some 3.9 of them point along
  // x, far more than is left to the bound, and about 0.7 along y, hence the 0.5 expected below.
  flight.Frames(50);
  EXPECT_EQ(craft().state(), Craft::kStateFlying);
  EXPECT_FLOAT_EQ(craft().position()[0], Craft::kBound);
  const float y = craft().position()[1];
  EXPECT_GT(y, 0.5f);
  // One more frame shows that y still advances while x is held, so the glider slides along the
  // bound and does not stick to it.
  flight.Frames(1);
  EXPECT_GT(craft().position()[1], y);
  EXPECT_FLOAT_EQ(craft().position()[0], Craft::kBound);
}

TEST_F(Glider, SteamColumnStartsSteamEntryOnceWhileCurrent) {
  Fly(kSteamAt[0], kSteamAt[1], 10, 0, 0.004f);
  flight.Frames(1);
  ASSERT_EQ(craft().state(), Craft::kStateSteamEntry);
  EXPECT_EQ(craft().steamColumn(), 1);
  flight.Frames(110);  // 2200 ms: the entry ends
  EXPECT_EQ(craft().state(), Craft::kStateFlying);
  // The glider is still in column 1 after the entry has ended. A column that is already current
  // must not start the entry again, or the glider would be caught in it for as long as it stayed
  // there.
  for (int i = 0; i < 20; ++i) {
    flight.Frames(1);
    EXPECT_EQ(craft().state(), Craft::kStateFlying) << i;
  }
  EXPECT_EQ(craft().steamColumn(), 1);
}

TEST_F(Glider, ThermalLiftsTheGlider) {
  // Heading 0 flies along +y, so the glider starts 4 units short of the thermal's centre and
  // covers only about 0.4 units in five frames; the lift has to reach that far out.
  Fly(kThermalAt[0], kThermalAt[1] - 4, 20, 0, 0.004f);
  const float z = craft().position()[2];
  flight.Frames(5);
  EXPECT_GT(craft().position()[2], z);
  // The counterpart without a thermal: at the same height and speed the glider sinks, so the climb
  // above is the column's doing.
  Fly(0, -100, 20, 0, 0.004f);
  flight.Frames(5);
  EXPECT_LT(craft().position()[2], 20);
}

TEST_F(Glider, GroundProbeEveryFourthFrameUnlessNearGroundAndAtMostTwoPicks) {
  const struct {
    float z;
    // Counted over eight frames. At height 50 there are 8 sweeps and 2 ground probes, one every
    // fourth frame, which makes 10; at height 1 both run in every frame, which makes 16.
    int picks;
  } cases[] = {{50, 10}, {1, 16}};  // the ground probes and a sweep every frame
  for (const auto& c : cases) {
    Fly(0, -150, c.z, 0, 0.004f);
    // Start of a probe cycle.
    while (true) {
      const int before = craft().pickCount();
      flight.Frames(1);
      if (craft().pickCount() - before >= 1 && craft().position()[2] > 0) break;
    }
    // Placed again because the glider sinks while the cycle is being lined up, and the count has
    // to be taken near the height the case names.
    Fly(0, -150, c.z, 0, 0.004f);
    flight.Frames(3);  // back to cycle 0
    const int start = craft().pickCount();
    for (int i = 0; i < 8; ++i) {
      const int before = craft().pickCount();
      flight.Frames(1);
      // The limit is checked per frame, since the total below could still be right with three
      // picks in one frame and one in another.
      EXPECT_LE(craft().pickCount() - before, 2);
    }
    EXPECT_EQ(craft().pickCount() - start, c.picks) << c.z;
    // Had the glider landed or crashed on the way, the picks counted would not be those of level
    // flight.
    EXPECT_EQ(craft().state(), Craft::kStateFlying);
  }
}

// Approaches to pad 1 that are 2 units short of it after the frame's move,
// at an angle off the pad direction.
TEST_F(Glider, LandsOnlyWithinThirtyFiveDegreesOfThePadDirection) {
  // The limit is tried closely from outside on both sides: 35.01 degrees off is refused to the
  // left and to the right, while 34 still lands.
  const struct {
    float off;
    bool lands;
  } cases[] = {{0, true}, {34, true}, {-34, true}, {35.01f, false}, {-35.01f, false}, {60, false}};
  for (const auto& c : cases) {
    // Heading -90 flies +x, straight at the pad.
    const float h = (-90 + c.off) * 3.14159265f / 180, step = 20 * 0.004f;
    // The start is worked back by one frame's move. A heading h moves the glider along (-sin h,
    // cos h), so adding step * sin h to x and subtracting step * cos h from y puts it 2 units
    // short of the pad on y = 0 after the frame. For h = -90 that means starting 0.08 further back
    // in x.
    Fly(kPad1X - 2 + step * sinf(h), -step * cosf(h), kPadZ + 1, -90 + c.off, 0.004f);
    flight.Frames(1);
    EXPECT_EQ(craft().state() == Craft::kStateLanding, c.lands) << c.off;
  }
}

TEST_F(Glider, LandingAlongAnAxisRunsThroughToThePad) {
  flight.host.fadeStatus = UI::kClear;
  Fly(kPad1X, -2, kPadZ + 1, 0, 0.004f);  // exactly along +y: x of the displacement is 0
  flight.Frames(1);
  ASSERT_EQ(craft().state(), Craft::kStateLanding);
  EXPECT_EQ(craft().pad(), 1);
  flight.Frames(100);  // 2000 ms
  EXPECT_EQ(craft().state(), Craft::kStateLanded);
  // The landing ends in kStateLanded while the screen is clear. The glider is put on the pad's
  // exact position in the frame that sees the screen covered, so the jump is hidden by the fade.
  flight.host.fadeStatus = UI::kCovered;
  flight.Frames(1);
  EXPECT_EQ(craft().state(), Craft::kStateOnPad);
  EXPECT_FLOAT_EQ(craft().position()[0], kPad1X);
  EXPECT_FLOAT_EQ(craft().position()[1], 0);
}

TEST_F(Glider, TripFinishPadIsNeverLandedOnWithoutATrip) {
  // The same approach that lands on pad 1, straight along +x and 1 unit above the pad, so it is
  // the pad and not the angle or distance that keeps the glider flying.
  Fly(kFinishX - 2, 0, kPadZ + 1, -90, 0.004f);
  flight.Frames(1);
  EXPECT_EQ(craft().state(), Craft::kStateFlying);
}

TEST_F(Glider, HittingTheWallCrashesAndRespawnsOnPadZero) {
  flight.host.fadeStatus = UI::kClear;
  Fly(kWallX - 0.4f, 0, 20, -90, 0.004f);  // five frames' moves short of the wall
  // Stops at the first frame that leaves kStateFlying, so the crash is seen before its animation
  // advances. A move is 0.08 units a frame, five for the 0.4 units, and the limit of eight leaves
  // some slack.
  for (int i = 0; i < 8 && craft().state() == Craft::kStateFlying; ++i) flight.Frames(1);
  ASSERT_EQ(craft().state(), Craft::kStateCrashed);
  EXPECT_FALSE(flight.host.vibrations.empty());
  EXPECT_FALSE(craft().mayPause());
  flight.host.fadeStatus = UI::kCovered;
  flight.Frames(41);  // the crash animation plays out first
  EXPECT_EQ(craft().state(), Craft::kStateOnPad);
  EXPECT_EQ(craft().pad(), 0);
  EXPECT_FLOAT_EQ(craft().position()[0], 0);
}

TEST_F(Glider, SavesEveryKeyAndReadsItBack) {
  // A height of 300 lies between the two height marks checked below, 125 and 375, so one flag must
  // be saved as true and the other as false.
  Fly(0, -100, 300, 0, 0.005f);
  // Ten frames of 20 ms are the 200 expected in the total flight time further down.
  flight.Frames(10);
  craft().setAccelerometerOrigin(-0.5f, 0.25f, -0.75f);
  craft().saveState();
  // A second storage object loads the file from disk, so the checks cover what was written and not
  // what the craft's own store holds in memory.
  DataStorage saved("settings.dat");
  ASSERT_TRUE(saved.load());
  for (int key :
       {0x0791bc6b, 0x31ca243e, 0x196b31c0, 0x1ded15d9, 0x0c8bf14b, 0x3db642b0, 0x1215956f})
    EXPECT_TRUE(saved.hasInt(key)) << std::hex << key;
  for (int key :
       {0x1b00d0de, 0x3bf86287, 0x2ff39ba3, 0x34d647e2, 0x2e530077, 0x2dbcfb30, 0x12d90a17})
    EXPECT_TRUE(saved.hasFloat(key)) << std::hex << key;
  for (int key : {0x1d17eecd, 0x25dcb648, 0x10cab606, 0x3bb8b5c4, 0x3a3c08a0, 0x08f0fa69,
                  0x17a5ec32, 0x0c5a1e63, 0x27cd3ed2, 0x240b63f9, 0x39d262ba, 0x1f692946,
                  0x197cbd43, 0x13905140, 0x21062604, 0x1b19ba01, 0x152d4dfe, 0x3d66a547})
    EXPECT_TRUE(saved.hasBoolean(key)) << std::hex << key;
  EXPECT_EQ(saved.getInt(0x0791bc6b), 0);
  EXPECT_GT(saved.getFloat(0x3bf86287), 299.9f);
  EXPECT_TRUE(saved.getBoolean(0x25dcb648));   // above 125
  EXPECT_FALSE(saved.getBoolean(0x10cab606));  // not above 375
  EXPECT_FLOAT_EQ(saved.getFloat(0x2dbcfb30), 0.25f);
  EXPECT_EQ(saved.getInt(0x0c8bf14b), 200);

  // A new craft starts from the saved statistics and origin.
  flight.craft.reset();
  // The old craft is released in a step of its own: reset with a new object alone would build the
  // second craft while the first still existed.
  flight.craft.reset(new Craft(CSwerve::GetInstance()->m_system, &flight.host));
  EXPECT_FLOAT_EQ(flight.craft->accelerometerOrigin()[1], 0.25f);
}

// The glider's statistics from a settings file that a damaged or edited copy may hold.
class StoredStatistics : public ::testing::Test {
 protected:
  // Settings are found by the hash of their name, so these are hashes and not values. ChargeKey
  // below works out the same kind of key from a name.
  static constexpr int kReward = 0x31ca243e, kNewGame = 0x196b31c0, kLongestTime = 0x1ded15d9,
                       kTotalTime = 0x0c8bf14b;
  // Rewards as the store keeps them.
  static constexpr int kNoReward = flight::StoredValue(flight::Reward::kNone),
                       kPinkReward = flight::StoredValue(flight::Reward::kAllPink);
  static constexpr int kBestSpeed = 0x1b00d0de, kBestHeight = 0x3bf86287,
                       kLongestDistance = 0x2ff39ba3, kTotalDistance = 0x34d647e2;
  // Wings 5 and 8 keep charges, at most 5 each.
  static int ChargeKey(int wing) {
    char name[32];
    snprintf(name, sizeof name, "wing%d_boostsStored", wing);
    return FlightUtil::getHashKey(name);
  }
  // Writes the settings file before the flight starts, because the statistics are read while the
  // craft is being set up; a file written later would go unnoticed.
  void Start(const settingswriter::Settings& settings) {
    ASSERT_TRUE(packwriter::WriteFile(flight.shell.dir.file("settings.dat"),
                                      settingswriter::Build(settings)));
    ASSERT_TRUE(flight.Start());
  }
  // Saves on every call, so the returned store also reflects frames flown since the last one. Call
  // it again after flying and before reading a value.
  DataStorage& saved() {
    flight.craft->saveState();
    return *flight.host.storage;
  }
  Flight flight;
};

TEST_F(StoredStatistics, FlightTimesStopAtTheirLargestValue) {
  settingswriter::Settings settings;
  // Leaves room for 30 ms. The first frame of 20 ms fits and the second would pass INT_MAX, where
  // plain signed addition overflows, so the counter has to stop at its limit.
  settings.ints.push_back({kTotalTime, INT_MAX - 30});
  Start(settings);
  const float at[3] = {0, -100, 300};
  flight.craft->setInputOverride(true, 0, 0);
  flight.craft->place(Craft::kStateFlying, at, 0, 90, 0.005f);
  flight.Frames(3);  // 60 ms more than the counter holds
  EXPECT_EQ(saved().getInt(kTotalTime), INT_MAX);
  // The time of the current flight is counted apart from the total and goes on normally when the
  // total is full.
  EXPECT_EQ(flight.craft->flightTime(), 60);
  flight.Frames(1);
  EXPECT_EQ(saved().getInt(kTotalTime), INT_MAX);
}

TEST_F(StoredStatistics, StoredValuesAreBoundedOnLoad) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    // The pair for kReward has to stay last in wantInts, because the check of the pending reward
    // below reads it with back().
    std::vector<std::pair<int32_t, int32_t>> ints, wantInts;
    // Negative, infinite and NaN statistics load as 0. A charge is limited to what the wing holds,
    // so 1e30 becomes 5, while a NaN charge becomes 0. Values within range must come back exactly,
    // which is why the floats are compared without a tolerance.
    std::vector<std::pair<int32_t, float>> floats, wantFloats;
  } cases[] = {
      {"damaged",
       {{kTotalTime, -5}, {kLongestTime, INT_MIN}, {kNewGame, -1}, {kReward, INT_MAX}},
       {{kTotalTime, 0}, {kLongestTime, 0}, {kNewGame, 0}, {kReward, kNoReward}},
       {{kTotalDistance, nan},
        {kBestSpeed, inf},
        {kBestHeight, -inf},
        {kLongestDistance, -3},
        {ChargeKey(5), 1e30f},
        {ChargeKey(8), nan}},
       {{kTotalDistance, 0},
        {kBestSpeed, 0},
        {kBestHeight, 0},
        {kLongestDistance, 0},
        {ChargeKey(5), 5},
        {ChargeKey(8), 0}}},
      {"sound",
       {{kTotalTime, 1234}, {kLongestTime, 500}, {kNewGame, 2}, {kReward, kPinkReward}},
       {{kTotalTime, 1234}, {kLongestTime, 500}, {kNewGame, 2}, {kReward, kPinkReward}},
       {{kTotalDistance, 12.5f},
        {kBestSpeed, 0.004f},
        {kBestHeight, 80},
        {kLongestDistance, 30},
        {ChargeKey(5), 2.5f},
        {ChargeKey(8), 5}},
       {{kTotalDistance, 12.5f},
        {kBestSpeed, 0.004f},
        {kBestHeight, 80},
        {kLongestDistance, 30},
        {ChargeKey(5), 2.5f},
        {ChargeKey(8), 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settingswriter::Settings settings;
    settings.ints = c.ints;
    settings.floats = c.floats;
    Start(settings);
    // Read from the craft before anything is saved, so this checks the bounding on load and not
    // only what is written back.
    EXPECT_EQ(flight::StoredValue(flight.craft->pendingReward()), c.wantInts.back().second);
    DataStorage& store = saved();
    for (auto [key, want] : c.wantInts) EXPECT_EQ(store.getInt(key), want) << std::hex << key;
    for (auto [key, want] : c.wantFloats) EXPECT_EQ(store.getFloat(key), want) << std::hex << key;
    // Ends this flight so that the next case can write its own settings file and start from it.
    flight.Stop();
  }
}

TEST_F(Glider, NothingIsWrittenWhileSavingIsDisabled) {
  flight.host.saveEnabled = false;
  craft().saveState();
  // With saving disabled no file is written, so a fresh storage object finds nothing to load.
  DataStorage saved("settings.dat");
  EXPECT_FALSE(saved.load());
}

TEST_F(Glider, AccelerometerFiltersFifteenSamplesAndZeroRangeGivesNoInput) {
  // Fills the whole ring, so no earlier sample is left in the filter. The y samples are all 0.3,
  // and their filtered value must therefore be 0.3 too.
  for (int i = 0; i < Craft::kRing; ++i) craft().accelerometer(i < 5 ? 1.5f : 0, 0.3f, -0.9f);
  // Without arguments the origin is taken from the filtered samples and not from values passed in.
  craft().setAccelerometerOrigin();
  EXPECT_FLOAT_EQ(craft().accelerometerOrigin()[1], 0.3f);
  // A range of 0 would be a division by zero when the tilt is scaled; it has to give a turn input
  // of 0 even though the tilt set next is far from the origin.
  craft().setAccelerometerRange(0, 0, 0);
  flight.Tilt(-0.2f, 1.0f, -0.9f);
  craft().update(20);
  EXPECT_EQ(craft().pitchInput(), 1.0f);  // on the pad the camera is handed 1
  EXPECT_EQ(craft().turnInput(), 0);
}

TEST(GliderSensors, AccelerationPositionByQuadrant) {
  // The position rises once round the circle, one span per quadrant. With a span of 1 the four
  // rows give 0.6, 1.4, 2.6 and 3.4, so a tilt moving on through the quadrants does not jump back
  // at their borders.
  const struct {
    float x, y, z, position;
  } cases[] = {
      {-0.6f, 0, 0.8f, 0.6f},           // q1: -nx
      {-0.6f, 0, -0.8f, -0.6f + 2},     // q2: nx + 2 span
      {0.6f, 0, -0.8f, 0.6f + 2},       // q3
      {0.6f, 0, 0.8f, 3 + (1 - 0.6f)},  // q4: 1 here, not the span
  };
  for (const auto& c : cases) {
    // Both are output arguments; starting them at -1, which no row expects, shows a call that
    // fails to set them.
    float position = -1, span = -1;
    Craft::getAccelerationX(c.x, c.y, c.z, position, span);
    EXPECT_NEAR(span, 1, 1e-5f);
    EXPECT_NEAR(position, c.position, 1e-5f) << c.x << " " << c.z;
  }
  float position = -1, span = -1;
  Craft::getAccelerationX(0, 0, 0, position, span);  // a zero vector normalises to 0
  // A NaN is the only value that differs from itself, so this holds only if no division by the
  // zero length got through.
  EXPECT_TRUE(position == position && span == span);
}

// Camera.

TEST_F(Glider, DragWiderThanFivePercentCancelsTheTap) {
  Camera* camera = craft().camera();
  camera->setCraftScreenCoordinates(240, 160);
  // The limit itself still counts as a tap: 24 pixels are exactly 5 percent of a width of 480, and
  // one pixel more turns the touch into an orbit.
  const struct {
    int drag;
    flight::CameraState state;
  } cases[] = {{24, flight::kCameraSwingingBack}, {25, flight::kCameraOrbit}};
  for (const auto& c : cases) {
    // Sets the camera up again, because the tap of the previous case leaves it swinging back.
    craft().setLevel(0, false);
    camera->setCraftScreenCoordinates(240, 160);
    craft().onPointerPressed(240, 160);
    craft().onPointerDragged(240 - c.drag, 160);
    craft().onPointerReleased(240 - c.drag, 160);
    EXPECT_EQ(camera->getState(), c.state) << c.drag;
  }
}

TEST_F(Glider, TapBehindTheGliderIsReadyInTheFirstFrameThenLaunches) {
  Camera* camera = craft().camera();
  camera->setCraftScreenCoordinates(240, 160);
  // The camera must already be at rest behind the glider. The swing back then has no way to go and
  // is finished in the first update; from any other angle it would take longer.
  ASSERT_FLOAT_EQ(camera->orbitYaw(), 0);
  ASSERT_FLOAT_EQ(camera->orbitElevation(), Camera::kRestElevation);
  flight.Tap(240, 160);
  ASSERT_EQ(camera->getState(), flight::kCameraSwingingBack);
  craft().update(20);
  EXPECT_EQ(camera->getState(), flight::kCameraReadyToLaunch);
  // Readiness and launch take two updates: the first makes the camera ready, and the next one
  // starts the launch and has the camera follow it.
  craft().update(20);
  EXPECT_EQ(craft().state(), Craft::kStateLaunching);
  EXPECT_EQ(camera->getState(), flight::kCameraFollowingLaunch);
  flight.Frames(kLaunchMs / 20 + 1);  // the launch animation plays out first
  EXPECT_EQ(craft().state(), Craft::kStateLeavingPad);
  // Neutral input has to be in place before the glider comes off the pad, so that it flies level
  // and the speed below is the launch speed alone.
  craft().setInputOverride(true, 0, 0);
  flight.Frames(80);  // 1600 ms off the pad
  EXPECT_EQ(craft().state(), Craft::kStateFlying);
  EXPECT_NEAR(craft().speed(), 0.004f, 0.0002f);
}

TEST_F(Glider, StallToggledTwiceWithinABlendReversesIt) {
  Camera* camera = craft().camera();
  // With false the close-up ends at once in the chase view, which gives the blend a known start.
  camera->setCloseUp(swvVector3D{0, 0, 50}, false, nullptr, nullptr);
  ASSERT_EQ(camera->getState(), flight::kCameraChase);
  camera->setStall(true);
  camera->update(1000, swvVector3D{0, 0, 50}, 0, 1, 0, 0, 0, 0, 0.004f);
  EXPECT_EQ(camera->transitionTime(), 1000);
  camera->setStall(false);
  EXPECT_EQ(camera->getState(), flight::kCameraStallView);
  EXPECT_EQ(camera->nextState(), flight::kCameraChase);
  // Reversing swaps the two views and mirrors the time. After 1000 ms of blending the way back
  // starts at kStallBlendMs - 1000, so it also takes 1000 ms and the picture does not jump. The
  // 1600 ms given next are more than enough to finish it.
  EXPECT_EQ(camera->transitionTime(), Camera::kStallBlendMs - 1000);
  camera->update(1600, swvVector3D{0, 0, 50}, 0, 1, 0, 0, 0, 0, 0.004f);
  EXPECT_EQ(camera->getState(), flight::kCameraChase);
  EXPECT_EQ(camera->nextState(), flight::kCameraNone);
}

TEST_F(Glider, AtHighSpeedTheCameraTrailsExactlyHalfAUnit) {
  Camera* camera = craft().camera();
  camera->setCloseUp(swvVector3D{0, 0, 50}, false, nullptr, nullptr);
  for (int i = 1; i <= 5; ++i) {
    // Moving 3 units per update is far more than the camera makes up by itself, so the lag is held
    // at its limit every time. For i = 1 the target is at y = 1.75 and the eye must be half a unit
    // from it.
    const swvVector3D at{0, 3.0f * i, 50};
    camera->update(20, at, 0, 1, 0, 0, 0, 0, 0.004f);
    const swvVector3D eye = camera->getCameraPosition();
    // Target: 1.25 behind along -y at the glider's height.
    const float dx = eye.x - at.x, dy = eye.y - (at.y - 1.25f), dz = eye.z - at.z;
    EXPECT_NEAR(sqrtf(dx * dx + dy * dy + dz * dz), Camera::kMaxLag, 1e-4f) << i;
  }
}

// The rig the world authors puts the camera behind the glider looking along its heading, a little
// down, with the horizon level in straight flight and banked with the turn: the glider shows in
// the middle of the lower half.
TEST_F(Glider, ChaseCameraLooksAlongTheHeadingWithTheHorizonLevel) {
  m3g::ITransform* transform = nullptr;
  ASSERT_EQ(CSwerve::GetInstance()->m_system->createObject(m3g::kTypeTransform,
                                                           reinterpret_cast<void**>(&transform)),
            0);
  m3g::IObject3D* camera = craft().world()->find(static_cast<int32_t>(kGliderCamera));
  ASSERT_NE(camera, nullptr);
  struct Case {
    float heading, turn;
  } cases[] = {{0, 0}, {30, 0}, {-120, 0}, {45, 0.5f}, {45, -0.5f}};
  constexpr float kRad = 3.14159265f / 180;
  for (const Case& c : cases) {
    Fly(0, -100, 100, c.heading, 0.004f, 0, c.turn);
    // 800 ms for the camera to settle; straight after the placing it would still be catching up
    // with the new heading and bank.
    flight.Frames(40);
    // At a turn of 0.5 the camera looks 10 degrees further round than the glider's heading. The
    // heading is read after the frames because turning has changed it since the placing.
    const float h = craft().heading() + 20 * c.turn;  // the camera's yaw leads the turn
    int32_t ok = 0;
    static_cast<m3g::INode*>(camera)->getTransformTo(craft().world(), transform, &ok);
    ASSERT_TRUE(ok);
    // Directions in the camera's own space, where the view runs along -z. With w = 0 the transform
    // only rotates them and leaves out the camera's position.
    float view[4] = {0, 0, -1, 0}, right[4] = {1, 0, 0, 0}, up[4] = {0, 1, 0, 0};
    for (float* v : {view, right, up}) transform->transformPoints(1, v);
    // Turns the view direction back into a heading: 0 looks along +y and -90 along +x, where (1,
    // 0) gives atan2(-1, 0) = -90.
    EXPECT_NEAR(atan2f(-view[0], view[1]) / kRad, h, 3) << c.heading << " " << c.turn;
    EXPECT_LT(view[2], -0.1f) << c.heading;  // looking a little down
    EXPECT_GT(view[2], -0.4f) << c.heading;
    // Level, or banked a quarter of the turn's 100 degrees towards it.
    EXPECT_NEAR(asinf(right[2]) / kRad, 25 * c.turn, 3) << c.heading << " " << c.turn;
    // The sine above cannot tell a camera from one that is upside down, so the up vector has to
    // point upwards as well.
    EXPECT_GT(up[2], 0.85f) << c.heading;
    m3g::IObject3D* body = craft().world()->find(static_cast<int32_t>(kBodyNode));
    ASSERT_NE(body, nullptr);
    int x = -1, y = -1;
    EXPECT_TRUE(craft().ScreenPosition(static_cast<m3g::INode*>(body), &x, &y));
    body->Release();
    // In a turn the camera's yaw leads the heading, which moves the glider sideways on the screen,
    // so the middle is expected only in straight flight.
    if (c.turn == 0) {
      EXPECT_NEAR(x, Flight::kWidth / 2, 12) << c.heading;
    }
    EXPECT_GT(y, Flight::kHeight / 2) << c.heading;
    // Screen y grows downwards, so the two limits keep the glider between the middle of the screen
    // and its lowest quarter.
    EXPECT_LT(y, Flight::kHeight * 3 / 4) << c.heading;
  }
  camera->Release();
  transform->Release();
}

}  // namespace craft_flight_test
