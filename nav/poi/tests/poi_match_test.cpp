// Keyword comparison, match scores, the distance box, highlight masks, conversions and the
// quicksorts' order.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "poi_env.h"
#include "poi_search.h"

// Defined at global scope because the comparison inside std::vector finds it by argument-dependent
// lookup, which does not search the unnamed namespace below.
static bool operator==(const POICANDIDATE& a, const POICANDIDATE& b) {
  return a.lKey == b.lKey && a.lPoiNo == b.lPoiNo && a.lThird == b.lThird;
}

namespace {

using U = std::vector<uint16_t>;
// These are ASCII codes, so the same tables can be narrowed to char for the initials functions.
constexpr uint16_t A = 0x41, B = 0x42, C = 0x43, D = 0x44, X = 0x58;

// The results mean: 0 the same keyword, 1 one character appended, 2 the last character removed, 3
// anything else. Two characters more or fewer already give 3.
TEST(PoiMatch, CompareWordTellsHowTheKeywordChanged) {
  const U cached = {A, B};
  struct Case {
    U word;
    int result;
  } cases[] = {{{A, B, C}, 1},    {{A}, 2},    {{A, B}, 0}, {{A, C}, 3},
               {{A, B, C, D}, 3}, {{B, B}, 3}, {{}, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(KQPF_CompareWord(cached.data(), 2, c.word.data(), static_cast<int>(c.word.size())),
              c.result);
    std::string s(c.word.begin(), c.word.end());
    EXPECT_EQ(KQPF_CompareSpell("AB", 2, s.c_str(), static_cast<int>(s.size())), c.result) << s;
  }
  // The characters are equal, but a cached length of 0 stands for no cached keyword and so never
  // counts as a continuation.
  EXPECT_EQ(KQPF_CompareWord(cached.data(), 0, cached.data(), 2), 3) << "empty cache";
}

// A full match scores 2000 less the name length if contiguous and 1000 less the name length if
// scattered: 2000 - 4 = 1996 against 1000 - 4 = 996. An incomplete match scores 0.
TEST(PoiMatch, KeywordScoresFavourContiguousMatchesAndShortNames) {
  struct Case {
    U name, key;
    int score, pos, matched;
  } cases[] = {
      {{A, B, C, D}, {B, C}, 1996, 2, 2},
      {{A, B, X, C}, {B, C}, 996, 3, 2},
      {{A, B, C, D}, {C, B}, 0, -1, 1},
      {{A, B, A, B}, {B, B}, 996, 3, 2},
      {{A, A, B}, {A, B}, 1997, 2, 2},  // the gap follows an equal pair: still contiguous
      {{A, A, B, A, B}, {A, B, B}, 995, 4, 3},
      {{A, B}, {}, 0, -1, 0},
      {{}, {A}, 0, -1, 0},
  };
  for (const Case& c : cases) {
    int32_t pos = -1, matched = -1;
    EXPECT_EQ(KQPF_KeyWordMatch(c.name.data(), static_cast<int>(c.name.size()), c.key.data(),
                                static_cast<int>(c.key.size()), &pos, &matched),
              c.score);
    // Counts the keyword characters found in order, even when the match fails: for C B in A B C D,
    // C is found, no B follows, and the count is 1.
    EXPECT_EQ(matched, c.matched);
    if (c.score > 0) {
      // The position is the zero-based index of the last matched character: 2 for B C in A B C D.
      EXPECT_EQ(pos, c.pos);
    }
    const std::string name(c.name.begin(), c.name.end()), key(c.key.begin(), c.key.end());
    EXPECT_EQ(KQPF_KeySpellMatch(name.data(), static_cast<int>(name.size()), key.data(),
                                 static_cast<int>(key.size()), &pos, &matched),
              c.score);
  }
}

// Inside the box the result is |dx| + |dy| + 1. The added 1 keeps a hit on the centre apart from
// 0, which means outside.
TEST(PoiMatch, DistanceBoxIsARectangleAroundTheCentre) {
  EXPECT_EQ(KQPF_IsInDistance(116000000, 39000000, 116000000, 39000000, 0), 1);
  EXPECT_EQ(KQPF_IsInDistance(116000000, 39000000, 116000001, 39000000, 0), 0);
  // 100 m: 1684 units of longitude, 899 of latitude.
  EXPECT_EQ(KQPF_IsInDistance(0, 0, 1683, 898, 100), 1683 + 898 + 1);
  // The offsets count by absolute value, and the corner is inside although it lies farther out
  // than either edge: a box, not a circle.
  EXPECT_EQ(KQPF_IsInDistance(0, 0, -1683, -898, 100), 1683 + 898 + 1);
  EXPECT_EQ(KQPF_IsInDistance(0, 0, 1684, 0, 100), 0);
  EXPECT_EQ(KQPF_IsInDistance(0, 0, 0, 899, 100), 0);
}

TEST(PoiMatch, MatchMaskHighlightsTheMatchedPositions) {
  int32_t mask = -1;
  EXPECT_EQ(KQPF_GetMatchInfo(2, "BD", "ABCD", &mask), 1);
  // Bit i stands for name position i, so B at 1 and D at 3 give 0b1010.
  EXPECT_EQ(mask, 0b1010);
  EXPECT_EQ(KQPF_GetMatchInfo(2, "DB", "ABCD", &mask), 0);
  // A failed match returns 0 but leaves the bits found so far: D at position 3 is set, and no B
  // follows it.
  EXPECT_EQ(mask, 0b1000);
  // A gap after an equal pair moves the earlier highlight next to the later one.
  EXPECT_EQ(KQPF_GetMatchInfo(2, "AB", "AAB", &mask), 1);
  EXPECT_EQ(mask, 0b110);
  EXPECT_EQ(KQPF_GetMatchInfo(2, "", "AB", &mask), 0);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(KQPF_GetMatchInfo(2, "ABC", "AB", &mask), 0);
  EXPECT_EQ(KQPF_GetMatchInfo(2, "A", "A", nullptr), 0);
  // GBK text in two-byte units: a 40-character name is highlighted within its first 32.
  std::string name;
  for (int i = 0; i < 40; ++i) name += std::string{'\xB0', static_cast<char>(0xA1 + i)};
  // Takes characters 30 and 35 of the name; the second lies past the 32 positions a mask can hold.
  const std::string key = name.substr(2 * 30, 2) + name.substr(2 * 35, 2);
  EXPECT_EQ(KQPF_GetMatchInfo(0, key.c_str(), name.c_str(), &mask), 0);
  EXPECT_EQ(static_cast<uint32_t>(mask), 1u << 30);
  const std::string last = name.substr(2 * 31, 2);
  EXPECT_EQ(KQPF_GetMatchInfo(0, last.c_str(), name.c_str(), &mask), 1);
  // Position 31 is the sign bit of the mask, hence the unsigned comparison.
  EXPECT_EQ(static_cast<uint32_t>(mask), 1u << 31);
}

TEST(PoiMatch, ConversionsCopyNonZeroBytes) {
  char out[8] = {};
  // The length is passed explicitly, so the zero bytes inside the text do not end it; they are
  // skipped, and three of the five bytes remain.
  EXPECT_EQ(KQPF_ConvToAscii(out, "a\0b\0c", 5), 3);
  EXPECT_STREQ(out, "abc");
  uint16_t wide[8] = {};
  // Every non-zero byte becomes a unit of its own; B0 and A1 are not joined into one GBK
  // character.
  EXPECT_EQ(KQPF_ConvToUnicode(wide, "\xB0\0\xA1", 3), 2);
  EXPECT_EQ(wide[0], 0xB0);
  EXPECT_EQ(wide[1], 0xA1);
  EXPECT_EQ(KQPF_ConvToAscii(nullptr, "a", 1), 0);
  EXPECT_EQ(KQPF_SearchEqWord(), 0);
  const uint16_t key[2] = {A, B};
  uint16_t conv[2] = {7, 7};
  EXPECT_EQ(KQPF_ConvJFtiCode(key, 2, conv, 1), 0);
  EXPECT_EQ(conv[0], 7) << "English leaves the output untouched";
}

// The partition steps with plain recursion on both halves: the reference order.
template <class E, class Part>
void Reference(E* a, int lo, int hi, Part part) {
  if (lo < hi) {
    // The partition step puts one entry in its final place p, so neither half includes it.
    const int p = part(a, lo, hi);
    Reference(a, lo, p - 1, part);
    Reference(a, p + 1, hi, part);
  }
}

TEST(PoiMatch, QuicksortsKeepTheOrderOfTheirPartitionSteps) {
  std::mt19937 rng(53);
  // Builds equal, ascending, descending or random keys. The random ones take just 16 values, which
  // forces many ties, and lPoiNo keeps each entry's starting index.
  auto make = [&](int n, int kind) {
    std::vector<POICANDIDATE> v(n);
    for (int i = 0; i < n; ++i) {
      const int32_t key = kind == 0   ? 7
                          : kind == 1 ? i
                          : kind == 2 ? n - i
                                      : static_cast<int32_t>(rng() % 16);
      v[i] = POICANDIDATE{key, i, -i};
    }
    return v;
  };
  for (int kind = 0; kind < 4; ++kind) {
    for (int n : {1, 2, 3, 17, 300}) {
      for (bool up : {true, false}) {
        // The second array is a copy, since another call of make would draw different random keys.
        std::vector<POICANDIDATE> a = make(n, kind), b = a;
        if (up) {
          QSORT_PINDEX_UP(a.data(), 0, n - 1);
          Reference(b.data(), 0, n - 1, SORTPART_PINDEX_UP);
        } else {
          QSORT_PINDEX_DOWN(a.data(), 0, n - 1);
          Reference(b.data(), 0, n - 1, SORTPART_PINDEX_DOWN);
        }
        for (int i = 0; i < n; ++i) {
          // Comparing place numbers rather than keys also checks the order among entries with
          // equal keys.
          ASSERT_EQ(a[i].lPoiNo, b[i].lPoiNo)
              << "kind " << kind << " n " << n << " up " << up << " at " << i;
        }
        for (int i = 1; i < n; ++i) {
          ASSERT_TRUE(up ? a[i - 1].lKey <= a[i].lKey : a[i - 1].lKey >= a[i].lKey);
        }
        if (kind == 0) {
          EXPECT_EQ(a, make(n, 0)) << "equal keys stay in place";
        }
      }
    }
  }
  // Counts compare unsigned.
  std::vector<LWORD> w = {{1, 5}, {2, 0x80000000u}, {3, 5}, {4, 1}}, r = w;
  // Read as signed, 0x80000000 would be negative and come last; as unsigned it is the largest
  // count and comes first.
  QSORT_LWORD_DOWN(w.data(), 0, 3);
  Reference(r.data(), 0, 3, SORTPART_LWORD_DOWN);
  EXPECT_EQ(w[0].wCode, 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(w[i].wCode, r[i].wCode);
  }
}

// Thread entry: the outcome goes back through arg, and the arrays live on the heap, so the small
// stack serves the calls alone.
void* SortLongRuns(void* arg) {
  const int n = 10000;
  std::vector<LWORD> words(n, LWORD{0xB0A1, 1});
  QSORT_LWORD_DOWN(words.data(), 0, n - 1);
  std::vector<POICANDIDATE> sorted(n);
  for (int i = 0; i < n; ++i) sorted[i] = POICANDIDATE{i, i, 0};
  QSORT_PINDEX_UP(sorted.data(), 0, n - 1);
  // The input is now fully ascending, so sorting it downwards has to reverse it: key 9999 ends up
  // first and 0 last.
  QSORT_PINDEX_DOWN(sorted.data(), 0, n - 1);
  *static_cast<bool*>(arg) =
      words[n - 1].lCount == 1 && sorted[0].lKey == n - 1 && sorted[n - 1].lKey == 0;
  return nullptr;
}

TEST(PoiMatch, LongRunsOfEqualOrSortedKeysSortWithinASmallStack) {
  // Recursing on both halves would nest once per entry: far beyond this stack.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 128 KiB over 10000 nested calls would leave about 13 bytes for each, less than a call frame
  // needs.
  pthread_attr_setstacksize(&attr, 128 * 1024);
  bool ok = false;
  pthread_t t;
  ASSERT_EQ(pthread_create(&t, &attr, SortLongRuns, &ok), 0);
  // The thread writes to the local ok, so the join has to come before ok is read and before this
  // function returns.
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(ok);
}

}  // namespace
