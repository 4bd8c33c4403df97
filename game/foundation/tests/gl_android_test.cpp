/*
 * Runs the wrapped OpenGL ES calls in a 64 by 64 context and checks them against the plain calls
 * or against values read back from GL. The fixture writes the link layer's global factors and
 * offsets, which the wrappers apply at the time of the call, so a test sets the screen first and
 * then calls through them. Projections are compared as whole matrices, one set by the wrapper and
 * one by the plain call with the values expected after mapping. The last test captures log output
 * to check how pending GL errors are reported.
 */
#include "GL_Android.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "JNILink.h"
#include "kq/log_capture.h"
#include "kq/testing.h"

namespace {

constexpr GLfixed kOne = 0x10000;

// Sets the link layer's factors and offsets for one test and restores them.
class GlLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    Screen(kOne, kOne, 0, 0);
  }
  void TearDown() override { Screen(kOne, kOne, 0, 0); }

  // Factors are 16.16 fixed point, where kOne is 1.0, but offsets are whole pixels: an offset of
  // 50 moves a projection edge by 50 * kOne.
  static void Screen(int factorX, int factorY, int offsetX, int offsetY) {
    __zemrajni_upscale_factor_x = factorX;
    __zemrajni_upscale_factor_y = factorY;
    __zemrajni_screen_offset_x = offsetX;
    __zemrajni_screen_offset_y = offsetY;
  }
  static std::array<GLint, 4> Box(GLenum name) {
    std::array<GLint, 4> box{};
    glGetIntegerv(name, box.data());
    return box;
  }
  static std::array<GLfloat, 16> Projection() {
    std::array<GLfloat, 16> m{};
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    return m;
  }
  // Projection matrix that the plain glOrthox call with these values sets.
  static std::array<GLfloat, 16> PlainOrtho(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n,
                                            GLfixed f) {
    // glOrthox multiplies the current matrix, so it has to start from identity for the result to
    // be this projection alone. The mode stays GL_PROJECTION afterwards, with identity loaded.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthox(l, r, b, t, n, f);
    auto m = Projection();
    glLoadIdentity();
    return m;
  }
  static std::array<GLfloat, 16> WrappedOrtho(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n,
                                              GLfixed f) {
    glMatrixMode_Android(GL_PROJECTION);
    glLoadIdentity_Android();
    glOrthox_Android(l, r, b, t, n, f);
    auto m = Projection();
    glLoadIdentity();
    return m;
  }

  kq::testing::GlesContext gl{64, 64};
};

TEST_F(GlLayerTest, UnitFactorsWithoutOffsetsMatchThePlainCalls) {
  EXPECT_EQ(WrappedOrtho(0, 480 * kOne, 320 * kOne, 0, -kOne, kOne),
            PlainOrtho(0, 480 * kOne, 320 * kOne, 0, -kOne, kOne));
  glViewport_Android(3, 4, 50, 60);
  EXPECT_EQ(Box(GL_VIEWPORT), (std::array<GLint, 4>{3, 4, 50, 60}));
  glScissor_Android(-5, 7, 20, 30);
  EXPECT_EQ(Box(GL_SCISSOR_BOX), (std::array<GLint, 4>{-5, 7, 20, 30}));

  // Pass-through wrappers, read back through GL state.
  glEnable_Android(GL_SCISSOR_TEST);
  EXPECT_TRUE(glIsEnabled_Android(GL_SCISSOR_TEST));
  glDisable_Android(GL_SCISSOR_TEST);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  glClearColor_Android(0.25f, 0.5f, 0.75f, 1.0f);
  std::array<GLfloat, 4> clear{};
  glGetFloatv_Android(GL_COLOR_CLEAR_VALUE, clear.data());
  EXPECT_EQ(clear, (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
  glDepthMask_Android(GL_FALSE);
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv_Android(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_FALSE);
  glDepthMask(GL_TRUE);
  EXPECT_STREQ(reinterpret_cast<const char*>(glGetString_Android(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));

  // Textures and framebuffer objects (extension entry points), drawn and read back.
  GLuint texture = 0;
  glGenTextures_Android(1, &texture);
  glBindTexture_Android(GL_TEXTURE_2D, texture);
  EXPECT_TRUE(glIsTexture_Android(texture));
  // Null data still allocates the 8 by 8 storage, without which the framebuffer would not be
  // complete.
  glTexImage2D_Android(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GLuint fbo = 0;
  glGenFramebuffersOES_Android(1, &fbo);
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, fbo);
  EXPECT_TRUE(glIsFramebufferOES_Android(fbo));
  glFramebufferTexture2DOES_Android(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                    texture, 0);
  EXPECT_EQ(glCheckFramebufferStatusOES_Android(GL_FRAMEBUFFER_OES),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
  glViewport(0, 0, 8, 8);
  glClearColorx_Android(kOne, 0, kOne, kOne);
  // glClear obeys the scissor test, which is off since the disable above; the box left starting at
  // y 7 would otherwise shut out pixel (2, 2).
  glClear_Android(GL_COLOR_BUFFER_BIT);
  std::array<uint8_t, 4> pixel{};
  glReadPixels_Android(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  EXPECT_EQ(pixel, (std::array<uint8_t, 4>{255, 0, 255, 255}));
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, 0);
  glDeleteFramebuffersOES_Android(1, &fbo);
  EXPECT_FALSE(glIsFramebufferOES_Android(fbo));
  glDeleteTextures_Android(1, &texture);
  EXPECT_FALSE(glIsTexture(texture));
  // GL keeps an error until it is queried, so this covers the calls of the whole test.
  EXPECT_EQ(glGetError_Android(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlLayerTest, OffsetsShiftProjectionAndScissorButNotViewport) {
  Screen(kOne, kOne, 0, 50);
  // The offset is taken off both y edges: 320 - 50 = 270 and 0 - 50 = -50. Near and far stay as
  // given.
  EXPECT_EQ(WrappedOrtho(0, 480 * kOne, 320 * kOne, 0, -kOne, 2 * kOne),
            PlainOrtho(0, 480 * kOne, 270 * kOne, -50 * kOne, -kOne, 2 * kOne));
  glScissor_Android(10, 100, 200, 50);
  EXPECT_EQ(Box(GL_SCISSOR_BOX), (std::array<GLint, 4>{10, 50, 200, 50}));
  glViewport_Android(10, 100, 200, 50);
  EXPECT_EQ(Box(GL_VIEWPORT), (std::array<GLint, 4>{10, 100, 200, 50}));

  // Only the fixed-point projection is mapped.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof_Android(0, 480, 320, 0, -1, 2);
  // Read before PlainOrtho, which overwrites the projection matrix.
  const auto unmapped = Projection();
  EXPECT_EQ(unmapped, PlainOrtho(0, 480 * kOne, 320 * kOne, 0, -kOne, 2 * kOne));
}

TEST_F(GlLayerTest, FactorsScaleProjectionViewportAndScissor) {
  Screen(2 * kOne, kOne, 0, 0);
  glViewport_Android(0, 0, 240, 160);
  EXPECT_EQ(Box(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 480, 160}));
  Screen(2 * kOne, kOne + kOne / 2, 4, 6);
  // The position is scaled and then shifted: 10 * 2 - 4 = 16 and 20 * 1.5 - 6 = 24. Width and
  // height are only scaled: 30 * 2 and 40 * 1.5 both give 60.
  glScissor_Android(10, 20, 30, 40);
  EXPECT_EQ(Box(GL_SCISSOR_BOX), (std::array<GLint, 4>{16, 24, 60, 60}));
  // The edges follow the same rule: left is 1 * 2 - 4 = -2, bottom is 160 * 1.5 - 6 = 234.
  EXPECT_EQ(WrappedOrtho(kOne, 240 * kOne, 160 * kOne, 0, 0, kOne),
            PlainOrtho(-2 * kOne, 476 * kOne, 234 * kOne, -6 * kOne, 0, kOne));
}

TEST_F(GlLayerTest, ErrorLoggerNamesEachPendingError) {
  std::vector<std::string> lines;
  // A lambda without captures converts to a function pointer, so the vector travels through ctx.
  kq_log_set_capture(
      [](int prio, const char* tag, const char* msg, void* ctx) {
        if (std::string(tag) == "ZemraGame" && prio == 6)
          static_cast<std::vector<std::string>*>(ctx)->push_back(msg);
      },
      &lines);
  __zemrajnidebug_print_gl_error("a.cpp", 7, "glClear", "(0)");
  glEnable(0x1234);    // GL_INVALID_ENUM
  glLineWidth(-1.0f);  // GL_INVALID_VALUE
  glPopMatrix();       // GL_STACK_UNDERFLOW
  __zemrajnidebug_print_gl_error("b.cpp", 12, "glEnable", "(0x1234)");
  // Removed before the assertions, since a failed ASSERT returns and the callback would keep a
  // pointer to the dead vector.
  kq_log_set_capture(nullptr, nullptr);

  // Mesa may keep only the first error of a run; the first is always reported.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "glClear(0) made at a.cpp:7");
  EXPECT_EQ(lines[1], "glEnable(0x1234) made at b.cpp:12");
  EXPECT_EQ(lines[2], "For call glEnable(0x1234), GL error GL_INVALID_ENUM at b.cpp:12");
  for (size_t i = 3; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i] == "For call glEnable(0x1234), GL error GL_INVALID_VALUE at b.cpp:12" ||
                lines[i] == "For call glEnable(0x1234), GL error GL_STACK_UNDERFLOW at b.cpp:12")
        << lines[i];
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
