// Writes the 3D block data of a map root: idx/3didx.dat, idx/3didx1.dat and china/3dmap.dat.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map_fixture.h"

namespace kqnav::fixture {

struct LocalPt {
  int16_t x, y;  // 4 millionths of a degree east / 3 south of the mesh's west / north edge
};

struct Block3dLine {
  uint8_t kind = 0;
  std::vector<LocalPt> pts;
  Bytes attr;
};

struct Block3dArea {
  uint8_t kind = 0;
  int16_t height = 0;
  std::vector<LocalPt> pts;
  std::vector<std::array<uint16_t, 3>> tris;
  bool wideTris = false;  // triangles of three uint16 (bit 15 of the triangle word)
  Bytes attr;
};

struct Block3d {
  int mesh = 0;      // level-0 mesh number
  int subBlock = 1;  // 1..64
  std::vector<Block3dLine> lines;
  std::vector<Block3dArea> areas;
  bool emptyBlock = false;  // compressed length 0
  bool covered = true;      // marked in 3didx1.dat
  Bytes rawBody;            // when not empty, compressed instead of the encoded records
};

struct Block3dData {
  int version = 2;  // block version byte of 3didx.dat's head
  std::vector<Block3d> blocks;
  // Further (mesh, sub-block) pairs marked covered in 3didx1.dat without a block.
  std::vector<std::pair<int, int>> coveredOnly;
  // Where the first block starts in 3dmap.dat; the bytes before it are a hole of the sparse file.
  int64_t firstBlockAt = 16;
};

// The inflated body of a block.
Bytes EncodeBlockBody(const Block3d& b, int version);
// Writes the three files (3didx1.dat lists every block with `covered` and `coveredOnly`).
bool Write3dData(const std::string& mapRoot, const Block3dData& data);
// Edges of a level-0 mesh.
int32_t MeshWest(int mesh);
int32_t MeshNorth(int mesh);
// Sub-block number holding a world point of a mesh.
int SubBlockOf(int mesh, int32_t lon, int32_t lat);
// A local point of a mesh for a world point.
LocalPt LocalOf(int mesh, int32_t lon, int32_t lat);

// A small city around (lon, lat): buildings of kinds 25..37 with heights and roofs, belts of
// kinds 67, 70 and 71, lines of kinds 68 and 69, in the sub-blocks around the point, with
// roof triangles of the data's version (and some of three uint16).
Block3dData SampleCity(int32_t lon, int32_t lat, int version = 2);

// Kinds of the blocks that BlocksOfMesh draws from a map: flat areas and road surfaces.
constexpr uint8_t kBlockBuiltUp = 1, kBlockGreen = 17, kBlockRoad = 57, kBlockWater = 65;
// The 3D blocks of a level-0 mesh drawn from its own map (version 2, every sub-block covered): its
// water, green and built-up areas flat, its roads as surfaces as wide as their kind, and on each
// built-up area four buildings (kinds 25..36) of 2 to 19 floors; in each sub-block the flat areas
// come first, then the roads, then the buildings, so a renderer that draws them in order lays the
// roads over the ground.
Block3dData BlocksOfMesh(const MeshEntry& mesh);

}  // namespace kqnav::fixture
