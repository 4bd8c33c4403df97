// Weak stand-ins for services of other engine modules (see map_services.h): each answers
// "nothing done" until the module that defines the service is linked.
#include <cstring>

#include "map_services.h"

#define KQ_WEAK __attribute__((weak))

KQ_WEAK int POI_GetTextByIndex(const unsigned char*, int, char* text, int) {
  if (text != nullptr) text[0] = '\0';
  return 0;
}
KQ_WEAK int Maptext_AllPoint(int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t) {
  return 0;
}
KQ_WEAK int MapEntext_AllPoint(int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t) {
  return 0;
}
KQ_WEAK int Maptext_Point(const MAPOBJ&, MAPPOINT, const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*) {
  return 0;
}
KQ_WEAK int Maptext_PointWJ(const MAPOBJ&, MAPPOINT, const char*, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t*) {
  return 0;
}
KQ_WEAK int Maptext_GetPoint(POINTLAYER*) { return 0; }
KQ_WEAK int Maplay0_WorldLine(LINELAYER*, const MAPOBJ&) { return 0; }
KQ_WEAK int Mapbind_GetNearLine(char*, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
KQ_WEAK int32_t Maplay0_GetNearCode(int32_t, int32_t) { return 0; }
KQ_WEAK int POI_GetAdminInfo(int32_t, ADMININFOEX* info) {
  if (info != nullptr) std::memset(info, 0, sizeof *info);
  return 0;
}

// Candidate count of the junction zoom pass (defined with the candidate list).
KQ_WEAK int32_t g_lZoomObjCnt = 0;
