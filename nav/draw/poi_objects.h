// POI objects of a cached mesh as the point passes and the nearest-POI queries read them.
#pragma once

#include <cstdint>

#include "le_codec.h"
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
inline bool ReadPoi(const MapLaySlot& slot, uint32_t index, PoiHead* out) {
  if (slot.pPointTable == nullptr || index >= slot.nPointCount || slot.pDetailData == nullptr)
    return false;
  const uint32_t off = slot.pPointTable[index].ulOffset;
  const uint32_t size = slot.ulDetailSize;
  if (off > size || size - off < kPoiHead) return false;
  const unsigned char* h = slot.pDetailData + off;
  out->cls = h[0];
  out->minLevel = h[1];
  out->nameLen = h[2];
  if (static_cast<uint32_t>(out->nameLen) > size - off - kPoiHead) return false;
  out->image = kqnav::DecodeU32(h + 4);
  out->x = kqnav::DecodeU16(h + 8);
  out->y = kqnav::DecodeU16(h + 10);
  out->name = h + kPoiHead;
  return true;
}

// The mesh-unit window of a view over a slot (bounds included).
struct PoiWindow {
  int64_t xMin, xMax, yMin, yMax;
  bool Holds(const PoiHead& p) const {
    return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
  }
};
PoiWindow WindowOf(const MapLaySlot& slot, int level, const RECT& world);

// World point of a POI of `slot` at `level`.
inline MAPPOINT PoiWorld(const MapLaySlot& slot, int level, const PoiHead& p) {
  return MAPPOINT{slot.stIndex.lWestLon + p.x * UnitX(level),
                  slot.stIndex.lNorthLat - p.y * UnitY(level)};
}

// Index ranges of the POIs a level-0 pass reads: the in-view quarters when the memory mode is 0
// and the mesh is held in quarters, else the whole table. False when a range leaves the table.
bool PoiRanges(const MapLaySlot& slot, Range out[4], int* nRanges);

// Decodes a POI name (at most 80 stored bytes) into `text` (40 bytes); the text length.
int PoiName(const PoiHead& p, char* text, int cap);

// True when the first stored unit of the name decodes to text within `cap` bytes, so that the
// whole name does (a name decodes unit by unit, each adding to what the ones before gave). False
// also when that is not sure.
bool PoiNameHasText(const PoiHead& p, int cap);

// PoiNameHasText remembered by the name's first unit for one point pass, during which the text
// store and the language stay as they are: a crowded view asks it for many POIs, few units.
class FirstUnitText {
 public:
  explicit FirstUnitText(int cap) : cap_(cap) {}
  bool Has(const PoiHead& p);

 private:
  struct Slot {
    uint16_t unit;
    uint8_t known;  // 0: not asked yet; 1: gives text; 2: does not
  };
  static constexpr int kSlots = 256;
  Slot slots_[kSlots] = {};
  int cap_;
};

}  // namespace kqnav::draw
