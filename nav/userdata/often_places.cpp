// Favourite operations: add, delete, read, status, point objects of the main view, capacities.
// Adds and deletes change the class lists; a delete that empties a class writes its empty file at
// once, and the other changes reach the files at the next save or at release.
#include <cstdlib>
#include <cstring>
#include <string>

#include "display_records.h"
#include "geometry.h"
#include "map_object.h"
#include "misce_errors.h"
#include "often.h"
#include "pub_error.h"
#include "sys_param.h"

namespace kqnav::often {
namespace {

// Raised by Often_SetPlayDis and put back to 100 by ReleaseArrays.
int32_t g_playDis = 100;
// Callers get a pointer into this array, not a copy of their own. It holds only until the next
// reader call, a call of Often_GetFavoriteObject that gets past its zoom test, or ReleaseArrays.
std::vector<POI> g_getPOI;                // result array of the readers
std::vector<POINTOBJECT> g_pointObjects;  // favourites in view

bool ClassOk(int cls) {
  if (cls >= 0 && cls < kClasses) return true;
  kqnav::SetError(kqnav::kErrMisBadClass);
  return false;
}

// The bounds are inclusive: longitude 72000000 passes and 71999999 is refused with an error.
bool PositionOk(const POI& p) {
  if (p.lLon >= 72000000 && p.lLon <= 144000000 && p.lLat >= 8000000 && p.lLat <= 56000000)
    return true;
  kqnav::SetError(kqnav::kErrMisBadPosition);
  return false;
}

// A class left empty gets its empty file.
void EmptyFileIfEmpty(int cls) {
  // Tests the present state, not whether something was just deleted, so a delete on a class that
  // was already empty also writes the empty file.
  if (Class(cls).list.empty()) ClearClass(cls);
}

// Removes the favourite at the position; true when one was there.
bool RemoveAt(int cls, const POI& p) {
  // Both coordinates must match exactly; name and type are not compared. The search ends at the
  // first match, as the erase makes the iterator invalid.
  auto& list = Class(cls).list;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->poi.lLon == p.lLon && it->poi.lLat == p.lLat) {
      list.erase(it);
      Class(cls).changed = true;
      return true;
    }
  }
  return false;
}

// Callers check the range first. An unchanged capacity succeeds without touching the file.
int SetCapacity(int cls, int capacity) {
  ClassList& c = Class(cls);
  if (c.capacity == capacity) return 1;
  c.capacity = capacity;
  // The list is newest first, so cutting the tail drops the oldest: going from 60 favourites to
  // capacity 50 removes indexes 50 to 59.
  if (c.list.size() > static_cast<std::size_t>(capacity))
    c.list.resize(static_cast<std::size_t>(capacity));
  // Written at once, unlike an add, because the capacity also sets the length of the slot index in
  // the file.
  return WriteClass(cls) ? 1 : 0;
}

}  // namespace

int32_t PlayDistance() { return g_playDis; }

// Pointers handed out by the readers must not be used after this.
void ReleaseArrays() {
  g_getPOI = {};
  g_pointObjects = {};
  g_playDis = 100;
}

}  // namespace kqnav::often

using namespace kqnav::often;

int Often_AddPOI(POI poi) {
  // The high byte of the type is the class and the low byte is a flag: 0x0703 means class 7, flag
  // 3. A class byte above 7 is refused by ClassOk.
  const int cls = (static_cast<uint16_t>(poi.nPOIType) >> 8) & 0xFF;
  if (!ClassOk(cls) || !PositionOk(poi) || !Up()) return 0;
  Favorite f{};
  f.poi = poi;
  // CopyGbk is given no source size, so each text first goes through a string that ends at the
  // field size. This bounds the read when the caller's field has no terminator, and the result is
  // cut at a whole character.
  CopyGbk(f.poi.szName, sizeof f.poi.szName,
          std::string(poi.szName, strnlen(poi.szName, sizeof poi.szName)).c_str());
  CopyGbk(f.poi.szAddr, sizeof f.poi.szAddr,
          std::string(poi.szAddr, strnlen(poi.szAddr, sizeof poi.szAddr)).c_str());
  CopyGbk(f.poi.szTel, sizeof f.poi.szTel,
          std::string(poi.szTel, strnlen(poi.szTel, sizeof poi.szTel)).c_str());
  CopyGbk(f.poi.szTown, sizeof f.poi.szTown,
          std::string(poi.szTown, strnlen(poi.szTown, sizeof poi.szTown)).c_str());
  // Taken from the name already cut and terminated above, so both names agree.
  CopyGbk(f.nameCopy, sizeof f.nameCopy, f.poi.szName);
  return AddToList(cls, f) ? 1 : 0;
}

// A negative index empties the whole class and succeeds even when it was empty. An index at or
// past the end is refused with an error, so index 0 fails on an empty class.
int Often_DelPOI(int cls, int index) {
  if (!ClassOk(cls) || !Up()) return 0;
  auto& list = Class(cls).list;
  if (index >= static_cast<int>(list.size())) {
    kqnav::SetError(kqnav::kErrMisBadIndex);
    return 0;
  }
  if (index >= 0) {
    list.erase(list.begin() + index);
    Class(cls).changed = true;
  } else {
    // Needs no changed mark here, as the list is now empty and the call below goes on to write the
    // empty file.
    list.clear();
  }
  EmptyFileIfEmpty(cls);
  return 1;
}

int Often_DelPOIEx(int cls, POI poi) {
  if (!ClassOk(cls) || !PositionOk(poi) || !Up()) return 0;
  const bool removed = RemoveAt(cls, poi);
  EmptyFileIfEmpty(cls);
  return removed ? 1 : 0;
}

// Treats the classes as one list joined in the given order, the same order Often_GetFavoriteEx
// uses. An index from that array therefore names the same favourite, as long as the classes passed
// are the same and nothing changed in between.
int Often_DelPOIFromList(const int* classes, int length, int index) {
  if (classes == nullptr || length > 7 || index < -1) return 0;
  if (index == -1) {
    for (int i = 0; i < length; ++i) {
      // Stops at the first class that fails; the classes before it have already been emptied.
      if (Often_DelPOI(classes[i], -1) == 0) return 0;
    }
    return 1;
  }
  for (int i = 0; i < length; ++i) {
    if (!ClassOk(classes[i])) return 0;
    const int count = static_cast<int>(Class(classes[i]).list.size());
    if (index < count) return Often_DelPOI(classes[i], index);
    // Skips this class and makes the index relative to the next. With classes of 3 and 4
    // favourites, index 4 becomes 1 in the second class.
    index -= count;
  }
  return 0;
}

// Removes the position from the first class in the given order that holds it; later classes keep
// theirs.
int Often_DelPOIFromListEx(const int* classes, int length, POI poi) {
  if (classes == nullptr || length > 7 || !PositionOk(poi)) return 0;
  for (int i = 0; i < length; ++i) {
    if (Often_DelPOIEx(classes[i], poi) == 1) return 1;
  }
  return 0;
}

int Often_GetFavoriteStatus(FAVORITESTATUS* status) {
  if (status == nullptr) {
    kqnav::SetError(kqnav::kErrMisMissing);
    return 0;
  }
  *status = FAVORITESTATUS{};
  for (int c = 0; c < kClasses; ++c) {
    status->SubFavorite[c].lTotalRecords = Class(c).capacity;
    status->SubFavorite[c].lCurRecords = static_cast<int32_t>(Class(c).list.size());
    status->lTotalRecords += Class(c).capacity;
    status->lCurRecords += status->SubFavorite[c].lCurRecords;
  }
  return 1;
}

int Often_GetFavorite(POI** out, int cls) {
  if (!ClassOk(cls)) return 0;
  if (out == nullptr) {
    kqnav::SetError(kqnav::kErrMisMissing);
    return 0;
  }
  g_getPOI = {};
  for (const Favorite& f : Class(cls).list) g_getPOI.push_back(f.poi);
  // An empty class counts as an error here, while Often_GetFavoriteEx returns 0 and a null array
  // without setting one.
  if (g_getPOI.empty()) {
    *out = nullptr;
    kqnav::SetError(kqnav::kErrMisMissing);
    return 0;
  }
  *out = g_getPOI.data();
  return static_cast<int>(g_getPOI.size());
}

int Often_GetFavoriteEx(POI** out, const int* classes, int length) {
  if (classes == nullptr || length > 7) return 0;
  // All classes are checked before the array is cleared, so a bad class leaves the previous result
  // in place.
  for (int i = 0; i < length; ++i) {
    if (!ClassOk(classes[i])) return 0;
  }
  if (out == nullptr) return 0;
  g_getPOI = {};
  for (int i = 0; i < length; ++i) {
    for (const Favorite& f : Class(classes[i]).list) g_getPOI.push_back(f.poi);
  }
  *out = g_getPOI.empty() ? nullptr : g_getPOI.data();
  return static_cast<int>(g_getPOI.size());
}

int Often_GetFavoriteObject(POINTOBJECT** out) {
  const int minLevel = g_kqNEGlobal.lSteplessZoom == 0 ? 4 : 16;
  // This return and the one for no favourites leave *out unset, so callers must go by the count.
  if (g_kqNEGlobal.nScaleLevel < minLevel) return 0;
  g_getPOI = {};
  std::size_t total = 0;
  for (int c = 0; c < kClasses; ++c) total += Class(c).list.size();
  if (total == 0) return 0;
  g_pointObjects.clear();
  for (int c = 0; c < kClasses; ++c) {
    for (const Favorite& f : Class(c).list) {
      MAPPOINT clipped{};
      // Favourites the clip does not accept are left out, so the count can be below the total.
      if (PUB_PointClip(f.poi.lLon, f.poi.lLat, &clipped, &g_MainMap, 1) != 1) continue;
      POINTOBJECT o{};
      o.cType = static_cast<int8_t>((static_cast<uint16_t>(f.poi.nPOIType) >> 8) & 0xFF);
      o.wFlag = static_cast<int16_t>(f.poi.nPOIType & 0xFF);
      PUB_WorToSen(clipped.x, clipped.y, &o.ptPnt.x, &o.ptPnt.y, &g_MainMap);
      o.ptName = o.ptPnt;
      CopyGbk(o.szName, sizeof o.szName, f.poi.szName);
      g_pointObjects.push_back(o);
    }
  }
  // The pointer is taken only after the loop, because push_back can move the array.
  if (out != nullptr) *out = g_pointObjects.empty() ? nullptr : g_pointObjects.data();
  return static_cast<int>(g_pointObjects.size());
}

int Often_FreeFavoriteObject(void) {
  g_pointObjects = {};
  return 1;
}

int Often_SetPlayDis(int distance) {
  // Rounds up to the next step: 150 gives 200, and anything above 300 gives 500.
  g_playDis = distance <= 100 ? 100 : distance <= 200 ? 200 : distance <= 300 ? 300 : 500;
  return 1;
}

int Often_SetOftenNum(int cls, int capacity) {
  if (!ClassOk(cls) || !Up()) return 0;
  const int max = cls == kHistory ? kHistoryMax : kMaxCap;
  if (capacity < 1 || capacity > max) return 0;
  // Sums the new capacity with those of the other classes. With seven classes at 500 and the
  // history at 50 the total is exactly 3550, so raising the history to 60 is refused until another
  // class is lowered.
  int total = capacity;
  for (int c = 0; c < kClasses; ++c) {
    if (c != cls) total += Class(c).capacity;
  }
  if (total > kTotalMax) return 0;
  return SetCapacity(cls, capacity);
}

int Often_SetFavoriteNum(void) {
  int result = 1;
  // References, so a setting out of range is corrected in the global settings themselves, even
  // when the store is not up. The result 0 then reports the correction, and the corrected
  // capacities are still applied.
  int16_t& classSetting = g_kqNEGlobal.nFavoriteCap2;
  int16_t& historySetting = g_kqNEGlobal.nFavoriteCap1;
  if (classSetting < 1 || classSetting > kMaxCap) {
    classSetting = kMaxCap;
    result = 0;
  }
  // The history is limited to 50 here, although Often_SetOftenNum allows up to 100. Together with
  // 500 per class this keeps the sum within kTotalMax.
  if (historySetting < 1 || historySetting > kHistoryDefault) {
    historySetting = kHistoryDefault;
    result = 0;
  }
  if (!Up()) return result;
  for (int c = 0; c < kHistory; ++c) SetCapacity(c, classSetting);
  SetCapacity(kHistory, historySetting);
  return result;
}
