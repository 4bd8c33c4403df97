// The road-state table for route search and guidance, in an object of its own so that programs
// built without the traffic module can supply their own.
#include "traffic_tables.h"

int MAP_GetEventSDT(EventSDT** table, int32_t* count) {
  const bool has = g_stEventSDT != nullptr;
  if (table != nullptr) *table = has ? g_stEventSDT : nullptr;
  if (count != nullptr) *count = has ? g_lEventSDTCnt : 0;
  return has ? 1 : 0;
}
