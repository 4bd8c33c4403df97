// The layer manager's side of the map objects: start and end of the map-object modules, freeing
// the display layers, moving the main view, the POI shown-marks and the level-0 visibility rule.
#pragma once
#include <cstdint>

#include "display_records.h"
#include "kq/export.h"
#include "map_object.h"
#include "nav_types.h"

// Point around which the road lines for positioning were last loaded.
extern "C" KQ_EXPORT MAPPOINT g_stLastPt;

// Start (empty layers, last-seen settings, overview, mesh cache, label state) and end of the
// map-object modules; called by Mapall_Init / MAP_MapallFinal.
int Mapall_InitObjects(void);
int Mapall_FinalObjects(void);

void Mapall_MoveMap(int32_t mode, int32_t a, int32_t b);
void Mapall_PoiProContrl(void);
int Mapall_MapShowContrl(const int16_t box[4], int32_t west, int32_t north, const MAPOBJ* view,
                         int32_t* out);
// Frees the map part of a view picture / the lists of a junction zoom record.
void Mapall_FreeAllMapLayer(MAPVIEWOBJECT* view);
void Mapall_FreeZoomObject(ZOOMOBJECT* zoom);

extern "C" {
// Loads the level-0 meshes around the main view centre; the number of mesh references.
KQ_EXPORT int Mapload_expo(void);
// Copies a zero-terminated text, terminator included; nothing when either pointer is null.
KQ_EXPORT void KQCharToChar(const char* src, char* dst);
// Appends the text and "\r\n" to "debug4.1.dat" of the map directory (cut to 257 bytes).
KQ_EXPORT void WriteDebugInfo(const char* text);
// Appends the formatted text (cut to 259 bytes) to "/sdcard/log3d.log".
KQ_EXPORT void LogoDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

KQ_EXPORT int MAP_FreeAllMapObjects(void);
KQ_EXPORT void MAP_FreeAllMapLayer(MAPVIEWOBJECT* view);
// Fills the map part (points, lines, areas, arrows, car) of a view picture for `view`; 1.
KQ_EXPORT int MAP_GetMapViewObj(MAPVIEWOBJECT* out, MAPOBJ view);
// Lines and labels of the junction zoom view around (lon, lat) into `zoom`: the route enters the
// junction at `in` and leaves it at `out` from arrival road `roadId`, `heading` pointing up; 1
// when the view has lines.
KQ_EXPORT int MAP_GetZoomObject(int32_t lon, int32_t lat, MAPPOINT in, MAPPOINT out, int32_t roadId,
                                int32_t unitX, int32_t unitY, double heading, ZOOMOBJECT* zoom);
KQ_EXPORT void MAP_FreeZoomObject(ZOOMOBJECT* zoom);
KQ_EXPORT void MAP_SetMainMapObj(void);
// Mode 0: to screen point (a, b); 1: to longitude a, latitude b; 2: to the car; 3: the car to the
// view.
KQ_EXPORT void MAP_MoveMap(int32_t mode, int32_t a, int32_t b);
}

// Resets the label state of the frame (defined with the drawing passes).
void Maptext_Init(void);
