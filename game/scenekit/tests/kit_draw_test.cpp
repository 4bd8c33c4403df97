// The scene kit's drawing, read back from a headless GLES 1.x context:
// textured meshes and their modes, sprites (scaled, unscaled, cropped),
// alpha factors and compositing, the background, layers, the pick scope,
// animation of every property, and frames that allocate nothing once warm.
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "SceneWriter.h"
#include "kq/testing.h"
#include "m3g/host_hooks.h"
#include "m3g/kit.h"
#include "np_mem.h"

namespace kit_draw_test {

namespace sw = m3g::scenewriter;

constexpr int kSize = 64;
constexpr uint32_t kWorld = 1, kCamera = 2;

// An RGBA PNG of w x h pixels given as 0xAARRGGBB, top row first.
sw::Bytes Png(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
  sw::Png png;
  png.width = w;
  png.height = h;
  png.colorType = 6;
  for (uint32_t p : argb)
    for (int shift : {16, 8, 0, 24}) png.rows.push_back(static_cast<uint8_t>(p >> shift));
  return sw::BuildPng(png);
}

// Quadrants of a 2 x 2 or 4 x 4 image: red, green / blue, white.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
sw::Bytes Quadrants(uint32_t side) {
  std::vector<uint32_t> argb;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      const bool right = x >= side / 2, bottom = y >= side / 2;
      argb.push_back(bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed));
    }
  return Png(side, side, argb);
}

// A world seen by a parallel camera down -z whose view is 64 units high: one
// unit a pixel, x from -32 (left) and y from 32 (top).
sw::Scene Flat(uint32_t background) {
  const float eye[3] = {0, 0, 50};
  sw::Scene scene;
  scene.World(kWorld, background, kCamera).ParallelCamera(kCamera, 0, eye, 64, 1, 1, 100);
  return scene;
}

// A perspective camera at z 10 looking down -z, 90 degrees high: at distance
// d, 2 d units span the 64 pixels.
sw::Scene Deep(uint32_t background) {
  const float eye[3] = {0, 0, 10};
  sw::Scene scene;
  scene.World(kWorld, background, kCamera).PerspectiveCamera(kCamera, 0, eye, 90, 1, 1, 100);
  return scene;
}

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    if (a - e > tolerance || e - a > tolerance) {
      char text[64];
      snprintf(text, sizeof text, "0x%06X is not within %d of 0x%06X", actual, tolerance, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// A pixel to check: column, row from the top, colour 0xRRGGBB.
struct Probe {
  int x, y;
  uint32_t rgb;
};

class KitDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    ASSERT_EQ(swvNew(&system), 0);
    graphics = Create<m3g::IGraphics3D>(m3g::kTypeGraphics3D);
    ASSERT_NE(graphics, nullptr);
    ASSERT_EQ(graphics->setCroppedBackBufferData(kSize, kSize, 0, 0, 0, 0, kSize, kSize), 0);
  }
  void TearDown() override {
    if (world != nullptr) world->Release();
    if (graphics != nullptr) graphics->Release();
    system->Release();
  }
  template <class T>
  T* Create(int type) {
    void* out = nullptr;
    EXPECT_EQ(system->createObject(type, &out), 0) << type;
    return static_cast<T*>(out);
  }
  // Loads the scene as the world drawn by Draw (the one before released).
  bool Load(const sw::Scene& scene) {
    if (world != nullptr) world->Release();
    world = nullptr;
    const sw::Bytes bytes = scene.Build();
    auto* loader = Create<m3g::ILoader>(m3g::kTypeLoader);
    m3g::IObject3D* root = nullptr;
    if (loader->loadBuffer(static_cast<int32_t>(bytes.size()), bytes.data(), 0) == 0)
      loader->getRoot(0, &root);
    loader->Release();
    world = static_cast<m3g::IWorld*>(root);
    return world != nullptr;
  }
  template <class T>
  T* Find(uint32_t id) {
    return static_cast<T*>(world->find(static_cast<int32_t>(id)));
  }
  void Draw() {
    ASSERT_EQ(graphics->renderWorld(world), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    pixels = gl.ReadPixels();
  }
  // 0xRRGGBB at column x, row y from the top.
  uint32_t At(int x, int y) const {
    const uint8_t* p = pixels.data() + (static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4;
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  void Expect(const std::vector<Probe>& probes, const std::string& what, int tolerance = 3) {
    for (const Probe& p : probes)
      EXPECT_TRUE(Near(At(p.x, p.y), p.rgb, tolerance))
          << what << " at (" << p.x << ", " << p.y << ")";
  }

  kq::testing::GlesContext gl{kSize, kSize};
  m3g::ISwerve* system = nullptr;
  m3g::IGraphics3D* graphics = nullptr;
  m3g::IWorld* world = nullptr;
  std::vector<uint8_t> pixels;
};

TEST_F(KitDrawing, TexturedMeshesShowTheirTexturesAlphaAndModes) {
  // Left half opaque red, right half transparent blue, over a green background:
  // three bands of the same texture, blended by alpha, replaced, and replaced
  // with an alpha threshold.
  const std::vector<uint32_t> halves = {kRed, kRed, 0x000000FF, 0x000000FF,
                                        kRed, kRed, 0x000000FF, 0x000000FF};
  sw::Scene scene = Flat(0xFF00FF00);
  scene.Image(10, Png(4, 2, halves))
      .Texture(11, 10, m3g::kFuncModulate, m3g::kFilterNearest, m3g::kWrapClamp, m3g::kWrapClamp);
  const int16_t bands[3][2] = {{10, 20}, {-5, 5}, {-20, -10}};
  const uint8_t blending[3] = {m3g::kBlendAlpha, m3g::kBlendReplace, m3g::kBlendReplace};
  for (uint32_t i = 0; i < 3; ++i) {
    scene.TexturedRect(20 + i, 0, -16, bands[i][0], 16, bands[i][1], 0, kWhite);
    sw::Look look;
    look.blending = blending[i];
    look.alphaThreshold = i == 2 ? 0.5f : 0;
    look.textureId = 11;
    scene.Appearance(20 + i, look);
  }
  ASSERT_TRUE(Load(scene));
  Draw();
  Expect({{20, 17, 0xFF0000}, {40, 17, 0x00FF00}}, "alpha blending");
  Expect({{20, 32, 0xFF0000}, {40, 32, 0x0000FF}}, "replace");
  Expect({{20, 47, 0xFF0000}, {40, 47, 0x00FF00}}, "alpha threshold");
  Expect({{8, 32, 0x00FF00}, {56, 32, 0x00FF00}}, "beside the meshes");

  // Functions, filters and wrapping: a 32 x 32 rectangle at the centre.
  struct Case {
    const char* name;
    std::vector<uint32_t> image;  // 2 x 2
    uint8_t function, filter, wrap;
    float repeat;  // texture coordinates run 0..repeat
    std::vector<Probe> probes;
  } cases[] = {
      // Grey texels over red vertices, blend colour blue.
      {"modulate",
       {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080},
       m3g::kFuncModulate,
       m3g::kFilterNearest,
       m3g::kWrapClamp,
       1,
       {{32, 32, 0x800000}}},
      {"replace",
       {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080},
       m3g::kFuncReplace,
       m3g::kFilterNearest,
       m3g::kWrapClamp,
       1,
       {{32, 32, 0x808080}}},
      {"add",
       {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080},
       m3g::kFuncAdd,
       m3g::kFilterNearest,
       m3g::kWrapClamp,
       1,
       {{32, 32, 0xFF8080}}},
      {"decal",
       {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080},
       m3g::kFuncDecal,
       m3g::kFilterNearest,
       m3g::kWrapClamp,
       1,
       {{32, 32, 0x808080}}},
      {"blend",
       {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080},
       m3g::kFuncBlend,
       m3g::kFilterNearest,
       m3g::kWrapClamp,
       1,
       {{32, 32, 0x800080}}},
      // Black and white columns: sharp at the middle, or mixed there.
      {"nearest",
       {0xFF000000, kWhite, 0xFF000000, kWhite},
       m3g::kFuncReplace,
       m3g::kFilterNearest,
       m3g::kWrapClamp,
       1,
       {{31, 32, 0x000000}, {32, 32, 0xFFFFFF}}},
      {"linear",
       {0xFF000000, kWhite, 0xFF000000, kWhite},
       m3g::kFuncReplace,
       m3g::kFilterLinear,
       m3g::kWrapClamp,
       1,
       {{17, 32, 0x000000}, {32, 32, 0x878787}, {46, 32, 0xFFFFFF}}},
      // Red and blue columns over coordinates 0..2: twice across, or the edge held.
      {"repeat",
       {kRed, kBlue, kRed, kBlue},
       m3g::kFuncReplace,
       m3g::kFilterNearest,
       m3g::kWrapRepeat,
       2,
       {{20, 32, 0xFF0000}, {28, 32, 0x0000FF}, {36, 32, 0xFF0000}, {44, 32, 0x0000FF}}},
      {"clamp",
       {kRed, kBlue, kRed, kBlue},
       m3g::kFuncReplace,
       m3g::kFilterNearest,
       m3g::kWrapClamp,
       2,
       {{20, 32, 0xFF0000}, {28, 32, 0x0000FF}, {36, 32, 0x0000FF}, {44, 32, 0x0000FF}}},
  };
  for (const Case& c : cases) {
    sw::Scene s = Flat(0xFF000000);
    const float origin[3] = {0, 0, 0};
    const float r = c.repeat;
    const std::vector<sw::Vertex> corners = {{-16, 16, 0, 0xFFFF0000, 0, 0},
                                             {16, 16, 0, 0xFFFF0000, r, 0},
                                             {16, -16, 0, 0xFFFF0000, r, 1},
                                             {-16, -16, 0, 0xFFFF0000, 0, 1}};
    s.Image(10, Png(2, 2, c.image))
        .Texture(11, 10, c.function, c.filter, c.wrap, c.wrap, 0x0000FF)
        .Mesh(20, 0, origin, corners, {0, 1, 2, 0, 2, 3}, true);
    sw::Look look;
    look.textureId = 11;
    s.Appearance(20, look);
    ASSERT_TRUE(Load(s)) << c.name;
    Draw();
    Expect(c.probes, c.name, 4);
  }
}

// The 2D layer draws its images with a texture matrix of 1/4096 and leaves it
// so: a world's textures and sprites still map as the scene says, and the
// layer finds its matrix again afterwards.
TEST_F(KitDrawing, TexturesKeepTheirCoordinatesUnderTheLayerBeneath) {
  sw::Scene scene = Flat(0xFF000000);
  scene.Image(10, Quadrants(2))
      .Texture(11, 10, m3g::kFuncReplace, m3g::kFilterNearest, m3g::kWrapClamp, m3g::kWrapClamp)
      .TexturedRect(20, 0, -30, -10, -2, 18, 0, kWhite);
  sw::Look look;
  look.textureId = 11;
  scene.Appearance(20, look);
  const float at[3] = {16, 4, 0};
  scene.Image(12, Quadrants(4)).Sprite(21, 0, at, 12);
  ASSERT_TRUE(Load(scene));
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glScalef(1.0f / 4096, 1.0f / 4096, 1);
  glMatrixMode(GL_MODELVIEW);
  Draw();
  Expect({{9, 20, 0xFF0000}, {23, 20, 0x00FF00}, {9, 33, 0x0000FF}, {23, 33, 0xFFFFFF}},
         "textured rectangle");
  Expect({{47, 27, 0xFF0000}, {48, 27, 0x00FF00}, {47, 28, 0x0000FF}, {48, 28, 0xFFFFFF}},
         "sprite");
  GLfloat matrix[16];
  glGetFloatv(GL_TEXTURE_MATRIX, matrix);
  EXPECT_FLOAT_EQ(matrix[0], 1.0f / 4096);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

TEST_F(KitDrawing, SpritesDrawScaledUnscaledAndCropped) {
  struct Case {
    const char* name;
    bool scaled;
    float z;      // distance from the camera: 10 - z
    float scale;  // of the sprite's node
    int32_t crop[4];
    std::vector<Probe> probes;
  } cases[] = {
      // 4 x 4 pixels around the centre at any distance.
      {"unscaled near",
       false,
       0,
       1,
       {0, 0, 0, 0},
       {{30, 30, 0xFF0000},
        {33, 30, 0x00FF00},
        {30, 33, 0x0000FF},
        {33, 33, 0xFFFFFF},
        {29, 30, 0},
        {34, 33, 0},
        {31, 29, 0},
        {32, 34, 0}}},
      {"unscaled far",
       false,
       -40,
       1,
       {0, 0, 0, 0},
       {{30, 30, 0xFF0000}, {33, 33, 0xFFFFFF}, {29, 30, 0}, {34, 33, 0}}},
      // 20 units square: 32 pixels at distance 20, 16 at distance 40.
      {"scaled near",
       true,
       -10,
       20,
       {0, 0, 0, 0},
       {{18, 18, 0xFF0000},
        {45, 18, 0x00FF00},
        {18, 45, 0x0000FF},
        {45, 45, 0xFFFFFF},
        {14, 18, 0},
        {50, 45, 0}}},
      {"scaled far",
       true,
       -30,
       20,
       {0, 0, 0, 0},
       {{26, 26, 0xFF0000}, {37, 37, 0xFFFFFF}, {21, 26, 0}, {42, 37, 0}}},
      // The top right quadrant, 2 x 2 pixels.
      {"cropped",
       false,
       0,
       1,
       {2, 0, 2, 2},
       {{31, 31, 0x00FF00}, {32, 32, 0x00FF00}, {30, 31, 0}, {33, 32, 0}}},
      // Mirrored left to right: green then red on top.
      {"mirrored",
       false,
       0,
       1,
       {0, 0, -4, 4},
       {{30, 30, 0x00FF00}, {33, 30, 0xFF0000}, {30, 33, 0xFFFFFF}, {33, 33, 0x0000FF}}},
      // Reaching past the image: only its bottom right quadrant, in the top left.
      {"past the image",
       false,
       0,
       1,
       {2, 2, 4, 4},
       {{30, 30, 0xFFFFFF}, {31, 31, 0xFFFFFF}, {32, 30, 0}, {30, 32, 0}, {33, 33, 0}}},
  };
  for (const Case& c : cases) {
    sw::Scene s = Deep(0xFF000000);
    const float at[3] = {0, 0, c.z};
    s.Image(10, Quadrants(4)).Sprite(30, 0, at, 10, c.scaled, c.crop);
    sw::NodeSettings settings;
    settings.scale[0] = settings.scale[1] = settings.scale[2] = c.scale;
    s.NodeSettings(30, settings);
    ASSERT_TRUE(Load(s)) << c.name;
    Draw();
    Expect(c.probes, c.name);
  }

  // Transparent pixels of a sprite's image let the background through; an
  // image set at run time is shown whole.
  sw::Scene s = Deep(0xFF204060);
  const float origin[3] = {0, 0, 0};
  s.Sprite(31, 0, origin, 0);
  ASSERT_TRUE(Load(s));
  auto* image = Create<m3g::IImage2D>(m3g::kTypeImage2D);
  const uint8_t rgba[2 * 2 * 4] = {255, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 255};
  ASSERT_EQ(image->initFromPixels(m3g::kFormatRGBA, 2, 2, sizeof rgba, rgba), 0);
  auto* sprite = Find<m3g::ISprite3D>(31);
  ASSERT_NE(sprite, nullptr);
  sprite->setImage(image);
  EXPECT_EQ(sprite->getCropWidth(), 2);
  image->Release();
  sprite->Release();
  Draw();
  Expect({{31, 31, 0xFFFF00}, {32, 31, 0x204060}, {31, 32, 0x204060}, {32, 32, 0xFFFF00}},
         "transparent pixels");
}

TEST_F(KitDrawing, AlphaFactorsMultiplyDownTheTreeWhereTheyBlend) {
  // A group at alpha 0.5 over a red mesh at 0.5 and a white sprite, both
  // alpha-blended; a green mesh at 0.25 that replaces.
  sw::Scene s = Flat(0xFF000000);
  const float origin[3] = {0, 0, 0}, right[3] = {16, 0, 0};
  s.Group(10, 0, origin)
      .Rect(11, 10, -24, -8, -8, 8, 0, kRed)
      .Image(12, Png(2, 2, {kWhite, kWhite, kWhite, kWhite}))
      .Sprite(13, 10, right, 12, true)
      .Rect(14, 0, -4, 16, 4, 24, 0, kGreen);
  sw::NodeSettings half;
  half.alpha = 0.5f;
  s.NodeSettings(10, half).NodeSettings(11, half);
  sw::NodeSettings scale;
  scale.scale[0] = scale.scale[1] = scale.scale[2] = 16;
  s.NodeSettings(13, scale);
  sw::Look blend;
  blend.blending = m3g::kBlendAlpha;
  s.Appearance(11, blend);
  sw::NodeSettings quarter;
  quarter.alpha = 0.25f;
  s.NodeSettings(14, quarter);
  ASSERT_TRUE(Load(s));
  Draw();
  Expect({{16, 32, 0x400000}, {48, 32, 0x808080}, {32, 12, 0x00FF00}}, "alpha 0.5 x 0.5, 0.5");
  // Changed between frames: the group opaque.
  auto* group = Find<m3g::INode>(10);
  ASSERT_NE(group, nullptr);
  group->setAlphaFactor(1);
  group->Release();
  Draw();
  Expect({{16, 32, 0x800000}, {48, 32, 0xFFFFFF}}, "alpha 1 x 0.5, 1");
}

TEST_F(KitDrawing, CompositingModesMeetWhatIsBeneath) {
  // An opaque quad (200, 100, 50) on layer 0; over it on layer 1 a quad
  // (100, 100, 100) at alpha 128.
  struct Case {
    const char* name;
    uint8_t blending;
    float threshold;
    float upperZ;  // the upper quad's depth (the lower one is at 0)
    bool lowerWritesDepth;
    bool upperTestsDepth;
    uint32_t rgb;
  } cases[] = {
      {"alpha", m3g::kBlendAlpha, 0, 0, true, true, 0x96644B},
      {"alpha add", m3g::kBlendAlphaAdd, 0, 0, true, true, 0xFA9664},
      {"modulate", m3g::kBlendModulate, 0, 0, true, true, 0x4E2714},
      {"modulate x2", m3g::kBlendModulateX2, 0, 0, true, true, 0x9D4E27},
      {"replace", m3g::kBlendReplace, 0, 0, true, true, 0x646464},
      {"below the threshold", m3g::kBlendReplace, 0.6f, 0, true, true, 0xC86432},
      {"above the threshold", m3g::kBlendReplace, 0.4f, 0, true, true, 0x646464},
      {"hidden behind", m3g::kBlendReplace, 0, -10, true, true, 0xC86432},
      {"no depth test", m3g::kBlendReplace, 0, -10, true, false, 0x646464},
      {"no depth write below", m3g::kBlendReplace, 0, -10, false, true, 0x646464},
  };
  for (const Case& c : cases) {
    sw::Scene s = Flat(0xFF000000);
    const float origin[3] = {0, 0, 0}, upper[3] = {0, 0, c.upperZ};
    const sw::Corner quad[4] = {{-8, -8, 0, 0x80646464},
                                {8, -8, 0, 0x80646464},
                                {8, 8, 0, 0x80646464},
                                {-8, 8, 0, 0x80646464}};
    s.Rect(10, 0, -16, -16, 16, 16, 0, 0xFFC86432).Quad(11, 0, upper, quad);
    sw::Look lower;
    lower.depthWrite = c.lowerWritesDepth;
    sw::Look top;
    top.layer = 1;
    top.blending = c.blending;
    top.alphaThreshold = c.threshold;
    top.depthTest = c.upperTestsDepth;
    s.Appearance(10, lower).Appearance(11, top);
    ASSERT_TRUE(Load(s)) << c.name;
    (void)origin;
    Draw();
    Expect({{32, 32, c.rgb}, {20, 20, 0xC86432}}, c.name);
  }
}

TEST_F(KitDrawing, BackgroundColourAndImageFillTheViewport) {
  sw::Scene s = Flat(0xFF3366CC);
  ASSERT_TRUE(Load(s));
  Draw();
  Expect({{0, 0, 0x3366CC}, {63, 63, 0x3366CC}, {32, 32, 0x3366CC}}, "colour");
  // A 2 x 2 image stretched over it, its transparent pixel showing the colour.
  s.Image(10, Png(2, 2, {kRed, kGreen, kBlue, 0x00FFFFFF})).BackgroundImage(10);
  ASSERT_TRUE(Load(s));
  Draw();
  Expect({{8, 8, 0xFF0000}, {56, 8, 0x00FF00}, {8, 56, 0x0000FF}, {56, 56, 0x3366CC}}, "image");
  // A mesh is drawn over the background.
  s.Rect(20, 0, -4, -4, 4, 4, 0, 0xFFFFFF00);
  ASSERT_TRUE(Load(s));
  Draw();
  Expect({{32, 32, 0xFFFF00}, {8, 8, 0xFF0000}}, "mesh over the image");
}

TEST_F(KitDrawing, LayersOrderMeshesAndSpritesAlike) {
  // At one depth, the later drawn covers: a red mesh on layer 2 first in the
  // tree, a green sprite and a blue mesh on layer 1 after it.
  sw::Scene s = Flat(0xFF000000);
  const float origin[3] = {0, 0, 0};
  s.Rect(10, 0, -8, -8, 8, 8, 0, kRed)
      .Image(11, Png(2, 2, {kGreen, kGreen, kGreen, kGreen}))
      .Sprite(12, 0, origin, 11, false, nullptr)
      .Rect(13, 0, -8, -8, 8, 8, 0, kBlue);
  sw::Look two, one;
  two.layer = 2;
  one.layer = 1;
  one.blending = m3g::kBlendAlpha;
  s.Appearance(10, two).Appearance(12, one);
  one.blending = m3g::kBlendReplace;
  s.Appearance(13, one);
  ASSERT_TRUE(Load(s));
  Draw();
  Expect({{32, 32, 0xFF0000}, {26, 26, 0xFF0000}}, "layer 2 last");
  auto layer = [&](uint32_t id, int32_t value) {
    m3g::IObject3D* object = world->find(static_cast<int32_t>(id));
    ASSERT_NE(object, nullptr);
    m3g::IAppearance* appearance =
        object->getType() == m3g::kTypeMesh
            ? static_cast<m3g::IMesh*>(object)->getAppearance(0)
            : static_cast<m3g::ISprite3D*>(static_cast<m3g::INode*>(object))->getAppearance();
    ASSERT_NE(appearance, nullptr);
    appearance->setLayer(value);
    appearance->Release();
    object->Release();
  };
  layer(10, 0);
  Draw();
  Expect({{32, 32, 0x0000FF}, {26, 26, 0x0000FF}}, "the blue mesh after the sprite");
  layer(12, 3);
  Draw();
  Expect({{32, 32, 0x00FF00}, {26, 26, 0x0000FF}}, "the sprite on top");
}

TEST_F(KitDrawing, PicksOnlyWithinTheScope) {
  // Along -z from the origin: a quad at z -5 (scope 2), a triangle at z -8
  // (scope 1) covering only the ray's side.
  sw::Scene s = Flat(0xFF000000);
  const float near[3] = {0, 0, -5}, far[3] = {0, 0, -8};
  const sw::Corner quad[4] = {
      {-1, -1, 0, kWhite}, {1, -1, 0, kWhite}, {1, 1, 0, kWhite}, {-1, 1, 0, kWhite}};
  s.Quad(10, 0, near, quad)
      .Mesh(11, 0, far, {{-1, -1, 0, kWhite}, {2, -1, 0, kWhite}, {-1, 2, 0, kWhite}}, {0, 1, 2},
            false);
  sw::NodeSettings two;
  two.scope = 2;
  sw::NodeSettings one;
  one.scope = 1;
  s.NodeSettings(10, two).NodeSettings(11, one);
  ASSERT_TRUE(Load(s));
  auto* ray = Create<m3g::IRayIntersection>(m3g::kTypeRayIntersection);
  struct Case {
    int32_t scope;
    float x, y;
    int32_t hit;  // user id, 0 for none
    float distance;
  } cases[] = {{1, 0, 0, 11, 8},  {2, 0, 0, 10, 5}, {3, 0, 0, 10, 5},
               {-1, 0, 0, 10, 5}, {4, 0, 0, 0, 0},  {1, 0.8f, 0.8f, 0, 0}};  // beside the triangle
  for (const Case& c : cases) {
    int32_t hit = -1;
    ASSERT_EQ(world->pickNode(c.scope, c.x, c.y, 0, 0, 0, -1, ray, &hit), 0);
    EXPECT_EQ(hit, c.hit != 0 ? 1 : 0) << "scope " << c.scope;
    if (hit != 1 || c.hit == 0) continue;
    m3g::INode* node = ray->getIntersected();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getUserID(), c.hit) << "scope " << c.scope;
    EXPECT_FLOAT_EQ(ray->getDistance(), c.distance) << "scope " << c.scope;
    node->Release();
  }
  // A scope set at run time.
  auto* quadNode = Find<m3g::INode>(10);
  ASSERT_NE(quadNode, nullptr);
  EXPECT_EQ(quadNode->getScope(), 2);
  quadNode->setScope(4 | 2);
  quadNode->Release();
  int32_t hit = 0;
  world->pickNode(4, 0, 0, 0, 0, 0, -1, ray, &hit);
  EXPECT_EQ(hit, 1);
  ray->Release();
}

TEST_F(KitDrawing, TracksAnimateEveryProperty) {
  using V = std::vector<float>;
  const float origin[3] = {0, 0, 0};
  struct Case {
    const char* name;
    uint32_t target;  // 10 a red square (8 units), 11 a red bar (24 x 4), 12 a white mesh,
                      // 13 a white sprite (16 units), 1 the world
    uint16_t property;
    V from, to;
    int32_t time;  // of 1000 ms
    std::vector<Probe> probes;
  } cases[] = {
      {"translation",
       10,
       m3g::kPropertyTranslation,
       V{0, 0, 0},
       V{16, 0, 0},
       500,
       {{40, 32, 0xFF0000}, {27, 32, 0}}},
      // A quarter turn about z, halfway: the bar lies along the diagonal.
      {"orientation",
       11,
       m3g::kPropertyOrientation,
       sw::Scene::Rotation(0, 0, 0, 1),
       sw::Scene::Rotation(90, 0, 0, 1),
       500,
       {{40, 24, 0xFF0000}, {24, 40, 0xFF0000}, {43, 32, 0}, {24, 24, 0}}},
      {"scale",
       10,
       m3g::kPropertyScale,
       V{1, 1, 1},
       V{3, 3, 3},
       500,
       {{39, 32, 0xFF0000}, {32, 25, 0xFF0000}, {41, 32, 0}}},
      {"alpha", 10, m3g::kPropertyAlpha, V{1}, V{0}, 500, {{32, 32, 0x800000}}},
      {"mesh colour", 12, m3g::kPropertyColor, V{1, 1, 1}, V{0, 0, 1}, 750, {{32, 32, 0x4040FF}}},
      {"sprite colour",
       13,
       m3g::kPropertyColor,
       V{1, 1, 1},
       V{1, 0, 0},
       1000,
       {{32, 32, 0xFF0000}}},
      {"background colour",
       kWorld,
       m3g::kPropertyColor,
       V{0, 0, 0},
       V{0, 1, 0},
       500,
       {{2, 2, 0x008000}}},
  };
  for (const Case& c : cases) {
    sw::Scene s = Flat(0xFF000000);
    switch (c.target) {
      case 10:
        s.Rect(10, 0, -4, -4, 4, 4, 0, kRed);
        break;
      case 11:
        s.Rect(11, 0, -12, -2, 12, 2, 0, kRed);
        break;
      case 12:
        s.Rect(12, 0, -4, -4, 4, 4, 0, kWhite);
        break;
      case 13: {
        s.Image(20, Png(2, 2, {kWhite, kWhite, kWhite, kWhite})).Sprite(13, 0, origin, 20, true);
        sw::NodeSettings big;
        big.scale[0] = big.scale[1] = big.scale[2] = 16;
        s.NodeSettings(13, big);
        break;
      }
      default:
        break;
    }
    if (c.property == m3g::kPropertyAlpha) {
      sw::Look blend;
      blend.blending = m3g::kBlendAlpha;
      s.Appearance(c.target, blend);
    }
    s.PropertyTrack(c.target, 50, c.property, 1, 0, 0, 1000, false, {{0, c.from}, {1000, c.to}});
    ASSERT_TRUE(Load(s)) << c.name;
    ASSERT_EQ(world->animate(c.time), 0);
    Draw();
    Expect(c.probes, c.name);
  }
  // The orientation halfway is 45 degrees about z.
  sw::Scene s = Flat(0xFF000000);
  s.Group(10, 0, origin)
      .PropertyTrack(
          10, 50, m3g::kPropertyOrientation, 1, 0, 0, 1000, false,
          {{0, sw::Scene::Rotation(0, 0, 0, 1)}, {1000, sw::Scene::Rotation(90, 0, 0, 1)}});
  ASSERT_TRUE(Load(s));
  world->animate(500);
  auto* node = Find<m3g::INode>(10);
  ASSERT_NE(node, nullptr);
  float r[4];
  node->getOrientation(r);
  EXPECT_NEAR(r[0], 45, 1e-3);
  EXPECT_NEAR(r[3], 1, 1e-5);
  m3g::IAnimationTrack* track = node->getAnimationTrack(0);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->getTargetProperty(), m3g::kPropertyOrientation);
  m3g::IKeyframeSequence* sequence = track->getKeyframeSequence();
  EXPECT_EQ(sequence->getComponentCount(), 4);
  sequence->Release();
  track->Release();
  node->Release();
}

// Once the first frame has made the buffers and textures, frames of a world
// whose alpha and colours change every frame take no memory.
TEST_F(KitDrawing, SteadyFramesAllocateNothing) {
  sw::Scene s = Flat(0xFF000000);
  const float origin[3] = {0, 0, 0};
  s.Image(10, Quadrants(4))
      .BackgroundImage(10)
      .Texture(11, 10)
      .TexturedRect(12, 0, -16, -16, 16, 16, 0, kWhite)
      .Sprite(13, 0, origin, 10, true)
      .Group(14, 0, origin);
  for (uint32_t i = 0; i < 40; ++i) s.Rect(100 + i, 14, -20, -20, -18, -18, 1, kRed);
  sw::Look look;
  look.textureId = 11;
  look.blending = m3g::kBlendAlpha;
  s.Appearance(12, look)
      .PropertyTrack(12, 50, m3g::kPropertyAlpha, 1, 0, 0, 1000, true, {{0, {1}}, {1000, {0}}})
      .PropertyTrack(12, 50, m3g::kPropertyColor, 1, 0, 0, 1000, true,
                     {{0, {1, 1, 1}}, {1000, {0, 0, 1}}})
      .PropertyTrack(13, 50, m3g::kPropertyScale, 1, 0, 0, 1000, true,
                     {{0, {4, 4, 4}}, {1000, {12, 12, 12}}});
  ASSERT_TRUE(Load(s));
  world->animate(0);
  ASSERT_EQ(graphics->renderWorld(world), 0);
  const uint64_t before = np_get_alloc_count();
  for (int i = 1; i <= 50; ++i) {
    world->animate(i * 16);
    ASSERT_EQ(graphics->renderWorld(world), 0);
  }
  EXPECT_EQ(np_get_alloc_count() - before, 0u);
}

}  // namespace kit_draw_test
