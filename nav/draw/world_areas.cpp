// Level-0 areas of a 3D view as flat block-area records in model space.
#include <cstdlib>
#include <cstring>

#include "arrows.h"
#include "draw_objects.h"
#include "layer_builder.h"
#include "map_block3d.h"
#include "map_errors.h"
#include "map_layers.h"
#include "mesh_objects.h"
#include "pub_3d.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

// Ground point of a world point as the visibility rule gives the extent.
GROUNDPOINT ExtentCorner(int32_t lon, int32_t lat) {
  // Measured from g_MainMap, whichever view is being built. Longitude is counted backwards from
  // the centre: with the centre at 1000 and a unit of 10, longitude 1200 gives -20, while latitude
  // 1250 gives 25. A zero unit counts as 1.
  const MAPOBJ& m = g_MainMap;
  const int64_t ux = m.lUnitX != 0 ? m.lUnitX : 1, uy = m.lUnitY != 0 ? m.lUnitY : 1;
  return GROUNDPOINT{static_cast<int32_t>((int64_t{m.stClip.lCenterLon} - lon) / ux), 0,
                     static_cast<int32_t>((int64_t{lat} - m.stClip.lCenterLat) / uy)};
}

// Only the first `built` records own points, so the loop stops there before the array itself is
// freed.
void DropAreaRecords(BlockAreaObj* recs, int32_t built) {
  for (int32_t i = 0; i < built; ++i) std::free(recs[i].pPoints);
  std::free(recs);
}

}  // namespace

// Works in two passes: areas whose boxes meet the view are listed in g_stObjNo, then each listed
// one is decoded, transformed and copied into a record. On a return of 1 the layer holds the
// array, and each record holds its own block of points.
int Maplay0_WorldArea(BLOCKAREALAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr || Map3dblock_MashJudge(view) != 0) return 0;

  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);
  int32_t n = 0;
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr || s->nAreaCount == 0 || s->pAreaTable == nullptr) continue;
    Range ranges[4];
    int nRanges = 0;
    if (!QuarterRanges(*s, true, ranges, &nRanges)) continue;
    const MeshBox box = ViewBox(*s, 0, view);
    for (int r = 0; r < nRanges; ++r) {
      for (uint32_t i = ranges[r].first; i < ranges[r].first + ranges[r].count; ++i) {
        if (BoxMeets(s->pAreaTable[i], box))
          ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), -1);
      }
    }
  }
  if (n == 0) return 0;

  auto* ground = static_cast<GROUNDPOINT*>(std::malloc(sizeof(GROUNDPOINT) * kqnav::kPassPoints));
  // A listed area gives at most one record, so n records are enough.
  auto* recs =
      static_cast<BlockAreaObj*>(std::calloc(static_cast<size_t>(n), sizeof(BlockAreaObj)));
  if (ground == nullptr || recs == nullptr) {
    std::free(ground);
    std::free(recs);
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  MAPPOINT* world = kqnav::PassPoints(0);
  int32_t built = 0;
  GROUNDPOINT extent[2] = {};
  for (int32_t k = 0; k < n; ++k) {
    const OBJNO& e = g_stObjNo[k];
    const MapLaySlot& s = g_stMapLay[e.nSlot];
    // The index was listed as int16_t, so it is read back through uint16_t: 40000 is held as
    // -25536 and comes back as 40000.
    const MeshObjRef& ref = s.pAreaTable[static_cast<uint16_t>(e.nIndex)];
    AreaHead h{};
    // An unreadable object, or one with more points than the buffers hold, is skipped.
    if (!ReadAreaHead(s.pDetailData, s.ulDetailSize, ref.ulOffset, &h)) continue;
    DecodePoints(h.points, h.count, h.wide, s.stIndex.lWestLon, s.stIndex.lNorthLat, 0, world,
                 nullptr);
    const int32_t west = s.stIndex.lWestLon, north = s.stIndex.lNorthLat;
    // The table's box counts level-0 units east and south from the mesh's north-west corner: with
    // UnitY(0) at 2 and north at 5000, an nTop of 100 is latitude 4800.
    const int32_t left = west + UnitX(0) * ref.nLeft, right = west + UnitX(0) * ref.nRight;
    const int32_t top = north - UnitY(0) * ref.nTop, bottom = north - UnitY(0) * ref.nBottom;
    RECT rect{};
    int32_t flag = 0;
    Map3dblock_MapShowContrl(left, top, right, bottom, &rect, extent, h.kind, view, &flag);
    if (flag == 0) continue;
    // A flat object gets no extent from the rule: it gets its own, from its rotated box.
    if (flag == 2) {
      extent[0] = ExtentCorner(rect.right, rect.top);
      extent[1] = ExtentCorner(rect.left, rect.bottom);
    }
    const auto count = static_cast<int32_t>(h.count);
    Maplay0_AreaPointOrder(world, count);
    int32_t out = 0;
    PUB_AreaTransfEx(world, count, rect.left, rect.top, rect.right, rect.bottom, ground, &out,
                     &view);
    // Fewer than three points enclose no area, so no record is made.
    if (out < 3) continue;
    // The next object overwrites the ground buffer, so the record gets its own copy of exact size.
    auto* pts =
        static_cast<GROUNDPOINT*>(std::malloc(sizeof(GROUNDPOINT) * static_cast<size_t>(out)));
    if (pts == nullptr) {
      // Nothing half-built stays behind: the layer is left empty.
      std::free(ground);
      DropAreaRecords(recs, built);
      layer->pObj = nullptr;
      layer->lCount = 0;
      kqnav::SetError(kqnav::kErrMapNoMemory);
      return 0;
    }
    std::memcpy(pts, ground, sizeof(GROUNDPOINT) * static_cast<size_t>(out));
    // The count advances only once the points exist, which DropAreaRecords relies on when a later
    // allocation fails.
    BlockAreaObj& r = recs[built++];
    r.cType = static_cast<uint8_t>(h.kind);
    r.lFloors = 0;
    r.lPtNum = out;
    r.stBox[0] = extent[0];
    r.stBox[1] = extent[1];
    r.pPoints = pts;
  }
  std::free(ground);
  if (built == 0) {
    std::free(recs);
    layer->pObj = nullptr;
    layer->lCount = 0;
    return 0;
  }
  layer->pObj = recs;
  layer->lCount = built;
  return 1;
}
