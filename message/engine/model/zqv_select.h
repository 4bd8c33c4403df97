// Selection of an object, its change and its deletion.
#pragma once

#include <cstdint>

#include "zqv_context.h"

extern "C" {

// Owned by the application; the engine fills and frees its buffers.
struct ZQV_SELECT_OBJECT {
  uint8_t* m_pUserStamp;      // copy of a selected user image, 3 bytes per pixel
  int32_t m_nSelectObjectID;  // position from the last drawn object
  int32_t m_UserStampWidth;
  int32_t m_UserStampHeight;
  int32_t m_nSelectObjectBPP;
  uint8_t* m_pExcludedDrawing;  // the drawing without the selected object
  int32_t m_nExcludedDrawingWidth;
  int32_t m_nExcludedDrawingHeight;
  int32_t m_nExcludedDrawingBPP;
  int32_t m_bExcludedOwned;
  ZQV_DATA_NODE* m_pSelectObjectNode;
  ZQV_OBJECT* m_pSelectObjectData;
};

int QorZQV_InitSelectObject(ZQV_SELECT_OBJECT* sel);
int QorZQV_FreeSelectObject(ZQV_SELECT_OBJECT* sel);
int QorZQV_UnSelectObject(ZQV_CONTEXT* ctx, ZQV_SELECT_OBJECT* sel);
// Topmost object of the current page under (x, y) whose kind matches type (0: any; 1 finds
// nothing).
int QorZQV_SelectObject(ZQV_CONTEXT* ctx, void* app, int x, int y, ZQV_SELECT_OBJECT* sel,
                        int type);
// The object at position (0 = last drawn) on any page.
int QorZQV_SelectObjectID(ZQV_CONTEXT* ctx, void* app, int position, ZQV_SELECT_OBJECT* sel);
int QorZQV_PreparepSelectObjectDrawingMemory(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel);
uint8_t* QorZQV_GetSelectUserImageBuffer(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel,
                                         int* width, int* height, int* bpp);
// 1 when the selected node is still in the object list and still holds the selected object.
int QorZQV_IsValidSelectObject(ZQV_CONTEXT* ctx, const ZQV_SELECT_OBJECT* sel);
int qorZQV_IsValidSelectObject(ZQV_CONTEXT* ctx, const ZQV_SELECT_OBJECT* sel);
int QorZQV_DeleteSelectObject(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel, int refresh);
int QorZQV_ChangeSelectStamp(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel,
                             const ZQV_RECT* rect, int style, int size, int effect, int refresh);
int QorZQV_ChangeSelectText(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel,
                            const ZQV_RECT* rect, int size, const uint16_t* text, int textLength,
                            const uint16_t* font, int fontLength, int effect, int refresh);
int QorZQV_ChangeSelectDiagram(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel,
                               const ZQV_RECT* rect, int shape, int effect, int refresh);
int qorZQV_ChangeSelectObject(ZQV_CONTEXT* ctx, void* app, ZQV_SELECT_OBJECT* sel, ZQV_OBJECT* obj,
                              int refresh);

}  // extern "C"
