// Text matching and sorting shared by both POI libraries: keyword cache comparison, match scores,
// the distance box, script conversion, equal strings, highlight masks and the quicksorts.
#include <cstdlib>
#include <cstring>

#include "poi_search.h"

namespace {

// Cached keyword C of length a against the new keyword N of length b.
template <class T>
int Compare(const T* c, int a, const T* w, int b) {
  // An empty or missing keyword on either side counts as different, so two empty keywords give 3
  // and not 0.
  if (a <= 0 || b <= 0 || c == nullptr || w == nullptr) return 3;
  if (std::abs(a - b) > 1) return 3;
  const int n = a < b ? a : b;
  for (int i = 0; i < n; ++i) {
    if (c[i] != w[i]) return 3;
  }
  // Past the loop the shorter keyword is a prefix of the longer. 0 means equal, 1 that the new
  // keyword adds one unit at the end, 2 that it lost its last unit: cached length 3 against new
  // length 4 gives 1.
  return b < a ? 2 : b - a;
}

// Finds the key's units in order, each at its first place after the one before, so the key may be
// spread over the name. A key without gaps scores 2000 - n, one with a gap 1000 - n, an incomplete
// one 0. Key "AC" in "ABC" skips the B and gives 1000 - 3 = 997.
template <class T>
int Match(const T* name, int n, const T* key, int m, int32_t* pos, int32_t* matched) {
  int score = 2000, count = 0, last = -1;
  bool all = n > 0 && m > 0 && name != nullptr && key != nullptr;
  if (all) {
    for (int j = 0; j < m; ++j) {
      int i = last + 1;
      while (i < n && name[i] != key[j]) ++i;
      if (i >= n) {
        all = false;
        break;
      }
      // Taking the earliest place can anchor the previous unit too soon. If the unit just before
      // this hit equals the previous key unit, the hit still counts as adjoining: "AB" in "AAB"
      // stays at 2000. After a real gap the score remains 1000.
      if (count > 0 && i != last + 1 && score == 2000)
        score = name[i - 1] == key[j - 1] ? 2000 : 1000;
      ++count;
      last = i;
    }
  }
  // Written on failure too: it then tells how many leading key units were found, which the address
  // search uses for its near matches. pos is left untouched on failure.
  if (matched != nullptr) *matched = count;
  if (!all) return 0;
  if (pos != nullptr) *pos = last;
  return score - n;
}

// Lifts the pivot out of a[lo] and fills the hole from alternate ends until the scans meet; that
// index is returned. Both bounds are inclusive. Ascending keys 5, 3, 8: 3 moves to slot 0, the
// pivot lands in slot 1. Entries equal to the pivot end up on its right, and their order among
// themselves is not kept.
template <class E, class Before>
int Partition(E* a, int lo, int hi, Before before) {
  const E pivot = a[lo];
  int i = lo, j = hi;
  while (i < j) {
    while (i < j && !before(a[j], pivot)) --j;
    if (i < j) a[i++] = a[j];
    while (i < j && before(a[i], pivot)) ++i;
    if (i < j) a[j--] = a[i];
  }
  if (i != lo) a[i] = pivot;
  return i;
}

// Recurses into the smaller part and loops over the larger: the stack stays logarithmic and the
// order is the one that sorting both halves recursively gives.
template <class E, class Before>
void Sort(E* a, int lo, int hi, Before before) {
  // An empty range, such as hi = -1 for no entries, ends here at once.
  while (lo < hi) {
    const int p = Partition(a, lo, hi, before);
    if (p - lo < hi - p) {
      Sort(a, lo, p - 1, before);
      lo = p + 1;
    } else {
      Sort(a, p + 1, hi, before);
      hi = p - 1;
    }
  }
}

// "Strictly before the pivot" of each order; the partition keeps entries that are not on the
// pivot's far side.
auto UpBefore = [](const POICANDIDATE& x, const POICANDIDATE& p) { return x.lKey < p.lKey; };
auto DownBefore = [](const POICANDIDATE& x, const POICANDIDATE& p) { return x.lKey > p.lKey; };
auto LwordBefore = [](const LWORD& x, const LWORD& p) { return x.lCount > p.lCount; };

// Walks like Match but reports where the key was found: bit i of the mask stands for name unit i.
// Returns 1 for a whole match; if a unit is missing it returns 0 and the mask keeps the bits found
// so far.
template <class T>
int MatchMask(const T* key, int m, const T* name, int n, int32_t* mask) {
  if (m <= 0 || n < m) {
    *mask = 0;
    return 0;
  }
  // The mask has 32 bits, so later units can't be shown; without the limit the shifts below would
  // be undefined.
  if (m > 32) m = 32;
  if (n > 32) n = 32;
  uint32_t bits = 0;
  int state = 2, count = 0, last = -1;
  for (int j = 0; j < m; ++j) {
    int i = last + 1;
    while (i < n && name[i] != key[j]) ++i;
    if (i >= n) {
      *mask = static_cast<int32_t>(bits);
      return 0;
    }
    // Moves the previous unit's bit next to this hit when the same unit stands there. "AB" in
    // "AAB" first sets bit 0, then swaps it for bit 1 and adds bit 2, giving 6. Once a real gap is
    // met, state 1 ends such moves.
    if (count > 0 && i != last + 1 && state == 2) {
      state = 1;
      if (name[i - 1] == key[j - 1]) {
        bits &= ~(1u << last);
        bits |= 1u << (i - 1);
        state = 2;
      }
    }
    bits |= 1u << i;
    ++count;
    last = i;
  }
  *mask = static_cast<int32_t>(bits);
  return 1;
}

int CharLookup(const uint16_t* table, int n, uint16_t c) {
  if (table == nullptr) return -1;
  for (int k = 0; k < n; ++k) {
    if (table[k] == c) return k;
  }
  return -1;
}

}  // namespace

int KQPF_CompareWord(const uint16_t* cached, int cachedLen, const uint16_t* word, int len) {
  return Compare(cached, cachedLen, word, len);
}

int KQPF_CompareSpell(const char* cached, int cachedLen, const char* word, int len) {
  return Compare(cached, cachedLen, word, len);
}

int KQPF_KeyWordMatch(const uint16_t* name, int n, const uint16_t* key, int m, int32_t* pos,
                      int32_t* matched) {
  return Match(name, n, key, m, pos, matched);
}

int KQPF_KeySpellMatch(const char* name, int n, const char* key, int m, int32_t* pos,
                       int32_t* matched) {
  return Match(name, n, key, m, pos, matched);
}

// Tests a box, not a circle, with separate limits for the two axes. Inside it the result is dx +
// dy + 1, so the centre itself gives 1 and 0 is left to mean outside. Radius 100 gives limits 1684
// and 899.
int KQPF_IsInDistance(int32_t lon0, int32_t lat0, int32_t lon, int32_t lat, int32_t radius) {
  const int64_t limX = static_cast<int64_t>(radius * 16.835742) + 1;
  const int64_t limY = static_cast<int64_t>(radius * 8.983148) + 1;
  // The differences are taken in 64 bits because two 32-bit coordinates can lie further apart than
  // an int32_t holds.
  const int64_t dx = std::llabs(int64_t{lon} - lon0), dy = std::llabs(int64_t{lat} - lat0);
  if (dx < limX && dy < limY) return static_cast<int>(dx + dy + 1);
  return 0;
}

// Language 2 maps the first table to the second, other values but 1 the reverse. The result counts
// replaced characters, so 0 can also mean that out holds a plain copy. No terminator is written.
int KQPF_ConvJFtiCode(const uint16_t* key, int n, uint16_t* out, int language) {
  if (language == 1 || key == nullptr || out == nullptr) return 0;
  const POIPARAMS& p = g_stPoiParams;
  const uint16_t* from = language == 2 ? p.pusSimpChars : p.pusTradChars;
  const uint16_t* to = language == 2 ? p.pusTradChars : p.pusSimpChars;
  int changed = 0;
  for (int i = 0; i < n; ++i) {
    out[i] = key[i];
    const int k = to == nullptr ? -1 : CharLookup(from, p.siCharNum, key[i]);
    if (k >= 0 && to[k] != key[i]) {
      out[i] = to[k];
      ++changed;
    }
  }
  return changed;
}

// The table holds pairs side by side: direction 0 looks among the first members and returns the
// second, direction 1 the reverse. The first fitting pair wins; 0 means none.
uint16_t KQPF_SearchEqChar(uint16_t c, int direction) {
  const POIPARAMS& p = g_stPoiParams;
  if (p.pusEqChars == nullptr || (direction != 0 && direction != 1)) return 0;
  for (int k = 0; k < p.siEqCharNum; ++k) {
    if (p.pusEqChars[2 * k + direction] == c) return p.pusEqChars[2 * k + 1 - direction];
  }
  return 0;
}

// Fills a with the direction 0 equivalents and b with those of direction 1, keeping characters
// that have none. The result is 1 if a differs from the key, 2 if b does, 3 if both do.
int KQPF_GetEqualString(const uint16_t* key, int n, uint16_t* a, uint16_t* b) {
  if (g_stPoiParams.siEqCharNum <= 0 || key == nullptr || a == nullptr || b == nullptr) return 0;
  int ra = 0, rb = 0;
  for (int i = 0; i < n; ++i) {
    const uint16_t x = KQPF_SearchEqChar(key[i], 0);
    a[i] = x > 0 ? x : key[i];
    if (a[i] != key[i]) ra = 1;
    const uint16_t y = KQPF_SearchEqChar(key[i], 1);
    b[i] = y > 0 ? y : key[i];
    if (b[i] != key[i]) rb = 2;
  }
  return ra + rb;
}

// Numbers start at 1, so that 0 can mean the character is not in the table.
int KQPF_SearchIndex(uint16_t c) {
  const POIPARAMS& p = g_stPoiParams;
  return CharLookup(p.pusCurChars, p.siCharNum, c) + 1;
}

int PUSER_SearchIndex(uint16_t c) {
  const USERPARAMS& p = g_stUserParams;
  return CharLookup(p.pusCurChars, p.siCharNum, c) + 1;
}

int PUSER_OrderSearchIndex(uint16_t c) { return PUSER_SearchIndex(c); }

// Zero bytes are dropped rather than ending the text: 'A', 0, 'B', 0 becomes "AB" with result 2.
// The output is not terminated, so the caller must use the count.
int KQPF_ConvToAscii(char* out, const char* in, int len) {
  if (out == nullptr || in == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < len; ++i) {
    if (in[i] != 0) out[n++] = in[i];
  }
  return n;
}

int KQPF_ConvToUnicode(uint16_t* out, const char* in, int len) {
  if (out == nullptr || in == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < len; ++i) {
    // Through unsigned char, bytes from 0x80 up widen to 0x0080 and above instead of being
    // sign-extended to 0xFF80.
    if (in[i] != 0) out[n++] = static_cast<unsigned char>(in[i]);
  }
  return n;
}

int KQPF_SearchEqWord(void) { return 0; }

// Kind 2 matches byte by byte; other kinds match two-byte units, so there a mask bit stands for a
// whole character.
int KQPF_GetMatchInfo(int16_t kind, const char* key, const char* name, int32_t* mask) {
  if (mask == nullptr) return 0;
  const int kb = key == nullptr ? 0 : static_cast<int>(std::strlen(key));
  const int nb = name == nullptr ? 0 : static_cast<int>(std::strlen(name));
  if (kind == 2) return MatchMask(key, kb, name, nb, mask);
  // GBK text in two-byte units; only the first 32 of either side count.
  uint16_t k[32], t[32];
  // An odd last byte is ignored: 5 bytes make 2 units.
  const int m = kb / 2, n = nb / 2;
  if (m <= 0 || n < m) {
    *mask = 0;
    return 0;
  }
  const int mc = m > 32 ? 32 : m, nc = n > 32 ? 32 : n;
  // Copied rather than cast, because a char pointer need not be aligned for uint16_t.
  std::memcpy(k, key, 2u * static_cast<size_t>(mc));
  std::memcpy(t, name, 2u * static_cast<size_t>(nc));
  return MatchMask(k, mc, t, nc, mask);
}

int SORTPART_PINDEX_UP(POICANDIDATE* a, int lo, int hi) { return Partition(a, lo, hi, UpBefore); }
int SORTPART_PINDEX_DOWN(POICANDIDATE* a, int lo, int hi) {
  return Partition(a, lo, hi, DownBefore);
}
int SORTPART_LWORD_DOWN(LWORD* a, int lo, int hi) { return Partition(a, lo, hi, LwordBefore); }

// Both bounds are inclusive: pass the count less one as hi. The result is 1 even for a null array.
int QSORT_PINDEX_UP(POICANDIDATE* a, int lo, int hi) {
  if (a != nullptr) Sort(a, lo, hi, UpBefore);
  return 1;
}

int QSORT_PINDEX_DOWN(POICANDIDATE* a, int lo, int hi) {
  if (a != nullptr) Sort(a, lo, hi, DownBefore);
  return 1;
}

int QSORT_LWORD_DOWN(LWORD* a, int lo, int hi) {
  if (a != nullptr) Sort(a, lo, hi, LwordBefore);
  return 1;
}
