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
constexpr int kRecOffWestLon = 0;    // int32, 0: no mesh
constexpr int kRecOffNorthLat = 4;   // int32
constexpr int kRecOffPosition = 8;   // uint32, biased by the data-offset value
constexpr int kRecOffRegion = 16;    // 8 characters, zero-padded
constexpr int kRegionLen = 8;

// Mesh record: four uint32 lengths, then the road block and the detail block (zlib streams).
constexpr int kMeshHeadSize = 16;
// Line object head; points follow.
constexpr int kLineHeadSize = 16;

constexpr long IndexFileSize(int level) {
  return kIndexHeadSize + static_cast<long>(kIndexRecordSize) * (kColumns[level] * kRows[level] + 1);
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

}  // namespace kqnav::mesh
