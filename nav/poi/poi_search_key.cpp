// Keyword and initials searches over the places of one area: whole area held in memory (with the
// marks of the cached keyword, the class hand-off and the hand-off to the keyword index), mesh by
// mesh in small-memory mode, and the user library. Keywords longer than the 64-slot buffers are
// refused before anything is copied.
#include <cstring>

#include "poi_search_walk.h"
#include "sys_param.h"

namespace kqnav::poi {
namespace {

constexpr int kKeySlots = 64;   // keyword characters or initials letters
constexpr int kNameSlots = 64;  // decoded name
constexpr int kListCap = 512;   // records listed for an empty keyword
constexpr int kListScore = 64;  // their score
constexpr uint8_t kMarkBit = 0x80;

struct TypedKey {
  bool initials = false;
  bool refused = false;
  int len = 0;  // characters, or letters
  uint16_t chars[kKeySlots] = {};
  char letters[kKeySlots] = {};
};

TypedKey ReadTyped(const char* sz, bool initials) {
  TypedKey k;
  k.initials = initials;
  if (sz == nullptr) return k;
  const size_t cap = initials ? kKeySlots : 2 * kKeySlots + 1;
  const size_t bytes = strnlen(sz, cap + 1);
  if (bytes > cap) {
    k.refused = true;
    return k;
  }
  if (initials) {
    k.len = KQPF_ConvToAscii(k.letters, sz, static_cast<int>(bytes));
  } else {
    k.len = static_cast<int>(bytes / 2);
    std::memcpy(k.chars, sz, 2u * static_cast<size_t>(k.len));
  }
  return k;
}

// True when the keyword equals the one the last predictive-word request cached.
template <class P>
bool SameAsCached(const P& p, const TypedKey& k) {
  const int cached =
      p.iPrevKeyLen < 0 ? 0 : (p.iPrevKeyLen > kKeySlots ? kKeySlots : p.iPrevKeyLen);
  if (k.initials) return KQPF_CompareSpell(p.szPrevKey, cached, k.letters, k.len) == 0;
  uint16_t units[kKeySlots];
  std::memcpy(units, p.szPrevKey, sizeof units);
  return KQPF_CompareWord(units, cached, k.chars, k.len) == 0;
}

// Score of one place's name; `decoded` receives the name's length in characters or letters.
template <class L>
int Score(const TypedKey& k, const uint16_t* units, int len, int* decoded) {
  int32_t pos = 0, matched = 0;
  if (k.initials) {
    char s[kNameSlots];
    *decoded = L::Spell(units, len, s, kNameSlots);
    return KQPF_KeySpellMatch(s, *decoded, k.letters, k.len, &pos, &matched);
  }
  uint16_t t[kNameSlots];
  *decoded = L::Txt(units, len, t, kNameSlots);
  return KQPF_KeyWordMatch(t, *decoded, k.chars, k.len, &pos, &matched);
}

// Scores the places of one mesh; only the marked ones when `marked`. False once the scan ends.
template <class L>
bool ScanMesh(const MeshScope& m, const TypedKey& k, bool marked, Collector& col) {
  auto& p = L::P();
  const int64_t count = m.w[pfmt::kMwCount];
  int64_t off = m.name0;
  for (int64_t q = 0; q < count && m.rec0 + q < m.limit; ++q) {
    const int64_t rec = m.rec0 + q;
    const uint16_t w = p.pusIndex[rec];
    const int len = w & pfmt::kIwNameMask;
    const int64_t here = off;
    off += 2 * len;
    if (marked && (p.pucMark == nullptr || (p.pucMark[rec] & kMarkBit) == 0)) continue;
    uint16_t units[pfmt::kIwNameMask + 1];
    if (!PassesDistrict(p, w) || !NameUnits(p, here, len, units)) continue;
    int decoded = 0;
    const int score = Score<L>(k, units, len, &decoded);
    if (!marked && decoded < k.len) continue;
    if (score > 0 &&
        !col.Add(score, static_cast<int32_t>(rec), static_cast<int32_t>(here), decoded))
      return false;
  }
  return true;
}

// Lists the places of one mesh that pass the district filter, with score 64, while `more` lets
// it; false once `more` refuses.
template <class P, class More>
bool ListMesh(const P& p, const MeshScope& m, int* n, More more) {
  const int64_t count = m.w[pfmt::kMwCount];
  int64_t off = m.name0;
  for (int64_t q = 0; q < count && m.rec0 + q < m.limit; ++q) {
    const int64_t rec = m.rec0 + q;
    const uint16_t w = p.pusIndex[rec];
    const int64_t here = off;
    off += 2 * (w & pfmt::kIwNameMask);
    if (!PassesDistrict(p, w)) continue;
    if (!more()) return false;
    StoreEntry(n, kListScore, static_cast<int32_t>(rec), static_cast<int32_t>(here));
  }
  return true;
}

// The whole-area search of either library; `index` answers a system city served by the keyword
// index, `subClass` takes a keyword within a class.
template <class L>
int AreaSearch(SEARCHCONDITION c, PoiSearchCallbackFn cb, bool initials,
               int (*index)(SEARCHCONDITION, PoiSearchCallbackFn),
               int (*subClass)(SEARCHCONDITION, PoiSearchCallbackFn), bool storeType) {
  auto& p = L::P();
  g_stPoiParams.iPoiNum = 0;
  const TypedKey k = ReadTyped(c.szKeyWord, initials);
  if (k.refused || p.iLibState <= 0) return 0;
  if (L::Check(c.lAdminCode, 1) <= 0 || Stopped(p.iStopFlag)) return 0;
  if (index != nullptr && p.pDataBuf == nullptr) return index(c, cb);
  int count = 0;
  if (k.len == 0) {
    int n = 0;
    for (const MeshScope& m : AreaMeshes(p)) {
      if (!ListMesh(p, m, &n, [&] { return n < kListCap; })) break;
    }
    count = n;
    Deliver(n, false, L::Build, cb, p.iStopFlag);
  } else {
    const bool marked = SameAsCached(p, k);
    if (!marked && g_kqNEGlobal.cMemMode != 1 && c.nClassType > 99) {
      SEARCHCONDITION s = c;
      s.lRoadId = c.nSearchType;
      s.nSearchType = 1;
      return subClass(s, cb);
    }
    Collector col;
    col.keyLen = k.len;
    for (const MeshScope& m : AreaMeshes(p)) {
      if (!ScanMesh<L>(m, k, marked, col)) break;
    }
    count = col.matches;
    Deliver(col, L::Build, cb, p.iStopFlag);
  }
  p.siPrevClass = c.nClassType;
  if (storeType) p.siPrevSearchType = c.nSearchType;
  return count;
}

// Small-memory variant: the area head only, then one mesh at a time, one batch per mesh.
int MeshSearch(SEARCHCONDITION c, PoiSearchCallbackFn cb, bool initials) {
  POIPARAMS& p = g_stPoiParams;
  p.iPoiNum = 0;
  const TypedKey k = ReadTyped(c.szKeyWord, initials);
  if (k.refused || p.iLibState <= 0) return 0;
  if (KQPF_CheckAdminCode(c.lAdminCode, 3) <= 0 || Stopped(p.iStopFlag)) return 0;
  int total = 0;
  Collector col;
  col.keyLen = k.len;
  EachMesh(
      c.lAdminCode, [](const int32_t*) { return true; },
      [&](const MeshScope& m) {
        if (k.len == 0) {
          int n = 0;
          ListMesh(p, m, &n, [&] {
            if (total >= kListCap) return false;
            ++total;
            return true;
          });
          Deliver(n, false, KQPF_GetMeshPoiByOff, cb, p.iStopFlag);
          return total < kListCap && !Stopped(p.iStopFlag);
        }
        col.NewBatch();
        ScanMesh<SysLib>(m, k, false, col);
        Deliver(col, KQPF_GetMeshPoiByOff, cb, p.iStopFlag);
        return !Stopped(p.iStopFlag);
      });
  if (k.len > 0) total = col.matches;
  p.siPrevClass = c.nClassType;
  p.siPrevSearchType = c.nSearchType;
  return total;
}

}  // namespace
}  // namespace kqnav::poi

using namespace kqnav::poi;

int KQPF_SearchKeyWord(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return AreaSearch<SysLib>(c, cb, false, KQPF_IDX_SearchOneKeyWord, KQPF_SearchSubClass, false);
}
int KQPF_SearchSpell(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return AreaSearch<SysLib>(c, cb, true, KQPF_IDX_SearchSpell, KQPF_SearchSubClass, false);
}
int KQPF_MIN_SearchKeyWord(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return MeshSearch(c, cb, false);
}
int KQPF_MIN_SearchSpell(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return MeshSearch(c, cb, true);
}
int PUSER_SearchKeyWord(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return AreaSearch<UserLib>(c, cb, false, nullptr, PUSER_SearchSubClass, true);
}
int PUSER_SearchSpell(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  return AreaSearch<UserLib>(c, cb, true, nullptr, PUSER_SearchSubClass, true);
}
