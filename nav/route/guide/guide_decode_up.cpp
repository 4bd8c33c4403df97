// Decoders of the up-level guide block and of the older per-mesh layout.
#include "guide_route.h"

int RoutePro_GetRoadEx(GuideRoadIndexEntry*, int, int, GuideRoad*, MeshDataObject*) { return 0; }
int RoutePro_GetRoad(GuideRoadIndexEntry*, int, int, GuideRoad*, MeshDataObject*) { return 0; }
