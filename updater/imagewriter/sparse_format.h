// Sparse image layout (little-endian), shared by the expansion and the fixture writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvu::sparse {

constexpr uint32_t kMagic = 0xED26FF3A;
constexpr uint16_t kMajorVersion = 1;
// 4 bytes of magic, four 16-bit fields and four 32-bit fields: 4 + 8 + 16.
constexpr size_t kFileHeaderSize = 28;
constexpr size_t kChunkHeaderSize = 12;

constexpr uint16_t kChunkRaw = 0xCAC1;
constexpr uint16_t kChunkFill = 0xCAC2;
constexpr uint16_t kChunkDontCare = 0xCAC3;
constexpr uint16_t kChunkCrc32 = 0xCAC4;

// Limits of what the expansion accepts.
constexpr uint32_t kMaxBlockSize = 64u << 20;

// Decoded form only. Bytes are moved field by field at fixed offsets, so the struct's padding and
// the host's byte order do not matter.
struct file_header {
  uint32_t magic = 0;
  uint16_t major_version = 0;
  uint16_t minor_version = 0;
  uint16_t file_hdr_sz = 0;
  uint16_t chunk_hdr_sz = 0;
  uint32_t blk_sz = 0;
  uint32_t total_blks = 0;
  uint32_t total_chunks = 0;
  uint32_t image_checksum = 0;
};

struct chunk_header {
  uint16_t chunk_type = 0;
  uint16_t reserved1 = 0;
  uint32_t chunk_sz = 0;  // blocks
  // Two raw blocks of 4096 bytes give 12 + 8192 = 8204.
  uint32_t total_sz = 0;  // bytes, chunk header included
};

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t get32(const uint8_t* p) {
  // The casts come before the shifts: a byte of 0x80 or more shifted by 24 as a signed int would
  // not fit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Needs kFileHeaderSize readable bytes at p and checks no values; magic, version and sizes are
// left to the caller.
inline file_header decode_file_header(const uint8_t* p) {
  file_header h;
  h.magic = get32(p);
  h.major_version = get16(p + 4);
  h.minor_version = get16(p + 6);
  h.file_hdr_sz = get16(p + 8);
  h.chunk_hdr_sz = get16(p + 10);
  h.blk_sz = get32(p + 12);
  h.total_blks = get32(p + 16);
  h.total_chunks = get32(p + 20);
  h.image_checksum = get32(p + 24);
  return h;
}

// The offsets must stay the same as in decode_file_header, or the two no longer round-trip.
inline void encode_file_header(const file_header& h, uint8_t* p) {
  put32(p, h.magic);
  put16(p + 4, h.major_version);
  put16(p + 6, h.minor_version);
  put16(p + 8, h.file_hdr_sz);
  put16(p + 10, h.chunk_hdr_sz);
  put32(p + 12, h.blk_sz);
  put32(p + 16, h.total_blks);
  put32(p + 20, h.total_chunks);
  put32(p + 24, h.image_checksum);
}

// Needs kChunkHeaderSize readable bytes; type and sizes come back unchecked.
inline chunk_header decode_chunk_header(const uint8_t* p) {
  chunk_header c;
  c.chunk_type = get16(p);
  c.reserved1 = get16(p + 2);
  c.chunk_sz = get32(p + 4);
  c.total_sz = get32(p + 8);
  return c;
}

// Writes exactly 12 bytes, at the offsets decode_chunk_header reads.
inline void encode_chunk_header(const chunk_header& c, uint8_t* p) {
  put16(p, c.chunk_type);
  put16(p + 2, c.reserved1);
  put32(p + 4, c.chunk_sz);
  put32(p + 8, c.total_sz);
}

}  // namespace tolvu::sparse
