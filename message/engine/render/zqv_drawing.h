// Drawing data of a page: the pixel buffers of the drawing region and what goes with them.
#pragma once

#include <cstdint>

#include "zqv_drawmap.h"
#include "zqv_object.h"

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

// What the last building of an object's animation frame changed in it (frame coordinates, right
// and bottom exclusive; a dissolve lists the pixels it revealed instead). While armed, the next
// write of that object's frame covers only that part, since the rest of the frame is on the
// drawing already; the write disarms it and keeps the drawing rectangle it covered.
struct ZQV_ANI_CHANGE {
  const ZQV_OBJECT* m_pObject;
  int32_t m_nLeft, m_nTop, m_nRight, m_nBottom;
  const uint32_t* m_pPixels;  // null: the rectangle
  uint32_t m_nPixels;
  uint8_t m_bArmed;
  uint8_t m_bUsed;
  ZQV_RECT m_TDrawn;  // {-1, -1, -1, -1} when the write changed nothing
};

struct ZQV_DRAWING_DATA {
  ZQV_BACKGROUND* m_pBackground;
  ZQV_RECT m_TRegion;
  uint8_t* m_pScreen;
  uint8_t* m_pBackgroundBuf;
  uint8_t* m_pForeground;
  uint8_t* m_pReference;
  uint8_t* m_pSpare;
  uint8_t* m_pBackScreen;  // owned copy of the application's back-screen image (background style 5)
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
  ZQV_ANI_CHANGE m_TAniChange;
};

// Transparent key of each pixel form.
constexpr uint8_t kZqvKeyR = 255, kZqvKeyG = 0, kZqvKeyB = 255;
constexpr uint16_t kZqvKey565 = 0xF81F;

// Clears the foreground to the transparent key; full = 1 also makes a new draw map.
int qorZQV_Draw_ClearDrawingBufferData(ZQV_DRAWING_DATA* drawing, int full);
int qorZQV_Draw_MakeReferDrawingBuffer(ZQV_DRAWING_DATA* drawing);
int qorZQV_Draw_RestoreDrawingBuffer(ZQV_DRAWING_DATA* drawing);

// Composition of background and foreground into the screen buffer inside rect (null: the whole
// drawing; right and bottom exclusive). The result is the screen buffer, or null.
uint8_t* qorZQV_Draw_PrepareBufferImage2424(ZQV_DRAWING_DATA* drawing, const ZQV_RECT* rect,
                                            int backgroundOnly, int* mustFree, int bgr);
uint8_t* qorZQV_Draw_PrepareBufferImage1616(ZQV_DRAWING_DATA* drawing, const ZQV_RECT* rect,
                                            int backgroundOnly, int* mustFree);
uint8_t* qorZQV_Draw_PrepareBufferImage0808(ZQV_DRAWING_DATA* drawing, const ZQV_RECT* rect,
                                            int backgroundOnly, int* mustFree);
uint8_t* qorZQV_Draw_PrepareBufferImage0824(ZQV_DRAWING_DATA* drawing, const ZQV_RECT* rect,
                                            int backgroundOnly, int* mustFree);
uint8_t* qorZQV_Draw_PrepareScreenBufferImage(ZQV_DRAWING_DATA* drawing, const ZQV_RECT* rect,
                                              int* mustFree, int bgr);
// A new 24-bit image (red, green, blue) of the composed 16-bit drawing; the caller frees it.
uint8_t* qorZQV_Draw_AllocBufferImage1624(ZQV_DRAWING_DATA* drawing, int backgroundOnly);
uint8_t* qorZQV_Draw_Make24bitSaveBufferImage(ZQV_DRAWING_DATA* drawing, int backgroundOnly,
                                              int* mustFree, int bgr);
void ConvertImage_RGB565_To_RGB888(const uint16_t* source, uint8_t* target, int width, int height);

struct ZQV_CONTEXT;
// Composes rect (null: the whole drawing) and, when notify is set, hands it to the application.
int QorZQV_UpdateUIDrawing(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect, int notify);
int qorZQV_ClearForeground(ZQV_CONTEXT* ctx, void* app, int notify);

// Bytes of one buffer of width x height pixels at bitsPerPixel, or 0 when the depth is unknown
// or the size does not fit in 32 bits.
uint32_t qorZQV_Draw_BufferSize(uint32_t width, uint32_t height, uint32_t bitsPerPixel);

}  // extern "C"
