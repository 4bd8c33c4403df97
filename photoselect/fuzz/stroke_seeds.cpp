// Writes the seed inputs of the stroke fuzz target into a folder, in its layout: width - 1,
// height - 1, brush radius, centre radius, one byte a pixel (colour bits, top bit the mask), then
// four bytes a step (x + 20, y + 20, operation, argument). The photos hold a bright square on a
// dark ground, the strokes run across its edge, and every operation appears.
// Usage: pickora_stroke_seeds <folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Seed(int w, int h, int radius, int centre, bool masked) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(w - 1), static_cast<uint8_t>(h - 1),
                            static_cast<uint8_t>(radius), static_cast<uint8_t>(centre)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4;
      uint8_t v = inside ? 0x7C : 0x21;  // light or dark, a little colour in the low bits
      if (masked && inside && x < w / 2) v |= 0x80;
      b.push_back(v);
    }
  }
  const int cx = w / 2 + 20, cy = h / 2 + 20;
  const uint8_t steps[][4] = {
      {static_cast<uint8_t>(cx), static_cast<uint8_t>(cy), 0, 1},      // add
      {static_cast<uint8_t>(cx - 3), static_cast<uint8_t>(cy), 1, 0},  // remove
      {static_cast<uint8_t>(cx + 2), static_cast<uint8_t>(cy + 2), 2, 1},
      {static_cast<uint8_t>(cx), static_cast<uint8_t>(cy - 4), 3, 0},
      {static_cast<uint8_t>(cx + 1), static_cast<uint8_t>(cy + 1), 4, 1},
      {20, 20, 5, static_cast<uint8_t>(w)},  // region of interest over the photo
      {0, 0, 6, 0},                          // region from the mask
      {20, 20, 7, static_cast<uint8_t>(w | 0x80)},
      {static_cast<uint8_t>(w + 25), 0, 0, 1},  // a stroke outside the photo
  };
  for (const auto& s : steps) b.insert(b.end(), s, s + 4);
  return b;
}

bool Put(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const bool ok = Put(dir + "square", Seed(24, 24, 6, 3, false)) &&
                  Put(dir + "square-masked", Seed(24, 16, 4, 1, true)) &&
                  Put(dir + "small-brush", Seed(12, 12, 1, 0, true));
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
