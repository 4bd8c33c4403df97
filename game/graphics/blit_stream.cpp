// Stream blit operations: raw pixel rows of an image file decoded from an
// input stream into a buffer, optionally keyed, transposed and mirrored.
// Rows are taken from the stream in runs of bytes and converted by plain
// loops; a stream short of a run is read pixel by pixel, so a stream that
// runs dry gives the same pixels either way.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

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

template <StreamSource S>
constexpr int kSourceBytes = S == StreamSource::R8G8B8     ? 3
                             : S == StreamSource::A8R8G8B8 ? 4
                                                           : 1;

// Destination pixel (x, y) of source pixel j of row i.
inline uint8_t* StreamTarget(const CBlit::StreamOpDesc& op, int i, int j, int bytes) {
  int x, y;
  if (op.transpose) {
    x = op.mirrorX ? op.height - 1 - i : i;
    y = op.mirrorY ? op.width - 1 - j : j;
  } else {
    x = op.mirrorX ? op.width - 1 - j : j;
    y = op.mirrorY ? op.height - 1 - i : i;
  }
  return op.dst + static_cast<ptrdiff_t>(y) * op.dstPitch + static_cast<ptrdiff_t>(x) * bytes;
}

template <class D>
inline void StreamStore(uint8_t* d, uint32_t index, uint32_t color) {
  if constexpr (std::is_same_v<D, StreamToIndex>) {
    *d = static_cast<uint8_t>(index);
  } else if constexpr (std::is_same_v<D, BlitPixel::R5G6B5>) {
    // The channels' top bits moved straight into place, as one 32-bit
    // expression, so that the vectoriser narrows to 16 bits only once.
    D::Store(d, (color >> 8 & 0xF800) | (color >> 5 & 0x07E0) | (color >> 3 & 0x001F));
  } else {
    D::Store(d, D::Pack(BlitPixel::A8R8G8B8::Unpack(color)));
  }
}

// Pixels j.. of row i, one stream read per byte (per 32-bit value): the walk
// for a stream that cannot hand over a whole run of bytes, so that a stream
// running dry delivers exactly the bytes it still has, then zeros.
template <StreamSource S, class D>
void StreamPixels(const CBlit::StreamOpDesc& op, CInputStream& in, int i, int j, uint32_t packed) {
  const uint32_t key = op.colorKey & 0xFFFFFF;
  for (; j < op.width; ++j) {
    uint32_t index = 0, color;
    if constexpr (S == StreamSource::P256) {
      index = in.ReadUInt8();
      color = op.palette[index] | 0xFF000000u;
    } else if constexpr (S == StreamSource::P16) {
      // A row starts with a fresh byte; an odd width leaves the last low
      // nibble unused.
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
    StreamStore<D>(StreamTarget(op, i, j, D::kBytes), index, color);
  }
}

// Source pixel k of a run of bytes.
template <StreamSource S, bool BigEndian>
inline uint32_t RunColor(const uint8_t* p, int k, const uint32_t* palette, uint32_t& index) {
  if constexpr (S == StreamSource::P256) {
    index = p[k];
    return palette[index] | 0xFF000000u;
  } else if constexpr (S == StreamSource::P16) {
    index = (k & 1) == 0 ? p[k >> 1] >> 4 : p[k >> 1] & 15u;
    return palette[index] | 0xFF000000u;
  } else if constexpr (S == StreamSource::R8G8B8) {
    return 0xFF000000u | BlitPixel::Load24(p + 3 * k);
  } else {
    const uint32_t v = BlitPixel::Load32(p + 4 * k);
    return BigEndian ? __builtin_bswap32(v) : v;
  }
}

// A8R8G8B8 words to R5G6B5, sixteen a step in plain vector arithmetic (SIMD
// where the target has it, with a wider copy for processors that have
// 256-bit vectors): the even and the odd words are packed in 32-bit lanes
// and joined as pixel pairs, so nothing is narrowed.
[[gnu::always_inline]] inline void ArgbTo565Words(const uint8_t* p, int n, uint8_t* d) {
  using Words = uint32_t __attribute__((vector_size(32)));
  int k = 0;
  for (; k + 16 <= n; k += 16) {
    Words a, b;
    memcpy(&a, p + 4 * k, 32);
    memcpy(&b, p + 4 * k + 32, 32);
    Words even = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    Words odd = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
    even = (even >> 8 & 0xF800) | (even >> 5 & 0x07E0) | (even >> 3 & 0x001F);
    odd = (odd >> 8 & 0xF800) | (odd >> 5 & 0x07E0) | (odd >> 3 & 0x001F);
    const Words pairs = even | odd << 16;
    memcpy(d + 2 * k, &pairs, 32);
  }
  for (; k < n; ++k) {
    const uint32_t c = BlitPixel::Load32(p + 4 * k);
    BlitPixel::Store16(d + 2 * k, (c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x001F));
  }
}

// The 256-bit copy is picked once, by what the processor reports (a call, not a loader's pick:
// both compilers keep it inside the library).
#if defined(__x86_64__)
[[gnu::target("avx2")]] void ArgbTo565Avx2(const uint8_t* p, int n, uint8_t* d) {
  ArgbTo565Words(p, n, d);
}

void ArgbTo565(const uint8_t* p, int n, uint8_t* d) {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  if (avx2)
    ArgbTo565Avx2(p, n, d);
  else
    ArgbTo565Words(p, n, d);
}
#else
void ArgbTo565(const uint8_t* p, int n, uint8_t* d) { ArgbTo565Words(p, n, d); }
#endif

// n pixels of a run to consecutive destination pixels from d on, backwards
// with Mirror: plain loops the compiler vectorises where the pixels allow.
template <StreamSource S, class D, bool Mirror, bool BigEndian>
void RunToRow(const uint8_t* p, int n, uint8_t* d, const CBlit::StreamOpDesc& op) {
  constexpr ptrdiff_t kStep = Mirror ? -D::kBytes : D::kBytes;
  const uint32_t* palette = op.palette;
  if constexpr (S == StreamSource::A8R8G8B8 && std::is_same_v<D, BlitPixel::R5G6B5> && !Mirror &&
                !BigEndian) {
    if (!op.colorKeyOn) {
      ArgbTo565(p, n, d);
      return;
    }
  }
  if (!op.colorKeyOn) {
    for (int k = 0; k < n; ++k) {
      uint32_t index = 0;
      const uint32_t color = RunColor<S, BigEndian>(p, k, palette, index);
      StreamStore<D>(d + k * kStep, index, color);
    }
    return;
  }
  // Keyed pixels keep their destination.
  const uint32_t key = op.colorKey & 0xFFFFFF;
  for (int k = 0; k < n; ++k) {
    uint32_t index = 0;
    const uint32_t color = RunColor<S, BigEndian>(p, k, palette, index);
    if ((color & 0xFFFFFF) != key) StreamStore<D>(d + k * kStep, index, color);
  }
}

template <StreamSource S, class D>
void StreamWalk(const CBlit::StreamOpDesc& op) {
  CInputStream& in = *op.stream;
  const int width = op.width, height = op.height;
  constexpr int kDstBytes = D::kBytes;
  // Rows go in runs of up to kRun pixels (an even count, so that a run of
  // 4-bit pixels is whole bytes): straight from the stream's memory when it
  // has the bytes in place, else through a copy, else (a stream short of
  // the run) pixel by pixel.
  constexpr int kRun = 1024;
  uint8_t copy[kRun * 4];
  const bool bigEndian = in.m_bBigEndian != 0;
  for (int i = 0; i < height; ++i) {
    int j = 0;
    while (j < width) {
      const int n = width - j < kRun ? width - j : kRun;
      const uint32_t bytes = S == StreamSource::P16 ? static_cast<uint32_t>(n + 1) / 2
                                                    : static_cast<uint32_t>(n) * kSourceBytes<S>;
      const uint8_t* run = in.ReadInPlace(bytes);
      if (run == nullptr) {
        if (in.Available() < bytes) break;
        in.Read(copy, bytes);
        run = copy;
      }
      if (op.transpose) {
        for (int k = 0; k < n; ++k) {
          uint32_t index = 0;
          const uint32_t color = bigEndian ? RunColor<S, true>(run, k, op.palette, index)
                                           : RunColor<S, false>(run, k, op.palette, index);
          if (op.colorKeyOn && (color & 0xFFFFFF) == (op.colorKey & 0xFFFFFF)) continue;
          StreamStore<D>(StreamTarget(op, i, j + k, kDstBytes), index, color);
        }
      } else {
        uint8_t* d = StreamTarget(op, i, j, kDstBytes);
        // Only 32-bit sources have a byte order.
        constexpr bool kOrdered = S == StreamSource::A8R8G8B8;
        if (kOrdered && bigEndian)
          op.mirrorX ? RunToRow<S, D, true, kOrdered>(run, n, d, op)
                     : RunToRow<S, D, false, kOrdered>(run, n, d, op);
        else
          op.mirrorX ? RunToRow<S, D, true, false>(run, n, d, op)
                     : RunToRow<S, D, false, false>(run, n, d, op);
      }
      j += n;
    }
    if (j < width) StreamPixels<S, D>(op, in, i, j, 0);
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
