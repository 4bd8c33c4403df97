// The glider's animation slots and sounds over the generated world: the
// launch waiting for its animation and moving by the launch point, crash
// slots per surface holding the respawn, landing, skim, stall and dive
// slots, the sounds of the flight model, the wing and style models loaded
// once with their carry point, and the world set up at construction.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Animator.h"
#include "Craft.h"
#include "FernixGame.h"
#include "FlightFixture.h"
#include "FlightUtil.h"
#include "m3g/kit.h"

namespace craft_anim_test {

using flightharness::Flight;
using namespace flightscenes;

int SlotMs(int slot) {
  for (const SlotAnimation& a : kBodyAnimations)
    if (a.slot == slot) return static_cast<int>(a.ms);
  return 0;
}

class GliderSlots : public flightharness::FlightFixture {};

// Taps the glider on its pad and counts the frames it spends launching.
struct Launch {
  int framesLaunching = 0;
  float moved[3] = {0, 0, 0};
};
Launch TapAndLaunch(Flight& flight) {
  Launch out;
  Craft& craft = *flight.craft;
  craft.camera()->setCraftScreenCoordinates(240, 160);
  flight.Tap(240, 160);
  craft.setInputOverride(true, 0, 0);
  flight.Frames(2);  // the camera swings behind, then reports ready
  EXPECT_EQ(craft.state(), Craft::kStateLaunching);
  float before[3];
  for (int i = 0; i < 200 && craft.state() == Craft::kStateLaunching; ++i) {
    std::copy(craft.position(), craft.position() + 3, before);
    flight.Frames(1);
    ++out.framesLaunching;
  }
  EXPECT_EQ(craft.state(), Craft::kStateLeavingPad);
  for (int k = 0; k < 3; ++k) out.moved[k] = craft.position()[k] - before[k];
  return out;
}

TEST(GliderLaunch, WaitsForTheLaunchAnimationThenMovesByItsLaunchPoint) {
  const float move = sqrtf(kLaunchMove[0] * kLaunchMove[0] + kLaunchMove[1] * kLaunchMove[1] +
                           kLaunchMove[2] * kLaunchMove[2]);
  const struct {
    const char* name;
    bool withLaunch;
    int frames;
    float distance;
  } cases[] = {
      // Played once, an animation stops on its last millisecond.
      {"style with a launch animation", true, static_cast<int>(kLaunchMs) / 20,
       move * (kLaunchMs - 1) / kLaunchMs},
      {"style without one leaves at once", false, 1, 0},
  };
  for (const auto& c : cases) {
    packwriter::Pack pack = GamePack();
    for (packwriter::Entry& e : pack.entries)
      if (e.index == (kStyle0Model & 0x7FFF)) e.data = StyleModel(0x00800001, c.withLaunch);
    Flight flight;
    ASSERT_TRUE(flight.Start(pack)) << c.name;
    const Launch launch = TapAndLaunch(flight);
    EXPECT_EQ(launch.framesLaunching, c.frames) << c.name;
    const float distance =
        sqrtf(launch.moved[0] * launch.moved[0] + launch.moved[1] * launch.moved[1] +
              launch.moved[2] * launch.moved[2]);
    EXPECT_NEAR(distance, c.distance, 1e-3f) << c.name << " moved " << launch.moved[0] << ", "
                                             << launch.moved[1] << ", " << launch.moved[2];
    // The launch point's move, in the glider's frame: forward and up.
    if (c.withLaunch) {
      EXPECT_GT(launch.moved[1], 0) << c.name;
      EXPECT_GT(launch.moved[2], 0) << c.name;
    }
    EXPECT_EQ(flight.craft->slotStatus(3), Animator::kLooping) << c.name;
  }
}

// Leaving the pad runs an advanced finish-pad highlight back; one at its start stays.
TEST_F(GliderSlots, LeavingThePadReversesAnAdvancedFinishHighlight) {
  for (bool advanced : {true, false}) {
    flight.Stop();
    ASSERT_TRUE(flight.Start());
    if (advanced) craft().playSlot(38, false);
    flight.Frames(5);
    const Launch launch = TapAndLaunch(flight);
    ASSERT_GT(launch.framesLaunching, 0);
    for (int i = 0; i < 100 && craft().state() == Craft::kStateLeavingPad; ++i) flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateFlying);
    EXPECT_EQ(craft().slotPlaying(38), advanced) << advanced;
    if (advanced) {
      EXPECT_LT(craft().animator()->getSpeed(craft().animationIndex(38)), 0);
    }
  }
}

TEST_F(GliderSlots, LaunchPlaysTheGearBackwardsAndHidesTheCustomisationTab) {
  craft().camera()->setCraftScreenCoordinates(240, 160);
  flight.Tap(240, 160);
  flight.Frames(2);
  ASSERT_EQ(craft().state(), Craft::kStateLaunching);
  EXPECT_EQ(craft().slotStatus(14), Animator::kPlayingOnce);
  EXPECT_EQ(craft().slotStatus(21), Animator::kPlayingOnce);
  EXPECT_LT(craft().animator()->getSpeed(craft().animationIndex(21)), 0);
  EXPECT_NE(craft().slotStatus(0), Animator::kLooping);
  EXPECT_NE(std::find(flight.host.events.begin(), flight.host.events.end(),
                      std::make_pair(+flight::kEventHideCustomizeTab, 0)),
            flight.host.events.end());
}

// A dive onto each surface: its crash slot and sound, and the respawn held
// while the ground and soft-surface crashes play (the hard one does not hold it).
TEST_F(GliderSlots, CrashSlotsAndSoundsPerSurface) {
  const struct {
    const char* name;
    float x, y, heading;
    int slot, sound, holdFrames;
  } cases[] = {
      {"wall", kWallX - 0.4f, 0, -90, 22, 16, SlotMs(22) / 20},
      {"soft patch", -170, -170, 0, 23, 17, SlotMs(23) / 20},
      {"hard patch", 170, 170, 0, 24, 18, 0},
  };
  for (const auto& c : cases) {
    flight.host.sounds.clear();
    flight.host.fadeStatus = UI::kClear;
    if (c.slot == 22)
      Fly(c.x, c.y, 20, c.heading, 0.004f);
    else
      Fly(c.x, c.y, 1.6f, c.heading, 0.004f, 1);  // nose down onto the patch at z 1
    for (int i = 0; i < 20 && craft().state() == Craft::kStateFlying; ++i) flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateCrashed) << c.name;
    EXPECT_EQ(Sounds(c.sound), 1) << c.name;
    for (int slot = 22; slot <= 24; ++slot)
      EXPECT_EQ(craft().slotPlaying(slot), slot == c.slot) << c.name << " slot " << slot;
    flight.host.fadeStatus = UI::kCovered;
    int held = 0;
    for (; held < 200 && craft().state() == Craft::kStateCrashed; ++held) flight.Frames(1);
    EXPECT_NEAR(held, c.holdFrames + 1, 1) << c.name;
    EXPECT_EQ(craft().state(), Craft::kStateOnPad) << c.name;
    // Respawned: the crash slots rewound and the idle loop on.
    EXPECT_FALSE(craft().slotPlaying(c.slot)) << c.name;
    EXPECT_EQ(craft().slotStatus(0), Animator::kLooping) << c.name;
  }
}

// Past the wall's end with only one wing tip over it: that tip strikes.
TEST_F(GliderSlots, WingTipStrikesLoopTheirSlotWithSoundFifteen) {
  const struct {
    const char* name;
    float y;
    int state, slot;
  } cases[] = {{"left tip", -50.3f, Craft::kStateLeftTipHit, 8},
               {"right tip", 50.3f, Craft::kStateRightTipHit, 9}};
  for (const auto& c : cases) {
    flight.Stop();
    ASSERT_TRUE(flight.Start());
    flight.host.sounds.clear();
    Fly(kWallX - 0.4f, c.y, 20, -90, 0.004f);  // five frames' moves short of the wall
    for (int i = 0; i < 8 && craft().state() == Craft::kStateFlying; ++i) flight.Frames(1);
    EXPECT_EQ(craft().state(), c.state) << c.name;
    EXPECT_EQ(craft().slotStatus(c.slot), Animator::kLooping) << c.name;
    EXPECT_EQ(Sounds(15), 1) << c.name;
    EXPECT_EQ(Sounds(16), 0) << c.name;  // not a crash of the body
    EXPECT_FALSE(flight.host.vibrations.empty()) << c.name;
  }
}

TEST_F(GliderSlots, LandingPlaysItsSlotThenTheGearWithSoundEight) {
  flight.host.fadeStatus = UI::kClear;
  Fly(kPad1X - 2, 0, kPadZ + 1, -90, 0.004f);
  flight.Frames(1);
  ASSERT_EQ(craft().state(), Craft::kStateLanding);
  EXPECT_EQ(craft().slotStatus(25), Animator::kPlayingOnce);
  EXPECT_FALSE(craft().slotPlaying(3));
  flight.Frames(74);  // 1500 ms: the gear waits for the last 500
  EXPECT_EQ(Sounds(8), 0);
  EXPECT_FALSE(craft().slotPlaying(21));
  flight.Frames(1);
  EXPECT_EQ(Sounds(8), 1);
  EXPECT_EQ(craft().slotStatus(21), Animator::kPlayingOnce);
  EXPECT_GT(craft().animator()->getSpeed(craft().animationIndex(21)), 0);
}

// The flight model's sounds: each case sets up a flight and runs frames.
TEST_F(GliderSlots, SoundsOfTheFlightModel) {
  const struct {
    const char* name;
    std::function<void(GliderSlots&)> run;
    std::vector<std::pair<int, int>> sounds;  // (sound, times)
  } cases[] = {
      {"low speed warns once while slow",
       [](GliderSlots& t) {
         t.Fly(0, -100, 150, 0, 0.0009f);
         t.flight.Frames(10);
       },
       {{22, 1}}},
      {"skimming the ground sounds as it starts",
       [](GliderSlots& t) {
         t.Fly(-100, -100, 3, 0, 0.004f);
         t.flight.Frames(10);
       },
       {{22, 1}}},
      {"entering a thermal",
       [](GliderSlots& t) {
         t.Fly(kThermalAt[0], kThermalAt[1] - 5.2f, 50, 0, 0.004f);
         t.flight.Frames(10);
       },
       {{9, 1}}},
      {"dive and recovery with the first wing",
       [](GliderSlots& t) {
         t.Fly(0, -100, 300, 0, 0.004f, 0.4f);
         t.flight.Frames(25);  // the dive slot runs to its end
         t.craft().setInputOverride(true, 0, 0);
         t.flight.Frames(5);
       },
       {{10, 1}, {11, 1}, {12, 0}, {13, 0}}},
      {"dive and recovery with another wing",
       [](GliderSlots& t) {
         t.craft().setCraftStyle(1, -1);
         t.Fly(0, -100, 300, 0, 0.004f, 0.4f);
         t.flight.Frames(25);  // the dive slot runs to its end
         t.craft().setInputOverride(true, 0, 0);
         t.flight.Frames(5);
       },
       {{10, 0}, {11, 0}, {12, 1}, {13, 1}}},
      {"level flight is quiet",
       [](GliderSlots& t) {
         t.Fly(0, -100, 150, 0, 0.004f);
         t.flight.Frames(20);
       },
       {{8, 0}, {9, 0}, {10, 0}, {15, 0}, {16, 0}, {22, 0}}},
  };
  for (const auto& c : cases) {
    flight.Stop();
    ASSERT_TRUE(flight.Start());
    flight.host.sounds.clear();
    c.run(*this);
    for (const auto& [sound, times] : c.sounds)
      EXPECT_EQ(Sounds(sound), times) << c.name << ": sound " << sound;
  }
}

TEST_F(GliderSlots, GroundSkimSlotRunsAndItsTimeGrowsWhileItPlays) {
  Fly(-100, -100, 3, 0, 0.004f);
  flight.Frames(1);
  EXPECT_EQ(craft().slotStatus(20), Animator::kPlayingOnce);
  flight.Frames(10);
  EXPECT_EQ(craft().groundSkimTime(), 220);
}

TEST_F(GliderSlots, StallLoopsItsSlotAndRecoveryReturnsToTheFlightLoop) {
  Fly(0, -100, 150, 0, 0.0001f, -0.4f);
  flight.Frames(1);
  ASSERT_EQ(craft().state(), Craft::kStateStalled);
  EXPECT_EQ(craft().slotStatus(7), Animator::kLooping);
  EXPECT_FALSE(craft().slotPlaying(3));
  craft().setInputOverride(true, 0.4f, 0);
  flight.Frames(1);
  ASSERT_EQ(craft().state(), Craft::kStateFlying);
  EXPECT_FALSE(craft().slotPlaying(7));
  EXPECT_EQ(craft().slotStatus(3), Animator::kLooping);
}

TEST_F(GliderSlots, WingAndStyleModelsLoadOnceAndCarryTheCarryPoint) {
  const struct {
    const char* name;
    int wing, style;
    int loads;        // model scenes loaded by the call
    bool carry;       // a carry point in the chosen style
    uint32_t style_;  // the style model's top node
  } cases[] = {
      {"another style", -1, 1, 1, true, 0x00800002},
      {"the same again", 0, 1, 0, true, 0x00800002},
      {"another wing", 1, -1, 1, true, 0x00800002},
      {"back to the first style, kept loaded", -1, 0, 0, true, 0x00800001},
      {"a style the pack lacks", -1, 2, 1, false, 0},
      {"the second style again, loaded anew", -1, 1, 1, true, 0x00800002},
  };
  for (const auto& c : cases) {
    const int before = craft().modelLoads();
    craft().setCraftStyle(c.wing, c.style);
    EXPECT_EQ(craft().modelLoads() - before, c.loads) << c.name;
    EXPECT_EQ(craft().getCarryPoint() != nullptr, c.carry) << c.name;
    m3g::INode* model = craft().styleModel();
    EXPECT_EQ(model != nullptr ? static_cast<uint32_t>(model->getUserID()) : 0u, c.style_)
        << c.name;
    // The chosen models sit in the world, placed on the glider's pitch node.
    if (model != nullptr) {
      m3g::INode* parent = model->getParentNode();
      EXPECT_EQ(parent != nullptr ? parent->getUserID() : 0, craft().world()->getUserID())
          << c.name;
    }
  }
  // Only the chosen style's launch animation answers.
  craft().setCraftStyle(-1, 1);
  EXPECT_EQ(craft().animationIndex(14) >= 0
                ? craft().animator()->getDuration(craft().animationIndex(14))
                : 0,
            0);
  craft().setCraftStyle(-1, 0);
  EXPECT_EQ(craft().animator()->getDuration(craft().animationIndex(14)),
            static_cast<int>(kLaunchMs) - 0);
}

TEST_F(GliderSlots, CustomisationTransitionsAndReplaysItsIdleLoopAcrossAStyleChange) {
  flight.Frames(1);
  ASSERT_EQ(craft().slotStatus(0), Animator::kLooping);
  craft().handleEvent(flight::kGliderEnterCustomize, 0, 0, 0, 0);
  ASSERT_EQ(craft().state(), Craft::kStateHeld);
  EXPECT_EQ(craft().slotStatus(1), Animator::kPlayingOnce);
  EXPECT_NE(craft().slotStatus(0), Animator::kLooping);
  flight.Frames(SlotMs(1) / 20 + 1 + 7);  // the transition, then the idle loop a while
  ASSERT_EQ(craft().slotStatus(2), Animator::kLooping);
  MultiRootAnimator* animator = craft().animator();
  const int at = animator->getPosition(craft().animationIndex(2));
  ASSERT_GT(at, 0);
  craft().setCraftStyle(-1, 1);
  EXPECT_EQ(craft().slotStatus(2), Animator::kLooping);
  EXPECT_EQ(animator->getPosition(craft().animationIndex(2)), at);
  // Leaving runs the transition backwards, then the pad's idle loop returns.
  flight.Frames(30);  // the camera's return
  craft().handleEvent(flight::kGliderLeaveCustomize, 0, 0, 0, 0);
  flight.Frames(1);
  EXPECT_EQ(craft().state(), Craft::kStateOnPad);
  EXPECT_EQ(craft().slotStatus(1), Animator::kPlayingOnce);
  EXPECT_LT(animator->getSpeed(craft().animationIndex(1)), 0);
  flight.Frames(SlotMs(1) / 20 + 1);
  EXPECT_EQ(craft().slotStatus(0), Animator::kLooping);
}

TEST_F(GliderSlots, ConstructionLoopsWindAndAmbientAndGivesTheSpritesTheirImages) {
  EXPECT_EQ(craft().slotStatus(30), Animator::kLooping);
  EXPECT_EQ(craft().slotStatus(32), Animator::kLooping);
  for (uint32_t id : kHudSprites) {
    m3g::IObject3D* object = craft().world()->find(static_cast<int32_t>(id));
    ASSERT_NE(object, nullptr) << std::hex << id;
    void* sprite = nullptr;
    ASSERT_EQ(object->QueryInterface(m3g::kTypeSprite3D, &sprite), 0);
    m3g::IImage2D* image = static_cast<m3g::ISprite3D*>(sprite)->getImage();
    EXPECT_NE(image, nullptr) << std::hex << id;
    if (image != nullptr) image->Release();
    static_cast<m3g::ISprite3D*>(sprite)->Release();
    object->Release();
  }
  // Both checkpoint markers sit hidden in the marker group.
  m3g::IObject3D* group = craft().world()->find(0x1030d856);
  ASSERT_NE(group, nullptr);
  int32_t children = 0;
  group->getReferences(0, nullptr, &children);
  EXPECT_EQ(children, 2);
  group->Release();
}

// Earned before the glider is built: an achievement's animation starts at its
// last frame and a zone whose action was earned plays its animation.
TEST_F(GliderSlots, ConstructionFinishesEarnedAnimations) {
  const int bell = FlightUtil::getHashKey("bell");
  const struct {
    const char* name;
    int key, animation;
    bool atEnd, playing;
  } cases[] = {
      {"achievement earned", static_cast<int>(kEarnedAchievement),
       static_cast<int>(kEarnedAnimation), true, false},
      {"zone action earned", bell, FlightUtil::getHashKey("Zone_Bell"), false, true},
      {"nothing earned", 0, static_cast<int>(kEarnedAnimation), false, false},
  };
  for (const auto& c : cases) {
    flight.craft.reset();
    flight.host.storage->clearBoolean(static_cast<int>(kEarnedAchievement));
    flight.host.storage->clearBoolean(bell);
    if (c.key != 0) flight.host.storage->addBoolean(c.key, true);
    flight.craft.reset(new Craft(CSwerve::GetInstance()->m_system, &flight.host));
    craft().setLevel(0, false);
    MultiRootAnimator* animator = craft().animator();
    const int index = animator->findAnimation(c.animation);
    ASSERT_GE(index, 0) << c.name;
    EXPECT_EQ(animator->getPosition(index) == animator->getDuration(index) - 1, c.atEnd) << c.name;
    EXPECT_EQ(animator->getStatus(index) == Animator::kPlayingOnce, c.playing) << c.name;
  }
}

TEST_F(GliderSlots, ExitGateWaitsForItsAnimationBothWays) {
  ASSERT_EQ(craft().gateState(), flight::kGateClosed);
  craft().moveGate(true);
  EXPECT_EQ(craft().gateState(), flight::kGateOpening);
  EXPECT_EQ(craft().slotStatus(44), Animator::kPlayingOnce);
  flight.Frames(static_cast<int>(kGateMs) / 20);
  EXPECT_EQ(craft().gateState(), flight::kGateOpening);
  flight.Frames(1);
  EXPECT_EQ(craft().gateState(), flight::kGateOpen);
  craft().moveGate(true);  // already open
  EXPECT_EQ(craft().gateState(), flight::kGateOpen);
  craft().moveGate(false);
  EXPECT_EQ(craft().gateState(), flight::kGateClosing);
  flight.Frames(static_cast<int>(kGateMs) / 20 + 1);
  EXPECT_EQ(craft().gateState(), flight::kGateClosed);
}

}  // namespace craft_anim_test
