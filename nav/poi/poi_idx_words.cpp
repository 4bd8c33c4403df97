// Word-based search and predictive words over the keyword index: the keyword is split into the
// longest words of the word list, the posting lists of the pieces are intersected, and the search
// widens to the words that contain the keyword, its first piece or its last piece (the 20 with
// the most postings), and to the words that hold the rest of the keyword after its first piece.
// Character arguments of KQPF_IDX_GetIdxByWord are index terms (character number - 1).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "poi_collect.h"
#include "poi_idx_read.h"
#include "poi_search.h"

namespace kqnav::poi {
namespace {

namespace ki = kqnav::poi::idx;
namespace kx = kqnav::poiidx;

constexpr int kWordMax = 6;         // characters of a word
constexpr int kWordListCap = 1024;  // words gathered for one piece
constexpr int kAlternatives = 20;   // longer words tried for a piece
constexpr int kCombinations = 64;   // words that hold the rest of the keyword
constexpr int kWordCands = KQPF_MAX_POI;

int IdxChars() { return g_stPoiParams.siCharNum; }
int IdxWords() { return g_stPoiParams.pstWordList != nullptr ? g_stPoiParams.siWordNum : 0; }

const POIWORDINFO* SplitWordAt(int w) {
  return w >= 0 && w < IdxWords() ? &g_stPoiParams.pstWordList[w] : nullptr;
}
int SplitWordLen(const POIWORDINFO& w) {
  const int n = w.ucLen / 2;
  return n > kWordMax ? kWordMax : n;
}

// Offset of word `sub` as one run inside word `in`, -1 when absent.
int RunAt(const POIWORDINFO& sub, const POIWORDINFO& in) {
  const int ls = SplitWordLen(sub), li = SplitWordLen(in);
  for (int o = 0; ls > 0 && o + ls <= li; ++o) {
    if (std::memcmp(in.ausChars + o, sub.ausChars, 2u * static_cast<size_t>(ls)) == 0) return o;
  }
  return -1;
}

// Splits K (character numbers) into index terms, forward (`reverse` false: from the first
// character) or backward (last piece first).
int Split(const uint16_t* k, int n, uint16_t* out, bool reverse) {
  if (k == nullptr || out == nullptr || n <= 0) return 0;
  if (n > ki::kMaxKeyChars) n = ki::kMaxKeyChars;
  const int words = IdxWords();
  int s = 0, b = 0, e = n;
  while (reverse ? e > 0 : b < n) {
    int taken = 0;
    if (reverse ? e >= 2 : b + 1 < n) {
      for (int len = kWordMax; len >= 2 && taken == 0; --len) {
        const int at = reverse ? e - len : b;
        if (at < 0 || at + len > n) continue;
        for (int w = 0; w < words; ++w) {
          const POIWORDINFO& word = g_stPoiParams.pstWordList[w];
          if (SplitWordLen(word) != len ||
              std::memcmp(word.ausChars, k + at, 2u * static_cast<size_t>(len)) != 0)
            continue;
          out[s++] = static_cast<uint16_t>(IdxChars() + w);
          taken = len;
          break;
        }
      }
    }
    if (taken == 0) {
      out[s++] = static_cast<uint16_t>(k[reverse ? e - 1 : b] - 1);
      taken = 1;
    }
    if (reverse) {
      e -= taken;
    } else {
      b += taken;
    }
  }
  return s;
}

}  // namespace
}  // namespace kqnav::poi

using namespace kqnav::poi;

int KQPF_IDX_SplitKeyWords(const uint16_t* chars, int count, uint16_t* out) {
  return Split(chars, count, out, false);
}

int KQPF_IDX_RevSplitKeyWords(const uint16_t* chars, int count, uint16_t* out) {
  return Split(chars, count, out, true);
}

int KQPF_IDX_GetTextWords(const uint16_t* chars, int count, uint16_t* out, int max) {
  if (chars == nullptr || out == nullptr || count <= 0 || count > kWordMax) return 0;
  int n = 0;
  for (int w = 0; w < IdxWords() && n < max; ++w) {
    const POIWORDINFO& word = g_stPoiParams.pstWordList[w];
    const int len = SplitWordLen(word);
    int32_t pos = 0, matched = 0;
    if (len >= count && KQPF_KeyWordMatch(word.ausChars, len, chars, count, &pos, &matched) > 0)
      out[n++] = static_cast<uint16_t>(IdxChars() + w);
  }
  return n;
}

int KQPF_IDX_GetIdxWords(uint16_t term, uint16_t* out, int max) {
  if (out == nullptr) return 0;
  const int c = IdxChars();
  const POIWORDINFO* sub = term >= c ? SplitWordAt(term - c) : nullptr;
  if (term >= c && sub == nullptr) return 0;
  int n = 0;
  for (int w = 0; w < IdxWords() && n < max; ++w) {
    const POIWORDINFO& word = g_stPoiParams.pstWordList[w];
    bool holds = false;
    if (sub == nullptr) {
      for (int i = 0; i < SplitWordLen(word) && !holds; ++i) holds = word.ausChars[i] == term + 1;
    } else {
      holds = SplitWordLen(word) > SplitWordLen(*sub) && RunAt(*sub, word) >= 0;
    }
    if (holds) out[n++] = static_cast<uint16_t>(c + w);
  }
  return n;
}

int KQPF_IDX_CombinWord(const uint16_t* split, int count, uint16_t* out, int max) {
  if (split == nullptr || out == nullptr) return 0;
  uint16_t chars[ki::kMaxKeyChars];
  int n = 0;
  const int c = IdxChars();
  for (int i = 1; i < count; ++i) {
    const uint16_t t = split[i];
    if (t == 0) continue;
    if (t < c) {
      if (n == ki::kMaxKeyChars) break;
      chars[n++] = static_cast<uint16_t>(t + 1);
      continue;
    }
    const POIWORDINFO* w = SplitWordAt(t - c);
    if (w == nullptr) continue;
    if (n + SplitWordLen(*w) > ki::kMaxKeyChars)
      break;  // a word that would cross the limit ends it
    for (int j = 0; j < SplitWordLen(*w); ++j) chars[n++] = w->ausChars[j];
  }
  return KQPF_IDX_GetTextWords(chars, n, out, max);
}

int KQPF_IDX_GetIdxOrder(const int32_t* dir, uint16_t* list, int n) {
  if (dir == nullptr || list == nullptr) return 1;
  const int terms = IdxChars() + IdxWords();
  auto count = [&](uint16_t t) { return t < terms ? dir[2 * t] : 0; };
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (count(list[i]) < count(list[j])) std::swap(list[i], list[j]);
    }
  }
  return 1;
}

int16_t KQPF_IDX_GetIdxByWord(uint16_t a, uint16_t b) {
  const int c = IdxChars();
  const POIWORDINFO* in = b >= c ? SplitWordAt(b - c) : nullptr;
  if (in == nullptr) return 0;
  const int li = SplitWordLen(*in);
  int after = -1;  // position in `in` just after the occurrence of a
  if (a < c) {
    for (int i = 0; i < li && after < 0; ++i) {
      if (in->ausChars[i] == a + 1) after = i + 1;
    }
  } else if (const POIWORDINFO* sub = SplitWordAt(a - c)) {
    const int o = RunAt(*sub, *in);
    if (o >= 0) after = o + SplitWordLen(*sub);
  }
  if (after < 0 || after >= li || in->ausChars[after] == 0) return 0;
  return static_cast<int16_t>(in->ausChars[after] - 1);
}

namespace kqnav::poi {
namespace {

// The city's keyword directory held whole, with list reading.
struct WordIndex {
  POIPARAMS& p = g_stPoiParams;
  int64_t size = 0;
  std::vector<int32_t> dir;  // count, offset per index term

  bool Load(int64_t at) {
    size = FileSize(p.fpKeyIdxFile);
    const int64_t terms = int64_t{IdxChars()} + IdxWords();
    if (size <= 0 || at <= 0 || terms <= 0 || at > size || terms > (size - at) / 8) return false;
    std::vector<unsigned char> raw(static_cast<size_t>(8 * terms));
    if (!ReadAt(p.fpKeyIdxFile, static_cast<uint64_t>(at), raw.data(), raw.size())) return false;
    dir.resize(static_cast<size_t>(2 * terms));
    for (size_t i = 0; i < dir.size(); ++i) dir[i] = DecodeI32(raw.data() + 4 * i);
    return true;
  }
  int32_t Count(uint16_t t) const { return 2u * t < dir.size() ? dir[2u * t] : 0; }
  int32_t Off(uint16_t t) const { return 2u * t < dir.size() ? dir[2u * t + 1] : 0; }
  // The posting list of a term; places beyond the area are dropped (`closeUp`) or marked.
  bool List(uint16_t t, std::vector<uint32_t>& out, bool closeUp) const {
    out.clear();
    if (Count(t) <= 0 || !ki::ReadList(p.fpKeyIdxFile, size, Off(t), Count(t), out)) return false;
    ki::Filter(p, out, kx::kKwPlaceMask, 0, closeUp);
    return true;
  }
  bool Next(uint16_t t, std::vector<uint16_t>& out) const {
    return ki::ReadNextUnits(p.fpKeyIdxFile, size, Off(t), Count(t), out);
  }
  // The words that contain a term, by posting count, at most 20.
  std::vector<uint16_t> Alternatives(uint16_t t) const {
    std::vector<uint16_t> a(kWordListCap);
    a.resize(static_cast<size_t>(KQPF_IDX_GetIdxWords(t, a.data(), kWordListCap)));
    KQPF_IDX_GetIdxOrder(dir.data(), a.data(), static_cast<int>(a.size()));
    if (a.size() > kAlternatives) a.resize(kAlternatives);
    return a;
  }
};

int Intersect(std::vector<uint32_t>& a, std::vector<uint32_t>& b) {
  const int k = KQPF_IDX_GetKeyOffAnd(a.data(), static_cast<int>(a.size()), b.data(),
                                      static_cast<int>(b.size()));
  a.resize(static_cast<size_t>(k));
  return k;
}

// Walks the split of the keyword, the alternatives of its first piece and, after them, the
// reverse split (search only) and the combinations with the words that hold the rest of the
// keyword. `sink` receives the first piece's list of a one-piece split (Whole) and each
// intersection at the last piece (Last: the intersection, the last list with its marks, its term
// and the following character inside that term's word, or 0).
template <class Sink>
void WalkSplit(const WordIndex& x, const uint16_t* k, int m, bool search, Sink& sink) {
  uint16_t buf[ki::kMaxKeyChars];
  const int pieces = KQPF_IDX_SplitKeyWords(k, m, buf);
  if (pieces <= 0) return;
  std::vector<uint16_t> s(buf, buf + pieces);
  const uint16_t lastFirst = s.back();
  const int c0 = IdxChars();
  std::vector<uint16_t> alts, comb;
  size_t c = 0, ci = 0;
  bool combining = false;
  if (search && sink.Any() && s.size() == 1 && m > 1 && s[0] >= c0) {
    c = 1;
    alts = x.Alternatives(s[0]);
  }
  while (c <= alts.size() && !sink.Full()) {
    const uint16_t first = c == 0 ? s[0] : alts[c - 1];
    std::vector<uint32_t> pl, saved, bl;
    if (x.List(first, pl, true)) {
      if (s.size() == 1) sink.Whole(first, pl);
      for (size_t i = 1; i < s.size() && !sink.Full(); ++i) {
        if (s.size() == 2 || i == s.size() - 1) saved = pl;
        if (!pl.empty() && x.List(s[i], bl, false)) {
          Intersect(pl, bl);
        } else {
          pl.clear();
          bl.clear();
        }
        if (i != s.size() - 1) continue;
        sink.Last(pl, bl, s[i], combining ? KQPF_IDX_GetIdxByWord(lastFirst, s[i]) : 0);
        for (uint16_t b : x.Alternatives(s[i])) {
          if (sink.Full()) break;
          std::vector<uint32_t> q = saved, bb;
          if (x.Count(b) <= 0 || !x.List(b, bb, false)) continue;
          if (!q.empty()) Intersect(q, bb);
          sink.Last(q, bb, b, KQPF_IDX_GetIdxByWord(combining ? lastFirst : s[i], b));
        }
      }
    }
    if (c == 0 && !sink.Full()) alts = x.Alternatives(s[0]);
    ++c;
    if (c <= alts.size() || sink.Full()) continue;
    if (search && !combining && s.size() == 2 && m > 2) {
      uint16_t rbuf[ki::kMaxKeyChars];
      const int r = KQPF_IDX_RevSplitKeyWords(k, m, rbuf);
      if (r <= 0 || rbuf[r - 1] == s[0]) break;
      s.assign(rbuf, rbuf + r);
      std::reverse(s.begin(), s.end());
      alts.clear();
      c = 0;
    } else if (s.size() > 2 || combining) {
      if (!combining) {
        comb.resize(kCombinations);
        comb.resize(static_cast<size_t>(
            KQPF_IDX_CombinWord(s.data(), static_cast<int>(s.size()), comb.data(), kCombinations)));
        combining = true;
      }
      if (ci >= comb.size()) break;
      s = {s[0], comb[ci++]};
      alts.clear();
      c = 0;
    }
  }
}

// Candidates of the word-based search: each place once, score 1000, at most 512.
struct CandSink {
  POIPARAMS& p = g_stPoiParams;
  int n = 0;
  bool Any() const { return n > 0; }
  bool Full() const { return n >= kWordCands; }
  void Add(const std::vector<uint32_t>& list) {
    for (uint32_t e : list) {
      if (Full()) return;
      if (e == kx::kNoEntry) continue;
      const int32_t place = static_cast<int32_t>(kx::KwPlace(e));
      bool seen = false;
      for (int i = 0; i < n && !seen; ++i) seen = p.pstCandList[i].lPoiNo == place;
      if (!seen) p.pstCandList[n++] = POICANDIDATE{1000, place, 0};
    }
  }
  void Whole(uint16_t, const std::vector<uint32_t>& list) { Add(list); }
  void Last(const std::vector<uint32_t>& hits, const std::vector<uint32_t>&, uint16_t, int) {
    Add(hits);
  }
};

// Counting of the word-based predictive words into the predictive list.
struct CountSink {
  const WordIndex& x;
  int64_t total = 0;
  bool Any() const { return false; }
  bool Full() const { return false; }
  void Count(const std::vector<uint32_t>& list, uint16_t t, int e) {
    if (list.empty()) return;
    std::vector<uint16_t> next;
    if (e > 0) {
      total += KQPF_IDX_GetLWord(list.data(), nullptr, static_cast<int>(list.size()), e);
    } else if (x.Next(t, next) && next.size() == list.size()) {
      total += KQPF_IDX_GetLWord(list.data(), next.data(), static_cast<int>(list.size()), 0);
    }
  }
  void Whole(uint16_t t, const std::vector<uint32_t>&) {
    std::vector<uint32_t> all;
    if (x.List(t, all, false)) Count(all, t, 0);
  }
  void Last(const std::vector<uint32_t>& hits, const std::vector<uint32_t>& last, uint16_t t,
            int e) {
    if (!hits.empty()) Count(last, t, e);
  }
};

// Keyword as character numbers: m leading characters found in the character table.
int KeyChars(const char* sz, int n, uint16_t* k) {
  uint16_t typed[ki::kMaxKeyChars];
  std::memcpy(typed, sz, 2u * static_cast<size_t>(n));
  int m = KQPF_GetIndexByTxt(typed, n, k);
  for (int i = 0; i < m; ++i) {
    if (k[i] == 0 || k[i] > IdxChars()) m = i;
  }
  return m;
}

int KeyLen(const char* sz) {
  const size_t bytes = sz != nullptr ? strnlen(sz, 2 * ki::kMaxKeyChars + 2) : 0;
  return static_cast<int>(bytes / 2);
}

}  // namespace
}  // namespace kqnav::poi

int KQPF_IDX_SearchKeyWord(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  if (p.fpKeyIdxFile == nullptr) return 0;
  const int n = KeyLen(c.szKeyWord);
  if (n <= 0 || n > ki::kMaxKeyChars || p.iLibState <= 0 ||
      KQPF_CheckAdminCode(c.lAdminCode, 1) <= 0 || Stopped(p.iStopFlag) ||
      p.pstCandList == nullptr || p.pusIndex == nullptr)
    return 0;
  const int32_t at = KQPF_IDX_CheckAdminArea(c.lAdminCode);
  WordIndex x;
  if (at <= 0 || !x.Load(at)) return 0;
  uint16_t k[ki::kMaxKeyChars];
  const int m = KeyChars(c.szKeyWord, n, k);
  CandSink sink;
  if (m >= 1 && m <= kWordMax) {
    uint16_t words[kWordListCap];
    const int nw = KQPF_IDX_GetTextWords(k, m, words, kWordListCap);
    std::vector<uint32_t> list;
    for (int i = 0; i < nw && !sink.Full(); ++i) {
      if (x.List(words[i], list, true)) sink.Add(list);
    }
  }
  if (m > 0 && !sink.Full()) WalkSplit(x, k, m, true, sink);
  if (sink.n > 0) KQPF_IDX_GetPoiByIndexs(sink.n);
  if (!Stopped(p.iStopFlag) && cb != nullptr) cb(p.pstPoiList, p.iPoiNum);
  return sink.n;
}

int KQPF_IDX_GetKeyLWord(TARVISHCONDITION c, int32_t* count, LWORD** list) {
  POIPARAMS& p = g_stPoiParams;
  if (count != nullptr) *count = 0;
  if (list != nullptr) *list = nullptr;
  const int n = KeyLen(c.szKeyWord);
  if (n <= 0 || n > ki::kMaxKeyChars || p.iLibState <= 0 || p.pstLWordList == nullptr ||
      KQPF_CheckAdminCode(c.lAdminCode, 1) <= 0 || p.pusIndex == nullptr)
    return 0;
  const int32_t at = KQPF_IDX_CheckAdminArea(c.lAdminCode);
  WordIndex x;
  if (at <= 0 || !x.Load(at)) return 0;
  if (SameKeyword(p, c.szKeyWord, n)) {
    if (count != nullptr) *count = p.iLWordNum;
    if (list != nullptr) *list = p.pstLWordList;
    return p.iPrevKeyHits;
  }
  p.iLWordNum = 0;
  const int entries = p.siCharNum > KQPF_LWORD_MIN ? p.siCharNum : KQPF_LWORD_MIN;
  std::memset(p.pstLWordList, 0, sizeof(LWORD) * static_cast<size_t>(entries));
  CacheKeyword(p, c, c.szKeyWord, n);
  uint16_t k[ki::kMaxKeyChars];
  const int m = KeyChars(c.szKeyWord, n, k);
  CountSink sink{x};
  if (m >= 1 && m <= kWordMax) {
    uint16_t words[kWordListCap];
    const int nw = KQPF_IDX_GetTextWords(k, m, words, kWordListCap);
    std::vector<uint32_t> l;
    for (int i = 0; i < nw; ++i) {
      if (!x.List(words[i], l, false)) continue;
      sink.Count(l, words[i], KQPF_IDX_GetIdxByWord(static_cast<uint16_t>(k[m - 1] - 1), words[i]));
    }
  }
  if (m > 0) WalkSplit(x, k, m, false, sink);
  const int total = sink.total > INT32_MAX ? INT32_MAX : static_cast<int>(sink.total);
  HandOutCounters(p, total);
  if (count != nullptr) *count = p.iLWordNum;
  if (list != nullptr) *list = p.pstLWordList;
  return total;
}
