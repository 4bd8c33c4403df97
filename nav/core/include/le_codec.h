// Little-endian field helpers for the engine's byte-exact file formats.
#pragma once
#include <cstdint>

namespace kqnav {

// Reads byte by byte, so p needs no alignment and the host's byte order does not matter: 34 12
// gives 0x1234.
inline uint16_t DecodeU16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t DecodeU32(const unsigned char* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would shift into the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t DecodeI32(const unsigned char* p) { return static_cast<int32_t>(DecodeU32(p)); }
// The sign comes from the top bit of the 16-bit value: FE FF gives 0xFFFE, then -2.
inline int16_t DecodeI16(const unsigned char* p) { return static_cast<int16_t>(DecodeU16(p)); }

inline void EncodeU16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void EncodeU32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
inline void EncodeI32(unsigned char* p, int32_t v) { EncodeU32(p, static_cast<uint32_t>(v)); }
inline void EncodeI16(unsigned char* p, int16_t v) { EncodeU16(p, static_cast<uint16_t>(v)); }

}  // namespace kqnav
