// A generated town per level-0 mesh, drawn like a city map: a river and a lake, parks, built-up
// blocks, a street grid of the five road kinds with a ring road and one-way streets, lanes, a
// railway and POIs; generalised into the level-1 and level-2 meshes that hold it.
//
// Each town is laid out in the level-0 local units of its mesh (x east 0..31,250, y south
// 0..27,777) and kept inside it, so it also lies inside the coarser meshes holding that mesh (the
// three grids share their edges).
#include <algorithm>
#include <cmath>
#include <map>
#include <iterator>
#include <set>
#include <vector>

#include "map_fixture.h"
#include "map_mesh_format.h"
#include "nav_fixture.h"

namespace kqnav::fixture {
namespace {

namespace mf = kqnav::mesh;

constexpr int kW = 31250, kH = 27777;  // mesh size in level-0 units
// Streets each way of every town, and their spacing: about 340 m x 300 m for the 31 streets of
// the default town; more streets are set closer to fit the mesh.
int m_iTownStreets = 31;
int Streets() { return m_iTownStreets; }
int StepX() { return m_iTownStreets <= 31 ? 1000 : 31000 / m_iTownStreets; }
int StepY() { return m_iTownStreets <= 31 ? 900 : 27900 / m_iTownStreets; }
constexpr int kRailKind = 21;
constexpr int kLaneKind = 22;
// Towns on a block of 4 x 4 level-0 meshes from the sample centre's: the 2 x 2 level-1 meshes
// holding them are all town.
constexpr int kTownBlock = 4;

// Deterministic generator (no dependence on the standard library's distributions).
struct Rng {
  uint32_t s;
  uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  int Range(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1));
  }
};

struct Pt {
  int x, y;  // level-0 local units
};
using Poly = std::vector<Pt>;

struct TownLine {
  uint8_t kind;
  uint8_t dir;
  bool road;  // road block (else a detail line)
  uint16_t name;
  Poly pts;
};
struct TownArea {
  uint8_t kind;
  Poly pts;  // closed
};
struct TownPoi {
  uint8_t cls;
  Pt at;
  uint16_t name;
};
struct Town {
  std::vector<TownLine> lines;
  std::vector<TownArea> areas;
  std::vector<TownPoi> pois;
};

int StreetX(int i) { return 500 + i * StepX(); }
int StreetY(int j) { return 450 + j * StepY(); }

// River centre line and half width.
double RiverY(double x, int seed) {
  return 6200 + 1400 * std::sin(x / 3100.0 + seed) + 250 * std::sin(x / 1400.0);
}
constexpr int kRiverHalf = 260;

struct Lake {
  double cx, cy, rx, ry;
  bool Inside(double x, double y, double grow = 0) const {
    const double dx = (x - cx) / (rx + grow), dy = (y - cy) / (ry + grow);
    return dx * dx + dy * dy <= 1.0;
  }
};

bool NearRiver(double x, double y, int seed, double margin) {
  return std::fabs(y - RiverY(x, seed)) < kRiverHalf + margin;
}

uint8_t StreetKind(int i, bool vertical) {
  if (i == 15) return kRoadNational;
  if (i % 6 == 0) return kRoadMain;
  if (vertical ? i % 6 == 3 : i % 6 == 2) return kRoadOneWay;
  return kRoadMinor;
}

Poly Closed(Poly p) {
  p.push_back(p.front());
  return p;
}

// The whole town, or (outline) only what its level-2 form keeps: water, the ring road and the
// national roads.
Town MakeTown(int seed, bool outline = false) {
  Town t;
  Rng rng{static_cast<uint32_t>(12345 + 7919 * seed)};
  const Lake lake{21500.0 + 600 * (seed % 4), 11800.0, 1900.0, 1500.0};
  const uint16_t names = static_cast<uint16_t>(3000 + 200 * seed);

  // Water: the river as a band cut into short, nearly convex pieces, then the lake; drawn last.
  std::vector<TownArea> water;
  for (int x0 = 0; x0 < kW; x0 += 800) {
    const int x1 = std::min(kW, x0 + 800);
    Poly north, south;
    for (int x = x0; x <= x1; x += 200) {
      const int xc = std::min(x, x1);
      const int y = static_cast<int>(RiverY(xc, seed));
      north.push_back({xc, y - kRiverHalf});
      south.push_back({xc, y + kRiverHalf});
    }
    Poly band = north;
    for (auto it = south.rbegin(); it != south.rend(); ++it) band.push_back(*it);
    water.push_back({kAreaWater, Closed(band)});
  }
  {
    Poly ring;
    for (int k = 0; k < 48; ++k) {
      const double a = 2 * M_PI * k / 48;
      ring.push_back(
          {static_cast<int>(lake.cx + lake.rx * std::cos(a) * (1 + 0.08 * std::sin(3 * a))),
           static_cast<int>(lake.cy + lake.ry * std::sin(a))});
    }
    water.push_back({kAreaWater, Closed(ring)});
  }

  // Blocks: parks in clusters and around the lake, built-up blocks elsewhere, lanes inside.
  if (!outline) {
    std::vector<int> park(Streets() * Streets(), 0);
    for (int k = 0; k < 14; ++k) {
      const int i0 = rng.Range(1, Streets() - 4), j0 = rng.Range(1, Streets() - 4);
      for (int i = i0; i < i0 + rng.Range(1, 3); ++i)
        for (int j = j0; j < j0 + rng.Range(1, 2); ++j) park[j * Streets() + i] = 1;
    }
    for (int j = 0; j + 1 < Streets(); ++j) {
      for (int i = 0; i + 1 < Streets(); ++i) {
        const int x0 = StreetX(i), x1 = StreetX(i + 1), y0 = StreetY(j), y1 = StreetY(j + 1);
        const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
        if (NearRiver(cx, cy, seed, 450)) continue;
        const bool nearLake = lake.Inside(cx, cy, 700);
        if (lake.Inside(cx, cy, 150)) continue;
        const int inset = 70;
        if (park[j * Streets() + i] || nearLake) {
          t.areas.push_back({kAreaGreen, Closed({{x0 + inset, y0 + inset},
                                                 {x1 - inset, y0 + inset},
                                                 {x1 - inset, y1 - inset},
                                                 {x0 + inset, y1 - inset}})});
          t.lines.push_back({kLaneKind,
                             mf::kDirBoth,
                             false,
                             0,
                             {{x0 + inset, y0 + inset},
                              {(x0 + x1) / 2, (y0 + y1) / 2 + 80},
                              {x1 - inset, y1 - inset}}});
          continue;
        }
        // A built-up block: corners nudged a little so the map does not look ruled.
        const int d = rng.Range(0, 60);
        t.areas.push_back({kAreaBuiltUp, Closed({{x0 + inset + d, y0 + inset},
                                                 {x1 - inset, y0 + inset + d / 2},
                                                 {x1 - inset - d / 2, y1 - inset},
                                                 {x0 + inset, y1 - inset - d}})});
        t.lines.push_back({kLaneKind,
                           mf::kDirBoth,
                           false,
                           0,
                           {{x0 + inset, (y0 + y1) / 2}, {x1 - inset, (y0 + y1) / 2}}});
        if ((i + j) % 3 == 0)
          t.lines.push_back({kLaneKind,
                             mf::kDirBoth,
                             false,
                             0,
                             {{(x0 + x1) / 2, y0 + inset}, {(x0 + x1) / 2, y1 - inset}}});
        // Shops: one in the middle of every built-up block, a second by a corner of every third.
        t.pois.push_back({static_cast<uint8_t>(1 + (i + j) % 7),
                          {(x0 + x1) / 2, (y0 + y1) / 2},
                          static_cast<uint16_t>(names + 150 + (i * 31 + j) % 97)});
        if ((i * 7 + j * 3) % 3 == 0) {
          t.pois.push_back({static_cast<uint8_t>(1 + (i + j) % 7),
                            {x0 + 2 * inset, y0 + 2 * inset},
                            static_cast<uint16_t>(names + 250 + (i * 13 + j) % 89)});
        }
      }
    }
  }

  t.areas.insert(t.areas.end(), water.begin(), water.end());

  // Street links between crossings. Minor links over water are left out; the main roads bridge it.
  auto addLink = [&](uint8_t kind, int index, Pt a, Pt b, bool vertical) {
    const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
    if (lake.Inside(mx, my, 120)) return;
    const bool crossesRiver = vertical ? (RiverY(a.x, seed) + kRiverHalf > std::min(a.y, b.y) &&
                                          RiverY(a.x, seed) - kRiverHalf < std::max(a.y, b.y))
                                       : NearRiver(a.x, a.y, seed, 60) ||
                                             NearRiver(b.x, b.y, seed, 60) ||
                                             NearRiver(mx, my, seed, 60);
    if (crossesRiver && (kind == kRoadMinor || kind == kRoadOneWay)) return;
    if (outline && kind != kRoadNational) return;
    uint8_t dir = mf::kDirBoth;
    if (kind == kRoadOneWay) dir = index % 12 < 6 ? mf::kDirForward : 3;
    t.lines.push_back(
        {kind, dir, true, static_cast<uint16_t>(names + (vertical ? 0 : 50) + index), {a, b}});
  };
  for (int i = 0; i < Streets(); ++i) {
    for (int j = 0; j + 1 < Streets(); ++j)
      addLink(StreetKind(i, true), i, {StreetX(i), StreetY(j)}, {StreetX(i), StreetY(j + 1)}, true);
  }
  for (int j = 0; j < Streets(); ++j) {
    for (int i = 0; i + 1 < Streets(); ++i)
      addLink(StreetKind(j, false), j, {StreetX(i), StreetY(j)}, {StreetX(i + 1), StreetY(j)},
              false);
  }
  // Ring road (expressway) in 16 links, and a railway across the town in pieces.
  const double rcx = 15600, rcy = 13900, rrx = 11500, rry = 10200;
  for (int k = 0; k < 16; ++k) {
    Poly link;
    for (int s = 0; s <= 5; ++s) {
      const double a = 2 * M_PI * (k * 5 + s) / 80;
      link.push_back(
          {static_cast<int>(rcx + rrx * std::cos(a)), static_cast<int>(rcy + rry * std::sin(a))});
    }
    t.lines.push_back(
        {kRoadExpressway, mf::kDirBoth, true, static_cast<uint16_t>(names + 120), link});
  }
  if (outline) return t;
  for (int k = 0; k < 24; ++k) {
    const int x0 = k * kW / 24, x1 = (k + 1) * kW / 24 - 1;
    auto y = [&](int x) { return 1500 + x * (kH - 3000) / kW; };
    t.lines.push_back({static_cast<uint8_t>(kRailKind),
                       mf::kDirBoth,
                       false,
                       0,
                       {{x0, y(x0)}, {(x0 + x1) / 2, y((x0 + x1) / 2) + 40}, {x1, y(x1)}}});
  }
  // Footpaths along both river banks.
  for (int x0 = 0; x0 < kW; x0 += 1600) {
    for (int side : {-1, 1}) {
      Poly path;
      for (int x = x0; x <= std::min(kW, x0 + 1600); x += 400)
        path.push_back({x, static_cast<int>(RiverY(x, seed)) + side * (kRiverHalf + 60)});
      t.lines.push_back({kLaneKind, mf::kDirBoth, false, 0, path});
    }
  }
  return t;
}

// Local coordinates of a town point (level-0 units of mesh (c0, r0)) in a mesh of `level`.
struct Frame {
  int32_t west0, north0;  // the town's level-0 mesh
  int32_t west, north;    // the target mesh
  int level;
  LocalPoint Map(Pt p) const {
    const int64_t lon = west0 + int64_t{mf::kUnitX[0]} * p.x,
                  lat = north0 - int64_t{mf::kUnitY[0]} * p.y;
    return {static_cast<int16_t>((lon - west) / mf::kUnitX[level]),
            static_cast<int16_t>((north - lat) / mf::kUnitY[level])};
  }
};

// A name of three text indices the sample POI dictionary decodes: two of its first eight
// characters, then `suffix` (9 road, 10 shop).
std::vector<uint16_t> TextUnits(uint32_t n, uint16_t suffix) {
  return {static_cast<uint16_t>(1 + n % 8), static_cast<uint16_t>(1 + (n / 8) % 8), suffix};
}
constexpr uint16_t kSuffixRoad = 9, kSuffixShop = 10;

// POI of the town at a data level: classes 36..42 (35..41 on the coarse levels), shown from
// levels 6..9 at level 0, one in five with an image word.
MeshPoint ToPoi(const Frame& f, const TownPoi& p, int level) {
  MeshPoint m;
  const uint32_t k = p.name;
  m.cls = static_cast<uint8_t>((level == 0 ? 36 : 35) + k % 7);
  m.level = static_cast<uint8_t>(level == 0 ? 6 + k % 4 : 0);
  m.emphasis = k % 5 == 0 ? 1 + k % 6 : 0;
  const LocalPoint l = f.Map(p.at);
  m.x = static_cast<uint16_t>(l.first);
  m.y = static_cast<uint16_t>(l.second);
  m.name = TextUnits(k, kSuffixShop);
  return m;
}

// Points of a polyline in a level's units with consecutive repeats dropped.
std::vector<LocalPoint> Convert(const Frame& f, const Poly& p) {
  std::vector<LocalPoint> out;
  for (const Pt& q : p) {
    const LocalPoint l = f.Map(q);
    if (out.empty() || out.back() != l) out.push_back(l);
  }
  return out;
}

MeshLine ToLine(const Frame& f, const TownLine& l, uint16_t id) {
  MeshLine m;
  m.kind = l.kind;
  m.dir = l.dir;
  m.linkType = 0;  // plain streets: no link type, no road attribute
  m.roadId = id;
  m.label = id;
  m.nameLevel = l.kind == kRoadMinor || l.kind == kRoadOneWay ? 8 : 7;
  m.pts = Convert(f, l.pts);
  if (l.name != 0) m.name = TextUnits(l.name, kSuffixRoad);
  return m;
}

// Quarter (0..3) of a level-0 local point.
int QuarterOf(Pt p) { return (p.y >= kH / 2 ? 2 : 0) + (p.x >= kW / 2 ? 1 : 0); }

MeshContent Level0(const Town& t, const Frame& f) {
  MeshContent c;
  c.quartered = true;
  uint16_t roadId = 1, lineId = 1;
  for (const TownLine& l : t.lines) {
    if (l.road) {
      c.roads.push_back(ToLine(f, l, roadId++));
      continue;
    }
    MeshLine m = ToLine(f, l, lineId++);
    c.parts[QuarterOf(l.pts.front())].lines.push_back(std::move(m));
  }
  for (const TownArea& a : t.areas) {
    MeshArea m;
    m.kind = a.kind;
    m.pts = Convert(f, a.pts);
    c.parts[QuarterOf(a.pts.front())].areas.push_back(std::move(m));
  }
  for (const TownPoi& p : t.pois) c.parts[QuarterOf(p.at)].points.push_back(ToPoi(f, p, 0));
  return c;
}

// Generalised town for a coarse mesh: whole streets of the main kinds (links merged), the ring,
// water, parks, and the built-up blocks merged into districts of `district` x `district` blocks.
// The districts go under every area of the mesh, the last made lowest: they are appended to
// `under`, which the caller puts in front of the mesh's areas, reversed, once its towns are added
// (a front insertion a town would move every area of the towns before it).
void AddCoarse(const Town& t, const Frame& f, MeshContent* c, uint16_t* roadId,
               std::vector<MeshArea>* under) {
  const bool l2 = f.level == 2;
  auto keepKind = [&](uint8_t kind) {
    if (kind == kRoadExpressway || kind == kRoadNational) return true;
    return !l2 && kind == kRoadMain;
  };
  // Merge the links of each street (same kind and name) into one polyline, in order.
  std::map<std::pair<int, int>, Poly> streets;
  for (const TownLine& l : t.lines) {
    if (!l.road || !keepKind(l.kind)) continue;
    if (l.kind == kRoadExpressway) {
      c->roads.push_back(ToLine(f, l, (*roadId)++));
      continue;
    }
    Poly& s = streets[{l.kind, l.name}];
    if (s.empty()) s.push_back(l.pts.front());
    s.push_back(l.pts.back());
  }
  for (auto& [key, pts] : streets) {
    TownLine l{static_cast<uint8_t>(key.first), mf::kDirBoth, true,
               static_cast<uint16_t>(key.second), pts};
    MeshLine m = ToLine(f, l, (*roadId)++);
    if (m.pts.size() >= 2) c->roads.push_back(std::move(m));
  }
  MeshPart& part = c->parts[0];
  // Every fourth POI at level 1, every sixteenth at level 2.
  for (size_t i = 0; i < t.pois.size(); i += l2 ? 16 : 4) {
    const LocalPoint l = f.Map(t.pois[i].at);
    if (l.first >= 0 && l.second >= 0 && l.first <= kW && l.second <= kH)
      part.points.push_back(ToPoi(f, t.pois[i], f.level));
  }
  const int district = l2 ? 30 : 5;
  // A district keeps the blocks' inset from a street this level draws and from the town's edge;
  // across a street it leaves out it meets the next district, so no strip of ground shows there.
  auto inset = [&](int street, bool vertical) {
    const bool edge = street == 0 || street == Streets() - 1;
    return edge || keepKind(StreetKind(street, vertical)) ? 70 : 0;
  };
  for (const TownArea& a : t.areas) {
    if (a.kind == kAreaBuiltUp) continue;
    if (l2 && a.kind == kAreaGreen) continue;
    MeshArea m;
    m.kind = a.kind;
    m.pts = Convert(f, a.pts);
    if (m.pts.size() >= 4) part.areas.push_back(std::move(m));
  }
  for (int j = 0; j + 1 < Streets(); j += district) {
    for (int i = 0; i + 1 < Streets(); i += district) {
      const int i1 = std::min(Streets() - 1, i + district),
                j1 = std::min(Streets() - 1, j + district);
      MeshArea m;
      m.kind = kAreaBuiltUp;
      const int west = StreetX(i) + inset(i, true), east = StreetX(i1) - inset(i1, true);
      const int north = StreetY(j) + inset(j, false), south = StreetY(j1) - inset(j1, false);
      m.pts = Convert(f, Closed({{west, north}, {east, north}, {east, south}, {west, south}}));
      under->push_back(std::move(m));
    }
  }
}

// Countryside around the towns (every level): two regional roads, a lane, a wood and a pond, in
// the mesh's own local units.
MeshContent Countryside(int seed) {
  MeshContent c;
  auto road = [&](uint16_t id, uint8_t kind, std::vector<LocalPoint> pts) {
    MeshLine m;
    m.kind = kind;
    m.roadId = id;
    m.label = id;
    m.nameLevel = 8;
    m.pts = std::move(pts);
    m.name = TextUnits(static_cast<uint32_t>(4000 + 10 * seed + id), kSuffixRoad);
    c.roads.push_back(std::move(m));
  };
  const int16_t wobble = static_cast<int16_t>(400 * (seed % 5));
  road(1, kRoadNational,
       {{0, static_cast<int16_t>(9000 + wobble)},
        {15000, 9800},
        {kW, static_cast<int16_t>(9000 - wobble)}});
  road(2, kRoadMain,
       {{static_cast<int16_t>(12000 + wobble), 0},
        {12500, 14000},
        {static_cast<int16_t>(11000 - wobble), kH}});
  road(3, kRoadMinor, {{2000, 20000}, {9000, 21500}, {16000, 20500}, {24000, 23000}});
  MeshArea wood;
  wood.kind = kAreaGreen;
  wood.pts = {{18000, 12000}, {26000, 12500}, {27000, 19000}, {19000, 18500}, {18000, 12000}};
  c.parts[0].areas.push_back(wood);
  MeshArea pond;
  pond.kind = kAreaWater;
  pond.pts = {{4000, 3000}, {6500, 3200}, {6800, 5200}, {4200, 5000}, {4000, 3000}};
  c.parts[0].areas.push_back(pond);
  MeshLine track;
  track.kind = kLaneKind;
  track.pts = {{20000, 2000}, {21000, 8000}, {23000, 11000}};
  c.parts[0].lines.push_back(track);
  return c;
}

}  // namespace

void SetTownStreets(int streets) { m_iTownStreets = std::clamp(streets, 8, 120); }

std::vector<MeshEntry> TownMeshes() {
  std::vector<MeshEntry> out;
  const int c0 = mf::ColumnOf(0, kCentreLon), r0 = mf::RowOf(0, kCentreLat);
  std::vector<std::pair<Town, std::pair<int, int>>> towns;
  for (int r = r0; r < r0 + kTownBlock; ++r) {
    for (int c = c0; c < c0 + kTownBlock; ++c)
      towns.push_back({MakeTown((r - r0) * kTownBlock + (c - c0)), {c, r}});
  }
  for (const auto& [town, cr] : towns) {
    MeshEntry e;
    e.level = 0;
    e.column = cr.first;
    e.row = cr.second;
    const int32_t w0 = mf::MeshWest(0, cr.first), n0 = mf::MeshNorth(0, cr.second);
    e.content = Level0(town, Frame{w0, n0, w0, n0, 0});
    out.push_back(std::move(e));
  }
  // A ring of countryside meshes around the towns, so no view near them meets a hole.
  for (int r = r0 - 1; r <= r0 + kTownBlock; ++r) {
    for (int c = c0 - 1; c <= c0 + kTownBlock; ++c) {
      if (r >= r0 && r < r0 + kTownBlock && c >= c0 && c < c0 + kTownBlock) continue;
      MeshEntry e;
      e.level = 0;
      e.column = c;
      e.row = r;
      e.content = Countryside(r * 3 + c);
      out.push_back(std::move(e));
    }
  }
  for (int level = 1; level < mf::kLevels; ++level) {
    // Every coarse mesh holding a town, each with the generalised towns it holds.
    std::map<std::pair<int, int>, MeshEntry> coarse;
    std::map<std::pair<int, int>, std::vector<MeshArea>> under;
    for (const auto& [town, cr] : towns) {
      const int32_t w0 = mf::MeshWest(0, cr.first), n0 = mf::MeshNorth(0, cr.second);
      const int c = mf::ColumnOf(level, w0 + 1000), r = mf::RowOf(level, n0 - 1000);
      MeshEntry& e = coarse[{c, r}];
      e.level = level;
      e.column = c;
      e.row = r;
      uint16_t id = static_cast<uint16_t>(e.content.roads.size() + 1);
      AddCoarse(town, Frame{w0, n0, mf::MeshWest(level, c), mf::MeshNorth(level, r), level},
                &e.content, &id, &under[{c, r}]);
    }
    if (level == 2) {
      // The level-2 meshes are towns throughout: every other level-0 mesh they hold adds the
      // level-2 form of a town of its own (its level-0 and level-1 detail is not written).
      for (auto& [key, e] : coarse) {
        const int cFirst = mf::ColumnOf(0, mf::MeshWest(2, key.first) + 1000);
        const int rFirst = mf::RowOf(0, mf::MeshNorth(2, key.second) - 1000);
        const int per = static_cast<int>(mf::kLonWid[2] / mf::kLonWid[0]);
        uint16_t id = static_cast<uint16_t>(e.content.roads.size() + 1);
        for (int r = rFirst; r < rFirst + per; ++r) {
          for (int c = cFirst; c < cFirst + per; ++c) {
            if (r >= r0 && r < r0 + kTownBlock && c >= c0 && c < c0 + kTownBlock) continue;
            const Town outline = MakeTown(r * 31 + c, true);
            AddCoarse(outline,
                      Frame{mf::MeshWest(0, c), mf::MeshNorth(0, r), mf::MeshWest(2, key.first),
                            mf::MeshNorth(2, key.second), 2},
                      &e.content, &id, &under[key]);
          }
        }
      }
    }
    for (auto& [key, districts] : under) {
      std::vector<MeshArea>& areas = coarse[key].content.parts[0].areas;
      areas.insert(areas.begin(), std::make_move_iterator(districts.rbegin()),
                   std::make_move_iterator(districts.rend()));
    }
    // Countryside in the 5 x 5 meshes around them.
    std::set<std::pair<int, int>> towns1;
    for (const auto& [key, e] : coarse) towns1.insert(key);
    for (const auto& [c, r] : towns1) {
      for (int dr = -2; dr <= 2; ++dr) {
        for (int dc = -2; dc <= 2; ++dc) {
          const std::pair<int, int> at{c + dc, r + dr};
          if (coarse.count(at) != 0) continue;
          MeshEntry& e = coarse[at];
          e.level = level;
          e.column = at.first;
          e.row = at.second;
          e.content = Countryside(at.second * 5 + at.first + level);
        }
      }
    }
    for (auto& [key, e] : coarse) out.push_back(std::move(e));
  }
  return out;
}

void StripLabels(std::vector<MeshEntry>* meshes) {
  for (MeshEntry& e : *meshes) {
    for (MeshLine& r : e.content.roads) r.name.clear();
    for (MeshPart& p : e.content.parts) {
      for (MeshLine& l : p.lines) l.name.clear();
      p.points.clear();
    }
  }
}

bool WriteTownMap(const std::string& mapRoot, int32_t bias, bool labels) {
  std::vector<MeshEntry> meshes = TownMeshes();
  if (!labels) StripLabels(&meshes);
  return WriteMeshes(mapRoot, meshes, bias) && WriteOverview(mapRoot, SampleOverview()) &&
         WriteRouteDataOfRoads(mapRoot, meshes, bias);
}

}  // namespace kqnav::fixture
