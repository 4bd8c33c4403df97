// Upload of a 2048 x 2048 a8b8g8r8 image: the texture surface's tile path
// (256 x 256 tiles through the staging copy) next to one glTexImage2D of the
// same pixels, on the headless GLES context. Both textures are read back and
// compared first.
//
//   game_gl_upload_bench [--quick]   (--quick: two runs, textures compared, no goal)
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../../foundation/bench/BenchRounds.h"
#include "AppScope.h"
#include "CApplet.h"
#include "CGraphics_Android.h"
#include "GL_Android.h"
#include "JNILink.h"
#include "kq/testing.h"

namespace {

// The side is a whole multiple of the tile, 2048 / 256 = 8, so there are 64 full tiles and no
// partial ones at the edges.
constexpr int kSide = 2048, kTile = 256;

double Seconds(const std::chrono::steady_clock::time_point& a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// RGBA of a texture's w x h corner through a framebuffer.
std::vector<uint32_t> ReadTexture(GLuint texture, int w, int h) {
  GLuint fb = 0;
  glGenFramebuffersOES_Android(1, &fb);
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, fb);
  glFramebufferTexture2DOES_Android(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                    texture, 0);
  // Filled with zeros so that an incomplete framebuffer gives a definite result: the test pixels
  // all have alpha 255, so zeros can never pass the comparison.
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
  if (glCheckFramebufferStatusOES_Android(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES)
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  // The default framebuffer is bound again before the temporary one is deleted.
  glBindFramebufferOES_Android(GL_FRAMEBUFFER_OES, 0);
  glDeleteFramebuffersOES_Android(1, &fb);
  return out;
}

// The caller owns the returned name and must delete it. The texture is left bound to
// GL_TEXTURE_2D.
GLuint PlainUpload(const std::vector<uint32_t>& pixels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  // Only level 0 is uploaded. GL's default minifying filter wants mipmaps, without which the
  // texture would count as incomplete.
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::QuickMode(argc, argv);
  bench::Describe(
      "upload of a 2048x2048 a8b8g8r8 image through the texture surface's tile path (256x256 "
      "tiles through the staging copy) on headless GLES; wall time",
      "one glTexImage2D of the same pixels",
      "dependent on copy speed and on Mesa: both sides are Mesa's upload of a 16 MiB image into "
      "llvmpipe, ours adding a staging copy per tile, so the ratio follows memcpy (picked by glibc "
      "at run time), cache sizes and memory bandwidth (16 MiB is beyond the second-level cache "
      "here); LP_NATIVE_VECTOR_WIDTH=128 left it within the spread (1.43 -> 1.51), glibc cut to "
      "SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) raised it about 5 %, inside the spreads, in three "
      "pairs of runs (1.43 -> 1.58, 1.46 -> 1.55, 1.45 -> 1.50); wall time; a GPU driver would "
      "replace llvmpipe's upload");
  // Declared first and so destroyed last: the context outlives the applet, the scope and the
  // surface below.
  kq::testing::GlesContext gl(64, 64);
  if (!gl.ok()) {
    fprintf(stderr, "tile_upload_bench: no GLES context: %s\n", gl.error().c_str());
    return 1;
  }
  JNILink_initGLAttributes(888, 1, 1, 32, 8);
  __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 1.0f;
  CApplet applet(64, 64);
  AppScope scope;
  auto* facade = static_cast<CGraphics_HAL*>(ICGraphics::GetInstance());
  // Parameter lists end with a {0, 0} pair, so this one is empty.
  const ICGraphics::Param none[] = {{0, 0}};
  if (facade == nullptr || !facade->Initialize(none)) {
    fprintf(stderr, "tile_upload_bench: the GL device did not start\n");
    return 1;
  }
  auto* device = static_cast<CGraphics_OGLES*>(facade->m_activeDevice);
  // Brings the device's limits down to the tile side before the surface is created, so that the
  // image is split. The texture count checked after Initialize confirms that it was.
  device->m_description.sizeLimits[4] = device->m_description.sizeLimits[5] = kTile;

  // A photo-like picture: gradients with a little noise.
  std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
  uint32_t seed = 1;
  // Example: x = 80, y = 160 and n = 3 give red 13, green 23 and blue 15, stored as 0xFF0F170D. In
  // little-endian memory the bytes run R, G, B, A, the order that GL_RGBA with GL_UNSIGNED_BYTE
  // reads and writes.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t n = (seed >> 24) & 7;
      pixels[static_cast<size_t>(y) * kSide + x] = 0xFF000000u | ((x / 8 + n) & 0xFF) |
                                                   ((y / 8 + n) & 0xFF) << 8 |
                                                   (((x + y) / 16) & 0xFF) << 16;
    }

  CRenderSurface_OGLES_Targetable surface;
  const ICRenderSurface::Param params[] = {
      {ICRenderSurface::Width, kSide},
      {ICRenderSurface::Height, kSide},
      {ICRenderSurface::ColorBufferFormat, RSBFormat_A8B8G8R8},
      {ICRenderSurface::PointerToReferenceImage, reinterpret_cast<uintptr_t>(pixels.data())},
      {0, 0}};
  // Anything but 8 * 8 = 64 textures means the upload would not be the path to be measured.
  if (!surface.Initialize(params) || surface.m_textureCount != (kSide / kTile) * (kSide / kTile)) {
    fprintf(stderr, "tile_upload_bench: the tile path failed\n");
    return 1;
  }
  // Keep the caller's pixels for every further upload.
  surface.m_keepPixelCopy = 1;
  CRenderSurfaceBuffer* buffer = surface.Buffer(0);
  // The buffer only borrows the vector's memory. The pointer has to stay valid through every later
  // InitializeTextureObjects call and is cleared at the end of main.
  buffer->m_data = reinterpret_cast<uint8_t*>(pixels.data());

  const GLuint plain = PlainUpload(pixels);
  std::vector<uint32_t> whole = ReadTexture(plain, kSide, kSide);
  // A skewed run changes one bit here, so the check below must report a difference.
  if (bench::Skewed()) whole[7] ^= 1;
  // The plain texture is checked against the source first, so the tiles can then be checked
  // against it.
  if (whole != pixels) {
    fprintf(stderr, "tile_upload_bench: the plain upload reads back differently\n");
    return 1;
  }
  for (int i = 0; i < surface.m_textureCount; ++i) {
    // Tiles are numbered row by row. Tile 10 is column 2 of row 1, so its corner is at tx = 512,
    // ty = 256.
    const int tx = (i % (kSide / kTile)) * kTile, ty = (i / (kSide / kTile)) * kTile;
    const std::vector<uint32_t> tile = ReadTexture(surface.TextureName(i), kTile, kTile);
    // Compared one tile row at a time, because rows lie 256 pixels apart in the tile but 2048
    // apart in the whole image.
    for (int y = 0; y < kTile; ++y)
      if (memcmp(&tile[static_cast<size_t>(y) * kTile],
                 &whole[static_cast<size_t>(ty + y) * kSide + tx], kTile * 4) != 0) {
        fprintf(stderr, "tile_upload_bench: tile %d differs from the plain texture\n", i);
        return 1;
      }
  }
  // The reference texture, 16 MiB of pixels, goes before timing starts.
  GLuint stale = plain;
  glDeleteTextures(1, &stale);

  // Nine runs make index 4 the true median. With two quick runs index 1 is simply the larger
  // value.
  const int kRuns = quick ? 2 : 9;
  std::vector<double> ratios, tiled, single;
  // Each run times both uploads back to back and forms its ratio from that pair, so slow drift of
  // the machine affects both sides alike.
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    surface.InitializeTextureObjects();
    // GL may queue work and return early; glFinish waits until the upload is done, so the clock
    // covers all of it.
    glFinish();
    const double a = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    GLuint name = PlainUpload(pixels);
    glFinish();
    const double b = Seconds(t0);
    // Deleted after the clock is read, so the peer's time covers creating and filling the texture
    // but not freeing it.
    glDeleteTextures(1, &name);
    tiled.push_back(a);
    single.push_back(b);
    ratios.push_back(a / b);
  }
  // The three lists are sorted separately, so the median ratio need not equal the ratio of the two
  // medians.
  std::sort(ratios.begin(), ratios.end());
  std::sort(tiled.begin(), tiled.end());
  std::sort(single.begin(), single.end());
  printf("2048x2048 a8b8g8r8 upload, %d tiles of %dx%d, %d interleaved runs (%s)\n",
         surface.m_textureCount, kTile, kTile, kRuns,
         reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  printf("tile path: median %.2f ms   one glTexImage2D: median %.2f ms\n", tiled[kRuns / 2] * 1e3,
         single[kRuns / 2] * 1e3);
  printf("tiles against one glTexImage2D: ratio median %.3f (%.3f..%.3f) over %d runs\n",
         ratios[kRuns / 2], ratios.front(), ratios.back(), kRuns);
  bench::PrintMemory(
      "one upload",
      [&] {
        // The same work as in the timed loop, with glFinish so that each upload completes inside
        // its own call. The plain side also deletes its texture here.
        surface.InitializeTextureObjects();
        glFinish();
      },
      "one glTexImage2D",
      [&] {
        GLuint name = PlainUpload(pixels);
        glFinish();
        glDeleteTextures(1, &name);
      });
  // The pixels belong to the vector, so the buffer must let go of them before the surface is
  // destroyed.
  buffer->m_data = nullptr;
  return 0;
}
