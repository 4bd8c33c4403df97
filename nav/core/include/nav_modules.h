// Entry points that the engine's other modules provide to the start-up, the release and the
// settings code. Each module implements its own block in its folder.
#pragma once
#include <cstdint>

#include "gps_record.h"
#include "kq/export.h"

struct MAPOBJ;

// Area names of an area code (POI library).
struct ADMININFOEX {
  int32_t lAdminCode;
  char szProvName[64];
  char szCityName[64];
  char szTownName[64];
};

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
// GPS date and time handed to the track recorder.
using TIMEINFO = AVOIDTIME;

// A road of the guide route: mesh number and 16-bit road id.
struct GUIDEROADID {
  int32_t lMeshNo;
  int16_t nRoadID;
};

extern "C" {

// Map data and map objects (nav/mapdata).
KQ_EXPORT int MAP_VarInit(void);
KQ_EXPORT int MAP_FileOpen(const char* mapRoot);
KQ_EXPORT int MAP_FileClose(void);
KQ_EXPORT int MAP_MapInit(const char* mapRoot);
KQ_EXPORT int MAP_MapallFinal(void);

// Route planning, guidance and the simulated drive (nav/route).
KQ_EXPORT int DEMO_VarInit(void);
KQ_EXPORT int GUIDE_VarInit(void);
KQ_EXPORT int GUIDE_Init(const char* mapRoot);
KQ_EXPORT int GUIDE_Release(void);
KQ_EXPORT int ROUTE_VarInit(void);
KQ_EXPORT int ROUTE_Init(const char* mapRoot);
KQ_EXPORT int ROUTE_Release(void);
// Link id of a road of a level-0 mesh in the route data; 0 when not found.
KQ_EXPORT uint32_t ROUTE_GetLinkID(int32_t meshNo, int32_t roadId);
// The one-shot re-plan flag of guidance (cleared by reading it).
KQ_EXPORT int GUIDE_IsYawed(void);
// Up to `count` guide-route roads meeting the view's world rectangle, in route order; 0 when no
// guidance runs.
KQ_EXPORT int GUIDE_GetGuideRoadID(GUIDEROADID* ids, int count, const MAPOBJ* view);
// Hour and minute of a fix, and then the matched fix itself.
KQ_EXPORT void GUIDE_SetGpsTime(GPSINFO fix);
KQ_EXPORT void GUIDE_SetGpsInfo(GPSDRINFO fix);

// Vehicle positioning (nav/position): loc_api.h.
KQ_EXPORT int LOC_VarInit(void);

// POI database (nav/poi).
KQ_EXPORT int POI_Initialize(const char* poiRoot, const char* userRoot);
KQ_EXPORT int POI_Final(void);
// Decodes `count` 16-bit text indices (little-endian bytes) into text of the current language,
// at most maxBytes - 1 bytes and unterminated; the text length in bytes, 0 with no library open.
KQ_EXPORT int POI_GetTextByIndex(const unsigned char* indices, int count, char* text, int maxBytes);
// 1 frees the area buffers of both libraries (the KQPF_AreaMemFree result); else 0.
KQ_EXPORT int POI_FreeAllPOI(int what);
// Fills the names of an area code; 1 found, 0 not (the record zeroed).
KQ_EXPORT int POI_GetAdminInfo(int32_t code, ADMININFOEX* info);

// User places, tracks and avoided roads (nav/userdata).
KQ_EXPORT int MIS_Initialize(const char* userRoot);
KQ_EXPORT int MIS_Release(void);
// Engine-owned array of the avoided roads in force (mode 0: the stored list); the count.
KQ_EXPORT int MIS_GetAllAvoidInfo(AVOIDINFO** list, int mode);
// A road avoided by the re-plans of the current route only (avoid type 0); 1 when listed.
KQ_EXPORT int MIS_AddReplanAvoid(AVOIDINFO info);
// A positioned sample for the current track, with the two integers that came with it.
KQ_EXPORT int MIS_RecodeGpsData(GPSDRINFO fix, int a, int b);
// GPS date and time for the track recorder and the avoided-road windows.
KQ_EXPORT int MIS_SetGpsTime(TIMEINFO time);
}

// Called by the settings code when a parameter changes.
extern "C" {
KQ_EXPORT int GUIDE_ParamChanged(int id);
KQ_EXPORT int MIS_SetRecodeState(int on);
KQ_EXPORT int MIS_StopRecode(void);
KQ_EXPORT int MIS_SetFavoriteNum(void);
}
