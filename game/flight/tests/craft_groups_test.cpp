// Collectible groups of the generated level: the nearest items through the
// pool with ties at the cut dropped, the window's edge, the one-second pull,
// the boost respawn, crystals restored in a new run, the crystal rule's
// 25th-crystal award, and counts from the scene kept in bounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "Craft.h"
#include "FernixGame.h"
#include "FlightHarness.h"
#include "FlightUtil.h"
#include "LODGroup.h"

namespace craft_groups_test {

using flightharness::Flight;
using namespace flightscenes;

// Flies a glider position past the collectible groups of a generated level and checks what they
// show, pull in, collect, save and bring back. Positions are offsets from a group's base, and time
// advances only by the milliseconds passed to update, so frame counts give exact durations.
// Results are read from the group, the craft's totals, the host's storage and its recorded events.
// The group pointers come from the current craft, so a test that replaces the craft must fetch its
// group again.
class Groups : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so the tests use both pointers
    // unchecked. The type checks also pin the order of the groups.
    ASSERT_TRUE(flight.Start());
    ASSERT_EQ(flight.craft->groupCount(0), 2);
    crystals = flight.craft->group(0, 0);
    boosts = flight.craft->group(0, 1);
    ASSERT_EQ(crystals->getType(), 2);
    ASSERT_EQ(boosts->getType(), 5);
  }
  static swvVector3D At(const float base[3], float dx, float dy, float dz) {
    return swvVector3D{base[0] + dx, base[1] + dy, base[2] + dz};
  }
  std::vector<bool> Shown(LODGroup* g) {
    std::vector<bool> out;
    for (int i = 0; i < g->itemCount(); ++i) out.push_back(g->shown(i));
    return out;
  }
  Flight flight;
  LODGroup* crystals = nullptr;
  LODGroup* boosts = nullptr;
};

TEST_F(Groups, SetUpFromTheScene) {
  int type = -1, items = -1, collected = -1;
  crystals->getCollectibleDetails(&type, &items, &collected);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(items, 5);
  EXPECT_EQ(collected, 0);
  // One slot fewer than the five items, so the group cannot show them all at once.
  EXPECT_EQ(crystals->poolSize(), 4);
  EXPECT_EQ(flight.craft->crystals(0, 0), 5);
  EXPECT_FLOAT_EQ(crystals->itemPosition(2)[0], 3);
  EXPECT_FLOAT_EQ(crystals->itemPosition(2)[1], 100);
  EXPECT_EQ(boosts->itemCount(), 2);
  EXPECT_TRUE(crystals->active());
}

TEST_F(Groups, PoolShowsTheNearestAndDropsTiesAtTheCut) {
  // Distances 1, 2, 3, 3, 3 from the group's origin; a pool of 4.
  crystals->init(At(kCrystalGroupAt, 0, 0, 0));
  // Items 0 and 1 take two slots and three items tie at distance 3 for the other two. The whole
  // tie is dropped, leaving two slots empty.
  EXPECT_EQ(Shown(crystals), (std::vector<bool>{true, true, false, false, false}));
}

TEST_F(Groups, ItemExactlyAtTheWindowDistanceIsNotShown) {
  const struct {
    float dx;
    bool shown;
  } cases[] = {{-9.0f, false}, {-8.9f, true}};
  // Item 0 lies at x 1, so -9 puts it at distance 10, the excluded limit, and -8.9 at 9.9, just
  // within.
  for (const auto& c : cases) {
    crystals->init(At(kCrystalGroupAt, c.dx, 0, 0));
    EXPECT_EQ(crystals->shown(0), c.shown) << c.dx;
  }
}

TEST_F(Groups, ItemTouchedAtTheEdgeFliesInForTheFullSecond) {
  // Just inside the radius of item 0 (at x 1): then the glider leaves.
  crystals->update(20, At(kCrystalGroupAt, 1, 0, 0.99f), true);
  const swvVector3D away = At(kCrystalGroupAt, -50, -50, 0);
  for (int i = 0; i < 49; ++i) crystals->update(20, away, true);
  EXPECT_FALSE(crystals->collected(0));
  // The touching frame adds no progress: 49 frames of 20 ms give 980 ms, or 0.98 of the way from x
  // 1 to where the glider is now. The fiftieth completes the second and collects.
  EXPECT_NEAR(crystals->itemPosition(0)[0], 1 + 0.98f * (away.x - 1), 1e-3f);
  crystals->update(20, away, true);
  EXPECT_TRUE(crystals->collected(0));
  EXPECT_EQ(flight.craft->crystalsCollected(0, 0), 1);
}

TEST_F(Groups, BoostGroupRespawnsThreeSecondsAfterACollection) {
  const swvVector3D at = At(kBoostGroupAt, 0, 0, 0);
  // One touching frame plus fifty of pull; stopping at the collection lets the timer be read
  // before it runs down.
  for (int i = 0; i < 51 && !boosts->collected(0); ++i) boosts->update(20, at, true);
  ASSERT_TRUE(boosts->collected(0));
  EXPECT_EQ(boosts->respawnTimer(), LODGroup::kRespawnMs);
  const swvVector3D away = At(kBoostGroupAt, 0, 50, 0);
  // 149 frames make 2980 ms, still short; the next reaches 3000 ms. The glider waits 50 units off
  // so that it does not touch the item again.
  for (int i = 0; i < 149; ++i) boosts->update(20, away, true);
  EXPECT_TRUE(boosts->collected(0));
  boosts->update(20, away, true);
  EXPECT_FALSE(boosts->collected(0));
  EXPECT_EQ(boosts->respawnTimer(), 0);
}

TEST_F(Groups, CollectedCrystalsComeBackInANewRun) {
  // Items 0 and 2 are a full unit away from x 2, which is not close enough, so only item 1 is
  // taken.
  for (int i = 0; i < 60 && !crystals->collected(1); ++i)
    crystals->update(20, At(kCrystalGroupAt, 2, 0, 0), true);
  ASSERT_TRUE(crystals->collected(1));
  flight.craft->saveState();
  int size = 0;
  const char* flags =
      flight.host.storage->getString(FlightUtil::getHashKey("level1_crystal1"), &size);
  ASSERT_NE(flags, nullptr);
  ASSERT_EQ(size, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(flags[i], i == 1 ? 1 : 0) << i;
  // The same host keeps its storage, so the new craft can restore only what saveState wrote.
  flight.craft.reset(new Craft(CSwerve::GetInstance()->m_system, &flight.host));
  LODGroup* again = flight.craft->group(0, 0);
  EXPECT_TRUE(again->collected(1));
  EXPECT_FALSE(again->collected(0));
  EXPECT_EQ(flight.craft->crystalsCollected(0, 0), 1);
}

TEST_F(Groups, TwentyFifthCrystalFirstOfItsColourAwardsInsteadOfTheHint) {
  for (int i = 0; i < 24; ++i)
    flight.craft->handleEvent(flight::kGliderPinkCrystal, 0, 0, 0, 0);  // pink
  // Drops what the pink crystals posted, so a hint found below can only come from the blue one.
  flight.host.events.clear();
  flight.craft->handleEvent(flight::kGliderBlueCrystal, 0, 0, 0,
                            0);  // the first blue is the 25th crystal
  const auto& events = flight.host.events;
  const auto hint = std::make_pair(+flight::kEventInfo, 0x21ff02d9);
  EXPECT_EQ(std::find(events.begin(), events.end(), hint), events.end());
  // The hint counts as shown although the award took its place.
  EXPECT_TRUE(flight.host.storage->getBoolean(FlightUtil::getHashKey("hint_crystal1")));
  // The first gold, the 26th, shows its hint.
  flight.host.events.clear();
  flight.craft->handleEvent(flight::kGliderGoldCrystal, 0, 0, 0, 0);
  EXPECT_NE(std::find(events.begin(), events.end(), hint), events.end());
}

TEST(GroupCounts, PoolCountsFromTheSceneAreBounded) {
  const struct {
    const char* pool;
    // Counts out of range give no pool at all; they are not clamped to the nearest valid size.
    int expected;
  } cases[] = {{"4", 4}, {"-3", 0}, {"100000", 0}, {"-2147483648", 0}};
  for (const auto& c : cases) {
    packwriter::Pack pack = GamePack();
    // Pack entries are matched by the low 15 bits of the scene's id.
    for (packwriter::Entry& e : pack.entries)
      if (e.index == (kLevel0Scene & 0x7FFF)) e.data = Level0Scene(true, c.pool);
    Flight flight;
    ASSERT_TRUE(flight.Start(pack));
    LODGroup* g = flight.craft->group(0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->poolSize(), c.expected) << c.pool;
    // Without a pool the items show within the window, nothing is typed or saved.
    g->init(swvVector3D{0, 100, 10});
    EXPECT_TRUE(g->shown(0)) << c.pool;
    EXPECT_EQ(g->getType(), c.expected > 0 ? 2 : 0) << c.pool;
  }
}

}  // namespace craft_groups_test
