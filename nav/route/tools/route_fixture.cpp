#include "route_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <random>

namespace kqroute::fixture {

using namespace kqroute::fmt;

namespace {

void Put16At(Bytes* b, size_t off, uint16_t v) { Put16(b->data() + off, v); }
void Put32At(Bytes* b, size_t off, uint32_t v) { Put32(b->data() + off, v); }
void Append16(Bytes* b, uint16_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}

bool WriteWhole(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = b.empty() || std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

struct Tables {
  Bytes t[kTables];
};

// Appends a junction's roads and bans; fills the node/cross record's counts and indices.
void PutJunction(const Junction& j, Tables* t, uint8_t* rec, bool cross) {
  const auto listIdx = static_cast<uint16_t>(t->t[kRoadList].size() / 2);
  const auto timedIdx = static_cast<uint16_t>(t->t[kTimedBan].size() / 16);
  const auto banIdx = static_cast<uint16_t>(t->t[kBan].size() / 4);
  for (uint16_t r : j.roads) Append16(&t->t[kRoadList], r);
  for (const Ban& b : j.bans) {
    Append16(&t->t[kBan], b.from);
    Append16(&t->t[kBan], b.to);
  }
  for (const TimedBan& b : j.timed) {
    Bytes e(16, 0);
    Put16(e.data(), b.from);
    Put16(e.data() + 2, b.to);
    e[kTimedOffWindows] = static_cast<uint8_t>(
        b.windowCount >= 0 ? b.windowCount : static_cast<int>(b.windows.size()));
    for (size_t w = 0; w < b.windows.size() && w < kMaxWindows; ++w)
      Put16(e.data() + kTimedOffWindow0 + 2 * w, b.windows[w]);
    t->t[kTimedBan].insert(t->t[kTimedBan].end(), e.begin(), e.end());
  }
  rec[0] = static_cast<uint8_t>((j.roads.size() & 0xF) | (j.timed.size() & 0xF) << 4);
  if (cross)
    rec[1] = static_cast<uint8_t>(j.bans.size());
  else
    rec[1] = static_cast<uint8_t>(rec[1] | (j.bans.size() & 0x1F));
  Put16(rec + kNodeOffIndex, listIdx);
  Put16(rec + kNodeOffTimed, timedIdx);
  Put16(rec + kNodeOffBan, banIdx);
}

}  // namespace

uint16_t Mesh::AddRoad(const Road& r) {
  const auto id = static_cast<uint16_t>(roads.size());
  roads.push_back(r);
  if (r.start < nodes.size() && !(nodes[r.start].flags & (kNodeCross | kNodeBorder)))
    nodes[r.start].j.roads.push_back(id);
  if (r.end < nodes.size() && r.end != r.start &&
      !(nodes[r.end].flags & (kNodeCross | kNodeBorder)))
    nodes[r.end].j.roads.push_back(id);
  return id;
}

uint16_t Mesh::AddNode(uint8_t flags, uint16_t record) {
  nodes.push_back(Node{flags, record, {}});
  return static_cast<uint16_t>(nodes.size() - 1);
}

void EncodeMesh(const Mesh& m, Bytes* head, Bytes* part) {
  Tables t;
  for (const Node& n : m.nodes) {
    uint8_t rec[8] = {};
    rec[1] = n.flags;
    if (n.flags & (kNodeCross | kNodeBorder))
      Put16(rec + kNodeOffIndex, n.record);
    else
      PutJunction(n.j, &t, rec, false);
    t.t[kNode].insert(t.t[kNode].end(), rec, rec + 8);
  }
  for (const Junction& c : m.crosses) {
    uint8_t rec[8] = {};
    PutJunction(c, &t, rec, true);
    t.t[kCross].insert(t.t[kCross].end(), rec, rec + 8);
  }
  for (const Border& b : m.borders) {
    Bytes e(16, 0);
    Put16(e.data() + kBorderOffRoad, b.road);
    Put16(e.data() + kBorderOffNode, b.node);
    Put32(e.data() + kBorderOffMesh, b.mesh);
    Put16(e.data() + kBorderOffUpNode, b.upNode);
    Put32(e.data() + kBorderOffUpMesh, b.upMesh);
    t.t[kBorder].insert(t.t[kBorder].end(), e.begin(), e.end());
  }
  for (const Road& r : m.roads) {
    Bytes e(24, 0);
    Put16(e.data() + kRoadOffStart, r.start);
    Put16(e.data() + kRoadOffEnd, r.end);
    Put32(e.data() + kRoadOffGuide, r.guide);
    Put16(e.data() + kRoadOffFurther, r.further);
    e[kRoadOffTravel] = r.travel;
    e[kRoadOffClassRank] = static_cast<uint8_t>(r.cls << 4 | (r.rank & 0xF));
    e[kRoadOffKind] = r.kind & 7;
    Put16(e.data() + kRoadOffInside, r.inside);
    e[kRoadOffWidth] = r.width;
    e[kRoadOffForm] = static_cast<uint8_t>(r.form << 4);
    Put16(e.data() + kRoadOffHeading, r.heading);
    Put32(e.data() + kRoadOffLength, r.length);
    t.t[kRoad].insert(t.t[kRoad].end(), e.begin(), e.end());
  }
  head->assign(kMeshHeadSize, 0);
  Put32At(head, kHeadOffMeshNo, m.number);
  part->clear();
  for (int i = 0; i < kTables; ++i) {
    Put16At(head, kHeadOffCounts + 2 * i, static_cast<uint16_t>(t.t[i].size() / kElemSize[i]));
    part->insert(part->end(), t.t[i].begin(), t.t[i].end());
  }
}

Bytes InflatedBlock(const std::vector<const Mesh*>& meshes) {
  Bytes heads, parts;
  Append16(&heads, static_cast<uint16_t>(meshes.size()));
  for (const Mesh* m : meshes) {
    Bytes h, p;
    EncodeMesh(*m, &h, &p);
    heads.insert(heads.end(), h.begin(), h.end());
    parts.insert(parts.end(), p.begin(), p.end());
  }
  heads.insert(heads.end(), parts.begin(), parts.end());
  return heads;
}

Bytes StoredBlock(const Bytes& inflated) {
  uLongf len = compressBound(inflated.size());
  Bytes out(kBlockHeadSize + len);
  if (compress(out.data() + kBlockHeadSize, &len, inflated.data(), inflated.size()) != Z_OK)
    return {};
  out.resize(kBlockHeadSize + len);
  Put32(out.data(), static_cast<uint32_t>(len));
  Put32(out.data() + 4, static_cast<uint32_t>(inflated.size()));
  return out;
}

void BuildFiles(const Network& net, int32_t bias, Bytes* index, Bytes* data) {
  index->assign(kIndexHeadSize, 0);
  data->assign(16, 0);  // blocks start after a small head
  auto addBlock = [&](const std::vector<const Mesh*>& ms) {
    const auto off = static_cast<uint32_t>(data->size() + bias);
    const Bytes b = StoredBlock(InflatedBlock(ms));
    data->insert(data->end(), b.begin(), b.end());
    return off;
  };
  const int per = std::max(1, net.meshesPerBlock);
  for (int l = 0; l < kLevels; ++l) {
    const Level& lv = net.levels[l];
    std::vector<const Mesh*> ms;
    for (const Mesh& m : lv.meshes) ms.push_back(&m);
    std::sort(ms.begin(), ms.end(),
              [](const Mesh* a, const Mesh* b) { return a->number < b->number; });
    std::map<uint32_t, uint32_t> endOff, transitOff;
    for (size_t i = 0; i < ms.size(); i += per) {
      std::vector<const Mesh*> g(ms.begin() + i, ms.begin() + std::min(ms.size(), i + per));
      const uint32_t off = addBlock(g);
      for (const Mesh* m : g) endOff[m->number] = off;
    }
    if (l == 0) {
      // Transit blocks group the meshes differently: the first alone, then `per` at a time.
      for (size_t i = 0; i < ms.size();) {
        const size_t n = i == 0 ? 1 : per;
        std::vector<const Mesh*> g(ms.begin() + i, ms.begin() + std::min(ms.size(), i + n));
        const uint32_t off = addBlock(g);
        for (const Mesh* m : g) transitOff[m->number] = off;
        i += n;
      }
    }
    const auto table = static_cast<uint32_t>(index->size());
    Put32At(index, kLevelRecOff + kLevelRecSize * l + kLevelOffCount, lv.meshCount);
    Put32At(index, kLevelRecOff + kLevelRecSize * l + kLevelOffTable, lv.noTable ? 0 : table);
    Bytes entries(static_cast<size_t>(kMeshEntrySize) * lv.meshCount, 0);
    for (const auto& [no, off] : endOff) {
      if (no == 0 || no > lv.meshCount) continue;
      Put32(entries.data() + kMeshEntrySize * (no - 1), off);
      if (l == 0) Put32(entries.data() + kMeshEntrySize * (no - 1) + 4, transitOff[no]);
    }
    index->insert(index->end(), entries.begin(), entries.end());
  }
  if (!net.levels[2].meshes.empty()) {
    std::vector<const Mesh*> ms;
    for (const Mesh& m : net.levels[2].meshes) ms.push_back(&m);
    Put32At(index, kPreloadOff, addBlock(ms));
  }
}

bool WriteRouteBytes(const std::string& mapRoot, const Bytes& index, const Bytes& data) {
  return WriteWhole(mapRoot + "idx/rouidx.dat", index) &&
         WriteWhole(mapRoot + "china/route.dat", data);
}

bool WriteRouteFiles(const std::string& mapRoot, const Network& net, int32_t bias) {
  Bytes index, data;
  BuildFiles(net, bias, &index, &data);
  return WriteRouteBytes(mapRoot, index, data);
}

Network SampleNetwork() {
  Network net;
  net.meshesPerBlock = 2;
  const uint32_t a = GridMesh(100, 200), b = GridMesh(100, 201), up = 7;
  Level& l0 = net.levels[0];
  l0.meshCount = GridMesh(101, 0);
  // Mesh A: a chain 1-2-3 with a side road at 2, a cross node pair 4/5 and a border node 6.
  Mesh ma;
  ma.number = a;
  for (int i = 0; i < 3; ++i) ma.AddNode();
  ma.crosses.push_back(Junction{});
  const uint16_t c4 = ma.AddNode(kNodeCross, 1), c5 = ma.AddNode(kNodeCross, 1);
  ma.borders.push_back(Border{});
  const uint16_t bA = ma.AddNode(kNodeBorder, 0);
  uint32_t guide = 1000;
  auto road = [&](Mesh& m, uint16_t s, uint16_t e, uint32_t len, uint8_t travel = kTwoWay,
                  uint16_t heading = 90) {
    Road r;
    r.start = s;
    r.end = e;
    r.guide = guide;
    r.further = 1;
    guide += 2;
    r.travel = travel;
    r.length = len;
    r.heading = heading;
    return m.AddRoad(r);
  };
  const uint16_t r1 = road(ma, 1, 2, 1200);
  const uint16_t r2 = road(ma, 2, 3, 800, kOneWay);
  const uint16_t r3 = road(ma, 2, c4, 500, kTwoWay, 0);
  const uint16_t r4 = road(ma, c4, c5, 100);
  const uint16_t r5 = road(ma, c5, bA, 700);
  road(ma, 3, 1, 3000, 0);  // closed
  ma.crosses[1].roads = {r3, r4, r5};
  ma.nodes[2].j.bans.push_back(Ban{r1, r2});
  ma.nodes[2].j.timed.push_back(TimedBan{r3, r1, {static_cast<uint16_t>(14 | 4 << 8)}});
  (void)r2;
  // Mesh B: border node 1 and a road on to node 2.
  Mesh mb;
  mb.number = b;
  mb.borders.push_back(Border{});
  const uint16_t bB = mb.AddNode(kNodeBorder, 0);
  const uint16_t n2 = mb.AddNode();
  const uint16_t rb = road(mb, bB, n2, 900);
  ma.borders[0] = Border{r5, bB, b, 1, up};
  mb.borders[0] = Border{rb, bA, a, 1, up};
  l0.meshes = {ma, mb};
  // Level 1: one mesh with the upper node of the border and a road on.
  Level& l1 = net.levels[1];
  l1.meshCount = 10;
  Mesh mu;
  mu.number = up;
  const uint16_t u1 = mu.AddNode(), u2 = mu.AddNode();
  road(mu, u1, u2, 5000);
  l1.meshes = {mu};
  net.levels[2].meshCount = 0;
  return net;
}

double Metres(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  constexpr double kRadius = 6371000.0, kDeg = 3.14159265358979323846 / 180.0 / 1e6;
  const double midLat = (static_cast<double>(lat1) + lat2) / 2.0 * kDeg;
  const double dx = (static_cast<double>(lon2) - lon1) * kDeg * std::cos(midLat) * kRadius;
  const double dy = (static_cast<double>(lat2) - lat1) * kDeg * kRadius;
  return std::sqrt(dx * dx + dy * dy);
}

Network GridNetwork(const GridOptions& opt) {
  Network net;
  net.meshesPerBlock = opt.meshesPerBlock;
  std::mt19937 rng(opt.seed);
  auto pct = [&](int p) { return static_cast<int>(rng() % 100) < p; };
  const int n = opt.n;
  Level& l0 = net.levels[0];
  l0.meshCount = GridMesh(opt.rows, 0) + 1;
  uint32_t guide = 16;
  auto nodeOf = [&](int x, int y) { return static_cast<uint16_t>(1 + y * n + x); };
  // Each mesh is a block of (n + 1) x (n + 1) grid steps of about 115 m x 100 m from 110 E, 30 N,
  // its junctions one step in from its west and north sides; border nodes lie halfway between
  // neighbouring blocks' junctions.
  constexpr int32_t stepLon = 1200, stepLat = 900, kWest = 110000000, kNorth = 30000000;
  const int32_t kMeshLon = (n + 1) * stepLon, kMeshLat = (n + 1) * stepLat;
  auto length = [](const Node& a, const Node& b) {
    return std::max<uint32_t>(
        10, static_cast<uint32_t>(std::lround(10.0 * Metres(a.lon, a.lat, b.lon, b.lat))));
  };
  // Border nodes: east side of each row y and west side, per mesh.
  for (int mr = 0; mr < opt.rows; ++mr) {
    for (int mc = 0; mc < opt.cols; ++mc) {
      Mesh m;
      m.number = GridMesh(mr, mc);
      for (int i = 0; i < n * n; ++i) {
        const uint16_t id = m.AddNode();
        const int x = i % n, y = i / n;
        m.nodes[id].lon = kWest + mc * kMeshLon + (x + 1) * stepLon +
                          static_cast<int32_t>(rng() % (2 * (stepLon / 5) + 1)) - stepLon / 5;
        m.nodes[id].lat = kNorth - mr * kMeshLat - (y + 1) * stepLat +
                          static_cast<int32_t>(rng() % (2 * (stepLat / 5) + 1)) - stepLat / 5;
      }
      auto addRoad = [&](uint16_t s, uint16_t e, uint16_t heading) {
        Road r;
        r.start = s;
        r.end = e;
        r.guide = guide;
        r.further = static_cast<uint16_t>(rng() % 3);
        guide += r.further + 1u;
        r.length = length(m.nodes[s], m.nodes[e]);
        r.cls = pct(opt.slowPercent) ? 0 : static_cast<uint8_t>(1 + rng() % 5);
        r.heading = heading;
        r.travel = pct(opt.oneWayPercent) ? kOneWay : kTwoWay;
        if (r.travel == kOneWay && rng() % 2) {
          std::swap(r.start, r.end);
          r.heading = static_cast<uint16_t>((heading + 180) % 360);
        }
        return m.AddRoad(r);
      };
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          if (x + 1 < n) addRoad(nodeOf(x, y), nodeOf(x + 1, y), 90);
          if (y + 1 < n) addRoad(nodeOf(x, y), nodeOf(x, y + 1), 180);
        }
      l0.meshes.push_back(m);
    }
  }
  // Borders: the east column of a mesh meets the west column of the next one through a pair of
  // border nodes, each with one two-way road inward.
  auto meshAt = [&](int mr, int mc) -> Mesh& {
    return l0.meshes[static_cast<size_t>(mr * opt.cols + mc)];
  };
  for (int mr = 0; mr < opt.rows; ++mr) {
    for (int mc = 0; mc < opt.cols; ++mc) {
      for (int side = 0; side < 2; ++side) {
        const int nr = side == 0 ? mr : mr + 1, nc = side == 0 ? mc + 1 : mc;
        if (nr >= opt.rows || nc >= opt.cols) continue;
        Mesh& a = meshAt(mr, mc);
        Mesh& b = meshAt(nr, nc);
        for (int k = 0; k < n; k += 2) {
          const uint16_t inA = side == 0 ? nodeOf(n - 1, k) : nodeOf(k, n - 1);
          const uint16_t inB = side == 0 ? nodeOf(0, k) : nodeOf(k, 0);
          const uint16_t bA = a.AddNode(kNodeBorder, static_cast<uint16_t>(a.borders.size()));
          const uint16_t bB = b.AddNode(kNodeBorder, static_cast<uint16_t>(b.borders.size()));
          // Both border nodes on the shared edge, halfway between the inner nodes.
          const Node &na = a.nodes[inA], &nb = b.nodes[inB];
          const int32_t lon = side == 0 ? kWest + nc * kMeshLon : (na.lon + nb.lon) / 2;
          const int32_t lat = side == 0 ? (na.lat + nb.lat) / 2 : kNorth - nr * kMeshLat;
          a.nodes[bA].lon = b.nodes[bB].lon = lon;
          a.nodes[bA].lat = b.nodes[bB].lat = lat;
          Road ra;
          ra.start = inA;
          ra.end = bA;
          ra.guide = guide++;
          ra.length = length(a.nodes[inA], a.nodes[bA]);
          ra.heading = side == 0 ? 90 : 180;
          const uint16_t roadA = a.AddRoad(ra);
          Road rb;
          rb.start = bB;
          rb.end = inB;
          rb.guide = guide++;
          rb.length = length(b.nodes[bB], b.nodes[inB]);
          rb.heading = ra.heading;
          const uint16_t roadB = b.AddRoad(rb);
          a.borders.push_back(Border{roadA, bB, b.number, 0, 0});
          b.borders.push_back(Border{roadB, bA, a.number, 0, 0});
        }
      }
    }
  }
  return net;
}

Network LayeredGridNetwork(const LayeredOptions& opt) {
  Network net = GridNetwork(opt.grid);
  std::mt19937 rng(opt.seed);
  auto pct = [&](int p) { return static_cast<int>(rng() % 100) < p; };
  const int n = opt.grid.n;
  const int rows = opt.grid.rows, cols = opt.grid.cols;
  Level& l0 = net.levels[0];
  auto rowOf = [](uint32_t number) { return static_cast<int>((number - 1) / kGridColumns); };
  auto colOf = [](uint32_t number) { return static_cast<int>((number - 1) % kGridColumns); };
  // Road attributes, turn rules and crossings of level 0.
  for (Mesh& m : l0.meshes) {
    for (size_t r = 1; r < m.roads.size(); ++r) {
      Road& rd = m.roads[r];
      if (pct(opt.attributePercent)) {
        rd.cls = static_cast<uint8_t>(rng() % 16);
        rd.rank = static_cast<uint8_t>(rng() % 8);
        rd.kind = static_cast<uint8_t>(rng() % 10 < 7 ? 0 : 1 + rng() % 5);
        rd.form = static_cast<uint8_t>(rng() % 4 == 0 ? 1 : 0);
        rd.width = static_cast<uint8_t>(rng() % 20);
      }
      if (pct(opt.insidePercent)) rd.inside = static_cast<uint16_t>(1 + rng() % 5);
      if (pct(opt.closedPercent)) rd.travel = 0;
    }
    const auto grid = static_cast<uint16_t>(n * n);
    for (uint16_t v = 1; v <= grid; ++v) {
      Node& node = m.nodes[v];
      const std::vector<uint16_t>& rs = node.j.roads;
      if (rs.size() >= 2 && pct(opt.banPercent))
        node.j.bans.push_back(Ban{rs[rng() % rs.size()], rs[rng() % rs.size()]});
      if (rs.size() >= 2 && pct(opt.timedPercent)) {
        TimedBan t{rs[rng() % rs.size()], rs[rng() % rs.size()], {}};
        const int windows = 1 + static_cast<int>(rng() % 2);
        for (int w = 0; w < windows; ++w)
          t.windows.push_back(static_cast<uint16_t>(rng() % 48 | (1 + rng() % 16) << 8));
        node.j.timed.push_back(t);
      }
      if (pct(opt.delayPercent)) node.flags |= kNodeDelay;
    }
    for (uint16_t v = 1; v <= grid; ++v) {
      const int x = (v - 1) % n;
      const auto w = static_cast<uint16_t>(v + 1);
      if (x + 1 >= n || (m.nodes[v].flags & kNodeCross) || (m.nodes[w].flags & kNodeCross) ||
          !pct(opt.crossPercent))
        continue;
      Junction c;
      for (uint16_t r : m.nodes[v].j.roads) c.roads.push_back(r);
      for (uint16_t r : m.nodes[w].j.roads)
        if (std::find(c.roads.begin(), c.roads.end(), r) == c.roads.end()) c.roads.push_back(r);
      if (c.roads.size() > 15) continue;
      if (pct(50))
        c.bans.push_back(Ban{c.roads[rng() % c.roads.size()], c.roads[rng() % c.roads.size()]});
      const auto rec = static_cast<uint16_t>(m.crosses.size());
      m.crosses.push_back(c);
      m.nodes[v].flags = m.nodes[w].flags = kNodeCross;
      m.nodes[v].record = m.nodes[w].record = rec;
    }
  }
  // Level 1: one mesh per 2 x 2 level-0 meshes; an upper node for each chosen border pair, placed
  // at the pair's inner junction on the lower-numbered side.
  struct Pos {
    int x, y;
  };
  const int cols1 = (cols + 1) / 2, rows1 = (rows + 1) / 2;
  Level& l1 = net.levels[1];
  l1.meshCount = static_cast<uint32_t>(rows1 * cols1);
  l1.meshes.resize(static_cast<size_t>(rows1 * cols1));
  std::vector<std::vector<Pos>> pos1(l1.meshes.size(), std::vector<Pos>{{0, 0}});
  for (size_t i = 0; i < l1.meshes.size(); ++i) l1.meshes[i].number = static_cast<uint32_t>(i + 1);
  std::map<uint32_t, size_t> index0;
  for (size_t i = 0; i < l0.meshes.size(); ++i) index0[l0.meshes[i].number] = i;
  for (Mesh& a : l0.meshes) {
    for (Border& ba : a.borders) {
      if (ba.mesh < a.number) continue;
      Mesh& b = l0.meshes[index0.at(ba.mesh)];
      Border& bb = b.borders[b.nodes[ba.node].record];
      const uint16_t inner = a.roads[ba.road].start;
      const int ar = rowOf(a.number), ac = colOf(a.number);
      const bool river = ac == opt.riverAfterColumn && colOf(b.number) == ac + 1;
      if (!river && !pct(opt.upPercent)) continue;
      if (river) {
        const uint16_t innerB = b.roads[bb.road].end;
        ba.node = innerB;
        bb.node = inner;
      }
      const Pos p{ac * n + (inner - 1) % n, ar * n + (inner - 1) / n};
      const size_t k = static_cast<size_t>((ar / 2) * cols1 + ac / 2);
      const uint16_t up = l1.meshes[k].AddNode();
      pos1[k].push_back(p);
      ba.upNode = bb.upNode = up;
      ba.upMesh = bb.upMesh = l1.meshes[k].number;
      if (river) {
        // Each bank has its own upper node, in the level-1 mesh above it.
        const int br = rowOf(b.number), bc = colOf(b.number);
        const size_t kb = static_cast<size_t>((br / 2) * cols1 + bc / 2);
        bb.upNode = l1.meshes[kb].AddNode();
        bb.upMesh = l1.meshes[kb].number;
        pos1[kb].push_back(Pos{p.x + 1, p.y});
      }
    }
  }
  uint32_t guide = 1000000;
  auto link = [&](Mesh& m, uint16_t s, uint16_t e, Pos ps, Pos pe, uint8_t travel) {
    Road r;
    r.start = s;
    r.end = e;
    r.guide = guide;
    r.further = static_cast<uint16_t>(rng() % 2);
    guide += r.further + 1u;
    r.travel = travel;
    r.cls = static_cast<uint8_t>(1 + rng() % 3);
    r.length = static_cast<uint32_t>(std::abs(pe.x - ps.x) + std::abs(pe.y - ps.y)) * 1100 + 300;
    const int dx = pe.x - ps.x, dy = pe.y - ps.y;
    r.heading = static_cast<uint16_t>(std::abs(dx) >= std::abs(dy) ? (dx >= 0 ? 90 : 270)
                                                                   : (dy >= 0 ? 180 : 0));
    return m.AddRoad(r);
  };
  // Joins the given nodes of a mesh in order of position, with a chord to every third node on.
  auto weave = [&](Mesh& m, std::vector<uint16_t> nodes, const std::vector<Pos>& pos) {
    std::sort(nodes.begin(), nodes.end(), [&](uint16_t u, uint16_t v) {
      return pos[u].y != pos[v].y ? pos[u].y < pos[v].y : pos[u].x < pos[v].x;
    });
    for (size_t i = 1; i < nodes.size(); ++i) {
      link(m, nodes[i - 1], nodes[i], pos[nodes[i - 1]], pos[nodes[i]],
           pct(10) ? kOneWay : kTwoWay);
      if (i >= 3 && pct(50))
        link(m, nodes[i - 3], nodes[i], pos[nodes[i - 3]], pos[nodes[i]], kTwoWay);
    }
  };
  for (size_t k = 0; k < l1.meshes.size(); ++k) {
    std::vector<uint16_t> ups;
    for (uint16_t u = 1; u < l1.meshes[k].nodes.size(); ++u) ups.push_back(u);
    weave(l1.meshes[k], ups, pos1[k]);
  }
  // Borders between neighbouring level-1 meshes, each pair with an upper node in level 2.
  Level& l2 = net.levels[2];
  Mesh top;
  top.number = 1;
  std::vector<Pos> pos2{{0, 0}};
  for (int r = 0; r < rows1; ++r) {
    for (int c = 0; c < cols1; ++c) {
      for (int side = 0; side < 2; ++side) {
        const int nr = side == 0 ? r : r + 1, nc = side == 0 ? c + 1 : c;
        if (nr >= rows1 || nc >= cols1) continue;
        const size_t ia = static_cast<size_t>(r * cols1 + c),
                     ib = static_cast<size_t>(nr * cols1 + nc);
        Mesh& a = l1.meshes[ia];
        Mesh& b = l1.meshes[ib];
        if (a.nodes.size() < 2 || b.nodes.size() < 2) continue;
        // The node of each side nearest to the other mesh.
        auto nearest = [&](size_t m, Pos toward) {
          uint16_t best = 1;
          for (uint16_t u = 1; u < l1.meshes[m].nodes.size(); ++u) {
            if (l1.meshes[m].nodes[u].flags & kNodeBorder) continue;
            const Pos p = pos1[m][u], q = pos1[m][best];
            if (std::abs(p.x - toward.x) + std::abs(p.y - toward.y) <
                std::abs(q.x - toward.x) + std::abs(q.y - toward.y))
              best = u;
          }
          return best;
        };
        const Pos edge{side == 0 ? nc * 2 * n : c * 2 * n + n,
                       side == 0 ? r * 2 * n + n : nr * 2 * n};
        const uint16_t inA = nearest(ia, edge), inB = nearest(ib, edge);
        const uint16_t bA = a.AddNode(kNodeBorder, static_cast<uint16_t>(a.borders.size()));
        const uint16_t bB = b.AddNode(kNodeBorder, static_cast<uint16_t>(b.borders.size()));
        pos1[ia].push_back(edge);
        pos1[ib].push_back(edge);
        const uint16_t roadA = link(a, inA, bA, pos1[ia][inA], edge, kTwoWay);
        const uint16_t roadB = link(b, bB, inB, edge, pos1[ib][inB], kTwoWay);
        // Every other level-1 crossing of the river is closed too, with an upper node on each
        // bank, so that some routes climb on to level 2.
        const bool river = side == 0 && 2 * c + 1 == opt.riverAfterColumn && r % 2 == 0;
        const uint16_t up = top.AddNode();
        pos2.push_back(edge);
        const uint16_t upB = river ? top.AddNode() : up;
        if (river) pos2.push_back(Pos{edge.x + 1, edge.y});
        a.borders.push_back(Border{roadA, river ? inB : bB, b.number, up, top.number});
        b.borders.push_back(Border{roadB, river ? inA : bA, a.number, upB, top.number});
      }
    }
  }
  if (top.nodes.size() > 1) {
    std::vector<uint16_t> ups;
    for (uint16_t u = 1; u < top.nodes.size(); ++u) ups.push_back(u);
    weave(top, ups, pos2);
    l2.meshCount = 1;
    l2.meshes = {top};
  }
  return net;
}

}  // namespace kqroute::fixture
