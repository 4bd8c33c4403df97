// The kit's scene file format (our own), shared by the loader and the writer.
//
// All numbers are little-endian; floats are IEEE-754 single precision.
//
//   head (12 bytes): magic "KQSC", u16 version (1), u16 section count,
//                    u32 Adler-32 of every byte after the head
//   section:         u8 kind, u8 flags, u16 reserved (0), u32 stored length,
//                    then the stored bytes. Flag 1: the stored bytes are a
//                    zlib stream of the payload, inflated through the host's
//                    decompression hooks.
//
// Payloads by kind (user id 0 = none; parent 0 = the world):
//   1 world:    u32 user id, u32 background 0xAARRGGBB, u32 active camera's user id.
//               Must be the first section; the world is the file's one root.
//   2 camera:   u32 user id, u32 parent, f32 tx, ty, tz, u32 projection (48
//               generic, 49 parallel, 50 perspective), then for 49/50 four f32
//               (field of view in degrees or height, aspect, near, far), for 48
//               sixteen f32 (a column-major matrix).
//   3 group:    u32 user id, u32 parent, f32 tx, ty, tz.
//   4 quad:     u32 user id, u32 parent, f32 tx, ty, tz, then four corners of
//               i16 x, y, z and u32 colour 0xAARRGGBB; drawn as a triangle fan.
//   5 image:    u32 user id, then a PNG file (decoded by the host's PNG hook).
//   6 external: u16 name length, the name (UTF-8): a scene file opened through
//               the host's file hooks whose world's children join this world.
//   7 user parameter: u32 user id of an object read before, u32 parameter id,
//               then the parameter's bytes.
//   8 sprite:   u32 user id, u32 parent, f32 tx, ty, tz, u32 user id of an
//               image read before (0: none).
//   9 track:    u32 user id of the animated node read before, u32 controller
//               user id (the first track naming a controller makes it: f32
//               speed, i32 reference world time, f32 reference sequence time;
//               later tracks repeat and ignore them), u32 duration in ms
//               (1 or more), u32 repeat (0 hold the ends, 1 loop), u16
//               keyframe count (1 or more), then per keyframe u32 time in ms
//               (ascending, at most the duration), f32 x, y, z: the node's
//               translation, interpolated linearly.
//
// A parent must come before its children. Limits (a file beyond them is
// refused): kMaxSections sections, kMaxPayload bytes per payload (stored or
// inflated), kMaxObjects objects per world including external ones,
// kMaxExternalDepth levels of external files, kMaxNesting levels of groups,
// kMaxImageSide pixels an image side.
#ifndef KQ_M3G_SCENE_FORMAT_H
#define KQ_M3G_SCENE_FORMAT_H

#include <stdint.h>

namespace m3g::scene {

constexpr uint8_t kMagic[4] = {'K', 'Q', 'S', 'C'};
constexpr uint16_t kVersion = 1;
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
};
constexpr uint8_t kFlagZlib = 1;

constexpr uint32_t kMaxSections = 4096;
constexpr uint32_t kMaxPayload = 1u << 20;
constexpr uint32_t kMaxObjects = 4096;
constexpr uint32_t kMaxExternalDepth = 4;
constexpr uint32_t kMaxNesting = 64;
constexpr uint32_t kMaxImageSide = 2048;
constexpr uint32_t kMaxNameBytes = 255;
constexpr uint32_t kMaxKeyframes = 4096;
constexpr uint32_t kMaxControllers = 256;

}  // namespace m3g::scene

#endif  // KQ_M3G_SCENE_FORMAT_H
