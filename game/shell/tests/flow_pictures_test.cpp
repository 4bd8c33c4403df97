// The scripted game of the demo reaches every screen of its script, and its
// pictures show the pause menu's title and both soft keys, the language menu's
// accept key alone, and the game screens the flight game: its title and then
// its level map, each level's icon where the game puts it.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <map>
#include <vector>

#include "FernixGame.h"
#include "VIdirorOdov.h"
#include "FlowScript.h"
#include "FlightArt.h"
#include "CScreens.h"
#include "FramePixels.h"
#include "ShellPack.h"
#include "kq/testing.h"
#include "m3g/kit.h"

namespace flow_pictures_test {

struct Picture {
  std::vector<uint8_t> rgba;  // bottom row first
  uint32_t At(int x, int yFromTop) const {
    const size_t at =
        (static_cast<size_t>(flowscript::kHeight - 1 - yFromTop) * flowscript::kWidth + x) * 4;
    return static_cast<uint32_t>(rgba[at] << 16 | rgba[at + 1] << 8 | rgba[at + 2]);
  }
  // Whether a pixel of colour (RGB, within 8 a channel) lies in the box.
  bool Has(uint32_t rgb, int x0, int y0, int x1, int y1) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = At(x, y);
        bool near = true;
        for (int shift : {0, 8, 16}) {
          const int a = static_cast<int>((p >> shift) & 0xFF),
                    b = static_cast<int>((rgb >> shift) & 0xFF);
          near = near && (a - b <= 8 && b - a <= 8);
        }
        if (near) return true;
      }
    return false;
  }
};

// Relative luminance of an sRGB colour, as readability guidelines weigh it.
double Luminance(uint32_t rgb) {
  double sum = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int c = 0; c < 3; ++c) {
    const double v = static_cast<double>((rgb >> (16 - 8 * c)) & 0xFF) / 255.0;
    sum += weights[c] * (v <= 0.03928 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text on its bar (the selected item's highlight, a title's bar): the bar is
// the box of the bar colour's pixels, the text the pixels inside it that
// differ from the bar most (the cores of its glyphs). 0 without a bar.
double TextContrastOnBar(const Picture& p, uint32_t highlight) {
  int x0 = flowscript::kWidth, y0 = flowscript::kHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < flowscript::kHeight; ++y)
    for (int x = 0; x < flowscript::kWidth; ++x)
      if (p.At(x, y) == highlight) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return 0;
  double best = 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) best = std::max(best, Contrast(p.At(x, y), highlight));
  return best;
}

// A game screen's picture and where the flight game put its level icons.
struct GamePicture {
  std::string name;
  int state;
  framepixels::Frame frame;
  int icons[7][2];
};

GamePicture TakeGame(const std::string& name, kq::testing::GlesContext& gl) {
  GamePicture p{name, -1, {flowscript::kWidth, flowscript::kHeight, gl.ReadPixels()}, {}};
  FernixGame* game = VIdirorOdov::m_fernixGame;
  if (game == nullptr) return p;
  p.state = game->getState();
  auto* world = static_cast<m3g::IWorld*>(game->m_worlds[0]);
  for (int level = 0; level < 7; ++level) {
    p.icons[level][0] = p.icons[level][1] = -1;
    m3g::IObject3D* icon =
        world != nullptr ? world->find(static_cast<int32_t>(flightscenes::kUnlockedIcons[level]))
                         : nullptr;
    if (icon == nullptr) continue;
    game->getScreenCoordinates(world, static_cast<m3g::INode*>(icon), &p.icons[level][0],
                               &p.icons[level][1]);
    icon->Release();
  }
  return p;
}

TEST(FlowPictures, GameScreensShowTheFlightGame) {
  kq::testing::GlesContext gl(flowscript::kWidth, flowscript::kHeight);
  ASSERT_TRUE(gl.ok()) << gl.error();
  kq::testing::TempDir store;
  std::vector<GamePicture> games;
  bool ok = false;
  std::string log;
  flowscript::Run(
      store.path(),
      [&](const flowscript::Shot& shot) {
        if (shot.scene == 3 && shot.state == 8) games.push_back(TakeGame(shot.name, gl));
      },
      &ok, &log);
  EXPECT_TRUE(ok) << log;
  ASSERT_EQ(games.size(), 2u) << log;
  EXPECT_EQ(games[0].state, FernixGame::kTitle);
  EXPECT_EQ(games[1].state, FernixGame::kLevelMap);
  for (const GamePicture& p : games)
    for (int level = 0; level < 7; ++level)
      EXPECT_TRUE(
          framepixels::IconAt(p.frame, level, level == 0, p.icons[level][0], p.icons[level][1]))
          << p.name << ", level " << level;
  // The title's emblem, then the level map's pause button.
  EXPECT_TRUE(framepixels::ImageAt(games[0].frame, flightart::Emblem(176, 60),
                                   flowscript::kWidth / 2, flightscenes::kEmblemAt));
  EXPECT_TRUE(
      framepixels::ColourNear(games[1].frame, 19, 20, flightart::kPauseBars & 0xFFFFFF, 0, 8));
}

TEST(FlowPictures, PauseMenuAndLanguageMenuShowTheirTitleAndSoftKeys) {
  kq::testing::GlesContext gl(flowscript::kWidth, flowscript::kHeight);
  ASSERT_TRUE(gl.ok()) << gl.error();
  kq::testing::TempDir store;
  std::map<std::string, Picture> pictures;
  bool ok = false;
  std::string log;
  const auto shots = flowscript::Run(
      store.path(),
      [&](const flowscript::Shot& shot) {
        if (shot.name.find("pause") != std::string::npos ||
            shot.name.find("language") != std::string::npos)
          if (pictures.count(shot.state == 9 ? "pause" : "language") == 0)
            pictures[shot.state == 9 ? "pause" : "language"] = Picture{gl.ReadPixels()};
        for (const char* name : {"logo", "scenes"})
          if (shot.name.find(name) != std::string::npos && pictures.count(name) == 0)
            pictures[name] = Picture{gl.ReadPixels()};
      },
      &ok, &log);
  EXPECT_TRUE(ok) << log;
  EXPECT_GE(shots.size(), 20u) << log;
  ASSERT_EQ(pictures.size(), 4u);

  constexpr int W = flowscript::kWidth, H = flowscript::kHeight;
  const uint32_t accept = shellpack::kAcceptColour & 0xFFFFFF,
                 back = shellpack::kBackColour & 0xFFFFFF;
  const uint32_t title = kScreenTitleColor & 0xFFFFFF;
  const Picture& pause = pictures["pause"];
  EXPECT_TRUE(pause.Has(title, W / 2 - 2, 0, W / 2 + 2, H / 3));
  EXPECT_TRUE(pause.Has(accept, 0, H - 40, W / 2, H));
  EXPECT_TRUE(pause.Has(back, W / 2, H - 40, W, H));
  const Picture& language = pictures["language"];
  EXPECT_FALSE(language.Has(title, W / 2 - 2, 0, W / 2 + 2, H / 3));
  EXPECT_TRUE(language.Has(accept, 0, H - 40, W / 2, H));
  EXPECT_FALSE(language.Has(back, W / 2, H - 40, W, H));
  // Each soft key shows its white glyph (a tick, an arrow), not a flat square.
  for (const Picture* p : {&pause, &language})
    EXPECT_TRUE(p->Has(0xFFFFFF, 2, H - shellpack::kSoftkeyH + 2, shellpack::kSoftkeyW - 2, H - 2));
  EXPECT_TRUE(pause.Has(0xFFFFFF, W - shellpack::kSoftkeyW + 2, H - shellpack::kSoftkeyH + 2, W - 2,
                        H - 2));
  // The logo as it slides in: its orange plate, the emblem's white disc on it.
  int plate = 0, disc = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint32_t c = pictures["logo"].At(x, y);
      plate += c == 0xFF6400 ? 1 : 0;
      disc += c == 0xFFFFFF && pictures["logo"].Has(0xFF6400, x - 24, y, x - 20, y + 1) &&
                      pictures["logo"].Has(0xFF6400, x + 20, y, x + 24, y + 1)
                  ? 1
                  : 0;
    }
  EXPECT_GT(plate, 2000);
  EXPECT_GT(disc, 300);
  // The intro's scenes: the banner with its stripe across the middle of the sky.
  const Picture& scenes = pictures["scenes"];
  EXPECT_TRUE(scenes.Has(shellpack::kLoadingSky & 0xFFFFFF, 0, 0, W / 8, H / 8));
  EXPECT_TRUE(scenes.Has(0xFFFFFF, W / 2 - 4, H / 2 - 12, W / 2 + 4, H / 2 + 12));
  EXPECT_FALSE(scenes.Has(shellpack::kLoadingSky & 0xFFFFFF, W / 2 - 60, H / 2 - 30, W / 2 + 60,
                          H / 2 + 30));
  // The selected item reads on its highlight bar.
  const uint32_t highlight = kScreenColorHighlight & 0xFFFFFF;
  EXPECT_GE(TextContrastOnBar(pause, highlight), 4.5);
  EXPECT_GE(TextContrastOnBar(language, highlight), 4.5);
  // And the pause menu's title on its bar.
  EXPECT_GE(TextContrastOnBar(pause, title), 4.5);
}

}  // namespace flow_pictures_test
