// Route slots: the guided route in the slot of its style, and the alternative routes of styles 0
// to 3 with their choice and confirmation.
#include <cstring>

#include "guide_facade.h"
#include "pub_error.h"
#include "sys_param.h"

int32_t g_lSelRoute = -1;
int32_t g_lConfirmed;

int MultGuide_GetGuideRouteEx(const ROADINFO* points, int count, int mode, RouteLinkNode* chain,
                              int style) {
  // Building makes the new route the guided one only once it exists; the old one stays until then.
  if (RoutePro_GetGuideRouteEx(points, count, mode, chain) != 1) return 0;
  const int slot = style >= 0 && style <= 3 ? style : 0;
  g_cIsReverting = style == 4 ? 1 : 0;
  g_pMultGuideData[slot] = g_pGuideData;
  g_lCurRoute = slot;
  g_lSelRoute = slot;
  return 1;
}

int MultGuide_GetRouteProEx(const ROADINFO* points, int count, int /*mode*/,
                            RouteLinkNode* const chains[4]) {
  if (points == nullptr || chains == nullptr) return 0;
  GuideRoute* built[4] = {};
  int n = 0;
  for (int s = 0; s < 4; ++s) {
    if (chains[s] == nullptr) continue;
    built[s] = RoutePro_BuildRoute(points, count, chains[s]);
    if (built[s] != nullptr) ++n;
  }
  if (n == 0) return 0;
  // Alternatives replace the earlier ones of their slot; the guided route is never touched.
  for (int s = 0; s < 4; ++s) {
    if (built[s] == nullptr) continue;
    if (g_pMultGuideData[s] != nullptr && g_pMultGuideData[s] != g_pGuideData)
      RoutePro_ReleaseGuideData(g_pMultGuideData[s]);
    g_pMultGuideData[s] = built[s];
    if (g_lSelRoute < 0 || g_pMultGuideData[g_lSelRoute] == nullptr) g_lSelRoute = s;
  }
  g_lConfirmed = 0;
  return 1;
}

int MultGuide_ChangeSelRoute(int index) {
  if (index < 0 || index > 3 || g_pMultGuideData[index] == nullptr) return 0;
  g_lSelRoute = index;
  return 1;
}

int MultGuide_ConfirmCurRoute(void) {
  if (g_lSelRoute < 0 || g_lSelRoute > 3 || g_pMultGuideData[g_lSelRoute] == nullptr) return 0;
  GuideRoute* keep = g_pMultGuideData[g_lSelRoute];
  bool guidedFreed = g_pGuideData == keep || g_pGuideData == nullptr;
  for (int s = 0; s < 4; ++s) {
    if (s == g_lSelRoute) continue;
    if (g_pMultGuideData[s] == g_pGuideData) guidedFreed = true;
    RoutePro_ReleaseGuideData(g_pMultGuideData[s]);
    g_pMultGuideData[s] = nullptr;
  }
  // A guided route kept in no slot goes too.
  if (!guidedFreed) RoutePro_ReleaseGuideData(g_pGuideData);
  g_pGuideData = keep;
  g_lCurRoute = g_lSelRoute;
  g_cIsReverting = 0;
  g_lCalcDisRoad = 0;
  g_kqNEGlobal.cRouteStyle = static_cast<uint8_t>(g_lSelRoute);
  g_kqNEGlobal.ulFlags |= KQFLAG_GUIDING;
  g_lConfirmed = 1;
  RouteSou_Init(0);
  return 1;
}

int MultGuide_GetAvailableRoute(void) {
  int n = 0;
  for (GuideRoute* r : g_pMultGuideData) n += r != nullptr ? 1 : 0;
  return n;
}

int MultGuide_GetMultPathStatisticInfo(PATHSTATISTICINFO* stats, int count) {
  if (stats == nullptr || count <= 0) return 0;
  const int n = count < 4 ? count : 4;
  for (int s = 0; s < n; ++s) {
    if (g_pMultGuideData[s] != nullptr)
      stats[s] = g_pMultGuideData[s]->stStat;
    else
      std::memset(&stats[s], 0, sizeof stats[s]);
  }
  return n;
}
