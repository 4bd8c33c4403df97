// Draw map: the depth buffer of a page drawing and its id counter.
#include "message/zqv_drawmap.h"

#include "message/qor_pf.h"

extern "C" {

// Works on locals and sets *out only at the end, so a failure leaves it untouched. An earlier map
// there is overwritten, not freed.
int qorZQV_DrawMap_InitDepthInfo(ZQV_DEPTH_INFO** out, int width, int height) {
    // Both sides are stored as uint16_t, hence the limit of 65535.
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
    // Adding 2 before the division by 8 gives 60 for widths 478 to 485 and 61 from 486.
    map->m_nTileWidth = static_cast<uint16_t>((width + 2) >> 3);
    map->m_nTileHeight = static_cast<uint16_t>((height + 2) >> 3);
    map->m_nTileCount = 64;
    map->m_bErase = 1;
    *out = map;
    return 1;
}

int qorZQV_DrawMap_InitDepthBuffer(ZQV_DEPTH_INFO* map) {
    if (map == nullptr) return 0;
    QorPF_MemSet(map->m_pDepth, 0, static_cast<size_t>(map->m_nWidth) * map->m_nHeight * sizeof(uint16_t));
    return 1;
}

// The buffers go before the struct that holds their pointers. The caller's own pointer keeps the
// old address, so the caller must clear it.
int qorZQV_DrawMap_FreeDepthInfo(ZQV_DEPTH_INFO* map) {
    if (map == nullptr) return 0;
    QorPF_MemFreeRelease(map->m_pRectList);
    QorPF_MemFreeRelease(map->m_pDepth);
    QorPF_MemFreeRelease(map);
    return 1;
}

}  // extern "C"
