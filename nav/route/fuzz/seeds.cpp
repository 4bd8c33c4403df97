// Writes seed inputs of the route fuzz target into a folder:
//   route_fuzz_seeds block <folder>   inflated blocks of the sample and generated networks
#include <cstdio>
#include <string>

#include "route_fixture.h"

namespace {

namespace rfx = kqroute::fixture;

bool Put(const std::string& path, const rfx::Bytes& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "block") {
    fprintf(stderr, "usage: %s block <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[2];
  int n = 0;
  const rfx::Network nets[] = {rfx::SampleNetwork(),
                               rfx::GridNetwork({.rows = 1, .cols = 2, .n = 3, .seed = 4})};
  for (const rfx::Network& net : nets) {
    for (const rfx::Level& lv : net.levels) {
      for (const rfx::Mesh& m : lv.meshes) {
        // The target stores the input as the block of mesh 1, so each mesh is renumbered to 1
        // whatever its place in the network.
        rfx::Mesh one = m;
        one.number = 1;
        // Doubling keeps bit 0 clear, which marks the bytes as a block and not a whole data file.
        // Bits 1 and 2 carry the lead style of the first leg: the fourth block (n = 3) gets 6, and
        // 6 >> 1 & 3 is 3.
        rfx::Bytes in = {static_cast<uint8_t>(2 * (n % 4))};
        const rfx::Bytes block = rfx::InflatedBlock({&one});
        in.insert(in.end(), block.begin(), block.end());
        if (!Put(dir + "/block" + std::to_string(n++), in)) return 1;
      }
    }
  }
  return 0;
}
