// Map pictures beside the main view: the map part of guidance's view pictures, the junction zoom
// view with its roundabout exits, and the arrow queries. The MAP_ entry points are declared in
// map_view_move.h.
#pragma once

#include <cstdint>

#include "display_records.h"
#include "map_object.h"

// Scale levels above which one-way arrows are drawn (normal / stepless numbering).
inline constexpr int16_t kArrowLevelAbove = 10;
inline constexpr int16_t kArrowLevelAboveStepless = 51;
// Level-1/level-2 split of the view pictures.
inline constexpr int32_t kViewPictureSplit = 5;
// Car screen point outside a view.
inline constexpr int16_t kCarOutside = -20;

// Roundabout exits: at most this many ring pieces and exits; exit labels are of this kind and the
// exit the route takes carries this flag.
inline constexpr int kRingPieceMax = 40;
inline constexpr int kRoundExitMax = 20;
inline constexpr int8_t kRoundExitLabel = 60;
inline constexpr int16_t kRoundExitTaken = 14;

// One listed road of the zoom view as the roundabout search reads it: first and last point in
// the world, direction code (high bits of head byte 0), link type (low bits of byte 3), road id.
struct RoundRoad {
  MAPPOINT first, last;
  int code;
  int link;
  int32_t roadId;
};
// The listed roads of the last zoom pass (g_stZoomObjNo, g_lZoomObjCnt) that can be read.
struct RoundRoads {
  const RoundRoad* roads;
  int32_t count;
};

// One-way arrows of `view` into `layer` from the last line pass's listing: only above scale level
// 10 (51 in stepless zoom); 0 below, the layer untouched.
int Mapall_GetArrowObject(ARROWLAYER* layer, const MAPOBJ& view);
int Mapall_GetLinetoArrow(const MAPPOINT* const* lines, const int32_t* counts, int32_t lineCount,
                          ARROWLAYER* layer, int32_t spacing, const MAPOBJ& view);
// Lines, road names, car screen point and roundabout exits of the junction zoom view.
int Mapall_ZoomLine(int32_t lon, int32_t lat, MAPPOINT in, MAPPOINT out, int32_t roadId,
                    int32_t unitX, int32_t unitY, double heading, ZOOMOBJECT* zoom);
// Numbered exit labels of the roundabout the route enters at `junction` and leaves at `exitPt`,
// appended after the `named` road-name labels of `zoom`. 0 when no single ring forms.
int Mapall_GetRoundRoadExit(MAPPOINT junction, MAPPOINT exitPt, int32_t roadId, ZOOMOBJECT* zoom,
                            int32_t named, const MAPOBJ& view);
// The exit at ring node `node`: 1 when it stored a new exit at exits[k] (and possibly set
// *routeExit to k), else 0 with *routeExit as it was.
int Mapall_GetRoundRoadNum(const RoundRoads& roads, MAPPOINT node, MAPPOINT exitPt, int32_t roadId,
                           int32_t* routeExit, int32_t k, MAPPOINT* exits);
