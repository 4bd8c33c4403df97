// Message context: creation and release, the error word, the modified flag, the process-wide
// paths and the temporary-file names.
#include "zqv_context.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "qor_pf.h"
#include "zqv_callbacks.h"

namespace {

// Creates, tracks and releases message contexts and builds the names of their temporary files.
// QorZQV_Open enters each new context in a live list, and qorZQV_CreatePage searches that list for
// a key that no other live context holds. Path and key together form the file names, which
// QorZQV_Close builds again to delete the files, so neither may change between writing a file and
// closing. The live list and both paths are shared by the whole process and have no lock, so
// callers must not use them from several threads at once.
char g_TmpFilePath[kZqvPathArea];
char g_StampTemplatePath[kZqvPathArea];

// Contexts made by QorZQV_Open and not yet closed. Their temporary-file keys are kept distinct,
// so that closing one context never deletes another's files.
std::vector<const ZQV_CONTEXT*>& LiveContexts() {
  // Built on the first call, so it does not depend on the order in which static objects of other
  // source files are set up.
  static std::vector<const ZQV_CONTEXT*> live;
  return live;
}

// The context itself is skipped, so its own present key does not count as a clash.
bool KeyInUse(const ZQV_CONTEXT* self, int32_t key) {
  for (const ZQV_CONTEXT* c : LiveContexts())
    if (c != self && c->m_TPageData.m_TCoding.m_nTempFileKey == key) return true;
  return false;
}

// The values follow the field order of ZQV_OPTION; moving a field there without moving its value
// here shifts the defaults.
const ZQV_OPTION kDefaultOptions = {24, 0, 5, 1.0f, 0, 2, 3, 60, 8, 3.0f};

int SetPath(char* area, const char* bytes, int length) {
  // The area keeps its closing zero: at most kZqvPathArea - 1 bytes.
  if (length < 0 || static_cast<size_t>(length) >= kZqvPathArea || (length > 0 && bytes == nullptr))
    return 0;
  // Clearing first supplies the closing zero, so bytes need not be terminated. It also means bytes
  // must not point into the area itself.
  QorPF_MemSet(area, 0, kZqvPathArea);
  QorPF_MemCopy(area, bytes, static_cast<size_t>(length));
  return 1;
}

void DeleteTempFile(void* app, const char* name) {
  if (QorZQV_AppCB_DeleteTempFIle != nullptr) QorZQV_AppCB_DeleteTempFIle(app, name, 0);
}

bool AlwaysStored(uint32_t code) {
  return code == 5 || (code >= 10 && code <= 13) || code == 32 || code == 33;
}

}  // namespace

extern "C" {

// Compares addresses only and never reads through ctx, so a pointer to a closed context may be
// passed. A later context at the same address would answer 1.
int qorZQV_IsLiveContext(const ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  const auto& live = LiveContexts();
  return std::find(live.begin(), live.end(), ctx) != live.end();
}

ZQV_CONTEXT* QorZQV_Open(const ZQV_OPTION* options) {
  auto* ctx = static_cast<ZQV_CONTEXT*>(QorPF_MemAllocRelease(sizeof(ZQV_CONTEXT)));
  if (ctx == nullptr) return nullptr;
  // Cleared: the parts that no initialiser sets start at zero.
  QorPF_MemSet(ctx, 0, sizeof(ZQV_CONTEXT));
  // The options are copied, so the caller's structure may go away after this call. The page is
  // then given the address of this copy.
  ctx->m_TOption = options != nullptr ? *options : kDefaultOptions;
  qorZQV_InitPage(ctx, &ctx->m_TOption);
  LiveContexts().push_back(ctx);
  return ctx;
}

// The files go first, because their names are built from the key stored in the context.
int QorZQV_Close(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  // The longest tail is 41 characters: 11 for a negative ten-digit key, 1 for the digit 0 and 29
  // for the fixed background name. With the closing zero it fits in the 64 extra bytes.
  char name[kZqvPathArea + 64];
  if (ctx->m_THeader.m_TBackground.m_cBackgroundStyle == 4 &&
      qorZQV_MakeBackgroundTempFileName(ctx, name, sizeof name))
    DeleteTempFile(app, name);
  // Every name the context can have made, whether or not the file was written.
  for (int n = 1; n <= kZqvUserImageFiles; ++n)
    if (qorZQV_MakeUserImageTempFileName(ctx, n, name, sizeof name)) DeleteTempFile(app, name);
  qorZQV_FreeAnimationTables(ctx);
  qorZQV_RemovePage(ctx);
  auto& live = LiveContexts();
  // Must come before the free: KeyInUse reads through every entry of the list.
  live.erase(std::remove(live.begin(), live.end(), ctx), live.end());
  QorPF_MemFreeRelease(ctx);
  return 1;
}

int qorZQV_CreatePage(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  qorZQV_InitPage(ctx, &ctx->m_TOption);
  // Without the callback the search starts at 0. If other contexts hold 7 and 8 and the callback
  // gives 7, the loop ends at 9; after INT32_MAX it goes on at 0, which avoids signed overflow.
  int32_t key =
      QorZQV_AppCB_GetTempFileNameKey != nullptr ? QorZQV_AppCB_GetTempFileNameKey(app) : 0;
  while (KeyInUse(ctx, key)) key = key == INT32_MAX ? 0 : key + 1;
  ctx->m_TPageData.m_TCoding.m_nTempFileKey = key;
  ctx->m_TPageData.m_pDataMM = QorZQV_DataMM_Init();
  // On failure the context stays live with its key set, and still has to be closed.
  return ctx->m_TPageData.m_pDataMM != nullptr;
}

int qorZQV_RemovePage(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return 0;
  qorZQV_FreePageCfgData(&ctx->m_TPageCfg);
  return qorZQV_FreePageData(&ctx->m_TPageData);
}

int qorZQV_InitPage(ZQV_CONTEXT* ctx, ZQV_OPTION* options) {
  if (ctx == nullptr) return 0;
  qorZQV_InitPageHeader(&ctx->m_THeader);
  qorZQV_InitPageCfg(ctx, options);
  qorZQV_InitPageData(&ctx->m_TPageData);
  // These two pointers lead into the same context, so a context must not be copied or moved as
  // plain memory: the copy would still refer to the original's header.
  ctx->m_TPageData.m_TCoding.m_pSummary = &ctx->m_THeader.m_TCoding;
  ctx->m_TPageData.m_TDrawing.m_pBackground = &ctx->m_THeader.m_TBackground;
  return 1;
}

// With the word at 7, code 9 is ignored but 12 replaces it; a following 7 is ignored again. Code 0
// cannot clear a set word, which is what qorZQV_ClearErrorCode is for.
void qorZQV_SetErrorCode(ZQV_CONTEXT* ctx, uint32_t code) {
  if (ctx != nullptr && (ctx->m_nErrorCode == 0 || AlwaysStored(code))) ctx->m_nErrorCode = code;
}

void qorZQV_ForceErrorCode(ZQV_CONTEXT* ctx, uint32_t code) {
  if (ctx != nullptr) ctx->m_nErrorCode = code;
}

void qorZQV_ClearErrorCode(ZQV_CONTEXT* ctx) {
  if (ctx != nullptr) ctx->m_nErrorCode = 0;
}

uint32_t QorZQV_GetErrorCode(ZQV_CONTEXT* ctx) { return ctx != nullptr ? ctx->m_nErrorCode : 0; }

int QorZQV_IsMsgModified(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? static_cast<int>(ctx->m_bModified) : 0;
}

int QorZQV_SetMsgModified(ZQV_CONTEXT* ctx, int value) {
  if (ctx == nullptr) return 0;
  ctx->m_bModified = static_cast<uint32_t>(value);
  return 1;
}

int32_t QorZQV_GetTempFileNameKey(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? ctx->m_TPageData.m_TCoding.m_nTempFileKey : 0;
}

int QorZQV_IsEnableUndo(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? QorZQV_DataMM_IsEnableUndo(ctx->m_TPageData.m_pDataMM) : 0;
}

int QorZQV_IsEnableRedo(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? QorZQV_DataMM_IsEnableRedo(ctx->m_TPageData.m_pDataMM) : 0;
}

int QorZQV_IsAnimationEnable(ZQV_CONTEXT* ctx) {
  return ctx != nullptr && QorZQV_DataMM_GetTotalNodeNum(ctx->m_TPageData.m_pDataMM) > 0 ? 1 : 0;
}

ZQV_OBJECT* QorZQV_GetTailObjectData(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr || ctx->m_TPageData.m_pDataMM == nullptr) return nullptr;
  // An empty list has a null tail node, which the node lookup turns into a null object.
  return QorZQV_DataMM_DataList_GetNodeData(
      QorZQV_DataMM_DataList_GetTailNode(ctx->m_TPageData.m_pDataMM->m_pList));
}

int QorZQV_SetTempFilePath(const char* bytes, int length) {
  return SetPath(g_TmpFilePath, bytes, length);
}

int QorZQV_SetStampTemplatePath(const char* bytes, int length) {
  return SetPath(g_StampTemplatePath, bytes, length);
}

// Gives the shared area itself, so a later QorZQV_SetTempFilePath changes the text behind a
// pointer kept by the caller.
const char* qorZQV_GetTempFilePath(void) { return g_TmpFilePath; }

const char* qorZQV_GetStampTemplatePath(void) { return g_StampTemplatePath; }

int qorZQV_MakeBackgroundTempFileName(const ZQV_CONTEXT* ctx, char* out, size_t size) {
  if (ctx == nullptr || out == nullptr) return 0;
  // Nothing is put between path and key, so the path must bring its own closing separator: "/t/"
  // and key 7 give "/t/70TempZQVSaveBackGroundJPEG.zqv".
  const int n =
      std::snprintf(out, size, "%s%d%d%s", g_TmpFilePath, ctx->m_TPageData.m_TCoding.m_nTempFileKey,
                    0, "TempZQVSaveBackGroundJPEG.zqv");
  // snprintf returns the length the full name needs, so a value of size or more means that out
  // holds a cut name.
  return n >= 0 && static_cast<size_t>(n) < size;
}

int qorZQV_MakeUserImageTempFileName(const ZQV_CONTEXT* ctx, int number, char* out, size_t size) {
  if (ctx == nullptr || out == nullptr) return 0;
  // Pads the number to three digits: 7 gives "_007", 42 gives "_042" and 200 gives "_200".
  // QorZQV_Close deletes only the numbers 1 to kZqvUserImageFiles.
  const char* format = number <= 9    ? "%s%d%s_00%d%s"
                       : number <= 99 ? "%s%d%s_0%d%s"
                                      : "%s%d%s_%d%s";
  const int n =
      std::snprintf(out, size, format, g_TmpFilePath, ctx->m_TPageData.m_TCoding.m_nTempFileKey,
                    "TmpZQVUserImage", number, ".zqv");
  return n >= 0 && static_cast<size_t>(n) < size;
}

void qorZQV_FreeAnimationTables(ZQV_CONTEXT* ctx) {
  if (ctx == nullptr) return;
  for (void** p : {&ctx->m_pAniStepTable, &ctx->m_pAniOrderedObjects, &ctx->m_pAniPageLastStep,
                   &ctx->m_pAniWalk}) {
    QorPF_MemFreeRelease(*p);
    *p = nullptr;
  }
  // Only cleared, not freed: it is not treated as owning memory, and must not outlive the tables.
  ctx->m_pAniCurrentStep = nullptr;
}

}  // extern "C"
