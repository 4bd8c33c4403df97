// The POI facade: the engine's way into both POI libraries. Start-up, release, name decoding, the
// area freeing of route planning and the area names of the map are in nav_modules.h.
#pragma once
#include <cstdint>

#include "kq/export.h"
#include "nav_modules.h"
#include "poi_search.h"
#include "version_check.h"

extern "C" {
// Both libraries in the order of the user library's mode, with script conversion of the keyword,
// the class rewrite and the equal-string retries; the total count.
KQ_EXPORT int POI_SearchPOI(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int POI_SearchUserPOI(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
// Predictive words of both libraries, merged into the system library's list (at most 512
// entries), and of the user library alone; none in small-memory mode.
KQ_EXPORT int POI_GetTarvishWord(TARVISHCONDITION t, int32_t* count, LWORD** list);
KQ_EXPORT int POI_GetTarvishUserWord(TARVISHCONDITION t, int32_t* count, LWORD** list);
// Flag commands: to the user library, then the system library; to the user library only.
KQ_EXPORT int POI_SetSearchFlag(int flag);
KQ_EXPORT int POI_SetUserSearchFlag(int flag);
KQ_EXPORT int POI_GetSearchFlag(void);
KQ_EXPORT int POI_GetMatchInfo(int16_t kind, const char* key, const char* name, int32_t* mask);
// Places of an area (kind 800..899: the city's roads).
KQ_EXPORT int POI_GetAreaPoiCount(int32_t code, int32_t kind);
KQ_EXPORT int POI_GetAreaDataFlag(int32_t code);
KQ_EXPORT int POI_GetLibMemSize(void);
KQ_EXPORT int POI_GetUserDataVersion(VERSIONDATA* out);
KQ_EXPORT int POI_ResetUserPoiPath(const char* userRoot);
KQ_EXPORT int POI_GetNearPOI(int32_t lon, int32_t lat, POI* out);
KQ_EXPORT int POI_GetCurAdminInfo(ADMININFOEX* info);
KQ_EXPORT int POI_SetCurAdmin(int32_t code);
KQ_EXPORT int POI_GetSubAdmin(int32_t code, ADMININFO** out);
KQ_EXPORT int POI_GetClassInfo(int32_t code, CLASSINFO** out);
KQ_EXPORT int POI_GetAdminCoord(int32_t code, int32_t* lon, int32_t* lat);
}
