// Map object queries of the main view: which data serves a request at the view's scale level.
#pragma once
#include <cstdint>

#include "display_records.h"
#include "kq/export.h"
#include "map_object.h"

// Data-source choosers by scale level (defined with the drawing passes).
int Mapall_Area(AREALAYER* layer, const MAPOBJ& view);
int Mapall_AreaWJ(AREALAYER* layer, const MAPOBJ& view);
int Mapall_Line(LINELAYER* layer, const MAPOBJ& view, int32_t split);
int Mapall_LineWJ(LINELAYER* layer, const MAPOBJ& view, int32_t split);
int Mapall_Point(POINTLAYER* layer);

extern "C" {
KQ_EXPORT int MAP_GetAreaObject(AREAOBJECT** out);
KQ_EXPORT int MAP_GetLineObject(LINEOBJECT** out);
KQ_EXPORT int MAP_GetPointObject(POINTOBJECT** out);
KQ_EXPORT int MAP_GetWorldLineObject(WorldLineObj** out);
}
