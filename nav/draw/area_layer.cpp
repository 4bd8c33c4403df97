// Area layers of a view from level-0 and level-1/2 meshes.
#include <cstdlib>
#include <cstring>

#include "geometry.h"
#include "map_files.h"
#include "map_layers.h"
#include "mesh_objects.h"
#include "neighbours.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

// Work state of one area pass; releases whatever is still held.
struct AreaWork {
  MAPPOINT* world = nullptr;   // decoded world points
  MAPPOINT* screen = nullptr;  // clipped screen points
  AREAOBJECT* recs = nullptr;
  int32_t built = 0;

  bool Alloc(int32_t capacity) {
    world = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * (kMaxObjPoints + 1)));
    screen = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * (kMaxObjPoints + 1)));
    recs = static_cast<AREAOBJECT*>(std::calloc(static_cast<size_t>(capacity), sizeof(AREAOBJECT)));
    return world != nullptr && screen != nullptr && recs != nullptr;
  }
  void FreeBuffers() {
    std::free(world);
    std::free(screen);
    world = screen = nullptr;
  }
  void FreeRecords() {
    FreeAreaRecords(recs, built);
    recs = nullptr;
    built = 0;
  }
  // Fails the pass: the error word, nothing kept.
  int Fail(AREALAYER* layer, uint32_t error) {
    kqnav::SetError(error);
    FreeBuffers();
    FreeRecords();
    layer->lCount = 0;
    layer->pObj = nullptr;
    return 0;
  }
  // Hands the records to the layer: 1 when there is at least one.
  int Finish(AREALAYER* layer) {
    FreeBuffers();
    if (built == 0) {
      FreeRecords();
      layer->lCount = 0;
      layer->pObj = nullptr;
      return 0;
    }
    layer->lCount = built;
    layer->pObj = recs;
    recs = nullptr;
    built = 0;
    return 1;
  }
  bool Append(int8_t kind, const MAPPOINT* pts, int32_t count) {
    auto* copy = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(count)));
    if (copy == nullptr) return false;
    std::memcpy(copy, pts, sizeof(MAPPOINT) * static_cast<size_t>(count));
    recs[built].cType = kind;
    recs[built].nCount = count;
    recs[built].pPntArray = copy;
    ++built;
    return true;
  }
};

// Reads and decodes the listed area `e` into work.world; false on bad data.
bool DecodeListed(const OBJNO& e, int level, AreaWork& w, AreaHead* head) {
  if (e.nSlot < 0 || e.nSlot >= kMapLaySlots) return false;
  const MapLaySlot& s = g_stMapLay[e.nSlot];
  // Indices are kept in 16 bits; a table holds at most 65,535 objects.
  const uint16_t index = static_cast<uint16_t>(e.nIndex);
  if (s.pAreaTable == nullptr || index >= s.nAreaCount) return false;
  if (!ReadAreaHead(s.pDetailData, s.ulDetailSize, s.pAreaTable[index].ulOffset, head)) return false;
  DecodePoints(head->points, head->count, head->wide, s.stIndex.lWestLon, s.stIndex.lNorthLat, level, w.world,
               nullptr);
  return true;
}

}  // namespace

int Maplay0_Area(AREALAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr) return 0;
  const uint32_t flags = g_kqNEGlobal.ulFlags;
  if ((flags & (KQFLAG_WHOLEVIEW_BUILD | KQFLAG_FREEZE_CAR)) == 0 && Map3dblock_MashJudge(view) != 0) return 0;

  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);

  int32_t n = 0;
  bool full = false;
  for (int m = 0; m < nRefs && !full; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr || s->nAreaCount == 0) continue;
    if (s->pAreaTable == nullptr) return AreaWork{}.Fail(layer, kErrBadMapObject);
    Range ranges[4];
    int nRanges = 0;
    if (!QuarterRanges(*s, true, ranges, &nRanges)) return AreaWork{}.Fail(layer, kErrBadMapObject);
    const MeshBox box = ViewBox(*s, 0, view);
    for (int r = 0; r < nRanges && !full; ++r) {
      for (uint32_t i = ranges[r].first; i < ranges[r].first + ranges[r].count; ++i) {
        if (!BoxMeets(s->pAreaTable[i], box)) continue;
        if (!ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), -1)) {
          full = true;
          break;
        }
      }
    }
  }
  if (n == 0) return 0;

  AreaWork w;
  if (!w.Alloc(n)) return w.Fail(layer, kErrDrawMemory);
  // Two sweeps: every kind but 2, then kind 2, so kind-2 areas come last.
  for (int sweep = 0; sweep < 2; ++sweep) {
    for (int32_t k = 0; k < n; ++k) {
      AreaHead head{};
      if (!DecodeListed(g_stObjNo[k], 0, w, &head)) return w.Fail(layer, kErrBadMapObject);
      if ((head.kind == kAreaKindLast) != (sweep == 1)) continue;
      int32_t outCount = 0;
      PUB_AreaClip(w.world, static_cast<int32_t>(head.count), w.screen, &outCount, &view);
      if (outCount < 3) continue;
      if (!w.Append(head.kind, w.screen, outCount)) return w.Fail(layer, kErrDrawMemory);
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
  bool full = false;
  for (int m = 0; m < nRefs && !full; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr || s->nAreaCount == 0) continue;
    if (s->pAreaTable == nullptr) return AreaWork{}.Fail(layer, kErrBadMapObject);
    const MeshBox box = ViewBox(*s, level, view);
    for (uint32_t i = 0; i < s->nAreaCount; ++i) {
      if (!BoxMeets(s->pAreaTable[i], box)) continue;
      if (!ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), -1)) {
        full = true;
        break;
      }
    }
  }
  if (n == 0) return 0;

  AreaWork w;
  if (!w.Alloc(n + 1)) return w.Fail(layer, kErrDrawMemory);
  for (int32_t k = 0; k < n; ++k) {
    AreaHead head{};
    if (!DecodeListed(g_stObjNo[k], level, w, &head)) return w.Fail(layer, kErrBadMapObject);
    int32_t outCount = 0;
    PUB_AreaClip(w.world, static_cast<int32_t>(head.count), w.screen, &outCount, &view);
    if (outCount < 3) continue;
    // Drop consecutive duplicates (into the decode buffer, which is free now).
    int32_t kept = 0;
    for (int32_t i = 0; i < outCount; ++i) {
      if (kept > 0 && w.world[kept - 1].x == w.screen[i].x && w.world[kept - 1].y == w.screen[i].y) continue;
      w.world[kept++] = w.screen[i];
    }
    // An outline collapsed to a pixel or a segment still comes out as three points.
    if (kept == 1) {
      w.world[1] = w.world[2] = w.world[0];
      kept = 3;
    } else if (kept == 2) {
      w.world[2] = w.world[0];
      kept = 3;
    }
    if (!w.Append(head.kind, w.world, kept)) return w.Fail(layer, kErrDrawMemory);
  }
  return w.Finish(layer);
}
