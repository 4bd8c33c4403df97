// Diagram shapes: a rectangle, ellipse or triangle, outlined or filled, drawn into a new image
// the size of the shape's bounding box; everything outside the shape holds the key colour. The
// caller frees the image with QorPF_MemFreeRelease.
#pragma once

#include <cstdint>

#include "zqv_object.h"

extern "C" {

struct ZQV_CORNER {
  int16_t x;
  int16_t y;
};

enum : int {
  ZQV_DIAGRAM_RECT = 0,
  ZQV_DIAGRAM_ELLIPSE = 1,
  ZQV_DIAGRAM_TRIANGLE = 2,
  ZQV_DIAGRAM_FILLED_RECT = 3,
  ZQV_DIAGRAM_FILLED_ELLIPSE = 4,
  ZQV_DIAGRAM_FILLED_TRIANGLE = 5,
};

extern const float ZQV_SINE_TABLE[91];
float ZQVSIN(int degrees);
float ZQVCOS(int degrees);
int QorZQV_GetRotatedRectangle(ZQV_CORNER* corners, const ZQV_RECT* rect, int angle);
int QorZQV_IsInside(const int32_t* points, int count, int32_t point);

// Dispatchers: 24 bits (red, green, blue bytes) and 16 bits (RGB565 words). rect is widened in
// place for the outline families; corners receives the four corners (rectangle, triangle).
uint8_t* QorZQV_GetDiagram_RGB24bit(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect, int type,
                                    int angle, uint8_t r, uint8_t g, uint8_t b, int thickness);
uint16_t* QorZQV_GetDiagram_RGB16bit(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                     int type, int angle, uint8_t r, uint8_t g, uint8_t b,
                                     int thickness);

// Carve family (24 bits)
uint8_t* QorZQV_DrawRectangle_RGB888(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                     int angle, uint8_t r, uint8_t g, uint8_t b, int thickness,
                                     int filled);
uint8_t* QorZQV_DrawEllipse_RGB888(ZQV_RECT* bounds, ZQV_RECT* rect, uint8_t r, uint8_t g,
                                   uint8_t b, int thickness, int filled);
uint8_t* QorZQV_DrawTriangle_RGB888(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                    int angle, uint8_t r, uint8_t g, uint8_t b, int thickness,
                                    int filled);
// Stroke family (16 bits, and blue-green-red bytes)
uint16_t* QorZQV_DrawRectangle_RGB565(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                      int angle, uint8_t r, uint8_t g, uint8_t b, int thickness,
                                      int filled);
uint16_t* QorZQV_DrawEllipse_RGB565(ZQV_RECT* bounds, ZQV_RECT* rect, uint8_t r, uint8_t g,
                                    uint8_t b, int thickness, int filled);
uint16_t* QorZQV_DrawTriangle_RGB565(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                     int angle, uint8_t r, uint8_t g, uint8_t b, int thickness,
                                     int filled);
uint8_t* QorZQV_DrawRectangle_BGR888(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                     int angle, uint8_t r, uint8_t g, uint8_t b, int thickness,
                                     int filled);
uint8_t* QorZQV_DrawEllipse_BGR888(ZQV_RECT* bounds, ZQV_RECT* rect, uint8_t r, uint8_t g,
                                   uint8_t b, int thickness, int filled);
uint8_t* QorZQV_DrawTriangle_BGR888(ZQV_CORNER* corners, ZQV_RECT* bounds, ZQV_RECT* rect,
                                    int angle, uint8_t r, uint8_t g, uint8_t b, int thickness,
                                    int filled);

// Lines with a square pen, in an image of bounds' width x height.
int QorZQV_DrawLineInBuffer_RGB888(uint8_t* image, const ZQV_RECT* bounds, int x0, int y0,
                                   int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b,
                                   int thickness, int filled);
int QorZQV_DrawLineInBuffer_BGR888(uint8_t* image, const ZQV_RECT* bounds, int x0, int y0,
                                   int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b,
                                   int thickness, int filled);
int QorZQV_DrawLineInBuffer_RGB565(uint16_t* image, const ZQV_RECT* bounds, int x0, int y0,
                                   int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b,
                                   int thickness, int filled);

// Filled family: images of (W + 1) x (H + 1) pixels in a background colour. Colours are three
// bytes red, green, blue.
int QorZQV_DrawFilledPolygon_RGB888(uint8_t* image, const ZQV_RECT* bounds,
                                    const ZQV_CORNER* points, int count, const uint8_t* shape,
                                    const uint8_t* background);
int QorZQV_DrawFilledPolygon_RGB565(uint16_t* image, const ZQV_RECT* bounds,
                                    const ZQV_CORNER* points, int count, const uint8_t* shape,
                                    const uint8_t* background);
uint8_t* QorZQV_DrawFilledTriangle_RGB888(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                          const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                          const uint8_t* background);
uint8_t* QorZQV_DrawFilledTriangle_BGR888(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                          const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                          const uint8_t* background);
uint16_t* QorZQV_DrawFilledTriangle_RGB565(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                           const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                           const uint8_t* background);
uint8_t* QorZQV_DrawFilledRectangle_RGB888(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                           const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                           const uint8_t* background);
uint8_t* QorZQV_DrawFilledRectangle_BGR888(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                           const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                           const uint8_t* background);
uint16_t* QorZQV_DrawFilledRectangle_RGB565(ZQV_CORNER* corners, ZQV_RECT* bounds,
                                            const ZQV_RECT* rect, int angle, const uint8_t* shape,
                                            const uint8_t* background);
uint8_t* QorZQV_DrawFilledEllipse_RGB888(const ZQV_RECT* rect, const uint8_t* shape,
                                         const uint8_t* background);
uint8_t* QorZQV_DrawFilledEllipse_BGR888(const ZQV_RECT* rect, const uint8_t* shape,
                                         const uint8_t* background);
uint16_t* QorZQV_DrawFilledEllipse_RGB565(const ZQV_RECT* rect, const uint8_t* shape,
                                          const uint8_t* background);

}  // extern "C"

// Pixel writes (each compare-and-write of one pixel) the shape builders have made in this process:
// the work a shape costs, for tests that bound it. Not part of the library's interface.
uint64_t qorZQV_DiagramPixelWrites();
