// Services of other modules that the route module reaches through planning, guidance and the
// settings, as the route tests and the guide fuzz targets link it without those modules.
#include <cstdlib>

#include "map_pictures.h"
#include "map_view_move.h"
#include "mesh_cache.h"
#include "nav_modules.h"

// Memory the planner frees before a search, and the settings writes that reach the track
// recorder and favourites: not part of these tests.
int POI_FreeAllPOI(int) { return 1; }
void MAP_FreeLayersInMap(void) {}
int MIS_SetRecodeState(int) { return 1; }
int MIS_StopRecode(void) { return 1; }
int MIS_SetFavoriteNum(void) { return 1; }

// The map module's part of the junction zoom and of view pictures: plain arrays to free.
void MAP_FreeZoomObject(ZOOMOBJECT* zoom) {
  if (zoom == nullptr) return;
  for (int32_t i = 0; zoom->pLine != nullptr && i < zoom->lLineNum; ++i)
    std::free(zoom->pLine[i].pPntArray);
  std::free(zoom->pLine);
  std::free(zoom->pPoint);
  zoom->pLine = nullptr;
  zoom->pPoint = nullptr;
  zoom->lLineNum = zoom->lPointNum = 0;
}

// View pictures without map layers, and a junction zoom without lines.
int MAP_GetMapViewObj(MAPVIEWOBJECT*, MAPOBJ) { return 1; }
void MAP_FreeAllMapLayer(MAPVIEWOBJECT*) {}
int MAP_GetZoomObject(int32_t, int32_t, MAPPOINT, MAPPOINT, int32_t, int32_t, int32_t, double,
                      ZOOMOBJECT*) {
  return 0;
}

// No junction pictures.
int MAP_CrossBmp(int32_t, int32_t*, unsigned char** data) {
  *data = nullptr;
  return 0;
}
