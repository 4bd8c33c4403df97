// The junction zoom view's roads and their names: line records in the zoom view's screen pixels
// and the name characters placed along them, kept apart from the main frame's labels.
#pragma once

#include <cstdint>

#include "display_records.h"
#include "map_object.h"
#include "point_labels.h"

// Placed characters of the zoom view (at most kPointTextMax counted) and the names labelled.
extern POINTTEXT g_stZoomLineText[kPointTextSlots];
extern int16_t g_siZoomLineText;
extern char g_stZoomRoadText[kRoadTextSlots][kRoadTextLen];
extern int16_t g_siZoomRoadText;

extern "C" {
// Empties the zoom view's characters and names; returns `value`.
int32_t Maplay0_ZoomTextInit(int32_t value);
// Roads of the level-0 meshes in the zoom view as line records (one-way roads marked 0x01), each
// visible piece with its road's name placed along it. 1 with a new array (zeroed room for 120 more
// records beyond the listing) when at least one record was built; else 0 with count 0.
int Maplay0_ZoomLine(int32_t* count, LINEOBJECT** lines, const MAPOBJ& view);
// One name along a screen polyline of the zoom view (the points may be reversed in place).
void Maplay0_ZoomTextLine(MAPPOINT* pts, int count, const char* text, int16_t kind,
                          const MAPOBJ& view);
// The placed characters as point records (20 zeroed spare records beyond the count): 1 with a new
// array, 0 when nothing was placed (outputs untouched) or the array cannot be had.
int Maplay0_GetLineText(POINTOBJECT** points, int32_t* count);
}
