// The user-data facade: every operation of the favourites, tracks and avoided roads that the
// engine's function API reaches. Start-up, release, the avoided-road listing, the recorder's
// inputs and the settings calls are declared with the other modules' entry points
// (nav_modules.h).
#pragma once
#include <cstdint>

#include "avoid.h"
#include "kq/export.h"
#include "nav_modules.h"
#include "often.h"
#include "track.h"

extern "C" {
// Gives the user-data operations plain C names for callers outside the module. With C linkage a
// symbol carries no parameter types and a name cannot be overloaded, so variants that take other
// arguments have names of their own, and the linker does not notice when a caller was built
// against a different signature. Some records cross by value, which ties both sides to the same
// struct layouts.
KQ_EXPORT int MIS_SetFavoritePath(const char* userRoot);
KQ_EXPORT int MIS_VarInit(void);

KQ_EXPORT int MIS_GetFavoriteStatus(FAVORITESTATUS* status);
KQ_EXPORT int MIS_GetFavorite(POI** out, int cls);
KQ_EXPORT int MIS_GetFavoriteEx(POI** out, const int* classes, int length);
KQ_EXPORT int MIS_AddFavorite(POI poi);
KQ_EXPORT int MIS_SaveFavorite(int cls);
KQ_EXPORT int MIS_SetMaxFavoriteNum(int cls, int capacity);
// Indexes count from 0, as kErrMisBadIndex shows: with 5 places, 0 to 4 are in range.
KQ_EXPORT int MIS_DelFavorite(int index, int cls);
KQ_EXPORT int MIS_DelFavoriteEx(POI poi, int cls);
KQ_EXPORT int MIS_DelFavoriteFromList(const int* classes, int length, int index);
KQ_EXPORT int MIS_DelFavoriteFromListEx(const int* classes, int length, POI poi);
KQ_EXPORT int MIS_GetFavoriteObject(POINTOBJECT** out);
KQ_EXPORT int MIS_FreeFavoriteObject(void);
KQ_EXPORT int MIS_OftenBackUp(void);

KQ_EXPORT int MIS_TrackReName(const char* oldName, const char* newName);
KQ_EXPORT int MIS_GetTrackInfo(const char* name, TRACKHEAD* head);
KQ_EXPORT int MIS_GetTrackObject(TRACKOBJECT** list);
KQ_EXPORT int MIS_LoadTrack(const char* name);
KQ_EXPORT int MIS_UnloadTrack(const char* name);
KQ_EXPORT int MIS_StartTrackReplay(const char* name);
KQ_EXPORT int MIS_TrackReplaying(void);
KQ_EXPORT int MIS_GetTrackGPS(GPSDRINFO* fix);
KQ_EXPORT int MIS_EndTrackReplay(void);
KQ_EXPORT int MIS_GetMaxTrackNum(void);
KQ_EXPORT int MIS_SetMaxTrackNum(int number);
KQ_EXPORT int MIS_SetColorIndex(const char* name, int16_t color);
KQ_EXPORT int MIS_SetDefaultColor(int16_t current, int16_t history);
KQ_EXPORT int MIS_SetTrackShow(const char* name, int flag);
KQ_EXPORT int MIS_StartTrackNavi(int dir);
KQ_EXPORT int MIS_StopTrackNavi(void);
KQ_EXPORT int MIS_IsDeviation(TRACKNAVIINFO* info);

// The record arrives as a copy, so nothing filled in during the call reaches the caller's own
// variable.
KQ_EXPORT int MIS_AddAvoidInfo(AVOIDINFO info);
KQ_EXPORT int MIS_ChgAvoidInfo(AVOIDINFO info);
KQ_EXPORT int MIS_DelAvoidInfo(AVOIDINFO info);
KQ_EXPORT int MIS_DelAllAvoidInfo(void);
}
