// Traffic module: traffic cities and their tables, traffic events, the traffic road layer of the
// main view and the traffic road meshes. Route search and guidance read the road states.
#pragma once
#include <cstdint>
#include <cstdio>

#include "kq/export.h"
#include "nav_types.h"

// Traffic state of one road (16 bytes).
struct EventSDT {
  uint32_t ulRoadId;  // traffic road id
  int32_t lState;     // traffic state: 1 after loading, set by events
  int32_t lX, lY;     // reference point
};

// One traffic city of CityIdx.dat (80 bytes, the same in the file and for the Java side).
struct TMCCITYINFO {
  char CityCName[24];
  char CityEName[24];
  int32_t RCityRect[4];  // x1, y1, x2, y2
  char CityPath[16];     // folder under the traffic root
};
static_assert(sizeof(TMCCITYINFO) == 80, "city record is a stored format");

// A traffic event from the application.
struct EventContentEx {
  int32_t iEventBitLength;
  int32_t iEventID;     // event code
  int32_t iLocationID;  // first TMC location
  int32_t iDirection;   // 0 or 1
  int32_t iDistance;    // number of locations covered
  int32_t iLasttime;
  int32_t iSuggestdiv;
  int32_t iStartEIflag;
  int32_t iEndEIflag;
  char* szEnventDetail;  // detail text (owned by whoever built the record)
};

// A WTMC event: road index into the WTMC state table and its state (low 8 bits kept).
struct WTmcEventRecord {
  int32_t lRoadIndex;
  int32_t lState;
};

// Event position query: direction, location, extent in; x, y out (-1 when not found).
struct TmcEventPos {
  int32_t lDirection;
  int32_t lLocation;
  int32_t lExtent;
  int32_t lX;
  int32_t lY;
};

struct EVENTINFO {
  char szTime[6];
  char szPosition[80];
  char szEnvent[40];
  int16_t nLocID;
};

// One piece of a traffic road in screen pixels.
struct TRAFFICINFO {
  int8_t cRoadType;   // 0
  int8_t cEventCode;  // the road's state
  int16_t nPntCount;
  MAPPOINT* pPntArray;    // owned
  EVENTINFO* pEventInfo;  // always null in this engine
};

extern "C" {
// Frees the traffic layer of the main view.
KQ_EXPORT void Mapall_FreeTraficInfo(void);
// The traffic-state table and its count: 1 with a table, 0 with none (count 0). The table stays
// the traffic module's until the next city selection or MAP_TrafficFinal; readers copy what they
// keep.
KQ_EXPORT int MAP_GetEventSDT(EventSDT** table, int32_t* count);

// City selection by list index / by code (a rectangle value equal to code / 100): 1 or 0.
KQ_EXPORT int MAP_SelectCityDir(int32_t city);
KQ_EXPORT int MAP_SelectCityDirEx(int32_t code);
// The city list (owned by the module): its count, 0 on failure.
KQ_EXPORT int MAP_GetCityInfo(TMCCITYINFO** out);
// Ends the selection; 1.
KQ_EXPORT int MAP_TrafficFinal(void);
// Applies TMC events: 1, or 0 without a road-state table, array or count.
KQ_EXPORT int MAP_SetTrafficEvent(const EventContentEx* events, int32_t count);
// Applies WTMC events: 1, or 0 without a WTMC state table.
KQ_EXPORT int MAP_SetWGTrafficEvent(const WTmcEventRecord* events, int32_t count);
// Builds the traffic road layer of the main view; its count (the layer stays the module's).
KQ_EXPORT int MAP_GetTrafficInfo(TRAFFICINFO** out);
// World positions of TMC locations; 1.
KQ_EXPORT int MAP_GetEventPosition(TmcEventPos* records, int32_t count);
// Marks one event's roads with state 3 and moves the view there: 1 when a location was found.
KQ_EXPORT int MAP_LocIDTest(EventContentEx event);
}

// Module start and end (layer manager), the city list and the Event.dat reader.
int Maptraffic_Inite(void);
int Maptraffic_Final(void);
int Maptraffic_GetCityInfo(TMCCITYINFO** out);
int Maptraffic_SelectCityDir(int32_t city);
int Maptraffic_SelectCityDirEx(int32_t code);
// Event.dat of the traffic root into a new array (free with Maptraffic_FreeEventContent): the
// count.
int Maptraffic_GetEventContent(EventContentEx** out);
void Maptraffic_FreeEventContent(EventContentEx* events, int32_t count);
int Maptraffic_EventCodeQuickSearch(int32_t roadId);

// Traffic road meshes: 7 slots (0..3 level-0 cells, 4 common block, 5 tmcmap1.dat, 6 tmcmap2.dat).
struct TmcObjEntry {
  int32_t lMinX, lMaxY, lMaxX, lMinY;  // left, top, right, bottom
  uint32_t ulPos;                      // position of the road record in the slot's data
};
struct TmcLaySlot {
  uint8_t cInUse;
  int32_t lMeshNo;
  uint32_t ulOffset;
  int32_t lRoadCnt;
  unsigned char* pData;
  uint32_t ulDataLen;
  TmcObjEntry* pObj;
};
struct TmcLayRef {
  int16_t nSlot;
  int32_t lMeshNo;
};
constexpr int kTmcSlots = 7;
constexpr int kTmcMaxRefs = 5;
// The largest block the 16-bit road index of the layer build can address.
constexpr int32_t kTmcMaxRoads = 32767;
extern TmcLaySlot g_stTmcMapLay[kTmcSlots];

// Loads what level 0, 1 or 2 needs for the world rectangle; the number of references.
int Maptraffic_Mapload(int32_t level, TmcLayRef* refs, int32_t left, int32_t top, int32_t right,
                       int32_t bottom);
void Maptraffic_tmcFree(int slot);
// Number of blocks read from the traffic files since start (for tests of the cache).
extern int32_t g_lTmcBlockReads;

namespace kqnav {
// Road record of the road data: key, point count and its points, checked against the data.
struct TmcRoadView {
  int32_t key;
  uint16_t count;
  const unsigned char* points;  // count x (int32 x, int32 y)
};
bool TmcReadRoad(const TmcLaySlot& slot, int32_t road, TmcRoadView* out);
}  // namespace kqnav
