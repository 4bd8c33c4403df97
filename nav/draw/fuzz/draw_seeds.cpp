// Seed inputs of the drawing fuzz targets, from the picture writers of the tests:
//   kartova_draw_seeds pictures <dir>  mark files and junction picture files (pictures_fuzz)
//   kartova_draw_seeds marks <dir>     bitmap marks of 4, 8 and 24 bits a pixel (mark25d_fuzz)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "picture_fixture.h"

namespace {

using picfixture::Bytes;

bool Put(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A bottom-up bitmap of w x h pixels of `bits` bits (4 and 8 with a palette, 24 blue, green, red),
// each row padded to 4 bytes; pixels cycle through three colours. `depthTest` sets the low bit of
// the first reserved header byte, which mark25d_fuzz turns into the depth-tested draw.
Bytes Bitmap(int bits, int w, int h, bool depthTest = false) {
  const int colours = bits <= 8 ? 1 << bits : 0;
  const int rowBytes = ((w * bits + 31) / 32) * 4;
  const int pixelsAt = 54 + 4 * colours;
  Bytes b(static_cast<size_t>(pixelsAt + rowBytes * h), 0);
  b[0] = 'B';
  b[1] = 'M';
  picfixture::Put32(b, 2, static_cast<int32_t>(b.size()));
  b[6] = depthTest ? 1 : 0;
  picfixture::Put32(b, 10, pixelsAt);
  picfixture::Put32(b, 14, 40);
  picfixture::Put32(b, 18, w);
  picfixture::Put32(b, 22, h);
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bits);
  const uint8_t pal[3][4] = {{10, 10, 10, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
  if (colours > 0) std::memcpy(&b[54], pal, sizeof pal);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int v = (x + y) % 3;
      uint8_t* p = &b[static_cast<size_t>(pixelsAt + y * rowBytes + x * bits / 8)];
      if (bits == 24)
        std::memcpy(p, pal[v], 3);
      else if (bits == 8)
        *p = static_cast<uint8_t>(v);
      else
        *p = static_cast<uint8_t>(*p | (x % 2 == 0 ? v << 4 : v));
    }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s pictures|marks <dir>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = std::string(argv[2]) + "/";
  bool ok = true;
  if (kind == "pictures") {
    const std::vector<Bytes> images = {picfixture::Image(1, 1078), picfixture::Image(2, 600),
                                       picfixture::Image(3, 1208)};
    ok = Put(dir + "marks", picfixture::MarkFile(images)) &&
         Put(dir + "cross", picfixture::CrossFile(images)) &&
         Put(dir + "cross-one", picfixture::CrossFile({picfixture::Image(4, 500)}));
  } else if (kind == "marks") {
    ok = Put(dir + "bits4", Bitmap(4, 3, 2)) && Put(dir + "bits4-wide", Bitmap(4, 17, 9)) &&
         Put(dir + "bits4-depth", Bitmap(4, 8, 8, true)) && Put(dir + "bits8", Bitmap(8, 5, 4)) &&
         Put(dir + "bits24", Bitmap(24, 4, 3));
  } else {
    std::fprintf(stderr, "unknown seed kind %s\n", argv[1]);
    return 2;
  }
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
