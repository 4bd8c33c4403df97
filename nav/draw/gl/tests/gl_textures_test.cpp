// Texture table, both loaders and the 5-6-5 mip chain on the headless context.
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gl_fixture.h"

namespace {
using gltest::GlFixture;
using gltest::kSide;

class GlTextureTest : public GlFixture {
 protected:
  // Draws the texture of `id` over a size x size square at the surface's top-left corner with a
  // pixel-exact projection; an incomplete texture leaves the quad in plain green.
  uint32_t DrawTexture(int id, int size) {
    Refresh();
    glViewport(0, 0, kSide, kSide);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, kSide, kSide, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float s = static_cast<float>(size);
    const float quad[4][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glColor4f(0, 1, 0, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GetTexFronID(id));
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, quad);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    return Pixel(0, 0);
  }
};

bool Near(uint32_t got, uint32_t want) {
  for (int s = 0; s <= 16; s += 8) {
    const int a = static_cast<int>((got >> s) & 0xFF), b = static_cast<int>((want >> s) & 0xFF);
    if (std::abs(a - b) > 3) return false;
  }
  return true;
}

TEST(Mip565, HalvingAndPacking) {
  const uint16_t block[4] = {0, 0, 0, 0xFFFF};
  uint16_t out = 0;
  HalveImage565(2, 2, block, &out, 2, 4);
  EXPECT_EQ(out, 0x4208);
  const uint16_t white[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint16_t half[2] = {};
  HalveImage565(4, 2, white, half, 2, 8);
  EXPECT_EQ(half[0], 0xFFFF);
  EXPECT_EQ(half[1], 0xFFFF);
  uint16_t line = 0;
  HalveImage565(2, 1, half, &line, 2, 4);
  EXPECT_EQ(line, 0xFFFF);
  float rgb[3];
  Unpack565(0xF81F, rgb);
  EXPECT_FLOAT_EQ(rgb[0], 1.0f);
  EXPECT_FLOAT_EQ(rgb[1], 0.0f);
  EXPECT_EQ(Pack565(rgb[0], rgb[1], rgb[2]), 0xF81F);
}

TEST_F(GlTextureTest, BuilderRefusals) {
  const uint16_t px[4] = {};
  EXPECT_EQ(gluMyBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, 2, 2, GL_RGBA, GL_UNSIGNED_SHORT_5_6_5, px),
            2);
  EXPECT_EQ(gluMyBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, 0, 2, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px),
            3);
  EXPECT_EQ(
      gluMyBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, 2, 2, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, px), 1);
  EXPECT_EQ(
      gluMyBuild2DMipmaps(GL_TEXTURE_2D, GL_LUMINANCE, 2, 2, GL_LUMINANCE, GL_UNSIGNED_BYTE, px),
      1);
  EXPECT_EQ(gluMyBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, 5, 4, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px),
            kMipNotPowerOfTwo);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTextureTest, MipChainOfA4x2ImageReachesOnePixel) {
  // Top row red, bottom row blue: every level below the first is purple.
  const uint16_t px[8] = {0xF800, 0xF800, 0xF800, 0xF800, 0x001F, 0x001F, 0x001F, 0x001F};
  const int name = GRE_InitBuildingTextureES(px, 4, 2, 0, 0, 7);
  ASSERT_GT(name, 0);
  EXPECT_EQ(GetTexFronID(7), static_cast<GLuint>(name));
  // Drawn one pixel large the texture samples its third level (1 x 1): the chain is complete.
  EXPECT_TRUE(Near(DrawTexture(7, 1), 0x840084)) << std::hex << DrawTexture(7, 1);
  // Drawn at its size it samples level 0: its red top row, which linear magnification may blend
  // with a quarter of the blue row it repeats into (0xBF003F), never the purple below level 0.
  const uint32_t full = DrawTexture(7, 4);
  EXPECT_TRUE(Near(full, 0xFF0000) || Near(full, 0xBF003F)) << std::hex << full;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTextureTest, RefusedChainsFallBackToOneLevel) {
  // 5-5-5-1 and a side that is not a power of two: the texture still gets its image.
  const uint16_t red5551[4] = {0xF801, 0xF801, 0xF801, 0xF801};
  ASSERT_GT(GRE_InitBuildingTextureES(red5551, 2, 2, 1, 1, 1), 0);
  EXPECT_TRUE(Near(DrawTexture(1, 2), 0xFF0000)) << std::hex << DrawTexture(1, 2);
  std::vector<uint16_t> blue(6 * 4, 0x001F);  // 6 pixels of 2 bytes: 12-byte rows
  ASSERT_GT(GRE_InitBuildingTextureES(blue.data(), 6, 4, 0, 0, 2), 0);
  EXPECT_TRUE(Near(DrawTexture(2, 6), 0x0000FF)) << std::hex << DrawTexture(2, 6);
  // Codes outside the table create nothing.
  EXPECT_EQ(GRE_InitBuildingTextureES(blue.data(), 2, 2, 2, 0, 3), 0);
  EXPECT_EQ(GRE_InitBuildingTextureES(blue.data(), 2, 2, 0, 3, 3), 0);
  EXPECT_EQ(GRE_InitBuildingTextureES(nullptr, 2, 2, 0, 0, 3), 0);
  EXPECT_EQ(GRE_GetBldTexNum(), 2);
}

TEST_F(GlTextureTest, TableHoldsOneHundredIds) {
  const uint8_t rgba[4] = {1, 2, 3, 4};
  for (int id = 0; id < 100; ++id) ASSERT_GT(GRE_InitBuildingTextureES2(rgba, 1, 1, 1000 + id), 0);
  EXPECT_EQ(GRE_InitBuildingTextureES2(rgba, 1, 1, 5000), -1);
  EXPECT_EQ(GRE_GetBldTexNum(), 100);
  EXPECT_EQ(GetTexFronID(5000), 0u);
  EXPECT_EQ(GetTexFronID(-1), 0u);
  // Reloading a known id renews it in place.
  const uint8_t red[4] = {255, 0, 0, 255};
  const int renewed = GRE_InitBuildingTextureES2(red, 1, 1, 1050);
  ASSERT_GT(renewed, 0);
  EXPECT_EQ(GRE_GetBldTexNum(), 100);
  EXPECT_EQ(GetTexFronID(1050), static_cast<GLuint>(renewed));
  EXPECT_EQ(ES_tex[50].lTexId, 1050);
  EXPECT_EQ(DrawTexture(1050, 2), 0xFF0000u);
  // Removal keeps every other id findable under its name.
  const GLuint later = GetTexFronID(1099);
  EXPECT_EQ(GRE_ClearBuildingTextureWithIDES(1010), 1);
  EXPECT_EQ(GRE_ClearBuildingTextureWithIDES(1010), 0);
  EXPECT_EQ(GRE_GetBldTexNum(), 99);
  EXPECT_EQ(GetTexFronID(1010), 0u);
  EXPECT_EQ(GetTexFronID(1099), later);
  GRE_ClearBuildingTextureES();
  EXPECT_EQ(GRE_GetBldTexNum(), 0);
  EXPECT_EQ(GetTexFronID(1099), 0u);
}

}  // namespace
