// The intro's loading screen over generated scenes and a small bank: the
// opening, skipping it, the minimum wait, loading in slices, the interrupts,
// the opening's sound, the single-scene and extra-scene cases, and the
// loading scene's picture.
#include <gtest/gtest.h>

#include "Animator.h"
#include "CApp.h"
#include "CResBank.h"
#include "CResourceManager.h"
#include "CSwerveProgressScreen.h"
#include "FakeJavaCallbacks.h"
#include "FernixGame.h"
#include "FlightScenes.h"
#include "FramePixels.h"
#include "KitEvents.h"
#include "ShellApp.h"

namespace progress_screen_test {

using namespace flightscenes;
using flight::kKitMappedPress;
using flight::kKitTouchDown;

class Loading : public ::testing::Test {
 protected:
  void SetUp() override {
    packwriter::Pack pack = GamePack();
    AddLoadingScreen(pack);
    ASSERT_EQ(shell.Start(pack), 0);
    resources = static_cast<CResourceManager*>(CApp::Running()->m_resourceManager);
  }
  void TearDown() override {
    if (screen != nullptr) {
      screen->Stop();
      delete screen;
    }
    bank.Release();
  }
  void Make(std::initializer_list<uint32_t> scenes, int minimumMs) {
    screen = new CSwerveProgressScreen();
    for (uint32_t id : scenes) screen->SetInfo(static_cast<int>(id));
    screen->SetResInfo(&bank, static_cast<int>(kIntroBank), minimumMs);
    ASSERT_EQ(screen->Start(), 0);
  }
  bool SoundLoaded() {
    CResource* r = nullptr;
    return resources->GetResource(kOpeningSound, &r) != 0 && r != nullptr;
  }

  shelltest::ShellApp shell{96, 64};
  CResourceManager* resources = nullptr;
  CResBank bank;
  CSwerveProgressScreen* screen = nullptr;
};

TEST_F(Loading, OpeningEndsThenLoadingWaitsLoadsAndFinishesOnce) {
  Make({kOpeningScene, kLoadingScene}, 500);
  ASSERT_NE(screen->world(0), nullptr);
  ASSERT_NE(screen->world(1), nullptr);
  // The loading scene's animations: 0 the scene, 1 the bar.
  EXPECT_EQ(screen->animator(1)->getDuration(0), static_cast<int>(kLoadingMs));
  EXPECT_EQ(screen->animator(1)->getDuration(1), static_cast<int>(kBarMs));
  EXPECT_EQ(screen->minimumTime(), 500);

  const int adsBefore = FakeJavaCallbacks::calls().adEvents;
  screen->HandleUpdate(40);  // the first update counts no time
  EXPECT_EQ(screen->elapsed(), 0);
  for (int t = 0; t < 2900; t += 100) screen->HandleUpdate(100);
  EXPECT_EQ(screen->currentScene(), 0);
  screen->HandleUpdate(100);  // the opening ends
  EXPECT_EQ(screen->currentScene(), 1);
  EXPECT_EQ(FakeJavaCallbacks::calls().adEvents, adsBefore + 1);
  // The wait is now the loading scene's own animation.
  EXPECT_EQ(screen->minimumTime(), static_cast<int>(kLoadingMs));
  EXPECT_FALSE(screen->loadingStarted());
  screen->HandleUpdate(1999);
  EXPECT_FALSE(screen->loadingStarted());
  screen->HandleUpdate(1);
  EXPECT_TRUE(screen->loadingStarted());
  EXPECT_EQ(screen->progress(), 0);
  EXPECT_EQ(screen->GetInterrupt(), 0);
  screen->HandleUpdate(16);
  EXPECT_EQ(screen->progress(), 100);
  EXPECT_EQ(bank.GetState(), CResBank::kDone);
  EXPECT_EQ(screen->GetInterrupt(), 1);
  // The bar follows the progress.
  EXPECT_EQ(screen->animator(1)->getPosition(1), static_cast<int>(kBarMs));

  // Interrupt 1 is raised once; a later tap raises it again.
  screen->ClearInterrupt();
  screen->HandleUpdate(16);
  EXPECT_EQ(screen->GetInterrupt(), 0);
  EXPECT_EQ(screen->HandleEvent(kKitTouchDown, 0, 10 << 16 | 10), 1);
  EXPECT_EQ(screen->GetInterrupt(), 1);
  EXPECT_GT(screen->HandleRender(), 0);
}

TEST_F(Loading, TapDuringTheOpeningSkipsAndRestartsTheWait) {
  Make({kOpeningScene, kLoadingScene}, 0);
  screen->HandleUpdate(0);
  screen->HandleUpdate(700);
  EXPECT_EQ(screen->elapsed(), 700);
  EXPECT_EQ(screen->HandleEvent(kKitTouchDown, 0, 0), 0);  // passed on after the skip
  EXPECT_EQ(screen->currentScene(), 1);
  EXPECT_EQ(screen->elapsed(), 0);
  EXPECT_EQ(screen->minimumTime(), static_cast<int>(kLoadingMs));
  EXPECT_EQ(screen->GetInterrupt(), 0);
  // A tap before loading has finished is passed on and changes nothing.
  EXPECT_EQ(screen->HandleEvent(kKitMappedPress, 0, 0), 0);
  EXPECT_EQ(screen->currentScene(), 1);
  EXPECT_EQ(screen->GetInterrupt(), 0);
  // The softkey action backs out.
  EXPECT_EQ(screen->HandleEvent(CSwerveProgressScreen::kSoftkeyAction, 0, 0), 1);
  EXPECT_EQ(screen->GetInterrupt(), 2);
}

TEST_F(Loading, MinimumOfZeroLoadsInTheLoadingScenesFirstUpdate) {
  // A loading scene without animations waits 0 ms.
  Make({kOpeningScene, kStillScene}, 0);
  screen->HandleEvent(kKitTouchDown, 0, 0);
  EXPECT_EQ(screen->minimumTime(), 0);
  screen->HandleUpdate(16);
  EXPECT_TRUE(screen->loadingStarted());
}

TEST_F(Loading, LoadingSceneShowsTheIslandUnderTheSky) {
  Make({kOpeningScene, kLoadingScene}, 0);
  screen->HandleEvent(kKitTouchDown, 0, 0);
  screen->HandleUpdate(16);
  ASSERT_EQ(screen->HandleRender(), 1);
  const framepixels::Frame f{96, 64, shell.gl.ReadPixels()};
  // Where the scene puts them on the 96 x 64 screen: the sky above, the
  // island's hill in the middle, the sea below it.
  struct Spot {
    const char* what;
    int x, y;
    uint32_t argb;
  };
  for (const Spot& spot :
       {Spot{"sky", 48, 4, kLoadingSkyColour}, Spot{"sky", 6, 10, kLoadingSkyColour},
        Spot{"island", 48, 25, kLoadingIsland}, Spot{"sea", 48, 58, kLoadingSea},
        Spot{"sea", 8, 56, kLoadingSea}})
    EXPECT_TRUE(framepixels::ColourNear(f, spot.x, spot.y, spot.argb & 0xFFFFFF, 1, 40))
        << spot.what << " at (" << spot.x << ", " << spot.y << "): " << std::hex
        << f.At(spot.x, spot.y);
}

TEST_F(Loading, OpeningSoundPlaysOnceWhenElapsedFirstReaches1000) {
  Make({kOpeningScene, kLoadingScene}, 0);
  screen->HandleUpdate(0);
  screen->HandleUpdate(999);
  EXPECT_FALSE(SoundLoaded());
  screen->HandleUpdate(1);
  EXPECT_TRUE(SoundLoaded());
  // Dropped again, it stays dropped: the sound is not fetched a second time.
  resources->ReleaseResource(kOpeningSound);
  ASSERT_FALSE(SoundLoaded());
  screen->HandleUpdate(500);
  screen->HandleUpdate(500);
  EXPECT_FALSE(SoundLoaded());
}

TEST_F(Loading, SingleSceneLoadsTheBankBehindIt) {
  Make({kOpeningScene}, 300);
  screen->HandleUpdate(0);
  screen->HandleUpdate(299);
  EXPECT_FALSE(screen->loadingStarted());
  screen->HandleUpdate(1);
  screen->HandleUpdate(16);
  EXPECT_EQ(screen->currentScene(), 0);
  EXPECT_EQ(screen->progress(), 100);
  EXPECT_EQ(screen->GetInterrupt(), 1);
  // Past the opening's end it keeps going.
  for (int i = 0; i < 40; ++i) screen->HandleUpdate(100);
  EXPECT_EQ(screen->currentScene(), 0);
  EXPECT_GT(screen->HandleRender(), 0);
}

TEST_F(Loading, ScenesBeyondTwoAreIgnoredAndAFailedBankCountsAsDone) {
  screen = new CSwerveProgressScreen();
  for (uint32_t id : {kOpeningScene, kLoadingScene, kAnimationScene, kPartsScene})
    screen->SetInfo(static_cast<int>(id));
  EXPECT_EQ(screen->sceneCount(), 2);
  screen->SetResInfo(&bank, 0x05000777, 0);  // no such bank
  ASSERT_EQ(screen->Start(), 0);
  screen->HandleEvent(kKitTouchDown, 0, 0);
  screen->HandleUpdate(0);
  screen->HandleUpdate(kLoadingMs);
  screen->HandleUpdate(16);
  EXPECT_TRUE(screen->loadingDone());
  EXPECT_EQ(screen->progress(), 100);
  EXPECT_EQ(screen->GetInterrupt(), 1);
}

TEST_F(Loading, MissingScenesLeaveTheScreenIdle) {
  Make({0x03000999}, 0);
  EXPECT_EQ(screen->world(0), nullptr);
  EXPECT_EQ(screen->HandleUpdate(16), 1);
  EXPECT_EQ(screen->HandleRender(), 0);
  EXPECT_EQ(screen->GetInterrupt(), 0);
}

}  // namespace progress_screen_test
