// Scene files and PNG files for the kit's fixtures.
#include "SceneWriter.h"

#include <math.h>
#include <string.h>
#include <zlib.h>

#include <fstream>

#include "m3g/kit.h"
#include "m3g/scene_format.h"

namespace m3g::scenewriter {

namespace {

// Stores the low byte first, so 0x1234 becomes 34 12 whatever the byte order of the host.
void U16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
// Copies the bit pattern through memcpy, which avoids aliasing trouble, then stores it low byte
// first: 1.0f becomes 00 00 80 3F.
void F32(Bytes& out, float v) {
  uint32_t u;
  memcpy(&u, &v, 4);
  U32(out, u);
}
// High byte first, as PNG demands for lengths, dimensions and CRCs. Scene sections use U32
// instead, so the two must not be swapped.
void BE32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
// Common 20-byte prefix of cameras, groups, quads, sprites and meshes: two ids, then three floats
// of translation. A change here shifts every field that follows in all of those payloads.
void Node(Bytes& out, uint32_t userId, uint32_t parent, const float t[3]) {
  U32(out, userId);
  U32(out, parent);
  for (int i = 0; i < 3; ++i) F32(out, t[i]);
}
// compressBound gives the worst-case size for the buffer; compress then overwrites size with the
// bytes really produced, and resize trims the rest. The result is a zlib stream, which suits both
// flagged scene sections and PNG IDAT data.
Bytes Deflate(const Bytes& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  compress(out.data(), &size, in.data(), static_cast<uLong>(in.size()));
  out.resize(size);
  return out;
}
// The length counts only the data, while the CRC covers the type and the data, hence the joined
// body. An empty chunk still takes 12 bytes: length, type and CRC.
void Chunk(Bytes& out, const char* type, const Bytes& data) {
  BE32(out, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  BE32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

Scene& Scene::World(uint32_t userId, uint32_t background, uint32_t cameraId) {
  Section s{scene::kWorld, 0, {}};
  U32(s.payload, userId);
  U32(s.payload, background);
  U32(s.payload, cameraId);
  sections.push_back(s);
  // raw runs parallel to sections, and Build reads raw[i] for each section, so every push to one
  // needs a push to the other.
  raw.push_back(false);
  return *this;
}

Scene& Scene::PerspectiveCamera(uint32_t userId, uint32_t parent, const float t[3], float fovy,
                                float aspect, float nearZ, float farZ, bool compress) {
  // The flag only marks the section. The payload stays uncompressed here and Build deflates it
  // later.
  Section s{scene::kCamera, static_cast<uint8_t>(compress ? scene::kFlagZlib : 0), {}};
  Node(s.payload, userId, parent, t);
  U32(s.payload, kProjectionPerspective);
  for (float v : {fovy, aspect, nearZ, farZ}) F32(s.payload, v);
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::ParallelCamera(uint32_t userId, uint32_t parent, const float t[3], float height,
                             float aspect, float nearZ, float farZ) {
  Section s{scene::kCamera, 0, {}};
  Node(s.payload, userId, parent, t);
  // The projection word comes before the parameters because it decides their meaning: here the
  // first of the four floats is a height, where a perspective camera has fovy. A generic camera
  // has sixteen floats instead.
  U32(s.payload, kProjectionParallel);
  for (float v : {height, aspect, nearZ, farZ}) F32(s.payload, v);
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::GenericCamera(uint32_t userId, uint32_t parent, const float t[3], const float m[16]) {
  Section s{scene::kCamera, 0, {}};
  Node(s.payload, userId, parent, t);
  U32(s.payload, kProjectionGeneric);
  // The elements go out in array order without transposing, so the caller's layout is the layout
  // in the file.
  for (int i = 0; i < 16; ++i) F32(s.payload, m[i]);
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::Group(uint32_t userId, uint32_t parent, const float t[3]) {
  Section s{scene::kGroup, 0, {}};
  Node(s.payload, userId, parent, t);
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::Quad(uint32_t userId, uint32_t parent, const float t[3], const Corner corners[4],
                   bool compress) {
  Section s{scene::kQuad, static_cast<uint8_t>(compress ? scene::kFlagZlib : 0), {}};
  Node(s.payload, userId, parent, t);
  for (int i = 0; i < 4; ++i) {
    // The cast keeps the two's complement bits of a negative coordinate: -6 becomes 0xFFFA, stored
    // as FA FF. Each corner takes 10 bytes, so a quad payload is 20 + 40 = 60 bytes before
    // compression.
    U16(s.payload, static_cast<uint16_t>(corners[i].x));
    U16(s.payload, static_cast<uint16_t>(corners[i].y));
    U16(s.payload, static_cast<uint16_t>(corners[i].z));
    U32(s.payload, corners[i].argb);
  }
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::Rect(uint32_t userId, uint32_t parent, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                   int16_t z, uint32_t argb, bool compress) {
  const float origin[3] = {0, 0, 0};
  // The corners walk round the perimeter from (x0, y0), so neighbours in the array share an edge.
  const Corner corners[4] = {
      {x0, y0, z, argb}, {x1, y0, z, argb}, {x1, y1, z, argb}, {x0, y1, z, argb}};
  return Quad(userId, parent, origin, corners, compress);
}

Scene& Scene::Image(uint32_t userId, const Bytes& png, bool compress) {
  Section s{scene::kImage, static_cast<uint8_t>(compress ? scene::kFlagZlib : 0), {}};
  U32(s.payload, userId);
  // No length is written for the PNG; it runs from byte 4 to the end of the payload.
  s.payload.insert(s.payload.end(), png.begin(), png.end());
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::External(const std::string& name) {
  Section s{scene::kExternal, 0, {}};
  // The name carries a 16-bit byte count and no terminator.
  U16(s.payload, static_cast<uint16_t>(name.size()));
  s.payload.insert(s.payload.end(), name.begin(), name.end());
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::UserParameter(uint32_t objectId, uint32_t parameterId, const std::string& value) {
  Section s{scene::kUserParameter, 0, {}};
  U32(s.payload, objectId);
  U32(s.payload, parameterId);
  // The value has neither length nor terminator, so its end is the end of the payload.
  s.payload.insert(s.payload.end(), value.begin(), value.end());
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::Sprite(uint32_t userId, uint32_t parent, const float t[3], uint32_t imageId,
                     bool scaled, const int32_t crop[4]) {
  Section s{scene::kSprite, 0, {}};
  Node(s.payload, userId, parent, t);
  U32(s.payload, imageId);
  s.payload.push_back(scaled ? 1 : 0);
  // A null crop is written as four zeros, which keeps the payload the same size with or without
  // one.
  for (int i = 0; i < 4; ++i) U32(s.payload, static_cast<uint32_t>(crop != nullptr ? crop[i] : 0));
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

// Repackages each x, y, z key as a three-value key and lets PropertyTrack write the section, so
// both kinds of track share one layout.
Scene& Scene::Track(uint32_t targetId, uint32_t controllerId, float speed, int32_t worldTime,
                    float sequenceTime, uint32_t duration, bool loop,
                    const std::vector<Keyframe>& keyframes) {
  std::vector<Values> values;
  for (const Keyframe& k : keyframes) values.push_back({k.time, {k.x, k.y, k.z}});
  return PropertyTrack(targetId, controllerId, kPropertyTranslation, speed, worldTime, sequenceTime,
                       duration, loop, values);
}

Scene& Scene::PropertyTrack(uint32_t targetId, uint32_t controllerId, uint16_t property,
                            float speed, int32_t worldTime, float sequenceTime, uint32_t duration,
                            bool loop, const std::vector<Values>& keyframes) {
  Section s{scene::kTrack, 0, {}};
  U32(s.payload, targetId);
  U32(s.payload, controllerId);
  F32(s.payload, speed);
  U32(s.payload, static_cast<uint32_t>(worldTime));
  F32(s.payload, sequenceTime);
  U32(s.payload, duration);
  U32(s.payload, loop ? 1 : 0);
  U16(s.payload, property);
  // Only the number of keyframes is stored, not how many floats each one holds. All keys therefore
  // need the component count that the property implies; a translation key takes 4 + 12 = 16 bytes.
  U16(s.payload, static_cast<uint16_t>(keyframes.size()));
  for (const Values& k : keyframes) {
    U32(s.payload, k.time);
    for (float v : k.v) F32(s.payload, v);
  }
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

// Builds a quaternion in x, y, z, w order from an angle in degrees. Dividing by 360 rather than
// 180 converts to radians and halves in one step. For 90 degrees about (0, 0, 2), length is 2,
// half is pi/4 and s is about 0.354, giving (0, 0, 0.707, 0.707). The axis need not be unit
// length, and a zero axis skips the division.
std::vector<float> Scene::Rotation(float angle, float ax, float ay, float az) {
  const float length = sqrtf(ax * ax + ay * ay + az * az);
  const float half = angle * 3.14159265358979f / 360.0f;
  const float s = length > 0 ? sinf(half) / length : 0;
  return {ax * s, ay * s, az * s, cosf(half)};
}

Scene& Scene::Mesh(uint32_t userId, uint32_t parent, const float t[3],
                   const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
                   bool textured, bool compress) {
  Section s{scene::kMesh, static_cast<uint8_t>(compress ? scene::kFlagZlib : 0), {}};
  Node(s.payload, userId, parent, t);
  U16(s.payload, static_cast<uint16_t>(vertices.size()));
  // This counts triangles, yet the loop below writes every index, so the index list must be a
  // multiple of three long to agree with it.
  U16(s.payload, static_cast<uint16_t>(indices.size() / 3));
  s.payload.push_back(textured ? 1 : 0);
  for (const Vertex& v : vertices) {
    U16(s.payload, static_cast<uint16_t>(v.x));
    U16(s.payload, static_cast<uint16_t>(v.y));
    U16(s.payload, static_cast<uint16_t>(v.z));
    U32(s.payload, v.argb);
    // Texture coordinates are present only when the flag byte above is 1, making a vertex 18 bytes
    // instead of 10.
    if (textured) {
      F32(s.payload, v.s);
      F32(s.payload, v.t);
    }
  }
  for (uint16_t i : indices) U16(s.payload, i);
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::TexturedRect(uint32_t userId, uint32_t parent, int16_t x0, int16_t y0, int16_t x1,
                           int16_t y1, int16_t z, uint32_t argb) {
  const float origin[3] = {0, 0, 0};
  // t is 0 along the y1 edge and 1 along y0, so the first image row lands at y1. The two triangles
  // share the diagonal from (x0, y1) to (x1, y0).
  const std::vector<Vertex> corners = {{x0, y1, z, argb, 0, 0},
                                       {x1, y1, z, argb, 1, 0},
                                       {x1, y0, z, argb, 1, 1},
                                       {x0, y0, z, argb, 0, 1}};
  return Mesh(userId, parent, origin, corners, {0, 1, 2, 0, 2, 3}, true);
}

Scene& Scene::Texture(uint32_t userId, uint32_t imageId, uint8_t function, uint8_t filter,
                      uint8_t wrapS, uint8_t wrapT, uint32_t blendColor) {
  Section s{scene::kTexture, 0, {}};
  U32(s.payload, userId);
  U32(s.payload, imageId);
  s.payload.push_back(function);
  // blendColor sits between function and filter in the file, unlike its place in the parameter
  // list.
  U32(s.payload, blendColor);
  s.payload.push_back(filter);
  s.payload.push_back(wrapS);
  s.payload.push_back(wrapT);
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::Appearance(uint32_t targetId, const Look& look) {
  Section s{scene::kAppearance, 0, {}};
  U32(s.payload, targetId);
  U32(s.payload, static_cast<uint32_t>(look.layer));
  s.payload.push_back(look.blending);
  F32(s.payload, look.alphaThreshold);
  s.payload.push_back(look.depthTest ? 1 : 0);
  s.payload.push_back(look.depthWrite ? 1 : 0);
  U32(s.payload, look.textureId);
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

// The struct keyword is needed because inside the class this method's name hides the type of the
// same name.
Scene& Scene::NodeSettings(uint32_t targetId, const struct NodeSettings& settings) {
  Section s{scene::kNode, 0, {}};
  U32(s.payload, targetId);
  F32(s.payload, settings.angle);
  for (float v : settings.axis) F32(s.payload, v);
  for (float v : settings.scale) F32(s.payload, v);
  F32(s.payload, settings.alpha);
  U32(s.payload, settings.scope);
  s.payload.push_back(settings.rendering ? 1 : 0);
  s.payload.push_back(settings.picking ? 1 : 0);
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

Scene& Scene::BackgroundImage(uint32_t imageId) {
  Section s{scene::kBackground, 0, {}};
  U32(s.payload, imageId);
  sections.push_back(s);
  raw.push_back(false);
  return *this;
}

// Keeps the bytes exactly as given. Marking the section raw stops Build from deflating it even
// when flags contains kFlagZlib, so the caller can supply data that is already compressed.
Scene& Scene::Raw(uint8_t kind, uint8_t flags, const Bytes& stored) {
  sections.push_back(Section{kind, flags, stored});
  raw.push_back(true);
  return *this;
}

// Assembles the body first because the file header carries its checksum. The stored sections are
// left untouched, so a scene can be extended and built again.
Bytes Scene::Build() const {
  Bytes body;
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    const Bytes stored = !raw[i] && (s.flags & scene::kFlagZlib) ? Deflate(s.payload) : s.payload;
    body.push_back(s.kind);
    body.push_back(s.flags);
    U16(body, 0);
    // This is the size after any compression, which is the distance to the next section header.
    U32(body, static_cast<uint32_t>(stored.size()));
    body.insert(body.end(), stored.begin(), stored.end());
  }
  Bytes out(scene::kMagic, scene::kMagic + 4);
  U16(out, scene::kVersion);
  U16(out, static_cast<uint16_t>(sections.size()));
  // 1 is Adler-32's starting value. The sum covers section headers and stored payloads, but not
  // the 12-byte file header.
  U32(out, static_cast<uint32_t>(adler32(1, body.data(), static_cast<uInt>(body.size()))));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes BuildPng(const Png& png) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes out(kSignature, kSignature + 8);
  Bytes ihdr;
  BE32(ihdr, png.width);
  BE32(ihdr, png.height);
  ihdr.push_back(png.bitDepth);
  ihdr.push_back(png.colorType);
  // Compression method, filter method and interlace, in that order; zero means deflate, the
  // standard filter set and no interlacing.
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(0);
  Chunk(out, "IHDR", ihdr);
  // PLTE must precede tRNS and IDAT. Entries keep only red, green and blue; the top byte of each
  // colour is dropped, as PNG holds palette alpha in tRNS.
  if (!png.palette.empty()) {
    Bytes plte;
    for (uint32_t c : png.palette) {
      plte.push_back(static_cast<uint8_t>(c >> 16));
      plte.push_back(static_cast<uint8_t>(c >> 8));
      plte.push_back(static_cast<uint8_t>(c));
    }
    Chunk(out, "PLTE", plte);
  }
  if (png.hasTrns) Chunk(out, "tRNS", png.trns);
  // Filter byte 0 before every row.
  const size_t rowBytes = png.height != 0 ? png.rows.size() / png.height : 0;
  Bytes filtered;
  for (uint32_t y = 0; y < png.height; ++y) {
    filtered.push_back(0);
    filtered.insert(filtered.end(), png.rows.begin() + static_cast<long>(y * rowBytes),
                    png.rows.begin() + static_cast<long>((y + 1) * rowBytes));
  }
  Chunk(out, "IDAT", Deflate(filtered));
  Chunk(out, "IEND", {});
  return out;
}

// Replaces any existing file. If opening fails, the stream stays in a failed state, the write does
// nothing and the result is false.
bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

Bytes SampleScene() {
  using namespace sample;
  const float eye[3] = {0, 0, 10};
  const float origin[3] = {0, 0, 0};
  Png image;
  image.width = image.height = 2;
  image.colorType = 6;
  // Two rows of two RGBA pixels: red and green, then blue and half-transparent white.
  image.rows = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  Scene scene;
  // World names the camera's id before the camera section is added; ids are written as plain
  // numbers and not checked here. The blue quad and the image ask for compression, so the sample
  // mixes plain and deflated sections.
  scene.World(kWorldId, kBackground, kCameraId)
      .PerspectiveCamera(kCameraId, 0, eye, 60.0f, 1.5f, 1.0f, 100.0f)
      .Group(kGroupId, 0, origin)
      .Rect(kRedQuadId, 0, -6, -2, -2, 2, 0, 0xFFFF0000)
      .Rect(kGreenQuadId, kGroupId, -1, -2, 1, 2, 0, 0xFF00FF00)
      .Rect(kBlueQuadId, 0, 2, -2, 6, 2, 0, 0xFF0000FF, true)
      .Image(kImageId, BuildPng(image), true);
  return scene.Build();
}

}  // namespace m3g::scenewriter
