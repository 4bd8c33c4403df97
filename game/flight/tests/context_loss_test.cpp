// Pausing the game loses the GL context as an Android activity loses it: a new
// context is made current and the old one destroyed with every texture and
// buffer it held, then the link reports lost textures, a new screen size and
// the focus back. The world, the glider and the 2D images drawn afterwards are
// those drawn before the pause, and the flight goes on from where it stopped.
#include <gtest/gtest.h>
#include <math.h>

#include "Craft.h"
#include "FernixGame.h"
#include "FlightArt.h"
#include "FlightDemo.h"
#include "FlightScenes.h"
#include "FramePixels.h"
#include "JNILink.h"
#include "Menu.h"
#include "ShellApp.h"
#include "UI.h"

namespace context_loss_test {

using framepixels::Frame;

constexpr int kLinkFocusLost = 1, kLinkFocusGained = 2, kLinkTexturesLost = 4, kLinkScreenSize = 6;

Frame Read(flightdemo::Session& s) {
  return Frame{flightdemo::kWidth, flightdemo::kHeight, s.shell().gl.ReadPixels()};
}

// Share of pixels (in 1/1000) whose colours differ by more than a few steps.
int ChangedPerMille(const Frame& a, const Frame& b) {
  int changed = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      changed += framepixels::Near(a.At(x, y), b.At(x, y), 6) ? 0 : 1;
  return static_cast<int>(static_cast<int64_t>(changed) * 1000 / (a.width * a.height));
}

// Pixels of the wing's orange cloth in a box about (x, y).
int WingPixels(const Frame& f, int x, int y) {
  int count = 0;
  for (int dy = -40; dy <= 40; ++dy)
    for (int dx = -80; dx <= 80; ++dx) {
      if (!f.Inside(x + dx, y + dy)) continue;
      const uint32_t c = f.At(x + dx, y + dy);
      const int r = c >> 16, g = c >> 8 & 0xFF, b = c & 0xFF;
      count += r > 170 && g > 50 && g < 150 && b < 90 ? 1 : 0;
    }
  return count;
}

// What a player sees of the flight: the sky, the textured island and sea, the
// glider where it flies, the gauges and the pause button.
void ExpectFlightShown(flightdemo::Session& s, const Frame& f, const char* when) {
  SCOPED_TRACE(when);
  int sky = 0;
  for (int y = 0; y < 100; y += 4)
    for (int x = 0; x < f.width; x += 8) {
      const uint32_t c = f.At(x, y);
      sky += (c & 0xFF) > 120 && (c & 0xFF) > (c >> 16) + 30 ? 1 : 0;
    }
  EXPECT_GT(sky, 100);
  EXPECT_GT(framepixels::Colours(f, 150, 200, 330, 240), 400u);
  int x = -1, y = -1;
  ASSERT_TRUE(s.GliderOnScreen(&x, &y));
  EXPECT_GT(WingPixels(f, x, y), 30);
  EXPECT_TRUE(framepixels::ImageAt(f, flightart::Dial(64, 0xFFE8ECF0u, false),
                                   flightscenes::kAltimeterAt[0], flightscenes::kAltimeterAt[1]));
  EXPECT_TRUE(framepixels::ImageAt(f, flightart::Dial(64, 0xFFE8ECF0u, true),
                                   flightscenes::kSpeedGaugeAt[0], flightscenes::kSpeedGaugeAt[1]));
  EXPECT_TRUE(framepixels::ColourNear(f, 19, 20, flightart::kPauseBars & 0xFFFFFF, 0, 8));
}

TEST(ContextLoss, PauseWithANewContextKeepsTheWorldTheImagesAndTheFlight) {
  flightdemo::Session s;
  ASSERT_EQ(s.Start(), 0);
  std::string log;
  ASSERT_TRUE(flightdemo::TitleToLevelMap(
      s, [](const flightdemo::Shot&) {}, &log))
      << log;
  FernixGame* game = s.game();
  s.Tap(game->m_iconX[0], game->m_iconY[0]);
  ASSERT_TRUE(s.FramesUntil(
      [&] { return game->getState() == FernixGame::kPlay && game->getFadeStatus() == UI::kClear; },
      300));
  Craft& craft = *s.craft();
  s.Hold(0);
  for (int i = 0; i < 60; ++i) s.Frame();
  int x = -1, y = -1;
  ASSERT_TRUE(s.GliderOnScreen(&x, &y));
  s.Tap(x, y);
  ASSERT_TRUE(s.FramesUntil([&] { return craft.state() == Craft::kStateFlying; }, 400));
  for (int i = 0; i < 10; ++i) s.Frame();
  ExpectFlightShown(s, Read(s), "before the first pause");

  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    const int state = craft.state();
    const float position[3] = {craft.position()[0], craft.position()[1], craft.position()[2]};
    // The player pauses with the pause button; the menu slides in over the
    // world, which stands still.
    s.Tap(19, 20);
    for (int i = 0; i < 60; ++i) s.Frame();
    ASSERT_EQ(game->getState(), FernixGame::kInterrupted);
    const Frame paused = Read(s);

    // The activity goes to the background and comes back with a new context.
    JNILink_systemEvent(kLinkFocusLost);
    for (int i = 0; i < 3; ++i) s.Frame();
    ASSERT_TRUE(s.shell().gl.Renew());
    JNILink_systemEvent(kLinkTexturesLost);
    JNILink_systemEvent(kLinkScreenSize);
    JNILink_systemEvent(kLinkFocusGained);
    for (int i = 0; i < 60; ++i) s.Frame();
    // The same island, sea, glider, menu and HUD images as before.
    EXPECT_LE(ChangedPerMille(paused, Read(s)), 5);
    ASSERT_EQ(game->getState(), FernixGame::kInterrupted);

    // The menu's back button resumes the flight where it stopped.
    ASSERT_NE(game->m_menu, nullptr);
    s.Tap(game->m_menu->getBackX(), game->m_menu->getBackY());
    ASSERT_TRUE(s.FramesUntil([&] { return game->getState() == FernixGame::kPlay; }, 100));
    for (int i = 0; i < 3; ++i) s.Frame();
    EXPECT_EQ(craft.state(), state);
    const float* now = craft.position();
    EXPECT_LT(hypotf(now[0] - position[0], now[1] - position[1]), 20.0f);
    EXPECT_NEAR(now[2], position[2], 10.0f);
    for (int i = 0; i < 40; ++i) s.Frame();  // the pause button comes back
    ExpectFlightShown(s, Read(s), "after the resume");
  }
}

}  // namespace context_loss_test
