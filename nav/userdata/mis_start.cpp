// The user-data facade: start-up, path switch and release of the favourites, the tracks and the
// avoided roads, the replay step, and the forwarding of every other operation to its module.
#include <cstring>

#include "car_follow.h"
#include "mis.h"
#include "misce_errors.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"

// User path in use and the one given at start-up.
char g_pcMapDir[KQ_MAX_PATH];
namespace {
// Kept apart from g_pcMapDir so that a path switch called with null can return to the start-up
// path. MIS_SetFavoritePath reads it but does not change it.
char m_pcMapDir[KQ_MAX_PATH];

// Favourites, then the tracks with the avoided roads, under g_pcMapDir.
int StartModules() {
  const int favorites = Often_Init();
  const int tracks = Track_Init();
  // Each module reports its own result, and the two must agree. When one came up and the other did
  // not, the start counts as failed with this error. When both give 0, that 0 is returned and no
  // further error is set here.
  if (favorites != tracks) {
    kqnav::SetError(kqnav::kErrMisStartFailed);
    return 0;
  }
  return tracks;
}

}  // namespace

// Sets both paths before any module starts, because the modules build their file paths from
// g_pcMapDir. A null root or one that CopyRoot refuses returns 0 with nothing started.
int MIS_Initialize(const char* userRoot) {
  if (userRoot == nullptr) {
    kqnav::SetError(kqnav::kErrMisMissing);
    return 0;
  }
  if (!kqnav::CopyRoot(g_pcMapDir, userRoot) || !kqnav::CopyRoot(m_pcMapDir, userRoot)) {
    kqnav::SetError(kqnav::kErrMisBadPath);
    return 0;
  }
  return StartModules();
}

int MIS_SetFavoritePath(const char* userRoot) {
  // Null selects the root given to MIS_Initialize.
  const char* path = userRoot != nullptr ? userRoot : m_pcMapDir;
  // The new path is built in a local buffer first. A refused path therefore returns while the
  // modules still run under the old one, and g_pcMapDir is untouched.
  char next[KQ_MAX_PATH];
  if (!kqnav::CopyRoot(next, path)) {
    kqnav::SetError(kqnav::kErrMisBadPath);
    return 0;
  }
  // Released under the old path, so that unsaved favourites reach their own files.
  MIS_Release();
  std::memcpy(g_pcMapDir, next, sizeof next);
  return StartModules();
}

// Stops the modules in the reverse order of StartModules. g_pcMapDir must still hold the path they
// were started with. The results of the two calls are not passed on, so the return value is 1 in
// every case.
int MIS_Release(void) {
  Track_Quit();
  Often_Quit();
  return 1;
}

int MIS_VarInit(void) {
  std::memset(g_pcMapDir, 0, sizeof g_pcMapDir);
  std::memset(m_pcMapDir, 0, sizeof m_pcMapDir);
  return 0;
}

// Favourites.
int MIS_GetFavoriteStatus(FAVORITESTATUS* status) { return Often_GetFavoriteStatus(status); }
int MIS_GetFavorite(POI** out, int cls) { return Often_GetFavorite(out, cls); }
int MIS_GetFavoriteEx(POI** out, const int* classes, int length) {
  return Often_GetFavoriteEx(out, classes, length);
}
int MIS_AddFavorite(POI poi) { return Often_AddPOI(poi); }
int MIS_SaveFavorite(int cls) { return Often_SaveOne(cls); }
int MIS_SetFavoriteNum(void) { return Often_SetFavoriteNum(); }
int MIS_SetMaxFavoriteNum(int cls, int capacity) { return Often_SetOftenNum(cls, capacity); }
// The facade takes the index first and the class second, while Often_DelPOI takes them the other
// way round. Both are int, so the compiler would not notice a mix-up.
int MIS_DelFavorite(int index, int cls) { return Often_DelPOI(cls, index); }
int MIS_DelFavoriteEx(POI poi, int cls) { return Often_DelPOIEx(cls, poi); }
int MIS_DelFavoriteFromList(const int* classes, int length, int index) {
  return Often_DelPOIFromList(classes, length, index);
}
int MIS_DelFavoriteFromListEx(const int* classes, int length, POI poi) {
  return Often_DelPOIFromListEx(classes, length, poi);
}
int MIS_GetFavoriteObject(POINTOBJECT** out) { return Often_GetFavoriteObject(out); }
int MIS_FreeFavoriteObject(void) { return Often_FreeFavoriteObject(); }
int MIS_OftenBackUp(void) { return Often_BackUp(); }

// Tracks.
int MIS_SetRecodeState(int on) { return Track_SetRecodeState(on); }
int MIS_StopRecode(void) { return Track_Stop(); }
int MIS_TrackReName(const char* oldName, const char* newName) {
  return Track_ReName(oldName, newName);
}
int MIS_GetTrackInfo(const char* name, TRACKHEAD* head) { return Track_GetTrackInfo(name, head); }
int MIS_GetTrackObject(TRACKOBJECT** list) { return Track_GetTrack(list); }
// Mode 0 loads a track for display; MIS_StartTrackReplay uses the same loader with mode 1.
int MIS_LoadTrack(const char* name) { return Track_LoadTrack(name, 0); }
int MIS_UnloadTrack(const char* name) { return Track_UnloadTrack(name); }
int MIS_StartTrackReplay(const char* name) { return Track_LoadTrack(name, 1); }
int MIS_EndTrackReplay(void) { return Track_EndTrackReplay(); }
int MIS_GetMaxTrackNum(void) { return Track_GetMaxTrackNum(); }
int MIS_SetMaxTrackNum(int number) { return Track_SetMaxTrackNum(number); }
int MIS_SetColorIndex(const char* name, int16_t color) { return Track_SetColorIndex(name, color); }
int MIS_SetDefaultColor(int16_t current, int16_t history) {
  return Track_SetDefaultColor(current, history);
}
int MIS_SetTrackShow(const char* name, int flag) { return Track_SetTrackShow(name, flag); }
int MIS_StartTrackNavi(int dir) { return Track_StartTrackNavi(dir); }
int MIS_StopTrackNavi(void) { return Track_StopTrackNavi(); }
int MIS_IsDeviation(TRACKNAVIINFO* info) { return Track_IsDeviation(info); }

// One replay step: takes a fix from the replay and hands it to the map as if it were a received
// sample. Returns 0 when the replay flag is off or no fix is available, and the map is then not
// called.
int MIS_TrackReplaying(void) {
  if ((g_kqNEGlobal.ulFlags & KQFLAG_REPLAY) == 0) return 0;
  GPSINFO fix{};
  if (Track_GetGpsReplay(&fix) == 0) return 0;
  // Only the GPS part is filled from the track; the rest of the sample stays zero.
  GPSDRINFO sample{};
  sample.Gps = fix;
  MAP_SetGpsInfo(sample);
  return 1;
}

// Gives the replay fix to the caller instead of the map, and does not look at the replay flag. The
// output is zeroed first, so a failed call leaves no old fix in it.
int MIS_GetTrackGPS(GPSDRINFO* fix) {
  if (fix != nullptr) *fix = GPSDRINFO{};
  GPSINFO next{};
  // The null test comes first, so a call without an output does not ask the replay for a fix.
  if (fix == nullptr || Track_GetGpsReplay(&next) == 0) {
    kqnav::SetError(kqnav::kErrMisNoReplayFix);
    return 0;
  }
  fix->Gps = next;
  return 1;
}

// Avoided roads.
int MIS_AddAvoidInfo(AVOIDINFO info) { return Avoid_AddAvoidInfo(info); }
int MIS_ChgAvoidInfo(AVOIDINFO info) { return Avoid_ChgAvoidInfo(info); }
int MIS_DelAvoidInfo(AVOIDINFO info) { return Avoid_DelAvoidInfo(info); }
int MIS_DelAllAvoidInfo(void) { return Avoid_DelAllAvoidInfo(); }
int MIS_AddReplanAvoid(AVOIDINFO info) { return Avoid_AddReplanAvoid(info); }
