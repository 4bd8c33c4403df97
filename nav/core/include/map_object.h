// Map view object (MAPOBJ): which world point lies at the centre of which
// screen rectangle, at what scale and rotation, and (through stClip) how world
// points become screen points.
#pragma once

#include <cstdint>

#include "clip_info.h"
#include "kq/export.h"
#include "nav_types.h"

struct MAPOBJ {
  RECT rcWorld;        // world rectangle the view can show (from ClipInit)
  int32_t lCenterLon;  // world point at the screen centre, 1e-6 degree
  int32_t lCenterLat;
  int32_t lMapAngle;  // degrees 0..359, 0 = north up
  RECT rcScreen;      // screen rectangle, pixels
  int32_t lScreenCX;  // screen point of the centre
  int32_t lScreenCY;
  int32_t lUnitX;  // world units per pixel
  int32_t lUnitY;
  double dScaleLevel;       // 3D: matching level of the 13-level scale
  double dScaleLevelWJ;     // 3D: matching level of the 58-level scale
  int16_t nScaleLevel;      // 0..12, or 0..57 in stepless zoom
  uint8_t cViewMode;        // 0 flat north up, 1 flat heading up, 2 perspective
  uint8_t cViewAngleLevel;  // 0..9
  uint8_t c3DCarDir;        // 0..3: car icon shown in the 3D view
  CLIPINFO stClip;          // filled by ClipInit / ClipInitEx only
};

extern MAPOBJ g_MainMap;        // main map view
extern MAPOBJ g_ZoomMapObject;  // junction zoom view of the guidance
extern MAPOBJ g_GpsMap;         // cleared at start-up, otherwise unused

// Inputs of the main / block view set-up that come from the settings record
// and the active car record.
struct MAINVIEWSETTINGS {
  RECT rcScreen;        // settings screen rectangle
  int32_t lWJMode;      // 1: 58-level stepless tables
  int32_t l3DStyle;     // 3D variant (0 or 1)
  uint32_t ulFlags;     // settings flag word (0x400 keeps the map angle)
  int32_t lCarHeading;  // heading of the active car, degrees
};

// Recompute `view` (normally g_MainMap) from its current centre, level, modes
// and the given settings. The pure core of Public_SetMainMapOBJ.
void Map_SetMainView(MAPOBJ* view, const MAINVIEWSETTINGS& settings);
// The same for the 3D block view.
void Map_SetBlockView(MAPOBJ* view, const MAINVIEWSETTINGS& settings);

// Recompute g_MainMap from the settings record and the active car.
void Public_SetMainMapOBJ();
extern "C" KQ_EXPORT void PUB_SetMainMapOBJ(void);
// The same for the 3D block view (no engine code calls it).
void Public_SetBlockMapOBJ();
extern "C" KQ_EXPORT void PUB_SetBlockMapOBJ(void);

// Set up any view object from explicit values.
void Public_SetMapOBJ(int32_t lon, int32_t lat, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t unitX, int32_t unitY, uint8_t viewMode,
                      uint8_t viewAngleLevel, double heading, MAPOBJ* view);
extern "C" KQ_EXPORT void PUB_GetMapObj(int32_t lon, int32_t lat, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom, int32_t unitX, int32_t unitY,
                                        uint8_t viewMode, uint8_t viewAngleLevel, double heading,
                                        MAPOBJ* view);

// Level search in the 13-level y table with the step-back rule; `wideScreen`
// turns on the 900-unit rule at level 2.
int16_t Map_ScaleLevelOfUnits(int32_t unitY, bool wideScreen);

namespace kqnav {
// a / b truncated toward zero, for |a| < 2^33 and b != 0, through one double division: the
// quotient's rounding error (below |a| / |b| * 2^-53) is smaller than its distance 1 / |b| to the
// next integer, so truncating the double gives the integer quotient exactly (and faster).
inline int64_t ScreenQuotient(int64_t a, int32_t b) {
  return static_cast<int64_t>(static_cast<double>(a) / b);
}
}  // namespace kqnav

// Linear screen/world conversions: no rotation, no perspective.
void Global_SenToWor(int32_t x, int32_t y, int32_t* lon, int32_t* lat, const MAPOBJ* view);
void Global_WorToSen(int32_t lon, int32_t lat, int32_t* x, int32_t* y, const MAPOBJ* view);
extern "C" {
KQ_EXPORT void PUB_SenToWor(int32_t x, int32_t y, int32_t* lon, int32_t* lat, const MAPOBJ* view);
KQ_EXPORT void PUB_WorToSen(int32_t lon, int32_t lat, int32_t* x, int32_t* y, const MAPOBJ* view);
}
