// The layer manager's side of the map objects: start and end of the map-object modules, freeing
// the display layers, moving the main view, the POI shown-marks and the level-0 visibility rule.
#pragma once
#include <cstdint>

#include "display_records.h"
#include "kq/export.h"
#include "map_object.h"
#include "nav_types.h"

// Point around which the road lines for positioning were last loaded.
extern MAPPOINT g_stLastPt;

// Start (empty layers, last-seen settings, overview, mesh cache, label state) and end of the
// map-object modules; called by Mapall_Init / MAP_MapallFinal.
int Mapall_InitObjects(void);
int Mapall_FinalObjects(void);

void Mapall_MoveMap(int32_t mode, int32_t a, int32_t b);
void Mapall_PoiProContrl(void);
int Mapall_MapShowContrl(const int16_t box[4], int32_t west, int32_t north, const MAPOBJ* view, int32_t* out);
int Mapload_expo(void);
void KQCharToChar(const char* src, char* dst);
void WriteDebugInfo(const char* text);
void LogoDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

extern "C" {
KQ_EXPORT int MAP_FreeAllMapObjects(void);
KQ_EXPORT void MAP_SetMainMapObj(void);
// Mode 0: to screen point (a, b); 1: to longitude a, latitude b; 2: to the car; 3: the car to the view.
KQ_EXPORT void MAP_MoveMap(int32_t mode, int32_t a, int32_t b);
}

// Resets the label state of the frame (defined with the drawing passes).
void Maptext_Init(void);
