// Input side shared by the area and line passes: the view box in mesh units,
// selection into g_stObjNo, and checked decoding of road, line and area
// objects of a cache slot.
#pragma once

#include <cstdint>

#include "draw_objects.h"
#include "map_layers.h"
#include "map_mesh_format.h"
#include "map_object.h"
#include "mesh_cache.h"

namespace kqnav::draw {

// Largest point count of one object: the capacity of the point work buffers.
inline constexpr uint32_t kMaxObjPoints = 20000;

// Head fields of road and line objects (first and second block) as drawing reads them.
inline constexpr uint32_t kLineHead = 16;
inline constexpr uint32_t kAreaHead = 8;
inline constexpr int kNameClassNever = 2;  // name class that is never named
inline constexpr int kDirKind24 = 1;       // direction code drawn as kind 24
inline constexpr int kDirOneWay = 2;       // one-way road

struct LineHead {
  int kind;         // byte 0 bits 0-4
  int direction;    // byte 0 bits 5-7: 1 both ways, 2 along the points, other values against
  int nameLevel;    // byte 1
  int nameLen;      // byte 2
  int nameClass;    // byte 3 bits 0-4 (the link type; 2, inside a junction, is never named)
  uint16_t roadNo;  // bytes 4-5
  uint32_t count;   // bytes 6-7
  bool reversed;    // byte 8 == 1
  bool wide;        // byte 9 == 1
  uint16_t seqNo;   // bytes 10-11
  const unsigned char* points;
  const unsigned char* name;  // nameLen bytes after the points
};

struct AreaHead {
  int8_t kind;
  uint32_t count;
  bool wide;
  const unsigned char* points;
};

// Mesh units per data level (1e-6 degree per unit).
inline int32_t UnitX(int level) {
  return kqnav::mesh::kUnitX[level >= 0 && level < kqnav::mesh::kLevels ? level : 0];
}
inline int32_t UnitY(int level) {
  return kqnav::mesh::kUnitY[level >= 0 && level < kqnav::mesh::kLevels ? level : 0];
}

// View box of `view` in the mesh units of `slot` at `level`.
struct MeshBox {
  int32_t xMin, xMax, yMin, yMax;
};
MeshBox ViewBox(const MapLaySlot& slot, int level, const MAPOBJ& view);
// Bounds included.
inline bool BoxMeets(const MeshObjRef& r, const MeshBox& b) {
  return r.nLeft <= b.xMax && r.nRight >= b.xMin && r.nBottom >= b.yMin && r.nTop <= b.yMax;
}

// Appends one selection to `list` (g_stObjNo unless given); false once the listing is full (the
// entry is dropped).
bool ListObject(int32_t* n, int16_t slot, int16_t index, int16_t table, OBJNO* list = g_stObjNo);

// Read a head at `offset` of a block of `size` bytes; false when the head,
// the points or the name leave the block, or the point count is 0 or above
// kMaxObjPoints.
bool ReadLineHead(const unsigned char* block, uint32_t size, uint32_t offset, LineHead* out);
bool ReadAreaHead(const unsigned char* block, uint32_t size, uint32_t offset, AreaHead* out);

// Decode `count` points into world coordinates; `longSeg` (may be null) is
// set when two consecutive points lie more than 32,768 apart in x or y.
void DecodePoints(const unsigned char* pts, uint32_t count, bool wide, int32_t originLon,
                  int32_t originLat, int level, MAPPOINT* out, bool* longSeg);

// Index ranges of the second-block lines or areas that a level-0 pass scans:
// the in-view quarters when the memory mode is 0 and the mesh is held in
// quarters, else the whole table. False when a quarter range leaves the table.
struct Range {
  uint32_t first, count;
};
bool QuarterRanges(const MapLaySlot& slot, bool areas, Range out[4], int* nRanges);

// Loads the meshes of the view through the current loader.
int ParseMeshes(int16_t level, bool small, MeshRef* refs, const RECT& world, int16_t flag = 0);

// A slot of the cache named by a mesh reference, or null.
const MapLaySlot* SlotOf(const MeshRef& ref);

}  // namespace kqnav::draw
