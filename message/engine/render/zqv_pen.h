// Pen styles: point primitives (dot, crayon block, highlighter square), the line walkers that
// place them along a segment, and the redraw of a whole stroke inside a clip rectangle.
//
// Segment rectangles are handed in with nLeft = -1 (0xFFFF); a drawing walker that finds it so
// fills it (inclusive bounds). Clip rectangles of the region forms: left <= x < right,
// top <= y < bottom.
#pragma once

#include <cstdint>

#include "zqv_drawing.h"
#include "zqv_object.h"

extern "C" {

// Declares the pen drawing interface in three layers: stroke entry points that take an object and
// a rectangle, line walkers that take one segment as two end points, and point primitives that
// take a single position. The Draw walkers carry an erase flag and a segment rectangle, while the
// Update walkers carry a read-only clip and have no erase flag. The primitives with a 24bit and a
// 16bit form split the work by pixel depth. Everything has C linkage, so the linker compares names
// only and all users must be built against the same parameter lists.
enum : uint8_t {
  ZQV_PEN_NORMAL = 0,
  ZQV_PEN_CRAYON = 1,
  ZQV_PEN_SHINY = 2,  // highlighter
  ZQV_PEN_DOT = 3,
};

// A table for thickness n holds 6 * n * n bytes: 6 for thickness 1, 96 for thickness 4, 600 for
// thickness 10. The primitives receive it as a bare pointer without a length, so table and
// thickness must come from the same choice; the table of 4 used with thickness 5 would be 54 bytes
// short.
extern const uint8_t g_cCrayonPatternThick1[6];
extern const uint8_t g_cCrayonPatternThick2[24];
extern const uint8_t g_cCrayonPatternThick3[54];
extern const uint8_t g_cCrayonPatternThick4[96];
extern const uint8_t g_cCrayonPatternThick5[150];
extern const uint8_t g_cCrayonPatternThick6[216];
extern const uint8_t g_cCrayonPatternThick7[294];
extern const uint8_t g_cCrayonPatternThick8[384];
extern const uint8_t g_cCrayonPatternThick9[486];
extern const uint8_t g_cCrayonPatternThick10[600];
// An index into this array must lie in 0..31; the crayon primitives take their sequenceIndex as a
// plain int, so the type does not enforce it.
extern const uint8_t g_cCrayonSequence[32];

struct ZQV_CONTEXT;

// Segment and stroke entry points
int qorZQV_DrawStrokePoint(ZQV_CONTEXT* ctx, void* app, const int16_t* xs, const int16_t* ys,
                           int count, int index, ZQV_OBJECT* obj, int thickness, int erase, int bgr,
                           ZQV_RECT* rect);
int qorZQV_RemoveLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int thickness,
                              ZQV_RECT* rect);
// The four style forms below have exactly this parameter list. There is no style argument, so the
// choice between them can only rest on what the arguments already hold.
int qorZQV_UpdateLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int thickness,
                              ZQV_RECT* clip);
int qorZQV_UpdateNormalLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int thickness,
                                    ZQV_RECT* clip);
int qorZQV_UpdateShinyLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int thickness,
                                   ZQV_RECT* clip);
int qorZQV_UpdateCrayonLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int thickness,
                                    ZQV_RECT* clip);
int qorZQV_UpdateDotLineOnRegion(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int bgr, int thickness,
                                 ZQV_RECT* clip);

// Line walkers
int qorZQV_DrawNormalLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0,
                                  int y0, int x1, int y1, int thickness, ZQV_RECT* rect);
int qorZQV_DrawShinyLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0,
                                 int y0, int x1, int y1, int thickness, ZQV_RECT* rect);
int qorZQV_DrawCrayonLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0,
                                  int y0, int x1, int y1, int thickness, ZQV_RECT* rect);
// lastX and lastY point to storage of the caller, which lets a position outlive one segment. Use
// the same pair for all segments of a stroke; the other styles have no such state.
int qorZQV_DrawDotLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0,
                               int y0, int x1, int y1, int thickness, int32_t* lastX,
                               int32_t* lastY, ZQV_RECT* rect);
int qorZQV_DrawDotSegment(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x0, int y0,
                          int x1, int y1, int thickness, int32_t* lastX, int32_t* lastY,
                          ZQV_RECT* rect);
int qorZQV_UpdateNormalLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                    int bgr, int x0, int y0, int x1, int y1, int thickness);
int qorZQV_UpdateShinyLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                   int bgr, int x0, int y0, int x1, int y1, int thickness);
int qorZQV_UpdateCrayonLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                    int bgr, int x0, int y0, int x1, int y1, int thickness);
int qorZQV_UpdateDotLineOnMemory(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                 int bgr, int x0, int y0, int x1, int y1, int thickness,
                                 int32_t* lastX, int32_t* lastY);
int qorZQV_UpdateDotSegment(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip, int bgr,
                            int x0, int y0, int x1, int y1, int thickness, int32_t* lastX,
                            int32_t* lastY);

// Point primitives (mode: ZQV_DEPTH_DRAW draws, ZQV_DEPTH_ERASE erases)
int qorZQV_PutDotPattern(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int bgr, int x, int y,
                         int thickness);
// Takes bgr because the order of the three colour bytes can differ at this depth; the 16-bit form
// has no such parameter.
int qorZQV_PutDotPattern24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int bgr, int x, int y,
                              int thickness);
int qorZQV_PutDotPattern16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int x, int y,
                              int thickness);
// Thickness comes before x and y here, but after them in the dot and highlighter primitives. All
// are int, so swapped arguments compile without a warning.
int qorZQV_PutCrayonPattern(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, const uint8_t* table,
                            int bgr, int thickness, int x, int y, int sequenceIndex);
// Works on a mode where the dispatching form above takes an erase flag, and gets the sequence
// array passed in rather than naming it itself.
int qorZQV_PutCrayonPattern24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode,
                                 const uint8_t* table, const uint8_t* sequence, int bgr,
                                 int thickness, int x, int y, int sequenceIndex);
int qorZQV_PutCrayonPattern16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode,
                                 const uint8_t* table, const uint8_t* sequence, int thickness,
                                 int x, int y, int sequenceIndex);
// The colour arrives as separate 8-bit channels in addition to obj, unlike in the dot and crayon
// primitives.
int qorZQV_PutFluorescence(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int erase, int bgr, int x, int y,
                           int thickness, uint8_t r, uint8_t g, uint8_t b);
int qorZQV_PutFluorescence24bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int bgr, int x,
                                int y, int thickness, uint8_t r, uint8_t g, uint8_t b);
int qorZQV_PutFluorescence16bit(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, int mode, int x, int y,
                                int thickness, uint8_t r, uint8_t g, uint8_t b);
// The PutUpdate forms have neither a mode nor an erase flag, so they cannot be asked to erase; the
// clip takes that place in the list.
int qorZQV_PutUpdateDotPattern(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip, int bgr,
                               int x, int y, int thickness);
int qorZQV_PutUpdateCrayonPattern(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                  const uint8_t* table, int bgr, int thickness, int x, int y,
                                  int sequenceIndex);
int qorZQV_PutUpdateFluorescence(ZQV_OBJECT* obj, ZQV_DRAWING_DATA* d, const ZQV_RECT* clip,
                                 int bgr, int x, int y, int thickness, uint8_t r, uint8_t g,
                                 uint8_t b);

// Support
void qorZQV_GetValidatePosition(int* x0, int* y0, int* x1, int* y1, int width, int height,
                                int thickness);
// Has two results: the return value and the table pointer written through the second argument.
// Keep both together, since a table only suits its own thickness.
int qorZQV_GetCrayonThick(int thickness, const uint8_t** table);
// Corner cut of the dot pattern of thickness 1..10.
int qorZQV_GetDotCornerCut(int thickness);

}  // extern "C"
