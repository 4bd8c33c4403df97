// The guide-route roads inside a map view, for the map's route marks. Kept in its own object:
// tests of the map module put a double in its place.
#include "clip_info.h"
#include "guide_facade.h"
#include "map_object.h"
#include "nav_modules.h"
#include "sys_param.h"

int GUIDE_GetGuideRoadID(GUIDEROADID* ids, int count, const MAPOBJ* view) {
  const GuideRoute* r = g_pGuideData;
  if (!(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) || g_kqNEGlobal.cRouteStyle == 5 || r == nullptr ||
      ids == nullptr || view == nullptr || count <= 0)
    return 0;
  const RECT& w = view->stClip.rcClip;
  const int32_t left = w.left < w.right ? w.left : w.right,
                right = w.left < w.right ? w.right : w.left;
  const int32_t low = w.top < w.bottom ? w.top : w.bottom,
                high = w.top < w.bottom ? w.bottom : w.top;
  int n = 0;
  for (int i = 0; i < r->lTotalRoad && n < count; ++i) {
    const GuideRoad& g = r->pGuideRoad[i];
    if (g.lMaxX < left || g.lMinX > right || g.lMaxY < low || g.lMinY > high) continue;
    ids[n].lMeshNo = static_cast<int32_t>(g.ulMeshKey);
    ids[n].nRoadID = g.nRoadID;
    ++n;
  }
  return n;
}
