// Shared part of the navigation engine's fuzz targets: the sample map, POI and user roots written
// once into a private folder (removed at exit); for each input the engine starts on them, draws one
// frame of the main view and is released, as the application does.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kq/fuzz_dir.h"
#include "map_fixture.h"
#include "map_frame.h"
#include "map_object.h"
#include "map_objects.h"
#include "map_view_move.h"
#include "nav_fixture.h"
#include "pub_startup.h"
#include "sys_param.h"

namespace navfuzz {

namespace fx = kqnav::fixture;

inline constexpr int32_t kBias = 12;  // data-offset bias of the sample roots' version text
inline constexpr int kWidth = 480, kHeight = 320;

inline const fx::Roots& Roots() {
  static const fx::Roots roots = [] {
    const std::string& base = kq::fuzz::WorkDir("kartova_fuzz");
    fx::Roots r;
    if (!fx::WriteSampleRoots(base, &r) || !fx::WriteSampleMap(r.map, kBias)) abort();
    return r;
  }();
  return roots;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, f) != size) abort();
  if (fclose(f) != 0) abort();
}

// Every object of the frame has its points.
inline void CheckFrame() {
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  const int nAreas = MAP_GetAreaObject(&areas);
  const int nLines = MAP_GetLineObject(&lines);
  for (int i = 0; i < nAreas; ++i)
    if (areas[i].nCount < 0 || (areas[i].nCount > 0 && areas[i].pPntArray == nullptr)) abort();
  for (int i = 0; i < nLines; ++i)
    if (lines[i].nCount < 0 || (lines[i].nCount > 0 && lines[i].pPntArray == nullptr)) abort();
}

// Starts the engine on the roots; false when it refuses them.
inline bool Start() {
  const fx::Roots& r = Roots();
  if (PUB_Initialize(r.map.c_str(), r.poi.c_str(), r.user.c_str()) != 1) {
    PUB_Release();
    return false;
  }
  g_kqNEGlobal.rcScreen = g_MainMap.rcScreen = RECT{0, 0, kWidth, kHeight};
  g_kqNEGlobal.lScrCenterX = g_MainMap.lScreenCX = kWidth / 2;
  g_kqNEGlobal.lScrCenterY = g_MainMap.lScreenCY = kHeight / 2;
  return true;
}

// One frame at the scale level, centred on the sample map's view spot.
inline void DrawAt(int16_t scaleLevel) {
  g_kqNEGlobal.lSteplessZoom = 0;
  g_MainMap.cViewMode = 0;
  g_MainMap.nScaleLevel = scaleLevel;
  const kqnav::demo::SampleSpots s = kqnav::demo::Spots();
  MAP_MoveMap(1, s.viewLon, s.viewLat);
  CheckFrame();
}

}  // namespace navfuzz
