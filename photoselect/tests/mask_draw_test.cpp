// Mask drawing and the upscaling of a reduced selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "photoselect/mask_draw.h"

namespace {

int Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<int>(a << 24 | r << 16 | g << 8 | b);
}

TEST(MaskDraw, GreyKeepsAlphaAndAveragesTheChannels) {
  struct Case {
    int in, out;
  };
  for (Case c : {Case{Argb(255, 16, 32, 48), Argb(255, 32, 32, 32)},
                 Case{Argb(0, 255, 255, 254), Argb(0, 254, 254, 254)},
                 Case{Argb(128, 1, 1, 0), Argb(128, 0, 0, 0)}}) {
    EXPECT_EQ(qm_gray_pixel(c.in), c.out);
    int out = 0;
    qm_argb2gray(&c.in, 1, 1, &out);
    EXPECT_EQ(out, c.out);
  }
}

TEST(MaskDraw, WithMaskWritesOnlyTheRectangle) {
  const int w = 4, h = 3;
  std::vector<int> src(w * h);
  for (int i = 0; i < w * h; ++i) src[static_cast<size_t>(i)] = Argb(255, 10 * i, 0, 0);
  std::vector<unsigned char> mask(w * h, 0);
  mask[5] = 1;  // (1, 1)
  for (auto draw : {&qm_draw_withmask, &qm_draw_withmask_v2}) {
    std::vector<int> dst(w * h, 7);
    draw(src.data(), dst.data(), mask.data(), w, 1, 2, 1, 2);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y * w + x);
        const bool in = x >= 1 && x <= 2 && y >= 1 && y <= 2;
        const int want = !in ? 7 : mask[i] == 1 ? src[i] : qm_gray_pixel(src[i]);
        ASSERT_EQ(dst[i], want) << x << "," << y;
      }
    }
    std::vector<int> untouched(w * h, 7);
    draw(src.data(), untouched.data(), mask.data(), w, 0, 3, 2, 1);
    EXPECT_EQ(untouched, std::vector<int>(w * h, 7));
  }
}

TEST(MaskDraw, ReverseTwiceRestoresTheMask) {
  const int w = 5, h = 2;
  std::vector<int> src(w * h);
  for (int i = 0; i < w * h; ++i) src[static_cast<size_t>(i)] = Argb(255, 200, 10 * i, 3);
  const std::vector<unsigned char> mask0 = {1, 0, 0, 1, 1, 0, 1, 0, 0, 1};
  std::vector<unsigned char> mask = mask0;
  std::vector<int> a(w * h), b(w * h);
  qm_draw_reverse_mask(src.data(), a.data(), mask.data(), w, h);
  qm_draw_reverse_mask(src.data(), b.data(), mask.data(), w, h);
  EXPECT_EQ(mask, mask0);
  for (size_t i = 0; i < mask0.size(); ++i) {
    EXPECT_EQ(a[i], mask0[i] == 1 ? qm_gray_pixel(src[i]) : src[i]);
    EXPECT_EQ(b[i], mask0[i] == 1 ? src[i] : qm_gray_pixel(src[i]));
  }
}

TEST(MaskDraw, ReverseScaledInvertsAndSamples) {
  // A 2x2 mask shown on a 4x4 image (s = 0.5).
  std::vector<unsigned char> mask = {1, 0, 0, 0};
  std::vector<int> src(16, Argb(255, 90, 0, 0)), dst(16);
  qm_draw_reverse_mask_v2(src.data(), dst.data(), mask.data(), 99, 4, 4, 2, 2, 0.5f);
  EXPECT_EQ(mask, (std::vector<unsigned char>{0, 1, 1, 1}));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dst[static_cast<size_t>(y * 4 + x)],
                x < 2 && y < 2 ? qm_gray_pixel(src[0]) : src[0]);
}

struct Upscale {
  int sw, sh, fw, fh;
  std::vector<unsigned char> small, full;
  std::vector<int> photo;
  Upscale(int sw_, int sh_, int fw_, int fh_, int colour = Argb(255, 100, 100, 100))
      : sw(sw_),
        sh(sh_),
        fw(fw_),
        fh(fh_),
        small(static_cast<size_t>(sw_ * sh_), 0),
        full(static_cast<size_t>(fw_ * fh_), 0),
        photo(static_cast<size_t>(fw_ * fh_), colour) {}
  unsigned char& s(int x, int y) { return small[static_cast<size_t>(y * sw + x)]; }
  unsigned char& f(int x, int y) { return full[static_cast<size_t>(y * fw + x)]; }
  void run(float scale, int x0, int x1, int y0, int y1, int mode) {
    qm_modify_mask(small.data(), full.data(), photo.data(), sw, sh, fw, fh, scale, x0, x1, y0, y1,
                   mode);
  }
};

TEST(ModifyMask, InteriorCellMapsToItsBlock) {
  Upscale u(8, 8, 32, 32);
  for (int y = 3; y <= 4; ++y)
    for (int x = 2; x <= 3; ++x) u.s(x, y) = 1;
  u.run(0.25f, 2, 2, 3, 3, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(u.f(x, y), x >= 8 && x <= 11 && y >= 12 && y <= 15 ? 1 : 0) << x << "," << y;
}

TEST(ModifyMask, AddingFormClearsUniformZerosAndOnlyAddsAtEdges) {
  Upscale u(4, 4, 16, 16);
  std::fill(u.full.begin(), u.full.end(), 1);
  u.run(0.25f, 0, 0, 0, 0, 0);  // all four neighbours 0
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(u.f(x, y), x < 4 && y < 4 ? 0 : 1);
  // Edge cell: A = 1, right neighbour 0, photo of one colour everywhere: every pixel matches.
  Upscale e(4, 4, 16, 16);
  e.s(1, 1) = 1;
  e.f(5, 5) = 0;
  e.run(0.25f, 1, 1, 1, 1, 0);
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x) ASSERT_EQ(e.f(x, y), 1);
  // A block of a far colour does not match the reference colour and is not added.
  Upscale far(4, 4, 16, 16);
  far.s(1, 1) = 1;
  for (int y = 4; y < 8; ++y)
    for (int x = 5; x < 8; ++x) far.photo[static_cast<size_t>(y * 16 + x)] = Argb(255, 0, 250, 0);
  far.run(0.25f, 1, 1, 1, 1, 0);
  EXPECT_EQ(far.f(4, 5), 1);  // the sampled colour
  EXPECT_EQ(far.f(6, 5), 0);
}

TEST(ModifyMask, RemovingFormKeepsMatchingPixelsOfSelectedCells) {
  Upscale u(4, 4, 16, 16);
  u.s(1, 1) = 1;  // A = 1, R = D = DR = 0: reference is the top-left sample only
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x) u.f(x, y) = 1;
  u.photo[static_cast<size_t>(6 * 16 + 6)] = Argb(255, 250, 0, 0);
  u.run(0.25f, 1, 1, 1, 1, 1);
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x) ASSERT_EQ(u.f(x, y), x == 6 && y == 6 ? 0 : 1);
}

TEST(ModifyMask, BlocksAndSamplesStayInsideTheImage) {
  // A 3x3 small mask for a 10x10 photo at s = 0.25 (sides rounded up): the last cells' blocks
  // would reach columns and rows 8-11.
  Upscale u(3, 3, 10, 10);
  std::fill(u.small.begin(), u.small.end(), 1);
  u.run(0.25f, 0, 2, 0, 2, 0);
  EXPECT_EQ(u.full, std::vector<unsigned char>(100, 1));
  // A scale that does not fit the sizes: the edge cells of column 1 sample column 8, clamped to
  // 7, and match the uniform photo; the blocks of columns 2 and 3 lie past the image.
  Upscale v(4, 4, 8, 8);
  v.s(2, 1) = 1;
  v.run(0.25f, 0, 3, 0, 3, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(v.f(x, y), x >= 4 ? 1 : 0) << x << "," << y;
  // Ranges past the small mask are cut to it.
  Upscale w(2, 2, 8, 8);
  std::fill(w.small.begin(), w.small.end(), 1);
  w.run(0.25f, -5, 9, -5, 9, 0);
  EXPECT_EQ(w.full, std::vector<unsigned char>(64, 1));
}

TEST(ModifyMask, ScaleWithoutSizeChangesNothing) {
  for (float s : {0.0f, -0.25f, NAN, INFINITY, 1e-30f}) {
    Upscale u(4, 4, 16, 16);
    std::fill(u.small.begin(), u.small.end(), 1);
    u.run(s, 0, 3, 0, 3, 0);
    if (s == 1e-30f) {
      // Cell (0, 0) covers the whole image, the other blocks lie past it.
      EXPECT_EQ(u.full, std::vector<unsigned char>(256, 1));
    } else {
      EXPECT_EQ(u.full, std::vector<unsigned char>(256, 0)) << s;
    }
  }
}

}  // namespace
