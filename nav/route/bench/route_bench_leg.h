// What the route benchmarks share: the search of one leg as a plan runs it, and the map and user
// data services the route module calls, answered with nothing (the benchmarks link the route
// module alone). Included by one source of each benchmark program.
#pragma once

#include "map_traffic.h"
#include "nav_modules.h"
#include "route_search.h"

namespace kqbench {

// Starts our search of a leg as a plan runs it: the end roads' distances from their starts set,
// the plan's state reset, then the bidirectional search from road `ra` in the mesh numbered
// `meshA` to road `rb` in `meshB`. Returns the search's result; the chain it leaves in `chain`
// lives until Route_FreeRoute.
inline int StartLegSearch(uint16_t ra, int32_t da, uint32_t meshA, uint16_t rb, int32_t db,
                          uint32_t meshB, RouteLinkNode** chain) {
  static RoutePointInfo bi, ei;
  bi = RoutePointInfo{};
  ei = RoutePointInfo{};
  bi.lDistFromSt = da;
  ei.lDistFromSt = db;
  m_pstBRoadinfo = &bi;
  m_pstERoadinfo = &ei;
  Route_InitRoute();
  SearchPoint s{1, ra, 0xFFFF, 0, 1, 1, meshA * 2};
  SearchPoint d{0, rb, 0xFFFF, 0, 1, 1, meshB * 2};
  *chain = nullptr;
  return Route_DJStart(s, d, chain);
}

}  // namespace kqbench

int MAP_GetEventSDT(EventSDT** table, int32_t* count) {
  *table = nullptr;
  *count = 0;
  return 0;
}
int MIS_GetAllAvoidInfo(AVOIDINFO**, int) { return 0; }
int MIS_AddReplanAvoid(AVOIDINFO) { return 1; }
