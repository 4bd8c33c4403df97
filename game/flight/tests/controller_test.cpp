// The host node and the game controller on the generated pack: events in,
// states, media-player calls and Java callbacks out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <iterator>
#include <set>
#include <vector>

#include "AchievementsPopup.h"
#include "Animator.h"
#include "CApp.h"
#include "CApplet.h"
#include "CMediaPlayer_Android.h"
#include "CSwerve.h"
#include "CustomizePopup.h"
#include "DataStorage.h"
#include "FernixGame.h"
#include "VIdirorOdov.h"
#include "FlightUtil.h"
#include "Flock.h"
#include "FlightScenes.h"
#include "FramePixels.h"
#include "InfoPopup.h"
#include "KitEvents.h"
#include "Menu.h"
#include "SettingsWriter.h"
#include "ShellApp.h"
#include "UI.h"
#include "kq/testing.h"
#include "m3g/kit.h"

namespace controller_test {

using namespace flightscenes;

// Media player double: Play hands out handles and records the media; a
// handle plays until the test stops it.
class FakePlayer : public CMediaPlayer_Android {
 public:
  unsigned int Play(CMedia* media, unsigned char, unsigned char) override {
    played.push_back(media);
    playing.insert(next);
    return next++;
  }
  int IsPlaying(unsigned int id) const override { return playing.count(id) != 0; }
  void Stop(unsigned int id) override {
    stopped.push_back(id);
    playing.erase(id);
  }
  unsigned int Vibrate(unsigned int ms, unsigned char priority) override {
    vibrations.push_back({static_cast<int>(ms), priority});
    return 1;
  }
  void SetSoundEnabled(unsigned char on) override { enabled = on; }
  unsigned char GetSoundEnabled() override { return enabled; }

  std::vector<CMedia*> played;
  std::vector<unsigned int> stopped;
  std::vector<std::pair<int, int>> vibrations;
  std::set<unsigned int> playing;
  unsigned int next = 100;
  unsigned char enabled = 1;
};

class Controller : public ::testing::Test {
 protected:
  void Begin(int width = 480, int height = 320, int levelBits = -1) {
    shell = new shelltest::ShellApp(width, height);
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    Bytes face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(face.size(), 1000u) << "fonts-dejavu-core";
    packwriter::Pack pack = GamePack();
    AddFonts(pack, face);
    AddControllerFixtures(pack);
    if (extraFixtures != nullptr) extraFixtures(pack);
    if (levelBits >= 0) {
      settingswriter::Settings settings;
      settings.ints.push_back({FernixGame::kKeyLevels, levelBits});
      packwriter::WriteFile(shell->dir.file("settings.dat"), settingswriter::Build(settings));
    }
    if (settingsFile != nullptr)
      packwriter::WriteFile(shell->dir.file("settings.dat"), *settingsFile);
    ASSERT_EQ(shell->Start(pack), 0);
    FakeJavaCallbacks::Reset();
    player = new FakePlayer();
    CApp::Running()->m_mediaPlayer = player;
    node = new VIdirorOdov();
    node->Start();
    game = VIdirorOdov::m_fernixGame;
    ASSERT_NE(game, nullptr);
  }
  void TearDown() override {
    if (node != nullptr) {
      node->Stop();
      delete node;
    }
    EXPECT_EQ(VIdirorOdov::m_fernixGame, nullptr);
    if (CApp* app = CApp::Running()) app->m_mediaPlayer = nullptr;
    delete player;
    delete shell;
  }
  // When set, the settings file the game finds at its start.
  const Bytes* settingsFile = nullptr;
  // A game in play after its intro, the glider in level 0.
  void BeginFlyingLevel0() {
    Begin();
    game->m_state = FernixGame::kPlay;
    game->m_introFinished = 1;
    node->HandleUpdate(16);
    game->m_craft->setLevel(0, false);
  }
  // Ends one case of a table that starts a game per case.
  void End() {
    TearDown();
    node = nullptr;
    player = nullptr;
    shell = nullptr;
  }
  // Frames of ms until the state changes or count frames have run.
  void Frames(int count, int ms) {
    for (int i = 0; i < count; ++i) node->HandleUpdate(ms);
  }
  int Slot(CMedia* media) {
    for (int i = 0; i < FernixGame::kAudioSlots; ++i)
      if (media != nullptr && game->m_audio[i].media == media) return i;
    return -1;
  }

  void (*extraFixtures)(packwriter::Pack&) = nullptr;
  shelltest::ShellApp* shell = nullptr;
  FakePlayer* player = nullptr;
  VIdirorOdov* node = nullptr;
  FernixGame* game = nullptr;
};

TEST_F(Controller, HostUnpacksSensorsAndPointersAndSetsTheViewportHeight) {
  Begin();
  // y field 0x000005 in bits 21-41, x field 0x1FFFFF in bits 0-20, z 3.
  const uint64_t v = 0x1FFFFFull | 5ull << 21 | 3ull << 42;
  game->m_state = FernixGame::kPlay;
  node->HandleEvent(flight::kKitAccelerometer, static_cast<uint32_t>(v),
                    static_cast<uint32_t>(v >> 32));
  // The first sample of the glider's tilt mean (the other samples still 0).
  const float* tilt = game->m_craft->acceleration();
  EXPECT_EQ(tilt[0], -1.0f / 65536 / Craft::kRing);
  EXPECT_EQ(tilt[1], -5.0f / 65536 / Craft::kRing);
  EXPECT_EQ(tilt[2], 3.0f / 65536 / Craft::kRing);

  // Pointers reach the waiting glider's camera: on a 2x2 screen a press arms
  // the launch tap only on the glider's own pixel, and a release there launches.
  Camera* camera = game->m_craft->camera();
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(game->m_craft->state(), Craft::kStateOnPad);
  camera->setScreenSize(2, 2);
  struct Press {
    int craftX, craftY;
    bool arms;
  } presses[] = {
      {301, 77, false}, {299, 77, false}, {300, 78, false}, {300, 76, false}, {300, 77, true}};
  for (const Press& p : presses) {
    camera->setCraftScreenCoordinates(p.craftX, p.craftY);
    node->HandleEvent(flight::kKitTouchDown, 0, (77u << 16) | 300u);
    EXPECT_EQ(camera->tapArmed(), p.arms) << p.craftX << "," << p.craftY;
  }
  camera->setCraftScreenCoordinates(101, 200);  // released off the glider: no launch
  node->HandleEvent(flight::kKitMappedRelease, 0, (200u << 14) | 100u);
  EXPECT_FALSE(camera->tapArmed());
  EXPECT_EQ(camera->getState(), flight::kCameraOrbit);
  camera->setCraftScreenCoordinates(300, 77);
  node->HandleEvent(flight::kKitTouchDown, 0, (77u << 16) | 300u);
  ASSERT_TRUE(camera->tapArmed());
  camera->setCraftScreenCoordinates(100, 200);
  node->HandleEvent(flight::kKitMappedRelease, 0, (200u << 14) | 100u);
  EXPECT_FALSE(camera->tapArmed());
  EXPECT_EQ(camera->getState(),
            flight::kCameraSwingingBack);  // the tap swings the camera behind the glider

  node->m_x = 3;
  node->m_width = 77;
  node->m_height = 9;
  node->HandleEvent(flight::kKitScreenSizeChanged, 0, 0);
  EXPECT_EQ(node->m_x, 3);
  EXPECT_EQ(node->m_width, 77);
  EXPECT_EQ(node->m_height, 320);
  // Unknown system ids reach nothing.
  constexpr uint32_t kUnknownEvent = 0x12345678;
  node->HandleEvent(kUnknownEvent, 1, 2);
  EXPECT_EQ(game->getMenu(), nullptr);
}

// Closing the game writes the glider's progress: it saves while being deleted,
// before the settings store goes.
TEST_F(Controller, ShutdownWritesTheGlidersProgress) {
  Begin();
  game->m_craft->setAccelerometerOrigin(-0.5f, 0.25f, -0.75f);
  node->Stop();
  delete node;
  node = nullptr;
  DataStorage saved("settings.dat");
  ASSERT_TRUE(saved.load());
  EXPECT_FLOAT_EQ(saved.getFloat(0x2dbcfb30), 0.25f);
}

// Progress saved by a game whose file gained bytes after its four parts (a stray byte from a
// copy tool, a newer game's additions) still loads, and is still there after the game closes.
TEST_F(Controller, SettingsWithBytesAfterTheFourPartsKeepTheirProgress) {
  settingswriter::Settings settings;
  settings.ints.push_back({FernixGame::kKeyLevels, 0x7});
  settings.floats.push_back({0x2dbcfb30, 0.25f});
  Bytes file = settingswriter::Build(settings);
  file.push_back(0);
  settingsFile = &file;
  extraFixtures = AddEveryLevel;  // levels 1..3 can be entered
  Begin();
  EXPECT_EQ((std::vector<int>(game->m_unlocked, game->m_unlocked + 5)),
            (std::vector<int>{1, 1, 1, 1, 0}));
  EXPECT_FLOAT_EQ(game->m_craft->accelerometerOrigin()[1], 0.25f);
  node->Stop();  // the game closes and saves
  delete node;
  node = nullptr;
  DataStorage saved("settings.dat");
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.getInt(FernixGame::kKeyLevels), 0x7);
  EXPECT_FLOAT_EQ(saved.getFloat(0x2dbcfb30), 0.25f);
  EXPECT_FALSE(kq::testing::FileExists(shell->dir.file("settings.dat.bad")));
}

// A file the game cannot read is moved aside, replacing an older copy, before the game writes a
// fresh one; when it cannot be moved aside, nothing is written over it.
TEST_F(Controller, SettingsThatDoNotLoadAreKeptAsideNeverWrittenOver) {
  settingswriter::Settings settings;
  settings.ints.push_back({FernixGame::kKeyLevels, 0x7});
  settings.overrideCount[1] = true;
  settings.count[1] = 40;  // floats announced beyond the file's end
  const Bytes damaged = settingswriter::Build(settings);
  for (bool asideIsAFolder : {false, true}) {
    SCOPED_TRACE(asideIsAFolder ? "the aside name is taken by a folder" : "an older copy aside");
    settingsFile = &damaged;
    Begin();
    const std::string file = shell->dir.file("settings.dat");
    const std::string aside = file + ".bad";
    if (asideIsAFolder)
      ASSERT_EQ(mkdir(aside.c_str(), 0700), 0);
    else
      packwriter::WriteFile(aside, Bytes{1, 2, 3});
    EXPECT_EQ((std::vector<int>(game->m_unlocked, game->m_unlocked + 2)),
              (std::vector<int>{1, 0}));  // nothing of it was read
    node->Stop();                         // the game closes and saves
    delete node;
    node = nullptr;
    if (asideIsAFolder) {
      EXPECT_EQ(kq::testing::ReadFile(file), damaged);
      rmdir(aside.c_str());
    } else {
      EXPECT_EQ(kq::testing::ReadFile(aside), damaged);
      DataStorage fresh("settings.dat");
      EXPECT_TRUE(fresh.load());  // the game's own new file
      EXPECT_EQ(fresh.hasInt(FernixGame::kKeyLevels), 0);
    }
    End();
  }
}

TEST_F(Controller, FocusLossOpensThePauseMenuOnlyInPlayAfterTheIntro) {
  Begin();
  game->m_state = FernixGame::kIntro1;
  node->HandleEvent(flight::kKitFocusLost, 0, 0);
  EXPECT_EQ(game->getMenu(), nullptr);
  EXPECT_EQ(game->m_state, FernixGame::kIntro1);

  game->m_state = FernixGame::kPlay;
  node->HandleEvent(flight::kKitFocusLost, 0, 0);  // intro not finished yet
  EXPECT_EQ(game->getMenu(), nullptr);
  game->m_introFinished = 1;
  node->HandleEvent(flight::kKitFocusLost, 0, 0);
  ASSERT_NE(game->getMenu(), nullptr);
  EXPECT_EQ(game->m_state, FernixGame::kInterrupted);
  EXPECT_EQ(game->m_paused, 1);
  EXPECT_EQ(FakeJavaCallbacks::calls().lockReleases, 1);
  EXPECT_EQ(game->getMenu()->getItemCount(), 5);
  EXPECT_EQ(game->getMenu()->getEventId(0), flight::kEventQuitToMap);
}

TEST_F(Controller, TitleThroughTheIntroToTheLevelMap) {
  extraFixtures = AddEveryLevel;
  Begin(480, 320, 0b000101);
  EXPECT_EQ(game->m_state, FernixGame::kTitle);
  node->HandleUpdate(100);  // the first frame counts no time
  EXPECT_EQ(game->m_originCountdown, 250);
  node->HandleUpdate(100);
  EXPECT_EQ(game->m_originCountdown, 150);
  // Icons follow levels 0, 1 and 3 unlocked.
  auto* world = static_cast<m3g::IWorld*>(game->m_worlds[0]);
  ASSERT_NE(world, nullptr);
  for (int level = 0; level < 7; ++level) {
    const bool unlocked = level == 0 || level == 1 || level == 3;
    m3g::IObject3D* on = world->find(static_cast<int32_t>(kUnlockedIcons[level]));
    m3g::IObject3D* off = world->find(static_cast<int32_t>(kLockedIcons[level]));
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(static_cast<m3g::INode*>(on)->isRenderingEnabled(), unlocked ? 1 : 0) << level;
    EXPECT_EQ(static_cast<m3g::INode*>(off)->isRenderingEnabled(), unlocked ? 0 : 1) << level;
    on->Release();
    off->Release();
  }
  // The start area is x 285-480, y 245-320, exclusive.
  game->onPointerPressed(285, 300);
  EXPECT_EQ(game->m_state, FernixGame::kTitle);
  game->onPointerPressed(300, 300);
  EXPECT_EQ(game->m_state, FernixGame::kIntro1);
  ASSERT_FALSE(player->played.empty());
  EXPECT_LE(Slot(player->played.back()), 3);  // a music track
  Frames(int(kIntroPart1Ms / 100) + 1, 100);
  EXPECT_EQ(game->m_state, FernixGame::kIntro2);
  EXPECT_EQ(game->m_introFinished, 0);
  Frames(11, 100);
  EXPECT_EQ(game->m_state, FernixGame::kLevelMap);
  EXPECT_EQ(game->m_introFinished, 1);
  // Both passes: the island's textured landscape with each level's icon where the map puts it
  // (unlocked or locked), then the pause button's bars at the top left.
  node->HandleRender();
  const framepixels::Frame frame{480, 320, shell->gl.ReadPixels()};
  for (int level = 0; level < 7; ++level) {
    const bool unlocked = level == 0 || level == 1 || level == 3;
    EXPECT_TRUE(
        framepixels::IconAt(frame, level, unlocked, game->m_iconX[level], game->m_iconY[level]))
        << level;
  }
  EXPECT_GT(framepixels::Colours(frame, 140, 200, 340, 300), 200u);
  EXPECT_TRUE(framepixels::ColourNear(frame, 19, 20, flightart::kPauseBars & 0xFFFFFF, 0, 8));
}

// On its pad the glider tells the camera where it is on the screen, so a tap
// on it arms the launch; it lets the screen lock after a minute's wait.
TEST_F(Controller, GliderOnItsPadArmsTheLaunchTapAndLetsTheScreenLockWhileIdle) {
  Begin();
  node->HandleUpdate(16);
  game->m_craft->setLevel(0, false);
  game->m_state = FernixGame::kPlay;
  Frames(2, 20);
  ASSERT_EQ(game->m_craft->state(), Craft::kStateOnPad);
  game->m_craft->onPointerPressed(240, 160);
  EXPECT_TRUE(game->m_craft->camera()->tapArmed());
  // The clear screen brought the customisation tab.
  EXPECT_NE(game->m_customizePopup, nullptr);
  // Waiting a minute on the pad lets the screen lock; the launch holds it again.
  const int releases = FakeJavaCallbacks::calls().lockReleases;
  game->m_idleTime = 0;
  game->m_craft->update(60000);
  EXPECT_EQ(FakeJavaCallbacks::calls().lockReleases, releases);
  game->m_craft->update(1);
  EXPECT_EQ(FakeJavaCallbacks::calls().lockReleases, releases + 1);
  EXPECT_EQ(game->m_idleTime, 0);
  game->m_craft->onPointerReleased(240, 160);
  const int acquires = FakeJavaCallbacks::calls().lockAcquires;
  for (int i = 0; i < 3 && game->m_craft->state() == Craft::kStateOnPad; ++i)
    game->m_craft->update(20);
  ASSERT_EQ(game->m_craft->state(), Craft::kStateLaunching);
  EXPECT_EQ(FakeJavaCallbacks::calls().lockAcquires, acquires + 1);
  EXPECT_EQ(game->m_idleTime, 0);
}

// The glider and its camera measure touches on the controller's screen (800 x 480 here): a press
// within half its width of the glider arms the launch, a drag cancels it beyond 5 % of the width,
// and the recalibration corner is the screen's own.
TEST_F(Controller, GliderTouchesMeasureTheControllersScreen) {
  Begin(800, 480);
  game->m_settings->addBoolean(0x30c76b66, true);  // no first-flight popup
  node->HandleUpdate(16);
  game->m_state = FernixGame::kPlay;
  Craft& craft = *game->m_craft;
  struct Case {
    const char* name;
    int pressDx, dragDx;
    bool launches;
  };
  const Case cases[] = {{"drag of 35 px", 0, 35, true},
                        {"drag of 45 px", 0, 45, false},
                        {"press 300 px right of the glider", 300, 0, true},
                        {"press 420 px right of the glider", 420, 0, false}};
  for (const Case& c : cases) {
    craft.setLevel(0, false);
    Frames(2, 20);
    ASSERT_EQ(craft.state(), Craft::kStateOnPad);
    m3g::IObject3D* body = craft.world()->find(kBodyNode);
    ASSERT_NE(body, nullptr);
    int x = -1, y = -1;
    const bool placed = craft.ScreenPosition(static_cast<m3g::INode*>(body), &x, &y);
    body->Release();
    ASSERT_TRUE(placed);
    craft.onPointerPressed(x + c.pressDx, y);
    craft.onPointerDragged(x + c.pressDx + c.dragDx, y);
    craft.onPointerReleased(x + c.pressDx + c.dragDx, y);
    EXPECT_EQ(craft.camera()->getState() == flight::kCameraSwingingBack, c.launches) << c.name;
  }
  // In flight only the bottom-right 75 pixels of this screen recalibrate the tilt.
  const float at[3] = {0, -100, 100};
  craft.place(Craft::kStateFlying, at, 0, 90, 0.004f);
  for (int i = 0; i < Craft::kRing; ++i) craft.accelerometer(-0.3f, 0, -0.9f);
  craft.onPointerPressed(500, 300);
  EXPECT_FLOAT_EQ(craft.accelerometerOrigin()[0], -0.55f);
  craft.onPointerPressed(790, 470);
  EXPECT_FLOAT_EQ(craft.accelerometerOrigin()[0], -0.3f);
}

// The wing's three sounds sit in audio slots 12 to 14, reloaded when the wing changes.
TEST_F(Controller, WingSoundsFollowTheChosenWing) {
  Begin();
  const struct {
    int wing;
    uint32_t sounds[3];
  } cases[] = {{0, {0x09000270, 0x0900024A, 0}},
               {7, {0x09000270, 0, 0x090002C2}},
               {4, {0x09000270, 0x0900024A, 0x0900024A}}};
  for (const auto& c : cases) {
    game->m_craft->setCraftStyle(c.wing, -1);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(game->m_audio[12 + i].resourceId, c.sounds[i]) << c.wing << " " << i;
  }
}

// Customisation holds the screen and leaving it lets go.
TEST_F(Controller, GliderCustomisationHoldsTheScreenLock) {
  Begin();
  node->HandleUpdate(16);
  game->m_craft->setLevel(0, false);
  const int acquires = FakeJavaCallbacks::calls().lockAcquires;
  const int releases = FakeJavaCallbacks::calls().lockReleases;
  game->m_craft->handleEvent(flight::kGliderEnterCustomize, 0, 0, 0, 0);
  ASSERT_EQ(game->m_craft->state(), Craft::kStateHeld);
  EXPECT_EQ(FakeJavaCallbacks::calls().lockAcquires, acquires + 1);
  for (int i = 0; i < 60; ++i) game->m_craft->update(20);  // the camera's swing in
  game->m_craft->handleEvent(flight::kGliderLeaveCustomize, 0, 0, 0, 0);
  ASSERT_EQ(game->m_craft->state(), Craft::kStateOnPad);
  EXPECT_EQ(FakeJavaCallbacks::calls().lockReleases, releases + 1);
}

// The customisation panel answers taps once the glider is held and its camera has swung in: the
// controller reports the glider camera's own state to the panel.
TEST_F(Controller, CustomisationPanelAnswersTapsOnceTheCameraHasSwungIn) {
  Begin();
  node->HandleUpdate(16);
  game->m_craft->setLevel(0, false);
  game->m_state = FernixGame::kPlay;
  Frames(2, 20);
  ASSERT_EQ(game->m_craft->state(), Craft::kStateOnPad);
  CustomizePopup* panel = game->m_customizePopup;
  ASSERT_NE(panel, nullptr);
  for (int i = 0; i < 100 && panel->state() != CustomizePopup::kTab; ++i) Frames(1, 20);
  ASSERT_EQ(panel->state(), CustomizePopup::kTab);
  panel->onPointerReleased(2, game->m_height - 2);  // the tab
  ASSERT_EQ(game->m_craft->state(), Craft::kStateHeld);
  for (int i = 0; i < 100 && game->m_craft->camera()->getState() != flight::kCameraCustomize; ++i)
    Frames(1, 20);
  ASSERT_EQ(game->m_craft->camera()->getState(), flight::kCameraCustomize);
  EXPECT_EQ(game->cameraState(), flight::kCameraCustomize);
  for (int i = 0; i < 100 && panel->state() != CustomizePopup::kGrid; ++i) Frames(1, 20);
  ASSERT_EQ(panel->state(), CustomizePopup::kGrid);
  // The first cell holds the glider's first wing, always unlocked: a tap makes it pending.
  int x = 0, y = 0;
  panel->cellCentre(0, &x, &y);
  panel->onPointerReleased(x, y);
  EXPECT_TRUE(panel->pending());
}

TEST_F(Controller, LevelIconStartsPlayAndQuittingReturnsToTheLevelMap) {
  extraFixtures = AddEveryLevel;
  Begin(480, 320, 0b000001);
  node->HandleUpdate(16);
  game->m_state = FernixGame::kLevelMap;
  node->HandleRender();  // places the icons
  ASSERT_GE(game->m_iconX[1], 0);
  // Level 6 is locked: its icon does not count.
  game->onPointerPressed(game->m_iconX[6], game->m_iconY[6]);
  EXPECT_EQ(game->m_craft->level(), -1);
  EXPECT_EQ(game->m_state, FernixGame::kLevelMap);
  game->onPointerPressed(game->m_iconX[1] + 3, game->m_iconY[1] - 2);
  EXPECT_EQ(game->m_craft->level(), 1);
  EXPECT_EQ(game->m_state, FernixGame::kStartLevel);
  const int ads = FakeJavaCallbacks::calls().adEvents;
  Frames(8, 150);
  EXPECT_EQ(game->m_state, FernixGame::kPlay);
  EXPECT_EQ(FakeJavaCallbacks::calls().adEvents, ads + 1);
  // Fade in; the craft flies: a glider put in the air ahead moves along its heading.
  const float start[3] = {0, 0, 100};
  game->m_craft->place(Craft::kStateFlying, start, 0, 90, 0.004f);
  Frames(8, 150);
  EXPECT_GT(game->m_craft->position()[1], start[1]);
  // Pause menu, then quit to the level map.
  game->handleEvent(flight::kEventMenu, -1, -1, -1, nullptr, nullptr, -1);
  EXPECT_EQ(game->m_state, FernixGame::kInterrupted);
  game->handleEvent(flight::kEventQuitToMap, -1, -1, -1, nullptr, nullptr, -1);
  EXPECT_EQ(game->m_state, FernixGame::kLeavingPlay);
  Frames(8, 150);
  EXPECT_EQ(game->m_state, FernixGame::kLevelMap);
}

TEST_F(Controller, ContinueAreaOfTheFinalScalesWithTheScreen) {
  Begin(960, 640);
  struct Case {
    int x, y;
    bool leaves;
  } cases[] = {{641, 551, true}, {640, 600, false}, {880, 600, false},
               {879, 639, true}, {700, 550, false}, {700, 640, false}};
  for (const Case& c : cases) {
    game->m_state = FernixGame::kFinalDone;
    game->getUI()->fade(UI::kFadeIn, 1.0f, 0, 0);
    game->onPointerPressed(c.x, c.y);
    EXPECT_EQ(game->m_state, c.leaves ? FernixGame::kClosingFinal : FernixGame::kFinalDone)
        << c.x << "," << c.y;
  }
}

TEST_F(Controller, CutsceneCueFadeAndReturnToPlay) {
  for (bool noSound : {false, true}) {
    SCOPED_TRACE(noSound);
    Begin();
    game->m_noSound = noSound;
    game->m_state = FernixGame::kPlay;
    game->m_introFinished = 1;
    node->HandleUpdate(16);
    game->handleEvent(flight::kEventFirstCutscene, -1, -1, -1, nullptr, nullptr, -1);
    ASSERT_EQ(game->m_state, FernixGame::kCutscene);
    EXPECT_EQ(game->m_cutsceneDuration, static_cast<int>(kCutscene1Ms));
    player->played.clear();
    node->HandleUpdate(500);  // first frame: 0 ms
    EXPECT_EQ(game->m_cutsceneTimer, 0);
    int cueFrame = -1, fadeOuts = 0, frame = 0;
    UI::FadeStatus lastStatus = game->getFadeStatus();
    while (game->m_state == FernixGame::kCutscene && frame < 100) {
      const size_t before = player->played.size();
      node->HandleUpdate(300);
      ++frame;
      for (size_t i = before; i < player->played.size(); ++i)
        if (Slot(player->played[i]) == 31) {
          EXPECT_EQ(cueFrame, -1) << "cue played twice";
          cueFrame = frame;
        }
      const UI::FadeStatus status = game->getFadeStatus();
      if (status == UI::kFadingOut && lastStatus != UI::kFadingOut) {
        ++fadeOuts;
        // The position first passed 3000 - 1000 in this frame (300 ms steps).
        EXPECT_EQ(frame, 7);
      }
      lastStatus = status;
    }
    EXPECT_EQ(cueFrame, noSound ? -1 : 4);  // 900 -> 1200
    EXPECT_EQ(fadeOuts, 1);
    EXPECT_EQ(game->m_state, FernixGame::kClosingCutscene);
    Frames(10, 300);
    EXPECT_EQ(game->m_state, FernixGame::kPlay);
    EXPECT_EQ(game->m_craft->level(), -1);  // started outside flight
    EXPECT_EQ(game->m_worlds[1], nullptr);
    End();
  }
}

// The glider's cutscene requests (17 + n) report whether the cutscene started.
TEST_F(Controller, GliderLearnsWhetherItsCutsceneStarted) {
  const struct {
    int id, result, state;
  } cases[] = {
      {flight::kEventFirstCutscene, 1, FernixGame::kCutscene},  // world 1 is in the pack
      {flight::kEventFirstCutscene + 2, 0, FernixGame::kPlay},  // world 3 is not: skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    BeginFlyingLevel0();
    EXPECT_EQ(game->craftControllerEvent(c.id, 1), c.result);
    EXPECT_EQ(game->m_state, c.state);
    End();
  }
}

// An award with a cutscene: its popup waits for the cutscene when it started (world 1 of
// cutscene index 0 is in the pack, world 3 of index 2 is not).
TEST_F(Controller, AwardPopupWaitsForItsCutscene) {
  const struct {
    int id, state;
    bool delayed;
  } cases[] = {
      {0x2AA3E42C, FernixGame::kCutscene, true},
      {0x08AB1169, FernixGame::kPlay, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    BeginFlyingLevel0();
    EXPECT_EQ(game->m_craft->handleEvent(flight::kGliderAchievement, c.id, 0, 0, 0),
              flight::kGliderDone);
    EXPECT_EQ(game->m_state, c.state);
    ASSERT_NE(game->m_infoPopup, nullptr);
    if (c.delayed)
      EXPECT_EQ(game->m_infoPopup->delay(),
                game->m_cutsceneDuration - game->m_infoPopup->getPopupDuration());
    else
      EXPECT_EQ(game->m_infoPopup->delay(), 0);
    End();
  }
}

// Level 2's pad 9: the flock's cutscene (4) starts and the pad's popup waits for it.
TEST_F(Controller, FlockPadPopupWaitsForTheFlockCutscene) {
  extraFixtures = [](packwriter::Pack& pack) {
    for (packwriter::Entry& e : pack.entries)
      if (e.index == (kGliderWorld & 0x7FFF)) e.data = GliderWorld(true);
    pack.entries.push_back(
        packwriter::Entry{kLevel2Scene & 0x7FFF, 0x374F8659, Level0Scene(), 4, false, {}});
    pack.entries.push_back(
        packwriter::Entry{0x03000529 & 0x7FFF, 0x374F8659, CutsceneWorld1(), 4, false, {}});
  };
  Begin();
  game->m_state = FernixGame::kPlay;
  game->m_introFinished = 1;
  node->HandleUpdate(16);
  Craft* craft = game->m_craft;
  craft->setLevel(2, false);
  ASSERT_NE(craft->flock(2), nullptr);
  craft->setInputOverride(true, 0, 0);
  const float at[3] = {kPad9At[0] - 2, kPad9At[1], kPad9At[2] + 1};
  craft->place(Craft::kStateFlying, at, -90, 90, 0.004f);
  for (int i = 0; i < 400 && game->m_state == FernixGame::kPlay; ++i) node->HandleUpdate(20);
  ASSERT_EQ(game->m_state, FernixGame::kCutscene + 3);
  EXPECT_EQ(craft->pad(), 9);
  EXPECT_TRUE(craft->flock(2)->running());
  ASSERT_NE(game->m_infoPopup, nullptr);
  EXPECT_EQ(game->m_infoPopup->delay(),
            game->m_cutsceneDuration - game->m_infoPopup->getPopupDuration());
}

TEST_F(Controller, CutsceneThatCannotLoadIsSkipped) {
  extraFixtures = AddEveryLevel;
  Begin();
  game->m_state = FernixGame::kPlay;
  // A glider in flight on level 1: the skip resumes it where it is (a level
  // restart would put it back on its pad).
  game->m_craft->setLevel(1, false);
  const float at[3] = {5, 6, 100};
  game->m_craft->place(Craft::kStateFlying, at, 30, 90, 0.004f);
  game->handleEvent(flight::kEventFirstCutscene + 1, 1, -1, -1, nullptr, nullptr,
                    -1);  // world 2 is not in the pack
  EXPECT_EQ(game->m_state, FernixGame::kPlay);
  EXPECT_EQ(game->m_craft->level(), 1);
  EXPECT_EQ(game->m_craft->state(), Craft::kStateFlying);
  EXPECT_EQ(game->m_craft->position()[0], at[0]);
  EXPECT_EQ(game->m_craft->position()[1], at[1]);
  EXPECT_EQ(game->m_craft->position()[2], at[2]);
  EXPECT_EQ(game->m_worlds[2], nullptr);
  EXPECT_EQ(game->m_animators[2], nullptr);
}

TEST_F(Controller, FinalCutscenePutsItsImagesAndEndsOnTheLevelMap) {
  Begin();
  game->m_state = FernixGame::kPlay;
  game->handleEvent(flight::kEventFinalCutscene, -1, -1, -1, nullptr, nullptr, -1);
  ASSERT_EQ(game->m_state, FernixGame::kFinal);
  // The child paths the final's localised images go to reach the two sprites.
  auto* root = static_cast<m3g::INode*>(static_cast<m3g::IWorld*>(game->m_worlds[19]));
  m3g::INode* top = GetINodeChild(root, 0);
  ASSERT_NE(top, nullptr);
  m3g::INode* c15 = GetINodeChild(top, 15);
  ASSERT_NE(c15, nullptr);
  m3g::INode* a = GetINodeChild(c15, 2);
  m3g::INode* c3 = GetINodeChild(c15, 3);
  ASSERT_NE(c3, nullptr);
  m3g::INode* b = GetINodeChild(c3, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getUserID(), static_cast<int>(kFinalSpriteA));
  EXPECT_EQ(b->getUserID(), static_cast<int>(kFinalSpriteB));
  for (m3g::INode* n : {a, b, c3, c15, top}) n->Release();
  Frames(int(kFinalMs / 250) + 2, 250);
  EXPECT_EQ(game->m_state, FernixGame::kFinalDone);
  game->onPointerPressed(400, 300);
  EXPECT_EQ(game->m_state, FernixGame::kClosingFinal);
  Frames(10, 200);
  EXPECT_EQ(game->m_state, FernixGame::kLevelMap);
  EXPECT_EQ(game->m_worlds[19], nullptr);
}

TEST_F(Controller, MusicTrackFollowsTheRandomDraw) {
  Begin();
  struct Case {
    int low, high, track;
  } cases[] = {{0, 30, 0}, {31, 60, 1}, {61, 90, 2}, {91, 99, 3}};
  for (const Case& c : cases) {
    int64_t seed = 0;
    for (;; ++seed) {
      int64_t s = seed;
      const int r = ::abs(FlightUtil::nextInt(&s) % 100);
      if (r >= c.low && r <= c.high) break;
    }
    game->stopAllAudio();
    game->m_random = seed;
    const size_t before = player->played.size();
    game->playAudio(2, true, false);
    ASSERT_EQ(player->played.size(), before + 1);
    EXPECT_EQ(Slot(player->played.back()), c.track) << c.low;
    EXPECT_EQ(game->m_audio[c.track].loop, 1);
    // Asked again while that track plays: nothing changes.
    const int handle = game->m_audio[c.track].handle;
    game->m_random = seed;
    game->playAudio(0, false, false);
    EXPECT_EQ(player->played.size(), before + 1);
    EXPECT_EQ(game->m_audio[c.track].handle, handle);
    EXPECT_EQ(game->m_audio[c.track].loop, 1);
  }
  // A looping slot whose sound ended is started again.
  game->stopAllAudio();
  game->playAudio(4, true, false);
  const int handle = game->m_audio[4].handle;
  player->playing.erase(static_cast<unsigned>(handle));
  game->loopSound();
  EXPECT_NE(game->m_audio[4].handle, handle);
  EXPECT_EQ(Slot(player->played.back()), 4);
  EXPECT_EQ(game->m_audio[4].loop, 1);

  game->vibrate(120);
  ASSERT_EQ(player->vibrations.size(), 1u);
  EXPECT_EQ(player->vibrations[0], std::make_pair(120, 255));
}

TEST_F(Controller, BackKeyAtTheTitleOpensAndClosesTheQuitConfirmation) {
  Begin();
  node->HandleUpdate(16);
  node->HandleEvent(flight::kKitKeyUp, 12, 0);
  ASSERT_NE(game->getMenu(), nullptr);
  EXPECT_EQ(game->m_quitConfirmation, 1);
  EXPECT_EQ(game->getMenu()->getEventId(1), flight::kEventQuitConfirmed);
  Frames(5, 200);
  EXPECT_EQ(game->getMenu()->getState(), Menu::kOpen);
  node->HandleEvent(flight::kKitKeyUp, 12, 0);
  EXPECT_EQ(game->m_quitConfirmation, 0);
  EXPECT_EQ(game->getMenu()->getState(), Menu::kClosing);
  Frames(5, 200);
  EXPECT_EQ(game->getMenu()->getState(), Menu::kClosed);
  EXPECT_EQ(game->m_state, FernixGame::kTitle);
}

TEST_F(Controller, QuitConfirmedStopsTheFrameAndExitsOnce) {
  Begin();
  node->HandleUpdate(16);
  // A menu whose back button confirms the quit.
  Menu* menu = new Menu(game, 0, 1, 2, 611, 1, 0, 0);
  menu->addBackButton(1010, 41);
  game->m_menu = menu;
  menu->open(1);
  Frames(5, 200);
  ASSERT_EQ(menu->getState(), Menu::kOpen);
  menu->onPointerReleased(menu->getBackX(), menu->getBackY());
  int result = 0;
  for (int i = 0; i < 10 && result == 0; ++i) result = game->update(200);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(CApplet::m_pThis->m_exit, 1);
  node->Stop();
  delete node;
  node = nullptr;
  CApp::Running()->m_mediaPlayer = nullptr;
  delete player;
  player = nullptr;
  JNILink_tickAndDraw(16);
  JNILink_tickAndDraw(16);
  EXPECT_EQ(FakeJavaCallbacks::calls().destroys, 1);
}

TEST_F(Controller, UnlockingAnUnlockedLevelShowsThePopupAndKeepsTheKey) {
  Begin();
  game->handleEvent(flight::kEventUnlockLevel, 2, -1, -1, nullptr, nullptr, -1);
  EXPECT_EQ(game->m_unlocked[2], 1);
  EXPECT_EQ(game->getSettings()->getInt(FernixGame::kKeyLevels), 2);
  ASSERT_NE(game->m_infoPopup, nullptr);
  EXPECT_EQ(game->m_infoPopup->state(), InfoPopup::kSlidingIn);
  EXPECT_FALSE(game->m_infoPopup->hasPending());
  // A stored word that a rewrite would change (bit 6 names no level).
  game->getSettings()->addInt(FernixGame::kKeyLevels, 0x42);
  game->handleEvent(flight::kEventUnlockLevel, 2, -1, -1, nullptr, nullptr, -1);
  EXPECT_TRUE(game->m_infoPopup->hasPending());  // waits behind the shown one
  EXPECT_EQ(game->getSettings()->getInt(FernixGame::kKeyLevels), 0x42);
  game->handleEvent(flight::kEventUnlockLevel, 3, -1, -1, nullptr, nullptr,
                    -1);  // a locked one is written
  EXPECT_EQ(game->getSettings()->getInt(FernixGame::kKeyLevels), 2 | 4);
  // The banner slides in, stays its display time, slides out, shows the
  // waiting message the same way, and goes once it has closed.
  int shownFrames = 0, openings = 0, frames = 0;
  int last = -1;
  for (; frames < 1000 && game->m_infoPopup != nullptr; ++frames) {
    node->HandleUpdate(50);
    if (game->m_infoPopup == nullptr) break;
    const int state = game->m_infoPopup->state();
    if (state == InfoPopup::kShown) {
      ++shownFrames;
      EXPECT_EQ(game->m_infoPopup->y(), 0.0f);
    }
    if (state == InfoPopup::kSlidingIn && last != InfoPopup::kSlidingIn) ++openings;
    last = state;
  }
  EXPECT_EQ(game->m_infoPopup, nullptr);
  EXPECT_EQ(openings, 2);  // the first message and the one that waited
  EXPECT_GE(shownFrames, 2 * 7000 / 50 - 2);
  EXPECT_LE(shownFrames, 2 * 7000 / 50 + 2);
}

TEST_F(Controller, TheBannerKeepsItsOwnTextsAndATapOnItClosesIt) {
  Begin();
  wchar_t title[] = L"Title";
  wchar_t text[] = L"Level two";
  game->handleEvent(flight::kEventInfo, -1, -1, 1145, title, text, -1);
  // The caller's buffers stay the caller's: the banner shows copies.
  title[0] = text[0] = L'X';
  ASSERT_NE(game->m_infoPopup, nullptr);
  EXPECT_EQ(std::wstring(game->m_infoPopup->title()), L"Title");
  EXPECT_EQ(std::wstring(game->m_infoPopup->text()), L"Level two");
  for (int i = 0; i < 100 && game->m_infoPopup->state() != InfoPopup::kShown; ++i)
    node->HandleUpdate(50);
  ASSERT_EQ(game->m_infoPopup->state(), InfoPopup::kShown);
  game->onPointerReleased(game->getWidth() / 2 + 150, 10);  // beside the banner
  EXPECT_EQ(game->m_infoPopup->state(), InfoPopup::kShown);
  game->onPointerReleased(game->getWidth() / 2, 10);
  EXPECT_EQ(game->m_infoPopup->state(), InfoPopup::kSlidingOut);
}

// The glider's counters reach the popups: crystals of every level by colour,
// and a flock or challenge result becomes a banner with its own body.
TEST_F(Controller, CrystalCountsAndResultBannersComeFromTheGlider) {
  Begin();
  ASSERT_NE(game->m_craft, nullptr);
  const struct {
    int colour, collected, total;
  } cases[] = {{0, 0, 10}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};  // blue groups of levels 0 and 6
  for (const auto& c : cases) {
    int collected = -1, total = -1;
    game->crystalCounts(c.colour, &collected, &total);
    EXPECT_EQ(collected, c.collected) << c.colour;
    EXPECT_EQ(total, c.total) << c.colour;
  }
  wchar_t body[] = L"1:23.4";
  game->craftShowResult(0x21ff0290, body, 1150, -1);
  body[0] = L'X';
  ASSERT_NE(game->m_infoPopup, nullptr);
  EXPECT_EQ(std::wstring(game->m_infoPopup->text()), L"1:23.4");

  game->m_craft->handleEvent(flight::kGliderBlueCrystal, 0, 0, 0, 0);
  int collected = -1, total = -1;
  game->crystalCounts(0, &collected, &total);
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(total, 10);
}

TEST_F(Controller, MenuSlidesClampsItsItemsAndHitsItsBackButton) {
  Begin();
  node->HandleUpdate(16);
  Menu* menu = new Menu(game, 12, 1, 2, 611, 1, 0, 0);
  EXPECT_EQ(menu->getItemCount(), 10);
  menu->addBackButton(1010, 2);
  game->m_menu = menu;
  menu->open(1);
  EXPECT_EQ(menu->getSlideY(), -320.0f);
  menu->update(400);  // first update: 0 ms
  menu->update(639);
  EXPECT_EQ(menu->getState(), Menu::kOpening);
  menu->update(1);
  EXPECT_EQ(menu->getState(), Menu::kOpen);
  EXPECT_EQ(menu->getBackX(), 239);
  // The back button sits 28 above the background's height (611 of the fixtures).
  ASSERT_EQ(flightscenes::kControllerOverlays[2].id, 611u);
  EXPECT_EQ(menu->getBackY(), static_cast<int>(flightscenes::kControllerOverlays[2].height) - 28);
  struct Case {
    int dx, dy;
    bool selects;
  } cases[] = {{29, 0, true}, {30, 0, false}, {0, -29, true}, {0, -30, false}, {-29, 29, true}};
  for (const Case& c : cases) {
    Menu probe(game, 0, 1, 2, 611, 1, 0, 0);
    probe.addBackButton(1010, 2);
    probe.open(0);
    probe.update(0);
    probe.update(1000);
    ASSERT_EQ(probe.getState(), Menu::kOpen);
    probe.onPointerReleased(probe.getBackX() + c.dx, probe.getBackY() + c.dy);
    EXPECT_EQ(probe.getState(), c.selects ? Menu::kClosing : Menu::kOpen) << c.dx << "," << c.dy;
  }
  // Closed without a selection: no event reaches the controller.
  game->m_state = FernixGame::kLevelMap;
  menu->close();
  Frames(10, 100);
  EXPECT_EQ(menu->getState(), Menu::kClosed);
  EXPECT_EQ(game->m_state, FernixGame::kLevelMap);
  EXPECT_EQ(game->m_destroyMenu, 0);
}

TEST_F(Controller, MenuItemThatReplacesItsMenuDoesNotFreeItUnderItsUpdate) {
  Begin();
  node->HandleUpdate(16);
  game->m_state = FernixGame::kLevelMap;
  Menu* menu = new Menu(game, 0, 1, 2, 611, 1, 0, 0);
  menu->addBackButton(1010, 6);  // the reset confirmation replaces the menu
  game->m_menu = menu;
  menu->open(1);
  Frames(5, 200);
  menu->onPointerReleased(menu->getBackX(), menu->getBackY());
  Frames(5, 200);
  ASSERT_NE(game->getMenu(), nullptr);
  EXPECT_NE(game->getMenu(), menu);
  EXPECT_EQ(game->m_resetConfirmation, 1);
  EXPECT_EQ(game->getMenu()->getEventId(1), flight::kEventReset);
  EXPECT_EQ(game->m_retiredMenu, nullptr);

  // The same while the controller goes: its last slide runs in the destructor.
  Menu* last = new Menu(game, 0, 1, 2, 611, 1, 0, 0);
  last->addBackButton(1010, 43);  // the information panel replaces the menu
  delete game->m_menu;
  game->m_menu = last;
  last->open(1);
  Frames(5, 200);
  last->onPointerReleased(last->getBackX(), last->getBackY());
  ASSERT_EQ(last->getState(), Menu::kClosing);
  node->Stop();
  EXPECT_EQ(VIdirorOdov::m_fernixGame, nullptr);
}

TEST_F(Controller, ResumeKeepsTheRunningFade) {
  Begin();
  node->HandleUpdate(16);
  game->fade(UI::kFadeOut, 1.0f, 1000);
  node->HandleUpdate(500);
  UI* before = game->getUI();
  node->HandleEvent(flight::kKitFocusGained, 0, 0);
  EXPECT_EQ(game->getFadeStatus(), UI::kFadingOut);
  EXPECT_NE(game->getUI(), before);
  // The new overlay's first update counts no time; the rest of the fade follows.
  node->HandleUpdate(100);
  node->HandleUpdate(499);
  EXPECT_EQ(game->getFadeStatus(), UI::kFadingOut);
  node->HandleUpdate(1);
  EXPECT_EQ(game->getFadeStatus(), UI::kCovered);
  // A state waiting for the cover goes on.
  game->m_state = FernixGame::kLeavingPlay;
  node->HandleUpdate(16);
  EXPECT_EQ(game->m_state, FernixGame::kLevelMap);
}

TEST_F(Controller, NodeInTheCameraPlaneHasNoScreenPosition) {
  Begin();
  auto* world = static_cast<m3g::IWorld*>(game->m_worlds[0]);
  m3g::IGroup* group = nullptr;
  ASSERT_EQ(game->m_system->createObject(m3g::kTypeGroup, reinterpret_cast<void**>(&group)), 0);
  world->addChild(group);
  // At the title's eye, and 20 units along its line of sight.
  struct Case {
    float ahead;
    int x, y;
  } cases[] = {{0, -1, -1}, {20, 240, 160}};
  for (const Case& c : cases) {
    group->setTranslation(kTitleEye[0] + c.ahead * kTitleLook[0],
                          kTitleEye[1] + c.ahead * kTitleLook[1],
                          kTitleEye[2] + c.ahead * kTitleLook[2]);
    int x = 0, y = 0;
    game->getScreenCoordinates(world, group, &x, &y);
    EXPECT_EQ(x, c.x) << c.ahead;
    EXPECT_EQ(y, c.y) << c.ahead;
  }
  world->removeChild(group);
  group->Release();
}

TEST_F(Controller, NormalizedGroupHandsItsTranslationToItsChildren) {
  Begin();
  auto* world = static_cast<m3g::IWorld*>(game->m_worlds[0]);
  m3g::IGroup* group = nullptr;
  m3g::IGroup* child = nullptr;
  ASSERT_EQ(game->m_system->createObject(m3g::kTypeGroup, reinterpret_cast<void**>(&group)), 0);
  ASSERT_EQ(game->m_system->createObject(m3g::kTypeGroup, reinterpret_cast<void**>(&child)), 0);
  world->addChild(group);
  group->addChild(child);
  group->setTranslation(1, 2, 3);
  child->setTranslation(10, 0, -1);
  float before[3], after[3], t[3];
  game->getWorldCoordinatePosition(world, child, before);
  EXPECT_EQ((std::vector<float>{before[0], before[1], before[2]}), (std::vector<float>{11, 2, 2}));
  FlightUtil::normalizePosition(group);
  group->getTranslation(t);
  EXPECT_EQ((std::vector<float>{t[0], t[1], t[2]}), (std::vector<float>{0, 0, 0}));
  child->getTranslation(t);
  EXPECT_EQ((std::vector<float>{t[0], t[1], t[2]}), (std::vector<float>{11, 2, 2}));
  game->getWorldCoordinatePosition(world, child, after);
  EXPECT_EQ((std::vector<float>{after[0], after[1], after[2]}), (std::vector<float>{11, 2, 2}));
  world->removeChild(group);
  child->Release();
  group->Release();
}

}  // namespace controller_test
