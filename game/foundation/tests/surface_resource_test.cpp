// Render-surface resources on the OpenGL ES device over the headless context:
// the mime key picks the surface the device makes and the key its Load sees;
// a pack surface description naming a PNG entry draws that image exactly.
#include <gtest/gtest.h>
#include <GLES/gl.h>

#include <string>
#include <vector>

#include "AppScope.h"
#include "BigResourcePack.h"
#include "CApplet.h"
#include "CGraphics_Android.h"
#include "CRenderSurfaceBuffer.h"
#include "CRenderSurface_OGLES.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "ICCore.h"
#include "ImageWriters.h"
#include "JNILink.h"
#include "PackWriter.h"
#include "kq/testing.h"

namespace surface_resource_test {

using S = ICRenderSurface;
// Both sides are powers of two, as core OpenGL ES 1.x textures need, so coordinates 0 to 1 span
// exactly the whole image with no padding.
constexpr int kW = 64, kH = 32;
constexpr int kScreenW = 480, kScreenH = 320;
constexpr uint32_t kPng = 0x03000060;
constexpr uint32_t kSurface = 0x03000061;        // 0xFC31810D: the default layer's plain surface
constexpr uint32_t kTargetSurface = 0x03000062;  // 0x593F8140: the default layer's target

// The image's colours as 0xAARRGGBB, opaque everywhere. Pixel(1, 2) is 0xFF090E07: red 1 * 9,
// green 2 * 7, blue 1 + 3 * 2. Products wrap at 256, so x = 63 gives red 567 & 0xFF = 0x37. Each
// channel depends on the position differently, so a flipped, shifted or channel-swapped image
// shows up as wrong pixels.
uint32_t Pixel(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>((x * 9) & 0xFF) << 16 |
         static_cast<uint32_t>((y * 7) & 0xFF) << 8 | static_cast<uint32_t>((x + 3 * y) & 0xFF);
}

// Swaps red and blue: 0xFF090E07 becomes 0xFF070E09, which a little-endian machine stores as the
// bytes 09 0E 07 FF, the order in which glReadPixels delivers GL_RGBA.
uint32_t Rgba(uint32_t argb) {
  return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16 | (argb & 0xFF000000u);
}

// The context is declared first, so it is built before and destroyed after the other members. The
// core, the application scope and the resource manager are set up by hand in SetUp and must be
// taken apart in TearDown, because globals point at them.
class SurfaceResources : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    // These attributes and the scale factors are global state; TearDown sets them to other values
    // so that this fixture's choices do not reach later tests.
    JNILink_initGLAttributes(888, 1, 1, 32, 8);
    __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 1.0f;
    core = ICCore::CreateInstance();
    CApplet::m_pCore = core;
    scope = new AppScope();
    facade = static_cast<CGraphics_HAL*>(ICGraphics::GetInstance());
    ASSERT_NE(facade, nullptr);

    packwriter::Pack pack = packwriter::SamplePack();
    packwriter::Bytes png = imagewriters::TrueColorPng(kW, kH, true, Pixel).Build();
    // The description holds no pixels, only a colour format and the handle of the PNG entry. Both
    // surface entries share these bytes, so the difference between the two surfaces can come only
    // from their mime keys.
    const packwriter::Bytes description = imagewriters::StoredDescription(
        {{S::ColorBufferFormat, RSBFormat_A8B8G8R8}, {S::PointerToSourceImageStream, kPng}});
    pack.entries.push_back(
        {BigPack::HandleIndex(kPng), CRenderSurfaceBuffer::kMimeKeyPNG, png, 4, false, {}});
    pack.entries.push_back({BigPack::HandleIndex(kSurface), 0xFC31810D, description, 4, false, {}});
    pack.entries.push_back(
        {BigPack::HandleIndex(kTargetSurface), 0x593F8140, description, 4, false, {}});
    std::string path = dir.file("surfaces.big");
    ASSERT_TRUE(packwriter::WriteFile(path, packwriter::BuildPack(pack)));
    std::wstring wide(path.begin(), path.end());
    ASSERT_TRUE(reader.Open(wide.c_str()));
    ASSERT_EQ(manager.Init(&reader, CResourceManager::DefaultTableSize,
                           CResourceManager::DefaultNumOfElementsInInitialAlloc, 1),
              1);
    scope->app->m_resourceManager = &manager;
  }
  // gtest calls this even when an ASSERT ended SetUp early, so scope may still be null here. The
  // application lets go of the manager before the manager is destroyed, and the global core
  // pointer is cleared before the core is deleted.
  void TearDown() override {
    if (scope != nullptr) scope->app->m_resourceManager = nullptr;
    manager.Destroy();
    delete scope;
    CApplet::m_pCore = nullptr;
    delete core;
    __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 0.0f;
    JNILink_initGLAttributes(565, 1, 1, 0, 0);
  }
  // Kept out of SetUp because one test needs to see what happens before a device exists. The
  // single {0, 0} pair ends an empty parameter list.
  bool Start() {
    static const ICGraphics::Param kNone[] = {{0, 0}};
    return facade->Initialize(kNone);
  }

  kq::testing::GlesContext gl{kScreenW, kScreenH};
  CApplet applet{kScreenW, kScreenH};
  kq::testing::TempDir dir;
  ICCore* core = nullptr;
  AppScope* scope = nullptr;
  CGraphics_HAL* facade = nullptr;
  CBigFileReader reader;
  CResourceManager_v1 manager;
};

TEST_F(SurfaceResources, KeysFollowTheDefaultLayer) {
  // No device yet: the layer-following keys make nothing.
  CResourceRenderSurface early;
  EXPECT_EQ(early.CreateInternal(0x40000001, nullptr, 0xFC31810D), 0);
  ASSERT_TRUE(Start());
  ASSERT_EQ(facade->GetDefaultActiveAbstractionLayer(), ICGraphics::Hardware);

  // For a key that makes nothing, the targetability column is only a filler: the loop checks for
  // null data and moves on before reading it.
  struct Case {
    uint32_t mime;
    int result;
    S::Targetability targetability;
  } cases[] = {{0xFC31810D, 1, S::NotTargetable},        {0xE179F4BE, 1, S::NotTargetable},
               {0x593F8140, 1, S::TargetableByHardware}, {0x59F4BC59, 1, S::TargetableByHardware},
               {0x9F4BC472, 1, S::TargetableByHardware}, {0xE179EFBE, 0, S::NotTargetable},
               {0x59EFBC42, 0, S::NotTargetable},        {0x12345678, 0, S::NotTargetable}};
  for (const Case& c : cases) {
    CResourceRenderSurface r;
    EXPECT_EQ(r.CreateInternal(0x40000002, nullptr, c.mime), c.result) << std::hex << c.mime;
    if (c.result == 0) {
      EXPECT_EQ(r.GetData(), nullptr);
      continue;
    }
    auto* surface = static_cast<S*>(r.GetData());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetAbstraction(), ICGraphics::Hardware);
    // The framebuffer subclass marks a target surface, so the cast tells the two kinds apart
    // without asking the surface's own description.
    const bool target = dynamic_cast<CRenderSurface_OGLES_Texture_FBO*>(surface) != nullptr;
    EXPECT_EQ(target, c.targetability == S::TargetableByHardware) << std::hex << c.mime;
  }
  // A software default layer makes software surfaces, which this platform lacks.
  facade->m_defaultLayer = ICGraphics::Software;
  CResourceRenderSurface soft;
  EXPECT_EQ(soft.CreateInternal(0x40000003, nullptr, 0xFC31810D), 0);
  // Put back at once, so that the teardown runs with the same layer the device was started with.
  facade->m_defaultLayer = ICGraphics::Hardware;
}

TEST_F(SurfaceResources, PackSurfaceDrawsItsPngExactly) {
  ASSERT_TRUE(Start());
  CResource* r = nullptr;
  ASSERT_EQ(manager.CreateResource(kSurface, &r), 3);
  EXPECT_EQ(r->GetClassId(), CResourceRenderSurface::kClassId);
  auto* surface = dynamic_cast<CRenderSurface_OGLES_Texture*>(static_cast<S*>(r->GetData()));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(dynamic_cast<CRenderSurface_OGLES_Texture_FBO*>(surface), nullptr);  // not a target
  S::Description d{};
  // The pack description gives no width or height, so 64 by 32 must have been taken from the PNG
  // itself.
  ASSERT_EQ(surface->GetDescription(d), 1);
  EXPECT_EQ(d.targetability, S::NotTargetable);
  EXPECT_EQ(d.width, kW);
  EXPECT_EQ(d.height, kH);

  facade->m_windowSurface->Bind();
  glViewport(0, 0, kScreenW, kScreenH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel with the origin at the bottom left, so the quad covers exactly the 64 by
  // 32 pixels that are read back and no filtering blends neighbouring texels.
  glOrthof(0, kScreenW, 0, kScreenH, -1, 1);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Without blending each texel replaces the cleared pixel, alpha included, which the exact
  // comparison of all four bytes relies on.
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, surface->TextureName(0));
  const GLfloat quad[8] = {0, 0, kW, 0, 0, kH, kW, kH};
  const GLfloat coords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quad);
  glTexCoordPointer(2, GL_FLOAT, 0, coords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  std::vector<uint32_t> got(static_cast<size_t>(kW) * kH);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
  int wrong = 0;
  // Row 0 of the read-back is the bottom of the screen, where the quad has t = 0. It must equal
  // image row 31, so the surface keeps the picture with its last row first in the texture.
  for (int row = 0; row < kH; ++row)
    for (int x = 0; x < kW; ++x)
      if (got[static_cast<size_t>(row) * kW + x] != Rgba(Pixel(x, kH - 1 - row))) ++wrong;
  EXPECT_EQ(wrong, 0);

  // The layer's target key makes a framebuffer surface of the same image.
  ASSERT_EQ(manager.CreateResource(kTargetSurface, &r), 3);
  EXPECT_NE(dynamic_cast<CRenderSurface_OGLES_Texture_FBO*>(static_cast<S*>(r->GetData())),
            nullptr);
}

}  // namespace surface_resource_test
