// Entry points that the engine's other modules provide to the start-up, the release and the
// settings code. Each module implements its own block in its folder.
#pragma once
#include "kq/export.h"

extern "C" {

// Map data and map objects (nav/mapdata).
KQ_EXPORT int MAP_VarInit(void);
KQ_EXPORT int MAP_FileOpen(const char* mapRoot);
KQ_EXPORT int MAP_FileClose(void);
KQ_EXPORT int MAP_MapInit(const char* mapRoot);
KQ_EXPORT int MAP_MapallFinal(void);

// Route planning, guidance and the simulated drive (nav/route).
int DEMO_VarInit(void);
KQ_EXPORT int GUIDE_VarInit(void);
KQ_EXPORT int GUIDE_Init(const char* mapRoot);
KQ_EXPORT int GUIDE_Release(void);
KQ_EXPORT int ROUTE_VarInit(void);
KQ_EXPORT int ROUTE_Init(const char* mapRoot);
KQ_EXPORT int ROUTE_Release(void);

// Vehicle positioning (nav/position).
KQ_EXPORT int LOC_VarInit(void);

// POI database (nav/poi).
KQ_EXPORT int POI_Initialize(const char* poiRoot, const char* userRoot);
KQ_EXPORT int POI_Final(void);

// User places, tracks and avoided roads (nav/userdata).
KQ_EXPORT int MIS_Initialize(const char* userRoot);
KQ_EXPORT int MIS_Release(void);
}

// Called by the settings code when a parameter changes.
extern "C" {
KQ_EXPORT int GUIDE_ParamChanged(int id);
KQ_EXPORT int MIS_SetRecodeState(int on);
KQ_EXPORT int MIS_StopRecode(void);
KQ_EXPORT int MIS_SetFavoriteNum(void);
}
