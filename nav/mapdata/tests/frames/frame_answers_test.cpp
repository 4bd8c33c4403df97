// The frames of the map frame benchmarks: 2D frames of the generated town map at the three data
// levels and at views around them (areas, then lines), and the 3D blocks of the generated city's
// 3D view (buildings and block lines), each cold (caches emptied first) and warm. Every record
// (kind, flags, counts, points, triangles, boxes and attributes) must stay what the tables below
// recorded from the drawing as it was before its speed work (the 3D table again when the city took
// its blocks from the town map, with the block reading unchanged; the town's level-1 frames again
// when its districts came to meet across the streets that level leaves out), and a warm frame must
// equal its cold one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame3d.h"
#include "answers_table.h"
#include "jvq_3d_api.h"
#include "kq/testing.h"
#include "map_block3d.h"
#include "map_fixture.h"
#include "map_frame.h"
#include "map_mesh_format.h"
#include "map_object.h"
#include "map_objects.h"
#include "map_view_move.h"
#include "mesh_cache.h"
#include "nav_fixture.h"
#include "point_labels.h"
#include "sys_param.h"

namespace {

namespace fx = kqnav::fixture;
namespace mf = kqnav::mesh;
namespace answers = kqnav::answers;

// Rows by view: the count of its records and the hash of every one of them.
using Answer = answers::GroupAnswer;
using answers::Fnv, answers::kFnvStart, answers::Line;
uint64_t Fnv(uint64_t h, int64_t v) { return Fnv(h, &v, sizeof v); }

void Compare(const char* what, const std::vector<Answer>& got,
             const std::vector<Answer>& expected) {
  answers::ExpectAsRecorded(what, got, expected, Line);
}

Answer Frame2D(int view) {
  Answer a{view, 0, kFnvStart};
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  const int na = MAP_GetAreaObject(&areas);
  for (int i = 0; i < na; ++i) {
    a.hash = Fnv(Fnv(a.hash, areas[i].cType), areas[i].nCount);
    a.hash =
        Fnv(a.hash, areas[i].pPntArray, sizeof(MAPPOINT) * static_cast<size_t>(areas[i].nCount));
  }
  const int nl = MAP_GetLineObject(&lines);
  for (int i = 0; i < nl; ++i) {
    a.hash = Fnv(Fnv(Fnv(a.hash, lines[i].cType), lines[i].cTypeDt), lines[i].nCount);
    a.hash =
        Fnv(a.hash, lines[i].pPntArray, sizeof(MAPPOINT) * static_cast<size_t>(lines[i].nCount));
  }
  a.results = na + 1000 * nl;
  return a;
}

// The frame's placed labels (names, icons and road-name characters): place, box, text and marks.
Answer Labels2D(int view) {
  Answer a{view, g_siPointTextCnt, kFnvStart};
  for (int i = 0; i < g_siPointTextCnt; ++i) {
    const POINTTEXT& t = g_stPointText[i];
    for (const int64_t v :
         {int64_t{t.nClass}, int64_t{t.nImage}, int64_t{t.lIconX}, int64_t{t.lIconY},
          int64_t{t.lTextX}, int64_t{t.lTextY}, int64_t{t.rcBox.left}, int64_t{t.rcBox.top},
          int64_t{t.rcBox.right}, int64_t{t.rcBox.bottom}, int64_t{t.lNameLen}, int64_t{t.lFlag},
          int64_t{t.lAngle}})
      a.hash = Fnv(a.hash, v);
    a.hash = Fnv(a.hash, t.szText, strnlen(t.szText, sizeof t.szText));
  }
  return a;
}

extern const std::vector<Answer> kTownFrames, kTownLabels, kCity3D;

TEST(FrameAnswers, TownFramesAsRecorded) {
  kq::testing::TempDir dir;
  std::string why;
  ASSERT_TRUE(
      kqnav::demo::StartSampleEngine(dir.path(), 800, 480, 8, &why, kqnav::demo::MapKind::kTown))
      << why;
  int32_t spotLon = 0, spotLat = 0;
  kqnav::demo::TownSpot(&spotLon, &spotLat);
  const int32_t blockLon = mf::MeshWest(0, mf::ColumnOf(0, fx::kCentreLon) + 2),
                blockLat = mf::MeshNorth(0, mf::RowOf(0, fx::kCentreLat) + 2);
  struct View {
    int16_t scale;
    int32_t lon, lat;
    int32_t angle;  // map angle, degrees
  };
  // The benchmark's three views first, then views around them.
  const std::vector<View> views = {
      {8, spotLon, spotLat, 0},
      {6, blockLon, blockLat, 0},
      {4, blockLon, blockLat, 0},
      {8, spotLon + 40000, spotLat - 30000, 0},
      {9, spotLon - 20000, spotLat, 0},
      {10, blockLon + 3000, blockLat + 2000, 0},
      {7, blockLon - 90000, blockLat, 0},
      {5, blockLon, blockLat + 120000, 0},
      {6, blockLon + 70000, blockLat - 50000, 30},
      {8, spotLon, spotLat, 300},
      {3, blockLon, blockLat, 0},
  };
  std::vector<Answer> got, labels;
  for (size_t v = 0; v < views.size(); ++v) {
    g_MainMap.nScaleLevel = views[v].scale;
    MAP_MoveMap(1, views[v].lon, views[v].lat);
    // A turned map: the angle kept while the map is away from the car.
    g_MainMap.lMapAngle = views[v].angle;
    Public_SetMainMapOBJ();
    Mapload_Final();
    const Answer cold = Frame2D(static_cast<int>(v));
    const Answer coldLabels = Labels2D(static_cast<int>(v));
    const Answer warm = Frame2D(static_cast<int>(v));
    EXPECT_EQ(warm, cold) << "view " << v;
    EXPECT_EQ(Labels2D(static_cast<int>(v)), coldLabels) << "view " << v;
    got.push_back(cold);
    labels.push_back(coldLabels);
  }
  Compare("town frames", got, kTownFrames);
  Compare("town labels", labels, kTownLabels);
  kqnav::demo::StopEngine();
}

Answer Frame3D(int view) {
  Answer a{view, 0, kFnvStart};
  BlockAreaObj* areas = nullptr;
  BlockWorldLine* lines = nullptr;
  const int na = JVQ_Get3DBuildingArea(&areas);
  for (int i = 0; i < na; ++i) {
    const BlockAreaObj& b = areas[i];
    a.hash = Fnv(Fnv(Fnv(a.hash, b.cType), b.lFloors), b.lPtNum);
    a.hash = Fnv(Fnv(Fnv(a.hash, b.lTriNum), b.lAttrWords), b.stBox, sizeof b.stBox);
    a.hash = Fnv(a.hash, b.pPoints, sizeof(GROUNDPOINT) * static_cast<size_t>(b.lPtNum));
    a.hash = Fnv(a.hash, b.pTri, sizeof(b.pTri[0]) * static_cast<size_t>(b.lTriNum));
    a.hash = Fnv(a.hash, b.szAttr, sizeof b.szAttr);
  }
  const int nl = JVQ_Get3DWorldLine(&lines);
  for (int i = 0; i < nl; ++i) {
    a.hash = Fnv(Fnv(a.hash, lines[i].cType), lines[i].lPtNum);
    a.hash =
        Fnv(a.hash, lines[i].pPoints, sizeof(GROUNDPOINT) * static_cast<size_t>(lines[i].lPtNum));
  }
  a.results = na + 1000 * nl;
  return a;
}

TEST(FrameAnswers, City3DBlocksAsRecorded) {
  kq::testing::TempDir dir;
  std::string why;
  ASSERT_TRUE(kqnav::demo::StartCityEngine(dir.path(), 800, 480, &why)) << why;
  g_MainMap.cViewMode = 2;
  g_MainMap.cViewAngleLevel = 5;
  const int32_t lon = g_MainMap.lCenterLon, lat = g_MainMap.lCenterLat;
  struct View {
    int16_t scale;
    int32_t dLon, dLat;
    int8_t angle;
  };
  const std::vector<View> views = {{10, 0, 0, 5},     {10, 600, -400, 5}, {11, -900, 300, 3},
                                   {12, 200, 900, 8}, {9, -300, -800, 5}, {10, 1500, 0, 1}};
  std::vector<Answer> got;
  for (size_t v = 0; v < views.size(); ++v) {
    g_MainMap.nScaleLevel = views[v].scale;
    g_MainMap.cViewAngleLevel = views[v].angle;
    g_MainMap.lCenterLon = lon + views[v].dLon;
    g_MainMap.lCenterLat = lat + views[v].dLat;
    Public_SetMainMapOBJ();
    Map3dBlock_Final();
    Map3dBlock_Init();
    const Answer cold = Frame3D(static_cast<int>(v));
    const Answer warm = Frame3D(static_cast<int>(v));
    EXPECT_EQ(warm, cold) << "view " << v;
    got.push_back(cold);
  }
  Compare("3D blocks", got, kCity3D);
  kqnav::demo::StopEngine();
}

// clang-format off
const std::vector<Answer> kTownFrames = {
  {0, 161098, 0xe1ef5ba061a4b448},
  {1, 96332, 0x1bea3fee6a439255},
  {2, 725566, 0x3f2e8b554aaaefde},
  {3, 191099, 0x234ed3fed1a4efd3},
  {4, 82030, 0xda2ecefae7c38e82},
  {5, 11004, 0x02902d7e1ec43946},
  {6, 30071, 0x462f733b176a3fe6},
  {7, 166622, 0x997f450a636bab4d},
  {8, 125397, 0xe8137cb598d693f2},
  {9, 182110, 0x77dc8dfb283ec9cd},
  {10, 1922002, 0x910eeff473b567da},
};
const std::vector<Answer> kTownLabels = {
  {0, 36, 0x3565e453b04b2196},
  {1, 159, 0x134887b80647a9bb},
  {2, 94, 0x979c475322af6b59},
  {3, 55, 0xc63404ab8dbe5b9b},
  {4, 33, 0xc37a8039cf4423f2},
  {5, 15, 0x535b8187d895a6d7},
  {6, 55, 0xf7322d95992fa008},
  {7, 141, 0xbdf2beb281de8142},
  {8, 161, 0xefb8caae4ead2a07},
  {9, 37, 0xdc8772ce8a19c522},
  {10, 30, 0xf755487746a95558},
};
const std::vector<Answer> kCity3D = {
  {0, 139, 0xd20539c728c927a9},
  {1, 133, 0x55e6cbea2e096c9c},
  {2, 73, 0xe10fb4a845f8cf43},
  {3, 37, 0x77c63af15afc977b},
  {4, 188, 0xf244e50e86966db2},
  {5, 60, 0xfbdfb9af54c6cef2},
};
// clang-format on

}  // namespace
