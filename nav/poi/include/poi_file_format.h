// Byte layout of the POI library files: the index file idx/allidx.pdt and the place files
// allpoi.pdt of the data directories. Shared by the reader and our library writer.
#pragma once
#include <cstdint>

namespace kqnav::poifmt {

// Index file head: FILEHEAD (112 bytes; byte 2 the data mode, version text from byte 4),
// then four u32 offsets.
constexpr int kHeadSize = 112;
constexpr int kOffDataMode = 2;
constexpr int kOffClassOff = 112;
constexpr int kOffAreaOff = 116;
constexpr int kOffMeshIdxOff = 120;
constexpr int kOffCountOff = 124;
constexpr int kIdxFixedSize = 128;

// Count block (32 bytes at ulCountOff).
constexpr int kCountSize = 32;
constexpr int kCntMaxDataSize = 0;   // i32
constexpr int kCntMaxPoiNum = 4;     // i32, user library
constexpr int kCntMeshDataSize = 8;  // i32, system library
constexpr int kCntMeshPoiNum = 12;   // i32, system library
constexpr int kCntMaxMeshNum = 16;   // i16, user library
constexpr int kCntAreaNum = 20;      // i16
constexpr int kCntClassNum = 22;     // i16
constexpr int kCntCharNum = 24;      // i16
constexpr int kCntWordNum = 26;      // i16
constexpr int kCntSpellNum = 28;     // i16
constexpr int kCntEqCharNum = 30;    // i16

// Record limits of the in-memory tables.
constexpr int kMaxAreaNum = 6000;
constexpr int kMaxClassNum = 1000;
constexpr int kWordMaxBytes = 12;  // six characters
constexpr int kSpellMaxLetters = 11;
constexpr int kClassNameBytes = 64;
constexpr int kAreaNameBytes = 64;
constexpr int kAreaSpellBytes = 32;  // bounds the stored name length too
constexpr int kDirLetters = 4;       // spell letters of a data directory name

// Area list entry: 16 fixed bytes, then L bytes of name units and L spell letters.
constexpr int kAreaEntryFixed = 16;

// Mesh grid and mesh index: 576 x 576 meshes numbered row * 576 + column (column 1..576), one u32
// per number 0..331,776; word m starts mesh m's list and word m + 1 ends it. The last number
// (331,776) thus has no list.
constexpr int kGridSide = 576;
constexpr int kMeshIdxWords = 331777;
constexpr int32_t kGridWest = 72000000;
constexpr int32_t kGridNorth = 56000000;
constexpr int32_t kMeshWidth = 125000;
constexpr int32_t kMeshHeight = 83333;
constexpr int kMeshIdxEntry = 8;  // i32 city key, u32 mesh record offset

// Place file: area directory from offset 112 (by data mode), area head, mesh records, index words,
// location records, name block, address and telephone blocks, road block.
constexpr int kDirStart = 112;
constexpr int kDirEntry = 8;  // u32 area head offset, u32 road block offset
constexpr int kAreaHeadSize = 32;
constexpr int kAhMeshNum = 0;      // i16
constexpr int kAhPoiCount = 4;     // i32
constexpr int kAhIndexOff = 8;     // i32
constexpr int kAhNameOff = 16;     // i32
constexpr int kAhNameEnd = 20;     // i32
constexpr int kAhTelOff = 24;      // i32
constexpr int kMeshRecSize = 100;  // 25 i32 words
constexpr int kMeshWords = 25;
enum MeshWord {
  kMwLon = 0,
  kMwLat,
  kMwCount,
  kMwFirst,
  kMwHeadOff,
  kMwNameOff,
  kMwAddrOff,
  kMwTelOff,
  kMwClass1
};
constexpr int kLocSize = 8;  // u16 road, u16 class, i16 x, i16 y

// Index word bits.
constexpr uint16_t kIwNameMask = 0x1F;
constexpr int kIwAddrShift = 5;
constexpr int kIwDistrictShift = 10;
constexpr uint16_t kIwTelBit = 0x8000;

// Road block head: u32 R, u32 T, u32 X, u32 unused; then per-road tables, names, crossings of 12
// bytes, street-point lists.
constexpr int kRoadHeadSize = 16;
constexpr int kCrossSize = 12;

// Area buffer limits.
constexpr int32_t kMaxDataBuf = 0x500000;
constexpr int32_t kMaxIndexCap = 500000;
constexpr int32_t kMaxMeshCap = 6000;

}  // namespace kqnav::poifmt
