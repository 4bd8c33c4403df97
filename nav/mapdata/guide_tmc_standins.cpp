// Stand-ins for the traffic services of guidance, until guidance builds them: no guided traffic
// roads, nothing kept of a traffic city.
#include "map_traffic.h"
#include "stand_in.h"

KQ_STAND_IN(GUIDE_GetTMCGuideRoadID);
int GUIDE_GetTMCGuideRoadID(int32_t*, int32_t) { return 0; }

KQ_STAND_IN(GUIDE_CityChangedTMC);
int GUIDE_CityChangedTMC(void) { return 1; }
