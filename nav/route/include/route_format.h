// Route network files: idx/rouidx.dat (level records, mesh entries) and china/route.dat (zlib
// blocks of mesh heads and mesh tables). Shared by the reader and our fixture writer.
// All integers little-endian; data-file offsets in the index are stored plus g_lDataoff.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kqroute::fmt {

// Index file.
constexpr long kLevelRecOff = 124;  // level record L at 124 + 12 * L
constexpr int kLevelRecSize = 12;   // u32 unused, u32 mesh count, u32 entry table offset (0 = none)
constexpr long kPreloadOff = 160;   // u32 biased offset of the level-2 preload block
constexpr int kLevelOffCount = 4;
constexpr int kLevelOffTable = 8;
constexpr int kMeshEntrySize = 8;  // u32 biased end-block offset, u32 biased transit-block offset
constexpr int kLevels = 3;
constexpr long kIndexHeadSize = 164;

// Data file block: u32 compressed length, u32 inflated length, zlib stream.
constexpr int kBlockHeadSize = 8;
// zlib never inflates more than about 1032 bytes per input byte (deflate's best ratio).
constexpr uint64_t kMaxInflateRatio = 1032;

// Inflated block: u16 mesh count, then 28-byte heads, then the mesh data parts in head order.
constexpr int kMeshHeadSize = 28;
constexpr int kHeadOffMeshNo = 0;  // u32
constexpr int kHeadOffCounts = 4;  // seven u16 counts, tables A..G

enum Table { kBan = 0, kTimedBan, kRoadList, kBorder, kNode, kCross, kRoad, kTables };
constexpr int kElemSize[kTables] = {4, 16, 2, 16, 8, 8, 24};

// Road (table G).
constexpr int kRoadOffStart = 0;       // u16 start node
constexpr int kRoadOffEnd = 2;         // u16 end node
constexpr int kRoadOffGuide = 4;       // u32 first guide-road number
constexpr int kRoadOffFurther = 8;     // u16 further count
constexpr int kRoadOffTravel = 11;     // bit 7 one-way start->end, bit 6 two-way, neither closed
constexpr int kRoadOffClassRank = 12;  // class << 4 | rank
constexpr int kRoadOffKind = 13;       // low 3 bits
constexpr int kRoadOffInside = 14;     // u16 inside id
constexpr int kRoadOffWidth = 16;      // u8
constexpr int kRoadOffForm = 17;       // form << 4
constexpr int kRoadOffHeading = 18;    // u16 degrees
constexpr int kRoadOffLength = 20;     // u32 decimetres
constexpr uint8_t kOneWay = 0x80, kTwoWay = 0x40;

// Node (table E) and cross record (table F).
constexpr int kNodeOffCounts = 0;  // roads low 4 bits, timed bans high 4 bits
constexpr int kNodeOffFlags = 1;   // node: bit 7 cross, bit 6 border, bit 5 delay, bits 0-4 bans
constexpr int kNodeOffIndex = 2;   // u16 road list / cross / border index
constexpr int kNodeOffTimed = 4;   // u16 first timed ban
constexpr int kNodeOffBan = 6;     // u16 first simple ban
constexpr uint8_t kNodeCross = 0x80, kNodeBorder = 0x40, kNodeDelay = 0x20;

// Border record (table D).
constexpr int kBorderOffRoad = 0;     // u16
constexpr int kBorderOffNode = 2;     // u16 node in the neighbouring mesh
constexpr int kBorderOffMesh = 4;     // u32 neighbouring mesh number
constexpr int kBorderOffUpNode = 10;  // u16 node on the next level, 0 none
constexpr int kBorderOffUpMesh = 12;  // u32 its mesh number

// Timed ban (table B).
constexpr int kTimedOffWindows = 5;  // u8 count (at most kMaxWindows)
constexpr int kTimedOffWindow0 = 6;  // u16 each: first slot low byte, slot count high byte
constexpr int kMaxWindows = 5;

// Level-0 grid: rows of 576 meshes.
constexpr int kGridColumns = 576;
// Mesh positions are kept in 13 bits of the search state; road numbers from 0xFF38 are dummies.
constexpr uint32_t kMaxMeshesPerLevel = 8191;
constexpr uint32_t kFirstDummyRoad = 0xFF38;

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace kqroute::fmt
