#include "poi_objects.h"

#include <algorithm>
#include <cstring>

#include "le_codec.h"
#include "neighbours.h"
#include "sys_param.h"

namespace kqnav::draw {

namespace {
constexpr int kNameCopyBytes = 80;
}  // namespace

bool ReadPoi(const MapLaySlot& slot, uint32_t index, PoiHead* out) {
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

PoiWindow WindowOf(const MapLaySlot& slot, int level, const RECT& w) {
  const int64_t ox = slot.stIndex.lWestLon, oy = slot.stIndex.lNorthLat;
  return PoiWindow{(w.left - ox) / UnitX(level), (w.right - ox) / UnitX(level),
                   (oy - w.top) / UnitY(level), (oy - w.bottom) / UnitY(level)};
}

MAPPOINT PoiWorld(const MapLaySlot& slot, int level, const PoiHead& p) {
  return MAPPOINT{slot.stIndex.lWestLon + p.x * UnitX(level),
                  slot.stIndex.lNorthLat - p.y * UnitY(level)};
}

bool PoiRanges(const MapLaySlot& slot, Range out[4], int* nRanges) {
  const uint32_t total = slot.nPointCount;
  *nRanges = 0;
  if (g_kqNEGlobal.cMemMode == 1 || slot.ulPartSet == kqnav::mesh::kPartSetWhole) {
    out[(*nRanges)++] = Range{0, total};
    return true;
  }
  for (const MeshQuarter& q : slot.stQuarter) {
    if (q.ulInView != 1) continue;
    if (q.nFirstPoint > total || q.nPointCount > total - q.nFirstPoint) return false;
    out[(*nRanges)++] = Range{q.nFirstPoint, q.nPointCount};
  }
  return true;
}

int PoiName(const PoiHead& p, char* text, int cap) {
  unsigned char copy[kNameCopyBytes] = {};
  const int n = std::min(p.nameLen, kNameCopyBytes);
  std::memcpy(copy, p.name, static_cast<size_t>(n));
  std::memset(text, 0, static_cast<size_t>(cap));
  const int r = POI_GetTextByIndex(copy, n / 2, text, cap);
  return r < 0 ? 0 : r;
}

bool PoiNameHasText(const PoiHead& p, int cap) {
  constexpr int kUnit = 2;
  if (p.nameLen < kUnit || cap > kNameCopyBytes) return false;
  const unsigned char unit[kUnit] = {p.name[0], p.name[1]};
  char text[kNameCopyBytes];
  return POI_GetTextByIndex(unit, 1, text, cap) > 0;
}

}  // namespace kqnav::draw
