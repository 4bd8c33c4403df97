// The junction zoom view of guidance: its view, the car's screen point, the roads and their
// names, then the roundabout exits.
#include "geometry.h"
#include "map_view.h"
#include "map_view_move.h"
#include "sys_param.h"
#include "zoom_lines.h"

namespace {
constexpr uint8_t kZoomViewMode = 1;
}  // namespace

// Returns 1 once the zoom object is filled and 0 for a null pointer. Any result of
// Maplay0_ZoomLine other than 1 is passed on as it is, and the names and exits are then not built.
int Mapall_ZoomLine(int32_t lon, int32_t lat, MAPPOINT in, MAPPOINT out, int32_t roadId,
                    int32_t unitX, int32_t unitY, double heading, ZOOMOBJECT* zoom) {
  if (zoom == nullptr) return 0;
  Mapall_FreeZoomObject(zoom);
  const RECT& rc = g_kqNEGlobal.rcZoomView;
  MAPOBJ view{};
  PUB_GetMapObj(lon, lat, rc.left, rc.top, rc.right, rc.bottom, unitX, unitY, kZoomViewMode, 0,
                heading, &view);

  MAPPOINT car{};
  // Car.lLon and Car.lLat are input and are read after the release above, so that release has to
  // leave them intact.
  if (PUB_PointClip(zoom->Car.lLon, zoom->Car.lLat, &car, &view, 0) == 1) {
    zoom->Car.nScrX = static_cast<int16_t>(car.x);
    zoom->Car.nScrY = static_cast<int16_t>(car.y);
  } else {
    zoom->Car.nScrX = kCarOutside;
    zoom->Car.nScrY = kCarOutside;
  }

  Maplay0_ZoomTextInit(0);
  const int r = Maplay0_ZoomLine(&zoom->lLineNum, &zoom->pLine, view);
  if (r != 1) return r;
  zoom->lPointNum = 0;
  zoom->pPoint = nullptr;
  Maplay0_GetLineText(&zoom->pPoint, &zoom->lPointNum);
  // The exits come last because this call takes the point count that Maplay0_GetLineText has just
  // set.
  Mapall_GetRoundRoadExit(in, out, roadId, zoom, zoom->lPointNum, view);
  return 1;
}

int MAP_GetZoomObject(int32_t lon, int32_t lat, MAPPOINT in, MAPPOINT out, int32_t roadId,
                      int32_t unitX, int32_t unitY, double heading, ZOOMOBJECT* zoom) {
  return Mapall_ZoomLine(lon, lat, in, out, roadId, unitX, unitY, heading, zoom);
}
