// Writer of route network files (idx/rouidx.dat, china/route.dat) for tests, the demo and the
// benchmark: meshes described as plain records, encoded into zlib blocks of several meshes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "route_format.h"

namespace kqroute::fixture {

using Bytes = std::vector<uint8_t>;

struct Road {
  uint16_t start = 0, end = 0;
  uint32_t guide = 0;
  uint16_t further = 0;
  uint8_t travel = fmt::kTwoWay;  // kOneWay (start to end), kTwoWay, or 0 closed
  uint8_t cls = 1, rank = 0, kind = 0;
  uint16_t inside = 0;
  uint8_t width = 0, form = 0;
  uint16_t heading = 0;
  uint32_t length = 1000;  // decimetres
};
struct Ban {
  uint16_t from, to;
};
struct TimedBan {
  uint16_t from, to;
  std::vector<uint16_t> windows;  // first slot | slot count << 8
  int windowCount = -1;           // stored count; -1 = windows.size()
};
// Roads and bans of a plain node or a cross record.
struct Junction {
  std::vector<uint16_t> roads;
  std::vector<Ban> bans;
  std::vector<TimedBan> timed;
};
struct Node {
  uint8_t flags = 0;    // fmt::kNodeCross, kNodeBorder, kNodeDelay
  uint16_t record = 0;  // cross or border record of such nodes
  Junction j;           // plain nodes
  // Where a generated network places the node (1e-6 degree), for the guide data writer; not
  // stored in the route files.
  int32_t lon = 0, lat = 0;
};
struct Border {
  uint16_t road = 0, node = 0;
  uint32_t mesh = 0;
  uint16_t upNode = 0;
  uint32_t upMesh = 0;
};
struct Mesh {
  uint32_t number = 0;
  std::vector<Road> roads{Road{}};  // road 0 is not a road
  std::vector<Node> nodes{Node{}};  // node 0 unused
  std::vector<Junction> crosses{Junction{}};
  std::vector<Border> borders;
  // Adds a road and lists it at both end nodes (plain nodes); its number.
  uint16_t AddRoad(const Road& r);
  uint16_t AddNode(uint8_t flags = 0, uint16_t record = 0);
};
struct Level {
  uint32_t meshCount = 0;  // highest mesh number
  bool noTable = false;    // level record with table offset 0
  std::vector<Mesh> meshes;
};
struct Network {
  Level levels[fmt::kLevels];
  int meshesPerBlock = 3;
};

// The 28-byte head and the data part of a mesh.
void EncodeMesh(const Mesh& m, Bytes* head, Bytes* part);
// An inflated block of the meshes.
Bytes InflatedBlock(const std::vector<const Mesh*>& meshes);
// A block as stored: lengths and the zlib stream.
Bytes StoredBlock(const Bytes& inflated);
// Both files' bytes, data offsets biased.
void BuildFiles(const Network& net, int32_t bias, Bytes* index, Bytes* data);
// Writes idx/rouidx.dat and china/route.dat under the map root (folders must exist).
bool WriteRouteFiles(const std::string& mapRoot, const Network& net, int32_t bias);
bool WriteRouteBytes(const std::string& mapRoot, const Bytes& index, const Bytes& data);

// A small network for the sample roots: two level-0 meshes joined by a border, with bans, a
// cross node, one-way and closed roads, and a level-1 mesh above.
Network SampleNetwork();
// Level-0 mesh number of grid row/column (rows of 576).
inline uint32_t GridMesh(int row, int col) {
  return static_cast<uint32_t>(row * fmt::kGridColumns + col + 1);
}

// Metres between two points on the engine's sphere (the fast planar form, within a few
// centimetres of it over a mesh).
double Metres(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);

// A generated grid network: rows x cols meshes, each with n x n junctions on a jittered grid of
// about 115 m x 100 m steps, random classes and one-way roads, joined across mesh borders by
// border node pairs between neighbouring meshes' junctions. Every road is a straight line between
// its nodes' positions and its length is that line's. Guide numbers are unique and increasing.
struct GridOptions {
  int rows = 1, cols = 2, n = 4;
  uint32_t seed = 1;
  int oneWayPercent = 20;
  int slowPercent = 20;  // roads of a class with a high style-4 factor
  int meshesPerBlock = 3;
};
Network GridNetwork(const GridOptions& opt);

// Upper route levels over a grid network, as real maps have them: the main roads of level 0 are
// the roads along every mainEvery-th row and column of junctions (made two-way roads of class 1
// and rank 0, border roads included); level 1 is those lines, level 2 every trunkEvery-th of them.
// A level's nodes are the junctions where its lines meet and the mesh border pairs they cross;
// its roads join consecutive nodes of a line, each standing for the level-0 main roads along the
// line between the two and as long as they are (one two-way road: main roads are two-way). Level 1
// has one mesh per level1Meshes x level1Meshes level-0 meshes, level 2 one per level2Meshes x
// level2Meshes level-1 meshes. Where a line crosses a border of the level's meshes it has a border
// pair of that level, whose one road each side is two-way at the dearer of its two ways. The border
// records below a node lead up to it: a level-0 border pair inside a level-1 mesh to the level-1
// node of the crossing, the two sides of one on a level-1 border each to the border node of its own
// side (and so on from level 1 to level 2). An upper level has no road that level 0 does not have
// below it. Guide numbers of each level follow the last one of the level below. The defaults: main
// roads on every fourth line of junctions, trunk roads on every sixth main road; a level-1 mesh
// spans 2 x 2 level-0 meshes and a level-2 mesh 16 x 16, as a country's top level has few meshes
// (fewer border pairs).
struct UpperLevelOptions {
  int mainEvery = 4;
  int trunkEvery = 6;
  int level1Meshes = 2;
  int level2Meshes = 8;
};
void AddUpperLevels(Network* net, const GridOptions& grid, const UpperLevelOptions& up = {});

// A grid network on three levels for comparing whole searches: the level-0 grid of GridNetwork
// with road classes, ranks, kinds, forms, widths, enclosed groups and closed roads drawn at random,
// simple and timed turn bans, turn-delay nodes and complex crossings (two neighbouring junctions
// joined into one cross record), and the upper levels of AddUpperLevels (its main roads keep
// their drawn bans and crossings).
struct LayeredOptions {
  GridOptions grid;
  uint32_t seed = 1;
  int attributePercent = 30;  // roads whose class, rank, kind, form and width are redrawn
  int closedPercent = 2;
  int insidePercent = 3;  // roads in an enclosed group
  int banPercent = 8;     // junctions with a simple ban
  int timedPercent = 4;   // junctions with a timed ban
  int delayPercent = 5;   // turn-delay junctions
  int crossPercent = 2;   // junctions joined with their east neighbour into a crossing
  UpperLevelOptions levels;
};
Network LayeredGridNetwork(const LayeredOptions& opt);

}  // namespace kqroute::fixture
