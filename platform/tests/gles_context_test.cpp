/*
 * Draws a known picture in an offscreen context and checks it both as raw pixels and as a saved
 * PNG. A second test checks that a TempDir takes nested contents with it when it goes.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "kq/testing.h"

namespace {

TEST(GlesContext, ClearsDrawsAndReadsBack) {
  kq::testing::GlesContext ctx(64, 32);
  ASSERT_TRUE(ctx.ok()) << ctx.error();
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  EXPECT_NE(std::strstr(version, "OpenGL ES-CM 1."), nullptr) << version;

  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // A red quad over the left half of the surface.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel with the origin at the bottom left, so x from 0 to 32 is the left half.
  glOrthof(0, 64, 0, 32, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat quad[] = {0, 0, 32, 0, 0, 32, 32, 32};
  glColor4f(1, 0, 0, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  // GL keeps only the pointer, so `quad` must stay alive until the draw call.
  glVertexPointer(2, GL_FLOAT, 0, quad);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glFinish();

  auto px = ctx.ReadPixels();
  // Four bytes a pixel, 64 pixels a row: at(10, 10) starts at byte (640 + 10) * 4 = 2600.
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 64 + x) * 4]; };
  EXPECT_EQ(at(10, 10)[0], 255);
  EXPECT_EQ(at(10, 10)[2], 0);
  EXPECT_EQ(at(50, 10)[0], 0);
  EXPECT_EQ(at(50, 10)[2], 255);

  kq::testing::TempDir dir;
  ASSERT_TRUE(ctx.SavePng(dir.file("frame.png")));
  auto png = kq::testing::ReadFile(dir.file("frame.png"));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
}

TEST(TempDir, FilesAreRemovedWithTheFolder) {
  std::string root;
  {
    kq::testing::TempDir dir;
    // Copied, because the string behind path() is gone once the block ends.
    root = dir.path();
    ASSERT_TRUE(kq::testing::WriteFile(dir.file("a/b/c.bin"), std::string("xyz")));
    EXPECT_EQ(kq::testing::ReadFile(dir.file("a/b/c.bin")).size(), 3u);
  }
  EXPECT_FALSE(kq::testing::FileExists(root));
}

}  // namespace
