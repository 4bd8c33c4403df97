// Function API facade, POI database: each function forwards to the POI service of the same name
// (poi_facade.h) and returns its result.
#pragma once
#include <cstdint>

#include "kq/export.h"
#include "poi_facade.h"

extern "C" {
KQ_EXPORT int JVQ_GetNearPOI(int32_t lon, int32_t lat, POI* out);
// Fills the province, city and town names of an area code and returns 1; an unknown code returns 0
// and leaves the record zeroed, so earlier contents do not survive a miss.
KQ_EXPORT int JVQ_GetAdminInfo(int32_t code, ADMININFOEX* info);
KQ_EXPORT int JVQ_SetCurAdmin(int32_t code);
KQ_EXPORT int JVQ_GetCurAdminInfo(ADMININFOEX* info);
KQ_EXPORT int JVQ_GetSubAdmin(int32_t code, ADMININFO** list);
KQ_EXPORT int JVQ_GetClassInfo(int32_t code, CLASSINFO** list);
KQ_EXPORT int JVQ_GetAdminCoord(int32_t code, int32_t* lon, int32_t* lat);
KQ_EXPORT int JVQ_SearchPOI(SEARCHCONDITION cond, PoiSearchCallbackFn cb);
KQ_EXPORT int JVQ_GetTarvishWord(TARVISHCONDITION cond, int32_t* count, LWORD** list);
KQ_EXPORT int JVQ_SetSearchFlag(int flag);
KQ_EXPORT int JVQ_GetSearchFlag(void);
// Only 1 frees the area buffers of both libraries; other values return 0.
KQ_EXPORT int JVQ_FreeAllPOI(int what);
KQ_EXPORT int JVQ_GetMatchInfo(int16_t kind, const char* key, const char* text, int32_t* mask);
KQ_EXPORT int JVQ_GetAreaPoiCount(int32_t code, int kind);
KQ_EXPORT int JVQ_GetLibMemSize(void);
// Each index takes two little-endian bytes, so indices must hold 2 * count bytes. The text comes
// back unterminated: with maxBytes 80 at most 79 bytes are written, leaving room for the caller's
// 0 at text[result].
KQ_EXPORT int JVQ_GetTextByIndex(const unsigned char* indices, int count, char* text, int maxBytes);
KQ_EXPORT int JVQ_GetAreaDataFlag(int32_t code);
KQ_EXPORT int JVQ_GetUserDataVersion(VERSIONDATA* version);
KQ_EXPORT int JVQ_ResetUserPoiPath(const char* userRoot);
}
