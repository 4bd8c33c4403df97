// Writes seed inputs of the guide fuzz target into a folder:
//   guide_fuzz_seeds guide <folder>   records of a generated network, an up-level block and an
//                                     older-layout mesh
#include <cstdio>
#include <string>

#include "guide_fixture.h"
#include "route_fixture.h"

namespace {

namespace gfx = kqroute::guidefixture;

// Writes the mode byte first, because the fuzz target reads it from data[0] and takes the rest as
// its payload. The file is closed even after a short write, and a failing close counts as a failed
// write too.
bool Put(const std::string& path, uint8_t mode, const gfx::Bytes& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fputc(mode, f) != EOF && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "guide") {
    fprintf(stderr, "usage: %s guide <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[2];
  int n = 0;
  const gfx::GuideData g = gfx::GuideDataForNetwork(
      kqroute::fixture::GridNetwork({.rows = 1, .cols = 2, .n = 3, .seed = 4}));
  // The target puts each record in place of road 2 with road 3 behind it, so the connection and
  // junction path added in front name a road that is there.
  for (const auto& [no, rec] : g.records) {
    gfx::Record r = rec;
    gfx::Conn c;
    c.road = 3;
    c.sound = 41;
    r.conns.insert(r.conns.begin(), c);
    gfx::JunctionPath j;
    j.road = 3;
    j.extra = 4;
    j.steps = {{1, 1}, {2, 2}};
    r.paths.insert(r.paths.begin(), j);
    // Both modes divide by 3 and so select the record case; 12 also has bit 2 set, which runs
    // odd-numbered roads backwards.
    if (!Put(dir + "/record" + std::to_string(n++), static_cast<uint8_t>(no % 2 ? 12 : 0),
             gfx::EncodeRecord(r)))
      return 1;
    if (n >= 12) break;
  }
  gfx::UpBlockSpec b;
  // Three roads match the target's first entry plus its run of two, and 900 below is the number it
  // gives the road after them.
  for (int k = 0; k < 3; ++k) {
    gfx::UpRoad r;
    r.points = {gfx::Pt{116000000 + 1000 * k, 40000000}, gfx::Pt{116001000 + 1000 * k, 40000010}};
    r.seg = {0, 1000};
    r.lane = {1, 2};
    r.name = {1, 0};
    r.eName = {'A', 0};
    b.roads.push_back(r);
  }
  b.bg = {gfx::BgEntry{3, 1, 0, {1, 2}}, gfx::BgEntry{4, 1, 1, {1}}};
  b.fg = {gfx::FgEntry{900, 5, 40, 1, {2, 2}, {'S', 0}}};
  b.paths = {gfx::UpJunction{900, {{116003000, 40000010}, {116003000, 40000100}}}};
  const gfx::Bytes up = gfx::EncodeUpBlock(b);
  // Modes 1, 4 and 10 all leave remainder 1. Bit 2 in 4 reverses the run, and bit 3 in 10 means
  // stored bytes, hence the block wrapped beforehand.
  if (!Put(dir + "/up0", 1, up) || !Put(dir + "/up1", 4, up) ||
      !Put(dir + "/up2", 10, gfx::UpLevelBlock(up)))
    return 1;
  gfx::OldMesh m;
  m.parts = {gfx::OldPart{{{10, 0}, {10, 5}}, 30}};
  gfx::OldRoad a;
  a.pairs = {{0, 0}, {5, 0}, {10, 0}};
  a.name = {1, 0};
  a.bg = {gfx::BgEntry{8, 2, 0, {1, 2}}};
  a.fg = {gfx::FgEntry{61, 55, 47, 0x2, {3, 3}, {'W', 0}}};
  a.paths = {gfx::OldPath{61, {{0, 0}}}};
  gfx::OldRoad c;
  c.pairs = {{20, 20}, {30, 30}};
  m.roads = {a, c};
  gfx::Bytes guide, geom;
  std::vector<int32_t> offsets;
  gfx::EncodeOldMesh(m, &guide, &geom, &offsets);
  // Two 16-bit values, low byte first: the guide block's length, then the second road's offset.
  gfx::Bytes old = {static_cast<uint8_t>(guide.size()), static_cast<uint8_t>(guide.size() >> 8),
                    static_cast<uint8_t>(offsets[1]), static_cast<uint8_t>(offsets[1] >> 8)};
  old.insert(old.end(), guide.begin(), guide.end());
  old.insert(old.end(), geom.begin(), geom.end());
  return Put(dir + "/old0", 2, old) && Put(dir + "/old1", 5, old) ? 0 : 1;
}
