// Ribbons, joins, block lines, fences and piers, read back from the headless context.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gl_fixture.h"
#include "gl_records.h"

namespace {
using gltest::BlockLineRecord;
using gltest::GlFixture;
using gltest::kSide;
using gltest::WorldLineRecord;

// Draws ribbons, block lines, fences and piers into a cleared 100 by 100 surface and checks the
// result codes and single pixels. A test starts a frame, issues one or more draws, calls Refresh
// and then reads pixels; without Refresh a second read returns the cached earlier picture. Ground
// shapes use the fixture's top-down view, upright ones the side view below, where point (x, y)
// lands on column 50 + x, row 50 - y, whatever its depth.
class GlLineTest : public GlFixture {
 protected:
  void BeginSideView() {
    const GRECOLOR clear{0, 0, 0, 255};
    // The frame start loads its own frustum and camera, so it has to come before the matrices that
    // replace them.
    ASSERT_EQ(GRE_BeginRend3DES(&info_, &clear), 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-kSide / 2.0f, kSide / 2.0f, -kSide / 2.0f, kSide / 2.0f, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
};

// Needs no context, as the corners are plain arithmetic.
TEST(RibbonCorners, AlongXAndSteepSlopes) {
  const GROUNDPOINTF a{10, 7, 3}, b{40, 9, 3};
  float q[12];
  ASSERT_EQ(GRE_CalculateLineVertex3D(&a, &b, 10, q), 0);
  // Width 10 puts the corners 5 either side of z = 3, at 8 and -2; the input heights 7 and 9 come
  // out as 0.
  const float want[12] = {10, 0, 8, 10, 0, -2, 40, 0, -2, 40, 0, 8};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(q[i], want[i]) << i;
  EXPECT_EQ(GRE_CalculateLineVertex3D(nullptr, &b, 10, q), 1);

  // Just past a slope of 45 degrees the two corners at each end trade places while the outline
  // stays put, so code that relies on corner order must allow for both.
  const GROUNDPOINTF o{0, 0, 0}, m1{10, 0, -10}, m2{10, 0, -10.001};
  float q1[12], q2[12];
  GRE_CalculateLineVertex3D(&o, &m1, 10, q1);
  GRE_CalculateLineVertex3D(&o, &m2, 10, q2);
  const int swapped[4] = {1, 0, 3, 2};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(q1[c * 3 + 0], q2[swapped[c] * 3 + 0], 0.01f) << c;
    EXPECT_NEAR(q1[c * 3 + 2], q2[swapped[c] * 3 + 2], 0.01f) << c;
  }
  EXPECT_NEAR(q1[0], 5 * std::sqrt(0.5f), 1e-4f);
}

TEST_F(GlLineTest, RibbonWidthsAndRoundEnds) {
  BeginTopDown();
  const GROUNDPOINTF pts[2] = {{-20, 0, 0}, {20, 0, 0}};
  EXPECT_EQ(GRE_PolyLineRE3D(pts, 2, 10, 0xFFFFFF, 1), 0);
  Refresh();
  EXPECT_NEAR(RowsOf(50, 0xFFFFFF), 10, 1);
  // Circles of radius 5 round both ends.
  EXPECT_NEAR(RowsOf(70, 0xFFFFFF), 10, 1);
  // Column 73 lies about 23.5 from the centre, past the line's end at 20 but inside the round end
  // reaching 25; column 77 is beyond it.
  EXPECT_EQ(Pixel(73, 50), 0xFFFFFFu);
  EXPECT_EQ(Pixel(27, 50), 0xFFFFFFu);
  EXPECT_EQ(Pixel(77, 50), 0x000000u);

  BeginTopDown();
  EXPECT_EQ(GRE_PolyLineRE3D(pts, 2, 6, 0x00FF00, 0), 0);
  Refresh();
  EXPECT_NEAR(RowsOf(50, 0x00FF00), 12, 1);  // textured ribbons come out twice as wide
  EXPECT_EQ(GRE_PolyLineRE3D(pts, 2, 6, 0x00FF00, 3), -1);
  EXPECT_EQ(GRE_PolyLineRE3D(pts, 1, 6, 0x00FF00, 1), 2);
  EXPECT_EQ(GRE_PolyLineRE3D(pts, 2, 0, 0x00FF00, 1), 3);
  EXPECT_EQ(GRE_PolyLineRE3D(nullptr, 2, 6, 0x00FF00, 2), 1);
}

TEST_F(GlLineTest, BorderedWorldLinesConvertOnce) {
  BeginTopDown();
  WorldLineRecord l(1, {{-20, 0, 10}, {20, 0, 10}});
  // Colour bytes run blue, green, red, so this border reads back as 0xFF0000.
  const GRECOLOR border{0, 0, 255, 255}, inner{255, 255, 255, 255};
  EXPECT_EQ(GRE_PolyLineWithBorderRE3D(&l.obj, 1, &border, &inner), 0);
  // Drawing negates x and z in the caller's own points: (-20, 10) becomes (20, -10).
  EXPECT_EQ(l.points[0].x, 20);
  EXPECT_EQ(l.points[0].z, -10);
  Refresh();
  // Drawn at z = -10: rows 58 to 62 around row 60, white 15 wide inside red 18.6.
  EXPECT_NEAR(RowsOf(50, 0xFFFFFF), 15, 1);
  EXPECT_EQ(Pixel(50, 60), 0xFFFFFFu);
  EXPECT_EQ(Pixel(50, 60 - 9), 0xFF0000u);
  EXPECT_EQ(GRE_PolyLineWithBorderRE3D(&l.obj, 0, &border, &inner), 2);
}

TEST_F(GlLineTest, BlockLinesAsStripsAndRibbons) {
  BeginTopDown();
  BlockLineRecord road('A', {{-30, 0, -20}, {30, 0, -20}});
  const GRECOLOR yellow{0, 255, 255, 255};
  EXPECT_EQ(GRE_DrawLineES(&road.obj, 3, &yellow), 1);
  Refresh();
  EXPECT_EQ(Pixel(50, 30), 0xFFFF00u);  // drawn at z = 20
  // Here 1 means drawn and 0 refused, whereas GRE_DrawLine25ES returns 0 on success.
  BlockLineRecord fence('D', {{-30, 0, -20}, {30, 0, -20}});
  EXPECT_EQ(GRE_DrawLineES(&fence.obj, 3, &yellow), 0);

  BeginTopDown();
  BlockLineRecord ribbon('A', {{-30, 0, 0}, {30, 0, 0}});
  EXPECT_EQ(GRE_DrawLine25ES(&ribbon.obj, 4, &yellow), 0);
  EXPECT_EQ(GRE_DrawLine25ES(&ribbon.obj, -1, &yellow), 3);
  std::vector<GROUNDPOINT> many;
  // The zigzag crosses column 50 at row 70, so drawing it would raise the yellow count checked
  // below.
  for (int i = 0; i < 501; ++i) many.push_back({i % 2 == 0 ? -30 : 30, 0, 20});
  BlockLineRecord longLine('A', many);
  EXPECT_EQ(GRE_DrawLine25ES(&longLine.obj, 4, &yellow), 0);
  EXPECT_EQ(GRE_DrawLineES(&longLine.obj, 4, &yellow), 0);
  Refresh();
  EXPECT_NEAR(RowsOf(50, 0xFFFF00), 8, 1);  // only the short ribbon, 2 x 4 wide
}

TEST_F(GlLineTest, FencePostsEveryThirdPointFromTheEnd) {
  BeginSideView();
  std::vector<GROUNDPOINT> pts;
  for (int i = 0; i < 7; ++i) pts.push_back({-30 + 10 * i, 0, 0});
  BlockLineRecord lines[2] = {BlockLineRecord('D', pts), BlockLineRecord('A', pts)};
  // These copies still point into the records' storage, so the records must outlive the list.
  const BlockWorldLine list[2] = {lines[0].obj, lines[1].obj};
  const GRECOLOR white{255, 255, 255, 255}, green{0, 255, 0, 255};
  EXPECT_EQ(GRE_IsolationFence(list, 2, 15, &white, &green), 0);
  Refresh();
  // Point i is drawn at x = 30 - 10 i: posts of points 7, 4 and 1 at columns 20, 50, 80; below
  // the lower rail (3.75) only posts show.
  for (const int col : {20, 50, 80}) EXPECT_NE(Pixel(col, 49), 0u) << col;
  for (const int col : {30, 40, 60, 70}) EXPECT_EQ(Pixel(col, 49), 0u) << col;
  // Pickets between the rails.
  EXPECT_GT(Pixel(40, 40) & 0x00FF00, 0u);
  // Any shade of green passes, but a trace of red or blue fails.
  EXPECT_EQ(Pixel(40, 40) & 0xFF00FF, 0u);
  // A list of one line is refused even though that line is the fence.
  EXPECT_EQ(GRE_IsolationFence(list, 1, 15, &white, &green), 2);
  EXPECT_EQ(GRE_IsolationFence(list, 2, 0, &white, &green), 3);
  EXPECT_EQ(GRE_IsolationFence(nullptr, 2, 15, &white, &green), 1);
}

TEST_F(GlLineTest, PiersStandOnTheGroundWithCaps) {
  BeginSideView();
  // The point's height of 40 does not lift the pier: its column still starts at row 50.
  BlockLineRecord pier('E', {{0, 40, 0}});
  const GRECOLOR cap{197, 206, 209, 255}, column{147, 156, 159, 255};
  EXPECT_EQ(GRE_IsolationPier(&pier.obj, 1, 15, 1, &cap, &column), 0);
  Refresh();
  // Column 5 high and 2 x 2.887 wide, cap of radius 2.887 centred on its top.
  EXPECT_EQ(Pixel(50, 48), 0x9F9C93u);
  EXPECT_EQ(Pixel(50, 43), 0xD1CEC5u);
  // The cap tops out at 5 + 2.887 = 7.887, below this pixel's height of 9.5.
  EXPECT_EQ(Pixel(50, 40), 0u);
  EXPECT_EQ(Pixel(54, 48), 0u);
  EXPECT_EQ(GRE_IsolationPier(&pier.obj, 1, 15, 1, nullptr, &column), 4);
  EXPECT_EQ(GRE_IsolationPier(&pier.obj, 0, 15, 1, &cap, &column), 2);
  EXPECT_EQ(GRE_IsolationPier(&pier.obj, 1, -1, 1, &cap, &column), 3);
  // Lines over 256 points do not fit the work array and are passed over.
  std::vector<GROUNDPOINT> many(257, GROUNDPOINT{20, 0, 0});
  BlockLineRecord longPier('E', many);
  BeginSideView();
  EXPECT_EQ(GRE_IsolationPier(&longPier.obj, 1, 15, 0, &cap, &column), 0);
  Refresh();
  // The call returns 0 for a skipped line too, so only the picture tells; x = 20 would be drawn at
  // column 30.
  EXPECT_EQ(Pixel(30, 48), 0u);
}

}  // namespace
