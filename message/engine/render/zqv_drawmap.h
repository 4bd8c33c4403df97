// Draw map of a page drawing: which object drew each pixel last, an 8 x 8 grid of tiles each
// with a sorted list of overlap pairs, and the redraw list of (object, tile) entries.
#pragma once

#include <cstdint>

#include "zqv_object.h"

extern "C" {

constexpr uint32_t kZqvDrawMapTiles = 64;
constexpr uint16_t kZqvUntrackedId = 0xFFFF;  // drawn without depth tracking
constexpr uint16_t kZqvLastDrawingId = 0xFFFE;
// Overlap nodes over the dirty tiles from which a restore redraws the page in full.
constexpr uint32_t kZqvPartialRedrawLimit = 20;

enum : int {
  ZQV_DEPTH_ERASE = 0,
  ZQV_DEPTH_DRAW = 1,
};

struct ZQV_DEPTH_NODE {
  uint16_t m_nLowerId;
  uint16_t m_nUpperId;
  uint16_t m_nTileIndex;
  uint16_t m_nUnused;
  uint32_t m_bDisabled;
  ZQV_DEPTH_NODE* m_pNext;
};

struct ZQV_DEPTH_TABLE {
  uint16_t m_nLeft;  // inclusive pixel bounds of the tile
  uint16_t m_nRight;
  uint16_t m_nTop;
  uint16_t m_nBottom;
  ZQV_DEPTH_NODE* m_pHead;  // sentinel; the list starts at its next
  ZQV_DEPTH_NODE* m_pTail;
  ZQV_DEPTH_NODE* m_pCursor;
  uint32_t m_bDirty;
  uint32_t m_nHighlighterId;  // low 16 bits: first highlighter that overlapped here
  uint32_t m_bHighlighter;
  uint16_t m_nNodeCount;
  // The node the last insertion found or made: a drawn object meets the same pair pixel after
  // pixel, so a search starts here instead of at the head. Null or a node of this list.
  ZQV_DEPTH_NODE* m_pLast;
  // The draw-map stamp of the last time a pixel id here was lowered (an erase, a highlighter, a
  // cleared depth buffer): a drawing kept since then still owns every pixel it won.
  uint64_t m_nLowered;
};

struct ZQV_DEPTH_INFO {
  uint16_t m_nIdCounter;  // last id handed out
  uint16_t m_nCurrentId;
  uint16_t* m_pDepth;  // width x height ids, 0 = no object
  uint16_t m_nWidth;
  uint16_t m_nHeight;
  ZQV_DEPTH_TABLE* m_pRectList;  // 64 tiles, then the redraw list
  uint16_t m_nTileWidth;
  uint16_t m_nTileHeight;
  uint32_t m_nTileCount;
  uint32_t m_bErase;
  uint32_t m_bNoOverlap;
  // The tile of the pixels [m_nRunStart, m_nRunEnd): the run of one row within one tile that
  // the last depth test fell in, so that a row's pixels find their tile without dividing.
  uint32_t m_nRunStart;
  uint32_t m_nRunEnd;
  uint32_t m_nRunTile;
  // Bit i set while tile i's dirty flag is: the collections and the decision visit those alone.
  uint64_t m_nDirtyMask;
};

int qorZQV_DrawMap_InitDepthInfo(ZQV_DEPTH_INFO** map, int width, int height);
int qorZQV_InitRectList(ZQV_DEPTH_INFO* map);
int qorZQV_DrawMap_InitDepthBuffer(ZQV_DEPTH_INFO* map);
int qorZQV_DrawMap_FreeDepthInfo(ZQV_DEPTH_INFO* map);
int qorZQV_DrawMap_UpdateDepthInfo(ZQV_DEPTH_INFO* map, uint16_t* objectId);

// Depth tests: 1 = write the pixel, 0 = leave it. mode ZQV_DEPTH_DRAW draws, any other erases.
int qorZQV_DrawMap_DrawDepthBuffer(uint16_t id, ZQV_DEPTH_INFO* map, uint32_t pixel, int mode);
int qorZQV_DrawMap_DrawDepthBuffer_Update(uint16_t id, ZQV_DEPTH_INFO* map, uint32_t pixel,
                                          int mode);
int qorZQV_DrawMap_DrawDepthBuffer_Fluor(uint16_t id, ZQV_DEPTH_INFO* map, uint32_t pixel,
                                         int mode);

uint32_t qorZQV_GetRectIndex(const ZQV_DEPTH_INFO* map, uint32_t pixel);
int qorZQV_GetRect(const ZQV_DEPTH_INFO* map, uint32_t tile, ZQV_RECT* out);

int qorZQV_AddNewNode_DepthTable(ZQV_DEPTH_TABLE* table, uint16_t a, uint16_t b, uint16_t tile);
int qorZQV_DeleteNextNode_DepthTable(ZQV_DEPTH_TABLE* table, ZQV_DEPTH_NODE* node);
ZQV_DEPTH_NODE* qorZQV_FindAllPreNode_CurDepthTable(ZQV_DEPTH_TABLE* table, uint16_t id);
ZQV_DEPTH_NODE* qorZQV_FindPreNode_DepthTable(ZQV_DEPTH_NODE* head, uint16_t a, uint16_t b);
int qorZQV_DisableNode(void* ignored, ZQV_DEPTH_NODE* node);

// Decision after an erase (restore mode 1) or a redraw (2): 1 partial redraw, 0 full redraw.
int qorZQV_DrawMap_FindAllPreNode_WholeDepthTable(ZQV_DEPTH_INFO* map, uint16_t id,
                                                  const ZQV_OBJECT* obj, int restoreMode);
int qorZQV_DrawMap_FindAllPreNode_WholeDepthTable_Draw(ZQV_DEPTH_INFO* map, uint16_t id,
                                                       int collect);
int qorZQV_DrawMap_FindAllPreNode_WholeDepthTable_Delete(ZQV_DEPTH_INFO* map, uint16_t id,
                                                         int collect);

// Redraw list: next entry after *cursor (null: from the head).
int qorZQV_DrawMap_GetRedrawInfo(ZQV_DEPTH_INFO* map, void* ignored, uint16_t* id, ZQV_RECT* rect,
                                 ZQV_DEPTH_NODE** cursor);
int qorZQV_DrawMap_ClearRedrawInfo(ZQV_DEPTH_INFO* map);
int qorZQV_DrawMap_DeleteObject(ZQV_DEPTH_INFO* map, uint16_t id);
// Stamps of the draw maps, one count for all of them: it moves on at every lowering of a pixel id.
uint64_t qorZQV_DrawMap_Stamp();
// 1 when no pixel id in the tiles that rect (right and bottom exclusive) meets was lowered after
// stamp and none of them holds a highlighter overlap or flag: whatever an object drew there at
// stamp, it still owns and shows; else (also without a map) 0.
int qorZQV_DrawMap_KeptSince(const ZQV_DEPTH_INFO* map, const ZQV_RECT* rect, uint64_t stamp);

}  // extern "C"

// List nodes the insertions into overlap and redraw lists have stepped over in this process: the
// work the draw map costs, for tests that bound it. Not part of the library's interface.
uint64_t qorZQV_DepthTableSteps();
