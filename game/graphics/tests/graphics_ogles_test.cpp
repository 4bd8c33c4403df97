// The OpenGL ES device, GL texture and framebuffer surfaces, texture objects
// and the platform's window device, on the headless GLES context: what they
// draw is read back.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "AppScope.h"
#include "CApplet.h"
#include "CGameApp.h"
#include "CGraphics_Android.h"
#include "CInputStream.h"
#include "CTexture.h"
#include "FakeJavaCallbacks.h"
#include "GL_Android.h"
#include "ICCore.h"
#include "ImageWriters.h"
#include "CRootNode.h"
#include "JNILink.h"
#include "SamplePackFiles.h"
#include "kq/testing.h"

namespace graphics_ogles_test {

using P = ICRenderSurface::Param;
using S = ICRenderSurface;

// A 300 x 200 image fits whole on this screen, while the 520 x 520 one in TileCountsAtTheLimit is
// compared only where the two overlap.
constexpr int kScreenW = 480, kScreenH = 320;

// 0xAARRGGBB of image pixel (x, y), top row 0: no two neighbours alike.
uint32_t ImagePixel(int x, int y) {
  // Alpha is 0xFF throughout, so an image pixel can't equal a cleared one with alpha 0, and
  // formats without alpha read back the same. For example, (10, 3) gives red 70, green 15 and blue
  // 13, that is 0xFF460F0D.
  return 0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 |
         static_cast<uint32_t>((y * 5) & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
}

// RGBA bytes as glReadPixels gives them.
uint32_t Rgba(uint32_t argb) {
  // Red and blue change places; green and alpha stay. 0xFF102030 becomes 0xFF302010, whose bytes
  // in little-endian memory are 10 20 30 FF.
  return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16 | (argb & 0xFF000000u);
}

// Pixels outside the framebuffer keep the fill value, which lets a caller find out how large the
// attached texture is. At four bytes a pixel the rows meet GL's default pack alignment, so the
// vector has no gaps.
std::vector<uint32_t> Read(int x, int y, int w, int h, uint32_t fill = 0) {
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, fill);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

// Rows of the read-back (bottom first) against the image drawn upright.
::testing::AssertionResult ShowsImage(const std::vector<uint32_t>& got, int w, int h) {
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      // GL counts rows from the bottom: with h = 200, read-back row 0 is compared with image row
      // 199 and row 199 with image row 0.
      const uint32_t want = Rgba(ImagePixel(x, h - 1 - r));
      if (got[static_cast<size_t>(r) * w + x] != want)
        return ::testing::AssertionFailure()
               << "at x " << x << " read-back row " << r << ": " << std::hex
               << got[static_cast<size_t>(r) * w + x] << " want " << want;
    }
  return ::testing::AssertionSuccess();
}

// The fixture sets up the context, the core and the facade but leaves the device unstarted, so a
// test can change the globals or the applet's size before it calls Start. Device and TileLimit
// need a Start that succeeded.
class GlDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    // These attributes and the scale, offset and height values below are globals that outlive the
    // fixture. They are set before the facade is fetched and the device started, and TearDown puts
    // attributes, scale and height adjustment to other values for whatever runs next.
    JNILink_initGLAttributes(888, 1, 1, 32, 8);
    __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 1.0f;
    __zemrajni_upscale_factor_x = __zemrajni_upscale_factor_y = 0x10000;
    __zemrajni_screen_offset_x = __zemrajni_screen_offset_y = 0;
    __zemrajni_screen_height_adjust = 0;
    core = ICCore::CreateInstance();
    // The core is published before the AppScope is built, and TearDown goes the other way round:
    // scope first, then the pointer, then the core.
    CApplet::m_pCore = core;
    scope = new AppScope();
    facade = static_cast<CGraphics_HAL*>(ICGraphics::GetInstance());
    ASSERT_NE(facade, nullptr);
  }
  void TearDown() override {
    delete scope;
    CApplet::m_pCore = nullptr;
    delete core;
    __zemrajni_screen_height_adjust = 0;
    __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 0.0f;
    JNILink_initGLAttributes(565, 1, 1, 0, 0);
  }
  bool Start(const ICGraphics::Param* params = nullptr) {
    // Parameter lists end at a {0, 0} entry, so an empty list is that entry alone.
    static const ICGraphics::Param kNone[] = {{0, 0}};
    return facade->Initialize(params != nullptr ? params : kNone);
  }
  // The active device is null after a refused Initialize, so this can't be dereferenced then.
  CGraphics_OGLES* Device() const { return static_cast<CGraphics_OGLES*>(facade->m_activeDevice); }
  // Lowering these two limits makes small images split into tiles. It has to come after Start,
  // which fills the limits from GL, and before the surface under test is initialized.
  void TileLimit(int edge) {
    Device()->m_description.sizeLimits[4] = edge;
    Device()->m_description.sizeLimits[5] = edge;
  }
  // A texture surface of the test image (a8b8g8r8), decoded from a PNG.
  template <class Surface>
  int LoadImage(Surface& s, int w, int h, RSBFormat format = RSBFormat_A8B8G8R8) {
    png = imagewriters::TrueColorPng(w, h, format == RSBFormat_A8B8G8R8, ImagePixel).Build();
    // The stream and its bytes are fixture members because the parameter list carries only the
    // stream's address. Closing first lets one test load several images in turn.
    in.Close();
    in.Open(png.data(), static_cast<uint32_t>(png.size()));
    const P params[] = {{S::ColorBufferFormat, format},
                        {S::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
                        {S::MimeKeyOfSourceImageStream, CRenderSurfaceBuffer::kMimeKeyPNG},
                        {0, 0}};
    return s.Initialize(params);
  }
  static int Fbo(CRenderSurface_OGLES_Texture_FBO& s, int w, int h,
                 RSBFormat depth = RSBFormat_Unknown, RSBFormat colour = RSBFormat_A8B8G8R8) {
    // The list has a fixed length, so when no depth buffer is wanted its slot repeats Width with
    // the same value, which changes nothing.
    const P params[] = {
        {S::Width, static_cast<uintptr_t>(w)},
        {S::Height, static_cast<uintptr_t>(h)},
        {S::ColorBufferFormat, colour},
        {depth != RSBFormat_Unknown ? S::DepthBufferFormat : S::Width,
         depth != RSBFormat_Unknown ? static_cast<uintptr_t>(depth) : static_cast<uintptr_t>(w)},
        {0, 0}};
    return s.Initialize(params);
  }

  // The context is declared first, so it is built before the other members and destroyed after
  // them; surfaces and device go while GL is still there.
  kq::testing::GlesContext gl{kScreenW, kScreenH};
  CApplet applet{kScreenW, kScreenH};
  ICCore* core = nullptr;
  AppScope* scope = nullptr;
  CGraphics_HAL* facade = nullptr;
  std::vector<uint8_t> png;
  CArrayInputStream in;
};

TEST_F(GlDevice, StartsWithTheWindowJavaDescribed) {
  ASSERT_TRUE(Start());
  auto* window = static_cast<CRenderSurface_OGLES_Window_Android*>(facade->m_windowSurface);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(facade->GetTargetSurface(), window);
  EXPECT_EQ(facade->GetDefaultActiveAbstractionLayer(), ICGraphics::Hardware);
  EXPECT_EQ(facade->GetDefaultColorFormat(), static_cast<ColorFormat>(0xE4404));
  uint32_t w = 0, h = 0;
  EXPECT_EQ(window->GetWidthAndHeight(w, h), 1);
  EXPECT_EQ(w, static_cast<uint32_t>(kScreenW));
  EXPECT_EQ(h, static_cast<uint32_t>(kScreenH));
  // Buffers 0, 1 and 2 are colour, depth and stencil. The third has a format although the stencil
  // flag below stays clear, so the flags and not the formats tell what the window has.
  EXPECT_EQ(window->Buffer(0)->m_format, static_cast<RSBFormat>(0xE4404));
  EXPECT_EQ(window->Buffer(1)->m_format, RSBFormat_Z32);
  EXPECT_EQ(window->Buffer(2)->m_format, static_cast<RSBFormat>(0x5F0101));
  EXPECT_NE(window->m_flags & CRenderSurface::kColorBuffer, 0u);
  EXPECT_NE(window->m_flags & CRenderSurface::kDepthBuffer, 0u);
  EXPECT_EQ(window->m_flags & CRenderSurface::kStencilBuffer, 0u);
  ICRenderSurface::Description d = {};
  EXPECT_EQ(window->GetDescription(d), 1);
  EXPECT_EQ(d.type, S::Window);
  EXPECT_EQ(d.swapEffect, 3);

  const ICGraphics::Version* v = facade->GetVersion(ICGraphics::Hardware);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->text.m_pData, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  GLint maxSize = 0, units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  const ICGraphics::Description* desc = facade->GetDescription(ICGraphics::Hardware);
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->version, v);
  // All limits start out as GL's own maximum; TileLimit later overwrites two of them.
  for (int limit : desc->sizeLimits) EXPECT_EQ(limit, maxSize);
  EXPECT_EQ(desc->textureUnits, units);
  EXPECT_EQ(desc->vertexBatchCount, 96);
  EXPECT_EQ(desc->indexBatchCount, 192);
  EXPECT_EQ(facade->GetDescription(ICGraphics::Software), nullptr);
  // Mesa allows larger textures than the 2D renderer counts with.
  int tw = 0, th = 0;
  // The tile edge is the smaller of GL's limit and 2048: a maximum of 8192 gives 2048, one of 1024
  // stays 1024.
  CRenderSurface_OGLES_Texture::GetTileSize(tw, th);
  EXPECT_EQ(tw, maxSize < 2048 ? maxSize : 2048);
  EXPECT_EQ(th, tw);
}

TEST_F(GlDevice, ScalesAndAdvertStrip) {
  // Parameters 4 and 5 are the horizontal and vertical window-to-display scales in 16.16 fixed
  // point. 0x20000 is 2.0, so the inverse kept beside it is 0.5, or 0x8000; 1.0 is its own
  // inverse.
  const ICGraphics::Param scaled[] = {{4, 0x20000}, {5, 0x10000}, {0, 0}};
  // The applet's height and the strip must be set before Start, which sizes the window from them:
  // 800 - 50 leaves 750. The width stays 480, so the scale of 2.0 doesn't touch the surface's
  // size.
  applet.m_height = 800;
  __zemrajni_screen_height_adjust = 50;
  ASSERT_TRUE(Start(scaled));
  EXPECT_EQ(core->m_displayToWindowScale[0], 0x8000);
  EXPECT_EQ(core->m_displayToWindowScale[1], 0x10000);
  EXPECT_EQ(core->m_windowToDisplayScale[0], 0x20000);
  uint32_t w = 0, h = 0;
  EXPECT_EQ(facade->m_windowSurface->GetWidthAndHeight(w, h), 1);
  EXPECT_EQ(w, 480u);
  EXPECT_EQ(h, 750u);

  // A refused Initialize on a running facade doesn't fall back to the earlier device: both device
  // and window are gone afterwards.
  const ICGraphics::Param refused[] = {{2, 1}, {0, 0}};
  EXPECT_FALSE(Start(refused));
  EXPECT_EQ(facade->m_activeDevice, nullptr);
  EXPECT_EQ(facade->m_windowSurface, nullptr);
}

TEST_F(GlDevice, WindowParameterListsAndFactories) {
  ASSERT_TRUE(Start());
  CRenderSurface_OGLES_Window_Android window;
  // The first list is refused for asking for mipmaps although it is full screen, the second for
  // lacking FullScreen. Neither may leave the surface marked as initialized.
  const P mip[] = {
      {S::FullScreen, 1}, {S::ColorBufferFormat, RSBFormat_R5G6B5}, {S::MipMappable, 1}, {0, 0}};
  const P windowed[] = {{S::ColorBufferFormat, RSBFormat_R5G6B5}, {0, 0}};
  EXPECT_EQ(window.Initialize(mip), 0);
  EXPECT_EQ(window.Initialize(windowed), 0);
  EXPECT_EQ(window.m_flags & CRenderSurface::kInitialized, 0u);
  // Nothing locks the screen: a first lock grants nothing.
  uint8_t* pixels = reinterpret_cast<uint8_t*>(1);
  int pitch = 7;
  facade->m_windowSurface->Lock(&pixels, pitch, S::LockReadWrite, nullptr);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(pitch, 0);

  struct Case {
    ICGraphics::Abstraction layer;
    S::Type type;
    S::Targetability targetability;
    int kind;  // 0 none, 1 texture, 2 framebuffer, 3 window
  };
  const Case cases[] = {
      {ICGraphics::Software, S::Window, S::NotTargetable, 0},
      {ICGraphics::Software, S::OffScreen, S::TargetableByHardware, 0},
      {ICGraphics::Hardware, S::OffScreen, S::TargetableBySoftware, 1},
      {ICGraphics::Hardware, S::OffScreen, S::NotTargetable, 1},
      {ICGraphics::Hardware, S::OffScreen, S::TargetableByHardware, 2},
      {ICGraphics::Hardware, S::OffScreen, S::TargetableBySoftwareAndHardware, 2},
      {ICGraphics::Hardware, S::Window, S::NotTargetable, 3},
  };
  for (const Case& c : cases) {
    ICRenderSurface* s = ICRenderSurface::CreateInstance(c.layer, c.type, c.targetability);
    int kind = 0;
    // The framebuffer class is tried before the texture class, so a surface that passes both casts
    // counts as a framebuffer. A null result from the factory fails all the casts and stays kind
    // 0.
    if (dynamic_cast<CRenderSurface_OGLES_Window_Android*>(s) != nullptr)
      kind = 3;
    else if (dynamic_cast<CRenderSurface_OGLES_Texture_FBO*>(s) != nullptr)
      kind = 2;
    else if (dynamic_cast<CRenderSurface_OGLES_Texture*>(s) != nullptr)
      kind = 1;
    EXPECT_EQ(kind, c.kind) << "layer " << c.layer << " type " << c.type << " targetability "
                            << c.targetability;
    if (s != nullptr) {
      EXPECT_EQ(s->GetAbstraction(), ICGraphics::Hardware);
    }
    delete s;
  }
  EXPECT_EQ(ICShader::CreateInstance(ICGraphics::Hardware), nullptr);
  EXPECT_EQ(ICTextureObject::CreateInstance(ICGraphics::Software, S::NotTargetable), nullptr);
  ICTextureObject* t = ICTextureObject::CreateInstance(ICGraphics::Hardware, S::NotTargetable);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetClassId(), CTextureObject_OGLES::kClassId);
  delete t;
}

TEST_F(GlDevice, ClearValuesAndClearingTheTarget) {
  ASSERT_TRUE(Start());
  CGraphics_OGLES* device = Device();
  facade->SetClearColor(-1, 0x8000, 0x10000, 0);
  // The components come as alpha, red, green, blue in 16.16 and are packed as 0xAARRGGBB. Here -1
  // is clamped to 0, 0x8000 gives 0x80, 0x10000 gives 0xFF and 0 stays 0.
  EXPECT_EQ(device->m_clearColorPacked, 0x0080FF00u);
  facade->SetClearColor(0xFF102030u);
  // Multiplying by 257 repeats the byte, which widens 8 bits to 16 without losing the ends: 0x10
  // becomes 0x1010 and 0xFF becomes 0xFFFF.
  EXPECT_EQ(device->m_clearColor.r, 0x10 * 257);
  EXPECT_EQ(device->m_clearColor.a, 0xFF * 257);

  // A colour-only target: depth and stencil stay out of the clear.
  CRenderSurface_OGLES_Texture_FBO target;
  ASSERT_EQ(Fbo(target, 16, 16), 1);
  target.Bind();
  // The next three calls put GL in a state that shows what ClearBuffers touches. The depth clear
  // value must still be 0.25 afterwards, although SetClearDepth asks for 1.0, because this target
  // has no depth buffer. The scissor test, which would cut the clear short, must be off, and depth
  // writes must be on even so.
  glClearDepthf(0.25f);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  facade->SetClearColor(0, 0, 0x10000, 0);
  facade->SetClearDepth(0x10000);
  target.DiscardContents();
  facade->ClearBuffers(0x70000);
  // The third component is green, so full green with alpha 0 reads back as 0x0000FF00.
  EXPECT_EQ(Read(3, 3, 1, 1)[0], 0x0000FF00u);
  GLfloat depth = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_FLOAT_EQ(depth, 0.25f);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  GLboolean writes = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_TRUE(writes);
  EXPECT_EQ(target.m_flags & CRenderSurface::kDiscarded, 0u);
  // The target is a local about to be destroyed, so the window becomes the device's target again
  // first.
  facade->m_windowSurface->Bind();
}

TEST_F(GlDevice, DiscardedTargetIsClearedOnceAtRenderBegin) {
  ASSERT_TRUE(Start());
  facade->SetClearColor(0x10000, 0x10000, 0, 0);
  // This clears behind the device's back and leaves blue as GL's clear colour. RenderBegin must
  // therefore set its own colour again, or the first check would read blue instead of red.
  const auto blue = [] {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  blue();
  facade->m_windowSurface->DiscardContents();
  facade->RenderBegin(nullptr);
  EXPECT_EQ(Read(10, 10, 1, 1)[0], 0xFF0000FFu);
  facade->RenderEnd();
  blue();
  // Nothing was discarded since the last pass, so the blue must survive this RenderBegin: the
  // first one used up the mark.
  facade->RenderBegin(nullptr);
  EXPECT_EQ(Read(10, 10, 1, 1)[0], 0xFFFF0000u);
  facade->RenderEnd();
  // Settings may keep the contents; the mark goes all the same.
  const ICGraphics::RenderBeginSettings keep = {1};
  facade->m_windowSurface->DiscardContents();
  facade->RenderBegin(&keep);
  EXPECT_EQ(Read(10, 10, 1, 1)[0], 0xFFFF0000u);
  EXPECT_FALSE(facade->m_windowSurface->IsLocked());
  EXPECT_EQ(
      static_cast<CRenderSurface*>(facade->m_windowSurface)->m_flags & CRenderSurface::kDiscarded,
      0u);
}

TEST_F(GlDevice, TextureParameterLists) {
  ASSERT_TRUE(Start());
  const uintptr_t fmt = RSBFormat_R5G6B5;
  struct Case {
    const char* what;
    std::vector<P> params;
    int result;
  };
  const Case cases[] = {
      {"plain", {{S::Width, 20}, {S::Height, 10}, {S::ColorBufferFormat, fmt}, {0, 0}}, 1},
      {"full screen", {{S::Width, 20}, {S::Height, 10}, {S::FullScreen, 1}, {0, 0}}, 0},
      {"lockable is ignored",
       {{S::Width, 20}, {S::Height, 10}, {S::Lockable, 1}, {S::ColorBufferFormat, fmt}, {0, 0}},
       1},
      {"bad transform",
       {{S::Width, 20}, {S::Height, 10}, {S::SourceImageStreamTransform, 7}, {0, 0}},
       0},
      {"key after a reference",
       {{S::MimeKeyOfReferenceImage, 1}, {S::ColorKey, 0xFF00FF}, {0, 0}},
       0},
      {"two source mime keys",
       {{S::MimeKeyOfSourceImageStream, 1}, {S::MimeKeyOfSourceImageStream, 1}, {0, 0}},
       0},
  };
  for (const Case& c : cases) {
    // A fresh surface for each case keeps flags and textures of one list from showing up in the
    // next.
    CRenderSurface_OGLES_Texture s;
    EXPECT_EQ(s.Initialize(c.params.data()), c.result) << c.what;
    EXPECT_EQ(s.m_flags & CRenderSurface::kLockable, 0u) << c.what;
    EXPECT_EQ((s.m_flags & CRenderSurface::kInitialized) != 0, c.result == 1) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(s.m_textureCount, 1) << c.what;
      uint8_t* pixels = reinterpret_cast<uint8_t*>(1);
      int pitch = 3;
      s.Lock(&pixels, pitch, S::LockReadWrite, nullptr);
      EXPECT_EQ(pixels, nullptr) << c.what;
      EXPECT_EQ(pitch, 0) << c.what;
    }
  }
}

TEST_F(GlDevice, PowerOfTwoRounding) {
  // Powers of two stay as they are and other sizes go up to the next one, so 44 becomes 64 and
  // 1025 becomes 2048. Past 4096 the result is 0, the same as for an empty dimension.
  const int cases[][2] = {{0, 0},     {1, 1},       {2, 2},       {3, 4},   {44, 64},
                          {200, 256}, {1025, 2048}, {4096, 4096}, {4097, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(CRenderSurface_OGLES_Texture_AdjustToPowOfTwoDimension(c[0]), c[1]) << c[0];
}

// Tiles of a 300 x 200 image under a limit of 256: what each texture holds
// (read through a framebuffer; beyond a texture's size nothing is read), and
// the image drawn exactly into a framebuffer target, then onto the screen.
TEST_F(GlDevice, TiledImageDrawsExactlyIntoAFramebufferAndOnTheScreen) {
  ASSERT_TRUE(Start());
  // The target is made before the limit is lowered, so its 512 x 256 texture stays in one piece
  // and can be drawn below through texture name 0 alone.
  CRenderSurface_OGLES_Texture_FBO target;
  ASSERT_EQ(Fbo(target, 300, 200), 1);
  TileLimit(256);
  CRenderSurface_OGLES_Targetable image;
  ASSERT_EQ(LoadImage(image, 300, 200), 1);
  // The width splits into 256 + 44, and 44 is rounded up to a texture 64 wide. The height of 200
  // fits in a single texture 256 high, so there are two tiles side by side.
  ASSERT_EQ(image.m_textureCount, 2);
  // The CPU copy stays: the tiles are made again from it after a context loss.
  EXPECT_NE(image.Buffer(0)->GetLevel(0), nullptr);

  // OpenGL ES has no call to read a texture back, so each tile is attached to a framebuffer of the
  // test's own and read from there.
  GLuint probe = 0;
  glGenFramebuffersOES_Android(1, &probe);
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, probe);
  // Its alpha is 0x12 while image pixels have 0xFF, so an untouched element can't pass for a
  // picture one.
  const uint32_t kUnread = 0x12345678;
  const int texW[2] = {256, 64};
  for (int i = 0; i < 2; ++i) {
    glFramebufferTexture2DOES_Android(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                      image.TextureName(i), 0);
    ASSERT_EQ(glCheckFramebufferStatusOES_Android(GL_FRAMEBUFFER_OES), GL_FRAMEBUFFER_COMPLETE_OES);
    const std::vector<uint32_t> got = Read(0, 0, 300, 300, kUnread);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) {
        const uint32_t v = got[static_cast<size_t>(y) * 300 + x];
        // This branch proves the texture's size: at or past its edge the fill value must still
        // stand.
        if (x >= texW[i] || y >= 256) {
          ASSERT_EQ(v, kUnread) << "tile " << i << " at " << x << "," << y;
        } else if (x + i * 256 < 300 && y < 200) {
          // Texture row 0 holds the image's bottom row, 199. Column 43 of tile 1 is image column
          // 299, the last one; the padding to the right of it and above row 199 is left unchecked.
          ASSERT_EQ(v, Rgba(ImagePixel(x + i * 256, 199 - y)))
              << "tile " << i << " at " << x << "," << y;
        }
      }
  }
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, 0);
  glDeleteFramebuffersOES_Android(1, &probe);

  // The window is still the device's target here, since the probe was bound by raw GL calls, so
  // this Bind really switches framebuffers.
  target.Bind();
  image.UpdateTargetWithTexture();
  EXPECT_TRUE(ShowsImage(Read(0, 0, 300, 200), 300, 200));

  // The screen again: drawing goes to the default framebuffer, and the
  // framebuffer surface's texture holds what was drawn into it.
  facade->m_windowSurface->Bind();
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  EXPECT_EQ(bound, 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Viewport, projection and quad all match the target's padded 512 x 256 texture, so a texel
  // lands on exactly one pixel. The screen cuts the quad off at 480, well to the right of the 300
  // columns compared.
  glViewport(0, 0, 512, 256);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, 512, 0, 256, -1, 1);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, target.TextureName(0));
  const GLfloat quad[8] = {0, 0, 512, 0, 0, 256, 512, 256};
  // Texture row 0 goes to the bottom of the quad, so the picture keeps the orientation it was
  // drawn with.
  const GLfloat coords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quad);
  glTexCoordPointer(2, GL_FLOAT, 0, coords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  EXPECT_TRUE(ShowsImage(Read(0, 0, 300, 200), 300, 200));
}

TEST_F(GlDevice, TileCountsAtTheLimit) {
  ASSERT_TRUE(Start());
  TileLimit(256);
  struct Case {
    int w, h, textures;
  };
  // The counts are columns times rows: 256 exactly still needs one tile, 100 x 300 stacks two, and
  // 520 splits into 256 + 256 + 8, so 520 x 520 takes 3 x 3.
  const Case cases[] = {{256, 256, 1}, {512, 100, 2}, {300, 200, 2}, {100, 300, 2}, {520, 520, 9}};
  for (const Case& c : cases) {
    CRenderSurface_OGLES_Targetable image;
    ASSERT_EQ(LoadImage(image, c.w, c.h), 1);
    EXPECT_EQ(image.m_textureCount, c.textures) << c.w << " x " << c.h;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    image.UpdateTargetWithTexture();
    // For the 520 x 520 image this leaves 480 x 320 pixels. Since rows count from the bottom,
    // those are image rows 519 up to 200.
    const int w = c.w < kScreenW ? c.w : kScreenW, h = c.h < kScreenH ? c.h : kScreenH;
    // Image rows count from the bottom of the screen.
    const std::vector<uint32_t> got = Read(0, 0, w, h);
    bool same = true;
    for (int r = 0; r < h && same; ++r)
      for (int x = 0; x < w && same; ++x)
        same = got[static_cast<size_t>(r) * w + x] == Rgba(ImagePixel(x, c.h - 1 - r));
    EXPECT_TRUE(same) << c.w << " x " << c.h;
  }
}

// Rows of 3 and 6 bytes go up unpadded.
TEST_F(GlDevice, NarrowImagesOfThreeBytePixels) {
  ASSERT_TRUE(Start());
  // Widths 1 and 2 need no rounding and give rows of 3 and 6 bytes. Under GL's default unpack
  // alignment of 4 the rows would be taken 4 and 8 bytes apart and the colours would slip from row
  // to row. Width 3 needs a texture 4 wide.
  for (int w : {1, 2, 3}) {
    CRenderSurface_OGLES_Targetable image;
    ASSERT_EQ(LoadImage(image, w, 5, RSBFormat_B8G8R8), 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    image.UpdateTargetWithTexture();
    EXPECT_TRUE(ShowsImage(Read(0, 0, w, 5), w, 5)) << "width " << w;
  }
}

TEST_F(GlDevice, FramebufferSurfaceDepthBindingsAndCompleteness) {
  ASSERT_TRUE(Start());
  GLuint before = 0, beforeRb = 0;
  glGenFramebuffersOES_Android(1, &before);
  glGenRenderbuffersOES_Android(1, &beforeRb);
  // Names of the test's own are bound first, so the checks can tell whether Initialize puts back
  // the caller's bindings instead of simply binding 0.
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, before);
  glBindRenderbufferOES_Android(GL_RENDERBUFFER_OES, beforeRb);

  CRenderSurface_OGLES_Texture_FBO z16, z32;
  ASSERT_EQ(Fbo(z16, 100, 60, RSBFormat_Z16), 1);
  ASSERT_EQ(Fbo(z32, 100, 60, RSBFormat_Z32), 1);
  GLint fb = 0, rb = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &fb);
  glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &rb);
  EXPECT_EQ(static_cast<GLuint>(fb), before);
  EXPECT_EQ(static_cast<GLuint>(rb), beforeRb);
  // A 32-bit depth request is accepted, but no depth renderbuffer is made for it; only the 16-bit
  // surface gets one.
  EXPECT_EQ(z32.m_depthRenderbuffer, 0u);
  ASSERT_NE(z16.m_depthRenderbuffer, 0u);
  glBindRenderbufferOES_Android(GL_RENDERBUFFER_OES, z16.m_depthRenderbuffer);
  GLint w = 0, h = 0, bits = 0;
  glGetRenderbufferParameterivOES_Android(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
  glGetRenderbufferParameterivOES_Android(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
  glGetRenderbufferParameterivOES_Android(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_DEPTH_SIZE_OES,
                                          &bits);
  // 100 x 60 is rounded up to 128 x 64, the size of the colour texture. The OES framebuffer
  // extension calls attachments of different sizes incomplete, so the depth buffer must take the
  // rounded size too.
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 64);
  EXPECT_EQ(bits, 16);

  // One bind: a second Bind of the target makes no GL call.
  z16.Bind();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &fb);
  EXPECT_EQ(static_cast<GLuint>(fb), z16.m_framebuffer);
  // The raw bind goes unseen by the device, which still takes z16 for its target. The next Bind is
  // therefore skipped and the test's framebuffer stays bound, so code that binds by hand has to
  // restore the binding itself.
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, before);
  z16.Bind();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &fb);
  EXPECT_EQ(static_cast<GLuint>(fb), before);
  EXPECT_EQ(facade->GetTargetSurface(), &z16);
  // Framebuffer surfaces grant no locks.
  uint8_t* pixels = reinterpret_cast<uint8_t*>(1);
  int pitch = 5;
  z16.Lock(&pixels, pitch, S::LockReadWrite, nullptr);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(pitch, 0);

  // A colour format GL cannot hold leaves the framebuffer incomplete:
  // refused, nothing kept.
  CRenderSurface_OGLES_Texture_FBO bad;
  EXPECT_EQ(Fbo(bad, 32, 32, RSBFormat_Unknown, RSBFormat_X8R8G8B8), 0);
  EXPECT_EQ(bad.m_framebuffer, 0u);
  EXPECT_EQ(bad.m_textureCount, 0);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &fb);
  EXPECT_EQ(static_cast<GLuint>(fb), before);

  // z16 is still the device's target, so this Bind does reach GL and leaves no framebuffer surface
  // bound when the locals are destroyed.
  facade->m_windowSurface->Bind();
  glDeleteFramebuffersOES_Android(1, &before);
  glDeleteRenderbuffersOES_Android(1, &beforeRb);
}

TEST_F(GlDevice, TargetableSurfaceLocksToTheDrawnPixelsTopDown) {
  ASSERT_TRUE(Start());
  TileLimit(256);
  CRenderSurface_OGLES_Targetable image;
  ASSERT_EQ(LoadImage(image, 300, 200), 1);
  uint8_t* pixels = reinterpret_cast<uint8_t*>(1);
  int pitch = 9;
  // The surface isn't the target yet, so the lock is refused; after Bind the same call succeeds.
  image.Lock(&pixels, pitch, S::LockReadWrite, nullptr);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(pitch, 0);

  image.Bind();  // the target; GL still draws into the screen
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  image.UpdateTargetWithTexture();
  image.Lock(&pixels, pitch, S::LockReadWrite, nullptr);
  ASSERT_NE(pixels, nullptr);
  // The pixels lie bottom row first in a buffer 512 wide, 300 rounded up, whatever the tile limit.
  // The pointer is to the top row and each step down goes back 2048 bytes, so row 199 lies 407552
  // bytes before it. Callers must keep the pitch signed.
  EXPECT_EQ(pitch, -512 * 4);
  EXPECT_TRUE(image.IsLocked());
  bool same = true;
  for (int y = 0; y < 200 && same; ++y)
    for (int x = 0; x < 300 && same; ++x) {
      uint32_t v;
      memcpy(&v, pixels + static_cast<ptrdiff_t>(y) * pitch + x * 4, 4);
      same = v == Rgba(ImagePixel(x, y));
      if (!same) ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << v;
    }
  // Locks nest: the second returns the same pointer and raises the count to 2, and the surface
  // stays locked until both are undone.
  uint8_t* again = nullptr;
  image.Lock(&again, pitch, S::LockReadWrite, nullptr);
  EXPECT_EQ(again, pixels);
  EXPECT_EQ(image.m_lockCount, 2);
  image.Unlock();
  EXPECT_TRUE(image.IsLocked());
  image.Unlock();
  EXPECT_FALSE(image.IsLocked());
  // The lock's negative pitch belongs to the drawn pixels alone. The tiles and the image's own
  // copy are still there, and that copy keeps its positive pitch.
  EXPECT_EQ(image.m_textureCount, 2);
  EXPECT_NE(image.Buffer(0)->GetLevel(0), nullptr);
  EXPECT_GT(image.Buffer(0)->m_pitch, 0);
  facade->m_windowSurface->Bind();
}

TEST_F(GlDevice, TextureObjectParametersAndImages) {
  ASSERT_TRUE(Start());
  CTextureObject_OGLES object, other;
  struct Case {
    uint32_t name, value;
    int slot;
  };
  // Each parameter is remembered in a slot. GL_GENERATE_MIPMAP is written to slot 0 as well, so
  // after the last case GL_FALSE stands where the magnification filter was.
  const Case cases[] = {{GL_TEXTURE_MAG_FILTER, GL_NEAREST, 0},
                        {GL_TEXTURE_MIN_FILTER, GL_LINEAR, 1},
                        {GL_TEXTURE_WRAP_S, GL_REPEAT, 2},
                        {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, 3},
                        {GL_GENERATE_MIPMAP, GL_FALSE, 0}};
  // glTexParameter acts on whichever texture is bound, so the object is bound before its
  // parameters are set and the wrap mode is read back.
  object.Bind(0);
  for (const Case& c : cases) {
    object.SetParamImage2d(c.name, c.value);
    EXPECT_EQ(object.m_paramValues[c.slot], c.value) << std::hex << c.name;
  }
  GLint wrapT = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
  ICRenderSurface* surface = nullptr;
  object.Lock(&surface);
  EXPECT_EQ(surface, object.m_surface);

  // A 16-bit picture goes up as the caller gave it.
  const uint16_t texels[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  CTexture::Description d = {GL_RGB,       GL_UNSIGNED_SHORT_5_6_5, 16, GL_RGB, 0, 0, 2, 2,
                             sizeof texels};
  CTexture picture(d, texels, 4);
  // This copy is taken before the upload, so the comparison below would show a conversion done in
  // place.
  std::vector<uint8_t> kept(picture.m_pixels, picture.m_pixels + sizeof texels);
  uint8_t flag = 9;
  object.DefineImage2d(picture, flag);
  EXPECT_EQ(flag, 0);
  // The object keeps the picture's address, not a copy of it.
  EXPECT_EQ(object.m_definedImage, &picture);
  EXPECT_EQ(memcmp(picture.m_pixels, kept.data(), kept.size()), 0);
  other.Bind(0);
  EXPECT_NE(object.m_surface->TextureName(0), other.m_surface->TextureName(0));

  GLuint probe = 0;
  glGenFramebuffersOES_Android(1, &probe);
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, probe);
  glFramebufferTexture2DOES_Android(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                    object.m_surface->TextureName(0), 0);
  ASSERT_EQ(glCheckFramebufferStatusOES_Android(GL_FRAMEBUFFER_OES), GL_FRAMEBUFFER_COMPLETE_OES);
  const std::vector<uint32_t> got = Read(0, 0, 2, 2);
  // Red, green, blue and white come back in the order of the texels, so the first row given is
  // texture row 0 and isn't flipped. Full 5- and 6-bit components widen to 0xFF.
  EXPECT_EQ(got, (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu}));
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, 0);
  glDeleteFramebuffersOES_Android(1, &probe);
}

TEST_F(GlDevice, ViewportAndProjectionFollowTheDisplayRotation) {
  ASSERT_TRUE(Start());
  CRenderSurface& window = *static_cast<CRenderSurface*>(facade->m_windowSurface);
  const GLfixed W = kScreenW << 16, H = kScreenH << 16, kFar = CGraphics_OGLES::kOrthoFar;
  struct Case {
    uint8_t rotated;
    ICCore::eDeviceOrientation orientation;
    GLint viewport[4];
    GLfixed ortho[4];
    int rotation;  // degrees
  };
  // The ortho values are left, right, bottom, top. With rotation off the orientation is ignored.
  // Orientation 3 turns by half by swapping the ends of both axes. Orientation 2 swaps the
  // viewport's sides and turns (x, y) into (-y, x): with left 0 and right -H, y runs rightwards
  // and x runs up. Orientation 4 turns it into (y, -x), so x runs down and y leftwards.
  const Case cases[] = {
      {0, ICCore::kOrientation2, {0, 0, kScreenW, kScreenH}, {0, W, H, 0}, 0},
      {1, ICCore::kOrientation1, {0, 0, kScreenW, kScreenH}, {0, W, H, 0}, 0},
      {1, ICCore::kOrientation2, {0, 0, kScreenH, kScreenW}, {0, -H, 0, W}, 90},
      {1, ICCore::kOrientation3, {0, 0, kScreenW, kScreenH}, {W, 0, 0, H}, 0},
      {1, ICCore::kOrientation4, {0, 0, kScreenH, kScreenW}, {H, 0, -W, 0}, -90},
  };
  for (const Case& c : cases) {
    core->m_displayRotationActive = c.rotated;
    core->m_displayOrientation = c.orientation;
    Device()->SetWidthAndHeightMappedViewportAndOrthoProjection(window);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat got[16], want[16];
    glGetFloatv(GL_PROJECTION_MATRIX, got);
    // GL works out the expected matrix from the same kind of calls, the projection first and the
    // rotation after it. This overwrites the projection matrix, so the device's own has to be read
    // before.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthox(c.ortho[0], c.ortho[1], c.ortho[2], c.ortho[3], 0, kFar);
    if (c.rotation != 0) glRotatex(c.rotation * 0x10000, 0, 0, 0x10000);
    glGetFloatv(GL_PROJECTION_MATRIX, want);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(viewport[i], c.viewport[i]) << "orientation " << c.orientation;
    for (int i = 0; i < 16; ++i)
      EXPECT_FLOAT_EQ(got[i], want[i]) << "orientation " << c.orientation;
  }
  core->m_displayRotationActive = 0;
}

}  // namespace graphics_ogles_test

namespace graphics_ogles_test {

// The game's start event clears the device's target before the first pass.
TEST(GameAppStart, ClearsTheDeviceBuffersFirst) {
  // The store directory and resource file name are handed over here, ahead of JNILink_init, which
  // builds the application this test runs instead of the fixture's.
  SamplePackFiles pack{&JNILink_initStoreDirPath, &JNILink_initResFileName};
  kq::testing::GlesContext gl{64, 64};
  ASSERT_TRUE(gl.ok()) << gl.error();
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  JNILink_initGLAttributes(888, 1, 1, 32, 8);
  ASSERT_EQ(JNILink_init(64, 64, 1024, "en", "English", "", "1", "0", "0", "4"), 0);
  ICGraphics* graphics = ICGraphics::GetInstance();
  ASSERT_NE(graphics, nullptr);
  const ICGraphics::Param none[] = {{0, 0}};
  ASSERT_TRUE(graphics->Initialize(none));
  // Alpha and red are full, so a clear by the device shows as opaque red, unlike the frame's black
  // one.
  graphics->SetClearColor(0x10000, 0x10000, 0, 0);
  // A root that starts no scenes: the intro's screens would paint over the clear.
  struct InertRoot : CRootNode {
    int Start() override { return 0; }
  };
  CGameApp* app = static_cast<CGameApp*>(CApplet::m_pApp);
  // The root is replaced before the first tick, since that tick delivers the start event. The old
  // one is deleted by hand because the member is a plain pointer.
  delete app->m_rootNode;
  app->m_rootNode = new InertRoot();
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);  // the frame's own black clear, then the start event
  EXPECT_EQ(Read(5, 5, 1, 1)[0], 0xFF0000FFu);
  // The start event doesn't come again, so the second frame shows just its own black clear.
  ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(Read(5, 5, 1, 1)[0], 0xFF000000u);
  // The device's listener leaves the event system while it still exists.
  graphics->Destroy();
  JNILink_destroy();
  // The attributes are globals, so they are put back to the same values the fixture's TearDown
  // leaves.
  JNILink_initGLAttributes(565, 1, 1, 0, 0);
}

}  // namespace graphics_ogles_test
