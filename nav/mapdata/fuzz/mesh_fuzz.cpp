// Mesh blocks as the engine reads them from a region's mesh file. The input is the inflated road
// block and detail block of the level-0 mesh under the view ([road block length, 4 bytes
// little-endian][road block][detail block]); the harness stores them deflated in the mesh record,
// as the map data carries them, beside the other sample meshes. The engine starts, draws a frame
// of that mesh and is released.
#include <cstdint>
#include <vector>

#include "engine_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const navfuzz::fx::Roots& roots = navfuzz::Roots();
  if (size < 4) return 0;
  const size_t roadLen = data[0] | data[1] << 8 | data[2] << 16 | static_cast<size_t>(data[3]) << 24;
  if (roadLen > size - 4) return 0;
  const navfuzz::fx::Bytes road(data + 4, data + 4 + roadLen), detail(data + 4 + roadLen, data + size);
  std::vector<navfuzz::fx::MeshEntry> meshes = navfuzz::fx::SampleMeshes();
  meshes[0].rawRecord = navfuzz::fx::EncodeMeshRecord(road, detail);  // level 0, the view's mesh
  if (!navfuzz::fx::WriteMeshes(roots.map, meshes, navfuzz::kBias)) abort();
  if (navfuzz::Start()) {
    navfuzz::DrawAt(8);
    navfuzz::DrawAt(10);
  }
  PUB_Release();
  return 0;
}
