// The M3G host over the stand-in kit in the running application: viewports
// from cameras, binding render surfaces and kit images as targets, scenes from
// the pack and from files, and the title world on the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <GLES/gl.h>

#include <vector>

#include "CResourceManager.h"
#include "CSwerve.h"
#include "ICGraphics.h"
#include "ICRenderSurface.h"
#include "SceneWriter.h"
#include "ShellPack.h"
#include "ShellApp.h"
#include "m3g/host_hooks.h"

namespace swerve_render_test {

using namespace shelltest;
namespace sw = m3g::scenewriter;

// The expected viewports and pixel positions in these tests are worked out for a 480 by 320
// window, whose aspect is 1.5, so changing either size means recomputing them.
constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr uint32_t kTitleWorld = 0x030004BB;

// RGBA of one pixel of the bound framebuffer, rows counted from the top.
uint32_t PixelAt(int x, int yFromTop, int height) {
  uint8_t p[4] = {};
  // OpenGL counts rows from the bottom, so the row is flipped: with a height of 320, row 10 from
  // the top is read at y = 309.
  glReadPixels(x, height - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  // Alpha is dropped and the result is 0xRRGGBB, so bytes 255, 0, 0 give 0xFF0000. An expected
  // colour that carries alpha must be masked with 0xFFFFFF before comparing.
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// Records the calls the host makes on the kit's Graphics3D.
class RecordingGraphics : public m3g::IGraphics3D {
 public:
  // The recorder lives on the test's stack, so references are not counted and Release never
  // deletes it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t QueryInterface(int32_t, void**) override { return m3g::kErrType; }
  int32_t getType() override { return m3g::kTypeGraphics3D; }
  int32_t getUserID() override { return 0; }
  void setUserID(int32_t) override {}
  m3g::IObject3D* find(int32_t) override { return nullptr; }
  int32_t getUserParameter(int32_t, int32_t, uint8_t*, int32_t*) override {
    return m3g::kErrNotFound;
  }
  int32_t getReferences(int32_t, m3g::IObject3D**, int32_t* count) override {
    *count = 0;
    return 0;
  }
  int32_t animate(int32_t) override { return 0; }
  int32_t getAnimationTrackCount() override { return 0; }
  m3g::IAnimationTrack* getAnimationTrack(int32_t) override { return nullptr; }
  m3g::IObject3D* duplicate() override { return nullptr; }
  // Keeps the target size and the viewport and leaves out the two unnamed arguments between them.
  // Each call overwrites the last, so a check sees only the latest bind.
  int32_t setCroppedBackBufferData(int32_t w, int32_t h, int32_t, int32_t, int32_t x, int32_t y,
                                   int32_t vw, int32_t vh) override {
    cropped = {w, h, x, y, vw, vh};
    return 0;
  }
  int32_t setBackBufferImage2D(m3g::IImage2D*) override { return 0; }
  // Appends instead of overwriting, so a test can see the order of the calls and also that none
  // was made. The parameter hides the member of the same name, hence this->.
  int32_t setHints(int32_t depth, int32_t hints) override {
    this->hints.push_back({depth, hints});
    return 0;
  }
  int32_t setOrientation(int32_t) override { return 0; }
  int32_t renderWorld(m3g::IWorld*) override { return 0; }
  int32_t clearBuffers(uint32_t) override { return 0; }

  std::vector<int32_t> cropped;
  std::vector<std::pair<int32_t, int32_t>> hints;
};

// Adds the sample scene under the title id, then the intro scenes. The title test expects that
// same scene on the screen once the intro has run, and loads it again by its id.
packwriter::Pack PackWithTitle() {
  packwriter::Pack pack = packwriter::SamplePack();
  pack.entries.push_back(RawEntry(kTitleWorld, sw::SampleScene()));
  shellpack::AddIntroScenes(pack);
  return pack;
}

// Runs each test inside a started ShellApp. SetUp fetches the host, the graphics object and the
// surface that is current after start-up, and a failed ASSERT there keeps the test body from
// running. The tests render through swerve->m_graphics and compare the current target with window
// to see that ReleaseTarget put the earlier one back.
class SwerveRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(shell.Start(PackWithTitle()), 0);
    swerve = CSwerve::GetInstance();
    ASSERT_NE(swerve, nullptr);
    ASSERT_NE(swerve->m_graphics, nullptr);
    ASSERT_NE(swerve->m_graphics->m_kitGraphics, nullptr);
    graphics = ICGraphics::GetInstance();
    ASSERT_NE(graphics, nullptr);
    // Taken before a test binds anything, so it is the surface every ReleaseTarget in these tests
    // has to return to.
    window = graphics->GetTargetSurface();
    ASSERT_NE(window, nullptr);
  }

  // Loads a scene from memory and hands its root to the caller, who must release it. The cast
  // checks no type, so pass only scenes whose root is a world. A failed load comes back as null,
  // which the callers assert on.
  m3g::IWorld* LoadWorld(const sw::Bytes& bytes) {
    m3g::ILoader* loader = nullptr;
    EXPECT_EQ(swerve->m_system->createObject(m3g::kTypeLoader, reinterpret_cast<void**>(&loader)),
              0);
    m3g::IObject3D* root =
        swerve->LoadM3GRoot(loader, static_cast<int>(bytes.size()), bytes.data());
    // The loader can go here because the callers go on using the root without it.
    loader->Release();
    return static_cast<m3g::IWorld*>(root);
  }

  // Makes a camera that the caller must release. The generic projection ignores aspect and takes
  // an identity matrix; any other value of projection gives a 60 degree perspective camera with
  // that aspect.
  m3g::ICamera* Camera(int projection, float aspect) {
    m3g::ICamera* camera = nullptr;
    swerve->m_system->createObject(m3g::kTypeCamera, reinterpret_cast<void**>(&camera));
    if (projection == m3g::kProjectionGeneric) {
      const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      camera->setGeneric(identity);
    } else {
      camera->setPerspective(60.0f, aspect, 1.0f, 100.0f);
    }
    return camera;
  }

  ShellApp shell{kWidth, kHeight};
  CSwerve* swerve = nullptr;
  ICGraphics* graphics = nullptr;
  ICRenderSurface* window = nullptr;
};

// A perspective camera keeps its aspect and is centred. Without fill it fits inside the target:
// aspect 2 gives 480 by 240, and y = (320 - 240) / 2 = 40. With fill it covers the target and runs
// over the edges: aspect 2 gives 640 by 320, and x = (480 - 640) / 2 = -80. A generic camera takes
// the whole target.
TEST_F(SwerveRender, CameraViewportsFitOrFillTheTarget) {
  struct Case {
    int projection;
    float aspect;
    uint8_t fill;
    int16_t x, y, w, h;
  } cases[] = {
      {m3g::kProjectionGeneric, 0, 0, 0, 0, 480, 320},
      {m3g::kProjectionPerspective, 2.0f, 0, 0, 40, 480, 240},
      {m3g::kProjectionPerspective, 2.0f, 1, -80, 0, 640, 320},
      {m3g::kProjectionPerspective, 1.5f, 0, 0, 0, 480, 320},
      {m3g::kProjectionPerspective, 1.0f, 0, 80, 0, 320, 320},
      {m3g::kProjectionPerspective, 1.0f, 1, 0, -80, 480, 480},
      {m3g::kProjectionPerspective, 0.0f, 0, 240, 0, 0, 320},  // degenerate: no width
  };
  // The rectangle is compared as one vector, so a failure prints all four numbers together with
  // the aspect and fill of the case.
  for (const Case& c : cases) {
    m3g::ICamera* camera = Camera(c.projection, c.aspect);
    const CRectangle r = swerve->InitBackBufferWithCamera(camera, c.fill);
    camera->Release();
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
              (std::vector<int>{c.x, c.y, c.w, c.h}))
        << "aspect " << c.aspect << " fill " << int(c.fill);
  }
}

TEST_F(SwerveRender, HintsAreSetUnlessDepthWithoutHints) {
  RecordingGraphics recorder;
  CSwerveGraphics3D* g3d = swerve->m_graphics;
  m3g::IGraphics3D* kit = g3d->m_kitGraphics;
  // Puts the recorder in place of the kit's object. Only EXPECT checks follow until the pointer is
  // put back, so no early return can leave the host pointing at a dead stack object.
  g3d->m_kitGraphics = &recorder;
  const CRectangle viewport{};
  g3d->BindTarget(window, nullptr, 1, 0);
  g3d->ReleaseTarget();
  // Depth 1 with hints 0 is the one combination here that must not reach setHints.
  EXPECT_TRUE(recorder.hints.empty());
  // A null viewport stands for the whole target: size 480 by 320, offset 0, 0, viewport 480 by
  // 320. This has to be checked before the next bind overwrites the record.
  EXPECT_EQ(recorder.cropped, (std::vector<int32_t>{480, 320, 0, 0, 480, 320}));
  g3d->BindTarget(window, &viewport, 0, 0);
  g3d->ReleaseTarget();
  g3d->BindTarget(window, nullptr, 1, 7);
  g3d->ReleaseTarget();
  // Must happen before the recorder goes out of scope, since the fixture and its application
  // outlive it.
  g3d->m_kitGraphics = kit;
  // Two entries for three binds: the depth 0 bind is recorded even though its hints are 0, and the
  // last one passes its 7 through.
  EXPECT_EQ(recorder.hints, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 7}}));
}

TEST_F(SwerveRender, SceneDrawnIntoASurfaceShowsItsQuadsAndRebindsThePrevious) {
  m3g::IWorld* world = LoadWorld(sw::SampleScene());
  ASSERT_NE(world, nullptr);
  // Describes a 480 by 320 RGBA image with null pointers in place of data, so this test reads the
  // result from the surface and not from image memory.
  m3g::swvImage record{kWidth, kHeight, m3g::kFormatRGBA, 0, nullptr, nullptr};
  ICRenderSurface* surface = swerve->m_graphics->GetMutableSurface(&record);
  ASSERT_NE(surface, nullptr);
  // The surface made for the record sits in the first slot, and its handle carries the bit that
  // marks it as mutable.
  EXPECT_NE(swerve->m_graphics->m_surfaces[0].handle & CSwerveGraphics3D::kMutableHandleBit, 0u);
  swerve->m_graphics->BindTarget(surface, nullptr, 1, 0);
  EXPECT_EQ(graphics->GetTargetSurface(), surface);
  EXPECT_EQ(swerve->m_graphics->m_kitGraphics->renderWorld(world), 0);
  swerve->m_graphics->ReleaseTarget();
  // ReleaseTarget must bring back the surface that was current before the bind, not merely unbind
  // the new one.
  EXPECT_EQ(graphics->GetTargetSurface(), window);
  world->Release();

  // PixelAt reads whichever framebuffer is bound, and ReleaseTarget has just made the window
  // current, so the surface is bound again for the checks.
  surface->Bind();
  // The middle row is sampled at the centre column, 240, and 111 pixels to either side of it, at
  // 129 and 351, so one row crosses all three quads.
  EXPECT_EQ(PixelAt(129, 160, kHeight), 0xFF0000u);  // red quad
  EXPECT_EQ(PixelAt(240, 160, kHeight), 0x00FF00u);  // green quad, inside its group
  EXPECT_EQ(PixelAt(351, 160, kHeight), 0x0000FFu);  // blue quad, a zlib section
  // A corner pixel lies outside the quads and shows the background. The mask drops the alpha that
  // PixelAt does not return.
  EXPECT_EQ(PixelAt(10, 10, kHeight), sw::sample::kBackground & 0xFFFFFF);
  window->Bind();
}

// Draws a world that is red above and blue below into an 8 by 4 image, so a vertical flip in the
// read-back would swap the two colours. It then asks for surfaces for a smaller and a larger image
// to see when an existing one is reused.
TEST_F(SwerveRender, KitImageTargetReadsBackTopRowFirstAndReusesSurfaces) {
  const float eye[3] = {0, 0, 5};
  sw::Scene scene;
  scene.World(1, 0xFF0000FF, 2)
      .ParallelCamera(2, 0, eye, 2.0f, 2.0f, 0.1f, 10.0f)
      .Rect(3, 0, -2, 0, 2, 1, 0, 0xFFFF0000);  // the top half
  m3g::IWorld* world = LoadWorld(scene.Build());
  ASSERT_NE(world, nullptr);
  // Returns an image that the caller releases. Its pixels start as zeros, so red or blue found
  // later can only come from rendering.
  auto makeImage = [&](int w, int h) {
    m3g::IImage2D* image = nullptr;
    swerve->m_system->createObject(m3g::kTypeImage2D, reinterpret_cast<void**>(&image));
    std::vector<uint8_t> zero(static_cast<size_t>(w) * h * 4, 0);
    EXPECT_EQ(
        image->initFromPixels(m3g::kFormatRGBA, w, h, static_cast<int>(zero.size()), zero.data()),
        0);
    return image;
  };
  m3g::IImage2D* image = makeImage(8, 4);
  // This overload takes a kit image and no viewport. The pixels are examined only after
  // ReleaseTarget, when the result must be in the image's own memory.
  swerve->m_graphics->BindTarget(image, 1, 0);
  EXPECT_EQ(swerve->m_graphics->m_kitGraphics->renderWorld(world), 0);
  swerve->m_graphics->ReleaseTarget();
  EXPECT_EQ(graphics->GetTargetSurface(), window);
  const uint8_t* pixels = image->getRecord()->pixels;
  // After the release the image record must no longer refer to a binding.
  EXPECT_EQ(image->getRecord()->binding, nullptr);
  EXPECT_EQ((std::vector<int>{pixels[0], pixels[1], pixels[2], pixels[3]}),
            (std::vector<int>{255, 0, 0, 255}));  // top row: the quad
  // Start of the last row: 3 rows of 8 pixels of 4 bytes, so byte 96. It lies below the quad and
  // shows the blue background.
  const uint8_t* last = pixels + 3 * 8 * 4;
  EXPECT_EQ((std::vector<int>{last[0], last[1], last[2]}), (std::vector<int>{0, 0, 255}));
  // An ASSERT, because the next line reads slot 0 and means something only if exactly one surface
  // exists.
  ASSERT_EQ(swerve->m_graphics->m_surfaceCount, 1);
  ICRenderSurface* first = swerve->m_graphics->m_surfaces[0].surface;

  m3g::IImage2D* smaller = makeImage(4, 2);
  // A 4 by 2 image fits in the 8 by 4 surface, so that one is handed out again. The 16 by 8 image
  // below does not fit and adds a second.
  EXPECT_EQ(swerve->m_graphics->GetMutableSurface(smaller->getRecord()), first);
  m3g::IImage2D* larger = makeImage(16, 8);
  ICRenderSurface* second = swerve->m_graphics->GetMutableSurface(larger->getRecord());
  EXPECT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(swerve->m_graphics->m_surfaceCount, 2);
  for (m3g::IImage2D* i : {image, smaller, larger}) i->Release();
  world->Release();
}

TEST_F(SwerveRender, TitleWorldOfThePackIsOnTheScreen) {
  // The intro's loading screens (no banks in this pack), then the game's host shows the world.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(JNILink_tickAndDraw(16), 0);
  EXPECT_EQ(PixelAt(129, 160, kHeight), 0xFF0000u);
  EXPECT_EQ(PixelAt(351, 160, kHeight), 0x0000FFu);
  m3g::IObject3D* root = swerve->LoadM3GResource(kTitleWorld);
  ASSERT_NE(root, nullptr);
  // The object returned by find is released separately from the root, here as in the scene file
  // test.
  m3g::IObject3D* image = root->find(static_cast<int32_t>(sw::sample::kImageId));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getType(), m3g::kTypeImage2D);
  image->Release();
  root->Release();
  // A text entry is no scene.
  EXPECT_EQ(swerve->LoadM3GResource(packwriter::sample::kLocaleText), nullptr);
  EXPECT_EQ(swerve->LoadM3GResource(0x03007777), nullptr);
}

TEST_F(SwerveRender, SceneFilesOpenOnlyInsideTheApplicationFolders) {
  // A world holding one quad with id 777. Finding that id from the root of scene.kqsc proves that
  // the external file was really read and joined to it.
  const sw::Bytes part =
      sw::Scene().World(50, 0, 0).Rect(777, 0, 0, 0, 1, 1, 0, 0xFFFFFFFF).Build();
  ASSERT_TRUE(sw::WriteFile(shell.dir.file("part.kqsc"), part));
  ASSERT_TRUE(sw::WriteFile(shell.dir.file("scene.kqsc"),
                            sw::Scene().World(51, 0, 0).External("part.kqsc").Build()));
  // The link points to a file that opens under its own name, so a refusal can only be due to the
  // link.
  ASSERT_EQ(symlink("scene.kqsc", shell.dir.file("link.kqsc").c_str()), 0);
  kq::testing::TempDir outside;
  ASSERT_TRUE(sw::WriteFile(outside.file("scene.kqsc"), part));
  // Widens byte by byte, which is right only for ASCII, so the accented name further down is
  // written as a wide literal instead.
  auto wide = [](const std::string& s) { return std::wstring(s.begin(), s.end()); };
  // The last component of the folder's path. "../" plus this name leads back to the permitted
  // folder, so the refusal below is for the climb itself and not for where the path ends.
  const std::string folderName = shell.dir.path().substr(shell.dir.path().rfind('/') + 1);

  m3g::IObject3D* root = swerve->LoadM3GFile(L"scene.kqsc");
  ASSERT_NE(root, nullptr);
  m3g::IObject3D* adopted = root->find(777);  // from the external file
  EXPECT_NE(adopted, nullptr);
  if (adopted != nullptr) adopted->Release();
  root->Release();
  // An absolute path is accepted too, as long as it lies inside the application's folder.
  root = swerve->LoadM3GFile(wide(shell.dir.file("scene.kqsc")).c_str());
  EXPECT_NE(root, nullptr);
  if (root != nullptr) root->Release();
  // Characters of two and three UTF-8 bytes: the converted name is not cut.
  ASSERT_TRUE(sw::WriteFile(shell.dir.file("sc\xC3\xA9ne\xE2\x82\xAC.kqsc"), part));
  // The name has 11 characters but takes 14 bytes in UTF-8, two for the first accented letter and
  // three for the euro sign. A buffer sized by characters would lose the end of the extension.
  root = swerve->LoadM3GFile(L"sc\u00E9ne\u20AC.kqsc");
  EXPECT_NE(root, nullptr);
  if (root != nullptr) root->Release();
  for (const std::wstring& refused :
       {wide("../" + folderName + "/scene.kqsc"), wide(outside.file("scene.kqsc")),
        std::wstring(L"link.kqsc"), std::wstring(L"")}) {
    EXPECT_EQ(swerve->LoadM3GFile(refused.c_str()), nullptr)
        << std::string(refused.begin(), refused.end());
  }
  // An external section that climbs out is refused with its file.
  ASSERT_TRUE(sw::WriteFile(shell.dir.file("climb.kqsc"),
                            sw::Scene().World(52, 0, 0).External("../x.kqsc").Build()));
  EXPECT_EQ(swerve->LoadM3GFile(L"climb.kqsc"), nullptr);
}

// A scene's external files (opened at every level) and the pixels of its
// images (its externals' included) count against budgets of the whole scene:
// at the limits it loads, beyond them it is refused with the loader's format
// error before the work is done.
TEST_F(SwerveRender, SceneBudgetsCapExternalFilesAndImagePixels) {
  ASSERT_TRUE(sw::WriteFile(shell.dir.file("leaf.kqsc"), sw::Scene().World(60, 0, 0).Build()));
  // Builds a world that names the same file count times. Repeats are not merged: 7 mids that each
  // name 8 leaves cost 7 * (1 + 8) = 63 files, and 8 mids cost 72.
  auto naming = [](uint32_t world, const std::string& name, int count) {
    sw::Scene scene;
    scene.World(world, 0, 0);
    for (int i = 0; i < count; ++i) scene.External(name);
    return scene.Build();
  };
  // A 1024 x 1024 RGBA image: 4 MiB of pixels once decoded.
  sw::Png png;
  png.width = png.height = 1024;
  // PNG colour type 6 is RGBA, which is why each pixel takes four bytes in the rows below.
  png.colorType = 6;
  png.rows.assign(1024u * 1024u * 4u, 0x80);
  const sw::Bytes image = sw::BuildPng(png);
  // Ids run upwards from firstId. The external file uses 300 to 303 and the top scene starts at
  // 100, so joining them brings no duplicate ids.
  auto images = [&](uint32_t world, uint32_t firstId, int count, const char* external) {
    sw::Scene scene;
    scene.World(world, 0, 0);
    for (int i = 0; i < count; ++i) scene.Image(firstId + static_cast<uint32_t>(i), image);
    if (external != nullptr) scene.External(external);
    return scene.Build();
  };
  ASSERT_TRUE(sw::WriteFile(shell.dir.file("four.kqsc"), images(70, 300, 4, nullptr)));

  // The image cases put the limit between 24 MiB (six images) and 28 MiB (seven). Three images
  // plus an external of four also make seven, which shows that the budget is shared across files.
  // The case three deep would open 4095 * 4096 files, about 16.8 million, so it has to be stopped
  // early.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, sw::Bytes>> files;  // the last one is loaded
    bool loads;
  } cases[] = {
      {"63 files over two levels",
       {{"mid.kqsc", naming(61, "leaf.kqsc", 8)}, {"top.kqsc", naming(62, "mid.kqsc", 7)}},
       true},
      {"72 files over two levels",
       {{"mid.kqsc", naming(61, "leaf.kqsc", 8)}, {"top.kqsc", naming(62, "mid.kqsc", 8)}},
       false},
      {"4,095 externals three deep",
       {{"mid.kqsc", naming(61, "leaf.kqsc", 4095)}, {"top.kqsc", naming(62, "mid.kqsc", 4095)}},
       false},
      {"six images of 4 MiB", {{"top.kqsc", images(63, 100, 6, nullptr)}}, true},
      {"seven images of 4 MiB", {{"top.kqsc", images(63, 100, 7, nullptr)}}, false},
      {"three images and an external of four",
       {{"top.kqsc", images(63, 100, 3, "four.kqsc")}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes its own top.kqsc and mid.kqsc over those of the case before, while
    // leaf.kqsc and four.kqsc stay the same for all.
    for (const auto& [name, bytes] : c.files)
      ASSERT_TRUE(sw::WriteFile(shell.dir.file(name), bytes));
    m3g::ILoader* loader = nullptr;
    ASSERT_EQ(swerve->m_system->createObject(m3g::kTypeLoader, reinterpret_cast<void**>(&loader)),
              0);
    const int32_t code = loader->loadNamed(c.files.back().first.c_str(), 0);
    int32_t roots = 0;
    // Read before the loader is released. A refused scene must leave no root behind, not a partly
    // built one.
    loader->getRootCount(&roots);
    loader->Release();
    EXPECT_EQ(code, c.loads ? m3g::kOk : m3g::kErrFormat);
    EXPECT_EQ(roots, c.loads ? 1 : 0);
  }
}

TEST_F(SwerveRender, FileHooksMeasureSeekAndRead) {
  const sw::Bytes bytes = sw::SampleScene();
  ASSERT_TRUE(sw::WriteFile(shell.dir.file("scene.kqsc"), bytes));
  void* manager = swvFileManagerGetInstance();
  ASSERT_NE(manager, nullptr);
  void* file = nullptr;
  ASSERT_EQ(swvFileManagerOpenFileForReading(manager, "scene.kqsc", &file), 1);
  EXPECT_EQ(swvFileSize(file), static_cast<int32_t>(bytes.size()));
  // Five bytes for a read of four: the zero left at the end makes the buffer a valid string for
  // the comparison.
  char head[5] = {};
  ASSERT_EQ(swvFileReadBytes(file, head, 4), 4);
  EXPECT_STREQ(head, "KQSC");
  EXPECT_EQ(swvFileSeek(file, SWV_SEEK_SET, 0), 1);  // kit whence 1: from the start
  char again[5] = {};
  ASSERT_EQ(swvFileReadBytes(file, again, 4), 4);
  EXPECT_STREQ(again, "KQSC");
  EXPECT_EQ(swvFileSeek(file, SWV_SEEK_CUR, 2), 1);
  // A whence of 3 is not accepted, and neither is a null file below; both return 0.
  EXPECT_EQ(swvFileSeek(file, 3, 0), 0);
  EXPECT_EQ(swvFileSeek(nullptr, SWV_SEEK_SET, 0), 0);
  swvFileRelease(file);
  // file still holds the handle released above, so finding null afterwards shows that a failed
  // open clears the output.
  EXPECT_EQ(swvFileManagerOpenFileForReading(manager, "missing.kqsc", &file), 0);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(swvFileManagerOpenFileForReading(nullptr, "scene.kqsc", &file), 0);
  swvFileManagerRelease(manager);
}

// The same names open or are refused whether the kernel resolves the path in one call or the
// hooks walk it component by component (kernels without openat2).
TEST_F(SwerveRender, FileHooksRefuseLinksAndClimbsOnBothOpeningPaths) {
  ASSERT_TRUE(sw::WriteFile(shell.dir.file("scene.kqsc"), sw::SampleScene()));
  ASSERT_EQ(mkdir(shell.dir.file("sub").c_str(), 0700), 0);
  ASSERT_TRUE(sw::WriteFile(shell.dir.file("sub/inner.kqsc"), sw::SampleScene()));
  // Both links lead to things that open under their real names, so the rows test a link as the
  // last component and a link in the middle of a path.
  ASSERT_EQ(symlink("scene.kqsc", shell.dir.file("link.kqsc").c_str()), 0);
  ASSERT_EQ(symlink("sub", shell.dir.file("linkdir").c_str()), 0);
  kq::testing::TempDir outside;
  ASSERT_TRUE(sw::WriteFile(outside.file("scene.kqsc"), sw::SampleScene()));
  const std::string folderName = shell.dir.path().substr(shell.dir.path().rfind('/') + 1);
  struct Row {
    std::string name;
    int32_t opened;
  };
  // A "." component and a doubled slash are harmless, but ".." is refused even where the path
  // would stay inside, as in "sub/../scene.kqsc".
  const Row rows[] = {
      {"scene.kqsc", 1},
      {"sub/inner.kqsc", 1},
      {"./sub//inner.kqsc", 1},
      {shell.dir.file("sub/inner.kqsc"), 1},
      {"link.kqsc", 0},
      {"linkdir/inner.kqsc", 0},
      {"sub/../scene.kqsc", 0},
      {"../" + folderName + "/scene.kqsc", 0},
      {outside.file("scene.kqsc"), 0},
      {"sub/missing.kqsc", 0},
  };
  void* manager = swvFileManagerGetInstance();
  for (bool walk : {false, true}) {
    // The switch stays set between calls, so it is turned off again after the loop to keep later
    // tests on the normal path.
    SwerveFilesWalkComponentsForTesting(walk);
    for (const Row& r : rows) {
      void* file = nullptr;
      EXPECT_EQ(swvFileManagerOpenFileForReading(manager, r.name.c_str(), &file), r.opened)
          << r.name << (walk ? " (walked)" : "");
      if (file != nullptr) swvFileRelease(file);
    }
  }
  SwerveFilesWalkComponentsForTesting(false);
  swvFileManagerRelease(manager);
}

}  // namespace swerve_render_test
