// The demos' pictures show what they are named for: the title and the level
// map their level icons where the game puts them (and the title its emblem and
// start plate), the glider's frames a textured landscape under the sky, the
// glider where it flies, its gauges and the pause button, and the landing the
// hoop of the trip that starts on pad 1; the achievements their heading
// between its arrows, their cells and close button, and the customisation its
// tab, heading and cells; the opening, cutscene 1 and the final the island on
// the sea under their skies, the sun and the glider, and the final its banner
// and continue plate.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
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
  int icons[7][2];                                // screen positions of the level icons (-1: none)
  int glider[2];                                  // of the glider (-1: none)
  std::optional<flight::GliderState> craftState;  // the glider's, once the picture is taken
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

// Pixels of the wing's orange cloth in the box (x0, y0)-(x1, y1), and in a box about (x, y).
int WingPixelsIn(const Frame& f, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (!f.Inside(x, y)) continue;
      const uint32_t c = f.At(x, y);
      const int r = c >> 16, g = c >> 8 & 0xFF, b = c & 0xFF;
      count += r > 170 && g > 50 && g < 150 && b < 90 ? 1 : 0;
    }
  return count;
}
int WingPixels(const Frame& f, int x, int y) {
  return WingPixelsIn(f, x - 80, y - 40, x + 81, y + 41);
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
  EXPECT_EQ(pictures["glider_frame_00"].craftState, flight::kStateOnPad);
  EXPECT_EQ(pictures["glider_frame_01"].craftState, flight::kStateFlying);
  EXPECT_EQ(pictures["glider_frame_05"].craftState, flight::kStateLanding);
  const Picture& landed = pictures["glider_frame_06"];
  EXPECT_EQ(landed.craftState, flight::kStateOnPad);
  EXPECT_EQ(landed.pad, 1);
  // The trip's first hoop ahead of the glider on pad 1.
  int hoop = 0;
  for (int y = 60; y < 160; ++y)
    for (int x = 140; x < 340; ++x)
      hoop += framepixels::Near(landed.frame.At(x, y), 0xFFD020, 24) ? 1 : 0;
  EXPECT_GT(hoop, 20);
}

// The crash on 800 x 480: the glider at the tower it flew into, crashed, with the tower's rock
// about it; then the respawn: the glider on pad 0 under a clear sky over the landscape.
TEST(DemoCrash, CrashAndRespawnShowTheGliderAtTheTowerAndBackOnItsPad) {
  flightdemo::Session s(800, 480);
  ASSERT_EQ(s.Start(), 0);
  std::string log;
  ASSERT_TRUE(flightdemo::TitleToLevelMap(
      s, [](const flightdemo::Shot&) {}, &log))
      << log;
  std::map<std::string, Picture> shots;
  ASSERT_TRUE(flightdemo::CrashAndRespawn(
      s,
      [&](const flightdemo::Shot& shot) {
        Picture& p = shots[shot.name];
        p.frame = Frame{s.width(), s.height(), s.shell().gl.ReadPixels()};
        if (!s.GliderOnScreen(&p.glider[0], &p.glider[1])) p.glider[0] = p.glider[1] = -1;
        p.craftState = s.craft()->state();
        p.pad = s.craft()->pad();
      },
      &log))
      << log;
  ASSERT_EQ(shots.size(), 2u);
  const Picture& crash = shots["flight_crash"];
  EXPECT_GE(crash.craftState, Craft::kStateCrashed);
  EXPECT_LE(crash.craftState, Craft::kStateRightTipHit);
  ASSERT_GE(crash.glider[0], 0);
  EXPECT_GT(WingPixels(crash.frame, crash.glider[0], crash.glider[1]), 30);
  // The tower's rock: greyish-brown texture about the glider, in many shades.
  EXPECT_GT(framepixels::Colours(crash.frame, crash.glider[0] - 30, crash.glider[1] - 100,
                                 crash.glider[0] + 30, crash.glider[1] + 100),
            300u);
  const Picture& back = shots["flight_respawn"];
  EXPECT_EQ(back.craftState, Craft::kStateOnPad);
  EXPECT_EQ(back.pad, 0);
  ASSERT_GE(back.glider[0], 0);
  EXPECT_GT(WingPixels(back.frame, back.glider[0], back.glider[1]), 30);
  int sky = 0;
  for (int y = 40; y < 110; y += 4)
    for (int x = 0; x < back.frame.width; x += 8) {
      const uint32_t c = back.frame.At(x, y);
      sky += (c & 0xFF) > 120 && (c & 0xFF) > (c >> 16) + 30 ? 1 : 0;
    }
  EXPECT_GT(sky, 100);
  EXPECT_GT(framepixels::Colours(back.frame, 100, 300, 700, 360), 400u);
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

// Pixels near the colour in the box (x0, y0)-(x1, y1).
int ColourPixels(const Frame& f, int x0, int y0, int x1, int y1, uint32_t rgb) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      count += f.Inside(x, y) && framepixels::Near(f.At(x, y), rgb & 0xFFFFFF, 24) ? 1 : 0;
  return count;
}

TEST(DemoScenes, OpeningCutsceneAndFinalShowTheIslandTheGliderAndTheFinalsSprites) {
  constexpr int kW = 800, kH = 480;
  flightdemo::Session session(kW, kH);
  ASSERT_EQ(session.Start(), 0);
  // Each shot and where the world put the glider and the final's sprites.
  struct Shot {
    Frame frame;
    int glider[2] = {-1, -1}, banner[2] = {-1, -1}, plate[2] = {-1, -1};
  };
  std::map<std::string, Shot> shots;
  auto take = [&](const flightdemo::Shot& shot) {
    Shot& t = shots[shot.name];
    t.frame = Frame{kW, kH, session.shell().gl.ReadPixels()};
    FernixGame* game = session.game();
    if (game == nullptr) return;
    const bool final = shot.name == "flight_final";
    auto* world = static_cast<m3g::IWorld*>(game->m_worlds[final ? 19 : 1]);
    ASSERT_NE(world, nullptr) << shot.name;
    auto place = [&](uint32_t id, int* xy) {
      m3g::IObject3D* node = world->find(static_cast<int32_t>(id));
      ASSERT_NE(node, nullptr) << std::hex << id;
      game->getScreenCoordinates(world, static_cast<m3g::INode*>(node), &xy[0], &xy[1]);
      node->Release();
    };
    place(final ? kFinalGlider : kCutsceneGlider, t.glider);
    if (final) {
      place(kFinalSpriteA, t.banner);
      place(kFinalSpriteB, t.plate);
    }
  };
  std::string log;
  ASSERT_TRUE(flightdemo::Opening(session, take, &log)) << log;
  ASSERT_TRUE(flightdemo::TitleToLevelMap(
      session, [](const flightdemo::Shot&) {}, &log))
      << log;
  ASSERT_TRUE(flightdemo::CutsceneAndFinal(session, take, &log)) << log;
  ASSERT_EQ(shots.size(), 3u);

  // Where the scenes put the island's parts on the 480 x 320 design screen
  // (clear of the game's overlays: pause button, tip banner, glider tab).
  auto X = [](int x) { return x * kW / 480; };
  auto Y = [](int y) { return y * kH / 320; };
  struct Spot {
    const char* what;
    int x, y;
    uint32_t argb;  // 0: the scene's sky
  };
  const Spot spots[] = {{"sky", 440, 70, 0},
                        {"sky", 60, 100, 0},
                        {"hill", 240, 120, kLoadingIsland},
                        {"hill", 200, 150, kLoadingIsland},
                        {"shore", 312, 181, kLoadingShore},
                        {"sea", 300, 230, kLoadingSea},
                        {"sea", 440, 210, kLoadingSea}};
  const std::map<std::string, uint32_t> skies = {{"flight_opening", kOpeningSky},
                                                 {"flight_cutscene", kLoadingSkyColour},
                                                 {"flight_final", kFinalSky}};
  for (const auto& [name, sky] : skies) {
    SCOPED_TRACE(name);
    const Shot& shot = shots[name];
    const Frame& f = shot.frame;
    for (const Spot& spot : spots) {
      const uint32_t want = spot.argb != 0 ? spot.argb : sky;
      EXPECT_TRUE(framepixels::ColourNear(f, X(spot.x), Y(spot.y), want & 0xFFFFFF, 1, 24))
          << spot.what << " at (" << X(spot.x) << ", " << Y(spot.y) << "): " << std::hex
          << f.At(X(spot.x), Y(spot.y));
    }
    // The sun, a disc in the sky.
    EXPECT_GT(ColourPixels(f, 0, 0, kW, Y(150), kSunColour), 300) << "the sun";
    // The glider's orange wing cloth where it flies.
    if (name == "flight_opening") {
      EXPECT_GT(WingPixelsIn(f, 0, kH / 2, kW / 2, kH), 60) << "the glider over the sea";
    } else {
      ASSERT_TRUE(f.Inside(shot.glider[0], shot.glider[1]));
      EXPECT_GT(WingPixels(f, shot.glider[0], shot.glider[1]), 60) << "the glider";
    }
  }
  // The final's banner at the top and its continue plate in the continue
  // area, where their sprites are and where the controller takes the tap.
  // Both are drawn by the screen's image scale, as the overlay's images are.
  const float scale = std::min(kW / 480.0f, kH / 320.0f);
  const Shot& final = shots["flight_final"];
  EXPECT_TRUE(framepixels::ImageAt(final.frame,
                                   flightart::Trophy(kFinalImageA.width, kFinalImageA.height),
                                   final.banner[0], final.banner[1], scale));
  EXPECT_NEAR(final.banner[0], X(kFinalBannerAt[0]), 2);
  EXPECT_NEAR(final.banner[1], Y(kFinalBannerAt[1]), 2);
  EXPECT_TRUE(framepixels::ImageAt(final.frame,
                                   flightart::PlayButton(kFinalImageB.width, kFinalImageB.height),
                                   final.plate[0], final.plate[1], scale));
  EXPECT_GT(final.plate[0], X(320));
  EXPECT_LT(final.plate[0], X(440));
  EXPECT_GT(final.plate[1], Y(275));
  EXPECT_LT(final.plate[1], Y(320));
}

}  // namespace demo_pictures_test
