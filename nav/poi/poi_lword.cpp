// Predictive words of places in both libraries: the characters (or initial letters) that follow
// the typed text in the names of the current area, counted per name, with the keyword cache and
// the mark bytes that let one character more or one less re-examine only what can still match.
// Keywords of more than 64 characters or letters are refused.
#include <cstring>
#include <type_traits>

#include "poi_idx_read.h"
#include "poi_search_walk.h"

namespace kqnav::poi {
namespace {

constexpr int kSlots = 64;          // typed characters or letters; expanded name characters
constexpr uint8_t kMatched = 0x80;  // mark bit: the name holds the cached text
constexpr uint8_t kPosMask = 0x7F;  // mark position
constexpr int kLetters = 26;
constexpr int kHandOut = 512;

// Typed text as compared units: character numbers of GBK text, or letters.
template <class T>
struct Text {
  T units[kSlots + 1] = {};
  int n = 0;
};

// Either library's state with the pieces of the text kind (characters or initials).
template <class L, bool kInitials>
struct Kind {
  using Unit = std::conditional_t<kInitials, char, uint16_t>;
  static int Expand(const uint16_t* u, int len, Unit* out) {
    if constexpr (kInitials) {
      return L::Spell(u, len, out, kSlots + 1);
    } else {
      return L::TxtIdx(u, len, out, kSlots + 1);
    }
  }
  static int Match(const Unit* name, int n, const Unit* key, int m, int32_t* pos,
                   int32_t* matched) {
    if constexpr (kInitials) {
      return KQPF_KeySpellMatch(name, n, key, m, pos, matched);
    } else {
      return KQPF_KeyWordMatch(name, n, key, m, pos, matched);
    }
  }
  // Raises the counter of a following unit.
  static void Count(Unit u) {
    auto& p = L::P();
    if constexpr (kInitials) {
      if (u >= 'A' && u <= 'Z') ++p.pstLWordList[u - 'A'].lCount;
    } else {
      if (u >= 1 && u <= p.siCharNum) ++p.pstLWordList[u - 1].lCount;
    }
  }
};

int ListEntries(int chars) { return chars > KQPF_LWORD_MIN ? chars : KQPF_LWORD_MIN; }

template <class P>
void ClearList(P& p, bool initials) {
  p.iLWordNum = 0;
  std::memset(p.pstLWordList, 0, sizeof(LWORD) * static_cast<size_t>(ListEntries(p.siCharNum)));
  if (!initials) return;
  for (int i = 0; i < kLetters; ++i) p.pstLWordList[i].wCode = static_cast<uint16_t>('A' + i);
  p.iLWordNum = kLetters;
}

// Non-zero counters to the front (wCode from the current character table), sorted, at most 512.
template <class P>
void Compact(P& p) {
  LWORD* l = p.pstLWordList;
  int k = 0;
  for (int x = 0; x < p.siCharNum; ++x) {
    const uint32_t c = l[x].lCount;
    if (c == 0) continue;
    l[k].wCode = p.pusCurChars != nullptr ? p.pusCurChars[x] : 0;
    l[k].lCount = c;
    ++k;
  }
  for (int x = k; x < p.siCharNum; ++x) l[x] = LWORD{0, 0};
  if (k > 1) QSORT_LWORD_DOWN(l, 0, k - 1);
  p.iLWordNum = k < kHandOut ? k : kHandOut;
}

// Matches a whole name (or its first `limit` units); counts and marks it.
template <class K>
bool MatchName(const typename K::Unit* name, int h, int limit, const typename K::Unit* key, int n,
               unsigned char* mark) {
  int32_t pos = 0, matched = 0;
  if (K::Match(name, limit, key, n, &pos, &matched) > 0) {
    if (pos + 1 < h) K::Count(name[pos + 1]);
    *mark = static_cast<uint8_t>(kMatched | ((pos + 1) & kPosMask));
    return true;
  }
  *mark = static_cast<uint8_t>(matched & kPosMask);
  return false;
}

// Visits the records of the area (or of class group g only, marks cleared first) that pass the
// district filter, with their expanded names.
template <class L, class K, class Visit>
void EachName(int g, Visit visit) {
  auto& p = L::P();
  if (g >= 1 && g <= 17 && p.pucMark != nullptr)
    std::memset(p.pucMark, 0, static_cast<size_t>(p.iIndexCap));
  for (const MeshScope& m : AreaMeshes(p)) {
    const int64_t count = m.w[pfmt::kMwCount];
    int64_t q0 = 0, q1 = count;
    if (g >= 1 && g <= 17) {
      if (m.w[pfmt::kMwClass1 + g - 1] <= 0) continue;
      int64_t ends[17];
      GroupEnds(m.w, ends);
      q0 = g > 1 ? ends[g - 2] : 0;
      q1 = ends[g - 1] < count ? ends[g - 1] : count;
    }
    int64_t off = m.name0;
    for (int64_t q = 0; q < q1 && m.rec0 + q < m.limit; ++q) {
      const int64_t rec = m.rec0 + q;
      const uint16_t w = p.pusIndex[rec];
      const int len = w & pfmt::kIwNameMask;
      const int64_t here = off;
      off += 2 * len;
      uint16_t units[pfmt::kIwNameMask + 1];
      if (q < q0 || !PassesDistrict(p, w) || !NameUnits(p, here, len, units)) continue;
      typename K::Unit name[kSlots + 1];
      const int h = K::Expand(units, len, name);
      visit(rec, units, len, name, h);
    }
  }
}

// Position (1-based) of the first unit equal to k in an expanded name; the unit after it counted.
template <class K>
int FirstOf(const typename K::Unit* name, int h, typename K::Unit k) {
  for (int i = 0; i < h; ++i) {
    if (name[i] != k) continue;
    if (i + 1 < h) K::Count(name[i + 1]);
    return i + 1;
  }
  return 0;
}

// The place algorithm of either library and text kind.
template <class L, bool kInitials>
int Predict(TARVISHCONDITION c, int32_t* count, LWORD** list,
            int (*index)(TARVISHCONDITION, int32_t*, LWORD**)) {
  using K = Kind<L, kInitials>;
  using Unit = typename K::Unit;
  auto& p = L::P();
  if (count != nullptr) *count = 0;
  if (list != nullptr) *list = nullptr;
  // The typed text: GBK characters, or letters with the zero bytes dropped.
  const size_t bytes = c.szKeyWord != nullptr ? strnlen(c.szKeyWord, 2 * kSlots + 2) : 0;
  const int n = kInitials ? static_cast<int>(bytes) : static_cast<int>(bytes / 2);
  if (n <= 0 || n > kSlots || p.iLibState <= 0 || p.pstLWordList == nullptr ||
      L::Check(c.lAdminCode, 1) <= 0)
    return 0;
  if (index != nullptr && p.pDataBuf == nullptr) return index(c, count, list);
  uint16_t gbk[kSlots] = {};
  char typed[kSlots] = {};
  int cmp;
  const int cached = p.iPrevKeyLen < 0 || p.iPrevKeyLen > kSlots ? 0 : p.iPrevKeyLen;
  if constexpr (kInitials) {
    KQPF_ConvToAscii(typed, c.szKeyWord, n);
    cmp = KQPF_CompareSpell(p.szPrevKey, cached, typed, n);
  } else {
    std::memcpy(gbk, c.szKeyWord, 2u * static_cast<size_t>(n));
    uint16_t prev[kSlots];
    std::memcpy(prev, p.szPrevKey, sizeof prev);
    cmp = KQPF_CompareWord(prev, cached, gbk, n);
  }
  const int g = c.nTarvishType / 100;
  int total = 0;
  bool missing = false;
  if (cmp == 0) {
    total = p.iPrevKeyHits;
  } else {
    ClearList(p, kInitials);
    Text<Unit> key;
    if constexpr (kInitials) {
      std::memcpy(key.units, typed, static_cast<size_t>(n));
      key.n = n;
    } else {
      key.n = L::IndexByTxt(gbk, n, key.units);
      missing = key.n < n;
    }
    unsigned char* marks = p.pucMark;
    if (marks == nullptr) return 0;
    if (cmp == 2) {
      if (!missing) {
        EachName<L, K>(0, [&](int64_t rec, const uint16_t*, int, const Unit* name, int h) {
          unsigned char& mk = marks[rec];
          const int pos = mk & kPosMask;
          if (pos < n) return;
          if ((mk & kMatched) != 0 && pos < h) {
            if (MatchName<K>(name, h, pos, key.units, n, &mk)) ++total;
          } else if (MatchName<K>(name, h, h, key.units, n, &mk)) {
            ++total;
          }
        });
      }
    } else if (n == 1) {
      const Unit k = key.n == 1 ? key.units[0] : Unit{0};
      EachName<L, K>(g, [&](int64_t rec, const uint16_t*, int, const Unit* name, int h) {
        const int q = k != 0 ? FirstOf<K>(name, h, k) : 0;
        if (q > 0) ++total;
        marks[rec] = static_cast<uint8_t>((q > 0 ? kMatched : 0) | (q & kPosMask));
      });
    } else if (cmp == 3) {
      if (!missing) {
        EachName<L, K>(g, [&](int64_t rec, const uint16_t*, int, const Unit* name, int h) {
          if (MatchName<K>(name, h, h, key.units, n, &marks[rec])) ++total;
        });
      }
    } else {  // one character appended
      const Unit k = missing ? Unit{0} : key.units[n - 1];
      EachName<L, K>(0, [&](int64_t rec, const uint16_t*, int, const Unit* name, int h) {
        unsigned char& mk = marks[rec];
        if ((mk & kMatched) == 0) return;
        int q = -1;
        for (int i = mk & kPosMask; i < h && k != 0; ++i) {
          if (name[i] == k) {
            q = i;
            break;
          }
        }
        if (q < 0) {
          mk = static_cast<uint8_t>((n - 1) & kPosMask);
          return;
        }
        ++total;
        if (q + 1 < h) K::Count(name[q + 1]);
        mk = static_cast<uint8_t>(kMatched | ((q + 1) & kPosMask));
      });
    }
    p.siPrevSearchType = c.nSearchType;
    p.siPrevClass = c.nTarvishType;
    std::memset(p.szPrevKey, 0, sizeof p.szPrevKey);
    if constexpr (kInitials) {
      std::memcpy(p.szPrevKey, typed, static_cast<size_t>(n));
      p.iPrevKeyLen = n;
    } else if (cmp == 3 && missing) {
      // The character numbers converted so far: the next request compares unequal.
      std::memcpy(p.szPrevKey, key.units, sizeof(uint16_t) * static_cast<size_t>(key.n));
      p.iPrevKeyLen = key.n;
    } else {
      std::memcpy(p.szPrevKey, gbk, 2u * static_cast<size_t>(n));
      p.iPrevKeyLen = n;
    }
    p.iPrevKeyHits = total;
    if (!kInitials && total > 0) Compact(p);
  }
  if (count != nullptr) *count = p.iLWordNum;
  if (list != nullptr) *list = p.pstLWordList;
  return total;
}

// Entry of either library: checks, cache upkeep on a new type or class, the place variants.
template <class L>
int Entry(TARVISHCONDITION c, int32_t* count, LWORD** list, bool system) {
  auto& p = L::P();
  if (count != nullptr) *count = 0;
  if (list != nullptr) *list = nullptr;
  if (c.lAdminCode / 10000 == 0 || (c.lAdminCode / 100) % 100 == 0 || p.iLibState <= 0) return 0;
  if (c.nSearchType != p.siPrevSearchType || c.nTarvishType != p.siPrevClass) {
    p.iPrevKeyLen = 0;
    p.iPrevKeyHits = 0;
    p.siPrevSearchType = 0;
    std::memset(p.szPrevKey, 0, sizeof p.szPrevKey);
  }
  const bool cross = c.nTarvishType >= 800 && c.nTarvishType <= 899;
  const bool wasCross = p.siPrevClass >= 800 && p.siPrevClass <= 899;
  if (cross) {
    // Cross-road words are not offered: the crossings are not searched here.
    if (system && !wasCross) p.lCurAdmin = 0;
    return 0;
  }
  if (wasCross) p.lCurAdmin = 0;
  if (c.nSearchType == 0)
    return Predict<L, false>(c, count, list, system ? KQPF_IDX_GetOneKeyLWord : nullptr);
  if (c.nSearchType == 2)
    return Predict<L, true>(c, count, list, system ? KQPF_IDX_GetSpellLWord : nullptr);
  return 0;
}

template <class L, bool kInitials>
int ByTxt(const uint16_t* units, int count, int k) {
  using K = Kind<L, kInitials>;
  if (units == nullptr || count <= 0 || L::P().pstLWordList == nullptr) return 0;
  typename K::Unit name[kSlots + 1];
  const int h = K::Expand(units, count > pfmt::kIwNameMask ? pfmt::kIwNameMask : count, name);
  return FirstOf<K>(name, h, static_cast<typename K::Unit>(k));
}

}  // namespace
}  // namespace kqnav::poi

using namespace kqnav::poi;

int KQPF_GetTarvishWord(TARVISHCONDITION c, int32_t* count, LWORD** list) {
  return Entry<SysLib>(c, count, list, true);
}
int PUSER_GetTarvishWord(TARVISHCONDITION c, int32_t* count, LWORD** list) {
  return Entry<UserLib>(c, count, list, false);
}
int KQPF_GetKeyLWord(TARVISHCONDITION c, int32_t* count, LWORD** list) {
  return Predict<SysLib, false>(c, count, list, KQPF_IDX_GetOneKeyLWord);
}
int KQPF_GetSpellLWord(TARVISHCONDITION c, int32_t* count, LWORD** list) {
  return Predict<SysLib, true>(c, count, list, KQPF_IDX_GetSpellLWord);
}
int PUSER_GetKeyLWord(TARVISHCONDITION c, int32_t* count, LWORD** list) {
  return Predict<UserLib, false>(c, count, list, nullptr);
}
int PUSER_GetSpellLWord(TARVISHCONDITION c, int32_t* count, LWORD** list) {
  return Predict<UserLib, true>(c, count, list, nullptr);
}
int KQPF_GetKeyLWordByTxt(const uint16_t* units, int count, int k) {
  return ByTxt<SysLib, false>(units, count, k);
}
int KQPF_GetSpLWordByTxt(const uint16_t* units, int count, int letter) {
  return ByTxt<SysLib, true>(units, count, letter);
}
int PUSER_GetKeyLWordByTxt(const uint16_t* units, int count, int k) {
  return ByTxt<UserLib, false>(units, count, k);
}
int PUSER_GetSpLWordByTxt(const uint16_t* units, int count, int letter) {
  return ByTxt<UserLib, true>(units, count, letter);
}
