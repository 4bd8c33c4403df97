// A headless GLES 1.x context with the renderer made ready, a view record for its frames and a
// top-down projection of the ground plane for reading back what an operation drew.
#pragma once
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gl_renderer.h"
#include "gl_state.h"
#include "kq/testing.h"

namespace gltest {

inline constexpr int kSide = 100;  // surface side in pixels

inline MatrixInfo FrameInfo(int w = kSide, int h = kSide) {
  MatrixInfo m{};
  m.rcViewport[0] = 0;
  m.rcViewport[1] = 0;
  m.rcViewport[2] = w;
  m.rcViewport[3] = h;
  m.lUnitY10 = 100;
  return m;
}

class GlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.ok()) << gl_.error();
    ASSERT_EQ(GRE_InitGLES(0, kSide, kSide, 0), 1);
    info_ = FrameInfo();
  }
  void TearDown() override {
    GRE_ClearGLES();
    GRE_ClearBuildingTextureES();
  }

  // Frame start, then a projection in which ground point (x, 0, z) of the drawn frame lands on
  // pixel column x + 50, row 50 - z counted from the top (one unit per pixel).
  void BeginTopDown(GRECOLOR clear = {0, 0, 0, 255}) {
    ASSERT_EQ(GRE_BeginRend3DES(&info_, &clear), 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-kSide / 2.0f, kSide / 2.0f, -kSide / 2.0f, kSide / 2.0f, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  }
  // Pixel (column, row from the top) of the surface as 0xRRGGBB.
  uint32_t Pixel(int x, int yTop) {
    if (pixels_.empty()) pixels_ = gl_.ReadPixels();
    const uint8_t* p = &pixels_[(static_cast<size_t>(kSide - 1 - yTop) * kSide + x) * 4];
    return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
  }
  void Refresh() { pixels_.clear(); }
  // Rows of column x whose pixel is exactly `rgb`.
  int RowsOf(int x, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < kSide; ++y) n += Pixel(x, y) == rgb ? 1 : 0;
    return n;
  }

  kq::testing::GlesContext gl_{kSide, kSide};
  MatrixInfo info_{};
  std::vector<uint8_t> pixels_;
};

}  // namespace gltest
