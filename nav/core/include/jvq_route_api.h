// Function API facade of route planning, guidance, the simulated drive and the one-way arrows:
// each function forwards unchanged to its module (constants added where noted).
#pragma once
#include <cstdint>

#include "kq/export.h"

struct ARROWOBJECT;
struct ROADINFO;
struct ROADNODE;
struct PATHSTATISTICINFO;
struct GuideArrow;
struct YawParam;
struct NETGUIDEDATA;
struct ShapeNode;
struct RoadPicRecord;
struct RouteLinkNode;
struct ZOOMOBJECT;
struct PATHOBJECT;
struct PATHOBJECTEX;
struct GUIDEPOST;
struct MAPVIEWOBJECT;
struct GuideRoad;

// A point along the way handed in by Java; the guidance module does not use it.
struct WAYPOI {
  int32_t lID, lLon, lLat, lDirection, lForecastDis;
  int8_t cType;
  int32_t bForecast;
  char szTel[64];
  char* szName;  // allocated copies, zero-terminated (may be null)
  char* szForecastContent;
};

// A road of the guide route: mesh number and road id.
struct WAYINFO {
  int32_t lMeshNo;
  int32_t lRoadID;
};

extern "C" {
KQ_EXPORT int JVQ_StartSimulate(void);
KQ_EXPORT int JVQ_Simulating(void);
KQ_EXPORT int JVQ_EndSimulate(void);
KQ_EXPORT int JVQ_GetArrowObject(ARROWOBJECT** out);

// count points (start, way points, destination); ROUTE_GetRoutePlan with 0, 0 added.
KQ_EXPORT int JVQ_GetRoutePlan(int count, const ROADINFO* points);
// ROUTE_GetMultiRoutePlan with 0 added.
KQ_EXPORT int JVQ_GetMultiRoutePlan(int count, const ROADINFO* points);
KQ_EXPORT int JVQ_GetZoomRemainDis(void);
KQ_EXPORT int JVQ_GetPathStatisticInfo(PATHSTATISTICINFO* out);
KQ_EXPORT int JVQ_GetNavigateInfo(ROADNODE* node, char* text, int size);
KQ_EXPORT int JVQ_GetNavigateInfoEx(ROADNODE* node, char* text, int size);
// GUIDE_GetGuideArrow with 40 and 10 added.
KQ_EXPORT int JVQ_GetGuideArrow(GuideArrow** out, int count);
KQ_EXPORT int JVQ_GetGuideArrowEx(GuideArrow** out, int count, int before, int after);
KQ_EXPORT int JVQ_GetNaviSound(char* text, int size);
KQ_EXPORT int JVQ_GetPathList(ROADNODE** out);
KQ_EXPORT int JVQ_GetGuideRoadList(ROADNODE** out);
KQ_EXPORT void JVQ_FreePathList(void);
KQ_EXPORT void JVQ_FreeGuideInfo(void);
KQ_EXPORT int JVQ_ResetRoutePlan(void);
// The argument is not passed on; the module returns 0.
KQ_EXPORT int JVQ_GetPathRoadInfo(WAYINFO** out);
// The module takes nothing and returns 0.
KQ_EXPORT int JVQ_AddWayPoi(const WAYPOI* pois, int count);
KQ_EXPORT int JVQ_LoadNetGuideRoad(const NETGUIDEDATA* data);
KQ_EXPORT int JVQ_GetDestinations(ROADINFO** out);
KQ_EXPORT int JVQ_SetYawParam(const YawParam* param);
KQ_EXPORT int JVQ_SaveGuideData(void);
KQ_EXPORT int JVQ_SaveGuideDataEx(const char* path);
KQ_EXPORT int JVQ_LoadGuideData(const char* path);
KQ_EXPORT int JVQ_GetShapNodeInfo(ShapeNode** out, int count, RouteLinkNode* node);
KQ_EXPORT void JVQ_FreeShapNodeInfo(ShapeNode** list, int count);
KQ_EXPORT int JVQ_GetRoadPicInfo(RoadPicRecord** out, int32_t mesh, int32_t roadId);
KQ_EXPORT void JVQ_FreeRoadPicInfo(RoadPicRecord** list, int count);
KQ_EXPORT int JVQ_GetMultPathStatisticInfo(PATHSTATISTICINFO* stats, int count);
KQ_EXPORT int JVQ_ChangeSelRoute(int index);
KQ_EXPORT int JVQ_ConfirmCurRoute(void);
KQ_EXPORT int JVQ_GetAvailableRoute(void);

// Route graphics and pictures of guidance: records owned by guidance, except the view pictures,
// which JVQ_FreeMapViewObject / JVQ_FreeMultiMapViewObject release.
KQ_EXPORT int JVQ_GetZoomObject(ZOOMOBJECT* out);
KQ_EXPORT int JVQ_GetPathObject(PATHOBJECT** out);
KQ_EXPORT int JVQ_GetGuidePost(GUIDEPOST** out);
KQ_EXPORT int JVQ_GetPathStatisticInfoEx(PATHSTATISTICINFO* out);
KQ_EXPORT int JVQ_GetCrossView(MAPVIEWOBJECT** out, ROADNODE node);
KQ_EXPORT int JVQ_GetWholeView(MAPVIEWOBJECT** out);
KQ_EXPORT int JVQ_GetWholeViewEx(MAPVIEWOBJECT** out);
KQ_EXPORT void JVQ_FreeMapViewObject(MAPVIEWOBJECT** view);
KQ_EXPORT int JVQ_GetRegionBoundary(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
KQ_EXPORT int JVQ_GetMultiPathObject(PATHOBJECTEX** out);
KQ_EXPORT int JVQ_GetMultiWholeViewMap(MAPVIEWOBJECT** out);
KQ_EXPORT int JVQ_GetMultiWholeViewMapEx(MAPVIEWOBJECT** out);
KQ_EXPORT void JVQ_FreeMultiMapViewObject(MAPVIEWOBJECT** views);
KQ_EXPORT int JVQ_GetGuideData(GuideRoad** out);
}
