// Pencil sketch: pixel transfer, the recursive Gaussian, noise, the diagonal smear and the whole
// effect on uniform and edged regions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zqv_photo_effects.h"

namespace {

TEST(PencilSketch, TransferPixelsClampsAndTruncates) {
  struct Case {
    float a, b;
    uint8_t out;
  };
  for (Case c : {Case{200.7f, 80.0f, 255}, Case{-3.0f, 2.5f, 0}, Case{10.9f, 0.0f, 10},
                 Case{127.5f, 127.5f, 255}, Case{254.9f, 0.0f, 254}, Case{NAN, 1.0f, 0}}) {
    uint8_t out = 99;
    transfer_pixels(&c.a, &c.b, &out, 1, 1);
    EXPECT_EQ(out, c.out) << c.a << " + " << c.b;
  }
}

TEST(PencilSketch, SigmaOfTheRadius) {
  EXPECT_NEAR(qorZQV_GaussianSigma(100.0f), 30.34f, 0.01f);
  EXPECT_NEAR(qorZQV_GaussianSigma(-100.0f), 30.34f, 0.01f);
  EXPECT_NEAR(qorZQV_GaussianSigma(1.0f), 2.0f * 30.34f / 101.0f, 0.001f);
}

// Standard normal distribution function.
double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

TEST(PencilSketch, RecursiveGaussianSmoothsAStepLikeAGaussian) {
  // One row, a step from 0 to 200 between columns 199 and 200, horizontal radius 100 only.
  const int w = 400;
  std::vector<uint8_t> in(w), out(w);
  for (int x = 0; x < w; ++x) in[static_cast<size_t>(x)] = x < 200 ? 0 : 200;
  ASSERT_EQ(GaussianSmoothing(in.data(), out.data(), 100.0f, 0.0f, w, 1), 1);
  // The filter runs in 32-bit floats: at this sigma its poles lie near 1 and the rounded
  // coefficients leave a gain a little below 1, measured on the flat far side.
  const double gain = out[w - 1] / 200.0;
  EXPECT_GT(gain, 0.97);
  EXPECT_LE(gain, 1.0);
  EXPECT_EQ(out[0], 0);
  const double sigma = qorZQV_GaussianSigma(100.0f);
  for (int x : {120, 170, 190, 200, 210, 230, 280}) {
    const double want = gain * 200.0 * Phi((x - 199.5) / sigma);
    EXPECT_NEAR(out[static_cast<size_t>(x)], want, 2.0) << "column " << x;
  }
}

TEST(PencilSketch, RecursiveGaussianKeepsUniformImagesAndCopiesWithoutRadius) {
  const int w = 37, h = 23;
  std::vector<uint8_t> in(static_cast<size_t>(w * h), 150), out(in.size());
  // Uniform in, uniform out: exact at a small radius, within the float gain (two passes) at 100.
  struct Case {
    float radius;
    int low;
  };
  for (Case c : {Case{1.0f, 149}, Case{100.0f, 144}}) {
    ASSERT_EQ(GaussianSmoothing(in.data(), out.data(), c.radius, c.radius, w, h), 1);
    for (uint8_t v : out) {
      ASSERT_GE(v, c.low) << c.radius;
      ASSERT_LE(v, 150) << c.radius;
      ASSERT_EQ(v, out[0]) << c.radius;
    }
  }
  // Vertical pass only: rows of a vertical step blur, columns stay apart.
  std::vector<uint8_t> step(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) step[static_cast<size_t>(y * w + x)] = x < 10 ? 0 : 250;
  ASSERT_EQ(GaussianSmoothing(step.data(), out.data(), 0.0f, 50.0f, w, h), 1);
  for (size_t i = 0; i < step.size(); ++i) ASSERT_NEAR(out[i], step[i], 1);
  // No positive radius: the output is not touched.
  std::vector<uint8_t> untouched(in.size(), 7);
  ASSERT_EQ(GaussianSmoothing(in.data(), untouched.data(), 0.0f, -2.0f, w, h), 1);
  EXPECT_EQ(untouched, std::vector<uint8_t>(in.size(), 7));
}

TEST(PencilSketch, NoiseDrawsOneNumberPerPixelAtLevelZero) {
  const int w = 50, h = 40;
  std::vector<uint8_t> in(static_cast<size_t>(w * h), 100), out(in.size());
  srand48(1234);
  ASSERT_EQ(QorZQVApp_Android_AddNoise(in.data(), out.data(), 0.0, 30.0, w, h), 1);
  const long after = lrand48();
  srand48(1234);
  int zeros = 0;
  for (int i = 0; i < w * h; ++i) zeros += lrand48() == 0;
  ASSERT_EQ(zeros, 0);  // a zero would have drawn a second number
  EXPECT_EQ(lrand48(), after);
  EXPECT_EQ(out, in);
  // Probability 1: two numbers per pixel, noise within half the amplitude, clamped to bytes.
  std::vector<uint8_t> edge = {0, 255, 128, 3};
  std::vector<uint8_t> noisy(edge.size());
  srand48(99);
  QorZQVApp_Android_AddNoise(edge.data(), noisy.data(), 1.0, 30.0, 4, 1);
  for (size_t i = 0; i < edge.size(); ++i) EXPECT_LE(std::abs(noisy[i] - edge[i]), 15);
  // In place when no output is given.
  srand48(99);
  QorZQVApp_Android_AddNoise(edge.data(), nullptr, 1.0, 30.0, 4, 1);
  EXPECT_EQ(edge, noisy);
}

TEST(PencilSketch, DiagonalSmear) {
  const int w = 7, h = 6;
  std::vector<uint8_t> in(static_cast<size_t>(w * h)), out(in.size());
  for (int i = 0; i < w * h; ++i) in[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 5);
  QorZQVApp_Android_Diagonal(in.data(), out.data(), w, h);
  auto I = [&](int x, int y) { return in[static_cast<size_t>(y * w + x)]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inner = y >= 2 && y <= h - 3 && x >= 2 && x <= w - 3;
      const int want = inner ? (I(x + 2, y - 2) + 2 * I(x + 1, y - 1) + 2 * I(x, y) +
                                2 * I(x - 1, y + 1) + I(x - 2, y + 2)) >>
                                   3
                             : 255;
      ASSERT_EQ(out[static_cast<size_t>(y * w + x)], want) << x << "," << y;
    }
  }
  // Four rows or fewer: all white.
  std::vector<uint8_t> small(20, 0), smallOut(20);
  QorZQVApp_Android_Diagonal(small.data(), smallOut.data(), 5, 4);
  EXPECT_EQ(smallOut, std::vector<uint8_t>(20, 255));
}

TEST(PencilSketch, UniformRegionComesOutNearWhiteWithAWhiteBorder) {
  const int w = 30, h = 24;
  std::vector<uint32_t> px(static_cast<size_t>(w * h), 0xFF123456u);
  const ZQV_EFFECT_REGION region{3, 2, 27, 22};
  srand48(5);
  ASSERT_EQ(qorZQVEffect_PencilSketch(px.data(), px.size(), w, h, region), 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[static_cast<size_t>(y * w + x)];
      const bool in = x >= region.left && x < region.right && y >= region.top && y < region.bottom;
      if (!in) {
        ASSERT_EQ(p, 0xFF123456u) << x << "," << y;
        continue;
      }
      const uint32_t v = p & 0xFF;
      ASSERT_EQ(p, 0xFF000000u | v << 16 | v << 8 | v) << x << "," << y;
      const bool border = x < region.left + 2 || x >= region.right - 2 || y < region.top + 2 ||
                          y >= region.bottom - 2;
      if (border) {
        ASSERT_EQ(v, 255u) << x << "," << y;
      } else {
        ASSERT_GE(v, 240u) << x << "," << y;
      }
    }
  }
}

TEST(PencilSketch, EdgesStayGrey) {
  // Dark left half, light right half: pixels on the dark side next to the edge stay well below
  // white, while the flat light side goes white.
  const int w = 60, h = 20;
  std::vector<uint32_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y * w + x)] = x < 30 ? 0xFF202020u : 0xFFE0E0E0u;
  srand48(5);
  ASSERT_EQ(qorZQVEffect_PencilSketch(px.data(), px.size(), w, h, ZQV_EFFECT_REGION{0, 0, w, h}),
            1);
  EXPECT_LT(px[static_cast<size_t>(10 * w + 28)] & 0xFF, 200u);
  EXPECT_GE(px[static_cast<size_t>(10 * w + 50)] & 0xFF, 240u);
}

}  // namespace
