// Image utilities: scaling, stamp templates read through the file service, colour models and
// depth conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kq/testing.h"
#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_context.h"
#include "zqv_imageutil.h"

namespace {

// The values run from 0 to 250 and repeat after 251 bytes. As 251 is prime, the cycle lines up
// with neither pixels nor rows, so a sample taken one pixel or one row off gives a different byte.
// The first bytes are 11, 48 and 85.
std::vector<uint8_t> Pattern(int w, int h, int bytesPerPixel) {
  std::vector<uint8_t> v(static_cast<size_t>(w) * h * bytesPerPixel);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>((i * 37 + 11) % 251);
  return v;
}

TEST(ImageScaling, NearestDoublingRepeatsEachPixelAsABlock) {
  const int sw = 240, sh = 240;
  const std::vector<uint8_t> src = Pattern(sw, sh, 3);
  std::vector<uint8_t> dst(480 * 480 * 3);
  // Destination comes before source here, the reverse of the offset mapping call below. Both
  // coordinates are halved and rounded down, so destination pixel (5,3) must equal source pixel
  // (2,1).
  ASSERT_EQ(_qorZQV_ImageResizeNN24(dst.data(), 480, 480, src.data(), sw, sh), 1);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 480; ++x)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(dst[(y * 480 + x) * 3 + k], src[((y / 2) * sw + x / 2) * 3 + k]) << x << "," << y;
  // Mode 0 of the offset mapping samples the same way.
  std::vector<uint8_t> dst2(dst.size());
  ASSERT_EQ(
      _qorZQV_24BitColorImageResizeOffsetMapping(src.data(), sw, sh, dst2.data(), 480, 480, 0, 0),
      1);
  EXPECT_EQ(dst2, dst);
  // A zero target width and a null destination are both refused with 0.
  EXPECT_EQ(_qorZQV_ImageResizeNN24(dst.data(), 0, 480, src.data(), sw, sh), 0);
  EXPECT_EQ(_qorZQV_ImageResizeNN24(nullptr, 480, 480, src.data(), sw, sh), 0);
}

// The last two arguments are the margin and the mode. Margin 2 on a 10 x 8 picture leaves x from 2
// to 7 and y from 2 to 5 to be copied, and the 0xEE fill shows that the frame around them stays
// untouched. Mode 7 does not matter while the sizes are equal.
TEST(ImageScaling, EqualSizesCopyInsideTheMargin) {
  const std::vector<uint8_t> src = Pattern(10, 8, 3);
  std::vector<uint8_t> dst(src.size(), 0xEE);
  ASSERT_EQ(_qorZQV_24BitColorImageResizeOffsetMapping(src.data(), 10, 8, dst.data(), 10, 8, 2, 7),
            1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inner = x >= 2 && x < 8 && y >= 2 && y < 6;
      EXPECT_EQ(dst[(y * 10 + x) * 3], inner ? src[(y * 10 + x) * 3] : 0xEE) << x << "," << y;
    }
  // Other modes on different sizes write nothing.
  std::vector<uint8_t> big(20 * 16 * 3, 0xEE);
  // The call still returns 1, so a result of 1 does not prove that pixels were written.
  ASSERT_EQ(_qorZQV_24BitColorImageResizeOffsetMapping(src.data(), 10, 8, big.data(), 20, 16, 0, 3),
            1);
  EXPECT_EQ(big, std::vector<uint8_t>(big.size(), 0xEE));
}

// Any weighted mean of equal pixels is that same colour, so the expected result needs no knowledge
// of the weights. Going from 3 x 2 to 7 x 5 gives uneven steps in both directions, where lost
// rounding or a read past the last column or row would show up as a changed byte.
TEST(ImageScaling, AveragesOfOneColourKeepTheColour) {
  const std::vector<uint8_t> src24 = {10, 200, 30, 10, 200, 30, 10, 200, 30,
                                      10, 200, 30, 10, 200, 30, 10, 200, 30};
  std::vector<uint8_t> dst(7 * 5 * 3);
  ASSERT_EQ(_qorZQV_ImageResizeBL24(dst.data(), 7, 5, src24.data(), 3, 2), 1);
  for (size_t i = 0; i < dst.size(); i += 3)
    EXPECT_EQ(std::vector<uint8_t>(dst.begin() + i, dst.begin() + i + 3),
              (std::vector<uint8_t>{10, 200, 30}));
  // Modes 1 and 2 are held to the same flat result as the direct call, which says nothing about
  // how they treat pictures with detail.
  for (int mode : {1, 2}) {
    std::vector<uint8_t> m(7 * 5 * 3);
    ASSERT_EQ(
        _qorZQV_24BitColorImageResizeOffsetMapping(src24.data(), 3, 2, m.data(), 7, 5, 0, mode), 1);
    EXPECT_EQ(m, dst) << mode;
  }
  const std::vector<uint16_t> src16(6, 0x1234);
  std::vector<uint16_t> d16(7 * 5);
  ASSERT_EQ(_qorZQV_ImageResizeBL16(d16.data(), 7, 5, src16.data(), 3, 2), 1);
  EXPECT_EQ(d16, std::vector<uint16_t>(d16.size(), 0x1234));
}

// The last two arguments are the page count and the page index, counted from 0. Two pages share
// the 8 destination rows, so page 1 owns rows 4 to 7 and must leave rows 0 to 3 at 0xEE.
TEST(ImageScaling, BandOfAMultiPagePicture) {
  const int sw = 8, sh = 8, dw = 4, dh = 8;
  const std::vector<uint8_t> src = Pattern(sw, sh, 3);
  std::vector<uint8_t> dst(dw * dh * 3, 0xEE);
  ASSERT_EQ(_qorZQV_24BitColorImageResizeOffsetMappingForMultiFrame(src.data(), sw, sh, dst.data(),
                                                                    dw, dh, 2, 1),
            1);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
      for (int k = 0; k < 3; ++k) {
        const uint8_t got = dst[(y * dw + x) * 3 + k];
        if (y < 4) {
          ASSERT_EQ(got, 0xEE);
        } else {
          // The whole source is squeezed into the 4 x 4 band, so both steps are 2. Each result is
          // the truncated mean of two horizontal neighbours; odd source rows are skipped. For x =
          // 1, y = 5 the source pixels are (2,2) and (3,2), whose first bytes 1 and 112 give 56.
          const int sy = 2 * (y - 4), sx = 2 * x;
          ASSERT_EQ(got, (src[(sy * sw + sx) * 3 + k] + src[(sy * sw + sx + 1) * 3 + k]) >> 1)
              << x << "," << y;
        }
      }
  // Index 2 is out of range for two pages.
  EXPECT_EQ(_qorZQV_24BitColorImageResizeOffsetMappingForMultiFrame(src.data(), sw, sh, dst.data(),
                                                                    dw, dh, 2, 2),
            0);
}

// File service of the tests: the template files are read from disk.
int g_serviceCalls = 0;
std::string g_lastName;
// Returns 0 on success and 1 for a missing or empty file, with the outputs already set to null and
// 0. The buffer comes from the platform allocator and is not freed here, so it passes to the code
// that asked for it.
int ReadTemplate(void*, const char* path, uint8_t** bytes, int* count) {
  ++g_serviceCalls;
  g_lastName = path;
  const std::vector<uint8_t> data = kq::testing::ReadFile(path);
  *bytes = nullptr;
  *count = 0;
  if (data.empty()) return 1;
  *bytes = static_cast<uint8_t*>(QorPF_MemAllocRelease(data.size()));
  QorPF_MemCopy(*bytes, data.data(), data.size());
  *count = static_cast<int>(data.size());
  return 0;
}

TEST(ImageStamps, TemplateBytesShapeTheStamp) {
  kq::testing::TempDir dir;
  // The engine appends the file name directly to this path, so the slash has to be part of it.
  const std::string folder = dir.path() + "/";
  ASSERT_EQ(QorZQV_SetStampTemplatePath(folder.c_str(), static_cast<int>(folder.size())), 1);
  QorZQV_SetCallback_LoadJPEGFileToJPEGImage(ReadTemplate);
  // The name carries style, width and height, here style 1 for a 4 x 1 image, with one template
  // byte per pixel. On grey 100, byte 138 changes nothing, 200 brightens to 150, 100 darkens to
  // 24, and 0 puts in the key colour 255, 0, 255.
  ASSERT_TRUE(kq::testing::WriteFile(folder + "UserStamp_Template_1_4_1.raw",
                                     std::vector<uint8_t>{138, 200, 100, 0}));
  std::vector<uint8_t> img = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
  g_serviceCalls = 0;
  // A style above 5 counts as style 1.
  ASSERT_EQ(qorZQV_ImageStyling(nullptr, img.data(), 4, 1, 9, 0, 0, 255, 0, 255), 1);
  EXPECT_EQ(g_lastName, folder + "UserStamp_Template_1_4_1.raw");
  EXPECT_EQ(img, (std::vector<uint8_t>{100, 100, 100, 150, 150, 150, 24, 24, 24, 255, 0, 255}));
  // A template shorter than the image is refused and the image left alone.
  ASSERT_TRUE(kq::testing::WriteFile(folder + "UserStamp_Template_2_2_2.raw",
                                     std::vector<uint8_t>{0, 0, 0}));
  std::vector<uint8_t> small(12, 7);
  // A 2 x 2 image needs 4 template bytes and the file has 3.
  EXPECT_EQ(qorZQV_ImageStyling(nullptr, small.data(), 2, 2, 2, 0, 0, 255, 0, 255), 0);
  EXPECT_EQ(small, std::vector<uint8_t>(12, 7));
  EXPECT_EQ(qorZQV_ImageStyling(nullptr, small.data(), 2, 2, 3, 0, 0, 255, 0, 255), 0);  // no file
  // Callback and template path outlive the test, so both are cleared for the tests that follow.
  QorZQV_SetCallback_LoadJPEGFileToJPEGImage(nullptr);
  QorZQV_SetStampTemplatePath("", 0);
}

TEST(ImageStamps, IntensityKeyReplacementAndBoundaryStrength) {
  std::vector<uint8_t> img = {255, 0, 255, 255, 0, 254, 250, 10, 3};
  // A picture pixel that happens to equal the key colour gets green 1 and no longer matches it.
  // The neighbour 255, 0, 254 differs in one channel and is kept.
  ASSERT_EQ(qorZQV_ReplaceBackgroundPixels(img.data(), 3, 1, 1, 255, 0, 255), 1);
  EXPECT_EQ(img, (std::vector<uint8_t>{255, 1, 255, 255, 0, 254, 250, 10, 3}));
  // Changes the pixel at x = 2, y = 0 and clamps each channel: 250 + 10 stops at 255, and in the
  // next call 13 - 15 stops at 0.
  ASSERT_EQ(_qorZQV_ChangeImageIntensityValue(img.data(), 3, 2, 0, 10, 0, 0, 0, 0), 1);
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + 6, img.end()), (std::vector<uint8_t>{255, 20, 13}));
  ASSERT_EQ(_qorZQV_ChangeImageIntensityValue(img.data(), 3, 2, 0, -15, 0, 0, 0, 0), 1);
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + 6, img.end()), (std::vector<uint8_t>{240, 5, 0}));
  // The strength is (first / second) ^ third * fourth, here (1/2)^3 * 80 = 10. Power 0 gives the
  // full 80, while a negative power or a zero divisor gives 0.
  EXPECT_EQ(_qorZQV_GetBoundaryStrength(1, 2, 3, 80), 10);
  EXPECT_EQ(_qorZQV_GetBoundaryStrength(5, 7, 0, 80), 80);
  EXPECT_EQ(_qorZQV_GetBoundaryStrength(5, 7, -1, 80), 0);
  EXPECT_EQ(_qorZQV_GetBoundaryStrength(1000, 1000, 10, 80), 80);  // powers past 32 bits
  EXPECT_EQ(_qorZQV_GetBoundaryStrength(3, 0, 2, 80), 0);
}

TEST(ImageStamps, EmbossingDarkensTheBorderAndRoundsItsCorners) {
  const int w = 12, h = 10, b = 3;
  std::vector<uint8_t> img(w * h * 3, 200);
  // Effect 0 succeeds without touching the image.
  ASSERT_EQ(qorZQV_ImageEmbossing(img.data(), w, h, 0, b, 1, 30, 0, 255, 0, 255), 1);
  EXPECT_EQ(img, std::vector<uint8_t>(w * h * 3, 200));
  // Border 3, power 1 and strength 30 make S(d) = d * 30 / 3, where d counts from the inner edge
  // of the border outwards. In the corners d is the distance r from the inner corner, rounded
  // down: (0,0) is 3 away both ways, about 4.24, so r = 4 lies outside the arc and gets the key
  // colour.
  ASSERT_EQ(qorZQV_ImageEmbossing(img.data(), w, h, 1, b, 1, 30, 0, 255, 0, 255), 1);
  auto px = [&](int x, int y) {
    return std::vector<uint8_t>(&img[(y * w + x) * 3], &img[(y * w + x) * 3] + 3);
  };
  EXPECT_EQ(px(6, 5), (std::vector<uint8_t>{200, 200, 200}));
  EXPECT_EQ(px(0, 5), (std::vector<uint8_t>{170, 170, 170}));  // S(3) = 30
  EXPECT_EQ(px(2, 5), (std::vector<uint8_t>{190, 190, 190}));  // S(1) = 10
  EXPECT_EQ(px(0, 0), (std::vector<uint8_t>{255, 0, 255}));    // r = 4 > 3
  EXPECT_EQ(px(2, 2), (std::vector<uint8_t>{190, 190, 190}));  // r = 1
}

TEST(ImageColour, HsvAndGrey) {
  int h = -1, s = -1, v = -1;
  // This variant returns the hue itself, so 0 is a valid result and not a failure; saturation and
  // value run to 100.
  EXPECT_EQ(qorZQV_ImageUtil_Rgb2Hsv_Int(255, 0, 0, &h, &s, &v), 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 100);
  EXPECT_EQ(v, 100);
  EXPECT_EQ(qorZQV_ImageUtil_Rgb2Hsv_Int(0, 0, 255, &h, &s, &v), 240);
  EXPECT_EQ(qorZQV_ImageUtil_Rgb2Hsv_Int(0, 0, 0, &h, &s, &v), 0);
  EXPECT_EQ(s, 0);
  // The raw hue is 60 * (0 - 128) / 255, about -30, and is wrapped by adding 360.
  EXPECT_EQ(qorZQV_ImageUtil_Rgb2Hsv_Int(255, 0, 128, &h, &s, &v), 330);
  struct Rgb {
    int hue, s, v, r, g, b;
  };
  // Hue 360 must act like hue 0, and half value gives 127 because 127.5 is cut off.
  for (const Rgb& c : std::vector<Rgb>{{0, 100, 100, 255, 0, 0},
                                       {120, 100, 100, 0, 255, 0},
                                       {240, 100, 100, 0, 0, 255},
                                       {360, 100, 100, 255, 0, 0},
                                       {0, 0, 50, 127, 127, 127}}) {
    int r = -1, g = -1, bb = -1;
    ASSERT_EQ(qorZQV_ImageUtil_Hsv2Rgb_Int(c.hue, c.s, c.v, &r, &g, &bb), 1);
    EXPECT_EQ(r, c.r) << c.hue;
    EXPECT_EQ(g, c.g) << c.hue;
    EXPECT_EQ(bb, c.b) << c.hue;
    ASSERT_EQ(qorZQV_ImageUtil_Hsv2Rgb(c.hue, c.s, c.v, &r, &g, &bb), 1);
    EXPECT_EQ(r, c.r == 127 ? 127 : c.r);
  }
  ASSERT_EQ(qorZQV_ImageUtil_Rgb2Hsv(0, 0, 255, &h, &s, &v), 1);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(s, 100);
  EXPECT_EQ(v, 100);
  EXPECT_EQ(QOR_RGB565_TO_GRAY(0xFFFF), 255);
  // White reaches 255 only if the weights add up to at least 1024: with 1023 the shift would leave
  // 254.
  EXPECT_EQ(QOR_RGB888_TO_GRAY(255, 255, 255), 255);
  EXPECT_EQ(QOR_RGB888_TO_GRAY(255, 0, 255), (306 * 255 + 117 * 255) >> 10);
}

TEST(ImageColour, DepthConversions) {
  const std::vector<uint8_t> rgb = {255, 0, 0, 0, 0, 255};
  std::vector<uint8_t> out(6);
  // Destination buffer, depth and channel order come first, then the same for the source. Order 0
  // is red first and 1 is blue first; 16-bit pixels are stored low byte first.
  ASSERT_EQ(QorImage_ConvertImageData(out.data(), 16, 0, rgb.data(), 24, 0, 2, 1), 1);
  EXPECT_EQ(out[0] | out[1] << 8, 0xF800);
  EXPECT_EQ(out[2] | out[3] << 8, 0x001F);
  std::vector<uint8_t> back(6);
  ASSERT_EQ(QorImage_ConvertImageData(back.data(), 24, 1, out.data(), 16, 0, 2, 1), 1);
  // The 5-bit maximum 31 must widen to 255, not to 248.
  EXPECT_EQ(back, (std::vector<uint8_t>{0, 0, 255, 255, 0, 0}));
  ASSERT_EQ(QorImage_ConvertImageData(back.data(), 24, 1, rgb.data(), 24, 0, 2, 1), 1);
  EXPECT_EQ(back, (std::vector<uint8_t>{0, 0, 255, 255, 0, 0}));
  const std::vector<uint8_t> grey = {0, 255};
  ASSERT_EQ(QorImage_ConvertImageData(out.data(), 16, 0, grey.data(), 8, 0, 2, 1), 1);
  EXPECT_EQ(out[2] | out[3] << 8, 0xFFFF);
  // Read as blue first, the bytes 255, 0, 0 are blue, so the grey is 117 * 255 >> 10 = 29.
  ASSERT_EQ(QorImage_ConvertImageData(out.data(), 8, 0, rgb.data(), 24, 1, 2, 1), 1);
  EXPECT_EQ(out[0], QOR_RGB888_TO_GRAY(0, 0, 255));
  // Depth 32 as a target and 12 as a source are refused.
  EXPECT_EQ(QorImage_ConvertImageData(out.data(), 32, 0, rgb.data(), 24, 0, 2, 1), 0);
  EXPECT_EQ(QorImage_ConvertImageData(out.data(), 24, 0, rgb.data(), 12, 0, 2, 1), 0);

  // Bottom-up, blue first, padded rows -> top-down, red first.
  const std::vector<uint8_t> bmp = {1, 2, 3, 9, 9, 4, 5, 6, 9, 9};
  std::vector<uint8_t> raw(6);
  // Each row is 5 bytes, 3 of pixel and 2 of padding. The last stored row 4, 5, 6 becomes the
  // first output row 6, 5, 4.
  ASSERT_EQ(QorImage_ConvertBmp24_to_Raw(bmp.data(), raw.data(), 1, 2, 5), 1);
  EXPECT_EQ(raw, (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
  // Two pixels need 6 bytes, more than the 5-byte row holds.
  EXPECT_EQ(QorImage_ConvertBmp24_to_Raw(bmp.data(), raw.data(), 2, 2, 5), 0);
}

}  // namespace
