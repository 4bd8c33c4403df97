// Starting, loading, saving and ending a message, the file tests, user-image numbering, the
// page redraws and the statistics.
#include "zqv_errors.h"
#include "qor_pf.h"
#include "zqv_message.h"
#include "zqv_object_draw.h"

namespace {

using namespace zqv_error;

// Runs the life of a message: it starts an empty one, loads one from a JPEG file, encodes and
// saves it, and redraws or measures what it holds. Starting and loading prepare the page data and
// set the coding flag that encoding and saving ask for. User images sit in numbered slots that
// stamps refer to; around encoding these numbers are packed without gaps and then put back. The
// object list of the page data is shared by almost all of this, so page tables, image counts and
// redraws are derived by walking it. Functions return 1 for success and 0 for failure unless
// noted, and often leave an error code in the context.
bool IsUserImage(const ZQV_OBJECT* o) { return o->m_eType == ZQV_OBJECT_STAMP && o->m_cStyle != 0; }

// Calls f for each object in list order, on all pages. Nodes without an object are passed over
// without an error. The next node is read after f returns, so f must not unlink or free the
// current one.
template <typename F>
void ForEachObject(ZQV_CONTEXT* ctx, F f) {
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  for (ZQV_DATA_NODE* n = list ? QorZQV_DataMM_DataList_GetHeadNode(list) : nullptr; n != nullptr;
       n = QorZQV_DataMM_DataList_GetNextNode(list, n))
    if (ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n)) f(o);
}

// Works out anew which slots are used by stamps in the list and returns their number. Two stamps
// sharing slot 4 count once. Ids beyond the table are ignored.
int MarkUserImages(ZQV_CONTEXT* ctx) {
  ZQV_USER_IMAGE_SLOT* slots = ctx->m_TPageData.m_TDrawing.m_pUserImages;
  if (slots == nullptr) return 0;
  for (int i = 0; i < kZqvUserImageSlots; ++i) slots[i].m_bInUse = 0;
  ForEachObject(ctx, [&](ZQV_OBJECT* o) {
    if (IsUserImage(o) && o->m_cAdditionalID < kZqvUserImageSlots)
      slots[o->m_cAdditionalID].m_bInUse = 1;
  });
  int count = 0;
  for (int i = 0; i < kZqvUserImageSlots; ++i) count += slots[i].m_bInUse;
  return count;
}

// Decodes a file into a fresh context in check-only mode; the decoder's error code, or -1 with
// the context still open in *out when the caller wants to look further.
int CheckFile(void* app, const CodingFileInfo* info, bool onlyPens) {
  if (info == nullptr || info->m_strFileName == nullptr) return kErrorNoFileInfo;
  if (info->m_eExportType != 0) return kErrorExportType;
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  if (ctx == nullptr) return kErrorContext;
  int result = 0;
  if (!qorZQV_CreatePage(ctx, app)) {
    result = kErrorStart;
  } else {
    // In this mode the decoder does not fetch the background image, which a mere test has no need
    // for.
    ctx->m_bCheckOnly = 1;
    // A region is needed even for a test, as decoding refuses to start without a positive width
    // and height.
    const ZQV_RECT rect{0, 240, 0, 240};
    QorZQV_DecodingJPEGFile(ctx, app, info, &rect);
    // The outcome is read from the context and not from the return value, so the caller learns the
    // reason. The pen test runs only after a decode without error, when the list can be relied on.
    result = static_cast<int>(ctx->m_nErrorCode);
    if (result == 0 && onlyPens && !qorZQV_IsOnlyPenObject(ctx)) result = kErrorNotOnlyPens;
  }
  // Reached on success and failure alike once the context is open, so no context outlives the
  // test.
  QorZQV_Close(ctx, app);
  return result;
}

}  // namespace

extern "C" {

// Brings the page states in line with the list: 0 means no page, 1 a page without objects, 2 a
// page with objects. A page holding an object becomes 2 even if it was 0.
int QorZQV_UpdateValidFrameCheckTable(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr || ctx->m_TPageData.m_TPages.m_pPageState == nullptr) return 0;
  ZQV_PAGE_TABLE& t = ctx->m_TPageData.m_TPages;
  // Entries of 2 fall back to 1 first, so a page that lost its last object still counts as
  // present. Example: states 2, 1, 0 with objects only on page 1 become 1, 2, 0.
  for (int i = 0; i < t.m_cCapacity; ++i)
    if (t.m_pPageState[i] > 1) t.m_pPageState[i] = 1;
  ForEachObject(ctx, [&](ZQV_OBJECT* o) {
    if (o->m_cPage < t.m_cCapacity) t.m_pPageState[o->m_cPage] = 2;
  });
  return 1;
}

// Highest page that is present, whether or not it has objects. Refreshes the table on the way.
// Gives 0 when no entry is set or there is no table, and -1 only for a null context.
int QorZQV_GetLastFrame(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return -1;
  if (!QorZQV_UpdateValidFrameCheckTable(ctx)) return 0;
  const ZQV_PAGE_TABLE& t = ctx->m_TPageData.m_TPages;
  for (int i = t.m_cCapacity - 1; i >= 0; --i)
    if (t.m_pPageState[i] != 0) return i;
  return 0;
}

// Common start of encoding and decoding. The flag is set last, after the page data could be
// allocated, and errors of an earlier run are cleared.
int qorZQV_StartCoding(ZQV_CONTEXT* ctx, const ZQV_OBJECT* tmpl) {
  if (ctx == nullptr || !qorZQV_AllocPageBasicData(&ctx->m_TPageData, tmpl)) return 0;
  qorZQV_ClearErrorCode(ctx);
  ctx->m_nPrevX = ctx->m_nPrevY = -1;
  ctx->m_bCodingStarted = 1;
  return 1;
}

// Also sets the error code when coding has not started, so callers can simply return.
int qorZQV_IsCodingStarted(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  if (ctx->m_bCodingStarted) return 1;
  qorZQV_SetErrorCode(ctx, kErrorNoCoding);
  return 0;
}

// Right and bottom edges are exclusive: left 10 and right 250 give a width of 240. Empty or
// reversed rectangles are refused before anything is written, so the former region survives a
// failure.
int qorZQV_SetDrawingRegion(ZQV_DRAWING_DATA* d, const ZQV_RECT* rect) {
  if (d == nullptr || rect == nullptr) return 0;
  const int w = rect->nRight - rect->nLeft, h = rect->nBottom - rect->nTop;
  if (w <= 0 || h <= 0) return 0;
  d->m_TRegion = *rect;
  d->m_nWidth = static_cast<uint32_t>(w);
  d->m_nHeight = static_cast<uint32_t>(h);
  return 1;
}

// Prepares a message for drawing. The region comes first because the header sizes and the buffers
// are derived from it.
int QorZQV_StartEncoding(ZQV_CONTEXT* ctx, const ZQV_RECT* rect, const ZQV_OBJECT* tmpl) {
  if (ctx == nullptr) return 0;
  if (!qorZQV_StartCoding(ctx, tmpl)) {
    qorZQV_SetErrorCode(ctx, kErrorStart);
    return 0;
  }
  ZQV_DRAWING_DATA* d = &ctx->m_TPageData.m_TDrawing;
  if (!qorZQV_SetDrawingRegion(d, rect)) {
    qorZQV_SetErrorCode(ctx, kErrorRegion);
    return 0;
  }
  // The header must have its sizes before the two allocations below that are given the header.
  ctx->m_THeader.m_TCoding.m_nDrawingWidth = static_cast<uint16_t>(d->m_nWidth);
  ctx->m_THeader.m_TCoding.m_nDrawingHeight = static_cast<uint16_t>(d->m_nHeight);
  if (!qorZQV_AllocPageCfgData(&ctx->m_TPageCfg, static_cast<int>(d->m_nWidth),
                               static_cast<int>(d->m_nHeight), 1) ||
      !qorZQV_AllocPageCodingData(&ctx->m_TPageData.m_TCoding, &ctx->m_TOption, &ctx->m_THeader)) {
    qorZQV_SetErrorCode(ctx, kErrorStart);
    return 0;
  }
  if (!qorZQV_AllocPageDrawingData(d, &ctx->m_THeader, ctx->m_TOption.m_nImageBPP)) {
    qorZQV_SetErrorCode(ctx, kErrorRegion);
    return 0;
  }
  return 1;
}

// Drops the present page and its objects, then starts over in the same context.
int QorZQV_TotalNewEncoding(ZQV_CONTEXT* ctx, void* app, const ZQV_RECT* rect,
                            const ZQV_OBJECT* tmpl) {
  if (ctx == nullptr) return 0;
  qorZQV_RemovePage(ctx);
  if (!qorZQV_CreatePage(ctx, app)) return 0;
  return QorZQV_StartEncoding(ctx, rect, tmpl);
}

// Empties the message but keeps its drawing region, its template and two header options.
int QorZQV_ClearEncoding(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  // A local template is filled from the page's own one, so that the start below is not handed a
  // pointer into the page data it sets up.
  ZQV_OBJECT tmpl;
  QorZQV_ObjectData_Init(&tmpl, &ctx->m_TPageData.m_TTemplate);
  if (!qorZQV_StartCoding(ctx, &tmpl)) return 0;
  qorZQV_UpdateAvailableCodingSize(ctx);
  // Read before the header is reset and written back afterwards, as these two settings outlive the
  // clearing.
  const uint8_t mode = ctx->m_THeader.m_cAnimationMode, turn = ctx->m_THeader.m_cTurnPageOption;
  qorZQV_InitPageHeader(&ctx->m_THeader);
  // The reset covers the whole header, while the region has not changed, so its size is entered
  // again.
  ctx->m_THeader.m_TCoding.m_nDrawingWidth =
      static_cast<uint16_t>(ctx->m_TPageData.m_TDrawing.m_nWidth);
  ctx->m_THeader.m_TCoding.m_nDrawingHeight =
      static_cast<uint16_t>(ctx->m_TPageData.m_TDrawing.m_nHeight);
  ctx->m_THeader.m_cAnimationMode = mode;
  ctx->m_THeader.m_cTurnPageOption = turn;
  QorPF_MemFreeRelease(ctx->m_TPageData.m_TDrawing.m_pBackgroundBuf);
  // Set to null so that later code neither draws from the freed buffer nor frees it twice.
  ctx->m_TPageData.m_TDrawing.m_pBackgroundBuf = nullptr;
  return qorZQV_ClearForeground(ctx, app, 1);
}

// Starts without a template and sets up only the region and the page configuration; the coding and
// drawing buffers of StartEncoding are not allocated here.
int qorZQV_StartDecoding(ZQV_CONTEXT* ctx, const ZQV_RECT* region) {
  if (ctx == nullptr || region == nullptr || !qorZQV_StartCoding(ctx, nullptr) ||
      !qorZQV_SetDrawingRegion(&ctx->m_TPageData.m_TDrawing, region))
    return 0;
  return qorZQV_AllocPageCfgData(&ctx->m_TPageCfg, region->nRight - region->nLeft,
                                 region->nBottom - region->nTop, 0);
}

// Turns the coded data already placed in the context into objects.
int qorZQV_DataDecoding(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  if (!qorZQV_ZQVData_Decoding_All(ctx, app)) {
    ctx->m_bCodingStarted = 0;
    return 0;
  }
  if (!qorZQV_ImageBlockCoding_IsValidObjectNum(ctx)) return 0;
  // Decoding is over, so the message counts as not started. LoadEncoding sets the flag again for a
  // message that is to be edited.
  ctx->m_bCodingStarted = 0;
  return qorZQV_UpdateAvailableCodingSize(ctx);
}

// Reads a message in three stages: start with the region, take the coded data out of the JPEG
// file, decode it. Each stage needs the result of the one before.
int QorZQV_DecodingJPEGFile(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info,
                            const ZQV_RECT* rect) {
  if (ctx == nullptr) return 0;
  if (info == nullptr || info->m_strFileName == nullptr) {
    qorZQV_ForceErrorCode(ctx, kErrorNoFileInfo);
    return 0;
  }
  if (info->m_eExportType != 0) {
    qorZQV_ForceErrorCode(ctx, kErrorExportType);
    return 0;
  }
  if (!qorZQV_StartDecoding(ctx, rect)) {
    qorZQV_SetErrorCode(ctx, kErrorDecode);
    return 0;
  }
  if (!qorZQV_ExtractZQVDataInJPEGFile(ctx, app, info->m_strFileName)) {
    ctx->m_bCodingStarted = 0;
    qorZQV_SetErrorCode(ctx, kErrorExtract);
    return 0;
  }
  if (!qorZQV_DataDecoding(ctx, app)) {
    qorZQV_SetErrorCode(ctx, kErrorDecode);
    return 0;
  }
  // For background style 2 the header has only an index, so the image is fetched once decoding has
  // filled the header.
  if (ctx->m_THeader.m_TBackground.m_cBackgroundStyle == 2 && !ctx->m_bCheckOnly &&
      !QorZQV_GetBackgroundIndexImage(ctx, app, ctx->m_THeader.m_TBackground.m_cBackgroundIndex)) {
    qorZQV_SetErrorCode(ctx, kErrorStart);
    return 0;
  }
  ctx->m_bModified = 0;
  return 1;
}

// Like decoding, but leaves the message open for further drawing. It counts as unmodified, as it
// equals the file.
int QorZQV_LoadEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info,
                        const ZQV_RECT* rect) {
  if (!QorZQV_DecodingJPEGFile(ctx, app, info, rect)) return 0;
  ctx->m_bCodingStarted = 1;
  ctx->m_bModified = 0;
  return 1;
}

int QorZQV_TotalLoadEncodingFile(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info,
                                 const ZQV_RECT* rect) {
  // Tested before the present page is removed, so a null info or another export type leaves the
  // present message as it was.
  if (ctx == nullptr || info == nullptr || info->m_eExportType != 0) return 0;
  qorZQV_RemovePage(ctx);
  if (!qorZQV_CreatePage(ctx, app)) return 0;
  return QorZQV_LoadEncoding(ctx, app, info, rect);
}

// Loads for viewing: coding is not started afterwards. On failure the partly decoded page is
// removed.
int QorZQV_TotalDecodingJPEGFile(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info,
                                 const ZQV_RECT* rect) {
  if (ctx == nullptr || info == nullptr || info->m_eExportType != 0) return 0;
  qorZQV_RemovePage(ctx);
  if (!qorZQV_CreatePage(ctx, app)) return 0;
  if (QorZQV_DecodingJPEGFile(ctx, app, info, rect)) return 1;
  qorZQV_RemovePage(ctx);
  return 0;
}

// Encodes the message and, for export type 0, writes it to the file. With type 1 the coded data
// just stays in the context.
int QorZQV_EndEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info, int save) {
  if (ctx == nullptr || !qorZQV_IsCodingStarted(ctx)) return 0;
  // The open stroke is closed first so that it is part of the encoded data.
  QorZQV_CloseStrokeEnd(ctx, app);
  ctx->m_THeader.m_TCoding.m_nDrawingWidth =
      static_cast<uint16_t>(ctx->m_TPageData.m_TDrawing.m_nWidth);
  ctx->m_THeader.m_TCoding.m_nDrawingHeight =
      static_cast<uint16_t>(ctx->m_TPageData.m_TDrawing.m_nHeight);
  qorZQV_UserImage_Indexing(ctx);
  const int coded = qorZQV_ZQVData_Encoding_All(ctx);
  // Runs before the result is tested, so the objects get their own slot numbers back even when
  // encoding failed.
  qorZQV_UserImage_DeIndexing(ctx);
  if (!coded) {
    qorZQV_SetErrorCode(ctx, kErrorCoding);
    return 0;
  }
  if (info == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorExportType);
    return 0;
  }
  if (info->m_eExportType == 1) return 1;
  if (info->m_eExportType != 0 || info->m_strFileName == nullptr) {
    qorZQV_SetErrorCode(ctx, kErrorExportType);
    return 0;
  }
  // Rounds up to whole bytes: 16 bits give 2, 17 bits give 3.
  const uint32_t bytes = (ctx->m_THeader.m_TCoding.m_nCodeBitSize + 7) / 8;
  // A size equal to the budget is refused too: with a budget of 100 bytes, 99 pass and 100 do not.
  if (bytes >= ctx->m_TPageData.m_TCoding.m_nCodingByteBudget) {
    qorZQV_SetErrorCode(ctx, kErrorBudget);
    return 0;
  }
  ctx->m_TPageData.m_TPages.m_cLastPage = static_cast<uint8_t>(QorZQV_GetLastFrame(ctx));
  if (!qorZQV_SaveZQVFile(ctx, app, info->m_strFileName, save)) {
    qorZQV_SetErrorCode(ctx, kErrorWrite);
    return 0;
  }
  return 1;
}

// Saves while drawing goes on: the coding flag is set again whatever the result.
int QorZQV_SaveEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info) {
  if (ctx == nullptr || !qorZQV_IsCodingStarted(ctx)) return 0;
  QorZQV_CloseStrokeEnd(ctx, app);
  const int ok = QorZQV_EndEncoding(ctx, app, info, 1);
  ctx->m_bCodingStarted = 1;
  // After a failed save the message still counts as modified, so the caller can tell that changes
  // are not in the file.
  if (ok) ctx->m_bModified = 0;
  return ok;
}

int QorZQV_TotalSaveEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info) {
  return QorZQV_SaveEncoding(ctx, app, info);
}

// Unlike saving, passes 0 on to the writer and leaves the modified flag alone.
int QorZQV_TotalEndEncoding(ZQV_CONTEXT* ctx, void* app, const CodingFileInfo* info) {
  return QorZQV_EndEncoding(ctx, app, info, 0);
}

int qorZQV_UserImage_Counting(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  const int count = MarkUserImages(ctx);
  ctx->m_TPageData.m_TDrawing.m_cUserImageInUse = static_cast<uint8_t>(count);
  return 1;
}

// Renumbers the used slots without gaps. With slots 2 and 5 in use, their stamps get ids 0 and 1,
// and each slot remembers its new number for the way back. Every call has to be followed by
// DeIndexing before the ids are used with the slots again.
int qorZQV_UserImage_Indexing(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  MarkUserImages(ctx);
  ZQV_USER_IMAGE_SLOT* slots = ctx->m_TPageData.m_TDrawing.m_pUserImages;
  if (slots == nullptr) return 0;
  int k = 0;
  for (int i = 0; i < kZqvUserImageSlots; ++i) {
    if (!slots[i].m_bInUse) {
      // 255 marks a slot without stamps, which DeIndexing skips.
      slots[i].m_cCompactIndex = 255;
      continue;
    }
    slots[i].m_cCompactIndex = static_cast<uint8_t>(k);
    // Going upwards, k is never above i, so stamps move only to numbers already dealt with and
    // cannot be caught a second time.
    if (k != i)
      ForEachObject(ctx, [&](ZQV_OBJECT* o) {
        if (IsUserImage(o) && o->m_cAdditionalID == i) o->m_cAdditionalID = static_cast<uint8_t>(k);
      });
    ++k;
  }
  ctx->m_TPageData.m_TDrawing.m_cUserImageInUse = static_cast<uint8_t>(k);
  return 1;
}

// Gives the stamps their slot numbers back from the table left by Indexing. The flag of each stamp
// has to be 0 at the start.
int qorZQV_UserImage_DeIndexing(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  ZQV_USER_IMAGE_SLOT* slots = ctx->m_TPageData.m_TDrawing.m_pUserImages;
  if (slots == nullptr) return 0;
  for (int i = 0; i < kZqvUserImageSlots; ++i) {
    const int j = slots[i].m_cCompactIndex;
    if (j == i || j == 255) continue;
    ForEachObject(ctx, [&](ZQV_OBJECT* o) {
      // The flag keeps a restored stamp from being moved twice. Example: slots 1 and 2 were packed
      // to 0 and 1. The first pass turns 0 into 1; without the flag the second pass would turn
      // that 1 into 2.
      if (IsUserImage(o) && o->m_cAdditionalID == j && o->m_bObjectInputFlag == 0) {
        o->m_cAdditionalID = static_cast<uint8_t>(i);
        o->m_bObjectInputFlag = 1;
      }
    });
  }
  // Cleared so that the next round of DeIndexing can use the flag again.
  ForEachObject(ctx, [&](ZQV_OBJECT* o) {
    if (IsUserImage(o)) o->m_bObjectInputFlag = 0;
  });
  return 1;
}

// Adds up the sizes of the images in use, each slot once: three stamps of one 1000 byte image add
// 1000.
int qorZQV_GetUserImageSize(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr || ctx->m_TPageData.m_TDrawing.m_pUserImages == nullptr) return 0;
  ZQV_USER_IMAGE_SLOT* slots = ctx->m_TPageData.m_TDrawing.m_pUserImages;
  // The compact index serves here as a mark for slots already counted. This wipes the table of
  // Indexing, so do not call it between Indexing and DeIndexing.
  for (int i = 0; i < kZqvUserImageSlots; ++i) slots[i].m_cCompactIndex = 0;
  uint64_t total = 0;
  ForEachObject(ctx, [&](ZQV_OBJECT* o) {
    if (!IsUserImage(o) || o->m_cAdditionalID >= kZqvUserImageSlots) return;
    ZQV_USER_IMAGE_SLOT& s = slots[o->m_cAdditionalID];
    if (s.m_cCompactIndex) return;
    s.m_cCompactIndex = 1;
    total += s.m_nSize;
  });
  // The sum is 64 bits wide and is capped at the largest int instead of wrapping to a negative
  // size.
  return total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
}

// Returns 0 for a good file and an error code otherwise, the reverse of most functions here.
int QorZQV_IsZQVJPEGFile(void* app, const CodingFileInfo* info) {
  return CheckFile(app, info, false);
}
// As above, 0 means yes; a file that decodes well but holds anything other than pen objects gives
// its own error code.
int QorZQV_IsZQVClipFile(void* app, const CodingFileInfo* info) {
  return CheckFile(app, info, true);
}

// A message without objects passes as well.
int qorZQV_IsOnlyPenObject(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  int only = 1;
  ForEachObject(ctx, [&](ZQV_OBJECT* o) {
    if (o->m_eType != ZQV_OBJECT_PEN) only = 0;
  });
  return only;
}

int QorZQV_GetImageBPP(ZQV_CONTEXT* ctx) { return ctx != nullptr ? ctx->m_TOption.m_nImageBPP : 0; }
int QorZQV_GetColorBGROrder(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TOption.m_bBGROrder : 0;
}
int QorZQV_GetPointSmoothing(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TOption.m_eSmoothingOption : 0;
}
int QorZQV_SetPointSmoothing(ZQV_CONTEXT* ctx, int value) {
  if (ctx == nullptr) return 0;
  ctx->m_TOption.m_eSmoothingOption = value;
  return 1;
}
int QorZQV_GetPointSampling(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TOption.m_eSamplingOption : 0;
}
int QorZQV_SetPointSampling(ZQV_CONTEXT* ctx, int value) {
  if (ctx == nullptr) return 0;
  ctx->m_TOption.m_eSamplingOption = value;
  return 1;
}
int QorZQV_GetSimplificationBufSize(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TOption.m_cSimplificationBufSize : 0;
}
// Size and tolerance belong to one set of data, so changing either sets it up again with both
// values. The size is kept in one byte and should be within 0 to 255.
int QorZQV_SetSimplificationBufSize(ZQV_CONTEXT* ctx, int value) {
  if (ctx == nullptr) return 0;
  ctx->m_TOption.m_cSimplificationBufSize = static_cast<uint8_t>(value);
  return qorZQV_AllocSimplificationInfo(&ctx->m_TPageData.m_TCoding.m_TSimplification,
                                        ctx->m_TOption.m_cSimplificationBufSize,
                                        ctx->m_TOption.m_fSimplificationTolerance);
}
float QorZQV_GetSimplificationTolerance(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TOption.m_fSimplificationTolerance : 0.0f;
}
int QorZQV_SetSimplificationTolerance(ZQV_CONTEXT* ctx, float value) {
  if (ctx == nullptr) return 0;
  ctx->m_TOption.m_fSimplificationTolerance = value;
  return qorZQV_AllocSimplificationInfo(&ctx->m_TPageData.m_TCoding.m_TSimplification,
                                        ctx->m_TOption.m_cSimplificationBufSize,
                                        ctx->m_TOption.m_fSimplificationTolerance);
}
int QorZQV_GetGenerationExceptMinLength(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TOption.m_nGenerationExceptMinLength : 0;
}
int QorZQV_SetGenerationExceptMinLength(ZQV_CONTEXT* ctx, int value) {
  if (ctx == nullptr) return 0;
  ctx->m_TOption.m_nGenerationExceptMinLength = value;
  return 1;
}
int QorZQV_GetGenerationExceptMaxLength(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TOption.m_nGenerationExceptMaxLength : 0;
}
int QorZQV_SetGenerationExceptMaxLength(ZQV_CONTEXT* ctx, int value) {
  if (ctx == nullptr) return 0;
  ctx->m_TOption.m_nGenerationExceptMaxLength = value;
  return 1;
}
int QorZQV_GetGenerationAddPointGap(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TOption.m_nGenerationAddPointGap : 0;
}
int QorZQV_SetGenerationAddPointGap(ZQV_CONTEXT* ctx, int value) {
  if (ctx == nullptr) return 0;
  ctx->m_TOption.m_nGenerationAddPointGap = value;
  return 1;
}
float QorZQV_GetGenerationCurvature(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TOption.m_fGenerationCurvature : 0.0f;
}
int QorZQV_SetGenerationCurvature(ZQV_CONTEXT* ctx, float value) {
  if (ctx == nullptr) return 0;
  ctx->m_TOption.m_fGenerationCurvature = value;
  return 1;
}
float QorZQV_GetNormalizeResizeRatio(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TPageCfg.m_fRatio : 0.0f;
}
int QorZQV_SetAppVersion(ZQV_CONTEXT* ctx, int version) {
  if (ctx == nullptr) return 0;
  ctx->m_THeader.m_cAppVersion = static_cast<uint8_t>(version);
  return 1;
}
int QorZQV_GetAppVersion(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_THeader.m_cAppVersion : 0;
}
int QorZQV_GetCompressMethod(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_THeader.m_TCoding.m_cCompressMethod : 0;
}
// Counts the total code bits of the coding data. GetFinalCodeByteSize reads the size in the header
// instead, the one checked against the budget on saving.
int QorZQV_GetCompressdCodeByteSize(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? static_cast<int>((ctx->m_TPageData.m_TCoding.m_nTotalCodeBits + 7) / 8)
                        : 0;
}
int QorZQV_GetTotalNodeCodeBitSize(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? QorZQV_DataMM_GetTotalBitSizeOfAllNodeObject(ctx->m_TPageData.m_pDataMM)
                        : 0;
}
int QorZQV_GetTotalCodeByteSize(ZQV_CONTEXT* ctx) {
  // Widened to 64 bits before adding 7, so the rounding cannot overflow for a bit count near the
  // int limit.
  return static_cast<int>((static_cast<int64_t>(QorZQV_GetTotalNodeCodeBitSize(ctx)) + 7) / 8);
}
int QorZQV_GetTotalSimplePointNum(ZQV_CONTEXT* ctx) {
  return ctx != nullptr && qorZQV_PageList(ctx) != nullptr
             ? QorZQV_DataCoding_GetTotalNodeSimplePointNum(qorZQV_PageList(ctx))
             : 0;
}
int QorZQV_GetTotalOriginDataByteSize(ZQV_CONTEXT* ctx) {
  return ctx != nullptr && qorZQV_PageList(ctx) != nullptr
             ? QorZQV_DataCoding_GetTotalOriginDataByteSize(qorZQV_PageList(ctx))
             : 0;
}

int QorZQV_GetTotalObjectNum(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? QorZQV_DataMM_GetTotalNodeNum(ctx->m_TPageData.m_pDataMM) : 0;
}
int QorZQV_IsEmpty(ZQV_CONTEXT* ctx) { return QorZQV_GetTotalObjectNum(ctx) == 0 ? 1 : 0; }
int QorZQV_GetFinalCodeByteSize(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? static_cast<int>((ctx->m_THeader.m_TCoding.m_nCodeBitSize + 7) / 8) : 0;
}
int QorZQV_GetTotalPointNum(ZQV_CONTEXT* ctx) {
  return ctx != nullptr && qorZQV_PageList(ctx) != nullptr
             ? QorZQV_DataCoding_GetTotalNodePointNum(qorZQV_PageList(ctx))
             : 0;
}
// Saving in percent against 2 bytes per point; -1 for a null context or a method above 1.
int QorZQV_GetCompressionRatio(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return -1;
  const uint8_t method = ctx->m_THeader.m_TCoding.m_cCompressMethod;
  if (method > 1) return -1;
  const int points = QorZQV_GetTotalPointNum(ctx);
  // No points would mean a division by zero below, so such a message is reported as 100.
  if (points == 0) return 100;
  const int bits = QorZQV_DataMM_GetTotalBitSizeOfAllNodeObject(ctx->m_TPageData.m_pDataMM);
  const int64_t size = method == 1 ? bits / 8 : bits;
  // Example for method 1: 100 points and 400 bits give 50 bytes against 200, so 100 - 25 = 75.
  // Code larger than the points gives a negative value.
  return static_cast<int>(100 - size * 100 / (2 * static_cast<int64_t>(points)));
}

// Clears the drawing buffer and draws the objects of the current page into it from head to tail,
// so later objects come out on top. The last parameter has no effect.
int QorZQV_BufferRedrawing(ZQV_CONTEXT* ctx, void* app, int) {
  if (ctx == nullptr) return 0;
  qorZQV_Draw_ClearDrawingBufferData(&ctx->m_TPageData.m_TDrawing, 1);
  ZQV_DATA_LIST* list = qorZQV_PageList(ctx);
  for (ZQV_DATA_NODE* n = list ? QorZQV_DataMM_DataList_GetHeadNode(list) : nullptr; n != nullptr;
       n = QorZQV_DataMM_DataList_GetNextNode(list, n)) {
    ZQV_OBJECT* o = QorZQV_DataMM_DataList_GetNodeData(n);
    // A missing object ends the redraw with an error here, where ForEachObject would pass over it.
    if (o == nullptr) {
      qorZQV_SetErrorCode(ctx, kErrorMissingObject);
      return 0;
    }
    if (o->m_cPage != ctx->m_TPageData.m_TPages.m_cCurrentPage) continue;
    o->m_nDrawingMapID = 0;  // ids follow list order on the fresh map
    if (!qorZQV_ObjectStartSetting(ctx, o) ||
        !qorZQV_DrawObject(ctx, app, o, 0, ctx->m_TOption.m_bBGROrder, 0, 0))
      return 0;
  }
  return 1;
}

// Draws the given page into the buffer. That page stays the current one afterwards, so a caller
// who only wants its picture has to set the former page again.
int QorZQV_GetFrameIdxBuffer(ZQV_CONTEXT* ctx, void* app, int page) {
  if (ctx == nullptr || page < 0 || page >= ctx->m_TPageData.m_TPages.m_cCapacity) return 0;
  ctx->m_TPageData.m_TPages.m_cCurrentPage = static_cast<uint8_t>(page);
  if (!qorZQV_Draw_ClearDrawingBufferData(&ctx->m_TPageData.m_TDrawing, 1)) return 0;
  return QorZQV_BufferRedrawing(ctx, app, 1);
}

}  // extern "C"
