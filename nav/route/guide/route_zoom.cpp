// Junction zoom of the coming maneuver: its own view around the junction (g_ZoomMapObject), the
// map lines of the zoom view from the map module or the junction picture the route names, and
// the route's path through the junction.
#include <algorithm>
#include <cstring>

#include "car_info.h"
#include "geometry.h"
#include "guide_sound_state.h"
#include "map_pictures.h"
#include "map_view_move.h"
#include "pub_error.h"
#include "route_map.h"
#include "scale_tables.h"
#include "sys_param.h"

// Prepares an enlarged view of one junction and keeps it, with its path and the road range it
// covers, in shared state until it is freed. RouteMap_Zoom builds the view and raises KQFLAG_ZOOM;
// GUIDE_GetZoomObject then refreshes the car and the path inside that view on each successful
// call. RouteMap_FreeZoom undoes this and also runs at the start of every build.
ZOOMOBJECT g_ZoomObject;

void RouteMap_FreeZoom(void) {
  MAP_FreeZoomObject(&g_ZoomObject);
  RouteMap_FreePathObject(&g_ZoomObject.Path);
  std::memset(&g_ZoomObject, 0, sizeof g_ZoomObject);
  g_kqNEGlobal.ulFlags &= ~KQFLAG_ZOOM;
  g_GuideStatus.lZoomRoad = -1;
  g_GuideStatus.lZoomEnd = 0;
}

int RouteMap_Zoom(const GuideRoute* route, int32_t road) {
  // Freeing first means a call that returns 0 below leaves no zoom behind.
  RouteMap_FreeZoom();
  if (route == nullptr || route->pGuideRoad == nullptr || road < 0 || road >= route->lTotalRoad)
    return 0;
  const GuideRoad& r = route->pGuideRoad[road];
  const RECT& s = g_kqNEGlobal.rcZoomView;
  if (r.pPoint == nullptr || r.lPointNum < 2 || s.right <= s.left || s.bottom <= s.top) return 0;
  const MAPPOINT in = r.pPoint[r.lPointNum - 2], j = r.pPoint[r.lPointNum - 1];
  // On the last road there is no way onward, so out stays on the junction.
  MAPPOINT out = j;
  if (road + 1 < route->lTotalRoad) {
    const GuideRoad& n = route->pGuideRoad[road + 1];
    if (n.pPoint != nullptr && n.lPointNum > 0) out = n.pPoint[n.lPointNum - 1];
  }
  const int32_t unit = std::clamp(g_fBlcY[kScaleLevels - 1], kZoomUnitMin, kZoomUnitMax);
  const double heading = PUB_LineDir(in.x, in.y, j.x, j.y);
  PUB_GetMapObj(j.x, j.y, s.left, s.top, s.right, s.bottom, unit, unit, 1, 0, heading,
                &g_ZoomMapObject);
  MAP_GetZoomObject(j.x, j.y, in, out, r.nRoadID, unit, unit, heading, &g_ZoomObject);
  // A junction picture the route names, when it can be read, takes the place of the zoom view.
  if (r.lPicNo > 0) {
    // A picture that cannot be read is not a failure of the zoom, so the error word is put back
    // afterwards.
    const uint32_t word = g_ul32ErrorCode;
    int32_t size = 0;
    unsigned char* data = nullptr;
    if (MAP_CrossBmp(r.lPicNo, &size, &data) == 1) {
      g_ZoomObject.lFlag = 1;
      g_ZoomObject.lPicNo = r.lPicNo;
      g_ZoomObject.lArrNo = r.lArrNo;
    }
    g_ul32ErrorCode = word;
  }
  g_kqNEGlobal.ulFlags |= KQFLAG_ZOOM;
  g_GuideStatus.lZoomRoad = road;
  g_GuideStatus.lZoomEnd = std::min(route->lTotalRoad - 1, road + kCrossRoadsAround);
  return 1;
}

int GUIDE_GetZoomObject(ZOOMOBJECT* zoom) {
  const GuideRoute* route = g_pGuideData;
  const uint32_t f = g_kqNEGlobal.ulFlags;
  const int32_t cur = kqguide::m_stVehicle.lRoad;
  if (zoom == nullptr || !(f & KQFLAG_GUIDING) || route == nullptr || g_GuideStatus.lZoomRoad < 0 ||
      !(f & KQFLAG_ZOOM) || !(f & KQFLAG_APP_8000) || cur < 0 || cur >= route->lTotalRoad ||
      route->pGuideRoad[cur].cRoadType > kZoomMaxClass)
    return 0;
  const bool demo = (f & KQFLAG_DEMO) != 0;
  CARINFO car = demo ? g_DemoCarInfo : g_CarInfo;
  // Turns the car with the view and wraps the result into 0..359: 350 + 30 gives 20, and a sum of
  // -50 gives 310.
  car.lAngle = ((car.lAngle + g_ZoomMapObject.lMapAngle) % 360 + 360) % 360;
  car.lCarID = PUB_GetCarId(car.lAngle, g_kqNEGlobal.cCarIconNum);
  MAPPOINT p{};
  if (PUB_PointClip(car.lLon, car.lLat, &p, &g_ZoomMapObject, 0) == 1) {
    car.nScrX = static_cast<int16_t>(p.x);
    car.nScrY = static_cast<int16_t>(p.y);
  } else {
    car.nScrX = car.nScrY = -1;
  }
  g_ZoomObject.Car = car;
  // The path is rebuilt on each call because the current road is marked in it. The old one must be
  // freed first, as RouteMap_GetPathObject2 overwrites it.
  RouteMap_FreePathObject(&g_ZoomObject.Path);
  RouteMap_GetPathObject2(route, &g_ZoomObject.Path, g_GuideStatus.lZoomRoad,
                          g_GuideStatus.lZoomEnd, &g_ZoomMapObject, demo ? 1 : 0);
  *zoom = g_ZoomObject;
  // The caller's copy shares its pointers with g_ZoomObject, so it holds good only until the next
  // call or RouteMap_FreeZoom.
  return 1;
}
