// POI database start-up and release: the system library under the POI root, then the user
// library under the user root's "userpoi" directory.
#include "nav_modules.h"
#include "poi_params.h"

int POI_Initialize(const char* poiRoot, const char* userRoot) {
  POI_Final();
  if (KQPF_InitLibPOI(poiRoot) <= 0) return 0;
  // The user library is optional: its result does not count.
  PUSER_InitLibPOI(userRoot);
  return 1;
}

int POI_Final(void) {
  KQPF_RelLibPOI();
  PUSER_RelLibPOI();
  return 1;
}
