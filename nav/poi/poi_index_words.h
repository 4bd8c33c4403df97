// Sums over a run of a mesh's index words (place records in place order): the name lengths that
// give a place's name offset, the address lengths that give its address offset and the telephone
// bits that give its telephone slot. Four words are summed at a time in the 16-bit lanes of one
// 64-bit word; a lane takes at most 1,024 additions of 31 before it is folded, so it never
// carries into its neighbour.
#pragma once
#include <cstdint>
#include <cstring>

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

}  // namespace kqnav::poi
