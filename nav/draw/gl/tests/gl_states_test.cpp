// The GL states every draw operation leaves behind, and no GL error after any of them.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "gl_records.h"

namespace {
using gltest::AreaRecord;
using gltest::BlockLineRecord;
using gltest::GlFixture;
using gltest::Rectangle;
using gltest::RectangleTris;
using gltest::WorldLineRecord;

// Expected glIsEnabled answers after a draw. The cases fill it by position, so in {true, false,
// ...} the first value is depth; reordering these fields silently changes what every case expects.
struct LeftStates {
  bool depth, blend, texture, cull, vertexArray, texCoordArray;
};

struct StateCase {
  // Runs later, from the loop at the end of the test. The lambdas capture the test's locals by
  // reference, so those locals must outlive that loop.
  std::string name;
  std::function<void()> draw;
  LeftStates left;
};

class GlStateTest : public GlFixture {};

// Fills a table of draws first and runs it afterwards, so one loop applies the same checks to
// every operation. A new operation needs just a new row.
TEST_F(GlStateTest, EveryOperationLeavesItsStates) {
  const GRECOLOR white{255, 255, 255, 255}, grey{128, 128, 128, 255};
  const uint8_t rgba[4] = {200, 100, 50, 255};
  // Ids 5 and 6 are what the textured cases below refer to. ASSERT stops the test if either load
  // fails, since those cases would then run without their textures.
  ASSERT_GT(GRE_InitBuildingTextureES2(rgba, 1, 1, 5), 0);
  const uint16_t px565[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  ASSERT_GT(GRE_InitBuildingTextureES(px565, 2, 2, 0, 0, 6), 0);
  // A copy, so the ground corners can be replaced for the sky and ground cases while info_ keeps
  // its own.
  MatrixInfo m = info_;
  // The first pair lies at z 900 and is 2000 wide, the second at z 50 and is 200 wide: a ground
  // patch that widens with distance. The copy needs dGround to hold twelve doubles in this row
  // order.
  const double corners[4][3] = {{-1000, 0, 900}, {1000, 0, 900}, {-100, 0, 50}, {100, 0, 50}};
  std::memcpy(m.dGround, corners, sizeof corners);

  AreaRecord area(Rectangle(-20, -20, 20, 20), RectangleTris(), 4);
  // Has no triangles, unlike area, so the 2.5D case gets a bare outline.
  auto loose = std::make_shared<AreaRecord>(Rectangle(-20, -20, 20, 20),
                                            std::vector<std::array<uint16_t, 4>>{});
  BUILDSTYLE plain{};
  plain.lAlpha = 210;
  plain.stWallColor = plain.stRoofColor = plain.stEdgeColor = grey;
  // Starts from plain, so alpha 210 and the colours are shared and the two building cases differ
  // in texturing and ground floor alone.
  BUILDSTYLE textured = plain;
  textured.lTextured = 1;
  textured.lGroundFloor = 1;
  textured.lWallTexId = textured.lRoofTexId = textured.lGroundTexId = 6;
  BlockLineRecord fence('D', {{-20, 0, 0}, {0, 0, 5}, {20, 0, 0}});
  BlockLineRecord pier('E', {{-20, 0, 0}, {20, 0, 0}});
  BlockLineRecord road('A', {{-20, 0, 0}, {20, 0, 10}});
  // GRE_IsolationFence takes an array and a count, so the two records' objects are copied side by
  // side.
  const BlockWorldLine fences[2] = {fence.obj, road.obj};
  const GROUNDPOINTF ribbon[3] = {{-20, 0, 0}, {0, 0, 10}, {20, 0, 0}};
  Point3DObject mark{};
  mark.stPos = {0, 0, 100};

  // Four cases expect depth testing left on (both skies, the textured building and the mark) and
  // the fence alone expects blending. Texture, culling and both client arrays are expected off
  // throughout.
  const std::vector<StateCase> cases = {
      {"sky", [&] { GRE_DrawSkyES(&white, -1, &m); }, {true, false, false, false, false, false}},
      {"sky textured",
       [&] { GRE_DrawSkyES(&white, 5, &m); },
       {true, false, false, false, false, false}},
      {"ground",
       [&] { GRE_DrawGroundES(&white, 6, &m); },
       {false, false, false, false, false, false}},
      {"area",
       [&] { GRE_DrawAreaES(&area.obj, &white, 6, 100); },
       {false, false, false, false, false, false}},
      {"area 2.5D",
       [&] { GRE_Area25D(&loose->obj, &white, -1); },
       {false, false, false, false, false, false}},
      {"building",
       [&] { GRE_DrawBuildingES(&area.obj, &plain, 100); },
       {false, false, false, false, false, false}},
      {"building textured",
       [&] { GRE_DrawBuildingES(&area.obj, &textured, 100); },
       {true, false, false, false, false, false}},
      {"belt",
       [&] { GRE_DrawIsolationBeltES(&area.obj, &textured, 100); },
       {false, false, false, false, false, false}},
      {"hard ribbon",
       [&] { GRE_PolyLineRE3D(ribbon, 3, 8, 0xFF00FF, 1); },
       {false, false, false, false, false, false}},
      {"textured ribbon",
       [&] { GRE_PolyLineRE3D(ribbon, 3, 8, 0xFF00FF, 2); },
       {false, false, false, false, false, false}},
      {"block line",
       [&] { GRE_DrawLineES(&road.obj, 2, &white); },
       {false, false, false, false, false, false}},
      {"block ribbon",
       [&] { GRE_DrawLine25ES(&road.obj, 4, &white); },
       {false, false, false, false, false, false}},
      {"fence",
       [&] { GRE_IsolationFence(fences, 2, 15, &white, &grey); },
       {false, true, false, false, false, false}},
      {"pier",
       [&] { GRE_IsolationPier(&pier.obj, 1, 15, 1, &white, &grey); },
       {false, false, false, false, false, false}},
      {"pier style 0",
       [&] { GRE_IsolationPier(&pier.obj, 1, 15, 0, &white, &grey); },
       {false, false, false, false, false, false}},
      {"bordered lines",
       [&] {
         WorldLineRecord l(1, {{-20, 0, 0}, {20, 0, 0}});
         GRE_PolyLineWithBorderRE3D(&l.obj, 1, &white, &grey);
       },
       {false, false, false, false, false, false}},
      {"path",
       [&] {
         WorldLineRecord l(1, {{-20, 0, 0}, {20, 0, 0}});
         PATHOBJECT path{};
         path.l3DLineNum = 1;
         path.p3DLine = &l.obj;
         // Both path calls share one case: the enable flags checked are those after the second
         // call, while a GL error raised by the first stays recorded until something reads it.
         GRE_PolyPathRE3D2(&path, 6, 0xFF187DDE, 0xFFB3E5FE, 0);
         GRE_PolyPathRE3D(&path, 6, 0xFF187DDE);
       },
       {false, false, false, false, false, false}},
      {"arrows",
       [&] {
         // Two shafts that cross at the origin, one along x and one along z.
         WorldLineRecord a(1, {{-200, 0, 0}, {200, 0, 0}}), b(1, {{0, 0, -200}, {0, 0, 200}});
         GuideArrow arrows[2] = {};
         arrows[0].lShaftNum = arrows[1].lShaftNum = 1;
         arrows[0].pShaft = &a.obj;
         arrows[1].pShaft = &b.obj;
         GRE_Arrow2(arrows, 2, 10, 30, 1, &white, &grey);
       },
       {false, false, false, false, false, false}},
      {"flat arrow",
       [&] {
         WorldLineRecord a(1, {{-20, 0, 0}, {20, 0, 0}});
         GuideArrow arrow{};
         arrow.lShaftNum = 1;
         arrow.pShaft = &a.obj;
         GRE_Arrow(&arrow, 1, 30, 10, 0, &white, &grey);
       },
       {false, false, false, false, false, false}},
      {"mark",
       [&] { GRE_DrawMarkES(&mark, 5, 0, 1, 1.0f); },
       {true, false, false, false, false, false}},
      {"bitmap mark refused",
       [&] {
         // A bitmap file starts with "BM"; this buffer starts with 'X' followed by zeros. The
         // refusal has to leave the same states as a finished draw.
         const uint8_t notBmp[64] = {'X'};
         GRE_Mark25D(&mark, notBmp, 10, 0);
       },
       {false, false, false, false, false, false}},
      {"overlay",
       [&] {
         // Two bytes per surface pixel for the picture and one for its alpha. Both buffers live
         // until the draw call has returned.
         std::vector<uint8_t> screen(gltest::kSide * gltest::kSide * 2, 0x55),
             alpha(gltest::kSide * gltest::kSide, 128);
         GRE_DrawUIElements(screen.data(), alpha.data(), 16);
       },
       {false, false, false, false, false, false}},
      {"ortho marks", [&] { GRE_DrawMarkOrthoES(); }, {false, false, false, false, false, false}},
  };
  for (const StateCase& c : cases) {
    BeginTopDown();
    c.draw();
    // Reading the error also clears it, so a failure is reported under the case that caused it and
    // not under the next one.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) != 0, c.left.depth) << c.name;
    EXPECT_EQ(glIsEnabled(GL_BLEND) != 0, c.left.blend) << c.name;
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) != 0, c.left.texture) << c.name;
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE) != 0, c.left.cull) << c.name;
    // In OpenGL ES 1.1 glIsEnabled also answers for the client-side arrays. An array left enabled
    // would make a later draw read through a stale pointer.
    EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY) != 0, c.left.vertexArray) << c.name;
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY) != 0, c.left.texCoordArray) << c.name;
    GLint depth = 0;
    // Depth 1 means just the base matrix is on the stack. A push without its pop would read 2
    // here, and repeated draws would in time overflow the stack.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << c.name;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << c.name;
  }
}

}  // namespace
