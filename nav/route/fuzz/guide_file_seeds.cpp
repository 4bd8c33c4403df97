// Writes seed inputs of the guide-route file fuzz target (files without their check code):
//   guide_file_fuzz_seeds file <folder>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "guide_file_fixture.h"

namespace {

namespace gf = kqroute::guidefile;

// Offset of point `point` of road `road`: past the fixed part and the road records before it
// (60-byte head, texts, distances, points).
size_t PointOffset(const gf::Bytes& b, int road, int point) {
  size_t off = 1281;
  for (int r = 0; r < road; ++r) {
    const uint8_t* h = b.data() + off;
    const size_t points = h[52] | h[53] << 8 | h[54] << 16 | size_t{h[55]} << 24;
    off += 60 + size_t{h[13]} + h[14] + h[15] + h[16] + h[17] + 12 * points;
  }
  const uint8_t* h = b.data() + off;
  const size_t points = h[52] | h[53] << 8 | h[54] << 16 | size_t{h[55]} << 24;
  return off + 60 + size_t{h[13]} + h[14] + h[15] + h[16] + h[17] + 4 * points +
         8 * static_cast<size_t>(point);
}

// Two roads: the first ends where the car enters the second, whose one segment measures 0 m
// while the foot of the car's place on it lies beyond any distance from its first point.
gf::Bytes FootBeyondItsSegment() {
  gf::Bytes b = gf::GoodFile(2, 2);
  const int32_t pts[4][2] = {{-345298503, -1352204714},
                             {-345298503, -1352204714},
                             {968391341, -416754326},
                             {-1276975556, -1543711200}};
  for (int k = 0; k < 4; ++k) {
    b = gf::WithI32(b, PointOffset(b, k / 2, k % 2), pts[k][0]);
    b = gf::WithI32(b, PointOffset(b, k / 2, k % 2) + 4, pts[k][1]);
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "file") {
    std::fprintf(stderr, "usage: %s file <folder>\n", argv[0]);
    return 2;
  }
  // A road ahead of the simulated car too far away for any foot or nearest point, and a road
  // entered at a foot beyond its segment.
  const gf::Bytes seeds[] = {gf::GoodFile(1, 2), gf::GoodFile(3, 4), gf::GoodFile(8, 20),
                             gf::GoodFile(3, 20, 2), FootBeyondItsSegment()};
  int n = 0;
  for (const gf::Bytes& s : seeds) {
    const std::string path = std::string(argv[2]) + "/file" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    const bool ok = std::fwrite(s.data() + 4, 1, s.size() - 4, f) == s.size() - 4;
    if (std::fclose(f) != 0 || !ok) return 1;
  }
  return 0;
}
