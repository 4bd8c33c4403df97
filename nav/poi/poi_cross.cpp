// Cross-road searches of the system library over the road block of the current city: by keyword
// (one road's name, or first road "－" second road), by initials, around a point, and the listing.
// Crossings filed under each of their two roads are merged when they meet in the list.
#include <cstring>
#include <type_traits>

#include "geometry.h"
#include "poi_search_walk.h"

namespace kqnav::poi {
namespace {

// Finds the crossings of the loaded road block by name, initials or distance, or lists them, and
// proposes next characters for a partly typed name. Each search passes a gathering step to
// CrossFrame, which checks the state, lets it fill a CrossList, builds the records and calls back.
// CrossWords leaves a mark per matching crossing and the typed key in g_stPoiParams; a later
// CrossKey with the same text lists the marked crossings instead of matching again. Roads are
// numbered from 1, crossings from 0, and crossings lie in the order of the roads they are filed
// under.
constexpr int kCrossSlots = 64;  // keyword, initials and combined names
constexpr int kCrossRec = 12;
constexpr uint16_t kFullDash = 0xADA3;  // "－" (GBK A3 AD)

struct Crossing {
  int16_t road = 0;   // crossing road
  int16_t filed = 0;  // road filed under
  int32_t lon = 0, lat = 0;
};

// Reads record x, with its end checked in 64 bits against the buffer. On false *c keeps what it
// held, so a fresh Crossing stays at roads 0 and 0.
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

// The first iRoadNum words of pusIndex hold each road's district and name length, the next
// iRoadNum its crossing count. A road number out of range gives district 0.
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
    // The entry is stored before the test, so the 1024th is sorted in with the rest. False only
    // reports the cut; a caller may go on adding, and the list can fill and be cut again.
    c[n++] = POICANDIDATE{score, static_cast<int32_t>(x), off};
    if (n < KQPF_MAX_CAND) return true;
    Sort();
    n = KQPF_MAX_POI;
    cut = true;
    return false;
  }
  void Final() {
    // Exactly 512 entries after a cut means nothing was added since, so the list is already in
    // order.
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
    // Compacts in place; k never passes i. An entry right after a dropped one is always kept:
    // roads (5,9), (9,5), (5,9) leave the first and third. prev follows the list as read, dropped
    // entries included.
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
  // A refusal returns 0 before the previous search type is touched; a search that gets past the
  // checks records it, even when stopped or empty. The road count and pointers are tested after
  // KQPF_CheckAdminCode, so they are read as that call leaves them.
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState <= 0 || keyEmpty || KQPF_CheckAdminCode(c.lAdminCode, 2) <= 0 ||
      Stopped(p.iStopFlag) || p.iRoadNum <= 0 || p.pstCandList == nullptr || p.pusIndex == nullptr)
    return 0;
  p.iPoiNum = 0;
  CrossList list;
  gather(list);
  // If no records get built, the candidate count is the result, unless stopResultZero turns a stop
  // into 0.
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
  // One slot above the 64 usable ones, because the decoders fill at most cap - 1. Text drops a
  // word that does not fit whole, while initials are cut between letters.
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

// A typed cross-road keyword: as typed (at most 64 units, compared with the cache) and
// compacted without its separators; sep counts the units kept before the last separator.
template <class Unit>
struct Typed {
  Unit raw[kCrossSlots] = {};
  Unit units[kCrossSlots] = {};
  int rawN = 0, n = 0, sep = 0;
  // Looks one unit past the limit, so 65 units are seen and refused while 64 pass. A null text
  // reads as an empty key.
  bool Read(const char* sz, Unit dash) {
    if (sz == nullptr) return true;
    const size_t bytes = strnlen(sz, sizeof(Unit) * (kCrossSlots + 1));
    rawN = static_cast<int>(bytes / sizeof(Unit));
    if (rawN > kCrossSlots) return false;  // longer than the working copy
    for (int i = 0; i < rawN; ++i) {
      std::memcpy(&raw[i], sz + i * sizeof(Unit), sizeof(Unit));
      if (raw[i] == dash) {
        // The last separator wins. "AB－CD" gives units ABCD with n 4 and sep 2; a leading
        // separator gives sep 0 and acts as if none were typed.
        sep = n;
      } else {
        units[n++] = raw[i];
      }
    }
    return true;
  }
};

// The keyword or initials search; `refused` when the keyword is longer than the working copy.
template <bool kInitials>
int CrossKey(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  using K = CrossKind<kInitials>;
  using Unit = typename K::Unit;
  POIPARAMS& p = g_stPoiParams;
  Typed<Unit> key;
  if (!key.Read(c.szKeyWord, kInitials ? Unit('-') : Unit(kFullDash))) return 0;
  const int n = key.n, sep = key.sep;
  return CrossFrame(c, cb, n == 0, false, true, [&](CrossList& list) {
    const int roads = p.iRoadNum;
    // True when the cached key is this same text, as CrossWords leaves it; the marks then replace
    // the name matching.
    const bool marked = K::Compare(p, key.raw, key.rawN) == 0;
    int64_t x = 0, off = 0;
    for (int r = 1; r <= roads && !Stopped(p.iStopFlag); ++r) {
      const int count = p.pusIndex[roads + r - 1];
      const int64_t first = x, nameOff = off;
      // Both running sums must move on before any continue, since the next road's crossings and
      // name start where this road's end.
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
          // Shorter names rank higher: 3 units score 997, 8 score 992. The break after a cut ends
          // only this road; the outer loop goes on.
          if (!list.Add(1000 - l, k, static_cast<int32_t>(nameOff))) break;
        }
        continue;
      }
      if (kInitials && p.iCurDistrict != 0 && RoadDistrict(p, r) != p.iCurDistrict) continue;
      int32_t m = 0;
      const int s = K::Match(a, l, key.units, sep > 0 ? sep : n, &m);
      if (s > 0 && sep == 0) {
        for (int64_t k = first; k < first + count; ++k) {
          Crossing cr;
          if (!CrossingAt(p, k, &cr) || !CrossPasses(p, cr)) continue;
          if (!list.Add(s, k, static_cast<int32_t>(nameOff))) break;
        }
      } else if ((m < n && l == m) || (s > 0 && m == sep)) {
        // The key reaches beyond this road: either its whole name was used up with key units left,
        // or the part before the separator matched in full. Each crossing is then tried as the two
        // names joined. For "AB－CD", a road AB with crossing road CD is matched as ABCD against
        // all 4 units.
        for (int64_t k = first; k < first + count; ++k) {
          Crossing cr;
          if (!CrossingAt(p, k, &cr) || !CrossPasses(p, cr)) continue;
          if (cr.road <= 0 || cr.road > roads) continue;
          Unit b[kCrossSlots + 1];
          int lb = K::RoadName(cr.road, b);
          if (lb <= 0) continue;
          // Joined names are held to 64 units: 60 plus 10 becomes 60 plus 4.
          if (l + lb > kCrossSlots) lb = kCrossSlots - l > 0 ? kCrossSlots - l : 0;
          Unit both[2 * kCrossSlots + 2];
          std::memcpy(both, a, sizeof(Unit) * static_cast<size_t>(l));
          std::memcpy(both + l, b, sizeof(Unit) * static_cast<size_t>(lb));
          int32_t m2 = 0;
          const int s2 = K::Match(both, l + lb, key.units, n, &m2);
          if (s2 > 0) list.Add(s2, k, static_cast<int32_t>(nameOff));
        }
      }
    }
    list.Final();
  });
}

// Cross-road predictive words: names as character numbers (keyword) or initials; the counted
// item follows the match.
template <bool kInitials>
struct WordKind {
  using Unit = std::conditional_t<kInitials, char, uint16_t>;
  // Names come as character numbers rather than GBK here, because Count turns the number directly
  // into a place in the word list.
  static int RoadName(const POIPARAMS& p, int road, Unit* out) {
    if constexpr (kInitials) {
      return KQPF_GetRoadSpellByIdx(road, out, kCrossSlots + 1);
    } else {
      int32_t off = 0;
      const int len = KQPF_GetRoadTxtOff(road, &off);
      uint16_t units[pfmt::kIwNameMask + 1];
      if (len <= 0 || !NameUnits(p, off, len, units)) return 0;
      return KQPF_GetTxtIdxByBuf(units, len, out, kCrossSlots + 1);
    }
  }
  // Number 5 counts in slot 4, letter C in slot 2. Values outside are ignored, such as the zero
  // byte of a character without a syllable.
  static void Count(POIPARAMS& p, Unit u, uint32_t times) {
    if constexpr (kInitials) {
      if (u >= 'A' && u <= 'Z') p.pstLWordList[u - 'A'].lCount += times;
    } else {
      if (u >= 1 && u <= p.siCharNum) p.pstLWordList[u - 1].lCount += times;
    }
  }
};

// Matches the roads against the typed key, marks the matching crossings and counts the unit that
// follows each match. Returns the number of crossings matched. The list handed out is the shared
// storage itself, so the next new key overwrites it.
template <bool kInitials>
int CrossWords(TARVISHCONDITION t, int32_t* count, LWORD** list) {
  using K = CrossKind<kInitials>;
  using W = WordKind<kInitials>;
  using Unit = typename K::Unit;
  POIPARAMS& p = g_stPoiParams;
  if (count != nullptr) *count = 0;
  if (list != nullptr) *list = nullptr;
  Typed<Unit> typedKey;
  if (!typedKey.Read(t.szKeyWord, kInitials ? Unit('-') : Unit(kFullDash))) return 0;
  const Unit* key = typedKey.units;
  const int n = typedKey.n, sep = typedKey.sep, typed = typedKey.rawN;
  if (p.iLibState <= 0 || typed == 0 || (kInitials && n == 0) || p.pstLWordList == nullptr ||
      KQPF_CheckAdminCode(t.lAdminCode, 2) <= 0 || p.iRoadNum <= 0 || p.pucMark == nullptr)
    return 0;
  int total = 0;
  // The same text as the cached key needs no scan: marks, word list and hit count are reused as
  // they stand.
  if (K::Compare(p, typedKey.raw, typed) == 0) {
    total = p.iPrevKeyHits;
  } else {
    p.iLWordNum = 0;
    const int entries = p.siCharNum > KQPF_LWORD_MIN ? p.siCharNum : KQPF_LWORD_MIN;
    std::memset(p.pstLWordList, 0, sizeof(LWORD) * static_cast<size_t>(entries));
    if (kInitials) {
      for (int i = 0; i < 26; ++i) p.pstLWordList[i].wCode = static_cast<uint16_t>('A' + i);
      p.iLWordNum = 26;
    }
    // Marks of an earlier key would otherwise turn up in the next CrossKey that lists by marks.
    std::memset(p.pucMark, 0, static_cast<size_t>(p.iCrossNum));
    // The keyword as compared units: character numbers, or the letters.
    Unit k[kCrossSlots] = {};
    int kn = n;
    if constexpr (kInitials) {
      std::memcpy(k, key, sizeof(Unit) * static_cast<size_t>(n));
    } else {
      kn = KQPF_GetIndexByTxt(key, n, k);
    }
    // Fewer numbers than characters means one is not in the dictionary, so no name can contain it;
    // the scan is skipped and the total stays 0.
    if (kn == n) {
      const int roads = p.iRoadNum;
      int64_t x = 0;
      for (int r = 1; r <= roads; ++r) {
        const int crossings = p.pusIndex[roads + r - 1];
        const int64_t first = x;
        x += crossings;
        if (crossings <= 0) continue;
        Unit a[2 * kCrossSlots + 2];
        const int l = W::RoadName(p, r, a);
        int32_t pos = -1, m = 0;
        const int s = kInitials ? KQPF_KeySpellMatch(reinterpret_cast<const char*>(a), l,
                                                     reinterpret_cast<const char*>(k),
                                                     sep > 0 ? sep : n, &pos, &m)
                                : KQPF_KeyWordMatch(reinterpret_cast<const uint16_t*>(a), l,
                                                    reinterpret_cast<const uint16_t*>(k),
                                                    sep > 0 ? sep : n, &pos, &m);
        if (s > 0 && sep == 0) {
          total += crossings;
          // pos is taken as the last matched place. For a road ABCD with 3 crossings and pos 1, C
          // gains 3.
          if (pos + 1 < l) W::Count(p, a[pos + 1], static_cast<uint32_t>(crossings));
          for (int64_t q = first; q < first + crossings && q < p.iCrossNum; ++q)
            p.pucMark[q] = 0x80;
        } else if ((m < n && l == m) || (s > 0 && m == sep)) {
          // Same joining as in CrossKey. Each crossing has its own second road, so it adds just 1
          // for the unit after the match.
          for (int64_t q = first; q < first + crossings; ++q) {
            Crossing cr;
            if (!CrossingAt(p, q, &cr) || !CrossPasses(p, cr)) continue;
            if (cr.road <= 0 || cr.road > roads) continue;
            Unit both[2 * kCrossSlots + 2];
            std::memcpy(both, a, sizeof(Unit) * static_cast<size_t>(l));
            Unit b[kCrossSlots + 1];
            int lb = W::RoadName(p, cr.road, b);
            if (lb <= 0) continue;
            if (l + lb > kCrossSlots) lb = kCrossSlots - l > 0 ? kCrossSlots - l : 0;
            std::memcpy(both + l, b, sizeof(Unit) * static_cast<size_t>(lb));
            int32_t e = -1, m2 = 0;
            const int s2 =
                kInitials ? KQPF_KeySpellMatch(reinterpret_cast<const char*>(both), l + lb,
                                               reinterpret_cast<const char*>(k), n, &e, &m2)
                          : KQPF_KeyWordMatch(reinterpret_cast<const uint16_t*>(both), l + lb,
                                              reinterpret_cast<const uint16_t*>(k), n, &e, &m2);
            if (s2 <= 0) continue;
            ++total;
            if (e + 1 < l + lb) W::Count(p, both[e + 1], 1);
            p.pucMark[q] = 0x80;
          }
        }
      }
    }
    if (!kInitials && total > 0) {
      LWORD* lw = p.pstLWordList;
      int c = 0;
      // Packs the counted characters to the front and swaps numbers for character codes; c never
      // passes i, so nothing unread is overwritten. Characters 3 and 7 move from slots 2 and 6 to
      // 0 and 1 before the sort.
      for (int i = 0; i < p.siCharNum; ++i) {
        if (lw[i].lCount == 0) continue;
        const uint32_t v = lw[i].lCount;
        lw[c].wCode = p.pusCurChars != nullptr ? p.pusCurChars[i] : 0;
        lw[c].lCount = v;
        ++c;
      }
      for (int i = c; i < p.siCharNum; ++i) lw[i] = LWORD{0, 0};
      if (c > 1) QSORT_LWORD_DOWN(lw, 0, c - 1);
      p.iLWordNum = c < KQPF_MAX_POI ? c : KQPF_MAX_POI;
    }
    p.iPrevKeyHits = total;
  }
  p.siPrevSearchType = t.nSearchType;
  p.siPrevClass = t.nTarvishType;
  // The typed text with its separators: "AB－" and "AB" are different requests.
  p.iPrevKeyLen = typed;
  std::memset(p.szPrevKey, 0, sizeof p.szPrevKey);
  std::memcpy(p.szPrevKey, typedKey.raw, sizeof(Unit) * static_cast<size_t>(typed));
  if (count != nullptr) *count = p.iLWordNum;
  if (list != nullptr) *list = p.pstLWordList;
  return total;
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
    // Ascending order, so a cut keeps the 512 smallest d.
    list.down = false;
    for (int64_t x = 0; x < p.iCrossNum; ++x) {
      Crossing cr;
      if (!CrossingAt(p, x, &cr)) break;
      const int d = KQPF_IsInDistance(c.lLon, c.lLat, cr.lon, cr.lat, c.lAroundRange);
      if (d > 0) list.Add(d, x, 0);
      if (Stopped(p.iStopFlag)) break;
    }
    list.Final();
    // Merge looks only at neighbours, so it relies on the sorted order, where filings at the same
    // position have equal d.
    if (list.sorted) list.Merge(p, false);
  });
}

int KQPF_SearchCrossRoad(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  return CrossFrame(c, cb, false, false, false, [&](CrossList& list) {
    // Crossings come in stored order with one fixed score and no sort; up to 1024 are taken, and
    // Merge then cuts to 512.
    for (int64_t x = 0; x < p.iCrossNum && list.n < KQPF_MAX_CAND; ++x) {
      Crossing cr;
      if (!CrossingAt(p, x, &cr)) break;
      if (CrossPasses(p, cr)) list.c[list.n++] = POICANDIDATE{64, static_cast<int32_t>(x), 0};
    }
    list.Merge(p, true);
  });
}

int KQPF_CRGetKeyLWord(TARVISHCONDITION t, int32_t* count, LWORD** list) {
  return CrossWords<false>(t, count, list);
}
int KQPF_CRGetSpellLWord(TARVISHCONDITION t, int32_t* count, LWORD** list) {
  return CrossWords<true>(t, count, list);
}
