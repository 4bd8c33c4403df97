// Stand-ins for POI services not built yet: the area names the map modules ask for.
#include <cstring>

#include "nav_modules.h"
#include "poi_params.h"
#include "stand_in.h"

KQ_STAND_IN(POI_GetAdminInfo);
int POI_GetAdminInfo(int32_t, ADMININFOEX* info) {
  if (info != nullptr) std::memset(info, 0, sizeof *info);
  return 0;
}
