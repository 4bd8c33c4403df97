// The junction zoom view's roads and names.
#include "map_errors.h"
#include "zoom_lines.h"

#include <cstring>

#include "draw_objects.h"
#include "geometry.h"
#include "layer_builder.h"
#include "line_clip.h"
#include "map_layers.h"
#include "mesh_objects.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::draw;

// Names placed for the zoom view, kept apart from the main frame's labels; the first
// g_siZoomLineText entries are valid.
POINTTEXT g_stZoomLineText[kPointTextSlots];
int16_t g_siZoomLineText = 0;
// Road names already placed in this zoom view, so that a road cut into several pieces is named
// once.
char g_stZoomRoadText[kRoadTextSlots][kRoadTextLen];
int16_t g_siZoomRoadText = 0;

namespace {

constexpr int32_t kZoomLineSpare = 120;  // records beyond the listing for cut roads
constexpr int32_t kZoomPointSpare = 20;  // zeroed point records beyond the count
constexpr int kZoomNameMax = 19;         // name bytes
constexpr int kZoomNeverNamedKind = 21;

}  // namespace

// Only the counts are reset; old entries stay in the arrays until overwritten. The argument is
// handed back unchanged.
int32_t Maplay0_ZoomTextInit(int32_t value) {
  g_siZoomLineText = 0;
  g_siZoomRoadText = 0;
  return value;
}

// Lists the roads whose boxes meet the view, then clips each one and stores its pieces as records
// with their own points. The name lists are not reset here, so Maplay0_ZoomTextInit has to run
// before a new view, or names placed earlier would remain and not be placed again.
int Maplay0_ZoomLine(int32_t* count, LINEOBJECT** lines, const MAPOBJ& view) {
  if (count == nullptr || lines == nullptr) return 0;
  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);
  int32_t n = 0;
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr || s->nRoadCount == 0 || s->pRoadTable == nullptr) continue;
    const MeshBox box = ViewBox(*s, 0, view);
    for (uint32_t i = 0; i < s->nRoadCount; ++i) {
      if (BoxMeets(s->pRoadTable[i], box))
        ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), kTableRoads, g_stZoomObjNo);
    }
  }
  g_lZoomObjCnt = n;
  if (n == 0) {
    *count = 0;
    return 0;
  }

  // A road that leaves the view and returns gives several records: five listed roads can make six,
  // within a capacity of 125.
  const int32_t capacity = n + kZoomLineSpare;
  auto* recs = static_cast<LINEOBJECT*>(
      kqnav::mesh::MeshAlloc(sizeof(LINEOBJECT) * static_cast<size_t>(capacity)));
  if (recs == nullptr) {
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  std::memset(static_cast<void*>(recs), 0, sizeof(LINEOBJECT) * static_cast<size_t>(capacity));
  *lines = recs;

  MAPPOINT* world = kqnav::PassPoints(0);
  MAPPOINT* screen = kqnav::PassPoints(1);
  int32_t built = 0;
  int32_t parts[kMaxClipParts];
  for (int32_t k = 0; k < n; ++k) {
    const OBJNO& e = g_stZoomObjNo[k];
    const MapLaySlot& s = g_stMapLay[e.nSlot];
    LineHead h{};
    // A road whose head or points cannot be read, or with more points than the buffers hold, is
    // skipped.
    if (!ReadLineHead(s.pRoadData, s.ulRoadSize,
                      s.pRoadTable[static_cast<uint16_t>(e.nIndex)].ulOffset, &h))
      continue;
    DecodePoints(h.points, h.count, h.wide, s.stIndex.lWestLon, s.stIndex.lNorthLat, 0, world,
                 nullptr);
    const int32_t nParts = PUB_LineClip(world, static_cast<int32_t>(h.count), screen, parts, &view);
    // The name level must be strictly below the scale level: at scale level 10, a name of level 9
    // is placed and one of level 10 is not. A road with a 20-byte name is still drawn, but
    // unnamed.
    const bool named = h.nameClass != kNameClassNever && h.kind != kZoomNeverNamedKind &&
                       h.nameLen >= 1 && h.nameLen <= kZoomNameMax &&
                       h.nameLevel < view.nScaleLevel;
    const uint8_t marks = h.direction == kDirOneWay ? kLineOneWay : 0;
    int32_t at = 0;
    for (int32_t p = 0; p < nParts && p < kMaxClipParts; ++p) {
      const int32_t len = parts[p];
      if (len < 0 || at > static_cast<int32_t>(kqnav::kPassPoints) - len) break;
      const MAPPOINT* piece = screen + at;
      // The offset moves on even for a piece that is then skipped, so lengths 3, 1 and 4 start at
      // 0, 3 and 4.
      at += len;
      if (len < 2 || built >= capacity) continue;  // no room left: the piece is dropped
      auto* pts = static_cast<MAPPOINT*>(
          kqnav::mesh::MeshAlloc(sizeof(MAPPOINT) * static_cast<size_t>(len)));
      if (pts == nullptr) {
        // The records built so far are counted so that the zoom object's free call releases them.
        *count = built;
        kqnav::SetError(kqnav::kErrMapNoMemory);
        return 0;
      }
      std::memcpy(pts, piece, sizeof(MAPPOINT) * static_cast<size_t>(len));
      LINEOBJECT& r = recs[built++];
      r = LINEOBJECT{static_cast<int8_t>(h.kind), marks, len, pts};
      if (!named) continue;
      char text[kRoadTextLen] = {};
      // The name length is in bytes and the name is made of two-byte indexes, hence the halving:
      // 18 bytes are 9 indexes.
      POI_GetTextByIndex(h.name, h.nameLen / 2, text, kRoadTextLen);
      text[kRoadTextLen - 1] = '\0';
      // This call may reverse the points in place, as for a line running right to left. It works
      // on the record's own copy, so the record can end up reversed while the shared screen buffer
      // stays as clipped.
      Maplay0_ZoomTextLine(r.pPntArray, r.nCount, text, static_cast<int16_t>(h.kind), view);
    }
  }
  // A box can meet the view while the road itself misses it, so listed roads may still give no
  // record.
  if (built == 0) {
    std::free(recs);
    *lines = nullptr;
    *count = 0;
    return 0;
  }
  *count = built;
  return 1;
}

// With no names placed this returns 0 and leaves both outputs as they were.
int Maplay0_GetLineText(POINTOBJECT** points, int32_t* count) {
  if (points == nullptr || count == nullptr || g_siZoomLineText <= 0) return 0;
  const int32_t n = g_siZoomLineText < kPointTextMax ? g_siZoomLineText : kPointTextMax;
  auto* out = static_cast<POINTOBJECT*>(
      kqnav::mesh::MeshAlloc(sizeof(POINTOBJECT) * static_cast<size_t>(n + kZoomPointSpare)));
  if (out == nullptr) {
    kqnav::SetError(kqnav::kErrMapNoMemory);
    *points = nullptr;
    *count = 0;
    return 0;
  }
  std::memset(static_cast<void*>(out), 0,
              sizeof(POINTOBJECT) * static_cast<size_t>(n + kZoomPointSpare));
  for (int32_t i = 0; i < n; ++i) {
    const POINTTEXT& t = g_stZoomLineText[i];
    POINTOBJECT& o = out[i];
    o.cType = static_cast<int8_t>(t.nClass & 0xFF);
    o.nImageID = t.nImage;
    o.wAngle = 0;
    o.wFlag = static_cast<int16_t>(t.lFlag & 0xFFFF);
    o.ptPnt = MAPPOINT{t.lIconX, t.lIconY};
    o.ptName = MAPPOINT{t.lTextX, t.lTextY};
    // The whole fixed-size text is copied, so szName must be at least as large as szText. An entry
    // without a length keeps the zeroed, empty name.
    if (t.lNameLen > 0) std::memcpy(o.szName, t.szText, sizeof t.szText);
  }
  *points = out;
  *count = n;
  return 1;
}
