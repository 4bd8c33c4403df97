// Tables and open files of the selected traffic city, shared by the traffic module's files.
#pragma once
#include <cstdint>
#include <cstdio>

#include "map_traffic.h"
#include "nav_types.h"
#include "pub_path.h"

struct TmcLocIdxRecord {
  int32_t lCode;
  int16_t nDirection;
  int32_t lNext0;  // next location code walking with direction 0
  int32_t lNext1;  // ... with direction 1
  int16_t nCount;
  int32_t* pList;  // indexes into g_stEventSDT (owned)
};

struct TmcCityList {
  int32_t lCount;
  TMCCITYINFO* pCity;
};

struct TmcTrafficLayer {
  int32_t lCount;
  TRAFFICINFO* pObj;
};

extern char g_pTrafficDir[KQ_MAX_PATH];
extern TmcCityList g_stCityInfo;
extern RECT g_stCityRect;
extern TmcLocIdxRecord* g_pstTmcLocIdx;
extern int32_t g_lTmcLocIdxNum;
extern EventSDT* g_stEventSDT;
extern int32_t g_lEventSDTCnt;
extern uint8_t* g_stWTmcEvent;
extern int32_t g_lWTmcEventCnt;
extern FILE* g_ptmcIdx0;
extern FILE* g_ptmcmap0;
extern FILE* g_ptmcmap1;
extern FILE* g_ptmcmap2;
extern FILE* g_ptmcmap;
extern TmcTrafficLayer g_stTraficLayer;

// Traffic root from the map root and the traffic-source setting.
void Maptraffic_BuildRoot(void);
// The location index search: the found record (code 0 when none) and, when found, the next code.
void Maptraffic_QuickSearch(TmcLocIdxRecord* out, const TmcLocIdxRecord* idx, int32_t count,
                            int32_t code, int32_t flag, int32_t* next);
