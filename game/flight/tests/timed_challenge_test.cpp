// Timed challenges over a recorded group: the clock and its slow motion, the
// warning, the last second, judging and storing, levels without a limit and
// the slow-motion items and their markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CSwerve.h"
#include "DataStorage.h"
#include "FernixGame.h"
#include "FlightScenes.h"
#include "ShellApp.h"
#include "TimedChallenge.h"
#include "m3g/kit.h"

namespace timed_challenge_test {

using namespace flightscenes;

// Records the calls a challenge makes so that the tests can compare them afterwards. The state
// starts as one that IsFlying accepts, because processResult reports nothing otherwise, and ui()
// stays null, so no result text is ever built.
class ChallengeTestHost : public ChallengeHost {
 public:
  int craftEvent(int id, int a, int b, int c) override {
    events.push_back({id, a, b, c});
    return 0;
  }
  flight::GliderState craftFlightState() override { return state; }
  void playSound(int slot) override { sounds.push_back(slot); }
  DataStorage* settings() override { return store; }
  UI* ui() override { return nullptr; }
  // The text pointer is dropped because it is null here; the title, the image and the sound are
  // what the tests compare.
  void showResult(int header, const wchar_t*, int image, int sound) override {
    results.push_back({header, image, sound});
  }
  void closePopup() override { ++closed; }
  flight::GliderState state = Craft::kStateSteamEntry;
  int closed = 0;
  DataStorage* store = nullptr;
  std::vector<std::vector<int>> events, results;
  std::vector<int> sounds;
};

// A group whose answers the tests set by hand. Its models are real scene nodes, so the scales and
// translations the challenge writes can be read back.
class Group : public ChallengeGroup {
 public:
  explicit Group(int items) {
    for (int i = 0; i < items; ++i) {
      void* n = nullptr;
      // The reference that createObject hands out is kept in models and given back in the
      // destructor. The cast goes through IGroup first because that is the type the object was
      // created as.
      CSwerve::GetInstance()->m_system->createObject(m3g::kTypeGroup, &n);
      models.push_back(static_cast<m3g::INode*>(static_cast<m3g::IGroup*>(n)));
    }
    shown.assign(items, true);
    collected.assign(items, false);
  }
  ~Group() override {
    for (m3g::INode* m : models) m->Release();
  }
  void init(swvVector3D) override { active = true; }
  // Keeps the flying flag as received, since a false there is how the challenge tells a group to
  // collect nothing.
  void update(int ms, swvVector3D, bool flying) override { updates.push_back({ms, flying}); }
  void disable() override { active = false; }
  // Counts calls and leaves score alone, so a test can still see what was judged.
  void reset() override { ++resets; }
  bool isActive() const override { return active; }
  void setActive(bool a) override { active = a; }
  int itemCount() const override { return static_cast<int>(models.size()); }
  int collectedCount() const override { return score; }
  m3g::INode* itemModel(int i) override { return models[i]; }
  bool itemShown(int i) const override { return shown[i]; }
  bool itemCollected(int i) const override { return collected[i]; }
  int itemAnimationTime(int) const override { return 0; }
  void setTimeScale(float s) override { scale = s; }
  void setSubgroupAnimationTime(int) override {}
  // Returns a model the pack holds, so that the constructor has something to load and duplicate as
  // markers.
  uint32_t setupType(const char* type) override {
    typeName = type;
    return kVillagerModel;
  }
  std::vector<m3g::INode*> models;
  std::vector<bool> shown, collected;
  std::vector<std::pair<int, bool>> updates;
  bool active = false;
  int resets = 0, score = 0;
  float scale = 1;
  std::string typeName;
};

class Challenges : public ::testing::Test {
 protected:
  // find and QueryInterface each hand over a reference, so o is released once the node is held;
  // the node and the root are kept until TearDown.
  void SetUp() override {
    ASSERT_EQ(shell.Start(GamePack()), 0);
    m3g::IObject3D* root = CSwerve::GetInstance()->LoadM3GResource(kLevel0Scene);
    ASSERT_NE(root, nullptr);
    m3g::IObject3D* o = root->find(static_cast<int32_t>(kChallengeNode));
    void* n = nullptr;
    ASSERT_NE(o, nullptr);
    o->QueryInterface(m3g::kTypeNode, &n);
    o->Release();
    node = static_cast<m3g::INode*>(n);
    worldRoot = root;
    host.store = new DataStorage("settings.dat");
  }
  // Runs even when an assertion in SetUp stopped early, hence the null checks.
  void TearDown() override {
    if (node != nullptr) node->Release();
    if (worldRoot != nullptr) worldRoot->Release();
    delete host.store;
  }
  int Count(int sound) const {
    int n = 0;
    for (int s : host.sounds) n += s == sound;
    return n;
  }

  shelltest::ShellApp shell{64, 64};
  m3g::IObject3D* worldRoot = nullptr;
  m3g::INode* node = nullptr;
  ChallengeTestHost host;
  const swvVector3D here{0, 0, 0};
};

TEST_F(Challenges, SlowMotionItemsAreDistinctAndCappedAtTheItemCount) {
  // The level's group asks for two: as many as a group of two has, more than one of one has.
  Group one(1);
  // The scene's parameter asks for two slow items, and the clamp to the item count brings it down
  // to one.
  EXPECT_EQ(TimedChallenge(&host, &one, 0, node).slowMotionCount(), 1);
  Group two(2);
  TimedChallenge c(&host, &two, 0, node);
  ASSERT_EQ(c.slowMotionCount(), 2);
  EXPECT_EQ(two.typeName, "SLOW_MOTION");
  std::vector<int> items;
  // The picks come in random order, so they are sorted before the comparison.
  for (int i = 0; i < 2; ++i) items.push_back(c.slowMotionItem(i));
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<int>{0, 1}));
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(c.marker(i), nullptr);
    EXPECT_EQ(c.marker(i)->isRenderingEnabled(), 0);
  }
  Group none(0);
  TimedChallenge empty(&host, &none, 0, node);
  EXPECT_EQ(empty.slowMotionCount(), 0);
  // The limit is set before the constructor's early return for a count of zero, so a group without
  // items still has its clock.
  EXPECT_EQ(empty.limit(), 60000);
}

// Walks one challenge through its whole clock: 56400 leaves 3600, the next 100 cross the warning
// mark, and 3000 more leave 500. Quarter speed then turns those 500 into 2000 ms of play.
TEST_F(Challenges, SlowMotionStretchesTheLastHalfSecondAndTheWarningPlaysOnce) {
  Group g(4);
  TimedChallenge c(&host, &g, 0, node);
  c.init(here);
  EXPECT_FLOAT_EQ(c.getTimeRatio(), 0);
  c.update(56400, here, true);
  EXPECT_EQ(Count(23), 0);
  c.update(100, here, true);  // 3500 left
  EXPECT_EQ(Count(23), 1);
  c.update(3000, here, true);
  EXPECT_EQ(c.elapsed(), 59500);
  c.justCollected(c.slowMotionItem(0));
  EXPECT_FLOAT_EQ(c.timeScale(), 0.25f);
  EXPECT_FLOAT_EQ(g.scale, 0.25f);
  // The third value is 10000 / 10000, the length of the slow motion divided as integers.
  EXPECT_EQ(host.events.back(),
            (std::vector<int>{flight::kGliderPlayAnimation, 0x24cb2fba, 1, 43}));
  EXPECT_EQ(Count(7), 1);
  g.score = 3;
  // Each 100 ms step moves the clock by 100 * 0.25 = 25, so 19 steps add 475 and 25 ms are left.
  for (int i = 0; i < 19; ++i) c.update(100, here, true);  // 1900 ms of play
  EXPECT_EQ(c.elapsed(), 59500 + 19 * 25);
  EXPECT_TRUE(host.results.empty());
  // The last second collects nothing and shrinks the shown items.
  EXPECT_FALSE(g.updates.back().second);
  float s[3];
  g.models[0]->getScale(s);
  // 25 ms left of the last 1000 give a scale of 0.025.
  EXPECT_NEAR(s[0], 0.025f, 1e-6f);
  c.update(100, here, true);  // 2000 ms of play: the clock has run out
  EXPECT_EQ(Count(23), 1);
  ASSERT_EQ(host.results.size(), 1u);
  EXPECT_EQ(host.results[0], (std::vector<int>{0x21ff0355, 582, -1}));
  EXPECT_EQ(host.store->getInt(c.bestScoreKey()), 3);
  EXPECT_EQ(c.elapsed(), 0);
  EXPECT_EQ(g.resets, 1);
  EXPECT_FALSE(g.isActive());
  // The reset has made the group inactive, and an inactive group has the ratio -1.
  EXPECT_FLOAT_EQ(c.getTimeRatio(), -1);
}

TEST_F(Challenges, ScoresAgainstTheBest) {
  const struct {
    int best, score, sound, stored, closed;
  } cases[] = {
      {0, 0, -1, 0, 0},  // shown, never stored
      {0, 4, -1, 4, 0},  // first score
      {5, 4, -1, 5, 1},  // below the best: popups closed, kept
      {5, 5, 21, 5, 0},  // equal: a new best
      {5, 7, 21, 7, 0}, {5, 0, -1, 5, 0},
  };
  for (const auto& k : cases) {
    Group g(2);
    TimedChallenge c(&host, &g, 2, node);
    // The cases share one store and one key, so the best of the previous case has to go first. A
    // best of 0 is left unset.
    host.store->clearInt(c.bestScoreKey());
    if (k.best != 0) host.store->addInt(c.bestScoreKey(), k.best);
    host.results.clear();
    host.closed = 0;
    g.score = k.score;
    // Judging is called directly: it needs a host, a group and a flying state, but neither a
    // running clock nor an active group.
    c.processResult();
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0], (std::vector<int>{0x21ff0452, 620, k.sound}))
        << k.best << " " << k.score;
    EXPECT_EQ(host.store->getInt(c.bestScoreKey()), k.stored) << k.best << " " << k.score;
    EXPECT_EQ(host.closed, k.closed);
  }
}

// With a limit of -1 the clock at 0 is never below it, so update takes the branch that passes
// false for flying and leaves the clock alone.
TEST_F(Challenges, AboveLevelFiveNothingIsCollectedOrJudged) {
  Group g(2);
  TimedChallenge c(&host, &g, 6, node);
  EXPECT_EQ(c.limit(), -1);
  c.init(here);
  for (int i = 0; i < 100; ++i) c.update(1000, here, true);
  for (const auto& u : g.updates) EXPECT_FALSE(u.second);
  EXPECT_TRUE(host.results.empty());
  EXPECT_EQ(c.elapsed(), 0);
}

TEST_F(Challenges, MarkersFollowUncollectedShownItems) {
  Group g(3);
  TimedChallenge c(&host, &g, 1, node);
  c.init(here);
  // The pick depends on the generator, so the test asks which item marker 0 follows instead of
  // assuming an index.
  const int item = c.slowMotionItem(0);
  g.models[item]->setTranslation(1, 2, 3);
  c.update(16, here, true);
  float t[3];
  c.marker(0)->getTranslation(t);
  EXPECT_EQ(std::vector<float>(t, t + 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(c.marker(0)->isRenderingEnabled(), 1);
  // A collected item hides its marker at the next update, not at once.
  g.collected[item] = true;
  c.update(16, here, true);
  EXPECT_EQ(c.marker(0)->isRenderingEnabled(), 0);
  c.reset();
  for (int i = 0; i < c.slowMotionCount(); ++i) EXPECT_EQ(c.marker(i)->isRenderingEnabled(), 0);
}

}  // namespace timed_challenge_test
