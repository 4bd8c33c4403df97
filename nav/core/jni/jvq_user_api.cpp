/*
 * Passes favourites, recorded tracks, track replay and navigation, and avoid records on to the
 * MIS_ functions. Favourites are addressed by class, alone or as an array of classes with its
 * length, and tracks by name. Nothing is kept or checked here. Most calls keep the order of their
 * arguments, but one swaps two of them and others drop or fix one.
 */
#include "jvq_user_api.h"

int JVQ_SetFavoritePath(const char* path) { return MIS_SetFavoritePath(path); }

int JVQ_GetFavoriteStatus(FAVORITESTATUS* status) { return MIS_GetFavoriteStatus(status); }

int JVQ_GetFavorite(POI** out, int cls) { return MIS_GetFavorite(out, cls); }

int JVQ_GetFavoriteEx(POI** out, const int* classes, int length) {
  return MIS_GetFavoriteEx(out, classes, length);
}

int JVQ_GetFavoriteObject(POINTOBJECT** out) { return MIS_GetFavoriteObject(out); }

int JVQ_AddFavorite(POI poi) { return MIS_AddFavorite(poi); }

int JVQ_SaveFavorite(int cls) { return MIS_SaveFavorite(cls); }

// The arguments change places on the way: JVQ_DelFavorite(2, 5) becomes MIS_DelFavorite(5, 2).
// Both are ints, so the compiler would not notice if the order were straightened, and a different
// entry would be deleted.
int JVQ_DelFavorite(int cls, int index) { return MIS_DelFavorite(index, cls); }

int JVQ_DelFavoriteEx(POI poi, int cls) { return MIS_DelFavoriteEx(poi, cls); }

// Here index goes last on both sides, unlike in JVQ_DelFavorite.
int JVQ_DelFavoriteFromList(const int* classes, int length, int index) {
  return MIS_DelFavoriteFromList(classes, length, index);
}

int JVQ_DelFavoriteFromListEx(const int* classes, int length, POI poi) {
  return MIS_DelFavoriteFromListEx(classes, length, poi);
}

int JVQ_SetMaxFavoriteNum(int cls, int16_t capacity) {
  return MIS_SetMaxFavoriteNum(cls, capacity);
}

int JVQ_GetTrackObject(TRACKOBJECT** out) { return MIS_GetTrackObject(out); }

// The second argument is accepted but has no effect; the track is chosen by name alone.
int JVQ_LoadTrack(const char* name, int) { return MIS_LoadTrack(name); }

int JVQ_UnloadTrack(const char* name) { return MIS_UnloadTrack(name); }

int JVQ_StartTrackReplay(const char* name) { return MIS_StartTrackReplay(name); }

int JVQ_TrackReplaying(void) { return MIS_TrackReplaying(); }

int JVQ_EndTrackReplay(void) { return MIS_EndTrackReplay(); }

// The time is passed by value, so later changes to the caller's record have no effect on this
// call.
int JVQ_SetGpsTime(TIMEINFO time) { return MIS_SetGpsTime(time); }

int JVQ_StartTrackNavi(int dir) { return MIS_StartTrackNavi(dir); }

int JVQ_StopTrackNavi(void) { return MIS_StopTrackNavi(); }

int JVQ_IsDeviation(TRACKNAVIINFO* info) { return MIS_IsDeviation(info); }

int JVQ_GetMaxTrackNum(void) { return MIS_GetMaxTrackNum(); }

int JVQ_SetMaxTrackNum(int number) { return MIS_SetMaxTrackNum(number); }

int JVQ_TrackReName(const char* oldName, const char* newName) {
  return MIS_TrackReName(oldName, newName);
}

int JVQ_SetColorIndex(const char* name, int16_t color) { return MIS_SetColorIndex(name, color); }

int JVQ_SetDefaultColor(int16_t current, int16_t history) {
  return MIS_SetDefaultColor(current, history);
}

int JVQ_GetTrackInfo(const char* name, TRACKHEAD* head) { return MIS_GetTrackInfo(name, head); }

int JVQ_SetTrackShow(const char* name, int flag) { return MIS_SetTrackShow(name, flag); }

int JVQ_AddAvoidInfo(AVOIDINFO info) { return MIS_AddAvoidInfo(info); }

int JVQ_DelAvoidInfo(AVOIDINFO info) { return MIS_DelAvoidInfo(info); }

int JVQ_ChgAvoidInfo(AVOIDINFO info) { return MIS_ChgAvoidInfo(info); }

// The second argument of MIS_GetAllAvoidInfo is fixed at 0 and cannot be chosen through this call.
int JVQ_GetAllAvoidInfo(AVOIDINFO** out) { return MIS_GetAllAvoidInfo(out, 0); }

int JVQ_DelAllAvoidInfo(void) { return MIS_DelAllAvoidInfo(); }
