#include "jvq_api.h"

#include "geometry.h"
#include "pub_error.h"
#include "pub_path.h"
#include "pub_startup.h"
#include "sys_param.h"

int JVQ_Initialize(const char* mapRoot, const char* poiRoot, const char* userRoot) {
  return PUB_Initialize(mapRoot, poiRoot, userRoot);
}

void JVQ_Release(void) { PUB_Release(); }

uint32_t JVQ_GetLastError(void) { return PUB_GetLastError(); }

int JVQ_GetParam(int id) { return PUB_GetParam(id); }

int JVQ_SetParam(int id, int value) { return PUB_SetParam(id, value); }

int JVQ_ResetParam(void) { return PUB_ResetParam(); }

int JVQ_SaveParam(void) { return PUB_SaveParam(); }

int JVQ_GetVersion(const char* mapRoot, NAVIVERSION* out) { return PUB_GetVersion(mapRoot, out); }

void JVQ_ConvertCoord(int mode, int32_t* scrX, int32_t* scrY, int32_t* lon, int32_t* lat) {
  PUB_ConvertCoord(mode, scrX, scrY, lon, lat);
}

void JVQ_WGSToGD(int mode, int32_t* a, int32_t* b, int32_t* lon, int32_t* lat) { PUB_WGSToKQ(mode, a, b, lon, lat); }

int JVQ_LineToLine(const MAPPOINT* points, int32_t count, MAPPOINT* out, int32_t* parts, int32_t x1, int32_t y1,
                   int32_t x2, int32_t y2) {
  return PUB_LineToLine(points, count, out, parts, x1, y1, x2, y2);
}

int JVQ_CalcDistance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  return PUB_CalcDistance(lon1, lat1, lon2, lat2);
}

int JVQ_GetMultiPtSQ(const MAPPOINT* points, int32_t count) { return PUB_GetMultPtSQ(points, count); }

int JVQ_UnCompress(unsigned char* dest, unsigned long* destLen, const unsigned char* src,
                   unsigned long srcLen) {
  return PUB_uncompress(dest, destLen, src, srcLen);
}
