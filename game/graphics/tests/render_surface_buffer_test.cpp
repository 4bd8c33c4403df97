// Pixel buffers, their sizes and pitches, and single-pixel conversions.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "CApplet.h"
#include "CBlit.h"
#include "CBlitUtil.h"
#include "CColor.h"
#include "CRenderSurfaceBuffer.h"
#include "RecordingApp.h"
#include "np_mem.h"

namespace render_surface_buffer_test {

using Buf = CRenderSurfaceBuffer;

// Rounds up to the next power of two and leaves exact powers alone. 65536 is the largest result;
// 65537, zero and negative sizes give 0.
TEST(RenderSurfaceBuffer, PowerOfTwoDimensions) {
  const int kCases[][2] = {{0, 0},       {1, 1},         {2, 2},     {3, 4}, {9, 16},
                           {1025, 2048}, {65536, 65536}, {65537, 0}, {-3, 0}};
  for (const auto& c : kCases)
    EXPECT_EQ(CRenderSurfaceBuffer_AdjustToPowOfTwoDimension(c[0]), c[1]) << c[0];
}

TEST(RenderSurfaceBuffer, NegativePitchAddressesTheLastRowOfItsBlock) {
  Buf b;
  ASSERT_EQ(
      b.Initialize(RSBFormat_R5G6B5, 10, 4, 0, nullptr, nullptr, Buf::PitchNegative, 0, nullptr),
      1);
  // Ten pixels of two bytes make a 20-byte row, negative because the rows run backwards in memory.
  EXPECT_EQ(b.m_pitch, -20);
  EXPECT_EQ(b.m_flags, Buf::kOwnsMemory);
  // With a negative pitch m_data points at the last of the four rows, so the block itself begins 3
  // * 20 = 60 bytes earlier.
  uint8_t* const block = b.m_data - 60;
  for (int i = 0; i < 80; ++i)
    EXPECT_EQ(block[i], 0) << i;  // zero-filled, all 80 bytes addressable
  b.MakePitchPositive();
  EXPECT_EQ(b.m_data, block);
  EXPECT_EQ(b.m_pitch, 20);
  b.MakePitchNegative();
  EXPECT_EQ(b.m_data, block + 60);
  // Destroy frees the block start (ASan reports a bad free otherwise).
  b.Destroy();
  EXPECT_EQ(b.m_data, nullptr);
  EXPECT_EQ(b.m_format, RSBFormat_Unknown);
  EXPECT_EQ(b.m_width, 0);

  ASSERT_EQ(
      b.Initialize(RSBFormat_R5G6B5, 10, 4, 0, nullptr, nullptr, Buf::PitchNegative, 0, nullptr),
      1);
  // Flipping the pitch moves m_data, and the buffer must still find the block start when it
  // releases the memory. The result 1 reports that memory was freed.
  b.MakePitchPositive();
  EXPECT_EQ(b.DestroyBufferData(), 1);
}

TEST(RenderSurfaceBuffer, CallerMemoryIsUsedInPlaceAndNeverFreed) {
  uint16_t memory[4 * 10];
  Buf b;
  // The caller passes the address of the last row, element 30 of 40, itself. The buffer must take
  // the pointer as given and not add the row offset it applies to its own blocks.
  ASSERT_EQ(b.Initialize(RSBFormat_R5G6B5, 10, 4, 0, nullptr, nullptr, Buf::PitchNegative, 0,
                         &memory[30]),
            1);
  EXPECT_EQ(b.m_data, reinterpret_cast<uint8_t*>(&memory[30]));
  EXPECT_EQ(b.m_pitch, -20);
  EXPECT_EQ(b.m_flags, Buf::kCallerMemory);
  // Returns 0 because nothing was freed, yet the pointer is dropped.
  EXPECT_EQ(b.DestroyBufferData(), 0);
  EXPECT_EQ(b.m_data, nullptr);

  ASSERT_EQ(
      b.Initialize(RSBFormat_X8R8G8B8, 3, 2, 0, nullptr, nullptr, Buf::PitchGiven, 16, memory), 1);
  // The given pitch exceeds the 3 * 4 = 12 bytes a row needs and is kept unchanged.
  EXPECT_EQ(b.m_pitch, 16);
}

TEST(RenderSurfaceBuffer, RefusedSizes) {
  Buf b;
  // Width and height are ints here and are narrowed to 16 bits in the call. The limits are passed
  // narrowly: 8192 * 4 = 32768 is one more than an int16_t holds, and 8191 * 4 * 2049 = 67133436
  // is just over 64 MiB (67108864). Rounding 40000 up gives 65536 rows, which no longer fits 16
  // bits.
  const struct {
    const char* what;
    RSBFormat format;
    int w, h;
    uint8_t pow2;
    Buf::PitchCondition cond;
    int16_t pitch;
  } kCases[] = {
      {"no format", RSBFormat_Unknown, 4, 4, 0, Buf::PitchPositive, 0},
      {"no width", RSBFormat_R5G6B5, 0, 4, 0, Buf::PitchPositive, 0},
      {"no height", RSBFormat_R5G6B5, 4, 0, 0, Buf::PitchPositive, 0},
      {"given pitch shorter than a row", RSBFormat_R5G6B5, 4, 4, 0, Buf::PitchGiven, 6},
      {"row of 8192 a8r8g8b8 pixels overflows the 16-bit pitch", RSBFormat_A8R8G8B8, 8192, 1, 0,
       Buf::PitchPositive, 0},
      {"rounded to 65536 rows", RSBFormat_R5G6B5, 4, 40000, 1, Buf::PitchPositive, 0},
      {"a pixel block beyond 64 MiB", RSBFormat_A8R8G8B8, 8191, 2049, 0, Buf::PitchPositive, 0},
  };
  // One buffer serves for the whole table, so each refusal must also leave it empty for the next
  // attempt.
  for (const auto& c : kCases) {
    EXPECT_EQ(b.Initialize(c.format, static_cast<uint16_t>(c.w), static_cast<uint16_t>(c.h), c.pow2,
                           nullptr, nullptr, c.cond, c.pitch, nullptr),
              0)
        << c.what;
    EXPECT_EQ(b.m_data, nullptr) << c.what;
    EXPECT_EQ(b.m_format, RSBFormat_Unknown) << c.what;
  }
  // The longest row that fits: 8191 a8r8g8b8 pixels.
  EXPECT_EQ(b.Initialize(RSBFormat_A8R8G8B8, 8191, 1, 0, nullptr, nullptr, Buf::PitchPositive, 0,
                         nullptr),
            1);
  EXPECT_EQ(b.m_pitch, 32764);
  // A source without a stream fails.
  Buf::SourceStreamDesc source{};
  source.mimeKey = Buf::kMimeKeyPNG;
  EXPECT_EQ(
      b.Initialize(RSBFormat_R5G6B5, 4, 4, 0, nullptr, &source, Buf::PitchPositive, 0, nullptr), 0);
  EXPECT_EQ(b.m_data, nullptr);
}

TEST(RenderSurfaceBuffer, AllocationSizesAreChecked) {
  Buf b;
  // The product doesn't fit a signed 32-bit int, so the check must not rely on a plain int
  // multiplication.
  EXPECT_EQ(b.MallocBuffer(0x8000, 0x10000, 0), 0);    // 2^31 bytes
  EXPECT_EQ(b.MallocBuffer(0x7FFF, 0x800 + 1, 0), 0);  // just beyond the largest block
  EXPECT_EQ(b.MallocBuffer(-4, 4, 0), 0);
  EXPECT_EQ(b.m_data, nullptr);
  // Makes the allocation fail, to show that Initialize reports it and leaves no format set. The
  // call with -1 ends this before the test goes on.
  np_set_alloc_failure(0);
  EXPECT_EQ(
      b.Initialize(RSBFormat_R5G6B5, 4, 4, 0, nullptr, nullptr, Buf::PitchPositive, 0, nullptr), 0);
  np_set_alloc_failure(-1);
  EXPECT_EQ(b.m_format, RSBFormat_Unknown);
}

TEST(RenderSurfaceBuffer, Levels) {
  Buf plain;
  ASSERT_EQ(
      plain.Initialize(RSBFormat_R5G6B5, 4, 4, 0, nullptr, nullptr, Buf::PitchPositive, 0, nullptr),
      1);
  // Without mip support the buffer itself is level 0 and there are no others.
  EXPECT_EQ(plain.GetLevel(0), plain.m_data);
  EXPECT_EQ(plain.GetLevel(1), nullptr);
  CRenderSurfaceBufferMipMappable mip;
  EXPECT_EQ(mip.m_flags, Buf::kMipMappable);
  ASSERT_EQ(
      mip.Initialize(RSBFormat_R5G6B5, 4, 4, 0, nullptr, nullptr, Buf::PitchNegative, 0, nullptr),
      1);
  EXPECT_EQ(mip.m_flags, Buf::kMipMappable | Buf::kOwnsMemory);
  EXPECT_EQ(mip.m_levelCount, 1u);
  EXPECT_EQ(mip.GetLevel(0), mip.m_data);
  EXPECT_EQ(mip.GetLevel(1), nullptr);
  EXPECT_EQ(mip.GetLevel(10), nullptr);
  // Changing the pitch direction moves m_data to the other end of the block. The entry in m_levels
  // has to move with it, or level 0 would point at the wrong row.
  mip.MakePitchPositive();
  EXPECT_EQ(mip.GetLevel(0), mip.m_data);
  EXPECT_EQ(mip.m_levels[0], mip.m_data);
}

// Loads an applet for the test to run in. Members are built in the order declared, so `use` exists
// before the applet is constructed and outlives it.
class BufferFill : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(applet.Load(), 0); }
  void TearDown() override { applet.Unload(); }
  RecordingApp::Use use;
  CApplet applet{10, 10};
};

TEST_F(BufferFill, PaintsThePictureAreaOnly) {
  Buf b;
  ASSERT_EQ(
      b.Initialize(RSBFormat_R5G6B5, 100, 60, 1, nullptr, nullptr, Buf::PitchNegative, 0, nullptr),
      1);
  // The buffer is rounded up to 128 x 64 while the picture keeps its 100 x 60, and Fill works on
  // the latter.
  EXPECT_EQ(b.m_width, 128);
  EXPECT_EQ(b.m_height, 64);
  EXPECT_EQ(b.m_imageWidth, 100);
  EXPECT_EQ(b.m_imageHeight, 60);
  EXPECT_EQ(b.m_flags, Buf::kOwnsMemory | Buf::kPowerOfTwo);
  const uint32_t white = 0xFFFFFFFF;
  EXPECT_EQ(b.Fill(RSBFormat_A8R8G8B8, &white), 0);  // nothing registered yet
  // Registered for an unknown source format, yet it serves the a8r8g8b8 fill that follows. The
  // same fill failed just before for want of an operation.
  CBlitUtil::AddBlitOp(RSBFormat_Unknown, RSBFormat_R5G6B5, CBlitUtil::NoColorKey,
                       CBlitUtil::NoAlphaTest, CBlitUtil::NoBlending, CBlitUtil::Rectangle,
                       reinterpret_cast<void*>(&CBlit::Rectangle_To_R5G6B5));
  ASSERT_EQ(b.Fill(RSBFormat_A8R8G8B8, &white), 1);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      uint16_t px;
      // The pitch is negative, so adding y * m_pitch walks back from the last row of the block,
      // where picture row 0 lies.
      memcpy(&px, b.m_data + y * b.m_pitch + x * 2, 2);
      ASSERT_EQ(px, (x < 100 && y < 60) ? 0xFFFF : 0) << x << "," << y;
    }

  Buf pal;
  ASSERT_EQ(pal.Initialize(RSBFormat_P256X8R8G8B8, 4, 4, 0, nullptr, nullptr, Buf::PitchPositive, 0,
                           nullptr),
            1);
  // A palettized buffer can't be filled with a plain colour, even with an operation registered.
  EXPECT_EQ(pal.Fill(RSBFormat_A8R8G8B8, &white), 0);
}

TEST(RSBFrag, NamesAndConversions) {
  EXPECT_EQ(std::wstring(CRSBFrag::GetFormatStr(RSBFormat_Z16)), L"z16");
  EXPECT_EQ(std::wstring(CRSBFrag::GetFormatStr(RSBFormat_Z32)), L"z32");
  EXPECT_EQ(std::wstring(CRSBFrag::GetFormatStr(RSBFormat_R5G6B5)), L"r5g6b5");
  EXPECT_EQ(std::wstring(CRSBFrag::GetFormatStr(RSBFormat_P256A8R8G8B8)), L"p256a8r8g8b8");
  // A format without a name gives null, so callers must check before using the text.
  EXPECT_EQ(CRSBFrag::GetFormatStr(RSBFormat_S32), nullptr);

  const uint32_t depth = 0xABCD1234;
  uint16_t r565 = 0;
  // Depth is not treated as colour: the upper 16 of its 32 bits are stored as they are.
  EXPECT_EQ(CRSBFrag::Convert(RSBFormat_Z32, &depth, RSBFormat_R5G6B5, &r565), 1);
  EXPECT_EQ(r565, 0xABCD);
  uint8_t untouched[3] = {1, 2, 3};
  // An unsupported target must return 0 without writing to the output.
  EXPECT_EQ(CRSBFrag::Convert(RSBFormat_A8R8G8B8, &depth, RSBFormat_R8G8B8, untouched), 0);
  EXPECT_EQ(untouched[0], 1);
  EXPECT_EQ(RSBFrag_Z32_t::Make(RSBFormat_Z32, &depth), depth);
  // A source that isn't a depth format yields 0 rather than reinterpreted colour bits.
  EXPECT_EQ(RSBFrag_Z32_t::Make(RSBFormat_A8R8G8B8, &depth), 0u);

  // argb_fixed both ways: 0xFF becomes 0xFFFF and back.
  const uint32_t argb = 0x80FF0001;
  // Each byte is repeated to widen it, so 0x80 becomes 0x8080 and 0x01 becomes 0x0101. Going back
  // keeps the high byte, which restores the value exactly.
  Color_ARGB_fixed fixed{};
  EXPECT_EQ(CRSBFrag::Convert(RSBFormat_A8R8G8B8, &argb, RSBFormat_ARGB_Fixed, &fixed), 1);
  EXPECT_EQ(fixed.a, 0x8080);
  EXPECT_EQ(fixed.r, 0xFFFF);
  EXPECT_EQ(fixed.g, 0);
  EXPECT_EQ(fixed.b, 0x0101);
  EXPECT_EQ(CRSBFrag::ConvertTo_A8R8G8B8(RSBFormat_ARGB_Fixed, &fixed), argb);
  // Out-of-range components are clamped: 0x10000 gives 0xFF, -5 gives 0, and 0x8000 gives 0x80.
  const Color_ARGB_fixed full{0x10000, 0x10000, -5, 0x8000};
  EXPECT_EQ(CRSBFrag::ConvertTo_A8R8G8B8(RSBFormat_ARGB_Fixed, &full), 0xFFFF0080u);
  EXPECT_EQ(CRSBFrag::Convert(RSBFormat_Z32, &depth, RSBFormat_ARGB_Fixed, &fixed), 1);
  // A depth value travels unscaled in the green component.
  EXPECT_EQ(static_cast<uint32_t>(fixed.g), depth);

  const uint16_t white565 = 0xFFFF;
  // A source without alpha comes out with the top byte set to 0xFF.
  EXPECT_EQ(CRSBFrag::ConvertTo_X8R8G8B8(RSBFormat_R5G6B5, &white565), 0xFFFFFFFFu);
  const uint32_t xrgb = 0x00123456;  // a x8r8g8b8 source keeps its top byte
  EXPECT_EQ(CRSBFrag::ConvertTo_X8R8G8B8(RSBFormat_X8R8G8B8, &xrgb), 0x00123456u);
  // Red and blue change places: 0x12 sits in the lowest byte here and above green in the result.
  const uint32_t abgr = 0x80563412;
  EXPECT_EQ(CRSBFrag::ConvertTo_A8R8G8B8(RSBFormat_A8B8G8R8, &abgr), 0x80123456u);
}

}  // namespace render_surface_buffer_test
