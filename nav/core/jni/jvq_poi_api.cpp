/*
 * Exposes place search, administrative areas and class lists by passing each call straight to the
 * POI_ function with the same arguments and returning its int. Nothing is checked or kept here, so
 * the meaning of a 0, and whether an out argument was written, is settled by the POI_ function
 * alone.
 */
#include "jvq_poi_api.h"

int JVQ_GetNearPOI(int32_t lon, int32_t lat, POI* out) { return POI_GetNearPOI(lon, lat, out); }

int JVQ_GetAdminInfo(int32_t code, ADMININFOEX* info) { return POI_GetAdminInfo(code, info); }

int JVQ_SetCurAdmin(int32_t code) { return POI_SetCurAdmin(code); }

int JVQ_GetCurAdminInfo(ADMININFOEX* info) { return POI_GetCurAdminInfo(info); }

int JVQ_GetSubAdmin(int32_t code, ADMININFO** list) { return POI_GetSubAdmin(code, list); }

int JVQ_GetClassInfo(int32_t code, CLASSINFO** list) { return POI_GetClassInfo(code, list); }

int JVQ_GetAdminCoord(int32_t code, int32_t* lon, int32_t* lat) {
  return POI_GetAdminCoord(code, lon, lat);
}

// The condition is copied into the call, while hits are meant for the callback, so the int
// returned is not the list of results.
int JVQ_SearchPOI(SEARCHCONDITION cond, PoiSearchCallbackFn cb) { return POI_SearchPOI(cond, cb); }

int JVQ_GetTarvishWord(TARVISHCONDITION cond, int32_t* count, LWORD** list) {
  return POI_GetTarvishWord(cond, count, list);
}

int JVQ_SetSearchFlag(int flag) { return POI_SetSearchFlag(flag); }

int JVQ_GetSearchFlag(void) { return POI_GetSearchFlag(); }

int JVQ_FreeAllPOI(int what) { return POI_FreeAllPOI(what); }

int JVQ_GetMatchInfo(int16_t kind, const char* key, const char* text, int32_t* mask) {
  return POI_GetMatchInfo(kind, key, text, mask);
}

int JVQ_GetAreaPoiCount(int32_t code, int kind) { return POI_GetAreaPoiCount(code, kind); }

int JVQ_GetLibMemSize(void) { return POI_GetLibMemSize(); }

// Both count and maxBytes are plain ints: one belongs to indices, the other to text, and swapping
// them would still compile.
int JVQ_GetTextByIndex(const unsigned char* indices, int count, char* text, int maxBytes) {
  return POI_GetTextByIndex(indices, count, text, maxBytes);
}

int JVQ_GetAreaDataFlag(int32_t code) { return POI_GetAreaDataFlag(code); }

int JVQ_GetUserDataVersion(VERSIONDATA* version) { return POI_GetUserDataVersion(version); }

int JVQ_ResetUserPoiPath(const char* userRoot) { return POI_ResetUserPoiPath(userRoot); }
