// Road binding: points bound to roads for route requests, the road lines handed to positioning,
// the nearest road line and area code of a point, and the avoided-road picks.
#pragma once
#include <cstdint>

#include "display_records.h"
#include "kq/export.h"
#include "nav_modules.h"
#include "nav_types.h"

// A position on a road (156 bytes, fixed layout: route planning reads it, guidance stores it).
struct ROADINFO {
  int32_t lMeshNo;    // mesh number x 2 + direction bit (1: bound against a two-way road)
  int32_t lRoadID;    // 16-bit road id of the road's head
  int32_t lChinaID;   // national road id, not written by binding
  int32_t lRoadType;  // display kind, or 11 for a connector or ramp costed as such
  int32_t lLon;       // the point that was bound
  int32_t lLat;
  int32_t bVtct;         // 1: foot on a segment, 0: a shape point
  int32_t nPtNo;         // shape point at or after which the position lies
  MAPPOINT pStart;       // shape point nPtNo
  MAPPOINT pVtct;        // the position on the road
  int32_t lDistance;     // metres with the preference costs: the sort key
  int32_t lDistFromSt;   // metres along the road from its first shape point
  char szRoadName[100];  // GBK
};
static_assert(sizeof(ROADINFO) == 156, "a bound road is 156 bytes");

// One road line for position matching.
struct MAPLINE {
  uint8_t cMatch;   // 1 road, 2 road of the guide route, 0 detail line
  uint8_t cDirect;  // 1 both ways, 2 one way along the points, 3 against them
  uint8_t cKind;    // display kind
  uint8_t cLinkType;
  uint8_t cRoadAttr;
  int32_t lID;  // road id; detail line: index in the set + the head's id field
  int32_t lPointNum;
  uint32_t ulHead;    // bytes 12-15 of the head, little-endian
  MAPPOINT* pPoints;  // world points, owned by the set
};

struct MAPLINESET {
  int32_t lCount;
  MAPLINE* pLine;
};

struct NEARPOINT {
  uint8_t cType;
  MAPPOINT ptPnt;
  char szName[100];
};
struct NEARLINE {
  uint8_t cType;
  char szName[100];
};
struct MAPSEARCH {
  NEARPOINT sNearPoint;
  NEARLINE sNearLine;
  int32_t lNearAdmCode;
};

// Screen rectangle of an avoided-road pick.
struct MAPRECT {
  int32_t x1, y1, x2, y2;
};

struct AVOIDBLOCK {
  int32_t lCount;
  AVOIDINFO* pInfo;
};

// Results of the binding searches: 4 slots (GetBindRoad, GetBindRoadEx), 32 (GetNearestRoad).
extern ROADINFO g_stRouArm[4];
extern ROADINFO g_stRouInfo[32];

extern "C" {
// Road lines around the point where they were last loaded (g_stLastPt, map_view_move.h).
KQ_EXPORT extern MAPLINESET g_stGpsLines;
// The line last found by the nearest-line search: mesh number; road id (road table) or line-table
// index; the table (0 roads, 1 lines). Zero when it found nothing.
KQ_EXPORT extern int32_t g_sCurrentRoad[3];
// Display lines and records of the last avoided-road pick; the road of the last single pick
// (mesh number, road id, 2).
KQ_EXPORT extern LINELAYER g_stAvoidLine;
KQ_EXPORT extern AVOIDBLOCK g_stAvoidBlock;
KQ_EXPORT extern int32_t g_sAvoidRoad[3];

// Up to four roads at the point (longitude -1: the main view's centre); *out = g_stRouArm.
KQ_EXPORT int MAP_GetBindRoad(ROADINFO** out, int32_t lon, int32_t lat, int32_t flag);
// Widening rings of meshes read from the whole-country level-0 file until a road is found.
KQ_EXPORT int MAP_GetBindRoadEx(ROADINFO** out, int32_t lon, int32_t lat, int32_t flag);
// Up to `count` (below 32) roads within `radius` metres, nearest first; *out = g_stRouInfo.
KQ_EXPORT int MAP_GetNearestRoad(int32_t radius, ROADINFO** out, int32_t lon, int32_t lat,
                                 int32_t count);

// The road lines for positioning (the radius is not used: 500 m); 1 with *out set, 0 none.
KQ_EXPORT int MAP_GetMapLine(int32_t radius, int32_t lon, int32_t lat, MAPLINESET* out);
// Does nothing: the set stays cached until the car moves on.
KQ_EXPORT MAPLINESET MAP_MapLineFree(MAPLINESET set);

// Mode 0 nearest road line, 1 nearest named POI, 2 area code.
KQ_EXPORT int MAP_GetNearByInfo(int32_t lon, int32_t lat, int32_t mode, MAPSEARCH* out);
// Area code at the point (longitude -1: the main view's centre); 0 when none.
KQ_EXPORT int32_t MAP_GetAdmincode(int32_t lon, int32_t lat);

KQ_EXPORT int MAP_GetAvoidRoadInfo(AVOIDINFO* avoid, LINEOBJECT** lines, int32_t* lineCount,
                                   int32_t lon, int32_t lat);
KQ_EXPORT int MAP_GetAvoidBlockInfo(AVOIDINFO** avoids, LINEOBJECT** lines, int32_t* avoidCount,
                                    int32_t* lineCount, MAPRECT rect);
KQ_EXPORT int MAP_CheckAvoidRoad(int32_t chinaRoadId);

// The road line nearest a point: its name (the buffer holds 80 bytes) when `nameWanted` is not 0
// and it has one (result 1), else a default name (result 0); `kind` (may be null) its display kind.
// A link id other than -1 ends the search at the first road with that link id.
int Mapbind_GetNearLine(char* name, int32_t nameWanted, unsigned char* kind, int32_t lon,
                        int32_t lat, int32_t linkId);
}

int Mapbind_GetBindRoad(ROADINFO** out, int32_t lon, int32_t lat, int32_t flag);
int Mapbind_GetBindRoadEx(ROADINFO** out, int32_t lon, int32_t lat, int32_t flag);
int Mapbind_GetNearestRoad(int32_t radius, ROADINFO** out, int32_t lon, int32_t lat, int32_t count);
int Mapbind_GetMapLine(int32_t radius, int32_t lon, int32_t lat, MAPLINESET* out);
void Mapbind_MapLineFree(void);
int Mapbind_GetAvoidRoadInfo(AVOIDINFO* avoid, LINEOBJECT** lines, int32_t* lineCount, int32_t lon,
                             int32_t lat);
int Mapbind_GetAvoidBlockInfo(AVOIDINFO** avoids, LINEOBJECT** lines, int32_t* avoidCount,
                              int32_t* lineCount, MAPRECT rect);
int Mapbind_CheckAvoidRoad(int32_t chinaRoadId);
void Mapbind_AvoidLineFree(void);
void Mapbind_AvoidBlockFree(void);
int Mapall_GetNearByInfo(int32_t lon, int32_t lat, int32_t mode, MAPSEARCH* out);
int32_t Mapall_GetNearCode(int32_t lon, int32_t lat);
// Clears the binding results, the road-line set, the current road and the avoid lists (their
// memory is released by the layer manager's end).
void Mapbind_VarInit(void);
