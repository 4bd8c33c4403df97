// Predictive words of a city served by the keyword index: the characters that follow a typed
// keyword (from the next-unit lists) and the letters that follow typed initials (from the next
// letters of the initials postings), counted into the library's predictive list.
#include <cstdint>
#include <cstring>
#include <vector>

#include "poi_idx_read.h"
#include "poi_search.h"

namespace kqnav::poi {
namespace {

namespace ki = kqnav::poi::idx;
namespace kx = kqnav::poiidx;

// The cap limits only iLWordNum. Further entries stay sorted in the list behind the reported
// count.
constexpr int kHandOut = 512;  // predictive words handed out

// Entries of the predictive list: one counter per character, never fewer than the merge needs.
int32_t ListEntries(const POIPARAMS& p) {
  // The larger of the two sizes applies: if KQPF_LWORD_MIN were 100, a siCharNum of 60 would still
  // give 100 entries.
  return p.siCharNum > KQPF_LWORD_MIN ? p.siCharNum : KQPF_LWORD_MIN;
}

// Needs a non-null pstLWordList, which both callers check first. Counting only increments, so
// leftovers from an earlier request would add to the new one.
void ClearCounters(POIPARAMS& p) {
  p.iLWordNum = 0;
  std::memset(p.pstLWordList, 0, sizeof(LWORD) * static_cast<size_t>(ListEntries(p)));
}

void Out(const POIPARAMS& p, int32_t* count, LWORD** list) {
  if (count != nullptr) *count = p.iLWordNum;
  if (list != nullptr) *list = p.pstLWordList;
}

}  // namespace

// Compacts the non-zero counters in character order (wCode from the current character table),
// sorts them by count and hands out at most 512; stores the total.
void HandOutCounters(POIPARAMS& p, int total) {
  LWORD* l = p.pstLWordList;
  int k = 0;
  // Compaction is done in place: k is at most x, so a write cannot reach a counter that is still
  // unread. Counts 0, 5, 0, 2 become 5, 2 with the codes of characters 1 and 3.
  for (int x = 0; x < p.siCharNum; ++x) {
    const uint32_t c = l[x].lCount;
    if (c == 0) continue;
    l[k].wCode = p.pusCurChars != nullptr ? p.pusCurChars[x] : 0;
    l[k].lCount = c;
    ++k;
  }
  // Wipes the old counts left behind the compacted part.
  for (int x = k; x < p.siCharNum; ++x) l[x] = LWORD{0, 0};
  if (k > 1) QSORT_LWORD_DOWN(l, 0, k - 1);
  p.iLWordNum = k < kHandOut ? k : kHandOut;
  p.iPrevKeyHits = total;
}

// Caches a keyword request (type, class, length and GBK text, the rest zeroed).
void CacheKeyword(POIPARAMS& p, TARVISHCONDITION c, const char* key, int n) {
  // The caller must have limited n to kMaxKeyChars, since the copy below has no check of its own.
  p.siPrevSearchType = c.nSearchType;
  p.siPrevClass = c.nTarvishType;
  p.iPrevKeyLen = n;
  std::memset(p.szPrevKey, 0, sizeof p.szPrevKey);
  std::memcpy(p.szPrevKey, key, 2u * static_cast<size_t>(n));
}

// True when the typed keyword equals the cached one.
bool SameKeyword(const POIPARAMS& p, const char* key, int n) {
  uint16_t cached[ki::kMaxKeyChars], typed[ki::kMaxKeyChars];
  std::memcpy(cached, p.szPrevKey, sizeof cached);
  std::memcpy(typed, key, 2u * static_cast<size_t>(n));
  // A cached length out of range is treated as empty, which keeps the comparison inside the local
  // array.
  const int len = p.iPrevKeyLen < 0 || p.iPrevKeyLen > ki::kMaxKeyChars ? 0 : p.iPrevKeyLen;
  return KQPF_CompareWord(cached, len, typed, n) == 0;
}

}  // namespace kqnav::poi

using namespace kqnav::poi;
namespace ki = kqnav::poi::idx;
namespace kx = kqnav::poiidx;

int KQPF_IDX_GetLWord(const uint32_t* entries, const uint16_t* next, int n, int w) {
  POIPARAMS& p = g_stPoiParams;
  if (entries == nullptr || n <= 0 || p.pstLWordList == nullptr) return 0;
  const int chars = p.siCharNum, words = p.siWordNum;
  int counted = 0;
  // With w equal to 0 each entry picks its counter through next[i]; a non-zero w is itself the
  // counter index for every live entry.
  for (int i = 0; i < n; ++i) {
    if (entries[i] == kx::kNoEntry) continue;
    int x = w;
    if (w == 0) {
      if (next == nullptr || next[i] == 0) continue;
      // Next units are 1-based, with characters first and words after them. With 100 characters,
      // unit 101 gives x = 100, hence word 0; if its first character is 5, counter 4 goes up.
      x = next[i] - 1;
      if (x >= chars) {
        if (x - chars >= words || p.pstWordList == nullptr) continue;
        const POIWORDINFO& word = p.pstWordList[x - chars];
        if (word.ausChars[0] == 0) continue;
        x = word.ausChars[0] - 1;
      }
    }
    if (x < 0 || x >= chars) continue;
    ++p.pstLWordList[x].lCount;
    ++counted;
  }
  return counted;
}

int KQPF_IDX_GetOneKeyLWord(TARVISHCONDITION c, int32_t* count, LWORD** list) {
  POIPARAMS& p = g_stPoiParams;
  if (count != nullptr) *count = 0;
  if (list != nullptr) *list = nullptr;
  // The scan stops two bytes past the longest keyword, enough to make n exceed kMaxKeyChars and be
  // rejected below. An odd trailing byte is dropped by the division.
  const size_t bytes = c.szKeyWord != nullptr ? strnlen(c.szKeyWord, 2 * ki::kMaxKeyChars + 2) : 0;
  const int n = static_cast<int>(bytes / 2);
  // Integer division keeps the leading part of the type, so 1203 gives 12.
  const int major = c.nTarvishType / 100;
  if (n == 0 || n > ki::kMaxKeyChars || p.iLibState <= 0 || p.pstLWordList == nullptr ||
      KQPF_CheckAdminCode(c.lAdminCode, 1) <= 0)
    return 0;
  if (SameKeyword(p, c.szKeyWord, n)) {
    Out(p, count, list);
    return p.iPrevKeyHits;
  }
  const int64_t dir = KQPF_IDX_CheckAdminArea(c.lAdminCode);
  const int64_t size = kqnav::poi::FileSize(p.fpKeyIdxFile);
  if (dir <= 0 || size <= 0 || p.pusIndex == nullptr) return 0;
  ClearCounters(p);
  CacheKeyword(p, c, c.szKeyWord, n);
  uint16_t typed[ki::kMaxKeyChars], units[ki::kMaxKeyChars];
  std::memcpy(typed, c.szKeyWord, 2u * static_cast<size_t>(n));
  int m = KQPF_GetIndexByTxt(typed, n, units);
  // Setting m to i cuts the keyword before the first unit outside 1 to siCharNum and also ends the
  // loop: units 7, 0, 9 leave m = 1.
  for (int i = 0; i < m; ++i) {
    if (units[i] == 0 || units[i] > p.siCharNum) m = i;
  }
  int total = 0;
  std::vector<uint32_t> a, b;
  int32_t lastOff = 0;
  // One character: failing entries stay in place, aligned with the next units.
  if (m > 0 && ki::TermList(p, size, dir, units[0] - 1, major, a, m >= 2, &lastOff)) {
    std::vector<uint32_t>* last = &a;
    int len = static_cast<int>(a.size());
    for (int i = 1; i < m && len > 0; ++i) {
      // The last term is read with the flag off, like a lone first character, so its positions
      // still match the next units at lastOff.
      const bool lastChar = i == m - 1;
      if (!ki::TermList(p, size, dir, units[i] - 1, major, b, !lastChar, &lastOff)) {
        len = 0;
        break;
      }
      // len bounds the part of a used in the next round, whereas the last list is walked later at
      // its full size.
      len = KQPF_IDX_GetKeyOffAnd(a.data(), len, b.data(), static_cast<int>(b.size()));
      last = &b;
    }
    std::vector<uint16_t> next;
    if (len > 0 && ki::ReadNextUnits(p.fpKeyIdxFile, size, lastOff,
                                     static_cast<int64_t>(last->size()), next)) {
      total = KQPF_IDX_GetLWord(last->data(), next.data(), static_cast<int>(last->size()), 0);
    }
  }
  // Runs without matches too, so the list ends up empty and the stored total is 0.
  HandOutCounters(p, total);
  Out(p, count, list);
  return total;
}

int KQPF_IDX_GetSpellLWord(TARVISHCONDITION c, int32_t* count, LWORD** list) {
  POIPARAMS& p = g_stPoiParams;
  const int major = c.nTarvishType / 100;
  p.iPoiNum = 0;
  char letters[ki::kMaxKeyChars + 1] = {};
  const int n = ki::SpellLetters(c.szKeyWord, letters);
  if (p.iLibState <= 0 || n <= 0 || p.pstLWordList == nullptr ||
      KQPF_CheckAdminCode(c.lAdminCode, 1) <= 0 || KQPF_IDX_CheckAdminArea(c.lAdminCode) <= 0)
    return 0;
  const int64_t size = kqnav::poi::FileSize(p.fpKeyIdxFile);
  const int64_t table = p.ulKeySpellOff;
  // Called only once a lookup can deliver, so a failed walk leaves the previous list untouched.
  // Slots stay in letter order, unsorted and with zero counts included.
  auto prepare = [&] {
    ClearCounters(p);
    for (int i = 0; i < kx::kSpellLetters; ++i)
      p.pstLWordList[i].wCode = static_cast<uint16_t>('A' + i);
    p.iLWordNum = kx::kSpellLetters;
  };
  int64_t total = 0;
  if (n == 1) {
    prepare();
    // For a single letter the pair table already holds the counts: typed B with e = 3 reads the
    // pair B, C and fills slot 2.
    for (int e = 1; e <= kx::kSpellLetters; ++e) {
      int32_t cnt = 0, off = 0;
      if (!ki::PairEntry(p, size, table, letters[0], static_cast<char>('A' + e - 1), &cnt, &off) ||
          cnt <= 0)
        continue;
      total += cnt;
      p.pstLWordList[e - 1].lCount = static_cast<uint32_t>(cnt);
    }
  } else {
    std::vector<uint32_t> cur;
    if (!ki::WalkPairs(p, size, table, letters, n, major, cur)) return 0;
    prepare();
    total = static_cast<int64_t>(cur.size());
    for (uint32_t e : cur) {
      // A value of 3 raises slot 2, the letter C. Entries with a value outside 1 to 26 still count
      // in total, which can therefore exceed the sum of the slots.
      const uint32_t next = (e >> kx::kSpNextShift) & kx::kSpNextMask;
      if (next >= 1 && next <= 26) ++p.pstLWordList[next - 1].lCount;
    }
  }
  // The sum is kept in 64 bits so that it can be clamped here before narrowing.
  if (total > INT32_MAX) total = INT32_MAX;
  p.iPrevKeyHits = static_cast<int32_t>(total);
  Out(p, count, list);
  return static_cast<int32_t>(total);
}
