// Level-0 roads and lines of a view as model-space lines of the 3D camera (the world-line layer).
#include <cstdlib>
#include <cstring>

#include "draw_objects.h"
#include "layer_builder.h"
#include "line_clip.h"
#include "map_block3d.h"
#include "map_errors.h"
#include "map_layers.h"
#include "mesh_objects.h"
#include "pub_3d.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

constexpr uint8_t kWorldViewMode3D = 2;
constexpr int kWorldLinesFrom = 9;      // second-block lines from this scale level
constexpr int kWorldCrowdBelow = 10;    // 3D: below this level a crowded view drops them
constexpr int32_t kWorldCrowd = 15000;  // roads and lines of the loaded meshes
constexpr int kWorldThinLevel = 8;      // 3D thinning up to this level
constexpr int32_t kWorldThin = 4000, kWorldThinSmall = 3000;
constexpr int kWorldThinKindAbove = 14;   // kinds dropped by thinning
constexpr int32_t kWorldLineSpare = 300;  // records beyond the listing for cut lines
constexpr int32_t kScreenSizeLimit = -500;

bool WorldScreenPasses(const RECT& r) {
  const int64_t w = int64_t{r.right} - r.left;
  const int64_t h = int64_t{r.bottom} - r.top;
  return w > 0 || w < kScreenSizeLimit || h > 0 || h < kScreenSizeLimit;
}

// Head of the listed object `e`; false when it cannot be read.
bool WorldListedHead(const OBJNO& e, const MapLaySlot** slot, LineHead* head) {
  if (e.nSlot < 0 || e.nSlot >= kMapLaySlots) return false;
  const MapLaySlot& s = g_stMapLay[e.nSlot];
  const auto index = static_cast<uint16_t>(e.nIndex);
  *slot = &s;
  if (e.nTable == kTableRoads) {
    if (s.pRoadTable == nullptr || index >= s.nRoadCount) return false;
    return ReadLineHead(s.pRoadData, s.ulRoadSize, s.pRoadTable[index].ulOffset, head);
  }
  if (s.pLineTable == nullptr || index >= s.nLineCount) return false;
  return ReadLineHead(s.pDetailData, s.ulDetailSize, s.pLineTable[index].ulOffset, head);
}

int WorldLineEmpty(WORLDLINELAYER* layer) {
  layer->lCount = 0;
  return 0;
}

}  // namespace

int Maplay0_WorldLine(WORLDLINELAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr) return 0;
  if ((g_kqNEGlobal.ulFlags & (KQFLAG_WHOLEVIEW_BUILD | KQFLAG_FREEZE_CAR)) == 0 &&
      Map3dblock_MashJudge(view) != 0)
    return WorldLineEmpty(layer);

  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);
  int32_t total = 0;
  for (int m = 0; m < nRefs; ++m) {
    if (const MapLaySlot* s = SlotOf(refs[m])) total += s->nRoadCount + s->nLineCount;
  }
  const bool in3D = view.cViewMode == kWorldViewMode3D;
  const int level = view.nScaleLevel;
  bool useLines = level >= kWorldLinesFrom;
  if (in3D && level < kWorldCrowdBelow && total > kWorldCrowd) useLines = false;

  int32_t n = 0;
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr) continue;
    const MeshBox box = ViewBox(*s, 0, view);
    if (s->pRoadTable != nullptr) {
      for (uint32_t i = 0; i < s->nRoadCount; ++i) {
        if (BoxMeets(s->pRoadTable[i], box))
          ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), kTableRoads);
      }
    }
    if (!useLines || s->nLineCount == 0 || s->pLineTable == nullptr) continue;
    Range ranges[4];
    int nRanges = 0;
    if (!QuarterRanges(*s, false, ranges, &nRanges)) continue;
    for (int r = 0; r < nRanges; ++r) {
      for (uint32_t i = ranges[r].first; i < ranges[r].first + ranges[r].count; ++i) {
        if (BoxMeets(s->pLineTable[i], box))
          ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), kTableLines);
      }
    }
  }
  const bool thin = in3D && level <= kWorldThinLevel &&
                    (n > kWorldThin || (n > kWorldThinSmall && WorldScreenPasses(view.rcScreen)));
  if (n == 0) return WorldLineEmpty(layer);
  g_lArrowObjCnt = n;

  // Ground points of one object: its pieces one after another (the transform stops at the
  // buffer's end), with room for the points the cuts add.
  constexpr size_t kGroundRoom = kqnav::kPassPoints + kMaxClipParts;
  auto* ground = static_cast<GROUNDPOINTF*>(std::malloc(sizeof(GROUNDPOINTF) * kGroundRoom));
  const int32_t capacity = n + kWorldLineSpare;
  auto* recs =
      static_cast<WorldLineObj*>(std::calloc(static_cast<size_t>(capacity), sizeof(WorldLineObj)));
  if (ground == nullptr || recs == nullptr) {
    std::free(ground);
    std::free(recs);
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  MAPPOINT* world = kqnav::PassPoints(0);
  int32_t built = 0;
  int32_t parts[kMaxClipParts];
  for (int32_t k = 0; k < n; ++k) {
    const OBJNO& e = g_stObjNo[k];
    const MapLaySlot* s = nullptr;
    LineHead h{};
    // An unreadable head, or more points than the buffers hold, skips the object.
    if (!WorldListedHead(e, &s, &h)) continue;
    if (thin && h.kind > kWorldThinKindAbove) continue;
    const bool isRoad = e.nTable == kTableRoads;
    const auto kind = static_cast<int8_t>(
        isRoad ? h.kind : (h.kind == kLineKindDetailKeep ? kLineKindDetailKeep : kLineKindDetail));
    DecodePoints(h.points, h.count, h.wide, s->stIndex.lWestLon, s->stIndex.lNorthLat, 0, world,
                 nullptr);
    const int32_t nParts =
        PUB_LineTransfEx(world, static_cast<int32_t>(h.count), ground, parts, &view);
    int32_t at = 0;
    for (int32_t p = 0; p < nParts && p < kMaxClipParts; ++p) {
      const int32_t len = parts[p];
      if (len < 0 || static_cast<size_t>(at) + static_cast<size_t>(len) > kGroundRoom) break;
      const GROUNDPOINTF* piece = ground + at;
      at += len;
      if (len < 2 || built >= capacity) continue;  // no room left: the piece is dropped
      auto* pts =
          static_cast<GROUNDPOINTF*>(std::malloc(sizeof(GROUNDPOINTF) * static_cast<size_t>(len)));
      if (pts == nullptr) {
        // The records so far stay in the layer among zeroed ones, for its free call.
        std::free(ground);
        layer->pObj = recs;
        layer->lCount = capacity;
        kqnav::SetError(kqnav::kErrMapNoMemory);
        return 0;
      }
      std::memcpy(pts, piece, sizeof(GROUNDPOINTF) * static_cast<size_t>(len));
      recs[built++] = WorldLineObj{kind, 0, len, pts};
    }
  }
  std::free(ground);
  if (built == 0) {
    std::free(recs);
    layer->pObj = nullptr;
    return WorldLineEmpty(layer);
  }
  layer->pObj = recs;
  layer->lCount = built;
  return 1;
}
