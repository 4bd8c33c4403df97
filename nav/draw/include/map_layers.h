// Area and line layers of a view built from the cached map meshes, the
// data-source choosers by scale level, and the label passes the line layer
// calls.
#pragma once

#include <cstdint>

#include "draw_objects.h"
#include "map_object.h"

struct MeshRef;
struct BLOCKAREALAYER;
struct MAPSEARCH;

// Level-0 areas: 1 when at least one area was built, else 0. Kind-2 areas last.
int Maplay0_Area(AREALAYER* layer, const MAPOBJ& view);
// Level-1 (scale level above g_lLay12Part) or level-2 areas, outlines without duplicate points.
int Maplay1_Area(AREALAYER* layer, const MAPOBJ& view);
// Level-0 lines with one-way, current-road and avoided-road marks and road names.
int Maplay0_Line(LINELAYER* layer, const MAPOBJ& view);
// Level-1 (scale level above `split`) or level-2 main roads.
int Maplay1_Line(LINELAYER* layer, const MAPOBJ& view, int32_t split);

extern "C" {
// Level-0 roads and lines of the view as model-space lines of the 3D camera, cut to the visible
// ground: 1 when at least one record was built, else 0 with the layer count 0. Leaves the road
// listing for the one-way arrows (g_stObjNo, g_lArrowObjCnt).
int Maplay0_WorldLine(WORLDLINELAYER* layer, const MAPOBJ& view);
// Level-0 areas of a 3D view that the 3D visibility rule shows, turned clockwise and converted to
// flat block-area records in model space (floors 0, extent from the rule). 1 when at least one
// record was built (the layer's record pointer replaced: the caller frees the previous records);
// else 0, the layer untouched when 3D blocks are in use or nothing is listed. Objects the point
// buffers cannot hold are skipped.
int Maplay0_WorldArea(BLOCKAREALAYER* layer, const MAPOBJ& view);
// Appends the user's avoided roads in view (at most 20) as kind-24 records,
// growing the layer's array by the pieces added. 1 when done (also when
// nothing was added); 0 with the memory error word when an allocation fails
// (the layer keeps its records and count).
int Maplay0_AvoidLine(LINELAYER* layer, const MAPOBJ& view);
// Area code at a point (0: none).
int32_t Maplay0_GetNearCode(int32_t lon, int32_t lat);
// The named POI nearest the point among those of the view (level-0 data, or the coarse levels);
// fills out->sNearPoint; 1 found, 0 not.
int Maplay0_GetNearPoint(MAPOBJ view, int32_t lon, int32_t lat, MAPSEARCH* out);
int Maplay1_GetNearPoint(MAPOBJ view, int32_t lon, int32_t lat, MAPSEARCH* out);
}

// Choosers of the main view: the data source follows the scale level.
int Mapall_Area(AREALAYER* layer, const MAPOBJ& view);
int Mapall_AreaWJ(AREALAYER* layer, const MAPOBJ& view);
int Mapall_Line(LINELAYER* layer, const MAPOBJ& view, int32_t split);
int Mapall_LineWJ(LINELAYER* layer, const MAPOBJ& view, int32_t split);

// Point-label passes run inside the line chooser (they fill no layer).
int Maplay0_Point(const MAPOBJ& view);
int Maplay1_Point(const MAPOBJ& view);
int Maplay1_PointWJ(const MAPOBJ& view);

namespace kqnav::draw {

// Where a chooser takes its data from, for one request at one scale level.
enum class Source { kOverview, kLevel12, kLevel0 };
struct BandChoice {
  Source area;
  Source line;
  Source point;
};
// The bands of the main-view choosers (normal or stepless numbering).
BandChoice ChooseBands(int32_t scaleLevel, bool stepless);

// Mesh loaders used by the passes; tests replace them with in-memory meshes.
using MeshParseFn = int (*)(int16_t level, int16_t flag, MeshRef* refs, int32_t west, int32_t north,
                            int32_t east, int32_t south);
struct MeshLoader {
  MeshParseFn normal;
  MeshParseFn small;
};
// nullptr restores Mapload_MapParseNormal / Mapload_MapParseSmall.
void SetMeshLoader(const MeshLoader* loader);

}  // namespace kqnav::draw
