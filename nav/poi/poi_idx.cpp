// Keyword index allpoi.idx of the system library: opening per data directory, the city records,
// the class filter, the posting-list intersection, candidates and records from index hits, and the
// one-keyword and initials searches. Every count and offset is checked against the file size before
// anything is read or allocated; places beyond the area's place count are passed over.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "le_codec.h"
#include "poi_collect.h"
#include "poi_errors.h"
#include "poi_file_format.h"
#include "poi_idx_format.h"
#include "poi_idx_read.h"
#include "poi_index_words.h"
#include "poi_io.h"
#include "poi_params.h"
#include "poi_search.h"
#include "pub_error.h"

using namespace kqnav::poi;
namespace ix = kqnav::poiidx;
namespace pf = kqnav::poifmt;
namespace ki = kqnav::poi::idx;

namespace kqnav::poi {
namespace {

// Hands the candidates to the record builder and the records to the callback.
void Finish(POIPARAMS& p, int n, PoiSearchCallbackFn cb) {
  if (n <= 0) return;
  KQPF_IDX_GetPoiByIndexs(n);
  if (!Stopped(p.iStopFlag) && cb != nullptr) cb(p.pstPoiList, p.iPoiNum);
}

// A keyword's posting lists read in place from the mapped index. Only the places every list holds
// can give candidates, and since every list is in place order a place's answer depends on that
// place's entries only: those entries go through the same intersection as whole lists would, in the
// keyword's order, so the candidates are the ones the whole-list intersection gives, and the walk
// stops at the first place beyond a full batch. Lists not in place order (or holding the no-entry
// mark) are left to the whole-list intersection: false then, nothing written.
//
// What a search learns of a list once is kept while the index file stays open and the same file
// (device, inode, length, change and modification times): whether it is in place order and, for a
// list naming one place in 32 or more, the set of its places as a bitmap, the places it names twice
// and those it names three times or more, and its first entry of every word of 64 places. The
// places held by every dense list are then met a word at a time, and a dense list finds a place's
// first entry by counting the bits below it (and, in a word with a place named twice, a short walk
// on from there). A dense list also keeps, per place it names, the positions of its character
// there as a mask (two bytes per place named), which refuses the places whose characters are out of
// order before anything else of them is read. Where the mask says all the file says of a place (its
// entries in ascending positions below 15, no gap marks in the list), the place's entries are made
// from it instead of being read. All of it counts against one budget of 16 MiB; a list learnt once
// the budget is spent stays sparse.
constexpr int64_t kDenseShare = 32;              // dense: at least one entry per 32 places
constexpr std::size_t kFactsBudget = 16u << 20;  // bytes of bitmaps and entry tables kept
constexpr uint16_t kMaskPositions = 15;          // positions a place's mask shows
constexpr uint16_t kMaskOverflow = 0x8000;

// An entry's bit in its place's mask: bit q for position q below 15, and bit 15 where the mask
// cannot stand for the entry (position 15 or beyond, or not after the place's entry before it).
inline uint32_t PositionBit(uint32_t pos, bool afterBefore) {
  return (pos < kMaskPositions ? 1u << pos : 0u) |
         (pos >= kMaskPositions || !afterBefore ? kMaskOverflow : 0u);
}

struct ListFacts {
  bool ordered = false;
  // Dense lists, one element per word of 64 places (bit q of word w is place 64w + q):
  std::vector<uint64_t> bits;    // places held
  std::vector<uint64_t> multi;   // places with more than one entry
  std::vector<uint64_t> triple;  // places with three entries or more
  // Per word, side by side as they are read together: the first entry of the word's places (or
  // of the places after), and the number of places held in the words before.
  struct WordStart {
    uint32_t first, rank;
  };
  std::vector<WordStart> start;
  // Per place held, in place order: bit q for an entry at position q (0..14), bit 15 when the
  // place has an entry the mask cannot show (position 15 or beyond, or out of order).
  std::vector<uint16_t> mask;
  bool exact = false;  // no entry carries a gap mark: a mask without bit 15 is the place's entries
};

// A posting list by offset and entry count.
struct ListAt {
  int64_t off, count;
  bool operator<(const ListAt& o) const { return off != o.off ? off < o.off : count < o.count; }
};

using FileIdentity = std::array<int64_t, 7>;
struct LearntLists {
  FileIdentity file{};
  std::map<ListAt, ListFacts> lists;
  std::size_t denseBytes = 0;
};
LearntLists m_learnt;

void ForgetLists() { m_learnt = LearntLists{}; }

const ListFacts& FactsOf(const struct stat& file, const unsigned char* at, int64_t off,
                         int64_t count) {
  const FileIdentity id{static_cast<int64_t>(file.st_dev),
                        static_cast<int64_t>(file.st_ino),
                        static_cast<int64_t>(file.st_size),
                        file.st_mtim.tv_sec,
                        file.st_mtim.tv_nsec,
                        file.st_ctim.tv_sec,
                        file.st_ctim.tv_nsec};
  if (m_learnt.file != id) {
    ForgetLists();
    m_learnt.file = id;
  }
  const auto found = m_learnt.lists.find(ListAt{off, count});
  if (found != m_learnt.lists.end()) return found->second;
  ListFacts f;
  f.ordered = true;
  uint32_t last = 0;
  int64_t held = 0;  // places named
  for (int64_t i = 0; i < count && f.ordered; ++i) {
    const uint32_t e = kqnav::DecodeU32(at + 4 * i);
    f.ordered = e != ix::kNoEntry && ix::KwPlace(e) >= last;
    held += i == 0 || ix::KwPlace(e) != last ? 1 : 0;
    last = ix::KwPlace(e);
  }
  // `last` is the highest place of an ordered list.
  const int64_t words = int64_t{last} / 64 + 1;
  const auto bytes = static_cast<std::size_t>(32 * words + 2 * held);
  if (f.ordered && count * kDenseShare >= int64_t{last} + 1 &&
      m_learnt.denseBytes + bytes <= kFactsBudget) {
    f.bits.assign(static_cast<std::size_t>(words), 0);
    f.multi.assign(static_cast<std::size_t>(words), 0);
    f.triple.assign(static_cast<std::size_t>(words), 0);
    f.start.assign(static_cast<std::size_t>(words),
                   ListFacts::WordStart{static_cast<uint32_t>(count), static_cast<uint32_t>(held)});
    f.mask.reserve(static_cast<std::size_t>(held));
    f.exact = true;
    int64_t w = 0;
    uint32_t prev = ix::kNoEntry, before = ix::kNoEntry;
    uint16_t lastPos = 0;
    for (int64_t i = 0; i < count; ++i) {
      const uint32_t e = kqnav::DecodeU32(at + 4 * i);
      const uint32_t place = ix::KwPlace(e);
      const auto pos = static_cast<uint16_t>(ix::KwPos(e));
      const uint64_t bit = uint64_t{1} << (place % 64);
      if (place == prev) f.multi[place / 64] |= bit;
      if (place == before) f.triple[place / 64] |= bit;
      before = prev;
      f.bits[place / 64] |= bit;
      for (; w <= place / 64; ++w) {
        f.start[static_cast<std::size_t>(w)] =
            ListFacts::WordStart{static_cast<uint32_t>(i), static_cast<uint32_t>(f.mask.size())};
      }
      f.exact = f.exact && (e & ix::kKwGapBit) == 0;
      // Entries of a place need not be in position order: the mask then only prefilters.
      const auto add = static_cast<uint16_t>(PositionBit(pos, place != prev || pos > lastPos));
      if (place != prev)
        f.mask.push_back(add);
      else
        f.mask.back() |= add;
      prev = place;
      lastPos = pos;
    }
    m_learnt.denseBytes += bytes;
  }
  return m_learnt.lists.emplace(ListAt{off, count}, std::move(f)).first->second;
}

// Set bits of a word, counted in parallel (the build targets processors without a count
// instruction, where the compiler's built-in is a library call; where the processor has one, the
// compiler makes this count that instruction).
inline int PlacesIn(uint64_t x) {
  x = x - (x >> 1 & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + (x >> 2 & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

struct MappedList {
  const unsigned char* at = nullptr;
  int64_t count = 0, pos = 0;
  const ListFacts* facts = nullptr;
  bool Dense() const { return !facts->bits.empty(); }
  uint32_t Place(int64_t i) const { return ix::KwPlace(kqnav::DecodeU32(at + 4 * i)); }
  // First entry from pos on whose place is at least `place` (count when none): a dense list
  // counts it from its word's first entry, a sparse one leaps (exponential then binary search).
  int64_t Seek(uint32_t place) const {
    int64_t lo = pos;
    if (Dense()) {
      const std::size_t w = place / 64;
      if (w >= facts->bits.size()) return count;
      // Every place held below it in the word has one entry, or more when it is named twice: the
      // count of those places is exact in the first case and where a walk starts in the second.
      const uint64_t below = (uint64_t{1} << (place % 64)) - 1;
      lo = int64_t{facts->start[w].first} + PlacesIn(facts->bits[w] & below);
      if ((facts->multi[w] & below) == 0) return lo;
      while (lo < count && Place(lo) < place) ++lo;
      return lo;
    }
    if (lo >= count || Place(lo) >= place) return lo;
    int64_t hi = lo + 1, step = 1;
    while (hi < count && Place(hi) < place) {
      lo = hi;
      step *= 2;
      hi = lo + step;
    }
    if (hi > count) hi = count;
    while (hi - lo > 1) {
      const int64_t mid = lo + (hi - lo) / 2;
      (Place(mid) < place ? lo : hi) = mid;
    }
    return hi;
  }
};

// Candidates of one place that every list holds: its entries intersected in the keyword's order.
// False once the batch is full and this place would start a new candidate.
class PlaceVisitor {
 public:
  PlaceVisitor(POIPARAMS& p, MappedList* lists, int n, int major)
      : p_(p), lists_(lists), n_(n), major_(major) {
    for (int i = 0; i < n_; ++i) {
      int j = 0;
      while (lists_[j].facts != lists_[i].facts) ++j;
      same_[i] = j;
      inexact_[i] = lists_[i].Dense() && !lists_[i].facts->exact ? kMaskOverflow : 0u;
    }
  }
  int found() const { return m_; }
  // For a place every list holds, where every list is dense: false when the lists' position masks
  // show that its characters cannot come in the keyword's order (each character takes its earliest
  // position after the one before); true as well when a mask cannot tell. Worked out for every list
  // without a branch, as its outcome cannot be predicted.
  // The masks are read through `slots` (MaskSlots); those Visit takes are left in `masks`.
  bool HeldInOrder(const uint16_t* const* slots, uint32_t* masks) const {
    uint32_t raw[ki::kMaxKeyChars];
    for (int i = 0; i < n_; ++i) {
      raw[i] = *slots[i];
      masks[i] = raw[i] | inexact_[i];
    }
    return InOrder(raw);
  }
  // Where each list keeps its mask of a place that every list holds (every list dense); each is
  // asked for, so that the misses of a batch of places overlap.
  [[gnu::always_inline]] void MaskSlots(uint32_t place, const uint16_t** slots) const {
    for (int i = 0; i < n_; ++i) {
      if (same_[i] != i) {
        slots[i] = slots[same_[i]];
        continue;
      }
      slots[i] = &MaskOf(*lists_[i].facts, place);
      __builtin_prefetch(slots[i]);
    }
  }

  // Asks for the bitmap words and word starts of word w.
  [[gnu::always_inline]] void PrefetchWords(const uint64_t* const* need, int nn,
                                            std::size_t w) const {
    for (int k = 0; k < nn; ++k) __builtin_prefetch(need[k] + w);
    for (int i = 0; i < n_; ++i) {
      const ListFacts& f = *lists_[i].facts;
      if (w < f.start.size()) __builtin_prefetch(&f.start[w]);
    }
  }
  // Asks for what Visit reads of a place first: its index word and, of each dense list, its mask
  // or, where the mask does not say all, its entries.
  [[gnu::always_inline]] void PrefetchVisit(uint32_t place, bool masksAtHand) const {
    if (place < ki::IndexedPlaces(p_)) __builtin_prefetch(p_.pusIndex + place);
    for (int i = 0; i < n_; ++i) {
      const MappedList& l = lists_[i];
      if (!l.Dense() || place / 64 >= l.facts->bits.size()) continue;
      if (l.facts->exact) {
        if (!masksAtHand) __builtin_prefetch(&MaskOf(*l.facts, place));
      } else {
        const int64_t lo = l.Seek(place);
        if (lo < l.count) __builtin_prefetch(l.at + 4 * lo);
      }
    }
  }

  bool Visit(uint32_t place) {
    uint32_t masks[ki::kMaxKeyChars];
    for (int i = 0; i < n_; ++i) masks[i] = same_[i] == i ? PlaceMask(i, place) : masks[same_[i]];
    return Visit(place, masks);
  }
  // The same with the lists' masks of the place at hand (as PlaceMask gives them).
  bool Visit(uint32_t place, const uint32_t* masks) {
    uint32_t unknown = 0;
    for (int i = 0; i < n_; ++i) unknown |= masks[i] & kMaskOverflow;
    if (unknown == 0) {
      // Every list's entries of the place are its mask's positions, in ascending order and without
      // gap marks. The intersection then keeps, of each entry of the list so far, the next list's
      // first entry after it, marked as a gap unless it comes right after: so the place gives a
      // candidate when the last step keeps any, scored as next to each other when some entry
      // before the last step has the last character right after it.
      uint32_t held = n_ > 0 ? masks[0] : 0, before = 0;
      for (int i = 1; i < n_ && held != 0; ++i) {
        before = held;
        held = 0;
        for (uint32_t x = before; x != 0; x &= x - 1) {
          const uint32_t after = masks[i] & ~((2u << __builtin_ctz(x)) - 1);
          held |= after & (0u - after);
        }
      }
      if (held == 0 || !ki::Passes(p_, place, major_)) return true;
      const bool apart = n_ > 1 && ((before << 1) & masks[n_ - 1]) == 0;
      return Add(place, apart);
    }
    // Else the file's entries, through the intersection itself. It is empty unless the characters
    // occur here in the keyword's order: the position masks refuse most such places before any
    // entry is gathered; then, list by list, the earliest occurrence after the one before is the
    // one to try, and the first list that has none ends the visit.
    if (!InOrder(masks)) return true;
    for (int i = 0, last = -1; i < n_; ++i) {
      const int same = same_[i];  // a character met before in the keyword: entries found already
      if (same == i) Gather(i, place, ent_[i]);
      const std::vector<uint32_t>& e = ent_[same];
      std::size_t k = 0;
      while (k < e.size() && static_cast<int>(ix::KwPos(e[k])) <= last) ++k;
      if (k == e.size()) return true;
      last = static_cast<int>(ix::KwPos(e[k]));
    }
    if (!ki::Passes(p_, place, major_)) return true;
    cur_ = ent_[0];
    int len = static_cast<int>(cur_.size());
    for (int i = 1; i < n_ && len > 0; ++i) {
      next_ = ent_[same_[i]];
      len = KQPF_IDX_GetKeyOffAnd(cur_.data(), len, next_.data(), static_cast<int>(next_.size()));
    }
    if (len == 0) return true;
    bool apart = true;
    for (int i = 0; i < len; ++i)
      apart = apart && (cur_[static_cast<size_t>(i)] & ix::kKwGapBit) != 0;
    return Add(place, apart);
  }

 private:
  // The mask of a place a dense list holds.
  static const uint16_t& MaskOf(const ListFacts& f, uint32_t place) {
    const std::size_t w = place / 64;
    const uint64_t below = (uint64_t{1} << (place % 64)) - 1;
    return f.mask[f.start[w].rank + static_cast<uint32_t>(PlacesIn(f.bits[w] & below))];
  }
  // The place's candidate, scored as its characters next to each other or apart; false when the
  // batch is full.
  bool Add(uint32_t place, bool apart) {
    if (m_ == KQPF_MAX_POI) return false;
    const int nl = ki::NameLen(p_, place);
    p_.pstCandList[m_++] = POICANDIDATE{(apart ? 1000 : 2000) - nl, static_cast<int32_t>(place), 0};
    return true;
  }
  // Whether masks of the keyword's lists at one place allow its characters in the keyword's order
  // (each takes its earliest position after the one before), or cannot tell; without a branch, as
  // the outcome cannot be predicted.
  bool InOrder(const uint32_t* masks) const {
    uint32_t least = 0;  // lowest position the next character may take
    uint32_t ok = 1, unknown = 0;
    for (int i = 0; i < n_; ++i) {
      unknown |= masks[i] & kMaskOverflow;
      const uint32_t free = masks[i] & (kMaskOverflow - 1) & (~0u << least);
      ok &= free != 0 ? 1 : 0;
      least = static_cast<uint32_t>(__builtin_ctz(free | 1u << kMaskPositions)) + 1;
    }
    return (ok | unknown) != 0;
  }
  // List i's position mask of a place: kept for a dense list, made from the entries of a sparse
  // one; 0 when the list does not hold the place.
  uint32_t PlaceMask(int i, uint32_t place) const {
    const MappedList& l = lists_[i];
    if (l.Dense()) {
      if (place / 64 >= l.facts->bits.size() ||
          (l.facts->bits[place / 64] >> (place % 64) & 1) == 0)
        return 0;
      return MaskOf(*l.facts, place) | inexact_[i];
    }
    uint32_t m = 0;
    int last = -1;
    for (int64_t e = l.Seek(place); e < l.count && l.Place(e) == place; ++e) {
      const uint32_t entry = kqnav::DecodeU32(l.at + 4 * e);
      const int q = static_cast<int>(ix::KwPos(entry));
      m |= PositionBit(static_cast<uint32_t>(q), q > last) |
           ((entry & ix::kKwGapBit) != 0 ? kMaskOverflow : 0u);
      last = q;
    }
    return m;
  }
  // List i's entries of the place, in file order: made from its mask where that says all the
  // file says, else read.
  void Gather(int i, uint32_t place, std::vector<uint32_t>& out) const {
    out.clear();
    const MappedList& l = lists_[i];
    if (const uint32_t m = l.Dense() ? PlaceMask(i, place) : kMaskOverflow;
        (m & kMaskOverflow) == 0) {
      for (uint32_t b = m; b != 0; b &= b - 1)
        out.push_back(place | static_cast<uint32_t>(__builtin_ctz(b)) << ix::kKwPosShift);
      return;
    }
    for (int64_t e = l.Seek(place); e < l.count && l.Place(e) == place; ++e)
      out.push_back(kqnav::DecodeU32(l.at + 4 * e));
  }
  POIPARAMS& p_;
  MappedList* lists_;
  int n_, major_, m_ = 0;
  int same_[ki::kMaxKeyChars];  // the first of the keyword's lists that is list i's list
  // kMaskOverflow for a dense list whose masks are not all the file says (its gap marks), else 0.
  uint32_t inexact_[ki::kMaxKeyChars];
  std::vector<uint32_t> ent_[ki::kMaxKeyChars];
  std::vector<uint32_t> cur_, next_;
};

// The mapped search counts bits for every place it meets: on x86-64, whose baseline has no count
// instruction, it is built a second time for processors that have one (MappedKeywordSearch below
// picks).
[[gnu::always_inline]] inline bool MappedKeywordSearchIn(POIPARAMS& p, int64_t dir,
                                                         const uint16_t* units, int n, int major,
                                                         int* found) {
  std::size_t bytes = 0;
  const unsigned char* map = MappedBytes(p.fpKeyIdxFile, &bytes);
  struct stat file;
  if (map == nullptr || fstat(fileno(p.fpKeyIdxFile), &file) != 0 ||
      file.st_size != static_cast<off_t>(bytes))
    return false;
  const auto size = static_cast<int64_t>(bytes);
  MappedList lists[ki::kMaxKeyChars];
  for (int i = 0; i < n; ++i) {
    int32_t count = 0, off = 0;
    // What the whole-list reads would refuse gives no candidates.
    if (!ki::TermEntry(p, size, dir, units[i] - 1, &count, &off) || count <= 0 || off < 0 ||
        count > size / 4 || off > size - int64_t{4} * count) {
      *found = 0;
      return true;
    }
    const ListFacts& f = FactsOf(file, map + off, off, count);
    if (!f.ordered) return false;
    lists[i] = MappedList{map + off, count, 0, &f};
  }
  PlaceVisitor visit(p, lists, n, major);
  // The sparse lists, shortest first: the shortest leads, the others are leapt through.
  int sparse[ki::kMaxKeyChars], ns = 0;
  for (int i = 0; i < n; ++i)
    if (!lists[i].Dense()) sparse[ns++] = i;
  std::sort(sparse, sparse + ns, [&](int x, int y) { return lists[x].count < lists[y].count; });
  // The bitmaps a place must be in: each dense list's places, and the places it names more than
  // once (three times) when its character comes twice (three times or more) in the keyword.
  const uint64_t* need[3 * ki::kMaxKeyChars];
  int nn = 0;
  std::size_t words = SIZE_MAX;  // of every such bitmap (a list's bitmaps are of one length)
  for (int i = 0; i < n; ++i) {
    if (!lists[i].Dense()) continue;
    int same = 0;
    bool seen = false;
    for (int j = 0; j < n; ++j) {
      if (lists[j].facts != lists[i].facts) continue;
      ++same;
      seen = seen || j < i;
    }
    if (seen) continue;
    const ListFacts& f = *lists[i].facts;
    words = std::min(words, f.bits.size());
    need[nn++] = f.bits.data();
    if (same > 1) need[nn++] = f.multi.data();
    if (same > 2) need[nn++] = f.triple.data();
  }
  if (ns == 0) {
    // Every list dense: the places they all hold, a word at a time.
    // Places every bitmap holds are gathered over several words into a batch whose position
    // masks are asked for together; the batch's places whose positions allow the keyword's order
    // (tested without a branch) then have what their visits read asked for together, and are
    // visited.
    constexpr int kBatch = 48;
    constexpr std::size_t kAhead = 64;  // words
    uint32_t held[kBatch + 64], kept[kBatch + 64];
    // Per place of the batch, per list: where its mask lies, and for the places kept the masks.
    std::vector<const uint16_t*> slots(static_cast<std::size_t>((kBatch + 64) * n));
    std::vector<uint32_t> masks(static_cast<std::size_t>((kBatch + 64) * n));
    int nh = 0;
    for (std::size_t w = 0; w < words; ++w) {
      // The bitmaps and word starts are read in order: asked for a few lines ahead.
      if (w % 8 == 0 && w + kAhead < words) visit.PrefetchWords(need, nn, w + kAhead);
      uint64_t all = ~uint64_t{0};
      // Without a branch: whether a word holds such a place cannot be predicted.
      for (int k = 0; k < nn; ++k) all &= need[k][w];
      for (; all != 0; all &= all - 1) {
        const auto place =
            static_cast<uint32_t>(64 * w + static_cast<std::size_t>(__builtin_ctzll(all)));
        visit.MaskSlots(place, &slots[static_cast<std::size_t>(nh * n)]);
        held[nh++] = place;
      }
      if (nh < kBatch && w + 1 < words) continue;
      int m = 0;
      for (int q = 0; q < nh; ++q) {
        kept[m] = held[q];
        m += visit.HeldInOrder(&slots[static_cast<std::size_t>(q * n)],
                               &masks[static_cast<std::size_t>(m * n)])
                 ? 1
                 : 0;
      }
      nh = 0;
      for (int q = 0; q < m; ++q) visit.PrefetchVisit(kept[q], true);
      for (int q = 0; q < m; ++q) {
        if (!visit.Visit(kept[q], &masks[static_cast<std::size_t>(q * n)])) {
          *found = visit.found();
          return true;
        }
      }
    }
    *found = visit.found();
    return true;
  }
  // The lead list's places are met in chunks: first each new place is tested on the dense bitmaps
  // without a branch and kept in order when every one holds it, so that the tests' outcomes, which
  // nothing predicts, cost no missed branch; then the places kept go through the other sparse lists
  // and are visited.
  MappedList& lead = lists[sparse[0]];
  constexpr int64_t kChunk = 64;
  uint32_t kept[kChunk];
  int64_t keptAt[kChunk];
  std::vector<int64_t> at(static_cast<std::size_t>(kChunk * ns));  // where each sparse list stands
  uint32_t prev = UINT32_MAX;  // place of the entry before the chunk (places have 24 bits)
  for (int64_t from = 0; from < lead.count; from += kChunk) {
    const int64_t to = std::min(lead.count, from + kChunk);
    int m = 0;
    for (int64_t i = from; i < to; ++i) {
      const uint32_t place = lead.Place(i);
      // A place beyond the bitmaps is held by none: their first word is read instead, and the
      // outcome dropped.
      const std::size_t w = place / 64;
      const bool inside = w < words;
      uint64_t held = place != prev && inside ? 1 : 0;
      for (int k = 0; k < nn; ++k) held &= need[k][inside ? w : 0] >> (place % 64);
      kept[m] = place;
      keptAt[m] = i;
      m += static_cast<int>(held & 1);
      prev = place;
    }
    // The places the other sparse lists hold too, with where each of those lists stands there;
    // their entries are asked for together before any is visited.
    int v = 0;
    bool ended = false;
    for (int q = 0; q < m && !ended; ++q) {
      const uint32_t place = kept[q];
      bool met = true;
      for (int o = 1; o < ns && met; ++o) {
        MappedList& l = lists[sparse[o]];
        l.pos = l.Seek(place);
        ended = l.pos >= l.count;
        met = !ended && l.Place(l.pos) == place;
        at[v * ns + o] = l.pos;
      }
      if (!met) continue;
      at[v * ns] = keptAt[q];
      kept[v++] = place;
      visit.PrefetchVisit(place, false);
    }
    for (int q = 0; q < v; ++q) {
      lead.pos = at[q * ns];
      for (int o = 1; o < ns; ++o) lists[sparse[o]].pos = at[q * ns + o];
      if (!visit.Visit(kept[q])) {
        *found = visit.found();
        return true;
      }
    }
    if (ended) {
      *found = visit.found();
      return true;
    }
  }
  *found = visit.found();
  return true;
}

#if defined(__x86_64__) && !defined(__POPCNT__)
[[gnu::target("popcnt")]] bool MappedKeywordSearchPopcnt(POIPARAMS& p, int64_t dir,
                                                         const uint16_t* units, int n, int major,
                                                         int* found) {
  return MappedKeywordSearchIn(p, dir, units, n, major, found);
}

// The copy with the count instruction where the processor has it, picked once (a call, not a
// loader's pick: both compilers keep it inside the library).
bool MappedKeywordSearch(POIPARAMS& p, int64_t dir, const uint16_t* units, int n, int major,
                         int* found) {
  static const bool popcnt = (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));
  return popcnt ? MappedKeywordSearchPopcnt(p, dir, units, n, major, found)
                : MappedKeywordSearchIn(p, dir, units, n, major, found);
}
#else
bool MappedKeywordSearch(POIPARAMS& p, int64_t dir, const uint16_t* units, int n, int major,
                         int* found) {
  return MappedKeywordSearchIn(p, dir, units, n, major, found);
}
#endif
}  // namespace
}  // namespace kqnav::poi

int KQPF_IDX_OpenPdtFile(int32_t code) {
  POIPARAMS& p = g_stPoiParams;
  CloseLibFile(p.fpKeyIdxFile);
  ForgetLists();
  p.fpKeyIdxFile = OpenAreaFile(p, code, "allpoi.idx");
  p.iKeyIdxNum = 0;
  if (p.fpKeyIdxFile == nullptr) {
    kqnav::SetError(kqnav::kErrPoiOpenFailed);
    return 0;
  }
  if (p.pstKeyIdxList == nullptr) return 1;
  std::memset(p.pstKeyIdxList, 0, sizeof(POIKEYIDXINFO) * ix::kMaxCities);
  const int64_t size = FileSize(p.fpKeyIdxFile);
  unsigned char cnt[4];
  if (size < ix::kOffCityRecords || !ReadAt(p.fpKeyIdxFile, ix::kOffCityCount, cnt, 4)) return 1;
  int64_t n = kqnav::DecodeI32(cnt);
  if (n > ix::kMaxCities) n = ix::kMaxCities;
  // Only the records the file holds.
  const int64_t fit = (size - ix::kOffCityRecords) / ix::kCitySize;
  if (n > fit) n = fit;
  if (n <= 0) return 1;
  std::vector<unsigned char> raw(static_cast<size_t>(n * ix::kCitySize));
  if (!ReadAt(p.fpKeyIdxFile, ix::kOffCityRecords, raw.data(), raw.size())) return 1;
  for (int64_t i = 0; i < n; ++i) {
    const unsigned char* r = raw.data() + i * ix::kCitySize;
    POIKEYIDXINFO& c = p.pstKeyIdxList[i];
    c.nUnused = kqnav::DecodeI16(r);
    c.nCityKey = kqnav::DecodeI16(r + ix::kCityKey);
    c.lKeyDirOff = kqnav::DecodeI32(r + ix::kCityDirOff);
    c.lUnused = kqnav::DecodeI32(r + 8);
    c.lSpellOff = kqnav::DecodeI32(r + ix::kCitySpellOff);
  }
  p.iKeyIdxNum = static_cast<int32_t>(n);
  return 1;
}

int KQPF_IDX_ClosePdtFile(void) {
  POIPARAMS& p = g_stPoiParams;
  CloseLibFile(p.fpKeyIdxFile);
  ForgetLists();
  return 1;
}

int KQPF_IDX_CheckAdminArea(int32_t code) {
  POIPARAMS& p = g_stPoiParams;
  if (p.fpKeyIdxFile == nullptr || p.iKeyIdxNum <= 0 || p.pstKeyIdxList == nullptr) return 0;
  const int16_t key = static_cast<int16_t>(code / 100);
  const int n = p.iKeyIdxNum < ix::kMaxCities ? p.iKeyIdxNum : ix::kMaxCities;
  for (int i = 0; i < n; ++i) {
    if (p.pstKeyIdxList[i].nCityKey != key) continue;
    p.ulKeySpellOff = static_cast<uint32_t>(p.pstKeyIdxList[i].lSpellOff);
    return p.pstKeyIdxList[i].lKeyDirOff;
  }
  return 0;
}

int KQPF_IDX_FilterClass(int place, int major) {
  const POIPARAMS& p = g_stPoiParams;
  if (p.pstMeshList == nullptr || major < 1 || major > 17) return 0;
  const int meshes = p.stAreaHead.siMeshNum < p.iMeshCap ? p.stAreaHead.siMeshNum : p.iMeshCap;
  if (meshes <= 0) return 0;
  int j = 0;
  while (j + 1 < meshes && p.pstMeshList[j + 1].alWord[pf::kMwFirst] <= place) ++j;
  const int32_t* w = p.pstMeshList[j].alWord;
  int64_t start = w[pf::kMwFirst];
  for (int c = 1; c <= 17; ++c) {
    const int64_t n = w[pf::kMwClass1 + c - 1];
    if (c == major) return start <= place && place < start + n ? 1 : 0;
    start += n;
  }
  return 0;
}

int KQPF_IDX_GetKeyOffAnd(uint32_t* a, int na, uint32_t* b, int nb) {
  if (a == nullptr || b == nullptr || na <= 0 || nb <= 0) {
    for (int i = 0; i < nb && b != nullptr; ++i) b[i] = ix::kNoEntry;
    return 0;
  }
  int k = 0, j = 0;
  uint32_t pa = ix::KwPlace(a[0]);
  for (int i = 0; i < nb; ++i) {
    const uint32_t e = b[i];
    if (e == ix::kNoEntry) continue;  // filtered out, kept in place for the next units
    const uint32_t pb = ix::KwPos(e), place = ix::KwPlace(e);
    uint32_t c = ix::kNoEntry;
    while (j < na && place >= pa) {
      if (place == pa) {
        const uint32_t qa = ix::KwPos(a[j]);
        if (pb <= qa) break;
        uint32_t out = e;
        if ((e & ix::kKwGapBit) == 0 && pb > qa + 1) out |= ix::kKwGapBit;
        a[k++] = out;
        c = e;
      }
      ++j;
      if (j < na) pa = ix::KwPlace(a[j]);
    }
    b[i] = c;
  }
  return k;
}

int KQPF_IDX_GetPoiOffByIndexs(const uint32_t* list, int count) {
  POIPARAMS& p = g_stPoiParams;
  if (list == nullptr || count <= 0 || p.pstCandList == nullptr) return 0;
  const int64_t places = ki::IndexedPlaces(p);
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t place = ix::SpPlace(list[i]);
    if (place >= places) continue;
    if (n > 0 && static_cast<uint32_t>(p.pstCandList[n - 1].lPoiNo) == place) continue;
    p.pstCandList[n++] = POICANDIDATE{2000 - ki::NameLen(p, place), static_cast<int32_t>(place), 0};
    if (n == KQPF_MAX_CAND) {
      QSORT_PINDEX_DOWN(p.pstCandList, 0, n - 1);
      return KQPF_MAX_POI;
    }
  }
  return n > KQPF_MAX_POI ? KQPF_MAX_POI : n;
}

int KQPF_IDX_GetPoiByIndexs(int n) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState <= 0 || p.fpPdtFile == nullptr || p.pstCandList == nullptr ||
      p.pstMeshList == nullptr)
    return 0;
  const int base = p.iPoiNum < 0 ? 0 : p.iPoiNum;
  if (base >= KQPF_MAX_POI)
    n = 0;
  else if (base + n > KQPF_MAX_POI)
    n = KQPF_MAX_POI - base;
  if (n <= 0) return 0;
  POICANDIDATE* cand = p.pstCandList;
  // The keyword searches hand their candidates over in place order already.
  const auto byPlace = [](const POICANDIDATE& x, const POICANDIDATE& y) {
    return x.lPoiNo < y.lPoiNo;
  };
  if (!std::is_sorted(cand, cand + n, byPlace)) std::stable_sort(cand, cand + n, byPlace);
  const int64_t places = ki::IndexedPlaces(p);
  const int meshes = p.stAreaHead.siMeshNum < p.iMeshCap ? p.stAreaHead.siMeshNum : p.iMeshCap;
  // Name offsets relative to the name block, walking the meshes forward; the name lengths of the
  // mesh's places before k come from the area's table of index-word sums.
  IndexWordPrefix& prefix = AreaIndexWordPrefix();
  if (!prefix.For(p.pusIndex, places)) return 0;
  // The candidates' sums read scattered words: all are asked for first, so that the misses overlap.
  for (int l = 0; l < n; ++l)
    if (cand[l].lPoiNo >= 0 && cand[l].lPoiNo < places) prefix.Prefetch(cand[l].lPoiNo);
  int j = 0, kept = 0;
  for (int l = 0; l < n; ++l) {
    const int64_t k = cand[l].lPoiNo;
    if (k < 0 || k >= places) continue;
    while (j < meshes) {
      const int32_t* w = p.pstMeshList[j].alWord;
      if (w[pf::kMwCount] > 0 && w[pf::kMwFirst] >= 0 && w[pf::kMwFirst] <= k &&
          k < int64_t{w[pf::kMwFirst]} + w[pf::kMwCount]) {
        break;
      }
      ++j;
    }
    if (j >= meshes) break;
    const int32_t* w = p.pstMeshList[j].alWord;
    const int64_t names = prefix.InMesh(j, w[pf::kMwFirst], k).name;
    const int64_t off = int64_t{w[pf::kMwNameOff]} - p.stAreaHead.ulNameOff + 2 * names;
    if (off < 0 || off > INT32_MAX) continue;
    cand[kept++] = POICANDIDATE{cand[l].lKey, static_cast<int32_t>(k), static_cast<int32_t>(off)};
  }
  if (kept == 0) return 0;
  return KQPF_GetPoiByOffset(kept);
}

int KQPF_IDX_SearchOneKeyWord(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  const size_t bytes = c.szKeyWord != nullptr ? std::strlen(c.szKeyWord) : 0;
  const int n = static_cast<int>(bytes / 2);
  const int major = c.nClassType / 100;
  if (p.iLibState <= 0 || n == 0 || n > ki::kMaxKeyChars || p.fpKeyIdxFile == nullptr ||
      KQPF_CheckAdminCode(c.lAdminCode, 1) <= 0 || Stopped(p.iStopFlag) ||
      p.pstCandList == nullptr || p.pusIndex == nullptr) {
    return 0;
  }
  const int64_t dir = KQPF_IDX_CheckAdminArea(c.lAdminCode);
  const int64_t size = FileSize(p.fpKeyIdxFile);
  if (dir <= 0 || size <= 0) return 0;
  uint16_t chars[ki::kMaxKeyChars], units[ki::kMaxKeyChars];
  std::memcpy(chars, c.szKeyWord, 2u * static_cast<size_t>(n));
  if (KQPF_GetIndexByTxt(chars, n, units) < n) return 0;
  for (int i = 0; i < n; ++i) {
    if (units[i] == 0 || units[i] > p.siCharNum) return 0;
  }
  int found = 0;
  if (MappedKeywordSearch(p, dir, units, n, major, &found)) {
    Finish(p, found, cb);
    return found;
  }
  std::vector<uint32_t> list, next;
  if (!ki::TermList(p, size, dir, units[0] - 1, major, list)) return 0;
  int len = static_cast<int>(list.size());
  for (int i = 1; i < n && len > 0; ++i) {
    if (!ki::TermList(p, size, dir, units[i] - 1, major, next)) {
      len = 0;
      break;
    }
    len = KQPF_IDX_GetKeyOffAnd(list.data(), len, next.data(), static_cast<int>(next.size()));
  }
  int m = 0;
  POICANDIDATE* cand = p.pstCandList;
  for (int i = 0; i < len; ++i) {
    const uint32_t e = list[static_cast<size_t>(i)];
    const uint32_t place = ix::KwPlace(e);
    const bool gap = (e & ix::kKwGapBit) != 0;
    const int nl = ki::NameLen(p, place);
    if (m == 0 || static_cast<uint32_t>(cand[m - 1].lPoiNo) != place) {
      if (m == KQPF_MAX_POI) break;
      cand[m++] = POICANDIDATE{(gap ? 1000 : 2000) - nl, static_cast<int32_t>(place), 0};
    } else if (!gap) {
      cand[m - 1].lKey = 2000 - nl;
    }
  }
  Finish(p, m, cb);
  return m;
}

int KQPF_IDX_SearchSpell(SEARCHCONDITION c, PoiSearchCallbackFn cb) {
  POIPARAMS& p = g_stPoiParams;
  p.iPoiNum = 0;
  const int major = c.nClassType / 100;
  char letters[ki::kMaxKeyChars + 1] = {};
  const int n = ki::SpellLetters(c.szKeyWord, letters);
  if (n < 0) return 0;
  if (p.iLibState <= 0 || KQPF_CheckAdminCode(c.lAdminCode, 1) <= 0 || Stopped(p.iStopFlag))
    return 0;
  const int64_t dir = KQPF_IDX_CheckAdminArea(c.lAdminCode);
  const int64_t size = FileSize(p.fpKeyIdxFile);
  if (n <= 0 || dir <= 0 || size <= 0 || p.pstCandList == nullptr || p.pusIndex == nullptr)
    return 0;
  const int64_t table = p.ulKeySpellOff;
  auto entry = [&](char l1, char l2, int32_t* count, int32_t* off) {
    return ki::PairEntry(p, size, table, l1, l2, count, off);
  };
  int result = 0, cands = 0;
  std::vector<uint32_t> cur;
  if (n == 1) {
    int64_t total = 0;
    int32_t runOff = 0;
    for (int e = 1; e <= ix::kSpellLetters; ++e) {
      int32_t count = 0, off = 0;
      if (!entry(letters[0], static_cast<char>('A' + e - 1), &count, &off)) return 0;
      if (e == 1) runOff = off;
      if (count > 0) total += count;
      if (total > ki::kOneLetterCap) {
        total = ki::kOneLetterCap;
        break;
      }
    }
    if (total >= ki::kOneLetterCap && ((major >= 1 && major <= 17) || p.iCurDistrict != 0)) {
      SEARCHCONDITION s = c;
      s.lRoadId = c.nSearchType;
      s.nSearchType = 1;
      return KQPF_SearchSubClass(s, cb);
    }
    if (total > 0 && ki::ReadList(p.fpKeyIdxFile, size, runOff, total, cur))
      ki::Filter(p, cur, ix::kSpPlaceMask, major);
    for (uint32_t e : cur) {
      const uint32_t place = ix::SpPlace(e);
      if (cands > 0 && static_cast<uint32_t>(p.pstCandList[cands - 1].lPoiNo) == place) continue;
      p.pstCandList[cands++] =
          POICANDIDATE{2000 - ki::NameLen(p, place), static_cast<int32_t>(place), 0};
      if (cands == KQPF_MAX_POI) break;
    }
    result = cands;
  } else {
    ki::WalkPairs(p, size, table, letters, n, major, cur);
    result = static_cast<int>(cur.size());
    cands = KQPF_IDX_GetPoiOffByIndexs(cur.data(), result);
  }
  if (!Stopped(p.iStopFlag) && cands > 0) {
    p.iPoiNum = 0;
    Finish(p, cands, cb);
  }
  return result;
}
