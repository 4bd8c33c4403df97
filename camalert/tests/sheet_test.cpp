#include <cstring>
// Sheet codes and numbers, sheet lists and the geometric tests of the search.
#include <gtest/gtest.h>

#include <string>

#include "camalert/safe_data.h"
#include "test_support.h"

namespace {

using camtest::PointFrom;

TEST(SheetCode, KnownPositionsGiveCodeAndNumber) {
  struct Row {
    const char* name;
    int lon, lat;
    const char* code;
    int number;
  } rows[] = {
      {"Beijing", 116400000, 39900000, "J50F002020", 126787},
      {"Shanghai", 121473700, 31230400, "H51F010012", 184763},
  };
  for (const Row& r : rows) {
    char code[11] = {};
    SafeGetPicString(r.lon, r.lat, code);
    EXPECT_STREQ(code, r.code) << r.name;
    EXPECT_EQ(SafeGetIisIdxOff(code), r.number) << r.name;
    EXPECT_EQ(GetOneSafeDataOffset(r.lon, r.lat), r.number) << r.name;
  }
}

TEST(SheetCode, RowsAndColumnsWrapIntoNeighbouringBlocks) {
  char code[11] = {};
  SafeGetPicString(116000000, 40000000, code);
  EXPECT_STREQ(code, "K50F049017");  // exact band edge gives row 49 ...
  EXPECT_EQ(GetOneSafeDataOffset(116000000, 40000000),
            SafeGetIisIdxOff("J50F001017"));  // ... row 1 south
  EXPECT_EQ(SafeGetPicFromNum('J', 50, 0, 10), SafeGetIisIdxOff("K50F048010"));
  EXPECT_EQ(SafeGetPicFromNum('J', 50, 10, 0), SafeGetIisIdxOff("J49F010048"));
  EXPECT_EQ(SafeGetPicFromNum('J', 50, 10, 49), SafeGetIisIdxOff("J51F010001"));
  EXPECT_EQ(SafeGetIisIdxOff("J50F0x2020"), -1);
  EXPECT_EQ(SafeGetIisIdxOff("J50"), -1);
}

TEST(SheetCode, FarOutsideTheGridNeverWritesPastElevenBytes) {
  char code[16];
  std::memset(code, '#', sizeof code);
  SafeGetPicString(-2000000000, -2000000000, code);
  EXPECT_EQ(code[10], '\0');
  EXPECT_EQ(code[11], '#');
  EXPECT_EQ(QEV_Initialize("/nonexistent/"), 0);  // search outside the grid: no data, no crash
}

TEST(SheetRing, RadiusOneStartsEastAndGoesNorthFirst) {
  int out[8];
  ASSERT_EQ(SafeGetAroundOffset(camtest::kLon, camtest::kLat, 1, out, 8), 8);
  // Own sheet J50F002020: row 2, column 20.
  const char* expected[] = {"J50F002021", "J50F001021", "J50F001020", "J50F001019",
                            "J50F002019", "J50F003019", "J50F003020", "J50F003021"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], SafeGetIisIdxOff(expected[i])) << i;
  int two[16];
  EXPECT_EQ(SafeGetAroundOffset(camtest::kLon, camtest::kLat, 2, two, 16), 16);
  EXPECT_EQ(SafeGetAroundOffset(camtest::kLon, camtest::kLat, 2, two, 15), 0);  // too small
  EXPECT_EQ(SafeGetAroundOffset(camtest::kLon, camtest::kLat, 0, two, 16), 0);
}

TEST(SheetList, NeighboursJoinOnlyNearTheEdgeTravelledTowards) {
  int out[4];
  // Middle of the sheet: one entry whatever the heading.
  EXPECT_EQ(GetSafeDataOffset(116437500, 39875000, 0, out), 1);
  // Near the north-west corner of J50F002020 (its west edge 116.375, north edge 39.9167).
  const int lon = 116375000 + 5000, lat = 39916667 - 5000;
  // Heading north: NW and N join; the NE probe lies in N as well.
  ASSERT_EQ(GetSafeDataOffset(lon, lat, 0, out), 3);
  EXPECT_EQ(out[0], SafeGetIisIdxOff("J50F002020"));
  EXPECT_EQ(out[1], SafeGetIisIdxOff("J50F001019"));
  EXPECT_EQ(out[2], SafeGetIisIdxOff("J50F001020"));
  // Heading south: only the SW probe leaves the own sheet (the west neighbour).
  ASSERT_EQ(GetSafeDataOffset(lon, lat, 180, out), 2);
  EXPECT_EQ(out[1], SafeGetIisIdxOff("J50F002019"));
}

TEST(Geometry, BoxAheadAndRoadWidth) {
  const int lon = camtest::kLon, lat = camtest::kLat;
  const int g = 180;  // travelling north
  const SafeData north = PointFrom(lon, lat, 0, 300, 3);
  const SafeData south = PointFrom(lon, lat, 180, 300, 3);
  EXPECT_EQ(IsInQianFang(lon, lat, g, north.CamXLon, north.CamYLat), 1);
  EXPECT_EQ(IsInQianFang(lon, lat, g, south.CamXLon, south.CamYLat), 0);  // due south: bearing 180
  EXPECT_EQ(IsInRoadWidth(lon, lat, g, south.CamXLon, south.CamYLat, 0),
            1);  // width alone is not ahead

  // 200 m ahead and 40 m / 46 m to the east of the line of travel.
  const SafeData ahead = PointFrom(lon, lat, 0, 200, 3);
  const SafeData side40 = PointFrom(ahead.CamXLon, ahead.CamYLat, 90, 40, 3);
  const SafeData side46 = PointFrom(ahead.CamXLon, ahead.CamYLat, 90, 46, 3);
  EXPECT_EQ(IsInRoadWidth(lon, lat, g, side40.CamXLon, side40.CamYLat, 0), 1);
  EXPECT_EQ(IsInRoadWidth(lon, lat, g, side46.CamXLon, side46.CamYLat, 0), 0);

  // The box: strictly greater differences are outside.
  EXPECT_EQ(SafePartlyPtNoInDistance(lon + 3367, lat, lon, lat, 200), 0);
  EXPECT_EQ(SafePartlyPtNoInDistance(lon + 3368, lat, lon, lat, 200), 1);
  EXPECT_EQ(SafePartlyPtNoInDistance(lon, lat - 1797, lon, lat, 200), 1);
  EXPECT_EQ(SafePartlyPtNoInDistance(lon, lat - 1796, lon, lat, 200), 0);
}

TEST(Geometry, PointAtThePositionCountsAsAheadOnTheRoad) {
  // Zero distance used to reach asin(0/0); it now has a defined answer.
  EXPECT_EQ(Safe_Global_Dist(camtest::kLon, camtest::kLat, camtest::kLon + 1, camtest::kLat), 0);
  EXPECT_EQ(IsInQianFang(camtest::kLon, camtest::kLat, 180, camtest::kLon + 1, camtest::kLat), 1);
  EXPECT_EQ(IsInRoadWidth(camtest::kLon, camtest::kLat, 180, camtest::kLon + 1, camtest::kLat, 0),
            1);
}

TEST(Distance, RhumbLineMetres) {
  // One microdegree of latitude is 0.1112 m; 0.01 degree north is 1,111 m, east 853 m.
  EXPECT_EQ(Safe_Global_Dist(camtest::kLon, camtest::kLat, camtest::kLon, camtest::kLat + 10000),
            1111);
  EXPECT_EQ(Safe_Global_Dist(camtest::kLon, camtest::kLat, camtest::kLon + 10000, camtest::kLat),
            853);
  EXPECT_EQ(Safe_Global_Dist(0, 0, 0, 0), 0);
}

}  // namespace
