// Guidance facade: state, start-up and release, off-route parameters, prompt hand-out, the saved
// guide route and forwarders to building and the alternative routes.
#include <cstdlib>
#include <cstring>

#include "guide_errors.h"
#include "guide_facade.h"
#include "guide_prompts.h"
#include "map_object.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"
#include "route_map.h"
#include "sys_param.h"

int32_t g_lYAW_NUM, g_lMAX_VERT_DIS, g_lMIN_VERT_DIS, g_lNO_VERT_POINT_TIME,
    g_lYAW_DIS_ADJUST_VALUE, g_lMAX_NODE_DIS;
GPSDRINFO g_RouteGPSDRInfo;
ROADNODE g_NaviInfo;
GuideStatus g_GuideStatus;
GuideArrow* g_pGuideArrow;
int32_t g_lGuideArrowNum;
uint8_t m_cHour, m_cMinute;

namespace {

constexpr YawParam kYawDefaults = {4, 300, 40, 15, 5, 200};
constexpr int kGuideParamKeepRoute =
    50;  // system parameter: 3 keeps the saved route after start-up
constexpr int kGuideParamScaleTable = 61;

void SetYaw(const YawParam& p) {
  g_lYAW_NUM = p.lYawNum;
  g_lMAX_VERT_DIS = p.lMaxVertDis;
  g_lMIN_VERT_DIS = p.lMinVertDis;
  g_lNO_VERT_POINT_TIME = p.lNoVertPointTime;
  g_lYAW_DIS_ADJUST_VALUE = p.lYawDisAdjust;
  g_lMAX_NODE_DIS = p.lMaxNodeDis;
}

void ResetStatus() {
  std::memset(&g_GuideStatus, 0, sizeof g_GuideStatus);
  g_GuideStatus.lZoomRoad = -1;
  g_GuideStatus.lPromptedRoad = -1;
}

bool Guiding() { return (g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) != 0; }

// A loaded route becomes the guided one in the slot its route byte names.
void PlaceLoadedRoute(GuideRoute* r, uint8_t byte) {
  g_kqNEGlobal.ulFlags |= KQFLAG_GUIDING;
  int slot = 0;
  g_cIsReverting = 0;
  if (byte <= 3) {
    slot = byte;
  } else if (byte == 4) {
    g_cIsReverting = 1;
  }
  g_pMultGuideData[slot] = r;
  g_pGuideData = r;
  g_lCurRoute = slot;
  g_lCalcDisRoad = 0;
  RouteSou_Init(0);
}

void FreeArrows() {
  RouteMap_FreeGuideArrow(g_pGuideArrow, g_lGuideArrowNum);
  g_pGuideArrow = nullptr;
  g_lGuideArrowNum = 0;
}

// Frees the routes, their pictures, arrows and lists and the prompt state: guidance is left
// without a route.
void FreeGuidance() {
  std::free(g_NaviInfo.szTargName);
  std::memset(&g_NaviInfo, 0, sizeof g_NaviInfo);
  RouteMap_FreeZoom();
  FreeArrows();
  GUIDE_FreePathList();
  ResetStatus();
  bool inSlot = false;
  for (GuideRoute*& r : g_pMultGuideData) {
    if (r != nullptr && r == g_pGuideData) inSlot = true;
    RoutePro_ReleaseGuideData(r);
    r = nullptr;
  }
  if (!inSlot) RoutePro_ReleaseGuideData(g_pGuideData);
  MultGuide_FreePathObject();
  RouteMap_FreePathObject(&g_PathObject);
  g_pGuideData = nullptr;
  g_lCurRoute = -1;
  g_lCalcDisRoad = 0;
  g_cIsReverting = 0;
}

int SaveTo(const char* path) {
  if (!Guiding() || g_pGuideData == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNotGuiding);
    return 0;
  }
  return RoutePro_SaveGuideData(g_pGuideData, path);
}

// Hands the pending prompt out once, filtered, when it fits the caller's buffer; a prompt that
// does not fit stays pending.
void HandOutPrompt(char* text, int size) {
  char* p = g_GuideStatus.VoicePromptText;
  if (p[0] == '\0' || text == nullptr || size <= 0) return;
  GUIDE_FilterNationalRoad(p);
  const size_t len = strnlen(p, sizeof g_GuideStatus.VoicePromptText);
  if (len + 2 >= static_cast<size_t>(size)) return;
  std::memcpy(text, p, len + 1);
  std::memset(p, 0, sizeof g_GuideStatus.VoicePromptText);
}

}  // namespace

int DEMO_VarInit(void) {
  g_kqNEGlobal.ulFlags &= ~KQFLAG_DEMO;
  return 0;
}

int GUIDE_VarInit(void) {
  GuidePrompt_InitTables();
  SetYaw(kYawDefaults);
  // A second start-up without a release frees what the first one's guidance held.
  FreeGuidance();
  m_cHour = m_cMinute = 0;
  std::memset(&g_RouteGPSDRInfo, 0, sizeof g_RouteGPSDRInfo);
  return 0;
}

int GUIDE_Init(const char* /*mapRoot: not used*/) {
  SetYaw(kYawDefaults);
  char path[KQ_MAX_PATH];
  GuideRoute* r = nullptr;
  uint8_t byte = 0;
  if (GuideFile_DefaultPath(path, sizeof path))
    r = RoutePro_LoadLocalGuideRoad(path, PUB_GetParam(kGuideParamKeepRoute) != 3 ? 1 : 0, &byte);
  if (r != nullptr) {
    PlaceLoadedRoute(r, byte);
  } else {
    g_kqNEGlobal.ulFlags &= ~KQFLAG_GUIDING;
  }
  return 1;
}

int GUIDE_Release(void) {
  if (g_lCurRoute == -1 && g_pGuideData != nullptr) {
    g_pMultGuideData[0] = g_pGuideData;
    g_lCurRoute = 0;
  }
  // The guided route is kept for the next start; with guidance already off there is nothing to
  // save, and the error word of the caller's last failure stays.
  char path[KQ_MAX_PATH];
  if (Guiding() && GuideFile_DefaultPath(path, sizeof path)) SaveTo(path);
  FreeGuidance();
  g_kqNEGlobal.ulFlags |= KQFLAG_APP_8000;
  g_kqNEGlobal.ulFlags &= ~(KQFLAG_GUIDEPOST | KQFLAG_GUIDING);
  return 0;
}

int GUIDE_ReleaseGuide(void) {
  g_kqNEGlobal.ulFlags &= ~KQFLAG_GUIDING;
  GUIDE_Release();
  return 1;
}

int GUIDE_InitGuideInfo(void) { return RouteSou_Init(0); }

int GUIDE_ParamChanged(int /*id*/) {
  if (!Guiding()) return 1;
  GUIDE_SetGpsInfo(g_RouteGPSDRInfo);
  // A shown zoom takes the names of the new language.
  if (g_ZoomObject.lLineNum > 0 && g_GuideStatus.lZoomRoad >= 0) {
    const int32_t road = g_GuideStatus.lZoomRoad;
    RouteMap_FreeZoom();
    RouteMap_Zoom(g_pGuideData, road);
  }
  return 1;
}

int GUIDE_SetYawParam(const YawParam* p) {
  if (p == nullptr || p->lYawNum < 3 || p->lYawNum > 20 || p->lMaxNodeDis < 1 ||
      p->lMaxVertDis < 11 || p->lMinVertDis < 11 || p->lMaxVertDis < p->lMinVertDis ||
      p->lNoVertPointTime < 1 || p->lYawDisAdjust < 1)
    return 0;
  SetYaw(*p);
  return 1;
}

// Without the record or the prompt buffer nothing is handed out: the prompt stays pending.
int GUIDE_GetNavigateInfo(ROADNODE* info, char* text, int size) {
  if (!Guiding() || info == nullptr || text == nullptr) return 0;
  *info = g_NaviInfo;
  HandOutPrompt(text, size);
  return 1;
}

int GUIDE_GetNavigateInfoEx(ROADNODE* info, char* text, int size) {
  if (!Guiding() || info == nullptr || text == nullptr) return 0;
  *info = g_NaviInfo;
  if (g_NaviInfo.szNextName != nullptr)
    RouteSou_GetNextRoadName(g_NaviInfo.szNextName, kGuidePromptSize / 4);
  HandOutPrompt(text, size);
  return 1;
}

int GUIDE_GetNaviSound(char* text, int size) {
  if (!Guiding() || text == nullptr) return 0;
  const int n = RouteSou_GetNaviSound(text, size);
  if (n > 0) GUIDE_FilterNationalRoad(text);
  return n;
}

void GUIDE_FilterNationalRoad(char* text) {
  if (text == nullptr) return;
  char* letter = std::strstr(text, "\xA3\xC7");  // full-width G
  if (letter == nullptr) return;
  char* word = std::strstr(text, "\xB9\xFA\xB5\xC0");                 // national road (simplified)
  if (word == nullptr) word = std::strstr(text, "\x87\xF8\xB5\xC0");  // (traditional)
  if (word == nullptr || word <= letter || word - letter > 9) return;
  letter[0] = ' ';
  letter[1] = ' ';
}

int GUIDE_GetGuideArrow(GuideArrow** arrows, int count, int before, int after) {
  if (!Guiding() || g_pGuideData == nullptr || arrows == nullptr || count <= 0) return 0;
  const int level = g_MainMap.nScaleLevel;
  if (PUB_GetParam(kGuideParamScaleTable) == 1 ? level <= 46 : level <= 9) return 0;
  FreeArrows();
  auto* a = static_cast<GuideArrow*>(std::calloc(static_cast<size_t>(count), sizeof(GuideArrow)));
  if (a == nullptr) return 0;
  const GuideRoute* r = g_pGuideData;
  int32_t road = (g_kqNEGlobal.ulFlags & KQFLAG_ZOOM) && g_GuideStatus.lZoomRoad >= 0
                     ? g_GuideStatus.lZoomRoad
                     : g_GuideStatus.lManeuverRoad;
  int built = 0;
  for (int k = 0; k < count && road >= 0 && road < r->lTotalRoad; ++k) {
    if (RouteMap_GetArrowEx(r, &a[built], road, before, after, &g_MainMap) != 0) ++built;
    // On to the next road whose maneuver takes an arrow.
    int32_t next = road + 1;
    while (next < r->lTotalRoad && (r->pGuideRoad[next].cSoundType < kArrowCodeFirst ||
                                    r->pGuideRoad[next].cSoundType > kArrowCodeLast))
      ++next;
    road = next < r->lTotalRoad ? next : -1;
  }
  g_pGuideArrow = a;
  g_lGuideArrowNum = built;
  *arrows = a;
  return built;
}

namespace {

// A building call without its points, or without the chain a route from the guide data is built
// from (a straight-line route needs none), builds nothing and leaves guidance as it is.
bool RefusedBuild(const void* points, const void* chain, bool chainNeeded) {
  if (points != nullptr && (chain != nullptr || !chainNeeded)) return false;
  kqnav::SetError(kqnav::kErrGuideBuildFailed);
  return true;
}

bool StraightLine() { return g_kqNEGlobal.cRouteStyle == 5; }

}  // namespace

int GUIDE_GetRoutePro(const ROADINFO* points, int count, const int32_t* chain) {
  if (RefusedBuild(points, chain, !StraightLine())) return 0;
  return RoutePro_GetGuideRoute(points, count, chain);
}

int GUIDE_GetRouteProEx(const ROADINFO* points, int count, int mode, RouteLinkNode* chain) {
  if (RefusedBuild(points, chain, !StraightLine())) return 0;
  return RoutePro_GetGuideRouteEx(points, count, mode, chain);
}

int GUIDE_GetMultGuideRouteEx(const ROADINFO* points, int count, int mode, RouteLinkNode* chain,
                              int style) {
  if (RefusedBuild(points, chain, !StraightLine())) return 0;
  return MultGuide_GetGuideRouteEx(points, count, mode, chain, style);
}

int GUIDE_GetMultRouteProEx(const ROADINFO* points, int count, int mode,
                            RouteLinkNode* const chains[4]) {
  // The four chain heads themselves may be null (no route of that style); their array may not.
  if (RefusedBuild(points, chains, true)) return 0;
  return MultGuide_GetRouteProEx(points, count, mode, chains);
}

int GUIDE_ChangeSelRoute(int index) { return MultGuide_ChangeSelRoute(index); }
int GUIDE_ConfirmCurRoute(void) { return MultGuide_ConfirmCurRoute(); }
int GUIDE_GetAvailableRoute(void) { return MultGuide_GetAvailableRoute(); }
int GUIDE_GetMultPathStatisticInfo(PATHSTATISTICINFO* stats, int count) {
  return MultGuide_GetMultPathStatisticInfo(stats, count);
}

int GUIDE_SaveGuideData(void) {
  char path[KQ_MAX_PATH];
  if (!GuideFile_DefaultPath(path, sizeof path)) return 0;
  return SaveTo(path);
}

int GUIDE_SaveGuideDataEx(const char* path) { return SaveTo(path); }

int GUIDE_LoadGuideData(const char* path) {
  // No file to read: the route being guided stays.
  if (path == nullptr) {
    kqnav::SetError(kqnav::kErrGuideOpenFailed);
    return 0;
  }
  GUIDE_ReleaseGuide();
  uint8_t byte = 0;
  GuideRoute* r = RoutePro_LoadLocalGuideRoad(path, 0, &byte);
  if (r == nullptr) return 0;
  PlaceLoadedRoute(r, byte);
  return 1;
}

int GUIDE_LoadNetGuideRoad(const NETGUIDEDATA* net) {
  GuideRoute* r = RoutePro_LoadNetGuideRoad(net);
  if (r == nullptr) return 0;
  g_pGuideData = r;
  g_pMultGuideData[0] = r;
  g_lCurRoute = 0;
  g_lCalcDisRoad = 0;
  g_kqNEGlobal.ulFlags |= KQFLAG_GUIDING;
  RouteSou_Init(0);
  return 1;
}

int GUIDE_CityChangedTMC(void) {
  if (Guiding() && g_pGuideData != nullptr) g_pGuideData->ulTrafficFlag = 0;
  return 1;
}

int GUIDE_GetGuidePost(GUIDEPOST** list) {
  if (list == nullptr) return 0;
  *list = nullptr;
  if (!Guiding()) return 0;
  *list = g_GuideStatus.stPost;
  return g_GuideStatus.lPostNum;
}

int GUIDE_GetGuideData(GuideRoad** roads) {
  if (roads == nullptr) return 0;
  *roads = nullptr;
  if (!Guiding() || g_pGuideData == nullptr) return 0;
  *roads = g_pGuideData->pGuideRoad;
  return g_pGuideData->lTotalRoad;
}

int GUIDE_GetRouteInfo(GuideRoad** roads, int32_t* count) {
  if (roads == nullptr || count == nullptr) return 0;
  *roads = nullptr;
  *count = 0;
  if (!Guiding() || g_pGuideData == nullptr) return 0;
  *roads = g_pGuideData->pGuideRoad;
  *count = g_pGuideData->lTotalRoad;
  return 1;
}

int GUIDE_GetPathRoadInfo(void) { return 0; }
int GUIDE_AddWayPoi(void) { return 0; }
