// Draw map: depth tests, overlap lists per tile, the decision between partial and full redraw,
// the redraw list and the tile grid of every drawing size.
#include <gtest/gtest.h>

#include <vector>

#include "zqv_drawmap.h"

namespace {

// Drives the draw map directly, with no pixel buffers: a test asks for pixels under object ids and
// then inspects depths, tile lists and flags. A result of 1 from a depth test lets the object
// touch the pixel, 0 keeps it off. Where a newer id covers an older one, the tile records the
// pair, and erasing marks the tile dirty. The collection step then uses dirty tiles and their
// pairs to choose between a partial redraw, whose older objects are queued with their tile
// rectangles, and a full one. Each case starts from a new map, freed by the wrapper.
struct Map {
  ZQV_DEPTH_INFO* m = nullptr;
  Map(int w = 480, int h = 480) { EXPECT_EQ(qorZQV_DrawMap_InitDepthInfo(&m, w, h), 1); }
  ~Map() { qorZQV_DrawMap_FreeDepthInfo(m); }
  // Depth index in row order: on a 480-wide map, pixel 5, 5 is 5 * 480 + 5 = 2405.
  uint32_t Pixel(int x, int y) const {
    return static_cast<uint32_t>(y) * m->m_nWidth + static_cast<uint32_t>(x);
  }
  ZQV_DEPTH_TABLE& Tile(uint32_t i) const { return m->m_pRectList[i]; }
  // The head is a sentinel without a pair, so the walk starts at its successor. No flag is
  // checked, so a disabled node would be listed as well.
  std::vector<std::pair<int, int>> Nodes(uint32_t table) const {
    std::vector<std::pair<int, int>> out;
    for (ZQV_DEPTH_NODE* n = Tile(table).m_pHead->m_pNext; n != nullptr; n = n->m_pNext)
      out.emplace_back(n->m_nLowerId, n->m_nUpperId);
    return out;
  }
};

using Pairs = std::vector<std::pair<int, int>>;

TEST(DrawMap, CreationStateAndGrid) {
  Map map;
  EXPECT_EQ(map.m->m_nIdCounter, 0);
  EXPECT_EQ(map.m->m_bErase, 1u);
  EXPECT_EQ(map.m->m_bNoOverlap, 0u);
  // (480 + 2) >> 3 gives tiles of 60 pixels, eight each way, 64 in all. Tiles are numbered row by
  // row, so index 9 is 1 * 8 + 1.
  EXPECT_EQ(map.m->m_nTileWidth, 60);
  EXPECT_EQ(map.m->m_nTileCount, 64u);
  ZQV_RECT r{};
  ASSERT_EQ(qorZQV_GetRect(map.m, 9, &r), 1);  // band 1, column 1
  EXPECT_EQ(r.nLeft, 60);
  EXPECT_EQ(r.nRight, 120);
  EXPECT_EQ(r.nTop, 60);
  EXPECT_EQ(r.nBottom, 120);
  EXPECT_EQ(qorZQV_GetRectIndex(map.m, map.Pixel(479, 479)), 63u);
  EXPECT_EQ(qorZQV_GetRect(map.m, 9, nullptr), 0);
}

// Width 481 shows the problem: (481 + 2) >> 3 is 60, and eight such tiles end at 480, leaving out
// the last column. For size 1 the formula even gives 0.
TEST(DrawMap, EveryPixelLiesInsideItsTileForAnySize) {
  // Sizes whose (size + 2) >> 3 tiles fall short of the drawing get a covering grid.
  for (auto [w, h] : std::vector<std::pair<int, int>>{
           {480, 480}, {481, 485}, {13, 9}, {7, 3}, {1, 1}, {483, 240}}) {
    Map map(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t t = qorZQV_GetRectIndex(map.m, map.Pixel(x, y));
        ASSERT_LT(t, 64u) << w << "x" << h;
        ZQV_RECT r{};
        qorZQV_GetRect(map.m, t, &r);
        // Right and bottom are exclusive, so a pixel on a shared edge belongs to the later tile
        // only.
        ASSERT_TRUE(x >= r.nLeft && x < r.nRight && y >= r.nTop && y < r.nBottom)
            << w << "x" << h << " pixel " << x << "," << y << " tile " << t;
      }
  }
}

TEST(DrawMap, SameIdDrawsAPixelOnce) {
  Map map;
  EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer(1, map.m, map.Pixel(5, 5), ZQV_DEPTH_DRAW), 1);
  // The depth already holds id 1, so a stroke that crosses its own pixels does not write them
  // twice. The highlighter variant follows the same rule.
  EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer(1, map.m, map.Pixel(5, 5), ZQV_DEPTH_DRAW), 0);
  EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer_Fluor(1, map.m, map.Pixel(5, 5), ZQV_DEPTH_DRAW), 0);
}

TEST(DrawMap, OverlapRecordedOncePerTile) {
  Map map;
  // Id 3 over two tiles (columns 0 and 1), id 5 over many of its pixels.
  for (int x = 50; x < 70; ++x)
    for (int y = 0; y < 4; ++y)
      qorZQV_DrawMap_DrawDepthBuffer(3, map.m, map.Pixel(x, y), ZQV_DEPTH_DRAW);
  for (int x = 50; x < 70; ++x)
    for (int y = 0; y < 4; ++y)
      EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer(5, map.m, map.Pixel(x, y), ZQV_DEPTH_DRAW), 1);
  // Columns 50 to 59 lie in tile 0 and 60 to 69 in tile 1. Each tile sees 40 covered pixels but
  // keeps a single node, with the older id first.
  EXPECT_EQ(map.Nodes(0), (Pairs{{3, 5}}));
  EXPECT_EQ(map.Nodes(1), (Pairs{{3, 5}}));
  EXPECT_EQ(map.Tile(0).m_nNodeCount, 1);
  EXPECT_EQ(map.Tile(0).m_pHead->m_pNext->m_nTileIndex, 0);
  EXPECT_EQ(map.Tile(1).m_pHead->m_pNext->m_nTileIndex, 1);
  // An older object under a newer one is hidden.
  EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer(3, map.m, map.Pixel(55, 1), ZQV_DEPTH_DRAW), 0);
  // With the no-overlap flag nothing more is recorded.
  map.m->m_bNoOverlap = 1;
  // Id 7 is newer than the 5 stored there, so without the flag this would add a pair to tile 0.
  qorZQV_DrawMap_DrawDepthBuffer(7, map.m, map.Pixel(55, 1), ZQV_DEPTH_DRAW);
  EXPECT_EQ(map.Nodes(0), (Pairs{{3, 5}}));
}

TEST(DrawMap, ListsStaySortedAndHoldEachPairOnce) {
  Map map;
  ZQV_DEPTH_TABLE& t = map.Tile(4);
  // The order of the two ids does not matter: 9, 5 is stored as 5, 9, so the later 5, 9 is a
  // duplicate and six calls leave five nodes. The list is sorted by lower id, then by upper id.
  for (auto [a, b] : Pairs{{9, 5}, {3, 7}, {4, 3}, {5, 9}, {2, 8}, {3, 6}})
    ASSERT_EQ(qorZQV_AddNewNode_DepthTable(&t, a, b, 4), 1);
  EXPECT_EQ(map.Nodes(4), (Pairs{{2, 8}, {3, 4}, {3, 6}, {3, 7}, {5, 9}}));
  EXPECT_EQ(t.m_nNodeCount, 5);
  // A disabled node comes back instead of a duplicate.
  ZQV_DEPTH_NODE* before = qorZQV_FindPreNode_DepthTable(t.m_pHead, 3, 6);
  ASSERT_NE(before, nullptr);
  // Works on the node after the one passed in. That node stays linked and counted but is no longer
  // found, so adding 6, 3 revives it and the count stays 5.
  EXPECT_EQ(qorZQV_DisableNode(nullptr, before), 1);
  EXPECT_EQ(qorZQV_FindPreNode_DepthTable(t.m_pHead, 3, 6), nullptr);
  qorZQV_AddNewNode_DepthTable(&t, 6, 3, 4);
  EXPECT_EQ(t.m_nNodeCount, 5);
  EXPECT_NE(qorZQV_FindPreNode_DepthTable(t.m_pHead, 3, 6), nullptr);
  EXPECT_EQ(qorZQV_FindPreNode_DepthTable(t.m_pHead, 0, 0), nullptr);
  // A 0 as lower id matches any lower id, so 0, 9 finds the predecessor of 5, 9. With both ids 0
  // nothing is found.
  EXPECT_EQ(qorZQV_FindPreNode_DepthTable(t.m_pHead, 0, 9)->m_pNext->m_nLowerId, 5);
  // Highlighter flag: the insertion records the id instead of a node.
  t.m_bHighlighter = 1;
  // The flag is used up by this one insertion: it drops to 0 and the tile remembers id 11, while
  // the list is unchanged.
  EXPECT_EQ(qorZQV_AddNewNode_DepthTable(&t, 1, 11, 4), 1);
  EXPECT_EQ(t.m_bHighlighter, 0u);
  EXPECT_EQ(t.m_nHighlighterId, 11u);
  EXPECT_EQ(t.m_nNodeCount, 5);
  // Deleting the last node moves the tail back.
  ZQV_DEPTH_NODE* pre = qorZQV_FindPreNode_DepthTable(t.m_pHead, 5, 9);
  // The tail must follow the deletion, or a later append would hang on a freed node. A second call
  // finds nothing behind the new tail and returns 0.
  EXPECT_EQ(qorZQV_DeleteNextNode_DepthTable(&t, pre), 1);
  EXPECT_EQ(t.m_pTail, pre);
  EXPECT_EQ(qorZQV_DeleteNextNode_DepthTable(&t, pre), 0);
  // Removes the three pairs with lower id 3. 5, 9 went in the step before, so only 2, 8 remains.
  EXPECT_EQ(qorZQV_DrawMap_DeleteObject(map.m, 3), 1);
  EXPECT_EQ(map.Nodes(4), (Pairs{{2, 8}}));
}

TEST(DrawMap, ErasingNewerObjectQueuesTheOlderForItsTile) {
  Map map;
  for (int x = 0; x < 10; ++x)
    qorZQV_DrawMap_DrawDepthBuffer(3, map.m, map.Pixel(x, 70), ZQV_DEPTH_DRAW);
  for (int x = 5; x < 15; ++x)
    qorZQV_DrawMap_DrawDepthBuffer(5, map.m, map.Pixel(x, 70), ZQV_DEPTH_DRAW);
  // Row 70 is in the second band, so columns 0 to 14 are all in tile 8. The ids share columns 5 to
  // 9.
  ASSERT_EQ(map.Nodes(8), (Pairs{{3, 5}}));
  for (int x = 5; x < 15; ++x)
    EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer(5, map.m, map.Pixel(x, 70), ZQV_DEPTH_ERASE), 1);
  EXPECT_EQ(map.Tile(8).m_bDirty, 1u);
  ZQV_OBJECT pen{};
  pen.m_eType = ZQV_OBJECT_PEN;
  pen.m_nAniState = -1;
  // Reads the marks left by the erase pass, so it must come after it. It uses up the pair 3, 5,
  // queues id 3 for the tile and clears the dirty flag; 1 means a partial redraw is enough.
  EXPECT_EQ(qorZQV_DrawMap_FindAllPreNode_WholeDepthTable(map.m, 5, &pen, 1), 1);
  EXPECT_TRUE(map.Nodes(8).empty());
  EXPECT_EQ(map.Tile(8).m_bDirty, 0u);
  uint16_t id = 0;
  ZQV_RECT r{};
  ZQV_DEPTH_NODE* cursor = nullptr;
  // A null cursor starts at the first queued entry and each call moves it on. The rectangle is the
  // whole tile, not just the pixels erased.
  ASSERT_EQ(qorZQV_DrawMap_GetRedrawInfo(map.m, nullptr, &id, &r, &cursor), 1);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(r.nLeft, 0);
  EXPECT_EQ(r.nRight, 60);
  EXPECT_EQ(r.nTop, 60);
  EXPECT_EQ(r.nBottom, 120);
  EXPECT_EQ(qorZQV_DrawMap_GetRedrawInfo(map.m, nullptr, &id, &r, &cursor), 0);
  EXPECT_EQ(qorZQV_DrawMap_ClearRedrawInfo(map.m), 1);
  // Starting over proves that the queue was emptied, not merely that the old cursor had reached
  // its end.
  cursor = nullptr;
  EXPECT_EQ(qorZQV_DrawMap_GetRedrawInfo(map.m, nullptr, &id, &r, &cursor), 0);
}

TEST(DrawMap, ErasingCoveredObjectLeavesTheNewerAndQueuesNothing) {
  Map map;
  for (int x = 0; x < 10; ++x)
    qorZQV_DrawMap_DrawDepthBuffer(3, map.m, map.Pixel(x, 0), ZQV_DEPTH_DRAW);
  for (int x = 5; x < 15; ++x)
    qorZQV_DrawMap_DrawDepthBuffer(5, map.m, map.Pixel(x, 0), ZQV_DEPTH_DRAW);
  // Only columns 0 to 4 still belong to id 3. From 5 on, id 5 lies on top, so the erase is refused
  // and the depth stays 5.
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer(3, map.m, map.Pixel(x, 0), ZQV_DEPTH_ERASE),
              x < 5 ? 1 : 0)
        << x;
  EXPECT_EQ(map.m->m_pDepth[map.Pixel(7, 0)], 5);
  EXPECT_EQ(map.Tile(0).m_bDirty, 1u);
  ZQV_OBJECT pen{};
  pen.m_eType = ZQV_OBJECT_PEN;
  pen.m_nAniState = -1;
  EXPECT_EQ(qorZQV_DrawMap_FindAllPreNode_WholeDepthTable(map.m, 3, &pen, 1), 1);
  EXPECT_TRUE(map.Nodes(0).empty());
  // Index 64 comes after the tiles 0 to 63 and holds the redraw queue. Id 5 was never damaged, so
  // nothing is waiting there.
  EXPECT_TRUE(map.Nodes(64).empty());
}

TEST(DrawMap, TwentyOverlapNodesInDirtyTilesForceAFullRedraw) {
  // The limit lies between these two: 19 pairs still allow a partial redraw, 20 do not.
  for (auto [nodes, partial] : std::vector<std::pair<int, int>>{{19, 1}, {20, 0}}) {
    Map map;
    const uint16_t top = static_cast<uint16_t>(nodes + 1);
    for (int k = 1; k <= nodes; ++k) {
      qorZQV_DrawMap_DrawDepthBuffer(static_cast<uint16_t>(k), map.m, map.Pixel(k, 0),
                                     ZQV_DEPTH_DRAW);
      // Covers each id k at its own pixel with the same newest id, which yields one pair k, top
      // per pixel, all in tile 0 because k stays below 60.
      qorZQV_DrawMap_DrawDepthBuffer(top, map.m, map.Pixel(k, 0), ZQV_DEPTH_DRAW);
    }
    ASSERT_EQ(map.Tile(0).m_nNodeCount, nodes);
    // One erased pixel is enough to make the tile dirty, so that its pairs count towards the
    // limit.
    qorZQV_DrawMap_DrawDepthBuffer(top, map.m, map.Pixel(1, 0), ZQV_DEPTH_ERASE);
    ZQV_OBJECT pen{};
    pen.m_eType = ZQV_OBJECT_PEN;
    pen.m_nAniState = -1;
    EXPECT_EQ(qorZQV_DrawMap_FindAllPreNode_WholeDepthTable(map.m, top, &pen, 1), partial) << nodes;
  }
}

TEST(DrawMap, ChangedTextStampOrDiagramAlwaysRedrawsInFull) {
  for (int32_t type : {ZQV_OBJECT_TEXT, ZQV_OBJECT_STAMP, ZQV_OBJECT_DIAGRAM, ZQV_OBJECT_PEN}) {
    Map map;
    ZQV_OBJECT obj{};
    obj.m_eType = type;
    obj.m_nAniState = -1;
    // The map is empty, so the type alone decides. The last argument 2 stands for a changed
    // object, where the other tests pass 1 for an erased one.
    EXPECT_EQ(qorZQV_DrawMap_FindAllPreNode_WholeDepthTable(map.m, 1, &obj, 2),
              type == ZQV_OBJECT_PEN ? 1 : 0);
    // An object in its appearance animation is always restored partially.
    obj.m_nAniState = 1;
    EXPECT_EQ(qorZQV_DrawMap_FindAllPreNode_WholeDepthTable(map.m, 1, &obj, 2), 1);
  }
}

TEST(DrawMap, UntrackedIdPassesEveryTestWithoutTouchingTheMap) {
  Map map;
  qorZQV_DrawMap_DrawDepthBuffer(4, map.m, map.Pixel(2, 2), ZQV_DEPTH_DRAW);
  const std::vector<uint16_t> before(map.m->m_pDepth, map.m->m_pDepth + 480 * 480);
  for (auto test : {qorZQV_DrawMap_DrawDepthBuffer, qorZQV_DrawMap_DrawDepthBuffer_Update,
                    qorZQV_DrawMap_DrawDepthBuffer_Fluor})
    for (int mode : {ZQV_DEPTH_DRAW, ZQV_DEPTH_ERASE})
      for (int x : {1, 2, 3}) EXPECT_EQ(test(kZqvUntrackedId, map.m, map.Pixel(x, 2), mode), 1);
  EXPECT_EQ(std::vector<uint16_t>(map.m->m_pDepth, map.m->m_pDepth + 480 * 480), before);
  EXPECT_EQ(map.Tile(0).m_nNodeCount, 0);
  EXPECT_EQ(map.Tile(0).m_bDirty, 0u);
  uint16_t id = kZqvUntrackedId;
  // A stale current id must be reset to 0 for an untracked object, and the counter must not move,
  // so no id is used up.
  map.m->m_nCurrentId = 9;
  EXPECT_EQ(qorZQV_DrawMap_UpdateDepthInfo(map.m, &id), 1);
  EXPECT_EQ(map.m->m_nCurrentId, 0);
  EXPECT_EQ(map.m->m_nIdCounter, 0);
}

TEST(DrawMap, IdsEndAt0xFFFE) {
  Map map;
  // An id of 0 asks for a new one from the counter. A non-zero id, such as 7, is kept and just
  // becomes the current one.
  uint16_t a = 0, b = 7;
  EXPECT_EQ(qorZQV_DrawMap_UpdateDepthInfo(map.m, &a), 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(qorZQV_DrawMap_UpdateDepthInfo(map.m, &b), 1);
  EXPECT_EQ(map.m->m_nCurrentId, 7);
  map.m->m_nIdCounter = 0xFFFD;
  uint16_t c = 0, d = 0;
  EXPECT_EQ(qorZQV_DrawMap_UpdateDepthInfo(map.m, &c), 1);
  EXPECT_EQ(c, 0xFFFE);
  // 0xFFFE was the last id to give out. The request fails and leaves the caller's id at 0 instead
  // of wrapping round to ids in use.
  EXPECT_EQ(qorZQV_DrawMap_UpdateDepthInfo(map.m, &d), 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(qorZQV_DrawMap_UpdateDepthInfo(nullptr, &d), 0);
}

TEST(DrawMap, PartialRedrawTestNeverWritesUnderANewerObject) {
  Map map;
  qorZQV_DrawMap_DrawDepthBuffer(5, map.m, map.Pixel(0, 0), ZQV_DEPTH_DRAW);
  map.Tile(0).m_nHighlighterId = 5;
  // The drawing test repaints under a highlighter; the partial-redraw test does not.
  EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer_Update(3, map.m, map.Pixel(0, 0), ZQV_DEPTH_DRAW), 0);
  EXPECT_EQ(map.m->m_pDepth[0], 5);
  // The same id and pixel now pass because the covering id 5 is the tile's highlighter. The map
  // records the damage: depth 0 and a dirty tile.
  EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer(3, map.m, map.Pixel(0, 0), ZQV_DEPTH_DRAW), 1);
  EXPECT_EQ(map.m->m_pDepth[0], 0);
  EXPECT_EQ(map.m->m_bErase, 0u);
  EXPECT_EQ(map.Tile(0).m_bDirty, 1u);
}

TEST(DrawMap, LiveHighlighterMarksItsTiles) {
  Map map;
  qorZQV_DrawMap_DrawDepthBuffer(2, map.m, map.Pixel(0, 0), ZQV_DEPTH_DRAW);
  // Covering id 2 adds no pair here. The tile just stores the highlighter's id, so its list can't
  // tell what lies beneath.
  EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer_Fluor(4, map.m, map.Pixel(0, 0), ZQV_DEPTH_DRAW), 1);
  EXPECT_EQ(map.Tile(0).m_nHighlighterId, 4u);
  EXPECT_EQ(map.Tile(0).m_nNodeCount, 0);
  EXPECT_EQ(qorZQV_DrawMap_DrawDepthBuffer_Fluor(4, map.m, map.Pixel(0, 0), ZQV_DEPTH_ERASE), 1);
  EXPECT_EQ(map.m->m_pDepth[0], 0);
  EXPECT_EQ(map.Tile(0).m_bHighlighter, 1u);
  ZQV_OBJECT pen{};
  pen.m_eType = ZQV_OBJECT_PEN;
  pen.m_nAniState = -1;
  // A highlighter tile makes the restore a full one; the erase collection clears its marks.
  EXPECT_EQ(qorZQV_DrawMap_FindAllPreNode_WholeDepthTable(map.m, 4, &pen, 1), 0);
  EXPECT_EQ(map.Tile(0).m_bHighlighter, 0u);
  EXPECT_EQ(map.Tile(0).m_nHighlighterId, 0u);
}

}  // namespace
