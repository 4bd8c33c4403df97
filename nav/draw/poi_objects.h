// POI objects of a cached mesh as the point passes and the nearest-POI queries read them.
#pragma once

#include <cstdint>

#include "mesh_cache.h"
#include "mesh_objects.h"

namespace kqnav::draw {

inline constexpr uint32_t kPoiHead = 12;

struct PoiHead {
  int cls;
  int minLevel;
  int nameLen;     // bytes of 16-bit text indices after the head
  uint32_t image;  // image word
  uint16_t x, y;   // offsets from the mesh's west and north edges, mesh units
  const unsigned char* name;
};

// POI `index` of `slot`; false when the entry or the object leaves the slot's data.
bool ReadPoi(const MapLaySlot& slot, uint32_t index, PoiHead* out);

// The mesh-unit window of a view over a slot (bounds included).
struct PoiWindow {
  int64_t xMin, xMax, yMin, yMax;
  bool Holds(const PoiHead& p) const {
    return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
  }
};
PoiWindow WindowOf(const MapLaySlot& slot, int level, const RECT& world);

// World point of a POI of `slot` at `level`.
MAPPOINT PoiWorld(const MapLaySlot& slot, int level, const PoiHead& p);

// Index ranges of the POIs a level-0 pass reads: the in-view quarters when the memory mode is 0
// and the mesh is held in quarters, else the whole table. False when a range leaves the table.
bool PoiRanges(const MapLaySlot& slot, Range out[4], int* nRanges);

// Decodes a POI name (at most 80 stored bytes) into `text` (40 bytes); the text length.
int PoiName(const PoiHead& p, char* text, int cap);

// True when the first stored unit of the name decodes to text within `cap` bytes, so that the
// whole name does (a name decodes unit by unit, each adding to what the ones before gave). False
// also when that is not sure.
bool PoiNameHasText(const PoiHead& p, int cap);

}  // namespace kqnav::draw
