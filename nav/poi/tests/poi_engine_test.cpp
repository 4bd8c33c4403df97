// The engine's start-up and release open and close both POI libraries; searches go through the
// facade in between.
#include <gtest/gtest.h>

#include <string>

#include "kq/testing.h"
#include "nav_fixture.h"
#include "poi_facade.h"
#include "pub_error.h"
#include "pub_startup.h"

namespace {

int Count(POI*, int n) { return n; }

TEST(PoiEngine, StartUpOpensBothLibrariesAndReleaseClosesThem) {
  kq::testing::TempDir dir;
  kqnav::fixture::Roots r;
  ASSERT_TRUE(kqnav::fixture::WriteSampleRoots(dir.path(), &r));
  ASSERT_EQ(PUB_Initialize(r.map.c_str(), r.poi.c_str(), r.user.c_str()), 1);
  EXPECT_GT(g_stPoiParams.iLibState, 0);
  EXPECT_EQ(g_stUserParams.iUserMode, 4) << "the user library started";
  SEARCHCONDITION c{};
  c.szKeyWord = "\xB5\xEA";  // a character of the sample names
  EXPECT_GT(POI_SearchPOI(c, Count), 0);
  ADMININFOEX info{};
  EXPECT_EQ(POI_GetAdminInfo(110100, &info), 1);
  EXPECT_STRNE(info.szCityName, "");
  EXPECT_EQ(PUB_Release(), 1);
  EXPECT_LE(g_stPoiParams.iLibState, 0);
  EXPECT_LE(g_stUserParams.iLibState, 0);
  EXPECT_EQ(POI_SearchPOI(c, Count), 0) << "closed libraries answer 0";
}

}  // namespace
