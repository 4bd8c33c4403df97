// Route graphics of a guide route: the path object of a view (2D points, lines and direction
// arrows, the current maneuver's arrow, and the 3D lines of a perspective view), turn arrows,
// whole-route, crossing and alternative-route pictures, the junction zoom, and the route's bounds.
#pragma once
#include <cstdint>

#include "display_records.h"
#include "guide_facade.h"
#include "kq/export.h"
#include "map_object.h"

// Kinds of the path's points and 3D lines.
constexpr int8_t kPathPointStart = 1, kPathPointWay = 2, kPathPointDest = 3;
constexpr int8_t kPath3DLineKind = 1;
// A whole-route picture leaves this share of its screen around the route (per mille per side).
constexpr int32_t kWholeViewMarginPermille = 50;
// Crossing pictures and the junction zoom show this much of the route around the junction.
constexpr int kCrossRoadsAround = 2;
// Metres of route before and after the maneuver point in the path's maneuver arrow.
constexpr int32_t kArrowBefore = 40, kArrowAfter = 10;
constexpr int8_t kPathArrowKind = 1;
constexpr uint8_t kPathCurrentRoad = 0x02;  // line flag of the road the vehicle is on
constexpr uint8_t kPerspectiveMode = 2;     // view mode with a 3D camera
constexpr double kArrowHeadOutside = -20.0;
// Junction zoom: units per pixel kept within these bounds.
constexpr int32_t kZoomUnitMin = 5, kZoomUnitMax = 50;
// Roads of a class above this show no junction zoom.
constexpr uint8_t kZoomMaxClass = 20;
// Turn arrows follow maneuvers with these prompt codes.
constexpr uint8_t kArrowCodeFirst = 23, kArrowCodeLast = 92;
// Compass heading (clockwise from north, as fixes and cars give it) of a direction of
// PUB_LineDir (counter-clockwise from east, as view set-ups take it).
inline int32_t CompassOfLineDir(int32_t dir) { return ((450 - dir) % 360 + 360) % 360; }
// Routes of the alternative slots.
constexpr int kMultRoutes = 4;

// Path objects of the alternative routes: one per route in a slot, from the first entry on.
struct PATHOBJECTEX {
  PATHOBJECT* pPath[kMultRoutes];
  int32_t lCount;
};

extern PATHOBJECT g_PathObject;      // main view
extern PATHOBJECTEX g_PathObjectEx;  // alternative routes
extern ZOOMOBJECT g_ZoomObject;      // junction zoom

// Path of roads [from, to] of `route` in `view` (the whole route for from 0, to -1); the
// current maneuver's arrow when `route` is the guided one. 1 built (possibly empty), 0 on a
// failed allocation (error word kErrGuideNoMemory, nothing left allocated).
int RouteMap_GetPathObject(const GuideRoute* route, PATHOBJECT* path, const MAPOBJ* view);
int RouteMap_GetPathObject2(const GuideRoute* route, PATHOBJECT* path, int32_t from, int32_t to,
                            const MAPOBJ* view, int simulated);
void RouteMap_FreePathObject(PATHOBJECT* path);
// One turn arrow for the maneuver at the end of road `road`: `before` metres of route before the
// maneuver point and `after` metres after it, on the screen of `view` and, in a perspective view,
// as a 3D shaft and head. Non-zero when built.
int RouteMap_GetArrowEx(const GuideRoute* route, GuideArrow* arrow, int32_t road, int32_t before,
                        int32_t after, const MAPOBJ* view);
void RouteMap_FreeGuideArrow(GuideArrow* arrows, int32_t count);
// Pictures: allocated MAPVIEWOBJECT records, freed with RouteMap_FreeMapViewObject.
int RouteMap_GetWholeViewMap(const GuideRoute* route, MAPVIEWOBJECT** view);
int RouteMap_GetWholeViewMapEx(const GuideRoute* route, MAPVIEWOBJECT** view);
int RouteMap_GetCrossViewMap(const GuideRoute* route, MAPVIEWOBJECT** view, const ROADNODE& node);
void RouteMap_FreeMapViewObject(MAPVIEWOBJECT** view);
int RouteMap_GetRegionBoundary(const GuideRoute* route, int32_t* left, int32_t* top, int32_t* right,
                               int32_t* bottom);
// Junction zoom of the maneuver at the end of road `road` (flag 1 and the zoom maneuver set).
int RouteMap_Zoom(const GuideRoute* route, int32_t road);
void RouteMap_FreeZoom(void);

// Alternative routes' path objects and overviews.
int MultGuide_GetMultPathObject(PATHOBJECTEX** out);
void MultGuide_FreePathObject(void);
int MultGuide_GetWholeViewMap(MAPVIEWOBJECT** views);
int MultGuide_GetWholeViewMapEx(MAPVIEWOBJECT** views);
void MultGuide_FreeMapViewObject(MAPVIEWOBJECT** views);

extern "C" {
KQ_EXPORT int GUIDE_GetPathObject(PATHOBJECT** path);
KQ_EXPORT int GUIDE_FreePathObject(void);
KQ_EXPORT int GUIDE_GetMultPathObject(PATHOBJECTEX** out);
KQ_EXPORT int GUIDE_GetWholeViewMap(MAPVIEWOBJECT** view);
KQ_EXPORT int GUIDE_GetWholeViewMapEx(MAPVIEWOBJECT** view);
KQ_EXPORT int GUIDE_GetCrossView(MAPVIEWOBJECT** view, ROADNODE node);
KQ_EXPORT int GUIDE_FreeMapViewObject(MAPVIEWOBJECT** view);
KQ_EXPORT int GUIDE_GetMultWholeViewMap(MAPVIEWOBJECT** views);
KQ_EXPORT int GUIDE_GetMultWholeViewMapEx(MAPVIEWOBJECT** views);
KQ_EXPORT int GUIDE_FreeMultMapViewObject(MAPVIEWOBJECT** views);
KQ_EXPORT int GUIDE_GetRegionBoundary(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
KQ_EXPORT int GUIDE_GetZoomObject(ZOOMOBJECT* zoom);
}
