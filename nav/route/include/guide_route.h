// The guide route: records, the route slots, building from a search chain, the guide-data access
// layer, the record decoders, geometry and statistics, shape nodes and road pictures.
#pragma once
#include <cstdint>
#include <cstdio>

#include "kq/export.h"
#include "map_bind.h"
#include "nav_types.h"
#include "pub_path.h"

struct RouteLinkNode;

// Route totals and what remains of them (metres).
struct PATHSTATISTICINFO {
  int32_t lTotalDis, lTotalChargeDis, lTotalHighwayDis, lTotalCircleDis, lTotalHighDis,
      lTotalMidDis, lTotalLowDis, lTotalCharge, lTotalTollGate;
  int32_t lRemainDis, lRemainChargeDis, lRemainHighwayDis, lRemainCircleDis, lRemainHighDis,
      lRemainMidDis, lRemainLowDis, lRemainCharge, lRemainTollGate;
};
static_assert(sizeof(PATHSTATISTICINFO) == 72);

// One road of a guide route. The fields up to lGuideNo are the stored road head.
struct GuideRoad {
  uint32_t ulMeshKey;
  int16_t nRoadID;
  uint16_t nJoinPoint;
  uint8_t cFlag;  // bits 4-7 of the lane entry; 0x08 no guide data (connector); 0x10 class above 19
  uint8_t cRoadType;
  uint8_t cRoadForm;
  uint8_t cSavedSound;
  uint8_t cSoundType;  // prompt code
  uint8_t cLaneLen;
  uint8_t cNameLen;
  uint8_t cENameLen;
  uint8_t cSignLen;
  uint8_t cESignLen;
  uint8_t cSignNum;
  uint8_t cReverse;
  int32_t lLength;
  int32_t lTurnPoint;
  int32_t lPicNo;
  int32_t lArrNo;
  int32_t lMinX, lMaxY, lMaxX, lMinY;
  int32_t lPointNum;
  int32_t lGuideNo;
  uint32_t lEventIdx;
  MAPPOINT* pPoint;
  int32_t* pDistance;
  char* szLane;
  uint8_t* pName;
  char* szEName;
  uint8_t* pSign;
  char* szESign;
};

constexpr uint8_t kGuideRoadNoData = 0x08;
// cFlag: pName holds text as it was given (a route handed in from outside), not text index
// words. Guidance's own mark; the maneuver lists hand cFlag out without it.
constexpr uint8_t kGuideRoadTextName = 0x20;
constexpr int kGuideMaxSlots = 6;

struct GuideRoute {
  int32_t lTotalRoad;
  int32_t lManeuverNum;
  int32_t lMaxPointNum;
  int32_t lLeft, lTop, lRight, lBottom;
  PATHSTATISTICINFO stStat;
  int32_t lRoadInfoNum;
  ROADINFO RoadInfo[kGuideMaxSlots];
  MAPPOINT stVertLine[kGuideMaxSlots][2];
  int32_t lVertDis[kGuideMaxSlots];
  int32_t lDestSide;
  int32_t lPointRoad[kGuideMaxSlots];
  uint32_t ulTrafficFlag;
  GuideRoad* pGuideRoad;
  void* pWorkBuf;
};

// One index entry per road of a search result.
struct GuideRoadIndexEntry {
  int32_t lMeshKey;
  int32_t lGuideNo;
  int16_t nRunLen;  // roads that follow in the same chain element (first entry of the element)
  int16_t nLevel;   // 0 base network, 1-7 up-level file number
  int32_t lSize;    // record size; -1 when the index gives no readable record
  int32_t lOffset;  // record offset in the data file (bias removed)
  char szDir[8];
  uint8_t cMeshListed;
  uint8_t cNoManeuver;
  uint8_t cReverse;
  int32_t lGeomOffset;  // older layout: written by the decoder
  int32_t lSameMesh;    // older layout: next entry of the same mesh (0 none)
};

constexpr int kGuideRecordBufSize = 512000;

// Guide-data access object.
struct MeshDataObject {
  char szPath[KQ_MAX_PATH];  // map root
  FILE* pIdxFp;              // idx/guideidx0.dat
  FILE* pDataFp;             // china/guide0.dat
  long lDataSize;            // size of guide0.dat
  uint8_t* pBuf;             // record buffer (kGuideRecordBufSize)
  int32_t lBufLen;           // bytes of the loaded record
  uint8_t* pGuideBlock;      // older layout: the mesh's guide block
  int32_t lGuideBlockLen;
  uint8_t* pGeomBlock;  // older layout: the mesh's geometry block
  int32_t lGeomBlockLen;
  int32_t lOriginLon, lOriginLat;
};

// A road's geometry with the junction path into the next road.
struct ShapeNode {
  int32_t lZero;
  int32_t lPointNum;
  MAPPOINT* pPoint;
};

struct RoadPicRecord {
  int32_t lRoadNo;
  int32_t lPicNo;
  uint32_t ulPicFlag;  // bits 0-7 prompt code; 0x1000000 apart from the road's point; 0x2000000
                       // touching it
  int32_t lPointNum;
  MAPPOINT* pPoint;
};

extern "C" {
// Route slots.
KQ_EXPORT extern GuideRoute* g_pMultGuideData[4];
KQ_EXPORT extern GuideRoute* g_pGuideData;
KQ_EXPORT extern int32_t g_lCurRoute;
KQ_EXPORT extern uint8_t g_cIsReverting;
KQ_EXPORT extern int32_t g_lCalcDisRoad;

// Ends guidance without saving the route (the guiding flag is cleared first); 1.
KQ_EXPORT int GUIDE_ReleaseGuide(void);
// Fills the remaining distance arrays of the guided route when too few lie ahead of `road`;
// the fill's result, or 0 when none was needed.
KQ_EXPORT int GUIDE_CalcRoadDisToStart(int road);
int RouteSou_Init(int replan);

// Shape nodes and road pictures of the native interface.
KQ_EXPORT int D_GUIDE_GetShapNodeInfo(ShapeNode** nodes, int count, RouteLinkNode* chain);
KQ_EXPORT int D_GUIDE_FreeShapNodeInfo(ShapeNode** nodes, int count);
KQ_EXPORT int D_GUIDE_GetRoadPicInfo(RoadPicRecord** records, int32_t mesh, int32_t roadID);
KQ_EXPORT int D_GUIDE_FreeRoadPicInfo(RoadPicRecord** records, int count);
}

// Building and release.
int RoutePro_GetGuideRouteEx(const ROADINFO* points, int count, int mode, RouteLinkNode* chain);
// Builds the route of a chain without making it the guided one (null with the error word set).
GuideRoute* RoutePro_BuildRoute(const ROADINFO* points, int count, RouteLinkNode* chain);
int RoutePro_GetGuideRoute(const ROADINFO* points, int count, const int32_t* chain);
int RoutePro_ReleaseGuideData(GuideRoute* route);
int RoutePro_CreateTrafficMapTable(GuideRoute* route);
int RoutePro_GetTrafficEvent(uint32_t location, int index);

// Recovery.
int RoutePro_RecoverEx(GuideRoute* route, RouteLinkNode* chain);
int RoutePro_Recover(GuideRoute* route, const int32_t* chain);
int RoutePro_Recover_Linear(GuideRoute* route);
int RoutePro_HandleBadRoad(GuideRoute* route);
void RoutePro_HandleWayPoint(GuideRoute* route);

// Geometry and statistics.
int32_t RoutePro_GetRoadLength(const GuideRoad* road);
// Index of the segment (with a perpendicular foot) or else the vertex of the first n points
// nearest to (x, y), the foot in *foot; -1, foot untouched, when no point lies within reach.
int RoutePro_GetVertPoint(int32_t x, int32_t y, const MAPPOINT* points, int n, MAPPOINT* foot,
                          int* isVertex);
int RoutePro_GetVertLine(GuideRoute* route);
int RoutePro_GetWayPointVertLine(GuideRoute* route);
int RoutePro_GetMinRect(GuideRoute* route);
int RoutePro_GetStatInfo(GuideRoute* route);
int RoutePro_GetStatInfo2(GuideRoute* route);
int RoutePro_RoadDis(PATHSTATISTICINFO* stat, int32_t metres, int roadClass);
int RoutePro_CalcRoadDis(GuideRoute* route, int first, int portion);
int RoutePro_NeedCalcDis(const GuideRoute* route, int road);

// Guide-data access. Chain of the older layout: (number << 1 | reverse) words ending with -1.
int DATA_CreateMeshDataObject(const char* mapPath, MeshDataObject** object);
void DATA_DestroyMeshDataObject(MeshDataObject* object);
int DATA_GetGuideRoadIndexEx2(MeshDataObject* object, const RouteLinkNode* chain,
                              GuideRoadIndexEntry** out);
int DATA_GetGuideMeshData2(MeshDataObject* object, const GuideRoadIndexEntry* entry);
int DATA_GetUpRoadGuideData(MeshDataObject* object, const GuideRoadIndexEntry* entry, int level);
int DATA_GetGuideRoadIndex(MeshDataObject* object, const int32_t* chain, GuideRoadIndexEntry** out);
int DATA_GetGuideMeshData(MeshDataObject* object, const GuideRoadIndexEntry* entry);

// Decoders. Each returns 1, or 0 when the record is malformed or memory runs out (the road is
// then left without data).
int RoutePro_GetRoad2(GuideRoadIndexEntry* entries, int i, int count, GuideRoad* roads,
                      MeshDataObject* object);
int RoutePro_GetRoadEx(GuideRoadIndexEntry* entries, int i, int count, GuideRoad* roads,
                       MeshDataObject* object);
int RoutePro_GetRoad(GuideRoadIndexEntry* entries, int i, int count, GuideRoad* roads,
                     MeshDataObject* object);
int RoutePro_MarkCurrentLane(char* text, int length, uint16_t mask);
// Parts of the older layout, also used by the up-level block. Entry data are bounded by `size`.
int RoutePro_GetGeomData(MeshDataObject* object, GuideRoadIndexEntry* entry, GuideRoad* road,
                         int hasJunction);
int RoutePro_GetBkgndData(const uint8_t* data, int32_t size, int count, int direction,
                          GuideRoad* road);
int RoutePro_GetFrgndData(const uint8_t* data, int32_t size, int count, uint32_t nextRoad,
                          GuideRoad* road);
int RoutePro_GetComplexRoad(MeshDataObject* object, int32_t offset, int count, uint32_t nextRoad,
                            GuideRoad* road);
int RoutePro_GetComplexGeomData(MeshDataObject* object, int32_t offset, int reverse,
                                GuideRoad* road);
// Frees the blocks a road owns and zeroes it.
void RoutePro_FreeRoad(GuideRoad* road);

// Shape nodes and road pictures.
uint8_t* RoutePro_GetGuideRoadData(uint32_t road, int32_t* length);
int RoutePro_GetShapeNode(ShapeNode* node, uint32_t road, int reverse, uint32_t nextRoad);
int RoutePro_GetShapNodeInfo(ShapeNode** nodes, int count, RouteLinkNode* chain);
int RoutePro_FreeShapNodeInfo(ShapeNode** nodes, int count);
int RoutePro_GetShapePoint(MAPPOINT** points, uint32_t road);
int RoutePro_GetRoadPicInfo(RoadPicRecord** records, uint32_t road);
int RoutePro_FreeRoadPicInfo(RoadPicRecord** records, int count);
