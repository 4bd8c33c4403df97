/*
 * Selects and names the POIs of a cached mesh: a view becomes a mesh-unit window, the table is
 * narrowed to index ranges, and stored names are turned into text through POI_GetTextByIndex. The
 * name functions rely on a head that ReadPoi has accepted, as they read its name bytes unchecked.
 * FirstUnitText caches the answers of PoiNameHasText.
 */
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

PoiWindow WindowOf(const MapLaySlot& slot, int level, const RECT& w) {
  const int64_t ox = slot.stIndex.lWestLon, oy = slot.stIndex.lNorthLat;
  return PoiWindow{(w.left - ox) / UnitX(level), (w.right - ox) / UnitX(level),
                   (oy - w.top) / UnitY(level), (oy - w.bottom) / UnitY(level)};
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
  // The stored bytes lie within the slot's data (ReadPoi); the text store copies what it reads.
  const int n = std::min(p.nameLen, kNameCopyBytes);
  // Zeroed first, so `text` must have `cap` writable bytes.
  std::memset(text, 0, static_cast<size_t>(cap));
  const int r = POI_GetTextByIndex(p.name, n / 2, text, cap);
  return r < 0 ? 0 : r;
}

bool PoiNameHasText(const PoiHead& p, int cap) {
  constexpr int kUnit = 2;
  // The scratch buffer has 80 bytes, so a larger `cap` is refused.
  if (p.nameLen < kUnit || cap > kNameCopyBytes) return false;
  const unsigned char unit[kUnit] = {p.name[0], p.name[1]};
  char text[kNameCopyBytes];
  return POI_GetTextByIndex(unit, 1, text, cap) > 0;
}

bool FirstUnitText::Has(const PoiHead& p) {
  if (p.nameLen < 2) return false;
  const auto unit = static_cast<uint16_t>(p.name[0] | p.name[1] << 8);
  // Units 0x1234 and 0x3412 both land in slot 38; the later one replaces the earlier, which costs
  // a new lookup but no wrong answer because the unit is compared.
  Slot& s = slots_[(unit ^ unit >> 8) % kSlots];
  if (s.known == 0 || s.unit != unit) {
    s.unit = unit;
    s.known = PoiNameHasText(p, cap_) ? 1 : 2;
  }
  return s.known == 1;
}

}  // namespace kqnav::draw
