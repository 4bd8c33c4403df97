// Flocks on the generated level: areas and members, pick-up and carrying,
// delivery, the judged result, the completion achievement and the bounds
// on member counts and zero ranges.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "CSwerve.h"
#include "DataStorage.h"
#include "FernixGame.h"
#include "FlightUtil.h"
#include "Flock.h"
#include "FlightScenes.h"
#include "ShellApp.h"
#include "m3g/kit.h"

namespace flock_test {

using namespace flightscenes;

// Stands in for the glider's side of a challenge: it records the events, sounds and results a
// flock sends, in order, and answers with values a test sets beforehand.
class Host : public ChallengeHost {
 public:
  int craftEvent(int id, int a, int b, int c) override {
    events.push_back({id, a, b, c});
    // Just the achievement event is answered with the award. A value other than 0 tells the flock
    // that the achievement is newly earned, which holds its result back.
    return id == flight::kGliderAchievement ? award : 0;
  }
  flight::GliderState craftFlightState() override { return state; }
  void playSound(int slot) override { sounds.push_back(slot); }
  DataStorage* settings() override { return store; }
  UI* ui() override { return nullptr; }
  // The text is left out of the record; tests compare header, image and sound, in that order.
  void showResult(int header, const wchar_t*, int image, int sound) override {
    results.push_back({header, image, sound});
  }
  void closePopup() override { ++closed; }
  // A result is shown in this state, but not in kStateOnPad.
  flight::GliderState state = Craft::kStateSteamEntry;
  int award = 0, closed = 0;
  // Not owned here: the fixture creates the store in SetUp and deletes it in TearDown.
  DataStorage* store = nullptr;
  std::vector<std::vector<int>> events, results;
  std::vector<int> sounds;
};

class Flocks : public ::testing::Test {
 protected:
  void SetUp() override {
    packwriter::Pack pack = GamePack();
    // The second area asks for more members than a flock takes.
    for (packwriter::Entry& e : pack.entries)
      if (e.index == (kLevel0Scene & 0x7FFF)) e.data = Level0Scene(true, "4", "1000");
    ASSERT_EQ(shell.Start(pack), 0);
    m3g::IObject3D* root = CSwerve::GetInstance()->LoadM3GResource(kLevel0Scene);
    ASSERT_NE(root, nullptr);
    void* w = nullptr;
    // QueryInterface adds a reference for the world, so the root's own can be released straight
    // after.
    ASSERT_EQ(root->QueryInterface(m3g::kTypeWorld, &w), 0);
    world = static_cast<m3g::IWorld*>(w);
    root->Release();
    flockNode = Node(kFlockNode);
    decoration = Node(kFlockDecoration);
    carry = Node(kCarryNode);
    // Made after the shell has started, and deleted in TearDown, when the flocks local to the test
    // are already gone.
    host.store = new DataStorage("settings.dat");
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT stopped SetUp half way, so the nodes and the world may
    // still be null.
    for (m3g::INode* n : {flockNode, decoration, carry})
      if (n != nullptr) n->Release();
    if (world != nullptr) world->Release();
    delete host.store;
  }
  // Returns null if the id is not in the world. Otherwise the caller owns the reference, since the
  // one from find is released here.
  m3g::INode* Node(uint32_t id) {
    m3g::IObject3D* o = world->find(static_cast<int32_t>(id));
    void* n = nullptr;
    if (o != nullptr) {
      o->QueryInterface(m3g::kTypeNode, &n);
      o->Release();
    }
    return static_cast<m3g::INode*>(n);
  }
  // The glider (and its carry point) at a world position.
  swvVector3D At(float x, float y, float z) {
    // update receives both the position and the carry node, so the two are moved together;
    // otherwise pick-up and carrying would work from different places.
    carry->setTranslation(x, y, z);
    return swvVector3D{x, y, z};
  }
  // Asks for the position at the time of the call, because members walk about between updates.
  swvVector3D AtMember(const Flock& f, int i) {
    float p[3];
    f.memberWorldPosition(i, p);
    return At(p[0], p[1], p[2]);
  }

  shelltest::ShellApp shell{64, 64};
  m3g::IWorld* world = nullptr;
  m3g::INode *flockNode = nullptr, *decoration = nullptr, *carry = nullptr;
  Host host;
};

TEST_F(Flocks, AreasAndMembersFromTheLevelWithCountsBoundedAndZeroRanges) {
  Flock f(&host, world, 0, flockNode, decoration);
  ASSERT_EQ(f.areaCount(), 2);
  // Area centres are in world coordinates: the flock node's place plus the area's offset, +10 in x
  // for the first and -10 for the second.
  EXPECT_FLOAT_EQ(f.area(0).centre[0], kFlockAt[0] + 10);
  EXPECT_FLOAT_EQ(f.area(0).radius, 3);
  EXPECT_FLOAT_EQ(f.area(0).height, 1);
  EXPECT_FLOAT_EQ(f.area(1).radius, 0);
  EXPECT_FLOAT_EQ(f.dropArea().radius, 1);
  // The bound applies to the total. The first area keeps its 2 members and the second gets the
  // places that are left.
  EXPECT_EQ(f.memberCount(), Flock::kMaxMembers);  // 2 + 1000 asked for
  EXPECT_EQ(f.weight(), 2);
  EXPECT_EQ(flockNode->isRenderingEnabled(), 0);
  EXPECT_EQ(decoration->isRenderingEnabled(), 0);
  for (int i = 0; i < f.memberCount(); ++i) {
    const Flock::Member& m = f.member(i);
    ASSERT_NE(m.model, nullptr);
    ASSERT_NE(m.marker, nullptr);
    EXPECT_EQ(m.area, i < 2 ? 0 : 1);
    float p[3];
    f.memberWorldPosition(i, p);
    const Flock::Area& a = f.area(m.area);
    // The small allowance covers float rounding at the edge of the area.
    EXPECT_LE(hypotf(p[0] - a.centre[0], p[1] - a.centre[1]), a.radius + 1e-4f);
    if (m.area == 1) {
      // No range: the centre itself, a walk of no time and no velocity.
      EXPECT_EQ(std::vector<float>(p, p + 3),
                (std::vector<float>{kFlockAt[0] - 10, kFlockAt[1], kFlockAt[2]}));
      EXPECT_EQ(m.walkMs, 0);
      EXPECT_EQ(std::vector<float>(m.velocity, m.velocity + 3), (std::vector<float>{0, 0, 0}));
    }
  }
  // The flock node stays hidden after construction until the first update shows it.
  f.update(100, At(0, 0, 0), carry, 0, 0, true);
  EXPECT_EQ(flockNode->isRenderingEnabled(), 1);
  f.disable();
  EXPECT_EQ(flockNode->isRenderingEnabled(), 0);
}

TEST_F(Flocks, OneMemberIsCarriedPulledInForTheFullSecondAndDelivered) {
  Flock f(&host, world, 0, flockNode, decoration);
  // With such a reach, the choice below has to come from distance: the glider stands on member 1,
  // so that one is taken.
  f.setAttractDistanceMultipler(100);  // every member in reach
  // Not running: nothing is picked up.
  f.update(16, AtMember(f, 1), carry, 0, 0, true);
  EXPECT_EQ(f.carried(), -1);
  f.startAttraction();
  EXPECT_EQ(decoration->isRenderingEnabled(), 1);
  EXPECT_EQ(f.member(0).marker->isRenderingEnabled(), 1);
  f.update(16, AtMember(f, 1), carry, 0, 0, false);  // not flying
  EXPECT_EQ(f.carried(), -1);
  f.update(16, AtMember(f, 1), carry, 0, 0, true);
  ASSERT_EQ(f.carried(), 1);  // the nearest
  EXPECT_EQ(f.member(1).state, Flock::kPickingUp);
  EXPECT_EQ(f.member(1).marker->isRenderingEnabled(), 0);
  EXPECT_EQ(host.sounds, (std::vector<int>{7}));

  // The glider flies away: the member keeps coming for the whole second.
  f.update(500, At(300, 300, 50), carry, 0, 0, true);
  EXPECT_EQ(f.member(1).state, Flock::kPickingUp);
  // 16 ms began the pick-up and do not count towards it. 500 and 499 leave it one millisecond
  // short of 1000, and the next update of 1 completes it.
  f.update(499, At(300, 300, 50), carry, 0, 0, true);
  EXPECT_EQ(f.member(1).state, Flock::kPickingUp);
  for (int i = 0; i < f.memberCount(); ++i)
    if (i != 1) {
      EXPECT_EQ(f.member(i).state, Flock::kFree) << i;
    }
  f.update(1, At(300, 300, 50), carry, 0, 0, true);
  EXPECT_EQ(f.member(1).state, Flock::kCarried);
  float t[3];
  f.member(1).model->getTranslation(t);
  // The model hangs below the flock node, so its translation is the carry point's world position
  // less the node's.
  EXPECT_EQ(std::vector<float>(t, t + 3),
            (std::vector<float>{300 - kFlockAt[0], 300 - kFlockAt[1], 50 - kFlockAt[2]}));
  EXPECT_EQ(f.getCarryWeight(), 2);
  bool has = false;
  swvVector3D target = {};
  f.getTargetData(&has, &target);
  EXPECT_TRUE(has);
  // While a member is carried, the target is the drop point.
  EXPECT_FLOAT_EQ(target.y, kDropAt[1]);

  // Others in reach stay free while one is carried.
  f.setAttractDistanceMultipler(1);
  f.update(16, AtMember(f, 0), carry, 0, 0, true);
  EXPECT_EQ(f.member(0).state, Flock::kFree);
  EXPECT_EQ(f.carried(), 1);

  // Over the drop point: delivered after 750 ms, then the counter.
  f.update(16, At(kDropAt[0], kDropAt[1], kDropAt[2]), carry, 0, 0, true);
  EXPECT_EQ(f.member(1).state, Flock::kDelivering);
  // The weight is gone as soon as delivery begins, although the member counts as delivered 750 ms
  // later.
  EXPECT_EQ(f.getCarryWeight(), 0);
  f.update(749, At(kDropAt[0], kDropAt[1], kDropAt[2]), carry, 0, 0, true);
  EXPECT_EQ(f.member(1).state, Flock::kDelivering);
  f.update(1, At(kDropAt[0], kDropAt[1], kDropAt[2]), carry, 0, 0, true);
  EXPECT_EQ(f.member(1).state, Flock::kDelivered);
  EXPECT_EQ(f.carried(), -1);
  ASSERT_FALSE(host.events.empty());
  EXPECT_EQ(host.events.back(),
            (std::vector<int>{flight::kGliderShowCounter, 0x424, 1, Flock::kMaxMembers}));

  // Landing drops a carried member back into its area.
  f.update(16, AtMember(f, 0), carry, 0, 0, true);
  ASSERT_EQ(f.carried(), 0);
  f.resetCarriedMember();
  EXPECT_EQ(f.carried(), -1);
  EXPECT_EQ(f.member(0).state, Flock::kFree);
  EXPECT_EQ(host.events.back()[0], flight::kGliderFlockDropped);
}

TEST_F(Flocks, ResultsAgainstTheLimitAndTheBestTime) {
  // A best of 0 means none yet. Times are cut to tenths of a second before they are compared and
  // stored: 150099 becomes 150000, which equals the best and still earns sound 21. A time that
  // misses the limit is stored when there is no best, but without the sound.
  const struct {
    int level, best, elapsed, sound, stored;
  } cases[] = {
      {0, 0, 250050, -1, 250000},       // no best, slower than the limit: stored
      {0, 0, 100000, 21, 100000},       // no best, within
      {0, 300000, 200000, 21, 200000},  // best above the limit, now within
      {0, 100000, 150000, -1, 100000},  // slower than the best: kept
      {0, 150000, 150099, 21, 150000},  // equal to the best (rounded): a new best, stored
      {5, 0, 10, -1, 0},                // no limit: slower, stored
      {5, 1000, 500, 21, 500},
  };
  for (const auto& c : cases) {
    char name[32];
    // Levels count from 0 in the code and from 1 in the key, so level 0 is kept under
    // level1_flock_time.
    snprintf(name, sizeof name, "level%d_flock_time", c.level + 1);
    const int key = FlightUtil::getHashKey(name);
    // Most cases share one key, so the best is set afresh each time, and before the flock exists,
    // whenever it may read it.
    host.store->addInt(key, c.best);
    host.results.clear();
    Flock f(&host, world, c.level, flockNode, decoration);
    f.startAttraction();
    // Time runs on while the glider is not flying; one update supplies the whole elapsed time.
    f.update(c.elapsed, At(0, 0, 0), carry, 0, 0, false);
    ASSERT_EQ(f.elapsed(), c.elapsed);
    f.processResult();
    ASSERT_EQ(host.results.size(), 1u) << c.level << " " << c.best;
    EXPECT_EQ(host.results[0][0], 0x21ff0290);
    EXPECT_EQ(host.results[0][1], c.level == 0 ? 1150 : 1234);
    EXPECT_EQ(host.results[0][2], c.sound) << c.best << " " << c.elapsed;
    EXPECT_EQ(host.store->getInt(key), c.stored) << c.best << " " << c.elapsed;
  }
  // Not while on the ground.
  host.state = Craft::kStateOnPad;
  host.results.clear();
  Flock f(&host, world, 0, flockNode, decoration);
  f.processResult();
  EXPECT_TRUE(host.results.empty());
}

TEST_F(Flocks, ResultFollowsOneFrameAfterANewlyEarnedAchievement) {
  Flock f(&host, world, 0, flockNode, decoration);
  host.award = 25;
  f.processResult();
  EXPECT_TRUE(f.resultPending());
  EXPECT_TRUE(host.results.empty());
  EXPECT_EQ(host.events.back()[0], flight::kGliderAchievement);
  EXPECT_EQ(host.events.back()[1], FlightUtil::getHashKey("ACH_FLOCK"));
  // Set back to 0 so that the achievement no longer counts as new and the waiting result can
  // appear in the next update, once.
  host.award = 0;
  f.update(16, At(0, 0, 0), carry, 0, 0, true);
  EXPECT_FALSE(f.resultPending());
  EXPECT_EQ(host.results.size(), 1u);
}

}  // namespace flock_test
