// Stand-ins for the 3D block module, until it is built: no block view, nothing to free, and the
// visibility rule with a plain form of its building tests.
#include <algorithm>

#include "clip_window.h"
#include "map_block3d.h"
#include "stand_in.h"

namespace {
constexpr int32_t kFirstBuildingKind = 25, kLastBuildingKind = 37;
constexpr int64_t kFlatNorthOfCentre = 100;
}  // namespace

KQ_STAND_IN(Map3dblock_MashJudge);
int Map3dblock_MashJudge(const MAPOBJ&) { return 0; }
KQ_STAND_IN(Mapall_FreeBlockArea);
void Mapall_FreeBlockArea(void) {}
KQ_STAND_IN(Mapall_FreeBlockLine);
void Mapall_FreeBlockLine(void) {}
KQ_STAND_IN(Map3dblock_MapShowContrl);
int Map3dblock_MapShowContrl(int32_t left, int32_t top, int32_t right, int32_t bottom, RECT* rect,
                             GROUNDPOINT* extent, int32_t kind, const MAPOBJ& view, int32_t* flag) {
  if (flag != nullptr) *flag = 0;
  const RECT& w = view.rcWorld;
  if (view.cViewMode != 2 || rect == nullptr || extent == nullptr || flag == nullptr ||
      left > w.right || right < w.left || top < w.bottom || bottom > w.top)
    return 0;
  RECT r{left, top, right, bottom};
  if (Graph_IsRotated(&view.stClip)) {
    MAPPOINT c[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    Graph_Revolve(c, 4, c, &view.stClip);
    r = RECT{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const MAPPOINT& p : c) {
      r.left = std::min(r.left, p.x);
      r.right = std::max(r.right, p.x);
      r.top = std::max(r.top, p.y);
      r.bottom = std::min(r.bottom, p.y);
    }
  }
  *rect = r;
  // Buildings: none outside the ground's outer rectangle; shown flat when their top lies at most
  // 100 units north of the centre (no extent then).
  if (kind >= kFirstBuildingKind && kind <= kLastBuildingKind) {
    const RECT& o = view.stClip.stTrap.rcOuter;
    if (r.left > o.right || r.right < o.left || r.top < o.bottom || r.bottom > o.top) return 0;
    if (int64_t{r.top} - view.stClip.lCenterLat <= kFlatNorthOfCentre) {
      *flag = 2;
      return 1;
    }
  }
  const MAPOBJ& m = g_MainMap;
  const int64_t ux = m.lUnitX != 0 ? m.lUnitX : 1, uy = m.lUnitY != 0 ? m.lUnitY : 1;
  const int64_t cx = m.stClip.lCenterLon, cy = m.stClip.lCenterLat;
  extent[0] = {static_cast<int32_t>((cx - r.right) / ux), 0,
               static_cast<int32_t>((r.top - cy) / uy)};
  extent[1] = {static_cast<int32_t>((cx - r.left) / ux), 0,
               static_cast<int32_t>((r.bottom - cy) / uy)};
  *flag = 1;
  return 1;
}
