// Stand-ins for the POI facade functions not built yet. Those whose whole work is one library call
// make it; the others answer 0 and write nothing.
#include "poi_params.h"
#include "poi_services.h"
#include "stand_in.h"

KQ_STAND_IN(POI_GetNearPOI);
// The output record keeps whatever the caller had in it, so it should be read only after a
// non-zero answer.
int POI_GetNearPOI(int32_t, int32_t, POI*) { return 0; }

KQ_STAND_IN(POI_SetCurAdmin);
int POI_SetCurAdmin(int32_t) { return 0; }

KQ_STAND_IN(POI_GetCurAdminInfo);
int POI_GetCurAdminInfo(ADMININFOEX*) { return 0; }

KQ_STAND_IN(POI_GetSubAdmin);
int POI_GetSubAdmin(int32_t, ADMININFO**) { return 0; }

KQ_STAND_IN(POI_GetClassInfo);
int POI_GetClassInfo(int32_t, CLASSINFO**) { return 0; }

KQ_STAND_IN(POI_GetAdminCoord);
int POI_GetAdminCoord(int32_t, int32_t*, int32_t*) { return 0; }

KQ_STAND_IN(POI_SearchPOI);
// The callback is not invoked, so a caller must go by the 0 returned and not wait for a hit.
int POI_SearchPOI(SEARCHCONDITION, PoiSearchCallbackFn) { return 0; }

KQ_STAND_IN(POI_GetTarvishWord);
int POI_GetTarvishWord(TARVISHCONDITION, int32_t*, LWORD**) { return 0; }

// The flag is kept in two libraries, and both must get the same value or they would disagree. The
// answer is 1 for whatever flag is passed.
KQ_STAND_IN(POI_SetSearchFlag);
int POI_SetSearchFlag(int flag) {
  PUSER_SetSearchFlag(flag);
  KQPF_SetSearchFlag(flag);
  return 1;
}

// Reads the KQPF copy alone. It speaks for the PUSER one as well as long as the flag is changed
// through POI_SetSearchFlag, which writes both.
KQ_STAND_IN(POI_GetSearchFlag);
int POI_GetSearchFlag(void) { return KQPF_GetSearchFlag(); }

KQ_STAND_IN(POI_GetMatchInfo);
int POI_GetMatchInfo(int16_t kind, const char* key, const char* text, int32_t* mask) {
  return KQPF_GetMatchInfo(kind, key, text, mask);
}

KQ_STAND_IN(POI_GetAreaPoiCount);
int POI_GetAreaPoiCount(int32_t, int) { return 0; }

KQ_STAND_IN(POI_GetAreaDataFlag);
int POI_GetAreaDataFlag(int32_t code) { return KQPF_GetAreaDataFlag(code); }

KQ_STAND_IN(POI_GetLibMemSize);
int POI_GetLibMemSize(void) { return 0; }

KQ_STAND_IN(POI_GetUserDataVersion);
int POI_GetUserDataVersion(VERSIONDATA*) { return 0; }

KQ_STAND_IN(POI_ResetUserPoiPath);
int POI_ResetUserPoiPath(const char*) { return 0; }
