// Display-list records of the 2D map (areas, lines, points, arrows), the layer
// container that hands them to the application, and the object list shared by
// the drawing passes. Every record array and every point array is its own heap
// block (malloc/calloc), released by the layer's free call.
#pragma once

#include <cstdint>

#include "nav_types.h"

// One filled polygon in screen pixels: a closed ring (last point repeats the first).
struct AREAOBJECT {
  int8_t cType;          // area kind from the object head, unchanged
  int32_t nCount;        // >= 3
  MAPPOINT* pPntArray;   // owned
};

// Flag bits of LINEOBJECT::cTypeDt.
enum : uint8_t {
  kLineOneWay = 0x01,      // direction code 2
  kLineCurrentRoad = 0x02, // the car's current road
  kLineAvoided = 0x04,     // on the user's avoided-road list
};

// Line kinds the passes interpret or assign.
enum : int8_t {
  kLineKindMinorFirst = 15,  // 15..31: minor kinds, thinned in crowded views
  kLineKindDetail = 20,      // second-block line whose own kind is not 21
  kLineKindDetailKeep = 21,  // second-block line kept as is, never named
  kLineKindOverview = 23,    // every country-overview line
  kLineKindDrawn24 = 24,     // road with direction code 1; avoided-road records
};
inline constexpr int8_t kAreaKindLast = 2;  // level-0 areas of this kind come after all others

// One polyline piece in screen pixels.
struct LINEOBJECT {
  int8_t cType;
  uint8_t cTypeDt;       // kLineOneWay | kLineCurrentRoad | kLineAvoided
  int32_t nCount;        // >= 2
  MAPPOINT* pPntArray;   // owned
};

// One icon or label.
struct POINTOBJECT {
  int8_t cType;
  int16_t nImageID;
  int16_t wAngle;
  int16_t wFlag;
  MAPPOINT ptPnt;
  MAPPOINT ptName;
  char szName[100];      // GBK, zero-terminated
};

struct ARROWOBJECT {
  MAPPOINT ptArrow;
  int32_t lAngle;        // degrees 0..359
};

// A layer: count of valid records and the record array (AREAOBJECT,
// LINEOBJECT, POINTOBJECT or ARROWOBJECT by the layer's kind). Line passes
// allocate the array larger than the count; the records beyond it are zero.
struct OBJECTLAYER {
  int32_t lCount;
  void* pObject;
};

inline AREAOBJECT* LayerAreas(const OBJECTLAYER& l) { return static_cast<AREAOBJECT*>(l.pObject); }
inline LINEOBJECT* LayerLines(const OBJECTLAYER& l) { return static_cast<LINEOBJECT*>(l.pObject); }

// Release an area or line layer: the point array of every record up to the
// count whose point count is above 0, then the record array; count 0, null.
void DisplayList_FreeAreas(OBJECTLAYER* layer);
void DisplayList_FreeLines(OBJECTLAYER* layer);

// The object list of the last drawing pass that listed objects.
struct OBJNO {
  int16_t nSlot;    // mesh cache slot
  int16_t nIndex;   // index of the object in its table
  int16_t nTable;   // 1 road table, 0 second-block line table (area passes leave it)
  int16_t nDirect;  // direct-projection flag, always 0 here: every listed object is clipped
};
inline constexpr int32_t kObjNoSize = 7000;
// A listing holds at most this many entries; later selections land in the
// last entry, which lies outside every listing.
inline constexpr int32_t kObjListMax = kObjNoSize - 1;

enum : int16_t { kTableLines = 0, kTableRoads = 1 };

extern OBJNO g_stObjNo[kObjNoSize];
// Length of the last level-0 road listing that may feed the one-way arrows.
extern int32_t g_lArrowObjCnt;

namespace kqnav::draw {
// Error word of a map object whose counts or offsets leave its block, or
// whose point count exceeds the point buffers: module map, number 0x41.
inline constexpr uint32_t kErrBadMapObject = 0x01000041;
// Module map, memory.
inline constexpr uint32_t kErrDrawMemory = 0x01010000;
}  // namespace kqnav::draw
