// Start-up and release of the whole engine on generated data roots.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kq/sanitizer.h"

#include "config_file.h"
#include "frame3d.h"
#include "guide_facade.h"
#include "jvq_3d_api.h"
#include "jvq_api.h"
#include "jvq_route_api.h"
#include "jvq_traffic_api.h"
#include "map_block3d.h"
#include "map_traffic.h"
#include "startup_user_calls.h"
#include "traffic_fixture.h"
#include "file_head.h"
#include "le_codec.h"
#include "map_object.h"
#include "kq/testing.h"
#include "map_files.h"
#include "map_fixture.h"
#include "map_objects.h"
#include "map_view_move.h"
#include "mesh_cache.h"
#include "nav_fixture.h"
#include "pub_error.h"
#include "pub_path.h"
#include "pub_startup.h"
#include "route_files.h"
#include "sys_param.h"
#include "version_check.h"

namespace {

using kq::testing::ReadFile;
using kq::testing::TempDir;
namespace fx = kqnav::fixture;

class Startup : public ::testing::Test {
 protected:
  void TearDown() override { PUB_Release(); }

  fx::Roots Write(const fx::MapRootOptions& opt = {}) {
    fx::Roots roots;
    EXPECT_TRUE(fx::WriteSampleRoots(dir_.path(), &roots, opt));
    return roots;
  }
  int Start(const fx::Roots& r) {
    return PUB_Initialize(r.map.c_str(), r.poi.c_str(), r.user.c_str());
  }

  TempDir dir_;
};

TEST_F(Startup, SampleRootsStartAndRelease) {
  fx::Roots r = Write();
  ASSERT_EQ(Start(r), 1);
  EXPECT_EQ(PUB_GetLastError(), 0u);
  EXPECT_EQ(std::string(PUB_GetDataPath(0)), r.map);
  EXPECT_EQ(std::string(PUB_GetDataPath(1)), r.poi);
  EXPECT_EQ(std::string(PUB_GetDataPath(2)), r.user);
  EXPECT_EQ(g_chSlash, '/');
  EXPECT_EQ(g_lDataoff, 12);
  EXPECT_EQ(g_MaxPtNum, 20000);
  EXPECT_NE(g_pIdx0, nullptr);
  EXPECT_NE(g_pIdx1, nullptr);
  EXPECT_NE(g_pIdx2, nullptr);
  EXPECT_NE(g_pRouteIdxFp, nullptr);
  EXPECT_NE(g_pRouteDataFp, nullptr);
  EXPECT_EQ(g_kqNEGlobal.lTrackValidDist, 30) << "the track store sets its valid distance";
  EXPECT_TRUE(kq::testing::FileExists(r.user + "address"));
  EXPECT_TRUE(kq::testing::FileExists(r.user + "trc"));

  EXPECT_EQ(PUB_Release(), 1) << "the configuration is saved";
  EXPECT_EQ(g_pIdx0, nullptr);
  EXPECT_EQ(g_pRouteIdxFp, nullptr);
  EXPECT_EQ(Config_IsOpen(), 0);
  EXPECT_EQ(ReadFile(r.user + "config").size(), 217u);
  EXPECT_EQ(ReadFile(r.user + "config_bak").size(), 217u);
}

TEST_F(Startup, VersionAndLimitChecksFailWithoutErrorWord) {
  struct Case {
    const char* name;
    const char* version;
    int limitIndex;  // -1: none changed; 0..5 L, 10..17 M
    uint32_t limit;
    int expected;
  };
  const Case cases[] = {
      {"engine generation", "12.3.0812.0001", -1, 0, 1},
      {"below 800", "12.3.0799.0001", -1, 0, 0},
      {"900 and above", "12.3.0900.0001", -1, 0, 0},
      {"leading letter", "V12.3.812.1", -1, 0, 1},
      {"L5 at its bound", "12.3.0812.0001", 5, 1208, 1},
      {"L5 above", "12.3.0812.0001", 5, 1209, 0},
      {"L2 above", "12.3.0812.0001", 2, 9108, 0},
      {"L3 above", "12.3.0812.0001", 3, 9108, 0},
      {"L4 above", "12.3.0812.0001", 4, 2773, 0},
      {"M2 above", "12.3.0812.0001", 12, 20001, 0},
      {"M3 above", "12.3.0812.0001", 13, 20001, 0},
      {"M3 at its bound", "12.3.0812.0001", 13, 20000, 1},
      {"huge limit compared unsigned", "12.3.0812.0001", 5, 0xFFFFFFFFu, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fx::MapRootOptions opt;
    opt.versionText = c.version;
    if (c.limitIndex >= 10)
      opt.limitsM[c.limitIndex - 10] = c.limit;
    else if (c.limitIndex >= 0)
      opt.limitsL[c.limitIndex] = c.limit;
    fx::Roots r;
    ASSERT_TRUE(fx::WriteSampleRoots(dir.path(), &r, opt));
    EXPECT_EQ(Start(r), c.expected) << c.name;
    EXPECT_EQ(PUB_GetLastError(), 0u) << c.name;
    EXPECT_EQ(g_lDataoff, 12) << c.name << ": the bias is set even when refused";
    PUB_Release();
  }
}

TEST_F(Startup, MissingFilesStopAtTheirStep) {
  struct Case {
    const char* omit;
    uint32_t error;
  };
  const Case cases[] = {
      {"china/map.dat", 0},
      {"idx/mapidx0.dat", 0},
      {"idx/mapidx1.dat", 0x01020001},
      {"idx/mapidx2.dat", 0x01020001},
      {"idx/rouidx.dat", 0x0302000A},
      {"china/route.dat", 0x03020009},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fx::MapRootOptions opt;
    opt.omit = {c.omit};
    fx::Roots r;
    ASSERT_TRUE(fx::WriteSampleRoots(dir.path(), &r, opt));
    EXPECT_EQ(Start(r), 0) << c.omit;
    EXPECT_EQ(PUB_GetLastError(), c.error) << c.omit;
    PUB_Release();
  }
}

TEST_F(Startup, MissingPoiIndexFailsWithFileError) {
  fx::Roots r = Write();
  ASSERT_EQ(std::remove((r.poi + "idx/allidx.pdt").c_str()), 0);
  EXPECT_EQ(Start(r), 0);
  EXPECT_EQ(PUB_GetLastError(), 0x06020001u);
}

TEST_F(Startup, OneMissingMeshIndexKeepsTheOthersOpenAndReleaseRunsEveryStep) {
  fx::MapRootOptions opt;
  opt.omit = {"idx/mapidx1.dat"};
  opt.with3D = true;
  fx::Roots r = Write(opt);
  EXPECT_EQ(Start(r), 0);
  EXPECT_EQ(PUB_GetLastError(), 0x01020001u);
  EXPECT_NE(g_pIdx0, nullptr);
  EXPECT_EQ(g_pIdx1, nullptr);
  EXPECT_NE(g_pIdx2, nullptr);
  EXPECT_NE(g_p3dIdx, nullptr);
  EXPECT_NE(g_p3dIdx1, nullptr);
  EXPECT_EQ(g_BlockVer, 2);
  EXPECT_EQ(g_pRouteIdxFp, nullptr) << "later steps did not run";
  ASSERT_EQ(Config_IsOpen(), 1) << "the configuration is saved at the release";

  EXPECT_EQ(PUB_Release(), 1);
  EXPECT_EQ(g_pIdx0, nullptr);
  EXPECT_EQ(g_pIdx2, nullptr);
  EXPECT_EQ(g_p3dIdx, nullptr);
  EXPECT_EQ(g_p3dIdx1, nullptr);
  EXPECT_EQ(Config_IsOpen(), 0);
  EXPECT_EQ(ReadFile(r.user + "config").size(), 217u);
  EXPECT_EQ(PUB_GetLastError(), 0x01020001u) << "release keeps the last failure";
}

// Roots as deep as a user's may be: the whole start-up runs on roots 700 characters deep, far
// past any fixed path buffer of old.
TEST_F(Startup, RootsDeeperThanAnyOldPathBufferStart) {
  fx::Roots r;
  ASSERT_TRUE(fx::WriteSampleRoots(kq::testing::DeepFolder(dir_.path(), 700), &r));
  ASSERT_GT(r.map.size(), 700u);
  ASSERT_EQ(Start(r), 1);
  EXPECT_EQ(PUB_GetLastError(), 0u);
  EXPECT_EQ(std::string(PUB_GetDataPath(0)), r.map);
  EXPECT_EQ(std::string(PUB_GetDataPath(2)), r.user);
  EXPECT_NE(g_pIdx0, nullptr);
  EXPECT_EQ(Config_IsOpen(), 1);
}

TEST_F(Startup, RootsThatDoNotFitArePathErrors) {
  fx::Roots r = Write();
  const std::string tooLong = "/" + std::string(KQ_MAX_PATH, 'm') + "/";
  struct Case {
    const char* name;
    std::string map, poi, user;
  };
  const Case cases[] = {
      {"map root", tooLong, r.poi, r.user},
      {"POI root", r.map, tooLong, r.user},
      {"user root", r.map, r.poi, tooLong},
      {"the buffer's size", std::string(KQ_MAX_PATH, 'a'), r.poi, r.user},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PUB_Initialize(c.map.c_str(), c.poi.c_str(), c.user.c_str()), 0) << c.name;
    EXPECT_EQ(PUB_GetLastError(), 0x07020003u) << c.name;
    EXPECT_STREQ(PUB_GetDataPath(0), "") << c.name;
    PUB_Release();
  }
  EXPECT_EQ(PUB_Initialize(nullptr, r.poi.c_str(), r.user.c_str()), 0);
  EXPECT_EQ(PUB_GetLastError(), 0x07020003u);

  // One byte less still fits the buffer; the files under it then cannot be named.
  const std::string longest = "/" + std::string(KQ_MAX_PATH - 3, 'm') + "/";
  EXPECT_EQ(PUB_Initialize(longest.c_str(), r.poi.c_str(), r.user.c_str()), 0);
  EXPECT_EQ(std::string(PUB_GetDataPath(0)), longest);
}

TEST_F(Startup, BackslashBeforeSlashMakesEveryPathUseIt) {
  fx::Roots r = Write();
  // The kernel treats '\' as an ordinary character: a root ending in '\' then names no files.
  const std::string root = r.map.substr(0, r.map.size() - 1) + "\\";
  EXPECT_EQ(PUB_Initialize(root.c_str(), r.poi.c_str(), r.user.c_str()), 0);
  EXPECT_EQ(g_chSlash, '/') << "the root's first separator is '/'";
  EXPECT_EQ(PUB_Initialize("data\\map/", r.poi.c_str(), r.user.c_str()), 0);
  EXPECT_EQ(g_chSlash, '\\');
}

// Draws one level-0 frame of areas and lines over the sample meshes; the number of records.
int DrawFrame() {
  PUB_SetParam(0, 480 | 800 << 16);   // screen 480 x 800
  PUB_SetParam(10, 240 | 400 << 16);  // its centre
  PUB_SetParam(8, 10);                // a street-level scale
  MAP_MoveMap(1, fx::kCentreLon, fx::kCentreLat);
  return MAP_GetAreaObject(nullptr) + MAP_GetLineObject(nullptr);
}

// Calls that build state in every module, around (lon, lat) with a route planned.
void UseTheWholeInterface(int32_t lon, int32_t lat) {
  // Route and guidance.
  ROADINFO* dest = nullptr;
  JVQ_GetDestinations(&dest);
  ROADNODE node{};
  char text[256];
  JVQ_GetNavigateInfo(&node, text, sizeof text);
  JVQ_GetNavigateInfoEx(&node, text, sizeof text);
  JVQ_GetNaviSound(text, sizeof text);
  GuideArrow* arrows = nullptr;
  JVQ_GetGuideArrow(&arrows, 1);
  JVQ_GetGuideArrowEx(&arrows, 1, 10, 40);
  ROADNODE* list = nullptr;
  JVQ_GetPathList(&list);
  JVQ_GetGuideRoadList(&list);
  PATHOBJECT* path = nullptr;
  JVQ_GetPathObject(&path);
  ZOOMOBJECT zoom{};
  JVQ_GetZoomObject(&zoom);
  MAPVIEWOBJECT* view = nullptr;
  JVQ_GetWholeView(&view);
  if (view != nullptr) JVQ_FreeMapViewObject(&view);
  WAYINFO* ways = nullptr;
  JVQ_GetPathRoadInfo(&ways);
  GUIDEPOST* posts = nullptr;
  JVQ_GetGuidePost(&posts);
  PATHSTATISTICINFO stat{};
  JVQ_GetPathStatisticInfo(&stat);
  ASSERT_EQ(JVQ_StartSimulate(), 1);
  for (int i = 0; i < 30 && JVQ_Simulating() == 1; ++i) {
  }
  JVQ_EndSimulate();
  // Map objects of the main view, the 2D view and the 3D one.
  MAP_MoveMap(1, lon, lat);
  JVQ_GetAreaObject(nullptr);
  JVQ_GetLineObject(nullptr);
  JVQ_GetPointObject(nullptr);
  JVQ_GetArrowObject(nullptr);
  g_MainMap.cViewMode = 2;
  Public_SetMainMapOBJ();
  BlockAreaObj* buildings = nullptr;
  JVQ_Get3DBuildingArea(&buildings);
  BlockWorldLine* worldLines = nullptr;
  JVQ_Get3DWorldLine(&worldLines);
  Point3DObject* marks = nullptr;
  JVQ_GetPoint3DObject(&marks);
  g_MainMap.cViewMode = 0;
  Public_SetMainMapOBJ();
  // POI, favourites, tracks and avoided roads.
  startup_test::UsePlacesAndUserData(lon, lat);
  // Traffic of the sample city around the view.
  TMCCITYINFO* cities = nullptr;
  JVQ_TmcCityInfo(&cities);
  ASSERT_EQ(JVQ_TmcSelectCityDir(0), 1);
  const EventContentEx jam{0, 122, 10, 0, 2, 0, 0, 0, 0, nullptr};
  JVQ_SetTrafficEvent(&jam, 1);
  TRAFFICINFO* traffic = nullptr;
  JVQ_GetTrafficInfo(&traffic);
}

// Leaks LeakSanitizer finds at this point (0 without the sanitizer).
int LeaksNow() {
#ifdef KQ_ASAN
  return __lsan_do_recoverable_leak_check();
#else
  return 0;
#endif
}

TEST_F(Startup, SecondStartWithoutReleaseReopensCleanly) {
  fx::Roots r = Write();
  ASSERT_TRUE(fx::WriteSampleMap(r.map, 12));  // the city meshes and the overview
  ASSERT_EQ(Start(r), 1);
  ASSERT_GT(DrawFrame(), 0);
  int cached = 0;
  for (const MapLaySlot& s : g_stMapLay) cached += s.pRoadData != nullptr ? 1 : 0;
  ASSERT_GT(cached, 0) << "the frame loaded meshes";
  // Under ASan: nothing the first start-up built (cached meshes, layers, map root) leaks.
  ASSERT_EQ(Start(r), 1);
  EXPECT_NE(g_pIdx0, nullptr);
  EXPECT_EQ(PUB_GetLastError(), 0u);
  // Only the start-up's road lines for positioning have loaded level-0 meshes.
  for (const MapLaySlot& s : g_stMapLay) {
    if (s.pRoadData != nullptr) {
      EXPECT_EQ(s.cLevel, 0);
    }
  }
  EXPECT_EQ(g_stPolyLayer.lCount, 0);
  EXPECT_GT(DrawFrame(), 0) << "the second start-up draws as the first";
}

// Every module's state after the whole interface has been used: routes planned, guidance and its
// getters, the simulated drive, map objects and the 3D view, POI searches, favourites, tracks,
// avoided roads and traffic. A second start-up without a release frees all of it: LeakSanitizer
// finds nothing that the first start-up's state held (here, and again when the program ends).
TEST_F(Startup, SecondStartAfterTheWholeInterfaceFreesEveryModulesState) {
  const std::string base = dir_.path() + "/city";
  ASSERT_TRUE(fx::MakeDirs(base));
  std::string why;
  ASSERT_TRUE(kqnav::demo::StartCityEngine(base, 480, 800, &why)) << why;
  const std::string map = PUB_GetDataPath(0), poi = PUB_GetDataPath(1), user = PUB_GetDataPath(2);
  const int32_t lon = g_MainMap.lCenterLon, lat = g_MainMap.lCenterLat;
  ASSERT_TRUE(fx::WriteSampleTraffic(map, lon, lat));
  UseTheWholeInterface(lon, lat);

  ASSERT_EQ(JVQ_Initialize(map.c_str(), poi.c_str(), user.c_str()), 1);
  EXPECT_EQ(LeaksNow(), 0) << "the first start-up's state was lost, not freed";
  // The engine works as after a first start.
  ROADINFO start{};
  ASSERT_TRUE(kqnav::demo::PlanCityRoute(&start));
  UseTheWholeInterface(lon, lat);
}

// One damaged field of the saved configuration (both copies, check codes right): the start-up
// refuses it for defaults before any arithmetic on it, and the first frame draws (UBSan).
TEST_F(Startup, DamagedConfigurationFieldsGiveDefaults) {
  struct Case {
    const char* name;
    int offset;  // file offset of the int32 field
  };
  constexpr int kSettings = 41;
  const Case cases[] = {
      {"map angle", 34},
      {"screen left", kSettings + 0},
      {"screen top", kSettings + 4},
      {"screen centre x", kSettings + 68},
      {"screen centre y", kSettings + 72},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fx::Roots r;
    ASSERT_TRUE(fx::WriteSampleRoots(dir.path(), &r));
    ASSERT_EQ(Start(r), 1);
    DrawFrame();
    g_kqNEGlobal.nSpeedLimit1 = 100;  // marks the saved copy (default 120)
    ASSERT_EQ(PUB_Release(), 1);
    for (const char* name : {"config", "config_bak"}) {
      std::vector<uint8_t> b = ReadFile(r.user + name);
      ASSERT_EQ(b.size(), 217u);
      kqnav::EncodeI32(&b[c.offset], INT32_MIN);
      uint32_t code = 0;
      Global_GetCheckCodeBuf(b.data() + 4, 213, 0, &code);
      kqnav::EncodeU32(b.data(), code);
      ASSERT_TRUE(kq::testing::WriteFile(r.user + name, b));
    }
    ASSERT_EQ(Start(r), 1) << c.name;
    EXPECT_EQ(g_kqNEGlobal.nSpeedLimit1, 120) << c.name;
    EXPECT_EQ(g_MainMap.lMapAngle, 0) << c.name;
    PUB_SetMainMapOBJ();
    EXPECT_GT(g_MainMap.rcWorld.right, g_MainMap.rcWorld.left) << c.name;
    PUB_Release();
  }
}

// A country overview whose only line and area run between the corners of the int32 plane: the
// overview passes clip them to a defined result (UBSan).
TEST_F(Startup, OverviewPointsAtTheInt32LimitsClipToDefinedResults) {
  fx::Roots r = Write();
  fx::Overview o;
  o.lines.push_back({{}, {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}}});
  o.areas.push_back({1,
                     {{INT32_MIN, INT32_MIN},
                      {INT32_MAX, INT32_MIN},
                      {INT32_MAX, INT32_MAX},
                      {INT32_MIN, INT32_MIN}}});
  ASSERT_TRUE(fx::WriteOverview(r.map, o));
  ASSERT_EQ(Start(r), 1);
  PUB_SetParam(0, 480 | 800 << 16);
  PUB_SetParam(10, 240 | 400 << 16);
  PUB_SetParam(8, 1);  // areas and lines from the overview
  MAP_MoveMap(1, fx::kCentreLon, fx::kCentreLat);
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  // The area covers the view's south-east half: its clipped outline is on the screen.
  ASSERT_EQ(MAP_GetAreaObject(&areas), 1);
  for (int32_t i = 0; i < areas[0].nCount; ++i) {
    EXPECT_GE(areas[0].pPntArray[i].x, -1);
    EXPECT_LE(areas[0].pPntArray[i].x, 481);
  }
  MAP_GetLineObject(&lines);
  EXPECT_EQ(PUB_GetLastError(), 0u);
}

TEST_F(Startup, ReleaseWithoutStartSavesNothing) {
  PUB_InitGlobalVar();
  EXPECT_EQ(PUB_Release(), 0);
  EXPECT_STREQ(PUB_GetDataPath(2), "");
}

}  // namespace
