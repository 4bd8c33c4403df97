// Mesh blocks as the engine reads them from a region's mesh file. The input is
// [level, 1 byte][road block length, 4 bytes little-endian][road block][detail block]: the
// inflated blocks of the sample mesh under the view at that detail level (modulo 3). The harness
// stores them deflated in the mesh record, as the map data carries them, beside the other sample
// meshes; the engine starts, draws frames at scale levels served by that detail level and is
// released.
#include <cstdint>
#include <vector>

#include "engine_fuzz.h"

namespace {

// Scale levels whose frames read each detail level (normal numbering).
constexpr int16_t kScales[3][2] = {{8, 10}, {6, 7}, {4, 5}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const navfuzz::fx::Roots& roots = navfuzz::Roots();
  if (size < 5) return 0;
  const int level = data[0] % 3;
  const size_t roadLen =
      data[1] | data[2] << 8 | data[3] << 16 | static_cast<size_t>(data[4]) << 24;
  if (roadLen > size - 5) return 0;
  const navfuzz::fx::Bytes road(data + 5, data + 5 + roadLen),
      detail(data + 5 + roadLen, data + size);
  std::vector<navfuzz::fx::MeshEntry> meshes = navfuzz::fx::SampleMeshes();
  for (navfuzz::fx::MeshEntry& m : meshes) {
    if (m.level != level) continue;
    m.rawRecord =
        navfuzz::fx::EncodeMeshRecord(road, detail);  // the first of a level holds the view
    break;
  }
  if (!navfuzz::fx::WriteMeshes(roots.map, meshes, navfuzz::kBias)) abort();
  if (navfuzz::Start()) {
    for (int16_t scale : kScales[level]) navfuzz::DrawAt(scale);
  }
  PUB_Release();
  return 0;
}
