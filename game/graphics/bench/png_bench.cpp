// PNG decoding into r5g6b5 buffers: the engine's decoder (libpng rows
// converted by the registry's stream operation) next to libpng's row API
// reading the same files from memory, each row packed to r5g6b5. Both
// outputs are compared first; rounds are interleaved, in thread CPU time.
//
//   game_png_bench [--quick] [rounds]   (at least 5; default 11; --quick: two rounds)
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "../fuzz/image_harness.h"
#include "../../foundation/bench/BenchRounds.h"
#include "AppScope.h"
#include "ImageWriters.h"

namespace {

using imagewriters::Bytes;

// A photo-like picture: smooth gradients with a little noise.
Bytes MakePng(uint32_t w, uint32_t h, bool alpha, uint32_t seed) {
  return imagewriters::TrueColorPng(w, h, alpha,
                                    [&seed](int x, int y) {
                                      // The generator state is this function's own copy of seed,
                                      // advanced once a pixel through the reference, so a pixel's
                                      // noise depends on how many came before it and the same seed
                                      // gives the same picture.
                                      seed = seed * 1664525u + 1013904223u;
                                      // Bits 24 to 26 of the state, so n runs from 0 to 7 and is
                                      // shared by the three channels.
                                      const uint32_t n = (seed >> 24) & 7;
                                      // The mask wraps the sum: at x = 511 the gradient is 255,
                                      // and with n = 3 the 258 becomes 2.
                                      const uint32_t r = (x * 255 / 511 + n) & 0xFF;
                                      const uint32_t g = (y * 255 / 383 + n) & 0xFF;
                                      const uint32_t b = ((x + y) / 4 + n) & 0xFF;
                                      return 0xFF000000u | r << 16 | g << 8 | b;
                                    })
      .Build();
}

// Returns false when Initialize fails, and then leaves out, w and h alone. With copyOut false the
// pixels stay in the local buffer and are dropped with it, so the timed rounds do not pay for the
// copy that only the comparison needs.
bool Engine(const Bytes& file, std::vector<uint16_t>& out, uint32_t& w, uint32_t& h,
            bool copyOut = true) {
  CArrayInputStream in;
  in.Open(file.data(), static_cast<uint32_t>(file.size()));
  CRenderSurfaceBuffer::SourceStreamDesc s = {};
  s.stream = &in;
  s.mimeKey = CRenderSurfaceBuffer::kMimeKeyPNG;
  s.formatMap[0][0] = RSBFormat_R8G8B8;
  s.formatMap[0][1] = RSBFormat_R5G6B5;
  CRenderSurfaceBuffer b;
  // Format and size go in as unknown and zero; the real width and height are read back from the
  // buffer once the file is decoded.
  if (!b.Initialize(RSBFormat_Unknown, 0, 0, 0, nullptr, &s, CRenderSurfaceBuffer::PitchPositive, 0,
                    nullptr))
    return false;
  w = b.m_imageWidth;
  h = b.m_imageHeight;
  if (!copyOut) return true;
  out.resize(static_cast<size_t>(w) * h);
  // Copied row by row because m_pitch may be larger than w * 2. The result is tightly packed, as
  // RowApi's is, so the two vectors can be compared directly.
  for (uint32_t y = 0; y < h; ++y) memcpy(&out[y * w], b.m_data + y * b.m_pitch, w * 2);
  return true;
}

// The peer: libpng's row API from memory, each row packed to r5g6b5 as it
// arrives (what a program that wants r5g6b5 writes with libpng).
struct Memory {
  // The position at never passes size, which keeps size - at from wrapping in ReadMemory.
  const uint8_t* data;
  size_t size, at;
};

void ReadMemory(png_structp png, png_bytep out, png_size_t n) {
  Memory* m = static_cast<Memory*>(png_get_io_ptr(png));
  // png_error does not return: it jumps back to the setjmp in RowApi, so the copy below runs only
  // when n bytes remain.
  if (n > m->size - m->at) png_error(png, "truncated");
  memcpy(out, m->data + m->at, n);
  m->at += n;
}

// The two vectors belong to the caller, so their storage is reused from file to file and a libpng
// jump out of the decode skips no destructor of theirs.
bool RowApi(const Bytes& file, std::vector<uint16_t>& out, std::vector<uint8_t>& row) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  Memory m = {file.data(), file.size(), 0};
  bool ok = false;
  // A libpng error comes back here with a nonzero value and skips the block, leaving ok false.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &m, ReadMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // No libpng transforms are set, so the packing below relies on rows of exactly three bytes a
    // pixel; other files are refused.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8) {
      row.resize(png_get_rowbytes(png, info));
      out.resize(static_cast<size_t>(w) * h);
      for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        uint16_t* o = &out[static_cast<size_t>(y) * w];
        const uint8_t* p = row.data();
        // Low bits are cut, not rounded: (255, 128, 8) becomes 31, 32 and 1, packed as 0xFC01. The
        // engine must cut the same way, since main compares for equality.
        for (png_uint_32 x = 0; x < w; ++x, p += 3)
          o[x] = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
      }
      ok = true;
    }
  }
  // Reached on success, on refusal and after a libpng jump, so the read struct is freed once on
  // each of these paths.
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bench::QuickMode(argc, argv);
  const int rounds = bench::RoundsFromArgs(argc, argv, 11);
  bench::Describe(
      "the game's PNG decoder filling r5g6b5 buffers from 8 generated photo-like 512x384 RGB "
      "files; thread CPU time",
      "libpng's row API (png_read_row) reading the same bytes from memory, each row packed to "
      "r5g6b5",
      "independent of the processor: both sides decode with the same libpng and zlib (neither "
      "picks code at run time) and pack rows to r5g6b5 in scalar code; glibc cut to SSE2 or "
      "without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) left it within the spread (1.06 -> 1.05); "
      "thread CPU time");
  AppScope scope;
  image_harness::RegisterOps();
  std::vector<Bytes> files;
  // Seeds 1 to 8 give the files different noise over the same gradients.
  for (uint32_t i = 0; i < 8; ++i) files.push_back(MakePng(512, 384, false, i + 1));

  size_t pixels = 0;
  std::vector<uint8_t> row;
  // This untimed pass proves that both sides do the same work before any ratio is printed.
  for (const Bytes& f : files) {
    std::vector<uint16_t> a, b;
    uint32_t w = 0, h = 0;
    if (!Engine(f, a, w, h) || !RowApi(f, b, row)) bench::Fail("png_bench", "a decoder failed");
    // Flips one bit of the middle pixel, so a skewed run must end in the failure below and shows
    // that the comparison can fail.
    if (bench::Skewed()) b[b.size() / 2] ^= 1;
    if (a != b) bench::Fail("png_bench", "the decoders disagree");
    // Ends at 8 * 512 * 384 = 1572864 pixels.
    pixels += a.size();
  }

  bench::Rounds r;
  std::vector<uint16_t> out;
  // Results are ignored in both lambdas because these same files have just decoded without error.
  const auto oursWork = [&] {
    uint32_t w, h;
    for (const Bytes& f : files) Engine(f, out, w, h, false);
  };
  const auto peerWork = [&] {
    for (const Bytes& f : files) RowApi(f, out, row);
  };
  for (int i = 0; i < rounds; ++i) r.Run(oursWork, peerWork);
  printf("%zu PNG files of 512x384 RGB, %zu pixels a round, into r5g6b5, thread CPU time\n",
         files.size(), pixels);
  r.Print("PNG decode", "libpng rows + packing");
  bench::PrintMemory("PNG decode", oursWork, "libpng rows + packing", peerWork);
  return 0;
}
