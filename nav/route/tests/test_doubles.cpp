// Doubles of the traffic-state table and the avoided-road list the route module fetches per plan.
#include "map_traffic.h"
#include "mesh_cache.h"
#include "nav_modules.h"
#include "map_pictures.h"
#include "map_view_move.h"
#include <cstdlib>
#include "route_env.h"

namespace routetest {
Doubles& TheDoubles() {
  static Doubles d;
  return d;
}
}  // namespace routetest

int MAP_GetEventSDT(EventSDT** table, int32_t* count) {
  auto& d = routetest::TheDoubles();
  *table = d.haveEvents ? d.events.data() : nullptr;
  *count = d.haveEvents ? static_cast<int32_t>(d.events.size()) : 0;
  return d.haveEvents ? 1 : 0;
}

int MIS_GetAllAvoidInfo(AVOIDINFO** list, int /*mode*/) {
  auto& d = routetest::TheDoubles();
  if (d.avoid.empty()) return 0;
  *list = d.avoid.data();
  return static_cast<int>(d.avoid.size());
}

// Memory the planner frees before a search, and the settings writes that reach the track
// recorder and favourites: not part of these tests.
int POI_FreeAllPOI(int) { return 1; }
void MAP_FreeLayersInMap(void) {}
int MIS_SetRecodeState(int) { return 1; }
int MIS_StopRecode(void) { return 1; }
int MIS_SetFavoriteNum(void) { return 1; }

// The map module's part of the junction zoom and of view pictures: plain arrays to free.
void MAP_FreeZoomObject(ZOOMOBJECT* zoom) {
  if (zoom == nullptr) return;
  for (int32_t i = 0; zoom->pLine != nullptr && i < zoom->lLineNum; ++i)
    std::free(zoom->pLine[i].pPntArray);
  std::free(zoom->pLine);
  std::free(zoom->pPoint);
  zoom->pLine = nullptr;
  zoom->pPoint = nullptr;
  zoom->lLineNum = zoom->lPointNum = 0;
}

// No junction pictures.
int MAP_CrossBmp(int32_t, int32_t*, unsigned char** data) {
  *data = nullptr;
  return 0;
}
