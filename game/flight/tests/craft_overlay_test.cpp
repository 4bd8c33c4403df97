// The glider's overlay drawn on the headless context (guidance arrows, the
// checkpoint flash, the counter and the speed trip's labels), the guidance
// angles, the hint popups shown once, the flight-time and ground-skim awards
// and the animation events.
#include <gtest/gtest.h>
#include <GLES/gl.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Craft.h"
#include "DataStorage.h"
#include "FernixGame.h"
#include "VIdirorOdov.h"
#include "FlightHarness.h"
#include "FlightUtil.h"
#include "GameConfig.h"
#include "ICGraphics2d.h"
#include "UI.h"
#include "m3g/kit.h"

namespace craft_overlay_test {

using flightharness::Flight;
using flightharness::RecordingHost;
using namespace flightscenes;

constexpr int kW = Flight::kWidth, kH = Flight::kHeight;
constexpr int kCx = kW / 2, kCy = kH / 2;
constexpr int kHintHeader = 0x21ff014f;
// The overlay's images: arrows left, right, up, down, the flash and a counter image.
constexpr int kLeft = 0x2fe, kRight = 0x4bc, kUp = 0x1fa, kDown = 0x1e6, kFlash = 0x37c;
constexpr int kCounterImage = 1088;
constexpr int kImageSide = 24;

packwriter::Pack OverlayPack() {
  packwriter::Pack pack = GamePack();
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  Bytes face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  AddFonts(pack, face);
  for (int id : {kLeft, kRight, kUp, kDown, kFlash, kCounterImage})
    AddSizedOverlayImage(pack, static_cast<uint32_t>(id), kImageSide, kImageSide);
  return pack;
}

class GliderOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(flight.Start(OverlayPack()));
    ui = new UI(kW, kH);
    flight.host.ui = ui;
  }
  void TearDown() override {
    flight.Stop();
    delete ui;
  }
  Craft& craft() { return *flight.craft; }
  void Fly(float x, float y, float z, float heading, float speed = 0.004f) {
    const float at[3] = {x, y, z};
    craft().setInputOverride(true, 0, 0);
    craft().place(Craft::kStateFlying, at, heading, 90, speed);
  }
  // Lands on pad 1, respawns there and launches: trip 1 runs.
  void LaunchTrip() {
    flight.host.fadeStatus = UI::kClear;
    Fly(kPad1X - 2, 0, kPadZ + 1, -90);
    flight.Frames(102);
    flight.host.fadeStatus = UI::kCovered;
    flight.Frames(1);
    ASSERT_EQ(craft().pad(), 1);
    flight.host.fadeStatus = UI::kClear;
    craft().camera()->setCraftScreenCoordinates(kCx, kCy);
    flight.Tap(kCx, kCy);
    flight.Frames(79 + kLaunchMs / 20);  // the launch animation plays out first
    ASSERT_EQ(craft().state(), Craft::kStateFlying);
    ASSERT_EQ(craft().trip(), 1);
  }
  // Draws the overlay alone over black.
  void Draw() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ICGraphics2d* g = ICGraphics2d::GetInstance();
    g->RenderBegin();
    craft().render();
    g->RenderEnd();
  }
  // Whether anything was drawn at the screen point (y down).
  static bool Lit(int x, int y) {
    uint8_t p[4] = {};
    glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return p[0] > 32 || p[1] > 32 || p[2] > 32;
  }
  // Earned ids and flags, the craft's flags as it saves them.
  int Earned(int id) {
    craft().saveState();
    return flight.host.storage->getBoolean(id) ? 1 : 0;
  }
  int Shown(const RecordingHost::Info& info) {
    return static_cast<int>(std::count(flight.host.infos.begin(), flight.host.infos.end(), info));
  }
  // The popup of a flight award (kind 4): its header, its title, image and sound slot 20.
  static RecordingHost::Info AwardPopup(int id) {
    int title = -1, image = -1;
    GameConfig::getAchievementDetails(id, &image, nullptr, &title, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
    return {0x21ff03f8, title, image, 20};
  }

  Flight flight;
  UI* ui = nullptr;
};

// Where each arrow and the flash are drawn.
struct Spot {
  int image, x, y;
};
constexpr Spot kSpots[] = {{kLeft, kCx - 115, kCy},
                           {kRight, kCx + 115, kCy},
                           {kUp, kCx, kCy - 115},
                           {kDown, kCx, kCy + 115},
                           {kFlash, kCx, kCy}};

TEST_F(GliderOverlay, GuidanceArrowsFollowTheAnglesToTheCheckpoint) {
  LaunchTrip();
  const float* cp = craft().checkpointAt(1, 0);
  struct Case {
    const char* name;
    float dx, dy, dz;  // glider relative to the checkpoint, heading 0 (towards +y)
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"left", 40, 0, 0, {kLeft}},
      {"right", -40, 0, 0, {kRight}},
      {"ahead below", 0, -10, 40, {kDown}},
      {"ahead above", 0, -10, -15, {kUp}},
      {"ahead", 0, -40, 0, {}},
      // Beside the glider (90 degrees) the vertical arrows give way.
      {"left and below", 20, 0, 40, {kLeft}},
      {"slightly left and below", 10, -40, 60, {kDown}},
  };
  for (const Case& c : cases) {
    Fly(cp[0] + c.dx, cp[1] + c.dy, cp[2] + c.dz, 0);
    flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateFlying) << c.name;
    ASSERT_TRUE(craft().hasGuidance()) << c.name;
    Draw();
    for (const Spot& spot : kSpots) {
      const bool want = std::find(c.shown.begin(), c.shown.end(), spot.image) != c.shown.end();
      EXPECT_EQ(Lit(spot.x, spot.y), want) << c.name << " image " << std::hex << spot.image;
    }
  }
}

TEST_F(GliderOverlay, GuidanceAnglesAreSignedAndTakeTheCameraPitch) {
  LaunchTrip();
  const float* cp = craft().checkpointAt(1, 0);
  Fly(cp[0] + 10, cp[1] - 10, cp[2] - 10 * 1.41421356f, 0);
  // The camera's pitch as the frame finds it.
  float yaw = 0, pitch = 0;
  craft().camera()->getRotationAngles(&yaw, &pitch);
  flight.Frames(1);
  EXPECT_NEAR(craft().guidanceHorizontal(), 45, 0.5f);
  // Ahead-left and up at 45 degrees over the horizontal distance of 10 * sqrt 2.
  EXPECT_NEAR(craft().guidanceVertical(), 45 + pitch - 90, 1.0f);
  // Flying exactly along an axis still measures (no displacement component is needed).
  Fly(cp[0], cp[1] - 20, cp[2], 0);
  flight.Frames(1);
  EXPECT_NEAR(craft().guidanceHorizontal(), 0, 0.5f);
  Fly(cp[0] + 20, cp[1], cp[2], 90);  // heading 90 flies towards -x
  flight.Frames(1);
  EXPECT_NEAR(craft().guidanceHorizontal(), 0, 0.5f);
}

TEST_F(GliderOverlay, NothingIsDrawnWithoutTargetFlashOrCounter) {
  Fly(0, -100, 200, 0);
  flight.Frames(1);
  ASSERT_FALSE(craft().hasGuidance());
  Draw();
  for (const Spot& spot : kSpots) EXPECT_FALSE(Lit(spot.x, spot.y)) << std::hex << spot.image;
  // Without an overlay helper the pass draws nothing and does not fail.
  flight.host.ui = nullptr;
  craft().render();
}

TEST_F(GliderOverlay, CheckpointFlashShowsForASecond) {
  LaunchTrip();
  const float* cp = craft().checkpointAt(1, 0);
  Fly(cp[0], cp[1] - 1, cp[2], 0);
  flight.Frames(1);
  ASSERT_EQ(craft().checkpoint(), 1);
  Draw();
  EXPECT_TRUE(Lit(kCx, kCy));
  Fly(0, -100, 200, 0);
  flight.Frames(50);  // 1000 ms
  Draw();
  EXPECT_FALSE(Lit(kCx, kCy));
}

TEST_F(GliderOverlay, CounterImageSitsAtTheGliderForTwoSeconds) {
  Fly(0, -100, 100, 0);
  flight.Frames(1);
  craft().handleEvent(flight::kGliderShowCounter, kCounterImage, 3, 7, 0);
  EXPECT_STREQ(craft().counterText(), L"3/7");
  m3g::IObject3D* body = craft().world()->find(kBodyNode);
  ASSERT_NE(body, nullptr);
  int x = -1, y = -1;
  const bool placed = craft().ScreenPosition(static_cast<m3g::INode*>(body), &x, &y);
  body->Release();
  ASSERT_TRUE(placed);
  ASSERT_TRUE(x >= 0 && x < kW - kImageSide && y >= kImageSide && y < kH) << x << "," << y;
  Draw();
  // Anchored bottom-left at the glider: drawn above and right of it, not below or left.
  EXPECT_TRUE(Lit(x + 4, y - 4));
  EXPECT_FALSE(Lit(x + 4, y + 4));
  EXPECT_FALSE(Lit(x - 4, y - 4));
  flight.Frames(100);  // 2000 ms
  Draw();
  EXPECT_FALSE(Lit(x + 4, y - 4));
}

TEST_F(GliderOverlay, SpeedTripLabelsHangOnTheirAnchors) {
  // The world's speed and checkpoint label anchors, ahead of the glider right and left.
  const uint32_t ids[2] = {kSpeedLabel, kCheckpointLabel};
  craft().setLevel(6, false);
  LaunchTrip();
  ASSERT_TRUE(craft().speedTrip());
  Fly(0, -100, 100, 0);
  flight.Frames(1);
  for (int id : ids) {
    m3g::IObject3D* label = craft().world()->find(id);
    ASSERT_NE(label, nullptr);
    int x = -1, y = -1;
    const bool placed = craft().ScreenPosition(static_cast<m3g::INode*>(label), &x, &y);
    label->Release();
    ASSERT_TRUE(placed);
    Draw();
    // Right- and bottom-anchored: the text ends left of and above the anchor.
    bool before = false, after = false;
    for (int dx = 1; dx < 40; ++dx)
      for (int dy = 1; dy < 16; ++dy) {
        before = before || Lit(x - dx, y - dy);
        after = after || Lit(x + dx, y + dy);
      }
    EXPECT_TRUE(before) << std::hex << id;
    EXPECT_FALSE(after) << std::hex << id;
  }
  // Outside a speed trip the labels are gone.
  craft().setLevel(0, false);
  Fly(0, -100, 100, 0);
  flight.Frames(1);
  ASSERT_FALSE(craft().speedTrip());
  Draw();
  bool any = false;
  for (int x = 0; x < kW; x += 2)
    for (int y = kCy - 60; y < kCy + 20; y += 2) any = any || Lit(x, y);
  EXPECT_FALSE(any);
}

TEST_F(GliderOverlay, HintsShowOnceWithTheirTexts) {
  struct Case {
    const char* name;
    int key;
    RecordingHost::Info info;
    std::function<void()> trigger;
  };
  const float steam[3] = {kSteamAt[0], kSteamAt[1], 5};
  const Case cases[] = {
      {"stall",
       0x22094a70,
       {kHintHeader, 0x21ff0503, 0x32e, -1},
       [&] {
         Fly(0, -100, 200, 0, 0.0001f);
         craft().setInputOverride(true, -1, 0);
         flight.Frames(1);
         ASSERT_EQ(craft().state(), Craft::kStateStalled);
       }},
      {"thermal",
       0x3a853af1,
       {kHintHeader, 0x21ff011c, 0x2e2, -1},
       [&] {
         Fly(kThermalAt[0], kThermalAt[1], 5, 0);
         flight.Frames(1);
       }},
      {"steam column",
       0x3a853af1,
       {kHintHeader, 0x21ff011c, 0x2e2, -1},
       [&] {
         Fly(steam[0], steam[1], steam[2], 0, 0.0001f);
         flight.Frames(30);  // 600 ms into the steam entry
       }},
      {"boost stored",
       0x0c66310e,
       {kHintHeader, 0x21ff02cb, 0x32e, -1},
       [&] {
         craft().setCraftStyle(7, 0);
         Fly(0, -100, 200, 0);
         craft().handleEvent(flight::kGliderBoostCollected, 0, 0, 0, 0);
       }},
      {"crash",
       0x29e3637f,
       {kHintHeader, 0x21ff03dd, 0x4e5, -1},
       [&] {
         flight.host.fadeStatus = UI::kClear;
         Fly(kWallX - 0.4f, 0, 20, -90);
         for (int i = 0; i < 8 && craft().state() == Craft::kStateFlying; ++i) flight.Frames(1);
         ASSERT_EQ(craft().state(), Craft::kStateCrashed);
         flight.host.fadeStatus = UI::kCovered;
         flight.Frames(41);  // the crash animation plays out first
         ASSERT_EQ(craft().state(), Craft::kStateOnPad);
         flight.host.fadeStatus = UI::kClear;
       }},
      {"first flight",
       0x30c76b66,
       {kHintHeader, 0x21ff0396, -1, -1},
       [&] { craft().setLevel(0, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flight.host.storage->addBoolean(c.key, false);
    flight.host.infos.clear();
    c.trigger();
    c.trigger();
    EXPECT_EQ(Shown(c.info), 1);
    EXPECT_EQ(Earned(c.key), 1);
  }
}

TEST_F(GliderOverlay, CrashRespawnPlaysItsSoundAndReportsTheCrystals) {
  flight.host.fadeStatus = UI::kClear;
  Fly(kWallX - 0.4f, 0, 20, -90);
  for (int i = 0; i < 8 && craft().state() == Craft::kStateFlying; ++i) flight.Frames(1);
  ASSERT_EQ(craft().state(), Craft::kStateCrashed);
  flight.host.sounds.clear();
  flight.host.fadeStatus = UI::kCovered;
  flight.Frames(41);  // the crash animation plays out first
  EXPECT_EQ(std::count(flight.host.sounds.begin(), flight.host.sounds.end(), 7), 1);
  // A plain respawn on the pad is no crash.
  flight.host.sounds.clear();
  craft().handleEvent(flight::kGliderRespawn, 0, 0, 0, 0);
  EXPECT_EQ(std::count(flight.host.sounds.begin(), flight.host.sounds.end(), 7), 0);
}

TEST_F(GliderOverlay, FlightTimeAwardsOnePerFrameAboveTheirThresholds) {
  constexpr int kAwards[3] = {0x0c5a1e63, 0x27cd3ed2, 0x240b63f9};
  constexpr int kLongKey = 0x1d3fd908;
  const RecordingHost::Info longHint = {kHintHeader, 0x21ff0224, 0x451, -1};
  // Level flight at the stall speed, high enough to stay up for 12 minutes.
  Fly(-150, -150, 400, 0, 0.00075f);
  struct Step {
    int ms;
    int awarded;  // how many of kAwards are earned afterwards
    int longHints;
  };
  const Step steps[] = {
      {180000, 0, 0}, {1, 0, 1},  {59999, 0, 1},  // 240000: not above
      {1, 1, 1},                                  // 240001
      {480000, 2, 1},                             // past all three: one a frame
      {20, 3, 1},     {20, 3, 1},
  };
  for (const Step& s : steps) {
    craft().update(s.ms);
    ASSERT_EQ(craft().state(), Craft::kStateFlying) << craft().position()[2];
    SCOPED_TRACE(craft().flightTime());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Earned(kAwards[i]), i < s.awarded ? 1 : 0) << i;
      EXPECT_EQ(Shown(AwardPopup(kAwards[i])), i < s.awarded ? 1 : 0) << i;
    }
    EXPECT_EQ(Shown(longHint), s.longHints);
    EXPECT_EQ(Earned(kLongKey), s.longHints);
  }
}

TEST_F(GliderOverlay, GroundSkimAwardsAfterAMinuteLow) {
  constexpr int kSkim = 0x1d17eecd;
  struct Case {
    const char* name;
    std::vector<float> heights;  // one 500 ms frame at each height above the ground
    int awarded;
  };
  // Near the ground the probe runs every frame and keeps the skim animation going.
  const std::vector<float> low60(120, 1.4f), low61(121, 1.4f), high(121, 5.0f);
  // High for long enough that a ground probe sees it (one in four frames up there).
  std::vector<float> broken(121, 1.4f);
  for (int i = 60; i < 66; ++i) broken[i] = 5.0f;
  const Case cases[] = {
      {"sixty seconds", low60, 0},
      {"above sixty seconds", low61, 1},
      {"broken by a high frame", broken, 0},
      {"too high", high, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flight.host.storage->addBoolean(kSkim, false);
    craft().handleEvent(flight::kGliderNewGame, 0, 0, 0, 0);
    craft().setLevel(0, false);
    flight.Frames(1);  // on the pad
    for (float z : c.heights) {
      Fly(-150, -150, z, 0, 0.00075f);
      craft().update(500);
      ASSERT_EQ(craft().state(), Craft::kStateFlying);
    }
    EXPECT_EQ(Earned(kSkim), c.awarded);
    EXPECT_EQ(Shown(AwardPopup(kSkim)), c.awarded);
    flight.host.infos.clear();
  }
}

TEST_F(GliderOverlay, SteepDiveAwardsAtFullRampOnePerFrame) {
  constexpr int kDive[3] = {0x3a3c08a0, 0x08f0fa69, 0x17a5ec32};
  struct Case {
    const char* name;
    std::vector<int> frames;  // nose-down frames (ms) in a row
    int awarded;
  };
  // The ramp is full after 7500 ms (20 ms before and 15 frames); the charge time then counts
  // from 0.
  const std::vector<int> ramp(14, 500), full(15, 500), past30(76, 500), at30(75, 500);
  std::vector<int> past60(136, 500), jump = {70000, 20};
  const Case cases[] = {
      {"ramp not full", ramp, 0},  {"full ramp", full, 1},
      {"30 s of charge", at30, 1}, {"above 30 s", past30, 2},
      {"above 60 s", past60, 3},   {"past both at once: one a frame", jump, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    craft().handleEvent(flight::kGliderNewGame, 0, 0, 0, 0);
    craft().setLevel(0, false);
    flight.Frames(1);
    // A nose-down frame below the target speed clears the charge time.
    Fly(-150, -150, 500, 0, 0.001f);
    craft().setInputOverride(true, 1, 0);
    craft().update(20);
    // A 70 s frame's collision probe looks thousands of units ahead of where the frame ends: high
    // up at the world's bound (y 850) it passes beyond the ground's edge instead of meeting it.
    const bool jumps = c.frames[0] > 1000;
    for (int ms : c.frames) {
      Fly(-150, jumps ? 850 : -150, jumps ? 800 : 500, 0, 0.008f);
      craft().setInputOverride(true, 1, 0);
      craft().update(ms);
      ASSERT_EQ(craft().state(), Craft::kStateFlying);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Earned(kDive[i]), i < c.awarded ? 1 : 0) << i;
      EXPECT_EQ(Shown(AwardPopup(kDive[i])), i < c.awarded ? 1 : 0) << i;
    }
    flight.host.infos.clear();
  }
}

// Height awards after the move: the highest one reached shows its popup and marks the lower
// ones without theirs.
TEST_F(GliderOverlay, HeightAwardsMarkTheLowerOnes) {
  constexpr int kHeight[3] = {0x25dcb648, 0x10cab606, 0x3bb8b5c4};
  struct Case {
    const char* name;
    std::vector<float> heights;  // one frame flown at each
    int earned;                  // how many of kHeight are earned afterwards
    std::vector<int> popups;     // indexes of kHeight whose popup showed
  };
  const Case cases[] = {
      {"at 125", {125}, 0, {}},
      {"above 125", {125.5f, 130}, 1, {0}},
      {"one after another", {130, 400, 700}, 3, {0, 1, 2}},
      {"straight above 375", {400, 400}, 2, {1}},
      {"straight above 625", {700}, 3, {2}},
      {"at the ceiling", {812.5f}, 3, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    craft().handleEvent(flight::kGliderNewGame, 0, 0, 0, 0);
    craft().setLevel(0, false);
    flight.Frames(1);
    flight.host.infos.clear();
    for (float z : c.heights) {
      Fly(-150, -150, z, 0, 0.004f);
      craft().update(20);
      ASSERT_EQ(craft().state(), Craft::kStateFlying);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Earned(kHeight[i]), i < c.earned ? 1 : 0) << i;
      const bool shown = std::find(c.popups.begin(), c.popups.end(), i) != c.popups.end();
      EXPECT_EQ(Shown(AwardPopup(kHeight[i])), shown ? 1 : 0) << i;
    }
  }
}

TEST_F(GliderOverlay, HomePadLandingReportsTheCrystalsOrAwardsThePendingReward) {
  auto land = [&] {
    flight.host.fadeStatus = UI::kClear;
    Fly(-2, 0, kPadZ + 1, -90);
    flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateLanding);
    flight.Frames(101);
    ASSERT_EQ(craft().state(), Craft::kStateLanded);
    flight.host.fades.clear();
    flight.host.texts.clear();
    flight.host.fadeStatus = UI::kCovered;
    flight.Frames(1);
    ASSERT_EQ(craft().state(), Craft::kStateOnPad);
    ASSERT_EQ(craft().pad(), 0);
  };
  ASSERT_GT(craft().crystals(0, 0), 0);
  land();
  EXPECT_EQ(flight.host.fades, std::vector{UI::kFadeIn});
  ASSERT_EQ(flight.host.texts.size(), 1u);
  // The level's blue crystals left, after the colour's name.
  const std::wstring left = L":" + std::to_wstring(craft().crystals(0, 0));
  EXPECT_EQ(flight.host.texts[0].body.substr(flight.host.texts[0].body.size() - left.size()), left);
  EXPECT_EQ(flight.host.texts[0].image, 902);
  // With a reward pending the landing awards it instead of the crystal report; the reward's
  // cutscene would uncover the pad, and as none starts (the recording host starts none) the
  // landing fades in itself.
  craft().handleEvent(flight::kGliderAllBlue, 0, 0, 0, 0);
  ASSERT_EQ(craft().pendingReward(), flight::Reward::kAllBlue);
  land();
  EXPECT_EQ(craft().pendingReward(), flight::Reward::kNone);
  EXPECT_EQ(flight.host.fades, std::vector{UI::kFadeIn});
  EXPECT_TRUE(flight.host.texts.empty());
}

TEST_F(GliderOverlay, SpeedTripRunsAreJudgedAgainstTheBestOnTheStartPad) {
  const int lapsKey = FlightUtil::getHashKey("level7_trip_laps");
  const int speedKey = FlightUtil::getHashKey("level7_trip_speed");
  int image = 0;
  GameConfig::getTripDetails(6, 0, &image, nullptr, nullptr, nullptr, nullptr, nullptr);
  craft().setLevel(6, false);
  struct Case {
    const char* name;
    int checkpoints;  // taken in the run (-1: no run, a plain respawn on the pad)
    int bestLaps;     // stored afterwards
  };
  const Case cases[] = {
      {"first run", 3, 3}, {"shorter run", 2, 3}, {"longer run", 4, 4}, {"no run", -1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.checkpoints >= 0) {
      LaunchTrip();
      ASSERT_TRUE(craft().speedTrip());
      for (int i = 0; i < c.checkpoints; ++i) {
        const float* cp = craft().checkpointAt(1, craft().checkpoint());
        Fly(cp[0], cp[1] - 1, cp[2], 0);
        flight.Frames(1);
      }
      ASSERT_EQ(craft().checkpointsPassed(), c.checkpoints);
    }
    flight.host.texts.clear();
    craft().handleEvent(flight::kGliderRespawn, 0, 0, 0, 0);  // back on the start pad
    ASSERT_EQ(craft().pad(), 1);
    ASSERT_EQ(flight.host.texts.size(), 1u);
    EXPECT_EQ(flight.host.texts[0].image, image);
    EXPECT_EQ(flight.host.storage->getInt(lapsKey), c.bestLaps);
    EXPECT_GT(flight.host.storage->getFloat(speedKey), 0.005f);
  }
}

TEST_F(GliderOverlay, GliderEventsSoundsAndPopups) {
  struct Case {
    const char* name;
    int id, a;
    std::vector<int> sounds;
    std::vector<RecordingHost::Info> infos;
  };
  const Case cases[] = {
      {"other item", 5, 0, {19}, {}},
      {"timed-challenge item", 6, 0, {19}, {}},
      {"all blue", 7, 0, {}, {{-1, 0x21ff0296, 406, 21}}},
      {"all pink", 8, 0, {}, {{-1, 0x21ff0296, 285, 21}}},
      {"all gold", 9, 0, {}, {{-1, 0x21ff0296, 775, 21}}},
      {"stop animations", 16, 0, {}, {}},
      {"play animation", 17, 0x124cfbf0, {}, {}},
      {"flock member dropped", 24, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fly(0, -100, 200, 0);
    flight.host.sounds.clear();
    flight.host.infos.clear();
    EXPECT_EQ(craft().handleEvent(c.id, c.a, 0, 0, 1.5f), flight::kGliderDone);
    EXPECT_EQ(flight.host.sounds, c.sounds);
    EXPECT_EQ(flight.host.infos, c.infos);
    EXPECT_EQ(craft().state(), Craft::kStateFlying);
  }
}

TEST_F(GliderOverlay, ReplacingTheGliderProbesTheGroundAtOnce) {
  Fly(-150, -150, 1, 0);
  flight.Frames(2);
  ASSERT_EQ(craft().state(), Craft::kStateFlying);
  ASSERT_NE(craft().rayCycle(), 0);
  const int picks = craft().pickCount();
  craft().handleEvent(flight::kGliderReplace, 0, 0, 0, 0);
  EXPECT_EQ(craft().rayCycle(), 0);
  EXPECT_EQ(craft().pickCount(), picks + 1);
  // The body node carries the glider's position.
  m3g::IObject3D* body = craft().world()->find(kBodyNode);
  ASSERT_NE(body, nullptr);
  float at[3];
  static_cast<m3g::INode*>(body)->getTranslation(at);
  body->Release();
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(at[i], craft().position()[i]);
}

TEST_F(GliderOverlay, RespawnOnATripStartPadPlaysItsSound) {
  flight.host.sounds.clear();
  LaunchTrip();
  EXPECT_NE(std::find(flight.host.sounds.begin(), flight.host.sounds.end(), 24),
            flight.host.sounds.end());
}

// The controller's overlay pass draws the glider's overlay over the world.
TEST(GliderOverlayInTheGame, ControllerRenderPassDrawsTheCounter) {
  shelltest::ShellApp shell{kW, kH};
  packwriter::Pack pack = OverlayPack();
  AddControllerFixtures(pack);
  ASSERT_EQ(shell.Start(pack), 0);
  VIdirorOdov node;
  node.Start();
  FernixGame* game = VIdirorOdov::m_fernixGame;
  ASSERT_NE(game, nullptr);
  game->m_state = FernixGame::kPlay;
  game->m_settings->addBoolean(0x30c76b66, true);  // no first-flight popup in the way
  Craft* craft = game->m_craft;
  craft->setLevel(0, false);
  const float at[3] = {0, -100, 100};
  craft->setInputOverride(true, 0, 0);
  craft->place(Craft::kStateFlying, at, 0, 90, 0.004f);
  craft->update(20);
  m3g::IObject3D* body = craft->world()->find(kBodyNode);
  ASSERT_NE(body, nullptr);
  int x = -1, y = -1;
  const bool placed = craft->ScreenPosition(static_cast<m3g::INode*>(body), &x, &y);
  body->Release();
  ASSERT_TRUE(placed);
  auto pixel = [&] {
    node.HandleRender();
    const std::vector<uint8_t> pixels = shell.gl.ReadPixels();
    const size_t i = (static_cast<size_t>(kH - 1 - (y - 4)) * kW + (x + 4)) * 4;
    return static_cast<uint32_t>(pixels[i]) << 16 | static_cast<uint32_t>(pixels[i + 1]) << 8 |
           pixels[i + 2];
  };
  const uint32_t world = pixel();
  craft->handleEvent(flight::kGliderShowCounter, kCounterImage, 1, 2, 0);
  EXPECT_EQ(pixel(), 0x80FF40u);
  EXPECT_NE(world, 0x80FF40u);
  node.Stop();
}

}  // namespace craft_overlay_test
