#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "kq/testing.h"
#include "test_view.h"

namespace {

constexpr int kViewSize = 64;

// 4 x 4 RGB texture of four 2 x 2 quadrants (rows of 12 bytes: no padding at alignment 4).
std::vector<uint8_t> QuadrantTexture(const uint32_t colours[4]) {
  std::vector<uint8_t> t;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      const uint32_t c = colours[(row / 2) * 2 + col / 2];
      t.push_back(static_cast<uint8_t>(c >> 16));
      t.push_back(static_cast<uint8_t>(c >> 8));
      t.push_back(static_cast<uint8_t>(c));
    }
  }
  return t;
}

// 0xRRGGBB of the read-back pixel (x, y), y counted from the bottom.
uint32_t ViewPixel(const std::vector<uint8_t>& rgba, int x, int y) {
  const uint8_t* p = rgba.data() + 4 * (y * kViewSize + x);
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// One frame of a fresh surface: created, sized, drawn, read back.
std::vector<uint8_t> DrawOneFrame(const kq::testing::GlesContext& gl) {
  kqnav::TestView_SurfaceCreated();
  kqnav::TestView_SurfaceChanged(kViewSize, kViewSize);
  kqnav::TestView_DrawFrame();
  return gl.ReadPixels();
}

TEST(TestView, SurfaceOfHeightZeroIsOnePixelHighWithTheWidthAsAspect) {
  kq::testing::GlesContext gl(kViewSize, kViewSize);
  ASSERT_TRUE(gl.ok()) << gl.error();
  kqnav::TestView_SurfaceChanged(640, 0);
  GLint vp[4] = {};
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 640);
  EXPECT_EQ(vp[3], 1);
  GLfloat m[16] = {};
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // Frustum of 45 degrees, near 1: m[5] = 1 / tan(22.5 degrees), m[0] = m[5] / aspect.
  EXPECT_NEAR(m[5], 2.41421f, 1e-3f);
  EXPECT_NEAR(m[5] / m[0], 640.0f, 0.5f);
  // A right edge past the fixed-point range is held at its end (no overflowing conversion).
  kqnav::TestView_SurfaceChanged(INT_MAX, 1);
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_GT(m[0], 0.0f);
}

TEST(TestView, CubeCarriesTheTextureAndKeepsItWhenNoOrTooFewBytesCome) {
  kq::testing::GlesContext gl(kViewSize, kViewSize);
  ASSERT_TRUE(gl.ok()) << gl.error();
  const uint32_t colours[4] = {0xC02810, 0x20A0E0, 0xF0F000, 0x6000B0};
  const std::vector<uint8_t> tex = QuadrantTexture(colours);
  // The rotations live as long as the process: this test draws the unturned cube, so it comes
  // before any other test that draws frames.
  const kqnav::TestViewRotation start = kqnav::TestView_GetRotation();
  ASSERT_EQ(start.x + start.y + start.z, 0.0f);
  ASSERT_EQ(kqnav::TestView_SetTexture(tex.data(), tex.size(), 5, 4, 4), 1);
  // Unturned, the front face spans about pixels 17..47; its quadrant centres lie 8 from the middle.
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  const Probe probes[] = {
      {24, 24, colours[0]}, {40, 24, colours[1]}, {24, 40, colours[2]},
      {40, 40, colours[3]}, {2, 2, 0x004C00},  // clear colour (green 0.3)
  };
  auto near = [](uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8) {
      const int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
      if (d < -3 || d > 3) return false;
    }
    return true;
  };
  std::vector<uint8_t> px = DrawOneFrame(gl);
  for (const Probe& p : probes) {
    EXPECT_TRUE(near(ViewPixel(px, p.x, p.y), p.colour))
        << p.x << "," << p.y << ": " << std::hex << ViewPixel(px, p.x, p.y);
  }

  // An empty array is refused and the picture stays.
  EXPECT_EQ(kqnav::TestView_SetTexture(tex.data(), 0, 0, 4, 4), 0);
  EXPECT_EQ(kqnav::TestView_SetTexture(nullptr, 12, 0, 4, 4), 0);
  kq::testing::GlesContext again(kViewSize, kViewSize);
  ASSERT_TRUE(again.ok()) << again.error();
  px = DrawOneFrame(again);
  EXPECT_TRUE(near(ViewPixel(px, 24, 40), colours[2])) << std::hex << ViewPixel(px, 24, 40);

  // Bytes that do not cover the size they claim are not uploaded: the face stays untextured.
  const struct {
    size_t bytes;
    int32_t w, h;
  } shortCases[] = {{tex.size() - 1, 4, 4},
                    {tex.size(), 4, 5},
                    {tex.size(), -4, -4},
                    {tex.size(), INT_MAX, INT_MAX},
                    {tex.size(), 0, 4}};
  for (const auto& c : shortCases) {
    ASSERT_EQ(kqnav::TestView_SetTexture(tex.data(), c.bytes, 0, c.w, c.h), 1);
    kq::testing::GlesContext fresh(kViewSize, kViewSize);
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    px = DrawOneFrame(fresh);
    EXPECT_EQ(ViewPixel(px, 32, 32), 0xFFFFFFu) << c.bytes << " " << c.w << "x" << c.h;
  }
}

TEST(TestView, TenFramesTurnTheCubeByTwelveEightAndSixDegrees) {
  kq::testing::GlesContext gl(kViewSize, kViewSize);
  ASSERT_TRUE(gl.ok()) << gl.error();
  const kqnav::TestViewRotation before = kqnav::TestView_GetRotation();
  kqnav::TestView_SurfaceCreated();
  kqnav::TestView_SurfaceChanged(kViewSize, kViewSize);
  for (int i = 0; i < 10; ++i) kqnav::TestView_DrawFrame();
  const kqnav::TestViewRotation after = kqnav::TestView_GetRotation();
  EXPECT_NEAR(after.x - before.x, 12.0f, 1e-3f);
  EXPECT_NEAR(after.y - before.y, 8.0f, 1e-3f);
  EXPECT_NEAR(after.z - before.z, 6.0f, 1e-3f);
}

}  // namespace
