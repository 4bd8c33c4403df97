// Renderer set-up, frame start and the small shared functions on the headless context.
#include <GLES/gl.h>
#include <limits.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gl_fixture.h"

namespace {
using gltest::GlFixture;

class GlFrameTest : public GlFixture {};

// The frustum a frame start loads, read back from the projection matrix.
float NearPlane() {
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // glFrustumf: m[10] = -(f + n) / (f - n), m[14] = -2fn / (f - n).
  const float a = m[10], b = m[14];
  return b / (a - 1.0f);
}

TEST_F(GlFrameTest, InitVersionAndRelease) {
  EXPECT_EQ(GRE_InitGLES(0, 480, 800, 0), 1);
  EXPECT_NE(g_pTmpPntArr, nullptr);
  EXPECT_NE(m_pCircleVertex, nullptr);
  // The circle: centre, 50 rim points of radius 1 in the x-z plane, the first repeated.
  EXPECT_FLOAT_EQ(m_pCircleVertex[3], 1.0f);
  EXPECT_FLOAT_EQ(m_pCircleVertex[5], 0.0f);
  EXPECT_EQ(std::memcmp(m_pCircleVertex + 51 * 3, m_pCircleVertex + 3, 12), 0);
  EXPECT_STREQ(GRE_GetVersion(), "2.0.461.78");
  EXPECT_STREQ(GRE_GetVersion(), "2.0.461.78");
  EXPECT_EQ(GRE_EndRend3DES(), 1);
  EXPECT_EQ(GRE_ClearGLES(), 1);
  EXPECT_EQ(g_pTmpPntArr, nullptr);
  EXPECT_EQ(m_pCircleVertex, nullptr);
  EXPECT_EQ(GRE_ClearGLES(), 1);
  EXPECT_STREQ(GRE_SetAppPath("/sdcard/app/"), "/sdcard/app/");
  // Any path the system accepts is kept whole; a longer text is cut.
  const std::string longPath(400, 'p');
  EXPECT_EQ(GRE_InitZORN(longPath.c_str(), 1), longPath);
  const std::string tooLong(PATH_MAX + 10, 'p');
  EXPECT_EQ(std::strlen(GRE_InitZORN(tooLong.c_str(), 1)), std::size_t{PATH_MAX - 1});
}

TEST_F(GlFrameTest, FrustumNearPlaneFollowsScreenWidth) {
  const struct {
    int width, height;
    float nearPlane;
  } cases[] = {{480, 800, 211.5f}, {800, 480, 353.0f}};
  for (const auto& c : cases) {
    ASSERT_EQ(GRE_InitGLES(0, c.width, c.height, 0), 1);
    const GRECOLOR clear{0, 0, 0, 255};
    ASSERT_EQ(GRE_BeginRend3DES(&info_, &clear), 1);
    EXPECT_NEAR(NearPlane(), c.nearPlane, 0.05f) << c.width;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
  }
}

TEST_F(GlFrameTest, ClearColourBytesReadBackAndCameraPlaced) {
  info_.dEyeX = 12;
  info_.dEyeY = -3;
  info_.dEyeZ = 50;
  info_.dViewAngle = 32;  // 45 degrees
  const GRECOLOR clear{0x10, 0x20, 0x30, 0xFF};
  ASSERT_EQ(GRE_BeginRend3DES(&info_, &clear), 1);
  EXPECT_EQ(Pixel(0, 0), 0x302010u);
  EXPECT_EQ(Pixel(99, 99), 0x302010u);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
  GLint src = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  GLfloat mv[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  EXPECT_FLOAT_EQ(mv[12], -12.0f);
  EXPECT_FLOAT_EQ(mv[13], -3.0f);
  EXPECT_FLOAT_EQ(mv[14], -30.0f);
  EXPECT_NEAR(mv[5], 0.70710678f, 1e-6);  // cos 45 degrees of the tilt
}

TEST_F(GlFrameTest, NullArgumentsKeepThePreviousFrame) {
  info_.dEyeZ = 77;
  const GRECOLOR clear{1, 2, 3, 255};
  ASSERT_EQ(GRE_BeginRend3DES(&info_, &clear), 1);
  MatrixInfo other = info_;
  other.dEyeZ = 5;
  EXPECT_EQ(GRE_BeginRend3DES(nullptr, &clear), 0);
  EXPECT_EQ(GRE_BeginRend3DES(&other, nullptr), 0);
  EXPECT_EQ(g_Nv3d.dEyeZ, 77);
}

TEST(GlSharedFunctions, Distances) {
  EXPECT_EQ(approx_dist2D(3, 4), 5);
  EXPECT_EQ(approx_dist2D(-4, 3), 5);
  EXPECT_EQ(fast_dist2D(3, 4), 6);
  EXPECT_EQ(approx_dist2D(0, 0), 0);
  // The most negative value has no 32-bit magnitude: the distance saturates.
  EXPECT_EQ(approx_dist2D(INT32_MIN, INT32_MIN), INT32_MAX);
}

TEST(GlSharedFunctions, BubbleSortKeepsEqualKeysInOrder) {
  float t[4][3] = {{1, 0, 3}, {2, 0, 1}, {3, 0, 3}, {4, 0, 2}};
  BubbleSort_F(&t[0][0], 4);
  const float firsts[4] = {2, 4, 1, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t[i][0], firsts[i]);
}

}  // namespace
