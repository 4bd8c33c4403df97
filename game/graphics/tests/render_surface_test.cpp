// Render surfaces (model, stored descriptions, software surfaces), the
// attribute fetcher and the graphics device facade.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../fuzz/image_harness.h"
#include "../fuzz/image_resources.h"
#include "AppScope.h"
#include "BigResourcePack.h"
#include "CApp.h"
#include "CBigFileReader.h"
#include "CHash.h"
#include "CInterpolantFetcher.h"
#include "CMatrix4dh.h"
#include "CRectangle.h"
#include "CRenderSurface.h"
#include "CResourceManager.h"
#include "Color_Palette.h"
#include "ICGraphics.h"
#include "ImageWriters.h"
#include "JNILink.h"
#include "PackWriter.h"

namespace render_surface_test {

using imagewriters::Bytes;
using P = ICRenderSurface::Param;
using S = ICRenderSurface;

// The active device: records what reaches it.
class RecordingDevice : public CGraphicsAbstract {
 public:
  bool Initialize(const Param*) override { return true; }
  void Destroy() override {}
  // Returns the inherited m_boundTarget, which Bind and Destroy of a surface are expected to keep
  // up to date.
  ICRenderSurface* GetTargetSurface() const override { return m_boundTarget; }
  // This and the other counting methods only raise `calls`; the tests compare the total to learn
  // whether the facade passed a call on.
  void RenderBegin(const RenderBeginSettings*) override { ++calls; }
  void RenderEnd() override { ++calls; }
  void ClearBuffers(uint32_t) override { ++calls; }
  void SwapBuffers() override {}
  void SetClearColor(int, int, int, int) override { ++calls; }
  void SetClearColor(const Color_ARGB_fixed&) override { ++calls; }
  void SetClearColor(uint32_t) override { ++calls; }
  void SetClearDepth(int) override { ++calls; }
  void SetClearStencil(int) override { ++calls; }
  // Ignores the layer asked for, so any null seen through the facade was decided by the facade.
  const Description* GetDescription(Abstraction) const override { return &description; }
  const Version* GetVersion(Abstraction) const override { return nullptr; }
  int calls = 0;
  Description description = {};
};

// The facade as the platform would derive it.
class TestGraphics : public CGraphics_HAL {
 public:
  // The facade forwards to m_activeDevice, which here is its own member.
  TestGraphics() {
    m_activeDevice = &device;
    SetDefaultColorFormat(ColorFormat_R5G6B5);
  }
  // The device member is destroyed after this body but before the base destructors run, so the
  // pointer is cleared first to keep them from seeing a dead object.
  ~TestGraphics() override { m_activeDevice = nullptr; }
  bool Initialize(const Param*) override { return true; }
  void Destroy() override {}
  void SwapBuffers() override {}
  RecordingDevice device;
};

// Sets up blit operations, a graphics facade and neutral scale factors around each test. The
// AppScope member is built before SetUp runs and outlives TearDown, so the facade exists only
// while there is an application.
class Surfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    image_harness::RegisterOps();
    graphics = new TestGraphics();
    // The scale factors are globals. They are saved here and restored in TearDown so that a test
    // which changes them doesn't affect the next one.
    savedX = __zemrajni_scale2D_factor_x;
    savedY = __zemrajni_scale2D_factor_y;
    __zemrajni_scale2D_factor_x = 1.0f;
    __zemrajni_scale2D_factor_y = 1.0f;
  }
  void TearDown() override {
    __zemrajni_scale2D_factor_x = savedX;
    __zemrajni_scale2D_factor_y = savedY;
    // May already be null, when a test has deleted the facade itself; deleting null does nothing.
    delete graphics;
  }
  AppScope scope;
  TestGraphics* graphics = nullptr;
  float savedX = 0, savedY = 0;
};

TEST_F(Surfaces, FacadeForwardsOnlyWithATarget) {
  ICGraphics* g = ICGraphics::GetInstance();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g, static_cast<ICGraphics*>(graphics));
  EXPECT_EQ(scope.app->m_graphics, g);
  CSingleton* entry = CSingleton::GetFromSingletonTable(ICGraphics::kClassId);
  // The singleton table stores CSingleton pointers, so the entry is cast down before it is
  // compared with the facade.
  EXPECT_EQ(static_cast<CGraphicsSingleton*>(entry), graphics);

  // With no target bound these three calls are dropped, and the count stays at 0.
  g->RenderBegin(nullptr);
  g->RenderEnd();
  g->ClearBuffers(0x70000);
  EXPECT_EQ(graphics->device.calls, 0);
  // Clear values are state rather than drawing, so they reach the device even without a target.
  g->SetClearColor(0xFF000000u);
  g->SetClearDepth(0x10000);
  EXPECT_EQ(graphics->device.calls, 2);

  CRenderSurface_SW_OffScreen target;
  const P params[] = {
      {S::Width, 4}, {S::Height, 4}, {S::ColorBufferFormat, RSBFormat_R5G6B5}, {0, 0}};
  ASSERT_EQ(target.Initialize(params), 1);
  // Binding registers the surface as target with the facade. From here on the begin, clear and end
  // calls get through, taking the count from 2 to 5.
  target.Bind();
  EXPECT_EQ(g->GetTargetSurface(), &target);
  EXPECT_EQ(graphics->m_boundTarget, &target);
  g->RenderBegin(nullptr);
  g->ClearBuffers(0x10000);
  g->RenderEnd();
  EXPECT_EQ(graphics->device.calls, 5);

  EXPECT_EQ(g->GetDefaultActiveAbstractionLayer(), ICGraphics::None);
  // Software is not accepted as the default layer, and the previous value stays; Hardware is
  // accepted.
  g->SetDefaultActiveAbstractionLayer(ICGraphics::Software);
  EXPECT_EQ(g->GetDefaultActiveAbstractionLayer(), ICGraphics::None);
  g->SetDefaultActiveAbstractionLayer(ICGraphics::Hardware);
  EXPECT_EQ(g->GetDefaultActiveAbstractionLayer(), ICGraphics::Hardware);
  EXPECT_EQ(g->GetDescription(ICGraphics::Software), nullptr);
  EXPECT_EQ(g->GetDescription(ICGraphics::Hardware), &graphics->device.description);

  // Destroying another surface leaves the target; destroying it clears it.
  CRenderSurface_SW_OffScreen other;
  ASSERT_EQ(other.Initialize(params), 1);
  // This surface was never bound, so destroying it must not disturb the one that is.
  other.Destroy();
  EXPECT_EQ(graphics->m_boundTarget, &target);
  target.Destroy();
  EXPECT_EQ(graphics->m_boundTarget, nullptr);
  // The device holds its own target pointer, which must be cleared along with the facade's or it
  // would be left dangling.
  EXPECT_EQ(graphics->device.m_boundTarget, nullptr);

  // Deleting the facade must remove it from both the application and the singleton table. The
  // pointer is then nulled because TearDown deletes it too.
  delete graphics;
  graphics = nullptr;
  EXPECT_EQ(scope.app->m_graphics, nullptr);
  EXPECT_EQ(CSingleton::GetFromSingletonTable(ICGraphics::kClassId), nullptr);
}

TEST_F(Surfaces, LockAreaSizeScalingAndDestroy) {
  CRenderSurface_SW_OffScreen s;
  const P params[] = {{S::Width, 25},
                      {S::Height, 40},
                      {S::ColorBufferFormat, RSBFormat_R5G6B5},
                      {S::Lockable, 1},
                      {S::DepthBufferFormat, RSBFormat_Z32},
                      {0, 0}};
  ASSERT_EQ(s.Initialize(params), 1);
  uint8_t* pixels = nullptr;
  int pitch = 0;
  CRectangle bad;
  // 10 + 20 = 30 exceeds the width of 25, though the height still fits. The refused lock hands
  // back a null pointer and a zero pitch and doesn't count as a lock.
  bad.x = 10;
  bad.y = 10;
  bad.width = 20;
  bad.height = 20;
  s.Lock(&pixels, pitch, ICRenderSurface::LockReadWrite, &bad);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(pitch, 0);
  EXPECT_FALSE(s.IsLocked());
  CRectangle all;
  all.width = 25;
  all.height = 40;
  s.Lock(&pixels, pitch, ICRenderSurface::LockReadWrite, &all);
  EXPECT_NE(pixels, nullptr);
  EXPECT_EQ(pitch, 50);
  EXPECT_TRUE(s.IsLocked());
  s.Unlock();
  CRectangle corner;
  corner.x = 3;
  corner.y = 2;
  corner.width = 1;
  corner.height = 1;
  uint8_t* base = nullptr;
  // A null area locks the whole surface. The address is kept as the base for the offsets checked
  // below.
  s.Lock(&base, pitch, ICRenderSurface::LockReadWrite, nullptr);
  s.Unlock();
  s.Lock(&pixels, pitch, ICRenderSurface::LockReadWrite, &corner);
  // Two rows of 50 bytes and three pixels of 2 bytes: 106 bytes in.
  EXPECT_EQ(pixels, base + 2 * 50 + 3 * 2);
  s.Unlock();

  ICRenderSurface::Description d = {};
  ASSERT_EQ(s.GetDescription(d), 1);
  EXPECT_EQ(d.abstraction, ICGraphics::Software);
  EXPECT_EQ(d.type, 0);
  EXPECT_EQ(d.targetability, 1);
  EXPECT_EQ(d.width, 25);
  EXPECT_EQ(d.lockable, 1);
  EXPECT_EQ(d.depthBufferSupport, 1);
  EXPECT_EQ(d.depthFormat, RSBFormat_Z32);
  EXPECT_EQ(d.colorFormat, ColorFormat_R5G6B5);

  // Clearing fills colour and depth through the registry.
  s.ClearBuffers(0x30000, Color_ARGB_fixed{0x10000, 0x10000, 0, 0}, 0x1234, 0);
  uint16_t first;
  // The last pixel, (24, 39), shows that the fill reached the far corner. Full red in 5-6-5 is
  // 0xF800.
  memcpy(&first, base + 39 * 50 + 48, 2);
  EXPECT_EQ(first, 0xF800);
  uint32_t depth;
  // Buffer 1 holds the depth, with four bytes per value and its own pitch.
  memcpy(&depth, s.Buffer(1)->m_data + 39 * s.Buffer(1)->m_pitch + 24 * 4, 4);
  EXPECT_EQ(depth, 0x1234u);

  s.DiscardContents();
  // Left locked on purpose: Destroy has to end the lock as well.
  s.Lock(&pixels, pitch, ICRenderSurface::LockReadWrite, nullptr);
  s.Destroy();
  EXPECT_EQ(s.m_flags & ~0x1B7Bu, 0u);
  // The same flag value that a surface holds after a refused Initialize.
  EXPECT_EQ(s.m_flags, 0x901u);
  EXPECT_FALSE(s.IsLocked());

  CRenderSurface_SW_OffScreen scaled;
  const P p100[] = {
      {S::Width, 100}, {S::Height, 50}, {S::ColorBufferFormat, RSBFormat_R5G6B5}, {0, 0}};
  ASSERT_EQ(scaled.Initialize(p100), 1);
  // The factors differ so that the choice between them shows: with 1.5 for both axes, 100 x 50
  // becomes 150 x 75, not 150 x 100.
  __zemrajni_scale2D_factor_x = 1.5f;
  __zemrajni_scale2D_factor_y = 2.0f;
  uint32_t w = 0, h = 0;
  ASSERT_EQ(scaled.GetWidthAndHeight(w, h), 1);
  // Both axes by the smaller factor: the image keeps its shape.
  EXPECT_EQ(w, 150u);
  EXPECT_EQ(h, 75u);
  // Drawing units beyond the pixels: refused rather than addressed.
  CRectangle units;
  units.width = 150;
  units.height = 75;
  scaled.Lock(&pixels, pitch, ICRenderSurface::LockReadWrite, &units);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(scaled.FetchFromBuffer(0, &pixels, pitch, &units), 0);
  units.width = 100;
  units.height = 50;
  // The area now matches the 100 x 50 stored pixels, so the fetch succeeds although the reported
  // size is larger.
  EXPECT_EQ(scaled.FetchFromBuffer(0, &pixels, pitch, &units), 1);
  // Clearing fills the pixels, not the larger drawing-unit size.
  scaled.ClearBuffers(0x10000, Color_ARGB_fixed{0x10000, 0, 0, 0x10000}, 0, 0);
  uint16_t last;
  // The last stored pixel, 49 rows of 200 bytes and 99 pixels of 2 bytes in. Full blue is 0x001F.
  memcpy(&last, scaled.Buffer(0)->m_data + 49 * 200 + 198, 2);
  EXPECT_EQ(last, 0x001F);
  CRenderSurface_SW_OffScreen empty;
  // An uninitialised surface returns 0 yet still scales the values passed in: 10 * 1.5 = 15.
  // Callers can't take unchanged values as the sign of failure.
  w = 10;
  h = 10;
  EXPECT_EQ(empty.GetWidthAndHeight(w, h), 0);
  EXPECT_EQ(w, 15u);
  EXPECT_EQ(h, 15u);
  ICRenderSurface::Description e = {};
  e.width = 7;
  // Despite the result 0, the fields that don't depend on a buffer are filled in.
  EXPECT_EQ(empty.GetDescription(e), 0);
  EXPECT_EQ(e.abstraction, ICGraphics::Software);
  EXPECT_EQ(e.targetability, 1);
}

TEST_F(Surfaces, InitializeRefusesBadListsAndChoosesStoredFormats) {
  CRenderSurface_SW_OffScreen ref;
  const P refParams[] = {
      {S::Width, 4}, {S::Height, 4}, {S::ColorBufferFormat, RSBFormat_R5G6B5}, {0, 0}};
  ASSERT_EQ(ref.Initialize(refParams), 1);
  // Cast to the interface before becoming an integer, so that the number is the address of the
  // ICRenderSurface part whatever the class's other bases are.
  const uintptr_t refPtr = reinterpret_cast<uintptr_t>(static_cast<ICRenderSurface*>(&ref));
  // Three lists that must be refused: full screen on an off-screen surface, a colour key combined
  // with a reference image, and a transform value of 7, for which there is no transform.
  const P fullScreen[] = {{S::FullScreen, 1}, {0, 0}};
  const P keyAfterRef[] = {{S::PointerToReferenceImage, refPtr}, {S::ColorKey, 0xFF00FF}, {0, 0}};
  const P transform7[] = {{S::SourceImageStreamTransform, 7}, {0, 0}};
  for (const P* list : {fullScreen, keyAfterRef, transform7}) {
    CRenderSurface_SW_OffScreen s;
    EXPECT_EQ(s.Initialize(list), 0);
    EXPECT_EQ(s.m_flags, 0x901u);
  }
  // A view of another surface.
  CRenderSurface_SW_OffScreen view;
  // The reference is passed together with the class ID that says what kind of object it points to.
  const P viewParams[] = {{S::PointerToReferenceImage, refPtr},
                          {S::MimeKeyOfReferenceImage, CRenderSurface::kClassId},
                          {0, 0}};
  ASSERT_EQ(view.Initialize(viewParams), 1);
  EXPECT_EQ(view.GetColorFormat(), ColorFormat_R5G6B5);
  // A view shares the pixels of its reference, so asking for x8r8g8b8 over a 5-6-5 surface can't
  // be met.
  const P wrongFormat[] = {{S::PointerToReferenceImage, refPtr},
                           {S::MimeKeyOfReferenceImage, CRenderSurface::kClassId},
                           {S::ColorBufferFormat, RSBFormat_X8R8G8B8},
                           {0, 0}};
  EXPECT_EQ(view.Initialize(wrongFormat), 0);

  struct Case {
    const char* what;
    Bytes file;
    uint32_t mime;
    bool keepPalette;
    RSBFormat stored;
  };
  // The product wraps in 32 bits: x = 0 gives a fully transparent pixel, x = 1 gives 0x80FFFFFF
  // and x = 2 gives 0x01FFFFFE, so the image really uses its alpha.
  imagewriters::Png rgba =
      imagewriters::TrueColorPng(3, 2, true, [](int x, int) { return 0x80FFFFFFu * x; });
  imagewriters::Png pal =
      imagewriters::PalettePng(3, 2, 8, {{1, 2, 3}, {4, 5, 6}}, [](int x, int) { return x & 1; });
  // The lists name no colour format, so the surface picks one. Alpha leads to a4r4g4b4, an opaque
  // palette image to the 5-6-5 default set by the facade, and keeping the palette to the
  // palettized format.
  const Case cases[] = {
      {"RGBA PNG", rgba.Build(), CRenderSurfaceBuffer::kMimeKeyPNG, false, RSBFormat_A4R4G4B4},
      {"palette PNG", pal.Build(), CRenderSurfaceBuffer::kMimeKeyPNG, false, RSBFormat_R5G6B5},
      {"palette PNG kept", pal.Build(), CRenderSurfaceBuffer::kMimeKeyPNG, true,
       RSBFormat_P256X8R8G8B8},
  };
  for (const Case& c : cases) {
    CArrayInputStream in;
    in.Open(c.file.data(), static_cast<uint32_t>(c.file.size()));
    const P list[] = {{S::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
                      {S::MimeKeyOfSourceImageStream, c.mime},
                      {S::MaintainPossiblePalettization, c.keepPalette ? 1u : 0u},
                      {0, 0}};
    CRenderSurface_SW_OffScreen s;
    ASSERT_EQ(s.Initialize(list), 1) << c.what;
    EXPECT_EQ(s.Buffer(0)->m_format, c.stored) << c.what;
    EXPECT_EQ(s.Buffer(0)->m_imageWidth, 3) << c.what;
  }
  // The same PNG that loaded under the 5-6-5 default is refused under this one.
  graphics->SetDefaultColorFormat(ColorFormat_R8G8B8);
  CArrayInputStream in;
  const Bytes file = rgba.Build();
  in.Open(file.data(), static_cast<uint32_t>(file.size()));
  const P list[] = {{S::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
                    {S::MimeKeyOfSourceImageStream, CRenderSurfaceBuffer::kMimeKeyPNG},
                    {0, 0}};
  CRenderSurface_SW_OffScreen s;
  EXPECT_EQ(s.Initialize(list), 0);
}

// Stored descriptions read from a pack through the resource manager.
class StoredDescriptions : public Surfaces {
 protected:
  void SetUp() override {
    Surfaces::SetUp();
    char name[] = "/tmp/vaylo_surf_XXXXXX";
    // mkstemp creates the file and opens it. Only the name is needed, so the descriptor is closed
    // at once and the pack is later written by path.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
  }
  void TearDown() override {
    // Taken down in the reverse order of OpenPack: the application lets go of the manager, the
    // manager is deleted, and then the reader it was initialised with. The base fixture comes last
    // because it deletes the facade.
    scope.app->m_resourceManager = nullptr;
    delete manager;
    delete reader;
    unlink(path.c_str());
    Surfaces::TearDown();
  }
  // Writes a pack with the image as entry 1 and a meta entry, then makes its manager the
  // application's. The ASSERT macros return only from this helper, so a caller carries on after a
  // failure here.
  void OpenPack(const Bytes& png) {
    packwriter::Pack pack;
    packwriter::Entry e;
    e.index = 1;
    e.mime = CRenderSurfaceBuffer::kMimeKeyPNG;
    e.data = png;
    pack.entries.push_back(e);
    packwriter::Entry meta;
    meta.index = BigPack::HandleIndex(BigPack::kMetaHandle);
    meta.data = packwriter::BuildMeta(packwriter::Meta());
    pack.entries.push_back(meta);
    // Puts the entries in ascending index order, wherever the meta handle's index falls relative
    // to 1.
    std::sort(
        pack.entries.begin(), pack.entries.end(),
        [](const packwriter::Entry& a, const packwriter::Entry& b) { return a.index < b.index; });
    ASSERT_TRUE(packwriter::WriteFile(path, packwriter::BuildPack(pack)));
    reader = new CBigFileReader();
    const std::wstring wide(path.begin(), path.end());
    ASSERT_EQ(reader->Open(wide.c_str()), 1);
    manager = new CResourceManager_v1();
    ASSERT_EQ(manager->Init(reader, 16, 4, 1), 1);
    scope.app->m_resourceManager = manager;
  }
  std::string path;
  CBigFileReader* reader = nullptr;
  CResourceManager* manager = nullptr;
};

TEST_F(StoredDescriptions, PairsThenPalettizationThenSourceMime) {
  imagewriters::Png png =
      imagewriters::PalettePng(6, 4, 8, {{9, 9, 9}, {1, 1, 1}}, [](int x, int) { return x & 1; });
  OpenPack(png.Build());
  // The value 1 is a resource handle, not an address: it names the PNG in the pack.
  const Bytes desc = imagewriters::StoredDescription(
      {{S::ColorBufferFormat, 0}, {S::PointerToSourceImageStream, 1}});
  CArrayInputStream in;
  in.Open(desc.data(), static_cast<uint32_t>(desc.size()));
  // Room for the 12 pairs allowed, the palettization and MIME entries added behind them, and the
  // closing zero tag.
  P list[15];
  // The list stores this stream's address, so it must live for as long as the list is used.
  CInputStream source;
  ASSERT_EQ(CRenderSurface::ParamsFromStoredDescription(in, 0x593F8140, list, source), 1);
  EXPECT_EQ(list[0].tag, S::ColorBufferFormat);
  EXPECT_EQ(list[0].value, 0u);
  // The handle has been replaced by the address of the opened stream.
  EXPECT_EQ(list[1].value, reinterpret_cast<uintptr_t>(&source));
  // The two entries from here on aren't in the stored pairs. They are added because the
  // description names a source image, and the MIME key comes from the pack entry.
  EXPECT_EQ(list[2].tag, S::MaintainPossiblePalettization);
  EXPECT_EQ(list[2].value, 1u);
  EXPECT_EQ(list[3].tag, S::MimeKeyOfSourceImageStream);
  EXPECT_EQ(list[3].value, CRenderSurfaceBuffer::kMimeKeyPNG);
  EXPECT_EQ(list[4].tag, 0u);

  CArrayInputStream again;
  again.Open(desc.data(), static_cast<uint32_t>(desc.size()));
  CRenderSurface_SW_OffScreen surface;
  ASSERT_EQ(surface.Load(again, 0x593F8140), 1);
  // The stored format 0 leaves the choice open, and the added palettization entry then keeps the
  // PNG's palette.
  EXPECT_EQ(surface.Buffer(0)->m_format, RSBFormat_P256X8R8G8B8);
  EXPECT_NE(surface.m_flags & CRenderSurface::kInitialized, 0u);

  // A stored format of 0xFFFFFFFF is read as 0. There is no source image, so nothing is added and
  // the closing tag directly follows the two pairs.
  const Bytes minus =
      imagewriters::StoredDescription({{S::ColorBufferFormat, 0xFFFFFFFF}, {S::Width, 3}});
  CArrayInputStream m;
  m.Open(minus.data(), static_cast<uint32_t>(minus.size()));
  ASSERT_EQ(CRenderSurface::ParamsFromStoredDescription(m, 0xFC31810D, list, source), 1);
  EXPECT_EQ(list[0].value, 0u);
  EXPECT_EQ(list[2].tag, 0u);

  struct Bad {
    const char* what;
    Bytes desc;
    uint32_t mime;
  };
  // One pair more than the list has room for; it must be refused rather than written past the end.
  std::vector<std::pair<uint32_t, uint32_t>> thirteen(13, {S::Width, 1});
  // The first case uses a description that parsed under another key just above, so only the key
  // can be the cause of the refusal.
  const Bad bad[] = {
      {"other mime key", minus, 0x12345678},
      {"empty", Bytes(), 0x593F8140},
      {"missing source entry",
       imagewriters::StoredDescription({{S::PointerToSourceImageStream, 9}}), 0x593F8140},
      {"more than 12 pairs", imagewriters::StoredDescription(thirteen), 0x593F8140},
  };
  for (const Bad& b : bad) {
    CArrayInputStream s;
    s.Open(b.desc.data(), static_cast<uint32_t>(b.desc.size()));
    CRenderSurface_SW_OffScreen x;
    EXPECT_EQ(x.Load(s, b.mime), 0) << b.what;
    EXPECT_EQ(x.m_flags & CRenderSurface::kInitialized, 0u) << b.what;
  }
}

// Handles of a stored description resolved through a manager over resources
// of every kind they may wrongly name.
class DescriptionHandles : public Surfaces {
 protected:
  void SetUp() override {
    Surfaces::SetUp();
    // Created once the application exists and released before the base fixture is taken down.
    resources = std::make_unique<image_resources::Scope>();
    ASSERT_TRUE(resources->ok());
  }
  void TearDown() override {
    resources.reset();
    Surfaces::TearDown();
  }
  // Loads the description into surface: its result.
  static int Load(CRenderSurface_SW_OffScreen& surface,
                  const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    const Bytes desc = imagewriters::StoredDescription(pairs);
    CArrayInputStream in;
    // The bytes and the stream end with this function while the surface lives on, so loading has
    // to take what it needs from them before it returns.
    in.Open(desc.data(), static_cast<uint32_t>(desc.size()));
    return surface.Load(in, 0x593F8140);
  }
  // Colour (low 24 bits) of pixel x of row 0 of an x8r8g8b8 surface.
  static uint32_t Rgb(const CRenderSurface& surface, int x) {
    // The pixel is stored low byte first, so p[0] is blue. The fourth byte is left out because
    // x8r8g8b8 gives it no meaning.
    const uint8_t* p = surface.Buffer(0)->m_data + 4 * x;
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
  }
  // Returns null when the lookup leaves the pointer unset, so callers must check it or know the
  // handle exists.
  static CResource* Resource(uint32_t handle) {
    CResource* r = nullptr;
    static_cast<CResourceManager*>(CApp::Running()->m_resourceManager)->GetResource(handle, &r);
    return r;
  }
  // The cast isn't checked against the resource's kind; pass only handles that name a palette.
  static Color_Palette* Palette(uint32_t handle) {
    CResource* r = Resource(handle);
    return r != nullptr ? static_cast<Color_Palette*>(r->GetData()) : nullptr;
  }
  std::unique_ptr<image_resources::Scope> resources;
};

TEST_F(DescriptionHandles, PalettesAreReadNoFurtherThanTheirEntries) {
  namespace ir = image_resources;
  // The PNG's pixels index 0..7; the short palette has 4 entries: the other
  // indexes read black, not the memory behind the palette (ASan).
  CRenderSurface_SW_OffScreen surface;
  ASSERT_EQ(Load(surface, {{S::ColorBufferFormat, RSBFormat_X8R8G8B8},
                           {S::PointerToPalette, ir::kShortPalette},
                           {S::PointerToSourceImageStream, ir::kPalettePng}}),
            1);
  ASSERT_EQ(surface.Buffer(0)->m_format, RSBFormat_X8R8G8B8);
  // Pixel x has index x, so pixels 0 to 3 show the palette's colours and 4 to 7 show black.
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(Rgb(surface, x), x < 4 ? ir::ShortEntry(x) & 0xFFFFFF : 0u) << x;
  ICRenderSurface::Description d = {};
  ASSERT_EQ(surface.GetDescription(d), 1);
  // The short palette had to be extended to the full size, so the surface holds a copy that it
  // must free. A whole palette, below, stays owned by its resource.
  EXPECT_NE(d.palette, Palette(ir::kShortPalette)->m_pEntries) << "a copy of 256 entries";
  EXPECT_EQ(d.paletteOwned, 1);

  // A whole palette is used in place.
  CRenderSurface_SW_OffScreen whole;
  ASSERT_EQ(Load(whole, {{S::ColorBufferFormat, RSBFormat_X8R8G8B8},
                         {S::PointerToPalette, ir::kWholePalette},
                         {S::PointerToSourceImageStream, ir::kPalettePng}}),
            1);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Rgb(whole, x), ir::WholeEntry(x) & 0xFFFFFF) << x;
  ASSERT_EQ(whole.GetDescription(d), 1);
  EXPECT_EQ(d.palette, Palette(ir::kWholePalette)->m_pEntries);
  EXPECT_EQ(d.paletteOwned, 0);

  // Loading again and destroying frees the copy (LeakSanitizer).
  ASSERT_EQ(Load(surface, {{S::ColorBufferFormat, RSBFormat_X8R8G8B8},
                           {S::PointerToPalette, ir::kShortPalette},
                           {S::PointerToSourceImageStream, ir::kPalettePng}}),
            1);
  surface.Destroy();
}

TEST_F(DescriptionHandles, HandlesOfAnotherKindAreFailedLookups) {
  namespace ir = image_resources;
  // A binary block named as the palette: the image keeps its own palette.
  CRenderSurface_SW_OffScreen binary;
  ASSERT_EQ(Load(binary, {{S::ColorBufferFormat, RSBFormat_X8R8G8B8},
                          {S::PointerToPalette, ir::kBinary},
                          {S::PointerToSourceImageStream, ir::kPalettePng}}),
            1);
  // These are the colours from the PNG's own palette, which proves that the wrong handle was
  // ignored and not read as colours.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Rgb(binary, x), ir::PngEntry(x) & 0xFFFFFF) << x;

  // A palette named as the reference image: a plain surface of its own.
  CRenderSurface_SW_OffScreen plain;
  ASSERT_EQ(Load(plain, {{S::ColorBufferFormat, RSBFormat_X8R8G8B8},
                         {S::PointerToReferenceImage, ir::kShortPalette},
                         {S::Width, 2},
                         {S::Height, 2}}),
            1);
  // The mismatched reference counts as not found, so the width and height in the list create an
  // ordinary buffer.
  EXPECT_EQ(plain.Reference(), nullptr);
  ASSERT_NE(plain.Buffer(0), nullptr);

  // A surface named as the reference image is taken.
  CResource* r = Resource(ir::kSurface);
  ASSERT_NE(r, nullptr);
  CRenderSurface_SW_OffScreen view;
  // The list gives no MIME key for the reference; the handle alone is enough here.
  ASSERT_EQ(Load(view, {{S::PointerToReferenceImage, ir::kSurface}}), 1);
  EXPECT_EQ(view.Reference(), r->GetData());
}

TEST(SurfaceDumps, ParamAndDescriptionText) {
  // A CStrWChar can hold a null pointer, and building a std::wstring from null is undefined, so
  // null becomes an empty string.
  auto text = [](const CStrWChar& s) {
    return std::wstring(s.m_pData != nullptr ? s.m_pData : L"");
  };
  // Tag 17 with 7, a value Initialize also refuses, still prints a message rather than failing.
  EXPECT_EQ(text(P{17, 7}.ToString(L"", L"")),
            L"SourceImageStreamTransform:!!! invalid/unsupported transform (NULL) !!!");
  EXPECT_EQ(text(P{17, 4}.ToString(L"<", L">")),
            L"<SourceImageStreamTransform:TransposeFollowedByHorizontalFlip>");
  // An unknown tag prints its value as eight hex digits, and a null suffix adds nothing.
  EXPECT_EQ(text(P{99, 5}.ToString(L"", nullptr)),
            L"Unknown ParamId:0x00000005 (either of additional profile or invalid) ");
  EXPECT_EQ(text(P{6, RSBFormat_R5G6B5}.ToString(L"", L"")), L"ColorBufferFormat:r5g6b5");
  EXPECT_EQ(text(P{7, 0x123}.ToString(L"", L"")),
            L"DepthBufferFormat:!!! invalid/unsupported format (NULL) !!!");
  EXPECT_EQ(text(P{1, 320}.ToString(L"", L";")), L"Width:320;");
  // rfind with position 0 tests for a prefix, so only the label is compared and not the text
  // printed for the null pointer.
  EXPECT_EQ(text(P{11, 0}.ToString(L"", L"")).rfind(L"PointerToPalette:", 0), 0u);
  ICRenderSurface::Description d = {};
  d.abstraction = 2;
  d.targetability = 1;
  d.width = 4;
  d.colorFormat = ColorFormat_R5G6B5;
  d.depthFormat = RSBFormat_Z32;
  const std::wstring s = text(d.ToString(L"[", L"]"));
  EXPECT_EQ(
      s.rfind(
          L"[Abstraction:Software][Type:OffScreen][Targetability:Targetable By Software Renderer]"
          L"[Swap Effect:None][Width:4][Height:0]",
          0),
      0u);
  EXPECT_NE(s.find(L"[Color Buffer Format:r5g6b5][Depth Buffer Format:z32]"), std::wstring::npos);
  EXPECT_EQ(ICRenderSurface::IDebug::GetInstance(), nullptr);
}

TEST(InterpolantFetcher, ComponentsShiftsAndTextureCoordinates) {
  uint8_t bytes[3] = {10, 20, 30};
  CInterpolantFetcher f;
  f.setup(bytes, 1, 3, 8, 0, 3);
  int out[4] = {};
  EXPECT_EQ(f.fetch(out, 0, nullptr), 2);
  // A shift of 8 multiplies each byte by 256: 10 gives 2560.
  EXPECT_EQ(out[0], 2560);
  EXPECT_EQ(out[1], 5120);
  EXPECT_EQ(out[2], 7680);
  f.setup(bytes, 17, 3, 8, 1, 3);
  f.fetch(out, 0, nullptr);
  EXPECT_EQ(out[3], 30 << 24);
  int16_t negative[1] = {-64};
  f.setup(negative, 2, 1, -2, 0, 2);
  f.fetch(out, 0, nullptr);
  // A negative shift goes to the right and keeps the sign: -64 >> 2 = -16.
  EXPECT_EQ(out[0], -16);
  uint8_t st[2] = {64, 64};
  f.setup(st, 1, 2, 8, 0, 2);
  f.texCoordMode = 0;
  f.fetch(out, 0, nullptr);
  EXPECT_EQ(out[0], 16384);
  // The second texture coordinate is flipped: 64 << 8 = 16384, and 65536 - 16384 = 49152. The
  // first is only shifted.
  EXPECT_EQ(out[1], 49152);
  CMatrix4dh m;
  memset(m.m, 0, sizeof m.m);
  // In 16.16 fixed point this doubles the first coordinate, keeps the second and adds 1 to the
  // first: 16384 * 2 + 1 = 32769.
  m.m[0] = 0x20000;
  m.m[5] = 0x10000;
  m.m[12] = 1;
  f.applyTexMatrix = 1;
  f.fetch(out, 0, &m);
  EXPECT_EQ(out[0], 32769);
  EXPECT_EQ(out[1], 49152);
  uint16_t index[2] = {1, 0};
  uint8_t two[2] = {5, 6};
  f.setup(two, 1, 1, 0, 0, 1);
  f.indices = index;
  f.indexType = 2;
  f.fetch(out, 0, nullptr);
  // Element 0 goes through the index array: index[0] is 1, and two[1] is 6. Without the indices
  // the result would be 5.
  EXPECT_EQ(out[0], 6);
}

}  // namespace render_surface_test
