// Stand-ins for the traffic module, until it is built: no traffic layer, no traffic states.
#include "map_traffic.h"
#include "stand_in.h"

KQ_STAND_IN(Mapall_FreeTraficInfo);
void Mapall_FreeTraficInfo(void) {}

KQ_STAND_IN(MAP_GetEventSDT);
int MAP_GetEventSDT(EventSDT** table, int32_t* count) {
  if (table != nullptr) *table = nullptr;
  if (count != nullptr) *count = 0;
  return 0;
}
