// What the drawing passes use of the map-data and user-data modules, as those
// modules name it. Weak stand-ins (neighbour_standins.cpp) answer "nothing"
// until the owning module links its own definitions.
#pragma once

#include <cstdint>

#include "draw_objects.h"
#include "map_object.h"

// Avoided-road record of the user's list (140 bytes).
struct AVOIDTIME {
  uint8_t year, month, day, hour, minute, second;
};
struct AVOIDINFO {
  int32_t lMeshNo;
  int32_t lRoadID;
  int32_t lChinaRoadID;
  int32_t lRoadType;
  int32_t lLon;
  int32_t lLat;
  int32_t lAvdType;
  AVOIDTIME lStime;
  AVOIDTIME lEtime;
  char szRoadName[100];
};
static_assert(sizeof(AVOIDINFO) == 140, "avoided-road record is 140 bytes");

// Engine-owned array of the avoided roads in force (mode 0: the stored list); the count.
int MIS_GetAllAvoidInfo(AVOIDINFO** list, int mode);
// Non-zero when 3D block models replace the level-0 map of the main view.
int Map3dblock_MashJudge(const MAPOBJ& view);
// The car's current road: mesh number; road number or line-table index; table (0 roads, 1 lines).
extern int32_t g_sCurrentRoad[3];

// Country overview (map-data module).
#include "country_overview.h"
