// A 3D view around the centre of the layer tests' mesh (mesh_slots.h): eye level 0, one world unit
// per pixel, a 480 x 800 portrait screen, with the view-angle and sky tables the set-up reads.
#pragma once

#include <cstring>

#include "clip_window.h"
#include "mesh_slots.h"
#include "scale_tables.h"

namespace drawtest {

// Sets the initial view-angle table and sky heights for its life.
class ViewAngles3D {
 public:
  ViewAngles3D() {
    std::memcpy(savedAngles_, g_lViewAngle, sizeof savedAngles_);
    std::memcpy(savedSky_, g_dskyht, sizeof savedSky_);
    const int32_t start[kViewAngleLevels] = {42, 37, 30, 26, 22, 18, 14, 10, 8, 6};
    std::memcpy(g_lViewAngle, start, sizeof g_lViewAngle);
    for (double& h : g_dskyht) h = 1.0;
  }
  ~ViewAngles3D() {
    std::memcpy(g_lViewAngle, savedAngles_, sizeof savedAngles_);
    std::memcpy(g_dskyht, savedSky_, sizeof savedSky_);
  }
  ViewAngles3D(const ViewAngles3D&) = delete;
  ViewAngles3D& operator=(const ViewAngles3D&) = delete;

 private:
  int32_t savedAngles_[kViewAngleLevels];
  double savedSky_[kViewAngleLevels];
};

inline MAPOBJ View3D(int16_t level, int32_t lon = kCentreLon, int32_t lat = kCentreLat) {
  MAPOBJ v{};
  v.lCenterLon = lon;
  v.lCenterLat = lat;
  v.lUnitX = v.lUnitY = 1;
  v.rcScreen = {0, 0, 480, 800};
  v.lScreenCX = 240;
  v.lScreenCY = 533;
  v.cViewMode = 2;
  v.nScaleLevel = level;
  RECT out{};
  ClipInitEx(&out, 0, 0, 0, 0, 0, 0, 480, 800, lon, lat, 1, 0, 0, &v.stClip, &v,
             kScreenBigPortrait);
  v.rcWorld = out;
  return v;
}

}  // namespace drawtest
