// The blit operations the OpenGL ES device registers whose formats pixman
// has (18 of the registry's 28: three buffer copies, one conversion of the
// bytes GL reads back, eleven stream decodes and three fills) against pixman
// doing the same conversion on the same generated 1024 x 768 pictures
// (gradients and noise):
//   - buffer copies and conversions: pixman_image_composite32 with
//     PIXMAN_OP_SRC between the same formats;
//   - stream decodes: ours read the source bytes from an array stream,
//     pixman converts the same bytes held as an image (palette sources as
//     indexed images; pixman's 4-bit pixels take the low nibble first, so it
//     is given the bytes with their nibbles swapped, made before timing);
//   - fills: pixman_fill (16 and 32 bits) and pixman_image_fill_rectangles
//     (24 bits).
// r5g5b5a1 and r4g4b4a4 have no pixman format, so the operations reading or
// writing them have no peer and are left out.
// Every result is compared with pixman's, bit for bit, before any timing; a
// difference stops the benchmark. Then each pair runs in interleaved rounds
// (thread CPU time: other builds share the machine).
//
//   game_graphics_bench [--quick] [rounds]   (at least 5; default 9)
//   --quick: two rounds of one pass, results checked, no goal.
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../foundation/bench/BenchRounds.h"
#include "CBlit.h"
#include "CInputStream.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kPasses = 4;

// pixman works directly on the caller's memory here and does not free it, so bits must outlive the
// image. It also wants the row length to be a multiple of four bytes, which holds for the rows
// used below: 512, 1024, 2048, 3072 and 4096.
pixman_image_t* Image(pixman_format_code_t format, void* bits, int strideBytes) {
  pixman_image_t* image =
      pixman_image_create_bits(format, kW, kH, static_cast<uint32_t*>(bits), strideBytes);
  if (image == nullptr) bench::Fail("blit_bench", "pixman cannot make an image");
  return image;
}

// Two outputs of equal size, both zeroed at the start, one for the operation under test and one
// for pixman.
struct Buffers {
  std::vector<uint8_t> ours, peer;
  explicit Buffers(size_t bytes) : ours(bytes), peer(bytes) {}
};

// One operation and its pixman counterpart, each a closure that converts or fills the whole
// picture once. The case does not own out; several cases write to the same Buffers, so its
// contents belong to whichever case ran last.
struct Case {
  std::string name;
  std::function<void()> ours, peer;
  // ours and peer outputs compared byte for byte.
  const Buffers* out;
  int bytesPerPixel;
};

// Runs both sides once and compares them straight away, before another case can overwrite the
// shared buffers. Comparing pixel by pixel rather than in one block lets the message name the
// first pixel that differs.
void Check(const Case& c) {
  c.ours();
  c.peer();
  // Flipping one bit of pixman's output makes matching results fail the comparison. Byte 7 lies in
  // pixel 3, 2 or 1 at 2, 3 or 4 bytes a pixel.
  if (bench::Skewed()) const_cast<Buffers*>(c.out)->peer[7] ^= 1;
  const size_t pixels = static_cast<size_t>(kW) * kH;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* a = &c.out->ours[i * c.bytesPerPixel];
    const uint8_t* b = &c.out->peer[i * c.bytesPerPixel];
    if (memcmp(a, b, c.bytesPerPixel) != 0) {
      // Pixels are numbered row by row, so index 1500 is reported as (476, 1).
      fprintf(stderr, "blit_bench: %s differs from pixman at pixel (%zu, %zu)\n", c.name.c_str(),
              i % kW, i / kW);
      exit(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::QuickMode(argc, argv);
  const int rounds = bench::RoundsFromArgs(argc, argv, 9);
  const int passes = quick ? 1 : kPasses;
  bench::Describe(
      "the blit operations the GL device registers whose formats pixman has (buffer copies and "
      "conversions, stream rows, fills), 4 passes over 1024x768 pixels each; thread CPU time",
      "pixman doing the same conversion or fill (pixman_image_composite32 with PIXMAN_OP_SRC, "
      "pixman_fill) into equal buffers, checked bit for bit first",
      "dependent for the 16- and 32-bit copies and fills and Stream_A8R8G8B8_To_R5G6B5: pixman "
      "takes SSE2 paths for them at run time and ours is plain C++ (memcpy where it copies); with "
      "PIXMAN_DISABLE=\"sse2 ssse3\" Buffer_R5G6B5_To_R5G6B5 fell 1.01 -> 0.67, "
      "Stream_A8R8G8B8_To_R5G6B5 0.93 -> 0.45, Rectangle_To_R5G6B5 0.92 -> 0.56 and "
      "Rectangle_To_A8B8G8R8 1.00 -> 0.61; these move 3 MiB buffers, beyond the second-level cache "
      "here, so cache and memory speed weigh on them too\n"
      "machine: independent of the vector units for the other conversions and the 24-bit copy and "
      "fill: pixman runs them through its general C path whatever the processor has "
      "(PIXMAN_DISABLE moved none of them outside two unswitched runs' spreads), ours is scalar, "
      "and glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) moved no ratio "
      "of the benchmark; thread CPU time");
  const size_t n = static_cast<size_t>(kW) * kH;
  // The fixed seed gives the same pictures and palette on each run.
  std::mt19937 rng(0xB117);

  // Sources.
  std::vector<uint16_t> s565(n);
  std::vector<uint32_t> sAbgr(n), sArgb(n);
  std::vector<uint8_t> s24(3 * n), sIdx8(n), sIdx4(n / 2), sIdx4Swapped(n / 2);
  uint32_t palette[256];
  // Palette entries are opaque A8R8G8B8. The stream operations get this array itself and pixman
  // gets the same values through its own table below.
  for (uint32_t& e : palette) e = 0xFF000000u | (static_cast<uint32_t>(rng()) & 0xFFFFFF);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = static_cast<size_t>(y) * kW + x;
      // One random number serves the whole pixel: bits 0 to 8 disturb the three colours, those
      // from bit 9 up choose the alpha of sAbgr, bits 20 and 21 disturb the palette index, and the
      // top byte is the alpha of sArgb.
      const uint32_t noise = static_cast<uint32_t>(rng());
      // The sum wraps instead of clamping: at the right edge 255 + 7 = 262 becomes 6, so the
      // gradient also contains abrupt jumps.
      const uint32_t r = (x * 255 / (kW - 1) + (noise & 7)) & 0xFF;
      const uint32_t g = (y * 255 / (kH - 1) + (noise >> 3 & 7)) & 0xFF;
      const uint32_t b = ((x + y) / 7 + (noise >> 6 & 7)) & 0xFF;
      // About one pixel in five gets alpha 0, the rest 128 to 255.
      const uint32_t a = (noise >> 9) % 5 == 0 ? 0 : 128 + (noise >> 12 & 127);
      s565[i] = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
      sAbgr[i] = a << 24 | b << 16 | g << 8 | r;
      sArgb[i] = (noise & 0xFF000000u) | r << 16 | g << 8 | b;
      // Stored blue first, which pixman calls r8g8b8 on a little-endian machine; the stream cases
      // read it that way. The B8G8R8 buffer copy labels the same bytes b8g8r8 on both sides, which
      // does no harm because no channel is converted.
      s24[3 * i] = static_cast<uint8_t>(b);
      s24[3 * i + 1] = static_cast<uint8_t>(g);
      s24[3 * i + 2] = static_cast<uint8_t>(r);
      sIdx8[i] = static_cast<uint8_t>((x / 4 + y / 3 + (noise >> 20 & 3)) & 0xFF);
    }
  for (size_t i = 0; i < n / 2; ++i) {
    sIdx4[i] = static_cast<uint8_t>(rng());
    // The byte 0xA3 becomes 0x3A, so both sides see the same two indices in the same order.
    sIdx4Swapped[i] = static_cast<uint8_t>(sIdx4[i] << 4 | sIdx4[i] >> 4);
  }
  pixman_indexed_t indexed;
  // Only the rgba table is filled afterwards. The indexed images are sources here, and pixman
  // needs the reverse table just for writing to such an image.
  memset(&indexed, 0, sizeof indexed);
  for (int i = 0; i < 256; ++i) indexed.rgba[i] = palette[i];

  // One pair for each pixel size, shared by the cases that write that size.
  Buffers out16(2 * n), out24(3 * n), out32(4 * n);
  // Holds the references to be released at the end of main. The closures in cases keep plain
  // pointers to these images, so the release has to wait until the last case has run.
  std::vector<pixman_image_t*> images;
  auto image = [&](pixman_format_code_t f, const void* bits, int stride) {
    images.push_back(Image(f, const_cast<void*>(bits), stride));
    return images.back();
  };
  auto peerDst = [&](pixman_format_code_t f, Buffers& b, int bpp) {
    return image(f, b.peer.data(), kW * bpp);
  };
  // Captures the two pointers by value, as the lambda's own parameters are gone by the time the
  // returned closure runs.
  auto composite = [](pixman_image_t* src, pixman_image_t* dst) {
    return [src, dst] {
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    };
  };

  std::vector<Case> cases;
  // Buffer members.
  auto buffer = [&](const char* name, void (*op)(const CBlit::BufferOpDesc&), const void* src,
                    int srcBpp, pixman_format_code_t srcFormat, Buffers& out, int dstBpp,
                    pixman_format_code_t dstFormat) {
    // The row lengths are narrowed to int16_t. The widest here is 1024 * 4 = 4096 bytes; a picture
    // 8192 pixels wide at 4 bytes each would need 32768 and no longer fit.
    CBlit::BufferOpDesc d{static_cast<int16_t>(kW * srcBpp),
                          static_cast<const uint8_t*>(src),
                          nullptr,
                          static_cast<int16_t>(kW * dstBpp),
                          out.ours.data(),
                          kW,
                          kH,
                          0,
                          0,
                          0,
                          0x10000,
                          0x10000};
    // The closure copies the descriptor but not the pixels behind its pointers, so the source
    // vectors and output buffers must not be resized after this.
    cases.push_back({name, [op, d] { op(d); },
                     composite(image(srcFormat, src, kW * srcBpp), peerDst(dstFormat, out, dstBpp)),
                     &out, dstBpp});
  };
  buffer("Buffer_R5G6B5_To_R5G6B5", CBlit::Buffer_R5G6B5_To_R5G6B5, s565.data(), 2, PIXMAN_r5g6b5,
         out16, 2, PIXMAN_r5g6b5);
  buffer("Buffer_B8G8R8_To_B8G8R8", CBlit::Buffer_B8G8R8_To_B8G8R8, s24.data(), 3, PIXMAN_b8g8r8,
         out24, 3, PIXMAN_b8g8r8);
  buffer("Buffer_A8B8G8R8_To_A8B8G8R8", CBlit::Buffer_A8B8G8R8_To_A8B8G8R8, sAbgr.data(), 4,
         PIXMAN_a8b8g8r8, out32, 4, PIXMAN_a8b8g8r8);
  buffer("Buffer_A8B8G8R8_To_R5G6B5", CBlit::Buffer_A8B8G8R8_To_R5G6B5, sAbgr.data(), 4,
         PIXMAN_a8b8g8r8, out16, 2, PIXMAN_r5g6b5);

  // Stream members: the whole picture in one call from an array stream.
  std::vector<std::unique_ptr<CArrayInputStream>> streams;
  auto stream = [&](const char* name, void (*op)(const CBlit::StreamOpDesc&),
                    const std::vector<uint8_t>& bytes, pixman_image_t* src, Buffers& out,
                    int dstBpp, pixman_format_code_t dstFormat) {
    // Each stream is a separate heap object, so the pointer kept in the closure stays valid when
    // the vector grows.
    streams.emplace_back(new CArrayInputStream());
    CArrayInputStream* in = streams.back().get();
    const uint8_t* data = bytes.data();
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    CBlit::StreamOpDesc d{
        in, 0, palette, static_cast<int16_t>(kW * dstBpp), out.ours.data(), kW, kH, 0, 0, 0, 0, 0};
    cases.push_back({name,
                     [op, d, in, data, size] {
                       // The previous run has read the picture through, so the stream is opened
                       // again each time; that small cost is part of our measured time.
                       in->Open(data, size);
                       op(d);
                     },
                     composite(src, peerDst(dstFormat, out, dstBpp)), &out, dstBpp});
  };
  std::vector<uint8_t> bIdx8(sIdx8), bIdx4(sIdx4), bArgb(4 * n);
  // Takes over the in-memory byte order of the 32-bit pixels, so the stream delivers exactly the
  // bytes that pixman reads from sArgb.
  memcpy(bArgb.data(), sArgb.data(), bArgb.size());
  pixman_image_t* pIdx8 = image(PIXMAN_c8, sIdx8.data(), kW);
  // pixman keeps a pointer to the table instead of copying it, so indexed must live as long as the
  // images that use it.
  pixman_image_set_indexed(pIdx8, &indexed);
  pixman_image_t* pIdx4 = image(PIXMAN_c4, sIdx4Swapped.data(), kW / 2);
  pixman_image_set_indexed(pIdx4, &indexed);
  pixman_image_t* p24 = image(PIXMAN_r8g8b8, s24.data(), kW * 3);
  pixman_image_t* pArgb = image(PIXMAN_a8r8g8b8, sArgb.data(), kW * 4);
  struct Dst {
    const char* name;
    Buffers* out;
    int bpp;
    pixman_format_code_t format;
  };
  // The order here must match that of p256, p16 and rgb, because the loop below pairs them by
  // index. A mismatch would compare an operation with the wrong format.
  const Dst dsts[] = {{"A8B8G8R8", &out32, 4, PIXMAN_a8b8g8r8},
                      {"B8G8R8", &out24, 3, PIXMAN_b8g8r8},
                      {"R5G6B5", &out16, 2, PIXMAN_r5g6b5}};
  using SOp = void (*)(const CBlit::StreamOpDesc&);
  const SOp p256[] = {CBlit::Stream_P256X8R8G8B8_To_A8B8G8R8_ColorKeyE,
                      CBlit::Stream_P256X8R8G8B8_To_B8G8R8_ColorKeyE,
                      CBlit::Stream_P256X8R8G8B8_To_R5G6B5_ColorKeyE};
  const SOp p16[] = {CBlit::Stream_P16X8R8G8B8_To_A8B8G8R8_ColorKeyE,
                     CBlit::Stream_P16X8R8G8B8_To_B8G8R8_ColorKeyE,
                     CBlit::Stream_P16X8R8G8B8_To_R5G6B5_ColorKeyE};
  const SOp rgb[] = {CBlit::Stream_R8G8B8_To_A8B8G8R8_ColorKeyE,
                     CBlit::Stream_R8G8B8_To_B8G8R8_ColorKeyE,
                     CBlit::Stream_R8G8B8_To_R5G6B5_ColorKeyE};
  std::vector<std::string> names;
  names.reserve(32);
  for (int k = 0; k < 3; ++k) {
    names.push_back(std::string("Stream_P256X8R8G8B8_To_") + dsts[k].name);
    // The case stores its own copy of the name, so the pointer only has to last through this call.
    stream(names.back().c_str(), p256[k], bIdx8, pIdx8, *dsts[k].out, dsts[k].bpp, dsts[k].format);
    names.push_back(std::string("Stream_P16X8R8G8B8_To_") + dsts[k].name);
    stream(names.back().c_str(), p16[k], bIdx4, pIdx4, *dsts[k].out, dsts[k].bpp, dsts[k].format);
    names.push_back(std::string("Stream_R8G8B8_To_") + dsts[k].name);
    stream(names.back().c_str(), rgb[k], s24, p24, *dsts[k].out, dsts[k].bpp, dsts[k].format);
  }
  stream("Stream_A8R8G8B8_To_A8B8G8R8", CBlit::Stream_A8R8G8B8_To_A8B8G8R8_ColorKeyE, bArgb, pArgb,
         out32, 4, PIXMAN_a8b8g8r8);
  stream("Stream_A8R8G8B8_To_R5G6B5", CBlit::Stream_A8R8G8B8_To_R5G6B5_ColorKeyE, bArgb, pArgb,
         out16, 2, PIXMAN_r5g6b5);

  // Fills of one colour, given as A8R8G8B8.
  static const uint32_t color = 0xC03366CC;
  auto fill = [&](const char* name, void (*op)(const CBlit::RectangleOpDesc&), Buffers& out,
                  int bpp, uint32_t packed, pixman_format_code_t format) {
    CBlit::RectangleOpDesc d{
        static_cast<int16_t>(kW * bpp), out.ours.data(), RSBFormat_A8R8G8B8, &color, kW, kH};
    std::function<void()> peer;
    if (bpp == 3) {
      pixman_image_t* dst = peerDst(format, out, bpp);
      // Multiplying by 257 widens 8 bits to 16 by repeating the byte: 0x33 becomes 0x3333. Full
      // alpha suits a destination without an alpha channel. The packed argument is not used on
      // this path.
      const pixman_color_t c = {static_cast<uint16_t>(0x33 * 257),
                                static_cast<uint16_t>(0x66 * 257),
                                static_cast<uint16_t>(0xCC * 257), 0xFFFF};
      peer = [dst, c] {
        const pixman_rectangle16_t all = {0, 0, kW, kH};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &c, 1, &all);
      };
    } else {
      uint32_t* bits = reinterpret_cast<uint32_t*>(out.peer.data());
      peer = [bits, bpp, packed] {
        // pixman_fill counts the row length in 32-bit words and the pixel size in bits: at 2 bytes
        // a pixel that is 1024 * 2 / 4 = 512 words and 16 bits. It returns false when it cannot do
        // the fill, which would otherwise leave nothing worth timing.
        if (!pixman_fill(bits, kW * bpp / 4, bpp * 8, 0, 0, kW, kH, packed))
          bench::Fail("blit_bench", "pixman_fill refused a fill");
      };
    }
    cases.push_back({name, [op, d] { op(d); }, peer, &out, bpp});
  };
  // The colour packs to 6 << 11 | 25 << 5 | 25 = 0x3339; its alpha is dropped.
  fill("Rectangle_To_R5G6B5", CBlit::Rectangle_To_R5G6B5, out16, 2,
       (0x33 >> 3) << 11 | (0x66 >> 2) << 5 | 0xCC >> 3, PIXMAN_r5g6b5);
  // The same colour with red and blue exchanged and the alpha C0 kept.
  fill("Rectangle_To_A8B8G8R8", CBlit::Rectangle_To_A8B8G8R8, out32, 4, 0xC0CC6633u,
       PIXMAN_a8b8g8r8);
  fill("Rectangle_To_B8G8R8", CBlit::Rectangle_To_B8G8R8, out24, 3, 0, PIXMAN_b8g8r8);

  // A separate loop, so a difference in any case ends the program before the first timing is
  // printed.
  for (const Case& c : cases) Check(c);
  printf("%zu operations, %d passes a round over %dx%d pixels, thread CPU time\n", cases.size(),
         passes, kW, kH);
  double worst = 0;
  for (const Case& c : cases) {
    const auto oursWork = [&] {
      for (int p = 0; p < passes; ++p) c.ours();
    };
    const auto peerWork = [&] {
      for (int p = 0; p < passes; ++p) c.peer();
    };
    bench::Rounds r;
    // Each round is handed both sides, and r gathers the rounds of this one case.
    for (int i = 0; i < rounds; ++i) r.Run(oursWork, peerWork);
    r.Print(c.name.c_str(), "pixman");
    bench::PrintMemory(c.name.c_str(), oursWork, "pixman", peerWork);
    // Only reported below; a high ratio does not change the exit status.
    worst = std::max(worst, r.Ratio());
  }
  printf("largest median ratio: %.2f\n", worst);
  // No closure runs after this point, so the images can go.
  for (pixman_image_t* i : images) pixman_image_unref(i);
  return 0;
}
