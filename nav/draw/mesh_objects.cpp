/*
 * Turns cached mesh data into what drawing works with: the view is converted to a slot's mesh
 * units, object heads are checked against the bounds of their block, and points are decoded to
 * world coordinates. The usual path is ParseMeshes for the mesh references, SlotOf for each slot,
 * QuarterRanges for the table entries to scan, then a head reader whose points and count go to
 * DecodePoints. The loader is shared state, replaced only through SetMeshLoader.
 */
#include "mesh_objects.h"

#include "le_codec.h"
#include "sys_param.h"

namespace kqnav::draw {

namespace {

constexpr int32_t kLongSegment = 32768;

MeshLoader m_stLoader{nullptr, nullptr};

}  // namespace

// Mesh y grows southwards from the north edge while latitude falls, so the view's top gives yMin
// and its bottom yMax. The 64-bit origin keeps the subtractions from overflowing.
MeshBox ViewBox(const MapLaySlot& slot, int level, const MAPOBJ& view) {
  const int64_t ox = slot.stIndex.lWestLon;
  const int64_t oy = slot.stIndex.lNorthLat;
  const RECT& w = view.rcWorld;
  // Division truncates toward zero, as the boxes were built.
  return MeshBox{static_cast<int32_t>((w.left - ox) / UnitX(level)),
                 static_cast<int32_t>((w.right - ox) / UnitX(level)),
                 static_cast<int32_t>((oy - w.top) / UnitY(level)),
                 static_cast<int32_t>((oy - w.bottom) / UnitY(level))};
}

bool ListObject(int32_t* n, int16_t slot, int16_t index, int16_t table, OBJNO* list) {
  if (*n >= kObjListMax) return false;
  OBJNO& e = list[*n];
  e.nSlot = slot;
  e.nIndex = index;
  // A negative `table` leaves the entry's previous nTable in place.
  if (table >= 0) e.nTable = table;
  e.nDirect = 0;
  ++*n;
  return true;
}

bool ReadLineHead(const unsigned char* block, uint32_t size, uint32_t offset, LineHead* out) {
  // Testing `offset > size` first keeps the unsigned `size - offset` from wrapping.
  if (block == nullptr || offset > size || size - offset < kLineHead) return false;
  const unsigned char* h = block + offset;
  // A first byte of 0x4A, for example, gives kind 10 and direction 2.
  out->kind = h[0] & 0x1F;
  out->direction = h[0] >> 5;
  out->nameLevel = h[1];
  out->nameLen = h[2];
  out->nameClass = h[3] & 0x1F;
  out->roadNo = DecodeU16(h + 4);
  out->count = DecodeU16(h + 6);
  out->reversed = h[8] == 1;
  out->wide = h[9] == 1;
  out->seqNo = DecodeU16(h + 10);
  if (out->count == 0 || out->count > kMaxObjPoints) return false;
  const uint64_t need =
      kLineHead + uint64_t{kqnav::mesh::PointBytes(out->count, out->wide)} + out->nameLen;
  if (need > size - offset) return false;
  out->points = h + kLineHead;
  out->name = out->points + kqnav::mesh::PointBytes(out->count, out->wide);
  return true;
}

bool ReadAreaHead(const unsigned char* block, uint32_t size, uint32_t offset, AreaHead* out) {
  if (block == nullptr || offset > size || size - offset < kAreaHead) return false;
  const unsigned char* h = block + offset;
  out->kind = static_cast<int8_t>(h[0]);
  out->count = DecodeU16(h + 2);
  out->wide = (h[4] & 1) != 0;
  if (out->count == 0 || out->count > kMaxObjPoints) return false;
  // h[1] counts further bytes after the points; they must fit in the block too, though AreaHead
  // does not report them.
  const uint64_t need = kAreaHead + uint64_t{kqnav::mesh::PointBytes(out->count, out->wide)} + h[1];
  if (need > size - offset) return false;
  out->points = h + kAreaHead;
  return true;
}

// `out` needs room for `count` points. `longSeg` is set but never cleared here, so the caller
// initialises it to false; a step of exactly 32,768 does not set it.
void DecodePoints(const unsigned char* pts, uint32_t count, bool wide, int32_t originLon,
                  int32_t originLat, int level, MAPPOINT* out, bool* longSeg) {
  const int32_t ux = UnitX(level);
  const int32_t uy = UnitY(level);
  uint32_t i = 0;
  kqnav::mesh::ForEachMeshPoint(pts, count, wide, [&](int16_t x, int16_t y) {
    out[i].x = originLon + x * ux;
    out[i].y = originLat - y * uy;
    if (longSeg != nullptr && i > 0 && !*longSeg) {
      const int64_t ddx = static_cast<int64_t>(out[i].x) - out[i - 1].x;
      const int64_t ddy = static_cast<int64_t>(out[i].y) - out[i - 1].y;
      if (ddx > kLongSegment || ddx < -kLongSegment || ddy > kLongSegment || ddy < -kLongSegment)
        *longSeg = true;
    }
    ++i;
  });
}

bool QuarterRanges(const MapLaySlot& slot, bool areas, Range out[4], int* nRanges) {
  const uint32_t total = areas ? slot.nAreaCount : slot.nLineCount;
  *nRanges = 0;
  const bool quartered = g_kqNEGlobal.cMemMode == 0 && slot.ulPartSet != kqnav::mesh::kPartSetWhole;
  if (!quartered) {
    out[(*nRanges)++] = Range{0, total};
    return true;
  }
  for (const MeshQuarter& q : slot.stQuarter) {
    if (q.ulInView != 1) continue;
    const uint32_t first = areas ? q.nFirstArea : q.nFirstLine;
    const uint32_t count = areas ? q.nAreaCount : q.nLineCount;
    // Subtracting avoids unsigned wrap: with total 10 and first 8, a count of 3 exceeds the 2
    // entries left and fails. Ranges accepted earlier stay in `out`, so callers must test the
    // result.
    if (first > total || count > total - first) return false;
    out[(*nRanges)++] = Range{first, count};
  }
  return true;
}

int ParseMeshes(int16_t level, bool small, MeshRef* refs, const RECT& world, int16_t flag) {
  MeshParseFn fn = small ? m_stLoader.small : m_stLoader.normal;
  // Each loader function falls back to its default separately, so a loader may replace just one.
  if (fn == nullptr) fn = small ? &Mapload_MapParseSmall : &Mapload_MapParseNormal;
  int n = fn(level, flag, refs, world.left, world.top, world.right, world.bottom);
  if (n < 0) return 0;
  // Capped so that callers can index `refs` arrays of kMapLaySlots entries with the result.
  return n > kMapLaySlots ? kMapLaySlots : n;
}

const MapLaySlot* SlotOf(const MeshRef& ref) {
  if (ref.nSlot < 0 || ref.nSlot >= kMapLaySlots) return nullptr;
  return &g_stMapLay[ref.nSlot];
}

// The struct is copied, so the caller need not keep it; null restores both defaults.
void SetMeshLoader(const MeshLoader* loader) {
  m_stLoader = loader != nullptr ? *loader : MeshLoader{nullptr, nullptr};
}

}  // namespace kqnav::draw
