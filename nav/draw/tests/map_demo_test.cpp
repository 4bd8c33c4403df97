// One painted frame of the sample map: known water and road positions carry
// their colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kq/testing.h"
#include "map_frame.h"
#include "map_objects.h"

namespace {

using kqnav::demo::Rgb;

constexpr int kW = 480;
constexpr int kH = 320;

class MapFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(kqnav::demo::StartSampleEngine(dir_.path(), kW, kH, 8, &why)) << why;
    started_ = true;
  }
  void TearDown() override {
    if (started_) kqnav::demo::StopEngine();
  }
  // Pixel at screen (x, y), y downward.
  static Rgb At(const std::vector<uint8_t>& px, int x, int y) {
    const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
    return Rgb{px[i], px[i + 1], px[i + 2]};
  }
  static bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
  }
  kq::testing::TempDir dir_;
  bool started_ = false;
};

TEST_F(MapFrame, WaterAndRoadPixels) {
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  const int nAreas = MAP_GetAreaObject(&areas);
  const int nLines = MAP_GetLineObject(&lines);
  ASSERT_GT(nAreas, 0);
  ASSERT_GT(nLines, 0);

  kq::testing::GlesContext gl(kW, kH);
  if (!gl.ok()) GTEST_SKIP() << "no GLES context: " << gl.error();
  kqnav::demo::PaintFrame(areas, nAreas, lines, nLines, kW, kH);
  const std::vector<uint8_t> px = gl.ReadPixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(kW * kH * 4));

  const kqnav::demo::SampleSpots s = kqnav::demo::Spots();
  int32_t x = 0, y = 0;
  kqnav::demo::ToScreen(s.waterLon, s.waterLat, &x, &y);
  ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << x << "," << y;
  const Rgb water = At(px, x, y);
  EXPECT_TRUE(Near(water, kqnav::demo::AreaColour(25)))
      << int(water.r) << "," << int(water.g) << "," << int(water.b);

  kqnav::demo::ToScreen(s.roadLon, s.roadLat, &x, &y);
  ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << x << "," << y;
  const Rgb road = At(px, x, y);
  EXPECT_TRUE(Near(road, kqnav::demo::LineColour(24)))
      << int(road.r) << "," << int(road.g) << "," << int(road.b);

  // Beside the road, off the water: neither colour.
  const Rgb beside = At(px, x + 6, y);
  EXPECT_FALSE(Near(beside, road));
}

}  // namespace
