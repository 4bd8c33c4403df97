// Layout of the 3D block data: the grid indexes 3didx.dat / 3didx1.dat and the compressed blocks
// of 3dmap.dat (little-endian). Shared by the block cache and the fixture writer.
#pragma once
#include <cstdint>

namespace kqnav::block3d {

// Grid: the level-0 mesh grid, each mesh cut into 8 x 8 sub-blocks (numbers 1..64).
constexpr int kSubSide = 8;
constexpr int kSubBlocks = kSubSide * kSubSide;

// Index file: record of mesh number n at kIdxRecordBase + kIdxRecordSize * n.
constexpr int kIdxRecordBase = 100;
constexpr int kIdxRecordSize = 20;
constexpr int kIdxOffWest = 0;   // int32, west edge of the mesh
constexpr int kIdxOffNorth = 4;  // int32, north edge
constexpr int kIdxOffTable = 8;  // uint32, offset of the 64-entry sub-block table; 0: no 3D data
constexpr int kIdxOffDir = 12;   // 8 characters, zero-padded
constexpr int kIdxDirLen = 8;
constexpr int kIdxHeadVersionByte = 2;  // byte of the 112-byte head holding the block version

// Block in 3dmap.dat: uint32 compressed length c, uint32 inflated length u, c bytes of zlib.
constexpr int kBlockHeadSize = 8;
// Largest compressed or inflated block the reader accepts.
constexpr uint32_t kMaxBlockBytes = 8u << 20;

// Inflated block: uint32 line count, uint32 area count, the line records, the area records.
constexpr int kBodyHeadSize = 8;
// Line record: uint8 kind, uint8 attribute length a, uint16 point count n, n x (int16 x, int16 y),
// a attribute bytes.
constexpr int kLineHeadSize = 4;
// Area record: uint8 kind, uint8 attribute length a, uint16 point count n, int16 height, uint16
// triangle word t, n points, (t & kTriCountMask) triangles, a attribute bytes.
constexpr int kAreaHeadSize = 8;
constexpr uint16_t kTriWideBit = 0x8000;  // triangles of three uint16
constexpr uint16_t kTriCountMask = 0x7FFF;
constexpr int kPointSize = 4;

// Bytes of one stored roof triangle for a block version and triangle word.
constexpr int TriangleBytes(int blockVersion, uint16_t triWord) {
  if (triWord & kTriWideBit) return 6;
  return blockVersion == 2 ? 4 : 3;
}

// Local units: x counts 4 millionths of a degree east of the west edge, y 3 south of the north
// edge.
constexpr int32_t kUnitX = 4;
constexpr int32_t kUnitY = 3;

}  // namespace kqnav::block3d
