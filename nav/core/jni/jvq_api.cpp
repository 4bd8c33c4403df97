/*
 * Gives the engine a flat set of JVQ_ entry points, passing start-up, parameters, coordinates, map
 * objects, positioning and avoid-road queries on to the PUB_, MAP_, LOC_ and QV_ functions. Apart
 * from a few fixed arguments and one rectangle built from its corners, the calls add nothing and
 * hand results back unchanged. No state lives here, but the calls share what lies beneath them,
 * g_MainMap among it. Start-up, release and the freeing of map objects call GRE_ForgetMapData
 * before anything else, and that order must be kept.
 */
#include "jvq_api.h"

#include "car_follow.h"
#include "geometry.h"
#include "gre_frame.h"
#include "loc_api.h"
#include "map_bind.h"
#include "map_object.h"
#include "map_objects.h"
#include "map_view_move.h"
#include "pub_error.h"
#include "pub_path.h"
#include "pub_startup.h"
#include "sys_param.h"

int JVQ_Initialize(const char* mapRoot, const char* poiRoot, const char* userRoot) {
  // Comes before PUB_Initialize so that a second start does not leave the drawing side with lists
  // fetched during the earlier one.
  GRE_ForgetMapData();
  return PUB_Initialize(mapRoot, poiRoot, userRoot);
}

void JVQ_Release(void) {
  // Runs while the engine's data still exists; after PUB_Release a list fetched for drawing could
  // point at memory that is gone.
  GRE_ForgetMapData();
  PUB_Release();
}

uint32_t JVQ_GetLastError(void) { return PUB_GetLastError(); }

int JVQ_GetParam(int id) { return PUB_GetParam(id); }

int JVQ_SetParam(int id, int value) { return PUB_SetParam(id, value); }

int JVQ_ResetParam(void) { return PUB_ResetParam(); }

int JVQ_SaveParam(void) { return PUB_SaveParam(); }

int JVQ_GetVersion(const char* mapRoot, NAVIVERSION* out) { return PUB_GetVersion(mapRoot, out); }

void JVQ_ConvertCoord(int mode, int32_t* scrX, int32_t* scrY, int32_t* lon, int32_t* lat) {
  PUB_ConvertCoord(mode, scrX, scrY, lon, lat);
}

void JVQ_WGSToGD(int mode, int32_t* a, int32_t* b, int32_t* lon, int32_t* lat) {
  PUB_WGSToGD(mode, a, b, lon, lat);
}

int JVQ_LineToLine(const MAPPOINT* points, int32_t count, MAPPOINT* out, int32_t* parts, int32_t x1,
                   int32_t y1, int32_t x2, int32_t y2) {
  return PUB_LineToLine(points, count, out, parts, x1, y1, x2, y2);
}

int JVQ_CalcDistance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  return PUB_CalcDistance(lon1, lat1, lon2, lat2);
}

int JVQ_GetMultiPtSQ(const MAPPOINT* points, int32_t count) {
  return PUB_GetMultPtSQ(points, count);
}

int JVQ_UnCompress(unsigned char* dest, unsigned long* destLen, const unsigned char* src,
                   unsigned long srcLen) {
  return PUB_uncompress(dest, destLen, src, srcLen);
}

int32_t JVQ_GetAdmincode(int32_t lon, int32_t lat) { return MAP_GetAdmincode(lon, lat); }

int JVQ_GetPointObject(POINTOBJECT** out) { return MAP_GetPointObject(out); }

int JVQ_GetLineObject(LINEOBJECT** out) { return MAP_GetLineObject(out); }

int JVQ_GetWorldLineObject(WorldLineObj** out) { return MAP_GetWorldLineObject(out); }

int JVQ_GetAreaObject(AREAOBJECT** out) { return MAP_GetAreaObject(out); }

int JVQ_FreeAllMapObjects(void) {
  // Drawing works from lists fetched earlier, so they are dropped before their objects go. In the
  // reverse order a frame drawn in between could read freed objects. The caller gets the result of
  // MAP_FreeAllMapObjects alone.
  GRE_ForgetMapData();
  return MAP_FreeAllMapObjects();
}

int JVQ_GetCurRoadName(char* name, int32_t nameWanted) {
  // -1 fills the place of the link id that JVQ_GetCurRoadNameEx takes from its caller, so passing
  // -1 there makes the same call.
  return MAP_GetCurRoadName(name, nameWanted, -1);
}

int JVQ_GetCurRoadNameEx(char* name, int32_t nameWanted, int32_t linkId) {
  return MAP_GetCurRoadName(name, nameWanted, linkId);
}

void JVQ_GetMapInfo(MAPINFO* out) { MAP_GetMapInfo(out); }

// The car is read against g_MainMap; a caller has no way to name another map.
void JVQ_GetCarInfo(CARINFO* out) { MAP_GetCarInfo(out, g_MainMap); }

int JVQ_GetBindRoad(ROADINFO** out, int32_t lon, int32_t lat, int32_t shortRadius) {
  return MAP_GetBindRoad(out, lon, lat, shortRadius);
}

int JVQ_GetBindRoadEx(ROADINFO** out, int32_t lon, int32_t lat, int32_t flag) {
  return MAP_GetBindRoadEx(out, lon, lat, flag);
}

void JVQ_MoveMap(int32_t mode, int32_t a, int32_t b) { MAP_MoveMap(mode, a, b); }

int JVQ_GetAvoidRoadInfo(AVOIDINFO* avoid, LINEOBJECT** lines, int32_t* lineCount, int32_t lon,
                         int32_t lat) {
  return MAP_GetAvoidRoadInfo(avoid, lines, lineCount, lon, lat);
}

int JVQ_GetAvoidBlockInfo(AVOIDINFO** avoids, LINEOBJECT** lines, int32_t* avoidCount,
                          int32_t* lineCount, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The corners fill MAPRECT by position and are not sorted here: the call with 30, 40, 10, 20
  // passes on a rectangle whose first corner is 30, 40, although it is the larger one.
  return MAP_GetAvoidBlockInfo(avoids, lines, avoidCount, lineCount, MAPRECT{x1, y1, x2, y2});
}

int JVQ_CheckAvoidRoad(int32_t chinaRoadId) { return MAP_CheckAvoidRoad(chinaRoadId); }

int JVQ_GetNearByInfo(int32_t lon, int32_t lat, int32_t mode, MAPSEARCH* out) {
  return MAP_GetNearByInfo(lon, lat, mode, out);
}

// The fix goes in by value, so the caller may reuse its own record as soon as the call returns.
int JVQ_DispatchGpsDR(GPSDRINFO info, int a, int b) { return LOC_DispatchGpsDR(info, a, b); }

int JVQ_GetMapMatchState(int32_t* state) { return LOC_GetMapMatchState(state); }

void JVQ_SetMapMatchState(int32_t state) { LOC_SetMapMatchState(state); }

int JVQ_SetPluseType(int32_t type) { return LOC_SetPluseType(type); }

int JVQ_WriteCurrPos(int32_t lon, int32_t lat, int32_t heading) {
  return LOC_IF_WriteCurrPos(lon, lat, heading);
}

int JVQ_ReadCurrPos(int32_t* lon, int32_t* lat, int32_t* heading) {
  return LOC_IF_ReadCurrPos(lon, lat, heading);
}

int JVQ_GetCurDFPos(int32_t* lon, int32_t* lat, int32_t* heading) {
  return LOC_IF_GetDFPos(lon, lat, heading);
}

int JVQ_GetEnvVar(LocEnvVar* out) { return LOC_IF_GetEnvVar(out); }

// The whole set is handed over at once. To change one variable, read the set with JVQ_GetEnvVar,
// edit that copy and pass it back, or the other fields go in with whatever the copy holds.
int JVQ_SetEnvVar(LocEnvVar vars) { return LOC_IF_SetEnvVar(vars); }

int JVQ_IF_GetMapData(int32_t lon, int32_t lat, MAPLINESET* out) {
  return LOC_IF_GetMapData(lon, lat, out);
}

void JVQ_IF_MapFree(void) { LOC_IF_MapFree(); }

void JVQ_IF_GetGPSDirReliFlag(uint8_t* flag) { LOC_IF_GetGPSDirReliFlag(flag); }

void JVQ_IF_SetGPSSampCnt(int32_t count) { LOC_IF_SetGPSSampCnt(count); }

int32_t JVQ_IF_GetCurrMMLnkID(void) { return LOC_IF_GetCurrMMLnkID(); }

void JVQ_IF_GetGPSReliFlag(uint8_t* posReliable, uint8_t* dirReliable, int32_t* window,
                           int32_t* validInWindow, int32_t* invalidRun, int32_t* satellites,
                           int32_t* samples) {
  LOC_IF_GetGPSReliFlag(posReliable, dirReliable, window, validInWindow, invalidRun, satellites,
                        samples);
}

void JVQ_IF_GetGyroBase(double* omega, double* omegaBase, double* omegaBaseMscl, int32_t* useable,
                        int32_t* angle, int32_t* pulses, int32_t* time) {
  LOC_IF_GetGyroBase(omega, omegaBase, omegaBaseMscl, useable, angle, pulses, time);
}

int QV_JVQ_GetMatchRoad(const int32_t* record, int32_t a, int32_t b, int32_t c) {
  return QV_GetMatchRoad(record, a, b, c);
}
