// The map demo's 3D frame of the generated town: its road surfaces and built-up blocks below the
// horizon, buildings standing where the frame without them shows their blocks, and the planned
// route running ahead of the car from the application's screen centre.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame3d.h"
#include "kq/testing.h"
#include "map_frame.h"

namespace demo3d {

constexpr int kW3 = 480;
constexpr int kH3 = 400;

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
  // path of blue pixels in every row from there up to a third of the screen.
  for (const std::vector<uint8_t>* frame : {&bare, &city}) {
    int rows = 0;
    for (int y = kH3 / 3; y < kH3 * 5 / 6; ++y) {
      bool blue = false;
      for (int x = kW3 / 2 - 40; x <= kW3 / 2 + 40 && !blue; ++x) {
        const Px p = PixelAt(*frame, x, y);
        blue = p.b > p.r + 60;
      }
      rows += blue ? 1 : 0;
    }
    EXPECT_GE(rows, (kH3 * 5 / 6 - kH3 / 3) * 9 / 10) << "route rows ahead of the car";
  }

  // Far from every building (the sky) nothing changes.
  for (int x = 0; x < kW3; x += 40) {
    const Px b = PixelAt(bare, x, 1), c = PixelAt(city, x, 1);
    EXPECT_TRUE(b.r == c.r && b.g == c.g && b.b == c.b) << x;
  }
}

}  // namespace demo3d
