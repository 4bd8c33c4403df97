// The game at every screen size it accepts draws its 2D images once at their
// scaled size where the layout puts them: the pause button in the corner of
// the level map and of the flight, the first flight's tip banner with its
// texts inside it, the customisation panel with its wing cells and their
// names centred under them, the pause menu's panel, item texts and back
// button, the achievements panel with its titles centred under their cells,
// each whole on the screen; and the flight's gauges at their scaled size with
// their needles inside them, clear of one another and of the glider tab. What
// a person judges at each size: the gauges' faces round, the level map's
// icons, emblem and start plate grown with the screen, no cell name cut
// inside a word, every slide as long in game time as on 480 x 320, and a tap
// taken 100 ms after its screen is shown.
//
// Each size is its own test of each of three scripts, a session that plays
// its way once and takes every check at its stop, each stop at the frame it
// came at when each check had a session of its own: the title, the level map,
// and from level 0 straight away the flight's pause menu and, back on the
// map, the achievements; the taps (the title menu slid away by its back
// button, then level 0's icon) with pad 0's tip, gauges and customisation on
// their way; and the slides, timed (the title menu closed by the program, the
// achievements, then level 0), which need a way of their own. The tests
// comparing a size with 480 x 320 play that size's cheap session for the
// reference themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "AchievementsPopup.h"
#include "Camera.h"
#include "Craft.h"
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
#include "np_mem.h"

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

// A box of the screen: left, top, right, bottom (exclusive).
struct Box {
  int x0, y0, x1, y1;
  bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct Size {
  int width, height;
  // The box of a w x h image of the 3D display centred at (x, y) of the 480 x
  // 320 layout: the world is drawn through the screen's aspect with the
  // scene's height of view, so the display grows by the height about the
  // screen's centre.
  Box Display(int x, int y, int w, int h) const {
    const float k = height / 320.0f;
    const int sw = static_cast<int>(w * k), sh = static_cast<int>(h * k);
    const int cx = width / 2 + static_cast<int>((x - 240) * k), cy = static_cast<int>(y * k);
    return Box{cx - sw / 2, cy - sh / 2, cx - sw / 2 + sw, cy - sh / 2 + sh};
  }
  // A length of the 480 x 320 layout on this screen, across and down.
  int W(int v) const { return v * width / 480; }
  int H(int v) const { return v * height / 320; }
  // A length of an image, drawn by the smaller layout factor on both axes.
  int Image(int v) const { return static_cast<int>(v * std::min(width / 480.0, height / 320.0)); }
};
constexpr Size kSizes[] = {{480, 320},  {800, 480},  {854, 480},  {960, 640},
                           {1024, 600}, {1280, 720}, {2560, 1440}};

// The columns of light text pixels in the rows y0..y1 between columns x0 and
// x1: {leftmost, rightmost}, both -1 when there is none.
std::pair<int, int> TextColumns(const Frame& f, int x0, int y0, int x1, int y1) {
  std::pair<int, int> span{-1, -1};
  for (int x = x0; x < x1; ++x)
    if (TextPixels(f, x, y0, x + 1, y1) > 0) {
      if (span.first < 0) span.first = x;
      span.second = x;
    }
  return span;
}

// A row of centred titles under cells at the columns xs, their widest lines
// widths: the row's text starts half the first width left of the first
// column and ends half the last width right of the last (a couple of pixels
// for the glyphs' sides), inside the panel's columns left..right.
::testing::AssertionResult CentredRow(const Frame& f, const std::vector<int>& xs,
                                      const std::vector<int>& widths, int y0, int y1, int left,
                                      int right) {
  const int first = xs.front() - widths.front() / 2, last = xs.back() + (widths.back() + 1) / 2;
  if (first < left || last > right)
    return ::testing::AssertionFailure()
           << "text from " << first << " to " << last << " runs past the panel's sides " << left
           << ", " << right;
  // Within the panel's rim; the glyphs' sides allowed for as the font grows.
  const std::pair<int, int> span = TextColumns(f, left + 8, y0, right - 8, y1);
  const int slack = 3 + (y1 - y0) / 12;
  if (span.first < 0 || abs(span.first - first) > slack || abs(span.second - last) > slack)
    return ::testing::AssertionFailure() << "text from " << span.first << " to " << span.second
                                         << ", centred it runs from " << first << " to " << last;
  return ::testing::AssertionSuccess();
}

// From the level map, level 0's icon: true once the glider is on pad 0 and the fade is clear.
bool EnterLevel0(flightdemo::Session& s) {
  FernixGame* game = s.game();
  s.Tap(game->m_iconX[0], game->m_iconY[0]);
  return s.FramesUntil(
      [&] { return game->getState() == FernixGame::kPlay && game->getFadeStatus() == UI::kClear; },
      300);
}

bool CustomisationIn(const FernixGame* game, int state) {
  return game->m_customizePopup != nullptr && game->m_customizePopup->state() == state;
}
bool AchievementsIn(const FernixGame* game, int state) {
  return game->m_achievementsPopup != nullptr && game->m_achievementsPopup->state() == state;
}

// The needle-coloured pixels within the box: each inside the dial's disc
// (the ellipse its face is drawn as, a pixel of slack); their count.
int NeedlePixels(const Frame& f, const Box& search, const Box& dial, bool* outside) {
  const float cx = (dial.x0 + dial.x1) / 2.0f, cy = (dial.y0 + dial.y1) / 2.0f;
  const float rx = (dial.x1 - dial.x0) * 0.46f + 1, ry = (dial.y1 - dial.y0) * 0.46f + 1;
  int count = 0;
  for (int y = search.y0; y < search.y1; ++y)
    for (int x = search.x0; x < search.x1; ++x) {
      if (!f.Inside(x, y) ||
          !framepixels::Near(f.At(x, y), flightart::kNeedleColour & 0xFFFFFF, 24))
        continue;
      ++count;
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      if (dx * dx + dy * dy > 1) *outside = true;
    }
  return count;
}

// The box of the pixels near `rgb` (within tolerance) inside the search box;
// x1 < x0 when there is none.
Box ColourBox(const Frame& f, const Box& search, uint32_t rgb, int tolerance) {
  Box b{search.x1, search.y1, search.x0 - 1, search.y0 - 1};
  for (int y = search.y0; y < search.y1; ++y)
    for (int x = search.x0; x < search.x1; ++x)
      if (f.Inside(x, y) && framepixels::Near(f.At(x, y), rgb, tolerance)) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1);
        b.y1 = std::max(b.y1, y + 1);
      }
  return b;
}

// The factor images and fonts are drawn by on this screen.
float ImageScale(const Size& size) { return std::min(size.width / 480.0f, size.height / 320.0f); }

// Game time (ms) until done(), one 16 ms frame after another; -1 past the limit.
int MsUntil(flightdemo::Session& s, const std::function<bool()>& done, int limitMs = 6000) {
  for (int ms = 0; ms <= limitMs; ms += flightdemo::kFrameMs) {
    if (done()) return ms;
    s.Frame();
  }
  return -1;
}

// "W x H".
std::string SizeName(const Size& size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}
bool IsDesignSize(const Size& size) { return size.width == 480 && size.height == 320; }
void PrintTo(const Size& size, std::ostream* os) { *os << SizeName(size); }

// The session started and played through the title to the level map, the
// title's picture (drawn 10 frames after the game's first) read into *title
// when given.
::testing::AssertionResult StartToLevelMap(flightdemo::Session& s, Frame* title = nullptr) {
  if (s.Start() != 0) return ::testing::AssertionFailure() << "the application did not start";
  std::string log;
  if (!flightdemo::TitleToLevelMap(
          s,
          [&](const flightdemo::Shot& shot) {
            if (title != nullptr && shot.name == "flight_title") *title = Read(s);
          },
          &log))
    return ::testing::AssertionFailure() << log;
  return ::testing::AssertionSuccess();
}

// The taps' way from the start to pad 0: on the level map the title menu
// opened and slid away by its back button, 100 ms later a tap on level 0's
// icon (*iconTapTaken, set once it is made: one frame after it the level is
// starting), and on pad 0 once the screen is clear.
void TapsToPad0(flightdemo::Session& s, bool* iconTapTaken) {
  ASSERT_TRUE(StartToLevelMap(s));
  FernixGame* game = s.game();
  game->handleEvent(flight::kEventMenu, -1, -1, -1, nullptr, nullptr, -1);
  ASSERT_TRUE(s.FramesUntil(
      [&] { return game->getMenu() != nullptr && game->getMenu()->getState() == Menu::kOpen; },
      300));
  // Its back button slides it away and then closes the title menu.
  s.Tap(game->getMenu()->getBackX(), game->getMenu()->getBackY());
  ASSERT_TRUE(s.FramesUntil([&] { return game->getMenu() == nullptr; }, 300));
  ASSERT_EQ(game->getState(), FernixGame::kLevelMap);
  for (int ms = 0; ms < 100; ms += flightdemo::kFrameMs) s.Frame();
  s.Tap(game->m_iconX[0], game->m_iconY[0]);
  s.Frame();
  *iconTapTaken = game->getState() == FernixGame::kStartLevel ||
                  game->getState() == FernixGame::kStartRewardLevel;
  ASSERT_TRUE(s.FramesUntil(
      [&] { return game->getState() == FernixGame::kPlay && game->getFadeStatus() == UI::kClear; },
      300));
}

// The round gauges: the altimeter, the speed gauge and the thermal lamp.
struct Dial {
  const char* what;
  const int (&at)[2];
  flightscenes::ImageSize image;
  uint32_t face;
};
const Dial kDials[] = {
    {"altimeter", flightscenes::kAltimeterAt, flightscenes::kHudImages[0], 0xE8ECF0},
    {"speed gauge", flightscenes::kSpeedGaugeAt, flightscenes::kHudImages[1], 0xE8ECF0},
    {"thermal lamp", flightscenes::kLampAt, flightscenes::kHudImages[2], 0x80C0FF}};

// The box of the dial's face colour, looked for about where the layout puts
// it, a third of its size around.
Box DrawnFace(const Frame& f, const Size& size, const Dial& d) {
  const Box at = size.Display(d.at[0], d.at[1], static_cast<int>(d.image.width),
                              static_cast<int>(d.image.height));
  const int mx = (at.x1 - at.x0) / 3, my = (at.y1 - at.y0) / 3;
  return ColourBox(f, Box{at.x0 - mx, at.y0 - my, at.x1 + mx, at.y1 + my}, d.face, 12);
}

// Pad 0's first two stops, each at the frame it would be waited for alone
// (the tab may show before the tip or after it): atTip() once the first
// flight's tip is shown, atGauges() three frames after the glider tab shows;
// each waited for up to 300 frames. Returns once both are taken.
void Pad0TipAndGauges(flightdemo::Session& s, const std::function<void()>& atTip,
                      const std::function<void()>& atGauges) {
  FernixGame* game = s.game();
  int tip = -1, tab = -1;
  for (int frame = 0;; ++frame) {
    if (tip < 0 && game->m_infoPopup != nullptr &&
        game->m_infoPopup->state() == InfoPopup::kShown) {
      tip = frame;
      atTip();
    }
    if (tab < 0 && CustomisationIn(game, CustomizePopup::kTab)) tab = frame;
    if (tab >= 0 && frame == tab + 3) atGauges();
    if (tip >= 0 && tab >= 0 && frame >= tab + 3) return;
    ASSERT_FALSE(tip < 0 && frame >= 300) << "the tip is not shown";
    ASSERT_FALSE(tab < 0 && frame >= 300) << "the glider tab is not shown";
    ASSERT_TRUE(s.Frame());
  }
}

// The widths of the gauges' faces drawn on 480 x 320 at the gauges' stop of
// the taps' script, for the sizes to be compared with.
void DesignFaceWidths(float (&widths)[3]) {
  SCOPED_TRACE("480 x 320, the reference for the gauges' faces");
  const Size size = kSizes[0];
  flightdemo::Session s(size.width, size.height);
  bool iconTapTaken = false;
  ASSERT_NO_FATAL_FAILURE(TapsToPad0(s, &iconTapTaken));
  Frame f;
  ASSERT_NO_FATAL_FAILURE(Pad0TipAndGauges(
      s, [] {}, [&] { f = Read(s); }));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kDials[i].what);
    const Box face = DrawnFace(f, size, kDials[i]);
    ASSERT_GT(face.x1, face.x0);
    widths[i] = static_cast<float>(face.x1 - face.x0);
  }
}

class ScreenSizes : public ::testing::TestWithParam<Size> {};

// The title, the level map, and from level 0 the flight, its pause menu and,
// back on the level map, the achievements.
//
// The title: the island under the sky, no pause button yet; the emblem and the
// start plate grown with the screen. The level map as the title script leaves
// it: the pause button in the top-left corner; three frames on, each level's
// icon over its site (level 0 unlocked, the others padlocked), grown as the
// overlay's images. Ten frames into the flight: the pause button over the
// world; it opens the pause menu, whose panel, items and back button are
// whole at their size; the achievements over the level map: their panel and
// each row of titles centred under its cells.
TEST_P(ScreenSizes, TitleLevelMapPauseMenuAndAchievements) {
  const Size size = GetParam();
  SCOPED_TRACE(SizeName(size));
  flightdemo::Session s(size.width, size.height);
  const flightart::Image pause = flightart::PauseButton(48, 40, true);
  // The menu and achievements background as the controller's pack draws it.
  const flightscenes::ImageSize bg = flightscenes::kControllerOverlays[2];
  ASSERT_EQ(bg.id, 611u);
  const int bgW = static_cast<int>(bg.width), bgH = static_cast<int>(bg.height);
  const flightart::Image panel = flightart::Panel(bg.width, bg.height, flightart::kPanelColour);
  const float k = ImageScale(size);

  Frame title;
  ASSERT_TRUE(StartToLevelMap(s, &title));
  FernixGame* game = s.game();
  {
    SCOPED_TRACE("the title");
    EXPECT_GT(framepixels::Colours(title, size.width / 4, size.height / 2, size.width * 3 / 4,
                                   size.height * 3 / 4),
              300u)
        << "the island";
    EXPECT_FALSE(ScaledImageAt(title, pause, 0, 0, size.Image(48), size.Image(40)))
        << "a pause button";
    const Box emblem = size.Display(240, flightscenes::kEmblemAt, 0, 0);
    EXPECT_TRUE(framepixels::ImageAt(title, flightart::Emblem(176, 60), emblem.x0, emblem.y0, k))
        << "the emblem";
    const Box plate =
        size.Display(flightscenes::kStartPlateAt[0], flightscenes::kStartPlateAt[1], 0, 0);
    EXPECT_TRUE(framepixels::ImageAt(title, flightart::PlayButton(96, 40), plate.x0, plate.y0, k))
        << "the start plate";
  }
  // The level map: the pause button in the top-left corner.
  EXPECT_TRUE(ScaledImageAt(Read(s), pause, 0, 0, size.Image(48), size.Image(40))) << "level map";
  // Three frames on, its icons.
  for (int i = 0; i < 3; ++i) s.Frame();
  {
    const Frame map = Read(s);
    for (int level = 0; level < 7; ++level) {
      SCOPED_TRACE("the level map's icon of level " + std::to_string(level));
      const flightart::Image icon =
          flightart::LevelIcon(level, level == 0, flightscenes::kIconSide);
      EXPECT_TRUE(framepixels::ImageAt(map, icon, game->m_iconX[level], game->m_iconY[level], k));
    }
  }

  // Flight: the pause button over the world.
  ASSERT_TRUE(EnterLevel0(s));
  for (int i = 0; i < 10; ++i) s.Frame();
  EXPECT_TRUE(ScaledImageAt(Read(s), pause, 0, 0, size.Image(48), size.Image(40))) << "flight";

  // The pause button opens the menu: its panel in the middle of the screen.
  s.Tap(size.W(24), size.H(20));
  ASSERT_TRUE(s.FramesUntil(
      [&] { return game->getMenu() != nullptr && game->getMenu()->getState() == Menu::kOpen; },
      200));
  ASSERT_EQ(game->getState(), FernixGame::kInterrupted);
  {
    const Frame paused = Read(s);
    EXPECT_TRUE(ScaledImageAt(paused, panel, (size.width - size.Image(bgW)) / 2,
                              (size.height - size.Image(bgH)) / 2, size.Image(bgW),
                              size.Image(bgH)))
        << "pause menu";
    // Its items' texts (light glyphs) in the middle of the panel.
    int text = 0;
    for (int y = size.height / 2 - size.H(60); y < size.height / 2 + size.H(60); ++y)
      for (int x = size.width / 2 - size.W(80); x < size.width / 2 + size.W(80); ++x) {
        const uint32_t c = paused.At(x, y);
        text += (c >> 16) > 190 && (c >> 8 & 0xFF) > 150 ? 1 : 0;
      }
    EXPECT_GT(text, 100) << "pause menu items";
    const flightart::Image back = flightart::Arrow(40, 0, 0xFFFFD040u);
    EXPECT_TRUE(ScaledImageAt(paused, back, game->getMenu()->getBackX() - size.Image(40) / 2,
                              game->getMenu()->getBackY() - size.Image(40) / 2, size.Image(40),
                              size.Image(40)))
        << "back button";
  }

  // Back on the level map, the achievements: their panel in the middle.
  game->handleEvent(flight::kEventQuitToMap, -1, -1, -1, nullptr, nullptr, -1);
  ASSERT_TRUE(s.FramesUntil([&] { return game->getState() == FernixGame::kLevelMap; }, 300));
  game->handleEvent(flight::kEventAchievements, -1, -1, -1, nullptr, nullptr, -1);
  ASSERT_TRUE(
      s.FramesUntil([&] { return AchievementsIn(game, AchievementsPopup::kBrowsing); }, 200));
  for (int i = 0; i < 3; ++i) s.Frame();
  const Frame achievements = Read(s);
  EXPECT_TRUE(ScaledImageAt(achievements, panel, (size.width - size.Image(bgW)) / 2,
                            (size.height - size.Image(bgH)) / 2, size.Image(bgW), size.Image(bgH)))
      << "achievements";
  // Each row of cells: its titles centred under their cells, inside the panel.
  ASSERT_NE(game->m_achievementsPopup, nullptr);
  const AchievementsPopup& popup = *game->m_achievementsPopup;
  UI* ui = game->getUI();
  std::map<int, std::vector<int>> rows;  // cell top -> entries
  for (int i = 0; i < popup.entryCount(); ++i)
    if (popup.entry(i).cellX >= 0) rows[popup.entry(i).cellY].push_back(i);
  ASSERT_GE(rows.size(), 1u);
  const int pitch = static_cast<int>(popup.entry(rows.begin()->second[1]).cellX -
                                     popup.entry(rows.begin()->second[0]).cellX);
  for (const auto& row : rows) {
    std::vector<int> xs, widths;
    int imageH = 0, textH = 0;
    for (int i : row.second) {
      const AchievementsPopup::Entry& e = popup.entry(i);
      int w = 0, h = 0;
      ui->getImageSize(e.lockedImage, nullptr, &imageH);
      ui->getTextDimension(e.title, 5, &w, &h, pitch, false);
      xs.push_back(e.cellX);
      widths.push_back(w);
      textH = std::max(textH, h);
    }
    const int top = row.first + imageH + 1;
    EXPECT_TRUE(CentredRow(achievements, xs, widths, top, top + textH + size.H(2),
                           (size.width - size.Image(bgW)) / 2, (size.width + size.Image(bgW)) / 2))
        << "achievement titles of the row at " << row.first;
  }
}

// The taps, and pad 0's stops on their way. At every size a tap is taken as
// soon as the screen under it is shown: on the level map 100 ms after the
// title menu has slid away (the screen still clearing from the menu's dim), a
// tap on level 0's icon starts it; on pad 0 100 ms after the customisation
// panel has closed back to its tab (the view still swinging back), a tap on
// the glider starts its launch. On the way, on pad 0: the first flight's tip
// shown, the glider tab shown, and the customisation panel slid up by a tap on
// the tab.
//
// The tip: its banner at the top, a little right of the middle, with its title
// and text inside it. Three frames after the tab shows, the gauges: each
// gauge's face at the size of the 480 x 320 layout scaled to the screen, where
// the layout puts it (the display before the camera grows with the screen's
// height about its centre, as the world does), with its needle inside it; the
// wind marker on its plate; no gauge over another or under the tab, and the
// tab drawn only as wide as it is; the drawn face of each round gauge as wide
// as it is high within 3 %, and as wide as on 480 x 320 times the screen's
// image scale within 6 %. The panel up: each wing's and style's name wraps
// only between words; three frames on, the panel in the bottom-left corner,
// each wing's cell whole at its scaled size and its name under it inside the
// panel.
TEST_P(ScreenSizes, TapsTipGaugesAndCustomisation) {
  const Size size = GetParam();
  SCOPED_TRACE(SizeName(size));
  float designWidths[3] = {};
  if (!IsDesignSize(size)) {
    ASSERT_NO_FATAL_FAILURE(DesignFaceWidths(designWidths));
  }

  flightdemo::Session s(size.width, size.height);
  bool iconTapTaken = true;  // false once the tap is made and dropped
  TapsToPad0(s, &iconTapTaken);
  EXPECT_TRUE(iconTapTaken) << "the level map's tap was dropped";
  if (HasFatalFailure()) return;
  FernixGame* game = s.game();

  // The first flight's tip, and three frames after the glider tab shows the gauges.
  Frame gauges;
  const auto tipChecks = [&] {
    SCOPED_TRACE("the tip");
    const InfoPopup& tip = *game->m_infoPopup;
    const flightscenes::ImageSize banner = flightscenes::kControllerOverlays[5];
    ASSERT_EQ(banner.id, static_cast<uint32_t>(InfoPopup::kBackground));
    const int w = size.Image(static_cast<int>(banner.width)),
              h = size.Image(static_cast<int>(banner.height));
    const int centre = size.W(20) + size.width / 2, left = centre - w / 2;
    const Frame f = Read(s);
    EXPECT_TRUE(ScaledImageAt(
        f, flightart::Panel(banner.width, banner.height, flightart::kPanelColour), left, 0, w, h))
        << "tip banner";
    // The texts' column, as wide as they may wrap, lies inside the banner.
    const int textLeft = centre + tip.textX(), textRight = textLeft + tip.wrapWidth();
    EXPECT_GE(textLeft, left) << "tip text";
    EXPECT_LE(textRight, left + w) << "tip text";
    EXPECT_GT(TextPixels(f, textLeft, 0, textRight, h), 50) << "tip text";
  };
  ASSERT_NO_FATAL_FAILURE(Pad0TipAndGauges(s, tipChecks, [&] { gauges = Read(s); }));
  [&] {
    SCOPED_TRACE("the gauges beside the tab");
    const Frame& f = gauges;
    auto place = [&](const int(&at)[2], const flightscenes::ImageSize& image) {
      const Box b =
          size.Display(at[0], at[1], static_cast<int>(image.width), static_cast<int>(image.height));
      return b;
    };
    using namespace flightscenes;
    const Box altimeter = place(kAltimeterAt, kHudImages[0]);
    const Box speed = place(kSpeedGaugeAt, kHudImages[1]);
    const Box lamp = place(kLampAt, kHudImages[2]);
    const Box plate = place(kWindPlateAt, kHudImages[4]);
    const Box tab{0, size.height - size.H(26), size.W(120), size.height};
    const Box dials[] = {altimeter, speed, lamp};
    const flightart::Image faces[] = {flightart::Dial(64, 0xFFE8ECF0u, false),
                                      flightart::Dial(64, 0xFFE8ECF0u, true),
                                      flightart::Dial(40, 0xFF80C0FFu, false)};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("gauge " + std::to_string(i));
      const Box& d = dials[i];
      EXPECT_TRUE(ScaledImageAt(f, faces[i], d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0));
      // Its needle (the lamp has none) lies inside its face, looked for
      // around it as far again as half its size.
      if (i < 2) {
        bool outside = false;
        const int mx = (d.x1 - d.x0) / 2, my = (d.y1 - d.y0) / 2;
        EXPECT_GT(NeedlePixels(f, Box{d.x0 - mx, d.y0 - my, d.x1 + mx, d.y1 + my}, d, &outside), 20)
            << "its needle";
        EXPECT_FALSE(outside) << "its needle sticks out";
      }
      EXPECT_FALSE(d.Meets(tab)) << "under the tab";
      for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(d.Meets(dials[j])) << "over gauge " << j;
      EXPECT_FALSE(d.Meets(plate)) << "over the wind plate";
    }
    EXPECT_FALSE(plate.Meets(tab)) << "the wind plate under the tab";
    // The wind marker: its pixels lie across the plate, between its ends.
    {
      int marker = 0, x0 = size.width, x1 = -1;
      for (int y = plate.y0 - size.H(12); y < plate.y1 + size.H(12); ++y)
        for (int x = plate.x0 - (plate.x1 - plate.x0) / 4; x < plate.x1 + (plate.x1 - plate.x0) / 4;
             ++x)
          if (f.Inside(x, y) &&
              framepixels::Near(f.At(x, y), flightart::kNeedleColour & 0xFFFFFF, 24)) {
            ++marker;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
          }
      EXPECT_GT(marker, 10) << "the wind marker";
      EXPECT_GE(x0, plate.x0) << "the wind marker left of its plate";
      EXPECT_LT(x1, plate.x1) << "the wind marker right of its plate";
    }
    // The tab's panel colour ends at its right side: beside it, the bottom
    // rows show the world.
    const uint32_t panel = flightart::kPanelColour & 0xFFFFFF;
    int beside = 0;
    for (int x = tab.x1 + 2; x < tab.x1 + size.W(40); ++x)
      beside += framepixels::ColourNear(f, x, size.height - 3, panel, 0, 20) ? 1 : 0;
    EXPECT_LT(beside, 3) << "the tab runs on past its tap area";
    EXPECT_TRUE(framepixels::ColourNear(f, tab.x1 - size.W(4), size.height - 3, panel, 1, 20))
        << "the tab";
  }();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(std::string("the gauges' faces: the ") + kDials[i].what);
    const Box face = DrawnFace(gauges, size, kDials[i]);
    ASSERT_GT(face.x1, face.x0);
    const float w = static_cast<float>(face.x1 - face.x0),
                h = static_cast<float>(face.y1 - face.y0);
    EXPECT_NEAR(w / h, 1.0f, 0.03f) << "drawn " << w << " x " << h;
    if (IsDesignSize(size)) designWidths[i] = w;
    ASSERT_GT(designWidths[i], 0);
    EXPECT_NEAR(w / (designWidths[i] * ImageScale(size)), 1.0f, 0.06f)
        << "drawn " << w << " wide, " << designWidths[i] << " on 480 x 320";
  }

  // The glider tab slides up the customisation.
  s.Tap(size.W(60), size.height - size.H(10));
  ASSERT_TRUE(s.FramesUntil([&] { return CustomisationIn(game, CustomizePopup::kGrid); }, 300));
  [&] {
    SCOPED_TRACE("the cells' names wrapped only between words");
    const int wrap = game->m_customizePopup->nameWrapWidth();
    std::vector<int> names;
    for (int wing = 0; wing < CustomizePopup::kWings; ++wing) {
      int name = -1;
      GameConfig::getWingDetails(wing, nullptr, nullptr, nullptr, nullptr, &name, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
      names.push_back(name);
    }
    for (const int id : {0x21FF0457, 0x21FF0383, 0x21FF0497, 0x21FF02E1, 0x21FF0412, 0x21FF0200,
                         0x21FF04BD, 0x21FF03E3, 0x21FF0144, 0x21FF0521, 0x21FF01B6, 0x21FF03D9,
                         0x21FF04DF, 0x21FF02B7, 0x21FF0243, 0x21FF03ED})
      names.push_back(id);
    UI* ui = game->getUI();
    for (const int id : names) {
      wchar_t* text = ui->getText(id);
      ASSERT_NE(text, nullptr);
      const std::wstring name(text);
      np_free(text);
      int w = 0, h = 0;
      ui->getTextDimension(name.c_str(), 5, &w, &h, wrap, false);
      for (int line = 0; line < ui->lineCount(); ++line) {
        const size_t start = static_cast<size_t>(ui->lineStart(line));
        const size_t end = start + static_cast<size_t>(ui->lineLength(line));
        EXPECT_TRUE((start == 0 || name[start - 1] == L' ') &&
                    (end == name.size() || name[end] == L' '))
            << "\"" << std::string(name.begin(), name.end()) << "\" cut at line " << line
            << " into \"" << std::string(name.begin() + start, name.begin() + end) << "\"";
      }
    }
  }();

  // Three frames on, the panel in the bottom-left corner, each wing's cell
  // whole at its scaled size and its name under it inside the panel.
  for (int i = 0; i < 3; ++i) s.Frame();
  [&] {
    SCOPED_TRACE("the customisation panel");
    const CustomizePopup& panel = *game->m_customizePopup;
    const flightscenes::ImageSize bg = flightscenes::kControllerOverlays[6];
    ASSERT_EQ(bg.id, static_cast<uint32_t>(CustomizePopup::kPanel));
    const Frame f = Read(s);
    const int panelW = size.Image(static_cast<int>(bg.width));
    const int panelH = size.Image(static_cast<int>(bg.height));
    const int panelTop = size.height - panelH;
    // Its top strip (the tab's row, the close label on its left) where the panel begins.
    const flightart::Image art = flightart::Panel(bg.width, bg.height, flightart::kPanelColour);
    EXPECT_TRUE(ScaledImageAt(f, TopRows(art, 26), 0, panelTop, panelW, size.Image(26)))
        << "customisation panel";
    const int cellW = size.Image(static_cast<int>(flightscenes::kCellSide + 4));
    const int cellH = size.Image(static_cast<int>(flightscenes::kCellSide + 4));
    int cells = 0;
    for (int i = 0; i < CustomizePopup::kMaxCells; ++i) {
      const int item = panel.cellItem(i);
      if (item < 0) continue;
      SCOPED_TRACE("cell " + std::to_string(i));
      ++cells;
      int x = 0, y = 0;
      panel.cellCentre(i, &x, &y);
      const uint32_t image = item == 0 ? CustomizePopup::kCellImage : CustomizePopup::kLockedImage;
      EXPECT_TRUE(ScaledImageAt(f, flightscenes::ScreenArt(image), x - cellW / 2, y - cellH / 2,
                                cellW, cellH));
      int name = -1;
      GameConfig::getWingDetails(item, nullptr, nullptr, nullptr, nullptr, &name, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
      int textW = 0, textH = 0;
      game->getUI()->getTextDimension(name, 5, &textW, &textH, cellW + size.W(5) - 2, false);
      const int top = y + cellH / 2;
      EXPECT_GT(textH, 0);
      EXPECT_LE(top + textH, size.height) << "its name runs past the screen's bottom";
      EXPECT_GT(TextPixels(f, x - textW / 2, top, x + textW / 2 + 1, top + textH), 15)
          << "its name";
    }
    EXPECT_EQ(cells, panel.columns() * panel.rows());
    // Each row of names centred under its cells, inside the panel.
    for (int r = 0; r < panel.rows(); ++r) {
      std::vector<int> xs, widths;
      int y = 0, textH = 0;
      for (int c = 0; c < panel.columns(); ++c) {
        const int i = r * panel.columns() + c, item = panel.cellItem(i);
        int x = 0, name = -1, w = 0, h = 0;
        panel.cellCentre(i, &x, &y);
        GameConfig::getWingDetails(item, nullptr, nullptr, nullptr, nullptr, &name, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
        game->getUI()->getTextDimension(name, 5, &w, &h, cellW + size.W(5) - 2, false);
        xs.push_back(x);
        widths.push_back(w);
        textH = std::max(textH, h);
      }
      const int top = y + cellH / 2;
      EXPECT_TRUE(CentredRow(f, xs, widths, top, top + textH, 0, panelW)) << "names of row " << r;
    }
    EXPECT_GE(panel.rows(), 2);
  }();

  // The panel closes once the view has swung into the customisation; 100 ms
  // after it is back to its tab, the glider's tap.
  ASSERT_TRUE(s.FramesUntil(
      [&] { return s.craft()->camera()->getState() == flight::kCameraCustomize; }, 300));
  const CustomizePopup& panel = *game->m_customizePopup;
  s.Tap(size.W(60), size.height - panel.panelHeight() + panel.tabHeight() / 2);
  ASSERT_TRUE(s.FramesUntil([&] { return CustomisationIn(game, CustomizePopup::kTab); }, 300));
  for (int ms = 0; ms < 100; ms += flightdemo::kFrameMs) s.Frame();
  int x = 0, y = 0;
  ASSERT_TRUE(s.GliderOnScreen(&x, &y));
  s.Tap(x, y);
  s.Frame();
  const int camera = s.craft()->camera()->getState();
  EXPECT_TRUE(camera == flight::kCameraTapped || camera == flight::kCameraSwingingBack ||
              camera == flight::kCameraReadyToLaunch)
      << "the glider's tap was dropped; the camera is in state " << camera;
}

// The slides, in order: the title menu in and out, the achievements in and
// out, the first flight's tip banner in, the glider tab in and the
// customisation panel up and down.
const char* const kSlides[] = {"title menu in",    "title menu out",    "achievements in",
                               "achievements out", "tip banner in",     "glider tab in",
                               "customisation up", "customisation down"};
constexpr int kSlideCount = sizeof kSlides / sizeof kSlides[0];

// The slides' script at this size, each slide's game time (ms) into *t: from
// the level map the title menu opened and closed by the program, the
// achievements opened and closed, then level 0 and on pad 0 the customisation
// opened by a tap on its tab and closed by a tap on its top.
void PlaySlides(const Size& size, std::vector<int>* times) {
  flightdemo::Session s(size.width, size.height);
  ASSERT_TRUE(StartToLevelMap(s));
  FernixGame* game = s.game();
  std::vector<int>& t = *times;
  auto menuIn = [&](int state) {
    return game->getMenu() != nullptr && game->getMenu()->getState() == state;
  };
  game->handleEvent(flight::kEventMenu, -1, -1, -1, nullptr, nullptr, -1);
  t.push_back(MsUntil(s, [&] { return menuIn(Menu::kOpen); }));
  game->getMenu()->close();
  t.push_back(MsUntil(s, [&] { return game->getMenu() == nullptr || menuIn(Menu::kClosed); }));
  game->handleEvent(flight::kEventCloseTitleMenu, -1, -1, -1, nullptr, nullptr, -1);
  game->handleEvent(flight::kEventAchievements, -1, -1, -1, nullptr, nullptr, -1);
  t.push_back(MsUntil(s, [&] { return AchievementsIn(game, AchievementsPopup::kBrowsing); }));
  game->m_achievementsPopup->closeDialog();
  t.push_back(MsUntil(s, [&] { return game->m_achievementsPopup == nullptr; }));
  // Back on the level map (the achievements rebuilt the title menu), into level 0.
  ASSERT_TRUE(s.FramesUntil([&] { return menuIn(Menu::kOpen); }, 300));
  game->handleEvent(flight::kEventCloseTitleMenu, -1, -1, -1, nullptr, nullptr, -1);
  ASSERT_TRUE(s.FramesUntil(
      [&] { return menuIn(Menu::kClosed) && game->getFadeStatus() == UI::kClear; }, 300));
  ASSERT_TRUE(EnterLevel0(s));
  // On pad 0 the tip banner and the glider tab slide in at once: each from
  // the frame it starts to the frame it is in.
  int tip[2] = {-1, -1}, tab[2] = {-1, -1};
  for (int ms = 0; ms < 6000 && (tip[1] < 0 || tab[1] < 0); ms += flightdemo::kFrameMs) {
    const int info = game->m_infoPopup != nullptr ? game->m_infoPopup->state() : -1;
    if (tip[0] < 0 && info == InfoPopup::kSlidingIn) tip[0] = ms;
    if (tip[0] >= 0 && tip[1] < 0 && info == InfoPopup::kShown) tip[1] = ms;
    if (tab[0] < 0 && CustomisationIn(game, CustomizePopup::kTabIn)) tab[0] = ms;
    if (tab[0] >= 0 && tab[1] < 0 && CustomisationIn(game, CustomizePopup::kTab)) tab[1] = ms;
    s.Frame();
  }
  ASSERT_TRUE(tip[1] >= 0 && tab[1] >= 0);
  t.push_back(tip[1] - tip[0]);
  t.push_back(tab[1] - tab[0]);
  s.Tap(size.W(60), size.height - size.H(10));
  t.push_back(MsUntil(s, [&] { return CustomisationIn(game, CustomizePopup::kGrid); }));
  // The panel closes once the view has swung into the customisation.
  ASSERT_TRUE(s.FramesUntil(
      [&] { return s.craft()->camera()->getState() == flight::kCameraCustomize; }, 300));
  const CustomizePopup& panel = *game->m_customizePopup;
  s.Tap(size.W(60), size.height - panel.panelHeight() + panel.tabHeight() / 2);
  t.push_back(MsUntil(s, [&] { return CustomisationIn(game, CustomizePopup::kTab); }));
  ASSERT_EQ(t.size(), static_cast<size_t>(kSlideCount));
}

// Every slide takes the same time at every size (within 10 % of its time on
// 480 x 320), 480 x 320's times played here for the comparison.
TEST_P(ScreenSizes, SlidesTakeTheSameTimeAsOn480x320) {
  const Size size = GetParam();
  SCOPED_TRACE(SizeName(size));
  std::vector<int> reference, times;
  if (!IsDesignSize(size)) {
    SCOPED_TRACE("480 x 320, the reference for the slides");
    ASSERT_NO_FATAL_FAILURE(PlaySlides(kSizes[0], &reference));
  }
  ASSERT_NO_FATAL_FAILURE(PlaySlides(size, &times));
  if (IsDesignSize(size)) reference = times;
  for (int j = 0; j < kSlideCount; ++j) {
    SCOPED_TRACE(SizeName(size) + ", " + kSlides[j]);
    ASSERT_GT(reference[j], 0);
    EXPECT_GT(times[j], 0);
    EXPECT_NEAR(times[j], reference[j], reference[j] / 10) << "ms at 480 x 320: " << reference[j];
  }
}

INSTANTIATE_TEST_SUITE_P(EverySize, ScreenSizes, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return "Size" + std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace screen_sizes_test
