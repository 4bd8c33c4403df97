// Start-up and release of the user data through the facade.
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

using kqnav::udfx::ReadBack;

TEST_F(UserEnv, StartUpGoesOnPastAnAvoidedRoadFileOfTooManyRoads) {
  g_ul32ErrorCode = 0;
  EXPECT_EQ(MIS_Initialize(nullptr), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x800001Au);

  std::vector<AVOIDINFO> many;
  for (int i = 1; i <= 21; ++i) many.push_back(kqnav::udfx::Road(i, 5));
  const kqnav::udfx::Bytes file = kqnav::udfx::AvoidFile(many);
  ASSERT_TRUE(kqnav::udfx::Write(Trc(kAvoidFileName), file));
  EXPECT_EQ(MIS_Initialize(user_.c_str()), 1);
  EXPECT_EQ(kqnav::avoid::Ring().iCount, 0);
  EXPECT_EQ(ReadBack(Trc(kAvoidFileName)), file) << "the file is left for the user";
  EXPECT_EQ(PUB_GetParam(62), 30);

  // The recording switch reaches the recorder; release twice is harmless.
  g_kqNEGlobal.ulFlags |= KQFLAG_RECORDING;
  const auto fixes = kqnav::udfx::Line(3, kLon, kLat, 0, 450);
  for (const TRACKFIX& f : fixes) ASSERT_EQ(Track_RecodeGPSData(f.Gps, 0, 0), 1);
  EXPECT_EQ(MIS_StopRecode(), 1);
  EXPECT_EQ(ReadBack(Trc("100714083005.dat")).size(), 372u + 3 * 64 + 4);
  EXPECT_EQ(MIS_Release(), 1);
  EXPECT_EQ(MIS_Release(), 1);
}

}  // namespace
}  // namespace kqnav::testing
