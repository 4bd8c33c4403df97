// Writers of the mark bitmap file (3dpin32.dat) and the junction picture file (cross.dat).
#pragma once
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace picfixture {

using Bytes = std::vector<uint8_t>;

inline Bytes Deflate(const Bytes& raw) {
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(n);
  compress2(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 9);
  out.resize(n);
  return out;
}

inline void Put32(Bytes& b, std::size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// A small BMP-like image whose bytes tell `seed` apart.
inline Bytes Image(int seed, std::size_t size) {
  Bytes b(size);
  b[0] = 'B';
  b[1] = 'M';
  for (std::size_t i = 2; i < size; ++i) b[i] = static_cast<uint8_t>((seed * 31 + i / 7) & 0xFF);
  return b;
}

// File head, count, then one 702-byte record per mark: length word, zlib data, padding.
inline Bytes MarkFile(const std::vector<Bytes>& images) {
  Bytes f(116 + 702 * images.size());
  Put32(f, 112, static_cast<int32_t>(images.size()));
  for (std::size_t n = 0; n < images.size(); ++n) {
    const Bytes z = Deflate(images[n]);
    const std::size_t at = 116 + 702 * n;
    f[at] = static_cast<uint8_t>(z.size());
    f[at + 1] = static_cast<uint8_t>(z.size() >> 8);
    for (std::size_t i = 0; i < z.size() && i < 700; ++i) f[at + 2 + i] = z[i];
  }
  return f;
}

// File head, count, 28-byte entries (offset at 16, inflated size at 20, zlib size at 24), streams.
inline Bytes CrossFile(const std::vector<Bytes>& images) {
  Bytes f(116 + 28 * images.size());
  Put32(f, 112, static_cast<int32_t>(images.size()));
  for (std::size_t n = 0; n < images.size(); ++n) {
    const Bytes z = Deflate(images[n]);
    const std::size_t entry = 116 + 28 * n;
    Put32(f, entry + 16, static_cast<int32_t>(f.size()));
    Put32(f, entry + 20, static_cast<int32_t>(images[n].size()));
    Put32(f, entry + 24, static_cast<int32_t>(z.size()));
    f.insert(f.end(), z.begin(), z.end());
  }
  return f;
}

}  // namespace picfixture
