// The game at every screen size it accepts draws its 2D images once at their
// scaled size where the layout puts them: the pause button in the corner of
// the level map and of the flight, the first flight's tip banner with its
// texts inside it, the customisation panel with its wing cells and their
// names, the pause menu's panel, item texts and back button, the achievements
// panel, each whole on the screen. One session a size, a few frames at each
// stop.
#include <gtest/gtest.h>

#include <string>

#include "AchievementsPopup.h"
#include "CustomizePopup.h"
#include "FernixGame.h"
#include "FlightArt.h"
#include "FlightDemo.h"
#include "FlightScenes.h"
#include "FramePixels.h"
#include "GameConfig.h"
#include "InfoPopup.h"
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

// The image's top `rows` rows.
flightart::Image TopRows(const flightart::Image& image, uint32_t rows) {
  flightart::Image out(image.width, rows);
  for (uint32_t i = 0; i < rows * image.width; ++i) out.argb[i] = image.argb[i];
  return out;
}

// Light (white or yellow) text pixels in the box (x0, y0)-(x1, y1).
int TextPixels(const Frame& f, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (f.Inside(x, y)) {
        const uint32_t c = f.At(x, y);
        count += (c >> 16) > 190 && (c >> 8 & 0xFF) > 150 ? 1 : 0;
      }
  return count;
}

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{480, 320}, {800, 480}, {960, 640}};

// From the level map, level 0's icon: true once the glider is on pad 0 and the fade is clear.
bool EnterLevel0(flightdemo::Session& s) {
  FernixGame* game = s.game();
  s.Tap(game->m_iconX[0], game->m_iconY[0]);
  return s.FramesUntil(
      [&] { return game->getState() == FernixGame::kPlay && game->getFadeStatus() == UI::kClear; },
      300);
}

TEST(ScreenSizes, HudMenuAndPopupImagesAreDrawnOnceScaledAndWhole) {
  for (const Size size : kSizes) {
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
    ASSERT_TRUE(EnterLevel0(s));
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

TEST(ScreenSizes, TipBannerAndCustomisationPanelAreWholeWithTheirTexts) {
  for (const Size size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    flightdemo::Session s(size.width, size.height);
    ASSERT_EQ(s.Start(), 0);
    std::string log;
    ASSERT_TRUE(flightdemo::TitleToLevelMap(
        s, [](const flightdemo::Shot&) {}, &log))
        << log;
    ASSERT_TRUE(EnterLevel0(s));
    FernixGame* game = s.game();
    // Drawn sizes in screen pixels of a length of the 480 x 320 layout.
    auto drawnW = [&](int w) { return w * size.width / 480; };
    auto drawnH = [&](int h) { return h * size.height / 320; };

    // On pad 0 the first flight's tip: its banner at the top, a little right
    // of the middle, and its title and text inside the banner.
    ASSERT_TRUE(s.FramesUntil(
        [&] {
          return game->m_infoPopup != nullptr && game->m_infoPopup->state() == InfoPopup::kShown;
        },
        300));
    {
      const InfoPopup& tip = *game->m_infoPopup;
      const flightscenes::ImageSize banner = flightscenes::kControllerOverlays[5];
      ASSERT_EQ(banner.id, static_cast<uint32_t>(InfoPopup::kBackground));
      const int w = drawnW(static_cast<int>(banner.width)),
                h = drawnH(static_cast<int>(banner.height));
      const int centre = drawnW(20) + size.width / 2, left = centre - w / 2;
      const Frame f = Read(s);
      EXPECT_TRUE(ScaledImageAt(
          f, flightart::Panel(banner.width, banner.height, flightart::kPanelColour), left, 0, w, h))
          << "tip banner";
      // The texts' column, as wide as they may wrap, lies inside the banner.
      const int textLeft = centre + tip.textX(), textRight = textLeft + tip.wrapWidth();
      EXPECT_GE(textLeft, left) << "tip text";
      EXPECT_LE(textRight, left + w) << "tip text";
      EXPECT_GT(TextPixels(f, textLeft, 0, textRight, h), 50) << "tip text";
    }

    // The glider tab slides up the customisation: the panel in the
    // bottom-left corner, each wing's cell whole at its scaled size and its
    // name under it inside the panel.
    ASSERT_TRUE(s.FramesUntil(
        [&] {
          return game->m_customizePopup != nullptr &&
                 game->m_customizePopup->state() == CustomizePopup::kTab;
        },
        300));
    s.Tap(drawnW(60), size.height - drawnH(10));
    ASSERT_TRUE(s.FramesUntil(
        [&] {
          return game->m_customizePopup != nullptr &&
                 game->m_customizePopup->state() == CustomizePopup::kGrid;
        },
        300));
    for (int i = 0; i < 3; ++i) s.Frame();
    {
      const CustomizePopup& panel = *game->m_customizePopup;
      const flightscenes::ImageSize bg = flightscenes::kControllerOverlays[6];
      ASSERT_EQ(bg.id, static_cast<uint32_t>(CustomizePopup::kPanel));
      const Frame f = Read(s);
      const int panelW = drawnW(static_cast<int>(bg.width));
      const int panelH = drawnH(static_cast<int>(bg.height));
      const int panelTop = size.height - panelH;
      // Its top strip (the tab's row, the close label on its left) where the panel begins.
      const flightart::Image art = flightart::Panel(bg.width, bg.height, flightart::kPanelColour);
      EXPECT_TRUE(ScaledImageAt(f, TopRows(art, 26), 0, panelTop, panelW, drawnH(26)))
          << "customisation panel";
      const int cellW = drawnW(static_cast<int>(flightscenes::kCellSide + 4));
      const int cellH = drawnH(static_cast<int>(flightscenes::kCellSide + 4));
      int cells = 0;
      for (int i = 0; i < CustomizePopup::kMaxCells; ++i) {
        const int item = panel.cellItem(i);
        if (item < 0) continue;
        SCOPED_TRACE("cell " + std::to_string(i));
        ++cells;
        int x = 0, y = 0;
        panel.cellCentre(i, &x, &y);
        const uint32_t image =
            item == 0 ? CustomizePopup::kCellImage : CustomizePopup::kLockedImage;
        EXPECT_TRUE(ScaledImageAt(f, flightscenes::ScreenArt(image), x - cellW / 2, y - cellH / 2,
                                  cellW, cellH));
        int name = -1;
        GameConfig::getWingDetails(item, nullptr, nullptr, nullptr, nullptr, &name, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
        int textW = 0, textH = 0;
        game->getUI()->getTextDimension(name, 5, &textW, &textH, cellW + drawnW(5) - 2, false);
        const int top = y + cellH / 2;
        EXPECT_GT(textH, 0);
        EXPECT_LE(top + textH, size.height) << "its name runs past the screen's bottom";
        EXPECT_GT(TextPixels(f, x - textW / 2, top, x + textW / 2 + 1, top + textH), 15)
            << "its name";
      }
      EXPECT_EQ(cells, panel.columns() * panel.rows());
      EXPECT_GE(panel.rows(), 2);
    }
  }
}

}  // namespace screen_sizes_test
