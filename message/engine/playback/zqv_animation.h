// Playback of a message: the step table and its player, the drawing of one object step with
// its appearance effects, the page-turn frames and their drivers, and zoom writing.
#pragma once

#include <cstdint>

#include "zqv_context.h"
#include "zqv_object.h"

extern "C" {

// Trigonometric tables scaled by 128, index = whole degrees 0..359.
extern const int32_t* const QorSin;
extern const int32_t* const QorCos;
extern const int32_t* const QorTan;

// One entry of the step table: an object step (kind 1) or a page gap (kind 0).
struct ZQV_ANI_STEP {
  int32_t m_nKind;
  ZQV_OBJECT* m_pObject;  // null for a gap
  uint16_t m_nSubStep;    // point or effect step of the object; frame number of a gap
};

constexpr int kZqvTurnFrames = 15;
constexpr int kZqvAniObjectSteps = 20;

// Page-turn frames: A arriving image, B leaving image, O output; 1, or 0 for a null buffer, a
// size below 1 or a depth other than 16 and 24.
int qorZQV_GetTurnPageFrame_SlideMovement(const uint8_t* a, const uint8_t* b, int w, int h, int s,
                                          uint8_t* o, int bpp);
int qorZQV_GetTurnPageFrame_BrightVariation(const uint8_t* a, const uint8_t* b, int w, int h, int s,
                                            uint8_t* o, int bpp);
// Writes only the curled part; callers fill O with B first. Where the curl has no radius (widths
// below 15), the frame is the arriving image.
int qorZQV_GetTurnPageFrame_SideCurl(const uint8_t* a, const uint8_t* b, int w, int h, int s,
                                     uint8_t* o, int bpp);
// 1, or 0 when the curl radius is undefined (sine of the doubled angle is 0).
int qorZQV_GetParamForTurnPage_SideCurl(int s, int w, int h, int* d, int* x0, int* t1, int* t2,
                                        int* t3, int* r, int* sn, int* cs);

int QorZQV_GetTurnPageOption(ZQV_CONTEXT* ctx);
int QorZQV_SetTurnPageOption(ZQV_CONTEXT* ctx, int option);
int QorZQV_PageTurnAnimationStart(ZQV_CONTEXT* ctx, void* app, int direction);
int QorZQV_PageTurnAnimationDrawNext(ZQV_CONTEXT* ctx, void* app);
int QorZQV_PageTurnAnimationDrawPrev(ZQV_CONTEXT* ctx, void* app);
int QorZQV_DrawNextPageOnAnimation(ZQV_CONTEXT* ctx, void* app);
int QorZQV_DrawPrevPageOnAnimation(ZQV_CONTEXT* ctx, void* app);
int QorZQV_DrawNextPageOnPreviewAnimation(ZQV_CONTEXT* ctx, void* app);
int QorZQV_SetNextFrame_ForWM(ZQV_CONTEXT* ctx, void* app, int refresh);
int QorZQV_SetPrevFrame_ForWM(ZQV_CONTEXT* ctx, void* app, int refresh);
int QorZQV_AddFrame_ForWM(ZQV_CONTEXT* ctx, void* app, int refresh);

// Player
int QorZQV_AnimationStart(ZQV_CONTEXT* ctx, void* app);
int QorZQV_AnimationNext(ZQV_CONTEXT* ctx, void* app);
int QorZQV_AnimationCurPageEnd(ZQV_CONTEXT* ctx);
int QorZQV_AnimationEnd(ZQV_CONTEXT* ctx);
int QorZQV_GetTotalAnimationIndex(ZQV_CONTEXT* ctx);
int QorZQV_GetCurrentAnimationIndex(ZQV_CONTEXT* ctx);
int QorZQV_GetMaxPageAnimationIndex(ZQV_CONTEXT* ctx, int page);
// Visits of objects before the current one made by the player so far, in every context: the
// work a playback causes beyond its drawing.
uint64_t qorZQV_AnimationVisits();
int QorZQV_SetAnimationMode(ZQV_CONTEXT* ctx, void* app, int mode);

// One step of an object during playback
int qorZQV_DrawStrokeOnAnimation(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj);
int qorZQV_DrawObjectOnAnimation(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj);
int qorZQV_GetObjectAnimationImage(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int step);

// Zoom writing
int QorZQV_Zoom_GetRealBlockNum(int level);
float QorZQV_Zoom_GetRealLineSpaceRatio(int level);
int QorZQV_Zoom_GetDestBlockSize(int total, int n, float m, float s);
int qorZQV_GetNextZoomInRect(const ZQV_RECT* cur, int gap, int size, int x0, float m, float a,
                             float f, int right, ZQV_RECT* next);
int qorZQV_AdjustCurZoomInRect(const ZQV_RECT* strokes, ZQV_RECT* box, int x0, float m, float a,
                               float f, int right);
int QorZQV_Zoom_MoveBlank(ZQV_CONTEXT* ctx, int ignored, ZQV_RECT* box, ZQV_RECT* next, int x0,
                          float m, float a, float f, float b);
int qorZQV_RectFittingOfObjectArray(ZQV_OBJECT** objects, int count, const ZQV_RECT* given,
                                    int fitWidth, int fitHeight, int type, ZQV_RECT* out);
int QorZQV_Zoom_AddObjectArray(ZQV_CONTEXT* ctx, void* app, ZQV_RECT* box, ZQV_RECT* next,
                               ZQV_OBJECT** objects, int count, const ZQV_RECT* given, int fitWidth,
                               int fitHeight, int flow, int x0, float m, float a, float f,
                               int hAlign, int vAlign, int refresh);
int QorZQV_Zoom_AddPageObject(ZQV_CONTEXT* ctx, void* app, ZQV_RECT* box, ZQV_RECT* next,
                              ZQV_CONTEXT* source, int ignored1, int ignored2,
                              const ZQV_RECT* given, int fitWidth, int fitHeight, int flow, int x0,
                              float m, float a, float f, int hAlign, int vAlign, int refresh);
int qorZQV_RemoveRedundantPoint(int16_t* xs, int16_t* ys, int* count, int threshold);

}  // extern "C"
