// Writer of the kit's scene files (m3g/scene_format.h) and of small PNG files
// for their image sections: fixtures for tests, demos and fuzz seeds.
#ifndef KQ_M3G_SCENEWRITER_H
#define KQ_M3G_SCENEWRITER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace m3g::scenewriter {

using Bytes = std::vector<uint8_t>;

struct Corner {
  int16_t x, y, z;
  uint32_t argb;
};

// A vertex of a mesh: position, colour and texture coordinates (used when
// the mesh is textured).
struct Vertex {
  int16_t x, y, z;
  uint32_t argb;
  float s = 0, t = 0;
};

// Compositing and texture of a mesh or sprite (kit.h's numbers).
struct Look {
  int32_t layer = 0;
  uint8_t blending = 68;  // replace
  float alphaThreshold = 0;
  bool depthTest = true;
  bool depthWrite = true;
  uint32_t textureId = 0;
};

// Orientation, scale, alpha factor, scope and flags of a node.
struct NodeSettings {
  float angle = 0, axis[3] = {0, 0, 1};
  float scale[3] = {1, 1, 1};
  float alpha = 1;
  uint32_t scope = 0xFFFFFFFF;
  bool rendering = true;
  bool picking = true;
};

struct Section {
  uint8_t kind = 0;
  uint8_t flags = 0;  // as stored; 1 = zlib
  Bytes payload;      // before compression
};

// Sections in file order; the world section must come first.
class Scene {
 public:
  Scene& World(uint32_t userId, uint32_t background, uint32_t cameraId);
  Scene& PerspectiveCamera(uint32_t userId, uint32_t parent, const float t[3], float fovy,
                           float aspect, float nearZ, float farZ, bool compress = false);
  Scene& ParallelCamera(uint32_t userId, uint32_t parent, const float t[3], float height,
                        float aspect, float nearZ, float farZ);
  Scene& GenericCamera(uint32_t userId, uint32_t parent, const float t[3], const float m[16]);
  Scene& Group(uint32_t userId, uint32_t parent, const float t[3]);
  Scene& Quad(uint32_t userId, uint32_t parent, const float t[3], const Corner corners[4],
              bool compress = false);
  // An axis-aligned rectangle of one colour at depth z.
  Scene& Rect(uint32_t userId, uint32_t parent, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
              int16_t z, uint32_t argb, bool compress = false);
  Scene& Image(uint32_t userId, const Bytes& png, bool compress = false);
  Scene& External(const std::string& name);
  Scene& UserParameter(uint32_t objectId, uint32_t parameterId, const std::string& value);
  // A sprite of the image (0: none yet), unscaled unless scaled; a crop of
  // width and height 0 shows the whole image.
  Scene& Sprite(uint32_t userId, uint32_t parent, const float t[3], uint32_t imageId,
                bool scaled = false, const int32_t crop[4] = nullptr);
  struct Keyframe {
    uint32_t time;
    float x, y, z;
  };
  // A translation track of the node targetId under the controller.
  Scene& Track(uint32_t targetId, uint32_t controllerId, float speed, int32_t worldTime,
               float sequenceTime, uint32_t duration, bool loop,
               const std::vector<Keyframe>& keyframes);
  // A keyframe of any property: its time and components (1 alpha; 3 colour,
  // scale or translation; 4 an orientation quaternion x, y, z, w).
  struct Values {
    uint32_t time;
    std::vector<float> v;
  };
  // A track of the property (kit.h's kProperty...) of the object targetId.
  Scene& PropertyTrack(uint32_t targetId, uint32_t controllerId, uint16_t property, float speed,
                       int32_t worldTime, float sequenceTime, uint32_t duration, bool loop,
                       const std::vector<Values>& keyframes);
  // The quaternion of an orientation keyframe: angle in degrees about the axis.
  static std::vector<float> Rotation(float angle, float ax, float ay, float az);
  // Triangles (three vertex indices each) over the vertices; textured writes
  // the vertices' texture coordinates.
  Scene& Mesh(uint32_t userId, uint32_t parent, const float t[3],
              const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
              bool textured, bool compress = false);
  // An axis-aligned rectangle at depth z textured corner to corner (s 0..1
  // left to right, t 0..1 top (y1) to bottom (y0)), of one vertex colour.
  Scene& TexturedRect(uint32_t userId, uint32_t parent, int16_t x0, int16_t y0, int16_t x1,
                      int16_t y1, int16_t z, uint32_t argb);
  // A texture of the image (kit.h's function, filter and wrapping numbers).
  Scene& Texture(uint32_t userId, uint32_t imageId, uint8_t function = 227, uint8_t filter = 210,
                 uint8_t wrapS = 241, uint8_t wrapT = 241, uint32_t blendColor = 0);
  Scene& Appearance(uint32_t targetId, const Look& look);
  Scene& NodeSettings(uint32_t targetId, const struct NodeSettings& settings);
  Scene& BackgroundImage(uint32_t imageId);
  // A section stored as given (damaged files).
  Scene& Raw(uint8_t kind, uint8_t flags, const Bytes& stored);

  Bytes Build() const;

  std::vector<Section> sections;
  std::vector<bool> raw;  // per section: stored as given
};

// A PNG of the colour type and bit depth with rows of packed samples as PNG
// stores them (without filter bytes); palette entries 0xRRGGBB and tRNS bytes
// go in when given.
struct Png {
  uint32_t width = 0, height = 0;
  uint8_t bitDepth = 8, colorType = 0;
  Bytes rows;  // height rows of packed samples
  std::vector<uint32_t> palette;
  Bytes trns;
  bool hasTrns = false;
};
Bytes BuildPng(const Png& png);

bool WriteFile(const std::string& path, const Bytes& bytes);

// The sample scene of the demo and the tests: a perspective camera looking
// down -z at three coloured rectangles (one in a group, one compressed) and
// a 2 x 2 RGBA image, on a dark blue background.
namespace sample {
constexpr uint32_t kWorldId = 100;
constexpr uint32_t kCameraId = 101;
constexpr uint32_t kGroupId = 102;
constexpr uint32_t kRedQuadId = 103;
constexpr uint32_t kGreenQuadId = 104;
constexpr uint32_t kBlueQuadId = 105;
constexpr uint32_t kImageId = 106;
constexpr uint32_t kBackground = 0xFF102040;
}  // namespace sample
Bytes SampleScene();

}  // namespace m3g::scenewriter

#endif  // KQ_M3G_SCENEWRITER_H
