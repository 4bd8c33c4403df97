// Guide data files: idx/guideidx0.dat (one u32 per road at 116 + 4 x number: biased record offset
// << 1 | no-maneuver flag), china/guide0.dat (road records, one after another) and the up-level
// files china/guide<level>.dat (u32 compressed length, u32 inflated size, zlib stream). Shared by
// the reader and our fixture writer.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>

namespace kqroute::guidefmt {

constexpr long kIdxWordBase = 116;
constexpr int kRecHeadSize =
    24;  // class, name length, form, coding, N, road id, length, mesh key, first point
constexpr uint8_t kConnLanes = 0x80;     // connection flags: lane block present
constexpr uint8_t kConnJunction = 0x40;  // junction-path block present
constexpr uint8_t kConnCountMask = 0x3F;
constexpr uint8_t kGArrow = 0x80, kGLaneMask = 0x40, kGSignMask = 0x3F;
constexpr int kJunctionRoom = 50;  // reserved points of a junction path
constexpr int kUpHeadSize = 16;
constexpr int kUpRoadHeadSize = 48;

// Sum of stored values kept within 32 bits (coordinates, lengths, distances from files).
inline int32_t Sat32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Bounded little-endian reading of a loaded record: a read past the end fails and sticks.
struct Reader {
  const uint8_t* p = nullptr;
  size_t n = 0, pos = 0;
  bool ok = true;
  Reader(const uint8_t* data, size_t size, size_t at = 0) : p(data), n(size), pos(at) {
    ok = at <= size;
  }
  bool Has(size_t k) const { return ok && pos <= n && k <= n - pos; }
  bool Skip(size_t k) {
    if (!Has(k)) return ok = false;
    pos += k;
    return true;
  }
  const uint8_t* Take(size_t k) {
    if (!Has(k)) {
      ok = false;
      return nullptr;
    }
    const uint8_t* q = p + pos;
    pos += k;
    return q;
  }
  uint8_t U8() {
    const uint8_t* q = Take(1);
    return q ? q[0] : 0;
  }
  uint16_t U16() {
    const uint8_t* q = Take(2);
    return q ? static_cast<uint16_t>(q[0] | q[1] << 8) : 0;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    const uint8_t* q = Take(4);
    return q ? (static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 |
                static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[3]) << 24)
             : 0;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
};

}  // namespace kqroute::guidefmt
