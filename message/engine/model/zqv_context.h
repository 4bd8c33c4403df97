// Message context: everything the engine knows about one open message, its error word, its
// modified flag and the naming of its temporary files.
#pragma once

#include <limits.h>

#include <cstddef>
#include <cstdint>

#include "zqv_coding.h"
#include "zqv_data_mm.h"
#include "zqv_drawing.h"
#include "zqv_object.h"

extern "C" {

constexpr int kZqvPageCapacity = 3;
constexpr int kZqvUserImageFiles = 200;
// Room of each process-wide path area (any path the system accepts); the stored path always ends
// with a zero inside it.
constexpr size_t kZqvPathArea = PATH_MAX;
constexpr int kZqvPlatformDrawingSize = 480;

struct ZQV_OPTION {
  int32_t m_nImageBPP;
  int32_t m_bBGROrder;
  uint8_t m_cSimplificationBufSize;
  float m_fSimplificationTolerance;
  int32_t m_eSmoothingOption;
  int32_t m_eSamplingOption;
  int32_t m_nGenerationExceptMinLength;
  int32_t m_nGenerationExceptMaxLength;
  int32_t m_nGenerationAddPointGap;
  float m_fGenerationCurvature;
};

struct ZQV_PAGE_CFG {
  ZQV_OPTION* m_pOption;  // the options at the end of the same context
  float m_fRatio;         // drawing pixels to the coder's 240-unit space
  int16_t* m_pXTable;     // 3 x width entries, index = x + width
  int16_t* m_pYTable;     // 3 x height entries
  int32_t m_nWidth;
  int32_t m_nHeight;
  uint8_t m_pThickness[6];  // drawing thickness of pen sizes 0..5
};

struct ZQV_HEADER {
  char m_szMagic[11];  // "VANTREL ZQV", not terminated
  uint8_t m_cAppVersion;
  uint8_t m_cPageNum;
  ZQV_BACKGROUND m_TBackground;
  uint8_t m_cAnimationMode;
  uint8_t m_cTurnPageOption;
  uint32_t m_nBackgroundJpegSize;
  ZQV_CODING_SUMMARY m_TCoding;
  uint8_t m_cUserImageNum;
  uint8_t m_cBGAudioStyle;
  uint8_t m_cBGMIndex;
  uint32_t m_nVoiceMemoSize;
  uint16_t m_nReserved;
};

struct ZQV_RENDERED_IMAGE {
  uint8_t* m_pBuffer;
  uint32_t m_nWidth;
  uint32_t m_nHeight;
  uint32_t m_nBitsPerPixel;
  uint32_t m_nSize;
};

struct ZQV_PAGE_TABLE {
  uint8_t m_cLastPage;
  uint8_t m_cCapacity;
  uint8_t m_cCurrentPage;
  uint8_t* m_pPageState;  // capacity bytes
};

struct ZQV_PAGE_DATA {
  ZQV_DATA_MM* m_pDataMM;
  ZQV_OBJECT m_TTemplate;  // what the next object receives
  uint32_t m_nPointNum;
  int16_t m_pPointX[kZqvMaxStrokePoints];
  int16_t m_pPointY[kZqvMaxStrokePoints];
  ZQV_RENDERED_IMAGE m_TRendered;
  ZQV_CODING_DATA m_TCoding;
  ZQV_DRAWING_DATA m_TDrawing;
  ZQV_PAGE_TABLE m_TPages;
};

struct ZQV_CONTEXT {
  ZQV_PAGE_CFG m_TPageCfg;
  // Pen input
  uint16_t m_nSampleCounter;  // 0xFFFF before the first point
  int16_t m_nPrevX;
  int16_t m_nPrevY;
  // Coding flags
  uint32_t m_bCodingStarted;
  uint32_t m_bStrokeStarted;
  uint32_t m_nErrorCode;
  int32_t m_bCheckOnly;
  uint32_t m_bModified;
  // Animation
  int32_t m_nAniStepIndex;
  int32_t m_nAniSubStep;
  int32_t m_nAniStepNum;
  void* m_pAniPageLastStep;
  int32_t m_bAniStepTable;
  void* m_pAniStepTable;
  void* m_pAniCurrentStep;
  void* m_pAniOrderedObjects;
  void* m_pAniWalk;  // the player's record of the objects before the current one
  // Dotted pen
  int32_t m_nDotLastX;
  int32_t m_nDotLastY;
  ZQV_HEADER m_THeader;
  ZQV_PAGE_DATA m_TPageData;
  ZQV_OPTION m_TOption;
};

// Context
ZQV_CONTEXT* QorZQV_Open(const ZQV_OPTION* options);
int QorZQV_Close(ZQV_CONTEXT* ctx, void* app);
int qorZQV_CreatePage(ZQV_CONTEXT* ctx, void* app);
int qorZQV_RemovePage(ZQV_CONTEXT* ctx);
int qorZQV_InitPage(ZQV_CONTEXT* ctx, ZQV_OPTION* options);
// True when ctx is a context that QorZQV_Open made and QorZQV_Close has not yet freed.
int qorZQV_IsLiveContext(const ZQV_CONTEXT* ctx);

// Header and page configuration
int qorZQV_InitPageHeader(ZQV_HEADER* header);
int qorZQV_InitPageCfg(ZQV_CONTEXT* ctx, ZQV_OPTION* options);
int qorZQV_AllocPageCfgData(ZQV_PAGE_CFG* cfg, int width, int height, int encoding);
int qorZQV_FreePageCfgData(ZQV_PAGE_CFG* cfg);
int qorZQV_FreePageCfg(ZQV_PAGE_CFG* cfg);
int qorZQV_ResetPageCfg(ZQV_PAGE_CFG* cfg);

// Page data
int qorZQV_InitPageData(ZQV_PAGE_DATA* page);
int qorZQV_AllocPageBasicData(ZQV_PAGE_DATA* page, const ZQV_OBJECT* tmpl);
int qorZQV_FreePageBasicData(ZQV_PAGE_DATA* page);
int qorZQV_AllocPageCodingData(ZQV_CODING_DATA* coding, const ZQV_OPTION* options,
                               const ZQV_HEADER* header);
int qorZQV_FreePageCodingData(ZQV_CODING_DATA* coding);
int qorZQV_AllocPageDrawingData(ZQV_DRAWING_DATA* drawing, const ZQV_HEADER* header,
                                int bitsPerPixel);
int qorZQV_FreePageDrawingData(ZQV_DRAWING_DATA* drawing);
int qorZQV_FreePageData(ZQV_PAGE_DATA* page);
int qorZQV_AllocMMSImageMemory(ZQV_PAGE_DATA* page);
int qorZQV_AllocMMSImageMemoryForMultiFrame(ZQV_PAGE_DATA* page);
int qorZQV_FreeMMSImageMemory(ZQV_PAGE_DATA* page);

// Error word: the first reason of a failing chain survives. qorZQV_SetErrorCode stores only
// while the word is 0, except for the codes that always replace it (5, 10-13, 32, 33);
// qorZQV_ForceErrorCode always stores (header and decoder checks, callback results).
void qorZQV_SetErrorCode(ZQV_CONTEXT* ctx, uint32_t code);
void qorZQV_ForceErrorCode(ZQV_CONTEXT* ctx, uint32_t code);
void qorZQV_ClearErrorCode(ZQV_CONTEXT* ctx);
uint32_t QorZQV_GetErrorCode(ZQV_CONTEXT* ctx);

int QorZQV_IsMsgModified(ZQV_CONTEXT* ctx);
int QorZQV_SetMsgModified(ZQV_CONTEXT* ctx, int value);
int32_t QorZQV_GetTempFileNameKey(ZQV_CONTEXT* ctx);

// The data manager's answers for the context (0 without a context or data manager).
int QorZQV_IsEnableUndo(ZQV_CONTEXT* ctx);
int QorZQV_IsEnableRedo(ZQV_CONTEXT* ctx);
// 1 when the message holds at least one object (there is something to play).
int QorZQV_IsAnimationEnable(ZQV_CONTEXT* ctx);
// Frees the playback's step table, ordered object array and per-page array (objects untouched).
void qorZQV_FreeAnimationTables(ZQV_CONTEXT* ctx);
// The object of the last list node, or null.
ZQV_OBJECT* QorZQV_GetTailObjectData(ZQV_CONTEXT* ctx);

// Paths: 1, or 0 (old path kept) when length does not leave room for the closing zero.
int QorZQV_SetTempFilePath(const char* bytes, int length);
int QorZQV_SetStampTemplatePath(const char* bytes, int length);
const char* qorZQV_GetTempFilePath(void);
const char* qorZQV_GetStampTemplatePath(void);

// Temporary file names of a context: 1, or 0 when the name does not fit in size bytes.
int qorZQV_MakeBackgroundTempFileName(const ZQV_CONTEXT* ctx, char* out, size_t size);
int qorZQV_MakeUserImageTempFileName(const ZQV_CONTEXT* ctx, int number, char* out, size_t size);

}  // extern "C"

// The object list of the current page; null without a data manager.
inline ZQV_DATA_LIST* qorZQV_PageList(ZQV_CONTEXT* ctx) {
  return ctx->m_TPageData.m_pDataMM != nullptr ? ctx->m_TPageData.m_pDataMM->m_pList : nullptr;
}
