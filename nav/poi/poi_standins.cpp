// Stand-ins for POI library services the map modules call, until the POI searches are built:
// no text and no area names.
#include <cstring>

#include "nav_modules.h"
#include "stand_in.h"

KQ_STAND_IN(POI_GetTextByIndex);
int POI_GetTextByIndex(const unsigned char*, int, char* text, int) {
  if (text != nullptr) text[0] = '\0';
  return 0;
}

KQ_STAND_IN(POI_GetAdminInfo);
int POI_GetAdminInfo(int32_t, ADMININFOEX* info) {
  if (info != nullptr) std::memset(info, 0, sizeof *info);
  return 0;
}
