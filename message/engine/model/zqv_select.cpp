// Selection of an object by point or position, the images the application drags it with, and
// the undoable change and deletion of the selected object.
#include "zqv_select.h"

#include "qor_pf.h"
#include "zqv_data_mm.h"
#include "zqv_drawing.h"
#include "zqv_errors.h"
#include "zqv_message.h"
#include "zqv_object.h"
#include "zqv_object_draw.h"

namespace {

using namespace zqv_error;

// Finds an object by hit test or by position, keeps it in the caller's ZQV_SELECT_OBJECT, and
// replaces or deletes it through the data manager so that the step can be undone. A selection is a
// node plus the object that node held, and the changing functions confirm both against the live
// list before they touch the object. The stamp, text and diagram changes build a full replacement
// first, then pass it through ApplyReplacement to qorZQV_ChangeSelectObject, which checks the
// budget, swaps the node's object and redraws. The drag images are made by drawing the object out,
// copying the drawing and drawing the object back.
void ClearPick(ZQV_SELECT_OBJECT* sel) {
  sel->m_pSelectObjectNode = nullptr;
  sel->m_pSelectObjectData = nullptr;
}

void Pick(ZQV_SELECT_OBJECT* sel, ZQV_DATA_NODE* node, ZQV_OBJECT* obj, int position) {
  sel->m_pSelectObjectNode = node;
  sel->m_pSelectObjectData = obj;
  sel->m_nSelectObjectID = position;
}

// Style 0 stamps are kept out of the user image path; with any other style the object's own pixels
// are copied for dragging.
bool IsUserImageStamp(const ZQV_OBJECT* o) {
  return o->m_eType == ZQV_OBJECT_STAMP && o->m_cStyle != 0;
}

// The selected node and object when they are still live in the list; 31 otherwise.
ZQV_OBJECT* LiveSelection(ZQV_CONTEXT* ctx, const ZQV_SELECT_OBJECT* sel) {
  // The null tests come first, so the list lookup gets a complete selection. A null ctx also ends
  // here, because qorZQV_IsValidSelectObject returns 0 for it, and then there is nowhere to store
  // an error.
  if (sel == nullptr || sel->m_pSelectObjectNode == nullptr ||
      sel->m_pSelectObjectData == nullptr || !qorZQV_IsValidSelectObject(ctx, sel)) {
    if (ctx != nullptr) qorZQV_SetErrorCode(ctx, kErrorMissingObject);
    return nullptr;
  }
  return sel->m_pSelectObjectData;
}

ZQV_OBJECT* NewReplacement(ZQV_CONTEXT* ctx, const ZQV_RECT* rect, int effect,
                           uint32_t allocError) {
  // The replacement starts from the page's template, not from the selected object. m_eType is not
  // assigned here or in the callers, so it is whatever the allocation takes from the template.
  ZQV_OBJECT* obj = QorZQV_ObjectData_Alloc(&ctx->m_TPageData.m_TTemplate);
  if (obj == nullptr) {
    qorZQV_SetErrorCode(ctx, allocError);
    return nullptr;
  }
  if (rect == nullptr || !QorZQV_ObjectData_SetRectRef(obj, rect)) {
    qorZQV_SetErrorCode(ctx, kErrorObjectData);
    QorZQV_ObjectData_Free(obj);
    return nullptr;
  }
  obj->m_cAniEffect = static_cast<uint8_t>(effect);
  return obj;
}

// Carries over what the caller of a change cannot pass: the page and the animation timing. The
// effect is left out on purpose, since NewReplacement has already set it from the caller's
// argument.
void TakeOver(ZQV_OBJECT* obj, const ZQV_OBJECT* old) {
  obj->m_cPage = old->m_cPage;
  obj->m_cAniParam = old->m_cAniParam;
  obj->m_cAniRepeat = old->m_cAniRepeat;
  obj->m_cAniDurationInSteps = old->m_cAniDurationInSteps;
  obj->m_nAniDuration = old->m_nAniDuration;
}

// Takes back a change whose drawing failed: the node holds the old object again and the new one
// belongs to the caller, which frees it, so no stack keeps a pointer to it.
void WithdrawChange(ZQV_CONTEXT* ctx, void* app, ZQV_OBJECT* old) {
  ZQV_DATA_MM* mm = ctx->m_TPageData.m_pDataMM;
  ZQV_OBJECT* replaced = nullptr;
  ZQV_OBJECT* restored = nullptr;
  ZQV_ACTION action{};
  if (!QorZQV_DataMM_Undo(mm, &replaced, &restored, &action)) return;
  int32_t flag = 0;
  // The change emptied the redo side, so its saved copy is the only entry there.
  if (ZQV_DATA_NODE* copy = QorZQV_DataMM_DataStack_Pop(mm->m_pRedoData, &flag)) {
    // Detached before the node is deleted, because ApplyReplacement still frees this object
    // through qorZQV_DataFullRollBack.
    copy->m_pData = nullptr;
    QorZQV_DataMM_DataList_DeleteNode(copy);
  }
  // The action goes together with the popped copy; left behind, it would describe a redo that has
  // no data.
  QorZQV_DataMM_ActionStack_RemoveAll(mm->m_pRedoAction);
  old->m_nDrawingMapID = 0;
  qorZQV_DrawObject(ctx, app, old, 0, ctx->m_TOption.m_bBGROrder, 2, 0);
}

// Sets up and applies a replacement; a failure frees it and leaves the old object selected.
int ApplyReplacement(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel, ZQV_OBJECT* obj,
                     int refresh) {
  // This resets the template and the point input state as well as preparing obj. On failure obj is
  // known to no list yet, so a plain free is enough.
  if (!qorZQV_ObjectStartSetting(ctx, obj)) {
    QorZQV_ObjectData_Free(obj);
    return 0;
  }
  if (!qorZQV_ChangeSelectObject(ctx, app, sel, obj, refresh)) {
    // Erase is 0 because WithdrawChange has already dealt with the drawing. Besides freeing obj,
    // the roll-back recomputes the free space, which the budget check had stored for the rejected
    // replacement.
    qorZQV_DataFullRollBack(ctx, app, obj, 0);
    return 0;
  }
  return 1;
}

}  // namespace

extern "C" {

// Overwrites the pointers without freeing them, so a struct that already holds buffers must go
// through QorZQV_FreeSelectObject first, as QorZQV_UnSelectObject does.
int QorZQV_InitSelectObject(ZQV_SELECT_OBJECT* sel) {
  if (sel == nullptr) return 0;
  *sel = ZQV_SELECT_OBJECT{};
  return 1;
}

// Releases the images but leaves the node and object pointers as they are; clearing those takes
// QorZQV_InitSelectObject.
int QorZQV_FreeSelectObject(ZQV_SELECT_OBJECT* sel) {
  if (sel == nullptr) return 0;
  if (sel->m_pUserStamp != nullptr) {
    QorPF_MemFreeRelease(sel->m_pUserStamp);
    sel->m_pUserStamp = nullptr;
    sel->m_nSelectObjectID = 0;
    sel->m_UserStampWidth = sel->m_UserStampHeight = sel->m_nSelectObjectBPP = 0;
  }
  // A drawing that is not owned is merely forgotten, since its buffer belongs to whoever handed it
  // out. The flag must be read before it is reset below.
  if (sel->m_bExcludedOwned && sel->m_pExcludedDrawing != nullptr)
    QorPF_MemFreeRelease(sel->m_pExcludedDrawing);
  sel->m_pExcludedDrawing = nullptr;
  sel->m_nExcludedDrawingWidth = sel->m_nExcludedDrawingHeight = sel->m_nExcludedDrawingBPP = 0;
  sel->m_bExcludedOwned = 0;
  return 1;
}

int QorZQV_UnSelectObject(ZQV_CONTEXT* /*ctx*/, ZQV_SELECT_OBJECT* sel) {
  if (sel == nullptr || sel->m_pSelectObjectNode == nullptr) return 0;
  QorZQV_FreeSelectObject(sel);
  return QorZQV_InitSelectObject(sel);
}

int QorZQV_SelectObject(ZQV_CONTEXT* ctx, void* app, int x, int y, ZQV_SELECT_OBJECT* sel,
                        int type) {
  if (ctx == nullptr || sel == nullptr) return 0;
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  int position = 0;
  // Walking from the tail makes the last drawn object win where several overlap. The position also
  // counts objects that are skipped: if the tail is on another page and the next one is hit, the
  // position is 1, and QorZQV_SelectObjectID with 1 finds the same object.
  for (ZQV_DATA_NODE* n = list ? QorZQV_DataMM_DataList_GetTailNode(list) : nullptr; n != nullptr;
       n = QorZQV_DataMM_DataList_GetPrevNode(list, n), ++position) {
    ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n);
    if (o == nullptr) break;
    if (o->m_cPage != ctx->m_TPageData.m_TPages.m_cCurrentPage) continue;
    const ZQV_RECT& r = o->m_TRect;
    // All four edges count as inside: with nLeft 10 and nRight 20, both x = 10 and x = 20 hit.
    if (x < r.nLeft || x > r.nRight || y < r.nTop || y > r.nBottom) continue;
    // A mismatch moves on down the list, so an object covered by one of another kind can still be
    // found.
    if (type == ZQV_OBJECT_PEN || (type != 0 && o->m_eType != type)) continue;
    Pick(sel, n, o, position);
    // The result is not passed on: the object stays selected and 1 is returned even when the
    // images could not be made.
    QorZQV_PreparepSelectObjectDrawingMemory(ctx, app, sel);
    return 1;
  }
  ClearPick(sel);
  return 0;
}

// Makes no drag images, unlike QorZQV_SelectObject; a caller that needs them calls
// QorZQV_PreparepSelectObjectDrawingMemory afterwards. A negative position matches nothing and
// ends as a miss.
int QorZQV_SelectObjectID(ZQV_CONTEXT* ctx, void* /*app*/, int position, ZQV_SELECT_OBJECT* sel) {
  if (ctx == nullptr || sel == nullptr) return 0;
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  int at = 0;
  for (ZQV_DATA_NODE* n = list ? QorZQV_DataMM_DataList_GetTailNode(list) : nullptr; n != nullptr;
       n = QorZQV_DataMM_DataList_GetPrevNode(list, n), ++at) {
    ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n);
    if (o == nullptr) break;
    if (at == position) {
      Pick(sel, n, o, position);
      return 1;
    }
  }
  ClearPick(sel);
  return 0;
}

uint8_t* QorZQV_GetSelectUserImageBuffer(ZQV_CONTEXT* ctx, void* /*app*/, ZQV_SELECT_OBJECT* sel,
                                         int* width, int* height, int* bpp) {
  // Zeroed before any test, so every null return comes with zero sizes.
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (bpp != nullptr) *bpp = 0;
  const ZQV_OBJECT* o = LiveSelection(ctx, sel);
  if (o == nullptr || o->m_TImage.m_pImage == nullptr) return nullptr;
  // Widened before multiplying, so the product is not formed in 32 bits where size_t is wider. An
  // image of 100 by 50 takes 15000 bytes.
  const size_t bytes = static_cast<size_t>(o->m_TImage.m_nWidth) * o->m_TImage.m_nHeight * 3;
  if (bytes == 0) return nullptr;
  auto* copy = static_cast<uint8_t*>(QorPF_MemAllocRelease(bytes));
  if (copy == nullptr) return nullptr;
  QorPF_MemCopy(copy, o->m_TImage.m_pImage, bytes);
  if (width != nullptr) *width = o->m_TImage.m_nWidth;
  if (height != nullptr) *height = o->m_TImage.m_nHeight;
  if (bpp != nullptr) *bpp = 24;
  // The copy is the caller's, to be released with QorPF_MemFreeRelease; it does not depend on the
  // object staying alive.
  return copy;
}

// Leaves the drawing as it found it when all steps succeed: the object is drawn out, the buffer is
// captured, and the object is drawn in again. Both draws pass 0 for refresh, so the gap is not
// sent to the screen.
int QorZQV_PreparepSelectObjectDrawingMemory(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel) {
  ZQV_OBJECT* o = LiveSelection(ctx, sel);
  if (o == nullptr) return 0;
  if (IsUserImageStamp(o) && o->m_TImage.m_pImage != nullptr) {
    QorPF_MemFreeRelease(sel->m_pUserStamp);
    sel->m_pUserStamp = QorZQV_GetSelectUserImageBuffer(
        ctx, app, sel, &sel->m_UserStampWidth, &sel->m_UserStampHeight, &sel->m_nSelectObjectBPP);
    if (sel->m_pUserStamp == nullptr) return 0;
  }
  const int bgr = ctx->m_TOption.m_bBGROrder;
  if (!qorZQV_DrawObject(ctx, app, o, 1, bgr, 1, 0)) return 0;
  if (sel->m_bExcludedOwned) QorPF_MemFreeRelease(sel->m_pExcludedDrawing);
  ZQV_DRAWING_DATA& d = ctx->m_TPageData.m_TDrawing;
  int owned = 0;
  // Must stay between the two draws; earlier or later the picture would contain the selected
  // object. The owned flag tells later calls whether this buffer may be freed.
  sel->m_pExcludedDrawing = qorZQV_Draw_PrepareScreenBufferImage(&d, nullptr, &owned, bgr);
  sel->m_bExcludedOwned = owned;
  sel->m_nExcludedDrawingWidth = static_cast<int32_t>(d.m_nWidth);
  sel->m_nExcludedDrawingHeight = static_cast<int32_t>(d.m_nHeight);
  sel->m_nExcludedDrawingBPP = static_cast<int32_t>(d.m_nBitsPerPixel);
  // Runs even when the capture returned null, so the object is put back into the drawing before
  // the failure is reported.
  const bool drawn = qorZQV_DrawObject(ctx, app, o, 0, bgr, 0, 0) != 0;
  return sel->m_pExcludedDrawing != nullptr && drawn ? 1 : 0;
}

int qorZQV_IsValidSelectObject(ZQV_CONTEXT* ctx, const ZQV_SELECT_OBJECT* sel) {
  if (ctx == nullptr || sel == nullptr || sel->m_pSelectObjectNode == nullptr) return 0;
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  // Found by address first, so a stale pointer is never followed.
  if (list == nullptr || !QorZQV_DataMM_DataList_IsNodeInList(list, sel->m_pSelectObjectNode))
    return 0;
  // A node without a remembered object passes here; LiveSelection refuses that case itself. The
  // comparison catches a node that is still listed but has been given another object by a change
  // or an undo.
  return sel->m_pSelectObjectData == nullptr ||
                 QorZQV_DataMM_DataList_GetNodeData(sel->m_pSelectObjectNode) ==
                     sel->m_pSelectObjectData
             ? 1
             : 0;
}

int QorZQV_IsValidSelectObject(ZQV_CONTEXT* ctx, const ZQV_SELECT_OBJECT* sel) {
  return qorZQV_IsValidSelectObject(ctx, sel);
}

int QorZQV_DeleteSelectObject(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel, int refresh) {
  if (ctx == nullptr) return 0;
  ZQV_OBJECT* o = LiveSelection(ctx, sel);
  if (o == nullptr) return 0;
  // The size is computed with o taken out and nothing added. The budget comes first, so a refusal
  // leaves the list untouched.
  if (!qorZQV_CheckUpdateCodingBitSize(ctx, nullptr, o) ||
      !QorZQV_DataMM_Delete(ctx->m_TPageData.m_pDataMM, sel->m_pSelectObjectNode)) {
    qorZQV_SetErrorCode(ctx, kErrorBudget);
    return 0;
  }
  // o is still read after its node was deleted from the list, so the data manager has to keep the
  // object for undo and must not free it.
  if (!qorZQV_DrawObject(ctx, app, o, 1, ctx->m_TOption.m_bBGROrder, 1, refresh)) {
    qorZQV_SetErrorCode(ctx, kErrorDrawing);
    return 0;
  }
  // With the object pointer null, LiveSelection rejects any further change through this selection.
  sel->m_pSelectObjectData = nullptr;
  ctx->m_bModified = 1;
  return qorZQV_UpdateAvailableCodingSize(ctx);
}

int qorZQV_ChangeSelectObject(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel, ZQV_OBJECT* obj,
                              int refresh) {
  if (ctx == nullptr) return 0;
  ZQV_OBJECT* old = LiveSelection(ctx, sel);
  if (old == nullptr || obj == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorMissingObject);
    return 0;
  }
  // Measures the message with old taken out and obj put in, before anything is swapped; on refusal
  // obj still belongs to the caller.
  if (!qorZQV_CheckUpdateCodingBitSize(ctx, obj, old)) {
    qorZQV_SetErrorCode(ctx, kErrorBudget);
    return 0;
  }
  // Taken over before the swap, so the replacement is drawn under the map ID the old object had.
  obj->m_nDrawingMapID = old->m_nDrawingMapID;
  if (!QorZQV_DataMM_Change1(ctx->m_TPageData.m_pDataMM, sel->m_pSelectObjectNode, obj)) {
    qorZQV_SetErrorCode(ctx, kErrorBudget);
    return 0;
  }
  const int bgr = ctx->m_TOption.m_bBGROrder;
  // The old object goes out before the new one comes in; in the other order, erasing could damage
  // the new picture where the two overlap.
  if (!qorZQV_DrawObject(ctx, app, old, 1, bgr, 1, 0) ||
      !qorZQV_DrawObject(ctx, app, obj, 0, bgr, 2, 0)) {
    qorZQV_SetErrorCode(ctx, kErrorDrawing);
    WithdrawChange(ctx, app, old);
    return 0;
  }
  if (refresh) {
    const ZQV_RECT& a = old->m_TRect;
    const ZQV_RECT& b = obj->m_TRect;
    // Neither draw refreshed the screen, so one update covers both places. ZQV_RECT is ordered
    // left, right, top, bottom: old 10 to 50 and new 30 to 80 across give 10 to 80.
    const ZQV_RECT u{a.nLeft < b.nLeft ? a.nLeft : b.nLeft,
                     a.nRight > b.nRight ? a.nRight : b.nRight, a.nTop < b.nTop ? a.nTop : b.nTop,
                     a.nBottom > b.nBottom ? a.nBottom : b.nBottom};
    QorZQV_UpdateUIDrawing(ctx, app, &u, 1);
  }
  // The selection follows the node to its new object; with the old pointer it would fail the next
  // validity check.
  sel->m_pSelectObjectData = obj;
  ctx->m_bModified = 1;
  return qorZQV_UpdateAvailableCodingSize(ctx);
}

int QorZQV_ChangeSelectStamp(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel,
                             const ZQV_RECT* rect, int style, int size, int effect, int refresh) {
  if (ctx == nullptr) return 0;
  const ZQV_OBJECT* old = LiveSelection(ctx, sel);
  if (old == nullptr) return 0;
  ZQV_OBJECT* obj = NewReplacement(ctx, rect, effect, kErrorMissingObject);
  if (obj == nullptr) return 0;
  obj->m_cStyle = static_cast<uint8_t>(style);
  obj->m_cSize = static_cast<int8_t>(size);
  TakeOver(obj, old);
  obj->m_cAdditionalID = old->m_cAdditionalID;
  obj->m_bObjectInputFlag = old->m_bObjectInputFlag;
  // Compared after narrowing to the stored field types, so both sides have the same form. The old
  // pixels are reused just when style and size are unchanged.
  const bool sameShape = old->m_cStyle == obj->m_cStyle && old->m_cSize == obj->m_cSize;
  if (style != 0 && sameShape && old->m_TImage.m_pImage != nullptr &&
      !QorZQV_ObjectData_SetImageRef(obj, &old->m_TImage)) {
    qorZQV_SetErrorCode(ctx, kErrorObjectData);
    QorZQV_ObjectData_Free(obj);
    return 0;
  }
  if (obj->m_TImage.m_pImage != nullptr)
    obj->m_TImage.m_cPreparedStyle = old->m_TImage.m_cPreparedStyle;
  if (!ApplyReplacement(ctx, app, sel, obj, refresh)) return 0;
  // Fetched after the change, because sel then names the new object. With the same shape the copy
  // made earlier still matches and is kept.
  if (style != 0 && !sameShape) {
    QorPF_MemFreeRelease(sel->m_pUserStamp);
    sel->m_pUserStamp = QorZQV_GetSelectUserImageBuffer(
        ctx, app, sel, &sel->m_UserStampWidth, &sel->m_UserStampHeight, &sel->m_nSelectObjectBPP);
    if (sel->m_pUserStamp == nullptr) return 0;
  }
  ctx->m_bModified = 1;
  return 1;
}

int QorZQV_ChangeSelectText(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel,
                            const ZQV_RECT* rect, int size, const uint16_t* text, int textLength,
                            const uint16_t* font, int fontLength, int effect, int refresh) {
  if (ctx == nullptr) return 0;
  const ZQV_OBJECT* old = LiveSelection(ctx, sel);
  if (old == nullptr) return 0;
  // Tested before anything is allocated; lengths equal to the limits are accepted.
  if (textLength < 0 || textLength > kZqvMaxTextLength || fontLength < 0 ||
      fontLength > kZqvMaxFontLength) {
    qorZQV_ForceErrorCode(ctx, kErrorTextLength);
    return 0;
  }
  ZQV_OBJECT* obj = NewReplacement(ctx, rect, effect, kErrorMemory);
  if (obj == nullptr) return 0;
  obj->m_cSize = static_cast<int8_t>(size);
  if (!QorZQV_ObjectData_SetText(obj, text, textLength, font, fontLength)) {
    qorZQV_SetErrorCode(ctx, kErrorObjectData);
    QorZQV_ObjectData_Free(obj);
    return 0;
  }
  TakeOver(obj, old);
  return ApplyReplacement(ctx, app, sel, obj, refresh);
}

int QorZQV_ChangeSelectDiagram(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel,
                               const ZQV_RECT* rect, int shape, int effect, int refresh) {
  if (ctx == nullptr) return 0;
  const ZQV_OBJECT* old = LiveSelection(ctx, sel);
  if (old == nullptr) return 0;
  ZQV_OBJECT* obj = NewReplacement(ctx, rect, effect, kErrorMemory);
  if (obj == nullptr) return 0;
  // Diagrams keep their shape in the field where stamps keep their style.
  obj->m_cStyle = static_cast<uint8_t>(shape);
  TakeOver(obj, old);
  return ApplyReplacement(ctx, app, sel, obj, refresh);
}

}  // extern "C"
