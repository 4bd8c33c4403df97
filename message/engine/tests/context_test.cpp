// Message context: defaults, normalisation tables, paths, temporary files, error word, and the
// allocation of every page part through to a clean close.
#include <gtest/gtest.h>
#include <limits.h>

#include <cstring>
#include <string>
#include <vector>

#include "zqv_callbacks.h"
#include "zqv_context.h"

namespace {

// Paths in the order the delete callback received them. The vector outlives a single test and is
// emptied by the Services constructor, so a test that reads it needs a Services object first.
std::vector<std::string> g_deleted;
// Value handed out as the temporary key. Services does not reset it, so a test whose names depend
// on the key sets it before creating a page.
int32_t g_key = 0;

void RecordDelete(void*, const char* path, int) { g_deleted.emplace_back(path); }
int32_t FixedKey(void*) { return g_key; }

// Installs both callbacks for the length of a test and puts null back afterwards. The setters take
// no context, so a callback left in place would carry over into later tests. Contexts must be
// closed before this object goes out of scope, or their deletions are not recorded.
struct Services {
  Services() {
    g_deleted.clear();
    QorZQV_SetCallback_DeleteTempFIle(RecordDelete);
    QorZQV_SetCallback_GetTempFileNameKey(FixedKey);
  }
  ~Services() {
    QorZQV_SetCallback_DeleteTempFIle(nullptr);
    QorZQV_SetCallback_GetTempFileNameKey(nullptr);
  }
};

TEST(MessageContext, OpenWithoutOptionsGivesDefaults) {
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  ASSERT_NE(ctx, nullptr);
  const ZQV_OPTION& o = ctx->m_TOption;
  EXPECT_EQ(o.m_nImageBPP, 24);
  EXPECT_EQ(o.m_bBGROrder, 0);
  EXPECT_EQ(o.m_cSimplificationBufSize, 5);
  EXPECT_FLOAT_EQ(o.m_fSimplificationTolerance, 1.0f);
  EXPECT_EQ(o.m_eSmoothingOption, 0);
  EXPECT_EQ(o.m_eSamplingOption, 2);
  EXPECT_EQ(o.m_nGenerationExceptMinLength, 3);
  EXPECT_EQ(o.m_nGenerationExceptMaxLength, 60);
  EXPECT_EQ(o.m_nGenerationAddPointGap, 8);
  EXPECT_FLOAT_EQ(o.m_fGenerationCurvature, 3.0f);
  // Compares the 11 characters and says nothing about a terminator after them.
  EXPECT_EQ(std::memcmp(ctx->m_THeader.m_szMagic, "VANTREL ZQV", 11), 0);
  EXPECT_EQ(ctx->m_THeader.m_cAppVersion, 0);
  EXPECT_EQ(ctx->m_THeader.m_cTurnPageOption, 2);
  EXPECT_EQ(ctx->m_THeader.m_TCoding.m_cCompressMethod, 1);
  // Parts of the context point at other parts of the same context, so a ZQV_CONTEXT copied by
  // value would still refer to the original.
  EXPECT_EQ(ctx->m_TPageCfg.m_pOption, &ctx->m_TOption);
  EXPECT_EQ(ctx->m_TPageData.m_TCoding.m_pSummary, &ctx->m_THeader.m_TCoding);
  EXPECT_EQ(ctx->m_TPageData.m_TDrawing.m_pBackground, &ctx->m_THeader.m_TBackground);
  EXPECT_EQ(ctx->m_nSampleCounter, 0xFFFF);
  EXPECT_EQ(ctx->m_bAniStepTable, 1);
  EXPECT_EQ(ctx->m_TPageData.m_pDataMM, nullptr);
  EXPECT_EQ(ctx->m_TPageData.m_TPages.m_cCapacity, 3);
  EXPECT_EQ(qorZQV_IsLiveContext(ctx), 1);
  EXPECT_EQ(QorZQV_Close(ctx, nullptr), 1);
  // The context has been closed, so the pointer serves here as an address to look up and must not
  // be read through.
  EXPECT_EQ(qorZQV_IsLiveContext(ctx), 0);
}

TEST(MessageContext, NormalisationTables) {
  ZQV_PAGE_CFG cfg{};
  ASSERT_EQ(qorZQV_AllocPageCfgData(&cfg, 480, 480, 1), 1);
  EXPECT_FLOAT_EQ(cfg.m_fRatio, 0.5f);
  // Entry i holds (i - 480) * ratio, cut to an integer, for 3 * 480 = 1440 entries. At ratio 0.5
  // entry 0 is -240, entry 480 is 0 and entry 1439 is 959 * 0.5 = 479.5, stored as 479.
  EXPECT_EQ(cfg.m_pXTable[0], -240);
  EXPECT_EQ(cfg.m_pXTable[480], 0);
  EXPECT_EQ(cfg.m_pXTable[1439], 479);
  EXPECT_EQ(cfg.m_pXTable[481], 0);  // 0.5 truncated
  EXPECT_EQ(std::vector<int>(cfg.m_pThickness, cfg.m_pThickness + 6),
            (std::vector<int>{1, 2, 4, 6, 8, 10}));
  // Both rows use the same 240 by 480 size, so the encoding flag alone changes the ratio. The
  // decoding row has to stay last because the checks after the loop read the tables it leaves
  // behind.
  const struct {
    int encoding;
    float ratio;
  } rows[] = {{1, 0.5f}, {0, 1.0f}};
  for (const auto& r : rows) {
    ASSERT_EQ(qorZQV_AllocPageCfgData(&cfg, 240, 480, r.encoding), 1);
    EXPECT_FLOAT_EQ(cfg.m_fRatio, r.ratio) << r.encoding;
  }
  // Decoding at ratio 1.0: entries above 479 are clamped, negative ones kept.
  EXPECT_EQ(cfg.m_pYTable[0], -480);
  // Unclamped, this entry would be 1439 - 480 = 959.
  EXPECT_EQ(cfg.m_pYTable[3 * 480 - 1], 479);
  // A zero width is refused, and freeing the configuration afterwards still succeeds and clears
  // the table pointer.
  EXPECT_EQ(qorZQV_AllocPageCfgData(&cfg, 0, 480, 1), 0);
  EXPECT_EQ(qorZQV_FreePageCfgData(&cfg), 1);
  EXPECT_EQ(cfg.m_pXTable, nullptr);
}

TEST(MessageContext, PathAreaStaysTerminated) {
  const std::string keep = "/data/zqv/";
  ASSERT_EQ(QorZQV_SetTempFilePath(keep.data(), static_cast<int>(keep.size())), 1);
  // Any path the system accepts (PATH_MAX bytes with the terminator); longer ones are refused.
  constexpr int kMax = PATH_MAX;
  // Lengths around the limit: PATH_MAX + 1 and PATH_MAX leave no room for the terminator, while
  // PATH_MAX - 1 just fits.
  const std::string over(kMax + 1, 'x'), full(kMax, 'y'), longest(kMax - 1, 'z');
  EXPECT_EQ(QorZQV_SetTempFilePath(over.data(), kMax + 1), 0);
  EXPECT_EQ(QorZQV_SetTempFilePath(full.data(), kMax), 0);
  // A refused path must leave the earlier one untouched.
  EXPECT_EQ(std::string(qorZQV_GetTempFilePath()), keep);
  EXPECT_EQ(QorZQV_SetTempFilePath(longest.data(), kMax - 1), 1);
  EXPECT_EQ(qorZQV_GetTempFilePath()[kMax - 1], 0);
  EXPECT_EQ(std::string(qorZQV_GetTempFilePath()), longest);
  EXPECT_EQ(QorZQV_SetStampTemplatePath("/s/", 3), 1);
  EXPECT_EQ(std::string(qorZQV_GetStampTemplatePath()), "/s/");
  // The path belongs to no context, so the very long one would otherwise still be set for whatever
  // runs next in this process.
  ASSERT_EQ(QorZQV_SetTempFilePath("/t/", 3), 1);
}

TEST(MessageContext, CloseDeletesEveryTemporaryName) {
  Services services;
  ASSERT_EQ(QorZQV_SetTempFilePath("/t/", 3), 1);
  g_key = 77;
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  ASSERT_EQ(qorZQV_CreatePage(ctx, nullptr), 1);
  ASSERT_EQ(QorZQV_Close(ctx, nullptr), 1);
  // Close reports 200 names although no user image was stored. Entry i carries the number i + 1 in
  // three digits, after the path and the key, so entry 41 ends in 042.
  ASSERT_EQ(g_deleted.size(), 200u);
  EXPECT_EQ(g_deleted[0], "/t/77TmpZQVUserImage_001.zqv");
  EXPECT_EQ(g_deleted[6], "/t/77TmpZQVUserImage_007.zqv");
  EXPECT_EQ(g_deleted[41], "/t/77TmpZQVUserImage_042.zqv");
  EXPECT_EQ(g_deleted[199], "/t/77TmpZQVUserImage_200.zqv");

  g_deleted.clear();
  ctx = QorZQV_Open(nullptr);
  // Background style 4 adds one more name, reported ahead of the 200 image names. This context
  // never gets a page, so the key 77 does not appear in it.
  ctx->m_THeader.m_TBackground.m_cBackgroundStyle = 4;
  QorZQV_Close(ctx, nullptr);
  ASSERT_EQ(g_deleted.size(), 201u);
  EXPECT_EQ(g_deleted[0], "/t/00TempZQVSaveBackGroundJPEG.zqv");
}

TEST(MessageContext, OpenContextsNeverShareATemporaryKey) {
  Services services;
  g_key = 1700000000;  // both pages made within the same second
  ZQV_CONTEXT* a = QorZQV_Open(nullptr);
  ZQV_CONTEXT* b = QorZQV_Open(nullptr);
  ASSERT_EQ(qorZQV_CreatePage(a, nullptr), 1);
  ASSERT_EQ(qorZQV_CreatePage(b, nullptr), 1);
  // The first page keeps the callback's value as it is. The second is offered the same value while
  // the first context is open and must end up with another.
  EXPECT_EQ(QorZQV_GetTempFileNameKey(a), 1700000000);
  EXPECT_NE(QorZQV_GetTempFileNameKey(b), QorZQV_GetTempFileNameKey(a));
  // Closing a deletes only its own names.
  QorZQV_Close(a, nullptr);
  const std::string bKey = "/t/" + std::to_string(QorZQV_GetTempFileNameKey(b));
  // rfind with position 0 matches at the start of the name alone, so a result of 0 means the name
  // begins with b's path and key.
  for (const std::string& name : g_deleted) EXPECT_NE(name.rfind(bKey, 0), 0u) << name;
  // A closed context's key is free again.
  ZQV_CONTEXT* c = QorZQV_Open(nullptr);
  ASSERT_EQ(qorZQV_CreatePage(c, nullptr), 1);
  // b is still open here, so c gets the callback's value because closing a released it.
  EXPECT_EQ(QorZQV_GetTempFileNameKey(c), 1700000000);
  QorZQV_Close(b, nullptr);
  QorZQV_Close(c, nullptr);
}

TEST(MessageContext, ErrorWordKeepsTheFirstReason) {
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  qorZQV_SetErrorCode(ctx, 9);
  // An ordinary code does not replace one already stored, so 9 survives 31.
  qorZQV_SetErrorCode(ctx, 31);
  EXPECT_EQ(QorZQV_GetErrorCode(ctx), 9u);
  // These five codes replace whatever is stored, including one another.
  for (uint32_t always : {5u, 10u, 13u, 32u, 33u}) {
    qorZQV_SetErrorCode(ctx, always);
    EXPECT_EQ(QorZQV_GetErrorCode(ctx), always);
  }
  qorZQV_ForceErrorCode(ctx, 1234);
  EXPECT_EQ(QorZQV_GetErrorCode(ctx), 1234u);
  // Without the clear, the stored 1234 would win over 34, which is not one of the overriding
  // codes.
  qorZQV_ClearErrorCode(ctx);
  qorZQV_SetErrorCode(ctx, 34);
  EXPECT_EQ(QorZQV_GetErrorCode(ctx), 34u);
  EXPECT_EQ(QorZQV_SetMsgModified(ctx, 2), 1);
  // The modified mark comes back as the number that was set, not reduced to 0 or 1.
  EXPECT_EQ(QorZQV_IsMsgModified(ctx), 2);
  EXPECT_EQ(QorZQV_GetErrorCode(nullptr), 0u);
  EXPECT_EQ(QorZQV_IsMsgModified(nullptr), 0);
  EXPECT_EQ(QorZQV_SetMsgModified(nullptr, 1), 0);
  QorZQV_Close(ctx, nullptr);
}

TEST(MessageContext, EveryPagePartAllocatesAndReleases) {
  Services services;
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  ASSERT_EQ(qorZQV_CreatePage(ctx, nullptr), 1);
  ZQV_PAGE_DATA& page = ctx->m_TPageData;
  // Must come before the undo checks, since a freshly opened context has no object manager yet.
  ASSERT_EQ(qorZQV_AllocPageBasicData(&page, nullptr), 1);
  EXPECT_NE(page.m_TPages.m_pPageState, nullptr);
  EXPECT_EQ(page.m_TTemplate.m_nColor565, 123);
  EXPECT_EQ(QorZQV_IsEnableUndo(ctx), 0);
  EXPECT_EQ(QorZQV_GetTailObjectData(ctx), nullptr);
  ASSERT_EQ(QorZQV_DataMM_Add(page.m_pDataMM, QorZQV_ObjectData_Alloc(nullptr)), 1);
  EXPECT_EQ(QorZQV_IsEnableUndo(ctx), 1);
  EXPECT_EQ(QorZQV_IsEnableRedo(ctx), 0);
  EXPECT_NE(QorZQV_GetTailObjectData(ctx), nullptr);
  EXPECT_EQ(QorZQV_IsEnableUndo(nullptr), 0);
  ASSERT_EQ(qorZQV_AllocPageCodingData(&page.m_TCoding, &ctx->m_TOption, &ctx->m_THeader), 1);
  // This budget goes with the default compress method 1; method 0 gives 36000 further down.
  EXPECT_EQ(page.m_TCoding.m_nCodingByteBudget, 9000u);
  EXPECT_EQ(page.m_TCoding.m_nFreeSpace, 100);
  EXPECT_NE(page.m_TCoding.m_pHuffman, nullptr);
  EXPECT_NE(page.m_TCoding.m_TSimplification.m_pWindowX, nullptr);
  // The fields run left, right, top, bottom, which makes a region of 480 by 480 for the buffer
  // sizes below.
  page.m_TDrawing.m_TRegion = ZQV_RECT{0, 480, 0, 480};
  const struct {
    int bpp;
    uint32_t size;
    int ok;
  } depths[] = {{24, 480 * 480 * 3, 1}, {16, 480 * 480 * 2, 1}, {8, 480 * 480, 1}, {32, 0, 0}};
  for (const auto& d : depths) {
    EXPECT_EQ(qorZQV_AllocPageDrawingData(&page.m_TDrawing, &ctx->m_THeader, d.bpp), d.ok) << d.bpp;
    EXPECT_EQ(page.m_TDrawing.m_nBufferSize, d.size) << d.bpp;
  }
  // The 32-bit row just failed and left a size of 0, so a 24-bit buffer is allocated again before
  // its pixels are read.
  ASSERT_EQ(qorZQV_AllocPageDrawingData(&page.m_TDrawing, &ctx->m_THeader, 24), 1);
  // A new foreground starts in the key colour 255, 0, 255.
  EXPECT_EQ(page.m_TDrawing.m_pForeground[0], 255);
  EXPECT_EQ(page.m_TDrawing.m_pForeground[1], 0);
  EXPECT_EQ(page.m_TDrawing.m_pForeground[2], 255);
  EXPECT_NE(page.m_TDrawing.m_pDrawMap, nullptr);
  ASSERT_EQ(qorZQV_AllocPageCfgData(&ctx->m_TPageCfg, 480, 480, 1), 1);

  ASSERT_EQ(qorZQV_AllocMMSImageMemory(&page), 1);
  EXPECT_EQ(page.m_TRendered.m_nSize, 691200u);
  const struct {
    uint8_t last;
    uint32_t size;
    int ok;
  } frames[] = {{0, 691200, 1}, {1, 345600, 1}, {2, 230400, 1}, {3, 0, 0}};
  for (const auto& f : frames) {
    page.m_TPages.m_cLastPage = f.last;
    EXPECT_EQ(qorZQV_AllocMMSImageMemoryForMultiFrame(&page), f.ok) << int(f.last);
    EXPECT_EQ(page.m_TRendered.m_nSize, f.size);
    EXPECT_EQ(page.m_TRendered.m_pBuffer == nullptr, f.ok == 0);
  }
  // The refused row left no rendered buffer, so one is allocated again for Close to release.
  ASSERT_EQ(qorZQV_AllocMMSImageMemory(&page), 1);
  ctx->m_THeader.m_TCoding.m_cCompressMethod = 0;
  ASSERT_EQ(qorZQV_AllocPageCodingData(&page.m_TCoding, &ctx->m_TOption, &ctx->m_THeader), 1);
  EXPECT_EQ(page.m_TCoding.m_nCodingByteBudget, 36000u);
  EXPECT_EQ(QorZQV_Close(ctx, nullptr), 1);  // ASan: nothing leaks
}

}  // namespace
