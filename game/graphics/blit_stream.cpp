// Stream blit operations: raw pixel rows of an image file decoded from an
// input stream into a buffer, optionally keyed, transposed and mirrored.
// They run once per image load, so the destination position is worked out
// per pixel from the orientation flags.
#include <stddef.h>
#include <stdint.h>

#include <type_traits>

#include "BlitPixel.h"
#include "CBlit.h"
#include "CInputStream.h"

namespace {

enum class StreamSource { P256, P16, R8G8B8, A8R8G8B8 };

// Writes the index byte of palette sources instead of a colour.
struct StreamToIndex {
  static constexpr int kBytes = 1;
};

template <StreamSource S, class D>
void StreamWalk(const CBlit::StreamOpDesc& op) {
  CInputStream& in = *op.stream;
  const int width = op.width, height = op.height;
  const uint32_t key = op.colorKey & 0xFFFFFF;
  constexpr int kDstBytes = D::kBytes;
  for (int i = 0; i < height; ++i) {
    uint32_t packed = 0;  // the byte of a P16 pixel pair
    for (int j = 0; j < width; ++j) {
      uint32_t index = 0, color;
      if constexpr (S == StreamSource::P256) {
        index = in.ReadUInt8();
        color = op.palette[index] | 0xFF000000u;
      } else if constexpr (S == StreamSource::P16) {
        // A row starts with a fresh byte; an odd width leaves the
        // last low nibble unused.
        if ((j & 1) == 0) {
          packed = in.ReadUInt8();
          index = packed >> 4;
        } else {
          index = packed & 15;
        }
        color = op.palette[index] | 0xFF000000u;
      } else if constexpr (S == StreamSource::R8G8B8) {
        const uint32_t b = in.ReadUInt8();
        const uint32_t g = in.ReadUInt8();
        const uint32_t r = in.ReadUInt8();
        color = 0xFF000000u | r << 16 | g << 8 | b;
      } else {
        color = in.ReadUInt32();
      }
      if (op.colorKeyOn && (color & 0xFFFFFF) == key) continue;

      int x, y;
      if (op.transpose) {
        x = op.mirrorX ? height - 1 - i : i;
        y = op.mirrorY ? width - 1 - j : j;
      } else {
        x = op.mirrorX ? width - 1 - j : j;
        y = op.mirrorY ? height - 1 - i : i;
      }
      uint8_t* d =
          op.dst + static_cast<ptrdiff_t>(y) * op.dstPitch + static_cast<ptrdiff_t>(x) * kDstBytes;
      if constexpr (std::is_same_v<D, StreamToIndex>)
        *d = static_cast<uint8_t>(index);
      else
        D::Store(d, D::Pack(BlitPixel::A8R8G8B8::Unpack(color)));
    }
    in.Skip(op.rowSkip);
  }
}

using SOp = CBlit::StreamOpDesc;
constexpr StreamSource kP256 = StreamSource::P256;
constexpr StreamSource kP16 = StreamSource::P16;
constexpr StreamSource kRGB = StreamSource::R8G8B8;
constexpr StreamSource kARGB = StreamSource::A8R8G8B8;

}  // namespace

namespace SP = BlitPixel;

// clang-format off
void CBlit::Stream_P256X8R8G8B8_To_P256X8R8G8B8_ColorKeyE(const SOp& o) { StreamWalk<kP256, StreamToIndex>(o); }
void CBlit::Stream_P256X8R8G8B8_To_A8B8G8R8_ColorKeyE(const SOp& o) { StreamWalk<kP256, SP::A8B8G8R8>(o); }
void CBlit::Stream_P256X8R8G8B8_To_X8R8G8B8_ColorKeyE(const SOp& o) { StreamWalk<kP256, SP::X8R8G8B8>(o); }
void CBlit::Stream_P256X8R8G8B8_To_B8G8R8_ColorKeyE(const SOp& o) { StreamWalk<kP256, SP::B8G8R8>(o); }
void CBlit::Stream_P256X8R8G8B8_To_X14R6G6B6_ColorKeyE(const SOp& o) { StreamWalk<kP256, SP::X14R6G6B6>(o); }
void CBlit::Stream_P256X8R8G8B8_To_A4R4G4B4_ColorKeyE(const SOp& o) { StreamWalk<kP256, SP::A4R4G4B4>(o); }
void CBlit::Stream_P256X8R8G8B8_To_R5G5B5A1_ColorKeyE(const SOp& o) { StreamWalk<kP256, SP::R5G5B5A1>(o); }
void CBlit::Stream_P256X8R8G8B8_To_A1R5G5B5_ColorKeyE(const SOp& o) { StreamWalk<kP256, SP::A1R5G5B5>(o); }
void CBlit::Stream_P256X8R8G8B8_To_R5G6B5_ColorKeyE(const SOp& o) { StreamWalk<kP256, SP::R5G6B5>(o); }
void CBlit::Stream_P16X8R8G8B8_To_P256X8R8G8B8_ColorKeyE(const SOp& o) { StreamWalk<kP16, StreamToIndex>(o); }
void CBlit::Stream_P16X8R8G8B8_To_A8B8G8R8_ColorKeyE(const SOp& o) { StreamWalk<kP16, SP::A8B8G8R8>(o); }
void CBlit::Stream_P16X8R8G8B8_To_X8R8G8B8_ColorKeyE(const SOp& o) { StreamWalk<kP16, SP::X8R8G8B8>(o); }
void CBlit::Stream_P16X8R8G8B8_To_B8G8R8_ColorKeyE(const SOp& o) { StreamWalk<kP16, SP::B8G8R8>(o); }
void CBlit::Stream_P16X8R8G8B8_To_X14R6G6B6_ColorKeyE(const SOp& o) { StreamWalk<kP16, SP::X14R6G6B6>(o); }
void CBlit::Stream_P16X8R8G8B8_To_R5G5B5A1_ColorKeyE(const SOp& o) { StreamWalk<kP16, SP::R5G5B5A1>(o); }
void CBlit::Stream_P16X8R8G8B8_To_A1R5G5B5_ColorKeyE(const SOp& o) { StreamWalk<kP16, SP::A1R5G5B5>(o); }
void CBlit::Stream_P16X8R8G8B8_To_R5G6B5_ColorKeyE(const SOp& o) { StreamWalk<kP16, SP::R5G6B5>(o); }
void CBlit::Stream_R8G8B8_To_A8B8G8R8_ColorKeyE(const SOp& o) { StreamWalk<kRGB, SP::A8B8G8R8>(o); }
void CBlit::Stream_R8G8B8_To_A8R8G8B8_ColorKeyE(const SOp& o) { StreamWalk<kRGB, SP::A8R8G8B8>(o); }
void CBlit::Stream_R8G8B8_To_X8R8G8B8_ColorKeyE(const SOp& o) { StreamWalk<kRGB, SP::X8R8G8B8>(o); }
void CBlit::Stream_R8G8B8_To_B8G8R8_ColorKeyE(const SOp& o) { StreamWalk<kRGB, SP::B8G8R8>(o); }
void CBlit::Stream_R8G8B8_To_X14R6G6B6_ColorKeyE(const SOp& o) { StreamWalk<kRGB, SP::X14R6G6B6>(o); }
void CBlit::Stream_R8G8B8_To_R5G5B5A1_ColorKeyE(const SOp& o) { StreamWalk<kRGB, SP::R5G5B5A1>(o); }
void CBlit::Stream_R8G8B8_To_A1R5G5B5_ColorKeyE(const SOp& o) { StreamWalk<kRGB, SP::A1R5G5B5>(o); }
void CBlit::Stream_R8G8B8_To_R5G6B5_ColorKeyE(const SOp& o) { StreamWalk<kRGB, SP::R5G6B5>(o); }
void CBlit::Stream_A8R8G8B8_To_A8B8G8R8_ColorKeyE(const SOp& o) { StreamWalk<kARGB, SP::A8B8G8R8>(o); }
void CBlit::Stream_A8R8G8B8_To_A8R8G8B8_ColorKeyE(const SOp& o) { StreamWalk<kARGB, SP::A8R8G8B8>(o); }
void CBlit::Stream_A8R8G8B8_To_R4G4B4A4_ColorKeyE(const SOp& o) { StreamWalk<kARGB, SP::R4G4B4A4>(o); }
void CBlit::Stream_A8R8G8B8_To_A4R4G4B4_ColorKeyE(const SOp& o) { StreamWalk<kARGB, SP::A4R4G4B4>(o); }
void CBlit::Stream_A8R8G8B8_To_R5G6B5_ColorKeyE(const SOp& o) { StreamWalk<kARGB, SP::R5G6B5>(o); }
// clang-format on
