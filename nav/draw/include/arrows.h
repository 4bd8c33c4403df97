// Arrow marks for the 2D map: positions along a road by its length, arrows
// along world polylines, the collision rule between placed arrows, and the
// turning sense of world polygons.
#pragma once

#include <cstdint>

#include "display_records.h"
#include "map_object.h"
#include "nav_types.h"

inline constexpr int32_t kArrowBoxHalf = 20;       // pixels around an arrow point
inline constexpr int32_t kArrowMaxAngleGap = 119;  // degrees
inline constexpr int32_t kLineArrowSpacing = 40;   // metres, when none is given

// A placed arrow: its box (left, top, right, bottom), screen point and angle.
struct ARROWBOX {
  int32_t left, top, right, bottom;
  int32_t x, y;
  int32_t angle;
};

ARROWBOX Maplay0_ArrowBox(int32_t x, int32_t y, int32_t angle);
// True when `fresh` may not be placed beside `placed`: overlapping boxes with
// directions at most 119 degrees apart (the short way round), or its point
// inside the placed arrow's box.
bool Maplay0_ArrowCollides(const ARROWBOX& placed, const ARROWBOX& fresh);

// Services the route graphics and the map layer manager take from here.
extern "C" {
// Positions along a world polyline of `length` metres: pairs (arrow point,
// point 2 m further) every 100 / length÷2 / 100 / 500 metres by length, none
// within 4 m of the end. Writes at most limit + 1 positions; returns the
// count written in whole pairs.
int32_t Maptext_Allow(const MAPPOINT* pts, int32_t count, int32_t length, MAPPOINT* positions,
                      int32_t limit);

// Arrows every `spacing` metres (0: 40) along the visible pieces of world
// polylines; the layer receives a new array (polylines + 5 records at most).
// Returns 1 when arrows were placed, else 0 with an empty layer.
int32_t Maplay0_LinetoArrow(const MAPPOINT* const* lines, const int32_t* counts, int32_t lineCount,
                            ARROWLAYER* layer, int32_t spacing, MAPOBJ view);

// Gives a world polygon (latitude up) a clockwise turn: reversed in place
// when its top corner turns left. Always 1.
int32_t Maplay0_AreaPointOrder(MAPPOINT* pts, int32_t count);

// One-way arrows of the 2D map along the roads that the last line build of
// the view listed (g_stObjNo, g_lArrowObjCnt, which it consumes). Returns 1
// when arrows were placed (the layer receives a new array), else 0 with an
// empty layer; 3D views get none.
int Maplay0_GetArrowObject(ARROWLAYER* layer, const MAPOBJ& view);
}
