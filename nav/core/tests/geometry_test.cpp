/*
 * Checks the map geometry routines against worked values: distances, angles, perpendicular feet,
 * polygon tests, coordinate conversions and clipping. World coordinates are integers in millionths
 * of a degree, with latitude growing northward while screen y grows downward. Most cases are pure
 * calls compared with a table of expected results. The view tests at the end instead fill the
 * global main view, because the conversion call reads its scale and bounds from there. The fixture
 * builds the scale tables before each test.
 */
#include "geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "clip_window.h"
#include "scale_tables.h"

namespace {

// Running the table set-up per test lets a single test run alone or in another order.
class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { Scale_InitTables(); }
};

TEST_F(Geometry, Distances) {
  EXPECT_EQ(Global_Dist(116000000, 40000000, 116000000, 40001000), 111);
  EXPECT_EQ(PUB_CalcDistance(116000000, 40000000, 116000000, 40001000), 111);
  EXPECT_NEAR(Global_Dist(0, 0, 1000000, 0), 111194, 1);  // one degree on the equator
  EXPECT_EQ(Global_Dist(5, 5, 5, 5), 0);
  // Longitude costs 0.0852 m per unit here, even on the equator, against 0.1111 m for latitude:
  // this variant uses a fixed scale per axis instead of the cosine of the actual latitude.
  EXPECT_EQ(Global_DistEx(0, 0, 10000, 0), 852);
  EXPECT_EQ(Global_DistEx(0, 0, 0, -10000), 1111);
}

TEST_F(Geometry, FastDistanceAcrossTheFixedPointLimit) {
  // The fixed-point root only takes 0..32767.
  EXPECT_NEAR(PUB_sqrt(32767), 181.016, 0.01);
  EXPECT_NEAR(PUB_sqrt(32768), 181.02, 0.01);
  EXPECT_NEAR(PUB_sqrt(1000000), 1000.0, 1e-9);
  EXPECT_EQ(PUB_sqrt(-4), 0.0);
  // Around s = 32768 the fast distance agrees with the exact one.
  for (int32_t dlon = 2100; dlon <= 2140; ++dlon) {
    // 2124 units are about 180.98 m and 2125 about 181.06 m, so the squared distance passes 32768
    // inside this loop and both ways of taking the root are compared.
    const int32_t d = PUB_CalcDistanceEx(0, 0, dlon, 0);
    EXPECT_LE(std::abs(d - Global_DistEx(0, 0, dlon, 0)), 1) << dlon;
    EXPECT_GE(d, 178) << dlon;
  }
  EXPECT_EQ(PUB_CalcDistanceEx(0, 0, 1000000, 0), 85207);
  // Below the limit the distance is the whole part of the fixed-point root of the square's whole
  // part, for every offset that stays below it.
  int mismatches = 0;
  // The bounds reach just past 181.02 m on each axis, and the break ends a row once the square
  // leaves the fixed-point range. Passing -dlat also shows that the sign of an offset has no
  // effect.
  for (int32_t dlat = 0; dlat <= 1630; ++dlat) {
    for (int32_t dlon = 0; dlon <= 2130; ++dlon) {
      const double x = dlon * kMetresPerLonUnit, y = dlat * kMetresPerLatUnit;
      const double sq = x * x + y * y;
      if (sq >= 32768) break;
      const int32_t want = static_cast<int32_t>(PUB_sqrt(static_cast<int32_t>(sq)));
      // The counter rises on each mismatch, but the first five alone are printed, so a broken
      // table does not flood the log.
      if (PUB_CalcDistanceEx(0, 0, dlon, -dlat) != want && ++mismatches <= 5)
        ADD_FAILURE() << dlon << ", " << dlat;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(Geometry, TableArcTangent) {
  const struct {
    int32_t dx, dy, deg;
  } cases[] = {
      {0, -5, 270},   {10, 10, 45},    {-10, 0, 180},  {10, 0, 0},       {0, 5, 90},
      {-10, 10, 135}, {-10, -10, 225}, {10, -10, 315}, {1, 2000000, 90},  // huge ratio: the product
                                                                          // needs 64 bits
  };
  for (const auto& c : cases) EXPECT_EQ(PUB_atan2_fixed(c.dx, c.dy), c.deg) << c.dx << "," << c.dy;
}

TEST_F(Geometry, CarIcon) {
  const struct {
    int32_t heading, icon;
  } cases[] = {{0, 0}, {10, 1}, {355, 0}, {350, 31}, {5, 0}, {6, 1}, {90, 8}, {180, 16}};
  // With 32 icons each covers 11.25 degrees, centred on its heading. 5 / 11.25 is 0.44 and rounds
  // to icon 0, 6 / 11.25 is 0.53 and rounds to 1; 355 rounds to 32, which wraps to 0.
  for (const auto& c : cases) EXPECT_EQ(Global_GetCarId(c.heading, 32), c.icon) << c.heading;
  EXPECT_EQ(PUB_GetCarId(100, 0), 0);  // no icons
}

TEST_F(Geometry, PerpendicularFoot) {
  // lon and lat are both input and output: the point goes in and the foot comes out, so they are
  // set again before each new case. The distance is in coordinate units, here the root of 5000,
  // 70.7, cut to 70. Without a foot the point stays as it was.
  int32_t lon = 100, lat = 0;
  EXPECT_EQ(Global_AddPoint(0, 0, 100, 100, &lon, &lat), 70);
  EXPECT_EQ(lon, 50);
  EXPECT_EQ(lat, 50);
  lon = 150, lat = 150;  // beyond the far end
  EXPECT_EQ(PUB_AddPoint(0, 0, 100, 100, &lon, &lat), kNoFoot);
  EXPECT_EQ(lon, 150);
  lon = -1, lat = -1;  // beyond the near end
  EXPECT_EQ(Global_AddPoint(0, 0, 100, 100, &lon, &lat), kNoFoot);
  lon = 30, lat = 40;  // one meridian
  EXPECT_EQ(Global_AddPoint(10, 0, 10, 100, &lon, &lat), 20);
  EXPECT_EQ(lon, 10);
  EXPECT_EQ(lat, 40);
  lon = 30, lat = -7;  // one parallel
  EXPECT_EQ(Global_AddPointEx(0, 5, 100, 5, &lon, &lat), 100);
  EXPECT_EQ(lon, 30);
  EXPECT_EQ(lat, 5);
  lon = 3, lat = 3;  // degenerate segment
  EXPECT_EQ(Global_AddPoint(3, 3, 3, 3, &lon, &lat), 0);
  lon = 4;
  EXPECT_EQ(Global_AddPoint(3, 3, 3, 3, &lon, &lat), kNoFoot);
  // Far-apart world points: the dot products need more than 32 bits.
  lon = 150000000, lat = 1;
  EXPECT_EQ(Global_AddPointEx(80000000, 0, 140000000, 0, &lon, &lat), kNoFoot);
  // Points at opposite ends of the 32-bit range: each product exceeds 63 bits,
  // and the distance saturates.
  lon = INT32_MIN, lat = INT32_MIN;
  EXPECT_EQ(Global_AddPoint(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, &lon, &lat), INT32_MAX);
  EXPECT_EQ(lat, INT32_MAX);
  lon = INT32_MIN, lat = INT32_MAX;
  EXPECT_EQ(Global_AddPoint(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, &lon, &lat), INT32_MAX);
  EXPECT_EQ(lon, INT32_MAX);
  lon = -1000000000, lat = 1000000000;  // a slanted segment across the range
  // The segment lies on the line lat = lon, so the distance is 2000000000 / sqrt(2) =
  // 1414213562.37, truncated.
  EXPECT_EQ(Global_AddPoint(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, &lon, &lat), 1414213562);
}

TEST_F(Geometry, Directions) {
  EXPECT_EQ(Global_LineDir(0, 0, 100, 0), 0);
  EXPECT_EQ(Global_LineDir(0, 0, 0, 100), 90);
  EXPECT_EQ(Global_LineDir(0, 0, -100, 0), 180);
  EXPECT_EQ(Global_LineDir(0, 0, 0, -100), 269);  // 6.28318 and 3.14159 round south down
  EXPECT_EQ(Global_LineDir(0, 0, 0, 0), 90);
  EXPECT_NEAR(Global_atan2(1, -1), 3 * M_PI / 4, 1e-9);
  EXPECT_NEAR(Global_atan2(-1, -1), -3 * M_PI / 4, 1e-9);
  EXPECT_NEAR(Global_atan2(5, 0), M_PI / 2, 1e-9);
  // The true angle of this short vector is about 0.927; parts this small are treated as no
  // direction.
  EXPECT_EQ(Global_atan2(0.4, 0.3), 0);
  EXPECT_EQ(Global_GetAngle(1, 1, 1, 1), 0);
  // Going east and then to (20, 5) is a left turn, code 2; a right turn is 1 and straight on is 0.
  EXPECT_EQ(Global_PosSideDir(0, 0, 10, 0, 20, 5), 2);
  EXPECT_EQ(PUB_PosSideDir(0, 0, 10, 0, 20, -5), 1);
  EXPECT_EQ(Global_PosSideDir(0, 0, 10, 0, 20, 0), 0);
}

TEST_F(Geometry, AngleClass) {
  // Type 1 tries the vector as given and then reversed, and 50 marks a reversed match. Type 2 has
  // no second try and yields -1. Type 0 reverses from the start, so east against 180 is a plain
  // match, 0.
  const struct {
    int32_t x2, y2, type;
    int16_t heading;
    int32_t cls;
  } cases[] = {
      {10, 0, 1, 0, 0},     // east against heading 0
      {10, 0, 1, 180, 50},  // opposite: the reversed vector matches
      {10, 0, 2, 180, -1},  // only type 1 tries the reversed vector
      {0, 10, 2, 80, 2},    // north against 80: 10 degrees off
      {10, 0, 0, 180, 0},   // other types use the reversed vector
      {0, 0, 1, 0, 0},      // zero vector
  };
  for (const auto& c : cases)
    EXPECT_EQ(Global_PosSide(0, 0, c.x2, c.y2, c.type, c.heading), c.cls)
        << c.x2 << "," << c.y2 << " " << c.type;
}

TEST_F(Geometry, PointInPolygon) {
  // The ring is left open, so the edge from (0, 10) back to (0, 0) has to be supplied by the
  // routines. Both methods share the result codes: 0 outside, 1 inside, 2 on a corner, 3 on a
  // side.
  const MAPPOINT sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const struct {
    int32_t x, y, angles, signs;
  } cases[] = {
      {5, 5, 1, 1},    // inside
      {10, 10, 2, 2},  // corner
      {5, 0, 3, 3},    // middle of a side
      {15, 5, 0, 0},   // outside, right
      {-5, 5, 0, 0},   // outside, beyond only the closing edge
      {0, 5, 3, 3},    // on the closing edge
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Global_PtInRgn(c.x, c.y, sq, 4), c.angles) << c.x << "," << c.y;
    EXPECT_EQ(Global_PtInRgn2(c.x, c.y, sq, 4), c.signs) << c.x << "," << c.y;
  }
  // Repeating the first point makes the implied closing edge zero long, which must not change the
  // answers.
  const MAPPOINT closed[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_EQ(Global_PtInRgn2(-5, 5, closed, 5), 0);
  EXPECT_EQ(Global_PtInRgn2(5, 5, closed, 5), 1);
  EXPECT_EQ(Global_PtInRgn2(0, 0, closed, 5), 2);
  EXPECT_EQ(PUB_PtInRgn(1, 1, nullptr, 4), 0);
}

TEST_F(Geometry, PolygonArea) {
  // Orientation matters: a clockwise ring gives its area in square metres, while the same square
  // listed counterclockwise gives 0, as do fewer than three points.
  const MAPPOINT cw[] = {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}};
  const MAPPOINT ccw[] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  EXPECT_EQ(Global_GetMultPtSQ(cw, 4),
            static_cast<int32_t>(1000 * kMetresPerLonUnit * 1000 * kMetresPerLatUnit));
  EXPECT_EQ(PUB_GetMultPtSQ(ccw, 4), 0);
  EXPECT_EQ(Global_GetMultPtSQ(cw, 2), 0);
}

TEST_F(Geometry, CompactCoordinates) {
  int32_t lon = -1, lat = -1;
  PUB_XYToWor(1000, 2000, &lon, &lat, 10, 20, 3);
  EXPECT_EQ(lon, -1);  // unknown level: untouched
  const struct {
    int32_t level, lon, lat;
  } cases[] = {{0, 1040, 1940}, {1, 1080, 1880}, {2, 1720, 920}};
  // Offsets are scaled per level and latitude is subtracted: level 0 uses 4 and 3, so 1000 + 10 *
  // 4 = 1040 and 2000 - 20 * 3 = 1940. Levels 1 and 2 use 8 and 6, then 72 and 54.
  for (const auto& c : cases) {
    Global_XYToWor(1000, 2000, &lon, &lat, 10, 20, c.level);
    EXPECT_EQ(lon, c.lon);
    EXPECT_EQ(lat, c.lat);
  }
  // Offsets add up in 16 bits.
  const int16_t pts[] = {100, 10, 32767, 5, 2, -15};
  MAPPOINT out[3];
  int32_t n = 0;
  Global_RePtToPt(0, 0, 3, pts, &n, out, 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(out[0].x, 400);
  // 100 + 32767 = 32867 wraps to -32669 before the scaling by 4, giving -130676.
  EXPECT_EQ(out[1].x, static_cast<int16_t>(100 + 32767) * 4);
  EXPECT_EQ(out[2].y, 0);
}

TEST_F(Geometry, SmallHelpers) {
  int32_t lon = 0, lat = 0;
  Global_LinePoint(0, 0, 0, 2000, &lon, &lat, 111);
  EXPECT_EQ(lon, 0);
  EXPECT_NEAR(lat, 999, 10);
  PUB_LinePoint(5, 6, 5, 6, &lon, &lat, 50);
  EXPECT_EQ(lon, 5);
  Global_LinePoint(1, 2, 300, 400, &lon, &lat, 0);
  EXPECT_EQ(lat, 2);

  // 3600 * 1024 units make one degree on the WGS side, against 1000000 on the other. Flag 0 fills
  // the second pair from the first, flag 1 the reverse.
  int32_t x1 = 3600 * 1024, y1 = 7200 * 1024, x2 = 0, y2 = 0;
  PUB_WGSToKQ(0, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x2, 1000000);
  EXPECT_EQ(y2, 2000000);
  x2 = 500000;
  PUB_WGSToKQ(1, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 1800 * 1024);

  EXPECT_EQ(Global_FloatCamp(1.0, 1.0000001), 1);
  EXPECT_EQ(Global_FloatCamp(1.0, 1.00001), 0);
  EXPECT_EQ(Global_SizeWtchar("abcd"), 4);
  EXPECT_EQ(PUB_SizeWtchar(nullptr), 0);
  char buf[8];
  EXPECT_EQ(PUB_CharToKQChar("hi", buf), buf);
  EXPECT_STREQ(buf, "hi");
  EXPECT_EQ(PUB_CharToKQChar(nullptr, buf), nullptr);
}

TEST_F(Geometry, FixedPointRoutines) {
  // Angles run 256 to a full turn, so 64 is 90 degrees and 32 is 45.
  EXPECT_NEAR(PUB_cos(0), 1.0, 1e-4);
  EXPECT_NEAR(PUB_cos(64), 0.0, 1e-4);  // a quarter turn
  EXPECT_NEAR(PUB_sin(64), 1.0, 1e-4);
  EXPECT_NEAR(PUB_tan(32), 1.0, 1e-3);
  EXPECT_NEAR(PUB_atan_fixed(1.0), 32.0, 1e-2);
  EXPECT_NEAR(PUB_acos(0.0), 64.0, 1e-2);
  EXPECT_NEAR(PUB_asin(1.0), 64.0, 1e-2);
  PUB_acos(5.0);  // out of range: reported through the library's error word, no crash
  // Here the angle itself has 16 fraction bits: 128 << 16 is 0x800000.
  EXPECT_EQ(PUB_fixatan2(0, -0x10000), 0x800000);  // half a turn
}

TEST_F(Geometry, MainViewPointConversion) {
  // A reference to the shared global, reset first so that nothing set by an earlier test remains.
  MAPOBJ& v = g_MainMap;
  v = MAPOBJ{};
  v.lCenterLon = 50;
  v.lCenterLat = 50;
  v.lScreenCX = 50;
  v.lScreenCY = 50;
  v.lUnitX = v.lUnitY = 1;
  v.rcScreen = {0, 0, 100, 100};
  RECT out{};
  PUB_ClipInit(&out, 0, 100, 100, 0, 50, 50, 0, 0, 0, &v.stClip, &v);
  v.rcWorld = out;

  int32_t x = 0, y = 0, lon = 60, lat = 70;
  PUB_ConvertCoord(1, &x, &y, &lon, &lat);
  // x = 50 + (60 - 50) and y = 50 - (70 - 50), as the screen's y axis points down.
  EXPECT_EQ(x, 60);
  EXPECT_EQ(y, 30);
  lon = 500;
  PUB_ConvertCoord(1, &x, &y, &lon, &lat);
  // A point outside the world rectangle gives -20 for both; in the other direction a point off the
  // screen gives -1 for both.
  EXPECT_EQ(x, -20);
  EXPECT_EQ(y, -20);
  x = 10, y = 20;
  PUB_ConvertCoord(0, &x, &y, &lon, &lat);
  EXPECT_EQ(lon, 10);
  EXPECT_EQ(lat, 80);
  x = 101;
  PUB_ConvertCoord(0, &x, &y, &lon, &lat);
  EXPECT_EQ(lon, -1);
  EXPECT_EQ(lat, -1);

  EXPECT_EQ(PUB_InRectJudge(10, 90, 90, 10, &v), 1);
  // This rectangle still overlaps the view, so 0 shows that the test is for full containment.
  EXPECT_EQ(PUB_InRectJudge(-10, 90, 90, 10, &v), 0);

  const MAPPOINT line[] = {{10, 10}, {90, 90}};
  MAPPOINT pts[8];
  int32_t parts[20];
  EXPECT_EQ(PUB_LineToLine(line, 2, pts, parts, 10, 90, 90, 10), 1);
  EXPECT_EQ(PUB_LineToLine(line, 2, pts, parts, 200, 300, 300, 200), 0);
  EXPECT_EQ(PUB_LineClipEx2(line, 2, pts, parts, &v), 1);
  MAPPOINT p;
  EXPECT_EQ(PUB_PointClip(10, 10, &p, &v, 0), 1);
}

}  // namespace
