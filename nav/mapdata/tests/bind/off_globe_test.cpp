// Exports that take positions, rectangles and indices from the application, held against the
// globe and the arrays: points off the globe are refused before anything keeps or hands them on,
// rectangles are normalised and cut to the screen, and sums that could overflow are taken in 64
// bits (the sanitizer build stops on any that does not).
#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "bind_env.h"
#include "loc_api.h"
#include "loc_errors.h"
#include "map_errors.h"
#include "pub_errors.h"

namespace kqnav::testing {
namespace {

namespace nd = kqnav::doubles;

constexpr int kScreenW = 480, kScreenH = 800;

class OffGlobe : public BindEnv {
 protected:
  void SetUp() override {
    BindEnv::SetUp();
    LOC_VarInit();
    g_kqNEGlobal.ulFlags = 0;
    RunRoads({RoadAt(1, 10), RoadAt(2, -10)});
    PUB_SetParam(0, kScreenW | kScreenH << 16);
    PUB_SetParam(10, kScreenW / 2 | (kScreenH / 2) << 16);
    PUB_SetParam(8, 11);
    MAP_MoveMap(1, P.x, P.y);
    g_kqNEGlobal.ulFlags &= ~KQFLAG_MAP_MOVED;
    nd::Reset();
    g_ul32ErrorCode = 0;
  }
};

GPSDRINFO Sample(char status) {
  GPSDRINFO f{};
  f.dwFlag = 1;
  f.Gps.lLon = P.x;
  f.Gps.lLat = P.y;
  f.Gps.cStatus = static_cast<uint8_t>(status);
  f.Gps.cSatelliteNum = 32;
  f.Gps.dSpeed = 36.0;
  f.Gps.dAzimuth = 90.0;
  f.Gps.dHDOP = 1.0;
  return f;
}

// Every export that takes a point, with points beyond a pole or the antimeridian and at the
// limits of the int range: each refuses (0, or no distance) with its module's word, and
// neither the car, the view nor guidance receives anything.
TEST_F(OffGlobe, PointsOffTheGlobeAreRefusedAndHandedToNoOne) {
  struct Point {
    int32_t lon, lat;
  };
  const Point points[] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 0},
                          {INT32_MIN, 0},         {0, INT32_MAX},         {180000001, 0},
                          {-180000001, 40000000}, {116300000, 90500000},  {116300000, -90000001},
                          {P.x, INT32_MIN},       {INT32_MAX, P.y}};
  struct Export {
    const char* name;
    std::function<int(Point)> call;
    int refused;
    uint32_t word;
  };
  const Export exports[] = {
      {"LOC_IF_WriteCurrPos", [](Point p) { return LOC_IF_WriteCurrPos(p.lon, p.lat, 900); }, 0,
       kErrLocOffGlobe},
      {"LOC_IF_GetMapData",
       [](Point p) {
         MAPLINESET set{};
         return LOC_IF_GetMapData(p.lon, p.lat, &set);
       },
       0, kErrLocOffGlobe},
      {"MAP_GetBindRoad",
       [](Point p) {
         ROADINFO* out = nullptr;
         const int n = MAP_GetBindRoad(&out, p.lon, p.lat, 0);
         EXPECT_EQ(out, g_stRouArm) << "the result array, empty";
         return n;
       },
       0, kErrMapOffGlobe},
      {"MAP_GetBindRoadEx",
       [](Point p) {
         ROADINFO* out = nullptr;
         return MAP_GetBindRoadEx(&out, p.lon, p.lat, 0);
       },
       0, kErrMapOffGlobe},
      {"MAP_GetNearestRoad",
       [](Point p) {
         ROADINFO* out = nullptr;
         return MAP_GetNearestRoad(500, &out, p.lon, p.lat, 4);
       },
       0, kErrMapOffGlobe},
      {"MAP_GetAvoidRoadInfo",
       [](Point p) {
         AVOIDINFO a{};
         LINEOBJECT* lines = nullptr;
         int32_t n = 0;
         return MAP_GetAvoidRoadInfo(&a, &lines, &n, p.lon, p.lat);
       },
       0, kErrMapOffGlobe},
      {"MAP_GetNearByInfo 0",
       [](Point p) {
         MAPSEARCH s{};
         return MAP_GetNearByInfo(p.lon, p.lat, 0, &s);
       },
       0, kErrMapOffGlobe},
      {"MAP_GetNearByInfo 2",
       [](Point p) {
         MAPSEARCH s{};
         return MAP_GetNearByInfo(p.lon, p.lat, 2, &s);
       },
       0, kErrMapOffGlobe},
      {"MAP_GetAdmincode", [](Point p) { return MAP_GetAdmincode(p.lon, p.lat); }, 0,
       kErrMapOffGlobe},
      {"MAP_SetGpsInfo",
       [](Point p) {
         GPSDRINFO fix = Sample('A');
         fix.Gps.lLon = p.lon;
         fix.Gps.lLat = p.lat;
         MAP_SetGpsInfo(fix);
         return 0;
       },
       0, 0},
      {"PUB_CalcDistance from",
       [](Point p) { return PUB_CalcDistance(p.lon, p.lat, 116300000, 40000000); }, kNoDistance,
       kErrPubOffGlobe},
      {"PUB_CalcDistance to", [](Point p) { return PUB_CalcDistance(P.x, P.y, p.lon, p.lat); },
       kNoDistance, kErrPubOffGlobe},
  };
  const CARINFO car = g_CarInfo;
  const int32_t lon0 = g_MainMap.lCenterLon, lat0 = g_MainMap.lCenterLat;
  for (const Export& e : exports) {
    for (const Point& p : points) {
      g_ul32ErrorCode = 0;
      SCOPED_TRACE(std::string(e.name) + " " + std::to_string(p.lon) + ", " +
                   std::to_string(p.lat));
      EXPECT_EQ(e.call(p), e.refused);
      EXPECT_EQ(g_ul32ErrorCode, e.word);
      EXPECT_EQ(g_CarInfo.lLon, car.lLon);
      EXPECT_EQ(g_CarInfo.lLat, car.lLat);
      EXPECT_EQ(g_MainMap.lCenterLon, lon0);
      EXPECT_EQ(g_MainMap.lCenterLat, lat0);
    }
  }
  // The refused positions left the positioning without one: a sample to extrapolate from them
  // computes nothing and hands nothing on.
  int32_t lon = 0, lat = 0, heading = 0;
  EXPECT_EQ(LOC_IF_ReadCurrPos(&lon, &lat, &heading), 0);
  EXPECT_EQ(LOC_DispatchGpsDR(Sample('E'), 0, 0), 0);
  EXPECT_TRUE(nd::Get().guideFixes.empty());
}

// Positions at the edges of the globe are taken; a heading of many turns comes round. The
// extrapolation of a sample from them stays on the globe, and what the car and guidance receive
// is what the positioning reads back.
TEST_F(OffGlobe, PositionsAtTheEdgesAreTakenAndStayOnTheGlobe) {
  struct Case {
    int32_t lon, lat, heading;
    int32_t readHeading;
  } cases[] = {
      {180000000, 0, 900, 900},
      {-180000000, 90000000, INT32_MAX, INT32_MAX % 3600},
      {0, -90000000, INT32_MIN, ((INT32_MIN % 3600) + 3600) % 3600},
      {179999999, 45000000, -900, 2700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lon);
    LOC_VarInit();
    GPSDRINFO fast = Sample('A');
    fast.Gps.dSpeed = 1852.0;  // 514 m a second, kept for the extrapolation
    ASSERT_EQ(LOC_DispatchGpsDR(fast, 0, 0), 1);
    nd::Reset();
    ASSERT_EQ(LOC_IF_WriteCurrPos(c.lon, c.lat, c.heading), 1);
    int32_t lon = 0, lat = 0, heading = 0;
    ASSERT_EQ(LOC_IF_ReadCurrPos(&lon, &lat, &heading), 1);
    EXPECT_EQ(lon, c.lon);
    EXPECT_EQ(lat, c.lat);
    EXPECT_EQ(heading, c.readHeading);
    EXPECT_EQ(g_CarInfo.lLon, c.lon);
    EXPECT_EQ(g_CarInfo.lAngle, c.readHeading / 10);
    GPSDRINFO e = Sample('E');
    LOC_DispatchGpsDR(e, 0, 0);
    ASSERT_EQ(LOC_IF_ReadCurrPos(&lon, &lat, &heading), 1);
    EXPECT_TRUE(OnGlobe(lon, lat)) << lon << ", " << lat;
    for (const GPSDRINFO& f : nd::Get().guideFixes) {
      EXPECT_TRUE(OnGlobe(f.Gps.lLon, f.Gps.lLat)) << f.Gps.lLon << ", " << f.Gps.lLat;
      EXPECT_GE(f.Gps.dAzimuth, 0.0);
      EXPECT_LT(f.Gps.dAzimuth, 360.0);
    }
  }
}

// Distances the short way round across the antimeridian: each pair is as far as its mirror
// about the prime meridian, which crosses nothing. The point halfway along such a segment lies
// halfway on the short way.
TEST_F(OffGlobe, DistancesGoTheShortWayRoundTheAntimeridian) {
  struct Case {
    int32_t lon1, lat1, lon2, lat2;  // across the antimeridian
    int32_t mlon1, mlon2;            // the same gap about 0
  } cases[] = {
      {-170000000, 40000000, 116300000, 40000000, 10000000, -63700000},
      {179900000, 0, -179900000, 0, -100000, 100000},
      {180000000, 10000000, -180000000, 10000000, 0, 0},
      {-179000000, -30000000, 179000000, -31000000, 1000000, -1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lon1);
    const int d = PUB_CalcDistance(c.lon1, c.lat1, c.lon2, c.lat2);
    EXPECT_EQ(d, PUB_CalcDistance(c.mlon1, c.lat1, c.mlon2, c.lat2));
    EXPECT_EQ(d, PUB_CalcDistance(c.lon2, c.lat2, c.lon1, c.lat1));
    int32_t lon = 0, lat = 0;
    PUB_LinePoint(c.lon1, c.lat1, c.lon2, c.lat2, &lon, &lat, d / 2);
    ASSERT_TRUE(OnGlobe(lon, lat));
    EXPECT_NEAR(PUB_CalcDistance(c.lon1, c.lat1, lon, lat), d / 2, d / 100 + 2) << lon;
    EXPECT_NEAR(PUB_CalcDistance(lon, lat, c.lon2, c.lat2), d / 2, d / 100 + 2) << lon;
  }
  // From a pole itself the distance is the meridian's.
  EXPECT_EQ(PUB_CalcDistance(116300000, 90000000, 116300000, 89000000),
            PUB_CalcDistance(0, 1000000, 0, 0));
  // A point along a segment from off the globe is not written.
  int32_t lon = 7, lat = 8;
  PUB_LinePoint(0, 90500000, 0, 0, &lon, &lat, 1000);
  EXPECT_EQ(lon, 7);
  EXPECT_EQ(lat, 8);
}

// Compact coordinates near the ends of the int range: the sum is taken in 64 bits, the
// longitude comes round and the latitude stops at the pole.
TEST_F(OffGlobe, CompactCoordinatesNearTheLimitsStayOnTheGlobe) {
  struct Case {
    int32_t lon, lat;
    int16_t x, y;
    int32_t level;
    int32_t wantLon, wantLat;
  } cases[] = {
      {INT32_MAX, INT32_MIN, INT16_MAX, INT16_MAX, 2, 0, -90000000},
      {INT32_MIN, INT32_MAX, INT16_MIN, INT16_MIN, 2, 0, 90000000},
      {179999000, 0, 1000, 0, 0, -179997000, 0},
      {116000000, 40000000, 100, 100, 1, 116000800, 39999400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lon);
    int32_t lon = 0, lat = 0;
    PUB_XYToWor(c.lon, c.lat, &lon, &lat, c.x, c.y, c.level);
    EXPECT_TRUE(OnGlobe(lon, lat)) << lon << ", " << lat;
    if (c.wantLon != 0) {
      EXPECT_EQ(lon, c.wantLon);
    }
    EXPECT_EQ(lat, c.wantLat);
  }
}

// Screen conversions of a main view on the pole: a world point beyond it is on no screen, and the
// part of the screen beyond it shows no world point.
TEST_F(OffGlobe, NoScreenPointBeyondThePole) {
  ASSERT_EQ(LOC_IF_WriteCurrPos(0, kGlobeLat, 0), 1);
  ASSERT_EQ(g_MainMap.lCenterLat, kGlobeLat) << "the view follows the car";
  const int32_t points[][2] = {{0, kGlobeLat + 100}, {INT32_MAX, kGlobeLat}, {0, INT32_MIN}};
  for (const auto& p : points) {
    int32_t x = 1, y = 1, lon = p[0], lat = p[1];
    PUB_ConvertCoord(1, &x, &y, &lon, &lat);
    EXPECT_EQ(x, -20) << p[0] << ", " << p[1];
    EXPECT_EQ(y, -20);
  }
  int32_t x = kScreenW / 2, y = 0, lon = 0, lat = 0;
  PUB_ConvertCoord(0, &x, &y, &lon, &lat);
  EXPECT_EQ(lon, -1) << "the top of the screen lies beyond the pole";
  EXPECT_EQ(lat, -1);
  x = kScreenW / 2, y = kScreenH - 1;
  PUB_ConvertCoord(0, &x, &y, &lon, &lat);
  EXPECT_LT(lat, kGlobeLat) << "the bottom does not";
  EXPECT_GT(lat, 0);
}

// Rectangles of the avoided-road pick: normalised and cut to the screen, so one reaching past
// it, or given corner-reversed, picks what the screen part of it holds.
TEST_F(OffGlobe, PickRectanglesAreNormalisedAndCutToTheScreen) {
  auto pick = [](MAPRECT r, int32_t* na, int32_t* nl) {
    AVOIDINFO* avoids = nullptr;
    LINEOBJECT* lines = nullptr;
    *na = *nl = -1;
    return MAP_GetAvoidBlockInfo(&avoids, &lines, na, nl, r);
  };
  int32_t screenA = 0, screenL = 0;
  ASSERT_EQ(pick(MAPRECT{0, 0, kScreenW, kScreenH}, &screenA, &screenL), 1);
  ASSERT_EQ(screenA, 2);
  int32_t innerA = 0, innerL = 0;
  ASSERT_EQ(pick(MAPRECT{200, 350, 280, 450}, &innerA, &innerL), 1);
  struct Case {
    MAPRECT r;
    int result, avoids;
  } cases[] = {
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 1, screenA},
      {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, 1, screenA},
      {{280, 450, 200, 350}, 1, innerA},
      {{200, 450, 280, 350}, 1, innerA},
      {{-2000000000, 350, 2000000000, 450}, 1, innerA},
      {{INT32_MIN, INT32_MIN, -1, -1}, 0, 0},
      {{kScreenW + 1, 0, INT32_MAX, INT32_MAX}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.r.x1) + ", " + std::to_string(c.r.y1) + ", " +
                 std::to_string(c.r.x2) + ", " + std::to_string(c.r.y2));
    int32_t na = 0, nl = 0;
    EXPECT_EQ(pick(c.r, &na, &nl), c.result);
    EXPECT_EQ(na, c.avoids);
  }
}

}  // namespace
}  // namespace kqnav::testing
