// The POI facade: library order, keyword script conversion, the class rewrite of keyword
// searches, equal-string retries, area counts and the area and class lists in the script of the
// current language. A keyword longer than the buffer of its search is refused before any library
// is touched: text of more than 64 characters, initials of more than 64 letters, telephone numbers
// of more than 32 digits.
#include "poi_facade.h"

#include <cstring>

#include "poi_collect.h"
#include "sys_param.h"

namespace kqnav::poi {
namespace {

constexpr int kKeyChars = 64;    // conversion buffer: 128 bytes
constexpr int kKeyLetters = 64;  // initials
constexpr int kTelDigits = 32;   // telephone numbers
constexpr int kUserFirst = 4, kSystemFirst = 12, kUserOff = 5;
constexpr uint8_t kFacadeTraditional = 2;

bool FacadeCross(int16_t cls) { return cls >= 800 && cls <= 899; }

void SelectChars() {
  POIPARAMS& p = g_stPoiParams;
  p.pusCurChars = g_kqNEGlobal.cLanguage == kFacadeTraditional ? p.pusTradChars : p.pusSimpChars;
}

// Whether the keyword fits the buffer of its search. The form follows the search type: initials
// for type 2 and for the class, around and address searches with lRoadId 2, digits for the
// telephone search, text (two bytes a character; a last odd byte is dropped) for the rest, the
// street-point search too, which does not read it.
bool KeywordFits(const SEARCHCONDITION& c) {
  if (c.szKeyWord == nullptr) return true;
  size_t limit = 2 * kKeyChars + 1;
  if (c.nSearchType == 3) {
    limit = kTelDigits;
  } else if (c.nSearchType == 2 ||
             (c.lRoadId == 2 && (c.nSearchType == 1 || c.nSearchType == 4 || c.nSearchType == 6))) {
    limit = kKeyLetters;
  }
  return strnlen(c.szKeyWord, limit + 1) <= limit;
}

// One pass over the libraries in the order of the user library's mode.
int Pass(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  switch (g_stUserParams.iUserMode) {
    case kUserFirst: {
      const int u = PUSER_SearchPOI(c, cb);
      return u + KQPF_SearchPOI(c, cb);
    }
    case kSystemFirst: {
      const int s = KQPF_SearchPOI(c, cb);
      return s + PUSER_SearchPOI(c, cb);
    }
    default:
      return KQPF_SearchPOI(c, cb);
  }
}

// A keyword of n characters as a terminated text.
struct KeyText {
  uint16_t units[kKeyChars + 1] = {};
  const char* Text() const { return reinterpret_cast<const char*>(units); }
};

}  // namespace
}  // namespace kqnav::poi

using namespace kqnav::poi;

int POI_SearchPOI(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  if (!KeywordFits(c)) return 0;
  int n = 0;
  KeyText key;
  if ((c.nSearchType == 0 || c.nSearchType == 1 || c.nSearchType == 4) && c.lRoadId != 2 &&
      c.szKeyWord != nullptr) {
    n = static_cast<int>(strnlen(c.szKeyWord, 2 * kKeyChars + 1) / 2);
    std::memcpy(key.units, c.szKeyWord, 2u * static_cast<size_t>(n));
    if (n > 0 && g_stPoiParams.siCharNum > 0) {
      KeyText conv;
      if (KQPF_ConvJFtiCode(key.units, n, conv.units, g_kqNEGlobal.cLanguage) > 0) {
        key = conv;
        c.szKeyWord = key.Text();
      }
    }
  }
  if (c.nClassType > 0 && !FacadeCross(c.nClassType) &&
      (c.nSearchType == 0 || c.nSearchType == 2) &&
      (g_kqNEGlobal.cMemMode == 1 || c.nClassType % 100 > 0 || c.lAdminCode % 10000 == 0)) {
    c.lRoadId = c.nSearchType;
    c.nSearchType = 1;
  }
  PUSER_SetSearchFlag(0);
  KQPF_SetSearchFlag(0);
  int total = Pass(c, cb);
  if (n <= 0 || c.lAdminCode % 10000 == 0) return total;
  KeyText a, b;
  const int r = KQPF_GetEqualString(key.units, n, a.units, b.units);
  if (r <= 0 || total > 4) return total;
  if ((r == 1 || r == 3) && !Stopped(g_stPoiParams.iStopFlag)) {
    c.szKeyWord = a.Text();
    total += Pass(c, cb);
  }
  if ((r == 2 || r == 3) && total <= 4 && !Stopped(g_stPoiParams.iStopFlag)) {
    c.szKeyWord = b.Text();
    total += Pass(c, cb);
  }
  return total;
}

int POI_GetTarvishWord(TARVISHCONDITION t, int32_t* count, LWORD** list) {
  if (g_kqNEGlobal.cMemMode == 1) return 0;
  KeyText key;
  if (t.nSearchType == 0 && t.szKeyWord != nullptr && g_stPoiParams.siCharNum > 0) {
    const size_t bytes = strnlen(t.szKeyWord, 2 * kKeyChars + 2);
    if (bytes / 2 > kKeyChars) return 0;
    const int n = static_cast<int>(bytes / 2);
    if (n >= 1) {
      std::memcpy(key.units, t.szKeyWord, 2u * static_cast<size_t>(n));
      KeyText conv;
      if (KQPF_ConvJFtiCode(key.units, n, conv.units, g_kqNEGlobal.cLanguage) > 0) {
        key = conv;
        t.szKeyWord = key.Text();
      }
    }
  }
  const int result = KQPF_GetTarvishWord(t, count, list);
  if (FacadeCross(t.nTarvishType) || g_stUserParams.iUserMode == kUserOff) return result;
  int32_t un = 0;
  LWORD* ul = nullptr;
  const int u = PUSER_GetTarvishWord(t, &un, &ul);
  if (u <= 0) return result;
  POIPARAMS& p = g_stPoiParams;
  if (un > 0 && ul != nullptr) {
    if (p.iLWordNum <= 0) {
      if (count != nullptr) *count = un;
      if (list != nullptr) *list = ul;
    } else {
      const int before = p.iLWordNum;
      int merged = before;
      for (int i = 0; i < un; ++i) {
        int j = 0;
        while (j < before && p.pstLWordList[j].wCode != ul[i].wCode) ++j;
        if (j < before) {
          p.pstLWordList[j].lCount += ul[i].lCount;
        } else if (merged < KQPF_LWORD_MIN) {
          p.pstLWordList[merged++] = ul[i];
        }
      }
      p.iLWordNum = merged;
      if (count != nullptr) *count = merged;
      if (list != nullptr) *list = p.pstLWordList;
    }
  }
  return result + u;
}

int POI_GetTarvishUserWord(TARVISHCONDITION t, int32_t* count, LWORD** list) {
  if (g_kqNEGlobal.cMemMode == 1 || FacadeCross(t.nTarvishType)) return 0;
  return PUSER_GetTarvishWord(t, count, list);
}

int POI_SearchUserPOI(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  if (!KeywordFits(c)) return 0;
  if ((c.nSearchType == 0 || c.nSearchType == 2) && c.nClassType % 100 > 0) {
    c.lRoadId = c.nSearchType;
    c.nSearchType = 1;
  }
  if (FacadeCross(c.nClassType)) return 0;
  PUSER_SetSearchFlag(0);
  return PUSER_SearchPOI(c, cb);
}

int POI_SetSearchFlag(int flag) {
  PUSER_SetSearchFlag(flag);
  KQPF_SetSearchFlag(flag);
  return 1;
}

int POI_SetUserSearchFlag(int flag) {
  PUSER_SetSearchFlag(flag);
  return 1;
}

int POI_GetSearchFlag(void) { return KQPF_GetSearchFlag(); }

int POI_GetMatchInfo(int16_t kind, const char* key, const char* name, int32_t* mask) {
  return KQPF_GetMatchInfo(kind, key, name, mask);
}

int POI_GetAreaPoiCount(int32_t code, int32_t kind) {
  POIPARAMS& p = g_stPoiParams;
  if (kind >= 800 && kind <= 899) {
    // The road block is loaded afresh (a current city may hold its places), and the next search
    // reloads what it needs.
    p.lCurAdmin = 0;
    const int roads = KQPF_CheckAdminCode(code, 2) == 100 ? p.iRoadNum : 0;
    p.lCurAdmin = 0;
    return roads;
  }
  KQPF_SetCurAdmin(code);
  if (p.lCurAdmin != code) return 0;
  int total = p.stAreaHead.iPoiCount;
  USERPARAMS& u = g_stUserParams;
  // The user library's count only for the same area.
  if (u.iUserMode != kUserOff) {
    PUSER_SetCurAdmin(code);
    if (u.lCurAdmin == code) total += u.stAreaHead.iPoiCount;
  }
  return total;
}

int POI_GetAreaDataFlag(int32_t code) { return KQPF_GetAreaDataFlag(code); }

int POI_GetLibMemSize(void) { return KQPF_GetMemBufSize() + PUSER_GetMemBufSize(); }

int POI_GetUserDataVersion(VERSIONDATA* out) { return PUSER_GetDataVersion(out); }

int POI_ResetUserPoiPath(const char* userRoot) { return PUSER_ResetPoiPath(userRoot); }

int POI_GetNearPOI(int32_t lon, int32_t lat, POI* out) {
  PUSER_SetSearchFlag(0);
  KQPF_SetSearchFlag(0);
  return KQPF_GetNearPOI(lon, lat, out);
}

int POI_GetAdminInfo(int32_t code, ADMININFOEX* info) {
  SelectChars();
  return KQPF_GetAdminInfo(code, info, nullptr, nullptr);
}

int POI_GetCurAdminInfo(ADMININFOEX* info) {
  return POI_GetAdminInfo(g_stPoiParams.lCurAdmin, info);
}

int POI_SetCurAdmin(int32_t code) {
  if (g_stUserParams.iUserMode != kUserOff) PUSER_SetCurAdmin(code);
  return KQPF_SetCurAdmin(code);
}

int POI_GetSubAdmin(int32_t code, ADMININFO** out) {
  SelectChars();
  return KQPF_GetSubAdmin(code, out);
}

int POI_GetClassInfo(int32_t code, CLASSINFO** out) {
  SelectChars();
  return KQPF_GetClassInfo(code, out);
}

int POI_GetAdminCoord(int32_t code, int32_t* lon, int32_t* lat) {
  ADMININFOEX info;
  std::memset(&info, 0, sizeof info);
  return KQPF_GetAdminInfo(code, &info, lon, lat) > 0 ? 1 : 0;
}
