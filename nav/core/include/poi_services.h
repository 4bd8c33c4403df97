// Services of the POI libraries that the engine's function API forwards to, and the area and
// class records of their lists. The POI facade (nav/poi) defines them.
#pragma once
#include <cstdint>

#include "kq/export.h"
#include "nav_modules.h"
#include "poi_search.h"
#include "version_check.h"

// Sub-area of an area code (list element of POI_GetSubAdmin).
struct ADMININFO {
  int32_t lAdminCode;
  char szAdminName[64];  // GBK
  char szAdminSpell[32];
};

// POI class below a class code (list element of POI_GetClassInfo).
struct CLASSINFO {
  int16_t nType;
  int16_t nUpperLimit;
  char szName[128];  // GBK
};

extern "C" {
// Clears the stop flags, then the system library's nearest place to the point; 1 found.
KQ_EXPORT int POI_GetNearPOI(int32_t lon, int32_t lat, POI* out);
KQ_EXPORT int POI_SetCurAdmin(int32_t code);
KQ_EXPORT int POI_GetCurAdminInfo(ADMININFOEX* info);
// Lists owned by the library: sub-areas of an area, classes below a class code; the count.
KQ_EXPORT int POI_GetSubAdmin(int32_t code, ADMININFO** list);
KQ_EXPORT int POI_GetClassInfo(int32_t code, CLASSINFO** list);
KQ_EXPORT int POI_GetAdminCoord(int32_t code, int32_t* lon, int32_t* lat);
// Delivers the hits of both libraries in batches through `cb`; the number found.
KQ_EXPORT int POI_SearchPOI(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
// Predictive words: count and list (the library's) out; > 0 when words were found.
KQ_EXPORT int POI_GetTarvishWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
KQ_EXPORT int POI_SetSearchFlag(int flag);
KQ_EXPORT int POI_GetSearchFlag(void);
KQ_EXPORT int POI_GetMatchInfo(int16_t kind, const char* key, const char* text, int32_t* mask);
KQ_EXPORT int POI_GetAreaPoiCount(int32_t code, int kind);
KQ_EXPORT int POI_GetAreaDataFlag(int32_t code);
KQ_EXPORT int POI_GetLibMemSize(void);
KQ_EXPORT int POI_GetUserDataVersion(VERSIONDATA* version);
KQ_EXPORT int POI_ResetUserPoiPath(const char* userRoot);
}
