// The game at every screen size it accepts draws its 2D images once at their
// scaled size where the layout puts them: the pause button in the corner of
// the level map and of the flight, the pause menu's panel, item texts and back button, the
// achievements panel, each whole on the screen. One session a size, a few
// frames at each stop.
#include <gtest/gtest.h>

#include <string>

#include "AchievementsPopup.h"
#include "FernixGame.h"
#include "FlightArt.h"
#include "FlightDemo.h"
#include "FlightScenes.h"
#include "FramePixels.h"
#include "Menu.h"
#include "ShellApp.h"
#include "UI.h"

namespace screen_sizes_test {

using framepixels::Frame;

Frame Read(flightdemo::Session& s) {
  return Frame{s.width(), s.height(), s.shell().gl.ReadPixels()};
}

// The image drawn at `drawnW` x `drawnH` screen pixels with its top-left
// corner at (left, top): every sampled pixel of it (every third row and
// column, those at least 7/8 opaque) lies on the screen, and most show the
// image's colour where the scaled image puts it. A translucent pixel may take
// a little of what lies under it.
::testing::AssertionResult ScaledImageAt(const Frame& f, const flightart::Image& image, int left,
                                         int top, int drawnW, int drawnH) {
  int checked = 0, found = 0;
  for (uint32_t row = 1; row + 1 < image.height; row += 3)
    for (uint32_t column = 1; column + 1 < image.width; column += 3) {
      const uint32_t argb = image.At(column, row);
      if ((argb >> 24) < 0xE0) continue;
      const int x = left + static_cast<int>((column + 0.5) * drawnW / image.width);
      const int y = top + static_cast<int>((row + 0.5) * drawnH / image.height);
      if (!f.Inside(x, y))
        return ::testing::AssertionFailure() << "cut at (" << x << ", " << y << ")";
      ++checked;
      const int tolerance = (argb >> 24) == 0xFF ? 16 : 40;
      found += framepixels::ColourNear(f, x, y, argb & 0xFFFFFF, 1, tolerance) ? 1 : 0;
    }
  if (checked < 8 || found * 5 < checked * 4)
    return ::testing::AssertionFailure() << found << " of " << checked << " pixels in place";
  return ::testing::AssertionSuccess();
}

struct Size {
  int width, height;
};

TEST(ScreenSizes, HudMenuAndPopupImagesAreDrawnOnceScaledAndWhole) {
  for (const Size size : {Size{480, 320}, Size{800, 480}, Size{960, 640}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    flightdemo::Session s(size.width, size.height);
    ASSERT_EQ(s.Start(), 0);
    // Drawn sizes in screen pixels of an image of the 480 x 320 layout.
    auto drawnW = [&](int w) { return w * size.width / 480; };
    auto drawnH = [&](int h) { return h * size.height / 320; };
    const flightart::Image pause = flightart::PauseButton(48, 40, true);
    // The menu and achievements background as the controller's pack draws it.
    const flightscenes::ImageSize bg = flightscenes::kControllerOverlays[2];
    ASSERT_EQ(bg.id, 611u);
    const int bgW = static_cast<int>(bg.width), bgH = static_cast<int>(bg.height);
    const flightart::Image panel = flightart::Panel(bg.width, bg.height, flightart::kPanelColour);

    Frame title;
    std::string log;
    ASSERT_TRUE(flightdemo::TitleToLevelMap(
        s,
        [&](const flightdemo::Shot& shot) {
          if (shot.name == "flight_title") title = Read(s);
        },
        &log))
        << log;
    // The title: the island under the sky, no pause button yet.
    EXPECT_GT(framepixels::Colours(title, size.width / 4, size.height / 2, size.width * 3 / 4,
                                   size.height * 3 / 4),
              300u);
    EXPECT_FALSE(ScaledImageAt(title, pause, 0, 0, drawnW(48), drawnH(40)));
    // The level map: the pause button in the top-left corner.
    EXPECT_TRUE(ScaledImageAt(Read(s), pause, 0, 0, drawnW(48), drawnH(40))) << "level map";

    // Flight: the pause button over the world.
    FernixGame* game = s.game();
    s.Tap(game->m_iconX[0], game->m_iconY[0]);
    ASSERT_TRUE(s.FramesUntil(
        [&] {
          return game->getState() == FernixGame::kPlay && game->getFadeStatus() == UI::kClear;
        },
        300));
    for (int i = 0; i < 10; ++i) s.Frame();
    EXPECT_TRUE(ScaledImageAt(Read(s), pause, 0, 0, drawnW(48), drawnH(40))) << "flight";

    // The pause button opens the menu: its panel in the middle of the screen.
    s.Tap(drawnW(24), drawnH(20));
    ASSERT_TRUE(s.FramesUntil(
        [&] { return game->getMenu() != nullptr && game->getMenu()->getState() == Menu::kOpen; },
        200));
    ASSERT_EQ(game->getState(), FernixGame::kInterrupted);
    const Frame paused = Read(s);
    EXPECT_TRUE(ScaledImageAt(paused, panel, (size.width - drawnW(bgW)) / 2,
                              (size.height - drawnH(bgH)) / 2, drawnW(bgW), drawnH(bgH)))
        << "pause menu";
    // Its items' texts (light glyphs) in the middle of the panel.
    int text = 0;
    for (int y = size.height / 2 - drawnH(60); y < size.height / 2 + drawnH(60); ++y)
      for (int x = size.width / 2 - drawnW(80); x < size.width / 2 + drawnW(80); ++x) {
        const uint32_t c = paused.At(x, y);
        text += (c >> 16) > 190 && (c >> 8 & 0xFF) > 150 ? 1 : 0;
      }
    EXPECT_GT(text, 100) << "pause menu items";
    const flightart::Image back = flightart::Arrow(40, 0, 0xFFFFD040u);
    EXPECT_TRUE(ScaledImageAt(paused, back, game->getMenu()->getBackX() - drawnW(40) / 2,
                              game->getMenu()->getBackY() - drawnH(40) / 2, drawnW(40), drawnH(40)))
        << "back button";

    // Back on the level map, the achievements: their panel in the middle.
    game->handleEvent(9, -1, -1, -1, nullptr, nullptr, -1);
    ASSERT_TRUE(s.FramesUntil([&] { return game->getState() == FernixGame::kLevelMap; }, 300));
    game->handleEvent(3, -1, -1, -1, nullptr, nullptr, -1);
    for (int i = 0; i < 40; ++i) s.Frame();
    EXPECT_TRUE(ScaledImageAt(Read(s), panel, (size.width - drawnW(bgW)) / 2,
                              (size.height - drawnH(bgH)) / 2, drawnW(bgW), drawnH(bgH)))
        << "achievements";
  }
}

}  // namespace screen_sizes_test
