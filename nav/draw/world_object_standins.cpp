// Stand-ins for the world-coordinate layers and the nearest-object queries of the view drawing,
// until they are built: no world lines, no area code, no nearby POI.
#include "map_layers.h"
#include "stand_in.h"

KQ_STAND_IN(Maplay0_WorldLine);
int Maplay0_WorldLine(LINELAYER*, const MAPOBJ&) { return 0; }

KQ_STAND_IN(Maplay0_GetNearCode);
int32_t Maplay0_GetNearCode(int32_t, int32_t) { return 0; }

KQ_STAND_IN(Maplay0_GetNearPoint);
int Maplay0_GetNearPoint(MAPOBJ, int32_t, int32_t, MAPSEARCH*) { return 0; }
KQ_STAND_IN(Maplay1_GetNearPoint);
int Maplay1_GetNearPoint(MAPOBJ, int32_t, int32_t, MAPSEARCH*) { return 0; }
