// Pages of a message: the page table, moving between pages, adding, inserting, deleting and
// removing pages, and the engine's undo and redo that replay the data manager's history.
#include "qor_pf.h"
#include "zqv_context.h"
#include "zqv_data_mm.h"
#include "zqv_errors.h"
#include "zqv_message.h"
#include "zqv_object_draw.h"

namespace {

using namespace zqv_error;

// Manages the pages of a message and replays its history on screen. Objects carry their own page
// number, so inserting or deleting a page renumbers the objects behind it and then corrects the
// page table. Adding and removing a page also record the step with the data manager; the plain
// insert and delete do not, because undo and redo call them and a new record would clear the redo
// stack. Replay takes steps from the data manager one by one, carries out page steps here and
// redraws either the single objects or, after a group, the whole page. Pages count from 0, and the
// current page should lie between 0 and the last page.
ZQV_PAGE_TABLE& PageTable(ZQV_CONTEXT* ctx) { return ctx->m_TPageData.m_TPages; }

bool HasPageTable(ZQV_CONTEXT* ctx) {
  return ctx != nullptr && ctx->m_TPageData.m_TPages.m_pPageState != nullptr;
}

// Moves every object whose page satisfies pred by delta pages; a node without object fails with 31.
template <typename Pred>
bool ShiftObjectPages(ZQV_CONTEXT* ctx, Pred pred, int delta) {
  // Also reaches objects on pages that are not shown, as one list holds all pages.
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  for (ZQV_DATA_NODE* n = list ? QorZQV_DataMM_DataList_GetHeadNode(list) : nullptr; n != nullptr;
       n = QorZQV_DataMM_DataList_GetNextNode(list, n)) {
    ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n);
    if (o == nullptr) {
      qorZQV_SetErrorCode(ctx, kErrorMissingObject);
      return false;
    }
    // Example: deleting page 1 moves objects from page 2 to 1 and from 3 to 2. Only pages above
    // the deleted one move down, so a number cannot drop below 0.
    if (pred(static_cast<int>(o->m_cPage))) o->m_cPage = static_cast<uint8_t>(o->m_cPage + delta);
  }
  return true;
}

// Moves by delta within 0 to the last page; at either end it returns 0 and leaves the page as it
// is. No history is recorded, since looking at another page is not a change.
int StepPage(ZQV_CONTEXT* ctx, void* app, int refresh, int delta) {
  if (!HasPageTable(ctx)) return 0;
  const int next = PageTable(ctx).m_cCurrentPage + delta;
  if (next < 0 || next > PageTable(ctx).m_cLastPage) return 0;
  PageTable(ctx).m_cCurrentPage = static_cast<uint8_t>(next);
  return QorZQV_Redrawing(ctx, app, refresh);
}

// Shows the page of an object outside the current page; 1 when it did so (result in *out).
bool ShowObjectPage(ZQV_CONTEXT* ctx, void* app, const ZQV_OBJECT* obj, int* out) {
  if (obj == nullptr || obj->m_cPage == PageTable(ctx).m_cCurrentPage) return false;
  PageTable(ctx).m_cCurrentPage = obj->m_cPage;
  // The change is not drawn here but it is a change: the message counts as modified.
  ctx->m_bModified = 1;
  *out = QorZQV_Redrawing(ctx, app, 1) ? qorZQV_UpdateAvailableCodingSize(ctx) : 0;
  return true;
}

// Undoes or redoes one step, or a whole group when the first step taken is a group marker. Returns
// 0 with an error code when the history has no further step.
int ReplayHistory(ZQV_CONTEXT* ctx, void* app, bool undo) {
  if (ctx == nullptr) return 0;
  if (!qorZQV_IsCodingStarted(ctx)) return 0;
  // A stroke still being drawn is not in the history yet, so it is finished first and becomes the
  // step that an undo takes back.
  if (ctx->m_bStrokeStarted && !QorZQV_EncodeStrokeEnd(ctx, app)) return 0;
  ZQV_DATA_MM* mm = ctx->m_TPageData.m_pDataMM;
  bool inGroup = false;
  bool grouped = false;
  for (;;) {
    ZQV_OBJECT* oldObj = nullptr;
    ZQV_OBJECT* newObj = nullptr;
    ZQV_ACTION action{0, 0};
    const int stepped = undo ? QorZQV_DataMM_Undo(mm, &oldObj, &newObj, &action)
                             : QorZQV_DataMM_Redo(mm, &oldObj, &newObj, &action);
    if (!stepped) {
      qorZQV_SetErrorCode(ctx, kErrorUndo);
      return 0;
    }
    if (action.m_eType == ZQV_ACTION_GROUP) {
      // The first marker opens the group and the second closes it. If the second is missing, the
      // loop runs until the history is empty and ends in the error above.
      inGroup = !inGroup;
      grouped = true;
      if (!inGroup) break;
      continue;
    }
    if (action.m_eType == ZQV_ACTION_INSERT_PAGE || action.m_eType == ZQV_ACTION_DELETE_PAGE) {
      // Undoing a deletion inserts the page again; redoing it deletes it; and the reverse.
      // Inside a group the screen waits for the page redraw that closes the group.
      const bool insert = (action.m_eType == ZQV_ACTION_DELETE_PAGE) == undo;
      const int refresh = inGroup ? 0 : 1;
      const int ok = insert ? QorZQV_InsertFrame(ctx, app, action.m_nParam, refresh)
                            : QorZQV_DeleteFrame(ctx, app, action.m_nParam, refresh);
      // The called functions shift the objects now in the list, so a page step has to be replayed
      // at its own point among the other steps.
      if (!ok) return 0;
    }
    if (!grouped) {
      int result = 0;
      // The list already holds the result of the step, so redrawing the object's page shows it in
      // full and nothing has to be drawn singly.
      if (ShowObjectPage(ctx, app, oldObj, &result) || ShowObjectPage(ctx, app, newObj, &result))
        return result;
      const int bgr = ctx->m_TOption.m_bBGROrder;
      if (oldObj != nullptr && !qorZQV_DrawObject(ctx, app, oldObj, 1, bgr, 1, 1)) return 0;
      if (newObj != nullptr) {
        // The object may come back with the map id of an earlier drawing, so it is cleared before
        // the object is drawn anew.
        newObj->m_nDrawingMapID = 0;
        if (!qorZQV_DrawObject(ctx, app, newObj, 0, bgr, 2, 1)) return 0;
      }
    }
    if (!inGroup) break;
  }
  // The steps of a group were not drawn one by one, so a single page redraw shows their joint
  // result.
  if (grouped && !QorZQV_Redrawing(ctx, app, 1)) return 0;
  ctx->m_bModified = 1;
  return qorZQV_UpdateAvailableCodingSize(ctx);
}

}  // namespace

extern "C" {

int QorZQV_GetCurrentFrame(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? PageTable(ctx).m_cCurrentPage : -1;
}

// Accepts pages up to the capacity, not just up to the last page, and does not redraw.
int QorZQV_SetCurrentFrame(ZQV_CONTEXT* ctx, int page) {
  if (ctx == nullptr || page < 0 || page >= PageTable(ctx).m_cCapacity) return 0;
  PageTable(ctx).m_cCurrentPage = static_cast<uint8_t>(page);
  return 1;
}

// Refreshes the table first, so that a page holding objects counts as present. Returns -1 when no
// earlier page is present. Example: with current page 3 and states 1, 2, 0, 1 the result is 1.
int QorZQV_GetValidPrevFrame(ZQV_CONTEXT* ctx) {
  if (!QorZQV_UpdateValidFrameCheckTable(ctx)) return -1;
  const ZQV_PAGE_TABLE& t = PageTable(ctx);
  for (int i = static_cast<int>(t.m_cCurrentPage) - 1; i >= 0; --i)
    if (t.m_pPageState[i] != 0) return i;
  return -1;
}

// Searches up to the capacity and steps over entries that are 0; -1 when none follows.
int QorZQV_GetValidNextFrame(ZQV_CONTEXT* ctx) {
  if (!HasPageTable(ctx)) return -1;
  const ZQV_PAGE_TABLE& t = PageTable(ctx);
  for (int i = t.m_cCurrentPage + 1; i < t.m_cCapacity; ++i)
    if (t.m_pPageState[i] != 0) return i;
  return -1;
}

int QorZQV_IsPrevFrame(ZQV_CONTEXT* ctx) {
  return ctx != nullptr && PageTable(ctx).m_cCurrentPage > 0 ? 1 : 0;
}

int QorZQV_IsNextFrame(ZQV_CONTEXT* ctx, void* /*app*/) {
  return ctx != nullptr && PageTable(ctx).m_cCurrentPage < PageTable(ctx).m_cLastPage ? 1 : 0;
}

int QorZQV_SetPrevFrame(ZQV_CONTEXT* ctx, void* app, int refresh) {
  return StepPage(ctx, app, refresh, -1);
}

int QorZQV_SetNextFrame(ZQV_CONTEXT* ctx, void* app, int refresh) {
  return StepPage(ctx, app, refresh, 1);
}

int QorZQV_SelectNextFrame(ZQV_CONTEXT* ctx, void* app, int refresh) {
  return StepPage(ctx, app, refresh, 1);
}

// Adds a page behind the last one and makes it current. No object has to be renumbered. It is
// recorded as an inserted page, so undo deletes it again.
int QorZQV_AddFrame(ZQV_CONTEXT* ctx, void* app, int refresh) {
  if (!HasPageTable(ctx)) return 0;
  ZQV_PAGE_TABLE& t = PageTable(ctx);
  const int added = t.m_cLastPage + 1;
  // The table has one entry per page, so the highest page number is the capacity less one.
  if (added >= t.m_cCapacity) return 0;
  t.m_cLastPage = static_cast<uint8_t>(added);
  t.m_cCurrentPage = static_cast<uint8_t>(added);
  t.m_pPageState[added] = 1;
  if (!QorZQV_DataMM_InsertFrame(ctx->m_TPageData.m_pDataMM, added)) return 0;
  if (!QorZQV_Redrawing(ctx, app, refresh)) return 0;
  ctx->m_bModified = 1;
  return 1;
}

// Opens a gap at page by moving the objects from there on up by one. It leaves no record in the
// history; a caller who wants to undo it has to record it.
int QorZQV_InsertFrame(ZQV_CONTEXT* ctx, void* app, int page, int refresh) {
  if (!HasPageTable(ctx)) return 0;
  ZQV_PAGE_TABLE& t = PageTable(ctx);
  if (page < 0 || page >= t.m_cCapacity || t.m_cLastPage >= t.m_cCapacity - 1) return 0;
  if (!ShiftObjectPages(
          ctx, [page](int p) { return p >= page; }, 1))
    return 0;
  // Example: pages 0 to 2, insert at 1. Entry 3 is marked, the last page becomes 3, and the
  // current page is the new, empty page 1.
  t.m_pPageState[t.m_cLastPage + 1] = 1;
  const int last = QorZQV_GetLastFrame(ctx);
  const int v = last > page ? last : page;
  if (v < 0 || v >= t.m_cCapacity) return 0;
  t.m_cLastPage = static_cast<uint8_t>(v);
  t.m_cCurrentPage = static_cast<uint8_t>(page);
  t.m_pPageState[v] = 1;
  return QorZQV_Redrawing(ctx, app, refresh);
}

// Closes the gap left by page and leaves no record. Objects on the page itself are not touched, so
// they have to be gone before; RemoveFrame deletes them first.
int QorZQV_DeleteFrame(ZQV_CONTEXT* ctx, void* app, int page, int refresh) {
  if (!HasPageTable(ctx)) return 0;
  ZQV_PAGE_TABLE& t = PageTable(ctx);
  if (page < 0 || page > t.m_cLastPage) return 0;
  if (!ShiftObjectPages(
          ctx, [page](int p) { return p > page; }, -1))
    return 0;
  // The pages behind moved down, so it is the last entry that falls free, whichever page was
  // deleted.
  t.m_pPageState[t.m_cLastPage] = 0;
  const int last = QorZQV_GetLastFrame(ctx);
  // Stays at the same number, which now shows the following page. When the last page was deleted
  // it steps back: of pages 0 to 2, deleting 2 leaves last and current page 1.
  const int c = last < page ? last : page;
  if (c < 0 || last < 0 || last >= t.m_cCapacity) return 0;
  t.m_cLastPage = static_cast<uint8_t>(last);
  t.m_cCurrentPage = static_cast<uint8_t>(c);
  return QorZQV_Redrawing(ctx, app, refresh);
}

// Deletes a page with its objects as one group that can be undone in a single call.
int QorZQV_RemoveFrame(ZQV_CONTEXT* ctx, void* app, int page) {
  if (!HasPageTable(ctx)) return 0;
  if (page < 0 || page > PageTable(ctx).m_cLastPage) return 0;
  ZQV_DATA_MM* mm = ctx->m_TPageData.m_pDataMM;
  if (!QorZQV_DataMM_Group(mm)) return 0;
  ZQV_DATA_LIST* list = mm->m_pList;
  for (ZQV_DATA_NODE* n = QorZQV_DataMM_DataList_GetTailNode(list); n != nullptr;) {
    // Fetched before the delete, which unlinks the node.
    ZQV_DATA_NODE* prev = QorZQV_DataMM_DataList_GetPrevNode(list, n);
    const ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n);
    if (o == nullptr) {
      qorZQV_SetErrorCode(ctx, kErrorMissingObject);
      return 0;
    }
    if (o->m_cPage == page && !QorZQV_DataMM_Delete(mm, n)) {
      qorZQV_SetErrorCode(ctx, kErrorBudget);
      return 0;
    }
    n = prev;
  }
  if (!QorZQV_DeleteFrame(ctx, app, page, 1)) return 0;
  // The page step is recorded after the object deletes, so undo puts the page back first and the
  // objects afterwards. In the other order the returned objects would be shifted to the next page.
  if (!QorZQV_DataMM_DeleteFrame(mm, page) || !QorZQV_DataMM_Group(mm)) return 0;
  ctx->m_bModified = 1;
  return 1;
}

int QorZQV_Undo(ZQV_CONTEXT* ctx, void* app) { return ReplayHistory(ctx, app, true); }

int QorZQV_Redo(ZQV_CONTEXT* ctx, void* app) { return ReplayHistory(ctx, app, false); }

}  // extern "C"
