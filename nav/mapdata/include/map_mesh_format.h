// Mesh index and mesh record layout (little-endian). Shared by the readers and the fixture writer.
#pragma once
#include <cstdint>

namespace kqnav::mesh {

constexpr int kLevels = 3;
constexpr const char* kIndexFormat[kLevels] = {"%sidx%cmapidx0.dat", "%sidx%cmapidx1.dat",
                                               "%sidx%cmapidx2.dat"};
constexpr const char* kMeshFileName[kLevels] = {"map0.dat", "map1.dat", "map2.dat"};

// Grid per level: mesh width/height in minutes, columns x rows, local units (1e-6 degree).
constexpr double kLonWid[kLevels] = {7.5, 15.0, 135.0};
constexpr double kLatWid[kLevels] = {5.0, 10.0, 90.0};
constexpr int kColumns[kLevels] = {576, 288, 32};
constexpr int kRows[kLevels] = {576, 288, 32};
constexpr int kUnitX[kLevels] = {4, 8, 72};
constexpr int kUnitY[kLevels] = {3, 6, 54};
constexpr int32_t kWestLon = 72000000;
constexpr int32_t kNorthLat = 56000000;

// Index file: a 96-byte head, then one 24-byte record per mesh number (record n at 96 + 24 n).
constexpr int kIndexHeadSize = 96;
constexpr int kIndexRecordSize = 24;
constexpr int kRecOffWestLon = 0;   // int32, 0: no mesh
constexpr int kRecOffNorthLat = 4;  // int32
constexpr int kRecOffPosition = 8;  // uint32, biased by the data-offset value
constexpr int kRecOffRegion = 16;   // 8 characters, zero-padded
constexpr int kRegionLen = 8;

// Mesh record: four uint32 lengths, then the road block and the detail block (zlib streams).
constexpr int kMeshHeadSize = 16;
// Line object head; points follow.
constexpr int kLineHeadSize = 16;

constexpr long IndexFileSize(int level) {
  return kIndexHeadSize +
         static_cast<long>(kIndexRecordSize) * (kColumns[level] * kRows[level] + 1);
}

// Column (from 1) and row (from 0) of a point, clamped to the grid; mesh number = row * cols + col.
inline int MeshNumber(int level, int32_t lon, int32_t lat) {
  int c = static_cast<int>((lon - kWestLon) / kLonWid[level] / 1000000.0 * 60.0) + 1;
  int r = static_cast<int>((kNorthLat - lat) / kLatWid[level] / 1000000.0 * 60.0);
  if (c < 1) c = 1;
  if (c > kColumns[level]) c = kColumns[level];
  if (r < 0) r = 0;
  if (r > kRows[level] - 1) r = kRows[level] - 1;
  return r * kColumns[level] + c;
}

// ---- Mesh record contents (after the 16-byte head) ----

// Mesh record head: four uint32.
constexpr int kMeshOffRoadPacked = 0;    // C1, compressed length of the road block
constexpr int kMeshOffRoadSize = 4;      // U1, inflated length of the road block
constexpr int kMeshOffDetailPacked = 8;  // C2
constexpr int kMeshOffDetailSize = 12;   // U2
// Largest block the reader accepts (compressed or inflated); a mesh is far below it.
constexpr uint32_t kMaxBlockSize = 8u << 20;

// Inflated road block: uint16 road count, then the line objects from byte 2.
constexpr int kRoadBlockHeadSize = 2;

// Inflated detail block: byte 0 part count; 4 = four quarters, else one whole part.
constexpr int kDetailOffParts = 0;
constexpr int kQuarteredParts = 4;
constexpr int kPartEntrySize = 10;  // uint32 length, uint16 lines, areas, points
constexpr int kPartOffLength = 0;
constexpr int kPartOffLines = 4;
constexpr int kPartOffAreas = 6;
constexpr int kPartOffPoints = 8;
constexpr int kFirstPartEntry = 1;
constexpr int kQuarterDataOff = 1 + 4 * kPartEntrySize;  // 41
constexpr int kWholeDataOff = 1 + kPartEntrySize;        // 11

// Line object head (roads of the road block, lines of the detail parts).
constexpr int kLineOffKind = 0;  // bits 0-4 display kind, bits 5-7 direction code
constexpr int kLineOffNameLevel = 1;
constexpr int kLineOffAttrLen = 2;     // name bytes after the points (16-bit text indices)
constexpr int kLineOffLink = 3;        // bits 0-4 link type, bits 5-7 road attribute
constexpr int kLineOffRoadId = 4;      // uint16, unique within the mesh
constexpr int kLineOffPointCount = 6;  // uint16, at least 1
constexpr int kLineOffByte8 = 8;       // carried unchanged
constexpr int kLineOffCoding = 9;      // 1: int16 deltas, else int8 deltas x 2
constexpr int kLineOffLabel = 10;      // uint16 handed to the road label placement
constexpr int kLineOffTail = 12;       // 4 bytes carried unchanged
// Area object head.
constexpr int kAreaHeadSize = 8;
constexpr int kAreaOffKind = 0;
constexpr int kAreaOffAttrLen = 1;
constexpr int kAreaOffPointCount = 2;  // uint16
constexpr int kAreaOffCoding = 4;      // bit 0: 1 int16 deltas, 0 int8 deltas x 2
// Point object head (no shape points).
constexpr int kPointHeadSize = 12;
constexpr int kPointOffClass = 0;
constexpr int kPointOffLevel = 1;
constexpr int kPointOffAttrLen = 2;
constexpr int kPointOffEmphasis = 4;  // uint32
constexpr int kPointOffX = 8;         // uint16
constexpr int kPointOffY = 10;        // uint16

constexpr int kCodingWide = 1;  // int16 delta pairs
constexpr int kLineKindMask = 0x1F;
constexpr int kHighBitsShift = 5;
// Direction codes (bits 5-7 of line head byte 0).
constexpr int kDirBoth = 1;
constexpr int kDirForward = 2;  // one way in the order of the points
constexpr int kLinkRoundabout = 4;

// Largest point count of one object: the capacity of the shared point buffers.
constexpr int kMaxObjectPoints = 20000;

// Quarter q (1..4) of a level-0 mesh: 2 x row + column, column 1 west / 2 east, row 0 north / 1
// south.
constexpr int QuarterOf(int row, int column) { return 2 * row + column; }
// Part-set bit of quarter q (1..4).
constexpr uint32_t QuarterBit(int q) { return 1u << (q - 1); }
constexpr uint32_t kPartSetWhole = 64;          // mesh without quarters, held whole
constexpr uint32_t kPartSetRequested = 0xFFFF;  // normal mode: whole mesh requested

// Size in bytes of the point list of an object with `count` points (count >= 1).
constexpr uint32_t PointBytes(uint32_t count, bool wide) {
  return wide ? 4u * count : 4u + 2u * (count - 1);
}

// Walks the points of an object: first point (two int16), then count - 1 delta pairs, keeping the
// running x and y as signed 16-bit values. The caller has checked that the bytes are there.
template <typename Fn>
inline void ForEachMeshPoint(const unsigned char* pts, uint32_t count, bool wide, Fn&& fn) {
  int16_t x = static_cast<int16_t>(pts[0] | pts[1] << 8);
  int16_t y = static_cast<int16_t>(pts[2] | pts[3] << 8);
  fn(x, y);
  const unsigned char* p = pts + 4;
  for (uint32_t i = 1; i < count; ++i) {
    int dx, dy;
    if (wide) {
      dx = static_cast<int16_t>(p[0] | p[1] << 8);
      dy = static_cast<int16_t>(p[2] | p[3] << 8);
      p += 4;
    } else {
      dx = static_cast<int8_t>(p[0]) * 2;
      dy = static_cast<int8_t>(p[1]) * 2;
      p += 2;
    }
    x = static_cast<int16_t>(x + dx);
    y = static_cast<int16_t>(y + dy);
    fn(x, y);
  }
}

// Column (from 1) and row (from 0) of a coordinate on a level's grid, clamped.
inline int ColumnOf(int level, double lon) {
  double c = (lon - kWestLon) / kLonWid[level] / 1000000.0 * 60.0;
  if (c < 0) return 1;  // truncation toward zero: anything west of the grid is column 1
  if (c >= kColumns[level]) return kColumns[level];
  return static_cast<int>(c) + 1;
}
inline int RowOf(int level, double lat) {
  double r = (kNorthLat - lat) / kLatWid[level] / 1000000.0 * 60.0;
  if (r < 0) return 0;
  if (r >= kRows[level]) return kRows[level] - 1;
  return static_cast<int>(r);
}
// West and north edge of a mesh (1e-6 degree).
inline int32_t MeshWest(int level, int column) {
  return kWestLon + static_cast<int32_t>((column - 1) * kLonWid[level] * 1000000 / 60);
}
inline int32_t MeshNorth(int level, int row) {
  return kNorthLat - static_cast<int32_t>(row * kLatWid[level] * 1000000 / 60);
}

}  // namespace kqnav::mesh
