// Prompt logic along the guided route: where the vehicle is, the guidance info and the prompt
// texts of the maneuvers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "car_info.h"
#include "geometry.h"
#include "guide_facade.h"
#include "guide_prompts.h"
#include "guide_sound_state.h"
#include "nav_modules.h"
#include "sys_param.h"

namespace kqguide {

VehicleOnRoute m_stVehicle;

int32_t SegLen(const MAPPOINT& a, const MAPPOINT& b) {
  return PUB_CalcDistance(a.x, a.y, b.x, b.y);
}

int32_t RoadLen(const GuideRoad& r) {
  int64_t s = 0;
  for (int32_t i = 0; r.pPoint != nullptr && i + 1 < r.lPointNum; ++i)
    s += SegLen(r.pPoint[i], r.pPoint[i + 1]);
  return s > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s);
}

// Metres from the foot on segment `seg` to the road's last point.
int32_t DistToRoadEnd(const GuideRoad& r, int32_t seg, const MAPPOINT& foot) {
  if (r.pPoint == nullptr || seg + 1 >= r.lPointNum) return 0;
  int64_t s = SegLen(foot, r.pPoint[seg + 1]);
  for (int32_t i = seg + 1; i + 1 < r.lPointNum; ++i) s += SegLen(r.pPoint[i], r.pPoint[i + 1]);
  return s > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s);
}

static const char* const* SoundTable() {
  return g_kqNEGlobal.cLanguage == 1 ? g_strESound : g_strSound;
}
static const char* const* CommonTable() {
  if (g_kqNEGlobal.cLanguage == 1) return g_strECommon;
  return g_kqNEGlobal.cLanguage == 2 ? g_strTCommon : g_strCommon;
}

// Name of road i (or the common "unnamed road").
static void RoadName(const GuideRoute* route, int32_t i, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  if (route == nullptr || i < 0 || i >= route->lTotalRoad) return;
  const GuideRoad& r = route->pGuideRoad[i];
  if (r.pName != nullptr && r.cNameLen > 0) {
    const size_t n = r.cNameLen < size - 1 ? r.cNameLen : size - 1;
    std::memcpy(out, r.pName, n);
    out[n] = '\0';
  } else {
    std::snprintf(out, size, "%s", CommonTable()[0]);
  }
}

// Prompt of the maneuver at the end of road i: the phrase of its prompt code and the name of the
// road it leads into between "[n1]" and "[n2]"; at most size - 1 bytes. Returns the length.
int ComposePrompt(const GuideRoute* route, int32_t i, char* out, int size) {
  if (route == nullptr || out == nullptr || size <= 0 || i < 0 || i >= route->lTotalRoad) return 0;
  const GuideRoad& r = route->pGuideRoad[i];
  const char* phrase = r.cSoundType < GUIDE_SOUND_COUNT ? SoundTable()[r.cSoundType] : "";
  char name[256];
  RoadName(route, i + 1 < route->lTotalRoad ? i + 1 : i, name, sizeof name);
  const int n = std::snprintf(out, static_cast<size_t>(size), "%s[n1]%s[n2]",
                              phrase != nullptr ? phrase : "", name);
  if (n < 0) return 0;
  return n < size ? n : size - 1;
}

static int32_t LaterRoadsLen(const GuideRoute* route, int32_t i) {
  int64_t s = 0;
  for (int32_t k = i + 1; k < route->lTotalRoad; ++k) s += RoadLen(route->pGuideRoad[k]);
  return s > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s);
}

void UpdateNaviInfo(const GuideRoute* route) {
  const int32_t i = m_stVehicle.lRoad;
  if (route == nullptr || i < 0 || i >= route->lTotalRoad) return;
  const GuideRoad& r = route->pGuideRoad[i];
  const int32_t next = DistToRoadEnd(r, m_stVehicle.lSeg, m_stVehicle.stFoot);
  g_NaviInfo.lNextDis = next;
  g_NaviInfo.lRemainDis =
      static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{next} + LaterRoadsLen(route, i)));
  g_NaviInfo.lNodeNo = i;
  g_NaviInfo.lMeshNo = static_cast<int32_t>(r.ulMeshKey);
  g_NaviInfo.lRoadID = r.lGuideNo;
  g_NaviInfo.nMeshRoadID = r.nRoadID;
  g_NaviInfo.cRoadType = static_cast<int8_t>(r.cRoadType);
  g_NaviInfo.cSoundType = static_cast<int8_t>(r.cSoundType);
  g_NaviInfo.lPicNo = r.lPicNo;
  g_NaviInfo.lArrNo = r.lArrNo;
  if (r.pPoint != nullptr && r.lPointNum > 0) {
    g_NaviInfo.lLon = r.pPoint[r.lPointNum - 1].x;
    g_NaviInfo.lLat = r.pPoint[r.lPointNum - 1].y;
  }
  g_GuideStatus.lCurRoad = i;
  g_GuideStatus.lManeuverRoad = i;
}

}  // namespace kqguide

using namespace kqguide;

int RouteSou_Init(int mode) {
  std::memset(&g_GuideStatus, 0, sizeof g_GuideStatus);
  g_GuideStatus.lZoomRoad = -1;
  g_GuideStatus.lPromptedRoad = -1;
  g_GuideStatus.cYawed = (mode & 1) ? 1 : 0;
  m_cHour = g_RouteGPSDRInfo.Gps.cHour;
  m_cMinute = g_RouteGPSDRInfo.Gps.cMinute;
  m_stVehicle = VehicleOnRoute{};
  std::memset(&g_NaviInfo, 0, sizeof g_NaviInfo);
  const GuideRoute* route = g_pGuideData;
  if (route != nullptr && route->lTotalRoad > 0 && route->pGuideRoad[0].pPoint != nullptr &&
      route->pGuideRoad[0].lPointNum > 0) {
    m_stVehicle.lRoad = 0;
    m_stVehicle.stFoot = route->pGuideRoad[0].pPoint[0];
    UpdateNaviInfo(route);
  }
  return 1;
}

int RouteSou_GetNaviSound(char* text, int size) {
  if (text == nullptr || size <= 0 || g_pGuideData == nullptr || m_stVehicle.lRoad < 0) return 0;
  return ComposePrompt(g_pGuideData, m_stVehicle.lRoad, text, size);
}

int RouteSou_GetNextRoadName(char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  const int32_t i = m_stVehicle.lRoad < 0 ? 0 : m_stVehicle.lRoad;
  RoadName(g_pGuideData, i + 1, out, static_cast<size_t>(size));
  return 1;
}

int RouteSou_UpdateDis(void) {
  UpdateNaviInfo(g_pGuideData);
  return 1;
}

int RouteSou_UpdateDisEx(void) { return RouteSou_UpdateDis(); }
