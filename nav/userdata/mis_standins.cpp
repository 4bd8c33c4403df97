// Stand-ins for the user-data services the map and positioning modules call, until they are
// built: no avoided roads, no track recorder.
#include "nav_modules.h"
#include "stand_in.h"

KQ_STAND_IN(MIS_GetAllAvoidInfo);
int MIS_GetAllAvoidInfo(AVOIDINFO** list, int) {
  if (list != nullptr) *list = nullptr;
  return 0;
}

KQ_STAND_IN(MIS_RecodeGpsData);
int MIS_RecodeGpsData(GPSDRINFO, int, int) { return 0; }

KQ_STAND_IN(MIS_SetGpsTime);
int MIS_SetGpsTime(TIMEINFO) { return 0; }
