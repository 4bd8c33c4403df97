/*
 * Checks entries of the global scale tables after they are filled, and again after other values
 * are installed or rescaled over them. The tables are shared by the tests, so the fixture fills
 * them anew before each one and no test depends on what another installed.
 */
#include "scale_tables.h"

#include <gtest/gtest.h>

namespace {

class ScaleTables : public ::testing::Test {
 protected:
  void SetUp() override { Scale_InitTables(); }
};

TEST_F(ScaleTables, StartValues) {
  EXPECT_EQ(g_fBlcX[7], 110);
  EXPECT_EQ(g_fBlcY[7], 100);
  EXPECT_EQ(g_ScaleTable[0], 1000000);
  EXPECT_EQ(g_ScaleTable[12], 15);
  EXPECT_EQ(g_fBlcWJY[34], 100);  // stepless level 34 = 13-level level 7 in y
  EXPECT_EQ(g_fBlcWJY[57], 4);
  EXPECT_EQ(g_lViewAngle[0], 42);
  EXPECT_EQ(g_dskyht[9], 1.0);
  // The 13-level y table falls strictly down to the search stops.
  for (int i = 1; i < 15; ++i) EXPECT_LT(g_fBlcY[i], g_fBlcY[i - 1]) << i;
  // Neighbouring stepless levels may share a value, so this table must not rise but need not fall
  // at each step.
  for (int i = 1; i < kScaleLevelsWJ; ++i) EXPECT_LE(g_fBlcWJY[i], g_fBlcWJY[i - 1]) << i;
}

TEST_F(ScaleTables, TangentTable) {
  EXPECT_EQ(g_atan_tbl[0], 0);
  // Entries are tangents times 1000000: tan 45 = 1 gives 1000000, and tan 60 = 1.732051 gives
  // 1732051.
  EXPECT_EQ(g_atan_tbl[45], 1000000);
  EXPECT_EQ(g_atan_tbl[60], 1732051);
  EXPECT_EQ(g_atan_tbl[83], 8144346);
  EXPECT_EQ(g_atan_tbl[84], 9514362);
  EXPECT_EQ(g_atan_tbl[kAtanEntries - 1], 1568799414);
  for (int i = 1; i < kAtanEntries; ++i) EXPECT_GT(g_atan_tbl[i], g_atan_tbl[i - 1]) << i;
}

TEST_F(ScaleTables, BigScreenThenRescaleFor1024) {
  Scale_InstallBigScreen();
  EXPECT_EQ(g_fBlcY[1], 41422);
  EXPECT_EQ(g_fBlcWJX[57], 3);
  // Rescaling works in place on whatever the tables hold, so the big screen values have to be
  // installed first.
  Scale_Rescale(800.0 / 1024.0);
  EXPECT_EQ(g_fBlcY[0], 193846);
  EXPECT_EQ(g_fBlcX[0], 200864);
  EXPECT_EQ(g_fBlcY[13], 2);  // search stops are not scaled
  EXPECT_EQ(g_fBlcWJY[0], 193846);
}

TEST_F(ScaleTables, SpecialFirstLevel) {
  Scale_InstallFirstLevel();
  EXPECT_EQ(g_fBlcX[0], 128553);
  EXPECT_EQ(g_fBlcY[0], 124062);
  EXPECT_EQ(g_fBlcWJX[0], 128553);
  // The two y tables start differently here, 124062 against 122062, while both x tables start with
  // 128553.
  EXPECT_EQ(g_fBlcWJY[0], 122062);
  EXPECT_EQ(g_fBlcY[1], 50825);
}

}  // namespace
