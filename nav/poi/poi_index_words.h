// Sums over a run of a mesh's index words (place records in place order): the name lengths that
// give a place's name offset, the address lengths that give its address offset and the telephone
// bits that give its telephone slot. Four words are summed at a time in the 16-bit lanes of one
// 64-bit word; a lane takes at most 1,024 additions of 31 before it is folded, so it never
// carries into its neighbour.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "poi_file_format.h"

namespace kqnav::poi {

struct IndexWordSums {
  int64_t name = 0, addr = 0, tels = 0;
};

inline IndexWordSums SumIndexWords(const uint16_t* w, int64_t from, int64_t to) {
  namespace fmt = kqnav::poifmt;
  static_assert(fmt::kIwNameMask == 0x1F && fmt::kIwAddrShift == 5 && fmt::kIwTelBit == 0x8000,
                "the lane masks below follow the index word layout");
  constexpr uint64_t kFive = 0x001F001F001F001Full, kOne = 0x0001000100010001ull;
  constexpr int64_t kLaneRun = 4 * 1024;  // words per fold: 1,024 additions per lane
  auto fold = [](uint64_t v) {
    return static_cast<int64_t>((v & 0xFFFF) + (v >> 16 & 0xFFFF) + (v >> 32 & 0xFFFF) + (v >> 48));
  };
  IndexWordSums s;
  int64_t q = from;
  while (to - q >= 4) {
    const int64_t run = (to - q < kLaneRun ? to - q : kLaneRun) & ~int64_t{3};
    uint64_t name = 0, addr = 0, tels = 0;
    for (int64_t i = 0; i < run; i += 4) {
      uint64_t x;
      std::memcpy(&x, w + q + i, sizeof x);
      name += x & kFive;
      addr += x >> fmt::kIwAddrShift & kFive;
      tels += x >> 15 & kOne;
    }
    s.name += fold(name);
    s.addr += fold(addr);
    s.tels += fold(tels);
    q += run;
  }
  for (; q < to; ++q) {
    s.name += w[q] & fmt::kIwNameMask;
    s.addr += w[q] >> fmt::kIwAddrShift & 0x1F;
    s.tels += (w[q] & fmt::kIwTelBit) != 0 ? 1 : 0;
  }
  return s;
}

// The sums of a mesh's index words before place k, for places asked for in ascending order: each
// call adds only the words since the place asked for before, unless the mesh changes (or k goes
// back), when it starts again from the mesh's first place.
class MeshIndexWordSums {
 public:
  IndexWordSums Before(const uint16_t* w, int mesh, int64_t first, int64_t k) {
    if (mesh != mesh_ || k < to_) {
      mesh_ = mesh;
      to_ = first;
      sums_ = {};
    }
    const IndexWordSums more = SumIndexWords(w, to_, k);
    sums_.name += more.name;
    sums_.addr += more.addr;
    sums_.tels += more.tels;
    to_ = k;
    return sums_;
  }

 private:
  int mesh_ = -1;
  int64_t to_ = 0;
  IndexWordSums sums_;
};

// The system library's area index words summed from the first place to every 64th place, so that
// the sums of any run of them come from two table entries and at most 63 words at each end, however
// far apart a batch's places lie. The table is built on first use after the words change (every
// write of the area's index words calls IndexWordsChanged) and holds 12 bytes per 64 places of the
// loaded area (at most about 94 KB), 32 bytes per mesh whose places were asked for and the sums of
// the latest 1,024 places asked for (24 KB); the area's release lets it go.
class IndexWordPrefix {
 public:
  static constexpr int kStep = 64;
  // Ready for the `count` words at `w`: builds the table when the words changed since it was
  // built. False when it cannot be had (no words).
  bool For(const uint16_t* w, int64_t count);
  // Sums of the words [from, to), for 0 <= from <= to <= the count given to For.
  IndexWordSums Between(int64_t from, int64_t to) {
    const IndexWordSums a = At(from), b = At(to);
    return IndexWordSums{b.name - a.name, b.addr - a.addr, b.tels - a.tels};
  }
  // Sums of the words [first, k) of mesh number `mesh`, whose first place is `first`, for
  // 0 <= first <= k <= the count given to For: the sums before a mesh's first place are worked out
  // once per mesh and kept with the table.
  IndexWordSums InMesh(int mesh, int64_t first, int64_t k) {
    if (mesh < 0) return Between(first, k);
    if (static_cast<std::size_t>(mesh) >= base_.size())
      base_.resize(static_cast<std::size_t>(mesh) + 1, MeshBase{-1, {}});
    MeshBase& b = base_[static_cast<std::size_t>(mesh)];
    if (b.first != first) b = MeshBase{first, At(first)};
    const IndexWordSums e = At(k);
    return IndexWordSums{e.name - b.sums.name, e.addr - b.sums.addr, e.tels - b.sums.tels};
  }
  // Asks for what the sums before place k read (its table entry and index words), for
  // 0 <= k <= the count given to For.
  void Prefetch(int64_t k) const {
    __builtin_prefetch(&table_[static_cast<std::size_t>(k / kStep)]);
    __builtin_prefetch(w_ + (k - k % kStep));
    __builtin_prefetch(w_ + k);
  }
  int64_t count() const { return count_; }
  void Drop();

 private:
  struct Entry {
    uint32_t name, addr, tels;
  };
  struct MeshBase {
    int64_t first;  // the mesh's first place the sums were worked out for (-1: none yet)
    IndexWordSums sums;
  };
  std::vector<MeshBase> base_;
  // The sums before place k. A batch's record makers ask for the same places one after the other
  // (names first, then addresses and telephones): the latest sums are kept by place.
  IndexWordSums At(int64_t k) {
    Recent& m = recent_[static_cast<std::size_t>(k) % kRecent];
    if (m.k == k) return IndexWordSums{m.sums.name, m.sums.addr, m.sums.tels};
    const Entry& e = table_[static_cast<std::size_t>(k / kStep)];
    const IndexWordSums r = SumIndexWords(w_, k - k % kStep, k);
    m = Recent{k,
               Entry{static_cast<uint32_t>(e.name + r.name), static_cast<uint32_t>(e.addr + r.addr),
                     static_cast<uint32_t>(e.tels + r.tels)}};
    return IndexWordSums{m.sums.name, m.sums.addr, m.sums.tels};
  }
  static constexpr std::size_t kRecent = 1024;
  struct Recent {
    int64_t k;  // -1: none
    Entry sums;
  };
  std::vector<Recent> recent_;
  const uint16_t* w_ = nullptr;
  int64_t count_ = 0;
  uint64_t built_ = 0;  // change count the table was built at (0: never)
  std::vector<Entry> table_;
};

// The table of the system library's loaded area, and the call that every writer of that area's
// index words (`pusIndex`) makes so that the table is built again before it is next used.
IndexWordPrefix& AreaIndexWordPrefix();
void IndexWordsChanged();

}  // namespace kqnav::poi
