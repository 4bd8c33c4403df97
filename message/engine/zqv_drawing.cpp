// Drawing buffers: clearing the foreground to the transparent key.
#include "message/zqv_drawing.h"

#include "message/qor_pf.h"

namespace {

// Grey value of the key colour (255, 0, 255) for 8-bit drawings.
constexpr uint8_t kGreyKey = static_cast<uint8_t>((306 * 255 + 601 * 0 + 117 * 255) >> 10);

}  // namespace

extern "C" {

// Returns 0 for a null drawing, an unsupported depth or a draw map that cannot be built, and 1
// otherwise, even when there is no foreground to clear.
int qorZQV_Draw_ClearDrawingBufferData(ZQV_DRAWING_DATA* d, int full) {
    if (d == nullptr) return 0;
    const uint32_t bpp = d->m_nBitsPerPixel;
    if (bpp != 8 && bpp != 16 && bpp != 24) {
        qorZQV_DrawMap_FreeDepthInfo(d->m_pDrawMap);
        d->m_pDrawMap = nullptr;
        return 0;
    }
    if (full == 1) {
        qorZQV_DrawMap_FreeDepthInfo(d->m_pDrawMap);
        // qorZQV_DrawMap_InitDepthInfo writes this pointer only on success, so without the reset a
        // failed rebuild would leave it aimed at freed memory.
        d->m_pDrawMap = nullptr;
        if (!qorZQV_DrawMap_InitDepthInfo(&d->m_pDrawMap, static_cast<int>(d->m_nWidth),
                                          static_cast<int>(d->m_nHeight)))
            return 0;
    } else if (d->m_pDrawMap != nullptr) {
        qorZQV_DrawMap_InitDepthBuffer(d->m_pDrawMap);
        d->m_pDrawMap->m_bNoOverlap = 1;
    }
    uint8_t* px = d->m_pForeground;
    if (px == nullptr) return 1;
    const size_t pixels = static_cast<size_t>(d->m_nWidth) * d->m_nHeight;
    if (bpp == 24) {
        for (size_t i = 0; i < pixels; ++i) {
            px[3 * i] = 255;
            px[3 * i + 1] = 0;
            px[3 * i + 2] = 255;
        }
    } else if (bpp == 16) {
        for (size_t i = 0; i < pixels; ++i) {
            // Low byte first, this is 0xF81F, the 5-6-5 form of the key colour: red 31, green 0,
            // blue 31.
            px[2 * i] = 0x1F;
            px[2 * i + 1] = 0xF8;
        }
    } else {
        // One byte per pixel, so a plain fill does; the key is 423 * 255 = 107865, shifted right
        // by 10, which gives 105.
        QorPF_MemSet(px, kGreyKey, pixels);
    }
    return 1;
}

}  // extern "C"
