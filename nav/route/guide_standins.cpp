// Stand-ins for the guidance services the map and positioning modules call, until guidance is
// built: no guide route, never re-planned, fixes not kept.
#include "nav_modules.h"
#include "stand_in.h"

KQ_STAND_IN(GUIDE_IsYawed);
int GUIDE_IsYawed(void) { return 0; }

KQ_STAND_IN(GUIDE_GetGuideRoadID);
int GUIDE_GetGuideRoadID(GUIDEROADID*, int, const MAPOBJ*) { return 0; }

KQ_STAND_IN(GUIDE_SetGpsTime);
void GUIDE_SetGpsTime(GPSINFO) {}

KQ_STAND_IN(GUIDE_SetGpsInfo);
void GUIDE_SetGpsInfo(GPSDRINFO) {}
