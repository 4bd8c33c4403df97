// Photo effects on pixel arrays: filter values, blur windows, frames, overlays, conversions and
// the checks of sizes and regions.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zqv_photo_effects.h"

namespace {

// Packs with plain shifts and no masking, so an argument must be 0 to 255 or it would run into the
// channel above. Argb(255, 1, 2, 3) gives 0xFF010203.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// Rows lie one after another without gaps, so pixel (x, y) is found at y * w + x in the tests
// below.
std::vector<uint32_t> Image(int w, int h, uint32_t colour) {
  return std::vector<uint32_t>(static_cast<size_t>(w * h), colour);
}

// The fields run left, top, right, bottom. Right and bottom are exclusive, so the size of the
// image itself names the whole of it.
ZQV_EFFECT_REGION All(int w, int h) { return ZQV_EFFECT_REGION{0, 0, w, h}; }

TEST(PhotoEffects, ColourFiltersOfSinglePixels) {
  struct Case {
    const char* name;
    ZQV_COLOUR_FILTER filter;
    uint32_t in, out;
  };
  // Every row expects alpha 255 whatever went in. Bright and dark agree with v * 3 / 8 rounded
  // down, bright adding 160: 100 gives 37 and so 197, and 255 in dark gives 95. The sepia rows add
  // 40 to red, take 11 from green and 45 from blue, and clamp: 230 gives 270, held at 255, and 20
  // gives 60, 9 and 0.
  const Case cases[] = {
      {"bright black", kZqvBright, Argb(0, 0, 0, 0), Argb(255, 160, 160, 160)},
      {"bright white", kZqvBright, Argb(255, 255, 255, 255), Argb(255, 255, 255, 255)},
      {"bright mid", kZqvBright, Argb(9, 8, 100, 200), Argb(255, 163, 197, 235)},
      {"dark", kZqvDark, Argb(0, 255, 8, 7), Argb(255, 95, 3, 2)},
      {"gray", kZqvGray, Argb(0, 255, 0, 0), Argb(255, 76, 76, 76)},
      {"gray green", kZqvGray, Argb(0, 0, 255, 0), Argb(255, 149, 149, 149)},
      {"negative", kZqvNegative, Argb(0, 1, 2, 255), Argb(255, 254, 253, 0)},
      {"sepia grey 100", kZqvSepia, Argb(0, 100, 100, 100), Argb(255, 140, 89, 55)},
      {"sepia grey 230", kZqvSepia, Argb(0, 230, 230, 230), Argb(255, 255, 219, 185)},
      {"sepia grey 20", kZqvSepia, Argb(0, 20, 20, 20), Argb(255, 60, 9, 0)},
      {"sepia grey 5", kZqvSepia, Argb(0, 5, 5, 5), Argb(255, 45, 0, 0)},
  };
  for (const Case& c : cases) {
    // A fresh one-pixel array for each case, because the filter writes its result over its input.
    std::vector<uint32_t> px = {c.in};
    ASSERT_EQ(qorZQVEffect_Filter(c.filter, px.data(), 1, 1, 1, All(1, 1)), 1) << c.name;
    // The name and the hexadecimal value are printed only on failure; a packed colour is hard to
    // read in decimal.
    EXPECT_EQ(px[0], c.out) << c.name << std::hex << " got " << px[0];
  }
}

TEST(PhotoEffects, RegionFiltersTouchOnlyTheRegion) {
  const int w = 6, h = 5;
  // Alpha 7 tells the two outcomes apart: a filtered pixel comes out with alpha 255, so one
  // outside the region that was merely rewritten would show.
  std::vector<uint32_t> px = Image(w, h, Argb(7, 10, 20, 30));
  ASSERT_EQ(
      qorZQVEffect_Filter(kZqvNegative, px.data(), px.size(), w, h, ZQV_EFFECT_REGION{1, 2, 4, 5}),
      1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The region's bottom, 5, equals the image height, so y needs no upper test. Inside it each
      // channel is taken from 255: 10, 20, 30 become 245, 235, 225.
      const bool in = x >= 1 && x < 4 && y >= 2;
      EXPECT_EQ(px[static_cast<size_t>(y * w + x)],
                in ? Argb(255, 245, 235, 225) : Argb(7, 10, 20, 30));
    }
}

TEST(PhotoEffects, PolaroidFrameAndTone) {
  // 80 rows: margin 2, foot from row 80 - 26.
  const int w = 10, h = 80;
  // One flat grey, so a pixel can have just two results: white frame or toned picture.
  std::vector<uint32_t> px = Image(w, h, Argb(255, 100, 100, 100));
  ASSERT_EQ(qorZQVEffect_Filter(kZqvPolaroid, px.data(), px.size(), w, h, All(w, h)), 1);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
  // Four points on the frame: row 1 is the last of the top margin, columns 1 and 8 are the
  // innermost of the side margins, and row 54, which is 80 - 26, is the first of the foot.
  EXPECT_EQ(at(5, 1), 0xFFFFFFFFu);
  EXPECT_EQ(at(1, 10), 0xFFFFFFFFu);
  EXPECT_EQ(at(8, 10), 0xFFFFFFFFu);
  EXPECT_EQ(at(5, 54), 0xFFFFFFFFu);
  // The last picture row before the foot, and below it the first picture pixel inside the corner.
  // Grey 100 becomes 160, 83, 32 here, a different tone from the 140, 89, 55 of the plain sepia
  // filter.
  EXPECT_EQ(at(5, 53), Argb(255, 160, 83, 32));
  EXPECT_EQ(at(2, 2), Argb(255, 160, 83, 32));
  // The combining form takes the source inside its frame (margin h / 20, foot h / 4).
  std::vector<uint32_t> dst = Image(w, h, 0), src = Image(w, h, Argb(1, 2, 3, 4));
  // Margin 80 / 20 = 4 and foot 80 / 4 = 20, so the picture runs from row 4 to row 59. Rows 3 and
  // 60 are the frame rows next to it.
  ASSERT_EQ(
      qorZQVEffect_CombinePolaroid(dst.data(), dst.size(), src.data(), src.size(), w, h, All(w, h)),
      1);
  EXPECT_EQ(dst[static_cast<size_t>(3 * w + 5)], 0xFFFFFFFFu);
  // The source pixel is taken as it stands, alpha 1 included, where the filter form sets alpha to
  // 255 and tones the colour.
  EXPECT_EQ(dst[static_cast<size_t>(4 * w + 5)], Argb(1, 2, 3, 4));
  EXPECT_EQ(dst[static_cast<size_t>(60 * w + 5)], 0xFFFFFFFFu);
  EXPECT_EQ(dst[static_cast<size_t>(59 * w + 5)], Argb(1, 2, 3, 4));
}

TEST(PhotoEffects, LomoKeepsTheInnerDiscAndDarkensCorners) {
  const int w = 100, h = 60;
  // Input alpha 0 makes sure that the 255 found afterwards, in the disc and in the corner, was set
  // by the filter.
  std::vector<uint32_t> px = Image(w, h, Argb(0, 200, 200, 200));
  ASSERT_EQ(qorZQVEffect_Filter(kZqvLomo, px.data(), px.size(), w, h, All(w, h)), 1);
  // Inner radius max(30, 50) * 60 / 100 = 30 around (50, 30).
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x - 50) * (x - 50) + (y - 30) * (y - 30) <= 29 * 29) {
        // The disc is tested to radius 29, one less than the inner radius of 30, so the check does
        // not hang on how pixels on the rim are rounded. An ASSERT stops at the first bad pixel
        // instead of reporting thousands.
        ASSERT_EQ(px[static_cast<size_t>(y * w + x)], Argb(255, 200, 200, 200)) << x << "," << y;
      }
  const uint32_t corner = px[0];
  // The low byte is blue, which stands for the other channels since the input is grey. The corner
  // lies about 58 pixels from the centre (50, 30), far outside the inner disc, and must have
  // dropped from 200 to below 40.
  EXPECT_LT(corner & 0xFF, 40u);
  EXPECT_EQ(corner >> 24, 255u);
  // The smallest regions: a single pixel is its own centre; in a 2 x 2 region the corners lie
  // at the full fall-off distance.
  std::vector<uint32_t> one = Image(1, 1, Argb(0, 9, 9, 9));
  EXPECT_EQ(qorZQVEffect_Filter(kZqvLomo, one.data(), one.size(), 1, 1, All(1, 1)), 1);
  // With the centre on the pixel itself the distance is 0, and the colour stays.
  EXPECT_EQ(one[0], Argb(255, 9, 9, 9));
  std::vector<uint32_t> four = Image(2, 2, Argb(0, 9, 9, 9));
  EXPECT_EQ(qorZQVEffect_Filter(kZqvLomo, four.data(), four.size(), 2, 2, All(2, 2)), 1);
  // The centre of a 2 x 2 region is 2 / 2 = 1 in both directions. Pixel 0 is the corner farthest
  // from it and turns black, while pixel 3 is the centre and keeps its colour.
  EXPECT_EQ(four[0], Argb(255, 0, 0, 0));
  EXPECT_EQ(four[3], Argb(255, 9, 9, 9));
}

TEST(PhotoEffects, BoxBlurWindowsAtTheEdges) {
  const int w = 8, h = 7;
  // With a single colour, a result shows directly how many pixels its window summed, because the
  // divisor stays 3 * 3 = 9 at the edges too. Three pixels of nine turn 90 into 30, six turn it
  // into 60.
  std::vector<uint32_t> px = Image(w, h, Argb(255, 90, 180, 45));
  ASSERT_EQ(qorZQVEffect_Blur(px.data(), px.size(), w, h, All(w, h), 3), 1);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
  EXPECT_EQ(at(4, 3), Argb(255, 90, 180, 45));  // away from the edges
  // The window covers columns and rows 1 to 3, the nearest to the top left corner that is still
  // full, since column 0 and row 0 do not count.
  EXPECT_EQ(at(2, 2), Argb(255, 90, 180, 45));
  EXPECT_EQ(at(0, 3), Argb(255, 30, 60, 15));   // column 0 averages column 1 only
  EXPECT_EQ(at(1, 3), Argb(255, 60, 120, 30));  // columns 1 and 2
  EXPECT_EQ(at(7, 3), Argb(255, 60, 120, 30));  // columns 6 and 7
  // Of the window around the corner just pixel (1, 1) counts, so 90, 180, 45 become 10, 20, 5.
  EXPECT_EQ(at(0, 0), Argb(255, 10, 20, 5));    // one pixel of nine
  // An even box sums (size + 1)^2 pixels over size^2: clipped, not spilled into other channels.
  std::vector<uint32_t> white = Image(w, h, 0xFFFFFFFFu);
  // Size 2 sums nine pixels and divides by four. White would give 255 * 9 / 4 = 573 per channel,
  // which has to be held at 255 or it would carry into the next channel.
  ASSERT_EQ(qorZQVEffect_Blur(white.data(), white.size(), w, h, All(w, h), 2), 1);
  EXPECT_EQ(white[static_cast<size_t>(3 * w + 3)], 0xFFFFFFFFu);
  // Size 0 or less: refused, unchanged.
  std::vector<uint32_t> keep = Image(w, h, Argb(1, 2, 3, 4));
  // The size squared is the divisor, so 0 has to be turned away before any division.
  for (int size : {0, -3}) {
    EXPECT_EQ(qorZQVEffect_Blur(keep.data(), keep.size(), w, h, All(w, h), size), 0);
    EXPECT_EQ(keep, Image(w, h, Argb(1, 2, 3, 4)));
  }
}

TEST(PhotoEffects, SummedAreaTables) {
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2
  uint32_t r[4], g[4], b[4];
  QorZQVApp_Android_GetIntergralImg(rgb, r, g, b, 2, 2);
  // An entry is the sum of the rectangle from the top left up to and including its own pixel, with
  // no extra row or column of zeros. Red is 1, 4, 7, 10, so the table holds 1, 1 + 4, 1 + 7 and
  // the sum of all four, 22.
  EXPECT_EQ((std::vector<uint32_t>(r, r + 4)), (std::vector<uint32_t>{1, 5, 8, 22}));
  EXPECT_EQ((std::vector<uint32_t>(b, b + 4)), (std::vector<uint32_t>{3, 9, 12, 30}));
}

TEST(PhotoEffects, CombiningAndVignetteOverlay) {
  const int w = 4, h = 4;
  std::vector<uint32_t> dst = Image(w, h, 0), src = Image(w, h, Argb(9, 8, 7, 6));
  // The region covers columns 1 and 2 of row 1, which are indices 5 and 6. Indices 4 and 9, to the
  // left and below, must stay 0.
  ASSERT_EQ(qorZQVEffect_CombineImages(dst.data(), dst.size(), src.data(), src.size(), w, h,
                                       ZQV_EFFECT_REGION{1, 1, 3, 2}),
            1);
  EXPECT_EQ(dst[5], Argb(9, 8, 7, 6));
  EXPECT_EQ(dst[6], Argb(9, 8, 7, 6));
  EXPECT_EQ(dst[4], 0u);
  EXPECT_EQ(dst[9], 0u);
  // A 2 x 2 overlay over a 4 x 4 region: each overlay pixel covers 2 x 2.
  std::vector<uint32_t> base = Image(w, h, Argb(255, 200, 100, 0));
  // Four opacities in a known layout: overlay pixel 0 covers the top left quarter, 1 the top
  // right, 2 the bottom left and 3 the bottom right.
  const std::vector<uint32_t> overlay = {Argb(0, 255, 255, 255), Argb(255, 10, 20, 30),
                                         Argb(51, 0, 0, 0), Argb(255, 0, 0, 0)};
  ASSERT_EQ(qorZQVEffect_CombineVignetting(base.data(), base.size(), w, h, overlay.data(),
                                           overlay.size(), 2, 2, All(w, h)),
            1);
  EXPECT_EQ(base[0], Argb(255, 200, 100, 0));  // alpha 0: unchanged
  EXPECT_EQ(base[3], Argb(255, 10, 20, 30));   // alpha 255: the overlay
  // Row 2, column 0 falls under overlay pixel 2. Alpha 51 is a fifth of 255, so black leaves four
  // fifths of the base: 200 becomes 160 and 100 becomes 80. The base keeps its own alpha.
  EXPECT_EQ(base[8], Argb(255, 160, 80, 0));   // alpha 51 of black
  // Region without width or height: nothing to blend.
  EXPECT_EQ(qorZQVEffect_CombineVignetting(base.data(), base.size(), w, h, overlay.data(),
                                           overlay.size(), 2, 2, ZQV_EFFECT_REGION{2, 0, 2, 4}),
            1);
  // An overlay smaller than its stated size is refused.
  EXPECT_EQ(qorZQVEffect_CombineVignetting(base.data(), base.size(), w, h, overlay.data(), 3, 2, 2,
                                           All(w, h)),
            0);
  // A stated overlay width of 0 is refused even though the array holds pixels; no overlay column
  // could be matched to the region.
  EXPECT_EQ(qorZQVEffect_CombineVignetting(base.data(), base.size(), w, h, overlay.data(),
                                           overlay.size(), 0, 2, All(w, h)),
            0);
}

TEST(PhotoEffects, WholeImageConversions) {
  struct Case {
    const char* name;
    ZQV_IMAGE_CONVERSION conversion;
    uint32_t in, out;
  };
  // Alpha 51 is a fifth: onto black 255, 100, 0 become 51, 20, 0, and onto white 204 is added to
  // each of them, giving 255, 224, 204. The result is opaque in every row.
  const Case cases[] = {
      {"swap", kZqvRgbToBgr, Argb(255, 1, 2, 3), Argb(255, 3, 2, 1)},
      {"onto black", kZqvAlphaOnBlack, Argb(51, 255, 100, 0), Argb(255, 51, 20, 0)},
      {"opaque stays on black", kZqvAlphaOnBlack, Argb(255, 7, 8, 9), Argb(255, 7, 8, 9)},
      {"onto white", kZqvAlphaOnWhite, Argb(51, 255, 100, 0), Argb(255, 255, 224, 204)},
      {"transparent onto white", kZqvAlphaOnWhite, Argb(0, 9, 9, 9), Argb(255, 255, 255, 255)},
  };
  for (const Case& c : cases) {
    // Two equal pixels, with the second one checked, show that the conversion runs on past the
    // first.
    std::vector<uint32_t> px = {c.in, c.in};
    ASSERT_EQ(qorZQVEffect_Convert(c.conversion, px.data(), 2, 2, 1), 1) << c.name;
    EXPECT_EQ(px[1], c.out) << c.name << std::hex << " got " << px[1];
  }
}

TEST(PhotoEffects, ChangePixelToTransparent) {
  std::vector<uint32_t> px = {5, 7, 5, 5};
  // The third argument is how many pixels to look at, from the start. A count of 0 succeeds and
  // changes nothing.
  EXPECT_EQ(qorZQVEffect_ChangePixelToTransparent(px.data(), px.size(), 0, 5), 1);
  EXPECT_EQ(px, (std::vector<uint32_t>{5, 7, 5, 5}));
  EXPECT_EQ(qorZQVEffect_ChangePixelToTransparent(px.data(), px.size(), 3, 5), 1);
  // With a count of 3, both matches among the first three pixels become white with alpha 0, while
  // the 5 at index 3 lies past the count and stays.
  EXPECT_EQ(px, (std::vector<uint32_t>{0x00FFFFFF, 7, 0x00FFFFFF, 5}));
  // A count above the array's four pixels, or below 0, is refused whole: the 7 at index 1 matches
  // the colour and is still there afterwards.
  EXPECT_EQ(qorZQVEffect_ChangePixelToTransparent(px.data(), px.size(), 5, 7), 0);
  EXPECT_EQ(qorZQVEffect_ChangePixelToTransparent(px.data(), px.size(), -1, 7), 0);
  EXPECT_EQ(px[1], 7u);
}

TEST(PhotoEffects, SizesAndRegionsAreChecked) {
  struct Case {
    const char* name;
    int w, h;
    ZQV_EFFECT_REGION region;
    int result;
  };
  // The array holds 12 pixels throughout. 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and
  // would then seem to fit, and -4 * -3 is 12, exactly the array's size, so the product alone
  // cannot decide. A region with right at or left of left counts as nothing to do and succeeds.
  const Case cases[] = {
      {"fits", 4, 3, {0, 0, 4, 3}, 1},
      {"empty region", 4, 3, {2, 0, 2, 3}, 1},
      {"upside-down region", 4, 3, {3, 2, 1, 0}, 1},
      {"more pixels than the array", 4, 4, {0, 0, 1, 1}, 0},
      {"pixel count past 32 bits", 65536, 65536, {0, 0, 1, 1}, 0},
      {"negative width", -4, -3, {0, 0, 1, 1}, 0},
      {"region past the right edge", 4, 3, {1, 0, 5, 3}, 0},
      {"region past the bottom", 4, 3, {0, 1, 4, 4}, 0},
      {"region left of the image", 4, 3, {-1, 0, 2, 3}, 0},
      {"region above the image", 4, 3, {0, -1, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> px = Image(4, 3, Argb(1, 2, 3, 4));
    std::vector<uint32_t> other = px;
    // The four effects run in turn on one array and must agree on the result, as they are held to
    // the same rules for sizes and regions.
    EXPECT_EQ(qorZQVEffect_Filter(kZqvDark, px.data(), px.size(), c.w, c.h, c.region), c.result)
        << c.name;
    EXPECT_EQ(qorZQVEffect_Blur(px.data(), px.size(), c.w, c.h, c.region, 3), c.result) << c.name;
    EXPECT_EQ(qorZQVEffect_PencilSketch(px.data(), px.size(), c.w, c.h, c.region), c.result)
        << c.name;
    EXPECT_EQ(qorZQVEffect_CombineImages(px.data(), px.size(), other.data(), other.size(), c.w, c.h,
                                         c.region),
              c.result)
        << c.name;
    // Refused cases and the two regions without area must leave the pixels as they were after all
    // four calls. The case that fits is exempt, since it does change them.
    if (c.result == 0 || c.region.right <= c.region.left) {
      EXPECT_EQ(px, Image(4, 3, Argb(1, 2, 3, 4))) << c.name;
    }
  }
  // Whole-image conversions check the pixel count too; a short source is refused.
  std::vector<uint32_t> px = Image(4, 3, Argb(1, 2, 3, 4));
  EXPECT_EQ(qorZQVEffect_Convert(kZqvRgbToBgr, px.data(), px.size(), 4, 4), 0);
  // The source is stated as 5 pixels where 4 x 3 needs 12. The target is large enough, so the
  // refusal comes from the source's count.
  EXPECT_EQ(qorZQVEffect_CombinePolaroid(px.data(), px.size(), px.data(), 5, 4, 3, All(4, 3)), 0);
  EXPECT_EQ(px, Image(4, 3, Argb(1, 2, 3, 4)));
}

TEST(PhotoEffects, PackHelpers) {
  // The first argument goes to the lowest byte, so on a little-endian machine the bytes lie in
  // memory in argument order. The screen form keeps the fourth argument on top but puts the first
  // three in the order of Argb.
  EXPECT_EQ(pack8888(0x11, 0x22, 0x33, 0x44), 0x44332211u);
  EXPECT_EQ(pack8888ForScreen(0x11, 0x22, 0x33, 0x44), 0x44112233u);
}

}  // namespace
