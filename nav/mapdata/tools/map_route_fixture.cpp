// The route network and guide data of a map's level-0 roads, so that routes planned on a sample
// root follow the roads its map draws and binds to.
//
// Every road of a level-0 mesh becomes the route road of the same mesh number and road id, from
// the node at its first point to the node at its last; roads whose ends meet share a node, and an
// end on a mesh edge that meets the end of a road of the neighbouring mesh becomes a border node
// pair. A road one way against its points runs from its last point to its first. Lengths are those
// of the roads' lines. Each road has one guide record with its points in driving order (digitised
// as the route road), its class and name, and a connection entry for every road met at its ends
// whose prompt code follows the angle of the turn. Roads meet at their ends, so no junction path
// is needed.
#include <algorithm>
#include <cmath>
#include <map>

#include "file_head.h"
#include "guide_fixture.h"
#include "map_fixture.h"
#include "map_mesh_format.h"
#include "route_fixture.h"

namespace kqnav::fixture {
namespace {

namespace mf = kqnav::mesh;
namespace rfx = kqroute::fixture;
namespace gfx = kqroute::guidefixture;

// Guide numbers of the map's roads start here, after those of the sample network.
constexpr uint32_t kFirstGuide = 2000;
// Ends of roads of neighbouring meshes this close (1e-6 degree) meet: the mesh heights are not a
// whole number of units, so a south edge lies up to 2 units off its neighbour's north edge.
constexpr int32_t kEdgeSnap = 4;
// Largest step between two points of a guide record (16-bit steps, 1e-6 degree).
constexpr int64_t kMaxStep = 30000;

struct WorldPt {
  int32_t lon, lat;
  bool operator<(const WorldPt& o) const { return lon != o.lon ? lon < o.lon : lat < o.lat; }
  bool operator==(const WorldPt& o) const { return lon == o.lon && lat == o.lat; }
};

struct MapRoad {
  const MeshEntry* mesh;
  const MeshLine* line;
  std::vector<WorldPt> pts;  // in driving order of the route road
  uint32_t guide;
  uint16_t start = 0, end = 0;  // route nodes
};

double Metres(const WorldPt& a, const WorldPt& b) {
  return rfx::Metres(a.lon, a.lat, b.lon, b.lat);
}

double LineMetres(const std::vector<WorldPt>& p) {
  double m = 0;
  for (size_t i = 1; i < p.size(); ++i) m += Metres(p[i - 1], p[i]);
  return m;
}

// Compass bearing (degrees clockwise from north) from a to b.
double Bearing(const WorldPt& a, const WorldPt& b) {
  const double lat = (a.lat + b.lat) / 2.0 * 3.14159265358979323846 / 180.0 / 1e6;
  const double dx = (static_cast<double>(b.lon) - a.lon) * std::cos(lat);
  const double dy = static_cast<double>(b.lat) - a.lat;
  double d = std::atan2(dx, dy) * 180.0 / 3.14159265358979323846;
  return d < 0 ? d + 360.0 : d;
}

// Prompt code of a turn from bearing `in` to bearing `out`: none when going on straight, else the
// move by the angle (right turns clockwise).
uint8_t TurnSound(double in, double out) {
  double d = std::fmod(out - in + 540.0, 360.0) - 180.0;
  const bool right = d > 0;
  d = std::fabs(d);
  if (d < 25) return 0;
  if (d < 60) return right ? 73 : 79;
  if (d < 135) return right ? 74 : 78;
  if (d < 170) return right ? 75 : 77;
  return 76;
}

// Route class by the map's display kind (cheaper classes for the main roads) and guide class.
uint8_t RouteClass(uint8_t kind) {
  switch (kind) {
    case kRoadExpressway:
      return 0;
    case kRoadNational:
      return 1;
    case kRoadMain:
      return 2;
    case kRoadOneWay:
      return 3;
    case kRoadMinor:
      return 4;
    default:
      return 5;
  }
}
uint8_t GuideClass(uint8_t kind) {
  switch (kind) {
    case kRoadExpressway:
      return 10;
    case kRoadNational:
      return 12;
    case kRoadMain:
      return 14;
    default:
      return 16;
  }
}

// A point on the edge of a level-0 mesh (within the snap).
bool OnEdge(const MeshEntry& e, const WorldPt& p) {
  const int32_t west = mf::MeshWest(0, e.column), east = mf::MeshWest(0, e.column + 1);
  const int32_t north = mf::MeshNorth(0, e.row), south = mf::MeshNorth(0, e.row + 1);
  auto near = [](int32_t v, int32_t edge) { return std::abs(v - edge) <= kEdgeSnap; };
  return near(p.lon, west) || near(p.lon, east) || near(p.lat, north) || near(p.lat, south);
}

}  // namespace

bool WriteRouteDataOfRoads(const std::string& mapRoot, const std::vector<MeshEntry>& meshes,
                           int32_t bias) {
  // The map's level-0 roads, meshes in number order.
  std::vector<const MeshEntry*> level0;
  for (const MeshEntry& e : meshes)
    if (e.level == 0 && !e.noRecord && e.rawRecord.empty()) level0.push_back(&e);
  std::sort(level0.begin(), level0.end(),
            [](const MeshEntry* a, const MeshEntry* b) { return a->MeshNo() < b->MeshNo(); });
  std::vector<MapRoad> roads;
  uint32_t guide = kFirstGuide;
  for (const MeshEntry* e : level0) {
    const int32_t west = mf::MeshWest(0, e->column), north = mf::MeshNorth(0, e->row);
    for (const MeshLine& l : e->content.roads) {
      if (l.pts.size() < 2) continue;
      MapRoad r{e, &l, {}, guide++};
      for (const LocalPoint& p : l.pts)
        r.pts.push_back({west + mf::kUnitX[0] * p.first, north - mf::kUnitY[0] * p.second});
      if (l.dir == 3) std::reverse(r.pts.begin(), r.pts.end());
      roads.push_back(std::move(r));
    }
  }

  // Nodes: road ends per mesh, then the pairs of ends across mesh edges.
  std::map<int, rfx::Mesh> byMesh;
  std::map<std::pair<int, WorldPt>, uint16_t> nodeAt;
  std::map<std::pair<int, WorldPt>, std::vector<size_t>> endsAt;  // roads ending there
  for (const MeshEntry* e : level0) byMesh[e->MeshNo()].number = static_cast<uint32_t>(e->MeshNo());
  for (size_t i = 0; i < roads.size(); ++i) {
    const int m = roads[i].mesh->MeshNo();
    endsAt[{m, roads[i].pts.front()}].push_back(i);
    if (!(roads[i].pts.back() == roads[i].pts.front()))
      endsAt[{m, roads[i].pts.back()}].push_back(i);
  }
  // Ends on a mesh edge, alone there, meet the lone end of a road of the neighbouring mesh.
  struct Pair {
    int meshA, meshB;
    WorldPt a, b;
  };
  std::vector<Pair> pairs;
  std::vector<std::pair<int, WorldPt>> edgeEnds;
  std::map<int, const MeshEntry*> entryOf;
  for (const MeshEntry* e : level0) entryOf[e->MeshNo()] = e;
  for (const auto& [key, list] : endsAt)
    if (list.size() == 1 && OnEdge(*entryOf[key.first], key.second)) edgeEnds.push_back(key);
  std::vector<bool> used(edgeEnds.size(), false);
  for (size_t i = 0; i < edgeEnds.size(); ++i) {
    for (size_t j = i + 1; j < edgeEnds.size() && !used[i]; ++j) {
      const auto& a = edgeEnds[i];
      const auto& b = edgeEnds[j];
      if (used[j] || a.first == b.first || std::abs(a.second.lon - b.second.lon) > kEdgeSnap ||
          std::abs(a.second.lat - b.second.lat) > kEdgeSnap)
        continue;
      pairs.push_back({a.first, b.first, a.second, b.second});
      used[i] = used[j] = true;
    }
  }
  for (const Pair& p : pairs) {
    rfx::Mesh& a = byMesh[p.meshA];
    rfx::Mesh& b = byMesh[p.meshB];
    const uint16_t na =
        a.AddNode(kqroute::fmt::kNodeBorder, static_cast<uint16_t>(a.borders.size()));
    const uint16_t nb =
        b.AddNode(kqroute::fmt::kNodeBorder, static_cast<uint16_t>(b.borders.size()));
    a.borders.push_back(rfx::Border{0, nb, b.number, 0, 0});
    b.borders.push_back(rfx::Border{0, na, a.number, 0, 0});
    nodeAt[{p.meshA, p.a}] = na;
    nodeAt[{p.meshB, p.b}] = nb;
  }
  for (const auto& [key, list] : endsAt) {
    if (nodeAt.count(key) != 0) continue;
    nodeAt[key] = byMesh[key.first].AddNode();
  }
  for (auto& [key, id] : nodeAt) {
    rfx::Node& n = byMesh[key.first].nodes[id];
    n.lon = key.second.lon;
    n.lat = key.second.lat;
  }

  // Route roads, with ids equal to the map's road ids (gaps filled with closed roads).
  for (MapRoad& r : roads) {
    const int m = r.mesh->MeshNo();
    r.start = nodeAt[{m, r.pts.front()}];
    r.end = nodeAt[{m, r.pts.back()}];
  }
  std::map<std::pair<int, uint16_t>, const MapRoad*> byId;
  for (const MapRoad& r : roads) byId[{r.mesh->MeshNo(), r.line->roadId}] = &r;
  for (const auto& [key, r] : byId) {
    rfx::Mesh& mesh = byMesh[key.first];
    while (mesh.roads.size() < key.second) mesh.roads.push_back(rfx::Road{0, 0, 0, 0, 0});
    rfx::Road road;
    road.start = r->start;
    road.end = r->end;
    road.guide = r->guide;
    road.travel = r->line->dir == mf::kDirBoth ? kqroute::fmt::kTwoWay : kqroute::fmt::kOneWay;
    road.cls = RouteClass(r->line->kind);
    road.heading = static_cast<uint16_t>(std::lround(Bearing(r->pts.front(), r->pts.back())) % 360);
    road.length = static_cast<uint32_t>(std::max(1L, std::lround(10.0 * LineMetres(r->pts))));
    const uint16_t id = mesh.AddRoad(road);
    for (size_t b = 0; b < mesh.borders.size(); ++b) {
      // A border node holds the one road that ends at it.
      for (const uint16_t n : {road.start, road.end})
        if ((mesh.nodes[n].flags & kqroute::fmt::kNodeBorder) && mesh.nodes[n].record == b)
          mesh.borders[b].road = id;
    }
  }

  // Guide records: points, class, name, and the turns into the roads met at either end.
  std::map<WorldPt, std::vector<const MapRoad*>> atPoint;  // across meshes: ends within the snap
  for (const MapRoad& r : roads) {
    atPoint[r.pts.front()].push_back(&r);
    if (!(r.pts.back() == r.pts.front())) atPoint[r.pts.back()].push_back(&r);
  }
  auto meeting = [&](const WorldPt& p) {
    std::vector<const MapRoad*> v;
    for (auto it = atPoint.lower_bound({p.lon - kEdgeSnap, INT32_MIN});
         it != atPoint.end() && it->first.lon <= p.lon + kEdgeSnap; ++it)
      if (std::abs(it->first.lat - p.lat) <= kEdgeSnap)
        v.insert(v.end(), it->second.begin(), it->second.end());
    return v;
  };
  gfx::GuideData g;
  for (const MapRoad& r : roads) {
    gfx::Record rec;
    rec.cls = GuideClass(r.line->kind);
    rec.form = 1;
    rec.coding = 1;
    rec.roadId = static_cast<int16_t>(r.line->roadId);
    rec.meshKey = static_cast<uint32_t>(r.mesh->MeshNo());
    // Points in 16-bit steps: long segments get points between their ends.
    rec.points.push_back({r.pts[0].lon, r.pts[0].lat});
    for (size_t k = 1; k < r.pts.size(); ++k) {
      const WorldPt& a = r.pts[k - 1];
      const WorldPt& b = r.pts[k];
      const int64_t dx = int64_t{b.lon} - a.lon, dy = int64_t{b.lat} - a.lat;
      const int64_t steps =
          std::max<int64_t>(1, (std::max(std::abs(dx), std::abs(dy)) + kMaxStep - 1) / kMaxStep);
      for (int64_t q = 1; q <= steps; ++q)
        rec.points.push_back({static_cast<int32_t>(a.lon + dx * q / steps),
                              static_cast<int32_t>(a.lat + dy * q / steps)});
    }
    rec.length = static_cast<int32_t>(std::lround(LineMetres(r.pts)));
    // Its name as the map names it where the map's text indices are words of the sample POI
    // library's dictionary, which the guide data's names are read with (the town's names): the
    // same indices as 16-bit little-endian words. Other maps' names (the sample city's) are not
    // in it: one of its road names for each.
    if (!r.line->name.empty() && !gfx::SampleNameText(r.line->name).empty()) {
      for (uint16_t u : r.line->name) {
        rec.name.push_back(static_cast<uint8_t>(u));
        rec.name.push_back(static_cast<uint8_t>(u >> 8));
      }
    } else if (!r.line->name.empty()) {
      rec.name = gfx::SampleRoadName(r.line->name[0]).words;
    }
    // Turns at the end reached driving along the points, then at the other end (the road driven
    // against them, when it is two-way).
    for (int side = 0; side < 2; ++side) {
      const size_t n = r.pts.size();
      const WorldPt at = side == 0 ? r.pts[n - 1] : r.pts[0];
      const double in =
          side == 0 ? Bearing(r.pts[n - 2], r.pts[n - 1]) : Bearing(r.pts[1], r.pts[0]);
      for (const MapRoad* o : meeting(at)) {
        if (o == &r || rec.conns.size() >= 60) continue;
        const bool fromStart = std::abs(o->pts.front().lon - at.lon) <= kEdgeSnap &&
                               std::abs(o->pts.front().lat - at.lat) <= kEdgeSnap;
        if (!fromStart && o->line->dir != mf::kDirBoth) continue;  // entered against its way
        const size_t m = o->pts.size();
        const double out =
            fromStart ? Bearing(o->pts[0], o->pts[1]) : Bearing(o->pts[m - 1], o->pts[m - 2]);
        gfx::Conn c;
        c.road = o->guide;
        c.sound = TurnSound(in, out);
        rec.conns.push_back(c);
      }
    }
    g.records[r.guide] = std::move(rec);
  }

  // The sample network's meshes stay beside the map's.
  rfx::Network net = rfx::SampleNetwork();
  for (auto& [no, mesh] : byMesh) {
    net.levels[0].meshes.push_back(std::move(mesh));
    net.levels[0].meshCount =
        std::max<uint32_t>(net.levels[0].meshCount, static_cast<uint32_t>(no) + 1);
  }
  rfx::Bytes index, data;
  rfx::BuildFiles(net, bias, &index, &data);
  Bytes head(KQ_FILEHEAD_SIZE, 0);
  const char* version = "V 1.00";
  std::copy(version, version + 6, head.begin() + KQ_FILEHEAD_OFF_VERSION);
  std::copy(head.begin(), head.begin() + std::min<size_t>(head.size(), 124), index.begin());
  return rfx::WriteRouteBytes(mapRoot, index, data) && gfx::WriteGuideFiles(mapRoot, g, bias);
}

}  // namespace kqnav::fixture
