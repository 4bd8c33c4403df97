// Route graphics inside the whole engine: the path object of flat and perspective views, turn
// arrows, whole-route, crossing and alternative-route pictures, the junction zoom, the route's
// bounds, sign posts and the guide-road hand-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "car_info.h"
#include "geometry.h"
#include "ground_transf.h"
#include "guidance_env.h"
#include "map_object.h"
#include "nav_modules.h"
#include "poi_fixture.h"
#include "route_map.h"
#include "scale_tables.h"
#include "sys_param.h"

namespace guidetest {
namespace {

// An outside route: 3.3 km north on road "A" to a right turn into road "B", 1.7 km east to the
// destination; road A carries a sign in text index words, which the sample POI library decodes.
class RouteGraphics : public GuidanceEnv {
 protected:
  void SetUp() override {
    GuidanceEnv::SetUp();
    Scale_InitTables();
    g_kqNEGlobal.lSteplessZoom = 0;
    g_kqNEGlobal.rcScreen = {0, 0, 480, 800};
    g_kqNEGlobal.rcZoomView = {0, 0, 240, 240};
    g_kqNEGlobal.ulFlags |= KQFLAG_APP_8000;
    saved_ = g_MainMap;
    const std::string poi = files_.root() + "poi/";
    ASSERT_TRUE(kqnav::poifixture::WriteLibrary(poi, kqnav::poifixture::SampleLibrary(0)));
    ASSERT_EQ(POI_Initialize(poi.c_str(), files_.root().c_str()), 1);
    Flat(Corner(), 100);
    ASSERT_NE(Load(), nullptr);
  }
  void TearDown() override {
    GuidanceEnv::TearDown();
    POI_Final();
    g_MainMap = saved_;
  }
  static MAPPOINT Corner() { return At(0, 30000); }
  static MAPPOINT End() { return At(20000, 30000); }
  // Loads the route and guides it, or only builds it.
  GuideRoute* Load(int32_t eastEnd = 20000, bool guide = true) {
    line1_[0] = At(0, 0);
    line1_[1] = Corner();
    line2_[0] = Corner();
    line2_[1] = At(eastEnd, 30000);
    auto len = [](const MAPPOINT* l) { return PUB_CalcDistance(l[0].x, l[0].y, l[1].x, l[1].y); };
    roads_[0] = NETGUIDEROAD{12, 74, 1, len(line1_), 2, line1_, nameA_};
    roads_[1] = NETGUIDEROAD{12, 22, 1, len(line2_), 2, line2_, nameB_};
    NETGUIDEDATA net{};
    net.lTotalRoad = 2;
    net.lRoadInfoNum = 2;
    net.RoadInfo[0].lLon = line1_[0].x;
    net.RoadInfo[0].lLat = line1_[0].y;
    std::snprintf(net.RoadInfo[0].szRoadName, sizeof net.RoadInfo[0].szRoadName, "home");
    net.RoadInfo[1].lLon = line2_[1].x;
    net.RoadInfo[1].lLat = line2_[1].y;
    net.pNetGuideRoad = roads_;
    if (!guide) return RoutePro_LoadNetGuideRoad(&net);
    if (GUIDE_LoadNetGuideRoad(&net) != 1) return nullptr;
    // The sign of the turn.
    GuideRoad& a = g_pGuideData->pGuideRoad[0];
    a.pSign = static_cast<uint8_t*>(std::calloc(kExitSign.words.size() + 2, 1));
    std::memcpy(a.pSign, kExitSign.words.data(), kExitSign.words.size());
    a.cSignLen = static_cast<uint8_t>(kExitSign.words.size());
    return g_pGuideData;
  }
  static void Flat(MAPPOINT centre, int32_t unit) {
    PUB_GetMapObj(centre.x, centre.y, 0, 0, 480, 800, unit, unit, 0, 0, 0.0, &g_MainMap);
  }
  static void Perspective(MAPPOINT centre) {
    PUB_GetMapObj(centre.x, centre.y, 0, 0, 480, 800, 10, 10, 2, 5, 0.0, &g_MainMap);
  }
  static void FixAt(MAPPOINT p) {
    GPSDRINFO f{};
    f.Gps.lLon = p.x;
    f.Gps.lLat = p.y;
    GUIDE_SetGpsInfo(f);
  }
  static MAPPOINT Screen(MAPPOINT w, const MAPOBJ& v = g_MainMap) {
    MAPPOINT s{-1, -1};
    EXPECT_EQ(PUB_PointClip(w.x, w.y, &s, &v, 0), 1) << w.x << "," << w.y;
    return s;
  }
  static bool OnScreen(MAPPOINT p, const RECT& s) {
    return p.x >= s.left && p.x <= s.right && p.y >= s.top && p.y <= s.bottom;
  }
  MAPOBJ saved_;
  MAPPOINT line1_[2], line2_[2];
  uint8_t nameA_[2] = {'A', 0}, nameB_[2] = {'B', 0};
  NETGUIDEROAD roads_[2];
};

TEST_F(RouteGraphics, PathObjectOfAFlatView) {
  FixAt(At(0, 27300));  // 300 m before the turn
  PATHOBJECT* p = nullptr;
  ASSERT_EQ(GUIDE_GetPathObject(&p), 1);
  ASSERT_EQ(p, &g_PathObject);
  // Start and destination where the view puts them.
  ASSERT_EQ(p->lPointNum, 2);
  EXPECT_EQ(p->pPoint[0].cType, kPathPointStart);
  EXPECT_STREQ(p->pPoint[0].szName, "home");
  EXPECT_EQ(p->pPoint[1].cType, kPathPointDest);
  const MAPPOINT start = Screen(At(0, 0)), dest = Screen(End()), corner = Screen(Corner());
  EXPECT_EQ(p->pPoint[0].ptPnt.x, start.x);
  EXPECT_EQ(p->pPoint[0].ptPnt.y, start.y);
  EXPECT_EQ(p->pPoint[1].ptPnt.x, dest.x);
  // One line per road, the vehicle's road marked, the ends on the screen points of the route.
  ASSERT_EQ(p->lLineNum, 2);
  EXPECT_EQ(p->pLine[0].cTypeDt, kPathCurrentRoad);
  EXPECT_EQ(p->pLine[1].cTypeDt, 0);
  const LINEOBJECT& a = p->pLine[0];
  EXPECT_EQ(a.pPntArray[0].x, start.x);
  EXPECT_EQ(a.pPntArray[a.nCount - 1].x, corner.x);
  EXPECT_EQ(a.pPntArray[a.nCount - 1].y, corner.y);
  EXPECT_EQ(p->l3DLineNum, 0) << "a flat view has no 3D lines";
  EXPECT_GT(p->lLineArrowNum, 0) << "direction arrows along the route";
  // The turn's arrow: 40 m before the corner to 10 m after it, pointing east.
  ASSERT_GE(p->ArrowTail.nCount, 3);
  EXPECT_EQ(p->ArrowTail.pPntArray[1].x, corner.x);
  EXPECT_EQ(p->ArrowTail.pPntArray[1].y, corner.y);
  EXPECT_EQ(p->Arrow.ptArrow.x, p->ArrowTail.pPntArray[p->ArrowTail.nCount - 1].x);
  EXPECT_GE(p->Arrow.ptArrow.x, corner.x);
  EXPECT_EQ(p->Arrow.lAngle, PUB_LineDir(Corner().x, Corner().y, End().x, End().y));
  // A second call replaces the first; not guiding gives nothing.
  ASSERT_EQ(GUIDE_GetPathObject(&p), 1);
  GUIDE_ReleaseGuide();
  EXPECT_EQ(GUIDE_GetPathObject(&p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(g_PathObject.lLineNum, 0);
}

TEST_F(RouteGraphics, PerspectiveViewLinesAndTurnArrows) {
  FixAt(At(0, 28000));
  Perspective(At(0, 28000));
  g_MainMap.nScaleLevel = 10;
  PATHOBJECT* p = nullptr;
  ASSERT_EQ(GUIDE_GetPathObject(&p), 1);
  ASSERT_GT(p->l3DLineNum, 0);
  for (int32_t i = 0; i < p->l3DLineNum; ++i) {
    EXPECT_EQ(p->p3DLine[i].cType, kPath3DLineKind);
    EXPECT_GE(p->p3DLine[i].nCount, 2);
  }
  // The turn arrow: its head on the ground point 10 m after the corner, heading along the last
  // segment of the renderer's (-x, -z) plane.
  GuideArrow* arrows = nullptr;
  ASSERT_EQ(GUIDE_GetGuideArrow(&arrows, 3, 40, 10), 1) << "one turn ahead";
  const GuideArrow& g = arrows[0];
  EXPECT_EQ(g.lRoad, 0);
  MAPPOINT headWorld{};
  {
    const int32_t len = PUB_CalcDistance(Corner().x, Corner().y, End().x, End().y);
    headWorld.x = Corner().x + static_cast<int32_t>(std::lround(20000.0 * 10 / len));
    headWorld.y = Corner().y;
  }
  double x = 0, y = 0, z = 0, cx = 0, cy = 0, cz = 0;
  ASSERT_EQ(Graph_Transf_f(headWorld.x, headWorld.y, &x, &y, &z), 1);
  ASSERT_EQ(Graph_Transf_f(Corner().x, Corner().y, &cx, &cy, &cz), 1);
  EXPECT_DOUBLE_EQ(g.dHeadX, x);
  EXPECT_DOUBLE_EQ(g.dHeadZ, z);
  const int32_t want =
      (static_cast<int32_t>(std::lround(std::atan2(-(z - cz), -(x - cx)) * 180 / M_PI)) + 360) %
      360;
  EXPECT_EQ(g.lHeading, want);
  ASSERT_GE(g.lShaftNum, 1);
  EXPECT_EQ(g.pShaft[0].cType, kPath3DLineKind);
  EXPECT_GE(g.pShaft[0].nCount, 2);
  EXPECT_EQ(g.stHead.lAngle, PUB_LineDir(Corner().x, Corner().y, End().x, End().y));
  // At far scales the earlier arrows stay.
  g_MainMap.nScaleLevel = 9;
  EXPECT_EQ(GUIDE_GetGuideArrow(&arrows, 3, 40, 10), 0);
  EXPECT_EQ(g_pGuideArrow, &g);
  EXPECT_EQ(g_lGuideArrowNum, 1);
}

TEST_F(RouteGraphics, WholeAndCrossingPictures) {
  MAPVIEWOBJECT* v = nullptr;
  ASSERT_EQ(GUIDE_GetWholeViewMap(&v), 1);
  ASSERT_NE(v, nullptr);
  const GuideRoute* r = g_pGuideData;
  EXPECT_EQ(v->lCenterLon, (r->lLeft + r->lRight) / 2);
  EXPECT_EQ(v->lCenterLat, (r->lTop + r->lBottom) / 2);
  EXPECT_EQ(v->nMapAngle, 0);
  EXPECT_EQ(v->lScaleValue, g_ScaleTable[v->lScaleLevel]);
  // The whole route inside the picture, start and destination on its screen.
  const RECT s = g_kqNEGlobal.rcScreen;
  ASSERT_EQ(v->Path.lPointNum, 2);
  EXPECT_TRUE(OnScreen(v->Path.pPoint[0].ptPnt, s));
  EXPECT_TRUE(OnScreen(v->Path.pPoint[1].ptPnt, s));
  ASSERT_EQ(v->Path.lLineNum, 2);
  EXPECT_EQ(v->Path.pLine[0].nCount, 2) << "not cut by the frame";
  EXPECT_EQ(GUIDE_FreeMapViewObject(&v), 0);
  EXPECT_EQ(v, nullptr);
  GUIDE_FreeMapViewObject(&v);
  // With the car 3 km west of the route: the frame takes it in.
  g_CarInfo.lLon = kLon - 35000;
  g_CarInfo.lLat = kLat + 10000;
  ASSERT_EQ(GUIDE_GetWholeViewMapEx(&v), 1);
  EXPECT_LT(v->lCenterLon, (r->lLeft + r->lRight) / 2);
  EXPECT_TRUE(OnScreen(MAPPOINT{v->Car.nScrX, v->Car.nScrY}, s));
  EXPECT_EQ(v->Car.lLon, g_CarInfo.lLon);
  GUIDE_FreeMapViewObject(&v);
  // The crossing of the turn: heading up along road A at the nearest scale.
  ROADNODE node{};
  node.lNodeNo = 0;
  ASSERT_EQ(GUIDE_GetCrossView(&v, node), 1);
  EXPECT_EQ(v->nMapMode, 1);
  EXPECT_EQ(v->lScaleLevel, kScaleLevels - 1);
  ASSERT_GE(v->Path.lLineNum, 1);
  EXPECT_EQ(v->nMapAngle, 0) << "road A runs north";
  GUIDE_FreeMapViewObject(&v);
  node.lNodeNo = 1;
  ASSERT_EQ(GUIDE_GetCrossView(&v, node), 1);
  EXPECT_EQ(v->nMapAngle, 90) << "road B runs east, and east is up";
  GUIDE_FreeMapViewObject(&v);
  node.lNodeNo = 2;
  EXPECT_EQ(GUIDE_GetCrossView(&v, node), 0) << "outside the route";
  EXPECT_EQ(v, nullptr);
  // Bounds.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(GUIDE_GetRegionBoundary(&left, &top, &right, &bottom), 1);
  EXPECT_EQ(left, kLon);
  EXPECT_EQ(right, End().x);
  EXPECT_EQ(top, Corner().y);
  EXPECT_EQ(bottom, kLat);
  GUIDE_ReleaseGuide();
  EXPECT_EQ(GUIDE_GetWholeViewMap(&v), 0);
  EXPECT_EQ(GUIDE_GetRegionBoundary(&left, &top, &right, &bottom), 0);
}

TEST_F(RouteGraphics, AlternativeRoutesPathsAndOverviews) {
  GUIDE_ReleaseGuide();
  GuideRoute* other = Load(10000, false);
  ASSERT_NE(other, nullptr);
  g_kqNEGlobal.ulFlags &= ~KQFLAG_GUIDING;  // building an outside route turns guidance on
  ASSERT_NE(Load(), nullptr);
  g_pMultGuideData[2] = other;
  PATHOBJECTEX* ex = nullptr;
  ASSERT_EQ(GUIDE_GetMultPathObject(&ex), 1);
  ASSERT_EQ(ex->lCount, 2);
  EXPECT_EQ(ex->pPath[0]->lWord2, 0);
  EXPECT_EQ(ex->pPath[1]->lWord2, 2) << "marked with its slot";
  EXPECT_EQ(ex->pPath[2], nullptr);
  MAPVIEWOBJECT* views = nullptr;
  ASSERT_EQ(GUIDE_GetMultWholeViewMap(&views), 2);
  EXPECT_GT(views[0].lCenterLon, views[1].lCenterLon) << "each framed on its own route";
  EXPECT_EQ(GUIDE_FreeMultMapViewObject(&views), 0);
  EXPECT_EQ(views, nullptr);
  ASSERT_EQ(GUIDE_GetMultWholeViewMapEx(&views), 2);
  GUIDE_FreeMultMapViewObject(&views);
  EXPECT_EQ(GUIDE_FreePathObject(), 0);
  EXPECT_EQ(g_PathObjectEx.lCount, 0);
  ASSERT_EQ(GUIDE_GetMultPathObject(&ex), 1);  // released with guidance
}

TEST_F(RouteGraphics, JunctionZoomFollowsTheTurn) {
  FixAt(At(0, 25000));  // 550 m before the turn
  ZOOMOBJECT z{};
  EXPECT_FALSE(g_kqNEGlobal.ulFlags & KQFLAG_ZOOM);
  EXPECT_EQ(GUIDE_GetZoomObject(&z), 0);
  g_CarInfo.lLon = kLon;
  g_CarInfo.lLat = kLat + 29800;
  g_CarInfo.lAngle = 0;
  FixAt(At(0, 29800));  // 22 m before it
  ASSERT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_ZOOM);
  EXPECT_EQ(g_GuideStatus.lZoomRoad, 0);
  EXPECT_EQ(GUIDE_GetZoomRemainDis(), g_NaviInfo.lNextDis);
  ASSERT_EQ(GUIDE_GetZoomObject(&z), 1);
  EXPECT_EQ(z.Car.lLon, g_CarInfo.lLon);
  EXPECT_TRUE(OnScreen(MAPPOINT{z.Car.nScrX, z.Car.nScrY}, g_kqNEGlobal.rcZoomView));
  EXPECT_GE(z.Path.lLineNum, 1);
  EXPECT_EQ(z.Car.lAngle, (g_ZoomMapObject.lMapAngle % 360 + 360) % 360);
  // Switched off, or past the turn: none.
  g_kqNEGlobal.ulFlags &= ~KQFLAG_APP_8000;
  EXPECT_EQ(GUIDE_GetZoomObject(&z), 0);
  g_kqNEGlobal.ulFlags |= KQFLAG_APP_8000;
  FixAt(At(1500, 30000));
  EXPECT_FALSE(g_kqNEGlobal.ulFlags & KQFLAG_ZOOM);
  EXPECT_EQ(g_GuideStatus.lZoomRoad, -1);
  EXPECT_EQ(GUIDE_GetZoomObject(&z), 0);
}

TEST_F(RouteGraphics, SignPostsAndGuideRoads) {
  GUIDEPOST* posts = nullptr;
  FixAt(At(0, 5000));  // 2.8 km before the turn
  EXPECT_EQ(GUIDE_GetGuidePost(&posts), 0);
  EXPECT_FALSE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDEPOST);
  FixAt(At(0, 20000));  // 1.1 km
  ASSERT_EQ(GUIDE_GetGuidePost(&posts), 1);
  EXPECT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDEPOST);
  EXPECT_EQ(std::string(posts[0].szName), Gbk(kExitSign.utf8)) << "decoded";
  EXPECT_EQ(posts[0].lType, 74);
  EXPECT_EQ(posts[0].lDistance, g_NaviInfo.lNextDis);
  GuideRoad* roads = nullptr;
  EXPECT_EQ(GUIDE_GetGuideData(&roads), 2);
  EXPECT_EQ(roads, g_pGuideData->pGuideRoad);
  int32_t count = 0;
  roads = nullptr;
  EXPECT_EQ(GUIDE_GetRouteInfo(&roads, &count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(roads, g_pGuideData->pGuideRoad);
  GUIDE_ReleaseGuide();
  EXPECT_EQ(GUIDE_GetGuidePost(&posts), 0);
  EXPECT_EQ(posts, nullptr);
  EXPECT_EQ(GUIDE_GetGuideData(&roads), 0);
  EXPECT_EQ(GUIDE_GetRouteInfo(&roads, &count), 0);
}

}  // namespace
}  // namespace guidetest
