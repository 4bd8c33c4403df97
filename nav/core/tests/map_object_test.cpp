#include "map_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "car_info.h"
#include "scale_tables.h"
#include "sys_param.h"

namespace {

class MapObject : public ::testing::Test {
 protected:
  void SetUp() override { Scale_InitTables(); }
};

TEST_F(MapObject, LevelOfUnitsY) {
  const struct {
    int32_t units;
    bool wide;
    int16_t level;
  } cases[] = {
      {30, false, 9},                         // between 45 and 22, nearer 22
      {40, false, 8},                         // nearer 45
      {4000, false, 2},                       // between 4,500 and 1,800, nearer 4,500
      {0, false, 12},                         // finest level
      {248124, false, 0},                     // coarsest level and above
      {400000, false, 0}, {5000, true, 2},    // wide-screen rule: within 900 of 4,500
      {6000, true, 1},                        // more than 900 above 4,500
      {6000, false, 2},   {30000, false, 1},  // (50,825 - 30,000) / 4,500 < 6
      {22, true, 9},                          // exactly on a level
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Map_ScaleLevelOfUnits(c.units, c.wide), c.level) << c.units << " " << c.wide;
    // Through the view set-up: a screen wider than zero turns the wide-screen rule on.
    MAPOBJ v{};
    Public_SetMapOBJ(116000000, 40000000, 0, 0, c.wide ? 320 : 0, 240, c.units, c.units, 0, 0, 0.0,
                     &v);
    EXPECT_EQ(v.nScaleLevel, c.level) << "view set-up, " << c.units << " " << c.wide;
  }
}

TEST_F(MapObject, SetMapObjCentreRotationAndUnits) {
  MAPOBJ v{};
  // View mode 2: centre at two thirds of the height; level 9 turns the map.
  Public_SetMapOBJ(116000000, 40000000, 0, 0, 300, 600, 30, 30, 2, 3, 420.0, &v);
  EXPECT_EQ(v.nScaleLevel, 9);
  EXPECT_EQ(v.lScreenCX, 150);
  EXPECT_EQ(v.lScreenCY, 400);
  EXPECT_EQ(v.lMapAngle, 30);  // 420 is taken as 60
  EXPECT_EQ(v.lUnitX, 30);     // rotated: x units = y units
  EXPECT_EQ(v.cViewAngleLevel, 3);

  PUB_GetMapObj(116000000, 60000000, 0, 0, 300, 600, 30, 30, 1, 0, 450.0, &v);
  EXPECT_EQ(v.lScreenCY, 300);
  EXPECT_EQ(v.lMapAngle, 0);  // heading 450 = 90: north up
  EXPECT_EQ(v.lUnitX, 59);    // 30 / cos(60 degrees), truncated
  // Unrotated: the world rectangle is the screen corners.
  EXPECT_EQ(v.rcWorld.left, 116000000 - 150 * 59);
  EXPECT_EQ(v.rcWorld.top, 60000000 + 300 * 30);
  EXPECT_EQ(v.rcWorld.right, 116000000 + 150 * 59);
  EXPECT_EQ(v.rcWorld.bottom, 60000000 - 300 * 30);

  // View mode 0 never turns; mode 1 only above level 3.
  Public_SetMapOBJ(0, 0, 0, 0, 100, 100, 30, 30, 0, 0, 10.0, &v);
  EXPECT_EQ(v.lMapAngle, 0);
  Public_SetMapOBJ(0, 0, 0, 0, 100, 100, 1800, 1800, 1, 0, 10.0, &v);
  EXPECT_EQ(v.nScaleLevel, 3);
  EXPECT_EQ(v.lMapAngle, 0);
  Public_SetMapOBJ(0, 0, 0, 0, 100, 100, 900, 900, 1, 0, 10.0, &v);
  EXPECT_EQ(v.lMapAngle, 80);
  // Levels 0 and 1 keep the given x units.
  Public_SetMapOBJ(0, 60000000, 0, 0, 100, 100, 123, 300000, 0, 0, 0.0, &v);
  EXPECT_EQ(v.lUnitX, 123);
}

MAINVIEWSETTINGS Small() {
  MAINVIEWSETTINGS s{};
  s.rcScreen = {0, 0, 320, 240};
  return s;
}

MAPOBJ MainView(int16_t level, uint8_t mode, int32_t lat = 0) {
  MAPOBJ v{};
  v.rcScreen = {0, 0, 320, 240};
  v.lScreenCX = 160;
  v.lScreenCY = 120;
  v.lCenterLon = 116000000;
  v.lCenterLat = lat;
  v.nScaleLevel = level;
  v.cViewMode = mode;
  return v;
}

// At a pole the latitude correction of the x units has no bound: it stays within the int range.
TEST_F(MapObject, UnitsAtThePolesStayInRange) {
  for (int32_t lat : {90000000, -90000000, 89999999}) {
    MAPOBJ v{};
    PUB_GetMapObj(116000000, lat, 0, 0, 300, 600, 30, 30, 1, 0, 90.0, &v);  // north up
    EXPECT_GE(v.lUnitX, v.lUnitY) << lat;
  }
}

TEST_F(MapObject, MainViewFlatModes) {
  MAPOBJ v = MainView(7, 0, 60000000);
  Map_SetMainView(&v, Small());
  EXPECT_EQ(v.lUnitY, 100);
  EXPECT_EQ(v.lUnitX, 200);  // 100 / cos 60 + 0.2, truncated
  EXPECT_EQ(v.lMapAngle, 0);

  MAINVIEWSETTINGS s = Small();
  s.lCarHeading = 30;
  v = MainView(5, 1);
  Map_SetMainView(&v, s);
  EXPECT_EQ(v.lMapAngle, 60);
  EXPECT_EQ(v.lUnitX, v.lUnitY);

  // The user moved the map: the angle stays.
  s.ulFlags = KQFLAG_MAP_MOVED;
  v.lMapAngle = 123;
  Map_SetMainView(&v, s);
  EXPECT_EQ(v.lMapAngle, 123);

  // Stepless zoom turns only above level 11.
  s.ulFlags = 0;
  s.lWJMode = 1;
  v = MainView(11, 1);
  Map_SetMainView(&v, s);
  EXPECT_EQ(v.lMapAngle, 0);
  EXPECT_EQ(v.lUnitY, g_fBlcWJY[11]);

  // A level beyond the tables (from a damaged configuration) stays inside them.
  v = MainView(200, 0);
  Map_SetMainView(&v, Small());
  EXPECT_EQ(v.nScaleLevel, 12);
}

TEST_F(MapObject, MainViewPerspective) {
  MAPOBJ v = MainView(5, 2);
  v.cViewAngleLevel = 0;
  Map_SetMainView(&v, Small());
  EXPECT_EQ(v.nScaleLevel, 8);  // raised to the smallest 3D level
  EXPECT_EQ(v.lUnitY, 6);
  EXPECT_EQ(v.dScaleLevelWJ, 35);
  EXPECT_EQ(v.dScaleLevel, 8);
  EXPECT_EQ(g_lViewAngle[0], 45);

  MAINVIEWSETTINGS s = Small();
  s.l3DStyle = 1;
  v = MainView(10, 2);
  Map_SetMainView(&v, s);
  EXPECT_EQ(v.lUnitY, 8);  // small landscape screen table, view-angle level 0
  EXPECT_EQ(g_lViewAngle[9], -4);

  s.l3DStyle = 0;
  s.lWJMode = 1;
  v = MainView(41, 2);
  Map_SetMainView(&v, s);
  EXPECT_EQ(v.lUnitY, 5);
  EXPECT_EQ(v.dScaleLevel, 9);
  EXPECT_EQ(v.dScaleLevelWJ, 41);
}

TEST_F(MapObject, BlockView) {
  MAPOBJ v = MainView(12, 2);
  Map_SetBlockView(&v, Small());
  EXPECT_EQ(v.lUnitY, 1);
  EXPECT_EQ(g_lViewAngle[0], 12);  // near table at level 12
  v = MainView(3, 0);
  Map_SetBlockView(&v, Small());
  EXPECT_EQ(v.nScaleLevel, 8);
  EXPECT_EQ(v.lUnitY, 45);
}

TEST_F(MapObject, MainMapFollowsTheActiveCar) {
  g_kqNEGlobal.rcScreen = {0, 0, 320, 240};
  g_kqNEGlobal.ulFlags = KQFLAG_DEMO;
  g_kqNEGlobal.lSteplessZoom = 0;
  g_kqNEGlobal.l3DStyle = 0;
  g_CarInfo.lAngle = 0;
  g_DemoCarInfo.lAngle = 45;
  g_MainMap = MainView(9, 1, 40000000);
  Public_SetMainMapOBJ();
  EXPECT_EQ(g_MainMap.lMapAngle, 45);
  g_kqNEGlobal.ulFlags = 0;
  PUB_SetMainMapOBJ();
  EXPECT_EQ(g_MainMap.lMapAngle, 90);
  EXPECT_GT(g_MainMap.rcWorld.top, g_MainMap.lCenterLat);
}

TEST_F(MapObject, ScreenWorldConversions) {
  MAPOBJ v{};
  v.lCenterLon = 1000;
  v.lCenterLat = 2000;
  v.lScreenCX = 100;
  v.lScreenCY = 50;
  v.lUnitX = 10;
  v.lUnitY = 20;
  int32_t lon, lat, x, y;
  Global_SenToWor(110, 40, &lon, &lat, &v);
  EXPECT_EQ(lon, 1100);
  EXPECT_EQ(lat, 2200);
  PUB_WorToSen(lon, lat, &x, &y, &v);
  EXPECT_EQ(x, 110);
  EXPECT_EQ(y, 40);
  Global_WorToSen(985, 2015, &x, &y, &v);  // -1.5 and -0.75 truncate toward zero
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 50);
  v.lUnitX = 0;  // no scale: no division
  Global_WorToSen(985, 2015, &x, &y, &v);
  EXPECT_EQ(x, 100);
  // A screen centre from a damaged file: the difference leaves 32 bits, the result wraps (UBSan).
  v.lScreenCX = INT32_MIN;
  v.lUnitX = 1;
  v.lCenterLon = 0;
  Global_SenToWor(INT32_MAX, 50, &lon, &lat, &v);
  EXPECT_EQ(lon, -1) << "2^32 - 1 kept to 32 bits";
}

}  // namespace
