// Road binding: the road nearest a point and the car's current road.
#pragma once
#include <cstdint>

extern "C" {
// The road nearest a point of kind `kind`: its name (up to 80 bytes) into `out` when `nameWanted`
// is not 0; 0 when no road was found.
int Mapbind_GetNearLine(char* out, int32_t nameWanted, int32_t kind, int32_t lon, int32_t lat, int32_t linkId);
}

// The car's current road, written by the nearest-road search and cleared at start-up: mesh number;
// road number (road table) or line-table index; the table (0 roads, 1 lines).
extern int32_t g_sCurrentRoad[3];
