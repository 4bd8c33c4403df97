// Stand-ins for the map pictures of the map-data module, until they are built: a view picture
// gets no map layers, a junction zoom no lines.
#include "map_view_move.h"
#include "stand_in.h"

KQ_STAND_IN(MAP_GetMapViewObj);
int MAP_GetMapViewObj(MAPVIEWOBJECT*, MAPOBJ) { return 1; }

KQ_STAND_IN(MAP_GetZoomObject);
int MAP_GetZoomObject(int32_t, int32_t, MAPPOINT, MAPPOINT, int32_t, int32_t, int32_t, double,
                      ZOOMOBJECT*) {
  return 0;
}
