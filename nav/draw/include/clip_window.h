// View clip window and transform state: ClipInit / ClipInitEx fill a view's
// CLIPINFO; the point operations below read it.
#pragma once

#include <cstdint>

#include "map_object.h"
#include "nav_types.h"

// Screen classes handed to the 3D set-up.
enum : int32_t { kScreenSmall = 0, kScreenBigLandscape = 1, kScreenBigPortrait = 2 };

// Fill `clip` for `view` and return the world rectangle the view can show
// (also written to *out). wLeft..wBottom: world rectangle of the screen
// corners; sLeft..sBottom: screen rectangle; lon, lat: centre; mode 0 flat,
// 1 perspective; angle: rotation in degrees; level: view-angle level.
RECT* ClipInit(RECT* out, int32_t wLeft, int32_t wTop, int32_t wRight, int32_t wBottom,
               int32_t sLeft, int32_t sTop, int32_t sRight, int32_t sBottom, int32_t lon,
               int32_t lat, int32_t mode, int32_t angle, int32_t level, CLIPINFO* clip,
               const MAPOBJ* view, int32_t screenClass);
// The same with latitude-correction level 2 (views other than the main one).
RECT* ClipInitEx(RECT* out, int32_t wLeft, int32_t wTop, int32_t wRight, int32_t wBottom,
                 int32_t sLeft, int32_t sTop, int32_t sRight, int32_t sBottom, int32_t lon,
                 int32_t lat, int32_t mode, int32_t angle, int32_t level, CLIPINFO* clip,
                 const MAPOBJ* view, int32_t screenClass);

// Whether world point (x, y), rotated as the view rotates, lies in the view's world window
// `rcView` (edges included; its top is the larger latitude).
inline bool InViewWindow(const RECT& r, int32_t x, int32_t y) {
  return x >= r.left && x <= r.right && y <= r.top && y >= r.bottom;
}
// One world point to the view's screen (or, with toWorld, the rotated world
// point). `out` is always written; 1 when the point lies in the window.
int32_t PointClip(int32_t lon, int32_t lat, MAPPOINT* out, const MAPOBJ* view, int32_t toWorld);
// `count` world points to screen points without clipping; *outCount = count; 1.
// Returns 0 and converts nothing when count is outside 0..KQ_PT_BUF_SIZE.
int32_t TransfDirectly(const MAPPOINT* in, int32_t count, MAPPOINT* out, int32_t* outCount,
                       const MAPOBJ* view);
// Turn a point of the rotated frame back towards world coordinates.
void WorToWor(int32_t lon, int32_t lat, MAPPOINT* out, const MAPOBJ* view);
// Rotate `count` points about the clip centre into `out`.
void Graph_Revolve(const MAPPOINT* in, int32_t count, MAPPOINT* out, const CLIPINFO* clip);
double Graph_Get2PLength(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// True when the view's rotation is not negligible.
bool Graph_IsRotated(const CLIPINFO* clip);
