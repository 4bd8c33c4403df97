// Stand-ins for POI services not built yet: the area names the map modules ask for,
// and the keyword index files.
#include <cstring>

#include "nav_modules.h"
#include "poi_params.h"
#include "stand_in.h"

KQ_STAND_IN(POI_GetAdminInfo);
int POI_GetAdminInfo(int32_t, ADMININFOEX* info) {
  if (info != nullptr) std::memset(info, 0, sizeof *info);
  return 0;
}

// Keyword index files: no city has an index yet.
KQ_STAND_IN(KQPF_IDX_OpenPdtFile);
int KQPF_IDX_OpenPdtFile(int32_t) { return 0; }

KQ_STAND_IN(KQPF_IDX_ClosePdtFile);
int KQPF_IDX_ClosePdtFile(void) { return 1; }

KQ_STAND_IN(KQPF_IDX_CheckAdminArea);
int KQPF_IDX_CheckAdminArea(int32_t) { return 0; }
