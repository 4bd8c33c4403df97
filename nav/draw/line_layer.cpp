// Line layers of a view from level-0 and level-1/2 meshes.
#include <cstdlib>
#include <cstring>

#include "geometry.h"
#include "layer_builder.h"
#include "line_clip.h"
#include "line_names.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_layers.h"
#include "mesh_objects.h"
#include "neighbours.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

// Level-0 scale numbering limits of the line pass.
constexpr int kDetailLinesFrom = 9;     // second-block lines from this level (normal numbering)
constexpr int kDetailLinesFromWJ = 41;  // the same in stepless numbering
constexpr int k3DCrowdLevel = 9;        // 3D: no second-block lines up to here when crowded
constexpr int32_t k3DCrowdDensity = 15000;
constexpr int kRoadThinLevel = 6;  // normal numbering: minor roads dropped up to here
// Counterpart of kRoadThinLevel for stepless numbering; the level-0 pass picks one of the two by
// lSteplessZoom.
constexpr int kRoadThinLevelWJ = 32;
constexpr int kThinLevel = 8;  // crowding rules apply up to here
// Counts of listed objects above which a 3D view drops minor roads; the smaller limit applies when
// ScreenSizeTest passes. With 3500 objects the roads thin out only on a passing screen, with 4001
// on either.
constexpr int32_t kRoadThin3D = 4000, kRoadThin3DSmall = 3000;
// The same pair for names in a view that is not 3D: above it minor roads are still drawn but offer
// no name.
constexpr int32_t kNameThin = 5000, kNameThinSmall = 4000;
// One object can be clipped into several pieces and each kept piece takes a record, so the listing
// length alone is not enough room.
constexpr int32_t kLayerSpare0 = 300;  // record room beyond the listing, level 0
constexpr int32_t kLayerSpare1 = 100;  // level 1/2
constexpr int32_t kPointSpare1 = 200;  // point buffer room beyond the longest road, level 1/2
constexpr int kNameClassFilterFirst = 9, kNameClassFilterLast = 14;  // level 1/2: not drawn
constexpr int kMaxNameLen = 19;
constexpr uint8_t kViewMode3D = 2;

// The screen passes when its width or height is positive or below -500.
bool ScreenSizeTest(const RECT& r) {
  // Widened before subtracting, so that far apart 32-bit edges cannot overflow.
  const int64_t w = static_cast<int64_t>(r.right) - r.left;
  const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
  return w > 0 || w < -500 || h > 0 || h < -500;
}

using LineBuilder = kqnav::LayerBuilder<LINEOBJECT, LINELAYER>;

// Names offered by the level-0 pass, one entry per record it may build; kept between passes.
LINENAMEITEM m_stLineNames[kObjNoSize + kLayerSpare0];

// Work state of one line pass: the pass buffers, the road names offered and the records built
// (released with it).
struct LineWork {
  MAPPOINT* world = kqnav::PassPoints(0);
  MAPPOINT* screen = kqnav::PassPoints(1);
  LINENAMEITEM* names = nullptr;
  LineBuilder out;

  // Reserves room for the records and, when names are wanted, takes the shared names array and
  // clears as many entries as there are records. It returns false when either does not fit, and
  // the callers then fail the pass with the no-memory error.
  bool Alloc(int32_t records, bool withNames) {
    if (!out.Reserve(static_cast<uint32_t>(records))) return false;
    if (!withNames) return true;
    if (records > static_cast<int32_t>(sizeof m_stLineNames / sizeof m_stLineNames[0]))
      return false;
    names = m_stLineNames;
    // The array outlives the pass, so without this the entries of the previous view would mix with
    // the new names.
    std::memset(static_cast<void*>(names), 0, sizeof(LINENAMEITEM) * static_cast<size_t>(records));
    return true;
  }
  int Fail(LINELAYER* layer, uint32_t error) { return out.Fail(layer, error); }
  int Finish(LINELAYER* layer) { return out.Finish(layer); }
  // Appends one record; false only when the copy cannot be allocated.
  bool Append(int8_t kind, uint8_t flags, const MAPPOINT* pts, int32_t count) {
    return out.Append(LINEOBJECT{kind, flags, 0, nullptr}, pts, count);
  }
};
static_assert(kMaxObjPoints + kPointSpare1 <= kqnav::kPassPoints,
              "a level-1/2 pass fits the pass buffers");

// The listed object `e`: its slot and head; false on bad data.
bool ReadListed(const OBJNO& e, const MapLaySlot** slot, LineHead* head) {
  // The slot number is checked before it indexes g_stMapLay.
  if (e.nSlot < 0 || e.nSlot >= kMapLaySlots) return false;
  const MapLaySlot& s = g_stMapLay[e.nSlot];
  // The listing stores the index as int16_t, and the cast back recovers large values: 40000 is
  // stored as -25536 and reads as 40000 again.
  const uint16_t index = static_cast<uint16_t>(e.nIndex);
  *slot = &s;
  if (e.nTable == kTableRoads) {
    if (s.pRoadTable == nullptr || index >= s.nRoadCount) return false;
    return ReadLineHead(s.pRoadData, s.ulRoadSize, s.pRoadTable[index].ulOffset, head);
  }
  if (s.pLineTable == nullptr || index >= s.nLineCount) return false;
  return ReadLineHead(s.pDetailData, s.ulDetailSize, s.pLineTable[index].ulOffset, head);
}

// A road matches when mesh number and road number both agree, since the road number alone is not
// compared across meshes. A null list matches nothing, whatever the count says.
bool IsAvoided(const AVOIDINFO* avoid, int count, int32_t meshNo, uint16_t roadNo) {
  for (int i = 0; avoid != nullptr && i < count; ++i) {
    if (avoid[i].lMeshNo == meshNo && avoid[i].lRoadID == roadNo) return true;
  }
  return false;
}

}  // namespace

// Builds the level-0 line layer in two passes. The first lists the roads, and at near levels the
// second-block lines, whose boxes meet the view into g_stObjNo. The second decodes each listed
// object, clips it to the screen, appends a record per piece of two or more points and offers its
// name. Names are placed last, once the records exist. Bad data or lack of memory fails the whole
// layer, while a full record buffer only drops the remaining pieces.
int Maplay0_Line(LINELAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr) return 0;
  AVOIDINFO* avoid = nullptr;
  int nAvoid = MIS_GetAllAvoidInfo(&avoid, 0);
  // A null list or a negative count becomes zero entries, so the later search needs no special
  // case.
  if (avoid == nullptr || nAvoid < 0) nAvoid = 0;

  const uint32_t flags = g_kqNEGlobal.ulFlags;
  // With neither flag set, a nonzero answer from Map3dblock_MashJudge ends the pass here, before
  // the layer is touched; the caller's lCount keeps its value.
  if ((flags & (KQFLAG_WHOLEVIEW_BUILD | KQFLAG_FREEZE_CAR)) == 0 &&
      Map3dblock_MashJudge(view) != 0)
    return 0;

  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(0, g_kqNEGlobal.cMemMode == 1, refs, view.rcWorld);
  // Counts what the meshes hold before any box test, so it measures how crowded the data is and
  // not how much of it is visible.
  int32_t density = 0;
  for (int m = 0; m < nRefs; ++m) {
    if (const MapLaySlot* s = SlotOf(refs[m])) density += s->nRoadCount + s->nLineCount;
  }

  const bool stepless = g_kqNEGlobal.lSteplessZoom == 1;
  const int level = view.nScaleLevel;
  const bool in3D = view.cViewMode == kViewMode3D;
  // Level 9 already shows the second-block lines in normal numbering, level 41 in stepless
  // numbering. In 3D they are taken away again at level 9 when the density is 15001 or more.
  bool useLines = level >= (stepless ? kDetailLinesFromWJ : kDetailLinesFrom);
  if (in3D && level <= k3DCrowdLevel && density > k3DCrowdDensity) useLines = false;

  int32_t n = 0;
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr) continue;
    const MeshBox box = ViewBox(*s, 0, view);
    // A mesh that claims roads but has no table is bad data. No work state exists yet, so an empty
    // builder reports the failure.
    if (s->nRoadCount > 0 && s->pRoadTable == nullptr)
      return LineBuilder{}.Fail(layer, kqnav::kErrMapBadObject);
    for (uint32_t i = 0; i < s->nRoadCount; ++i) {
      if (BoxMeets(s->pRoadTable[i], box))
        ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), kTableRoads);
    }
    if (!useLines || s->nLineCount == 0) continue;
    if (s->pLineTable == nullptr) return LineBuilder{}.Fail(layer, kqnav::kErrMapBadObject);
    Range ranges[4];
    int nRanges = 0;
    // The line table is scanned through at most four index ranges instead of from end to end; the
    // box test below still decides on each line.
    if (!QuarterRanges(*s, false, ranges, &nRanges))
      return LineBuilder{}.Fail(layer, kqnav::kErrMapBadObject);
    for (int r = 0; r < nRanges; ++r) {
      for (uint32_t i = ranges[r].first; i < ranges[r].first + ranges[r].count; ++i) {
        if (BoxMeets(s->pLineTable[i], box))
          ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), kTableLines);
      }
    }
  }

  const bool bigScreen = ScreenSizeTest(view.rcScreen);
  // The level rule comes first; the 3D crowding rule below can switch thinning on but not off.
  bool roadThin = stepless ? level <= kRoadThinLevelWJ : level <= kRoadThinLevel;
  if (in3D && level <= kThinLevel && (n > kRoadThin3D || (n > kRoadThin3DSmall && bigScreen)))
    roadThin = true;
  const bool nameThin =
      !in3D && level <= kThinLevel && (n > kNameThin || (n > kNameThinSmall && bigScreen));

  if (n == 0) {
    layer->lCount = 0;
    return 0;
  }
  // Publishes the length of the listing left in g_stObjNo. MAP_GetMapViewObj zeroes this count
  // before asking for lines, so a view with nothing listed leaves it at zero.
  g_lArrowObjCnt = n;

  LineWork w;
  if (!w.Alloc(n + kLayerSpare0, true)) return w.Fail(layer, kqnav::kErrMapNoMemory);
  const LineNamesPass namesPass;  // the names list was cleared, its pieces come in record order
  // Written by DecodePoints for roads only. For a second-block line it still holds the value of an
  // earlier road, which is why the choice of clipper also tests isRoad.
  bool longSeg = false;
  int32_t parts[kMaxClipParts];
  for (int32_t k = 0; k < n; ++k) {
    const OBJNO& e = g_stObjNo[k];
    const MapLaySlot* s = nullptr;
    LineHead h{};
    if (!ReadListed(e, &s, &h)) return w.Fail(layer, kqnav::kErrMapBadObject);
    const bool isRoad = e.nTable == kTableRoads;
    // Tests the stored kind, before it is mapped to the drawn kind below, and applies to
    // second-block lines as well as roads.
    if (roadThin && h.kind >= kLineKindMinorFirst) continue;
    const bool mayName = !(nameThin && h.kind >= kLineKindMinorFirst);

    DecodePoints(h.points, h.count, h.wide, s->stIndex.lWestLon, s->stIndex.lNorthLat, 0, w.world,
                 isRoad ? &longSeg : nullptr);
    const int32_t count = static_cast<int32_t>(h.count);
    // Either clipper leaves its points in w.screen, one piece after another, with the length of
    // each piece in parts.
    const int32_t nParts = (isRoad && longSeg)
                               ? PUB_LineClipEx(w.world, count, w.screen, parts, &view)
                               : PUB_LineClip(w.world, count, w.screen, parts, &view);

    int8_t kind;
    uint8_t marks = 0;
    bool current = false;
    if (isRoad) {
      kind = static_cast<int8_t>(h.direction == kDirKind24 ? kLineKindDrawn24 : h.kind);
      // g_sCurrentRoad holds mesh number, object number and a table mark. With mark 0 the object
      // number is a road number; with mark 1, tested in the other branch, it is an index into the
      // line table.
      current = g_sCurrentRoad[0] == s->lMeshNo && g_sCurrentRoad[1] == h.roadNo &&
                g_sCurrentRoad[2] == 0;
      if (IsAvoided(avoid, nAvoid, s->lMeshNo, h.roadNo)) marks |= kLineAvoided;
    } else {
      // Second-block lines are reduced to two drawn kinds: the keep kind stays as it is, and the
      // others share kLineKindDetail.
      kind = static_cast<int8_t>(h.kind == kLineKindDetailKeep ? kLineKindDetailKeep
                                                               : kLineKindDetail);
      current = g_sCurrentRoad[0] == s->lMeshNo &&
                g_sCurrentRoad[1] == static_cast<uint16_t>(e.nIndex) && g_sCurrentRoad[2] == 1;
    }
    if (h.direction == kDirOneWay) marks |= kLineOneWay;
    if (current) marks |= kLineCurrentRoad;

    // The level test is strict: a name of level 9 first appears at level 10. Lengths outside 1 to
    // 19 are not offered, nor are names of the keep kind.
    const bool offerName = mayName && h.nameClass != kNameClassNever && h.nameLevel < level &&
                           h.nameLen >= 1 && h.nameLen <= kMaxNameLen &&
                           kind != kLineKindDetailKeep;
    // Start of the current piece in w.screen. It must advance for skipped pieces too: lengths 5, 1
    // and 8 put the pieces at 0, 5 and 6, and the middle one is dropped as a single point.
    int32_t at = 0;
    for (int32_t p = 0; p < nParts && p < kMaxClipParts; ++p) {
      const int32_t len = parts[p];
      // Written as a subtraction so that a huge length cannot overflow the sum; a negative length
      // or one running past the point limit ends this object.
      if (len < 0 || at > static_cast<int32_t>(kMaxObjPoints) - len) break;
      const MAPPOINT* piece = w.screen + at;
      at += len;
      if (len < 2) continue;
      if (w.out.Full()) continue;  // no room left: the piece is dropped
      // Taken before the append, so it is the index the new record will get and the one its name
      // refers to.
      const int32_t r = w.out.Built();
      if (!w.Append(kind, marks, piece, len)) return w.Fail(layer, kqnav::kErrMapNoMemory);
      if (offerName) {
        LINENAMEPIECE np{};
        np.wSeqNo = h.seqNo;
        // The record index is kept to 15 bits, so 0x8000 and above stay out of it when the
        // reversal mark is added.
        np.wLineNo = static_cast<uint16_t>((r & 0x7FFF) | (h.reversed ? kLineNoReversed : 0));
        np.nCurLine = static_cast<int16_t>(current ? r : 0);
        np.wNameLen = static_cast<uint16_t>(h.nameLen);
        std::memcpy(np.wNameIdx, h.name, static_cast<size_t>(h.nameLen));
        Maplay0_AddLineName(np, w.names);
      }
    }
  }
  // Name placement works on the records while the builder still holds them, so it has to run
  // before Finish.
  if (w.out.Built() > 0) {
    LINELAYER built{w.out.Built(), w.out.Records()};
    Maplay0_LineName(&built, w.names, w.out.Built(), view);
  }
  return w.Finish(layer);
}

// Builds the line layer from the coarser meshes: scale levels above split use level-1 meshes, the
// others level 2, so with split 4 level 5 takes level 1 and level 4 takes level 2. The listing
// pass reads each head to filter by name class and to find the longest road. The second pass clips
// and appends the pieces. Unlike the level-0 pass it offers no names and marks no avoided or
// current road.
int Maplay1_Line(LINELAYER* layer, const MAPOBJ& view, int32_t split) {
  if (layer == nullptr) return 0;
  const int level = view.nScaleLevel > split ? 1 : 2;
  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(static_cast<int16_t>(level), false, refs, view.rcWorld);

  int32_t n = 0;
  uint32_t longest = 0;
  // Set when the listing takes no more objects. It ends both loops, and the roads listed so far
  // are still drawn.
  bool full = false;
  for (int m = 0; m < nRefs && !full; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr || s->nRoadCount == 0) continue;
    if (s->pRoadTable == nullptr) return LineBuilder{}.Fail(layer, kqnav::kErrMapBadObject);
    const MeshBox box = ViewBox(*s, level, view);
    for (uint32_t i = 0; i < s->nRoadCount; ++i) {
      if (!BoxMeets(s->pRoadTable[i], box)) continue;
      LineHead h{};
      if (!ReadLineHead(s->pRoadData, s->ulRoadSize, s->pRoadTable[i].ulOffset, &h))
        return LineBuilder{}.Fail(layer, kqnav::kErrMapBadObject);
      if (h.nameClass >= kNameClassFilterFirst && h.nameClass <= kNameClassFilterLast) continue;
      if (!ListObject(&n, refs[m].nSlot, static_cast<int16_t>(i), kTableRoads)) {
        full = true;
        break;
      }
      if (h.count > longest) longest = h.count;
    }
  }
  if (n == 0) {
    layer->lCount = 0;
    return 0;
  }

  LineWork w;
  if (!w.Alloc(n + kLayerSpare1, false)) return w.Fail(layer, kqnav::kErrMapNoMemory);
  int32_t parts[kMaxClipParts];
  for (int32_t k = 0; k < n; ++k) {
    const MapLaySlot* s = nullptr;
    LineHead h{};
    // The listing pass took longest over these same roads, so a larger count means the data no
    // longer agrees; the room computed below relies on this bound.
    if (!ReadListed(g_stObjNo[k], &s, &h) || h.count > longest)
      return w.Fail(layer, kqnav::kErrMapBadObject);
    DecodePoints(h.points, h.count, h.wide, s->stIndex.lWestLon, s->stIndex.lNorthLat, level,
                 w.world, nullptr);
    const int32_t nParts =
        PUB_LineClipEx(w.world, static_cast<int32_t>(h.count), w.screen, parts, &view);
    const int8_t kind = static_cast<int8_t>(h.direction == kDirKind24 ? kLineKindDrawn24 : h.kind);
    const uint8_t marks = h.direction == kDirOneWay ? kLineOneWay : 0;
    int32_t at = 0;
    // Limit for the points of the clipped pieces: a longest road of 50 points allows 250.
    const int32_t room = static_cast<int32_t>(longest + kPointSpare1);
    for (int32_t p = 0; p < nParts && p < kMaxClipParts; ++p) {
      const int32_t len = parts[p];
      if (len < 0 || at > room - len) break;
      MAPPOINT* piece = w.screen + at;
      at += len;
      if (len < 2) continue;
      // Consecutive duplicates removed in place (the piece is not read again).
      int32_t kept = 0;
      // Only neighbours are compared, so A A B B A becomes A B A and a line may return to an
      // earlier point. The write position kept does not pass the read position i, which is what
      // lets this work in place.
      for (int32_t i = 0; i < len; ++i) {
        if (kept > 0 && piece[kept - 1].x == piece[i].x && piece[kept - 1].y == piece[i].y)
          continue;
        piece[kept++] = piece[i];
      }
      // A piece whose points all fall on one pixel shrinks to a single point here and is dropped.
      if (kept < 2 || w.out.Full()) continue;
      if (!w.Append(kind, marks, piece, kept)) return w.Fail(layer, kqnav::kErrMapNoMemory);
    }
  }
  return w.Finish(layer);
}
