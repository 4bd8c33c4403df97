// Services of other modules that guidance reaches through planning and the settings.
#include "mesh_cache.h"
#include "nav_modules.h"

int POI_FreeAllPOI(int) { return 1; }
void MAP_FreeLayersInMap(void) {}
int MIS_SetRecodeState(int) { return 1; }
int MIS_StopRecode(void) { return 1; }
int MIS_SetFavoriteNum(void) { return 1; }
