// Pictures of a guide route: the whole route (and with the car), the crossing of a maneuver and
// the overviews of the alternative routes, each a MAPVIEWOBJECT of the map around its own view
// record with the route's path in it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "car_info.h"
#include "geometry.h"
#include "guide_errors.h"
#include "map_view_move.h"
#include "pub_error.h"
#include "route_map.h"
#include "scale_tables.h"
#include "sys_param.h"

namespace {

// Screen of the pictures: the main view's, else the configured screen.
bool PictureScreen(RECT* s) {
  *s = g_MainMap.rcScreen;
  if (s->right <= s->left || s->bottom <= s->top) *s = g_kqNEGlobal.rcScreen;
  return s->right > s->left && s->bottom > s->top;
}

// Units per pixel of the nearest level of the 13-level table whose view holds a box of dx by dy
// world units at latitude `lat` with the margin around it.
int32_t FittingUnits(int64_t dx, int64_t dy, int32_t lat, const RECT& s) {
  const double usable = (1000.0 - 2 * kWholeViewMarginPermille) / 1000.0;
  const double w = (s.right - s.left) * usable, h = (s.bottom - s.top) * usable;
  // Longitude units shrink toward the poles: one latitude unit is 1 / cos of them.
  const double c = std::cos(lat / 1e6 * M_PI / 180.0);
  const double need = std::max(static_cast<double>(dx) * std::max(c, 0.01) / w, dy / h);
  for (int level = kScaleLevels - 1; level > 0; --level)
    if (g_fBlcY[level] >= need) return g_fBlcY[level];
  return g_fBlcY[0];
}

// A picture around (lon, lat) with the path of roads [from, to]; the map part from the map
// module.
int BuildPicture(const GuideRoute* route, MAPVIEWOBJECT** out, int32_t lon, int32_t lat,
                 int32_t unit, uint8_t mode, double heading, int32_t from, int32_t to) {
  RECT s{};
  if (!PictureScreen(&s)) return 0;
  auto* v = static_cast<MAPVIEWOBJECT*>(std::calloc(1, sizeof(MAPVIEWOBJECT)));
  if (v == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  MAPOBJ view{};
  PUB_GetMapObj(lon, lat, s.left, s.top, s.right, s.bottom, unit, unit, mode, 0, heading, &view);
  MAP_GetMapViewObj(v, view);
  if (RouteMap_GetPathObject2(route, &v->Path, from, to, &view, 0) != 1) {
    MAP_FreeAllMapLayer(v);
    std::free(v);
    return 0;
  }
  v->lScaleLevel = view.nScaleLevel;
  v->lScaleValue =
      view.nScaleLevel >= 0 && view.nScaleLevel < kScaleLevels ? g_ScaleTable[view.nScaleLevel] : 0;
  v->nMapAngle = static_cast<int16_t>(view.lMapAngle);
  v->nMapMode = view.cViewMode;
  *out = v;
  return 1;
}

// The whole route, and with `car` the active car in the picture too.
int WholeView(const GuideRoute* route, MAPVIEWOBJECT** out, bool car) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (route == nullptr || route->pGuideRoad == nullptr || route->lTotalRoad <= 0) return 0;
  int32_t left = route->lLeft, right = route->lRight, top = route->lTop, bottom = route->lBottom;
  const CARINFO* c = car ? Map_ActiveCar(g_kqNEGlobal.ulFlags) : nullptr;
  if (c != nullptr && c->lLon > 0 && c->lLat > 0) {
    left = std::min(left, c->lLon);
    right = std::max(right, c->lLon);
    top = std::max(top, c->lLat);
    bottom = std::min(bottom, c->lLat);
  }
  const int32_t lon = static_cast<int32_t>((int64_t{left} + right) / 2);
  const int32_t lat = static_cast<int32_t>((int64_t{top} + bottom) / 2);
  RECT s{};
  if (!PictureScreen(&s)) return 0;
  const int32_t unit = FittingUnits(int64_t{right} - left, int64_t{top} - bottom, lat, s);
  if (BuildPicture(route, out, lon, lat, unit, 0, 0.0, 0, -1) != 1) return 0;
  (*out)->lCenterLon = lon;
  (*out)->lCenterLat = lat;
  if (c != nullptr) {
    MAPVIEWOBJECT& v = **out;
    v.Car = *c;
    MAPOBJ view{};
    PUB_GetMapObj(lon, lat, s.left, s.top, s.right, s.bottom, unit, unit, 0, 0, 0.0, &view);
    MAPPOINT p{};
    if (PUB_PointClip(c->lLon, c->lLat, &p, &view, 0) == 1) {
      v.Car.nScrX = static_cast<int16_t>(p.x);
      v.Car.nScrY = static_cast<int16_t>(p.y);
    } else {
      v.Car.nScrX = v.Car.nScrY = -1;
    }
  }
  return 1;
}

bool AnyAlternative() {
  for (const GuideRoute* r : g_pMultGuideData)
    if (r != nullptr) return true;
  return false;
}

// Overviews of the routes in the slots, one picture each, in one array.
int MultViews(MAPVIEWOBJECT** views, bool car) {
  if (views == nullptr) return 0;
  *views = nullptr;
  if (!AnyAlternative()) return 0;
  auto* all = static_cast<MAPVIEWOBJECT*>(std::calloc(kMultRoutes, sizeof(MAPVIEWOBJECT)));
  if (all == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  int n = 0;
  for (const GuideRoute* r : g_pMultGuideData) {
    MAPVIEWOBJECT* one = nullptr;
    if (r == nullptr || WholeView(r, &one, car) != 1) continue;
    all[n++] = *one;
    std::free(one);
  }
  if (n == 0) {
    std::free(all);
    return 0;
  }
  *views = all;
  return n;
}

}  // namespace

void RouteMap_FreeMapViewObject(MAPVIEWOBJECT** view) {
  if (view == nullptr || *view == nullptr) return;
  MAP_FreeAllMapLayer(*view);
  RouteMap_FreePathObject(&(*view)->Path);
  std::free(*view);
  *view = nullptr;
}

int RouteMap_GetWholeViewMap(const GuideRoute* route, MAPVIEWOBJECT** view) {
  return WholeView(route, view, false);
}

int RouteMap_GetWholeViewMapEx(const GuideRoute* route, MAPVIEWOBJECT** view) {
  return WholeView(route, view, true);
}

int RouteMap_GetCrossViewMap(const GuideRoute* route, MAPVIEWOBJECT** view, const ROADNODE& node) {
  if (view == nullptr) return 0;
  *view = nullptr;
  const int32_t m = node.lNodeNo;
  if (route == nullptr || route->pGuideRoad == nullptr || m < 0 || m >= route->lTotalRoad) return 0;
  const GuideRoad& r = route->pGuideRoad[m];
  if (r.pPoint == nullptr || r.lPointNum < 2) return 0;
  // Centred on the junction at the nearest scale, the arriving road pointing up.
  const MAPPOINT a = r.pPoint[r.lPointNum - 2], j = r.pPoint[r.lPointNum - 1];
  const double heading = PUB_LineDir(a.x, a.y, j.x, j.y);
  return BuildPicture(route, view, j.x, j.y, g_fBlcY[kScaleLevels - 1], 1, heading,
                      std::max(0, m - kCrossRoadsAround),
                      std::min(route->lTotalRoad - 1, m + kCrossRoadsAround));
}

int MultGuide_GetWholeViewMap(MAPVIEWOBJECT** views) { return MultViews(views, false); }
int MultGuide_GetWholeViewMapEx(MAPVIEWOBJECT** views) { return MultViews(views, true); }

void MultGuide_FreeMapViewObject(MAPVIEWOBJECT** views) {
  if (views == nullptr || *views == nullptr) return;
  for (int i = 0; i < kMultRoutes; ++i) {
    MAP_FreeAllMapLayer(&(*views)[i]);
    RouteMap_FreePathObject(&(*views)[i].Path);
  }
  std::free(*views);
  *views = nullptr;
}

int GUIDE_GetWholeViewMap(MAPVIEWOBJECT** view) {
  return RouteMap_GetWholeViewMap(g_pGuideData, view);
}
int GUIDE_GetWholeViewMapEx(MAPVIEWOBJECT** view) {
  return RouteMap_GetWholeViewMapEx(g_pGuideData, view);
}
int GUIDE_GetCrossView(MAPVIEWOBJECT** view, ROADNODE node) {
  return RouteMap_GetCrossViewMap(g_pGuideData, view, node);
}
int GUIDE_FreeMapViewObject(MAPVIEWOBJECT** view) {
  RouteMap_FreeMapViewObject(view);
  return 0;
}
int GUIDE_GetMultWholeViewMap(MAPVIEWOBJECT** views) { return MultGuide_GetWholeViewMap(views); }
int GUIDE_GetMultWholeViewMapEx(MAPVIEWOBJECT** views) {
  return MultGuide_GetWholeViewMapEx(views);
}
int GUIDE_FreeMultMapViewObject(MAPVIEWOBJECT** views) {
  MultGuide_FreeMapViewObject(views);
  return 0;
}
