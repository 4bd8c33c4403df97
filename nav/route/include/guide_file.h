// The saved guide route ("GuideRoad.dat") and routes planned outside the device.
#pragma once
#include <cstdint>

#include "guide_route.h"

// Fixed part of the guide-route file: check code, file head, route byte and route fields.
constexpr int kGuideFileFixedSize = 1281;
constexpr int kGuideFileRoadHead = 60;
constexpr char kGuideFileVersion[] = "V 1.04";
constexpr char kGuideFileName[] = "GuideRoad.dat";

// A route planned outside; the caller owns the record and its arrays.
struct NETGUIDEROAD {
  uint8_t cRoadLevel;
  uint8_t cSoundType;
  uint8_t cNameLen;
  int32_t lRoadLength;
  int32_t lPointNum;
  MAPPOINT* pPoint;
  uint8_t* szRoadName;
};
struct NETGUIDEDATA {
  int32_t lTotalRoad;
  int32_t lRoadInfoNum;
  ROADINFO RoadInfo[kGuideMaxSlots];
  NETGUIDEROAD* pNetGuideRoad;
};

// Writes `route` (the guided one) to `path`: 1, or 0 with the error word set.
int RoutePro_SaveGuideData(GuideRoute* route, const char* path);
// Reads a route; `empty` = 1 empties the file after reading (and on a version mismatch). The
// stored route byte goes to *routeByte when given. Returns the route or null.
GuideRoute* RoutePro_LoadLocalGuideRoad(const char* path, int empty, uint8_t* routeByte = nullptr);
// Builds a route from an outside one (guidance must be off). Sets the guiding flag.
GuideRoute* RoutePro_LoadNetGuideRoad(const NETGUIDEDATA* net);
// Replaces `path` whole with `len` bytes through an exclusive temporary beside it: 1 or 0.
int GuideFile_Replace(const char* path, const uint8_t* bytes, size_t len);
// "<user data path>GuideRoad.dat" into out (false when it does not fit).
bool GuideFile_DefaultPath(char* out, size_t size);
