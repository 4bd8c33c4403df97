// Nearest-object queries: the administrative area at a point and the nearest POI of a view.
#include <string>

#include "geometry.h"
#include "map_bind.h"
#include "poi_env.h"

namespace {

using drawtest::Area;
using drawtest::kCentreLat;
using drawtest::kCentreLon;
using drawtest::kNorth;
using drawtest::kWest;
using drawtest::MeshSlots;
using drawtest::Poi;
using drawtest::TestMesh;
using drawtest::View;
using labeltest::kNameBeijing;

class NearObjects : public labeltest::Labels {
 protected:
  // A member, so the library is open before the test body runs and closed after the body's mesh
  // slots are gone. Tests that read names check ok() first.
  labeltest::WithPoiLibrary lib_;
};

// One mesh column is 4 world units east and one row 3 units south, so latitude falls as y grows:
// Lat(950) = 40000000 - 2850.
int32_t Lon(int x) { return kWest + 4 * x; }
int32_t Lat(int y) { return kNorth - 3 * y; }

TEST_F(NearObjects, AreaCodeAtAPoint) {
  MeshSlots slots;
  TestMesh m;
  m.areas = {
      Area(5, {{900, 900}, {1100, 900}, {900, 1100}, {900, 900}}, 77),      // not administrative
      Area(1, {{900, 900}, {1100, 900}, {900, 1100}, {900, 900}}, 110108),  // triangle
      Area(0, {{1200, 1200}, {1300, 1200}, {1300, 1300}, {1200, 1300}, {1200, 1200}}, 310101)};
  slots.Add(m);
  // The slanted side is the line x + y = 2000: 950 + 950 lies inside, 1000 + 1000 on it, 1050 +
  // 1050 beyond it but still in the box. The area of kind 5 has the same ring and comes first, yet
  // its code 77 must not be returned.
  EXPECT_EQ(Maplay0_GetNearCode(Lon(950), Lat(950)), 110108);
  EXPECT_EQ(Maplay0_GetNearCode(Lon(1000), Lat(1000)), 110108) << "on the boundary";
  EXPECT_EQ(Maplay0_GetNearCode(Lon(1050), Lat(1050)), 0) << "in the box, outside the triangle";
  EXPECT_EQ(Maplay0_GetNearCode(Lon(900), Lat(950)), 0) << "on the box edge: not tested";
  EXPECT_EQ(Maplay0_GetNearCode(Lon(1250), Lat(1250)), 310101);
}

// Latitude offset (world units, positive) at which the planar distance is `metres`, or -1.
int32_t OffsetFor(int32_t lon, int32_t lat, int32_t metres) {
  // Searches the distance function itself, so no scale is assumed. The result is the smallest
  // offset with exactly that distance; a value the function skips ends in -1, which the caller
  // asserts against.
  for (int32_t d = 1; d < 400000; ++d) {
    if (PUB_CalcDistanceEx(lon, lat, lon, lat - d) == metres) return d;
  }
  return -1;
}

TEST_F(NearObjects, NearestPoiWithinTenKilometres) {
  ASSERT_TRUE(lib_.ok());
  const int32_t px = Lon(1000), py = Lat(1000);
  const int32_t at10000 = OffsetFor(px, py, 10000), at9999 = OffsetFor(px, py, 9999);
  ASSERT_GT(at10000, 0);
  ASSERT_GT(at9999, 0);
  MeshSlots slots;
  TestMesh m;
  m.points = {Poi(40, 1000, 1000, kNameBeijing)};
  slots.Add(m);
  const MAPOBJ v = View(10);
  MAPSEARCH out{};
  out.sNearPoint.cType = 99;
  // The limit is exclusive: 10000 m finds nothing, 9999 m does. The POI stays at the view centre
  // and the query point moves.
  EXPECT_EQ(Maplay0_GetNearPoint(v, px, py - at10000, &out), 0);
  EXPECT_EQ(out.sNearPoint.cType, 99) << "left as it was";
  ASSERT_EQ(Maplay0_GetNearPoint(v, px, py - at9999, &out), 1);
  EXPECT_EQ(out.sNearPoint.cType, 40);
  EXPECT_EQ(out.sNearPoint.ptPnt.x, 0) << "a screen point of the view";
  EXPECT_EQ(out.sNearPoint.ptPnt.y, 0);
  EXPECT_EQ(std::string(out.sNearPoint.szName), "\xB1\xB1\xBE\xA9");
}

TEST_F(NearObjects, TiesAndNamelessPois) {
  ASSERT_TRUE(lib_.ok());
  for (const int level : {0, 1}) {
    // Lives inside the loop, so the slots are emptied before the next level installs its mesh.
    MeshSlots slots;
    TestMesh m;
    int ux = 4, uy = 3;
    if (level == 1) {
      m.slot = 0;
      m.level = 1;
      // With 8 by 6 units per step, this origin puts mesh point (1000, 1000) on the view centre
      // again.
      m.west = kCentreLon - 8 * 1000;
      m.north = kCentreLat + 6 * 1000;
      ux = 8;
      uy = 6;
    }
    m.points = {Poi(41, 1000, 1000),               // nameless, at the point
                Poi(42, 990, 1010, kNameBeijing),  // two named ones at the same distance
                Poi(43, 1010, 1010, kNameBeijing)};
    slots.Add(m);
    const MAPOBJ v = level == 0 ? View(10) : View(6, 4000, 3000, 10);
    MAPSEARCH out{};
    const int32_t lon = m.west + ux * 1000, lat = m.north - uy * 1000;
    ASSERT_EQ(level == 0 ? Maplay0_GetNearPoint(v, lon, lat, &out)
                         : Maplay1_GetNearPoint(v, lon, lat, &out),
              1);
    // Level 0 passes over the nameless POI; 42 and 43 are both 10 columns and 10 rows away, and
    // the first listed wins. Level 1 takes the nameless one at distance 0.
    EXPECT_EQ(out.sNearPoint.cType, level == 0 ? 42 : 41) << level;
    EXPECT_EQ(out.sNearPoint.szName[0] == '\0', level == 1) << level;
  }
}

}  // namespace
