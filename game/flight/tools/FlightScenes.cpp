// The flight game's scene and pack fixtures.
#include "FlightScenes.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include <math.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "BigResourcePack.h"
#include "FlightArt.h"
#include "SoundWriter.h"
#include "m3g/kit.h"

namespace flightscenes {

namespace sw = m3g::scenewriter;

namespace {}  // namespace

uint32_t Key(const char* name) {
  // Bytes from the last to the first: h * 1664525 + byte + 1013904223, then the
  // magnitude with the top two bits cleared.
  uint32_t h = 0;
  for (size_t i = strlen(name); i > 0; --i)
    h = h * 1664525u + static_cast<uint8_t>(name[i - 1]) + 1013904223u;
  if (static_cast<int32_t>(h) < 0) h = 0u - h;
  return h & 0x3FFFFFFFu;
}

namespace {

namespace art = flightart;

int16_t I16(float v) { return static_cast<int16_t>(lrintf(std::clamp(v, -32767.0f, 32767.0f))); }

// A mesh under construction: vertices in the mesh's units and triangles.
struct Shape {
  std::vector<sw::Vertex> vertices;
  std::vector<uint16_t> indices;
  uint16_t Vertex(float x, float y, float z, uint32_t argb, float s = 0, float t = 0) {
    vertices.push_back({I16(x), I16(y), I16(z), argb, s, t});
    return static_cast<uint16_t>(vertices.size() - 1);
  }
  void Triangle(uint16_t a, uint16_t b, uint16_t c) { indices.insert(indices.end(), {a, b, c}); }
  void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A flat quad of one colour from four corners.
  void Face(const float (&c)[4][3], uint32_t argb) {
    const uint16_t a = Vertex(c[0][0], c[0][1], c[0][2], argb),
                   b = Vertex(c[1][0], c[1][1], c[1][2], argb),
                   d = Vertex(c[2][0], c[2][1], c[2][2], argb),
                   e = Vertex(c[3][0], c[3][1], c[3][2], argb);
    Quad(a, b, d, e);
  }
};

// Node settings: turned by angle about the axis, scaled, and for scenery out
// of every pick (scope bit 1 is the glider's).
sw::NodeSettings Turned(float angle, float x, float y, float z) {
  sw::NodeSettings n;
  n.angle = angle;
  n.axis[0] = x;
  n.axis[1] = y;
  n.axis[2] = z;
  return n;
}
sw::NodeSettings Scaled(float scale, bool scenery) {
  sw::NodeSettings n;
  n.scale[0] = n.scale[1] = n.scale[2] = scale;
  if (scenery) {
    n.scope = 2;
    n.picking = false;
  }
  return n;
}

// Adds the shape as mesh id under parent at t, its units scaled, textured
// with textureId when it is not 0, drawn with look.
void AddShape(sw::Scene& scene, uint32_t id, uint32_t parent, const float t[3], const Shape& shape,
              const sw::NodeSettings& settings, uint32_t textureId, sw::Look look = {}) {
  scene.Mesh(id, parent, t, shape.vertices, shape.indices, textureId != 0);
  scene.NodeSettings(id, settings);
  look.textureId = textureId;
  scene.Appearance(id, look);
}

// The textures' PNGs, drawn once a process.
enum class Art { kTerrain, kWater, kRock, kFabric, kSky, kCount };
const Bytes& ArtPng(Art which) {
  static Bytes cache[static_cast<int>(Art::kCount)];
  Bytes& png = cache[static_cast<int>(which)];
  if (png.empty()) switch (which) {
      case Art::kTerrain:
        png = art::Png(art::Terrain(256));
        break;
      case Art::kWater:
        png = art::Png(art::Water(128));
        break;
      case Art::kRock:
        png = art::Png(art::Rock(128));
        break;
      case Art::kFabric:
        png = art::Png(art::Fabric(64));
        break;
      default:
        png = art::Png(art::Sky(64, 256));
        break;
    }
  return png;
}

// An image of the art and a texture of it (modulated by the vertex colours).
void AddTexture(sw::Scene& scene, uint32_t imageId, uint32_t textureId, Art which,
                bool clampT = false) {
  scene.Image(imageId, ArtPng(which))
      .Texture(textureId, imageId, m3g::kFuncModulate, m3g::kFilterLinear, m3g::kWrapRepeat,
               clampT ? m3g::kWrapClamp : m3g::kWrapRepeat);
}

// The heads-up display's look: over everything, in order of layer.
sw::Look HudLook(int32_t layer, bool blend) {
  sw::Look look;
  look.layer = layer;
  look.blending = blend ? m3g::kBlendAlpha : m3g::kBlendReplace;
  look.depthTest = false;
  look.depthWrite = false;
  return look;
}

// A position of the heads-up display (1000 units a world unit, 1 unit before
// the eye) for a pixel of the 480 x 320 screen the camera's 60 degrees fill.
void HudAt(int px, int py, float out[3]) {
  const float halfHeight = tanf(30.0f * 3.14159265f / 180.0f) * 1000.0f;
  out[0] = (px - 240) / 160.0f * halfHeight;
  out[1] = (160 - py) / 160.0f * halfHeight;
  out[2] = 0;
}

// A needle from its pivot up (+y): length and width in the display's units.
Shape Needle(float length, float width, uint32_t argb) {
  Shape shape;
  const uint16_t tip = shape.Vertex(0, length, 0, argb);
  const uint16_t left = shape.Vertex(-width / 2, -width, 0, argb);
  const uint16_t right = shape.Vertex(width / 2, -width, 0, argb);
  const uint16_t tail = shape.Vertex(0, -width * 1.8f, 0, argb);
  shape.Triangle(tip, left, right);
  shape.Triangle(left, tail, right);
  return shape;
}

// A gauge needle under parent: its group turns by the slot's animation from
// 135 degrees (ratio 0, lower left) clockwise to -135 (ratio 1, lower right).
void AddNeedle(sw::Scene& scene, uint32_t groupId, uint32_t meshId, uint32_t parent,
               uint32_t animation, float length, float width) {
  const float origin[3] = {0, 0, 0};
  scene.Group(groupId, parent, origin);
  AddShape(scene, meshId, groupId, origin, Needle(length, width, art::kNeedleColour),
           sw::NodeSettings{}, 0, HudLook(21, false));
  std::vector<sw::Scene::Values> keys;
  for (int i = 0; i <= 3; ++i)
    keys.push_back(
        {static_cast<uint32_t>(1000 * i / 3), sw::Scene::Rotation(135.0f - 90 * i, 0, 0, 1)});
  scene.PropertyTrack(groupId, animation, m3g::kPropertyOrientation, 1.0f, 0, 0, 1000, false, keys);
}

// A disc of the colour in the display's plane (a lamp), radius r.
Shape Lamp(float r, uint32_t argb) {
  Shape shape;
  const uint16_t centre = shape.Vertex(0, 0, 0, argb);
  uint16_t first = 0, previous = 0;
  for (int i = 0; i <= 12; ++i) {
    const float a = i * 3.14159265f / 6;
    const uint16_t v = i == 12 ? first : shape.Vertex(r * cosf(a), r * sinf(a), 0, argb);
    if (i == 0) first = v;
    if (i > 0) shape.Triangle(centre, previous, v);
    previous = v;
  }
  return shape;
}

// An n-sided prism about the z axis from z0 to z1, textured around (s) and up
// (t every tile units), with a cap at z1.
Shape Prism(int sides, float radius, float z0, float z1, float tile, uint32_t side, uint32_t cap) {
  Shape shape;
  for (int i = 0; i < sides; ++i) {
    const float a0 = i * 6.2831853f / sides, a1 = (i + 1) * 6.2831853f / sides;
    const float s0 = static_cast<float>(i) / sides, s1 = static_cast<float>(i + 1) / sides;
    const uint16_t a = shape.Vertex(radius * cosf(a0), radius * sinf(a0), z0, side, s0, z0 / tile),
                   b = shape.Vertex(radius * cosf(a1), radius * sinf(a1), z0, side, s1, z0 / tile),
                   c = shape.Vertex(radius * cosf(a1), radius * sinf(a1), z1, side, s1, z1 / tile),
                   d = shape.Vertex(radius * cosf(a0), radius * sinf(a0), z1, side, s0, z1 / tile);
    shape.Quad(a, b, c, d);
  }
  const uint16_t centre = shape.Vertex(0, 0, z1, cap, 0.5f, 0.5f);
  for (int i = 0; i < sides; ++i) {
    const float a0 = i * 6.2831853f / sides, a1 = (i + 1) * 6.2831853f / sides;
    shape.Triangle(centre, shape.Vertex(radius * cosf(a0), radius * sinf(a0), z1, cap, 0.5f, 0.5f),
                   shape.Vertex(radius * cosf(a1), radius * sinf(a1), z1, cap, 0.5f, 0.5f));
  }
  return shape;
}

// A cone (a hill) of the radius and height, textured by its plan every tile units.
Shape Hill(int sides, float radius, float height, float tile, uint32_t argb) {
  Shape shape;
  const uint16_t top = shape.Vertex(0, 0, height, argb, 0, 0);
  uint16_t previous = 0, first = 0;
  for (int i = 0; i <= sides; ++i) {
    const float a = i * 6.2831853f / sides;
    // A little unevenness of the foot, the same for a given side.
    const float r = radius * (0.85f + 0.15f * art::Noise(i * 0.7f, 3.0f, 64, 5));
    const uint16_t v = i == sides ? first
                                  : shape.Vertex(r * cosf(a), r * sinf(a), 0, argb,
                                                 r * cosf(a) / tile, r * sinf(a) / tile);
    if (i == 0) first = v;
    if (i > 0) shape.Triangle(top, previous, v);
    previous = v;
  }
  return shape;
}

// The island from afar on the sea, in the plane z 0 of parent (x right, y up)
// for a camera at kViewEye looking down -z, whose background is the sky: the
// sea a band across the lower part of the view up to the horizon at y -2, on
// it the island, a band of sandy shore under its green hill (each face of one
// colour, so it reads the same however the faces are shaded).
constexpr float kViewEye[3] = {0, 0, 20};
void AddIslandView(sw::Scene& scene, uint32_t parent, uint32_t seaId, uint32_t islandId) {
  const float origin[3] = {0, 0, 0};
  // In hundredths of a unit: the foot from x -12 to 12 at y -2, the top from
  // -5 to 4 at y 4, the shore up to y -1.
  constexpr float kFoot = -200, kShoreTop = -100, kTop = 400;
  auto left = [&](float y) { return -1200 + 700 * (y - kFoot) / (kTop - kFoot); };
  auto right = [&](float y) { return 1200 - 800 * (y - kFoot) / (kTop - kFoot); };
  Shape island;
  island.Face({{left(kFoot), kFoot, 0},
               {right(kFoot), kFoot, 0},
               {right(kShoreTop), kShoreTop, 0},
               {left(kShoreTop), kShoreTop, 0}},
              kLoadingShore);
  island.Face({{left(kShoreTop), kShoreTop, 0},
               {right(kShoreTop), kShoreTop, 0},
               {right(kTop), kTop, 0},
               {left(kTop), kTop, 0}},
              kLoadingIsland);
  scene.Rect(seaId, parent, -40, -20, 40, -2, -1, kLoadingSea);
  AddShape(scene, islandId, parent, origin, island, Scaled(0.01f, true), 0);
}

// The view's camera (60 degrees high, aspect 1.5) under parent.
void AddViewCamera(sw::Scene& scene, uint32_t cameraId, uint32_t parent) {
  scene.PerspectiveCamera(cameraId, parent, kViewEye, 60.0f, 1.5f, 1.0f, 100.0f);
}

// The sun, a disc of the radius in the sky of the view at (x, y), behind the island.
void AddSun(sw::Scene& scene, uint32_t id, uint32_t parent, float x, float y, float radius) {
  const float at[3] = {x, y, -5};
  AddShape(scene, id, parent, at, Lamp(radius * 100, kSunColour), Scaled(0.01f, true), 0);
}

void AddGlider(sw::Scene& scene, uint32_t parent, uint32_t firstId, uint32_t accent);

// A glider flying in the view under the group id (which its path moves):
// heading turned by `heading` degrees from into the view (-z) about y, its
// top tilted `tilt` degrees towards the camera, `scale` times its size.
// Takes the ids id .. id + 7.
void AddViewGlider(sw::Scene& scene, uint32_t id, uint32_t parent, float heading, float tilt,
                   float scale) {
  const float origin[3] = {0, 0, 0};
  sw::NodeSettings turn = Turned(heading, 0, 1, 0);
  turn.scale[0] = turn.scale[1] = turn.scale[2] = scale;
  scene.Group(id, parent, origin)
      .NodeSettings(id, turn)
      .Group(id + 1, id, origin)
      .NodeSettings(id + 1, Turned(tilt, 1, 0, 0))
      // The glider's own frame is turned about (1, 0, 1) into the pitch node's:
      // turned back, it flies along -z with its top up.
      .Group(id + 2, id + 1, origin)
      .NodeSettings(id + 2, Turned(180, 1, 0, 1));
  AddGlider(scene, id + 2, id + 3, 0xFFE8661Eu);
}

// The controller's track moving the glider's group from the path's first
// point to its second in ms.
void AddGliderPath(sw::Scene& scene, uint32_t group, uint32_t controller, uint32_t ms,
                   const float (&path)[2][3]) {
  const float* a = path[0];
  const float* b = path[1];
  scene.Track(group, controller, 1.0f, 0, 0, ms, false,
              {{0, a[0], a[1], a[2]}, {ms, b[0], b[1], b[2]}});
}

}  // namespace

Bytes PlaceholderPng(uint32_t width, uint32_t height, uint32_t rgba) {
  sw::Png png;
  png.width = width;
  png.height = height;
  png.colorType = 6;
  for (uint32_t i = 0; i < width * height; ++i)
    for (int shift = 24; shift >= 0; shift -= 8)
      png.rows.push_back(static_cast<uint8_t>(rgba >> shift));
  return sw::BuildPng(png);
}

namespace {

// The island of the title's map: its height at (x, y), 0 where the sea is.
float IslandHeight(float x, float y) {
  const float dx = x / 125.0f, dy = (y - 10) / 95.0f;
  const float falloff = 1.0f - (dx * dx + dy * dy);
  const float n = art::Fbm((x + 400) / 800.0f, (y + 400) / 800.0f, 8, 4, 97);
  return std::max(0.0f, (falloff * 0.8f + n - 0.5f) * 28.0f);
}

// The level sites on the island (x, y).
constexpr float kSites[7][2] = {{-70, -35}, {-20, 5},  {30, -30}, {75, 10},
                                {20, 50},   {-60, 45}, {80, 65}};

}  // namespace

Bytes TitleWorld() {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00100000, 0xFF1E4E8C, kTitleCamera);
  // The title group, first child of the world: emblem (child 9) and start
  // plate (child 0 of child 19) a unit before the title view.
  scene.Group(kIntroPart2Node, 0, kTitleEye).NodeSettings(kIntroPart2Node, Turned(45, 1, 0, 0));
  for (uint32_t i = 0; i < 20; ++i) {
    const uint32_t id = 0x00100040 + i;
    if (i == 9) {
      float at[3];
      HudAt(240, kEmblemAt, at);
      at[0] /= 1000;
      at[1] /= 1000;
      at[2] = -1;
      scene.Sprite(id, kIntroPart2Node, at, 0);
    } else if (i == 19) {
      float at[3];
      HudAt(kStartPlateAt[0], kStartPlateAt[1], at);
      const float plate[3] = {at[0] / 1000, at[1] / 1000, -1};
      scene.Group(id, kIntroPart2Node, plate).Sprite(0x00100060, id, origin, 0);
    } else {
      scene.Group(id, kIntroPart2Node, origin);
    }
  }
  // The camera rides on the first intro part's group.
  scene.Group(kIntroPart1Node, 0, kTitleEye)
      .PerspectiveCamera(kTitleCamera, kIntroPart1Node, origin, 60.0f, 1.5f, 1.0f, 2000.0f)
      .NodeSettings(kTitleCamera, Turned(45, 1, 0, 0));
  // The island: a height field textured with the landscape, in the sea.
  AddTexture(scene, 0x00100100, 0x00100101, Art::kTerrain);
  AddTexture(scene, 0x00100102, 0x00100103, Art::kWater);
  {
    Shape land;
    constexpr int kNx = 32, kNy = 24;
    constexpr float x0 = -150, x1 = 150, y0 = -110, y1 = 130;
    for (int j = 0; j <= kNy; ++j)
      for (int i = 0; i <= kNx; ++i) {
        const float x = x0 + (x1 - x0) * i / kNx, y = y0 + (y1 - y0) * j / kNy;
        const float h = IslandHeight(x, y);
        // Beaches pale, high ground lit.
        const uint32_t tint = h < 1.5f ? 0xFFE0D8B0u : (h > 14 ? 0xFFFFFFFFu : 0xFFE8F0E0u);
        land.Vertex(x, y, h, tint, (x - x0) / 75, (y - y0) / 75);
      }
    for (int j = 0; j < kNy; ++j)
      for (int i = 0; i < kNx; ++i) {
        const uint16_t a = static_cast<uint16_t>(j * (kNx + 1) + i);
        land.Quad(a, a + 1, static_cast<uint16_t>(a + kNx + 2), static_cast<uint16_t>(a + kNx + 1));
      }
    AddShape(scene, 0x00100110, 0, origin, land, sw::NodeSettings{}, 0x00100101);
    Shape sea;
    sea.Quad(sea.Vertex(-1200, -1200, 1, 0xFFFFFFFFu, 0, 0),
             sea.Vertex(1200, -1200, 1, 0xFFFFFFFFu, 24, 0),
             sea.Vertex(1200, 1200, 1, 0xFFFFFFFFu, 24, 24),
             sea.Vertex(-1200, 1200, 1, 0xFFFFFFFFu, 0, 24));
    AddShape(scene, 0x00100111, 0, origin, sea, sw::NodeSettings{}, 0x00100103);
  }
  // Each level's site: a pole of its colour with the level's icons above it.
  scene.Group(kIconGroup, 0, origin);
  for (int level = 0; level < 7; ++level) {
    const float x = kSites[level][0], y = kSites[level][1];
    const float ground = IslandHeight(x, y);
    const float at[3] = {x, y, ground + 14};
    scene.Sprite(kUnlockedIcons[level], kIconGroup, at, 0);
    scene.Sprite(kLockedIcons[level], kIconGroup, at, 0);
    Shape pole;
    const uint32_t colour = art::LevelColour(level);
    const float foot[3] = {x, y, ground};
    pole.Face({{-1, 0, 0}, {1, 0, 0}, {1, 0, 9}, {-1, 0, 9}}, 0xFFE0E0E0u);
    pole.Face({{0, -1, 0}, {0, 1, 0}, {0, 1, 9}, {0, -1, 9}}, 0xFFE0E0E0u);
    pole.Face({{-3, -3, 0.2f}, {3, -3, 0.2f}, {3, 3, 0.2f}, {-3, 3, 0.2f}}, colour);
    AddShape(scene, 0x00100120 + static_cast<uint32_t>(level), kIconGroup, foot, pole,
             sw::NodeSettings{}, 0);
  }
  const float mapEye[3] = {kMapEye[0], kMapEye[1], kMapEye[2]};
  const float lifted[3] = {kTitleEye[0], kTitleEye[1], kTitleEye[2] + 400};
  scene.Track(kIntroPart1Node, Key("Anim_Part1"), 1.0f, 0, 0, kIntroPart1Ms, false,
              {{0, kTitleEye[0], kTitleEye[1], kTitleEye[2]},
               {kIntroPart1Ms, mapEye[0], mapEye[1], mapEye[2]}});
  scene.Track(kIntroPart2Node, Key("Anim_Part2"), 1.0f, 0, 0, kIntroPart2Ms, false,
              {{0, kTitleEye[0], kTitleEye[1], kTitleEye[2]},
               {kIntroPart2Ms, lifted[0], lifted[1], lifted[2]}});
  return scene.Build();
}

Bytes GliderWorld(bool withLevel2) { return GliderWorldWith(withLevel2 ? 1u << 2 : 0); }

Bytes GliderWorldWith(unsigned levels) {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00600000, 0xFFC4DCF0, kGliderCamera);
  // Camera rig A is the world's first child and rig B its child 5, so that the
  // display under rig C is the sprite tree construction walks (5.0.0.0 ...).
  scene.Group(kRigA, 0, origin)
      .Group(0x00600010, kRigA, origin)
      .Track(0x00600010, 0x25e4268e, 1.0f, 0, 0, 1000, true, {{0, 0, 0, 0}, {1000, 0, 0, 0}});
  for (uint32_t i = 0; i < 4; ++i) scene.Group(0x00600011 + i, kRigA, origin);
  scene.Group(kRigB, kRigA, origin)
      .NodeSettings(kRigB, Turned(90, 0, 1, 0))
      .Group(kRigC, kRigB, origin)
      .NodeSettings(kRigC, Turned(90, 0, 0, -1));
  // The eye behind and above C's pivot (in C's frame, where x is back and -y
  // up), turned to look ahead; the camera under it looks kEyeTilt degrees
  // down, and the display hangs a unit before the camera, square to its view.
  const float eye[3] = {kEyeBack, -kEyeUp, 0};
  scene.Group(kHudTop, kRigC, eye).NodeSettings(kHudTop, Turned(180, 1, 0, 1));
  const float tilt = kEyeTilt * 3.14159265f / 180;
  const float ahead[3] = {0, -sinf(tilt), -cosf(tilt)};
  constexpr uint32_t kBase = 0x00600110;
  sw::NodeSettings base = Turned(-kEyeTilt, 1, 0, 0);
  base.scale[0] = base.scale[1] = base.scale[2] = 0.001f;
  scene.Group(kBase, kHudTop, ahead).NodeSettings(kBase, base);
  uint32_t slots[14];
  for (uint32_t i = 0; i < 14; ++i) slots[i] = i == 7 ? 0x2641f927u : 0x00600120 + i;
  const int places[14][2] = {{kAltimeterAt[0], kAltimeterAt[1]},
                             {0, 0},
                             {0, 0},
                             {kSpeedGaugeAt[0], kSpeedGaugeAt[1]},
                             {0, 0},
                             {kLampAt[0], kLampAt[1]},
                             {0, 0},
                             {kAbilityGaugeAt[0], kAbilityGaugeAt[1]},
                             {0, 0},
                             {0, 0},
                             {0, 0},
                             {0, 0},
                             {0, 0},
                             {kWindPlateAt[0], kWindPlateAt[1]}};
  for (uint32_t i = 0; i < 14; ++i) {
    float at[3];
    HudAt(places[i][0], places[i][1], at);
    scene.Group(slots[i], kBase, at);
  }
  // One display pixel is 577 / 160 of the display's units on a 480 x 320 screen.
  constexpr float kPx = 577.35f / 160;
  // The gauges' faces are sprites scaled as the display is, so that on every
  // screen they keep the size of their needles and marks, which are meshes.
  auto face = [&](int i, uint32_t parent) -> sw::Scene& {
    sw::NodeSettings size;
    size.scale[0] = static_cast<float>(kHudImages[i].width) * kPx;
    size.scale[1] = static_cast<float>(kHudImages[i].height) * kPx;
    return scene.Sprite(kHudSprites[i], parent, origin, 0, true)
        .NodeSettings(kHudSprites[i], size)
        .Appearance(kHudSprites[i], HudLook(20, true));
  };
  face(0, slots[0]);
  AddNeedle(scene, 0x00600140, 0x00600141, slots[0], 0x205fce27, 17 * kPx, 5 * kPx);  // coarse
  AddNeedle(scene, 0x00600142, 0x00600143, slots[0], 0x3b8c652c, 26 * kPx, 3 * kPx);  // fine
  face(1, slots[3]);
  AddNeedle(scene, 0x00600144, 0x00600145, slots[3], 0x1c18bbc9, 26 * kPx, 3 * kPx);
  // The thermal lamp lights while the glider is in a thermal.
  face(2, slots[5]);
  AddShape(scene, 0x1dc4014d, slots[5], origin, Lamp(9 * kPx, 0xFF40E060u), sw::NodeSettings{}, 0,
           HudLook(21, false));
  // The ability gauge (shown for wings with an ability) and its charge-ready lamp.
  face(3, slots[7]);
  AddNeedle(scene, 0x00600146, 0x00600147, slots[7], 0x38ef57eb, 15 * kPx, 3 * kPx);
  const float lamp[3] = {0, -13 * kPx, 0};
  AddShape(scene, 0x013ee10a, slots[7], lamp, Lamp(3 * kPx, 0xFFFFD040u), sw::NodeSettings{}, 0,
           HudLook(22, false));
  // The wind plate: a marker the wind level moves along it.
  scene.Group(0x00600150, slots[13], origin);
  face(4, 0x00600150).Group(0x00600151, 0x00600150, origin);
  Shape marker;
  marker.Triangle(marker.Vertex(0, -4 * kPx, 0, art::kNeedleColour),
                  marker.Vertex(4 * kPx, 6 * kPx, 0, art::kNeedleColour),
                  marker.Vertex(-4 * kPx, 6 * kPx, 0, art::kNeedleColour));
  AddShape(scene, 0x00600152, 0x00600151, origin, marker, sw::NodeSettings{}, 0,
           HudLook(21, false));
  scene.Track(0x00600151, 0x01d4e4ed, 1.0f, 0, 0, 1000, false,
              {{0, -48 * kPx, 0, 0}, {1000, 48 * kPx, 0, 0}});
  scene.PerspectiveCamera(kGliderCamera, kHudTop, origin, 60.0f, 1.5f, 0.1f, 1000.0f)
      .NodeSettings(kGliderCamera, Turned(-kEyeTilt, 1, 0, 0));
  // The sky: a box about the camera, drawn first, whose sides' lower halves
  // are the land beyond the level.
  AddTexture(scene, 0x00600050, 0x00600051, Art::kSky, true);
  scene.Group(kSky, 0, origin);
  {
    constexpr float S = 400;
    Shape box;
    const uint32_t white = 0xFFFFFFFFu;
    const float corners[4][2] = {{-S, -S}, {S, -S}, {S, S}, {-S, S}};
    for (int i = 0; i < 4; ++i) {
      const float* a = corners[i];
      const float* b = corners[(i + 1) % 4];
      box.Quad(box.Vertex(a[0], a[1], -S, white, 0, 1), box.Vertex(b[0], b[1], -S, white, 1, 1),
               box.Vertex(b[0], b[1], S, white, 1, 0), box.Vertex(a[0], a[1], S, white, 0, 0));
    }
    for (float z : {S, -S}) {
      const float t = z > 0 ? 0.01f : 0.99f;
      box.Quad(box.Vertex(-S, -S, z, white, 0, t), box.Vertex(S, -S, z, white, 1, t),
               box.Vertex(S, S, z, white, 1, t), box.Vertex(-S, S, z, white, 0, t));
    }
    sw::Look sky;
    sky.layer = -10;
    sky.depthTest = false;
    sky.depthWrite = false;
    AddShape(scene, kSkyMesh, kSky, origin, box, Scaled(1, true), 0x00600051, sky);
  }
  scene.Group(kLevel0Anchor, 0, origin)
      .Group(kLevel6Anchor, 0, origin)
      .UserParameter(kLevel0Anchor, 0x008f50e5, "1000");
  for (int l = 1; l <= 5; ++l)
    if (levels & (1u << l)) scene.Group(kLevelAnchors[l], 0, origin);
  // The speed trip's label anchors, ahead of a glider at (0, -100, 100) heading 0.
  const float speedLabel[3] = {10, -80, 100}, checkpointLabel[3] = {-10, -80, 100};
  scene.Group(kSpeedLabel, 0, speedLabel).Group(kCheckpointLabel, 0, checkpointLabel);
  return scene.Build();
}

namespace {

// Level 0's solids beside the ground and the wall, in the collision group (offset back by
// `offset`, the group's own translation, so that they stand where the pads are): towers under the
// pads with a platform each (also where a level without pad 0 has none), the lake and the ring of
// hills.
void AddSolids(sw::Scene& scene, const float offset[3]) {
  const float back[3] = {-offset[0], -offset[1], -offset[2]};
  scene.Group(kSolids, kCollision, back);
  uint32_t id = kTowerFirst;
  for (const auto& pad : kTowerAt) {
    const float foot[3] = {pad[0], pad[1], 0};
    // In hundredths of a unit: a slender tower and a round platform on it.
    AddShape(scene, id++, kSolids, foot,
             Prism(6, kTowerRadius * 100, 0, (pad[2] - 0.1f) * 100, 400, 0xFFFFFFFFu, 0xFFFFFFFFu),
             Scaled(0.01f, false), 0x00400103);
    const float top[3] = {pad[0], pad[1], pad[2] - 0.1f};
    AddShape(scene, id++, kSolids, top,
             Prism(12, kPlatformRadius * 100, 0, 7, 100, 0xFFB0B4BCu, 0xFFE8ECF0u),
             Scaled(0.01f, false), 0);
  }
  // The lake, a little above the ground: raised by its node, since its whole units would put it
  // on the ground.
  Shape lake;
  const uint32_t white = 0xFFFFFFFFu;
  const float lakeAt[3] = {0, 0, kLakeAt[2]};
  const uint16_t centre = lake.Vertex(kLakeAt[0], kLakeAt[1], 0, white, 0, 0);
  uint16_t first = 0, previous = 0;
  for (int i = 0; i <= 10; ++i) {
    const float a = i * 6.2831853f / 10;
    const float r = 55 * (0.8f + 0.2f * art::Noise(i * 0.9f, 1.0f, 64, 13));
    const uint16_t v = i == 10 ? first
                               : lake.Vertex(kLakeAt[0] + r * cosf(a), kLakeAt[1] + r * sinf(a), 0,
                                             white, r * cosf(a) / 40, r * sinf(a) / 40);
    if (i == 0) first = v;
    if (i > 0) lake.Triangle(centre, previous, v);
    previous = v;
  }
  AddShape(scene, kLake, kSolids, lakeAt, lake, Scaled(1, false), 0x00400105);
  // Hills round about, on the ground beyond the pads.
  for (int i = 0; i < kHillCount; ++i) {
    float at[3], height;
    HillAt(i, at, &height);
    AddShape(scene, kHillFirst + static_cast<uint32_t>(i), kSolids, at,
             Hill(16, kHillRadius, height, 60, 0xFFF0F0F0u), Scaled(1, false), 0x00400101);
  }
}

}  // namespace

void HillAt(int i, float at[3], float* height) {
  const float a = i * 6.2831853f / kHillCount + 0.2f;
  const float d = 270 + 60 * art::Noise(i * 1.3f, 0.5f, 64, 17);
  at[0] = d * cosf(a);
  at[1] = d * sinf(a);
  at[2] = 0;
  *height = 22 + 26 * art::Noise(i * 1.7f, 2.5f, 64, 19);
}

Bytes Level0Scene(bool withPad0, const char* crystalPool, const char* crowd, bool moved) {
  const float origin[3] = {0, 0, 0};
  const float pad0[3] = {0, 0, kPadZ}, pad1[3] = {kPad1X, 0, kPadZ},
              finish[3] = {kFinishX, 0, kPadZ};
  const float cp1[3] = {0, 30, -2}, cp2[3] = {10, 60, -3};
  const sw::Corner wall[4] = {{static_cast<int16_t>(kWallX), -50, 0, 0xFF806040},
                              {static_cast<int16_t>(kWallX), 50, 0, 0xFF806040},
                              {static_cast<int16_t>(kWallX), 50, 50, 0xFF806040},
                              {static_cast<int16_t>(kWallX), -50, 50, 0xFF806040}};
  sw::Scene scene;
  scene.World(0x00400000, 0xFF000000, 0)
      .Group(kOverview, 0, origin)
      .Rect(0x00400001, kOverview, -5, -5, 5, 5, 1, 0xFF40FF40)
      .Group(kDetail, 0, origin)
      .Group(withPad0 ? kPad0 : 0x00400002, kDetail, pad0)
      .Group(kPad1, kDetail, pad1)
      .Group(Key("TripCheckpoint01Transform"), kPad1, cp1)
      .Group(Key("TripCheckpoint02Transform"), kPad1, cp2)
      .Group(kTrip1FinishPad, kDetail, finish)
      .Group(kCollision, kDetail, moved ? kMovedCollisionAt : origin);
  // The ground and the wall carry the landscape's and the rock's textures.
  AddTexture(scene, 0x00400100, 0x00400101, Art::kTerrain);
  AddTexture(scene, 0x00400102, 0x00400103, Art::kRock);
  AddTexture(scene, 0x00400104, 0x00400105, Art::kWater);
  {
    const uint32_t white = 0xFFFFFFFFu;
    // The ground reaches past the world's bounds, so that there is ground under every place the
    // glider can be.
    Shape ground;
    const float g = kGroundHalf, tiles = kGroundHalf / 50;
    ground.Quad(ground.Vertex(-g, -g, 0, white, 0, 0), ground.Vertex(g, -g, 0, white, tiles, 0),
                ground.Vertex(g, g, 0, white, tiles, tiles),
                ground.Vertex(-g, g, 0, white, 0, tiles));
    AddShape(scene, kGround, kCollision, origin, ground, sw::NodeSettings{}, 0x00400101);
    Shape rock;
    rock.Quad(rock.Vertex(wall[0].x, wall[0].y, wall[0].z, white, 0, 1),
              rock.Vertex(wall[1].x, wall[1].y, wall[1].z, white, 2, 1),
              rock.Vertex(wall[2].x, wall[2].y, wall[2].z, white, 2, 0),
              rock.Vertex(wall[3].x, wall[3].y, wall[3].z, white, 0, 0));
    AddShape(scene, kWall, kCollision, origin, rock, sw::NodeSettings{}, 0x00400103);
  }
  scene.Rect(kSurfaceSoft, kCollision, -180, -180, -160, -160, 1, 0xFF604020)
      .Rect(kSurfaceHard, kCollision, 160, 160, 180, 180, 1, 0xFF808080)
      .Group(kLevelAnimRoot, kDetail, origin)
      .Group(0x00400070, kLevelAnimRoot, origin)
      .Track(0x00400070, 0x3d2401bb, 1.0f, 0, 0, 2000, true, {{0, 0, 0, 0}, {2000, 0, 0, 0}})
      .Track(0x00400070, kGateAnimation, 1.0f, 0, 0, kGateMs, false,
             {{0, 0, 0, 0}, {kGateMs, 0, 0, 1}})
      .Track(0x00400070, kTrip1Highlight, 1.0f, 0, 0, 400, false, {{0, 0, 0, 0}, {400, 0, 0, 1}})
      .Track(0x00400070, kSpeedTimerAnimation, 1.0f, 0, 0, kSpeedTimerMs, false,
             {{0, 0, 0, 0}, {kSpeedTimerMs, 0, 0, 1}})
      .Track(0x00400070, Key("Zone_Bell"), 1.0f, 0, 0, 400, false, {{0, 0, 0, 0}, {400, 0, 0, 1}})
      .Track(0x00400070, kEarnedAnimation, 1.0f, 0, 0, 400, false, {{0, 0, 0, 0}, {400, 0, 0, 1}})
      .Group(kCollectionNode, kLevelAnimRoot, origin)
      .Track(kCollectionNode, kCollectionAnimation, 1.0f, 0, 0, kCollectionMs, false,
             {{0, 0, 0, 0}, {kCollectionMs, 0, 0, 1}})
      .Group(kThermals, kDetail, origin)
      .Group(kThermal, kThermals, kThermalAt)
      .Group(kSteam, kThermals, kSteamAt);
  for (uint32_t id : {kThermal, kSteam}) {
    scene.UserParameter(id, 0x39c125da, "1000").UserParameter(id, 0x39c125db, "1000");
    scene.UserParameter(id, 0x2f5c6a9b, "1");
  }
  scene.UserParameter(kThermal, 0x39c125dc, "10000").UserParameter(kSteam, 0x39c125dc, "5000");
  scene.UserParameter(kSteam, 0x094ea14e, "true");
  scene.Group(kPad9, kDetail, kPad9At).Group(kPad10, kDetail, kPad10At);
  scene.Group(kCarryNode, 0, origin).Group(kFlockDecoration, kDetail, kFlockAt);
  {
    const float area1[3] = {10, 0, 0}, edge1[3] = {13, 0, 1}, area2[3] = {-10, 0, 0};
    const float drop[3] = {0, 20, 0}, dropEdge[3] = {1, 20, 0};
    scene.Group(kFlockNode, kDetail, kFlockAt)
        .Group(0x0d5151a1, kFlockNode, area1)
        .Group(0x0098d848, kFlockNode, edge1)
        .Group(0x10b32d36, kFlockNode, area2)
        .Group(0x0930ce40, kFlockNode, drop)
        .Group(0x20113981, kFlockNode, dropEdge);
    scene.UserParameter(0x0d5151a1, 0x0eae06ae, "2")
        .UserParameter(0x10b32d36, 0x0eae06ae, crowd)
        .UserParameter(kFlockNode, 0x0eae06ae, "7")
        .UserParameter(kFlockNode, 0x07744686, "VILLAGER")
        .UserParameter(kFlockNode, 0x304fe1a4, "10000")
        .UserParameter(kFlockNode, 0x2aa5f273, "200")
        .UserParameter(kFlockNode, 0x3346b95e, "ACH_FLOCK");
  }
  {
    const float items[5][3] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {0, 5, 0}, {0, 10, 0}};
    scene.Group(kChallengeNode, kDetail, kChallengeAt);
    for (uint32_t i = 0; i < 5; ++i) scene.Group(0x00400080 + i, kChallengeNode, items[i]);
    scene.UserParameter(kChallengeNode, 0x07744686, "STARDUST")
        .UserParameter(kChallengeNode, 0x304fe1a4, "2000")
        .UserParameter(kChallengeNode, 0x2aa5f273, "100")
        .UserParameter(kChallengeNode, 0x0eae06ae, "4")
        .UserParameter(kChallengeNode, 0x19f138fd, "2")
        .UserParameter(kChallengeNode, 0x10b44f3b, "slow_motion");
  }
  if (moved) {
    scene.Group(kSky, kDetail, origin);
    for (int i = 0; i < 3; ++i)
      scene.Rect(kLevelSkyMeshes[i], kSky, -400, -400, 400, 400, static_cast<int16_t>(300 + i),
                 0xFF6080C0);
  }
  AddSolids(scene, moved ? kMovedCollisionAt : origin);
  scene.Group(kZones, kDetail, origin);
  const char* audio[3] = {"AUDIO3", "AUDIO30", "AUDIO-30"};
  for (int i = 0; i < 3; ++i) {
    const float at[3] = {20.0f * i, kZoneY, kZoneZ};
    scene.Group(kZoneIds[i], kZones, at)
        .UserParameter(kZoneIds[i], 0x008f50e5, "400")
        .UserParameter(kZoneIds[i], 0x22e42e4a, "bell")
        .UserParameter(kZoneIds[i], 0x103c4f2e, audio[i])
        .UserParameter(kZoneIds[i], 0x029f4d71, "Zone_Bell");
  }
  scene.Group(kGroups, kDetail, origin).Group(kCrystalGroup, kGroups, kCrystalGroupAt);
  const float items[5][3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
  for (int i = 0; i < 5; ++i) {
    char name[32];
    snprintf(name, sizeof name, "Item0%dTransform", i + 1);
    scene.Group(Key(name), kCrystalGroup, items[i]);
  }
  scene.UserParameter(kCrystalGroup, 0x07744686, "crystal_blue")
      .UserParameter(kCrystalGroup, 0x304fe1a4, "1000")
      .UserParameter(kCrystalGroup, 0x2aa5f273, "100")
      .UserParameter(kCrystalGroup, 0x0eae06ae, crystalPool);
  const float boost2[3] = {5, 0, 0};
  scene.Group(kBoostGroup, kGroups, kBoostGroupAt)
      .Group(0x00400041, kBoostGroup, origin)
      .Group(0x00400042, kBoostGroup, boost2)
      .UserParameter(kBoostGroup, 0x07744686, "BOOST")
      .UserParameter(kBoostGroup, 0x304fe1a4, "2000")
      .UserParameter(kBoostGroup, 0x2aa5f273, "100")
      .UserParameter(kBoostGroup, 0x0eae06ae, "2");
  return scene.Build();
}

Bytes DisplayModel(uint32_t colour) {
  const float origin[3] = {0, 0, 0};
  // A gem: two pyramids, lit from above (top faces lighter).
  Shape gem;
  const float ring[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  // Halfway to white.
  const uint32_t top = (colour & 0xFF000000u) | (((colour & 0xFEFEFEu) >> 1) + 0x7F7F7Fu);
  for (int i = 0; i < 4; ++i) {
    const float* a = ring[i];
    const float* b = ring[(i + 1) % 4];
    gem.Triangle(gem.Vertex(0, 0, 1.4f * 100, top), gem.Vertex(a[0] * 100, a[1] * 100, 0, top),
                 gem.Vertex(b[0] * 100, b[1] * 100, 0, top));
    gem.Triangle(gem.Vertex(0, 0, -140, colour), gem.Vertex(a[0] * 100, a[1] * 100, 0, colour),
                 gem.Vertex(b[0] * 100, b[1] * 100, 0, colour));
  }
  sw::Scene scene;
  scene.World(0x00700000, 0xFF000000, 0).Group(0x00700001, 0, origin);
  AddShape(scene, 0x00700002, 0x00700001, origin, gem, Scaled(0.01f, false), 0);
  return scene.Build();
}

Bytes MarkerModel(uint32_t colour) {
  const float origin[3] = {0, 0, 0};
  // A hoop to fly through, standing across the way (in hundredths of a unit).
  Shape hoop;
  constexpr int kSegments = 20;
  constexpr float kOuter = 300, kInner = 250;
  for (int i = 0; i < kSegments; ++i) {
    const float a0 = i * 6.2831853f / kSegments, a1 = (i + 1) * 6.2831853f / kSegments;
    const uint32_t shade =
        i % 2 == 0 ? colour : (colour & 0xFF000000u) | ((colour & 0xFEFEFEu) >> 1);
    hoop.Quad(hoop.Vertex(kInner * cosf(a0), 0, kInner * sinf(a0), shade),
              hoop.Vertex(kOuter * cosf(a0), 0, kOuter * sinf(a0), shade),
              hoop.Vertex(kOuter * cosf(a1), 0, kOuter * sinf(a1), shade),
              hoop.Vertex(kInner * cosf(a1), 0, kInner * sinf(a1), shade));
  }
  sw::Scene scene;
  scene.World(0x00700000, 0xFF000000, 0).Group(0x00700001, 0, origin);
  AddShape(scene, 0x00700002, 0x00700001, origin, hoop, Scaled(0.01f, false), 0);
  return scene.Build();
}

Bytes AnimatedMarker() {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00700000, 0xFF000000, 0)
      .Group(0x00700001, 0, origin)
      .Group(0x00700003, 0x00700001, origin)
      .Rect(0x00700002, 0x00700003, -1, -1, 1, 1, 0, 0xFFFFFF00)
      .Track(0x00700003, kMarkerShowAnimation, 1.0f, 0, 0, kMarkerShowMs, false,
             {{0, 0, 0, 0}, {kMarkerShowMs, 0, 0, 1}})
      .Track(0x00700003, kMarkerTakenAnimation, 1.0f, 0, 0, kMarkerTakenMs, false,
             {{0, 0, 0, 1}, {kMarkerTakenMs, 0, 0, 0}});
  return scene.Build();
}

namespace {

// The frame the glider is drawn in (x right, y up, -z ahead) inside the pitch
// node's frame, where roll 90 and pitch 90 about the body's axes are level.
sw::NodeSettings GliderFrame(float scale) {
  sw::NodeSettings n = Turned(180, 1, 0, 1);
  n.scale[0] = n.scale[1] = n.scale[2] = scale;
  return n;
}

// The glider in units of 1/700 (a span of 1.8): a fuselage pod of the colours, a tail
// of the accent and a tapered wing textured with the cloth.
void AddGlider(sw::Scene& scene, uint32_t parent, uint32_t firstId, uint32_t accent) {
  const float origin[3] = {0, 0, 0};
  const uint32_t frame = firstId;
  scene.Group(frame, parent, origin).NodeSettings(frame, GliderFrame(0.0014f));
  AddTexture(scene, firstId + 1, firstId + 2, Art::kFabric);
  Shape wing;
  const uint32_t white = 0xFFFFFFFFu;
  for (float side : {-1.0f, 1.0f}) {
    const float s0 = 0.5f, s1 = side < 0 ? 0.0f : 1.0f;
    const uint16_t rootFront = wing.Vertex(0, 0, -70, white, s0, 0),
                   rootBack = wing.Vertex(0, 0, 80, white, s0, 1),
                   tipFront = wing.Vertex(side * 620, 45, -25, white, s1, 0),
                   tipBack = wing.Vertex(side * 620, 45, 40, white, s1, 1);
    wing.Quad(rootFront, tipFront, tipBack, rootBack);
  }
  AddShape(scene, firstId + 3, frame, origin, wing, sw::NodeSettings{}, firstId + 2);
  // The fuselage: rings of four corners from the nose to the tail boom.
  const float rings[4][4] = {{-360, 0, 0, 0},  // z, half width, top, bottom
                             {-200, 42, 48, -42},
                             {90, 30, 36, -30},
                             {470, 8, 10, -8}};
  Shape pod;
  const uint32_t canopy = 0xFF2A3E5Au, body = 0xFFF2F2F0u, belly = 0xFFC8CCD2u;
  for (int r = 0; r < 3; ++r) {
    const float* a = rings[r];
    const float* b = rings[r + 1];
    const float ca[4][2] = {{0, a[2]}, {a[1], 0}, {0, a[3]}, {-a[1], 0}};
    const float cb[4][2] = {{0, b[2]}, {b[1], 0}, {0, b[3]}, {-b[1], 0}};
    for (int k = 0; k < 4; ++k) {
      const int n = (k + 1) % 4;
      const bool top = k == 0 || k == 3;
      const uint32_t c = top ? (r == 0 ? canopy : body) : belly;
      pod.Face({{ca[k][0], ca[k][1], a[0]},
                {ca[n][0], ca[n][1], a[0]},
                {cb[n][0], cb[n][1], b[0]},
                {cb[k][0], cb[k][1], b[0]}},
               c);
    }
  }
  // Fin and tailplane.
  pod.Face({{0, 8, 360}, {0, 190, 430}, {0, 190, 490}, {0, 8, 470}}, accent);
  pod.Face({{-190, 12, 420}, {190, 12, 420}, {190, 12, 485}, {-190, 12, 485}}, accent);
  AddShape(scene, firstId + 4, frame, origin, pod, sw::NodeSettings{}, 0);
}

}  // namespace

Bytes GliderBody() {
  const float origin[3] = {0, 0, 0};
  const float left[3] = {-0.5f, 0, 0}, right[3] = {0.5f, 0, 0};
  sw::Scene scene;
  // Heading about z, roll about the heading's forward y, pitch about (0, 0, -1):
  // roll 90 and pitch 90 are level.
  scene.World(0x00500000, 0xFF000000, 0)
      .Group(kBodyNode, 0, origin)
      .NodeSettings(kBodyNode, Turned(0, 0, 0, 1))
      .Group(kBank, kBodyNode, origin)
      .NodeSettings(kBank, Turned(90, 0, 1, 0))
      .Group(kPitch, kBank, origin)
      .NodeSettings(kPitch, Turned(90, 0, 0, -1))
      .Group(0x00500009, kPitch, origin)
      .NodeSettings(0x00500009, GliderFrame(1))
      .Group(kLeftTip, 0x00500009, left)
      .Group(kRightTip, 0x00500009, right)
      .Group(kShadow, kBodyNode, origin)
      .Group(kBodyAnim, kBodyNode, origin);
  // The shadow: the glider's outline on the ground below it (the body's frame
  // is the world's turned by the heading: y ahead, z up), in thousandths.
  Shape shadow;
  const uint32_t dark = 0x78000000u;
  shadow.Face({{-620, -40, 0}, {620, -40, 0}, {620, 70, 0}, {-620, 70, 0}}, dark);
  shadow.Face({{-40, -470, 0}, {40, -470, 0}, {40, 360, 0}, {-40, 360, 0}}, dark);
  shadow.Face({{-190, -485, 0}, {190, -485, 0}, {190, -420, 0}, {-190, -420, 0}}, dark);
  sw::Look look;
  look.blending = m3g::kBlendAlpha;
  look.depthWrite = false;
  AddShape(scene, 0x0050000A, kShadow, origin, shadow, Scaled(0.001f, true), 0, look);
  for (const SlotAnimation& a : kBodyAnimations)
    scene.Track(kBodyAnim, a.id, 1.0f, 0, 0, a.ms, a.loop, {{0, 0, 0, 0}, {a.ms, 0, 0, 0}});
  return scene.Build();
}

Bytes StyleModel(uint32_t top, bool withLaunch) {
  const float origin[3] = {0, 0, 0};
  // Below the glider: the pitch node's frame has y down when level.
  const float carry[3] = {0, 0.3f, 0};
  sw::Scene scene;
  scene.World(0x00800000, 0xFF000000, 0)
      .Group(top, 0, origin)
      .Group(kCarryPoint, top, carry)
      .Group(kLaunchPoint, top, origin);
  // The glider rides on the launch point, so the launch carries it off the pad.
  AddGlider(scene, kLaunchPoint, 0x00800010, withLaunch ? 0xFFE8661Eu : 0xFF3C78D2u);
  if (withLaunch)
    scene.Track(kLaunchPoint, kLaunchAnimation, 1.0f, 0, 0, kLaunchMs, false,
                {{0, 0, 0, 0}, {kLaunchMs, kLaunchMove[0], kLaunchMove[1], kLaunchMove[2]}});
  return scene.Build();
}

Bytes WingModel(uint32_t top) {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00810000, 0xFF000000, 0).Group(top, 0, origin);
  return scene.Build();
}

Bytes AnimationScene() {
  const float origin[3] = {0, 0, 0};
  const uint32_t two = Key("Anim_Two"), loop = Key("Anim_Loop");
  sw::Scene scene;
  scene.World(0x00200000, 0xFF000000, 0)
      .Group(kTwoTrackNodeA, 0, origin)
      .Group(kTwoTrackNodeB, kTwoTrackNodeA, origin)
      .Group(kLoopNode, 0, origin)
      .Track(kTwoTrackNodeA, two, 1.0f, 0, 0, 2000, false, {{0, 0, 0, 0}, {2000, 20, 0, 0}})
      .Track(kTwoTrackNodeB, two, 1.0f, 0, 0, 3000, false, {{0, 0, 0, 0}, {3000, 0, 30, 0}})
      .Track(kLoopNode, loop, 1.0f, 0, 0, 1000, true, {{0, 0, 0, 0}, {1000, 100, 0, 0}});
  return scene.Build();
}

Bytes PartsScene() {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00300000, 0xFF000000, 0)
      .Group(0x00300001, 0, origin)
      .Track(0x00300001, Key("Anim_Two"), 1.0f, 0, 0, 1500, false, {{0, 0, 0, 0}, {1500, 5, 0, 0}})
      .Track(0x00300001, Key("Anim_Other"), 1.0f, 0, 0, 500, false, {{0, 0, 0, 0}, {500, 0, 5, 0}});
  return scene.Build();
}

const Text kTexts[5] = {
    {0x21ff014f, "Tip"},
    {0x21ff0396, "Tap the glider, tilt to steer."},
    {0x21FF0416, "Glider"},
    {0x21FF04F2, "Ridge run"},
    {0x21FF03DA, "Fly the hoops."},
};

Bytes LocalisedPng(const ImageSize& image) {
  for (int i = 0; i < 14; ++i)
    if (image.id == kIconImages[i])
      return art::Png(art::LevelIcon(i % 7, i < 7, std::min(image.width, image.height)));
  const uint32_t side = std::min(image.width, image.height);
  switch (image.id) {
    case 0x23ff02af:
      return art::Png(art::Dial(side, 0xFFE8ECF0u, false));  // altimeter
    case 0x23ff0494:
      return art::Png(art::Dial(side, 0xFFE8ECF0u, true));  // speed
    case 0x23ff044b:
      return art::Png(art::Dial(side, 0xFF80C0FFu, false));  // lamp and ability
    case 0x23ff031f:
      return art::Png(art::Plate(image.width, image.height, 0xFF80C0FFu));
    case kEmblemImage:
      return art::Png(art::Emblem(image.width, image.height));
    case kStartImage:
    case kFinalImageB.id:
      return art::Png(art::PlayButton(image.width, image.height));
    case kFinalImageA.id:
      return art::Png(art::Trophy(image.width, image.height));
    default:
      return PlaceholderPng(image.width, image.height, 0xFFFFFFFF);
  }
}

std::vector<Text> ScreenTexts() {
  static const Text kFixed[] = {
      // The level map's and the flight's menus, each item saying what it does (the flight's
      // first item leaves the flight for the level map; the music item shows what a tap turns
      // it to), and the questions of the confirmations, whose answers refuse (0x21FF0523) and
      // confirm (0x21FF018F); both reset questions erase all progress.
      {0x21FF0251, "Quit to level map"},
      {0x21FF04B2, "Achievements"},
      {0x21FF034C, "Turn music on"},
      {0x21FF03D3, "Turn music off"},
      {0x21FF026D, "Recalibrate tilt"},
      {0x21FF02DB, "New game"},
      {0x21FF01AA, "About"},
      {0x21FF01A4, "Start a new game? All progress is lost."},
      {0x21FF0248, "Start a new game? All progress is lost."},
      {0x21FF04A5, "Quit the game?"},
      {0x21FF0523, "No"},
      {0x21FF018F, "Yes"},
      // The achievements: page headings, the collectibles page, the footnote,
      // the statistics and the detail texts.
      {0x21FF03C8, "Achievements"},
      {0x21FF032C, "Collectibles"},
      {0x21FF0330, "Challenges"},
      {0x21FF0448, "Awards"},
      {0x21FF037F, "Statistics"},
      {0x21FF0124, "Crystals found"},
      {0x21FF0312, "Blue"},
      {0x21FF020F, "Pink"},
      {0x21FF03EF, "Gold"},
      {0x21FF0450, "Crystals lie all over the island."},
      {0x21FF0269, "Beat a target time to earn its medal."},
      {0x21FF0426, "Height"},
      {0x21FF034F, "Highest"},
      {0x21FF040A, "Top speed"},
      {0x21FF018E, "Longest flight"},
      {0x21FF04F0, "Farthest flight"},
      {0x21FF0264, "Time in the air"},
      {0x21FF03E0, "Distance flown"},
      {0x21FF0228, "%0 laps at %1 km/h"},
      {0x21FF01E7, "Target: %0"},
      {0x21FF0267, "Best: %0"},
      {0x21FF0145, "Collected: %0"},
      {0x21FF0329, "Trip medal"},
      {0x21FF0122, "Speed trip"},
      // Flocks and timed challenges.
      {0x21FF0345, "Flock 1"},
      {0x21FF0519, "Flock 2"},
      {0x21FF03F7, "Flock 3"},
      {0x21FF0305, "Flock 4"},
      {0x21FF0355, "Gem rush 1"},
      {0x21FF0443, "Gem rush 2"},
      {0x21FF0452, "Gem rush 3"},
      {0x21FF0149, "Gem rush 4"},
      {0x21FF0477, "Gem rush 5"},
      {0x21FF01FF, "Gem rush 6"},
      // The customisation: the panel's tab, the page headings, the back label
      // and the loading note.
      {0x21FF01E3, "Close"},
      {0x21FF0226, "Wings"},
      {0x21FF0439, "Styles"},
      {0x21FF0177, "Back"},
      {0x21FF0405, "Loading..."},
      {0x21FF0486, "The glider as it left the workshop."},
  };
  // Trips of levels 1 to 6, the wings' and the styles' names.
  static const uint32_t kTrips[18] = {0x21FF04F2, 0x21FF02DA, 0x21FF01C0, 0x21FF041D, 0x21FF0202,
                                      0x21FF0336, 0x21FF01BB, 0x21FF0279, 0x21FF04E3, 0x21FF0417,
                                      0x21FF03CC, 0x21FF0360, 0x21FF0165, 0x21FF03AF, 0x21FF0516,
                                      0x21FF0175, 0x21FF029F, 0x21FF03C0};
  static const uint32_t kWingNames[13] = {
      0x21FF041C, 0x21FF0120, 0x21FF039C, 0x21FF0123, 0x21FF0189, 0x21FF0271, 0x21FF0384,
      0x21FF03B0, 0x21FF052C, 0x21FF026B, 0x21FF0363, 0x21FF039D, 0x21FF0342};
  static const uint32_t kStyleNames[16] = {0x21FF0457, 0x21FF0383, 0x21FF0497, 0x21FF02E1,
                                           0x21FF0412, 0x21FF0200, 0x21FF04BD, 0x21FF03E3,
                                           0x21FF0144, 0x21FF0521, 0x21FF01B6, 0x21FF03D9,
                                           0x21FF04DF, 0x21FF02B7, 0x21FF0243, 0x21FF03ED};
  static std::vector<std::string> names;
  std::vector<Text> out(std::begin(kFixed), std::end(kFixed));
  if (names.empty()) {
    for (int i = 0; i < 18; ++i)
      names.push_back("Trip " + std::to_string(i / 3 + 1) + "." + std::to_string(i % 3 + 1));
    // One word each, so a name stays on the line under its icon.
    for (const char* name : {"Kite", "Swift", "Hawk", "Gull", "Owl", "Tern", "Crane", "Stork",
                             "Heron", "Finch", "Raven", "Eagle", "Falcon"})
      names.push_back(name);
    for (const char* name :
         {"Classic", "Sunset", "Ocean", "Forest", "Sand", "Night", "Ember", "Frost", "Meadow",
          "Storm", "Coral", "Amber", "Dusk", "Dawn", "Slate", "Gold"})
      names.push_back(name);
    for (int i = 0; i < 84; ++i) names.push_back("Award " + std::to_string(i + 1));
  }
  size_t n = 0;
  for (uint32_t id : kTrips) out.push_back({id, names[n++].c_str()});
  for (uint32_t id : kWingNames) out.push_back({id, names[n++].c_str()});
  for (uint32_t id : kStyleNames) out.push_back({id, names[n++].c_str()});
  // Each wing's and style's text: what an unlocked one is, and for a locked
  // one how it is unlocked (a level's timed challenge or the final flight
  // where that is what earns it, else its medal found in flight).
  static const Text kItemTexts[] = {
      {0x21FF0334, "A balanced wing for every flight."},
      {0x21FF038D, "Light and steady: easy to handle."},
      {0x21FF03FD, "Earn its medal in flight to unlock the Swift."},
      {0x21FF019B, "Steady in every wind."},
      {0x21FF046E, "Earn its medal in flight to unlock the Hawk."},
      {0x21FF01A0, "Quick, sharp in turns and fast in a dive; it carries little."},
      {0x21FF04BA, "Earn its medal in flight to unlock the Gull."},
      {0x21FF04EF, "Climbs well and charges in thermals; slow to turn."},
      {0x21FF0456, "Earn its medal in flight to unlock the Owl."},
      {0x21FF0310, "Good lift and carry; it turns gently."},
      {0x21FF01AF, "Earn its medal in flight to unlock the Tern."},
      {0x21FF04D0, "Lifts well and turns sharply; it carries little."},
      {0x21FF0162, "Earn its medal in flight to unlock the Crane."},
      {0x21FF044C, "Very fast, dives hard and stores its boosts."},
      {0x21FF01F2, "Earn its medal in flight to unlock the Stork."},
      {0x21FF01D3, "Carries heavy loads, turns sharply and draws crystals in."},
      {0x21FF01C4, "Earn its medal in flight to unlock the Heron."},
      {0x21FF0231, "Fast, and never slower than its cruise."},
      {0x21FF043F, "Finish the final flight to unlock the Finch."},
      {0x21FF03CF, "A fast all-rounder."},
      {0x21FF02C7, "Win Gem rush 2 to unlock the Raven."},
      {0x21FF02F9, "Turns a little sharper than most."},
      {0x21FF028D, "Earn its medal in flight to unlock the Eagle."},
      {0x21FF01FC, "Rides every thermal high."},
      {0x21FF0495, "Earn its medal in flight to unlock the Falcon."},
      {0x21FF030B, "Earn its medal in flight to wear the Sunset colours."},
      {0x21FF015E, "The colours of a summer evening."},
      {0x21FF03B6, "Earn its medal in flight to wear the Ocean colours."},
      {0x21FF01AC, "The colours of the open sea."},
      {0x21FF0501, "Earn its medal in flight to wear the Forest colours."},
      {0x21FF04A6, "The colours of the woods."},
      {0x21FF025A, "Earn its medal in flight to wear the Sand colours."},
      {0x21FF03EA, "The colours of the beach."},
      {0x21FF0491, "Earn its medal in flight to wear the Night colours."},
      {0x21FF0197, "The colours of the night sky."},
      {0x21FF011F, "Earn its medal in flight to wear the Ember colours."},
      {0x21FF04EE, "The colours of a dying fire."},
      {0x21FF01A1, "Earn its medal in flight to wear the Frost colours."},
      {0x21FF0190, "The colours of a winter morning."},
      {0x21FF031E, "Earn its medal in flight to wear the Meadow colours."},
      {0x21FF03E1, "The colours of the fields."},
      {0x21FF04C8, "Earn its medal in flight to wear the Storm colours."},
      {0x21FF0453, "The colours of the clouds."},
      {0x21FF04AC, "Win Gem rush 4 to wear the Coral colours."},
      {0x21FF04AE, "The colours of the reef."},
      {0x21FF0287, "Win Gem rush 5 to wear the Amber colours."},
      {0x21FF0476, "The colours of old resin."},
      {0x21FF02A3, "Win Gem rush 1 to wear the Dusk colours."},
      {0x21FF03A9, "The colours of the evening."},
      {0x21FF0117, "Win Gem rush 3 to wear the Dawn colours."},
      {0x21FF025D, "The colours of the morning."},
      {0x21FF0205, "Earn its medal in flight to wear the Slate colours."},
      {0x21FF02E9, "The colours of the cliffs."},
      {0x21FF0247, "Win Gem rush 6 to wear the Gold colours."},
      {0x21FF03BF, "The colours of the trophy."},
  };
  out.insert(out.end(), std::begin(kItemTexts), std::end(kItemTexts));
  for (uint32_t i = 0; i < 84; ++i) out.push_back({0x21FF0600 + i, names[n++].c_str()});
  for (uint32_t i = 0; i <= 110; ++i) out.push_back({0x21FF0700 + i, "Earned in flight."});
  return out;
}

std::vector<packwriter::Member> LocalisedMembers() {
  std::vector<ImageSize> images(kHudImages, kHudImages + 5);
  for (uint32_t id : kIconImages) images.push_back({id, kIconSide, kIconSide});
  images.push_back({kEmblemImage, 176, 60});
  images.push_back({kStartImage, 96, 40});
  images.push_back(kFinalImageA);
  images.push_back(kFinalImageB);
  std::vector<packwriter::Member> members;
  std::vector<Text> texts(kTexts, kTexts + 5);
  for (const Text& t : ScreenTexts()) {
    bool again = false;
    for (const Text& known : texts) again = again || known.id == t.id;
    if (!again) texts.push_back(t);
  }
  for (const Text& t : texts) {
    const std::string value = t.text;
    members.push_back(
        {BigPack::HandleIndex(t.id), 0xF686AADC, Bytes(value.begin(), value.end()), 4});
  }
  for (size_t k = 0; k < images.size(); ++k) {
    bool again = false;
    for (size_t j = 0; j < k; ++j) again = again || images[j].id == images[k].id;
    if (!again)
      members.push_back(
          {BigPack::HandleIndex(images[k].id), 0x374F8659, LocalisedPng(images[k]), 4});
  }
  return members;
}

void AddGameContent(packwriter::Pack& pack) {
  auto add = [&](uint32_t handle, uint32_t mime, const Bytes& data) {
    pack.entries.push_back(packwriter::Entry{handle & 0x7FFF, mime, data, 4, false, {}});
  };
  constexpr uint32_t kRaw = 0x374F8659;
  add(kTitleWorld, kRaw, TitleWorld());
  add(kGliderWorld, kRaw, GliderWorld());
  const Bytes level = Level0Scene();
  add(kLevel0Scene, kRaw, level);
  add(kLevel6Scene, kRaw, level);
  add(kGliderBody, kRaw, GliderBody());
  add(kCrystalModel, kRaw, DisplayModel(0xFF4080FF));
  add(kBoostModel, kRaw, DisplayModel(0xFFFFC040));
  add(kStardustModel, kRaw, DisplayModel(0xFFFFFFFF));
  add(kSlowMotionModel, kRaw, DisplayModel(0xFF20FF20));
  add(kVillagerModel, kRaw, VillagerModel());
  add(kStyle0Model, kRaw, StyleModel(0x00800001, true));
  add(kStyle1Model, kRaw, StyleModel(0x00800002, false));
  add(kWing0Model, kRaw, WingModel(0x00810001));
  add(kWing1Model, kRaw, WingModel(0x00810002));
  add(kMarkerModels[0], kRaw, MarkerModel(0xFFFFD020));
  add(kMarkerModels[1], kRaw, MarkerModel(0xFF40E0FF));
  const std::string wav = sound_writer::Wav(sound_writer::Tone(441, 440.0));
  add(kSound, 0xFD8A7754, Bytes(wav.begin(), wav.end()));
}

void AddEveryLevel(packwriter::Pack& pack) {
  for (packwriter::Entry& e : pack.entries)
    if (e.index == (kGliderWorld & 0x7FFF)) e.data = GliderWorldWith(0x3Eu);
  const Bytes level = Level0Scene();
  for (int l = 1; l <= 5; ++l)
    pack.entries.push_back(
        packwriter::Entry{kLevelScenes[l] & 0x7FFF, 0x374F8659, level, 4, false, {}});
}

packwriter::Pack GamePack() {
  packwriter::Pack pack = packwriter::SamplePack();
  auto add = [&](uint32_t handle, uint32_t mime, const Bytes& data) {
    pack.entries.push_back(packwriter::Entry{handle & 0x7FFF, mime, data, 4, false, {}});
  };
  constexpr uint32_t kRaw = 0x374F8659;
  AddGameContent(pack);
  add(kAnimationScene, kRaw, AnimationScene());
  add(kPartsScene, kRaw, PartsScene());
  for (const ImageSize& image : kImages)
    add(image.id, kRaw, PlaceholderPng(image.width, image.height, 0xFF8000FF));
  // The sample pack's locale aggregates, their text and raw members kept, with the game's.
  namespace pw = packwriter;
  const std::vector<pw::Member> members = LocalisedMembers();
  for (uint32_t i = 0; i < 3; ++i) {
    pw::Aggregate aggregate;
    const std::string text = pw::sample::kTexts[i];
    aggregate.members.push_back({BigPack::HandleIndex(pw::sample::kLocaleText), 0xF686AADC,
                                 Bytes(text.begin(), text.end()), 4});
    aggregate.members.push_back({BigPack::HandleIndex(pw::sample::kLocaleRaw), 0x374F8659,
                                 Bytes(16, static_cast<uint8_t>(i)), 6});
    aggregate.members.insert(aggregate.members.end(), members.begin(), members.end());
    for (pw::Entry& e : pack.entries)
      if (e.index == BigPack::HandleIndex(pw::sample::kLocaleAggregateFirst + i))
        e.data = pw::BuildAggregate(aggregate);
  }
  return pack;
}

Bytes OverlayPng(uint32_t id, uint32_t width, uint32_t height) {
  const uint32_t side = std::min(width, height);
  switch (id) {
    case 594:
      return art::Png(art::PauseButton(width, height, true));
    case 1073:
      return art::Png(art::PauseButton(width, height, false));
    case 1279:
      return art::Png(art::PlayButton(width, height));
    case 294:
      return art::Png(art::CloseButton(side));
    case 1010:
    case 1328:
    case 0x2fe:
      return art::Png(art::Arrow(side, 0, 0xFFFFD040u));
    case 843:
    case 0x4bc:
      return art::Png(art::Arrow(side, 1, 0xFFFFD040u));
    case 0x1fa:
      return art::Png(art::Arrow(side, 2, 0xFFFFD040u));
    case 0x1e6:
      return art::Png(art::Arrow(side, 3, 0xFFFFD040u));
    case 0x37c:
      return art::Png(art::Flash(side));
    case 1088:
      return art::Png(art::Gem(side, 0xFF3C78F0u));
    case 1090:
      return art::Png(art::Gem(side, 0xFFF050B4u));
    case 1086:
      return art::Png(art::Gem(side, 0xFFF0C828u));
    case 1105:
      return art::Png(art::Gem(side, 0xFF40C060u));
    default:
      return art::Png(art::Panel(width, height, art::kPanelColour));
  }
}

void AddOverlayImages(packwriter::Pack& pack, uint32_t first, uint32_t count) {
  constexpr uint32_t kRaw = 0x374F8659, kPngMime = 0xB7178678, kSurfaceMime = 0xFC31810D;
  (void)kRaw;
  pack.entries.push_back(
      packwriter::Entry{kOverlayPng & 0x7FFF,
                        kPngMime,
                        PlaceholderPng(kOverlayWidth, kOverlayHeight, 0x40C0FFFF),
                        4,
                        false,
                        {}});
  // A stored surface description: colour format A8B8G8R8 from the PNG entry.
  Bytes description;
  for (uint32_t v : {6u, 0x0F4404u, 14u, kOverlayPng})
    for (int i = 0; i < 4; ++i) description.push_back(static_cast<uint8_t>(v >> (8 * i)));
  for (uint32_t i = 0; i < count; ++i)
    pack.entries.push_back(
        packwriter::Entry{(first + i) & 0x7FFF, kSurfaceMime, description, 4, false, {}});
}

Bytes CutsceneWorld1() {
  const float origin[3] = {0, 0, 0};
  const uint32_t cut = Key("Cut_One");
  sw::Scene scene;
  // The island on the sea under the day's sky; the camera drifts along the
  // shore while the glider climbs past it from the lower left towards the hill.
  scene.World(0x00400000, kLoadingSkyColour, kCutsceneCamera)
      .Group(kCutsceneRig, 0, origin)
      .Group(kCutsceneGlider, 0, kCutsceneGliderPath[0]);
  AddViewCamera(scene, kCutsceneCamera, kCutsceneRig);
  AddIslandView(scene, 0, 0x00400003, 0x00400004);
  AddSun(scene, 0x00400005, 0, -11, 8, 1.2f);
  AddViewGlider(scene, 0x00400010, kCutsceneGlider, -35, 65, 2.2f);
  AddGliderPath(scene, kCutsceneGlider, cut, kCutscene1Ms, kCutsceneGliderPath);
  scene.Track(kCutsceneRig, cut, 1.0f, 0, 0, kCutscene1Ms, false,
              {{0, -1, 0, 0}, {kCutscene1Ms, 1, 0, 0}});
  return scene.Build();
}

Bytes FinalWorld() {
  const float origin[3] = {0, 0, 0};
  constexpr uint32_t kTop = 0x00500001, kC15 = 0x00500002, kC3 = 0x00500003;
  const uint32_t final = Key("Final_One");
  // The sprites a unit before the camera where the banner and the continue
  // plate belong on the 480 x 320 screen.
  auto before = [](const int(&px)[2], float out[3]) {
    HudAt(px[0], px[1], out);
    out[0] *= kFinalSpriteDistance / 1000;
    out[1] *= kFinalSpriteDistance / 1000;
    out[2] = kViewEye[2] - kFinalSpriteDistance;
  };
  float banner[3], plate[3];
  before(kFinalBannerAt, banner);
  before(kFinalContinueAt, plate);
  sw::Scene scene;
  // The island on the sea under the evening sky, the sun low over the hill;
  // the glider comes home from the right; the banner drops into place at the
  // top and the continue plate waits in the continue area.
  scene.World(0x00500000, kFinalSky, kFinalCamera).Group(kTop, 0, origin);
  for (uint32_t i = 0; i < 15; ++i) scene.Group(0x00500100 + i, kTop, origin);
  const float raised[3] = {0, 1, 0};
  scene.Group(kC15, kTop, raised)
      .Group(0x00500200, kC15, origin)
      .Group(0x00500201, kC15, origin)
      .Sprite(kFinalSpriteA, kC15, banner, 0)
      .Group(kC3, kC15, origin)
      .Group(0x00500300, kC3, origin)
      .Group(0x00500301, kC3, origin)
      .Sprite(kFinalSpriteB, kC3, plate, 0);
  AddViewCamera(scene, kFinalCamera, 0);
  AddIslandView(scene, 0x00500100, 0x00500400, 0x00500401);
  AddSun(scene, 0x00500402, 0x00500100, 6, 3.2f, 1.6f);
  scene.Group(kFinalGlider, 0x00500101, kFinalGliderPath[0]);
  AddViewGlider(scene, 0x00500410, kFinalGlider, 12, 62, 2.4f);
  AddGliderPath(scene, kFinalGlider, final, kFinalMs, kFinalGliderPath);
  // The plate and banner drop the raised unit into place in the first half.
  scene.Track(kC15, final, 1.0f, 0, 0, kFinalMs, false,
              {{0, 0, 1, 0}, {kFinalMs / 2, 0, 0, 0}, {kFinalMs, 0, 0, 0}});
  return scene.Build();
}

namespace {

// Ids of the achievements' and the customisation's pictures, by kind.
constexpr uint32_t kLockedCells[] = {794,  842, 1223, 1226, 1227, 422, 994, 721,
                                     1276, 893, 441,  945,  659,  318, 983, 1069};
constexpr uint32_t kEarnedCells[] = {1234, 714, 1141, 988, 1150, 1316, 680,
                                     727,  582, 563,  620, 1243, 725,  321};
constexpr uint32_t kCrystals[3] = {406, 285, 775};
constexpr uint32_t kWingIcons[13] = {1095, 1287, 289,  976,  652,  854, 478,
                                     728,  762,  1031, 1164, 1245, 1311};
constexpr uint32_t kStyleIcons[16] = {598, 342, 751, 403, 1109, 871, 684,  905,
                                      790, 811, 414, 276, 1165, 595, 1066, 546};
constexpr uint32_t kStatBars[5] = {1033, 1036, 1037, 1038, 1039};

bool Among(uint32_t id, const uint32_t* ids, size_t count) {
  return std::find(ids, ids + count, id) != ids + count;
}

// A colour of its own for each id: hue round the wheel, bright and saturated.
uint32_t CellColour(uint32_t id) {
  const float h = static_cast<float>((id * 47u) % 360u) / 60.0f;
  const float x = 1 - fabsf(fmodf(h, 2.0f) - 1);
  float rgb[3] = {0, 0, 0};
  const int sector = static_cast<int>(h);
  const int big[6] = {0, 1, 1, 2, 2, 0}, small[6] = {1, 0, 2, 1, 0, 2};
  rgb[big[sector % 6]] = 1;
  rgb[small[sector % 6]] = x;
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 3; ++c) out |= static_cast<uint32_t>(60 + rgb[c] * 195) << (16 - 8 * c);
  return out;
}

std::vector<uint32_t> ScreenArtIds() {
  std::vector<uint32_t> ids;
  for (uint32_t id : kPageArrows) ids.push_back(id);
  ids.push_back(kCloseButton);
  ids.insert(ids.end(), std::begin(kLockedCells), std::end(kLockedCells));
  ids.insert(ids.end(), std::begin(kEarnedCells), std::end(kEarnedCells));
  for (uint32_t id = 1400; id < 1468; ++id) ids.push_back(id);
  ids.push_back(1510);
  ids.insert(ids.end(), std::begin(kCrystals), std::end(kCrystals));
  ids.insert(ids.end(), std::begin(kWingIcons), std::end(kWingIcons));
  ids.insert(ids.end(), std::begin(kStyleIcons), std::end(kStyleIcons));
  ids.insert(ids.end(), std::begin(kStatBars), std::end(kStatBars));
  ids.push_back(532);
  return ids;
}

}  // namespace

art::Image ScreenArt(uint32_t id) {
  constexpr uint32_t kIcon = kCellSide + 4;
  if (id == kPageArrows[0]) return art::Arrow(24, 0, 0xFFFFD040u);
  if (id == kPageArrows[1]) return art::Arrow(24, 1, 0xFFFFD040u);
  if (id == kCloseButton) return art::CloseButton(30);
  if (Among(id, kLockedCells, std::size(kLockedCells)))
    return art::LevelIcon(0, false, id == kCustomizeLocked ? kIcon : kCellSide);
  if (Among(id, kCrystals, 3))
    return art::Gem(kCellSide, id == 406 ? 0xFF3C78F0u : id == 285 ? 0xFFF050B4u : 0xFFF0C828u);
  if (Among(id, kWingIcons, 13)) return art::Arrow(kIcon, 2, CellColour(id));
  if (Among(id, kStyleIcons, 16)) return art::Gem(kIcon, CellColour(id));
  for (int level = 0; level < 5; ++level)
    if (id == kStatBars[level])
      return art::Panel(12, static_cast<uint32_t>(6 + 6 * level), 0xFF40C060u);
  if (id == 532) return art::Panel(170, 4, 0xFFE0E0E0u);
  return art::Gem(kCellSide, CellColour(id));
}

void AddControllerFixtures(packwriter::Pack& pack) {
  constexpr uint32_t kRaw = 0x374F8659, kPngMime = 0xB7178678, kSurfaceMime = 0xFC31810D;
  auto add = [&](uint32_t handle, uint32_t mime, const Bytes& data) {
    pack.entries.push_back(packwriter::Entry{handle & 0x7FFF, mime, data, 4, false, {}});
  };
  add(kCutsceneWorld1, kRaw, CutsceneWorld1());
  add(kFinalWorld, kRaw, FinalWorld());
  const std::string wav = sound_writer::Wav(sound_writer::Tone(441, 660.0));
  for (uint32_t sound : kControllerSounds) add(sound, 0xFD8A7754, Bytes(wav.begin(), wav.end()));
  // Each overlay: its own PNG and a stored surface description naming it.
  uint32_t png = 0x03007F10;
  for (const ImageSize& image : kControllerOverlays) {
    add(png, kPngMime, OverlayPng(image.id, image.width, image.height));
    Bytes description;
    for (uint32_t v : {6u, 0x0F4404u, 14u, png})
      for (int i = 0; i < 4; ++i) description.push_back(static_cast<uint8_t>(v >> (8 * i)));
    add(image.id, kSurfaceMime, description);
    ++png;
  }
  // The achievements' and the customisation's pictures, each once; an image
  // the pack already holds (the shell's page arrows) is kept.
  png = 0x03007C00;
  std::vector<uint32_t> done;
  for (const packwriter::Entry& e : pack.entries) done.push_back(e.index);
  for (uint32_t id : ScreenArtIds()) {
    if (std::find(done.begin(), done.end(), id & 0x7FFF) != done.end()) continue;
    done.push_back(id & 0x7FFF);
    add(png, kPngMime, art::Png(ScreenArt(id)));
    Bytes description;
    for (uint32_t v : {6u, 0x0F4404u, 14u, png})
      for (int i = 0; i < 4; ++i) description.push_back(static_cast<uint8_t>(v >> (8 * i)));
    add(id, kSurfaceMime, description);
    ++png;
  }
}

Bytes OpeningScene() {
  // Dawn over the island on the sea: the sun up over the hill, and the glider
  // sweeping in low over the water from the lower left towards the island.
  sw::Scene scene;
  scene.World(0x00400000, kOpeningSky, 0x00400002).Group(kOpeningNode, 0, kOpeningGliderPath[0]);
  AddViewCamera(scene, 0x00400002, 0);
  AddIslandView(scene, 0, 0x00400003, 0x00400004);
  AddSun(scene, 0x00400005, 0, kOpeningSunAt[0], kOpeningSunAt[1], 1.4f);
  AddViewGlider(scene, 0x00400010, kOpeningNode, -30, 62, 2.0f);
  AddGliderPath(scene, kOpeningNode, Key("Anim_Opening"), kOpeningMs, kOpeningGliderPath);
  return scene.Build();
}

Bytes StillScene() {
  const float eye[3] = {0, 0, 20};
  sw::Scene scene;
  scene.World(0x00400200, 0xFF000000, 0x00400202)
      .PerspectiveCamera(0x00400202, 0, eye, 60.0f, 1.5f, 1.0f, 100.0f);
  return scene.Build();
}

Bytes LoadingScene() {
  const float origin[3] = {0, 0, 0};
  // The island from afar: a green hill with a sandy shore on the sea under
  // the sky, seen from a boat; the progress moves the bar group.
  sw::Scene scene;
  scene.World(0x00400100, kLoadingSkyColour, 0x00400102).Group(kLoadingTop, 0, origin);
  AddViewCamera(scene, 0x00400102, 0);
  scene.Group(0x00400011, kLoadingTop, origin)
      .Group(0x00400012, kLoadingTop, origin)
      .Group(kBarNode, kLoadingTop, origin)
      .Group(kLoadingPanel, kLoadingTop, origin)
      .Sprite(kLoadingSprite1, kLoadingTop, origin, 0)
      .Sprite(kLoadingSprite0, kLoadingPanel, origin, 0);
  AddIslandView(scene, kLoadingTop, 0x00400014, 0x00400015);
  scene
      .Track(kLoadingTop, Key("Anim_Loading"), 1.0f, 0, 0, kLoadingMs, false,
             {{0, 0, 0, 0}, {kLoadingMs, 0, 0, 1}})
      .Track(kBarNode, Key("Anim_Bar"), 1.0f, 0, 0, kBarMs, false,
             {{0, 0, 0, 0}, {kBarMs, 100, 0, 0}});
  return scene.Build();
}

void AddLoadingScreen(packwriter::Pack& pack) {
  constexpr uint32_t kRaw = 0x374F8659, kKeysetMime = 0x69E5D35C;
  pack.entries.push_back(
      packwriter::Entry{kOpeningScene & 0x7FFF, kRaw, OpeningScene(), 4, false, {}});
  pack.entries.push_back(
      packwriter::Entry{kLoadingScene & 0x7FFF, kRaw, LoadingScene(), 4, false, {}});
  pack.entries.push_back(packwriter::Entry{kStillScene & 0x7FFF, kRaw, StillScene(), 4, false, {}});
  const std::string wav = sound_writer::Wav(sound_writer::Tone(441, 660.0));
  pack.entries.push_back(packwriter::Entry{
      kOpeningSound & 0x7FFF, 0xFD8A7754, Bytes(wav.begin(), wav.end()), 4, false, {}});
  Bytes keys = {3, 0};
  for (uint32_t k : {kOpeningScene, kLoadingScene, packwriter::sample::kRaw})
    for (int i = 0; i < 4; ++i) keys.push_back(static_cast<uint8_t>(k >> (8 * i)));
  pack.entries.push_back(packwriter::Entry{kIntroBank & 0x7FFF, kKeysetMime, keys, 4, false, {}});
}

Bytes VillagerModel() {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00510000, 0xFF000000, 0)
      .Group(0x00510001, 0, origin)
      .Group(kMemberMarker, 0x00510001, origin);
  return scene.Build();
}

namespace {

void AddOverlay(packwriter::Pack& pack, uint32_t id, const Bytes& pngBytes) {
  constexpr uint32_t kPngMime = 0xB7178678, kSurfaceMime = 0xFC31810D;
  const uint32_t png = 0x03007E00 + (id & 0xFF);
  pack.entries.push_back(packwriter::Entry{png & 0x7FFF, kPngMime, pngBytes, 4, false, {}});
  Bytes description;
  for (uint32_t v : {6u, 0x0F4404u, 14u, png})
    for (int i = 0; i < 4; ++i) description.push_back(static_cast<uint8_t>(v >> (8 * i)));
  pack.entries.push_back(packwriter::Entry{id & 0x7FFF, kSurfaceMime, description, 4, false, {}});
}

}  // namespace

void AddSizedOverlayImage(packwriter::Pack& pack, uint32_t id, uint32_t width, uint32_t height) {
  AddOverlay(pack, id, PlaceholderPng(width, height, 0x80FF40FF));
}

void AddPopupImages(packwriter::Pack& pack) {
  for (const ImageSize& image : kPopupImages)
    AddOverlay(pack, image.id, OverlayPng(image.id, image.width, image.height));
}

void AddFonts(packwriter::Pack& pack, const Bytes& face) {
  constexpr uint32_t kRaw = 0x374F8659;
  for (uint32_t id : {0x0300049Fu, 0x0300036Au, 0x030001D2u, 0x0300046Bu, 0x0300025Fu, 0x03000422u})
    pack.entries.push_back(packwriter::Entry{
        id & 0x7FFF, kRaw, Bytes{0, 0, 0, 0, 0, 16, 0, 2, 0, 0, 0, 0}, 4, false, {}});
  pack.entries.push_back(packwriter::Entry{0x030004DE & 0x7FFF, kRaw, face, 4, false, {}});
}

}  // namespace flightscenes
