// Scene animation players on the generated scenes: discovery, playing once
// and looping, moving to a position, end notification, several roots, and
// the animated nodes' translations read back from the kit.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "Animator.h"
#include "CSwerve.h"
#include "FernixGame.h"
#include "FlightScenes.h"
#include "FlightUtil.h"
#include "ShellApp.h"

namespace animator_test {

using namespace flightscenes;

// Plays the generated animation scene through an Animator and checks what comes out. SetUp loads
// the scene, hands it to the animator and looks up the indices `two` and `loop` from hashed names.
// The tests then start an animation, advance it with update in milliseconds, and compare position,
// status and the node translations read back from the scene. The scene must be loaded before init,
// and init must run before a lookup. Googletest builds a new fixture for each test, so no playback
// state carries over.
class Animations : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(shell.Start(GamePack()), 0);
    scene = CSwerve::GetInstance()->LoadM3GResource(kAnimationScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(animator.init(scene), 2);
    two = animator.findAnimation(FlightUtil::getHashKey("Anim_Two"));
    loop = animator.findAnimation(FlightUtil::getHashKey("Anim_Loop"));
    ASSERT_GE(two, 0);
    ASSERT_GE(loop, 0);
  }
  void TearDown() override {
    animator.clearAnimations();
    // TearDown also runs after a failed assertion in SetUp, when the scene may still be null. The
    // animator is cleared first, while the scene is still referenced.
    if (scene != nullptr) scene->Release();
  }
  // The node's translation as the kit holds it, to a thousandth.
  std::vector<float> Translation(uint32_t id) {
    m3g::IObject3D* object = scene->find(static_cast<int32_t>(id));
    // A node that is not found yields {-1, -1, -1}, which matches no expected translation, so it
    // fails the test instead of passing as the origin.
    float t[3] = {-1, -1, -1};
    if (object != nullptr) {
      // These casts are unchecked: id has to name a group node.
      static_cast<m3g::INode*>(static_cast<m3g::IGroup*>(object))->getTranslation(t);
      object->Release();
    }
    for (float& v : t) v = roundf(v * 1000) / 1000;
    return {t[0], t[1], t[2]};
  }

  // Declared first and so destroyed last, after the animator.
  shelltest::ShellApp shell{64, 64};
  m3g::IObject3D* scene = nullptr;
  Animator animator;
  int two = -1, loop = -1;
};

TEST_F(Animations, ControllerOfTwoTracksAppearsOnceWithTheLongerDuration) {
  EXPECT_EQ(animator.getCount(), 2);
  EXPECT_EQ(animator.getDuration(two), 3000);
  EXPECT_EQ(animator.getDuration(loop), 1000);
  EXPECT_EQ(animator.getStatus(two), Animator::kStopped);  // parked by init
  EXPECT_EQ(animator.getStatus(77), 0);
  EXPECT_EQ(animator.getStatus(-1), 0);
  EXPECT_EQ(animator.findAnimation(12345), -1);
}

TEST_F(Animations, PlayingOnceForwardsAndBackwards) {
  animator.play(two, false, 0);
  animator.update(1000);
  EXPECT_EQ(animator.getPosition(two), 1000);
  EXPECT_EQ(Translation(kTwoTrackNodeA), (std::vector<float>{10, 0, 0}));
  EXPECT_EQ(Translation(kTwoTrackNodeB), (std::vector<float>{0, 10, 0}));
  // 1000 + 5000 runs past the 3000 ms duration, so the position is held at the last frame, 2999,
  // and playback stops.
  animator.update(5000);
  EXPECT_EQ(animator.getPosition(two), 2999);
  EXPECT_EQ(animator.getStatus(two), Animator::kStopped);

  animator.setSpeed(two, -1.0f);
  // With a negative speed, start 0 means the far end: playback begins at 2999 and counts down.
  animator.play(two, false, 0);
  EXPECT_EQ(animator.getPosition(two), 2999);
  EXPECT_EQ(animator.getStatus(two), Animator::kPlayingOnce);
  animator.update(1499);
  EXPECT_EQ(animator.getPosition(two), 1500);
  EXPECT_EQ(Translation(kTwoTrackNodeB), (std::vector<float>{0, 15, 0}));
  // Landing exactly on 0 does not end the animation; it takes the next update, which would go
  // below 0, to stop it.
  animator.update(1500);
  EXPECT_EQ(animator.getPosition(two), 0);
  EXPECT_EQ(animator.getStatus(two), Animator::kPlayingOnce);
  animator.update(16);
  EXPECT_EQ(animator.getPosition(two), 0);
  EXPECT_EQ(animator.getStatus(two), Animator::kStopped);
  EXPECT_EQ(Translation(kTwoTrackNodeA), (std::vector<float>{0, 0, 0}));
}

TEST_F(Animations, LoopsWrapByRemainder) {
  animator.play(loop, true, 900);
  EXPECT_EQ(animator.getPosition(loop), 900);
  // 900 + 250 = 1150, which wraps to 150 in the 1000 ms loop; the node moves 10 units a second,
  // hence x = 15.
  animator.update(250);
  EXPECT_EQ(animator.getPosition(loop), 150);
  EXPECT_EQ(Translation(kLoopNode), (std::vector<float>{15, 0, 0}));
  animator.update(1000 * 1000 + 100);  // a long step wraps at once
  EXPECT_EQ(animator.getPosition(loop), 250);
  EXPECT_EQ(animator.getStatus(loop), Animator::kLooping);
  animator.stop(loop, false);  // runs on to its end once
  // 250 + 900 = 1150 would wrap to 150 if it were still looping; now it is held at 999.
  animator.update(900);
  EXPECT_EQ(animator.getPosition(loop), 999);
  EXPECT_EQ(animator.getStatus(loop), Animator::kStopped);
}

TEST_F(Animations, PlayToPositionTakesTheShorterWay) {
  struct Case {
    int from, target, ms;
    bool wrap;
    int expected;
  } cases[] = {
      {100, 900, 150, true, 950},   // backwards through 0
      {100, 900, 300, true, 900},   // arrives and stops there
      {900, 100, 150, true, 50},    // forwards through the end
      {100, 900, 150, false, 250},  // no wrap: straight towards it
      {500, 450, 150, false, 450},
  };
  for (const Case& c : cases) {
    animator.setPosition(loop, c.from);
    // The call itself advances by c.ms, without an update. From 100 to 900 is 800 forwards but 200
    // backwards, so 150 ms gives -50, wrapped to 950. The status stays kMovingToTarget even in the
    // cases that have arrived.
    animator.playToPosition(loop, c.target, c.ms, c.wrap);
    EXPECT_EQ(animator.getPosition(loop), c.expected) << c.from << " -> " << c.target;
    EXPECT_EQ(animator.getStatus(loop), Animator::kMovingToTarget);
  }
  // Adds no time: the last case left the loop at 450, which is x = 45.
  animator.update(0);
  EXPECT_EQ(Translation(kLoopNode), (std::vector<float>{45, 0, 0}));
  animator.goToLastFrame(two);
  EXPECT_EQ(animator.getPosition(two), 2999);
  // The ratio is capped at 1 and gives the full duration, 3000, one past the last frame that
  // goToLastFrame picks.
  animator.setPositionRatio(two, 2.0f);
  EXPECT_EQ(animator.getPosition(two), 3000);
  animator.goToFirstFrame(two);
  EXPECT_EQ(Translation(kTwoTrackNodeB), (std::vector<float>{0, 0, 0}));
}

TEST_F(Animations, EndOfAnAnimationIsReportedOnceAndChains) {
  animator.listenForEndAnim(two);
  animator.play(two, false, 0);
  animator.update(2000);
  EXPECT_EQ(animator.isEndAnim(), 0);
  animator.update(2000);
  EXPECT_EQ(animator.isEndAnim(), 1);
  // Reading the end clears it, so a second call returns 0.
  EXPECT_EQ(animator.isEndAnim(), 0);
  animator.playAtEnd(FlightUtil::getHashKey("Anim_Two"), FlightUtil::getHashKey("Anim_Loop"), true);
  animator.play(two, false, 0);
  animator.update(3500);
  EXPECT_NE(animator.getStatus(loop), Animator::kLooping);
  animator.update(10);  // the update after the end starts the next one
  EXPECT_EQ(animator.getStatus(loop), Animator::kLooping);
}

TEST_F(Animations, SeveralRootsShareControllerIds) {
  m3g::IObject3D* parts = CSwerve::GetInstance()->LoadM3GResource(kPartsScene);
  ASSERT_NE(parts, nullptr);
  {
    // The inner scope destroys the multi-root animator before `parts` is released.
    MultiRootAnimator multi(2);
    EXPECT_EQ(multi.init(scene, 0), 2);
    EXPECT_EQ(multi.init(parts, 1), 2);
    multi.findIndices();
    // Two animations in each root make four, but Anim_Two is in both and counts once.
    EXPECT_EQ(multi.getIdCount(), 3);
    const int shared = multi.findAnimation(FlightUtil::getHashKey("Anim_Two"));
    const int other = multi.findAnimation(FlightUtil::getHashKey("Anim_Other"));
    ASSERT_GE(shared, 0);
    ASSERT_GE(other, 0);
    EXPECT_EQ(multi.getDuration(shared), 3000);  // from the first active root
    multi.play(shared, true, 0);
    EXPECT_EQ(multi.getStatus(shared), Animator::kLooping);
    multi.update(100);
    EXPECT_EQ(multi.getPosition(shared), 100);
    multi.setActive(0, false);
    // With root 0 inactive the shared id is answered by root 1, whose Anim_Two lasts 1500.
    EXPECT_EQ(multi.getDuration(shared), 1500);
    multi.play(other, false, 0);   // root 0 has no such animation
    multi.play(shared, false, 0);  // root 0 inactive: jumps to its last frame
    EXPECT_EQ(multi.getStatus(shared), Animator::kPlayingOnce);
    multi.setActive(0, true);
    // Root 0 answers again and shows the last frame it was sent to while inactive.
    EXPECT_EQ(multi.getPosition(shared), 2999);
    multi.stop(-1, true);
    EXPECT_EQ(multi.findAnimation(4242), -1);
    multi.clearAnimations(1);
  }
  parts->Release();
}

TEST_F(Animations, TitleWorldCarriesTheIntroAnimationsAndIcons) {
  m3g::IObject3D* title = CSwerve::GetInstance()->LoadM3GResource(kTitleWorld);
  ASSERT_NE(title, nullptr);
  Animator intro;
  EXPECT_EQ(intro.init(title), 2);
  const int part1 = intro.findAnimation(FlightUtil::getHashKey("Anim_Part1"));
  ASSERT_GE(part1, 0);
  EXPECT_EQ(intro.getDuration(part1), static_cast<int>(kIntroPart1Ms));
  for (int level = 0; level < 7; ++level)
    for (uint32_t id : {kUnlockedIcons[level], kLockedIcons[level]}) {
      m3g::IObject3D* icon = title->find(static_cast<int32_t>(id));
      ASSERT_NE(icon, nullptr) << level;
      EXPECT_EQ(icon->getType(), m3g::kTypeSprite3D);
      icon->Release();
    }
  // Cleared before the title world it was initialised from is released.
  intro.clearAnimations();
  title->Release();
}

}  // namespace animator_test
