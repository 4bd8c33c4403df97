// Services of the 3D block module (block index and cache, block areas and lines) that the layer
// manager and the drawing passes call.
#pragma once

#include <cstdint>

#include "display_records.h"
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

// A 3D mark (point of interest of the block data); the renderer reads its position.
struct Point3DObject {
  int32_t lType;
  int32_t lWord[2];
  GROUNDPOINT stPos;  // model space; the name follows in the block data
};

// The 3D area layer: records and, for the 3D block builder, the block that holds them.
struct BLOCKAREALAYER {
  int32_t lCount;
  void* pBlock;  // owned by the 3D block builder
  BlockAreaObj* pObj;
};
extern BLOCKAREALAYER g_stBlockAreaLayer;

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
}
