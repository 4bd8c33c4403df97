// The kit's scene file format (our own), shared by the loader and the writer.
//
// All numbers are little-endian; floats are IEEE-754 single precision and
// finite; flags (u8) are 0 or 1. Enumerated values use the numbers of
// m3g/kit.h (blending modes, texture functions, filters, wrapping, animated
// properties).
//
//   head (12 bytes): magic "KQSC", u16 version (2), u16 section count,
//                    u32 Adler-32 of every byte after the head
//   section:         u8 kind, u8 flags, u16 reserved (0), u32 stored length,
//                    then the stored bytes. Flag 1: the stored bytes are a
//                    zlib stream of the payload, inflated through the host's
//                    decompression hooks.
//
// Payloads by kind (user id 0 = none; parent 0 = the world). "Node head" is
// u32 user id, u32 parent (a group read before), f32 tx, ty, tz.
//   1 world:    u32 user id, u32 background 0xAARRGGBB, u32 active camera's user id.
//               Must be the first section; the world is the file's one root.
//   2 camera:   node head, u32 projection (48 generic, 49 parallel, 50
//               perspective), then for 49/50 four f32 (field of view in
//               degrees or height, aspect, near, far), for 48 sixteen f32 (a
//               column-major matrix).
//   3 group:    node head.
//   4 quad:     node head, then four corners of i16 x, y, z and u32 colour
//               0xAARRGGBB: a mesh of two triangles (corners 0 1 2 and 0 2 3).
//   5 image:    u32 user id, then a PNG file (decoded by the host's PNG hook).
//   6 external: u16 name length, the name (UTF-8): a scene file opened through
//               the host's file hooks whose world's children join this world.
//   7 user parameter: u32 user id of an object read before, u32 parameter id,
//               then the parameter's bytes.
//   8 sprite:   node head, u32 user id of an image read before (0: none), u8
//               scaled, i32 crop x, y, width, height (width and height 0: the
//               whole image; each within kMaxCrop either way).
//   9 track:    u32 user id of the animated object read before, u32 controller
//               user id (the first track naming a controller makes it: f32
//               speed, i32 reference world time, f32 reference sequence time;
//               later tracks repeat and ignore them), u32 duration in ms
//               (1 or more), u32 repeat (0 hold the ends, 1 loop), u16
//               property, u16 keyframe count (1 or more), then per keyframe u32
//               time in ms (ascending, at most the duration) and the
//               property's components as f32: translation and scale 3,
//               orientation 4 (a quaternion, not zero), alpha 1, colour 3.
//               Colour animates meshes, sprites (their colour) and worlds
//               (their background); the rest any node.
//  10 appearance: u32 user id of a mesh or sprite read before, i32 layer, u8
//               blending mode, f32 alpha threshold (0..1), u8 depth test, u8
//               depth write, u32 user id of a texture read before (0: none;
//               meshes only).
//  11 texture:  u32 user id, u32 user id of an image read before (sides powers
//               of two, at most kMaxTextureSide), u8 function, u32 blend colour
//               0xRRGGBB, u8 filter, u8 wrapping s, u8 wrapping t.
//  12 mesh:     node head, u16 vertex count, u16 triangle count (1 or more
//               each), u8 texture coordinates present, then per vertex i16 x,
//               y, z, u32 colour 0xAARRGGBB and, when present, f32 s, t; then
//               per triangle three u16 vertex indices (each below the count).
//  13 node:     u32 user id of a node read before, f32 orientation angle
//               (degrees) and axis x, y, z, f32 scale x, y, z, f32 alpha factor
//               (0..1), u32 scope, u8 rendering enabled, u8 picking enabled.
//  14 background: u32 user id of an image read before: the world's background image.
//
// A parent must come before its children. Limits (a file beyond them is
// refused): kMaxSections sections, kMaxPayload bytes per payload (stored or
// inflated) and kMaxInflated inflated bytes in all, kMaxObjects objects per
// world including external ones, kMaxVertices vertices and kMaxTriangles
// triangles in all meshes, kMaxExternalDepth levels of external files,
// kMaxExternalFiles external files opened in all (every level counted) and
// kMaxExternalBytes bytes read from them in all, kMaxNesting levels of groups,
// kMaxImageSide pixels an image side and kMaxPixelBytes bytes of decoded image
// pixels in all (each image counted at four bytes a pixel before it is decoded).
#ifndef KQ_M3G_SCENE_FORMAT_H
#define KQ_M3G_SCENE_FORMAT_H

#include <stdint.h>

namespace m3g::scene {

constexpr uint8_t kMagic[4] = {'K', 'Q', 'S', 'C'};
constexpr uint16_t kVersion = 2;
constexpr uint32_t kHeadBytes = 12;
constexpr uint32_t kSectionHeadBytes = 8;

enum SectionKind : uint8_t {
  kWorld = 1,
  kCamera = 2,
  kGroup = 3,
  kQuad = 4,
  kImage = 5,
  kExternal = 6,
  kUserParameter = 7,
  kSprite = 8,
  kTrack = 9,
  kAppearance = 10,
  kTexture = 11,
  kMesh = 12,
  kNode = 13,
  kBackground = 14,
};
constexpr uint8_t kFlagZlib = 1;

constexpr uint32_t kMaxSections = 4096;
constexpr uint32_t kMaxPayload = 1u << 20;
constexpr uint32_t kMaxObjects = 4096;
constexpr uint32_t kMaxExternalDepth = 4;
constexpr uint32_t kMaxExternalFiles = 64;
constexpr uint32_t kMaxExternalBytes = 16u << 20;
constexpr uint32_t kMaxPixelBytes = 24u << 20;
constexpr uint32_t kMaxNesting = 64;
constexpr uint32_t kMaxImageSide = 2048;
constexpr uint32_t kMaxNameBytes = 255;
constexpr uint32_t kMaxKeyframes = 4096;
constexpr uint32_t kMaxControllers = 256;
constexpr uint32_t kMaxInflated = 16u << 20;
constexpr uint32_t kMaxVertices = 1u << 18;
constexpr uint32_t kMaxTriangles = 1u << 18;
constexpr uint32_t kMaxTextureSide = 1024;
constexpr int32_t kMaxCrop = 1 << 16;

}  // namespace m3g::scene

#endif  // KQ_M3G_SCENE_FORMAT_H
