// Services of the 3D block module (block index and cache, block areas and lines) that the layer
// manager and the drawing passes call.
#pragma once

#include <cstdint>

#include "display_records.h"
#include "kq/export.h"
#include "map_object.h"

// A 3D area record as the renderer draws it: a building (kinds 25..37) extruded to its height, or
// a flat area.
struct BlockAreaObj {
  uint8_t cType;         // kind
  int32_t lFloors;       // height; 0 for a flat area
  int32_t lPtNum;        // points, at least 3
  uint32_t lTriNum;      // roof triangles
  uint32_t lAttrWords;   // attribute bytes / 2
  GROUNDPOINT stBox[2];  // (x east, 0, z north), (x west, 0, z south) in model space
  GROUNDPOINT* pPoints;  // model space
  uint16_t (*pTri)[4];   // three point indices and 0
  uint8_t szAttr[24];
};

// A 3D block line: a fence ('D'), a pier line ('E') or a plain line, in model space.
struct BlockWorldLine {
  int8_t cType;
  int32_t lPtNum;
  GROUNDPOINT* pPoints;
};

// A 3D mark (a point object of the view); the renderer reads its position.
struct Point3DObject {
  int32_t lType;
  int32_t lWord[2];   // screen x, y
  GROUNDPOINT stPos;  // integer parts of the 16.16 model-space position
};

// The 3D area layer: records and, for the 3D block builder, the block that holds them.
struct BLOCKAREALAYER {
  int32_t lCount;
  void* pBlock;  // owned by the 3D block builder
  BlockAreaObj* pObj;
};
extern BLOCKAREALAYER g_stBlockAreaLayer;

// ---- Block index and cache ----

// A mesh's record of the grid index (3didx.dat / 3didx1.dat).
struct Block3dIdxRecord {
  int32_t lWest;
  int32_t lNorth;
  uint32_t ulTable;  // offset of the sub-block table in the index file; 0: no 3D data
  char szDir[8];     // region folder name, zero-padded; not used to build a path
};

// One record of a loaded block: point and triangle counts, the box in local units and the
// record's position in the inflated data.
struct BlockObjEntry {
  uint16_t nPtNum;
  uint16_t nTriNum;  // areas: triangle word & 0x7FFF
  int16_t nMinX, nMaxY, nMaxX, nMinY;
  uint32_t ulPos;
};

struct BlockLaySlot {
  uint8_t cInUse;    // 1: needed by the current query
  int32_t lLineNum;  // line records
  int32_t lAreaNum;  // area records
  int32_t lMeshNo;   // -1: empty
  int32_t lBlockNo;  // sub-block 1..64
  Block3dIdxRecord stIdx;
  uint8_t* pData;       // inflated block (owned)
  uint32_t ulDataSize;  // its length
  int32_t lVersion;     // block version at load (width of stored triangles)
  BlockObjEntry* pLineTab;
  BlockObjEntry* pAreaTab;
};

// One element of a block query's answer.
struct BlockRef {
  int16_t nSlot;  // -1: no block loaded
  int32_t lBlockNo;
  int32_t lMeshNo;
};

constexpr int kBlockSlots = 64;
extern BlockLaySlot g_stBlckLay[kBlockSlots];

int Map3dBlock_Init(void);
int Map3dBlock_Final(void);
void Map3dBlock_MapFree(int slot);
// Loads the block at `offset` of the open 3dmap.dat into `slot`; 1 or 0.
int Map3dblock_layRead(int slot, uint32_t offset);
// The blocks covering a world rectangle (room for kBlockSlots references); their count.
int Map3dload_MapBlockParse(BlockRef* refs, int32_t west, int32_t north, int32_t east,
                            int32_t south);
// 1 when at least 70 % of the sub-blocks around the rectangle are covered.
int Map3dload_MapBlockJudge(int32_t west, int32_t north, int32_t east, int32_t south);
// The coverage test for a view, gated by its scale level; sets the building-data flag.
int Map3dblock_DataJudge(MAPOBJ view);

// ---- Display records of the blocks ----

struct BLOCKLINELAYER {
  int32_t lCount;
  void* pBlock;  // one allocation: the records, then their points
  BlockWorldLine* pObj;
};
extern BLOCKLINELAYER g_stBlockLineLayer;

constexpr int kMaxPoint3D = 60;
struct POINT3DLAYER {
  int32_t lCount;
  Point3DObject stObj[kMaxPoint3D];
};
extern POINT3DLAYER g_stPoint3DLayer;

// Builders for a view; 1 when at least one record was built (marks: 1 whenever block mode is on).
int Map3dblock_BuildingArea(BLOCKAREALAYER* layer, MAPOBJ view, int32_t plain);
int Map3dblock_Area(AREALAYER* layer, MAPOBJ view);
int Map3dblock_WorldLine(BLOCKLINELAYER* layer, MAPOBJ view);
int Map3dblock_Line(LINELAYER* layer, MAPOBJ view);
int Map3dblock_GetPoint3D(MAPOBJ view);
// Densifies a polyline of world points to a point every 40 metres; `out` holds `cap` points.
int Map3dblock_InsertPoint(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* outCount,
                           int32_t cap);
// The gate shared by the 3D getters: scale, 3D index, 3D view mode and the 3D block switch.
bool Map3dblock_GetterGate(void);

extern "C" {
// Non-zero when 3D block models replace the level-0 map of the main view.
int Map3dblock_MashJudge(const MAPOBJ& view);
// Visibility of an object's world box (left, top, right, bottom) in a 3D view: 0 (flag 0) when the
// view is not in 3D mode or the box misses its world rectangle; else 1 with flag 1 (show) or 2
// (show flat, `extent` not written), `rect` the box's corners rotated with the view and `extent`
// the corners (right, top), (left, bottom) of `rect` as ground points of the main view.
int Map3dblock_MapShowContrl(int32_t left, int32_t top, int32_t right, int32_t bottom, RECT* rect,
                             GROUNDPOINT* extent, int32_t kind, const MAPOBJ& view, int32_t* flag);
// Free the 3D block area and line layers of the main view.
void Mapall_FreeBlockArea(void);
void Mapall_FreeBlockLine(void);

// 1 when the map data has 3D building data around the view (sets the building-data flag).
KQ_EXPORT int MAP_CheckCurPosBuildData(MAPOBJ view);
KQ_EXPORT int MAP_GetBlockBuildAreaObj(BlockAreaObj** out, int32_t plain);
KQ_EXPORT int MAP_GetBlockAreaObj(AREAOBJECT** out);
KQ_EXPORT int MAP_GetWorldAreaObject(BlockAreaObj** out);
KQ_EXPORT int MAP_GetBlockWorldLine(BlockWorldLine** out);
KQ_EXPORT int MAP_GetBlockLineObj(LINEOBJECT** out);
KQ_EXPORT int MAP_GetPoint3DObject(Point3DObject** out);
}
