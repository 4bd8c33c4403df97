// The map demo's 3D frame of the generated city: the ground centres of the drawn buildings carry
// building colours where the same frame without buildings shows ground; the planned route's path
// and arrows reach the frame below the horizon.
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

TEST(MapDemo3D, BuildingSpotsAndRouteInTheFrame) {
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
  // The row of buildings north of the route's start, on screen.
  ASSERT_GE(with.buildings, 7);
  ASSERT_GE(with.buildingSpots.size(), 7u);
  EXPECT_EQ(with.paths, 1);
  EXPECT_GT(with.arrows, 0);

  // Sky above, ground below the horizon in the bare frame.
  EXPECT_TRUE(Close(PixelAt(bare, kW3 / 2, 2), kqnav::demo::kSky3D));
  int changed = 0, groundSpots = 0;
  for (const auto& [x, y] : with.buildingSpots) {
    const Px b = PixelAt(bare, x, y), c = PixelAt(city, x, y);
    if (!Close(b, kqnav::demo::kGround3D)) continue;  // an area or a street lies there
    ++groundSpots;
    if (!Close(c, kqnav::demo::kGround3D)) ++changed;
  }
  ASSERT_GE(groundSpots, 5);
  EXPECT_EQ(changed, groundSpots) << "building spots still showing ground";

  // Route pixels (blue over the beige ground) below the horizon, in both frames.
  for (const std::vector<uint8_t>* frame : {&bare, &city}) {
    int route = 0;
    for (int y = kH3 / 2; y < kH3; ++y)
      for (int x = 0; x < kW3; ++x) {
        const Px p = PixelAt(*frame, x, y);
        if (p.b > p.r + 60) ++route;
      }
    EXPECT_GT(route, 30);
  }

  // Far from every building (the sky) nothing changes.
  for (int x = 0; x < kW3; x += 40) {
    const Px b = PixelAt(bare, x, 1), c = PixelAt(city, x, 1);
    EXPECT_TRUE(b.r == c.r && b.g == c.g && b.b == c.b) << x;
  }
}

}  // namespace demo3d
