// Point-label placement of the view drawing, as the overview and the point passes call it.
#pragma once
#include <cstdint>

#include "display_records.h"
#include "map_object.h"

extern "C" {
// Place one label (Chinese / English placer); the callers do not use the result.
int Maptext_AllPoint(int32_t x, int32_t y, const char* text, int32_t kind, int32_t a, int32_t len, int32_t b,
                     int32_t* scratch, int32_t scaleLevel);
int MapEntext_AllPoint(int32_t x, int32_t y, const char* text, int32_t kind, int32_t a, int32_t len, int32_t b,
                       int32_t* scratch, int32_t scaleLevel);
// The label dispatchers of the 13-level and stepless scales.
int Maptext_Point(const MAPOBJ& view, MAPPOINT pt, const char* text, int32_t kind, int32_t a, int32_t len,
                  int32_t b, int32_t c, int32_t* scratch);
int Maptext_PointWJ(const MAPOBJ& view, MAPPOINT pt, const char* text, int32_t kind, int32_t a, int32_t len,
                    int32_t b, int32_t c, int32_t* scratch);
// Copies the frame's placed labels into the point layer: 1 when at least one was copied.
int Maptext_GetPoint(POINTLAYER* layer);
}
