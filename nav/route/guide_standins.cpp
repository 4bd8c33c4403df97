// Stand-in for the guidance service the map module calls, until the guide roads of a view are
// built: no guide road in any view.
#include "nav_modules.h"
#include "stand_in.h"

KQ_STAND_IN(GUIDE_GetGuideRoadID);
int GUIDE_GetGuideRoadID(GUIDEROADID*, int, const MAPOBJ*) { return 0; }
