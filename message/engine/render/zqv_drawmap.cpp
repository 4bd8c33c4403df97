// Draw map: the depth buffer of a page drawing, the per-tile overlap lists and the redraw list,
// with the depth tests of drawing, erasing, partial redraws and live highlighter strokes.
#include "zqv_drawmap.h"

#include <initializer_list>

#include "qor_pf.h"

namespace {

// One table a tile and a last one for the redraw list, which Redraw returns.
constexpr uint32_t kTableCount = kZqvDrawMapTiles + 1;

// Counts the nodes the search in qorZQV_AddNewNode_DepthTable visits, summed over all maps.
uint64_t g_tableSteps = 0;
// Grows with each lowering in any map. Tiles remember its value, and qorZQV_DrawMap_KeptSince
// compares that with a stamp taken earlier.
uint64_t g_stamp = 0;

// Marks tile t of map dirty.
void Dirty(ZQV_DEPTH_INFO* map, ZQV_DEPTH_TABLE* t) {
  // The flag and the mask bit belong together: ForDirty finds a tile by its bit and then skips it
  // unless the flag is set. Tile 10 has bit 10.
  t->m_bDirty = 1;
  map->m_nDirtyMask |= uint64_t{1} << (t - map->m_pRectList);
}

// The dirty tiles in ascending order: f(i, tile) for each.
template <typename F>
void ForDirty(ZQV_DEPTH_INFO* map, F f) {
  // Runs on a copy of the mask, so f may clear the tile's bit in the map. m & (m - 1) drops the
  // lowest set bit (1100 becomes 1000), and an f that returns false ends the walk.
  for (uint64_t m = map->m_nDirtyMask; m != 0; m &= m - 1) {
    const uint32_t i = static_cast<uint32_t>(__builtin_ctzll(m));
    if (i >= map->m_nTileCount) break;
    ZQV_DEPTH_TABLE* t = &map->m_pRectList[i];
    if (t->m_bDirty && !f(i, t)) return;
  }
}

// A pixel id of tile t is lowered (to 0).
void Lower(ZQV_DEPTH_TABLE* t) { t->m_nLowered = ++g_stamp; }

void LowerAll(ZQV_DEPTH_INFO* map) {
  if (map->m_pRectList == nullptr) return;
  // All tables share one new stamp, which is later than any handed out before.
  ++g_stamp;
  for (uint32_t i = 0; i < kTableCount; ++i) map->m_pRectList[i].m_nLowered = g_stamp;
}

// Order of a list: lower id, then upper id.
bool Before(const ZQV_DEPTH_NODE* n, uint16_t lower, uint16_t upper) {
  // So (2, 5) comes before (2, 7), and that before (3, 4). The tile is not part of the order.
  return n->m_nLowerId < lower || (n->m_nLowerId == lower && n->m_nUpperId < upper);
}

// The node is not linked yet; the caller puts it in a list or uses it as a head.
ZQV_DEPTH_NODE* NewNode(uint16_t lower, uint16_t upper, uint16_t tile) {
  auto* n = static_cast<ZQV_DEPTH_NODE*>(QorPF_MemAllocRelease(sizeof(ZQV_DEPTH_NODE)));
  if (n == nullptr) return nullptr;
  *n = ZQV_DEPTH_NODE{lower, upper, tile, 0, 0, nullptr};
  return n;
}

// Frees the nodes behind the head and keeps the head, which stands before the first entry and
// holds no pair. Tail, cursor and last node are reset because they may point at freed nodes.
void FreeList(ZQV_DEPTH_TABLE* t) {
  if (t->m_pHead == nullptr) return;
  ZQV_DEPTH_NODE* n = t->m_pHead->m_pNext;
  while (n != nullptr) {
    // Read before the node is freed, since the link lies inside it.
    ZQV_DEPTH_NODE* next = n->m_pNext;
    QorPF_MemFreeRelease(n);
    n = next;
  }
  t->m_pHead->m_pNext = nullptr;
  t->m_pTail = t->m_pHead;
  t->m_pCursor = t->m_pHead;
  t->m_pLast = nullptr;
  t->m_nNodeCount = 0;
}

void FreeRectList(ZQV_DEPTH_INFO* map) {
  if (map->m_pRectList == nullptr) return;
  for (uint32_t i = 0; i < kTableCount; ++i) {
    // FreeList leaves the head, so it is released separately. A table whose head was not made yet
    // has no nodes, and FreeList returns at once.
    FreeList(&map->m_pRectList[i]);
    QorPF_MemFreeRelease(map->m_pRectList[i].m_pHead);
  }
  QorPF_MemFreeRelease(map->m_pRectList);
  map->m_pRectList = nullptr;
}

// The redraw list sits right behind the tiles, at index m_nTileCount.
ZQV_DEPTH_TABLE* Redraw(ZQV_DEPTH_INFO* map) { return &map->m_pRectList[map->m_nTileCount]; }

// The pixel's id slot and tile, or false for a pixel outside the drawing.
bool Locate(ZQV_DEPTH_INFO* map, uint32_t pixel, uint16_t** slot, ZQV_DEPTH_TABLE** tile) {
  // The tile found last is kept as a run of pixels in one row, so that neighbouring pixels need no
  // division. The run is a cache in the map and must be emptied whenever the tile grid changes.
  if (map->m_pDepth == nullptr || map->m_pRectList == nullptr) return false;
  if (pixel >= static_cast<uint32_t>(map->m_nWidth) * map->m_nHeight) return false;
  *slot = &map->m_pDepth[pixel];
  if (map->m_nTileWidth == 0) {
    *tile = &map->m_pRectList[qorZQV_GetRectIndex(map, pixel)];
  } else if (pixel - map->m_nRunStart >= map->m_nRunEnd - map->m_nRunStart) {
    // The unsigned test above also catches a pixel before the run, as the difference wraps to a
    // large number, and an empty run matches nothing. With width 100 and tiles 13 wide, pixel 230
    // gives row 200 and the run 226 to 238.
    const uint32_t row = pixel - pixel % map->m_nWidth;
    const uint32_t first = row + (pixel - row) / map->m_nTileWidth * map->m_nTileWidth;
    const uint32_t end = first + map->m_nTileWidth;
    map->m_nRunStart = first;
    // The last tile may reach past the row. Pixel 295 gives the run 291 to 304, cut to 300, or the
    // first pixels of the next row would be taken for this tile.
    map->m_nRunEnd = end < row + map->m_nWidth ? end : row + map->m_nWidth;
    map->m_nRunTile = qorZQV_GetRectIndex(map, pixel);
    *tile = &map->m_pRectList[map->m_nRunTile];
  } else {
    *tile = &map->m_pRectList[map->m_nRunTile];
  }
  return true;
}

uint16_t TileOf(const ZQV_DEPTH_INFO* map, const ZQV_DEPTH_TABLE* t) {
  return static_cast<uint16_t>(t - map->m_pRectList);
}

// Depth test of drawing and erasing; update = the partial-redraw form.
int DepthTest(uint16_t id, ZQV_DEPTH_INFO* map, uint32_t pixel, int mode, bool update) {
  // Returns 1 when the caller may write the pixel and 0 when it must leave it. The slot holds the
  // highest id drawn there, 0 for none, and the test changes slot, overlap list and dirty mark
  // along the way.
  if (map == nullptr) return 0;
  // Untracked objects pass without leaving a trace in the map.
  if (id == kZqvUntrackedId) return 1;
  uint16_t* slot;
  ZQV_DEPTH_TABLE* t;
  if (!Locate(map, pixel, &slot, &t)) return 0;
  const uint16_t cur = *slot;
  if (mode == ZQV_DEPTH_DRAW) {
    // The pixel is this object's already.
    if (id == cur) return 0;
    if (id > cur) {
      // The object goes on top. Id 7 over a pixel of id 3 records the pair (3, 7) for this tile,
      // so that erasing 7 later can find 3 beneath it.
      if (cur != 0 && map->m_bNoOverlap == 0)
        qorZQV_AddNewNode_DepthTable(t, cur, id, TileOf(map, t));
      *slot = id;
      return 1;
    }
    // The object lies under a higher id. The pair is recorded even with m_bNoOverlap set, and the
    // pixel is normally refused.
    qorZQV_AddNewNode_DepthTable(t, cur, id, TileOf(map, t));
    if (update || t->m_nHighlighterId == 0) return 0;
    // In a tile with a highlighter the pixel is opened instead. A cleared m_bErase sends the
    // following qorZQV_DrawMap_FindAllPreNode_WholeDepthTable to its drawing form, which collects
    // what must be painted again.
    map->m_bErase = 0;
    Dirty(map, t);
    *slot = 0;
    Lower(t);
    return 1;
  }
  // Nothing tracked is drawn here, so the pixel may be wiped and the tile need not be visited.
  if (cur == 0) return 1;
  // Marked even if the pixel is refused below: the erased object may have pairs in this tile that
  // have to be removed.
  Dirty(map, t);
  map->m_bErase = 1;
  // Erasing passes when the top id is the object itself or a lower one. With id 4, a pixel of id 6
  // is refused because the object above still covers it.
  if (t->m_nHighlighterId != 0 || cur <= id) {
    *slot = 0;
    Lower(t);
    return 1;
  }
  return 0;
}

}  // namespace

extern "C" {

// Sizes are stored in 16 bits, hence the upper limit. Nothing is written to out unless everything
// was allocated, and a map it already points to is not released here.
int qorZQV_DrawMap_InitDepthInfo(ZQV_DEPTH_INFO** out, int width, int height) {
  if (out == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return 0;
  auto* map = static_cast<ZQV_DEPTH_INFO*>(QorPF_MemAllocRelease(sizeof(ZQV_DEPTH_INFO)));
  if (map == nullptr) return 0;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint16_t);
  auto* depth = static_cast<uint16_t*>(QorPF_MemAllocRelease(bytes));
  if (depth == nullptr) {
    QorPF_MemFreeRelease(map);
    return 0;
  }
  QorPF_MemSet(depth, 0, bytes);
  *map = ZQV_DEPTH_INFO{};
  map->m_pDepth = depth;
  map->m_nWidth = static_cast<uint16_t>(width);
  map->m_nHeight = static_cast<uint16_t>(height);
  map->m_bErase = 1;
  // Needs the zeroed map from above, since it first frees the table list it finds. When it fails
  // it has left no tables behind, so the ids and the map are all there is to release.
  if (!qorZQV_InitRectList(map)) {
    QorPF_MemFreeRelease(depth);
    QorPF_MemFreeRelease(map);
    return 0;
  }
  *out = map;
  return 1;
}

// Builds the tile grid anew from the map's size; the pairs of an earlier grid are lost.
int qorZQV_InitRectList(ZQV_DEPTH_INFO* map) {
  if (map == nullptr) return 0;
  FreeRectList(map);
  // Tiles of ceil(size / 8) pixels: the same as (size + 2) >> 3 wherever that covers the
  // drawing, and a grid that covers every other size too.
  map->m_nTileWidth = static_cast<uint16_t>((map->m_nWidth + 7u) >> 3);
  map->m_nTileHeight = static_cast<uint16_t>((map->m_nHeight + 7u) >> 3);
  map->m_nTileCount = kZqvDrawMapTiles;
  // The cached run and the dirty bits belong to the old grid and would name wrong tiles.
  map->m_nRunStart = map->m_nRunEnd = 0;
  map->m_nDirtyMask = 0;
  auto* tables =
      static_cast<ZQV_DEPTH_TABLE*>(QorPF_MemAllocRelease(sizeof(ZQV_DEPTH_TABLE) * kTableCount));
  if (tables == nullptr) return 0;
  // All tables are zeroed before the first head is made, because FreeRectList goes through every
  // one of them if a later head cannot be allocated.
  for (uint32_t i = 0; i < kTableCount; ++i) tables[i] = ZQV_DEPTH_TABLE{};
  map->m_pRectList = tables;
  for (uint32_t i = 0; i < kTableCount; ++i) {
    ZQV_DEPTH_TABLE& t = tables[i];
    // The head spares the list code a special case for the first entry: inserting and deleting
    // work on a predecessor, and the first entry has one too.
    t.m_pHead = NewNode(0, 0, 0);
    if (t.m_pHead == nullptr) {
      FreeRectList(map);
      return 0;
    }
    t.m_pTail = t.m_pCursor = t.m_pHead;
    // Eight columns a band: tile 10 is band 1, column 2. With tiles of 13 x 13 it spans x 26 to 38
    // and y 13 to 25, both ends included. Tiles at the right and bottom may reach past the
    // drawing.
    const uint32_t band = (i >> 3) & 7, column = i & 7;
    t.m_nTop = static_cast<uint16_t>(band * map->m_nTileHeight);
    t.m_nBottom = static_cast<uint16_t>(t.m_nTop + map->m_nTileHeight - 1);
    t.m_nLeft = static_cast<uint16_t>(column * map->m_nTileWidth);
    t.m_nRight = static_cast<uint16_t>(t.m_nLeft + map->m_nTileWidth - 1);
  }
  // A stamp taken before the rebuild must not vouch for the new tiles.
  LowerAll(map);
  return 1;
}

// Forgets which object owns each pixel but keeps pairs, dirty marks and the id counter. All ids
// drop to 0, so each tile counts as lowered.
int qorZQV_DrawMap_InitDepthBuffer(ZQV_DEPTH_INFO* map) {
  if (map == nullptr) return 0;
  QorPF_MemSet(map->m_pDepth, 0,
               static_cast<size_t>(map->m_nWidth) * map->m_nHeight * sizeof(uint16_t));
  LowerAll(map);
  return 1;
}

// The pointer is dead afterwards; a caller that keeps it in a structure has to clear it, as
// qorZQV_Draw_ClearDrawingBufferData does.
int qorZQV_DrawMap_FreeDepthInfo(ZQV_DEPTH_INFO* map) {
  if (map == nullptr) return 0;
  FreeRectList(map);
  QorPF_MemFreeRelease(map->m_pDepth);
  QorPF_MemFreeRelease(map);
  return 1;
}

// Makes an object the current one. An id of 0 asks for the next free number, so objects numbered
// later get higher ids and lie on top; an id already given is kept.
int qorZQV_DrawMap_UpdateDepthInfo(ZQV_DEPTH_INFO* map, uint16_t* objectId) {
  if (map == nullptr || objectId == nullptr) return 0;
  if (*objectId == kZqvUntrackedId) {
    map->m_nCurrentId = 0;
    return 1;
  }
  if (*objectId == 0) {
    // When the numbers run out, the object's id stays 0 and the current id does not change.
    if (map->m_nIdCounter >= kZqvLastDrawingId) return 0;
    *objectId = ++map->m_nIdCounter;
  }
  map->m_nCurrentId = *objectId;
  return 1;
}

int qorZQV_DrawMap_DrawDepthBuffer(uint16_t id, ZQV_DEPTH_INFO* map, uint32_t pixel, int mode) {
  return DepthTest(id, map, pixel, mode, false);
}

// Differs from the plain form when drawing under a higher id: the pixel is refused even in a tile
// with a highlighter. Erasing is the same.
int qorZQV_DrawMap_DrawDepthBuffer_Update(uint16_t id, ZQV_DEPTH_INFO* map, uint32_t pixel,
                                          int mode) {
  return DepthTest(id, map, pixel, mode, true);
}

int qorZQV_DrawMap_DrawDepthBuffer_Fluor(uint16_t id, ZQV_DEPTH_INFO* map, uint32_t pixel,
                                         int mode) {
  // Highlighter form of the test: being under a higher id does not stop it. The pixel is set to 0
  // and may be written, and the refusals left are a pixel that already has this id and one outside
  // the drawing.
  if (map == nullptr) return 0;
  if (id == kZqvUntrackedId) return 1;
  uint16_t* slot;
  ZQV_DEPTH_TABLE* t;
  if (!Locate(map, pixel, &slot, &t)) return 0;
  const uint16_t cur = *slot;
  if (mode == ZQV_DEPTH_DRAW) {
    if (id == cur) return 0;
    if (id > cur) {
      if (cur != 0 && map->m_bNoOverlap == 0) {
        // Must be set before the call: qorZQV_AddNewNode_DepthTable then notes the id as the
        // tile's highlighter instead of adding a pair, and takes the flag back.
        t->m_bHighlighter = 1;
        qorZQV_AddNewNode_DepthTable(t, cur, id, TileOf(map, t));
      }
      *slot = id;
      return 1;
    }
    map->m_bErase = 0;
    t->m_bHighlighter = 1;
    qorZQV_AddNewNode_DepthTable(t, cur, id, TileOf(map, t));
    *slot = 0;
    Lower(t);
    return 1;
  }
  if (cur == 0) return 1;
  *slot = 0;
  Lower(t);
  Dirty(map, t);
  // Stays set until the deleting walk reaches this tile, where it allows the tile's highlighter id
  // to be released.
  t->m_bHighlighter = 1;
  map->m_bErase = 1;
  return 1;
}

uint32_t qorZQV_GetRectIndex(const ZQV_DEPTH_INFO* map, uint32_t pixel) {
  if (map == nullptr || map->m_nWidth == 0 || map->m_nTileWidth == 0 || map->m_nTileHeight == 0)
    return 0;
  // With width 100 and tiles of 13 x 13, pixel 2730 lies in band 2730 / 1300 = 2 and column 30 /
  // 13 = 2, which is tile 18. A result past the grid is held at the last tile.
  const uint32_t band = pixel / (static_cast<uint32_t>(map->m_nWidth) * map->m_nTileHeight);
  const uint32_t column = (pixel % map->m_nWidth) / map->m_nTileWidth;
  const uint32_t index = band * 8 + column;
  return index < kZqvDrawMapTiles ? index : kZqvDrawMapTiles - 1;
}

int qorZQV_GetRect(const ZQV_DEPTH_INFO* map, uint32_t tile, ZQV_RECT* out) {
  if (map == nullptr || out == nullptr || map->m_pRectList == nullptr || tile >= kTableCount)
    return 0;
  // The stored edges are inclusive and ZQV_RECT is exclusive at the right and bottom, hence the
  // added 1. The rectangle is not cut to the drawing.
  const ZQV_DEPTH_TABLE& t = map->m_pRectList[tile];
  *out = ZQV_RECT{static_cast<int16_t>(t.m_nLeft), static_cast<int16_t>(t.m_nRight + 1),
                  static_cast<int16_t>(t.m_nTop), static_cast<int16_t>(t.m_nBottom + 1)};
  return 1;
}

// Adds a pair once to a sorted list, or enables it again if it is there. The order of a and b does
// not matter, except for a highlighter, where b must be the stroke's id.
int qorZQV_AddNewNode_DepthTable(ZQV_DEPTH_TABLE* t, uint16_t a, uint16_t b, uint16_t tile) {
  if (t == nullptr || t->m_pHead == nullptr) return 0;
  if (t->m_bHighlighter) {
    t->m_bHighlighter = 0;
    // The first highlighter of a tile is kept; later ones do not replace it.
    if (t->m_nHighlighterId == 0) t->m_nHighlighterId = b;
    return 1;
  }
  const uint16_t lower = a < b ? a : b, upper = a < b ? b : a;
  ZQV_DEPTH_NODE* last = t->m_pLast;
  // Neighbouring pixels mostly repeat the same pair, so the last node met is tried before any
  // search.
  if (last != nullptr && last->m_nLowerId == lower && last->m_nUpperId == upper &&
      last->m_nTileIndex == tile) {
    last->m_bDisabled = 0;
    return 1;
  }
  // Every node before one that sorts before the pair sorts before it too and cannot hold it: the
  // search may start at the tail (appending in order) or at the last node met.
  ZQV_DEPTH_NODE* prev = t->m_pHead;
  if (t->m_pTail != nullptr && t->m_pTail != t->m_pHead && Before(t->m_pTail, lower, upper))
    prev = t->m_pTail;
  else if (last != nullptr && Before(last, lower, upper))
    prev = last;
  for (ZQV_DEPTH_NODE* n = prev->m_pNext; n != nullptr; prev = n, n = n->m_pNext) {
    ++g_tableSteps;
    if (n->m_nLowerId == lower && n->m_nUpperId == upper && n->m_nTileIndex == tile) {
      n->m_bDisabled = 0;
      t->m_pLast = n;
      return 1;
    }
    // The order allows stopping here. Adding (2, 5) to (1, 4), (3, 7) stops at (3, 7) with prev at
    // (1, 4), and the new node goes between them. Equal pairs of other tiles, as the redraw list
    // has them, are passed over.
    if (n->m_nLowerId > lower || (n->m_nLowerId == lower && n->m_nUpperId > upper)) break;
  }
  ZQV_DEPTH_NODE* node = NewNode(lower, upper, tile);
  if (node == nullptr) return 0;
  node->m_pNext = prev->m_pNext;
  prev->m_pNext = node;
  // The tail has to stay the last node, or the shortcut above would start from the wrong place.
  if (node->m_pNext == nullptr) t->m_pTail = node;
  t->m_pLast = node;
  ++t->m_nNodeCount;
  return 1;
}

// Takes the predecessor, since the list is linked one way. Tail, cursor and last node are moved
// off the node before it is freed.
int qorZQV_DeleteNextNode_DepthTable(ZQV_DEPTH_TABLE* t, ZQV_DEPTH_NODE* node) {
  if (t == nullptr || node == nullptr || node->m_pNext == nullptr) return 0;
  ZQV_DEPTH_NODE* gone = node->m_pNext;
  node->m_pNext = gone->m_pNext;
  if (t->m_pTail == gone) t->m_pTail = node;
  // Stepping back lets a running walk go on with the node that followed the deleted one.
  if (t->m_pCursor == gone) t->m_pCursor = node;
  if (t->m_pLast == gone) t->m_pLast = nullptr;
  QorPF_MemFreeRelease(gone);
  if (t->m_nNodeCount > 0) --t->m_nNodeCount;
  return 1;
}

// One step of a walk: returns the predecessor of the next node with this id and moves the cursor
// onto that node. The caller puts the cursor on the head first and calls until null comes back.
ZQV_DEPTH_NODE* qorZQV_FindAllPreNode_CurDepthTable(ZQV_DEPTH_TABLE* t, uint16_t id) {
  if (t == nullptr || t->m_pCursor == nullptr) return nullptr;
  ZQV_DEPTH_NODE* prev = t->m_pCursor;
  ZQV_DEPTH_NODE* n = prev->m_pNext;
  if (n == nullptr) return nullptr;
  // In a tile with a highlighter each node is returned, whatever its ids.
  if (t->m_nHighlighterId == 0) {
    for (; n != nullptr; prev = n, n = n->m_pNext) {
      // The lower id leads the order and is the smaller of the two, so no later node can hold id.
      // For id 4, the nodes (1, 4) and (4, 6) are found and (5, 8) ends the walk.
      if (n->m_nLowerId > id) return nullptr;
      if (n->m_nLowerId == id || n->m_nUpperId == id) break;
    }
    if (n == nullptr) return nullptr;
  }
  t->m_pCursor = n;
  return prev;
}

ZQV_DEPTH_NODE* qorZQV_FindPreNode_DepthTable(ZQV_DEPTH_NODE* head, uint16_t a, uint16_t b) {
  // A 0 matches any id on its side: (4, 0) finds a pair with lower id 4, (0, 4) one with upper id
  // 4. Disabled nodes are passed over.
  if (head == nullptr || (a == 0 && b == 0)) return nullptr;
  for (ZQV_DEPTH_NODE* prev = head; prev->m_pNext != nullptr; prev = prev->m_pNext) {
    const ZQV_DEPTH_NODE* n = prev->m_pNext;
    if (n->m_bDisabled) continue;
    const bool match = b == 0   ? n->m_nLowerId == a
                       : a != 0 ? (n->m_nLowerId == a && n->m_nUpperId == b)
                                : n->m_nUpperId == b;
    if (match) return prev;
  }
  return nullptr;
}

int qorZQV_DisableNode(void*, ZQV_DEPTH_NODE* node) {
  if (node == nullptr || node->m_pNext == nullptr) return 0;
  // The argument is the predecessor, as the find functions return it. The node stays in its list
  // and comes back to use when the same pair is added again.
  node->m_pNext->m_bDisabled = 1;
  return 1;
}

// Follows a drawing pass: takes each dirty tile off the mask and, where a highlighter is present,
// lists the objects to paint again. The overlap pairs themselves stay.
int qorZQV_DrawMap_FindAllPreNode_WholeDepthTable_Draw(ZQV_DEPTH_INFO* map, uint16_t id,
                                                       int collect) {
  if (map == nullptr || map->m_pRectList == nullptr) return 0;
  ZQV_DEPTH_TABLE* redraw = Redraw(map);
  int ok = 1;
  ForDirty(map, [&](uint32_t i, ZQV_DEPTH_TABLE* t) {
    t->m_bDirty = 0;
    map->m_nDirtyMask &= ~(uint64_t{1} << i);
    t->m_pCursor = t->m_pHead;
    for (ZQV_DEPTH_NODE* prev; (prev = qorZQV_FindAllPreNode_CurDepthTable(t, id)) != nullptr;) {
      const ZQV_DEPTH_NODE* n = prev->m_pNext;
      if (collect == 1 && n->m_bDisabled == 0 && t->m_nHighlighterId != 0) {
        // Collects the object itself and those above it: for id 4 the pair (2, 6) adds 6 alone.
        // Entries are stored as (0, object), so the redraw list is sorted by object from bottom to
        // top and holds each one once a tile.
        if ((n->m_nLowerId >= id && n->m_nLowerId != 0 &&
             !qorZQV_AddNewNode_DepthTable(redraw, 0, n->m_nLowerId, n->m_nTileIndex)) ||
            (n->m_nUpperId >= id && n->m_nUpperId != 0 &&
             !qorZQV_AddNewNode_DepthTable(redraw, 0, n->m_nUpperId, n->m_nTileIndex)))
          return ok = 0, false;
      }
    }
    return true;
  });
  return ok;
}

// Follows an erasing pass: lists the objects to paint again in the dirty tiles and removes the
// pairs of the erased id. If a redraw entry cannot be allocated, the walk ends and later tiles
// stay dirty.
int qorZQV_DrawMap_FindAllPreNode_WholeDepthTable_Delete(ZQV_DEPTH_INFO* map, uint16_t id,
                                                         int collect) {
  if (map == nullptr || map->m_pRectList == nullptr) return 0;
  ZQV_DEPTH_TABLE* redraw = Redraw(map);
  int ok = 1;
  ForDirty(map, [&](uint32_t i, ZQV_DEPTH_TABLE* t) {
    t->m_bDirty = 0;
    map->m_nDirtyMask &= ~(uint64_t{1} << i);
    t->m_pCursor = t->m_pHead;
    for (ZQV_DEPTH_NODE* prev; (prev = qorZQV_FindAllPreNode_CurDepthTable(t, id)) != nullptr;) {
      const ZQV_DEPTH_NODE* n = prev->m_pNext;
      if (collect == 1 && n->m_bDisabled == 0) {
        if (t->m_nHighlighterId != 0) {
          // With a highlighter both partners of every enabled pair are repainted, whether above or
          // below, as the tests there clear pixels regardless of the order.
          for (uint16_t other : {n->m_nLowerId, n->m_nUpperId})
            if (other != id && other != 0 &&
                !qorZQV_AddNewNode_DepthTable(redraw, 0, other, n->m_nTileIndex))
              return ok = 0, false;
        } else if (n->m_nUpperId == id && n->m_nLowerId != 0 &&
                   !qorZQV_AddNewNode_DepthTable(redraw, 0, n->m_nLowerId, n->m_nTileIndex)) {
          return ok = 0, false;
        }
      }
      // DeleteNextNode moves the cursor back to the predecessor when it held the node.
      if (n->m_nLowerId == id || n->m_nUpperId == id) qorZQV_DeleteNextNode_DepthTable(t, prev);
    }
    // Has to come after the walk, which depends on m_nHighlighterId to visit every node. The id is
    // released when the erased object is the tile's highlighter.
    if (t->m_bHighlighter) {
      t->m_bHighlighter = 0;
      if ((t->m_nHighlighterId & 0xFFFF) == id) t->m_nHighlighterId = 0;
    }
    return true;
  });
  return ok;
}

// Chooses between a partial redraw and none, then runs the walk that fits the last depth test. The
// result 1 means the redraw list was to be filled; with 0 the pairs are maintained but nothing is
// collected.
int qorZQV_DrawMap_FindAllPreNode_WholeDepthTable(ZQV_DEPTH_INFO* map, uint16_t id,
                                                  const ZQV_OBJECT* obj, int restoreMode) {
  if (map == nullptr || map->m_pRectList == nullptr) return 0;
  int partial = 1;
  const int32_t type = obj != nullptr ? obj->m_eType : 0;
  if (restoreMode == 2 &&
      (type == ZQV_OBJECT_TEXT || type == ZQV_OBJECT_STAMP || type == ZQV_OBJECT_DIAGRAM)) {
    partial = 0;
  } else {
    // Only reads the dirty tiles; their marks are still needed by the walks below. A highlighter,
    // or too many pairs in total, rules out the partial redraw.
    uint32_t sum = 0;
    ForDirty(map, [&](uint32_t, const ZQV_DEPTH_TABLE* t) {
      sum += t->m_nNodeCount;
      if (t->m_bHighlighter == 1 || t->m_nHighlighterId != 0 || sum >= kZqvPartialRedrawLimit) {
        partial = 0;
        return false;
      }
      return true;
    });
  }
  // An animated object gets the partial form whatever was decided above. The walk chosen by
  // restoreMode uses up the dirty marks, so after it succeeds the walk below finds no tile left.
  if (obj != nullptr && obj->m_nAniState >= 1) {
    if (restoreMode == 1) qorZQV_DrawMap_FindAllPreNode_WholeDepthTable_Delete(map, id, 1);
    if (restoreMode == 2) qorZQV_DrawMap_FindAllPreNode_WholeDepthTable_Draw(map, id, 1);
    partial = 1;
  }
  if (map->m_bErase == 1)
    qorZQV_DrawMap_FindAllPreNode_WholeDepthTable_Delete(map, id, partial);
  else
    qorZQV_DrawMap_FindAllPreNode_WholeDepthTable_Draw(map, id, partial);
  return partial;
}

// Steps through the redraw list without changing it. A null cursor starts at the head, and at the
// end the call returns 0 and leaves the cursor where it was.
int qorZQV_DrawMap_GetRedrawInfo(ZQV_DEPTH_INFO* map, void*, uint16_t* id, ZQV_RECT* rect,
                                 ZQV_DEPTH_NODE** cursor) {
  if (map == nullptr || map->m_pRectList == nullptr || cursor == nullptr) return 0;
  ZQV_DEPTH_NODE* from = *cursor != nullptr ? *cursor : Redraw(map)->m_pHead;
  ZQV_DEPTH_NODE* n = from->m_pNext;
  if (n == nullptr) return 0;
  // Redraw entries carry the object in the upper id; the lower one is 0.
  if (id != nullptr) *id = n->m_nUpperId;
  if (rect != nullptr) qorZQV_GetRect(map, n->m_nTileIndex, rect);
  *cursor = n;
  return 1;
}

// Frees the nodes, so a cursor from qorZQV_DrawMap_GetRedrawInfo must not be used after this.
int qorZQV_DrawMap_ClearRedrawInfo(ZQV_DEPTH_INFO* map) {
  if (map == nullptr || map->m_pRectList == nullptr) return 0;
  ZQV_DEPTH_TABLE* t = Redraw(map);
  if (t->m_pHead == nullptr) return 0;
  FreeList(t);
  return 1;
}

uint64_t qorZQV_DrawMap_Stamp() { return g_stamp; }

// Tells whether no pixel id in the tiles under rect was lowered after the stamp. It works by whole
// tiles, so a change beside the rectangle in the same tile also gives 0. Ids raised by drawing on
// top do not count.
int qorZQV_DrawMap_KeptSince(const ZQV_DEPTH_INFO* map, const ZQV_RECT* rect, uint64_t stamp) {
  if (map == nullptr || map->m_pRectList == nullptr || rect == nullptr || stamp == 0 ||
      map->m_nTileWidth == 0 || map->m_nTileHeight == 0)
    return 0;
  // The columns and bands of tiles the rectangle meets inside the drawing.
  const int left = rect->nLeft < 0 ? 0 : rect->nLeft, top = rect->nTop < 0 ? 0 : rect->nTop;
  const int right = rect->nRight > map->m_nWidth ? map->m_nWidth : rect->nRight;
  const int bottom = rect->nBottom > map->m_nHeight ? map->m_nHeight : rect->nBottom;
  // Nothing of the rectangle lies inside the drawing, so nothing can have changed.
  if (right <= left || bottom <= top) return 1;
  // The right and bottom edges are exclusive, hence the - 1: with tiles 13 wide, x from 20 to 40
  // meets columns 20 / 13 = 1 to 39 / 13 = 3.
  const int c1 = (right - 1) / map->m_nTileWidth, b1 = (bottom - 1) / map->m_nTileHeight;
  for (int b = top / map->m_nTileHeight; b <= b1 && b < 8; ++b)
    for (int c = left / map->m_nTileWidth; c <= c1 && c < 8; ++c) {
      const ZQV_DEPTH_TABLE& t = map->m_pRectList[b * 8 + c];
      if (t.m_nHighlighterId != 0 || t.m_bHighlighter != 0 || t.m_nLowered > stamp) return 0;
    }
  return 1;
}

// Removes an object's pairs from all tiles, dirty or not. The pixel ids and the redraw list are
// left alone.
int qorZQV_DrawMap_DeleteObject(ZQV_DEPTH_INFO* map, uint16_t id) {
  if (map == nullptr || map->m_pRectList == nullptr) return 0;
  for (uint32_t i = 0; i < map->m_nTileCount; ++i) {
    ZQV_DEPTH_TABLE* t = &map->m_pRectList[i];
    if (t->m_pHead == nullptr) return 0;
    ZQV_DEPTH_NODE* prev = t->m_pHead;
    while (prev->m_pNext != nullptr) {
      const ZQV_DEPTH_NODE* n = prev->m_pNext;
      // After a deletion prev stays, because its new successor has not been looked at yet.
      if (n->m_nLowerId == id || n->m_nUpperId == id)
        qorZQV_DeleteNextNode_DepthTable(t, prev);
      else
        prev = prev->m_pNext;
    }
    t->m_pCursor = t->m_pHead;
  }
  return 1;
}

}  // extern "C"

uint64_t qorZQV_DepthTableSteps() { return g_tableSteps; }
