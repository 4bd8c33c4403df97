// Drawing buffers: clearing, 24- and 16-bit composition over each background style, the 24-bit
// save image, the region hand-over to the application and the size checks of allocation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drawing_fixture.h"
#include "qor_pf.h"
#include "zqv_callbacks.h"

namespace {

// Checks how a page drawing is cleared, composed into its screen buffer, turned into a save image
// and handed to the application. Each test builds its own fixture, writes a few foreground pixels,
// picks a background style in the message header and compares the composed bytes. Foreground
// pixels that still hold the key colour let the background through. Tests that reach the
// application callback install a recorder first; it keeps the last call in one global record,
// which is reset for each such test.
struct RegionCall {
  int calls = 0;
  ZQV_RECT rect{};
  int width = 0, height = 0, bpp = 0;
  int result = 0;
};
RegionCall g_region;

// Stands in for the application. A null rectangle is stored as -9 in each field, so it can't pass
// for a real one. The test chooses the return value: 0 accepts the region, and a non-zero value
// comes back as the context's error code.
int RecordRegion(void*, const uint8_t*, int width, int height, int bpp, const ZQV_RECT* rect) {
  ++g_region.calls;
  g_region.rect = rect != nullptr ? *rect : ZQV_RECT{-9, -9, -9, -9};
  g_region.width = width;
  g_region.height = height;
  g_region.bpp = bpp;
  return g_region.result;
}

// The callback is set without a context, so it outlives any fixture unless it is taken out again.
// Declare this before the fixture: it is then destroyed after it, and the recorder stays installed
// while the context closes.
struct RegionService {
  RegionService() {
    g_region = RegionCall{};
    QorZQV_SetCallback_UpdateImageRegion(RecordRegion);
  }
  ~RegionService() { QorZQV_SetCallback_UpdateImageRegion(nullptr); }
};

// Composition calls receive only the drawing, yet they follow this change to the context's header,
// so the style can be switched after allocation and between two compositions.
void SetBackground(DrawingFixture& f, uint8_t style, uint8_t r, uint8_t g, uint8_t b) {
  f.ctx->m_THeader.m_TBackground = ZQV_BACKGROUND{style, r, g, b, 0};
}

const uint8_t* Screen(const DrawingFixture& f, int x, int y) {
  return f.d->m_pScreen + (static_cast<size_t>(y) * f.d->m_nWidth + x) * f.Bytes();
}

TEST(DrawingBuffers, ClearLeavesKeysAndAFreshMap) {
  for (int bpp : {24, 16, 8}) {
    DrawingFixture f(6, 4, bpp);
    ASSERT_NE(f.Map(), nullptr);
    // A value other than the key in every byte, so the checks below fail for any pixel the clear
    // skips.
    std::memset(f.d->m_pForeground, 7, f.d->m_nBufferSize);
    f.Map()->m_nIdCounter = 9;
    // Flag 0 keeps the map and its counter and only raises the no-overlap flag. Flag 1, further
    // down, gives the fresh state with both at 0.
    ASSERT_EQ(qorZQV_Draw_ClearDrawingBufferData(f.d, 0), 1);
    EXPECT_EQ(f.Map()->m_bNoOverlap, 1u);
    EXPECT_EQ(f.Map()->m_nIdCounter, 9);
    ASSERT_EQ(qorZQV_Draw_ClearDrawingBufferData(f.d, 1), 1);
    EXPECT_EQ(f.Map()->m_nIdCounter, 0);
    EXPECT_EQ(f.Map()->m_bNoOverlap, 0u);
    if (bpp == 8) {
      // At 8 bits the key is stored as its grey value. Green is 0, so only the red and blue
      // weights count: 423 * 255 >> 10 = 105.
      EXPECT_EQ(f.d->m_pForeground[0], (306 * 255 + 117 * 255) >> 10);
    } else {
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_TRUE(f.IsKey(x, y)) << bpp;
    }
  }
  DrawingFixture f(6, 4, 24);
  // An unsupported depth makes a full clear fail and leaves no map behind, so the map must not be
  // used after a result of 0.
  f.d->m_nBitsPerPixel = 32;
  EXPECT_EQ(qorZQV_Draw_ClearDrawingBufferData(f.d, 1), 0);
  EXPECT_EQ(f.d->m_pDrawMap, nullptr);
}

TEST(DrawingBuffers, RectanglePastTheDrawingComposesOnlyInside) {
  DrawingFixture f(8, 6, 24);
  SetBackground(f, 0, 10, 20, 30);
  uint8_t* p = f.FgMut(2, 1);
  p[0] = 1, p[1] = 2, p[2] = 3;
  std::memset(f.d->m_pScreen, 0xAA, f.d->m_nBufferSize);
  int mustFree = 5;
  // Fields run left, right, top, bottom, with right and bottom exclusive. Clipped to the 8 x 6
  // drawing this is columns 0 to 7 and rows 0 to 3, so rows 4 and 5 must keep 0xAA.
  const ZQV_RECT r{-3, 20, -2, 4};
  ASSERT_EQ(qorZQV_Draw_PrepareBufferImage2424(f.d, &r, 0, &mustFree, 0), f.d->m_pScreen);
  // The result is the drawing's own screen buffer, so the caller is told not to free it.
  EXPECT_EQ(mustFree, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t* s = Screen(f, x, y);
      const std::vector<uint8_t> got(s, s + 3);
      const std::vector<uint8_t> want = y >= 4 ? std::vector<uint8_t>{0xAA, 0xAA, 0xAA}
                                        : (x == 2 && y == 1) ? std::vector<uint8_t>{1, 2, 3}
                                                             : std::vector<uint8_t>{10, 20, 30};
      EXPECT_EQ(got, want) << x << "," << y;
    }
  // An empty rectangle writes nothing.
  std::memset(f.d->m_pScreen, 0xAA, f.d->m_nBufferSize);
  // Left equals right. Unlike a null rectangle, which means the whole drawing, this selects no
  // pixel, and the call still succeeds.
  const ZQV_RECT empty{5, 5, 0, 6};
  ASSERT_NE(qorZQV_Draw_PrepareBufferImage2424(f.d, &empty, 0, &mustFree, 0), nullptr);
  EXPECT_EQ(Screen(f, 5, 0)[0], 0xAA);
}

TEST(DrawingBuffers, BackgroundColourOrder) {
  DrawingFixture f(2, 2, 24);
  SetBackground(f, 0, 255, 0, 0);
  int mustFree;
  // The last argument set to 1 swaps red and blue of the background colour, so 255, 0, 0 is
  // written as 0, 0, 255.
  ASSERT_NE(qorZQV_Draw_PrepareBufferImage2424(f.d, nullptr, 0, &mustFree, 1), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(Screen(f, 1, 1), Screen(f, 1, 1) + 3),
            (std::vector<uint8_t>{0, 0, 255}));
  ASSERT_NE(qorZQV_Draw_PrepareBufferImage2424(f.d, nullptr, 0, &mustFree, 0), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(Screen(f, 1, 1), Screen(f, 1, 1) + 3),
            (std::vector<uint8_t>{255, 0, 0}));
  // 16 bits: rounded RGB565 whatever the order.
  DrawingFixture g(2, 2, 16, 1);
  g.ctx->m_THeader.m_TBackground = ZQV_BACKGROUND{0, 100, 150, 200, 0};
  ASSERT_NE(qorZQV_Draw_PrepareScreenBufferImage(g.d, nullptr, &mustFree, 1), nullptr);
  // Works out to 12, 37 and 24, or 0x64B8. Blue tells rounding from truncation: (200 * 31 + 127) /
  // 255 is 24, while 200 >> 3 would be 25.
  const uint16_t want = static_cast<uint16_t>(
      ((100 * 31 + 127) / 255) << 11 | ((150 * 63 + 127) / 255) << 5 | ((200 * 31 + 127) / 255));
  EXPECT_EQ(g.Word(Screen(g, 0, 0)), want);
}

TEST(DrawingBuffers, BackScreenHalvedAt24BitsAndIgnoredAt16) {
  DrawingFixture f(3, 1, 24);
  SetBackground(f, 5, 0, 0, 0);
  int mustFree;
  // Style 5 at 24 bits fails as long as the drawing has no back-screen copy.
  EXPECT_EQ(qorZQV_Draw_PrepareBufferImage2424(f.d, nullptr, 0, &mustFree, 0), nullptr);
  // The drawing owns its back-screen copy.
  const std::vector<uint8_t> back{200, 101, 3, 50, 60, 70, 255, 255, 255};
  // Taken from the engine's allocator because the drawing releases this buffer itself.
  f.d->m_pBackScreen = static_cast<uint8_t*>(QorPF_MemAllocRelease(back.size()));
  std::memcpy(f.d->m_pBackScreen, back.data(), back.size());
  uint8_t* p = f.FgMut(1, 0);
  p[0] = 9, p[1] = 8, p[2] = 7;
  ASSERT_NE(qorZQV_Draw_PrepareBufferImage2424(f.d, nullptr, 0, &mustFree, 0), nullptr);
  // Each back-screen byte is halved with the remainder dropped: 101 gives 50, 3 gives 1, 255 gives
  // 127. The middle pixel has a foreground colour, which is copied at full strength.
  EXPECT_EQ(std::vector<uint8_t>(f.d->m_pScreen, f.d->m_pScreen + 9),
            (std::vector<uint8_t>{100, 50, 1, 9, 8, 7, 127, 127, 127}));
  // Third argument 1 leaves the foreground out: the middle pixel now shows the back screen, 50 / 2
  // = 25, instead of 9.
  ASSERT_NE(qorZQV_Draw_PrepareBufferImage2424(f.d, nullptr, 1, &mustFree, 0), nullptr);
  EXPECT_EQ(f.d->m_pScreen[3], 25);

  DrawingFixture g(3, 1, 16);
  SetBackground(g, 5, 0, 0, 0);
  g.d->m_pForeground[2] = 0x34, g.d->m_pForeground[3] = 0x12;
  ASSERT_NE(qorZQV_Draw_PrepareBufferImage1616(g.d, nullptr, 0, &mustFree), nullptr);
  // At 16 bits style 5 succeeds without a back screen, and an untouched pixel comes out as the key
  // itself.
  EXPECT_EQ(g.Word(Screen(g, 0, 0)), 0xF81F);
  EXPECT_EQ(g.Word(Screen(g, 1, 0)), 0x1234);
}

TEST(DrawingBuffers, OtherStylesShowTheForegroundAndImageStylesNeedTheirBuffer) {
  DrawingFixture f(2, 1, 24);
  // Style 3 has no background to put in, so untouched pixels keep the key colour and the header
  // colour 1, 2, 3 does not appear.
  SetBackground(f, 3, 1, 2, 3);
  int mustFree;
  ASSERT_NE(qorZQV_Draw_PrepareBufferImage2424(f.d, nullptr, 0, &mustFree, 0), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(f.d->m_pScreen, f.d->m_pScreen + 3),
            (std::vector<uint8_t>{255, 0, 255}));
  for (uint8_t style : {2, 4}) {
    SetBackground(f, style, 0, 0, 0);
    EXPECT_EQ(qorZQV_Draw_PrepareBufferImage2424(f.d, nullptr, 0, &mustFree, 0), nullptr);
    std::vector<uint8_t> bg{11, 12, 13, 14, 15, 16};
    f.d->m_pBackgroundBuf = bg.data();
    ASSERT_NE(qorZQV_Draw_PrepareBufferImage2424(f.d, nullptr, 0, &mustFree, 0), nullptr);
    EXPECT_EQ(f.d->m_pScreen[3], 14);
    // The buffer belongs to the local vector. Detach it before the vector goes out of scope, or
    // the drawing would keep a dangling pointer.
    f.d->m_pBackgroundBuf = nullptr;
  }
  // Wrong depth for the composition asked for.
  EXPECT_EQ(qorZQV_Draw_PrepareBufferImage1616(f.d, nullptr, 0, &mustFree), nullptr);
  EXPECT_EQ(qorZQV_Draw_PrepareBufferImage0808(f.d, nullptr, 0, &mustFree), nullptr);
}

TEST(DrawingBuffers, SaveImageOfA16BitDrawing) {
  DrawingFixture f(2, 1, 16);
  SetBackground(f, 0, 255, 0, 0);
  f.d->m_pForeground[2] = 0xE0, f.d->m_pForeground[3] = 0x07;  // pure green 0x07E0
  int mustFree = 0;
  // A 16-bit drawing needs a new 24-bit buffer, so the flag becomes 1 and the caller frees the
  // image. At 24 bits, below, the screen buffer itself is returned with the flag at 0 and must not
  // be freed.
  uint8_t* img = qorZQV_Draw_Make24bitSaveBufferImage(f.d, 0, &mustFree, 1);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(mustFree, 1);
  // The background colour as stored, never swapped; the foreground expanded to 8 bits.
  EXPECT_EQ(std::vector<uint8_t>(img, img + 6), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
  QorPF_MemFreeRelease(img);
  img = qorZQV_Draw_AllocBufferImage1624(f.d, 1);
  ASSERT_NE(img, nullptr);
  // With the foreground left out, the green pixel shows the red background, so its first byte is
  // 255 instead of 0.
  EXPECT_EQ(img[3], 255);
  QorPF_MemFreeRelease(img);
  SetBackground(f, 4, 0, 0, 0);
  EXPECT_EQ(qorZQV_Draw_AllocBufferImage1624(f.d, 0), nullptr);

  DrawingFixture g(2, 1, 24);
  EXPECT_EQ(qorZQV_Draw_Make24bitSaveBufferImage(g.d, 0, &mustFree, 0), g.d->m_pScreen);
  EXPECT_EQ(mustFree, 0);
  DrawingFixture h(2, 1, 8);
  EXPECT_EQ(qorZQV_Draw_Make24bitSaveBufferImage(h.d, 0, &mustFree, 0), nullptr);

  const uint16_t words[2] = {0xF800, 0x001F};
  uint8_t bgr[6];
  ConvertImage_RGB565_To_RGB888(words, bgr, 2, 1);
  // This conversion writes blue first: 0xF800, pure red, becomes 0, 0, 255.
  EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 6), (std::vector<uint8_t>{0, 0, 255, 255, 0, 0}));
}

TEST(DrawingBuffers, UpdateUIDrawingHandsTheRectangleToTheApplication) {
  RegionService service;
  DrawingFixture f(8, 6, 24);
  EXPECT_EQ(QorZQV_UpdateUIDrawing(f.ctx, nullptr, nullptr, 1), 1);
  EXPECT_EQ(g_region.calls, 1);
  EXPECT_EQ(g_region.rect.nRight, 8);
  EXPECT_EQ(g_region.rect.nBottom, 6);
  EXPECT_EQ(g_region.bpp, 24);
  const ZQV_RECT empty{4, 2, 0, 6};
  // An empty rectangle is still reported, unchanged, when the last argument is 1. With 0 the
  // update succeeds without calling the application.
  EXPECT_EQ(QorZQV_UpdateUIDrawing(f.ctx, nullptr, &empty, 1), 1);
  EXPECT_EQ(g_region.calls, 2);
  EXPECT_EQ(g_region.rect.nLeft, 4);
  EXPECT_EQ(QorZQV_UpdateUIDrawing(f.ctx, nullptr, &empty, 0), 1);
  EXPECT_EQ(g_region.calls, 2);
  // A refusing service replaces any earlier error.
  qorZQV_SetErrorCode(f.ctx, 7);
  g_region.result = 41;
  EXPECT_EQ(QorZQV_UpdateUIDrawing(f.ctx, nullptr, nullptr, 1), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(f.ctx), 41u);
  // A failed composition is error 34 unless one is recorded.
  g_region.result = 0;
  // Clear the 41 first: an error already recorded would be kept, and 34 would not show. Style 2
  // without a background buffer then makes the composition fail.
  qorZQV_ClearErrorCode(f.ctx);
  f.ctx->m_THeader.m_TBackground.m_cBackgroundStyle = 2;
  EXPECT_EQ(QorZQV_UpdateUIDrawing(f.ctx, nullptr, nullptr, 1), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(f.ctx), 34u);
  EXPECT_EQ(QorZQV_UpdateUIDrawing(nullptr, nullptr, nullptr, 1), 0);
}

TEST(DrawingBuffers, ClearForegroundMarksTheMessageModified) {
  RegionService service;
  DrawingFixture f(4, 4, 16);
  // Breaks the key in the first pixel, so the check below proves that the clear rewrote it.
  f.d->m_pForeground[0] = 0;
  EXPECT_EQ(qorZQV_ClearForeground(f.ctx, nullptr, 1), 1);
  EXPECT_EQ(QorZQV_IsMsgModified(f.ctx), 1);
  EXPECT_TRUE(f.IsKey(0, 0));
  EXPECT_EQ(g_region.calls, 1);
  EXPECT_EQ(qorZQV_ClearForeground(nullptr, nullptr, 1), 0);
}

TEST(DrawingBuffers, SizesThatDoNotFitAreRefused) {
  EXPECT_EQ(qorZQV_Draw_BufferSize(480, 480, 24), 480u * 480u * 3u);
  // 65535 * 65535 is 4294836225, just below 2^32, so one byte per pixel fits and three do not. A
  // size of 0 reports the refusal, as it does for 32 bits.
  EXPECT_EQ(qorZQV_Draw_BufferSize(65535, 65535, 24), 0u);
  EXPECT_EQ(qorZQV_Draw_BufferSize(65535, 65535, 8), 65535u * 65535u);
  EXPECT_EQ(qorZQV_Draw_BufferSize(10, 10, 32), 0u);
  // Opened by hand because the fixture's constructor expects the allocation to succeed.
  ZQV_OPTION o{24, 0, 5, 1.0f, 0, 2, 3, 60, 8, 3.0f};
  ZQV_CONTEXT* ctx = QorZQV_Open(&o);
  ZQV_DRAWING_DATA* d = &ctx->m_TPageData.m_TDrawing;
  // Spans 65535 pixels each way. The refusal must leave no buffer and a size of 0.
  d->m_TRegion = ZQV_RECT{-32768, 32767, -32768, 32767};
  EXPECT_EQ(qorZQV_AllocPageDrawingData(d, &ctx->m_THeader, 24), 0);
  EXPECT_EQ(d->m_pForeground, nullptr);
  EXPECT_EQ(d->m_nBufferSize, 0u);
  QorZQV_Close(ctx, nullptr);
}

}  // namespace
