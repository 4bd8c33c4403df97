// View movement, the car following fixes, and the country overview.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "car_follow.h"
#include "country_overview.h"
#include "geometry.h"
#include "map_env.h"
#include "map_objects.h"
#include "point_labels.h"
#include "map_view_move.h"
#include "scale_tables.h"
#include "le_codec.h"

namespace {

namespace fx = kqnav::fixture;
using kqnav::testing::MapEnv;

// Labels placed by the overview, recorded by kind.
std::vector<int> g_placedKinds;

}  // namespace

// The point-label placement as this test sees it: the Chinese placer records what it is offered.
int Maptext_AllPoint(int32_t, int32_t, const char*, int32_t kind, int32_t, int32_t, int32_t,
                     int32_t*, int32_t) {
  // Labels are kept in the order they are offered, so the overview test compares order as well as
  // content.
  g_placedKinds.push_back(kind);
  return 1;
}
int MapEntext_AllPoint(int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t*,
                       int32_t) {
  // Nothing is recorded here, so a label sent to this placer would be missing from g_placedKinds.
  return 0;
}
int Maptext_Point(const MAPOBJ&, MAPPOINT, const char*, int32_t, int32_t, int32_t, int32_t, int32_t,
                  int32_t*) {
  return 0;
}
int Maptext_PointWJ(const MAPOBJ&, MAPPOINT, const char*, int32_t, int32_t, int32_t, int32_t,
                    int32_t, int32_t*) {
  return 0;
}
int Maptext_GetPoint(POINTLAYER*) { return 0; }

namespace {

// Gives each test the same starting view: the fixture's centre point, level 10, view mode 0 and a
// 480 x 800 screen. This state lives in globals, so it is set again before each test and a test
// may leave flags, level or cars changed.
class ViewMove : public MapEnv {
 protected:
  void SetUp() override {
    MapEnv::SetUp();
    Scale_InitTables();
    PUB_ResetParam();
    g_kqNEGlobal.ulFlags = 0;
    g_kqNEGlobal.cCarIconNum = 36;
    g_kqNEGlobal.lSteplessZoom = 0;
    g_MainMap.lCenterLon = fx::kCentreLon;
    g_MainMap.lCenterLat = fx::kCentreLat;
    g_MainMap.cViewMode = 0;
    g_MainMap.nScaleLevel = 10;
    g_kqNEGlobal.rcScreen = g_MainMap.rcScreen = {0, 0, 480, 800};
    g_kqNEGlobal.lScrCenterX = 240;
    g_kqNEGlobal.lScrCenterY = 400;
    g_MainMap.lScreenCX = 240;
    g_MainMap.lScreenCY = 400;
    // The view fields above have to be in place before this call. The assertion after it stops the
    // test early if the world rectangle has no width.
    MAP_SetMainMapObj();
    ASSERT_GT(g_MainMap.rcWorld.right, g_MainMap.rcWorld.left);
    // All three cars start zeroed, so a test can tell which one a call wrote: an untouched car
    // still has longitude 0.
    g_CarInfo = g_DemoCarInfo = g_TpCarInfo = CARINFO{};
  }
};

TEST_F(ViewMove, MoveToAPointClampsAndMarksTheMapMoved) {
  // This target lies above both upper limits and the next one below both lower limits, so together
  // they fix the range: longitude 72000000 to 144000000, latitude 8000000 to 56000000.
  MAP_MoveMap(1, 150000000, 60000000);
  EXPECT_EQ(g_MainMap.lCenterLon, 144000000);
  EXPECT_EQ(g_MainMap.lCenterLat, 56000000);
  EXPECT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_MAP_MOVED);
  MAP_MoveMap(1, 1, 2);
  EXPECT_EQ(g_MainMap.lCenterLon, 72000000);
  EXPECT_EQ(g_MainMap.lCenterLat, 8000000);
  // Mode 0: the screen centre stays the view centre.
  MAP_MoveMap(1, fx::kCentreLon, fx::kCentreLat);
  MAP_MoveMap(0, g_MainMap.lScreenCX, g_MainMap.lScreenCY);
  EXPECT_NEAR(g_MainMap.lCenterLon, fx::kCentreLon, 2 * g_MainMap.lUnitX);
  EXPECT_NEAR(g_MainMap.lCenterLat, fx::kCentreLat, 2 * g_MainMap.lUnitY);
}

TEST_F(ViewMove, MoveToTheCarFollowsTheActiveCar) {
  // Both flags matter: the demo flag makes g_DemoCarInfo the car to follow, and the moved flag is
  // there to be cleared by mode 2.
  g_kqNEGlobal.ulFlags = KQFLAG_MAP_MOVED | KQFLAG_DEMO;
  g_DemoCarInfo.lLon = 116400000;
  g_DemoCarInfo.lLat = 39900000;
  g_DemoCarInfo.lAngle = 90;
  MAP_MoveMap(2, 0, 0);
  EXPECT_FALSE(g_kqNEGlobal.ulFlags & KQFLAG_MAP_MOVED);
  EXPECT_EQ(g_MainMap.lCenterLon, 116400000);
  EXPECT_EQ(g_MainMap.lCenterLat, 39900000);
  EXPECT_EQ(g_DemoCarInfo.nScrX, g_MainMap.lScreenCX);
  EXPECT_EQ(g_DemoCarInfo.lCarID, PUB_GetCarId(90, 36));
  EXPECT_EQ(g_CarInfo.lLon, 0);  // the live car is untouched
  // Mode 3 in heading-up view at scale level 3: above the threshold 2, the icon points up.
  g_kqNEGlobal.ulFlags = 0;
  g_MainMap.cViewMode = 1;
  g_MainMap.nScaleLevel = 3;
  MAP_MoveMap(3, 0, 0);
  EXPECT_EQ(g_CarInfo.lCarID, 9);
  // The live car started at longitude 0, so this asks only that car and centre agree, not which of
  // them moved.
  EXPECT_EQ(g_CarInfo.lLon, g_MainMap.lCenterLon);
}

TEST_F(ViewMove, FixesMoveTheCarAndTheViewUnlessTheMapWasMoved) {
  Map_SetGpsFix(116330000, 39960000, 40.0);
  EXPECT_EQ(g_MainMap.lCenterLon, 116330000);
  EXPECT_EQ(g_CarInfo.lLon, 116330000);
  EXPECT_EQ(g_CarInfo.lAngle, 40);
  EXPECT_EQ(g_CarInfo.nScrX, g_MainMap.lScreenCX);
  // Frozen car: nothing changes.
  g_kqNEGlobal.ulFlags = KQFLAG_FREEZE_CAR;
  Map_SetGpsFix(116000000, 39000000, 10.0);
  EXPECT_EQ(g_CarInfo.lLon, 116330000);
  // Map moved away: the view stays, a car outside it is at (-20, -20).
  g_kqNEGlobal.ulFlags = KQFLAG_MAP_MOVED;
  // The fix is about 16 degrees west of the view. The car record still takes the new position, and
  // only its screen coordinates get the outside marker.
  Map_SetGpsFix(100000000, 30000000, 10.0);
  EXPECT_EQ(g_MainMap.lCenterLon, 116330000);
  EXPECT_EQ(g_CarInfo.nScrX, -20);
  EXPECT_EQ(g_CarInfo.nScrY, -20);
  // The simulated drive moves only its own car; the car query reports it.
  g_kqNEGlobal.ulFlags = KQFLAG_DEMO;
  Map_SetGpsFix(116340000, 39950000, 0.0);
  // This is still the longitude of the previous fix, because the demo fix went to g_DemoCarInfo.
  EXPECT_EQ(g_CarInfo.lLon, 100000000);
  CARINFO car{};
  // The return value tells whether the car is in the view. The record is filled either way: after
  // the 0 below, nScrX holds -20.
  EXPECT_EQ(MAP_GetCarInfo(&car, g_MainMap), 1);
  EXPECT_EQ(car.lLon, 116340000);
  EXPECT_EQ(car.nScrX, g_MainMap.lScreenCX);
  g_DemoCarInfo.lLon = 100000000;
  EXPECT_EQ(MAP_GetCarInfo(&car, g_MainMap), 0) << "a car outside the view";
  EXPECT_EQ(car.nScrX, -20);
  g_DemoCarInfo.lLon = 116340000;
  MAPINFO info{};
  MAP_GetMapInfo(&info);
  EXPECT_EQ(info.lLon, 116340000);
  EXPECT_EQ(info.lAngle, 0);
}

TEST_F(ViewMove, VisibilityOfMeshBoxes) {
  // The mesh corner is put 1000 world units west and north of the view centre.
  const int32_t west = g_MainMap.lCenterLon - 1000, north = g_MainMap.lCenterLat + 1000;
  int32_t out = -1;
  // A span of 300 local units is 1200 world units wide and 900 high, so one unit is 4 by 3.
  // Starting 1000 west of the centre, the box ends 200 east of it.
  const int16_t inside[4] = {0, 300, 300, 0};  // 1200 x 900 units around the centre
  EXPECT_EQ(Mapall_MapShowContrl(inside, west, north, &g_MainMap, &out), 1);
  // Even the largest offset, 31000 units or 124000 in longitude, only reaches 60124000 from this
  // west edge, far from the view.
  const int16_t far[4] = {30000, 30000, 31000, 29000};
  EXPECT_EQ(Mapall_MapShowContrl(far, 60000000, north, &g_MainMap, &out), 0);
  EXPECT_EQ(out, 0);
}

TEST_F(ViewMove, ShownMarksClearWhenTheViewSettingsChange) {
  // Both corners of the requested range are the same point, and the test uses only refs[0]. Its
  // slot number leads to the shared entry in g_stMapLay whose marks are checked.
  MeshRef refs[kMapLaySlots] = {};
  ASSERT_EQ(Mapload_MapParseNormal(0, 0, refs, fx::kCentreLon, fx::kCentreLat, fx::kCentreLon,
                                   fx::kCentreLat),
            1);
  MapLaySlot& s = g_stMapLay[refs[0].nSlot];
  ASSERT_GT(s.nPointCount, 0);
  g_MainMap.nScaleLevel = 9;
  // This call makes level 9 the known setting. Without it the next call could itself see a change
  // of level and clear the mark just set.
  Mapall_PoiProContrl();
  s.pPointTable[0].ulShown = 1;
  Mapall_PoiProContrl();  // nothing changed
  EXPECT_EQ(s.pPointTable[0].ulShown, 1u);
  g_MainMap.nScaleLevel = 10;
  Mapall_PoiProContrl();
  EXPECT_EQ(s.pPointTable[0].ulShown, 0u);
}

// ---- country overview ----

class Overview : public MapEnv {
 protected:
  MAPOBJ View(int16_t level) {
    MAPOBJ v{};
    PUB_GetMapObj(110000000, 35000000, 0, 0, 480, 800, 150000, 150000, 0, 0, 0.0, &v);
    // Assigned after PUB_GetMapObj, so the caller's level stands whatever that call stores in the
    // view.
    v.nScaleLevel = level;
    return v;
  }
};

TEST_F(Overview, AreasLinesAndPlacesOfAView) {
  AREALAYER areas{};
  ASSERT_EQ(Mapcha_Area(&areas, View(1)), 1);
  ASSERT_EQ(areas.lCount, 3);
  // The expected types equal the low byte of the attribute for 0x101 and 0x105, and 1 where the
  // attribute is 0.
  EXPECT_EQ(areas.pObj[0].cType, 1);  // attribute 0x101
  EXPECT_EQ(areas.pObj[1].cType, 5);  // 0x105
  EXPECT_EQ(areas.pObj[2].cType, 1);  // attribute 0
  for (int i = 0; i < areas.lCount; ++i) EXPECT_GE(areas.pObj[i].nCount, 3);
  Mapall_FreePoly(&areas);
  LINELAYER lines{};
  ASSERT_EQ(Mapcha_Line(&lines, View(1)), 1);
  ASSERT_EQ(lines.lCount, 2);
  EXPECT_EQ(lines.pObj[0].cType, 23);
  Mapall_FreeLine(&lines);

  struct Case {
    int16_t level;
    std::vector<int> kinds;
  };
  // Level 0 expects no label at all, yet the call still returns 1, so an empty result is not a
  // failure.
  const Case cases[] = {{0, {}}, {1, {30, 30}}, {2, {30, 31, 32}}, {3, {30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The vector is shared by all levels, so without this each level would also be compared
    // against the labels of those before it.
    g_placedKinds.clear();
    EXPECT_EQ(Mapcha_Point(View(c.level)), 1);
    EXPECT_EQ(g_placedKinds, c.kinds);
  }
}

TEST_F(Overview, MissingFileReportsOnceUntilReleased) {
  // The environment is stopped before the file goes and started again without it, so the first
  // overview call afterwards meets the missing file.
  Stop();
  std::remove((root_ + "china/china.dat").c_str());
  Start(fx::SampleMeshes(), false);
  AREALAYER areas{};
  EXPECT_EQ(Mapcha_Area(&areas, View(1)), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x01020001u);
  // Cleared so that the second failure can be told from the first: it returns 0 again but must not
  // set the error word.
  g_ul32ErrorCode = 0;
  LINELAYER lines{};
  EXPECT_EQ(Mapcha_Line(&lines, View(1)), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
  // The file exists again from here on, so the 0 that follows comes from the remembered failure
  // and not from the disk.
  ASSERT_TRUE(fx::WriteOverview(root_, fx::SampleOverview()));
  EXPECT_EQ(Mapcha_Area(&areas, View(1)), 0);  // not retried before a release
  Mapcha_MapFree();
  EXPECT_EQ(Mapcha_Area(&areas, View(1)), 1);
  Mapall_FreePoly(&areas);
}

TEST_F(Overview, RecordsPastTheFileEndAreDropped) {
  fx::Bytes b = fx::EncodeOverview(fx::SampleOverview());
  // Losing 5 bytes leaves the last record incomplete, and it is dropped whole: 4 places remain and
  // the 3 areas are unaffected.
  b.resize(b.size() - 5);  // the last place is cut
  kq::testing::WriteFile(root_ + "china/china.dat", std::string(b.begin(), b.end()));
  // The release makes the next read start from the changed file instead of from state held by an
  // earlier read.
  Mapcha_MapFree();
  ASSERT_EQ(Mapcha_Read(), 1);
  EXPECT_EQ(m_pMapcha.nAreaCount, 3);
  EXPECT_EQ(m_pMapcha.nPointCount, 4);
  // A count claiming more records than the file holds.
  b = fx::EncodeOverview(fx::SampleOverview());
  kqnav::EncodeU16(&b[112], 0x7FFF);
  kq::testing::WriteFile(root_ + "china/china.dat", std::string(b.begin(), b.end()));
  Mapcha_MapFree();
  ASSERT_EQ(Mapcha_Read(), 1);
  EXPECT_LE(m_pMapcha.nAreaCount, 0x7FFF);
  AREALAYER areas{};
  // The result is left unchecked because the count is false. What matters is that the pass ends
  // and that its layer can be freed.
  Mapcha_Area(&areas, View(1));
  Mapall_FreePoly(&areas);
}

TEST_F(Overview, AllocationFailureGivesAnEmptyLayer) {
  for (bool lines : {false, true}) {
    SCOPED_TRACE(lines ? "lines" : "areas");
    int failed = 0;
    // The failure moves through the allocations one at a time: n = 0 fails the first, n = 1 the
    // second, and so on until n is past the last one and the pass ends without an error. The limit
    // of 32 keeps a pass that never succeeds from looping forever.
    for (int n = 0;; ++n) {
      ASSERT_LT(n, 32);
      g_ul32ErrorCode = 0;
      kqnav::mesh::SetAllocFailure(n);
      AREALAYER areas{};
      LINELAYER lineLayer{};
      const int r = lines ? Mapcha_Line(&lineLayer, View(1)) : Mapcha_Area(&areas, View(1));
      // Switched off before the checks, so that nothing the test itself allocates can fail.
      kqnav::mesh::SetAllocFailure(-1);
      if (g_ul32ErrorCode == 0) {
        EXPECT_EQ(r, 1) << n;
        // Only one of the two layers was filled. The other is still zeroed, and freeing it must do
        // nothing.
        Mapall_FreePoly(&areas);
        Mapall_FreeLine(&lineLayer);
        break;
      }
      ++failed;
      EXPECT_EQ(g_ul32ErrorCode, 0x01010000u) << n;
      EXPECT_EQ(r, 0) << n;
      // A pass that fails halfway has to release what it built, since the test frees nothing on
      // this path.
      EXPECT_EQ(lines ? lineLayer.lCount : areas.lCount, 0) << n;
      EXPECT_TRUE(lines ? lineLayer.pObj == nullptr : areas.pObj == nullptr) << n;
    }
    EXPECT_GE(failed, 2)
        << "the record array and one record's points (the point buffers are static)";
  }
}

TEST_F(Overview, PointGetterWithoutALinePassGivesNothing) {
  POINTOBJECT* pts = nullptr;
  EXPECT_EQ(MAP_GetPointObject(&pts), 0);
  EXPECT_EQ(pts, nullptr);
}

}  // namespace

namespace {

// The map root is an owned copy of any length; no memory for it fails the start with the error
// word.
TEST(MapRoot, OwnedCopyOrMemoryError) {
  MAP_VarInit();
  // This makes 402 characters, enough to show that the root is not cut to a short fixed length.
  const std::string longRoot = "/" + std::string(400, 'm') + "/";
  ASSERT_EQ(MAP_MapInit(longRoot.c_str()), 1);
  EXPECT_EQ(std::string(g_pMapDir), longRoot);
  g_ul32ErrorCode = 0;
  // With 0 the very next allocation fails, which is the copy of the new root. The earlier root is
  // not kept either: g_pMapDir ends up null.
  kqnav::mesh::SetAllocFailure(0);
  EXPECT_EQ(MAP_MapInit("/map/"), 0);
  kqnav::mesh::SetAllocFailure(-1);
  EXPECT_EQ(g_ul32ErrorCode, 0x01010000u);
  EXPECT_EQ(g_pMapDir, nullptr);
  MAP_MapallFinal();
}

// Makes n records that each own a separate array of three points, which the free functions under
// test must release. The two spare records have no points, so a loop that runs past n meets a zero
// count and a null pointer.
template <typename Rec>
Rec* RecordsWithPoints(int32_t n) {
  auto* recs =
      static_cast<Rec*>(std::calloc(static_cast<size_t>(n) + 2, sizeof(Rec)));  // zeroed spares
  for (int32_t i = 0; i < n; ++i) {
    recs[i].nCount = 3;
    recs[i].pPntArray = static_cast<MAPPOINT*>(std::calloc(3, sizeof(MAPPOINT)));
  }
  return recs;
}

// Under ASan a missed array is a leak and a second free an error.
TEST(ViewPictures, FreeingAViewPictureLeavesItsTrackAndPath) {
  MAPVIEWOBJECT v{};
  v.lAreaNum = 2;
  v.pArea = RecordsWithPoints<AREAOBJECT>(2);
  v.lLineNum = 3;
  v.pLine = RecordsWithPoints<LINEOBJECT>(3);
  v.lPointNum = 2;
  v.pPoint = static_cast<POINTOBJECT*>(std::calloc(2, sizeof(POINTOBJECT)));
  v.lArrowNum = 1;
  v.pArrow = static_cast<ARROWOBJECT*>(std::calloc(1, sizeof(ARROWOBJECT)));
  // This record is on the stack, so a call that freed pTrack would fail at once as an invalid
  // free.
  TRACKOBJECT track{};
  v.lTrackNum = 1;
  v.pTrack = &track;
  v.Path.lLineNum = 7;
  MAP_FreeAllMapLayer(&v);
  EXPECT_EQ(v.lAreaNum + v.lLineNum + v.lPointNum + v.lArrowNum, 0);
  EXPECT_EQ(v.pArea, nullptr);
  EXPECT_EQ(v.pLine, nullptr);
  EXPECT_EQ(v.pPoint, nullptr);
  EXPECT_EQ(v.pArrow, nullptr);
  EXPECT_EQ(v.pTrack, &track);
  EXPECT_EQ(v.lTrackNum, 1);
  EXPECT_EQ(v.Path.lLineNum, 7);
  MAP_FreeAllMapLayer(&v);  // an emptied picture frees nothing twice
  MAP_FreeAllMapLayer(nullptr);
}

TEST(ViewPictures, FreeingAZoomRecordLeavesGuidanceFields) {
  ZOOMOBJECT z{};
  // Nonzero values, so that clearing the whole record instead of just the two arrays and their
  // counts would be noticed.
  z.lFlag = 1;
  z.lPicNo = 4;
  z.lLineNum = 2;
  z.pLine = RecordsWithPoints<LINEOBJECT>(2);
  z.lPointNum = 3;
  z.pPoint = static_cast<POINTOBJECT*>(std::calloc(3, sizeof(POINTOBJECT)));
  MAP_FreeZoomObject(&z);
  EXPECT_EQ(z.lLineNum, 0);
  EXPECT_EQ(z.pLine, nullptr);
  EXPECT_EQ(z.lPointNum, 0);
  EXPECT_EQ(z.pPoint, nullptr);
  EXPECT_EQ(z.lFlag, 1);
  EXPECT_EQ(z.lPicNo, 4);
  MAP_FreeZoomObject(nullptr);
}

}  // namespace
