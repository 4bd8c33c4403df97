// The user's avoided roads in view as kind-24 lines appended to a line layer.
#include <cstdlib>
#include <cstring>

#include "draw_objects.h"
#include "geometry.h"
#include "layer_builder.h"
#include "line_clip.h"
#include "map_errors.h"
#include "map_layers.h"
#include "mesh_objects.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

// Bounds the list at 20 roads held in entries 0 to 19. Entry 20 only absorbs further matches and
// is never read back, since the drawing pass stops at the count of listed roads.
constexpr int32_t kMaxAvoidListed = 20;  // roads listed; later matches overwrite the spare entry
constexpr int8_t kAvoidLineKind = 24;

// Both numbers must agree, because the pair identifies an avoided road. The scan stops at the
// first hit, so duplicate records do no harm.
bool AvoidMatch(const AVOIDINFO* avoid, int n, int32_t meshNo, uint16_t roadNo) {
  for (int i = 0; i < n; ++i) {
    if (avoid[i].lMeshNo == meshNo && avoid[i].lRoadID == roadNo) return true;
  }
  return false;
}

// Frees the records from `from` to `to` (exclusive) appended by a failed call.
void DropAppended(LINELAYER* layer, int32_t from, int32_t to) {
  // Only the point arrays are released. The enlarged record array stays with the layer, and the
  // cleared records leave no dangling pointer behind.
  for (int32_t i = from; i < to; ++i) {
    std::free(layer->pObj[i].pPntArray);
    layer->pObj[i] = LINEOBJECT{};
  }
}

}  // namespace

// Works in two passes: the first lists matching roads in g_stObjNo, the second decodes, clips and
// appends them. Having nothing to draw counts as success; 0 is returned only when memory runs out,
// and lCount then still has its old value.
int Maplay0_AvoidLine(LINELAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr) return 1;
  AVOIDINFO* avoid = nullptr;
  const int nAvoid = MIS_GetAllAvoidInfo(&avoid, 0);
  if (avoid == nullptr || nAvoid <= 0) return 1;

  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);
  int32_t listed = 0;
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr || s->nRoadCount == 0 || s->pRoadTable == nullptr) continue;
    const MeshBox box = ViewBox(*s, 0, view);
    for (uint32_t i = 0; i < s->nRoadCount; ++i) {
      if (!BoxMeets(s->pRoadTable[i], box)) continue;
      LineHead h;
      if (!ReadLineHead(s->pRoadData, s->ulRoadSize, s->pRoadTable[i].ulOffset, &h)) continue;
      if (!AvoidMatch(avoid, nAvoid, s->lMeshNo, h.roadNo)) continue;
      // Only slot and table index are kept, so the second pass reads the line head again. An index
      // of 40000 is stored as -25536 and comes back as 40000 through the uint16_t cast.
      g_stObjNo[listed < kMaxAvoidListed ? listed : kMaxAvoidListed] = {
          refs[m].nSlot, static_cast<int16_t>(i), kTableRoads, 0};
      if (listed < kMaxAvoidListed) ++listed;
    }
  }
  if (listed == 0) return 1;

  MAPPOINT* world = kqnav::PassPoints(0);
  MAPPOINT* screen = kqnav::PassPoints(1);
  const int32_t first = layer->lCount < 0 ? 0 : layer->lCount;
  int32_t count = first;
  for (int32_t k = 0; k < listed; ++k) {
    const OBJNO& e = g_stObjNo[k];
    const MapLaySlot& s = g_stMapLay[e.nSlot];
    LineHead h;
    if (!ReadLineHead(s.pRoadData, s.ulRoadSize,
                      s.pRoadTable[static_cast<uint16_t>(e.nIndex)].ulOffset, &h))
      continue;
    DecodePoints(h.points, h.count, h.wide, s.stIndex.lWestLon, s.stIndex.lNorthLat, 0, world,
                 nullptr);
    int32_t parts[kMaxClipParts];
    const int32_t np = PUB_LineClip(world, static_cast<int32_t>(h.count), screen, parts, &view);
    int32_t kept = 0;
    // Pieces with fewer than two points cannot form a line. With parts of 3, 1 and 4 points, kept
    // is 2.
    for (int32_t p = 0; p < np; ++p) kept += parts[p] >= 2 ? 1 : 0;
    if (kept == 0) continue;
    // The layer grows by exactly the pieces of this road: records never run past its array.
    auto* grown = static_cast<LINEOBJECT*>(
        std::realloc(layer->pObj, sizeof(LINEOBJECT) * static_cast<size_t>(count + kept)));
    if (grown == nullptr) {
      DropAppended(layer, first, count);
      kqnav::SetError(kqnav::kErrMapNoMemory);
      return 0;
    }
    // Stored at once, since realloc may have moved the records and released the old block.
    layer->pObj = grown;
    int32_t off = 0;
    for (int32_t p = 0; p < np; ++p) {
      const int32_t c = parts[p];
      if (c >= 2) {
        auto* pts = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(c)));
        if (pts == nullptr) {
          DropAppended(layer, first, count);
          kqnav::SetError(kqnav::kErrMapNoMemory);
          return 0;
        }
        // The clipped points sit in a shared pass buffer that the next road overwrites, so each
        // record needs its own copy.
        std::memcpy(pts, screen + off, sizeof(MAPPOINT) * static_cast<size_t>(c));
        layer->pObj[count++] = LINEOBJECT{kAvoidLineKind, 0, c, pts};
      }
      // Skipped pieces also advance the offset: parts of 3, 1 and 4 points start at 0, 3 and 4.
      off += c;
    }
  }
  // The count is published last, so a failed call never exposes a partly appended set.
  layer->lCount = count;
  return 1;
}
