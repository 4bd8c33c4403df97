// Writer of PNG chunks for palette fixtures: big-endian length, 4-byte type,
// data, and the CRC-32 of type and data.
#ifndef VAYLO_TOOLS_PNGCHUNKWRITER_H
#define VAYLO_TOOLS_PNGCHUNKWRITER_H

#include <stdint.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace pngchunk {

using Bytes = std::vector<uint8_t>;

inline void PutBE32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk; the length word is the data size unless lengthOverride is given.
inline Bytes Chunk(const std::string& type, const Bytes& data, int64_t lengthOverride = -1) {
  Bytes out;
  PutBE32(out, lengthOverride >= 0 ? static_cast<uint32_t>(lengthOverride)
                                   : static_cast<uint32_t>(data.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBE32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return out;
}

// A PLTE chunk of entries 0xRRGGBB.
inline Bytes Plte(const std::vector<uint32_t>& rgb) {
  Bytes data;
  for (uint32_t c : rgb) {
    data.push_back(static_cast<uint8_t>(c >> 16));
    data.push_back(static_cast<uint8_t>(c >> 8));
    data.push_back(static_cast<uint8_t>(c));
  }
  return Chunk("PLTE", data);
}

inline Bytes Trns(const Bytes& alphas) { return Chunk("tRNS", alphas); }

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Sample palettes for tests and fuzz seeds: PLTE alone, PLTE with a short,
// an exact and a long tRNS, and 256 entries.
inline std::vector<Bytes> SamplePalettes() {
  std::vector<uint32_t> six = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF, 0x000000};
  std::vector<uint32_t> full;
  for (uint32_t i = 0; i < 256; ++i) full.push_back(i * 0x010101u);
  return {Plte(six), Concat(Plte(six), Trns({0x10, 0x20})),
          Concat(Plte(six), Trns({1, 2, 3, 4, 5, 6})),
          Concat(Plte(six), Trns({1, 2, 3, 4, 5, 6, 7, 8})),
          Concat(Plte(full), Trns(Bytes(256, 0x80)))};
}

}  // namespace pngchunk

#endif  // VAYLO_TOOLS_PNGCHUNKWRITER_H
