// Good and damaged guide-route files for tests and fuzz seeds, made from a file the engine wrote.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kqroute::guidefile {

using Bytes = std::vector<uint8_t>;

// Writes the check code: the byte sum from offset 4 to the end.
inline void FixCheckCode(Bytes* b) {
  if (b->size() < 4) return;
  uint32_t s = 0;
  for (size_t i = 4; i < b->size(); ++i) s += (*b)[i];
  for (int k = 0; k < 4; ++k) (*b)[static_cast<size_t>(k)] = static_cast<uint8_t>(s >> (8 * k));
}

// Cut to `size` bytes with a right check code.
inline Bytes Short(Bytes b, size_t size) {
  b.resize(size);
  FixCheckCode(&b);
  return b;
}

// Another version text (at file offset 8) with a right check code.
inline Bytes WrongVersion(Bytes b, const char* version = "V 1.03") {
  if (b.size() < 108) return b;
  std::memset(b.data() + 8, 0, 100);
  std::memcpy(b.data() + 8, version, std::strlen(version));
  FixCheckCode(&b);
  return b;
}

// A wrong check code, the data unchanged.
inline Bytes WrongCheckCode(Bytes b) {
  if (!b.empty()) b[0] ^= 0x5A;
  return b;
}

// The route byte (offset 116) replaced, with a right check code.
inline Bytes WithRouteByte(Bytes b, uint8_t v) {
  if (b.size() > 116) b[116] = v;
  FixCheckCode(&b);
  return b;
}

// A little-endian 32-bit field replaced, with a right check code.
inline Bytes WithI32(Bytes b, size_t off, int32_t v) {
  if (b.size() < off + 4) return b;
  for (int k = 0; k < 4; ++k)
    b[off + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
  FixCheckCode(&b);
  return b;
}

// A small file as the engine writes it: `roads` straight roads of `points` points, texts on the
// first (lane "LRL", a coded name), two request points. Road `farRoad` (none when -1) lies at the
// far corner of the coordinate range instead, further from the others than any distance on the
// earth.
inline Bytes GoodFile(int roads, int points, int farRoad = -1) {
  Bytes b(1281, 0);
  auto put = [&b](size_t off, int32_t v) {
    for (int k = 0; k < 4; ++k)
      b[off + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
  };
  std::memcpy(b.data() + 8, "V 1.04", 6);
  put(117, roads);
  put(121, roads + 2);
  put(125, points);
  put(217, 6);
  put(221 + 4 * 4, 116000000);  // slot 0 position
  put(221 + 5 * 4, 40000000);
  put(221 + 5 * 156 + 4 * 4, 116000000 + roads * points * 100);  // slot 5
  put(221 + 5 * 156 + 5 * 4, 40000000);
  int32_t x = 116000000;
  for (int r = 0; r < roads; ++r) {
    Bytes h(60, 0);
    // The first road's name in text index words: 海淀路 in the sample POI library's dictionary.
    const Bytes name = r == 0 ? Bytes{12, 0, 9, 0} : Bytes{};
    h[12] = static_cast<uint8_t>(r + 1 == roads ? 22 : 23 + r);
    h[13] = r == 0 ? 3 : 0;  // lane text
    h[14] = static_cast<uint8_t>(name.size());
    for (int k = 0; k < 4; ++k) {
      h[52 + k] = static_cast<uint8_t>(static_cast<uint32_t>(points) >> (8 * k));
      h[24 + k] = static_cast<uint8_t>(static_cast<uint32_t>(points - 1) >> (8 * k));
    }
    const int32_t box[4] = {x, 40000000, x + (points - 1) * 100,
                            40000000};  // lMinX, lMaxY, lMaxX, lMinY
    for (int f = 0; f < 4; ++f)
      for (int k = 0; k < 4; ++k)
        h[36 + 4 * f + k] = static_cast<uint8_t>(static_cast<uint32_t>(box[f]) >> (8 * k));
    b.insert(b.end(), h.begin(), h.end());
    if (r == 0) b.insert(b.end(), {'L', 'R', 'L'});
    b.insert(b.end(), name.begin(), name.end());
    for (int i = 0; i < points; ++i) {
      const int32_t d = i * 10;
      for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(d) >> (8 * k)));
    }
    for (int i = 0; i < points; ++i, x += 100) {
      const uint32_t px =
          r == farRoad ? 0x7FFFFF00u + static_cast<uint32_t>(i) : static_cast<uint32_t>(x);
      const uint32_t py = r == farRoad ? 0x7FFFFF00u : 40000000u;
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(px >> (8 * k)));
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(py >> (8 * k)));
    }
    x -= 100;  // the next road starts where this one ends
  }
  FixCheckCode(&b);
  return b;
}

}  // namespace kqroute::guidefile
