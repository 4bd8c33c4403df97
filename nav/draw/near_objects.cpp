// Nearest-object queries on the cached meshes: the administrative area at a point, and the POI
// nearest a point among those a view shows.
#include <cstring>

#include "geometry.h"
#include "le_codec.h"
#include "map_bind.h"
#include "map_layers.h"
#include "mesh_objects.h"
#include "neighbours.h"
#include "poi_objects.h"
#include "pub_buffers.h"
#include "sys_param.h"

using namespace kqnav::draw;

namespace {

constexpr int32_t kFarthest = 10000;  // metres; a POI this far or farther is not found
constexpr int kAdminKindLast = 1;
// Offset of the head word that holds the area code above bit 0.
constexpr uint32_t kAreaOffWord = 4;
constexpr int kNameMax = 39;
constexpr int kNameCap = 40;

// Scans the POIs of the loaded meshes, keeping the closest so far in `out`. A POI must lie in the
// mesh-unit window and pass PUB_PointClip for the view before its distance is computed. Returns 0
// without writing `out` when nothing qualifies.
int NearPoint(const MAPOBJ& view, int32_t lon, int32_t lat, MAPSEARCH* out, int level, bool small,
              bool named) {
  if (out == nullptr) return 0;
  MeshRef refs[kMapLaySlots] = {};
  const int nRefs = ParseMeshes(static_cast<int16_t>(level), small, refs, view.rcWorld);
  int32_t best = kFarthest;
  bool found = false;
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr || s->nPointCount == 0 || s->pPointTable == nullptr) continue;
    const PoiWindow win = WindowOf(*s, level, view.rcWorld);
    for (uint32_t i = 0; i < s->nPointCount; ++i) {
      PoiHead p{};
      if (!ReadPoi(*s, i, &p) || !win.Holds(p)) continue;
      const MAPPOINT w = PoiWorld(*s, level, p);
      MAPPOINT scr{};
      if (PUB_PointClip(w.x, w.y, &scr, &view, 0) == 0) continue;
      const int32_t d = PUB_CalcDistanceEx(w.x, w.y, lon, lat);
      // `best` starts at kFarthest, so this one test applies both the distance limit and the
      // comparison; at equal distance the POI found first stays.
      if (d >= best || (named && p.nameLen == 0)) continue;
      best = d;
      found = true;
      NEARPOINT& r = out->sNearPoint;
      // Clears what a farther POI left behind, its name included, since the name below is filled
      // only for 1 to 39 stored bytes.
      r = NEARPOINT{};
      r.cType = static_cast<uint8_t>(p.cls);
      r.ptPnt = scr;
      if (p.nameLen >= 1 && p.nameLen <= kNameMax)
        POI_GetTextByIndex(p.name, p.nameLen / 2, r.szName, kNameCap);
    }
  }
  return found ? 1 : 0;
}

}  // namespace

// Finds the first area of kind 0 or 1 whose outline contains the point and returns its code, or 0
// when there is none. The view passed to the loader is shrunk to the point itself. Decoding
// overwrites the shared g_stPtBuf.
int32_t Maplay0_GetNearCode(int32_t lon, int32_t lat) {
  MeshRef refs[kMapLaySlots] = {};
  const bool small = g_kqNEGlobal.cMemMode == 1;
  const int nRefs = ParseMeshes(0, small, refs, RECT{lon, lat, lon, lat}, small ? 1 : 0);
  for (int m = 0; m < nRefs; ++m) {
    const MapLaySlot* s = SlotOf(refs[m]);
    if (s == nullptr || s->nAreaCount == 0 || s->pAreaTable == nullptr) continue;
    const int64_t px = (int64_t{lon} - s->stIndex.lWestLon) / UnitX(0);
    const int64_t py = (int64_t{s->stIndex.lNorthLat} - lat) / UnitY(0);
    Range ranges[4];
    int nRanges = 0;
    // A mesh whose quarter ranges leave its table is skipped as a whole.
    if (!QuarterRanges(*s, true, ranges, &nRanges)) continue;
    for (int r = 0; r < nRanges; ++r) {
      for (uint32_t i = ranges[r].first; i < ranges[r].first + ranges[r].count; ++i) {
        const MeshObjRef& box = s->pAreaTable[i];
        // The stored box rules out most areas before the costlier decoding and outline test.
        if (!(box.nLeft < px && px < box.nRight && box.nTop < py && py < box.nBottom)) continue;
        AreaHead h{};
        if (!ReadAreaHead(s->pDetailData, s->ulDetailSize, box.ulOffset, &h)) continue;
        if (h.kind < 0 || h.kind > kAdminKindLast) continue;
        // Objects larger than the shared point buffer are passed over.
        if (h.count > static_cast<uint32_t>(KQ_PT_BUF_SIZE)) continue;
        DecodePoints(h.points, h.count, h.wide, s->stIndex.lWestLon, s->stIndex.lNorthLat, 0,
                     g_stPtBuf, nullptr);
        if (PUB_PtInRgn(lon, lat, g_stPtBuf, static_cast<int32_t>(h.count)) != 0) {
          // Bit 0 of this word is the wide flag that ReadAreaHead takes from byte 4, so the shift
          // removes it: a word of 2001 gives code 1000 with wide points. The read stays within the
          // 8-byte head already checked.
          return static_cast<int32_t>(
              kqnav::DecodeU32(s->pDetailData + box.ulOffset + kAreaOffWord) >> 1);
        }
      }
    }
  }
  return 0;
}

// Searches level 0 and accepts only POIs with a name.
int Maplay0_GetNearPoint(MAPOBJ view, int32_t lon, int32_t lat, MAPSEARCH* out) {
  return NearPoint(view, lon, lat, out, 0, g_kqNEGlobal.cMemMode == 1, true);
}

int Maplay1_GetNearPoint(MAPOBJ view, int32_t lon, int32_t lat, MAPSEARCH* out) {
  // Scale level 5 reads data level 1, scale level 4 reads level 2; POIs without a name count here.
  return NearPoint(view, lon, lat, out, view.nScaleLevel > 4 ? 1 : 2, false, false);
}
