// The favourite places: eight class lists kept in address files with backups.
#pragma once
#include <cstdint>
#include <vector>

#include "often_format.h"

// Point drawable of the map view (display_records.h; not included here, as the track module
// keeps a TRACKOBJECT of its own).
struct POINTOBJECT;

struct SUBFAVORITESTATUS {
  int32_t lTotalRecords;  // capacity
  int32_t lCurRecords;    // count
};
struct FAVORITESTATUS {
  int32_t lTotalRecords;
  int32_t lCurRecords;
  SUBFAVORITESTATUS SubFavorite[kqnav::often::kClasses];
};

// Store (start-up, files).
int Often_Init(void);
int Often_SaveOne(int cls);
int Often_BackUp(void);
// Whole-class write of one class; a class without favourites gets the empty file.
int Often_SaveAll(int cls);
// Converts in place a class file in the indexed layout without check code (or a bare 112-byte
// head) to the current layout; 0 when its length does not fit its slot index.
int OftenIn_UpdateFile(int cls);
int Often_Quit(void);

// Favourite operations.
int Often_AddPOI(POI poi);
int Often_DelPOI(int cls, int index);
int Often_DelPOIEx(int cls, POI poi);
int Often_DelPOIFromList(const int* classes, int length, int index);
int Often_DelPOIFromListEx(const int* classes, int length, POI poi);
int Often_GetFavoriteStatus(FAVORITESTATUS* status);
int Often_GetFavorite(POI** out, int cls);
int Often_GetFavoriteEx(POI** out, const int* classes, int length);
int Often_GetFavoriteObject(POINTOBJECT** out);
int Often_FreeFavoriteObject(void);
int Often_SetPlayDis(int distance);
int Often_SetFavoriteNum(void);
int Often_SetOftenNum(int cls, int capacity);

namespace kqnav::often {

// State of the store, for the operations and the tests.
struct ClassList {
  std::vector<Favorite> list;  // newest first
  int32_t capacity = 0;
  bool changed = false;  // changed since its file was last written
};
ClassList& Class(int cls);
bool Up();
int32_t PlayDistance();
// "<user path>address/address<cls>.addr" and its backup "<...>address/backup/address<cls>.addr".
bool ClassPath(int cls, char out[KQ_MAX_PATH]);
bool BackupPath(int cls, char out[KQ_MAX_PATH]);
// Writes the class to its file, then the same bytes to the backup once the file reads back as
// written; false leaves both as they were.
bool WriteClass(int cls);
// The same; the backup is left alone unless `refreshBackup`.
bool WriteClassFile(int cls, bool refreshBackup);
// Clears the class and gives it the empty file.
bool ClearClass(int cls);
// Adds at the head (a favourite at the same position is replaced and moved to the head); a full
// history drops its oldest, a full class 0..6 refuses (kErrMisClassFull).
bool AddToList(int cls, const Favorite& f);
// Cuts a GBK text to at most size - 1 bytes at a whole character, terminated.
void CopyGbk(char* dst, std::size_t size, const char* src);

}  // namespace kqnav::often
