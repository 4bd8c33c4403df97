// Fixes handed to guidance and the off-route flag. Kept apart from the facade: tests of other
// modules put doubles of these three in its place.
#include "guide_facade.h"
#include "nav_modules.h"
#include "sys_param.h"

int GUIDE_IsYawed(void) {
  const int y = g_GuideStatus.cYawed;
  g_GuideStatus.cYawed = 0;
  return y;
}

void GUIDE_SetGpsTime(GPSINFO fix) {
  g_RouteGPSDRInfo.Gps.cHour = fix.cHour;
  g_RouteGPSDRInfo.Gps.cMinute = fix.cMinute;
}

void GUIDE_SetGpsInfo(GPSDRINFO fix) {
  g_RouteGPSDRInfo = fix;
  if ((g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) && g_pGuideData != nullptr)
    RouteSou_AnalysisRoute(g_pGuideData, fix.Gps.lLon, fix.Gps.lLat,
                           static_cast<int>(fix.Gps.dAzimuth));
}

// Re-planning is reached only from here and from the drive, so the facade does not pull the
// route search into programs that only start guidance.
int GUIDE_ResetRoutePlan(void) { return RouteSou_ResetRoutePlan(g_pGuideData); }
