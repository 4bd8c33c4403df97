// Guidance facade: state, start-up and release, off-route parameters, fixes, prompts, and the
// route planning entry points that hand their result to guidance.
#pragma once
#include <cstdint>

#include "display_records.h"
#include "gps_record.h"
#include "guide_file.h"
#include "guide_route.h"
#include "kq/export.h"

struct RouteLinkNode;

// Guidance information of one maneuver (its texts are owned by guidance).
struct ROADNODE {
  int32_t lMeshNo, lRoadID, lRemainDis, lNextDis;
  int16_t nMeshRoadID;
  int8_t cLimitHeight;
  int8_t cRoadType;
  char* szLane;
  char* szCurName;
  char* szNextName;
  char* szTargName;
  int8_t cSoundType;
  int8_t cFlag;
  int32_t lPicNo, lArrNo, lNodeNo, lLon, lLat;
};

// The six off-route values, in the order they are set.
struct YawParam {
  int32_t lYawNum, lMaxVertDis, lMinVertDis, lNoVertPointTime, lYawDisAdjust, lMaxNodeDis;
};

constexpr int kGuidePromptSize = 400;
constexpr int kGuidePostMax = 3;

// Sign post of a coming maneuver.
struct GUIDEPOST {
  int32_t lDistance;  // metres to the maneuver
  int32_t lType;      // its prompt code
  char szName[100];   // the sign's text, GBK, zero-terminated
};

// Guidance state of the route being driven.
struct GuideStatus {
  char VoicePromptText[kGuidePromptSize];  // pending prompt (GBK), empty when none
  int32_t lManeuverRoad;                   // road of the current maneuver
  int32_t lCurRoad;                        // road the vehicle is on
  int32_t lZoomRoad;                       // road of the maneuver the zoom view shows, -1 none
  int32_t lZoomEnd;
  int32_t lPromptedRoad;            // last road whose maneuver prompt was handed out, -1 none
  int32_t lPromptStage;             // stages of that maneuver already prompted (bits)
  int32_t lWarnFrom;                // first road whose warning may still be spoken
  uint8_t cYawed;                   // set by a re-plan, read once by GUIDE_IsYawed
  GUIDEPOST stPost[kGuidePostMax];  // signs of the coming maneuvers
  int32_t lPostNum;
};

constexpr int kGuideArrowPoints = 32;
// Turn arrow of a maneuver: its line and head on the screen of the main view, then, in a
// perspective view, its head and shaft in the 3D model space (the renderer reads from dHeadX on).
struct GuideArrow {
  int32_t lRoad;  // road whose end is the maneuver
  int32_t lPointNum;
  MAPPOINT stPoint[kGuideArrowPoints];  // screen points, the head last
  ARROWOBJECT stHead;                   // head on the screen and its direction
  double dHeadX, dHeadY, dHeadZ;        // -20 each when the head is outside the 3D view
  int32_t lHeading;                     // degrees
  int32_t lWord;
  int32_t lShaftNum;
  WorldLineObj* pShaft;
};

// Guidance state (reset by GUIDE_VarInit).
extern int32_t g_lYAW_NUM, g_lMAX_VERT_DIS, g_lMIN_VERT_DIS, g_lNO_VERT_POINT_TIME,
    g_lYAW_DIS_ADJUST_VALUE, g_lMAX_NODE_DIS;
extern GPSDRINFO g_RouteGPSDRInfo;
extern ROADNODE g_NaviInfo;
extern GuideStatus g_GuideStatus;
extern GuideArrow* g_pGuideArrow;
extern int32_t g_lGuideArrowNum;
extern uint8_t m_cHour, m_cMinute;
extern ROADNODE* g_pPathList;  // list handed out last
extern int32_t g_lPathListNum;

extern "C" {
KQ_EXPORT int GUIDE_InitGuideInfo(void);
KQ_EXPORT int GUIDE_SetYawParam(const YawParam* param);
KQ_EXPORT int GUIDE_GetNavigateInfo(ROADNODE* info, char* text, int size);
KQ_EXPORT int GUIDE_GetNavigateInfoEx(ROADNODE* info, char* text, int size);
KQ_EXPORT int GUIDE_GetNaviSound(char* text, int size);
KQ_EXPORT void GUIDE_FilterNationalRoad(char* text);
KQ_EXPORT int GUIDE_GetGuideArrow(GuideArrow** arrows, int count, int before, int after);
KQ_EXPORT int GUIDE_ResetRoutePlan(void);
KQ_EXPORT int GUIDE_SaveGuideData(void);
KQ_EXPORT int GUIDE_SaveGuideDataEx(const char* path);
KQ_EXPORT int GUIDE_LoadGuideData(const char* path);
KQ_EXPORT int GUIDE_LoadNetGuideRoad(const NETGUIDEDATA* net);
KQ_EXPORT int GUIDE_CityChangedTMC(void);
KQ_EXPORT int GUIDE_GetPathRoadInfo(void);
KQ_EXPORT int GUIDE_AddWayPoi(void);
KQ_EXPORT int GUIDE_ChangeSelRoute(int index);
KQ_EXPORT int GUIDE_ConfirmCurRoute(void);
KQ_EXPORT int GUIDE_GetAvailableRoute(void);
KQ_EXPORT int GUIDE_GetMultPathStatisticInfo(PATHSTATISTICINFO* stats, int count);
KQ_EXPORT int GUIDE_GetPathList(ROADNODE** list);
KQ_EXPORT int GUIDE_GetGuideRoadList(ROADNODE** list);
KQ_EXPORT int GUIDE_FreePathList(void);
KQ_EXPORT int GUIDE_GetPathStatisticInfo(PATHSTATISTICINFO* stat);
KQ_EXPORT int GUIDE_GetPathStatisticInfoEx(PATHSTATISTICINFO* stat);
KQ_EXPORT int GUIDE_GetDestinations(ROADINFO** points);
KQ_EXPORT int GUIDE_GetTMCGuideRoadID(uint32_t* codes, int max, const RECT* rect);
KQ_EXPORT int GUIDE_GetZoomRemainDis(void);
KQ_EXPORT int GUIDE_GetGuidePost(GUIDEPOST** list);
KQ_EXPORT int GUIDE_GetGuideData(GuideRoad** roads);
KQ_EXPORT int GUIDE_GetRouteInfo(GuideRoad** roads, int32_t* count);

// Route planning.
KQ_EXPORT int ROUTE_GetRoutePlan(int count, const ROADINFO* points, int flags, int reserved);
KQ_EXPORT int ROUTE_GetMultiRoutePlan(int count, const ROADINFO* points, int flags);

// Simulated drive.
KQ_EXPORT int DEMO_StartSimulate(void);
KQ_EXPORT int DEMO_Simulating(void);
KQ_EXPORT int DEMO_EndSimulate(void);

// Building through guidance.
KQ_EXPORT int GUIDE_GetRoutePro(const ROADINFO* points, int count, const int32_t* chain);
KQ_EXPORT int GUIDE_GetRouteProEx(const ROADINFO* points, int count, int mode,
                                  RouteLinkNode* chain);
KQ_EXPORT int GUIDE_GetMultGuideRouteEx(const ROADINFO* points, int count, int mode,
                                        RouteLinkNode* chain, int style);
KQ_EXPORT int GUIDE_GetMultRouteProEx(const ROADINFO* points, int count, int mode,
                                      RouteLinkNode* const chains[4]);
}

// Settling of a plan.
int Route_Settle(int slotCount, const ROADINFO* slots, int reserved, int count,
                 const ROADINFO* points, int style, int flags, int timeSlot);
int Route_MultiSettle(int reserved, int count, const ROADINFO* points, int flags, int timeSlot);

// Alternative routes: one per style 0-3 in four slots.
int MultGuide_GetGuideRouteEx(const ROADINFO* points, int count, int mode, RouteLinkNode* chain,
                              int style);
int MultGuide_GetRouteProEx(const ROADINFO* points, int count, int mode,
                            RouteLinkNode* const chains[4]);
int MultGuide_ChangeSelRoute(int index);
int MultGuide_ConfirmCurRoute(void);
int MultGuide_GetAvailableRoute(void);
int MultGuide_GetMultPathStatisticInfo(PATHSTATISTICINFO* stats, int count);
extern int32_t g_lSelRoute;

// Prompt logic along the guided route.
int RouteSou_AnalysisRoute(GuideRoute* route, int32_t lon, int32_t lat, int azimuth);
int RouteSou_ResetRoutePlan(GuideRoute* route);
int RouteSou_GetNaviSound(char* text, int size);
int RouteSou_GetNextRoadName(char* out, int size);
// Remaining statistics of the route from the vehicle's place (the guided route's info too).
int RouteSou_UpdateDis(GuideRoute* route);
// Totals and what remains up to the next way point ahead (or the destination); that way point's
// slot plus one, or 0.
int RouteSou_UpdateDisEx(GuideRoute* route, PATHSTATISTICINFO* stat);

// The simulated drive's step in metres.
constexpr int32_t kDemoStepMetres = 50;
