// Writer of small but real map data: mesh indexes, region mesh files (zlib blocks) and the
// country overview, in the formats of map_mesh_format.h and country_overview_format.h.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kqnav::fixture {

using Bytes = std::vector<unsigned char>;
using LocalPoint = std::pair<int16_t, int16_t>;  // mesh-local x (east), y (south)

// Line object (road of the road block or line of a detail part).
struct MeshLine {
  uint8_t kind = 1;  // display kind 0..31
  uint8_t dir = 1;   // direction code: 1 both ways, 2 one way along the points, 3 against
  uint8_t nameLevel = 0;
  uint8_t linkType = 1;  // 4 = roundabout, 2 inside a junction, 3 connector, 6 ramp
  int roadAttr = 0;      // bits 5-7 of byte 3: 0 none, 1 ferry, 2 tunnel, 3 bridge, 4 elevated,
                         // 5 expressway, 6 ring road
  uint16_t roadId = 1;
  uint16_t label = 0;  // value handed with the name to the road label placement
  uint8_t byte8 = 0;
  uint32_t tail = 0;  // bytes 12-15
  bool wide = true;   // int16 deltas; false: int8 deltas x 2 (each step even, |d| <= 256)
  std::vector<LocalPoint> pts;
  std::vector<uint16_t> name;  // text indices
};

struct MeshArea {
  uint8_t kind = 1;  // 0 and 1: administrative areas
  bool wide = true;
  uint32_t code = 0;  // administrative area code (31 bits, beside the coding bit)
  std::vector<LocalPoint> pts;
  Bytes attr;
};

struct MeshPoint {
  uint8_t cls = 1;
  uint8_t level = 0;      // shown from this scale level up
  uint32_t emphasis = 0;  // image word: non-zero makes the POI must-show
  uint16_t x = 0, y = 0;
  std::vector<uint16_t> name;
};

struct MeshPart {
  std::vector<MeshLine> lines;
  std::vector<MeshArea> areas;
  std::vector<MeshPoint> points;
};

struct MeshContent {
  std::vector<MeshLine> roads;
  bool quartered = false;      // detail block of four quarters (part count 4) or one part
  uint8_t wholePartCount = 1;  // part count byte written for a one-part detail block (not 4)
  MeshPart parts[4];           // quarters 1..4, or parts[0] when not quartered
};

// Encoded objects and blocks (inflated form).
Bytes EncodeLine(const MeshLine& l);
Bytes EncodeArea(const MeshArea& a);
Bytes EncodePoint(const MeshPoint& p);
Bytes EncodePart(const MeshPart& p);
Bytes EncodeRoadBlock(const std::vector<MeshLine>& roads);
Bytes EncodeDetailBlock(const MeshContent& c);
Bytes Deflate(const Bytes& in);
// A mesh record: 16-byte head and the two zlib streams. The stored inflated lengths can be
// overridden (for tests of bad data); -1 keeps the true length.
Bytes EncodeMeshRecord(const Bytes& roadBlock, const Bytes& detailBlock, int64_t storedU1 = -1,
                       int64_t storedU2 = -1);
Bytes EncodeMeshRecord(const MeshContent& c);

struct MeshEntry {
  int level = 0;
  int column = 1;  // from 1, eastward
  int row = 0;     // from 0, southward
  std::string region = "beijing";
  MeshContent content;
  Bytes rawRecord;        // when not empty, written instead of the encoded content
  bool noRecord = false;  // index record present with position = bias (no record)
  int MeshNo() const;
};

// Country overview contents (world coordinates, 1e-6 degree).
struct OverviewArea {
  uint32_t attr = 1;
  std::vector<std::pair<int32_t, int32_t>> pts;
};
struct OverviewLine {
  Bytes name;
  std::vector<std::pair<int32_t, int32_t>> pts;
};
struct OverviewPlace {
  uint8_t kind = 30;
  std::vector<uint16_t> name;
  int32_t x = 0, y = 0;
};
struct Overview {
  std::vector<OverviewArea> areas;
  std::vector<OverviewLine> lines;
  std::vector<OverviewPlace> places;
};
Bytes EncodeOverview(const Overview& o);

// Writes idx/mapidx0..2.dat (full-size, sparse) holding the given meshes, and each region's
// map0..2.dat, under `mapRoot` (ending in '/'). Positions are stored biased by `bias`.
bool WriteMeshes(const std::string& mapRoot, const std::vector<MeshEntry>& meshes, int32_t bias);
bool WriteOverview(const std::string& mapRoot, const Overview& o);

// The sample city: level 0: the 2 x 2 meshes around the sample centre (quartered detail: water,
// green and built-up areas, streets, POIs; roads of several kinds with names, one-way streets, a
// roundabout; some objects in 8-bit coding); level 1: the 2 x 2 meshes around it (one part);
// level 2: the mesh holding it; and a country overview.
std::vector<MeshEntry> SampleMeshes();
Overview SampleOverview();
// WriteMeshes(SampleMeshes()), WriteOverview(SampleOverview()) and WriteRouteDataOfRoads of the
// meshes; the root's other files (china/map.dat, ...) come from WriteMapRoot.
bool WriteSampleMap(const std::string& mapRoot, int32_t bias);

// The route network (idx/rouidx.dat, china/route.dat) and guide data (idx/guideidx0.dat,
// china/guide0.dat) of the level-0 roads of `meshes`, beside the meshes of SampleNetwork: one
// route road per map road (same mesh number and road id, guide numbers from 2000 in mesh and road
// order), nodes where road ends meet (border node pairs across mesh edges), a road one way against
// its points running from its last point to its first, lengths of the roads' lines; one guide
// record per road with its points in driving order, class, name and a turn entry (prompt code by
// the turn's angle) for every road met at its ends.
bool WriteRouteDataOfRoads(const std::string& mapRoot, const std::vector<MeshEntry>& meshes,
                           int32_t bias);

// The town map: a generated town on each of the 4 x 4 level-0 meshes from the sample centre's (a
// river and a lake, parks, built-up blocks, a street grid of the five road kinds with a ring road
// and one-way streets, lanes, a railway, POIs: about 3,000 line and 800 area records each),
// generalised into the level-1 and level-2 meshes holding them (main roads merged, districts for
// blocks; the 2 x 2 level-1 meshes are all town; the level-2 mesh is towns throughout), with
// countryside meshes around at every level.
std::vector<MeshEntry> TownMeshes();
// Streets each way of every town TownMeshes makes from now on (31 by default; 8 to 120).
void SetTownStreets(int streets);
// WriteMeshes(TownMeshes()), WriteOverview(SampleOverview()) and WriteRouteDataOfRoads.
bool WriteTownMap(const std::string& mapRoot, int32_t bias, bool labels = true);
// Drops every road and line name and every POI: the same map without labels.
void StripLabels(std::vector<MeshEntry>* meshes);

// Road binding samples. A level-0 mesh of the region "china", so that the region file is the
// whole-country level-0 file china/map0.dat that the ring search reads.
MeshEntry ChinaMesh(int column, int row, MeshContent content);
// `count` short two-way roads of kind 16 on a grid over the mesh (ids from `firstId`), far from
// the mesh's north-west corner: a mesh of more than 4,000 roads when count exceeds it.
std::vector<MeshLine> GridRoads(int count, uint16_t firstId);
// The binding benchmark's dense mesh: `count` grid roads (GridRoads from id 1), each bent into two
// segments, in the level-0 mesh (kDenseColumn, kDenseRow) of the region "china".
MeshEntry DenseBindMesh(int count);
constexpr int kDenseColumn = 355, kDenseRow = 192;
// A straight road from (x1, y) to (x2, y) in mesh-local units, no road attribute.
MeshLine StraightRoad(uint16_t id, int16_t x1, int16_t x2, int16_t y, uint8_t kind = 16,
                      uint8_t dir = 1);

// Samples of the 3D view, the one-way arrows and the junction zoom view (mesh-local units).
// A one-way road from (x, y) `rows` mesh rows northward (southward when rows < 0), `metres` long as
// its stored length; `dir` is its direction code (2: one way along the points, 3 against them).
MeshLine OneWayRoad(uint16_t id, int16_t x, int16_t y, int16_t rows, int32_t metres,
                    uint8_t kind = 12, uint8_t dir = 2);
// A line of the detail block (second block) of `kind`; kind 21 is drawn as it is and never named.
MeshLine DetailLine(uint8_t kind, std::vector<LocalPoint> pts);
// A road named by the text indices `name` (two name bytes each), named from `nameLevel` up.
MeshLine NamedRoad(uint16_t id, uint8_t kind, std::vector<LocalPoint> pts,
                   std::vector<uint16_t> name, uint8_t nameLevel = 0, uint8_t dir = 1);
// `count` short roads of `kind` in rows of 80 from (x0, y0), 8 units apart and 4 rows apart:
// dense enough for the thinning thresholds of crowded views within a small box.
std::vector<MeshLine> DenseRoads(int count, uint16_t firstId, uint8_t kind, int16_t x0, int16_t y0);
// A roundabout: `nodes` ring pieces (link type 4, one way along their points, ids firstId...) on
// a circle of `radius` units around `centre`, node 0 the southernmost, driven counter-clockwise
// as seen on the map; then a two-way road of `spoke` units at every node (ids firstId + nodes...),
// the one at node 0 ending there (the road a route arrives on), the others starting there.
std::vector<MeshLine> Roundabout(LocalPoint centre, int16_t radius, int nodes, int16_t spoke,
                                 uint16_t firstId);
// The ring node i of Roundabout(centre, radius, nodes, ...).
LocalPoint RoundaboutNode(LocalPoint centre, int16_t radius, int nodes, int i);

// Sample kinds.
constexpr uint8_t kAreaBuiltUp = 3;
constexpr uint8_t kAreaGreen = 18;
constexpr uint8_t kAreaWater = 25;
constexpr uint8_t kRoadExpressway = 1;
constexpr uint8_t kRoadNational = 3;
constexpr uint8_t kRoadMain = 10;
constexpr uint8_t kRoadOneWay = 12;
constexpr uint8_t kRoadMinor = 16;

}  // namespace kqnav::fixture
