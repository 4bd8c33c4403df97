// Road names offered by the level-0 line pass and the frame's label state.
#pragma once

#include <cstdint>

#include "draw_objects.h"
#include "map_object.h"

// One named line piece offered to the line-name list.
struct LINENAMEPIECE {
  uint16_t wSeqNo;       // sequence number of the object along its named road
  uint16_t wLineNo;      // bits 0-14 LINEOBJECT index; bit 15 points run against the sequence
  int16_t nCurLine;      // LINEOBJECT index when the piece is on the car's current road, else 0
  uint16_t wNameLen;     // 1..19 bytes
  uint8_t wNameIdx[40];  // 16-bit text index words, zero padded
};

inline constexpr int kNamePiecesMax = 12;
inline constexpr uint16_t kLineNoReversed = 0x8000;

// One entry of the line-name list (one slot per possible line object).
struct LINENAMEITEM {
  int32_t lUsed;
  int32_t lNameLen;
  uint8_t wNameIdx[40];
  int16_t nCurFlag;
  int16_t nCurLine;
  int32_t lPieceNum;
  uint32_t lPieces[kNamePiecesMax];
};

// Frame label counters (the label array itself belongs to the point-label placement).
extern int16_t g_siPointTextCnt;
extern int16_t g_siRoadTextCnt;

// Starts the label placement of a frame.
void Maptext_Init(void);
// Enters a named piece into the list; 1 taken, 0 refused. The piece joins the first entry before
// its line index with the same name, else it makes the entry at its line index.
int Maplay0_AddLineName(LINENAMEPIECE piece, LINENAMEITEM* list);
// A pass that cleared its list and enters its pieces with rising line indexes brackets them with
// these: between the two the entry of a piece's name is found through an index of the names
// instead of a scan of the list (the same entry, since such a pass makes one entry a name).
void Maplay0_LineNamesStart();
void Maplay0_LineNamesEnd();
// The two for the life of a scope.
struct LineNamesPass {
  LineNamesPass() { Maplay0_LineNamesStart(); }
  ~LineNamesPass() { Maplay0_LineNamesEnd(); }
  LineNamesPass(const LineNamesPass&) = delete;
  LineNamesPass& operator=(const LineNamesPass&) = delete;
};
// Places the names of the list along the layer's pieces; always 1.
int Maplay0_LineName(LINELAYER* layer, LINENAMEITEM* list, int count, const MAPOBJ& view);
// Places the road names of a view as the level-0 line pass would, keeping no line layer;
// 1 when at least one road piece was produced.
int Maplay0_LineGetName(MAPOBJ view);
