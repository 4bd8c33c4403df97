// System parameters: reads and writes by id.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "car_info.h"
#include "config_file.h"
#include "map_object.h"
#include "pub_startup.h"
#include "scale_tables.h"
#include "sys_param.h"

namespace {

class SysParam : public ::testing::Test {
 protected:
  // Tests that loop over cases call this again by hand, so that each case starts from the defaults
  // and not from the last write.
  void SetUp() override {
    PUB_InitGlobalVar();
    g_kqNEGlobal.rcScreen = {0, 0, 320, 240};
    Config_SetPara();
  }
};

// Returns a copy of the current table, so a snapshot stays as it was when other tables are
// installed later.
std::vector<int32_t> ScaleY() { return std::vector<int32_t>(g_fBlcY, g_fBlcY + kScaleSlots); }

TEST_F(SysParam, UnknownAndRefusedIds) {
  EXPECT_EQ(PUB_GetParam(70), 255);
  EXPECT_EQ(PUB_GetParam(-1), 255);
  EXPECT_EQ(PUB_SetParam(70, 1), 0);
  EXPECT_EQ(PUB_SetParam(-1, 1), 0);
  EXPECT_EQ(PUB_SetParam(35, 0), 0) << "the whole flag word is read only";
  EXPECT_EQ(PUB_SetParam(65, 1), 0);
  EXPECT_EQ(PUB_GetParam(35), static_cast<int>(g_kqNEGlobal.ulFlags));
}

TEST_F(SysParam, RangesOfPlainFields) {
  struct Case {
    int id;
    int value;
    int expected;  // read back after the write
  };
  // A value out of range is still accepted with 1, but a fallback is stored in its place: id 23
  // keeps 60, while 55 and 251 both read back as 120. The return value therefore does not tell
  // whether the value was kept.
  const Case cases[] = {
      {23, 55, 120}, {23, 60, 60},   {23, 251, 120},  {24, 150, 150}, {22, 7, 0},  {22, 6, 6},
      {41, 15, 32},  {41, 90, 90},   {34, 299, 500},  {34, 300, 300}, {62, 9, 50}, {62, 300, 300},
      {51, 1, 10},   {57, 180, 180}, {58, -1, 10000}, {5, 10, 5},     {5, 9, 9},   {13, 3, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(PUB_SetParam(c.id, c.value), 1) << c.id << " = " << c.value;
    EXPECT_EQ(PUB_GetParam(c.id), c.expected) << c.id << " = " << c.value;
  }
}

TEST_F(SysParam, FlagsReadAsTheirBit) {
  EXPECT_EQ(PUB_SetParam(21, 1), 1);
  EXPECT_EQ(PUB_GetParam(21), 2048);
  EXPECT_EQ(PUB_SetParam(21, 0), 1);
  EXPECT_EQ(PUB_GetParam(21), 0);
  EXPECT_EQ(PUB_SetParam(17, 1), 1) << "read only: accepted and ignored";
  EXPECT_EQ(PUB_GetParam(17), 0);
  // Writing 5 sets the flag as 1 would; the read gives the flag's own bit, 0x40, and not the
  // number written.
  EXPECT_EQ(PUB_SetParam(28, 5), 1);
  EXPECT_EQ(PUB_GetParam(28), 0x40);
}

TEST_F(SysParam, MapAngleTurnsTheCar) {
  struct Case {
    int value;
    int angle;
    int heading;
  };
  // The heading is 90 minus the angle, brought into 1 to 360: 100 gives -10, so 350, and 90 gives
  // 0, reported as 360. 400 is first reduced to 40. For -5 the angle stays 0 and the heading is 0,
  // not 90, so the car was not turned.
  const Case cases[] = {{30, 30, 60}, {100, 100, 350}, {90, 90, 360}, {400, 40, 50}, {-5, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    g_kqNEGlobal.ulFlags |= KQFLAG_MAP_MOVED;  // otherwise the north-up view resets the angle
    PUB_SetParam(4, c.value);
    EXPECT_EQ(PUB_GetParam(4), c.angle) << c.value;
    EXPECT_EQ(g_CarInfo.lAngle, c.heading) << c.value;
  }
}

TEST_F(SysParam, ScreenSizeInstallsAndRescalesTables) {
  // The expected tables are built by direct calls first. Rescaling works on the tables in place,
  // so it must follow the big-screen install, and the normal tables come last so that the first
  // write below starts from them.
  Scale_InitTables();
  Scale_InstallBigScreen();
  const std::vector<int32_t> big = ScaleY();
  Scale_Rescale(800.0 / 1024);
  const std::vector<int32_t> rescaled = ScaleY();
  Scale_InitTables();
  const std::vector<int32_t> normal = ScaleY();

  // The size is packed with the height in the upper 16 bits and the width in the lower 16.
  EXPECT_EQ(PUB_SetParam(0, 240 << 16 | 320), 1);
  EXPECT_EQ(ScaleY(), normal);
  EXPECT_EQ(PUB_GetParam(0), 240 << 16 | 320);

  EXPECT_EQ(PUB_SetParam(0, 480 << 16 | 800), 1);
  EXPECT_EQ(ScaleY(), big) << "big-screen tables, not rescaled";
  EXPECT_EQ(g_MainMap.rcScreen.right, 800);

  // Back to the normal tables, so that the 1024-wide result cannot rest on the big-screen ones
  // left by the 800-wide write.
  Scale_InitTables();
  EXPECT_EQ(PUB_SetParam(0, 600 << 16 | 1024), 1);
  EXPECT_EQ(ScaleY(), rescaled);
  EXPECT_EQ(PUB_GetParam(0), 600 << 16 | 1024);
}

TEST_F(SysParam, SteplessSwitchKeepsTheVisibleScale) {
  ASSERT_EQ(PUB_GetParam(8), 7);
  EXPECT_EQ(PUB_SetParam(61, 1), 1);
  EXPECT_EQ(PUB_GetParam(61), 1);
  // Level 7 of the stepped scale and level 34 of the stepless one stand for the same visible
  // scale, so switching there and back must end at 7.
  EXPECT_EQ(PUB_GetParam(8), 34);
  EXPECT_EQ(g_MainMap.nScaleLevel, 34);
  EXPECT_EQ(PUB_SetParam(61, 0), 1);
  EXPECT_EQ(PUB_GetParam(8), 7);
}

TEST_F(SysParam, ViewModeAndLevelChooseTheCarIcon) {
  g_CarInfo.lAngle = 60;
  PUB_SetParam(4, 30);
  PUB_SetParam(3, 1);  // heading up at level 7: the map turns, the icon points up
  EXPECT_EQ(g_CarInfo.lCarID, 32 / 4);
  PUB_SetParam(8, 3);  // at the rotation level: north up again, icon follows the heading
  EXPECT_EQ(PUB_GetParam(4), 0);
  // Icon 8 above is a quarter of 32 steps, 11.25 degrees each. Heading 60 gives 60 / 11.25 = 5.3,
  // hence icon 5.
  EXPECT_EQ(g_CarInfo.lCarID, 5);
  PUB_SetParam(6, 1);
  PUB_SetParam(3, 2);  // perspective: icon by the 3D car orientation
  EXPECT_EQ(g_CarInfo.lCarID, 16);
  // The refused level still returns 1, so only the read below shows that 3 was kept.
  EXPECT_EQ(PUB_SetParam(8, 13), 1);
  EXPECT_EQ(PUB_GetParam(8), 3) << "level outside the 13-level scale is refused";
}

TEST_F(SysParam, ResetRestoresDefaults) {
  PUB_SetParam(23, 200);
  PUB_SetParam(8, 10);
  EXPECT_EQ(PUB_ResetParam(), 1);
  EXPECT_EQ(PUB_GetParam(23), 120);
  EXPECT_EQ(PUB_GetParam(8), 7);
  EXPECT_EQ(PUB_SaveParam(), 0) << "no configuration stream";
}

}  // namespace
