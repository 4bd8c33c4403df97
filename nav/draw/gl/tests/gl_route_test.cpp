// Route path, turn arrows, marks and the overlay, read back from the headless context.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gl_fixture.h"
#include "gl_records.h"

namespace {
using gltest::GlFixture;
using gltest::kSide;
using gltest::WorldLineRecord;

class GlRouteTest : public GlFixture {
 protected:
  void BeginSideView() {
    const GRECOLOR clear{0, 0, 0, 255};
    ASSERT_EQ(GRE_BeginRend3DES(&info_, &clear), 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-kSide / 2.0f, kSide / 2.0f, -kSide / 2.0f, kSide / 2.0f, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
};

TEST(PolylineSampling, SpacingCarriesOverCorners) {
  const GROUNDPOINTF pts[3] = {{0, 0, 0}, {100, 0, 0}, {100, 0, 50}};
  SAMPLELIST s{};
  ASSERT_EQ(GRE_CalculateAveragePosGradient3D(pts, 3, 30, &s), 0);
  ASSERT_EQ(s.lCount, 6);
  const float want[6][4] = {{0, 0, 0, 0},  {30, 0, 0, 0},    {60, 0, 0, 0},
                            {90, 0, 0, 0}, {100, 0, 20, 90}, {100, 0, 50, 90}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(s.pPos[i][0], want[i][0]) << i;
    EXPECT_FLOAT_EQ(s.pPos[i][2], want[i][2]) << i;
    EXPECT_FLOAT_EQ(s.pAngle[i], want[i][3]) << i;
  }
  const GROUNDPOINTF back[2] = {{0, 0, 0}, {-10, 0, -10}};
  ASSERT_EQ(GRE_CalculateAveragePosGradient3D(back, 2, 5, &s), 0);
  EXPECT_FLOAT_EQ(s.pAngle[0], 225);
  EXPECT_EQ(GRE_CalculateAveragePosGradient3D(nullptr, 2, 5, &s), 1);
  EXPECT_EQ(GRE_CalculateAveragePosGradient3D(pts, 1, 5, &s), 2);
  EXPECT_EQ(GRE_CalculateAveragePosGradient3D(pts, 2, 0, &s), 3);
  EXPECT_EQ(GRE_CalculateAveragePosGradient3D(pts, 2, 5, nullptr), 4);
  // A line with room for many more samples than the arrays hold stops at their size.
  const GROUNDPOINTF longLine[2] = {{0, 0, 0}, {100000, 0, 0}};
  ASSERT_EQ(GRE_CalculateAveragePosGradient3D(longLine, 2, 1, &s), 0);
  EXPECT_EQ(s.lCount, kGreMaxSamples);
}

TEST(MarkSize, GrowsWithDepth) {
  EXPECT_DOUBLE_EQ(GreMarkHalfSize(2.0f, -500), 40.0);
  EXPECT_DOUBLE_EQ(GreMarkHalfSize(2.0f, 2000), 64.0);
}

TEST_F(GlRouteTest, PathOuterAndInnerRibbons) {
  BeginTopDown();
  WorldLineRecord line(1, {{-30, 0, 0}, {30, 0, 0}});
  PATHOBJECT path{};
  path.l3DLineNum = 1;
  path.p3DLine = &line.obj;
  ASSERT_EQ(GRE_PolyPathRE3D2(&path, 10, 0xFF187DDE, 0xFFB3E5FE, 0), 0);
  Refresh();
  // Outer 20 wide, inner 12 wide on top of it.
  EXPECT_NEAR(RowsOf(50, 0xB3E5FE), 12, 1);
  EXPECT_NEAR(RowsOf(50, 0xB3E5FE) + RowsOf(50, 0x187DDE), 20, 1);
  EXPECT_EQ(line.points[0].x, 30);  // converted in place
  EXPECT_EQ(GRE_PolyPathRE3D2(nullptr, 10, 0, 0, 0), 4);
  EXPECT_EQ(GRE_PolyPathRE3D2(&path, 0, 0, 0, 0), 3);

  BeginTopDown();
  WorldLineRecord again(1, {{-30, 0, 0}, {30, 0, 0}});
  path.p3DLine = &again.obj;
  ASSERT_EQ(GRE_PolyPathRE3D(&path, 20, 0xFF000080), 0);
  Refresh();
  // Three hard ribbons: 20, 14 and 6 wide, each lighter towards the middle.
  EXPECT_EQ(Pixel(50, 50), 0x8686C2u);
  EXPECT_EQ(Pixel(50, 50 - 9), 0x000080u);
}

// Turn arrows whose shafts lie in the ground, heads far off the surface.
struct ArrowSet {
  std::vector<std::unique_ptr<WorldLineRecord>> shafts;
  std::vector<GuideArrow> arrows;
  void Add(std::vector<GROUNDPOINTF> pts, double headX = 1000) {
    shafts.push_back(std::make_unique<WorldLineRecord>(1, std::move(pts)));
    GuideArrow a{};
    a.dHeadX = headX;
    a.dHeadZ = 1000;
    a.lShaftNum = 1;
    arrows.push_back(a);
    for (size_t i = 0; i < arrows.size(); ++i) arrows[i].pShaft = &shafts[i]->obj;
  }
};

TEST_F(GlRouteTest, OnlyTheFirstThreeArrowsTheThirdFirst) {
  BeginTopDown();
  ArrowSet set;
  set.Add({{-40, 0, -30}, {40, 0, -30}});  // drawn along row 20
  set.Add({{0, 0, -40}, {0, 0, 40}});      // drawn down column 50
  set.Add({{-40, 0, 0}, {40, 0, 0}});      // drawn along row 50
  set.Add({{-40, 0, 30}, {40, 0, 30}});    // would be row 80
  set.Add({{-40, 0, 35}, {40, 0, 35}});
  const GRECOLOR red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  ASSERT_EQ(GRE_Arrow(set.arrows.data(), 5, 30, 0, 1, &red, &blue), 0);
  Refresh();
  EXPECT_EQ(Pixel(50, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(70, 50), 0xFF0000u);
  EXPECT_EQ(Pixel(20, 80), 0x000000u);
  EXPECT_EQ(Pixel(20, 50), 0xFF0000u);
  EXPECT_EQ(set.shafts[3]->points[0].x, -40);
  EXPECT_EQ(set.shafts[2]->points[0].x, 40);
  // The second arrow was drawn after the third: its border covers the third's shaft beside it.
  EXPECT_EQ(Pixel(55, 50), 0x0000FFu);
  EXPECT_EQ(GRE_Arrow(set.arrows.data(), 5, 30, 0, 2, &red, &blue), -100);
  EXPECT_EQ(GRE_Arrow(nullptr, 5, 30, 0, 1, &red, &blue), 1);
  EXPECT_EQ(GRE_Arrow(set.arrows.data(), 0, 30, 0, 1, &red, &blue), 4);
  EXPECT_EQ(GRE_Arrow(set.arrows.data(), 1, 0, 0, 1, &red, &blue), 3);
}

TEST_F(GlRouteTest, HeadsOutsideTheViewAreSkippedUnconverted) {
  BeginTopDown();
  ArrowSet set;
  set.Add({{-40, 0, 0}, {40, 0, 0}}, -20);
  set.arrows[0].dHeadY = set.arrows[0].dHeadZ = -20;
  const GRECOLOR red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  ASSERT_EQ(GRE_Arrow(set.arrows.data(), 1, 30, 0, 0, &red, &blue), 0);
  EXPECT_EQ(set.shafts[0]->points[0].x, -40);
  Refresh();
  EXPECT_EQ(RowsOf(50, 0x000000), kSide);
}

TEST_F(GlRouteTest, ChevronsStandWhereTheLineCrossesTheView) {
  BeginSideView();
  ArrowSet set;
  set.Add({{-200, 0, 0}, {200, 0, 0}});
  const GRECOLOR red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  ASSERT_EQ(GRE_Arrow2(set.arrows.data(), 1, 10, 30, 0, &red, &blue), 0);
  Refresh();
  // Chevrons 10 large stand 15 above the samples, one every 10 units across the view.
  auto redInRow = [&](int row) {
    int n = 0;
    for (int x = 0; x < kSide; ++x) n += Pixel(x, row) == 0xFF0000u ? 1 : 0;
    return n;
  };
  EXPECT_GT(redInRow(50 - 15), 30);
  EXPECT_EQ(redInRow(50 - 23), 0);
  EXPECT_EQ(redInRow(50 - 7), 0);
  // A line of more samples than the sampler holds, every one across the view: the marks stop
  // at their array's size.
  ArrowSet longSet;
  longSet.Add({{-3000, 0, 0}, {3000, 0, 0}});
  EXPECT_EQ(GRE_Arrow2(longSet.arrows.data(), 1, 10, 30, 1, &red, &blue), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // A line running into the view has no chevron: the flat arrow is drawn instead.
  ArrowSet deep;
  deep.Add({{0, 0, -200}, {0, 0, 200}}, 0);
  deep.arrows[0].dHeadZ = 0;
  BeginTopDown();
  ASSERT_EQ(GRE_Arrow2(deep.arrows.data(), 1, 10, 30, 0, &red, &blue), 0);
  Refresh();
  EXPECT_EQ(Pixel(50, 10), 0xFF0000u);  // the flat shaft
  // An arrow whose later line crosses the view and whose first runs into it: the chevron pass
  // converted the later line before the first fell back; the flat arrow draws both from their
  // own points, each converted once.
  auto twoLines =
      std::make_unique<WorldLineRecord>(1, std::vector<GROUNDPOINTF>{{0, 0, -200}, {0, 0, 200}});
  auto across =
      std::make_unique<WorldLineRecord>(1, std::vector<GROUNDPOINTF>{{-200, 0, 30}, {200, 0, 30}});
  WorldLineObj shafts[2] = {twoLines->obj, across->obj};
  GuideArrow mixed{};
  mixed.lShaftNum = 2;
  mixed.pShaft = shafts;
  BeginTopDown();
  ASSERT_EQ(GRE_Arrow2(&mixed, 1, 10, 30, 0, &red, &blue), 0);
  EXPECT_EQ(across->points[0].x, 200);
  EXPECT_EQ(across->points[0].z, -30);
  EXPECT_EQ(twoLines->points[0].z, 200);
  Refresh();
  EXPECT_EQ(Pixel(20, 80), 0xFF0000u);
  EXPECT_EQ(Pixel(20, 20), 0x000000u);
  EXPECT_EQ(GRE_Arrow2(deep.arrows.data(), 1, 10, 30, 2, &red, &blue), -100);
  EXPECT_EQ(GRE_Arrow2(deep.arrows.data(), 1, 0, 30, 0, &red, &blue), 3);
}

// A 4-bit BMP of width 3 (rows padded to 4 bytes) and height 2; palette 0 grey, 1 red, 2 green.
std::vector<uint8_t> Bmp4(int bits = 4) {
  std::vector<uint8_t> b(54 + 16 * 4 + 2 * 4, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54 + 64);
  put32(14, 40);
  put32(18, 3);
  put32(22, 2);
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bits);
  const uint8_t pal[3][4] = {{10, 10, 10, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
  std::memcpy(&b[54], pal, sizeof pal);
  const uint8_t rows[2][4] = {{0x12, 0x10, 0, 0}, {0x02, 0x20, 0, 0}};  // bottom, top
  std::memcpy(&b[54 + 64], rows, sizeof rows);
  return b;
}

TEST_F(GlRouteTest, BitmapMarkKeysOutItsCornerColour) {
  BeginSideView();
  Point3DObject mark{};
  mark.stPos = {0, 30, 0};
  const auto bmp = Bmp4();
  ASSERT_EQ(GRE_Mark25D(&mark, bmp.data(), 30, 0), 0);
  Refresh();
  // Texels 10 x 15 pixels from x = 0 to 30 and y = 0 to 30: the top-left one is the key colour.
  // Linear filtering blends neighbouring texels; the middle of each texel keeps its colour.
  auto kind = [](uint32_t p) {
    const uint32_t r = p >> 16, g = (p >> 8) & 255, b = p & 255;
    if (r > 160 && g < 64 && b < 64) return 'R';
    if (g > 160 && r < 64 && b < 64) return 'G';
    if (r < 40 && g < 40 && b < 40) return '.';
    return '?';
  };
  EXPECT_EQ(kind(Pixel(52, 50 - 24)), '.');  // the key colour is transparent
  EXPECT_EQ(kind(Pixel(65, 50 - 22)), 'G');
  EXPECT_EQ(kind(Pixel(65, 50 - 7)), 'G');
  EXPECT_EQ(kind(Pixel(53, 50 - 9)), 'R');
  EXPECT_EQ(kind(Pixel(77, 50 - 9)), 'R');
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));

  EXPECT_EQ(GRE_Mark25D(&mark, Bmp4(2).data(), 30, 0), 2);
  auto notBmp = Bmp4();
  notBmp[0] = 'X';
  EXPECT_EQ(GRE_Mark25D(&mark, notBmp.data(), 30, 0), 2);
  EXPECT_EQ(GRE_Mark25D(&mark, bmp.data(), 0, 0), 3);
  EXPECT_EQ(GRE_Mark25D(nullptr, bmp.data(), 30, 0), 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlRouteTest, BitmapMarkSurvivesEveryBitFlip) {
  BeginSideView();
  Point3DObject mark{};
  mark.stPos = {0, 30, 0};
  const auto good = Bmp4();
  for (size_t byte = 0; byte < good.size(); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> b = good;
      b[byte] ^= static_cast<uint8_t>(1u << bit);
      // The image's own size field bounds every read: give the buffer that size when the flip
      // raised it (the other fields stay those of the sound image).
      const uint32_t claimed =
          b[2] | (b[3] << 8) | (b[4] << 16) | (static_cast<uint32_t>(b[5]) << 24);
      if (claimed > b.size() && claimed <= (1u << 20)) b.resize(claimed, 0);
      const int r = GRE_Mark25D(&mark, b.data(), 30, 0);
      EXPECT_TRUE(r == 0 || r == 2) << byte << ":" << bit;
    }
  }
  GreClearErrors();
}

TEST_F(GlRouteTest, BillboardMarkAndOverlay) {
  const GRECOLOR clear{0, 0, 0, 255};
  info_.dViewAngle = 0;
  ASSERT_EQ(GRE_BeginRend3DES(&info_, &clear), 1);
  const uint8_t white[4] = {255, 255, 255, 255};
  ASSERT_GT(GRE_InitBuildingTextureES2(white, 1, 1, 300), 0);
  Point3DObject mark{};
  mark.stPos = {0, 0, 400};  // drawn 380 in front of the eye
  EXPECT_EQ(GRE_DrawMarkES(&mark, 300, 0, 0, 0.5f), 1);
  Refresh();
  EXPECT_EQ(Pixel(50, 50), 0xFFFFFFu);
  EXPECT_EQ(Pixel(2, 2), 0u);
  EXPECT_EQ(GRE_DrawMarkES(nullptr, 300, 0, 0, 0.5f), 0);

  // Overlay: a 5-6-5 screen with its alpha, over the whole surface, projection restored.
  GLfloat before[16], after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, before);
  std::vector<uint8_t> screen(kSide * kSide * 2), alpha(kSide * kSide, 255);
  for (size_t i = 0; i < screen.size(); i += 2) {
    screen[i] = 0x1F;  // low five bits set
    screen[i + 1] = 0;
  }
  EXPECT_EQ(GRE_DrawUIElements(screen.data(), alpha.data(), 16), 0);
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  Refresh();
  EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(99, 99), 0xFF0000u);
  EXPECT_EQ(GRE_DrawUIElements(screen.data(), alpha.data(), 24), 1);
}

TEST_F(GlRouteTest, OrthoMarkSetUpKeepsTheStackFlat) {
  const GRECOLOR clear{0, 0, 0, 255};
  ASSERT_EQ(GRE_BeginRend3DES(&info_, &clear), 1);
  GLint depth0 = 0, depth1 = 0;
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth0);
  for (int i = 0; i < 100; ++i) GRE_DrawMarkOrthoES();
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth1);
  EXPECT_EQ(depth0, depth1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
