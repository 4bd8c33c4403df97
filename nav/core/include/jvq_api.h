// Function API facade: one exported function per engine operation, forwarding unchanged.
#pragma once
#include <cstdint>

#include "kq/export.h"
#include "nav_types.h"
#include "version_check.h"

extern "C" {
KQ_EXPORT int JVQ_Initialize(const char* mapRoot, const char* poiRoot, const char* userRoot);
KQ_EXPORT void JVQ_Release(void);
KQ_EXPORT uint32_t JVQ_GetLastError(void);
KQ_EXPORT int JVQ_GetParam(int id);
KQ_EXPORT int JVQ_SetParam(int id, int value);
KQ_EXPORT int JVQ_ResetParam(void);
KQ_EXPORT int JVQ_SaveParam(void);
KQ_EXPORT int JVQ_GetVersion(const char* mapRoot, NAVIVERSION* out);

// Coordinates against the main view and between units (the pointers are in/out).
// mode non-zero: lon, lat to a screen point ((-20, -20) when not visible); 0: screen to world
// ((-1, -1) outside the screen).
KQ_EXPORT void JVQ_ConvertCoord(int mode, int32_t* scrX, int32_t* scrY, int32_t* lon, int32_t* lat);
// mode 0: a, b in 1/1024 arc-second to lon, lat in 1e-6 degree; mode 1 the reverse.
KQ_EXPORT void JVQ_WGSToGD(int mode, int32_t* a, int32_t* b, int32_t* lon, int32_t* lat);
// Clips a world polyline to the main view's screen. `out` holds count + kMaxClipParts points and
// `parts` kMaxClipParts counts (line_clip.h); the result is the number of parts, 0 when the
// points' rectangle (west x1, north y1, east x2, south y2) misses the view.
KQ_EXPORT int JVQ_LineToLine(const MAPPOINT* points, int32_t count, MAPPOINT* out, int32_t* parts, int32_t x1,
                             int32_t y1, int32_t x2, int32_t y2);
// Rhumb-line distance in whole metres.
KQ_EXPORT int JVQ_CalcDistance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);
// Area of a world polygon in square metres (0 for the other orientation or fewer than 3 points).
KQ_EXPORT int JVQ_GetMultiPtSQ(const MAPPOINT* points, int32_t count);
KQ_EXPORT int JVQ_UnCompress(unsigned char* dest, unsigned long* destLen, const unsigned char* src,
                             unsigned long srcLen);
}
