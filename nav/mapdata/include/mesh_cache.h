// Mesh records of the three detail levels and the ten-slot mesh cache g_stMapLay.
//
// Invariant for readers of a slot: every table entry names an object whose head, points and
// attributes lie inside the slot's data (ulRoadSize / ulDetailSize bytes), and whose point count is
// 1..kMaxObjectPoints. The loader refuses a mesh that breaks this, so readers decode without
// checks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kq/export.h"
#include "map_mesh_format.h"

// One record of a level's mesh index, position already reduced by the data-offset bias.
struct MeshIndexRecord {
  int32_t lWestLon;  // 0: no mesh here
  int32_t lNorthLat;
  int64_t llPosition;  // position of the mesh record in the region's mesh file; <= 0: no record
  uint32_t ulWord3;    // not read
  char szRegion[9];    // region directory, terminated
};

// Quarter of a level-0 mesh loaded in the normal mode: indices into the detail tables.
struct MeshQuarter {
  uint32_t ulInView;  // 1 once the quarter met a parsed rectangle
  uint16_t nFirstLine;
  uint16_t nLineCount;
  uint16_t nFirstArea;
  uint16_t nAreaCount;
  uint16_t nFirstPoint;
  uint16_t nPointCount;
};

// Bounding box (mesh-local units; y grows southward) and head position of one object.
struct MeshObjRef {
  int16_t nLeft;      // smallest x
  int16_t nBottom;    // largest y
  int16_t nRight;     // largest x
  int16_t nTop;       // smallest y
  uint32_t ulOffset;  // head position in the road data (roads) or detail data (lines, areas)
};

struct MeshPointRef {
  uint32_t ulShown;   // 0 when loaded; set by the point drawing for a placed point
  uint32_t ulOffset;  // position of the point object in the detail data
};

namespace kqnav::mesh {
struct ObjectIndex;
struct PointIndex;
}  // namespace kqnav::mesh

struct MapLaySlot {
  uint8_t cInUse;      // 1: part of the answer of the current request
  uint8_t cLevel;      // detail level of the mesh held
  int32_t lMeshNo;     // -1 after Mapload_Init, 0 after the slot was freed
  uint32_t ulPartSet;  // quarter bits held, kPartSetWhole, kPartSetRequested, or 0
  MeshQuarter stQuarter[4];
  MeshIndexRecord stIndex;
  uint16_t nRoadCount;
  uint16_t nLineCount;
  uint16_t nAreaCount;
  uint16_t nPointCount;
  int32_t lBytesHeld;          // bytes allocated for the mesh held
  unsigned char* pRoadData;    // inflated road block
  unsigned char* pDetailData;  // selected detail parts, back to back
  uint32_t ulRoadSize;         // bytes of pRoadData
  uint32_t ulDetailSize;       // bytes of pDetailData
  MeshObjRef* pRoadTable;
  MeshObjRef* pLineTable;
  MeshObjRef* pAreaTable;
  MeshPointRef* pPointTable;
  // Indexes of the road and line tables (mesh_index.h), built and freed with them; null: none.
  kqnav::mesh::ObjectIndex* pRoadIndex;
  kqnav::mesh::ObjectIndex* pLineIndex;
  // Index of the point table by place (mesh_index.h), built and freed with it; null: none.
  kqnav::mesh::PointIndex* pPointIndex;
};

// One entry of a parse's answer (12 bytes).
struct MeshRef {
  int16_t nSlot;        // slot holding the mesh, -1: no data for this mesh
  int16_t nCachedSlot;  // small parse: slot that already held the mesh, 0: none
  uint32_t ulPartSet;   // part set requested
  int32_t lMeshNo;
};
static_assert(sizeof(MeshRef) == 12, "a mesh reference is 12 bytes");

constexpr int kMapLaySlots = 10;
constexpr int kMaxMeshRefs = 9;        // a parse lists at most 3 x 3 meshes
constexpr int32_t kMeshWiden = 10000;  // a parse widens its rectangle by this on every side
constexpr int32_t kCacheFlushBytes = 4000000;

extern MapLaySlot g_stMapLay[kMapLaySlots];

int Mapload_Init(void);
int Mapload_Final(void);
int Mapload_MapParseNormal(int16_t level, int16_t locateOnly, MeshRef* refs, int32_t west,
                           int32_t north, int32_t east, int32_t south);
int Mapload_MapParseSmall(int16_t level, int16_t keep, MeshRef* refs, int32_t west, int32_t north,
                          int32_t east, int32_t south);
// Reads the mesh of slot `slot` (its index record set) from g_pMaplayfp.
int Mapload_layRead(int16_t slot, int16_t readRoads, int16_t level);
// Builds the line, area and point table entries of one detail part of `src` (srcLen bytes).
int Mapload_MapBackData(int16_t slot, const unsigned char* src, uint32_t srcLen, uint32_t start,
                        uint32_t base, uint32_t firstLine, uint32_t firstArea, uint32_t firstPoint,
                        uint32_t lineCount, uint32_t areaCount, uint32_t pointCount);
void Mapload_Detail(int32_t west, int32_t north, int32_t east, int32_t south, const MeshRef* refs,
                    int count);
int Mapload_GetMapDetail(uint32_t partSet, int32_t* quarters);
int Mapload_CampMapDetail(uint32_t newSet, uint32_t heldSet);
uint32_t Mapload_CalCulate(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void Mapload_MapFree(int16_t slot);
void Mapload_MapFreeBack(int16_t slot);
void Mapload_MapFreeSingle(MapLaySlot* rec);
int Mapload_MapParseForBind(MeshRef* refs, int32_t west, int32_t north, int32_t east,
                            int32_t south);
// Writes 2 x columns + 2 x (rows - 2) references of the clamped ring; `cap` bounds the list.
int Mapload_MapParseForBindEx(MeshRef* refs, int cap, int c1, int c2, int r1, int r2, int ring);
int Mapload_layReadSingle(MapLaySlot* rec, int32_t meshNo);
int Mapload_layReadSingleEx(MapLaySlot* rec, int32_t meshNo, FILE* fp);

extern "C" {
KQ_EXPORT void MAP_FreeLayersInMap(void);
KQ_EXPORT void MAP_RealseFree(void);
}
// Level releases used by MAP_RealseFree: slots 5..8 of level 0, slots 0..8 of level 1.
void Maplay0_Final(void);
void Maplay1_Final(void);

namespace kqnav::mesh {
// Every allocation of the mesh reader and of the layer builders (layer_builder.h), freed with
// free().
void* MeshAlloc(std::size_t size);
// Test hook: the n-th of those allocations from now fails (n = 0: the next one); -1 never.
void SetAllocFailure(int n);
}  // namespace kqnav::mesh
