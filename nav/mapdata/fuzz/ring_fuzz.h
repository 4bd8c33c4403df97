// The meshes of the ring-search fuzz target: the sample meshes, then three level-0 meshes of the
// region "china" in a row, away from the sample city: the point's own mesh (empty), the first-ring
// mesh whose record is the input, and a mesh of the second ring with a road.
#pragma once
#include <vector>

#include "map_fixture.h"
#include "map_mesh_format.h"

namespace navfuzz {

inline constexpr int kRingCol = 300, kRingRow = 250;
inline const int32_t kRingLon = kqnav::mesh::MeshWest(0, kRingCol) + 4 * 15000;
inline const int32_t kRingLat = kqnav::mesh::MeshNorth(0, kRingRow) - 3 * 13000;

inline std::vector<kqnav::fixture::MeshEntry> RingMeshes() {
  namespace fx = kqnav::fixture;
  fx::MeshContent far;
  far.roads = {fx::StraightRoad(3, 100, 500, 13000)};
  std::vector<fx::MeshEntry> m = {fx::ChinaMesh(kRingCol, kRingRow, {}),
                                  fx::ChinaMesh(kRingCol + 1, kRingRow, {}),
                                  fx::ChinaMesh(kRingCol + 2, kRingRow, far)};
  for (const fx::MeshEntry& e : fx::SampleMeshes()) m.push_back(e);
  return m;
}

// A good first-ring record: roads near the point.
inline kqnav::fixture::Bytes RingSeed() {
  namespace fx = kqnav::fixture;
  fx::MeshContent c;
  c.roads = {fx::StraightRoad(2, 100, 500, 13060), fx::StraightRoad(4, 0, 3000, 12000, 3, 2)};
  c.roads[1].name = {0x41, 0x42};
  return fx::EncodeMeshRecord(c);
}

}  // namespace navfuzz
