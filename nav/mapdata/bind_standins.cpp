// Stand-in for the road binding's nearest-road search, until it is built: no road found.
#include "map_bind.h"
#include "stand_in.h"

KQ_STAND_IN(Mapbind_GetNearLine);
int Mapbind_GetNearLine(char*, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
