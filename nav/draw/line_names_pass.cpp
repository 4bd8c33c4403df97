// Road names of a view without a line layer: the level-0 roads and lines are cut into screen
// pieces only to place their names.
#include <cstdlib>
#include <cstring>

#include "geometry.h"
#include "layer_builder.h"
#include "line_clip.h"
#include "line_names.h"
#include "map_errors.h"
#include "mesh_objects.h"
#include "neighbours.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

// Places the road names of a view for which no line layer is wanted. It lists the visible level-0
// roads and second-block lines in g_stObjNo, then decodes and clips them into screen pieces held
// by a temporary builder. Pieces of objects with a usable name are offered to the names list, and
// Maplay0_LineName places the names over the finished pieces. The pieces and the list are working
// data of the call. Damaged objects and meshes without tables are skipped, so they cost their own
// names and not the whole pass.
constexpr int32_t kSpare = 300;
constexpr int kMaxNameLen = 19;

}  // namespace

// Returns 1 when at least one piece was built, even if none of them carried a name, and 0 when
// nothing was visible or memory ran out; the latter also sets the error. No thinning by scale
// level or crowding takes place here, so minor roads are offered as well.
int Maplay0_LineGetName(MAPOBJ view) {
  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);
  int32_t n = 0;
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr) continue;
    const MeshBox box = ViewBox(*s, 0, view);
    // The table is tested in the loop condition, so a mesh without a road table still gets its
    // second-block lines scanned.
    for (uint32_t i = 0; s->pRoadTable != nullptr && i < s->nRoadCount; ++i) {
      if (BoxMeets(s->pRoadTable[i], box))
        ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), kTableRoads);
    }
    if (s->nLineCount == 0 || s->pLineTable == nullptr) continue;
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
  if (n == 0) return 0;

  kqnav::LayerBuilder<LINEOBJECT, LINELAYER> pieces;
  // Zeroed memory, matching the cleared list that the level-0 line pass hands to the same name
  // functions. The spare entries are there because clipping can turn one object into several
  // pieces.
  auto* names = static_cast<LINENAMEITEM*>(
      std::calloc(static_cast<size_t>(n + kSpare), sizeof(LINENAMEITEM)));
  // If the list was allocated and the reserve failed, the list must be released; freeing null in
  // the other case does nothing.
  if (names == nullptr || !pieces.Reserve(static_cast<uint32_t>(n + kSpare))) {
    std::free(names);
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  const LineNamesPass namesPass;  // the names list is new, its pieces come in record order
  MAPPOINT* world = kqnav::PassPoints(0);
  MAPPOINT* screen = kqnav::PassPoints(1);
  bool longSeg = false;
  int32_t parts[kMaxClipParts];
  for (int32_t k = 0; k < n; ++k) {
    const OBJNO& e = g_stObjNo[k];
    const MapLaySlot& s = g_stMapLay[e.nSlot];
    const bool isRoad = e.nTable == kTableRoads;
    const auto index = static_cast<uint16_t>(e.nIndex);
    LineHead h{};
    // The index is tested against the count of its own table before the table is read, and the
    // short circuit keeps a bad index from being used.
    const bool ok = isRoad ? index < s.nRoadCount && ReadLineHead(s.pRoadData, s.ulRoadSize,
                                                                  s.pRoadTable[index].ulOffset, &h)
                           : index < s.nLineCount && ReadLineHead(s.pDetailData, s.ulDetailSize,
                                                                  s.pLineTable[index].ulOffset, &h);
    if (!ok) continue;  // a damaged object places no name
    DecodePoints(h.points, h.count, h.wide, s.stIndex.lWestLon, s.stIndex.lNorthLat, 0, world,
                 &longSeg);
    const auto count = static_cast<int32_t>(h.count);
    const int32_t nParts = (isRoad && longSeg) ? PUB_LineClipEx(world, count, screen, parts, &view)
                                               : PUB_LineClip(world, count, screen, parts, &view);
    // The name level must lie below the scale level: at level 10 a name of level 9 qualifies and
    // one of level 10 does not.
    const bool named = h.nameClass != kNameClassNever && h.nameLevel < view.nScaleLevel &&
                       h.nameLen >= 1 && h.nameLen <= kMaxNameLen;
    int32_t at = 0;
    for (int32_t p = 0; p < nParts && p < kMaxClipParts; ++p) {
      const int32_t len = parts[p];
      // Stops before a piece that would run past the point limit; the subtraction keeps the test
      // free of overflow.
      if (len < 0 || at > static_cast<int32_t>(kMaxObjPoints) - len) break;
      const MAPPOINT* piece = screen + at;
      // Advanced before the skip below, because the next piece starts after this one whether or
      // not it is kept.
      at += len;
      if (len < 2 || pieces.Full()) continue;
      const int32_t r = pieces.Built();
      // Kind and flags stay zero, since these records serve name placement and are not returned
      // for drawing.
      if (!pieces.Append(LINEOBJECT{0, 0, 0, nullptr}, piece, len)) {
        std::free(names);
        kqnav::SetError(kqnav::kErrMapNoMemory);
        return 0;
      }
      // An unnamed piece has already been appended, so it still takes a record index and is part
      // of the layer given to Maplay0_LineName.
      if (!named) continue;
      LINENAMEPIECE np{};
      np.wSeqNo = h.seqNo;
      np.wLineNo = static_cast<uint16_t>((r & 0x7FFF) | (h.reversed ? kLineNoReversed : 0));
      np.wNameLen = static_cast<uint16_t>(h.nameLen);
      std::memcpy(np.wNameIdx, h.name, static_cast<size_t>(h.nameLen));
      Maplay0_AddLineName(np, names);
    }
  }
  const int32_t built = pieces.Built();
  if (built > 0) {
    // Borrows the builder's records for the call, so the builder must stay alive until the names
    // are placed.
    LINELAYER layer{built, pieces.Records()};
    Maplay0_LineName(&layer, names, built, view);
  }
  std::free(names);
  return built > 0 ? 1 : 0;
}
