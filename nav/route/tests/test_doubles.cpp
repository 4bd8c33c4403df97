// Doubles of the traffic-state table and the avoided-road list the route module fetches per plan.
#include "map_traffic.h"
#include "nav_modules.h"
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

int MIS_AddReplanAvoid(AVOIDINFO info) {
  routetest::TheDoubles().replanAvoid.push_back(info);
  return 1;
}
