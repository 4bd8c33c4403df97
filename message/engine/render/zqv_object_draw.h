// Drawing of whole objects into the page drawing: the object images of texts, stamps, user
// images and diagrams with their writers (whole and inside a clip rectangle), the user-image
// import, and the one entry through which editing draws or erases an object and restores what
// lay around it.
//
// Object images hold three bytes a pixel (as the application delivers them; a 16-bit drawing
// converts each pixel to RGB565 as it writes it), except diagram images of a 16-bit drawing,
// which are RGB565 words. The key pixel (255, 0, 255) / 0xF81F is never drawn.
#pragma once

#include <cstdint>

#include "zqv_drawing.h"
#include "zqv_object.h"

extern "C" {

struct ZQV_CONTEXT;

constexpr int kZqvMaxUserImagesInUse = 6;
constexpr int kZqvUserImageSide = 120;

// Fetch-and-draw operations; out is the object's rectangle after the operation.
int qorZQV_DrawTextOnMemory(void* app, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr,
                            ZQV_RECT* out);
int qorZQV_DrawStampOnMemory(void* app, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr,
                             ZQV_RECT* out);
int qorZQV_DrawImageOnMemory(void* app, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int32_t key,
                             int erase, int bgr, ZQV_RECT* out);
int qorZQV_DrawDiagramOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr,
                               int thickness, ZQV_RECT* out);

// Writers over the object's rectangle (row length = its width).
int qorZQV_DrawStampOnMemory_RGB24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const uint8_t* image,
                                      int erase, int bgr);
int qorZQV_DrawStampOnMemory_RGB16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const uint8_t* image,
                                      int erase);
int qorZQV_DrawTextOnMemory_RGB24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const uint8_t* image,
                                     int erase, int bgr);
int qorZQV_DrawTextOnMemory_RGB16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const uint8_t* image,
                                     int erase);
// Region writers: clip (right and bottom exclusive) is intersected in place with the object.
int qorZQV_UpdateStampOnRegion(void* ignored, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, uint8_t* image,
                               int bgr, ZQV_RECT* clip);
int qorZQV_UpdateImageOnRegion(void* ignored, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, uint8_t* image,
                               int bgr, ZQV_RECT* clip);
int qorZQV_UpdateTextOnRegion(void* ignored, ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, uint8_t* image,
                              int bgr, ZQV_RECT* clip);
int qorZQV_UpdateDiagramOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, uint8_t* image, int bgr,
                                 ZQV_RECT* clip);

// Drawing with restore: erase 0 draws, 1 erases; restore 0 none, 1 after erasing, 2 after a
// change; notify 1 hands the changed rectangle to the application.
int qorZQV_DrawObject(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                      int notify);
int qorZQV_DrawPen(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                   int notify);
int qorZQV_DrawText(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                    int notify);
int qorZQV_DrawStamp(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                     int notify);
int qorZQV_DrawDiagram(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr,
                       int restore, int notify);
// A user-image stamp as qorZQV_DrawStamp draws it, but leaving the error word alone; 0 also for
// any other object.
int qorZQV_DrawImage(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase, int bgr, int restore,
                     int notify);
int qorZQV_RestoreDrawing(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int bgr, int restore,
                          int notify, ZQV_RECT* out);

// Object image pixels handed to the depth test so far (for tests of the drawing's cost).
uint64_t qorZQV_ObjectPixelTests();

}  // extern "C"
