// The 2D drawing interface on the headless GLES context: the facade and its
// back end, states and their GL mapping, transforms, clip, surfaces drawn
// over tiles, primitives and the drawing helpers, checked by reading pixels
// and GL state back.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "AppScope.h"
#include "Gles2dScene.h"
#include "CApplet.h"
#include "CDisplayProgram.h"
#include "CDrawUtil.h"
#include "Demo2dFrame.h"
#include <png.h>
#include "CGraphics2d_Lite_OGLES.h"
#include "CGraphics_Android.h"
#include "CInputStream.h"
#include "CMathFixed.h"
#include "GL_Android.h"
#include "ICCore.h"
#include "ImageWriters.h"
#include "JNILink.h"
#include "kq/testing.h"

namespace graphics2d_test {

using P = ICRenderSurface::Param;
using S = ICRenderSurface;
using G = ICGraphics2d;

constexpr int kW = 480, kH = 320;
constexpr uint32_t kBlack = 0xFF000000u;

// A smooth image (x < 128, y < 64): every column and row differs.
uint32_t Pixel(int x, int y) {
  return 0xFF000040u | static_cast<uint32_t>(x * 2) << 16 | static_cast<uint32_t>(y * 4) << 8;
}

// RGBA bytes (as read back) of 0xAARRGGBB.
uint32_t Rgba(uint32_t argb) {
  return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16 | (argb & 0xFF000000u);
}

// The screen pixel at (x, y), top-left origin, as 0xAARRGGBB.
uint32_t At(int x, int y) {
  uint32_t v = 0;
  glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &v);
  return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF) | (v & 0xFF000000u);
}

// Texture pieces are sampled with the surfaces' linear magnification and
// coordinates inset by 1/4096: a channel may round one step either way.
::testing::AssertionResult Shows(uint32_t got, uint32_t want) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF);
    if (d < -1 || d > 1)
      return ::testing::AssertionFailure() << std::hex << got << " want " << want;
  }
  return ::testing::AssertionSuccess();
}

// The bounding box of pixels that differ from black in a screen region.
struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  int Width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
  int Height() const { return y1 < y0 ? 0 : y1 - y0 + 1; }
};
Box Drawn(int x, int y, int w, int h) {
  Box b;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (At(i, j) != kBlack) {
        b.x0 = std::min(b.x0, i);
        b.y0 = std::min(b.y0, j);
        b.x1 = std::max(b.x1, i);
        b.y1 = std::max(b.y1, j);
      }
  return b;
}

class G2d : public ::testing::Test, protected Gles2dScene {
 protected:
  G2d() : Gles2dScene(kW, kH) {}
  void SetUp() override {
    Start();
    if (HasFatalFailure()) return;
    Begin();
  }
  void TearDown() override { Stop(); }
  // A frame on a black screen.
  void Begin() {
    const ICGraphics::RenderBeginSettings keep = {1};
    device->RenderBegin(&keep);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g->RenderBegin();
  }
  CGraphics2d_Lite_OGLES* Back() const {
    return static_cast<CGraphics2d_Lite_OGLES*>(static_cast<CGraphics2d_Lite_HAL*>(g)->m_backEnd);
  }
  CGraphics_OGLES* Device() const { return static_cast<CGraphics_OGLES*>(device->m_activeDevice); }
  void TileLimit(int edge) {
    Device()->m_description.sizeLimits[4] = edge;
    Device()->m_description.sizeLimits[5] = edge;
  }
  // A texture surface of the test image (a8b8g8r8 or r8g8b8 from a PNG).
  int LoadImage(CRenderSurface_OGLES_Texture& s, int w, int h, bool alpha = true,
                const std::function<uint32_t(int, int)>& px = Pixel) {
    png = imagewriters::TrueColorPng(w, h, alpha, px).Build();
    in.Close();
    in.Open(png.data(), static_cast<uint32_t>(png.size()));
    const P params[] = {
        {S::ColorBufferFormat, alpha ? RSBFormat_A8B8G8R8 : static_cast<RSBFormat>(0x21302)},
        {S::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
        {S::MimeKeyOfSourceImageStream, CRenderSurfaceBuffer::kMimeKeyPNG},
        {0, 0}};
    return s.Initialize(params);
  }
  void Rect(int x0, int y0, int x1, int y1) {
    verts = {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
             static_cast<int16_t>(y1)};
    g->SetVertexPositionCoords(2, G::kTypeInt16, 4, verts.data());
    g->Draw(G::Rectangles, 0, 2);
  }
  static void ScissorBox(GLint box[4]) { glGetIntegerv(GL_SCISSOR_BOX, box); }
  static void CurrentColor(GLfixed c[4]) { glGetFixedv(GL_CURRENT_COLOR, c); }

  std::vector<uint8_t> png;
  CArrayInputStream in;
  std::vector<int16_t> verts;
};

TEST_F(G2d, FacadeMakesANewBackEndUnderTheSameSingletonAndAnswersHardware) {
  auto* hal = static_cast<CGraphics2d_Lite_HAL*>(g);
  EXPECT_EQ(CSingleton::GetFromSingletonTable(G::kClassId), static_cast<CSingleton*>(hal));
  EXPECT_EQ(CApp::Running()->m_graphics2d, g);
  EXPECT_EQ(hal->m_initialized, 1);
  EXPECT_EQ(hal->m_hardwareReady, 1);
  ASSERT_EQ(g->Initialize(), 1);
  EXPECT_EQ(ICGraphics2d::GetInstance(), g);
  EXPECT_NE(hal->m_backEnd, nullptr);
  EXPECT_EQ(Back()->GetClip().width, kW);
  g->Destroy();
  EXPECT_EQ(hal->m_backEnd, nullptr);
  EXPECT_EQ(hal->m_initialized, 0);
  EXPECT_EQ(g->GetActiveAbstractionLayer(), ICGraphics::Hardware);
  // Without a back end the forwarding calls do nothing.
  g->SetColor(0xFFFFFFFFu);
  Rect(0, 0, 5, 5);
  EXPECT_EQ(g->GetClip().width, 0);
  EXPECT_EQ(At(1, 1), kBlack);
  // Deleting the facade leaves the table: the next lookup makes a new one.
  delete hal;
  EXPECT_EQ(CApp::Running()->m_graphics2d, nullptr);
  EXPECT_EQ(CSingleton::GetFromSingletonTable(G::kClassId), nullptr);
  g = ICGraphics2d::GetInstance();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(CSingleton::GetFromSingletonTable(G::kClassId),
            static_cast<CSingleton*>(static_cast<CGraphics2d_Lite_HAL*>(g)));
  EXPECT_EQ(ICGraphics2d::IDisplayProgram::CreateInstance(ICGraphics::Software), nullptr);
  EXPECT_STREQ(CGraphics2dAbstract::StateToString(G::ColorKeyTest), "ColorKeyTest");
  EXPECT_EQ(CGraphics2dAbstract::StateToString(static_cast<G::State>(5)), nullptr);
  EXPECT_STREQ(CGraphics2dAbstract::BlendArgToString(G::OneOneAdd), "OneOneAdd");
  EXPECT_EQ(CGraphics2dAbstract::BlendArgToString(static_cast<G::BlendArg>(5)), nullptr);
}

TEST_F(G2d, RenderBeginEstablishesTheGlState) {
  GLint v = 0;
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  glGetIntegerv(GL_SHADE_MODEL, &v);
  EXPECT_EQ(v, GL_FLAT);
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &v);
  EXPECT_EQ(v, GL_GREATER);
  glGetIntegerv(GL_MATRIX_MODE, &v);
  EXPECT_EQ(v, GL_MODELVIEW);
  glGetIntegerv(GL_BLEND_SRC, &v);
  EXPECT_EQ(v, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &v);
  EXPECT_EQ(v, GL_ONE_MINUS_SRC_ALPHA);
  GLfixed tm[16] = {};
  glMatrixMode(GL_TEXTURE);
  glGetFixedv(GL_TEXTURE_MATRIX, tm);
  glMatrixMode(GL_MODELVIEW);
  EXPECT_EQ(tm[0], 16);
  EXPECT_EQ(tm[5], 16);
  // The colour starts opaque white.
  const auto& c = Back()->States().ColorTop();
  EXPECT_EQ(c.argb, 0xFFFFFFFFu);
  EXPECT_EQ(c.a, 0x10000);
  EXPECT_EQ(Back()->m_rendering, 1);
  g->RenderEnd();
  EXPECT_EQ(Back()->m_rendering, 0);
}

TEST_F(G2d, ClipBecomesTheScissorBoxInTopLeftOrigin) {
  GLint box[4] = {};
  g->SetClip(10, 20, 30, 40);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  ScissorBox(box);
  EXPECT_EQ(box[0], 10);
  EXPECT_EQ(box[1], 260);
  EXPECT_EQ(box[2], 30);
  EXPECT_EQ(box[3], 40);
  g->SetColor(0xFFFF0000u);
  Rect(0, 0, kW, kH);
  const Box b = Drawn(0, 0, 60, 80);
  EXPECT_EQ(b.x0, 10);
  EXPECT_EQ(b.y0, 20);
  EXPECT_EQ(b.Width(), 30);
  EXPECT_EQ(b.Height(), 40);

  // The whole target switches the scissor test off.
  g->SetClip(CRectangle{0, 0, kW, kH});
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(g->GetClip().width, kW);

  // Outside the target: an empty box, nothing drawn.
  Begin();
  g->SetClip(500, 400, 20, 20);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  ScissorBox(box);
  EXPECT_EQ(box[2], 0);
  EXPECT_EQ(box[3], 0);
  Rect(0, 0, kW, kH);
  EXPECT_EQ(Drawn(0, 0, 40, 40).Width(), 0);

  // Bottom-left origin passes the rectangle as it is.
  g->SetOrigin(G::BottomLeft);
  g->SetClip(10, 20, 30, 40);
  ScissorBox(box);
  EXPECT_EQ(box[1], 20);
  // A rotated display turns the box with it (window target, origin 1).
  g->SetOrigin(G::TopLeft);
  struct Turn {
    ICCore::eDeviceOrientation orientation;
    GLint box[4];
  };
  const Turn turns[] = {{ICCore::kOrientation1, {10, 260, 30, 40}},
                        {ICCore::kOrientation2, {20, 10, 40, 30}},
                        {ICCore::kOrientation3, {440, 20, 30, 40}},
                        {ICCore::kOrientation4, {260, 440, 40, 30}}};
  core->m_displayRotationActive = 1;
  for (const Turn& t : turns) {
    core->m_displayOrientation = t.orientation;
    g->SetClip(10, 20, 30, 40);
    ScissorBox(box);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(box[i], t.box[i]) << "orientation " << t.orientation << " value " << i;
    g->SetClip(0, 0, 1, 1);
  }
  core->m_displayRotationActive = 0;
  // RenderBegin resets the clip to the whole target.
  Begin();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(g->GetClip().height, kH);
}

TEST_F(G2d, OrthoAdjustPushesThePixelProjectionOfTheTargetAndPopsIt) {
  // Where the projection puts three target corners, in normalised device coordinates.
  struct Row {
    int rotation, orientation;
    float corners[3][2];  // (0, 0), (kW - 1, 0), (0, kH - 1)
  };
  const Row rows[] = {
      {0, 2, {{-1, 1}, {1, 1}, {-1, -1}}},   // not rotated: top-left origin
      {1, 1, {{-1, 1}, {1, 1}, {-1, -1}}},   // orientation 1 as not rotated
      {1, 2, {{-1, -1}, {-1, 1}, {1, -1}}},  // turned a quarter
      {1, 3, {{1, -1}, {-1, -1}, {1, 1}}},   // mirrored axes
      {1, 4, {{1, 1}, {1, -1}, {-1, 1}}},    // turned a quarter the other way
  };
  const float points[3][2] = {{0, 0}, {kW - 1, 0}, {0, kH - 1}};
  GLint depth = 0;
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
  for (const Row& r : rows) {
    core->m_displayRotationActive = static_cast<uint8_t>(r.rotation);
    core->m_displayOrientation = static_cast<ICCore::eDeviceOrientation>(r.orientation);
    Back()->OrthoAdjust(1);
    GLint pushed = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &pushed);
    EXPECT_EQ(pushed, depth + 1);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    for (int k = 0; k < 3; ++k) {
      const float x = points[k][0], y = points[k][1];
      EXPECT_NEAR(m[0] * x + m[4] * y + m[12], r.corners[k][0], 1e-3)
          << r.rotation << "/" << r.orientation << " corner " << k;
      EXPECT_NEAR(m[1] * x + m[5] * y + m[13], r.corners[k][1], 1e-3)
          << r.rotation << "/" << r.orientation << " corner " << k;
    }
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    Back()->OrthoAdjust(0);
    GLint popped = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &popped);
    EXPECT_EQ(popped, depth);
  }
  core->m_displayRotationActive = 0;
}

TEST_F(G2d, ColoursStatesAndBlendArgumentsReachGl) {
  auto& st = Back()->States();
  g->SetColor(0x80FF0000u);
  EXPECT_EQ(st.ColorTop().a, 0x8080);
  EXPECT_EQ(st.ColorTop().r, 0xFFFF);
  EXPECT_EQ(st.ColorTop().g, 0);
  EXPECT_EQ(st.ColorTop().b, 0);
  g->SetColor(0x10000, 0x8000, 0x20000, -5);
  EXPECT_EQ(st.ColorTop().argb, 0xFF80FF00u);
  g->SetColor(-1, 0, 0, 0);
  EXPECT_EQ(st.ColorTop().argb >> 24, 0u);
  g->SetColor(Color_ARGB_fixed{0x10000, 0x100, 0x200, 0x300});
  EXPECT_EQ(st.ColorTop().argb, 0xFF010203u);

  // Blend: flag and argument come back together.
  GLint src = 0, dst = 0;
  g->Enable(G::Blend);
  g->PushState(G::Blend);
  g->SetBlendArg(G::OneOneAdd);
  glGetIntegerv(GL_BLEND_SRC, &src);
  EXPECT_EQ(src, GL_ONE);
  g->Disable(G::Blend);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  g->PopState(G::Blend);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(st.BlendArgTop(), G::SrcAlphaInvSrcAlphaAdd);
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  g->SetBlendArg(static_cast<G::BlendArg>(9));
  glGetIntegerv(GL_BLEND_SRC, &src);
  EXPECT_EQ(src, GL_ZERO);

  // Colour: the GL colour is restored by the pop.
  GLfixed c[4] = {};
  g->SetColor(0xFF00FF00u);
  g->PushState(G::Color);
  g->SetColor(0xFFFF0000u);
  CurrentColor(c);
  EXPECT_EQ(c[0], 0xFFFF);
  g->PopState(G::Color);
  CurrentColor(c);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[1], 0xFFFF);

  // Format-derived states.
  Back()->HandleConfigStateBasedOnSrcFormat(static_cast<RSBFormat>(0x21302));
  EXPECT_EQ(st.AlphaTestTop(), 0);
  EXPECT_EQ(st.BlendTop(), 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  g->SetBlendArg(G::OneOneAdd);
  Back()->HandleConfigStateBasedOnSrcFormat(static_cast<RSBFormat>(0xC4404));
  EXPECT_EQ(st.AlphaTestTop(), 1);
  EXPECT_EQ(st.BlendTop(), 1);
  EXPECT_EQ(st.BlendArgTop(), G::SrcAlphaInvSrcAlphaAdd);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  Back()->HandleConfigStateBasedOnSrcFormat(static_cast<RSBFormat>(0x45402));
  EXPECT_EQ(st.AlphaTestTop(), 1);
  EXPECT_EQ(st.BlendTop(), 0);
}

// Pushes beyond the capacity and pops at the base are ignored instead of
// running past the arrays.
TEST_F(G2d, StackLimitsAreKept) {
  auto& st = Back()->States();
  EXPECT_EQ(st.m_colorCapacity, 3);
  g->SetColor(0xFF000001u);
  for (int i = 0; i < 5; ++i) {
    g->PushState(G::Color);
    g->SetColor(0xFF000002u + i);
  }
  EXPECT_EQ(st.m_colorDepth, 3);
  EXPECT_EQ(st.ColorTop().argb, 0xFF000006u);  // the ignored pushes left the top in place
  g->PopState(G::Color);
  EXPECT_EQ(st.ColorTop().argb, 0xFF000002u);
  g->PopState(G::Color);
  g->PopState(G::Color);
  g->PopState(G::Color);
  EXPECT_EQ(st.m_colorDepth, 1);
  EXPECT_EQ(st.ColorTop().argb, 0xFF000001u);
  // Blend flag and argument stay in step at the limit.
  for (int i = 0; i < 4; ++i) g->PushState(G::Blend);
  EXPECT_EQ(st.m_blendDepth, 3);
  EXPECT_EQ(st.m_blendArgDepth, 3);
  for (int i = 0; i < 4; ++i) g->PopState(G::Blend);
  EXPECT_EQ(st.m_blendDepth, 1);
  EXPECT_EQ(st.m_blendArgDepth, 1);

  // Transforms: 32 levels, GL's stack left balanced.
  GLint glDepth = 0;
  for (int i = 0; i < 40; ++i) g->PushTransform();
  EXPECT_EQ(Back()->TransformDepth(), 32);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &glDepth);
  EXPECT_EQ(glDepth, 32);
  for (int i = 0; i < 40; ++i) g->PopTransform();
  EXPECT_EQ(Back()->TransformDepth(), 1);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &glDepth);
  EXPECT_EQ(glDepth, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(G2d, TransformsPostMultiplyInSoftwareAndGl) {
  const CMatrix2d* m = nullptr;
  const CVector2d* v = nullptr;
  g->Rotate(90 << 16);
  g->GetTransform(&m, &v);
  ASSERT_NE(m, nullptr);
  const int s90 = CMathFixed::Sin(90 << 16);
  EXPECT_NEAR(m->m[0], 0, 2);
  EXPECT_EQ(m->m[1], s90);
  EXPECT_EQ(m->m[2], -s90);
  EXPECT_EQ(Back()->TransformFlags(), CGraphics2d_Lite_OGLES::kRotated);

  g->LoadIdentity();
  g->Scale(0x20000, 0x20000);
  g->Translate(3 << 16, 5 << 16);
  g->GetTransform(nullptr, &v);
  EXPECT_EQ(v->x, 6 << 16);
  EXPECT_EQ(v->y, 10 << 16);
  EXPECT_EQ(Back()->TransformFlags(), 3);

  // Load and multiply: the software copy follows (a = e0, b = e2, c = e1, d = e3).
  CMatrix2d n;
  n.m[0] = 0x10000;
  n.m[1] = 0;
  n.m[2] = 0x8000;
  n.m[3] = 0x10000;
  const CVector2d u(1 << 16, 2 << 16);
  g->LoadTransform(&n, &u);
  g->MultiplyTransform(&n, &u);
  const auto& t = Back()->SoftwareTransform();
  EXPECT_EQ(t.b, 0x10000);  // 0.5 + 0.5
  EXPECT_EQ(t.tx, (1 << 16) + (1 << 16) + (1 << 15) * 2);
  EXPECT_EQ(t.ty, 4 << 16);
  EXPECT_EQ(Back()->TransformFlags(), 7);

  // A 10 x 2 rectangle after a 90 degree turn comes out 2 wide and 10 high.
  g->LoadIdentity();
  g->SetColor(0xFFFFFFFFu);
  g->Translate(100 << 16, 100 << 16);
  g->Rotate(90 << 16);
  Rect(0, 0, 10, 2);
  const Box b = Drawn(90, 90, 30, 30);
  EXPECT_EQ(b.x0, 98);
  EXPECT_EQ(b.y0, 100);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Height(), 10);
  // After Scale 2 a translation moves twice as far on the screen.
  g->LoadIdentity();
  g->Scale(0x20000, 0x20000);
  g->Translate(100 << 16, 10 << 16);
  Rect(0, 0, 1, 1);
  const Box s = Drawn(190, 10, 20, 20);
  EXPECT_EQ(s.x0, 200);
  EXPECT_EQ(s.y0, 20);
  EXPECT_EQ(s.Width(), 2);
}

TEST_F(G2d, SurfacesDrawOverTheirTilesPixelExact) {
  TileLimit(64);
  {
    CRenderSurface_OGLES_Texture image;
    ASSERT_EQ(LoadImage(image, 100, 50), 1);
    ASSERT_EQ(image.m_textureCount, 2);
    g->Draw(image, G::FlipNone, nullptr);
    const int16_t* q = Back()->m_quad;
    // The second piece: x 64..100, s 1..2303 (36 wide in a 64 texture).
    EXPECT_EQ(q[0], 64);
    EXPECT_EQ(q[8], 100);
    EXPECT_EQ(q[2], 1);
    EXPECT_EQ(q[10], 2303);
    EXPECT_EQ(Back()->m_primitiveCount, 2);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) ASSERT_TRUE(Shows(At(x, y), Pixel(x, y))) << x << "," << y;
    // The first tile alone: x 0..64, s 1..4095.
    const CRectangle left{0, 0, 64, 50};
    g->Draw(image, G::FlipNone, &left);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[8], 64);
    EXPECT_EQ(q[2], 1);
    EXPECT_EQ(q[10], 4095);
    // Mirrored across both tiles.
    Begin();
    g->Draw(image, G::FlipHorizontal, nullptr);
    for (int y = 0; y < 50; y += 7)
      for (int x = 0; x < 100; ++x) ASSERT_TRUE(Shows(At(x, y), Pixel(99 - x, y))) << x << "," << y;
  }
  TileLimit(256);
  CRenderSurface_OGLES_Texture small;
  ASSERT_EQ(LoadImage(small, 32, 32), 1);
  Begin();
  g->Translate(200 << 16, 100 << 16);
  const CRectangle part{5, 5, 20, 10};
  g->Draw(small, G::FlipNone, &part);
  const int16_t* q = Back()->m_quad;
  const int16_t want[16] = {0,  0, 641,  3455, 0,  10, 641,  2177,
                            20, 0, 3199, 3455, 20, 10, 3199, 2177};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(q[i], want[i]) << "short " << i;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_TRUE(Shows(At(200 + x, 100 + y), Pixel(5 + x, 5 + y))) << x << "," << y;
  EXPECT_EQ(At(220, 100), kBlack);
  // Flip 1 swaps only the s values.
  g->Draw(small, G::FlipHorizontal, &part);
  const int16_t flipped[16] = {0,  0, 3199, 3455, 0,  10, 3199, 2177,
                               20, 0, 641,  3455, 20, 10, 641,  2177};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(q[i], flipped[i]) << "short " << i;
  for (int x = 0; x < 20; ++x) ASSERT_TRUE(Shows(At(200 + x, 103), Pixel(24 - x, 8))) << x;
  // The texture environment modulates only for the constant-alpha arguments.
  EXPECT_EQ(Back()->m_texEnvMode, GL_REPLACE);
  g->Enable(G::Blend);
  g->SetBlendArg(G::ConstAlphaInvConstAlphaAdd);
  g->Draw(small, G::FlipNone, &part);
  EXPECT_EQ(Back()->m_texEnvMode, GL_MODULATE);
  // The colour is given back after the draw.
  GLfixed c[4] = {};
  g->SetColor(0x80102030u);
  g->Draw(small, G::FlipNone, &part);
  CurrentColor(c);
  EXPECT_EQ(c[0], 0x10 * 257);
  // An uninitialised surface draws nothing.
  CRenderSurface_OGLES_Texture none;
  const int before = Back()->m_primitiveCount;
  g->Draw(none, G::FlipNone, nullptr);
  EXPECT_EQ(Back()->m_primitiveCount, before);
}

// Magnified images keep their edges: an image narrower and lower than its
// power-of-two texture, one tile and two, drawn three times its size shows its
// last column and its last row in their own colours (the padding beyond them
// used to be blended in, a thin line along the image's edges).
TEST_F(G2d, MagnifiedImagesKeepTheirEdgeColours) {
  constexpr uint32_t kEdge = 0xFFE0C040u;
  const struct { int w, h, tileLimit, tiles; } cases[] = {{12, 10, 256, 1}, {70, 20, 64, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    TileLimit(c.tileLimit);
    CRenderSurface_OGLES_Texture image;
    ASSERT_EQ(LoadImage(image, c.w, c.h, true, [](int, int) { return kEdge; }), 1);
    ASSERT_EQ(image.m_textureCount, c.tiles);
    Begin();
    g->Translate(10 << 16, 10 << 16);
    g->Scale(0x30000, 0x30000);
    g->Draw(image, G::FlipNone, nullptr);
    g->LoadIdentity();
    const int right = 10 + 3 * c.w - 1, bottom = 10 + 3 * c.h - 1;
    for (int y = 10; y <= bottom; ++y) ASSERT_EQ(At(right, y), kEdge) << "last column, row " << y;
    for (int x = 10; x <= right; ++x) ASSERT_EQ(At(x, bottom), kEdge) << "last row, column " << x;
    EXPECT_EQ(At(right + 2, 20), kBlack);
  }
}

TEST_F(G2d, ConfiguredAlphaImageBlendsOverTheBackground) {
  CRenderSurface_OGLES_Texture image;
  ASSERT_EQ(
      LoadImage(image, 16, 16, true, [](int x, int) { return x < 8 ? 0x00FFFFFFu : 0xFFFFFFFFu; }),
      1);
  g->Enable(G::ConfigStateBasedOnSrcFormat);
  g->Draw(image, G::FlipNone, nullptr);
  EXPECT_EQ(Back()->States().BlendTop(), 1);
  EXPECT_EQ(At(2, 2), kBlack);
  EXPECT_EQ(At(12, 2), 0xFFFFFFFFu);
}

TEST_F(G2d, PrimitivesHonourAlphaTestAndColourKey) {
  g->Enable(G::AlphaTest);
  g->SetColor(0x00FFFFFFu);
  Rect(0, 0, 10, 10);
  EXPECT_EQ(At(5, 5), kBlack);
  g->SetColor(0x01FFFFFFu);
  Rect(0, 0, 10, 10);
  EXPECT_NE(At(5, 5), kBlack);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  g->Disable(G::AlphaTest);

  g->Enable(G::ColorKeyTest);
  g->SetColor(0xFFFF00FFu);
  Rect(20, 0, 30, 10);
  g->SetColor(0x80FF00FFu);
  Rect(20, 0, 30, 10);
  EXPECT_EQ(At(25, 5), kBlack);
  g->Disable(G::ColorKeyTest);
  g->SetColor(0xFFFF00FFu);
  Rect(20, 0, 30, 10);
  EXPECT_EQ(At(25, 5), 0xFFFF00FFu);

  // Polygon (triangle fan) and lines.
  g->SetColor(0xFF00FF00u);
  verts = {40, 0, 60, 0, 60, 20, 40, 20};
  g->SetVertexPositionCoords(2, G::kTypeInt16, 4, verts.data());
  g->Draw(G::Polygon, 0, 4);
  EXPECT_EQ(At(50, 10), 0xFF00FF00u);
  const std::vector<int8_t> line = {70, 5, 90, 5};
  g->SetVertexPositionCoords(2, G::kTypeInt8, 2, line.data());
  g->Draw(G::Lines, 0, 2);
  EXPECT_GT(Drawn(70, 3, 20, 5).Width(), 15);
  // Three-component vertices carry a depth value.
  verts = {100, 0, -7, 110, 10, -7};
  g->SetVertexPositionCoords(3, G::kTypeInt16, 6, verts.data());
  g->Draw(G::Rectangles, 0, 2);
  EXPECT_EQ(At(105, 5), 0xFF00FF00u);
  EXPECT_EQ(CGraphics2d_OGLES_GetGLTypeFromClassId(G::kTypeFixed), static_cast<unsigned>(GL_FIXED));
  EXPECT_EQ(CGraphics2d_OGLES_GetGLTypeFromClassId(7), 0u);
}

// Rectangles take whole pairs: an odd count leaves the last vertex out
// instead of reading one past the array (ASan watches the heap copy).
TEST_F(G2d, OddRectangleCountDrawsWholePairsOnly) {
  g->SetColor(0xFFFFFFFFu);
  auto* three = new int16_t[6]{0, 0, 10, 10, 30, 30};
  g->SetVertexPositionCoords(2, G::kTypeInt16, 4, three);
  g->Draw(G::Rectangles, 0, 3);
  EXPECT_EQ(Back()->m_primitiveCount, 1);
  EXPECT_NE(At(5, 5), kBlack);
  EXPECT_EQ(At(20, 20), kBlack);
  g->Draw(G::Lines, 0, 3);
  EXPECT_EQ(Back()->m_primitiveCount, 2);
  delete[] three;
}

// Notes the alpha-test and colour-key flags each primitive is drawn with.
class SpyRenderer : public CGraphics2d_Lite_OGLES {
 public:
  void Draw(Primitive primitive, int first, int count) override {
    flags.push_back(States().AlphaTestTop() | States().ColorKeyTop() << 1);
    CGraphics2d_Lite_OGLES::Draw(primitive, first, count);
  }
  using CGraphics2d_Lite_OGLES::Draw;
  std::vector<int> flags;
};

TEST_F(G2d, FillAndFramesThroughTheSingleton) {
  {
    SpyRenderer spy;
    ASSERT_EQ(spy.Initialize(), 1);
    spy.RenderBegin();
    CApp::Running()->m_graphics2d = &spy;
    auto& st = spy.States();
    spy.Enable(G::AlphaTest);
    spy.Enable(G::ColorKeyTest);
    // Above 0xF0 the alpha test is off for the draw; the colour key always.
    CDrawUtil::Fill(0, 0, 10, 10, 0xF0FFFFFFu, G::Rectangles);
    CDrawUtil::Fill(0, 0, 10, 10, 0xF1FFFFFFu, G::Rectangles);
    CApp::Running()->m_graphics2d = g;
    EXPECT_EQ(spy.flags, (std::vector<int>{1, 0}));
    EXPECT_NE(At(5, 5), kBlack);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(st.AlphaTestTop(), 1);
    EXPECT_EQ(st.ColorKeyTop(), 1);
    EXPECT_EQ(st.m_alphaTestDepth, 1);
    EXPECT_EQ(st.m_colorKeyDepth, 1);
    EXPECT_EQ(st.ColorTop().argb, 0xF1FFFFFFu);
  }

  Begin();
  CDrawUtil::DrawFrame(CRectangle{10, 10, 20, 20}, 0xFFFFFFFFu, 2,
                       static_cast<CDrawUtil::eDrawFrameFlags>(15));
  EXPECT_EQ(Drawn(0, 0, 40, 40).Width(), 0);
  CDrawUtil::DrawFrame(CRectangle{10, 10, 20, 20}, 0xFFFFFFFFu, 2,
                       static_cast<CDrawUtil::eDrawFrameFlags>(3));
  EXPECT_NE(At(10, 20), kBlack);
  EXPECT_NE(At(29, 20), kBlack);
  EXPECT_EQ(At(20, 10), kBlack);
  EXPECT_EQ(At(20, 29), kBlack);
  EXPECT_EQ(At(12, 20), kBlack);
  Begin();
  CDrawUtil::DrawFrame(CRectangle{10, 10, 20, 20}, 0xFFFFFFFFu, 2,
                       static_cast<CDrawUtil::eDrawFrameFlags>(0));
  EXPECT_NE(At(20, 10), kBlack);
  EXPECT_NE(At(20, 29), kBlack);
  EXPECT_EQ(At(20, 20), kBlack);
  const Box b = Drawn(0, 0, 40, 40);
  EXPECT_EQ(b.Width(), 20);
  EXPECT_EQ(b.Height(), 20);
}

TEST_F(G2d, TiledImageRepeatsAndRestoresTheTransform) {
  CRenderSurface_OGLES_Texture image;
  ASSERT_EQ(LoadImage(image, 10, 10), 1);
  g->Translate(7 << 16, 3 << 16);
  CDrawUtil::RenderImageTiled(&image, 0, 0, 25, 15);
  EXPECT_EQ(Back()->m_primitiveCount, 6);
  EXPECT_EQ(Back()->TransformDepth(), 1);
  EXPECT_EQ(Back()->SoftwareTransform().tx, 7 << 16);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 25; ++x)
      ASSERT_TRUE(Shows(At(7 + x, 3 + y), Pixel(x % 10, y % 10))) << x << "," << y;
  EXPECT_EQ(At(7 + 25, 3), kBlack);
  EXPECT_EQ(At(7, 3 + 15), kBlack);
  CDrawUtil::RenderImageTiled(nullptr, 0, 0, 25, 15);
  EXPECT_EQ(Back()->m_primitiveCount, 6);
}

// A program that notes every geometry component it replays: the colour in
// force, whether depth writes are on and the vertices in the buffer.
class LoggingProgram : public CGraphics2d_Lite_OGLES::DisplayProgram {
 public:
  struct Entry {
    uint32_t argb;
    bool depthWrites;
    int vertices;
  };
  void ExecuteSpecial(Component* c) override {
    CGraphics2d_Lite_OGLES::DisplayProgram::ExecuteSpecial(c);
    if (c->subkind >= 0x30 && m_renderer != nullptr) {
      GLboolean mask = 0;
      glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
      log.push_back({m_renderer->States().ColorTop().argb, mask != 0, c->Buffer()->VertexCount()});
    }
  }
  std::vector<Entry> log;
};

class Programs : public G2d {
 protected:
  void SetUp() override {
    G2d::SetUp();
    const G::IDisplayProgram::CreationInfo info = {256, 256, 0, 0x19000, 0, 0, 0, 0};
    ASSERT_EQ(program.Initialize(info), 1);
  }
  void Record(G::IDisplayProgram::Mode mode) { g->DisplayListBegin(program, mode); }
  void Replay() {
    g->DisplayListEnd();
    Begin();
    program.log.clear();
    g->Run(program);
  }
  LoggingProgram program;
};

TEST_F(Programs, CreationBlockAndFactory) {
  EXPECT_EQ(program.m_vertexBytes, 1920);
  EXPECT_EQ(program.m_indexBytes, 192);
  EXPECT_EQ(program.GetAbstraction(), ICGraphics::Hardware);
  const G::IDisplayProgram::CreationInfo sized = {16, 0, 1, 4096, 1, 10, 8, 6};
  ASSERT_EQ(program.Initialize(sized), 1);
  EXPECT_EQ(program.m_vertexBytes, 80);
  EXPECT_EQ(program.m_indexBytes, 12);
  EXPECT_EQ(program.m_grow, 1);
  G::IDisplayProgram* made = G::IDisplayProgram::CreateInstance(ICGraphics::Hardware);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetLayer(), 0);
  made->SetLayer(4);  // not recording: only stored
  EXPECT_EQ(made->GetLayer(), 4);
  delete made;
}

TEST_F(Programs, LayersReplayInAscendingOrder) {
  Record(G::IDisplayProgram::FastAndCompact);
  program.SetLayer(5);
  g->SetColor(0xFFFF0000u);
  Rect(0, 0, 20, 20);
  Rect(40, 0, 60, 20);
  program.SetLayer(2);
  g->SetColor(0xFF0000FFu);
  Rect(10, 0, 50, 20);
  EXPECT_EQ(At(15, 10), kBlack);  // nothing reaches the screen while recording
  Replay();
  ASSERT_EQ(program.log.size(), 2u);
  EXPECT_EQ(program.log[0].argb, 0xFF0000FFu);
  EXPECT_EQ(program.log[1].argb, 0xFFFF0000u);
  EXPECT_EQ(program.log[1].vertices, 8);
  // The layer-5 rectangles went over the layer-2 one.
  EXPECT_EQ(At(15, 10), 0xFFFF0000u);
  EXPECT_EQ(At(30, 10), 0xFF0000FFu);
  EXPECT_EQ(At(45, 10), 0xFFFF0000u);
  // Replays are repeatable.
  Replay();
  EXPECT_EQ(program.log.size(), 2u);
}

TEST_F(Programs, AutoAdvanceKeepsPaintersOrderWhileFastModeBatches) {
  auto draw = [&] {
    g->SetColor(0xFFFF0000u);
    Rect(0, 0, 20, 20);
    g->SetColor(0xFF0000FFu);
    Rect(10, 0, 30, 20);
    g->SetColor(0xFFFF0000u);
    Rect(20, 0, 40, 20);
  };
  Record(G::IDisplayProgram::PaintersAlgorithmAutoAdvanceLayers);
  draw();
  EXPECT_EQ(program.GetLayer(), 2);
  Replay();
  ASSERT_EQ(program.log.size(), 3u);
  EXPECT_EQ(program.log[0].argb, 0xFFFF0000u);
  EXPECT_EQ(program.log[1].argb, 0xFF0000FFu);
  EXPECT_EQ(program.log[2].argb, 0xFFFF0000u);
  EXPECT_EQ(At(15, 10), 0xFF0000FFu);
  EXPECT_EQ(At(25, 10), 0xFFFF0000u);

  program.SetLayer(0);
  Record(G::IDisplayProgram::FastAndCompact);
  draw();
  Replay();
  ASSERT_EQ(program.log.size(), 2u);
  EXPECT_EQ(program.log[0].argb, 0xFFFF0000u);
  EXPECT_EQ(program.log[0].vertices, 8);  // both reds in one buffer
  EXPECT_EQ(program.log[1].argb, 0xFF0000FFu);
  EXPECT_EQ(At(25, 10), 0xFF0000FFu);
}

TEST_F(Programs, DepthModeReplaysOpaqueFirstWithDepthWrites) {
  Record(G::IDisplayProgram::BestApproximationToPaintersAlgorithm);
  g->SetColor(0xFFFF0000u);
  Rect(0, 0, 20, 20);
  g->Enable(G::Blend);
  g->SetColor(0x8000FF00u);
  Rect(10, 0, 30, 20);
  g->Disable(G::Blend);
  Replay();
  ASSERT_EQ(program.log.size(), 2u);
  EXPECT_EQ(program.log[0].argb, 0xFFFF0000u);
  EXPECT_TRUE(program.log[0].depthWrites);
  EXPECT_EQ(program.log[1].argb, 0x8000FF00u);
  EXPECT_FALSE(program.log[1].depthWrites);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  const uint32_t mixed = At(15, 10);
  EXPECT_GT(mixed >> 16 & 0xFF, 0x60u);
  EXPECT_GT(mixed >> 8 & 0xFF, 0x60u);
  EXPECT_EQ(At(25, 10) >> 16 & 0xFF, 0u);
}

TEST_F(Programs, DirectModeReplaysNothing) {
  Record(G::IDisplayProgram::Direct);
  g->SetColor(0xFFFFFFFFu);
  Rect(0, 0, 10, 10);
  EXPECT_NE(At(5, 5), kBlack);  // drawn at once
  Replay();
  EXPECT_TRUE(program.log.empty());
  EXPECT_EQ(At(5, 5), kBlack);
}

TEST_F(Programs, RecordedSurfacesTransformsAndBoundTextures) {
  CRenderSurface_OGLES_Texture image;
  ASSERT_EQ(LoadImage(image, 16, 16), 1);
  Record(G::IDisplayProgram::PaintersAlgorithmAutoAdvanceLayers);
  g->Translate(100 << 16, 20 << 16);
  g->Draw(image, G::FlipNone, nullptr);
  g->SetColor(0xFFFF0000u);
  Rect(0, 20, 16, 24);
  g->SetColor(0xFFFFFFFFu);
  g->LoadIdentity();
  g->Translate(200 << 16, 20 << 16);
  g->Scale(0x20000, 0x10000);
  g->Draw(image, G::FlipNone, nullptr);
  g->LoadIdentity();
  Replay();
  ASSERT_EQ(program.log.size(), 3u);
  for (int y = 0; y < 16; y += 5)
    for (int x = 0; x < 16; ++x)
      ASSERT_TRUE(Shows(At(100 + x, 20 + y), Pixel(x, y))) << x << "," << y;
  EXPECT_EQ(At(105, 42), 0xFFFF0000u);
  EXPECT_EQ(At(100, 36), kBlack);
  // The scaled copy is twice as wide: its vertices went through the software transform.
  EXPECT_EQ(Drawn(190, 20, 50, 1).x0, 200);
  EXPECT_EQ(Drawn(190, 20, 50, 1).Width(), 32);
  EXPECT_EQ(At(215, 23) >> 8 & 0xFF, 12u);

  // A texture component whose texture is bound issues no bind: unbind
  // behind the renderer's back and watch the binding stay 0.
  class Sneaky : public LoggingProgram {
   public:
    void ExecuteSpecial(Component* c) override {
      if (c->subkind == 0x20 && c->Payload()[0] != 0 &&
          m_renderer->m_boundTexture == c->Payload()[0]) {
        glBindTexture(GL_TEXTURE_2D, 0);
        LoggingProgram::ExecuteSpecial(c);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        rebinds += bound != 0;
        ++checked;
        return;
      }
      LoggingProgram::ExecuteSpecial(c);
    }
    int rebinds = 0, checked = 0;
  };
  Sneaky sneaky;
  const G::IDisplayProgram::CreationInfo info = {256, 256, 0, 0x19000, 0, 0, 0, 0};
  ASSERT_EQ(sneaky.Initialize(info), 1);
  g->DisplayListBegin(sneaky, G::IDisplayProgram::PaintersAlgorithmAutoAdvanceLayers);
  g->Draw(image, G::FlipNone, nullptr);
  g->SetColor(0xFFFFFF00u);
  g->Draw(image, G::FlipNone, nullptr);
  g->DisplayListEnd();
  g->Run(sneaky);
  EXPECT_EQ(sneaky.checked, 1);
  EXPECT_EQ(sneaky.rebinds, 0);
}

// Faults mended: a full arena and an over-long stream refuse the draw
// instead of running past their memory; a text component without its end
// word stops at its length.
TEST_F(Programs, FullArenaDropsDrawsAndTextStopsAtItsLength) {
  const G::IDisplayProgram::CreationInfo tiny = {8, 0, 0, 200, 1, 4, 4, 6};
  ASSERT_EQ(program.Initialize(tiny), 1);
  Record(G::IDisplayProgram::FastAndCompact);
  for (int i = 0; i < 10; ++i) {
    g->SetColor(0xFF000000u | static_cast<uint32_t>(i * 20 + 10) << 16);
    Rect(i * 10, 0, i * 10 + 5, 5);
  }
  Replay();
  EXPECT_LT(program.log.size(), 10u);

  // Pools smaller than one branch still take it.
  const G::IDisplayProgram::CreationInfo pools = {4, 4, 0, 0x19000, 0, 0, 0, 0};
  ASSERT_EQ(program.Initialize(pools), 1);
  Record(G::IDisplayProgram::FastAndCompact);
  for (int i = 0; i < 5; ++i) {
    g->SetColor(0xFF000000u | static_cast<uint32_t>(i * 40 + 10) << 8);
    Rect(i * 10, 0, i * 10 + 5, 5);
  }
  Replay();
  EXPECT_EQ(program.log.size(), 5u);
  EXPECT_EQ(At(42, 2), 0xFF00AA00u);

  // Only the words within the component run.
  alignas(8) uint8_t raw[64] = {};
  auto* c = reinterpret_cast<CGraphicsAbstract::DisplayProgram::Component*>(raw);
  c->kind = 2;
  c->length = 16 + 5 * 4;
  const uint32_t words[7] = {
      CGraphics2dAbstract::DisplayProgram::kSetColor,    0x10000,     0x10000, 0, 0,
      CGraphics2dAbstract::DisplayProgram::kSetBlendArg, G::OneOneAdd};
  memcpy(c->Payload(), words, sizeof words);
  program.ExecuteText(c);
  EXPECT_EQ(Back()->States().ColorTop().argb, 0xFFFF0000u);
  EXPECT_EQ(Back()->States().BlendArgTop(), G::SrcAlphaInvSrcAlphaAdd);
  // SetClip arguments arrive as their low 16 bits.
  const uint32_t clip[6] = {CGraphics2dAbstract::DisplayProgram::kSetClip, 0x10005, 6, 0x20007, 8,
                            CGraphics2dAbstract::DisplayProgram::kEnd};
  c->length = 16 + 6 * 4;
  memcpy(c->Payload(), clip, sizeof clip);
  program.ExecuteText(c);
  EXPECT_EQ(g->GetClip().x, 5);
  EXPECT_EQ(g->GetClip().width, 7);
}

TEST(ComponentTree, LevelTables) {
  using R = CGraphics2d_Lite_OGLES;
  EXPECT_EQ(R::GetLevelIdx(2, R::DisplayProgram::kBlend), 0);
  EXPECT_EQ(R::GetLevelIdx(3, R::DisplayProgram::kBlend), 1);
  EXPECT_EQ(R::GetLevelIdx(4, R::DisplayProgram::kLayer), 0);
  EXPECT_EQ(R::GetLevelIdx(5, R::DisplayProgram::kGeometry), 7);
  EXPECT_EQ(R::GetLevelIdx(1, R::DisplayProgram::kBlend), -1);
  for (int id = 0; id < 8; ++id) EXPECT_EQ(R::GetMinComponentLength(id) % 8, 0) << id;
  EXPECT_EQ(R::GetMinComponentLength(R::DisplayProgram::kGeometry), 32);
}

TEST(ComponentTree, ConditionsAndEquality) {
  using Core = CGraphicsAbstract::DisplayProgram;
  Core::PriorityStacks st;
  ASSERT_EQ(st.Initialize(2, 4, 10), 1);
  st.m_conditions[0] = {3, 0, -1};
  st.m_results[0][0] = 0;
  st.m_results[0][1] = 1;
  alignas(8) uint8_t a[48] = {}, b[48] = {};
  auto* ca = reinterpret_cast<Core::Component*>(a);
  auto* cb = reinterpret_cast<Core::Component*>(b);
  EXPECT_EQ(st.GetResult(0, ca, cb), 0);  // empty candidate: the first result
  ca->kind = cb->kind = 1;
  ca->subkind = cb->subkind = 0x10;
  ca->length = cb->length = 20;
  ca->Payload()[0] = 3;
  cb->Payload()[0] = 5;
  EXPECT_EQ(st.GetResult(0, ca, cb), 0);       // sibling above
  EXPECT_EQ(st.GetResult(0, cb, ca), 1);       // sibling below
  EXPECT_EQ(st.GetResult(0, ca, nullptr), 1);  // -1 in place of a sibling
  EXPECT_FALSE(*ca == *cb);
  cb->Payload()[0] = 3;
  EXPECT_TRUE(*ca == *cb);
  cb->length = 24;  // equal leading words, other length
  EXPECT_FALSE(*ca == *cb);
  // Level stacks: full levels refuse, the base stays.
  for (int i = 0; i < 6; ++i) st.Push(1);
  EXPECT_EQ(st.m_levels[1].depth, 4);
  for (int i = 0; i < 6; ++i) st.Pop(1);
  EXPECT_EQ(st.m_levels[1].depth, 1);
  EXPECT_EQ(CIndexVertexBuffer::IndexSizeOf(G::kTypeUInt16), 2);
  EXPECT_EQ(CIndexVertexBuffer::IndexSizeOf(0x013F9702), 4);
  EXPECT_EQ(CIndexVertexBuffer::IndexSizeOf(7), 0xFF);
}

TEST(ComponentTree, SeparateBuffersMatchByDeclarations) {
  using Core = CGraphicsAbstract::DisplayProgram;
  struct Bare : Core {
    void ExecuteText(Component*) override {}
    void ExecuteSpecial(Component*) override {}
  } core;
  ASSERT_EQ(core.InitializeCore(16, 16, 0, 0, 256), 1);
  const CVertexAttribute::Decl pos[2] = {{0, 0, G::kTypeInt16, 2, 4, 1, 0}, {}};
  const CVertexAttribute::Decl pos3[2] = {{0, 0, G::kTypeInt16, 3, 8, 1, 0}, {}};
  CVertexBuffer* a = core.AquireVtxBuffer(64, pos, 12, G::kTypeUInt16);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetClassId(), CIndexVertexBuffer::kClassId);
  EXPECT_EQ(a->m_stride, 4);
  EXPECT_EQ(static_cast<CIndexVertexBuffer*>(a)->m_indexSize, 2);
  EXPECT_EQ(core.AquireVtxBuffer(999, pos, 12, G::kTypeUInt16), a);  // sizes are not compared
  EXPECT_NE(core.AquireVtxBuffer(64, pos3, 12, G::kTypeUInt16), a);
  CVertexBuffer* plain = core.AquireVtxBuffer(64, pos, 0, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetClassId(), CVertexBuffer::kClassId);
  core.ClearCore();
  EXPECT_EQ(core.m_list, nullptr);
}

// The demo's frame, kept as a PNG the way the demo keeps it and read back.
TEST_F(G2d, DemoFrameIsWrittenAndShowsItsParts) {
  demo2d::Frame frame;
  ASSERT_TRUE(frame.Load());
  frame.Draw(*g);
  kq::testing::TempDir dir;
  const std::string path = dir.file("vaylogame_2d_frame.png");
  ASSERT_TRUE(gl.SavePng(path));
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> px(static_cast<size_t>(image.width) * image.height);
  ASSERT_NE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr), 0);
  ASSERT_EQ(image.width, static_cast<uint32_t>(kW));
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * kW + x]; };
  EXPECT_EQ(at(5, 5), demo2d::kBackground);
  EXPECT_EQ(at(50, 50), 0xFFD02020u);
  EXPECT_EQ(at(221, 60), 0xFFFFFFFFu);          // frame edge
  EXPECT_EQ(at(231, 60), 0xFFFFD000u);          // left edge of the inner frame
  EXPECT_EQ(at(260, 30), demo2d::kBackground);  // its top edge is left out
  // The repeated image is held as r5g6b5: channels within a 5-bit step.
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
      if (d < -8 || d > 8) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(at(20 + 24 + 5, 140 + 3), demo2d::TilePixel(5, 3))) << std::hex << at(49, 143);
  EXPECT_TRUE(near(at(20 + 48, 150), 0xFFE0E0E0u));  // a repeat's border
  EXPECT_EQ(at(270, 220), 0xFFFF9020u);              // the disc's opaque middle
  EXPECT_EQ(at(240, 141), 0xFF3070C0u);              // a stripe outside the disc
  EXPECT_EQ(at(400, 180), 0xFFF0F040u);              // inside the clip
  EXPECT_EQ(at(330, 180), demo2d::kBackground);      // outside it
}

}  // namespace graphics2d_test
