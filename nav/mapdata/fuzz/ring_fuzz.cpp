// One mesh record of the whole-country level-0 file china/map0.dat as the ring search of the road
// binding reads it: the input is the raw record (16-byte head and the zlib streams) of a mesh in
// the first ring around a point; a good road two meshes further on ends the search. The engine
// starts on the sample roots with these meshes added, binds the point and is released.
#include <cstdint>
#include <vector>

#include "engine_fuzz.h"
#include "map_bind.h"
#include "ring_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const navfuzz::fx::Roots& roots = navfuzz::Roots();
  std::vector<navfuzz::fx::MeshEntry> meshes = navfuzz::RingMeshes();
  meshes[1].rawRecord.assign(data, data + size);
  if (meshes[1].rawRecord.empty()) meshes[1].rawRecord = {0};
  if (!navfuzz::fx::WriteMeshes(roots.map, meshes, navfuzz::kBias)) abort();
  if (navfuzz::Start()) {
    ROADINFO* out = nullptr;
    const int n = MAP_GetBindRoadEx(&out, navfuzz::kRingLon, navfuzz::kRingLat, 0);
    if (n < 0 || n > 4) abort();
  }
  PUB_Release();
  return 0;
}
