// What the 2D drawing passes share beyond the display records themselves
// (display_records.h): the marks and kinds they assign, the object list of the
// last pass that listed map objects, and their error words.
#pragma once

#include <cstdint>

#include "display_records.h"

// Flag bits of LINEOBJECT::cTypeDt.
enum : uint8_t {
  kLineOneWay = 0x01,       // direction code 2
  kLineCurrentRoad = 0x02,  // the car's current road
  kLineAvoided = 0x04,      // on the user's avoided-road list
};

// Line kinds the passes interpret or assign.
enum : int8_t {
  kLineKindMinorFirst = 15,  // 15..31: minor kinds, thinned in crowded views
  kLineKindDetail = 20,      // second-block line whose own kind is not 21
  kLineKindDetailKeep = 21,  // second-block line kept as is, never named
  kLineKindDrawn24 = 24,     // road with direction code 1; avoided-road records
};
inline constexpr int8_t kAreaKindLast = 2;  // level-0 areas of this kind come after all others

// One entry of the object list.
struct OBJNO {
  int16_t nSlot;    // mesh cache slot
  int16_t nIndex;   // index of the object in its table
  int16_t nTable;   // 1 road table, 0 second-block line table (area passes leave it)
  int16_t nDirect;  // direct-projection flag, always 0 here: every listed object is clipped
};
inline constexpr int32_t kObjNoSize = 7000;
// A listing holds at most this many entries; later selections are dropped.
inline constexpr int32_t kObjListMax = kObjNoSize - 1;

enum : int16_t { kTableLines = 0, kTableRoads = 1 };

extern OBJNO g_stObjNo[kObjNoSize];
// Length of the last level-0 road listing that may feed the one-way arrows.
extern int32_t g_lArrowObjCnt;
// The junction zoom pass lists its roads apart, so that a zoom build between a line pass and its
// arrow query leaves the arrow candidates alone; the roundabout search reads them.
extern OBJNO g_stZoomObjNo[kObjNoSize];
// Length of the last junction zoom listing.
extern int32_t g_lZoomObjCnt;
