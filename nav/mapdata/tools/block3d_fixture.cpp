/*
 * Builds test data for the 3-D block map and writes it as two index files and one data file under
 * a root directory. A Block3dData comes either from SampleCity, a fixed pattern around a point, or
 * from BlocksOfMesh, which derives it from the areas and roads of a flat mesh. Write3dData then
 * encodes and compresses the blocks, lays them end to end, and collects their offsets for the
 * index. Meshes and sub-blocks are both numbered from 1, row by row from the northwest corner, and
 * the position helpers and index tables depend on that.
 */
#include "block3d_fixture.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "block3d_format.h"
#include "file_head.h"
#include "le_codec.h"
#include "map_mesh_format.h"

namespace kqnav::fixture {
namespace {

using namespace kqnav::block3d;

// Low byte first whatever the host's byte order. Put32 builds on this by writing the low half
// first.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v & 0xFFFF));
  Put16(b, static_cast<uint16_t>(v >> 16));
}

// compressBound gives the worst-case size. compress then stores the real length in n, and the
// buffer is cut to it. An empty result means failure.
Bytes Compress(const Bytes& raw) {
  uLongf n = compressBound(raw.size());
  Bytes out(n);
  if (compress(out.data(), &n, raw.data(), raw.size()) != Z_OK) return {};
  out.resize(n);
  return out;
}

// Writes each piece at its own offset, so gaps between pieces read back as zeros. The size is a
// minimum: a shorter file is extended to it, a longer one is not cut, and 0 leaves the file ending
// after its last piece. A short write counts as failure and stops further writes.
bool WritePieces(const std::string& path, const std::vector<std::pair<int64_t, Bytes>>& pieces,
                 int64_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  int64_t end = 0;
  for (const auto& [off, b] : pieces) {
    ok = ok && ::pwrite(fd, b.data(), b.size(), off) == static_cast<ssize_t>(b.size());
    end = std::max(end, off + static_cast<int64_t>(b.size()));
  }
  if (ok && size > end) ok = ::ftruncate(fd, size) == 0;
  // close stands first in the expression so that the descriptor is released even after a failed
  // write.
  return ::close(fd) == 0 && ok;
}

constexpr int kMeshes = 576 * 576;
// Records are addressed directly by mesh number, which starts at 1, so there is one slot more than
// there are meshes and slot 0 stays unused.
constexpr int64_t kTablesAt = kIdxRecordBase + static_cast<int64_t>(kIdxRecordSize) * (kMeshes + 1);

// One index file: head, a record per mesh with a table, the tables after the records.
bool WriteIndex(const std::string& path, int version,
                const std::map<int, std::map<int, uint32_t>>& entries) {
  Bytes head(KQ_FILEHEAD_SIZE, 0);
  std::memcpy(head.data() + KQ_FILEHEAD_OFF_VERSION, "V 1.00", 6);
  head[kIdxHeadVersionByte] = static_cast<unsigned char>(version);
  std::vector<std::pair<int64_t, Bytes>> pieces{{0, head}};
  int64_t table = kTablesAt;
  for (const auto& [mesh, subs] : entries) {
    Bytes rec(kIdxRecordSize, 0);
    EncodeI32(&rec[kIdxOffWest], MeshWest(mesh));
    EncodeI32(&rec[kIdxOffNorth], MeshNorth(mesh));
    EncodeU32(&rec[kIdxOffTable], static_cast<uint32_t>(table));
    std::memcpy(&rec[kIdxOffDir], "beijing", 7);
    // Only meshes with entries get a record. The place of any other mesh is a gap that reads as
    // zeros, so its table offset is 0.
    pieces.push_back({kIdxRecordBase + static_cast<int64_t>(kIdxRecordSize) * mesh, rec});
    Bytes tab(4 * kSubBlocks, 0);
    // Sub-block numbers start at 1, so the entry of sub-block 10 is at byte 36. Sub-blocks without
    // an entry keep 0.
    for (const auto& [sub, at] : subs) EncodeU32(&tab[4 * (sub - 1)], at);
    pieces.push_back({table, tab});
    table += 4 * kSubBlocks;
  }
  // The size reaches past all record slots, so even an index without entries can be read at any
  // mesh number.
  return WritePieces(path, pieces, kTablesAt);
}

}  // namespace

// A column is 7.5 minutes of longitude, or 125000 millionths of a degree. Mesh 578 gives 577 % 576
// + 1 = column 2, so its west edge is kWestLon + 125000.
int32_t MeshWest(int mesh) {
  const int col = (mesh - 1) % 576 + 1;
  return kqnav::mesh::kWestLon + static_cast<int32_t>((col - 1) * 7.5 * 1000000 / 60);
}

int32_t MeshNorth(int mesh) {
  const int row = (mesh - 1) / 576;
  // A row is 5 minutes, about 83333.3 units. The cast applies to the whole product, so rounding
  // does not add up over the rows: row 3 is exactly 250000 south.
  return kqnav::mesh::kNorthLat - static_cast<int32_t>(row * 5.0 * 1000000 / 60);
}

// Divides the offset from the mesh corner by an eighth of the mesh each way, giving column 1 to 8
// and row 0 to 7. A point 20000 east and 12000 south has 20000 / 15625 = 1.28, column 2, and 12000
// / 10416.7 = 1.15, row 1, so sub-block 10. The clamps put points on the far edges or outside the
// mesh into the nearest border sub-block.
int SubBlockOf(int mesh, int32_t lon, int32_t lat) {
  const int c = static_cast<int>((lon - MeshWest(mesh)) / (7.5 / 8) / 1000000.0 * 60) + 1;
  const int r = static_cast<int>((MeshNorth(mesh) - lat) / (5.0 / 8) / 1000000.0 * 60);
  return std::clamp(r, 0, 7) * 8 + std::clamp(c, 1, 8);
}

// Local y grows southward from the north edge. The results are 16 bits wide, so the point has to
// lie in the mesh or close to it.
LocalPt LocalOf(int mesh, int32_t lon, int32_t lat) {
  return LocalPt{static_cast<int16_t>((lon - MeshWest(mesh)) / kUnitX),
                 static_cast<int16_t>((MeshNorth(mesh) - lat) / kUnitY)};
}

// The body is two 32-bit counts, then all lines, then all areas. Each record has its sizes in
// front and its attribute bytes last. An attribute length has one byte and a point count two,
// which limits them to 255 and 65535.
Bytes EncodeBlockBody(const Block3d& b, int version) {
  Bytes out;
  Put32(out, static_cast<uint32_t>(b.lines.size()));
  Put32(out, static_cast<uint32_t>(b.areas.size()));
  for (const Block3dLine& l : b.lines) {
    out.push_back(l.kind);
    out.push_back(static_cast<unsigned char>(l.attr.size()));
    Put16(out, static_cast<uint16_t>(l.pts.size()));
    for (const LocalPt& p : l.pts) {
      Put16(out, static_cast<uint16_t>(p.x));
      Put16(out, static_cast<uint16_t>(p.y));
    }
    out.insert(out.end(), l.attr.begin(), l.attr.end());
  }
  for (const Block3dArea& a : b.areas) {
    out.push_back(a.kind);
    out.push_back(static_cast<unsigned char>(a.attr.size()));
    Put16(out, static_cast<uint16_t>(a.pts.size()));
    Put16(out, static_cast<uint16_t>(a.height));
    // The triangle count shares its word with the wide flag, so the count must not reach into that
    // bit.
    const uint16_t word = static_cast<uint16_t>(a.tris.size()) | (a.wideTris ? kTriWideBit : 0);
    Put16(out, word);
    for (const LocalPt& p : a.pts) {
      Put16(out, static_cast<uint16_t>(p.x));
      Put16(out, static_cast<uint16_t>(p.y));
    }
    // The version and the flagged word together decide the width. Six bytes are three 16-bit point
    // numbers. Otherwise each number takes one byte, with a zero byte added for width 4, so narrow
    // triangles can only refer to points 0 to 255.
    const int width = TriangleBytes(version, word);
    for (const auto& t : a.tris) {
      for (uint16_t v : t) {
        if (width == 6)
          Put16(out, v);
        else
          out.push_back(static_cast<unsigned char>(v));
      }
      if (width == 4) out.push_back(0);
    }
    out.insert(out.end(), a.attr.begin(), a.attr.end());
  }
  return out;
}

bool Write3dData(const std::string& root, const Block3dData& data) {
  std::map<int, std::map<int, uint32_t>> idx, idx1;
  std::vector<std::pair<int64_t, Bytes>> blocks;
  int64_t at = data.firstBlockAt;
  for (const Block3d& b : data.blocks) {
    // An empty block still gets a head, with both sizes 0, and an index entry that points to it.
    // That differs from a sub-block whose entry is 0.
    Bytes rec(kBlockHeadSize, 0);
    if (!b.emptyBlock) {
      // A given rawBody is stored as it is, which allows bodies that EncodeBlockBody would not
      // produce.
      const Bytes body = b.rawBody.empty() ? EncodeBlockBody(b, data.version) : b.rawBody;
      const Bytes z = Compress(body);
      EncodeU32(&rec[0], static_cast<uint32_t>(z.size()));
      EncodeU32(&rec[4], static_cast<uint32_t>(body.size()));
      rec.insert(rec.end(), z.begin(), z.end());
    }
    // The offset is that of the head, taken before at moves past the record. A second block for
    // the same mesh and sub-block would replace this entry.
    idx[b.mesh][b.subBlock] = static_cast<uint32_t>(at);
    // The second index has the same layout, but its entries are the flag 1 and not offsets.
    if (b.covered) idx1[b.mesh][b.subBlock] = 1;
    blocks.push_back({at, rec});
    at += static_cast<int64_t>(rec.size());
  }
  for (const auto& [mesh, sub] : data.coveredOnly) idx1[mesh][sub] = 1;
  return WriteIndex(root + "idx/3didx.dat", data.version, idx) &&
         WriteIndex(root + "idx/3didx1.dat", data.version, idx1) &&
         WritePieces(root + "china/3dmap.dat", blocks, 0);
}

Block3dData SampleCity(int32_t lon, int32_t lat, int version) {
  Block3dData d;
  d.version = version;
  const int mesh = kqnav::mesh::MeshNumber(0, lon, lat);
  // The centre's sub-block and its eight neighbours (inside the mesh), each with a few streets of
  // buildings, a belt and a fence.
  const int centre = SubBlockOf(mesh, lon, lat);
  const int row0 = (centre - 1) / 8, col0 = (centre - 1) % 8 + 1;
  // A sub-block is 15625 x 10416 world units. The pattern below stays within 1700 units of its
  // northwest corner, so nothing crosses into a neighbour.
  const int32_t subW = static_cast<int32_t>(7.5 / 8 * 1000000 / 60);  // world units per sub-block
  const int32_t subH = static_cast<int32_t>(5.0 / 8 * 1000000 / 60);
  int serial = 0;
  // The limits keep the neighbours inside the mesh. For a centre in sub-block 1 only rows 0 to 1
  // and columns 1 to 2 remain, four blocks instead of nine.
  for (int r = std::max(0, row0 - 1); r <= std::min(7, row0 + 1); ++r) {
    for (int c = std::max(1, col0 - 1); c <= std::min(8, col0 + 1); ++c) {
      Block3d b;
      b.mesh = mesh;
      b.subBlock = r * 8 + c;
      const int32_t west = MeshWest(mesh) + (c - 1) * subW;
      const int32_t north = MeshNorth(mesh) - r * subH;
      // A 5 x 5 grid of buildings, 120 x 90 world units each, 300 apart.
      for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
          const int32_t x = west + 150 + 300 * i, y = north - 150 - 300 * j;
          Block3dArea a;
          // The serial number runs on across sub-blocks, so kinds 25 to 37 take turns through the
          // whole city. Heights repeat in each block and run from 3 to 14.
          a.kind = static_cast<uint8_t>(25 + (serial++ % 13));
          a.height = static_cast<int16_t>(3 + (i * 5 + j) % 12);
          a.pts = {LocalOf(mesh, x, y), LocalOf(mesh, x + 120, y), LocalOf(mesh, x + 120, y - 90),
                   LocalOf(mesh, x, y - 90)};
          a.tris = {{0, 1, 2}, {0, 2, 3}};
          // True where i + j is 0, 4 or 8, which is 7 of the 25 buildings, so each block mixes
          // wide and narrow triangles.
          a.wideTris = (i + j) % 4 == 0;
          a.attr = Bytes(7, static_cast<unsigned char>(i + j));
          b.areas.push_back(a);
        }
      }
      const uint8_t belts[3] = {67, 70, 71};
      Block3dArea belt;
      // Blocks side by side or one above the other differ by 1 in r + c, so their belts and fences
      // differ in kind.
      belt.kind = belts[(r + c) % 3];
      belt.pts = {LocalOf(mesh, west + 100, north - 1640), LocalOf(mesh, west + 1500, north - 1640),
                  LocalOf(mesh, west + 1500, north - 1660),
                  LocalOf(mesh, west + 100, north - 1660)};
      belt.tris = {{0, 1, 2}, {0, 2, 3}};
      b.areas.push_back(belt);
      Block3dLine fence;
      fence.kind = static_cast<uint8_t>(68 + (r + c) % 2);
      fence.pts = {LocalOf(mesh, west + 100, north - 1700),
                   LocalOf(mesh, west + 1500, north - 1700)};
      b.lines.push_back(fence);
      Block3dLine pier;
      pier.kind = 60;
      pier.pts = {LocalOf(mesh, west + 1600, north - 100),
                  LocalOf(mesh, west + 1600, north - 1500)};
      b.lines.push_back(pier);
      d.blocks.push_back(b);
    }
  }
  return d;
}

namespace {

// Half widths of the road surfaces by kind, in level-0 units (about a third of a metre each way).
int16_t RoadHalfWidth(uint8_t kind) {
  switch (kind) {
    case kRoadExpressway:
      return 36;
    case kRoadNational:
      return 27;
    case kRoadMain:
      return 21;
    case kRoadOneWay:
      return 15;
    default:
      return 12;
  }
}

// A flat area of a ring (the closing point dropped), fanned from its first point.
Block3dArea FlatArea(uint8_t kind, const std::vector<LocalPoint>& ring) {
  Block3dArea a;
  a.kind = kind;
  for (size_t i = 0; i < ring.size(); ++i) {
    if (i + 1 == ring.size() && ring.size() > 1 && ring[i] == ring[0]) break;
    a.pts.push_back({ring[i].first, ring[i].second});
  }
  // A closed ring of five points has four left here and gives (0,1,2) and (0,2,3). Fewer than
  // three points give no triangle. The fan fits outlines whose points can all be reached from the
  // first by a line inside the area.
  for (size_t i = 1; i + 1 < a.pts.size(); ++i)
    a.tris.push_back({0, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1)});
  return a;
}

Block3dArea Rect(uint8_t kind, int16_t height, std::array<LocalPt, 4> pts) {
  Block3dArea a;
  a.kind = kind;
  a.height = height;
  a.pts.assign(pts.begin(), pts.end());
  // Both triangles share the diagonal from corner 0 to corner 2, so the corners must be given in
  // order around the outline.
  a.tris = {{0, 1, 2}, {0, 2, 3}};
  return a;
}

// A mesh is 31250 x 27777 local units. The point (5000, 4000) gives 40000 / 31250 = 1, column 2,
// and 32000 / 27777 = 1, row 1, so sub-block 10.
int SubBlockOfLocal(int x, int y) {
  const int c = std::clamp(x * 8 / 31250, 0, 7) + 1, r = std::clamp(y * 8 / 27777, 0, 7);
  return r * 8 + c;
}

}  // namespace

// A shape goes whole into the sub-block of its first point and is not split at the borders. Within
// each block the flat areas come first, then roads, then buildings.
Block3dData BlocksOfMesh(const MeshEntry& e) {
  Block3dData d;
  d.version = 2;
  const int mesh = e.MeshNo();
  std::map<int, Block3d> blocks;
  auto put = [&](int sub, Block3dArea a) {
    Block3d& b = blocks[sub];
    b.mesh = mesh;
    b.subBlock = sub;
    b.areas.push_back(std::move(a));
  };
  // Held back until all areas are placed, because put appends and so fixes the order within a
  // block.
  std::vector<std::pair<int, Block3dArea>> roads, buildings;
  int serial = 0;
  for (const MeshPart& part : e.content.parts) {
    for (const MeshArea& a : part.areas) {
      // A closed ring needs at least four stored points: three corners and the first one again.
      if (a.pts.size() < 4) continue;
      const uint8_t kind = a.kind == kAreaWater   ? kBlockWater
                           : a.kind == kAreaGreen ? kBlockGreen
                                                  : kBlockBuiltUp;
      put(SubBlockOfLocal(a.pts[0].first, a.pts[0].second), FlatArea(kind, a.pts));
      if (kind != kBlockBuiltUp) continue;
      // Four buildings in the area's box, inset from the streets and apart from one another.
      int x0 = a.pts[0].first, x1 = x0, y0 = a.pts[0].second, y1 = y0;
      for (const LocalPoint& p : a.pts) {
        x0 = std::min<int>(x0, p.first);
        x1 = std::max<int>(x1, p.first);
        y0 = std::min<int>(y0, p.second);
        y1 = std::max<int>(y1, p.second);
      }
      // Boxes under 200 units either way after the inset get no buildings. A 1000 x 800 box
      // shrinks to 880 x 680, and the 80-unit gap in the middle leaves four buildings of 400 x
      // 300.
      x0 += 60, x1 -= 60, y0 += 60, y1 -= 60;
      if (x1 - x0 < 200 || y1 - y0 < 200) continue;
      const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
      const int cells[4][4] = {{x0, y0, mx - 40, my - 40},
                               {mx + 40, y0, x1, my - 40},
                               {x0, my + 40, mx - 40, y1},
                               {mx + 40, my + 40, x1, y1}};
      for (const auto& c : cells) {
        ++serial;
        // Height and kind follow from the running number and the position, so the same mesh gives
        // the same buildings each time.
        const auto h = static_cast<int16_t>(2 + (serial * 7 + c[0] / 100) % 18);
        const auto k = static_cast<uint8_t>(25 + serial % 12);
        auto p = [](int x, int y) {
          return LocalPt{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        };
        // A closed outline (its first corner repeated, so that every wall has its pair of
        // points), turning as the renderer's clockwise outer faces want.
        Block3dArea box = Rect(k, h, {p(c[0], c[1]), p(c[2], c[1]), p(c[2], c[3]), p(c[0], c[3])});
        box.pts.push_back(box.pts.front());
        buildings.push_back({SubBlockOfLocal(c[0], c[1]), std::move(box)});
      }
    }
  }
  for (const MeshLine& r : e.content.roads) {
    const double w = RoadHalfWidth(r.kind);
    for (size_t i = 0; i + 1 < r.pts.size(); ++i) {
      const double ax = r.pts[i].first, ay = r.pts[i].second, bx = r.pts[i + 1].first,
                   by = r.pts[i + 1].second;
      const double len = std::hypot(bx - ax, by - ay);
      // Repeated points have no direction, and the divisions by len below would fail on them.
      if (len == 0) continue;
      // Across the segment, and a little past both ends so that pieces overlap at their joints.
      const double nx = -(by - ay) / len * w, ny = (bx - ax) / len * w;
      const double ex = (bx - ax) / len * w, ey = (by - ay) / len * w;
      auto p = [](double x, double y) {
        // Widening can push a corner past the 16-bit range, where a plain cast would give a wrong
        // position.
        return LocalPt{static_cast<int16_t>(std::clamp(std::lround(x), -32768L, 32767L)),
                       static_cast<int16_t>(std::clamp(std::lround(y), -32768L, 32767L))};
      };
      roads.push_back({SubBlockOfLocal(r.pts[i].first, r.pts[i].second),
                       Rect(kBlockRoad, 0,
                            {p(ax - ex + nx, ay - ey + ny), p(bx + ex + nx, by + ey + ny),
                             p(bx + ex - nx, by + ey - ny), p(ax - ex - nx, ay - ey - ny)})});
    }
  }
  for (auto& [sub, a] : roads) put(sub, std::move(a));
  for (auto& [sub, a] : buildings) put(sub, std::move(a));
  for (int sub = 1; sub <= 64; ++sub) {
    // Indexing the map creates the block if no shape was put there, so all 64 sub-blocks are
    // present, some without areas.
    Block3d& b = blocks[sub];
    b.mesh = mesh;
    b.subBlock = sub;
  }
  // The map is ordered by key, so the blocks come out as sub-blocks 1 to 64, the order in which
  // Write3dData lays them out.
  for (auto& [sub, b] : blocks) d.blocks.push_back(std::move(b));
  return d;
}

}  // namespace kqnav::fixture
