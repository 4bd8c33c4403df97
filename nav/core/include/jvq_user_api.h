// Function API facade, favourites, tracks and avoided roads: each function forwards to the
// user-data operation of the same name (mis.h) and returns its result.
#pragma once
#include <cstdint>

#include "kq/export.h"
#include "mis.h"

extern "C" {
KQ_EXPORT int JVQ_SetFavoritePath(const char* path);
KQ_EXPORT int JVQ_GetFavoriteStatus(FAVORITESTATUS* status);
KQ_EXPORT int JVQ_GetFavorite(POI** out, int cls);
KQ_EXPORT int JVQ_GetFavoriteEx(POI** out, const int* classes, int length);
KQ_EXPORT int JVQ_GetFavoriteObject(POINTOBJECT** out);
KQ_EXPORT int JVQ_AddFavorite(POI poi);
KQ_EXPORT int JVQ_SaveFavorite(int cls);
// Class first, then index; the module takes them the other way round.
KQ_EXPORT int JVQ_DelFavorite(int cls, int index);
KQ_EXPORT int JVQ_DelFavoriteEx(POI poi, int cls);
KQ_EXPORT int JVQ_DelFavoriteFromList(const int* classes, int length, int index);
KQ_EXPORT int JVQ_DelFavoriteFromListEx(const int* classes, int length, POI poi);
KQ_EXPORT int JVQ_SetMaxFavoriteNum(int cls, int16_t capacity);

KQ_EXPORT int JVQ_GetTrackObject(TRACKOBJECT** out);
// Loads a track for showing; `mode` is not passed on.
KQ_EXPORT int JVQ_LoadTrack(const char* name, int mode);
KQ_EXPORT int JVQ_UnloadTrack(const char* name);
KQ_EXPORT int JVQ_StartTrackReplay(const char* name);
KQ_EXPORT int JVQ_TrackReplaying(void);
KQ_EXPORT int JVQ_EndTrackReplay(void);
KQ_EXPORT int JVQ_SetGpsTime(TIMEINFO time);
// Direction flag: 1 from the first point of the track, any other value from the last.
KQ_EXPORT int JVQ_StartTrackNavi(int dir);
KQ_EXPORT int JVQ_StopTrackNavi(void);
KQ_EXPORT int JVQ_IsDeviation(TRACKNAVIINFO* info);
KQ_EXPORT int JVQ_GetMaxTrackNum(void);
KQ_EXPORT int JVQ_SetMaxTrackNum(int number);
KQ_EXPORT int JVQ_TrackReName(const char* oldName, const char* newName);
KQ_EXPORT int JVQ_SetColorIndex(const char* name, int16_t color);
KQ_EXPORT int JVQ_SetDefaultColor(int16_t current, int16_t history);
KQ_EXPORT int JVQ_GetTrackInfo(const char* name, TRACKHEAD* head);
KQ_EXPORT int JVQ_SetTrackShow(const char* name, int flag);

KQ_EXPORT int JVQ_AddAvoidInfo(AVOIDINFO info);
KQ_EXPORT int JVQ_DelAvoidInfo(AVOIDINFO info);
KQ_EXPORT int JVQ_ChgAvoidInfo(AVOIDINFO info);
// The stored list (route flag 0); the array stays the module's.
KQ_EXPORT int JVQ_GetAllAvoidInfo(AVOIDINFO** out);
KQ_EXPORT int JVQ_DelAllAvoidInfo(void);
}
