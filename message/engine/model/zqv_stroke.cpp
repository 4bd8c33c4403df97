// Strokes, new objects and the coding budget: pen input point by point, whole texts, stamps and
// diagrams, the per-kind limits, the roll-back of what does not fit, and the drawing entry
// points used while the user draws.
#include "zqv_errors.h"
#include "qor_pf.h"
#include "zqv_message.h"
#include "zqv_object_draw.h"
#include "zqv_pen.h"

namespace {

using namespace zqv_error;

// Turns pen points and whole texts, stamps and diagrams into list objects while keeping the coded
// message inside its byte budget. A stroke must be started, fed and ended in that order: its
// points gather in the page's arrays and its rectangle in the shared template, and the end makes
// one object of them. Other kinds are built complete and go through AddNew. Either way the size is
// measured before the object enters the list, and a refusal is rolled back. Feeding a point does
// not paint it; the application calls the drawing entry points for that.
ZQV_OBJECT& Template(ZQV_CONTEXT* ctx) { return ctx->m_TPageData.m_TTemplate; }
ZQV_CODING_DATA& Coding(ZQV_CONTEXT* ctx) { return ctx->m_TPageData.m_TCoding; }

// Coded bytes against the budget: stores the coded bit count and the free space.
void Account(ZQV_CONTEXT* ctx, uint32_t bits) {
  ZQV_CODING_DATA& c = Coding(ctx);
  // Partial bytes count as whole ones: 81 bits become 11 bytes, stored as 88 bits. With a budget
  // of 80 bytes, 1100 / 80 gives 13 and the free space is 87. It goes negative above the budget:
  // 100 bytes give -25. The 64-bit product cannot overflow, and a zero budget skips the division.
  const uint32_t bytes = (bits + 7) / 8;
  ctx->m_THeader.m_TCoding.m_nCodeBitSize = bytes * 8;
  c.m_nFreeSpace =
      c.m_nCodingByteBudget == 0
          ? 100
          : 100 - static_cast<int32_t>(static_cast<uint64_t>(bytes) * 100 / c.m_nCodingByteBudget);
}

bool Fits(ZQV_CONTEXT* ctx, uint32_t bits) {
  // Strictly below the budget: with 80 bytes, 79 fit and 80 do not. A zero budget fits nothing, so
  // such messages pass just through the callers' bits == 0 exits.
  return (bits + 7) / 8 < Coding(ctx).m_nCodingByteBudget;
}

}  // namespace

extern "C" {

// Sets an error when no stroke is open, so code that merely wants to know, such as
// QorZQV_CloseStrokeEnd, reads the flag itself.
int qorZQV_IsEncodeStrokeStarted(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  if (ctx->m_bStrokeStarted) return 1;
  qorZQV_SetErrorCode(ctx, kErrorNoStroke);
  return 0;
}

// Makes an independent object of the stroke so far; the caller owns it. The map ID and rectangle
// are copied by hand from the template, where they were kept during input. With no points yet, the
// object simply has none.
ZQV_OBJECT* qorZQV_AllocTempStrokeObject(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return nullptr;
  ZQV_OBJECT* obj = QorZQV_ObjectData_Alloc(&Template(ctx));
  if (obj == nullptr) return nullptr;
  obj->m_nDrawingMapID = Template(ctx).m_nDrawingMapID;
  obj->m_TRect = Template(ctx).m_TRect;
  const uint32_t n = ctx->m_TPageData.m_nPointNum;
  if (n > 0 &&
      !QorZQV_ObjectData_SetPoint(obj, ctx->m_TPageData.m_pPointX, ctx->m_TPageData.m_pPointY,
                                  nullptr, static_cast<int>(n), 0)) {
    QorZQV_ObjectData_Free(obj);
    return nullptr;
  }
  return obj;
}

// Resets the input state shared by strokes and whole objects. For a stroke obj is the template
// itself; for other kinds it is a separate object, which must be allocated before this call
// because the template's points, text and image are freed here.
int qorZQV_ObjectStartSetting(ZQV_CONTEXT* ctx, ZQV_OBJECT* obj) {
  if (ctx == nullptr || obj == nullptr) return 0;
  ZQV_OBJECT& t = Template(ctx);
  // -1 marks an edge not set yet; QorZQV_EncodePointData tests for it when it grows the rectangle.
  t.m_TRect = ZQV_RECT{-1, -1, -1, -1};
  t.m_nDrawingMapID = 0;
  t.m_cPage = ctx->m_TPageData.m_TPages.m_cCurrentPage;
  QorZQV_ObjectData_FreePoint(&t);
  QorZQV_ObjectData_FreeText(&t);
  QorZQV_ObjectData_FreeImage(&t);
  ctx->m_nDotLastX = ctx->m_nDotLastY = -1;
  ctx->m_TPageData.m_nPointNum = 0;
  ctx->m_nPrevX = ctx->m_nPrevY = -1;
  // The first increment wraps this to 0, and 0 passes every sampling test, so the first point of a
  // stroke is kept.
  ctx->m_nSampleCounter = 0xFFFF;
  qorZQV_ResetSimplificationParam(&Coding(ctx).m_TSimplification);
  // Must come after the template's ID was cleared: when obj is the template, the ID written here
  // would otherwise be lost.
  if (!qorZQV_DrawMap_UpdateDepthInfo(ctx->m_TPageData.m_TDrawing.m_pDrawMap,
                                      &obj->m_nDrawingMapID)) {
    qorZQV_SetErrorCode(ctx, kErrorDrawMap);
    return 0;
  }
  return 1;
}

int qorZQV_UpdateAvailableCodingSize(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  // Without a budget the message is not coded at all and counts as entirely free.
  if (Coding(ctx).m_nCodingByteBudget == 0) {
    Coding(ctx).m_nFreeSpace = 100;
    return 1;
  }
  uint32_t bits = 0;
  // No object is added or replaced, so this measures the list as it stands. It overwrites the
  // figure a preceding check stored for a change that may have been refused.
  if (!qorZQV_DataConverting_GetUpdateCodingBitSize(ctx, nullptr, nullptr, &bits)) {
    qorZQV_SetErrorCode(ctx, kErrorCodingSize);
    return 0;
  }
  Account(ctx, bits);
  return 1;
}

int qorZQV_CheckUpdateCodingBitSize(ZQV_CONTEXT* ctx, const ZQV_OBJECT* added,
                                    const ZQV_OBJECT* replaced) {
  if (ctx == nullptr) return 0;
  uint32_t bits = 0;
  // The coder takes the replaced object before the added one, the reverse of this function's own
  // parameters.
  if (!qorZQV_DataConverting_GetUpdateCodingBitSize(ctx, replaced, added, &bits)) return 0;
  if (bits == 0) return 1;
  // Stored before the verdict, so a refused object also moves the free space. Callers put it right
  // with qorZQV_UpdateAvailableCodingSize, directly or through the roll-back.
  Account(ctx, bits);
  return Fits(ctx, bits) ? 1 : 0;
}

int qorZQV_CheckTempCodingBitSize(ZQV_CONTEXT* ctx, const ZQV_OBJECT* tmpl) {
  if (ctx == nullptr || tmpl == nullptr) return 0;
  const int n = static_cast<int>(ctx->m_TPageData.m_nPointNum);
  if (n < 1) return 1;
  // The coder continues from the message coded at the stroke's first point: that point codes
  // the message and the stroke's head, every later point adds itself.
  const int first = n == 1 ? 1 : 0;
  uint32_t bits = 0;
  // The stored message is coded in full just for the first point, and bits carries its size into
  // the next call. Other coding between the points of a stroke would disturb the state that later
  // points continue from.
  if (first && !qorZQV_DataConverting_GetUpdateCodingBitSize(ctx, nullptr, nullptr, &bits))
    return 0;
  if (!qorZQV_DataConverting_GetTempCodingBitSize(ctx, tmpl, ctx->m_TPageData.m_pPointX,
                                                  ctx->m_TPageData.m_pPointY, n, first, &bits))
    return 0;
  if (bits == 0) return 1;
  Account(ctx, bits);
  return Fits(ctx, bits) ? 1 : 0;
}

int QorZQV_GetFreeSpace(ZQV_CONTEXT* ctx) { return ctx != nullptr ? Coding(ctx).m_nFreeSpace : 0; }

// Takes ownership of obj and frees it on both ways out once the arguments are valid. erase is for
// objects that may already be in the drawing. The stroke flag is cleared too, so later points are
// refused until a new start.
int qorZQV_DataFullRollBack(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int erase) {
  if (ctx == nullptr || obj == nullptr) return 0;
  ctx->m_bStrokeStarted = 0;
  if (erase && !qorZQV_DrawObject(ctx, app, obj, 1, ctx->m_TOption.m_bBGROrder, 1, 1)) {
    // A stroke is painted from its second point on, so with one point or none there may be nothing
    // to erase; that failure is cleared and the roll-back goes on.
    if (obj->m_eType == ZQV_OBJECT_PEN && obj->m_TPoint.m_nPointNum <= 1) {
      qorZQV_ClearErrorCode(ctx);
    } else {
      QorZQV_ObjectData_Free(obj);
      return 0;
    }
  }
  QorZQV_ObjectData_Free(obj);
  return qorZQV_UpdateAvailableCodingSize(ctx);
}

int QorZQV_EncodeStrokeStart(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  qorZQV_ClearErrorCode(ctx);
  if (!qorZQV_IsCodingStarted(ctx)) return 0;
  // A stroke still open is ended and kept as an object of its own. This must happen before the
  // reset below, which discards the collected points.
  QorZQV_CloseStrokeEnd(ctx, app);
  ctx->m_bStrokeStarted = 1;
  Template(ctx).m_eType = ZQV_OBJECT_PEN;
  if (!qorZQV_ObjectStartSetting(ctx, &Template(ctx))) return 0;
  if (Template(ctx).m_cStyle == ZQV_PEN_SHINY &&
      !qorZQV_Draw_MakeReferDrawingBuffer(&ctx->m_TPageData.m_TDrawing)) {
    qorZQV_SetErrorCode(ctx, kErrorReference);
    return 0;
  }
  return 1;
}

int QorZQV_EncodePointData(ZQV_CONTEXT* ctx, void* app, int x, int y) {
  if (ctx == nullptr || !qorZQV_IsCodingStarted(ctx) || !qorZQV_IsEncodeStrokeStarted(ctx))
    return 0;
  ZQV_PAGE_DATA& page = ctx->m_TPageData;
  if (page.m_nPointNum >= kZqvMaxStrokePoints) {
    qorZQV_SetErrorCode(ctx, kErrorPoints);
    return 0;
  }
  // Leaving at the right or bottom edge ends the stroke with the points it has; if it has none, it
  // is dropped without an error. Negative coordinates do not end it.
  if (x >= static_cast<int>(page.m_TDrawing.m_nWidth) ||
      y >= static_cast<int>(page.m_TDrawing.m_nHeight)) {
    if (page.m_nPointNum == 0) {
      ctx->m_bStrokeStarted = 0;
      return 1;
    }
    return QorZQV_CloseStrokeEnd(ctx, app);
  }
  // Keeps the 16-bit casts below from wrapping: -40000 would turn into 25536.
  if (x < -0x8000) x = -0x8000;
  if (y < -0x8000) y = -0x8000;
  if (ctx->m_TOption.m_eSmoothingOption == 1) {
    if (ctx->m_nPrevX != -1 || ctx->m_nPrevY != -1) {
      // Averages with the previous smoothed point, not the raw one: after 10, an input of 21 gives
      // 31 >> 1 = 15, and 15 is what the next point is averaged with.
      x = (x + ctx->m_nPrevX) >> 1;
      y = (y + ctx->m_nPrevY) >> 1;
    }
    ctx->m_nPrevX = static_cast<int16_t>(x);
    ctx->m_nPrevY = static_cast<int16_t>(y);
  }
  ++ctx->m_nSampleCounter;
  const uint16_t number = ctx->m_nSampleCounter;
  // Option 0 keeps samples 0, 3, 6 and so on, option 1 keeps 0, 2, 4, and other values keep all. A
  // dropped sample still returns 1, and it has already influenced the smoothing.
  if ((ctx->m_TOption.m_eSamplingOption == 0 && number % 3 != 0) ||
      (ctx->m_TOption.m_eSamplingOption == 1 && number % 2 != 0))
    return 1;
  page.m_pPointX[page.m_nPointNum] = static_cast<int16_t>(x);
  page.m_pPointY[page.m_nPointNum] = static_cast<int16_t>(y);
  // Raised before the size check, which reads the count to find the newest point.
  ++page.m_nPointNum;
  ZQV_RECT& r = Template(ctx).m_TRect;
  // Right and bottom are exclusive: a single point at (10, 20) gives left 10, right 11, top 20,
  // bottom 21.
  if (r.nLeft == -1 || x < r.nLeft) r.nLeft = static_cast<int16_t>(x);
  if (r.nRight == -1 || x + 1 > r.nRight) r.nRight = static_cast<int16_t>(x + 1);
  if (r.nTop == -1 || y < r.nTop) r.nTop = static_cast<int16_t>(y);
  if (r.nBottom == -1 || y + 1 > r.nBottom) r.nBottom = static_cast<int16_t>(y + 1);
  if (qorZQV_CheckTempCodingBitSize(ctx, &Template(ctx))) return 1;
  // The stroke no longer fits: taken back at once.
  ZQV_OBJECT* obj = qorZQV_AllocTempStrokeObject(ctx);
  if (obj == nullptr) {
    ctx->m_bStrokeStarted = 0;
    qorZQV_SetErrorCode(ctx, kErrorMemory);
    return 0;
  }
  qorZQV_DataFullRollBack(ctx, app, obj, 1);
  // Set after the roll-back, which may clear the error of a one-point stroke.
  qorZQV_ForceErrorCode(ctx, kErrorBudget);
  return 0;
}

int QorZQV_EncodeStrokeEnd(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr || !qorZQV_IsCodingStarted(ctx) || !qorZQV_IsEncodeStrokeStarted(ctx))
    return 0;
  // Cleared before anything can fail, so a failed end does not leave the stroke open.
  ctx->m_bStrokeStarted = 0;
  ZQV_OBJECT* obj = qorZQV_AllocTempStrokeObject(ctx);
  if (obj == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorMemory);
    return 0;
  }
  // Tested in this order so the object enters the list last, after size and pen limit have passed.
  // A pen count equal to the limit is still accepted.
  uint32_t code = 0;
  if (!qorZQV_CheckUpdateCodingBitSize(ctx, obj, nullptr))
    code = kErrorBudget;
  else if (Coding(ctx).m_nPenCount > kZqvMaxPens)
    code = kErrorPens;
  else if (!QorZQV_DataMM_Add(ctx->m_TPageData.m_pDataMM, obj))
    code = kErrorBudget;
  if (code != 0) {
    qorZQV_SetErrorCode(ctx, code);
    // Erase is 1 because the stroke may have been painted point by point during input.
    qorZQV_DataFullRollBack(ctx, app, obj, 1);
    return 0;
  }
  ctx->m_bModified = 1;
  return qorZQV_UpdateAvailableCodingSize(ctx);
}

// Returns 1 when no stroke is open, so it can be called before any operation that needs input
// finished.
int QorZQV_CloseStrokeEnd(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  return ctx->m_bStrokeStarted ? QorZQV_EncodeStrokeEnd(ctx, app) : 1;
}

int qorZQV_EncodeNewObject(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int refresh) {
  if (ctx == nullptr || obj == nullptr) return 0;
  if (!qorZQV_CheckUpdateCodingBitSize(ctx, obj, nullptr)) {
    qorZQV_SetErrorCode(ctx, kErrorBudget);
    return 0;
  }
  const ZQV_CODING_DATA& c = Coding(ctx);
  // The first kind over its limit decides the error, in the order pens, texts, stamps, diagrams.
  const uint32_t code = c.m_nPenCount > kZqvMaxPens           ? kErrorPens
                        : c.m_nTextCount > kZqvMaxTexts       ? kErrorTexts
                        : c.m_nStampCount > kZqvMaxStamps     ? kErrorStamps
                        : c.m_nDiagramCount > kZqvMaxDiagrams ? kErrorDiagrams
                                                              : 0;
  if (code != 0) {
    qorZQV_SetErrorCode(ctx, code);
    return 0;
  }
  obj->m_nDrawingMapID = 0;
  // Drawn before it is added, so an object that cannot be drawn never reaches the list; the caller
  // still owns it then.
  if (!qorZQV_DrawObject(ctx, app, obj, 0, ctx->m_TOption.m_bBGROrder, 0, refresh)) return 0;
  if (!QorZQV_DataMM_Add(ctx->m_TPageData.m_pDataMM, obj)) {
    qorZQV_SetErrorCode(ctx, kErrorBudget);
    return 0;
  }
  ctx->m_bModified = 1;
  return qorZQV_UpdateAvailableCodingSize(ctx);
}

// Shared tail of the new-object operations: obj is owned here.
static int AddNew(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* obj, int refresh) {
  if (!qorZQV_ObjectStartSetting(ctx, obj)) {
    QorZQV_ObjectData_Free(obj);
    return 0;
  }
  if (!qorZQV_EncodeNewObject(ctx, app, obj, refresh)) {
    // No erase is asked for here; the roll-back frees obj and restores the free space figure the
    // check had changed.
    qorZQV_DataFullRollBack(ctx, app, obj, 0);
    return 0;
  }
  return 1;
}

static ZQV_OBJECT* NewFromTemplate(ZQV_CONTEXT* ctx, const ZQV_RECT* rect, int effect) {
  ZQV_OBJECT* obj = QorZQV_ObjectData_Alloc(&Template(ctx));
  if (obj == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorMemory);
    return nullptr;
  }
  if (rect == nullptr || !QorZQV_ObjectData_SetRectRef(obj, rect)) {
    qorZQV_SetErrorCode(ctx, kErrorObjectData);
    QorZQV_ObjectData_Free(obj);
    return nullptr;
  }
  obj->m_cAniEffect = static_cast<uint8_t>(effect);
  // New objects belong to the page being shown, whereas a replacement for a selected object keeps
  // the old one's page.
  obj->m_cPage = ctx->m_TPageData.m_TPages.m_cCurrentPage;
  return obj;
}

int QorZQV_EncodeNewStamp(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect, int style, int size,
                          int additionalId, int effect, int refresh) {
  if (ctx == nullptr) return 0;
  // Old errors are dropped first, so a code found after a failure comes from this call.
  qorZQV_ClearErrorCode(ctx);
  ZQV_OBJECT* obj = NewFromTemplate(ctx, rect, effect);
  if (obj == nullptr) return 0;
  obj->m_cStyle = static_cast<uint8_t>(style);
  obj->m_cSize = static_cast<int8_t>(size);
  obj->m_cAdditionalID = static_cast<uint8_t>(additionalId);
  obj->m_bObjectInputFlag = 1;
  return AddNew(ctx, app, obj, refresh);
}

int QorZQV_EncodeNewText(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect, int size,
                         const uint16_t* text, int textLength, const uint16_t* font, int fontLength,
                         int effect, int refresh) {
  if (ctx == nullptr) return 0;
  qorZQV_ClearErrorCode(ctx);
  if (textLength < 0 || textLength > kZqvMaxTextLength || fontLength < 0 ||
      fontLength > kZqvMaxFontLength) {
    qorZQV_ForceErrorCode(ctx, kErrorTextLength);
    return 0;
  }
  ZQV_OBJECT* obj = NewFromTemplate(ctx, rect, effect);
  if (obj == nullptr) return 0;
  obj->m_cSize = static_cast<int8_t>(size);
  if (!QorZQV_ObjectData_SetText(obj, text, textLength, font, fontLength)) {
    qorZQV_SetErrorCode(ctx, kErrorObjectData);
    QorZQV_ObjectData_Free(obj);
    return 0;
  }
  return AddNew(ctx, app, obj, refresh);
}

int QorZQV_EncodeNewDiagram(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect, int shape,
                            int effect, int refresh) {
  if (ctx == nullptr) return 0;
  qorZQV_ClearErrorCode(ctx);
  // Tested on the full int: after the cast to uint8_t, 256 would look like shape 0.
  if (shape < 0 || shape > 5) {
    qorZQV_ForceErrorCode(ctx, kErrorShape);
    return 0;
  }
  ZQV_OBJECT* obj = NewFromTemplate(ctx, rect, effect);
  if (obj == nullptr) return 0;
  obj->m_cStyle = static_cast<uint8_t>(shape);
  return AddNew(ctx, app, obj, refresh);
}

int QorZQV_DrawLastStrokePoint(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr || ctx->m_bCheckOnly) return 0;
  ZQV_PAGE_DATA& page = ctx->m_TPageData;
  // A segment needs two points; a single one is no error, there is just nothing to paint yet.
  if (page.m_nPointNum < 2) return 1;
  ZQV_OBJECT& t = Template(ctx);
  // m_cSize is signed and indexes the thickness table, so it is held to 0 to 5: -1 uses entry 0
  // and 9 uses entry 5.
  const int size = t.m_cSize < 0 ? 0 : t.m_cSize > 5 ? 5 : t.m_cSize;
  ZQV_RECT seg{-1, -1, -1, -1};
  if (!qorZQV_DrawStrokePoint(
          ctx, app, page.m_pPointX, page.m_pPointY, static_cast<int>(page.m_nPointNum),
          static_cast<int>(page.m_nPointNum) - 1, &t, ctx->m_TPageCfg.m_pThickness[size], 0,
          ctx->m_TOption.m_bBGROrder, &seg)) {
    qorZQV_SetErrorCode(ctx, kErrorDrawing);
    return 0;
  }
  // A left edge still at -1 means the call reported no painted area, so no refresh is needed.
  if (seg.nLeft == -1) return 1;
  // Segment rectangles are inclusive; the screen refresh takes exclusive right and bottom.
  const ZQV_RECT r{seg.nLeft, static_cast<int16_t>(seg.nRight + 1), seg.nTop,
                   static_cast<int16_t>(seg.nBottom + 1)};
  return QorZQV_UpdateUIDrawing(ctx, app, &r, 1);
}

int QorZQV_DrawLastObjectOnScreen(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr || ctx->m_bCheckOnly) return 0;
  ZQV_OBJECT* obj = QorZQV_GetTailObjectData(ctx);
  if (obj == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorMissingObject);
    return 0;
  }
  // The pen path uses the page's point arrays, not the object's own points. Once
  // qorZQV_ObjectStartSetting has reset the count, it returns 1 without painting.
  if (obj->m_eType == ZQV_OBJECT_PEN) return QorZQV_DrawLastStrokePoint(ctx, app);
  return qorZQV_DrawObject(ctx, app, obj, 0, ctx->m_TOption.m_bBGROrder, 0, 1);
}

int QorZQV_UpdateDrawing(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect) {
  if (ctx == nullptr || ctx->m_bCheckOnly) return 0;
  // Without a foreground buffer there is nothing to show, which counts as success.
  if (ctx->m_TPageData.m_TDrawing.m_pForeground == nullptr) return 1;
  return QorZQV_UpdateUIDrawing(ctx, app, rect, 1);
}

int QorZQV_Redrawing(ZQV_CONTEXT* ctx, void* app, int refresh) {
  if (ctx == nullptr || ctx->m_bCheckOnly) return 0;
  if (!qorZQV_Draw_ClearDrawingBufferData(&ctx->m_TPageData.m_TDrawing, 1)) return 0;
  ZQV_DATA_LIST* list =
      ctx->m_TPageData.m_pDataMM != nullptr ? ctx->m_TPageData.m_pDataMM->m_pList : nullptr;
  // Head to tail restores the stacking order, with later objects over earlier ones.
  for (ZQV_DATA_NODE* n = list ? QorZQV_DataMM_DataList_GetHeadNode(list) : nullptr; n != nullptr;
       n = QorZQV_DataMM_DataList_GetNextNode(list, n)) {
    ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n);
    if (o == nullptr) {
      qorZQV_SetErrorCode(ctx, kErrorMissingObject);
      return 0;
    }
    if (o->m_cPage != ctx->m_TPageData.m_TPages.m_cCurrentPage) continue;
    o->m_nDrawingMapID = 0;  // the fresh map hands out ids in list order
    // Resets the point count as well, so a stroke still open loses its collected points; end it
    // before redrawing.
    if (!qorZQV_ObjectStartSetting(ctx, o) ||
        !qorZQV_DrawObject(ctx, app, o, 0, ctx->m_TOption.m_bBGROrder, 0, 0))
      return 0;
  }
  // The objects were drawn without refresh, so the screen is updated once, for the finished
  // picture.
  return QorZQV_UpdateUIDrawing(ctx, app, nullptr, refresh);
}

}  // extern "C"
