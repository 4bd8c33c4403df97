// Function API facade: one exported function per engine operation, forwarding unchanged.
#pragma once
#include <cstdint>

#include "gps_record.h"
#include "kq/export.h"
#include "nav_modules.h"
#include "nav_types.h"
#include "version_check.h"

// Records of the map module (mapdata) that the facade hands through by pointer.
struct POINTOBJECT;
struct LINEOBJECT;
struct WorldLineObj;
struct AREAOBJECT;
struct ROADINFO;
struct MAPINFO;
struct CARINFO;
struct MAPSEARCH;
struct MAPLINESET;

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
KQ_EXPORT int JVQ_LineToLine(const MAPPOINT* points, int32_t count, MAPPOINT* out, int32_t* parts,
                             int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Rhumb-line distance in whole metres.
KQ_EXPORT int JVQ_CalcDistance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);
// Area of a world polygon in square metres (0 for the other orientation or fewer than 3 points).
KQ_EXPORT int JVQ_GetMultiPtSQ(const MAPPOINT* points, int32_t count);
KQ_EXPORT int JVQ_UnCompress(unsigned char* dest, unsigned long* destLen, const unsigned char* src,
                             unsigned long srcLen);

// Map objects of the main view. An out list pointer receives an engine-owned list, valid until
// the next call of the same query or JVQ_FreeAllMapObjects; the result is its count.
KQ_EXPORT int32_t JVQ_GetAdmincode(int32_t lon, int32_t lat);
KQ_EXPORT int JVQ_GetPointObject(POINTOBJECT** out);
KQ_EXPORT int JVQ_GetLineObject(LINEOBJECT** out);
KQ_EXPORT int JVQ_GetWorldLineObject(WorldLineObj** out);
KQ_EXPORT int JVQ_GetAreaObject(AREAOBJECT** out);
KQ_EXPORT int JVQ_FreeAllMapObjects(void);
// Name of the road nearest the car into `name` (80 bytes); 1 when a name was written.
KQ_EXPORT int JVQ_GetCurRoadName(char* name, int32_t nameWanted);
KQ_EXPORT int JVQ_GetCurRoadNameEx(char* name, int32_t nameWanted, int32_t linkId);
KQ_EXPORT void JVQ_GetMapInfo(MAPINFO* out);
// The active car against the main view as it is now.
KQ_EXPORT void JVQ_GetCarInfo(CARINFO* out);
// Up to four roads at a point; flag 1 searches a short radius.
KQ_EXPORT int JVQ_GetBindRoad(ROADINFO** out, int32_t lon, int32_t lat, int32_t shortRadius);
KQ_EXPORT int JVQ_GetBindRoadEx(ROADINFO** out, int32_t lon, int32_t lat, int32_t flag);
KQ_EXPORT void JVQ_MoveMap(int32_t mode, int32_t a, int32_t b);
KQ_EXPORT int JVQ_GetAvoidRoadInfo(AVOIDINFO* avoid, LINEOBJECT** lines, int32_t* lineCount,
                                   int32_t lon, int32_t lat);
KQ_EXPORT int JVQ_GetAvoidBlockInfo(AVOIDINFO** avoids, LINEOBJECT** lines, int32_t* avoidCount,
                                    int32_t* lineCount, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2);
KQ_EXPORT int JVQ_CheckAvoidRoad(int32_t chinaRoadId);
// Mode 0 nearest road line, 1 nearest named POI, 2 area code.
KQ_EXPORT int JVQ_GetNearByInfo(int32_t lon, int32_t lat, int32_t mode, MAPSEARCH* out);

// Vehicle positioning.
KQ_EXPORT int JVQ_DispatchGpsDR(GPSDRINFO info, int a, int b);
KQ_EXPORT int JVQ_GetMapMatchState(int32_t* state);
KQ_EXPORT void JVQ_SetMapMatchState(int32_t state);
KQ_EXPORT int JVQ_SetPluseType(int32_t type);
KQ_EXPORT int JVQ_WriteCurrPos(int32_t lon, int32_t lat, int32_t heading);
KQ_EXPORT int JVQ_ReadCurrPos(int32_t* lon, int32_t* lat, int32_t* heading);
KQ_EXPORT int JVQ_GetCurDFPos(int32_t* lon, int32_t* lat, int32_t* heading);
KQ_EXPORT int JVQ_GetEnvVar(LocEnvVar* out);
KQ_EXPORT int JVQ_SetEnvVar(LocEnvVar vars);
KQ_EXPORT int JVQ_IF_GetMapData(int32_t lon, int32_t lat, MAPLINESET* out);
KQ_EXPORT void JVQ_IF_MapFree(void);
KQ_EXPORT void JVQ_IF_GetGPSDirReliFlag(uint8_t* flag);
KQ_EXPORT void JVQ_IF_SetGPSSampCnt(int32_t count);
KQ_EXPORT int32_t JVQ_IF_GetCurrMMLnkID(void);
KQ_EXPORT void JVQ_IF_GetGPSReliFlag(uint8_t* posReliable, uint8_t* dirReliable, int32_t* window,
                                     int32_t* validInWindow, int32_t* invalidRun,
                                     int32_t* satellites, int32_t* samples);
KQ_EXPORT void JVQ_IF_GetGyroBase(double* omega, double* omegaBase, double* omegaBaseMscl,
                                  int32_t* useable, int32_t* angle, int32_t* pulses, int32_t* time);
KQ_EXPORT int QV_JVQ_GetMatchRoad(const int32_t* record, int32_t a, int32_t b, int32_t c);
}
