// Parts of a message context: header, page configuration with its normalisation tables, and the
// page data (object list, template, coding, drawing, rendered image, page table).
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "qor_pf.h"
#include "zqv_context.h"

namespace {

// Sets up and tears down the parts of a message context: header, page configuration and page data.
// The Init functions put fields into a known empty state without freeing anything, so they come
// before the first Alloc. The Alloc functions for configuration, list, coding and drawing data
// start by calling their own Free function, which makes them repeatable and lets them replace
// earlier buffers. The Free functions null the pointers they release, so a later Alloc or Free
// starts from an empty state.
constexpr char kMagic[11] = {'V', 'A', 'N', 'T', 'R', 'E', 'L', ' ', 'Z', 'Q', 'V'};
constexpr float kCoderUnits = 240.0f;
// One below twice kCoderUnits.
constexpr int kMaxTableValue = 479;
constexpr int kMaxDrawingSide = 0x7FFF;  // rectangles are signed 16-bit

// Normalised value of every coordinate from -side to 2 x side - 1.
int16_t* MakeTable(int side, float ratio) {
  // Index i stands for coordinate i - side, so a lookup has to add side first. With side 480 and
  // ratio 0.5 there are 1440 entries: entry 0 is -240, entry 580 (coordinate 100) is 50, and the
  // last one, 959 * 0.5 = 479.5, is capped at 479.
  const int n = 3 * side;
  auto* t = static_cast<int16_t*>(QorPF_MemAllocRelease(sizeof(int16_t) * static_cast<size_t>(n)));
  if (t == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) {
    const float v = static_cast<float>(i - side) * ratio;
    t[i] = v > static_cast<float>(kMaxTableValue) ? kMaxTableValue : static_cast<int16_t>(v);
  }
  return t;
}

uint8_t* AllocZeroed(size_t bytes) {
  auto* p = static_cast<uint8_t*>(QorPF_MemAllocRelease(bytes));
  QorPF_MemSet(p, 0, bytes);
  return p;
}

// The old image is released first, so the two never occupy memory together. Rows are unpadded at 3
// bytes per pixel, matching the 24 bits recorded below.
int ReplaceRendered(ZQV_PAGE_DATA* page, uint32_t width, uint32_t height) {
  qorZQV_FreeMMSImageMemory(page);
  const uint32_t size = width * height * 3;
  uint8_t* buf = AllocZeroed(size);
  if (buf == nullptr) return 0;
  page->m_TRendered = ZQV_RENDERED_IMAGE{buf, width, height, 24, size};
  return 1;
}

}  // namespace

extern "C" {

int qorZQV_InitPageHeader(ZQV_HEADER* header) {
  if (header == nullptr) return 0;
  // The reset on the next line would wipe this count, so it is held here and put back at the end.
  const uint8_t userImages = header->m_cUserImageNum;  // set only when a message is saved or loaded
  *header = ZQV_HEADER{};
  std::memcpy(header->m_szMagic, kMagic, sizeof kMagic);
  header->m_cTurnPageOption = 2;
  // A nonzero method makes qorZQV_AllocPageCodingData choose the compressed byte budget.
  header->m_TCoding.m_cCompressMethod = 1;
  header->m_cUserImageNum = userImages;
  return 1;
}

// Drops the table pointers without freeing them, so tables from an earlier use must be released
// beforehand. The options are kept as a plain pointer that the Free functions here never release;
// they must outlive the configuration.
int qorZQV_InitPageCfg(ZQV_CONTEXT* ctx, ZQV_OPTION* options) {
  if (ctx == nullptr) return 0;
  ZQV_PAGE_CFG& cfg = ctx->m_TPageCfg;
  cfg.m_pOption = options;
  cfg.m_fRatio = 1.0f;
  cfg.m_pXTable = nullptr;
  cfg.m_pYTable = nullptr;
  cfg.m_nWidth = 0;
  cfg.m_nHeight = 0;
  ctx->m_nSampleCounter = 0xFFFF;
  ctx->m_bCodingStarted = 0;
  ctx->m_bStrokeStarted = 0;
  ctx->m_nErrorCode = 0;
  ctx->m_bCheckOnly = 0;
  ctx->m_bModified = 0;
  ctx->m_nAniStepIndex = 0;
  ctx->m_nAniSubStep = 0;
  ctx->m_pAniPageLastStep = nullptr;
  ctx->m_pAniStepTable = nullptr;
  ctx->m_pAniCurrentStep = nullptr;
  ctx->m_pAniOrderedObjects = nullptr;
  ctx->m_pAniWalk = nullptr;
  ctx->m_bAniStepTable = 1;
  return 1;
}

// Bad sizes are refused before the old tables are freed, so such a call changes nothing. The
// encoding flag must match the later use, because both the tables and the pen widths depend on the
// ratio it selects.
int qorZQV_AllocPageCfgData(ZQV_PAGE_CFG* cfg, int width, int height, int encoding) {
  if (cfg == nullptr || width <= 0 || height <= 0 || width > kMaxDrawingSide ||
      height > kMaxDrawingSide)
    return 0;
  qorZQV_FreePageCfgData(cfg);
  const float rx = kCoderUnits / static_cast<float>(width);
  const float ry = kCoderUnits / static_cast<float>(height);
  // Encoding keeps the whole drawing inside the coder's space; decoding fills it.
  const float ratio = encoding ? (rx < ry ? rx : ry) : (rx > ry ? rx : ry);
  // For a 480 x 240 drawing the two ratios are 0.5 and 1.0: encoding takes 0.5, decoding takes
  // 1.0.
  cfg->m_nWidth = width;
  cfg->m_nHeight = height;
  cfg->m_fRatio = ratio;
  cfg->m_pXTable = MakeTable(width, ratio);
  cfg->m_pYTable = MakeTable(height, ratio);
  if (cfg->m_pXTable == nullptr || cfg->m_pYTable == nullptr) {
    qorZQV_FreePageCfgData(cfg);
    return 0;
  }
  for (int s = 0; s < 6; ++s) {
    // Turns the six coder sizes into drawing pixels, rounded and held within 1 to 10. At ratio
    // 0.75 size 2 gives 2.67 and becomes 3; at ratio 0.25 size 3 gives 12 and becomes 10. Size 0
    // becomes 1.
    const double t = static_cast<double>(s) / static_cast<double>(ratio);
    cfg->m_pThickness[s] = t < 1.0 ? 1 : t > 10.0 ? 10 : static_cast<uint8_t>(t + 0.5);
  }
  return 1;
}

// Width, height and ratio keep their last values; only the tables go.
int qorZQV_FreePageCfgData(ZQV_PAGE_CFG* cfg) {
  if (cfg == nullptr) return 0;
  QorPF_MemFreeRelease(cfg->m_pXTable);
  QorPF_MemFreeRelease(cfg->m_pYTable);
  cfg->m_pXTable = nullptr;
  cfg->m_pYTable = nullptr;
  return 1;
}

int qorZQV_FreePageCfg(ZQV_PAGE_CFG* cfg) { return qorZQV_FreePageCfgData(cfg); }

int qorZQV_ResetPageCfg(ZQV_PAGE_CFG* cfg) { return cfg != nullptr; }

// Has to run before the other page functions: they free whatever the pointers hold, and
// AllocPageBasicData takes the size of the page state table from the capacity set here.
int qorZQV_InitPageData(ZQV_PAGE_DATA* page) {
  if (page == nullptr) return 0;
  page->m_pDataMM = nullptr;
  QorZQV_ObjectData_Init(&page->m_TTemplate, nullptr);
  page->m_nPointNum = 0;
  QorPF_MemSet(page->m_pPointX, 0, sizeof page->m_pPointX);
  QorPF_MemSet(page->m_pPointY, 0, sizeof page->m_pPointY);
  page->m_TRendered = ZQV_RENDERED_IMAGE{};
  qorZQV_ZQVData_Reset_CodingData(&page->m_TCoding);
  qorZQV_InitSimplificationInfo(&page->m_TCoding.m_TSimplification);
  page->m_TDrawing = ZQV_DRAWING_DATA{};
  page->m_TPages = ZQV_PAGE_TABLE{0, kZqvPageCapacity, 0, nullptr};
  return 1;
}

// Gives up at once if the old object list cannot be closed, since replacing the pointer would lose
// that list. If the page state table fails, the new list stays in the page for
// qorZQV_FreePageBasicData to release.
int qorZQV_AllocPageBasicData(ZQV_PAGE_DATA* page, const ZQV_OBJECT* tmpl) {
  if (page == nullptr || !qorZQV_FreePageBasicData(page)) return 0;
  page->m_pDataMM = QorZQV_DataMM_Init();
  if (page->m_pDataMM == nullptr) return 0;
  // Safe to overwrite the template's pointers at this point because FreePageBasicData has already
  // released its points, text and image.
  QorZQV_ObjectData_Init(&page->m_TTemplate, tmpl);
  page->m_nPointNum = 0;
  QorPF_MemSet(page->m_pPointX, 0, sizeof page->m_pPointX);
  QorPF_MemSet(page->m_pPointY, 0, sizeof page->m_pPointY);
  page->m_TPages.m_cLastPage = 0;
  page->m_TPages.m_cCurrentPage = 0;
  page->m_TPages.m_pPageState = AllocZeroed(page->m_TPages.m_cCapacity);
  return page->m_TPages.m_pPageState != nullptr;
}

int qorZQV_FreePageBasicData(ZQV_PAGE_DATA* page) {
  if (page == nullptr) return 0;
  if (page->m_pDataMM != nullptr) {
    // If the list does not close, its pointer stays set and nothing further is released, so the
    // call can be repeated.
    if (!QorZQV_DataMM_Close(page->m_pDataMM)) return 0;
    page->m_pDataMM = nullptr;
  }
  QorZQV_ObjectData_FreePoint(&page->m_TTemplate);
  QorZQV_ObjectData_FreeText(&page->m_TTemplate);
  QorZQV_ObjectData_FreeImage(&page->m_TTemplate);
  QorPF_MemFreeRelease(page->m_TPages.m_pPageState);
  page->m_TPages.m_pPageState = nullptr;
  return 1;
}

// A failure can leave the simplification buffers allocated; qorZQV_FreePageCodingData, which also
// opens the next call, releases them.
int qorZQV_AllocPageCodingData(ZQV_CODING_DATA* coding, const ZQV_OPTION* options,
                               const ZQV_HEADER* header) {
  if (coding == nullptr || options == nullptr || header == nullptr) return 0;
  qorZQV_FreePageCodingData(coding);
  if (!qorZQV_AllocSimplificationInfo(&coding->m_TSimplification, options->m_cSimplificationBufSize,
                                      options->m_fSimplificationTolerance))
    return 0;
  if (!qorZQV_AdaptiveHuffman_Alloc(&coding->m_pHuffman, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet))
    return 0;
  coding->m_nCodingByteBudget =
      header->m_TCoding.m_cCompressMethod != 0 ? kZqvCompressedBudget : kZqvCodeBufferSize;
  coding->m_nFreeSpace = 100;
  return 1;
}

int qorZQV_FreePageCodingData(ZQV_CODING_DATA* coding) {
  if (coding == nullptr) return 0;
  qorZQV_ReleaseSimplficationInfo(&coding->m_TSimplification);
  qorZQV_AdaptiveHuffman_Free(coding);
  QorPF_MemFreeRelease(coding->m_pUnused);
  coding->m_pUnused = nullptr;
  return 1;
}

// The size comes from d->m_TRegion, which must be set beforehand; a fresh page from
// qorZQV_InitPageData has an empty region and is refused. No background buffer is made here.
int qorZQV_AllocPageDrawingData(ZQV_DRAWING_DATA* d, const ZQV_HEADER* header, int bitsPerPixel) {
  if (d == nullptr || header == nullptr) return 0;
  qorZQV_FreePageDrawingData(d);
  const int width = d->m_TRegion.nRight - d->m_TRegion.nLeft;
  const int height = d->m_TRegion.nBottom - d->m_TRegion.nTop;
  // Sizes are computed in 64 bits; a drawing whose buffers do not fit in 32 bits is refused.
  const uint32_t size =
      width > 0 && height > 0 && bitsPerPixel > 0
          ? qorZQV_Draw_BufferSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                   static_cast<uint32_t>(bitsPerPixel))
          : 0;
  // The zero size tells qorZQV_DrawingSizeAlloc and QorZQV_SetBackScreenBuf that there is no
  // drawing to match.
  if (size == 0) {
    d->m_nBufferSize = 0;
    return 0;
  }
  d->m_pScreen = static_cast<uint8_t*>(QorPF_MemAllocRelease(size));
  d->m_pForeground = static_cast<uint8_t*>(QorPF_MemAllocRelease(size));
  d->m_pReference = static_cast<uint8_t*>(QorPF_MemAllocRelease(size));
  d->m_pSpare = static_cast<uint8_t*>(QorPF_MemAllocRelease(size));
  d->m_pUserImages = reinterpret_cast<ZQV_USER_IMAGE_SLOT*>(
      AllocZeroed(sizeof(ZQV_USER_IMAGE_SLOT) * kZqvUserImageSlots));
  // Blocks that were obtained stay in d and are released by the next qorZQV_FreePageDrawingData.
  if (d->m_pScreen == nullptr || d->m_pForeground == nullptr || d->m_pReference == nullptr ||
      d->m_pSpare == nullptr || d->m_pUserImages == nullptr)
    return 0;
  d->m_cUserImageInUse = 0;
  d->m_cUserImageFileNum = 0;
  d->m_pBackScreen = nullptr;
  d->m_pRenderSpare = nullptr;
  d->m_cRenderSpare = 0;
  d->m_nWidth = static_cast<uint32_t>(width);
  d->m_nHeight = static_cast<uint32_t>(height);
  d->m_nBufferSize = size;
  d->m_nBitsPerPixel = static_cast<uint32_t>(bitsPerPixel);
  QorPF_MemSet(d->m_pScreen, 0, size);
  return qorZQV_Draw_ClearDrawingBufferData(d, 1);
}

int qorZQV_FreePageDrawingData(ZQV_DRAWING_DATA* d) {
  if (d == nullptr) return 0;
  for (uint8_t** buf : {&d->m_pScreen, &d->m_pBackgroundBuf, &d->m_pForeground, &d->m_pReference,
                        &d->m_pSpare, &d->m_pBackScreen}) {
    QorPF_MemFreeRelease(*buf);
    *buf = nullptr;
  }
  QorPF_MemFreeRelease(d->m_pUserImages);
  d->m_pUserImages = nullptr;
  QorPF_MemFreeRelease(d->m_pRenderSpare);
  d->m_pRenderSpare = nullptr;
  if (d->m_pDrawMap != nullptr) {
    // A refused release keeps the map pointer for another try, although the pixel buffers are
    // already gone by then.
    if (!qorZQV_DrawMap_FreeDepthInfo(d->m_pDrawMap)) return 0;
    d->m_pDrawMap = nullptr;
  }
  return 1;
}

int qorZQV_FreePageData(ZQV_PAGE_DATA* page) {
  if (page == nullptr) return 0;
  // The chain stops at the first part that fails and leaves the later ones allocated. Calling
  // again picks up there, because finished parts have nulled their pointers.
  return qorZQV_FreePageBasicData(page) && qorZQV_FreePageDrawingData(&page->m_TDrawing) &&
         qorZQV_FreePageCodingData(&page->m_TCoding) && qorZQV_FreeMMSImageMemory(page);
}

int qorZQV_AllocMMSImageMemory(ZQV_PAGE_DATA* page) {
  if (page == nullptr) return 0;
  return ReplaceRendered(page, kZqvPlatformDrawingSize, kZqvPlatformDrawingSize);
}

// The image gets narrower as pages are added, so that width times page count stays 480: last page
// 0 gives 480, 1 gives 240, 2 gives 160. More than three pages are refused, and the old image is
// dropped as well.
int qorZQV_AllocMMSImageMemoryForMultiFrame(ZQV_PAGE_DATA* page) {
  if (page == nullptr) return 0;
  static constexpr uint32_t kPageWidth[] = {480, 240, 160};
  const uint8_t last = page->m_TPages.m_cLastPage;
  if (last > 2) {
    qorZQV_FreeMMSImageMemory(page);
    return 0;
  }
  return ReplaceRendered(page, kPageWidth[last], kZqvPlatformDrawingSize);
}

int qorZQV_FreeMMSImageMemory(ZQV_PAGE_DATA* page) {
  if (page == nullptr) return 0;
  QorPF_MemFreeRelease(page->m_TRendered.m_pBuffer);
  page->m_TRendered = ZQV_RENDERED_IMAGE{};
  return 1;
}

}  // extern "C"
