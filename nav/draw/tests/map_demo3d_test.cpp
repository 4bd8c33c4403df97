// The map demo's 3D frame of the generated town: its road surfaces and built-up blocks below the
// horizon, buildings standing where the frame without them shows their blocks, and the planned
// route running ahead of the car from the application's screen centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kq/text_convert.h"
#include "frame3d.h"
#include "kq/testing.h"
#include "guide_facade.h"
#include "guide_fixture.h"
#include "map_fixture.h"
#include "map_frame.h"
#include "spoken_names.h"

namespace demo3d {

constexpr int kW3 = 480;
constexpr int kH3 = 400;
// Pixels the car mark reaches from its centre, at most.
constexpr int kCarReach = 30;

struct Px {
  int r, g, b;
};

// Pixel at window (x, y), y downward.
Px PixelAt(const std::vector<uint8_t>& px, int x, int y) {
  const size_t i = (static_cast<size_t>(kH3 - 1 - y) * kW3 + static_cast<size_t>(x)) * 4;
  return Px{px[i], px[i + 1], px[i + 2]};
}

bool Close(Px a, const uint8_t (&c)[3]) {
  return std::abs(a.r - c[0]) <= 3 && std::abs(a.g - c[1]) <= 3 && std::abs(a.b - c[2]) <= 3;
}

std::vector<uint8_t> Draw(bool buildings, kqnav::demo::Frame3DCounts* counts) {
  kq::testing::GlesContext gl(kW3, kH3);
  if (!gl.ok()) return {};
  if (!kqnav::demo::DrawFrame3D(kW3, kH3, 10, counts, buildings)) return {};
  return gl.ReadPixels();
}

TEST(MapDemo3D, TheTownItsBuildingsAndTheRouteInTheFrame) {
  kq::testing::TempDir dir;
  std::string why;
  ASSERT_TRUE(kqnav::demo::StartCityEngine(dir.path(), kW3, kH3, &why)) << why;
  kqnav::demo::Frame3DCounts with, without;
  const std::vector<uint8_t> city = Draw(true, &with);
  const std::vector<uint8_t> bare = Draw(false, &without);
  kqnav::demo::StopEngine();
  ASSERT_EQ(city.size(), static_cast<size_t>(kW3 * kH3 * 4));
  ASSERT_EQ(bare.size(), city.size());
  EXPECT_EQ(without.buildings, 0);
  EXPECT_GE(with.buildings, 20);
  EXPECT_GE(with.areas, 20) << "the town's ground";
  EXPECT_GE(with.lines, 20) << "its road surfaces";
  EXPECT_EQ(with.paths, 1);
  EXPECT_GT(with.arrows, 0);

  // Sky above; the town's streets and blocks below the horizon in the bare frame.
  EXPECT_TRUE(Close(PixelAt(bare, kW3 / 2, 2), kqnav::demo::kSky3D));
  int road = 0, built = 0;
  for (int y = kH3 / 2; y < kH3; ++y)
    for (int x = 0; x < kW3; ++x) {
      const Px p = PixelAt(bare, x, y);
      road += Close(p, kqnav::demo::kRoad3D) ? 1 : 0;
      built += Close(p, kqnav::demo::kBuiltUp3D) ? 1 : 0;
    }
  EXPECT_GT(road, kW3 * kH3 / 50) << "road surfaces";
  EXPECT_GT(built, kW3 * kH3 / 10) << "built-up blocks";

  // Each building stands on its block: where the bare frame shows the block's ground at a
  // building's spot, the frame with buildings does not.
  int changed = 0, onBlocks = 0;
  for (const auto& [x, y] : with.buildingSpots) {
    if (!Close(PixelAt(bare, x, y), kqnav::demo::kBuiltUp3D)) continue;
    ++onBlocks;
    if (!Close(PixelAt(city, x, y), kqnav::demo::kBuiltUp3D)) ++changed;
  }
  ASSERT_GE(onBlocks, 5);
  EXPECT_EQ(changed, onBlocks) << "building spots still showing their block";

  // The route runs from the car (the screen centre, five sixths down) ahead into the frame: a
  // path of blue pixels in every row from the car's mark up to a third of the screen.
  const int routeEnd = kH3 * 5 / 6 - kCarReach;
  for (const std::vector<uint8_t>* frame : {&bare, &city}) {
    int rows = 0;
    for (int y = kH3 / 3; y < routeEnd; ++y) {
      bool blue = false;
      for (int x = kW3 / 2 - 40; x <= kW3 / 2 + 40 && !blue; ++x) {
        const Px p = PixelAt(*frame, x, y);
        blue = p.b > p.r + 60;
      }
      rows += blue ? 1 : 0;
    }
    EXPECT_GE(rows, (routeEnd - kH3 / 3) * 9 / 10) << "route rows ahead of the car";
  }

  // Every wall of a building has its face: no floor line stands free on the ground (an outline
  // without its closing corner, or turning the wrong way, keeps its lines and loses faces).
  auto sum = [](Px p) { return p.r + p.g + p.b; };
  int freeLine = 0, lines = 0;
  for (int y = 2; y + 2 < kH3; ++y)
    for (int x = 0; x < kW3; ++x) {
      const Px p = PixelAt(city, x, y);
      if (sum(p) >= 200 || p.r <= p.b) continue;  // the edge colour, dark brown
      ++lines;
      if (sum(PixelAt(city, x, y - 2)) > 540 && sum(PixelAt(city, x, y + 2)) > 540) ++freeLine;
    }
  ASSERT_GT(lines, 1000) << "the buildings' edges";
  EXPECT_EQ(freeLine, 0) << "edge pixels with open ground above and below them";

  // The car mark stands where the view is centred, at the application's screen centre, over
  // the route's start: a patch of its colour there.
  const auto [carX, carY] = with.carSpot;
  EXPECT_NEAR(carX, kW3 / 2, 6);
  EXPECT_NEAR(carY, kH3 * 5 / 6, 6);
  int car = 0;
  for (int y = std::max(0, carY - kCarReach); y < std::min(kH3, carY + kCarReach); ++y)
    for (int x = std::max(0, carX - kCarReach); x < std::min(kW3, carX + kCarReach); ++x)
      car += Close(PixelAt(city, x, y), kqnav::demo::kCar3D) ? 1 : 0;
  EXPECT_GT(car, 100) << "car-coloured pixels around the car's spot";

  // Far from every building (the sky) nothing changes.
  for (int x = 0; x < kW3; x += 40) {
    const Px b = PixelAt(bare, x, 1), c = PixelAt(city, x, 1);
    EXPECT_TRUE(b.r == c.r && b.g == c.g && b.b == c.b) << x;
  }
}

// Guidance across the town calls each road what the map calls it: the spoken name of every road
// of the route (the road list and the drive's prompts) is the map's own name of the same road
// (same mesh and road id), read from the town's meshes.
TEST(TownGuidance, EveryRoadIsSpokenAsTheMapNamesIt) {
  kq::testing::TempDir dir;
  std::string why;
  ASSERT_TRUE(kqnav::demo::StartCityEngine(dir.path(), kW3, kH3, &why)) << why;
  std::map<std::pair<int, int>, std::vector<uint16_t>> mapNames;
  for (const kqnav::fixture::MeshEntry& e : kqnav::fixture::TownMeshes()) {
    if (e.level != 0) continue;
    for (const kqnav::fixture::MeshLine& l : e.content.roads)
      mapNames[{e.MeshNo(), l.roadId}] = l.name;
  }
  const GuideRoute* r = g_pGuideData;
  ASSERT_NE(r, nullptr);
  std::vector<std::string> want;
  int distinct = 0;
  for (int i = 0; i < r->lTotalRoad; ++i) {
    const GuideRoad& g = r->pGuideRoad[i];
    const auto m = mapNames.find({static_cast<int>(g.ulMeshKey), g.nRoadID});
    ASSERT_NE(m, mapNames.end()) << "road " << i << " is a road of the map";
    const std::string text = kqroute::guidefixture::SampleNameText(m->second);
    ASSERT_EQ(text.empty(), m->second.empty()) << "road " << i << ": a name of the dictionary";
    want.push_back(kq::ConvertText(text, "UTF-8", "GBK"));
    distinct += !text.empty() && (i == 0 || want[static_cast<size_t>(i) - 1] != want.back());
  }
  ASSERT_GE(distinct, 2) << "the route runs along more than one named street";
  guidetest::ExpectGuidanceSays(want, 1);
  kqnav::demo::StopEngine();
}

}  // namespace demo3d
