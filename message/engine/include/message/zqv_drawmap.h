// Draw map of a page drawing: which object drew each pixel last. The overlap tables and the
// redraw list hang off m_pRectList.
#pragma once

#include <cstdint>

extern "C" {

struct ZQV_DEPTH_TABLE;

struct ZQV_DEPTH_INFO {
    uint16_t m_nIdCounter;  // last id handed out
    uint16_t m_nCurrentId;
    uint16_t* m_pDepth;  // width x height ids, 0 = no object
    uint16_t m_nWidth;
    uint16_t m_nHeight;
    ZQV_DEPTH_TABLE* m_pRectList;  // 64 tiles and the redraw list; null until tiles are tracked
    uint16_t m_nTileWidth;
    uint16_t m_nTileHeight;
    uint32_t m_nTileCount;
    uint32_t m_bErase;
    uint32_t m_bNoOverlap;
};

int qorZQV_DrawMap_InitDepthInfo(ZQV_DEPTH_INFO** map, int width, int height);
int qorZQV_DrawMap_InitDepthBuffer(ZQV_DEPTH_INFO* map);
int qorZQV_DrawMap_FreeDepthInfo(ZQV_DEPTH_INFO* map);

}  // extern "C"
