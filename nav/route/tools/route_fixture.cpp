/*
 * Builds synthetic road networks in memory and serialises them into the index and data files of a
 * route database. SampleNetwork, GridNetwork and LayeredGridNetwork fill levels with meshes;
 * EncodeMesh, InflatedBlock and StoredBlock turn meshes into tables, grouped blocks and
 * zlib-compressed blocks, and BuildFiles lays the blocks out and records their offsets. Ids are
 * positions in the mesh vectors, so elements must be added in order and not moved later. The grid
 * builders draw from seeded generators, so equal options reproduce the same network.
 * AddUpperLevels needs a finished level-0 grid, since it derives the main roads, upper meshes and
 * links between levels from it.
 */
#include "route_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <queue>
#include <random>

namespace kqroute::fixture {

using namespace kqroute::fmt;

namespace {

// Overwrites bytes that already exist, so the buffer must have been sized to cover off before the
// call.
void Put16At(Bytes* b, size_t off, uint16_t v) { Put16(b->data() + off, v); }
void Put32At(Bytes* b, size_t off, uint32_t v) { Put32(b->data() + off, v); }
// Grows the buffer by two bytes, low byte first: 0x0102 is stored as 02 01.
void Append16(Bytes* b, uint16_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}

bool WriteWhole(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // An empty buffer counts as written without calling fwrite, since data() of an empty vector may
  // be null.
  const bool ok = b.empty() || std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result matters because buffered bytes may reach the disk only at that point.
  return std::fclose(f) == 0 && ok;
}

// One growing byte buffer per table. The current size divided by the element size is the index the
// next element will get, which is how PutJunction finds the start of a junction's run.
struct Tables {
  Bytes t[kTables];
};

// Appends a junction's roads and bans; fills the node/cross record's counts and indices.
void PutJunction(const Junction& j, Tables* t, uint8_t* rec, bool cross) {
  // The three indices are taken before anything is appended, so they point at this junction's
  // first element. They are 16 bits wide, which limits each of these tables to 65536 addressable
  // elements per mesh.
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
    // A non-negative windowCount replaces the real number of windows, so a fixture can declare a
    // count that differs from the windows it stores.
    e[kTimedOffWindows] = static_cast<uint8_t>(
        b.windowCount >= 0 ? b.windowCount : static_cast<int>(b.windows.size()));
    for (size_t w = 0; w < b.windows.size() && w < kMaxWindows; ++w)
      Put16(e.data() + kTimedOffWindow0 + 2 * w, b.windows[w]);
    t->t[kTimedBan].insert(t->t[kTimedBan].end(), e.begin(), e.end());
  }
  // Two counts share the byte, roads in the low four bits and timed bans in the high four: 3 roads
  // and 1 timed ban give 0x13. A junction can therefore state at most 15 of either.
  rec[0] = static_cast<uint8_t>((j.roads.size() & 0xF) | (j.timed.size() & 0xF) << 4);
  // A cross record has the whole second byte for its ban count. A node record shares that byte
  // with its flags, so the count is limited to five bits and merged with what the caller already
  // put there.
  if (cross)
    rec[1] = static_cast<uint8_t>(j.bans.size());
  else
    rec[1] = static_cast<uint8_t>(rec[1] | (j.bans.size() & 0x1F));
  Put16(rec + kNodeOffIndex, listIdx);
  Put16(rec + kNodeOffTimed, timedIdx);
  Put16(rec + kNodeOffBan, banIdx);
}

}  // namespace

// The new id is the road's position in the vector. The road is also entered in the road list of
// both ends, except at cross and border nodes, whose encoded record refers to another table
// instead of a list of its own. A road that starts and ends at the same node is listed once, and
// an end that does not exist yet is skipped, so nodes must be added before their roads.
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

// The record is the index into the crosses or borders for nodes with those flags; EncodeMesh does
// not write it for plain nodes.
uint16_t Mesh::AddNode(uint8_t flags, uint16_t record) {
  nodes.push_back(Node{flags, record, {}});
  return static_cast<uint16_t>(nodes.size() - 1);
}

// Nodes are encoded before crosses, and both append to the same road list and ban tables, so the
// runs of the crosses follow those of the nodes.
void EncodeMesh(const Mesh& m, Bytes* head, Bytes* part) {
  Tables t;
  for (const Node& n : m.nodes) {
    uint8_t rec[8] = {};
    // The flags must be in place before PutJunction, which merges the ban count into this byte.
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
    // Class and rank share a byte: class 3 with rank 2 becomes 0x32.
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
  // The tables are joined without separators in index order, and the head stores how many elements
  // each has. A reader finds a table by adding up the sizes of those before it, so the order of
  // counts and tables must stay the same.
  for (int i = 0; i < kTables; ++i) {
    Put16At(head, kHeadOffCounts + 2 * i, static_cast<uint16_t>(t.t[i].size() / kElemSize[i]));
    part->insert(part->end(), t.t[i].begin(), t.t[i].end());
  }
}

// Lays out the mesh count in 16 bits, then all heads, then all table parts in the same mesh order.
// The heads are of fixed size, so they can be read before the position of any part is known.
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
  // compress takes the room available in len and returns the size used there, so the buffer starts
  // at the worst case and is cut down afterwards.
  uLongf len = compressBound(inflated.size());
  Bytes out(kBlockHeadSize + len);
  // The compressed bytes go after the space kept for the block head, which can be filled only once
  // their size is known. On failure the result is an empty block.
  if (compress(out.data() + kBlockHeadSize, &len, inflated.data(), inflated.size()) != Z_OK)
    return {};
  out.resize(kBlockHeadSize + len);
  // The head holds the compressed size first and the inflated size four bytes later, so a reader
  // knows how much to read and how much room to inflate into.
  Put32(out.data(), static_cast<uint32_t>(len));
  Put32(out.data() + 4, static_cast<uint32_t>(inflated.size()));
  return out;
}

// Builds both files in memory. The bias is added to every block offset that goes into the index,
// but the blocks themselves do not move: with bias 0 the first block is recorded at 16, with bias
// -16 at 0.
void BuildFiles(const Network& net, int32_t bias, Bytes* index, Bytes* data) {
  index->assign(kIndexHeadSize, 0);
  data->assign(16, 0);  // blocks start after a small head
  auto addBlock = [&](const std::vector<const Mesh*>& ms) {
    // The offset has to be taken before the insert, while the data size is still the block's
    // start.
    const auto off = static_cast<uint32_t>(data->size() + bias);
    const Bytes b = StoredBlock(InflatedBlock(ms));
    data->insert(data->end(), b.begin(), b.end());
    return off;
  };
  // At least one mesh per block, since a step of zero would keep the grouping loops from
  // advancing.
  const int per = std::max(1, net.meshesPerBlock);
  for (int l = 0; l < kLevels; ++l) {
    const Level& lv = net.levels[l];
    std::vector<const Mesh*> ms;
    for (const Mesh& m : lv.meshes) ms.push_back(&m);
    // Blocks hold runs of meshes in ascending number, whatever order the network lists them in.
    // Pointers are sorted so that the network stays untouched.
    std::sort(ms.begin(), ms.end(),
              [](const Mesh* a, const Mesh* b) { return a->number < b->number; });
    std::map<uint32_t, uint32_t> endOff, transitOff;
    for (size_t i = 0; i < ms.size(); i += per) {
      std::vector<const Mesh*> g(ms.begin() + i, ms.begin() + std::min(ms.size(), i + per));
      const uint32_t off = addBlock(g);
      for (const Mesh* m : g) endOff[m->number] = off;
    }
    // With five meshes and per = 2 the first grouping is {1,2} {3,4} {5} and this one {1} {2,3}
    // {4,5}. Each level-0 mesh is thus stored twice, and its two offsets usually lead to blocks
    // with different neighbours.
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
    // The table will start at the present end of the index, so this is read before the entries are
    // appended below.
    const auto table = static_cast<uint32_t>(index->size());
    Put32At(index, kLevelRecOff + kLevelRecSize * l + kLevelOffCount, lv.meshCount);
    // With noTable the level record gets 0 as its table offset, although the entries are still
    // appended to the index.
    Put32At(index, kLevelRecOff + kLevelRecSize * l + kLevelOffTable, lv.noTable ? 0 : table);
    // Entries start as zeros, so a number without a mesh keeps offset 0.
    Bytes entries(static_cast<size_t>(kMeshEntrySize) * lv.meshCount, 0);
    for (const auto& [no, off] : endOff) {
      // Entry no - 1 belongs to mesh no, so number 0 has no slot and numbers above meshCount would
      // lie past the table. Such meshes are stored in the data but get no entry.
      if (no == 0 || no > lv.meshCount) continue;
      Put32(entries.data() + kMeshEntrySize * (no - 1), off);
      if (l == 0) Put32(entries.data() + kMeshEntrySize * (no - 1) + 4, transitOff[no]);
    }
    index->insert(index->end(), entries.begin(), entries.end());
  }
  // All level-2 meshes are stored once more as a single block, whose offset goes in the index
  // head. Without level-2 meshes the field stays 0 from the initial fill.
  if (!net.levels[2].meshes.empty()) {
    std::vector<const Mesh*> ms;
    for (const Mesh& m : net.levels[2].meshes) ms.push_back(&m);
    Put32At(index, kPreloadOff, addBlock(ms));
  }
}

// The root is joined without a separator, so it must end in one, and both subdirectories must
// exist because fopen does not create them. The data file is not attempted when writing the index
// fails.
bool WriteRouteBytes(const std::string& mapRoot, const Bytes& index, const Bytes& data) {
  return WriteWhole(mapRoot + "idx/rouidx.dat", index) &&
         WriteWhole(mapRoot + "china/route.dat", data);
}

bool WriteRouteFiles(const std::string& mapRoot, const Network& net, int32_t bias) {
  Bytes index, data;
  BuildFiles(net, bias, &index, &data);
  return WriteRouteBytes(mapRoot, index, data);
}

// Builds a small fixed network by hand: two level-0 meshes joined by a border, with a one-way
// road, a closed road, a plain ban, a timed ban and a cross, plus one level-1 mesh above the
// border.
Network SampleNetwork() {
  Network net;
  net.meshesPerBlock = 2;
  const uint32_t a = GridMesh(100, 200), b = GridMesh(100, 201), up = 7;
  Level& l0 = net.levels[0];
  // BuildFiles leaves meshes numbered above this count out of the table, so it has to reach past
  // both mesh numbers in row 100.
  l0.meshCount = GridMesh(101, 0);
  // Mesh A: a chain 1-2-3 with a side road at 2, a cross node pair 4/5 and a border node 6.
  Mesh ma;
  ma.number = a;
  for (int i = 0; i < 3; ++i) ma.AddNode();
  ma.crosses.push_back(Junction{});
  // Both nodes name cross record 1, so the two together act as one junction.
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
    // Each road takes its guide number and, with further = 1, the one after it: the first road has
    // 1000 and 1001, the second starts at 1002.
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
  // AddRoad skips cross nodes, so the roads of the cross are listed by hand. r4, which joins the
  // two nodes, appears once.
  ma.crosses[1].roads = {r3, r4, r5};
  ma.nodes[2].j.bans.push_back(Ban{r1, r2});
  // The window value packs 14 in the low byte and 4 in the high byte, giving 0x040E.
  ma.nodes[2].j.timed.push_back(TimedBan{r3, r1, {static_cast<uint16_t>(14 | 4 << 8)}});
  (void)r2;
  // Mesh B: border node 1 and a road on to node 2.
  Mesh mb;
  mb.number = b;
  mb.borders.push_back(Border{});
  const uint16_t bB = mb.AddNode(kNodeBorder, 0);
  const uint16_t n2 = mb.AddNode();
  const uint16_t rb = road(mb, bB, n2, 900);
  // A border names its own road but the node and mesh on the other side, so both records can be
  // filled only when both meshes have their ids. This must happen before the meshes are copied
  // into the level. The last two values lead up to node 1 of the level-1 mesh.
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

// Treats the area as flat: longitude is shrunk by the cosine of the middle latitude, which is
// accurate enough over short distances. Coordinates are in millionths of a degree, so at 30
// degrees north 1200 units of longitude are about 115.6 m and 900 of latitude about 100.1 m.
double Metres(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  constexpr double kRadius = 6371000.0, kDeg = 3.14159265358979323846 / 180.0 / 1e6;
  // Converting to double before adding or subtracting keeps the 32-bit coordinates from
  // overflowing.
  const double midLat = (static_cast<double>(lat1) + lat2) / 2.0 * kDeg;
  const double dx = (static_cast<double>(lon2) - lon1) * kDeg * std::cos(midLat) * kRadius;
  const double dy = (static_cast<double>(lat2) - lat1) * kDeg * kRadius;
  return std::sqrt(dx * dx + dy * dy);
}

// Works in two passes: first all meshes with their inner junctions and roads, then the borders,
// which need both neighbours to exist. Inserting, removing or reordering a random draw changes
// everything generated after it for a given seed.
Network GridNetwork(const GridOptions& opt) {
  Network net;
  net.meshesPerBlock = opt.meshesPerBlock;
  std::mt19937 rng(opt.seed);
  // True in about p of 100 calls: never for 0, always for 100. It draws a number in either case,
  // so changing a percentage does not by itself shift the sequence.
  auto pct = [&](int p) { return static_cast<int>(rng() % 100) < p; };
  const int n = opt.n;
  Level& l0 = net.levels[0];
  l0.meshCount = GridMesh(opt.rows, 0) + 1;
  uint32_t guide = 16;
  // Relies on the first AddNode of a mesh returning 1 and on nodes being added row by row: with n
  // = 4, column 2 of row 1 is node 7.
  auto nodeOf = [&](int x, int y) { return static_cast<uint16_t>(1 + y * n + x); };
  // Each mesh is a block of (n + 1) x (n + 1) grid steps of about 115 m x 100 m from 110 E, 30 N,
  // its junctions one step in from its west and north sides; border nodes lie halfway between
  // neighbouring blocks' junctions.
  constexpr int32_t stepLon = 1200, stepLat = 900, kWest = 110000000, kNorth = 30000000;
  const int32_t kMeshLon = (n + 1) * stepLon, kMeshLat = (n + 1) * stepLat;
  // Lengths are in tenths of a metre, so 100 m gives 1000. The minimum of 10 keeps every generated
  // road from having zero length.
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
        // Each junction is shifted by up to a fifth of a step either way, 240 units here and 180
        // for latitude. That is less than half a step, so neighbours keep their order.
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
        // Reserves the road's guide number and the further ones after it: a road at 16 with
        // further = 2 moves the next one to 19.
        guide += r.further + 1u;
        r.length = length(m.nodes[s], m.nodes[e]);
        r.cls = pct(opt.slowPercent) ? 0 : static_cast<uint8_t>(1 + rng() % 5);
        r.heading = heading;
        r.travel = pct(opt.oneWayPercent) ? kOneWay : kTwoWay;
        // A one-way road is driven from start to end, so half of them are turned round to get both
        // directions. The heading turns with it, 90 to 270 or 180 to 0, while the length stays the
        // same.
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
      // Side 0 looks east and side 1 south, so each pair of neighbours is handled once, from its
      // west or north mesh. The outer edge of the grid gets no borders.
      for (int side = 0; side < 2; ++side) {
        const int nr = side == 0 ? mr : mr + 1, nc = side == 0 ? mc + 1 : mc;
        if (nr >= opt.rows || nc >= opt.cols) continue;
        Mesh& a = meshAt(mr, mc);
        Mesh& b = meshAt(nr, nc);
        // Only every second row or column crosses the border: with n = 4 those at 0 and 2.
        // AddUpperLevels ends its lines where a pair is missing.
        for (int k = 0; k < n; k += 2) {
          const uint16_t inA = side == 0 ? nodeOf(n - 1, k) : nodeOf(k, n - 1);
          const uint16_t inB = side == 0 ? nodeOf(0, k) : nodeOf(k, 0);
          // The record is the index the border will get when it is pushed at the end of this
          // round, so each new border node must be followed by exactly one push to the same mesh.
          const uint16_t bA = a.AddNode(kNodeBorder, static_cast<uint16_t>(a.borders.size()));
          const uint16_t bB = b.AddNode(kNodeBorder, static_cast<uint16_t>(b.borders.size()));
          // Both border nodes on the shared edge, halfway between the inner nodes.
          const Node &na = a.nodes[inA], &nb = b.nodes[inB];
          // The shared edge is the west or north edge of the second mesh. With n = 4 a mesh is
          // 6000 units wide, so the last column lies at 4800, the edge at 6000 and the next mesh's
          // first column at 7200, before the random shifts.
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
  // A separate generator leaves the underlying grid dependent on the grid options alone, so these
  // percentages can change without moving a junction.
  std::mt19937 rng(opt.seed);
  auto pct = [&](int p) { return static_cast<int>(rng() % 100) < p; };
  const int n = opt.grid.n;
  Level& l0 = net.levels[0];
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
      // The two draws in braces are evaluated from left to right, so the seed gives the same pair
      // on any compiler. They may pick the same road twice.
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
      // A pair is a node and its east neighbour, so the last column is passed over, as is a node
      // already in a cross. The percentage is tested last and thus draws only for pairs that
      // qualify.
      if (x + 1 >= n || (m.nodes[v].flags & kNodeCross) || (m.nodes[w].flags & kNodeCross) ||
          !pct(opt.crossPercent))
        continue;
      Junction c;
      for (uint16_t r : m.nodes[v].j.roads) c.roads.push_back(r);
      // The road between the two nodes is in both lists and must be kept once: two junctions of
      // four roads each give a cross of seven.
      for (uint16_t r : m.nodes[w].j.roads)
        if (std::find(c.roads.begin(), c.roads.end(), r) == c.roads.end()) c.roads.push_back(r);
      // PutJunction has four bits for the road count, so a larger cross could not be encoded.
      if (c.roads.size() > 15) continue;
      if (pct(50))
        c.bans.push_back(Ban{c.roads[rng() % c.roads.size()], c.roads[rng() % c.roads.size()]});
      const auto rec = static_cast<uint16_t>(m.crosses.size());
      m.crosses.push_back(c);
      // Assigning replaces the earlier flags, including a delay. The nodes' own lists and bans
      // stay in memory, but EncodeMesh now writes just the record index for them, and the cross
      // has its own bans.
      m.nodes[v].flags = m.nodes[w].flags = kNodeCross;
      m.nodes[v].record = m.nodes[w].record = rec;
    }
  }
  // Comes last because it resets class, form, access and direction on the main roads, reopening
  // those closed above.
  AddUpperLevels(&net, opt.grid, opt.levels);
  return net;
}

namespace {

// The level-0 junction graph of the main roads of a grid network, for the level-0 paths the upper
// links stand for: a vertex per node of every mesh, an arc per main road and direction it may be
// driven, weighted with its length (main roads are of class 1, whose factor is the same along
// them and on the upper roads), and the two nodes of a border pair joined both ways at no cost.
class JunctionGraph {
 public:
  // Numbers the vertices mesh by mesh and stores all arcs in one array. The first loop must finish
  // before the second, since a border may lead to a mesh that comes later in the list.
  JunctionGraph(const Level& l0, const std::vector<std::vector<bool>>& main) {
    base_.reserve(l0.meshes.size() + 1);
    uint32_t n = 0;
    for (size_t i = 0; i < l0.meshes.size(); ++i) {
      index_[l0.meshes[i].number] = i;
      base_.push_back(n);
      n += static_cast<uint32_t>(l0.meshes[i].nodes.size());
    }
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> out(n);
    for (size_t i = 0; i < l0.meshes.size(); ++i) {
      const Mesh& m = l0.meshes[i];
      for (size_t k = 1; k < m.roads.size(); ++k) {
        const Road& r = m.roads[k];
        // A road with neither travel bit is closed and gets no arc. The one-way bit allows just
        // start to end.
        if (!main[i][k] || (r.travel & (kOneWay | kTwoWay)) == 0) continue;
        const uint32_t c = r.length;
        out[V(i, r.start)].push_back({V(i, r.end), c});
        if ((r.travel & kOneWay) == 0) out[V(i, r.end)].push_back({V(i, r.start), c});
      }
      for (uint16_t v = 1; v < m.nodes.size(); ++v) {
        if (!(m.nodes[v].flags & kNodeBorder) || m.nodes[v].record >= m.borders.size()) continue;
        const Border& b = m.borders[m.nodes[v].record];
        const auto it = index_.find(b.mesh);
        if (it != index_.end()) out[V(i, v)].push_back({V(it->second, b.node), 0});
      }
    }
    // The arcs of vertex v occupy positions first_[v] up to, but not including, first_[v + 1], so
    // the extra entry at the end closes the last range.
    first_.assign(n + 1, 0);
    for (uint32_t v = 0; v < n; ++v) first_[v + 1] = first_[v] + out[v].size();
    arcs_.reserve(first_[n]);
    for (auto& o : out) arcs_.insert(arcs_.end(), o.begin(), o.end());
    dist_.assign(n, ~0ull);
    stamp_.assign(n, 0);
  }
  // The base is the total node count of the earlier meshes: if the first has 20 nodes, node 3 of
  // the second is vertex 23.
  uint32_t V(size_t mesh, uint16_t node) const { return base_[mesh] + node; }
  size_t MeshIndex(uint32_t number) const { return index_.at(number); }
  // The cost of the cheapest way from a to b (~0 when there is none).
  uint64_t Cost(uint32_t a, uint32_t b) {
    // A distance counts only if its stamp equals the current clock, so advancing the clock
    // discards the previous search without clearing the arrays.
    ++clock_;
    using Item = std::pair<uint64_t, uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
    auto relax = [&](uint32_t v, uint64_t d) {
      if (stamp_[v] != clock_ || d < dist_[v]) {
        stamp_[v] = clock_;
        dist_[v] = d;
        q.push({d, v});
      }
    };
    relax(a, 0);
    while (!q.empty()) {
      const auto [d, v] = q.top();
      q.pop();
      // A vertex improved after it was queued leaves its old entry behind, and the higher cost on
      // that entry shows it is out of date.
      if (d != dist_[v]) continue;
      if (v == b) return d;
      for (size_t k = first_[v]; k < first_[v + 1]; ++k) relax(arcs_[k].first, d + arcs_[k].second);
    }
    return ~0ull;
  }

 private:
  // Mesh number to position in the level.
  std::map<uint32_t, size_t> index_;
  std::vector<uint32_t> base_;
  std::vector<size_t> first_;
  std::vector<std::pair<uint32_t, uint32_t>> arcs_;
  std::vector<uint64_t> dist_;
  std::vector<uint32_t> stamp_;
  uint32_t clock_ = 0;
};

// A point of an upper road line: a level-0 junction, or a border pair the line crosses.
struct LinePoint {
  uint32_t v;          // level-0 vertex (a border pair: the node of its west or north mesh)
  int gx, gy;          // grid position in junction steps (a border pair: the east or south side's)
  bool crossing;       // a border pair
  size_t mesh, meshB;  // level-0 mesh of a junction; the two meshes of a border pair
  uint16_t node, nodeB;
};

// A crossing of an upper level's mesh border: the border nodes made on both sides.
struct Crossing {
  size_t meshA;
  uint16_t nodeA;
  size_t meshB;
  uint16_t nodeB;
  bool roadA = false, roadB = false;  // the border roads on each side were made
};

}  // namespace

// Marks the main roads of level 0, then builds levels 1 and 2 from lines along them. Each line is
// cut at junctions and mesh borders, and each piece becomes an upper road costing as much as the
// level-0 path below it. The network must come from GridNetwork with the same grid options, as
// node and mesh positions are computed from them.
void AddUpperLevels(Network* net, const GridOptions& grid, const UpperLevelOptions& up) {
  Level& l0 = net->levels[0];
  const int n = grid.n, rows = grid.rows, cols = grid.cols;
  // Line spacing in junctions and, below, mesh size in level-0 meshes for each level. Both level-2
  // values are multiples of the level-1 values, so level-2 lines run on main roads and level-2
  // borders coincide with level-1 borders. With mainEvery 2 and trunkEvery 3 the spacings are 2
  // and 6.
  const int sp[3] = {1, std::max(2, up.mainEvery),
                     std::max(2, up.mainEvery) * std::max(1, up.trunkEvery)};
  const int per[3] = {1, std::max(1, up.level1Meshes),
                      std::max(1, up.level1Meshes) * std::max(1, up.level2Meshes)};
  auto meshIndex = [&](int mr, int mc) { return static_cast<size_t>(mr * cols + mc); };
  auto nodeOf = [&](int x, int y) { return static_cast<uint16_t>(1 + y * n + x); };
  const int grid0 = n * n;
  // Main roads: the level-0 roads along every mainEvery-th row and column of junctions, and the
  // border roads where those lines cross mesh borders, are two-way roads of class 1, rank 0.
  std::vector<std::vector<bool>> main(l0.meshes.size());
  for (size_t i = 0; i < l0.meshes.size(); ++i) main[i].assign(l0.meshes[i].roads.size(), false);
  for (int mr = 0; mr < rows; ++mr)
    for (int mc = 0; mc < cols; ++mc) {
      Mesh& m = l0.meshes[meshIndex(mr, mc)];
      for (size_t k = 1; k < m.roads.size(); ++k) {
        Road& r = m.roads[k];
        // Ids from 1 to n * n are inner junctions and higher ones are border nodes.
        const bool ia = r.start >= 1 && r.start <= grid0, ib = r.end >= 1 && r.end <= grid0;
        if (!ia && !ib) continue;
        const uint16_t inner = ia ? r.start : r.end;
        const int x = (inner - 1) % n, y = (inner - 1) / n;
        bool row;  // the road runs along a row (east-west)
        if (ia && ib) {
          row = (r.start - 1) / n == (r.end - 1) / n;
        } else {
          // For a border road the direction comes from the neighbour: a mesh number one higher or
          // lower lies east or west, otherwise the neighbour lies north or south.
          const Border& bd = m.borders[m.nodes[ia ? r.end : r.start].record];
          row = bd.mesh == m.number + 1 || bd.mesh + 1 == m.number;
        }
        // Rows and columns are counted across the whole grid: with n = 4, local row 2 of mesh row
        // 1 is row 6.
        if (row ? (mr * n + y) % sp[1] != 0 : (mc * n + x) % sp[1] != 0) continue;
        r.cls = 1;
        r.rank = 0;
        r.kind = 0;
        r.form = 0;
        r.inside = 0;
        r.travel = kTwoWay;
        main[meshIndex(mr, mc)][k] = true;
      }
    }
  // Must follow the loop above, because the graph copies lengths and directions of the main roads
  // once.
  JunctionGraph graph(l0, main);
  // Starts the upper roads after the highest guide number that level 0 uses, including the further
  // numbers of each road.
  uint32_t guide = 0;
  for (const Mesh& m : l0.meshes)
    for (const Road& r : m.roads) guide = std::max<uint32_t>(guide, r.guide + r.further + 1u);
  // The border pair east of (or south of) mesh (mr, mc) on local row (column) k.
  auto borderPair = [&](int mr, int mc, bool east, int k, LinePoint* p) {
    const size_t ia = meshIndex(mr, mc);
    const Mesh& a = l0.meshes[ia];
    const uint16_t inner = east ? nodeOf(n - 1, k) : nodeOf(k, n - 1);
    const uint32_t other = east ? a.number + 1 : a.number + kGridColumns;
    for (uint16_t v = static_cast<uint16_t>(grid0 + 1); v < a.nodes.size(); ++v) {
      const Border& b = a.borders[a.nodes[v].record];
      if (b.mesh != other || (a.roads[b.road].start != inner && a.roads[b.road].end != inner))
        continue;
      *p = LinePoint{graph.V(ia, v),
                     east ? (mc + 1) * n : mc * n + k,
                     east ? mr * n + k : (mr + 1) * n,
                     true,
                     ia,
                     east ? meshIndex(mr, mc + 1) : meshIndex(mr + 1, mc),
                     v,
                     b.node};
      return true;
    }
    return false;
  };
  // The lines of level L: every sp[L]-th row and column, each as its junctions where it meets a
  // line of the other direction and the border pairs it crosses; a line ends where a mesh border
  // has no pair on it.
  auto lines = [&](int L) {
    std::vector<std::vector<LinePoint>> out;
    for (int horizontal = 0; horizontal < 2; ++horizontal) {
      const int across = horizontal ? rows * n : cols * n;
      const int meshes = horizontal ? cols : rows;
      for (int g = 0; g < across; g += sp[L]) {
        std::vector<LinePoint> line;
        const int outer = g / n, local = g % n;
        for (int k = 0; k < meshes; ++k) {
          const int mr = horizontal ? outer : k, mc = horizontal ? k : outer;
          for (int t = 0; t < n; ++t) {
            const int along = (horizontal ? mc : mr) * n + t;
            // With n = 4 and a spacing of 6, the line has points at 0, 6 and 12: the first
            // junction of mesh 0, the third of mesh 1 and the first of mesh 3.
            if (along % sp[L] != 0) continue;
            const int x = horizontal ? t : local, y = horizontal ? local : t;
            line.push_back(LinePoint{graph.V(meshIndex(mr, mc), nodeOf(x, y)),
                                     horizontal ? along : g, horizontal ? g : along, false,
                                     meshIndex(mr, mc), 0, nodeOf(x, y), 0});
          }
          if (k + 1 == meshes) break;
          LinePoint p{};
          if (borderPair(mr, mc, horizontal != 0, local, &p)) {
            // A crossing of level L: every border on level 1; on level 2 the borders of level 1.
            const int after = horizontal ? mc + 1 : mr + 1;
            // A pair inside a mesh of the level below is left out, but the line goes on through
            // it, and the path cost still includes the crossing.
            if (after % per[L - 1] == 0) line.push_back(p);
          } else {
            out.push_back(line);
            line.clear();
          }
        }
        out.push_back(line);
      }
    }
    return out;
  };
  // Level-L mesh of a level-0 mesh.
  auto upperMesh = [&](int L, size_t mesh0, int ucols) {
    const int mr = static_cast<int>(mesh0) / cols, mc = static_cast<int>(mesh0) % cols;
    return static_cast<size_t>((mr / per[L]) * ucols + mc / per[L]);
  };
  // Picks the nearest of the four main directions, east-west on a tie. Grid rows grow southward,
  // so a positive dy means 180.
  auto heading = [&](const LinePoint& a, const LinePoint& b) {
    int dx = b.gx - a.gx, dy = b.gy - a.gy;
    if (dx == 0 && dy == 0) {
      // A border pair and the junction just past it share a grid position: their places tell.
      const Node &na = l0.meshes[a.mesh].nodes[a.node], &nb = l0.meshes[b.mesh].nodes[b.node];
      dx = (nb.lon - na.lon) * 3;  // a step east (1200) and one south (900) weigh alike
      dy = (na.lat - nb.lat) * 4;
    }
    return static_cast<uint16_t>(std::abs(dx) >= std::abs(dy) ? (dx >= 0 ? 90 : 270)
                                                              : (dy >= 0 ? 180 : 0));
  };
  auto addRoad = [&](Mesh& m, uint16_t s, uint16_t e, uint64_t cost, uint16_t h, uint8_t travel) {
    Road r;
    r.start = s;
    r.end = e;
    r.guide = guide++;
    r.travel = travel;
    r.cls = 1;
    r.heading = h;
    r.length = static_cast<uint32_t>(std::min<uint64_t>(cost, 0xFFFFFFFFu));
    return m.AddRoad(r);
  };
  constexpr uint64_t kNone = ~0ull;
  std::map<uint32_t, Crossing> below;  // level-1 border pairs by the level-0 vertex of the crossing
  for (int L = 1; L <= 2; ++L) {
    Level& lv = net->levels[L];
    // Rounds up, so a partly filled last row or column still gets a mesh: five rows at two per
    // mesh give three.
    const int urows = (rows + per[L] - 1) / per[L], ucols = (cols + per[L] - 1) / per[L];
    lv.meshCount = static_cast<uint32_t>(urows * ucols);
    // All meshes are created at once, so the references taken below stay valid.
    lv.meshes.assign(static_cast<size_t>(urows * ucols), Mesh{});
    for (size_t i = 0; i < lv.meshes.size(); ++i)
      lv.meshes[i].number = static_cast<uint32_t>(i + 1);
    // Lets a row line and a column line that meet at a junction share one node, which connects
    // them on the upper level.
    std::map<std::pair<size_t, uint32_t>, uint16_t> plain;  // (mesh, level-0 vertex) -> node
    std::map<uint32_t, Crossing> made;
    auto plainNode = [&](size_t mesh, const LinePoint& p) {
      auto [it, fresh] = plain.try_emplace({mesh, p.v}, 0);
      if (fresh) {
        Mesh& m = lv.meshes[mesh];
        it->second = m.AddNode();
        m.nodes[it->second].lon = l0.meshes[p.mesh].nodes[p.node].lon;
        m.nodes[it->second].lat = l0.meshes[p.mesh].nodes[p.node].lat;
      }
      return it->second;
    };
    // The lower level's border records of a crossing lead up to these nodes.
    auto leadUp = [&](const LinePoint& p, uint16_t upA, uint32_t meshA, uint16_t upB,
                      uint32_t meshB) {
      if (L == 1) {
        Border& a = l0.meshes[p.mesh].borders[l0.meshes[p.mesh].nodes[p.node].record];
        Border& b = l0.meshes[p.meshB].borders[l0.meshes[p.meshB].nodes[p.nodeB].record];
        a.upNode = upA;
        a.upMesh = meshA;
        b.upNode = upB;
        b.upMesh = meshB;
        return;
      }
      const auto it = below.find(p.v);
      if (it == below.end()) return;
      Mesh& A = net->levels[1].meshes[it->second.meshA];
      Mesh& B = net->levels[1].meshes[it->second.meshB];
      Border& a = A.borders[A.nodes[it->second.nodeA].record];
      Border& b = B.borders[B.nodes[it->second.nodeB].record];
      a.upNode = upA;
      a.upMesh = meshA;
      b.upNode = upB;
      b.upMesh = meshB;
    };
    for (const std::vector<LinePoint>& whole : lines(L)) {
      // On level 2 only the crossings that are border pairs of level 1 count.
      std::vector<LinePoint> line;
      for (const LinePoint& p : whole)
        if (!p.crossing || L == 1 || below.count(p.v) != 0) line.push_back(p);
      const size_t np = line.size();
      std::vector<size_t> meshA(np), meshB(np);
      std::vector<bool> border(np), keep(np, true);
      for (size_t i = 0; i < np; ++i) {
        meshA[i] = upperMesh(L, line[i].mesh, ucols);
        meshB[i] = line[i].crossing ? upperMesh(L, line[i].meshB, ucols) : meshA[i];
        // A pair counts as a border only if its two sides fall in different meshes of this level.
        // Otherwise it becomes an ordinary node inside one mesh.
        border[i] = meshA[i] != meshB[i];
        // A border pair needs a point on both sides to give its two roads.
        if (border[i] && (i == 0 || i + 1 == np)) keep[i] = false;
      }
      std::vector<Crossing> pairs(np);
      for (size_t i = 0; i < np; ++i) {
        if (!border[i] || !keep[i]) continue;
        Mesh& A = lv.meshes[meshA[i]];
        Mesh& B = lv.meshes[meshB[i]];
        // The nodes get record 0 for now; the real index is set when the road that reaches them is
        // made.
        pairs[i] = Crossing{
            meshA[i], A.AddNode(kNodeBorder, 0), meshB[i], B.AddNode(kNodeBorder, 0), false, false};
      }
      // Makes one upper road for each two neighbouring points. The bound is written as i + 1 < np
      // because np - 1 would wrap round for an empty line.
      for (size_t i = 0; i + 1 < np; ++i) {
        const LinePoint &a = line[i], &b = line[i + 1];
        if (!keep[i] || !keep[i + 1]) continue;
        const size_t mesh = meshB[i];
        if (mesh != meshA[i + 1]) continue;  // a border without a pair between them
        Mesh& m = lv.meshes[mesh];
        // A piece leaves a border from its far side and reaches the next one on its near side, so
        // each of a pair's two nodes gets a single road.
        const uint16_t s = border[i] ? pairs[i].nodeB : plainNode(mesh, a);
        const uint16_t e = border[i + 1] ? pairs[i + 1].nodeA : plainNode(mesh, b);
        const uint64_t fwd = graph.Cost(a.v, b.v), bwd = graph.Cost(b.v, a.v);
        // No way in either direction means no road, and a border at either end then stays without
        // its road on this side.
        if (fwd == kNone && bwd == kNone) continue;
        const uint16_t h = heading(a, b);
        if (border[i] || border[i + 1] || fwd == bwd) {
          // A border node has one road: two-way, at the dearer way where the two differ.
          const uint64_t c = fwd == kNone ? bwd : bwd == kNone ? fwd : std::max(fwd, bwd);
          const uint16_t r = addRoad(m, s, e, c, h, kTwoWay);
          if (border[i]) {
            pairs[i].roadB = true;
            m.nodes[s].record = static_cast<uint16_t>(m.borders.size());
            m.borders.push_back(Border{r, pairs[i].nodeA, lv.meshes[meshA[i]].number, 0, 0});
          }
          if (border[i + 1]) {
            pairs[i + 1].roadA = true;
            m.nodes[e].record = static_cast<uint16_t>(m.borders.size());
            m.borders.push_back(
                Border{r, pairs[i + 1].nodeB, lv.meshes[meshB[i + 1]].number, 0, 0});
          }
        } else {
          // Where the directions differ in cost, each passable one gets its own one-way road, the
          // second with its ends swapped and its heading turned by 180 degrees.
          if (fwd != kNone) addRoad(m, s, e, fwd, h, kOneWay);
          if (bwd != kNone) addRoad(m, e, s, bwd, static_cast<uint16_t>((h + 180) % 360), kOneWay);
        }
      }
      // Needs the finished pass above, since only then is it known which pairs have a road on both
      // sides.
      for (size_t i = 0; i < np; ++i) {
        if (!line[i].crossing || !keep[i]) continue;
        if (!border[i]) {
          // Both sides of this crossing lie in the same upper mesh, so both lower border records
          // lead up to the same node.
          const uint16_t u = plainNode(meshA[i], line[i]);
          leadUp(line[i], u, lv.meshes[meshA[i]].number, u, lv.meshes[meshA[i]].number);
        } else {
          // A pair without both roads (a side could not be reached) leads nowhere: its nodes
          // become plain nodes without roads and nothing leads up to them.
          Mesh& A = lv.meshes[meshA[i]];
          Mesh& B = lv.meshes[meshB[i]];
          if (!pairs[i].roadA || !pairs[i].roadB) {
            A.nodes[pairs[i].nodeA].flags = 0;
            B.nodes[pairs[i].nodeB].flags = 0;
            continue;
          }
          leadUp(line[i], pairs[i].nodeA, A.number, pairs[i].nodeB, B.number);
          // Only complete pairs are recorded, so level 2 ignores crossings that failed on level 1.
          made[line[i].v] = pairs[i];
        }
      }
    }
    // Replaced after all lines are done, because level 2 still reads the level-1 pairs while it
    // builds its own.
    below = std::move(made);
  }
}

}  // namespace kqroute::fixture
