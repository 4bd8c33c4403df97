/*
 * Passes route, guidance, simulation and arrow calls on to the ROUTE_, GUIDE_, D_GUIDE_, DEMO_ and
 * MAP_ functions. Planning is the one place with logic of its own: both plan calls first run their
 * points through PointsOnGlobe, which ends the request with 0 and an error word when a used point
 * lies off the globe. A request refused there does not reach the planner. The other calls are
 * plain forwards, some with an argument fixed or left out.
 */
#include "jvq_route_api.h"

#include "geometry.h"
#include "guide_facade.h"
#include "map_view_move.h"
#include "pub_error.h"
#include "route_errors.h"
#include "route_map.h"

namespace {
// Metres of route before and after a maneuver in the turn arrows.
constexpr int kGuideArrowBefore = 40, kGuideArrowAfter = 10;
}  // namespace

int JVQ_StartSimulate(void) { return DEMO_StartSimulate(); }

int JVQ_Simulating(void) { return DEMO_Simulating(); }

int JVQ_EndSimulate(void) { return DEMO_EndSimulate(); }

int JVQ_GetArrowObject(ARROWOBJECT** out) { return MAP_GetArrowObject(out); }

namespace {

// Every point a plan takes (longitude above 0: the others are empty slots) must lie on the
// globe: a distance, and a straight-line route, from beyond it is none. False with the bad-point
// word of the first one that does not.
bool PointsOnGlobe(int count, const ROADINFO* points) {
  // No points, or more than a request holds: the planner refuses it before it reads a point.
  if (points == nullptr || count > static_cast<int>(kqnav::kRouteErrorPoints)) return true;
  // The first bad point ends the scan, so a refused request sets one error word even when several
  // of its points are off the globe.
  for (int i = 0; i < count; ++i) {
    const ROADINFO& p = points[i];
    // A longitude of 0 or below is passed over without a look at the latitude. The slot stays in
    // the array, so the planner still sees it.
    if (p.lLon > 0 && !kqnav::OnGlobe(p.lLon, p.lLat)) {
      // The index counts array slots, empty ones included: with slot 1 empty and slot 2 off the
      // globe, the word is kErrRouteBadPoint + 2. The bound on count above keeps i at most
      // kRouteErrorPoints - 1.
      kqnav::SetError(kqnav::kErrRouteBadPoint + static_cast<uint32_t>(i));
      return false;
    }
  }
  // Also reached with a zero or negative count, where the loop does not run, and with nothing but
  // empty slots; such requests are left for the planner to judge.
  return true;
}

}  // namespace

int JVQ_GetRoutePlan(int count, const ROADINFO* points) {
  // 0 is the failure answer; PointsOnGlobe has already set the error word that tells which point
  // was at fault.
  if (!PointsOnGlobe(count, points)) return 0;
  return ROUTE_GetRoutePlan(count, points, 0, 0);
}

int JVQ_GetMultiRoutePlan(int count, const ROADINFO* points) {
  // The check has to stay ahead of the planner here as well, since ROUTE_GetMultiRoutePlan is a
  // separate way in.
  if (!PointsOnGlobe(count, points)) return 0;
  return ROUTE_GetMultiRoutePlan(count, points, 0);
}

int JVQ_GetZoomRemainDis(void) { return GUIDE_GetZoomRemainDis(); }

int JVQ_GetPathStatisticInfo(PATHSTATISTICINFO* out) { return GUIDE_GetPathStatisticInfo(out); }

int JVQ_GetNavigateInfo(ROADNODE* node, char* text, int size) {
  return GUIDE_GetNavigateInfo(node, text, size);
}

int JVQ_GetNavigateInfoEx(ROADNODE* node, char* text, int size) {
  return GUIDE_GetNavigateInfoEx(node, text, size);
}

// Equals JVQ_GetGuideArrowEx with 40 and 10: 40 metres of route leading up to the maneuver and 10
// beyond it.
int JVQ_GetGuideArrow(GuideArrow** out, int count) {
  return GUIDE_GetGuideArrow(out, count, kGuideArrowBefore, kGuideArrowAfter);
}

int JVQ_GetGuideArrowEx(GuideArrow** out, int count, int before, int after) {
  return GUIDE_GetGuideArrow(out, count, before, after);
}

int JVQ_GetNaviSound(char* text, int size) { return GUIDE_GetNaviSound(text, size); }

int JVQ_GetPathList(ROADNODE** out) { return GUIDE_GetPathList(out); }

int JVQ_GetGuideRoadList(ROADNODE** out) { return GUIDE_GetGuideRoadList(out); }

void JVQ_FreePathList(void) { GUIDE_FreePathList(); }

void JVQ_FreeGuideInfo(void) { GUIDE_ReleaseGuide(); }

int JVQ_ResetRoutePlan(void) { return GUIDE_ResetRoutePlan(); }

// The caller's pointer is not passed on and stays as it was; the answer is the return value alone.
int JVQ_GetPathRoadInfo(WAYINFO**) { return GUIDE_GetPathRoadInfo(); }

// Neither the points nor their number are passed on; the return value is that of GUIDE_AddWayPoi.
int JVQ_AddWayPoi(const WAYPOI*, int) { return GUIDE_AddWayPoi(); }

int JVQ_LoadNetGuideRoad(const NETGUIDEDATA* data) { return GUIDE_LoadNetGuideRoad(data); }

int JVQ_GetDestinations(ROADINFO** out) { return GUIDE_GetDestinations(out); }

int JVQ_SetYawParam(const YawParam* param) { return GUIDE_SetYawParam(param); }

int JVQ_SaveGuideData(void) { return GUIDE_SaveGuideData(); }

int JVQ_SaveGuideDataEx(const char* path) { return GUIDE_SaveGuideDataEx(path); }

int JVQ_LoadGuideData(const char* path) { return GUIDE_LoadGuideData(path); }

int JVQ_GetShapNodeInfo(ShapeNode** out, int count, RouteLinkNode* node) {
  return D_GUIDE_GetShapNodeInfo(out, count, node);
}

void JVQ_FreeShapNodeInfo(ShapeNode** list, int count) { D_GUIDE_FreeShapNodeInfo(list, count); }

int JVQ_GetRoadPicInfo(RoadPicRecord** out, int32_t mesh, int32_t roadId) {
  return D_GUIDE_GetRoadPicInfo(out, mesh, roadId);
}

void JVQ_FreeRoadPicInfo(RoadPicRecord** list, int count) { D_GUIDE_FreeRoadPicInfo(list, count); }

int JVQ_GetMultPathStatisticInfo(PATHSTATISTICINFO* stats, int count) {
  return GUIDE_GetMultPathStatisticInfo(stats, count);
}

int JVQ_ChangeSelRoute(int index) { return GUIDE_ChangeSelRoute(index); }

int JVQ_ConfirmCurRoute(void) { return GUIDE_ConfirmCurRoute(); }

int JVQ_GetAvailableRoute(void) { return GUIDE_GetAvailableRoute(); }

int JVQ_GetZoomObject(ZOOMOBJECT* out) { return GUIDE_GetZoomObject(out); }

int JVQ_GetPathObject(PATHOBJECT** out) { return GUIDE_GetPathObject(out); }

int JVQ_GetGuidePost(GUIDEPOST** out) { return GUIDE_GetGuidePost(out); }

int JVQ_GetPathStatisticInfoEx(PATHSTATISTICINFO* out) { return GUIDE_GetPathStatisticInfoEx(out); }

int JVQ_GetCrossView(MAPVIEWOBJECT** out, ROADNODE node) { return GUIDE_GetCrossView(out, node); }

int JVQ_GetWholeView(MAPVIEWOBJECT** out) { return GUIDE_GetWholeViewMap(out); }

int JVQ_GetWholeViewEx(MAPVIEWOBJECT** out) { return GUIDE_GetWholeViewMapEx(out); }

void JVQ_FreeMapViewObject(MAPVIEWOBJECT** view) { GUIDE_FreeMapViewObject(view); }

int JVQ_GetRegionBoundary(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  return GUIDE_GetRegionBoundary(x1, y1, x2, y2);
}

int JVQ_GetMultiPathObject(PATHOBJECTEX** out) { return GUIDE_GetMultPathObject(out); }

int JVQ_GetMultiWholeViewMap(MAPVIEWOBJECT** out) { return GUIDE_GetMultWholeViewMap(out); }

int JVQ_GetMultiWholeViewMapEx(MAPVIEWOBJECT** out) { return GUIDE_GetMultWholeViewMapEx(out); }

void JVQ_FreeMultiMapViewObject(MAPVIEWOBJECT** views) { GUIDE_FreeMultMapViewObject(views); }

int JVQ_GetGuideData(GuideRoad** out) { return GUIDE_GetGuideData(out); }
