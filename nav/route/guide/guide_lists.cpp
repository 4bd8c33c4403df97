// Lists of the guided route handed to the application: maneuvers and guide roads as ROADNODE
// records (names decoded into the list's block), statistics, and the roads of a traffic
// rectangle.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "guide_facade.h"
#include "guide_sound_state.h"
#include "sys_param.h"

ROADNODE* g_pPathList;
int32_t g_lPathListNum;

namespace {

bool GuidingRoute() { return (g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) && g_pGuideData != nullptr; }

constexpr size_t kListNameSize = 256;

// A road's name as the lists hand it out (decoded, GBK or English), empty for a road without one.
std::string ListName(const GuideRoute* r, int32_t i) {
  const GuideRoad& g = r->pGuideRoad[i];
  const bool english = g_kqNEGlobal.cLanguage == 1 && g.szEName != nullptr && g.cENameLen > 0;
  if (g.pName == nullptr && !english) return {};
  char text[kListNameSize];
  kqguide::RoadName(r, i, text, sizeof text);
  return text;
}

void FillNode(const GuideRoute* r, int32_t i, ROADNODE* n) {
  const GuideRoad& g = r->pGuideRoad[i];
  std::memset(n, 0, sizeof *n);
  n->lMeshNo = static_cast<int32_t>(g.ulMeshKey);
  n->lRoadID = g.lGuideNo;
  n->nMeshRoadID = g.nRoadID;
  n->cRoadType = static_cast<int8_t>(g.cRoadType);
  n->cSoundType = static_cast<int8_t>(g.cSoundType);
  n->cFlag = static_cast<int8_t>(g.cFlag & ~kGuideRoadTextName);
  n->szLane = g.szLane;
  n->lPicNo = g.lPicNo;
  n->lArrNo = g.lArrNo;
  n->lNodeNo = i;
  n->lNextDis = g.lLength;
  if (g.pPoint != nullptr && g.lPointNum > 0) {
    n->lLon = g.pPoint[g.lPointNum - 1].x;
    n->lLat = g.pPoint[g.lPointNum - 1].y;
  }
}

// Nodes of the roads that `take` accepts, in route order. The names are decoded into the list's
// own block, after the nodes, once per road; they live as long as the list.
template <typename Take>
int BuildList(ROADNODE** list, Take take) {
  if (list == nullptr) return 0;
  *list = nullptr;
  GUIDE_FreePathList();
  if (!GuidingRoute()) return 0;
  const GuideRoute* r = g_pGuideData;
  int n = 0;
  for (int32_t i = 0; i < r->lTotalRoad; ++i) n += take(r->pGuideRoad[i]) ? 1 : 0;
  if (n == 0) return 0;
  // Every listed road and the road after it are named.
  std::vector<std::string> names(static_cast<size_t>(r->lTotalRoad));
  std::vector<bool> named(static_cast<size_t>(r->lTotalRoad), false);
  size_t textBytes = 0;
  for (int32_t i = 0; i < r->lTotalRoad; ++i) {
    if (!take(r->pGuideRoad[i])) continue;
    for (int32_t k = i; k <= i + 1 && k < r->lTotalRoad; ++k) {
      if (named[static_cast<size_t>(k)]) continue;
      named[static_cast<size_t>(k)] = true;
      names[static_cast<size_t>(k)] = ListName(r, k);
      textBytes += names[static_cast<size_t>(k)].size() + 1;
    }
  }
  const size_t nodeBytes = static_cast<size_t>(n) * sizeof(ROADNODE);
  auto* a = static_cast<ROADNODE*>(std::calloc(1, nodeBytes + textBytes));
  if (a == nullptr) return 0;
  char* text = reinterpret_cast<char*>(a) + nodeBytes;
  std::vector<char*> at(static_cast<size_t>(r->lTotalRoad), nullptr);
  for (int32_t k = 0; k < r->lTotalRoad; ++k) {
    const std::string& t = names[static_cast<size_t>(k)];
    if (!named[static_cast<size_t>(k)] || t.empty()) continue;
    std::memcpy(text, t.c_str(), t.size() + 1);
    at[static_cast<size_t>(k)] = text;
    text += t.size() + 1;
  }
  int k = 0;
  for (int32_t i = 0; i < r->lTotalRoad; ++i) {
    if (!take(r->pGuideRoad[i])) continue;
    FillNode(r, i, &a[k]);
    a[k].szCurName = at[static_cast<size_t>(i)];
    if (i + 1 < r->lTotalRoad) a[k].szNextName = at[static_cast<size_t>(i) + 1];
    ++k;
  }
  g_pPathList = a;
  g_lPathListNum = n;
  *list = a;
  return n;
}

}  // namespace

int GUIDE_GetPathList(ROADNODE** list) {
  // A maneuver is a road with a prompt code.
  return BuildList(list, [](const GuideRoad& g) { return g.cSoundType != 0; });
}

int GUIDE_GetGuideRoadList(ROADNODE** list) {
  return BuildList(list, [](const GuideRoad&) { return true; });
}

int GUIDE_FreePathList(void) {
  std::free(g_pPathList);
  g_pPathList = nullptr;
  g_lPathListNum = 0;
  return 0;
}

int GUIDE_GetPathStatisticInfo(PATHSTATISTICINFO* stat) {
  if (!GuidingRoute()) return 0;
  if (stat != nullptr) {
    RouteSou_UpdateDis(g_pGuideData);
    *stat = g_pGuideData->stStat;
  }
  return 1;
}

int GUIDE_GetPathStatisticInfoEx(PATHSTATISTICINFO* stat) {
  if (!GuidingRoute() || stat == nullptr) return 0;
  return RouteSou_UpdateDisEx(g_pGuideData, stat);
}

int GUIDE_GetDestinations(ROADINFO** points) {
  if (points == nullptr) return 0;
  *points = g_pGuideData != nullptr ? g_pGuideData->RoadInfo : nullptr;
  return g_pGuideData != nullptr ? g_pGuideData->lRoadInfoNum : 0;
}

int GUIDE_GetTMCGuideRoadID(uint32_t* codes, int max, const RECT* rect) {
  if (!GuidingRoute() || g_kqNEGlobal.cRouteStyle == 5 || codes == nullptr || rect == nullptr ||
      max <= 0)
    return 0;
  const GuideRoute* r = g_pGuideData;
  int n = 0;
  for (int32_t i = 0; i < r->lTotalRoad && n < max; ++i) {
    const GuideRoad& g = r->pGuideRoad[i];
    if (g.lMinX < rect->right && rect->left < g.lMaxX && rect->bottom < g.lMaxY &&
        g.lMinY < rect->top)
      codes[n++] = static_cast<uint32_t>(g.lGuideNo);
  }
  return n;
}

int GUIDE_GetZoomRemainDis(void) {
  if (!(g_kqNEGlobal.ulFlags & KQFLAG_ZOOM) || g_GuideStatus.lZoomRoad < 0 ||
      g_GuideStatus.lZoomRoad != g_NaviInfo.lNodeNo)
    return 0;
  return g_NaviInfo.lNextDis;
}
