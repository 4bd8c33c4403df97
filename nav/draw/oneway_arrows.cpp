// One-way arrows along the listed roads of the last line build.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "arrows.h"
#include "draw_objects.h"
#include "geometry.h"
#include "map_errors.h"
#include "mesh_objects.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

constexpr int32_t kMaxOneWayCandidates = 200;
constexpr int32_t kOneWayArrowSpare = 10;   // arrows beyond one per candidate
constexpr int32_t kOneWayPosSpare = 98;     // positions per road beyond one per candidate
constexpr int32_t kOneWayPointSpare = 100;  // world points beyond the longest candidate
constexpr int kOneWayKindFirst = 10, kOneWayKindLast = 14;
constexpr uint32_t kRoadLengthOffset = 12;
constexpr uint8_t kArrowView3D = 2;

// `slot` and the pointers in `head` refer to the mesh cache, so a candidate is usable only while
// that slot keeps its data.
struct OneWayRoad {
  const MapLaySlot* slot;
  LineHead head;
  int32_t length;
};

// The listed road `e` with its head and length; false for other tables and bad data.
bool ReadOneWay(const OBJNO& e, OneWayRoad* out) {
  if (e.nTable != kTableRoads || e.nSlot < 0 || e.nSlot >= kMapLaySlots) return false;
  const MapLaySlot& s = g_stMapLay[e.nSlot];
  // The signed 16-bit field carries an unsigned index: 40000 is held as -25536 and the cast
  // restores it.
  const uint16_t index = static_cast<uint16_t>(e.nIndex);
  if (s.pRoadTable == nullptr || index >= s.nRoadCount) return false;
  const uint32_t offset = s.pRoadTable[index].ulOffset;
  if (!ReadLineHead(s.pRoadData, s.ulRoadSize, offset, &out->head))
    return false;  // the whole head is in the block
  const unsigned char* b = s.pRoadData + offset;
  int32_t length;
  // Copied bytewise because the object's offset need not be aligned for an int32_t.
  std::memcpy(&length, b + kRoadLengthOffset, sizeof length);
  out->length = length;
  out->slot = &s;
  return true;
}

}  // namespace

// Collects candidate roads from g_stObjNo, asks Maptext_Allow for positions along each, and keeps
// the arrows that overlap no earlier one. On a return of 1 the layer holds a calloc'ed array, to
// be released with free.
int Maplay0_GetArrowObject(ARROWLAYER* layer, const MAPOBJ& view) {
  if (layer == nullptr) return 0;
  auto empty = [layer]() {
    layer->lCount = 0;
    layer->pObj = nullptr;
    return 0;
  };
  if (view.cViewMode == kArrowView3D ||
      (g_kqNEGlobal.ulFlags & (KQFLAG_WHOLEVIEW_BUILD | KQFLAG_FREEZE_CAR)) != 0)
    return empty();

  OneWayRoad cands[kMaxOneWayCandidates];
  int32_t nc = 0;
  uint32_t largest = 0;
  // The clamp keeps the loop inside g_stObjNo whatever the shared count holds.
  const int32_t listed = g_lArrowObjCnt < 0            ? 0
                         : g_lArrowObjCnt > kObjNoSize ? kObjNoSize
                                                       : g_lArrowObjCnt;
  for (int32_t i = 0; i < listed && nc < kMaxOneWayCandidates; ++i) {
    OneWayRoad r;
    if (!ReadOneWay(g_stObjNo[i], &r)) continue;
    if (r.head.direction == kDirKind24 || r.head.kind < kOneWayKindFirst ||
        r.head.kind > kOneWayKindLast)
      continue;
    // The longest candidate sizes one world buffer that all roads reuse in turn.
    if (r.head.count > largest) largest = r.head.count;
    cands[nc++] = r;
  }
  if (nc == 0) return empty();

  // Three candidates, for example, allow 13 arrows in total and 101 positions per road.
  const int32_t capacity = nc + kOneWayArrowSpare;
  const int32_t posLimit = nc + kOneWayPosSpare;
  std::unique_ptr<MAPPOINT[]> pos(new (std::nothrow) MAPPOINT[static_cast<size_t>(nc) + 100]);
  std::unique_ptr<MAPPOINT[]> world(new (std::nothrow) MAPPOINT[largest + kOneWayPointSpare]);
  std::unique_ptr<ARROWBOX[]> boxes(new (std::nothrow) ARROWBOX[static_cast<size_t>(capacity)]);
  auto* arrows =
      static_cast<ARROWOBJECT*>(std::calloc(static_cast<size_t>(capacity), sizeof(ARROWOBJECT)));
  if (!pos || !world || !boxes || arrows == nullptr) {
    std::free(arrows);
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  layer->pObj = arrows;
  int32_t placed = 0;
  for (int32_t c = 0; c < nc; ++c) {
    const OneWayRoad& r = cands[c];
    DecodePoints(r.head.points, r.head.count, r.head.wide, r.slot->stIndex.lWestLon,
                 r.slot->stIndex.lNorthLat, 0, world.get(), nullptr);
    const int32_t n = Maptext_Allow(world.get(), static_cast<int32_t>(r.head.count), r.length,
                                    pos.get(), posLimit);
    // Positions are taken in pairs, the start and end of an arrow; with n = 5 the pairs are 0-1
    // and 2-3 and the odd last one is dropped.
    for (int32_t k = 0; k + 1 < n; k += 2) {
      MAPPOINT a, b;
      if (!PUB_PointClip(pos[k].x, pos[k].y, &a, &view, 1) ||
          !PUB_PointClip(pos[k + 1].x, pos[k + 1].y, &b, &view, 1))
        continue;
      // The positions run along the points; a road open only against them points back.
      const int32_t along = PUB_LineDir(a.x, a.y, b.x, b.y);
      // Turning by half a circle stays within 0 to 359: 270 becomes 90.
      const int32_t angle = r.head.direction == kDirOneWay ? along : (along + 180) % 360;
      int32_t sx, sy;
      PUB_WorToSen(a.x, a.y, &sx, &sy, &view);
      const ARROWBOX box = Maplay0_ArrowBox(sx, sy, angle);
      bool collides = false;
      // Boxes of all roads so far are compared, so earlier roads in the listing win the space.
      for (int32_t j = 0; j < placed && !collides; ++j)
        collides = Maplay0_ArrowCollides(boxes[j], box);
      if (collides) continue;
      boxes[placed] = box;
      arrows[placed++] = {{sx, sy}, angle};
      // Both arrays are full here, so stopping at once prevents a write past their end.
      if (placed == capacity) {
        layer->lCount = capacity;
        g_lArrowObjCnt = 0;
        return 1;
      }
    }
  }
  // The listing is used up: another call finds no candidates until the count is set again.
  g_lArrowObjCnt = 0;
  if (placed == 0) {
    // Freed before empty() clears the layer's pointer to it.
    std::free(arrows);
    return empty();
  }
  layer->lCount = placed;
  return 1;
}
