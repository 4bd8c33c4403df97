// The demos' pictures show what they are named for: the title and the level
// map their level icons where the game puts them (and the title its emblem and
// start plate), the glider's frames a textured landscape under the sky, the
// glider where it flies, its gauges and the pause button, and the landing the
// hoop of the trip that starts on pad 1; the achievements their heading
// between its arrows, their cells and close button, and the customisation its
// tab, heading and cells.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AchievementsPopup.h"
#include "Craft.h"
#include "CustomizePopup.h"
#include "FernixGame.h"
#include "FlightArt.h"
#include "FlightDemo.h"
#include "FlightScenes.h"
#include "FramePixels.h"
#include "ShellApp.h"
#include "m3g/kit.h"

namespace demo_pictures_test {

using flightdemo::kWidth;
using framepixels::Frame;
using namespace flightscenes;

// A picture and where the game put things when it was drawn.
struct Picture {
  Frame frame;
  int icons[7][2];  // screen positions of the level icons (-1: none)
  int glider[2];    // of the glider (-1: none)
  int craftState = -1;
  int pad = -1;
};

Picture Take(flightdemo::Session& s) {
  Picture p;
  p.frame = Frame{flightdemo::kWidth, flightdemo::kHeight, s.shell().gl.ReadPixels()};
  FernixGame* game = s.game();
  auto* world = static_cast<m3g::IWorld*>(game->m_worlds[0]);
  for (int level = 0; level < 7; ++level) {
    m3g::IObject3D* icon = world->find(static_cast<int32_t>(kUnlockedIcons[level]));
    p.icons[level][0] = p.icons[level][1] = -1;
    if (icon == nullptr) continue;
    game->getScreenCoordinates(world, static_cast<m3g::INode*>(icon), &p.icons[level][0],
                               &p.icons[level][1]);
    icon->Release();
  }
  if (!s.GliderOnScreen(&p.glider[0], &p.glider[1])) p.glider[0] = p.glider[1] = -1;
  if (s.craft() != nullptr) {
    p.craftState = s.craft()->state();
    p.pad = s.craft()->pad();
  }
  return p;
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

class DemoPictures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(session.Start(), 0); }
  flightdemo::Session session;
  std::map<std::string, Picture> pictures;
  std::string log;
};

TEST_F(DemoPictures, TitleAndLevelMapShowTheirIcons) {
  ASSERT_TRUE(flightdemo::TitleToLevelMap(
      session, [&](const flightdemo::Shot& shot) { pictures[shot.name] = Take(session); }, &log))
      << log;
  const Picture& title = pictures["flight_title"];
  const Picture& map = pictures["flight_level_map"];
  for (const Picture* p : {&title, &map})
    for (int level = 0; level < 7; ++level)
      EXPECT_TRUE(
          framepixels::IconAt(p->frame, level, level == 0, p->icons[level][0], p->icons[level][1]))
          << (p == &title ? "title" : "level map") << ", level " << level;
  // The title's emblem at the top and its start plate in the start area; the intro took both
  // away.
  const flightart::Image emblem = flightart::Emblem(176, 60), plate = flightart::PlayButton(96, 40);
  EXPECT_TRUE(framepixels::ImageAt(title.frame, emblem, kWidth / 2, kEmblemAt));
  EXPECT_TRUE(framepixels::ImageAt(title.frame, plate, kStartPlateAt[0], kStartPlateAt[1]));
  EXPECT_FALSE(framepixels::ImageAt(map.frame, emblem, kWidth / 2, kEmblemAt));
  EXPECT_FALSE(framepixels::ImageAt(map.frame, plate, kStartPlateAt[0], kStartPlateAt[1]));
  // The island's textured landscape about level 1's site, and the map's pause button.
  EXPECT_GT(framepixels::Colours(map.frame, map.icons[1][0] - 40, map.icons[1][1] + 30,
                                 map.icons[1][0] + 40, map.icons[1][1] + 70),
            300u);
  EXPECT_TRUE(framepixels::ColourNear(map.frame, 19, 20, flightart::kPauseBars & 0xFFFFFF, 0, 8));
  EXPECT_FALSE(
      framepixels::ColourNear(title.frame, 19, 20, flightart::kPauseBars & 0xFFFFFF, 0, 8));
}

TEST_F(DemoPictures, GliderFramesShowTheLandscapeTheGliderAndItsGauges) {
  ASSERT_TRUE(flightdemo::TitleToLevelMap(
      session, [](const flightdemo::Shot&) {}, &log))
      << log;
  ASSERT_TRUE(flightdemo::GliderFlight(
      session, [&](const flightdemo::Shot& shot) { pictures[shot.name] = Take(session); }, &log))
      << log;
  ASSERT_EQ(pictures.size(), 7u);
  const flightart::Image altimeter = flightart::Dial(64, 0xFFE8ECF0u, false);
  const flightart::Image speed = flightart::Dial(64, 0xFFE8ECF0u, true);
  for (const auto& [name, p] : pictures) {
    const Frame& f = p.frame;
    // Sky above the horizon, the textured landscape below it.
    int sky = 0;
    for (int y = 0; y < 100; y += 4)
      for (int x = 0; x < f.width; x += 8) {
        const uint32_t c = f.At(x, y);
        sky += (c & 0xFF) > 120 && (c & 0xFF) > (c >> 16) + 30 ? 1 : 0;
      }
    EXPECT_GT(sky, 100) << name;
    EXPECT_GT(framepixels::Colours(f, 150, 200, 330, 240), 400u) << name;
    // The glider where it flies.
    ASSERT_GE(p.glider[0], 0) << name;
    EXPECT_GT(WingPixels(f, p.glider[0], p.glider[1]), 30) << name;
    // Its gauges and the pause button (greyed while landing).
    EXPECT_TRUE(framepixels::ImageAt(f, altimeter, kAltimeterAt[0], kAltimeterAt[1])) << name;
    EXPECT_TRUE(framepixels::ImageAt(f, speed, kSpeedGaugeAt[0], kSpeedGaugeAt[1])) << name;
    EXPECT_TRUE(framepixels::ColourNear(f, 19, 20, flightart::kPauseBars & 0xFFFFFF, 0, 8) ||
                framepixels::ColourNear(f, 19, 20, 0x9A9CA4, 0, 8))
        << name;
  }
  EXPECT_EQ(pictures["glider_frame_00"].craftState, 0);
  EXPECT_EQ(pictures["glider_frame_01"].craftState, 3);
  EXPECT_EQ(pictures["glider_frame_05"].craftState, 9);
  const Picture& landed = pictures["glider_frame_06"];
  EXPECT_EQ(landed.craftState, 0);
  EXPECT_EQ(landed.pad, 1);
  // The trip's first hoop ahead of the glider on pad 1.
  int hoop = 0;
  for (int y = 60; y < 160; ++y)
    for (int x = 140; x < 340; ++x)
      hoop += framepixels::Near(landed.frame.At(x, y), 0xFFD020, 24) ? 1 : 0;
  EXPECT_GT(hoop, 20);
}

// What a screen must show: an image centred where the popup put it, or a text
// (light glyphs on the dark panel) about a point.
struct Expected {
  std::string what;
  flightart::Image image{0, 0};  // a text when empty
  int x, y;
};

// Light pixels (white or yellow glyphs) within (halfW, halfH) of (x, y).
int TextPixels(const Frame& f, int x, int y, int halfW, int halfH) {
  int count = 0;
  for (int dy = -halfH; dy <= halfH; ++dy)
    for (int dx = -halfW; dx <= halfW; ++dx) {
      if (!f.Inside(x + dx, y + dy)) continue;
      const uint32_t c = f.At(x + dx, y + dy);
      count += (c >> 16) > 190 && (c >> 8 & 0xFF) > 150 ? 1 : 0;
    }
  return count;
}

std::vector<Expected> AchievementsShow(FernixGame* game) {
  const AchievementsPopup* popup = game->m_achievementsPopup;
  std::vector<Expected> out;
  if (popup == nullptr) return out;
  int x = 0, y = 0, leftX = 0;
  popup->arrowCentre(false, &leftX, &y);
  out.push_back({"left arrow", ScreenArt(kPageArrows[0]), leftX, y});
  popup->arrowCentre(true, &x, &y);
  out.push_back({"right arrow", ScreenArt(kPageArrows[1]), x, y});
  out.push_back({"heading", flightart::Image(0, 0), (leftX + x) / 2, y});
  popup->closeCentre(&x, &y);
  out.push_back({"close button", ScreenArt(kCloseButton), x, y});
  const int side = static_cast<int>(kCellSide);
  for (int i = 0; i < popup->entryCount(); ++i) {
    const AchievementsPopup::Entry& e = popup->entry(i);
    if (e.cellX < 0) continue;
    const uint32_t image = static_cast<uint32_t>(e.earned ? e.image : e.lockedImage);
    out.push_back({"cell " + std::to_string(i), ScreenArt(image), e.cellX, e.cellY + side / 2});
    out.push_back(
        {"title " + std::to_string(i), flightart::Image(0, 0), e.cellX, e.cellY + side + 12});
  }
  return out;
}

std::vector<Expected> CustomisationShows(FernixGame* game) {
  const CustomizePopup* popup = game->m_customizePopup;
  std::vector<Expected> out;
  if (popup == nullptr) return out;
  const int top = flightdemo::kHeight - popup->panelHeight() + static_cast<int>(popup->offset());
  out.push_back({"tab", flightart::Image(0, 0), 60, top + popup->tabHeight() / 2});
  int x = 0, y = 0, leftX = 0;
  popup->arrowCentre(false, &leftX, &y);
  out.push_back({"left arrow", ScreenArt(kPageArrows[0]), leftX, y});
  popup->arrowCentre(true, &x, &y);
  out.push_back({"right arrow", ScreenArt(kPageArrows[1]), x, y});
  out.push_back({"heading", flightart::Image(0, 0), (leftX + x) / 2, y});
  for (int i = 0; i < CustomizePopup::kMaxCells; ++i) {
    const int item = popup->cellItem(i);
    if (item < 0) continue;
    popup->cellCentre(i, &x, &y);
    // On a new game only the first wing is open.
    const uint32_t image = item == 0 ? CustomizePopup::kCellImage : kCustomizeLocked;
    out.push_back({"cell " + std::to_string(i), ScreenArt(image), x, y});
  }
  return out;
}

TEST_F(DemoPictures, AchievementsAndCustomisationShowTheirContent) {
  ASSERT_TRUE(flightdemo::TitleToLevelMap(
      session, [](const flightdemo::Shot&) {}, &log))
      << log;
  const std::map<std::string, std::function<std::vector<Expected>(FernixGame*)>> screens = {
      {"flight_achievements", AchievementsShow}, {"flight_customisation", CustomisationShows}};
  std::map<std::string, std::vector<Expected>> expected;
  ASSERT_TRUE(flightdemo::AchievementsAndCustomisation(
      session,
      [&](const flightdemo::Shot& shot) {
        pictures[shot.name] = Take(session);
        expected[shot.name] = screens.at(shot.name)(session.game());
      },
      &log))
      << log;
  ASSERT_EQ(expected.size(), screens.size());
  for (const auto& [name, list] : expected) {
    SCOPED_TRACE(name);
    const Frame& f = pictures[name].frame;
    int cells = 0;
    for (const Expected& e : list) {
      if (e.image.width == 0) {
        EXPECT_GT(TextPixels(f, e.x, e.y, 30, 8), 15) << e.what;
        continue;
      }
      EXPECT_TRUE(framepixels::ImageAt(f, e.image, e.x, e.y)) << e.what;
      cells += e.what.rfind("cell", 0) == 0 ? 1 : 0;
    }
    EXPECT_GE(cells, 4);
  }
}

}  // namespace demo_pictures_test
