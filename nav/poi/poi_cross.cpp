// Cross-road searches of the system library over the road block of the current city: by keyword
// (one road's name, or first road "－" second road), by initials, around a point, and the listing.
// Crossings filed under each of their two roads are merged when they meet in the list.
#include <cstring>
#include <type_traits>

#include "geometry.h"
#include "poi_search_walk.h"

namespace kqnav::poi {
namespace {

constexpr int kCrossSlots = 64;  // keyword, initials and combined names
constexpr int kCrossRec = 12;
constexpr uint16_t kFullDash = 0xADA3;  // "－" (GBK A3 AD)

struct Crossing {
  int16_t road = 0;   // crossing road
  int16_t filed = 0;  // road filed under
  int32_t lon = 0, lat = 0;
};

bool CrossingAt(const POIPARAMS& p, int64_t x, Crossing* c) {
  if (x < 0 || x >= p.iCrossNum || p.pDataBuf == nullptr ||
      int64_t{p.iCrossOff} + kCrossRec * (x + 1) > p.iDataBufSize)
    return false;
  const unsigned char* r = p.pDataBuf + p.iCrossOff + kCrossRec * x;
  c->road = kqnav::DecodeI16(r);
  c->filed = kqnav::DecodeI16(r + 2);
  c->lon = kqnav::DecodeI32(r + 4);
  c->lat = kqnav::DecodeI32(r + 8);
  return true;
}

int RoadDistrict(const POIPARAMS& p, int road) {
  return road >= 1 && road <= p.iRoadNum ? (p.pusIndex[road - 1] >> pfmt::kIwDistrictShift) & 0x1F
                                         : 0;
}

bool CrossPasses(const POIPARAMS& p, const Crossing& c) {
  return p.iCurDistrict == 0 || c.road <= 0 || RoadDistrict(p, c.road) == p.iCurDistrict;
}

// Candidate list with the overflow rule: sorted and cut to 512 when it reaches 1024.
struct CrossList {
  POICANDIDATE* c = g_stPoiParams.pstCandList;
  int n = 0;
  bool cut = false, down = true, sorted = false;
  void Sort() {
    if (down) {
      QSORT_PINDEX_DOWN(c, 0, n - 1);
    } else {
      QSORT_PINDEX_UP(c, 0, n - 1);
    }
  }
  // False when the list just overflowed.
  bool Add(int32_t score, int64_t x, int32_t off) {
    c[n++] = POICANDIDATE{score, static_cast<int32_t>(x), off};
    if (n < KQPF_MAX_CAND) return true;
    Sort();
    n = KQPF_MAX_POI;
    cut = true;
    return false;
  }
  void Final() {
    if (cut && n == KQPF_MAX_POI) return;
    if (n > 1) {
      Sort();
      sorted = true;
    }
    if (n > KQPF_MAX_POI) n = KQPF_MAX_POI;
  }
  // Drops an entry whose crossing names the same two roads crosswise as the kept one before it
  // (or, with `same`, in the same order).
  void Merge(const POIPARAMS& p, bool same) {
    int k = 0;
    bool keptPrev = false;
    Crossing prev;
    for (int i = 0; i < n; ++i) {
      Crossing cur;
      CrossingAt(p, c[i].lPoiNo, &cur);
      const bool mirror = cur.road == prev.filed && cur.filed == prev.road;
      const bool twin = same && cur.road == prev.road && cur.filed == prev.filed;
      const bool drop = i > 0 && keptPrev && (mirror || twin);
      keptPrev = !drop;
      if (!drop) c[k++] = c[i];
      prev = cur;
    }
    n = k < KQPF_MAX_POI ? k : KQPF_MAX_POI;
  }
};

// Frame of every crossing search: opening checks, gathering, records, callback, last search.
template <class Gather>
int CrossFrame(SEARCHCONDITION c, PoiSearchCallbackFn cb, bool keyEmpty, bool around,
               bool stopResultZero, Gather gather) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState <= 0 || keyEmpty || KQPF_CheckAdminCode(c.lAdminCode, 2) <= 0 ||
      Stopped(p.iStopFlag) || p.iRoadNum <= 0 || p.pstCandList == nullptr || p.pusIndex == nullptr)
    return 0;
  p.iPoiNum = 0;
  CrossList list;
  gather(list);
  int result = list.n;
  if (list.n > 0 && !Stopped(p.iStopFlag)) {
    KQPF_GetCrossPoiByOff(list.n);
    result = p.iPoiNum;
    if (around) {
      for (int i = 0; i < p.iPoiNum; ++i) {
        POI& r = p.pstPoiList[i];
        r.lDistance = PUB_CalcDistance(c.lLon, c.lLat, r.lLon, r.lLat);
      }
    }
    if (!Stopped(p.iStopFlag) && cb != nullptr) cb(p.pstPoiList, p.iPoiNum);
  } else if (Stopped(p.iStopFlag) && stopResultZero) {
    result = 0;
  }
  p.siPrevSearchType = c.nSearchType;
  p.siPrevClass = c.nClassType;
  return result;
}

// Keyword kinds: GBK characters with "－", or initials with "-".
template <bool kInitials>
struct CrossKind {
  using Unit = std::conditional_t<kInitials, char, uint16_t>;
  static int RoadName(int road, Unit* out) {
    if constexpr (kInitials) {
      return KQPF_GetRoadSpellByIdx(road, out, kCrossSlots + 1);
    } else {
      return KQPF_GetRoadTxtByIdx(road, out, kCrossSlots + 1);
    }
  }
  static int Match(const Unit* name, int n, const Unit* key, int m, int32_t* matched) {
    int32_t pos = 0;
    if constexpr (kInitials) {
      return KQPF_KeySpellMatch(name, n, key, m, &pos, matched);
    } else {
      return KQPF_KeyWordMatch(name, n, key, m, &pos, matched);
    }
  }
  static int Compare(const POIPARAMS& p, const Unit* key, int n) {
    const int cached = p.iPrevKeyLen < 0 || p.iPrevKeyLen > kCrossSlots ? 0 : p.iPrevKeyLen;
    if constexpr (kInitials) {
      return KQPF_CompareSpell(p.szPrevKey, cached, key, n);
    } else {
      uint16_t prev[kCrossSlots];
      std::memcpy(prev, p.szPrevKey, sizeof prev);
      return KQPF_CompareWord(prev, cached, key, n);
    }
  }
};

// The keyword or initials search; `refused` when the keyword is longer than the working copy.
template <bool kInitials>
int CrossKey(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  using K = CrossKind<kInitials>;
  using Unit = typename K::Unit;
  POIPARAMS& p = g_stPoiParams;
  Unit key[kCrossSlots] = {};
  int n = 0, sep = 0;
  const Unit dash = kInitials ? Unit('-') : Unit(kFullDash);
  if (c.szKeyWord != nullptr) {
    const size_t bytes = strnlen(c.szKeyWord, 4 * kCrossSlots + 4);
    const int units = kInitials ? static_cast<int>(bytes) : static_cast<int>(bytes / 2);
    for (int i = 0; i < units; ++i) {
      Unit u;
      std::memcpy(&u, c.szKeyWord + i * sizeof(Unit), sizeof u);
      if (u == dash) {
        sep = n;
        continue;
      }
      if (n == kCrossSlots) return 0;  // longer than the working copy
      key[n++] = u;
    }
  }
  return CrossFrame(c, cb, n == 0, false, true, [&](CrossList& list) {
    const int roads = p.iRoadNum;
    const bool marked = K::Compare(p, key, n) == 0;
    int64_t x = 0, off = 0;
    for (int r = 1; r <= roads && !Stopped(p.iStopFlag); ++r) {
      const int count = p.pusIndex[roads + r - 1];
      const int64_t first = x, nameOff = off;
      x += count;
      off += 2 * (p.pusIndex[r - 1] & pfmt::kIwNameMask);
      if (count <= 0) continue;
      Unit a[2 * kCrossSlots + 2];
      const int l = K::RoadName(r, a);
      if (marked) {
        for (int64_t k = first; k < first + count; ++k) {
          Crossing cr;
          if (!CrossingAt(p, k, &cr) || !CrossPasses(p, cr) || p.pucMark == nullptr ||
              (p.pucMark[k] & 0x80) == 0)
            continue;
          if (!list.Add(1000 - l, k, static_cast<int32_t>(nameOff))) break;
        }
        continue;
      }
      if (kInitials && p.iCurDistrict != 0 && RoadDistrict(p, r) != p.iCurDistrict) continue;
      int32_t m = 0;
      const int s = K::Match(a, l, key, sep > 0 ? sep : n, &m);
      if (s > 0 && sep == 0) {
        for (int64_t k = first; k < first + count; ++k) {
          Crossing cr;
          if (!CrossingAt(p, k, &cr) || !CrossPasses(p, cr)) continue;
          if (!list.Add(s, k, static_cast<int32_t>(nameOff))) break;
        }
      } else if ((m < n && l == m) || (s > 0 && m == sep)) {
        for (int64_t k = first; k < first + count; ++k) {
          Crossing cr;
          if (!CrossingAt(p, k, &cr) || !CrossPasses(p, cr)) continue;
          if (cr.road <= 0 || cr.road > roads) continue;
          Unit b[kCrossSlots + 1];
          int lb = K::RoadName(cr.road, b);
          if (lb <= 0) continue;
          if (l + lb > kCrossSlots) lb = kCrossSlots - l > 0 ? kCrossSlots - l : 0;
          Unit both[2 * kCrossSlots + 2];
          std::memcpy(both, a, sizeof(Unit) * static_cast<size_t>(l));
          std::memcpy(both + l, b, sizeof(Unit) * static_cast<size_t>(lb));
          int32_t m2 = 0;
          const int s2 = K::Match(both, l + lb, key, n, &m2);
          if (s2 > 0) list.Add(s2, k, static_cast<int32_t>(nameOff));
        }
      }
    }
    list.Final();
  });
}

}  // namespace
}  // namespace kqnav::poi

using namespace kqnav::poi;

int KQPF_CRSearchKeyWord(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return CrossKey<false>(c, cb);
}
int KQPF_CRSearchSpell(SEARCHCONDITION c, PoiSearchCallbackFn cb) { return CrossKey<true>(c, cb); }

int KQPF_CRSearchAround(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  return CrossFrame(c, cb, false, true, false, [&](CrossList& list) {
    list.down = false;
    for (int64_t x = 0; x < p.iCrossNum; ++x) {
      Crossing cr;
      if (!CrossingAt(p, x, &cr)) break;
      const int d = KQPF_IsInDistance(c.lLon, c.lLat, cr.lon, cr.lat, c.lAroundRange);
      if (d > 0) list.Add(d, x, 0);
      if (Stopped(p.iStopFlag)) break;
    }
    list.Final();
    if (list.sorted) list.Merge(p, false);
  });
}

int KQPF_SearchCrossRoad(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  return CrossFrame(c, cb, false, false, false, [&](CrossList& list) {
    for (int64_t x = 0; x < p.iCrossNum && list.n < KQPF_MAX_CAND; ++x) {
      Crossing cr;
      if (!CrossingAt(p, x, &cr)) break;
      if (CrossPasses(p, cr)) list.c[list.n++] = POICANDIDATE{64, static_cast<int32_t>(x), 0};
    }
    list.Merge(p, true);
  });
}
