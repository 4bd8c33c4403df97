// Stand-in for the route data's link lookup, until route planning is built: no link known.
#include "nav_modules.h"
#include "stand_in.h"

KQ_STAND_IN(ROUTE_GetLinkID);
uint32_t ROUTE_GetLinkID(int32_t, int32_t) { return 0; }
