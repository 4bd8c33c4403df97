// Area layers of a view from level-0 and level-1/2 meshes.
#include <cstdlib>
#include <cstring>

#include "geometry.h"
#include "layer_builder.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_layers.h"
#include "mesh_objects.h"
#include "neighbours.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

using AreaBuilder = kqnav::LayerBuilder<AREAOBJECT, AREALAYER>;

// Work state of one area pass: the pass buffers and the records built (released with it).
struct AreaWork {
  MAPPOINT* world = kqnav::PassPoints(0);   // decoded world points
  MAPPOINT* screen = kqnav::PassPoints(1);  // clipped screen points
  AreaBuilder out;

  bool Alloc(int32_t capacity) { return out.Reserve(static_cast<uint32_t>(capacity)); }
  int Fail(AREALAYER* layer, uint32_t error) { return out.Fail(layer, error); }
  int Finish(AREALAYER* layer) { return out.Finish(layer); }
  bool Append(int8_t kind, const MAPPOINT* pts, int32_t count) {
    AREAOBJECT rec{};
    rec.cType = kind;
    return out.Append(rec, pts, count);
  }
};

// Reads and decodes the listed area `e` into work.world; false on bad data.
bool DecodeListed(const OBJNO& e, int level, AreaWork& w, AreaHead* head) {
  if (e.nSlot < 0 || e.nSlot >= kMapLaySlots) return false;
  const MapLaySlot& s = g_stMapLay[e.nSlot];
  // Indices are kept in 16 bits; a table holds at most 65,535 objects.
  const uint16_t index = static_cast<uint16_t>(e.nIndex);
  if (s.pAreaTable == nullptr || index >= s.nAreaCount) return false;
  if (!ReadAreaHead(s.pDetailData, s.ulDetailSize, s.pAreaTable[index].ulOffset, head))
    return false;
  DecodePoints(head->points, head->count, head->wide, s.stIndex.lWestLon, s.stIndex.lNorthLat,
               level, w.world, nullptr);
  return true;
}

// Lists the areas of the parsed meshes whose boxes meet the view, until the listing is full:
// level-0 passes scan the quarters in view, the others the whole table. False on a missing table
// or a quarter range outside it.
bool ListAreas(const MeshRef* refs, int nRefs, int level, const MAPOBJ& view, int32_t* n) {
  *n = 0;
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr || s->nAreaCount == 0) continue;
    if (s->pAreaTable == nullptr) return false;
    Range ranges[4] = {{0, s->nAreaCount}};
    int nRanges = 1;
    if (level == 0 && !QuarterRanges(*s, true, ranges, &nRanges)) return false;
    const MeshBox box = ViewBox(*s, level, view);
    for (int r = 0; r < nRanges; ++r) {
      for (uint32_t i = ranges[r].first; i < ranges[r].first + ranges[r].count; ++i) {
        if (BoxMeets(s->pAreaTable[i], box) &&
            !ListObject(n, refs[m].nSlot, static_cast<int16_t>(i), -1)) {
          return true;
        }
      }
    }
  }
  return true;
}

}  // namespace

int Maplay0_Area(AREALAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr) return 0;
  const uint32_t flags = g_kqNEGlobal.ulFlags;
  if ((flags & (KQFLAG_WHOLEVIEW_BUILD | KQFLAG_FREEZE_CAR)) == 0 &&
      Map3dblock_MashJudge(view) != 0)
    return 0;

  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);

  int32_t n = 0;
  if (!ListAreas(refs, nRefs, 0, view, &n))
    return AreaBuilder{}.Fail(layer, kqnav::kErrMapBadObject);
  if (n == 0) return 0;

  AreaWork w;
  if (!w.Alloc(n)) return w.Fail(layer, kqnav::kErrMapNoMemory);
  // Two sweeps: every kind but 2, then kind 2, so kind-2 areas come last.
  for (int sweep = 0; sweep < 2; ++sweep) {
    for (int32_t k = 0; k < n; ++k) {
      AreaHead head{};
      if (!DecodeListed(g_stObjNo[k], 0, w, &head)) return w.Fail(layer, kqnav::kErrMapBadObject);
      if ((head.kind == kAreaKindLast) != (sweep == 1)) continue;
      int32_t outCount = 0;
      PUB_AreaClip(w.world, static_cast<int32_t>(head.count), w.screen, &outCount, &view);
      if (outCount < 3) continue;
      if (!w.Append(head.kind, w.screen, outCount)) return w.Fail(layer, kqnav::kErrMapNoMemory);
    }
  }
  return w.Finish(layer);
}

int Maplay1_Area(AREALAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr) return 0;
  const int level = view.nScaleLevel > g_lLay12Part ? 1 : 2;
  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(static_cast<int16_t>(level), false, refs, view.rcWorld);

  int32_t n = 0;
  if (!ListAreas(refs, nRefs, level, view, &n))
    return AreaBuilder{}.Fail(layer, kqnav::kErrMapBadObject);
  if (n == 0) return 0;

  AreaWork w;
  if (!w.Alloc(n + 1)) return w.Fail(layer, kqnav::kErrMapNoMemory);
  for (int32_t k = 0; k < n; ++k) {
    AreaHead head{};
    if (!DecodeListed(g_stObjNo[k], level, w, &head)) return w.Fail(layer, kqnav::kErrMapBadObject);
    int32_t outCount = 0;
    PUB_AreaClip(w.world, static_cast<int32_t>(head.count), w.screen, &outCount, &view);
    if (outCount < 3) continue;
    // Drop consecutive duplicates (into the decode buffer, which is free now).
    int32_t kept = 0;
    for (int32_t i = 0; i < outCount; ++i) {
      if (kept > 0 && w.world[kept - 1].x == w.screen[i].x && w.world[kept - 1].y == w.screen[i].y)
        continue;
      w.world[kept++] = w.screen[i];
    }
    kept = kqnav::PadShortOutline(w.world, kept);
    if (!w.Append(head.kind, w.world, kept)) return w.Fail(layer, kqnav::kErrMapNoMemory);
  }
  return w.Finish(layer);
}
