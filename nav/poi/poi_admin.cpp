// Current area, area names, sub-area and class lists, and the nearest place of both libraries.
// Lists are cut to their capacity: 48 sub-areas, 20 classes.
#include <cstdio>
#include <cstring>

#include "geometry.h"
#include "nav_modules.h"
#include "poi_errors.h"
#include "poi_search_walk.h"
#include "pub_error.h"
#include "sys_param.h"

namespace kqnav::poi {
namespace {

// The list buffers are sized in bytes, so the entry counts follow from the struct sizes. SubAdmin
// and KQPF_GetClassInfo clear exactly this many entries and stop adding there.
constexpr int kSubAdminCap = KQPF_SUBADMIN_BYTES / static_cast<int>(sizeof(ADMININFO));  // 48
constexpr int kClassCap = KQPF_CLASSLIST_BYTES / static_cast<int>(sizeof(CLASSINFO));    // 20
constexpr int kEnglishName = 32;  // bytes of an English area name
constexpr int kNearRadius = 150;  // metres
constexpr uint8_t kAdminEnglish = 1;
constexpr uint8_t kAdminTraditional = 2;

// Any other language value, kAdminTraditional included, takes the GBK branch.
bool AdminEnglish() { return g_kqNEGlobal.cLanguage == kAdminEnglish; }

// GBK or English literal of a fixed entry.
struct Literal {
  const char* gbk;
  const char* english;
};
constexpr Literal kCountry{"\xC8\xAB\xB9\xFA", "QuanGuo"};
constexpr Literal kCountryTrad{"\xC8\xAB\x87\xF8", "QuanGuo"};
constexpr Literal kWholeCity{"\xC8\xAB\xCA\xD0", "QuanShi"};
constexpr Literal kWholeProvince{"\xC8\xAB\xCA\xA1", "QuanSheng"};
constexpr Literal kAllClasses{"\xC8\xAB\xB2\xBF", "\xA3\xC1\xA3\xCC\xA3\xCC"};

// The literal goes through "%s" as data, is cut to `cap` and is terminated even when cut.
void PutLiteral(char* out, size_t cap, const Literal& l) {
  std::snprintf(out, cap, "%s", AdminEnglish() ? l.english : l.gbk);
}

// Decodes an area's or class's stored name units into `out` (terminated); bytes or characters
// written (characters for GBK text).
template <class L>
int AreaName(const unsigned char* name, int bytes, char* out, int cap, int englishCap) {
  uint16_t units[32];
  // At most 32 two-byte units are taken, which is the size of `units`. An odd last byte is
  // dropped: 7 bytes give 3 units. Copying them out first avoids reading 16-bit values from a byte
  // pointer that may be unaligned.
  const int n = (bytes > 64 ? 64 : bytes) / 2;
  std::memcpy(units, name, 2u * static_cast<size_t>(n));
  if (AdminEnglish()) {
    const int w = L::English(units, n, reinterpret_cast<unsigned char*>(out),
                             englishCap < cap ? englishCap : cap);
    out[w] = '\0';
    return w;
  }
  uint16_t chars[64];
  // This limit counts 16-bit characters, not bytes: an `out` of 32 bytes gives (32 - 1) / 2 + 1 =
  // 16.
  const int c = L::Txt(units, n, chars, (cap - 1) / 2 + 1);
  std::memcpy(out, chars, 2u * static_cast<size_t>(c));
  // `c` counts two-byte characters, so the terminator goes to byte 2 * c.
  out[2 * c] = '\0';
  return c;
}

// Children of an area lie side by side from iFirstChild, so one scan serves both province to city
// and city to district. The result is an index into the whole area table, not a position among the
// children, and -1 when no child has the code.
template <class P>
int AdminChild(const P& p, int parent, uint8_t code) {
  const POIAREAINFO& a = p.pstAreaList[parent];
  for (int j = 0; j < a.ucChildNum; ++j) {
    // The sum is made in 64 bits so that a large iFirstChild can't wrap round and pass the range
    // test.
    const int64_t at = int64_t{a.iFirstChild} + j;
    if (at < 0 || at >= p.siAreaNum) return -1;
    if (p.pstAreaList[at].ucCode == code) return static_cast<int>(at);
  }
  return -1;
}

// Provinces fill the front of the area table, so their index is also their table index. The count
// is cut to siAreaNum so that the scan stays inside the table.
template <class P>
int FindProv(const P& p, uint8_t code) {
  const int n = p.iProvNum < p.siAreaNum ? p.iProvNum : p.siAreaNum;
  for (int i = 0; i < n; ++i) {
    if (p.pstAreaList[i].ucCode == code) return i;
  }
  return -1;
}

// One sub-area entry.
template <class L>
void SubEntry(ADMININFO& e, const POIAREAINFO& a, int32_t code, int spellCap) {
  e.lAdminCode = code;
  const int n =
      AreaName<L>(a.aucName, a.ucNameLen, e.szAdminName, sizeof e.szAdminName, kEnglishName);
  // The spelling is cut to the count AreaName returned: characters for GBK text, bytes for
  // English. `spellCap` leaves room for the terminator.
  const int k = n < spellCap ? n : spellCap;
  std::memcpy(e.szAdminSpell, a.szSpell, static_cast<size_t>(k));
  e.szAdminSpell[k] = '\0';
}

// Builds the "whole area" entry that heads a list; its code is that of the area being listed.
void FixedEntry(ADMININFO& e, int32_t code, const Literal& l, const char* spell) {
  e.lAdminCode = code;
  PutLiteral(e.szAdminName, sizeof e.szAdminName, l);
  std::snprintf(e.szAdminSpell, sizeof e.szAdminSpell, "%s", spell);
}

// Sub-area list of either library; `system` applies the data flags and sets error words.
template <class L>
int SubAdmin(int32_t code, ADMININFO** out, bool system) {
  auto& p = L::P();
  // Cleared before the checks, so a refused call leaves the caller with null and not an old list.
  if (out != nullptr) *out = nullptr;
  // Two decimal digits per level: 110105 splits into province 11, city 1, district 5.
  const int32_t prov = code / 10000, city = (code / 100) % 100, district = code % 100;
  // A negative code needs its own test, because -5 / 10000 is 0 and would pass as the country.
  if (prov > 99 || code < 0 || out == nullptr || p.iLibState <= 0 || p.pstSubAdminList == nullptr ||
      p.pstAreaList == nullptr) {
    if (system) kqnav::SetError(kqnav::kErrPoiBadArgument);
    return 0;
  }
  // The list belongs to the library and is reused: the next call overwrites what an earlier caller
  // still points to.
  ADMININFO* list = static_cast<ADMININFO*>(p.pstSubAdminList);
  std::memset(list, 0, sizeof(ADMININFO) * kSubAdminCap);
  *out = list;
  // The user library lists every area. The system library leaves out provinces and cities whose
  // ucDataFlag is 0, unless iAreaListFlag is 6.
  const bool all = !system || g_stPoiParams.iAreaListFlag == 6;
  const int spellCap = system ? 31 : 30;
  int n = 0;
  // Entries beyond the capacity are dropped without an error, so the returned count never exceeds
  // kSubAdminCap.
  auto add = [&](const POIAREAINFO& a, int32_t c) {
    if (n < kSubAdminCap) SubEntry<L>(list[n++], a, c, spellCap);
  };
  // Codes 1 to 9999 also have province 0 and so give the country list.
  if (prov == 0) {
    FixedEntry(list[n++], 0, g_kqNEGlobal.cLanguage == kAdminTraditional ? kCountryTrad : kCountry,
               "QG");
    const int provinces = p.iProvNum < p.siAreaNum ? p.iProvNum : p.siAreaNum;
    for (int i = 0; i < provinces; ++i) {
      const POIAREAINFO& a = p.pstAreaList[i];
      if (all || a.ucDataFlag != 0) add(a, a.ucCode * 10000);
    }
    return n;
  }
  const int pi = FindProv(p, static_cast<uint8_t>(prov));
  // *out already points to the cleared list here, so callers must go by the count and not by the
  // pointer.
  if (pi < 0) return 0;
  if (city == 0) {
    // For these four province codes the heading uses the whole-city literal instead of the
    // whole-province one.
    const bool municipal = prov == 11 || prov == 12 || prov == 31 || prov == 50;
    FixedEntry(list[n++], prov * 10000, municipal ? kWholeCity : kWholeProvince, "QS");
    const POIAREAINFO& pa = p.pstAreaList[pi];
    for (int j = 0; j < pa.ucChildNum; ++j) {
      const int64_t at = int64_t{pa.iFirstChild} + j;
      if (at < 0 || at >= p.siAreaNum) break;
      const POIAREAINFO& a = p.pstAreaList[at];
      if (all || a.ucDataFlag != 0) add(a, prov * 10000 + a.ucCode * 100);
    }
    return n;
  }
  const int ci = AdminChild(p, pi, static_cast<uint8_t>(city));
  if (ci < 0) return 0;
  const int32_t cityCode = prov * 10000 + city * 100;
  if (district == 0) {
    FixedEntry(list[n++], cityCode, kWholeCity, "QS");
    const POIAREAINFO& ca = p.pstAreaList[ci];
    // Districts are listed without the data flag test used for provinces and cities.
    for (int j = 0; j < ca.ucChildNum; ++j) {
      const int64_t at = int64_t{ca.iFirstChild} + j;
      if (at < 0 || at >= p.siAreaNum) break;
      add(p.pstAreaList[at], cityCode + p.pstAreaList[at].ucCode);
    }
    return n;
  }
  // A full district code gives a single entry, with no heading before it.
  const int di = AdminChild(p, ci, static_cast<uint8_t>(district));
  if (di < 0) return 0;
  add(p.pstAreaList[di], code);
  return n;
}

}  // namespace
}  // namespace kqnav::poi

using namespace kqnav::poi;

// Returns the code that was current before, read first because the check overwrites it. Only a
// result of 100 counts as success. A 0 can also mean success when no area was current. With
// cMemMode 1 only the area head is loaded (kind 3), otherwise the whole area (kind 1).
int KQPF_SetCurAdmin(int32_t code) {
  const int32_t before = g_stPoiParams.lCurAdmin;
  return KQPF_CheckAdminCode(code, g_kqNEGlobal.cMemMode == 1 ? 3 : 1) == 100 ? before : 0;
}

int PUSER_SetCurAdmin(int32_t code) {
  const int32_t before = g_stUserParams.lCurAdmin;
  return PUSER_CheckAdminCode(code, 1) == 100 ? before : 0;
}

// Walks down from province to district, filling a name per level found. An unknown province gives
// 0, but an unknown city or district just ends the walk: the result is still 1, with the deeper
// names empty and lAdminCode as given.
int KQPF_GetAdminInfo(int32_t code, ADMININFOEX* out, int32_t* lon, int32_t* lat) {
  POIPARAMS& p = g_stPoiParams;
  if (code <= 10000 || code / 10000 > 99 || out == nullptr || p.iLibState <= 0 ||
      p.pstAreaList == nullptr) {
    kqnav::SetError(kqnav::kErrPoiBadArgument);
    return 0;
  }
  std::memset(out, 0, sizeof *out);
  const int pi = FindProv(p, static_cast<uint8_t>(code / 10000));
  if (pi < 0) return 0;
  // Each deeper level overwrites the position, so the caller gets that of the finest area found.
  // Nothing is written unless both pointers are given.
  auto place = [&](int at) {
    if (lon != nullptr && lat != nullptr) {
      *lon = p.pstAreaList[at].lLon;
      *lat = p.pstAreaList[at].lLat;
    }
  };
  auto name = [&](int at, char* field, int cap) {
    const POIAREAINFO& a = p.pstAreaList[at];
    AreaName<SysLib>(a.aucName, a.ucNameLen, field, cap, kEnglishName);
  };
  place(pi);
  name(pi, out->szProvName, sizeof out->szProvName);
  const int city = (code / 100) % 100, district = code % 100;
  if (city != 0) {
    const int ci = AdminChild(p, pi, static_cast<uint8_t>(city));
    if (ci >= 0) {
      place(ci);
      name(ci, out->szCityName, sizeof out->szCityName);
      const int di = district != 0 ? AdminChild(p, ci, static_cast<uint8_t>(district)) : -1;
      if (di >= 0) {
        place(di);
        name(di, out->szTownName, sizeof out->szTownName);
      }
    }
  }
  out->lAdminCode = code;
  return 1;
}

int KQPF_GetSubAdmin(int32_t code, ADMININFO** out) { return SubAdmin<SysLib>(code, out, true); }
int PUSER_GetSubAdmin(int32_t code, ADMININFO** out) { return SubAdmin<UserLib>(code, out, false); }

// A class code is major * 100 + minor. Code 0 lists the majors after an "all" entry, 500 lists the
// minors of major 5, and 503 gives that one minor.
int KQPF_GetClassInfo(int32_t code, CLASSINFO** out) {
  POIPARAMS& p = g_stPoiParams;
  if (out != nullptr) *out = nullptr;
  const int16_t cls = static_cast<int16_t>(code);
  if (cls < 0 || cls / 100 > 17 || p.iLibState <= 0 || out == nullptr ||
      p.pstClassList == nullptr || p.pstClsList == nullptr) {
    // A library that isn't ready returns 0 without setting an error.
    if (p.iLibState > 0) kqnav::SetError(kqnav::kErrPoiBadArgument);
    return 0;
  }
  CLASSINFO* list = static_cast<CLASSINFO*>(p.pstClassList);
  std::memset(list, 0, sizeof(CLASSINFO) * kClassCap);
  *out = list;
  const int major = cls / 100, minor = cls % 100;
  const int top = p.iTopClassNum < p.siClassNum ? p.iTopClassNum : p.siClassNum;
  auto name = [&](const POICLASSINFO& r, CLASSINFO& e) {
    // English class names are stored as plain bytes, not as name units, so they are copied without
    // AreaName.
    if (AdminEnglish()) {
      const int n = r.ucEnNameLen > 63 ? 63 : r.ucEnNameLen;
      std::memcpy(e.szName, r.szEnName, static_cast<size_t>(n));
      e.szName[n] = '\0';
    } else {
      AreaName<SysLib>(r.aucName, r.ucNameLen, e.szName, sizeof e.szName, 64);
    }
  };
  int n = 0;
  if (major == 0) {
    list[n].nType = 0;
    PutLiteral(list[n].szName, sizeof list[n].szName, kAllClasses);
    ++n;
    for (int i = 0; i < top && n < kClassCap; ++i) {
      list[n].nType = static_cast<int16_t>(p.pstClsList[i].ucCode * 100);
      name(p.pstClsList[i], list[n++]);
    }
    return n;
  }
  // Minor classes follow the majors in the table, grouped in the order of their majors. With 17
  // majors whose first two have 4 and 6 minors, the minors of the third start at 17 + 4 + 6 = 27.
  int first = top, mi = -1;
  for (int i = 0; i < top; ++i) {
    if (p.pstClsList[i].ucCode == major) {
      mi = i;
      break;
    }
    first += p.pstClsList[i].ucCount;
  }
  if (mi < 0) return 0;
  for (int s = 0; s < p.pstClsList[mi].ucCount && first + s < p.siClassNum; ++s) {
    const POICLASSINFO& r = p.pstClsList[first + s];
    if (minor != 0 && r.ucCode != minor) continue;
    if (n == kClassCap) break;
    list[n].nType = static_cast<int16_t>(major * 100 + r.ucCode);
    name(r, list[n++]);
    if (minor != 0) break;
  }
  return n;
}

// Goes through the meshes around the position and the index entries of each mesh, and stops at the
// first search that yields a place. That first place is copied to `out`.
int KQPF_GetNearPOI(int32_t lon, int32_t lat, POI* out) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState <= 0 || out == nullptr) {
    if (out != nullptr) kqnav::SetError(kqnav::kErrPoiBadArgument);
    return 0;
  }
  p.iPoiNum = 0;
  int32_t meshes[121];
  const int nm = KQPF_GetAroundOffset(lon, lat, 2, meshes);
  int found = 0;
  for (int i = 0; i < nm && found == 0; ++i) {
    POIMESHIDX entries[KQPF_MESHIDX_MAX];
    const int ne = KQPF_GetMeshIdxOff(meshes[i], entries);
    for (int e = 0; e < ne && found == 0; ++e) {
      const int32_t admin = entries[e].lAreaCode * 100;
      // Must come before the record read: in a library with separate data files it opens the file
      // of this area. Kind 0 loads no area buffers.
      KQPF_CheckAdminCode(admin, 0);
      POIMESHINFO rec[2];
      if (p.fpPdtFile == nullptr || !ReadMeshRecords(p.fpPdtFile, entries[e].ulRecOff, rec))
        continue;
      KQPF_SearchMeshPOI(rec, 0, admin, kNearRadius, 0, lon, lat, nullptr, nullptr);
      if (p.iPoiNum > 0) {
        *out = p.pstPoiList[0];
        found = 1;
      }
    }
    // A stop request is looked at between meshes; a place already found is still returned.
    if (Stopped(p.iStopFlag)) break;
  }
  // The checks above made areas current without loading them. Left set, the code would make a
  // later check of the same city skip its load.
  p.lCurAdmin = 0;
  return found;
}
