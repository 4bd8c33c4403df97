// Drawing data of a page: the pixel buffers of the drawing region and what goes with them.
#pragma once

#include <cstdint>

#include "message/zqv_drawmap.h"
#include "message/zqv_object.h"

extern "C" {

constexpr int kZqvUserImageSlots = 200;

// Background fields of the message header, read by the renderer.
struct ZQV_BACKGROUND {
    uint8_t m_cBackgroundStyle;  // 0 colour, 2 index image, 4 JPEG image, 5 lent back-screen image
    uint8_t m_cBackgroundColorR;
    uint8_t m_cBackgroundColorG;
    uint8_t m_cBackgroundColorB;
    uint8_t m_cBackgroundIndex;
};

struct ZQV_USER_IMAGE_SLOT {
    uint32_t m_nSize;
    uint8_t m_cCompactIndex;
    uint8_t m_bInUse;
};

struct ZQV_DRAWING_DATA {
    ZQV_BACKGROUND* m_pBackground;
    ZQV_RECT m_TRegion;
    uint8_t* m_pScreen;
    uint8_t* m_pBackgroundBuf;
    uint8_t* m_pForeground;
    uint8_t* m_pReference;
    uint8_t* m_pSpare;
    uint8_t* m_pBackScreen;  // lent by the application, not owned
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    uint32_t m_nBufferSize;
    uint32_t m_nBitsPerPixel;
    ZQV_USER_IMAGE_SLOT* m_pUserImages;  // kZqvUserImageSlots entries, owned
    uint8_t m_cUserImageInUse;
    uint8_t m_cUserImageFileNum;
    void* m_pRenderSpare;  // owned
    uint8_t m_cRenderSpare;
    ZQV_DEPTH_INFO* m_pDrawMap;  // owned
};

// Clears the foreground to the transparent key; full = 1 also makes a new draw map.
int qorZQV_Draw_ClearDrawingBufferData(ZQV_DRAWING_DATA* drawing, int full);

}  // extern "C"
