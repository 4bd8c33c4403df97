// A flat test view in which screen x = longitude - centre and screen y =
// centre - latitude (one world unit per pixel).
#pragma once

#include "clip_window.h"
#include "map_object.h"

inline MAPOBJ MakeUnitView(RECT world, int32_t lon, int32_t lat, int32_t angle, int16_t level = 0) {
  MAPOBJ v{};
  v.lCenterLon = lon;
  v.lCenterLat = lat;
  v.lUnitX = 1;
  v.lUnitY = 1;
  v.nScaleLevel = level;
  v.lMapAngle = angle;
  RECT out{};
  ClipInitEx(&out, world.left, world.top, world.right, world.bottom, 0, 0, 100, 100, lon, lat, 0,
             angle, 0, &v.stClip, &v, 0);
  v.rcWorld = out;
  return v;
}
