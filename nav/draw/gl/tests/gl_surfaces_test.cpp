// Sky, ground, areas, buildings and belts, read back from the headless context.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gl_fixture.h"
#include "gl_records.h"

namespace {
using gltest::AreaRecord;
using gltest::GlFixture;
using gltest::kSide;
using gltest::Rectangle;
using gltest::RectangleTris;

class GlSurfaceTest : public GlFixture {
 protected:
  // Frame start, then a side view: drawn (x, y) on column x + 50, row 50 - y from the top.
  void BeginSideView(GRECOLOR clear = {0, 0, 0, 255}) {
    ASSERT_EQ(GRE_BeginRend3DES(&info_, &clear), 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-kSide / 2.0f, kSide / 2.0f, -kSide / 2.0f, kSide / 2.0f, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // Rows of column x that are not the background.
  int PaintedRows(int x, uint32_t background) {
    int n = 0;
    for (int y = 0; y < kSide; ++y) n += Pixel(x, y) != background ? 1 : 0;
    return n;
  }
};

TEST_F(GlSurfaceTest, BuildingHeights) {
  const struct {
    bool textured, groundFloor;
    float total, ground;
  } cases[] = {{false, false, 18, 0}, {true, false, 18, 0}, {true, true, 21, 9}};
  for (const auto& c : cases) {
    const GreBuildingHeights h = GreBuildingHeight(3, 100, c.textured, c.groundFloor);
    EXPECT_FLOAT_EQ(h.fTotal, c.total);
    EXPECT_FLOAT_EQ(h.fGround, c.ground);
    // Read back from the side: the box covers rows 0 to its height (edges may add a row).
    BeginSideView();
    AreaRecord b(Rectangle(-20, -10, 20, 10), RectangleTris(), 3);
    BUILDSTYLE s{};
    s.lAlpha = 255;
    s.lTextured = c.textured;
    s.lGroundFloor = c.groundFloor;
    s.lWallTexId = s.lRoofTexId = s.lGroundTexId = 77;  // not loaded: name 0
    s.stWallColor = s.stEdgeColor = s.stRoofColor = {255, 255, 255, 255};
    ASSERT_EQ(GRE_DrawBuildingES(&b.obj, &s, 100), 1);
    Refresh();
    const int rows = PaintedRows(50, 0x000000);
    EXPECT_GE(rows, static_cast<int>(c.total)) << c.textured << c.groundFloor;
    EXPECT_LE(rows, static_cast<int>(c.total) + 2) << c.textured << c.groundFloor;
  }
  EXPECT_FLOAT_EQ(GreWallRepeat(0, 0, 100), 10.0f * 288 / 256);
  EXPECT_FLOAT_EQ(GreWallRepeat(0, 256, 100), 10.0f * (246 + 256) / 256);
}

// A building record's floor count comes from the map data: one of the most floors a 16-bit
// height can say is drawn as one of the tallest drawn, with and without textures.
TEST_F(GlSurfaceTest, FloorsBeyondTheTallestDrawnAsTheTallest) {
  const int kUnit = 20000;  // the tallest building is 6 units high
  for (const bool textured : {false, true}) {
    SCOPED_TRACE(textured);
    std::vector<uint8_t> pictures[2];
    const int floors[2] = {kGreMaxFloors, 32767};
    for (int k = 0; k < 2; ++k) {
      BeginSideView();
      AreaRecord b(Rectangle(-20, -10, 20, 10), RectangleTris(), floors[k]);
      BUILDSTYLE s{};
      s.lAlpha = 255;
      s.lTextured = textured;
      s.stWallColor = {0, 0, 255, 255};
      s.stEdgeColor = s.stRoofColor = {255, 255, 255, 255};
      ASSERT_EQ(GRE_DrawBuildingES(&b.obj, &s, kUnit), 1);
      pictures[k] = gl_.ReadPixels();
    }
    Refresh();
    EXPECT_TRUE(pictures[0] == pictures[1]);
    pixels_ = pictures[1];
    const int rows = PaintedRows(50, 0x000000);
    EXPECT_GE(rows, 6);
    EXPECT_LE(rows, 8);
  }
}

TEST_F(GlSurfaceTest, AlphaBelowOpaqueBlends) {
  for (const int alpha : {255, 210}) {
    BeginSideView({0, 0, 255, 255});  // red background
    AreaRecord b(Rectangle(-20, -10, 20, 10), RectangleTris(), 5);
    BUILDSTYLE s{};
    s.lAlpha = alpha;
    s.stWallColor = s.stRoofColor = {255, 0, 0, 255};  // blue
    s.stEdgeColor = {255, 0, 0, 255};
    ASSERT_EQ(GRE_DrawBuildingES(&b.obj, &s, 100), 1);
    Refresh();
    const uint32_t p = Pixel(50, 50 - 9);  // between the floor lines at 6 and 12
    // Blue over red: the red shows through by 1 - alpha.
    EXPECT_NEAR(static_cast<int>(p & 0xFF), alpha, 2);
    EXPECT_NEAR(static_cast<int>(p >> 16), 255 - alpha, 2);
  }
}

TEST_F(GlSurfaceTest, RefusedObjectsDrawNothing) {
  BeginTopDown();
  BUILDSTYLE s{};
  s.lAlpha = 255;
  s.stWallColor = s.stRoofColor = s.stEdgeColor = {255, 255, 255, 255};
  AreaRecord flat(Rectangle(-20, -20, 20, 20), RectangleTris(), 0);
  EXPECT_EQ(GRE_DrawBuildingES(&flat.obj, &s, 100), 0);  // no floor
  std::vector<GROUNDPOINT> many(501, GROUNDPOINT{0, 0, 0});
  AreaRecord big(many, RectangleTris(), 2);
  EXPECT_EQ(GRE_DrawBuildingES(&big.obj, &s, 100), 0);
  EXPECT_EQ(GRE_DrawIsolationBeltES(&big.obj, &s, 100), 0);
  std::vector<std::array<uint16_t, 4>> tooManyTris(501, {0, 1, 2, 0});
  AreaRecord crowded(Rectangle(-20, -20, 20, 20), tooManyTris, 2);
  EXPECT_EQ(GRE_DrawBuildingES(&crowded.obj, &s, 100), 0);
  const GRECOLOR white{255, 255, 255, 255};
  GRE_DrawAreaES(&crowded.obj, &white, -1, 100);
  AreaRecord badIndex(Rectangle(-20, -20, 20, 20), {{0, 1, 9, 0}}, 2);
  GRE_DrawAreaES(&badIndex.obj, &white, -1, 100);
  Refresh();
  EXPECT_EQ(RowsOf(50, 0x000000), kSide);
}

TEST_F(GlSurfaceTest, FlatAndTriangulatedAreas) {
  BeginTopDown();
  const GRECOLOR green{0, 200, 0, 255};
  AreaRecord flat(Rectangle(-20, -20, 0, 20), RectangleTris());
  GRE_DrawAreaES(&flat.obj, &green, -1, 100);
  // Drawn at (-x, -z): the record's left half lands on the right of the surface.
  Refresh();
  EXPECT_EQ(Pixel(60, 50), 0x00C800u);
  EXPECT_EQ(Pixel(40, 50), 0x000000u);

  const GRECOLOR blue{200, 0, 0, 255};
  AreaRecord loose(Rectangle(0, -20, 20, 20), {});
  EXPECT_EQ(GRE_Area25D(&loose.obj, &blue, -1), 0);
  EXPECT_EQ(loose.obj.lTriNum, 0u);
  EXPECT_EQ(loose.obj.pTri, nullptr);
  Refresh();
  EXPECT_EQ(Pixel(40, 50), 0x0000C8u);

  std::vector<GROUNDPOINT> ring = Rectangle(0, -20, 20, 20);
  std::vector<GROUNDPOINT> reversed(ring.rbegin(), ring.rend());
  AreaRecord backwards(reversed, {});
  EXPECT_EQ(GRE_Area25D(&backwards.obj, &blue, -1), 5);
  EXPECT_EQ(GRE_Area25D(&backwards.obj, nullptr, 3), 2);
  EXPECT_EQ(GRE_Area25D(nullptr, &blue, -1), 1);
  std::vector<GROUNDPOINT> many(513, GROUNDPOINT{0, 0, 0});
  AreaRecord big(many, {});
  EXPECT_EQ(GRE_Area25D(&big.obj, &blue, -1), 4);
}

TEST_F(GlSurfaceTest, SkyAndGroundFillTheirHalves) {
  MatrixInfo m = info_;
  m.dEyeY = -50;
  const double corners[4][3] = {{-10000, 0, 5000}, {10000, 0, 5000}, {-200, 0, 100}, {200, 0, 100}};
  std::memcpy(m.dGround, corners, sizeof corners);
  float quad[4][3];
  GreSkyQuad(m, quad);
  EXPECT_FLOAT_EQ(quad[0][0], -10200);
  EXPECT_FLOAT_EQ(quad[1][0], 10200);
  EXPECT_FLOAT_EQ(quad[2][1] - quad[1][1], 8700);
  EXPECT_FLOAT_EQ(quad[0][2], -5000);

  const GRECOLOR clear{0, 0, 0, 255};
  ASSERT_EQ(GRE_BeginRend3DES(&m, &clear), 1);
  const GRECOLOR sky{250, 180, 120, 255}, ground{60, 140, 90, 255};
  EXPECT_EQ(GRE_DrawSkyES(&sky, -1, &m), 1);
  EXPECT_EQ(GRE_DrawGroundES(&ground, -1, &m), 1);
  Refresh();
  for (int y : {0, 10, 40}) EXPECT_EQ(Pixel(50, y), 0x78B4FAu) << y;
  for (int y : {60, 90, 99}) EXPECT_EQ(Pixel(50, y), 0x5A8C3Cu) << y;
}

}  // namespace
