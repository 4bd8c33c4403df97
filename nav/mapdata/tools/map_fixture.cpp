/*
 * Turns in-memory map content into the byte layouts of the map formats and writes it as index,
 * region and overview files. Encoding nests: points go into lines, areas and POIs, these into a
 * road block and a detail block, and both blocks, deflated behind a head, make one mesh record.
 * WriteMeshes lays the records into region files and their biased positions into the index of each
 * level. The sample builders supply the content; the level-0 city roads pass through NodeRoads
 * first, so that the route data finds their ends meeting. No state is kept between calls, and a
 * failed file write comes back as false.
 */
#include "map_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "country_overview_format.h"
#include "file_head.h"
#include "le_codec.h"
#include "map_mesh_format.h"
#include "nav_fixture.h"

namespace kqnav::fixture {
namespace {

namespace mf = kqnav::mesh;
namespace ov = kqnav::overview;

// Appends the low byte first, whatever the byte order of the host; PutU32 does the same over four
// bytes, so 0x1234 becomes 34 12.
void PutU16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutI32(Bytes& b, int32_t v) { PutU32(b, static_cast<uint32_t>(v)); }

// The first point is stored as two absolute 16-bit values in both codings; each later point is the
// step from the one before. A step stays within int16 as long as the points lie inside a mesh, at
// most 31250 units across.
void PutPoints(Bytes& b, const std::vector<LocalPoint>& pts, bool wide) {
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i == 0) {
      PutU16(b, static_cast<uint16_t>(pts[0].first));
      PutU16(b, static_cast<uint16_t>(pts[0].second));
      continue;
    }
    const int dx = pts[i].first - pts[i - 1].first, dy = pts[i].second - pts[i - 1].second;
    if (wide) {
      PutU16(b, static_cast<uint16_t>(dx));
      PutU16(b, static_cast<uint16_t>(dy));
    } else {
      // The 8-bit coding stores half the step, so a step of (200, -80) becomes the bytes 100 and
      // -40. Steps must be even: the division drops an odd unit, and as each step is taken from
      // the original points, the loss would shift every later point once the steps are added up
      // again.
      b.push_back(static_cast<unsigned char>(static_cast<int8_t>(dx / 2)));
      b.push_back(static_cast<unsigned char>(static_cast<int8_t>(dy / 2)));
    }
  }
}

void PutName(Bytes& b, const std::vector<uint16_t>& name) {
  for (uint16_t c : name) PutU16(b, c);
}

// Writes each piece at its own offset, so gaps between pieces become holes that read as zeros and
// a full-size index costs little disk space. Pieces may come in any order; where two overlap, the
// later one in the list wins. `size` only ever lengthens the file, and 0 leaves it ending at its
// furthest piece.
bool WritePieces(const std::string& path, const std::vector<std::pair<long, const Bytes*>>& pieces,
                 long size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  long end = 0;
  for (const auto& [off, b] : pieces) {
    // A short write counts as failure, and once `ok` is false no further piece is written.
    ok = ok && ::pwrite(fd, b->data(), b->size(), off) == static_cast<ssize_t>(b->size());
    end = std::max(end, off + static_cast<long>(b->size()));
  }
  if (ok && size > end) ok = ::ftruncate(fd, size) == 0;
  // close stands first in the expression so that the descriptor is released after a failed write
  // too, and its own error still makes the result false.
  return ::close(fd) == 0 && ok;
}

// Points of a rectangle ring (closed) in local units.
std::vector<LocalPoint> Ring(int x0, int y0, int x1, int y1) {
  // The first corner is repeated as the fifth point to close the ring. With y growing southwards
  // the order is north-west, north-east, south-east, south-west when x0 < x1 and y0 < y1.
  auto p = [](int x, int y) {
    return LocalPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  };
  return {p(x0, y0), p(x1, y0), p(x1, y1), p(x0, y1), p(x0, y0)};
}

std::vector<LocalPoint> Polyline(std::initializer_list<std::pair<int, int>> pts) {
  std::vector<LocalPoint> out;
  for (auto [x, y] : pts) out.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  return out;
}

// The label starts equal to the road id; NodeRoads renumbers both together, so the ids given here
// do not survive it.
MeshLine Road(uint16_t id, uint8_t kind, uint8_t dir, std::vector<LocalPoint> pts,
              std::vector<uint16_t> name, uint8_t nameLevel = 6) {
  MeshLine l;
  l.roadId = id;
  l.kind = kind;
  l.dir = dir;
  l.pts = std::move(pts);
  l.name = std::move(name);
  l.nameLevel = nameLevel;
  l.label = id;
  return l;
}

// The full width still fits the signed 16-bit coordinates, so a road may run from edge to edge as
// a single step.
constexpr int kMeshW = 31250;  // mesh width in local units, every level
constexpr int kMeshH = 27777;
constexpr int kHalfW = kMeshW / 2;
constexpr int kHalfH = kMeshH / 2;

// Cuts roads where they cross or touch one another, so that roads meet only at their ends, as
// roads do in map data: each piece keeps its road's attributes and takes the next road id (and
// label). A crossing becomes a point of both roads; on a road of 8-bit coding it is rounded to
// even units.
std::vector<MeshLine> NodeRoads(const std::vector<MeshLine>& roads) {
  // A point where a road is cut: the index of the segment it lies on, how far along that segment
  // it is (0 to 1), and the rounded point itself.
  struct Cut {
    size_t seg;
    double t;
    LocalPoint p;
  };
  // First pass: every pair of different roads is tested segment against segment and each crossing
  // is noted on both roads. A road is not tested against itself, so a line that crosses itself is
  // not cut there. Every road needs at least one point, as the second pass takes its front.
  std::vector<std::vector<Cut>> cuts(roads.size());
  for (size_t i = 0; i < roads.size(); ++i) {
    for (size_t j = i + 1; j < roads.size(); ++j) {
      const auto& a = roads[i].pts;
      const auto& b = roads[j].pts;
      // One road in 8-bit coding is enough to round the crossing to even units for both, since the
      // two roads must receive exactly the same point to meet there.
      const bool even = !roads[i].wide || !roads[j].wide;
      for (size_t s = 0; s + 1 < a.size(); ++s) {
        for (size_t u = 0; u + 1 < b.size(); ++u) {
          const double ax = a[s].first, ay = a[s].second, dx = a[s + 1].first - ax,
                       dy = a[s + 1].second - ay;
          const double bx = b[u].first, by = b[u].second, ex = b[u + 1].first - bx,
                       ey = b[u + 1].second - by;
          const double den = dx * ey - dy * ex;
          if (den == 0) continue;  // parallel pieces never cross here
          // Solves a + t*d = b + v*e with cross products. For the city's road 1, from (0, 5000) to
          // (10000, 5100), and road 4, going south at x 8000, t is 80,000 x 2,777.7 / 277,770,000
          // = 0.8, and the crossing is (8000, 5080).
          const double t = ((bx - ax) * ey - (by - ay) * ex) / den;
          const double v = ((bx - ax) * dy - (by - ay) * dx) / den;
          // Both ends count, so a road that merely touches another is cut too. A crossing on a
          // shared bend is then found twice, at t = 1 of one segment and t = 0 of the next; the
          // second pass absorbs the repeat.
          if (t < 0 || t > 1 || v < 0 || v > 1) continue;
          auto round = [even](double c) {
            return static_cast<int16_t>(even ? 2 * std::lround(c / 2) : std::lround(c));
          };
          const LocalPoint p{round(ax + t * dx), round(ay + t * dy)};
          cuts[i].push_back({s, t, p});
          cuts[j].push_back({u, v, p});
        }
      }
    }
  }
  std::vector<MeshLine> out;
  for (size_t i = 0; i < roads.size(); ++i) {
    std::vector<Cut>& c = cuts[i];
    // Cuts were noted in the order of the other roads; the walk below needs them in the order they
    // are met along this road.
    std::sort(c.begin(), c.end(), [](const Cut& x, const Cut& y) {
      return x.seg != y.seg ? x.seg < y.seg : x.t < y.t;
    });
    const auto& pts = roads[i].pts;
    std::vector<LocalPoint> piece{pts.front()};
    // Skips a point equal to the last one, so that repeated cuts and cuts on existing bends leave
    // no step of zero length.
    auto add = [&piece](LocalPoint p) {
      if (piece.back() != p) piece.push_back(p);
    };
    // Ends the current piece and starts the next at the same point, which is what makes
    // neighbouring pieces share an end. A piece of one point is not emitted, so closing twice at
    // one place is harmless. Ids run on from 1 over the output of all roads, so there must be
    // fewer than 65,536 pieces.
    auto close = [&] {
      if (piece.size() >= 2) {
        MeshLine l = roads[i];
        l.pts = piece;
        l.roadId = l.label = static_cast<uint16_t>(out.size() + 1);
        out.push_back(std::move(l));
      }
      piece = {piece.back()};
    };
    size_t k = 0;
    for (size_t s = 0; s + 1 < pts.size(); ++s) {
      for (; k < c.size() && c[k].seg == s; ++k) {
        add(c[k].p);
        // A cut on the road's own first or last point needs no split, as the road already ends
        // there. On the city's closed roundabout, whose first and last points are the same, the
        // main road therefore splits the ring only at (19400, 14000) and leaves two halves.
        if (c[k].p != pts.front() && c[k].p != pts.back()) close();
      }
      add(pts[s + 1]);
    }
    close();
  }
  return out;
}

// Level-0 mesh of the sample city; `seed` varies the names and POIs between meshes. Its roads meet
// at their ends (NodeRoads), so the route network of the sample roots follows them.
MeshContent CityMesh(int seed) {
  // Only the text indices depend on `seed`; the geometry is the same in every mesh. Roads that run
  // from edge to edge leave at the position where they enter, for example road 1 at y 5000 on both
  // sides, so they continue into the next mesh. Keep this when moving a road.
  MeshContent c;
  const uint16_t n = static_cast<uint16_t>(1000 + 100 * seed);
  c.roads.push_back(Road(1, kRoadExpressway, mf::kDirBoth,
                         Polyline({{0, 5000}, {10000, 5100}, {20000, 4900}, {kMeshW, 5000}}),
                         {n, static_cast<uint16_t>(n + 1)}, 4));
  c.roads.push_back(Road(2, kRoadNational, mf::kDirBoth,
                         Polyline({{25000, 0}, {25100, 14000}, {25000, kMeshH}}),
                         {static_cast<uint16_t>(n + 2), static_cast<uint16_t>(n + 3)}));
  c.roads.push_back(Road(3, kRoadMain, mf::kDirBoth, Polyline({{0, 14000}, {kMeshW, 14000}}),
                         {static_cast<uint16_t>(n + 4)}));
  c.roads.push_back(Road(4, kRoadMain, mf::kDirBoth, Polyline({{8000, 0}, {8000, kMeshH}}),
                         {static_cast<uint16_t>(n + 5)}));
  c.roads.push_back(Road(5, kRoadOneWay, mf::kDirForward,
                         Polyline({{0, 20000}, {15000, 20000}, {kMeshW, 20000}}),
                         {static_cast<uint16_t>(n + 6)}));
  // Direction code 3 is against the points: these run south, so the road is driven northwards.
  c.roads.push_back(Road(6, kRoadOneWay, 3, Polyline({{16000, 0}, {16000, 9000}, {16000, 27000}}),
                         {static_cast<uint16_t>(n + 7)}));
  // A winding lane in 8-bit coding: steps of (+200, +-40), all even.
  MeshLine lane = Road(7, kRoadMinor, mf::kDirBoth, {}, {static_cast<uint16_t>(n + 8)}, 9);
  lane.wide = false;
  // The y values alternate between 23960 and 24040, so each step is (200, 80) or (200, -80) and
  // halves without loss. Point 35, (8000, 24040), lies on road 4, where NodeRoads cuts the lane in
  // two.
  for (int i = 0; i < 40; ++i)
    lane.pts.push_back(
        {static_cast<int16_t>(1000 + 200 * i), static_cast<int16_t>(24000 + (i % 2 ? 40 : -40))});
  c.roads.push_back(lane);
  // Roundabout on the main road.
  MeshLine ring = Road(8, kRoadMain, mf::kDirForward,
                       Polyline({{20600, 14000},
                                 {20400, 14450},
                                 {20000, 14600},
                                 {19600, 14450},
                                 {19400, 14000},
                                 {19600, 13550},
                                 {20000, 13400},
                                 {20400, 13550},
                                 {20600, 14000}}),
                       {static_cast<uint16_t>(n + 9)});
  ring.linkType = mf::kLinkRoundabout;
  c.roads.push_back(ring);
  // Must come after the last road is added and before encoding: roads pushed later would cross
  // others without a common end, and might repeat an id already handed out.
  c.roads = NodeRoads(c.roads);

  c.quartered = true;
  for (int q = 1; q <= 4; ++q) {
    MeshPart& part = c.parts[q - 1];
    // Quarters are numbered row by row from the north-west: q = 3 gives column 0, row 1 and the
    // origin (0, 13888). The origin is added to every coordinate, as objects of a quarter keep
    // mesh-local coordinates.
    const int qc = (q - 1) % 2, qr = (q - 1) / 2;
    const int x0 = qc * kHalfW, y0 = qr * kHalfH;
    MeshArea built;
    built.kind = kAreaBuiltUp;
    built.pts = Ring(x0 + 500, y0 + 500, x0 + kHalfW - 500, y0 + kHalfH - 500);
    part.areas.push_back(built);
    MeshArea second;
    second.kind = q == 1 ? kAreaWater : kAreaGreen;
    second.pts = Ring(x0 + 2000, y0 + 2000, x0 + 6000, y0 + 5000);
    second.attr = {static_cast<unsigned char>(q), 0};
    part.areas.push_back(second);
    if (q == 4) {  // a small pond in 8-bit coding
      MeshArea pond;
      pond.kind = kAreaWater;
      pond.wide = false;
      pond.pts = Polyline({{x0 + 9000, y0 + 9000},
                           {x0 + 9200, y0 + 9000},
                           {x0 + 9200, y0 + 9200},
                           {x0 + 9000, y0 + 9200},
                           {x0 + 9000, y0 + 9000}});
      part.areas.push_back(pond);
    }
    MeshLine rail;
    rail.kind = 21;
    rail.roadId = static_cast<uint16_t>(100 + q);
    rail.pts = Polyline({{x0 + 100, y0 + 7000}, {x0 + kHalfW - 100, y0 + 7300}});
    part.lines.push_back(rail);
    for (int i = 0; i < 2; ++i) {
      MeshPoint p;
      p.cls = static_cast<uint8_t>(1 + (q + i) % 7);
      p.level = static_cast<uint8_t>(8 + i);
      // Just the first POI of quarter 1 is must-show, so the mesh holds both sorts.
      p.emphasis = i == 0 && q == 1 ? 1 : 0;
      p.x = static_cast<uint16_t>(x0 + 3000 + 5000 * i);
      p.y = static_cast<uint16_t>(y0 + 10000);
      // The first index differs for each POI, from n + 52 in quarter 1 to n + 59 in quarter 4, and
      // the second is shared by all eight. None collides with the road names at n to n + 9.
      p.name = {static_cast<uint16_t>(n + 50 + 2 * q + i), static_cast<uint16_t>(n + 60)};
      part.points.push_back(p);
    }
  }
  return c;
}

// Coarse mesh (levels 1 and 2): main roads, one-part detail.
MeshContent CoarseMesh(int level) {
  // The roads here cross without a common point, for example at (25000, 5000), which is fine
  // because the route data is made from level-0 roads only. Names start at 5100 and 5200, clear of
  // those of the city meshes. Content goes into parts[0] alone, as the block is not quartered.
  MeshContent c;
  const uint16_t n = static_cast<uint16_t>(5000 + 100 * level);
  c.roads.push_back(
      Road(1, kRoadExpressway, mf::kDirBoth, Polyline({{0, 5000}, {kMeshW, 5000}}), {n}, 2));
  c.roads.push_back(Road(2, kRoadNational, mf::kDirBoth, Polyline({{25000, 0}, {25000, kMeshH}}),
                         {static_cast<uint16_t>(n + 1)}));
  if (level == 1) {
    c.roads.push_back(Road(3, kRoadMain, mf::kDirForward, Polyline({{0, 14000}, {kMeshW, 14000}}),
                           {static_cast<uint16_t>(n + 2)}));
  }
  MeshArea built;
  built.kind = kAreaBuiltUp;
  built.pts = Ring(4000, 4000, 20000, 20000);
  c.parts[0].areas.push_back(built);
  MeshArea water;
  water.kind = kAreaWater;
  water.pts = Ring(21000, 21000, 27000, 26000);
  c.parts[0].areas.push_back(water);
  MeshPoint p;
  p.cls = 1;
  p.x = 10000;
  p.y = 10000;
  p.name = {static_cast<uint16_t>(n + 10)};
  c.parts[0].points.push_back(p);
  return c;
}

}  // namespace

// Columns count from 1, so the north-west mesh is number 1 and the last mesh of a row is followed
// directly by the first of the next row. `level` must be a valid index of kColumns.
int MeshEntry::MeshNo() const { return row * mf::kColumns[level] + column; }

// A fixed head, then the points, then the name. Two bytes are shared: kind and direction in one,
// link type and road attribute in the other, with the second value in bits 5-7, so kind 12 with
// direction 2 gives 12 + 64 = 76. The name length is a byte count in one byte, which limits a name
// to 127 text indices.
Bytes EncodeLine(const MeshLine& l) {
  Bytes b(mf::kLineHeadSize, 0);
  b[mf::kLineOffKind] =
      static_cast<unsigned char>((l.kind & mf::kLineKindMask) | l.dir << mf::kHighBitsShift);
  b[mf::kLineOffNameLevel] = l.nameLevel;
  b[mf::kLineOffAttrLen] = static_cast<unsigned char>(2 * l.name.size());
  b[mf::kLineOffLink] = static_cast<unsigned char>((l.linkType & mf::kLineKindMask) |
                                                   (l.roadAttr & 7) << mf::kHighBitsShift);
  EncodeU16(&b[mf::kLineOffRoadId], l.roadId);
  EncodeU16(&b[mf::kLineOffPointCount], static_cast<uint16_t>(l.pts.size()));
  b[mf::kLineOffByte8] = l.byte8;
  b[mf::kLineOffCoding] = l.wide ? mf::kCodingWide : 0;
  EncodeU16(&b[mf::kLineOffLabel], l.label);
  EncodeU32(&b[mf::kLineOffTail], l.tail);
  PutPoints(b, l.pts, l.wide);
  PutName(b, l.name);
  return b;
}

Bytes EncodeArea(const MeshArea& a) {
  Bytes b(mf::kAreaHeadSize, 0);
  b[mf::kAreaOffKind] = a.kind;
  b[mf::kAreaOffAttrLen] = static_cast<unsigned char>(a.attr.size());
  EncodeU16(&b[mf::kAreaOffPointCount], static_cast<uint16_t>(a.pts.size()));
  // The lowest bit tells the coding and the code sits above it: code 5 with wide steps is stored
  // as 11. The top bit of a 32-bit code would be shifted out, hence the limit of 31 bits.
  EncodeU32(&b[mf::kAreaOffCoding], a.code << 1 | (a.wide ? 1u : 0u));
  PutPoints(b, a.pts, a.wide);
  b.insert(b.end(), a.attr.begin(), a.attr.end());
  return b;
}

Bytes EncodePoint(const MeshPoint& p) {
  Bytes b(mf::kPointHeadSize, 0);
  b[mf::kPointOffClass] = p.cls;
  b[mf::kPointOffLevel] = p.level;
  b[mf::kPointOffAttrLen] = static_cast<unsigned char>(2 * p.name.size());
  EncodeU32(&b[mf::kPointOffEmphasis], p.emphasis);
  EncodeU16(&b[mf::kPointOffX], p.x);
  EncodeU16(&b[mf::kPointOffY], p.y);
  PutName(b, p.name);
  return b;
}

// Records follow one another without counts or separators, in the order lines, areas, points. The
// reader can tell them apart only by the three counts in the part's entry, which EncodeDetailBlock
// writes in the same order.
Bytes EncodePart(const MeshPart& p) {
  Bytes b;
  for (const auto& l : p.lines) {
    Bytes e = EncodeLine(l);
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const auto& a : p.areas) {
    Bytes e = EncodeArea(a);
    b.insert(b.end(), e.begin(), e.end());
  }
  for (const auto& pt : p.points) {
    Bytes e = EncodePoint(pt);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

// Unlike a part, the road block carries its own count, 16 bits in front of the records. A mesh
// without roads therefore still gives a block of two bytes.
Bytes EncodeRoadBlock(const std::vector<MeshLine>& roads) {
  Bytes b;
  PutU16(b, static_cast<uint16_t>(roads.size()));
  for (const auto& r : roads) {
    Bytes e = EncodeLine(r);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

// The part count byte and one entry per part come first, then the part bodies in the same order;
// each entry holds its body's length and counts. An empty part keeps an entry of zeros. When not
// quartered, only parts[0] is written and parts[1] to parts[3] are ignored.
Bytes EncodeDetailBlock(const MeshContent& c) {
  const int parts = c.quartered ? mf::kQuarteredParts : 1;
  Bytes head(1 + parts * mf::kPartEntrySize, 0);
  head[mf::kDetailOffParts] = c.quartered ? mf::kQuarteredParts : c.wholePartCount;
  Bytes body;
  for (int i = 0; i < parts; ++i) {
    Bytes e = EncodePart(c.parts[i]);
    unsigned char* entry = &head[mf::kFirstPartEntry + i * mf::kPartEntrySize];
    EncodeU32(entry + mf::kPartOffLength, static_cast<uint32_t>(e.size()));
    EncodeU16(entry + mf::kPartOffLines, static_cast<uint16_t>(c.parts[i].lines.size()));
    EncodeU16(entry + mf::kPartOffAreas, static_cast<uint16_t>(c.parts[i].areas.size()));
    EncodeU16(entry + mf::kPartOffPoints, static_cast<uint16_t>(c.parts[i].points.size()));
    body.insert(body.end(), e.begin(), e.end());
  }
  head.insert(head.end(), body.begin(), body.end());
  return head;
}

Bytes Deflate(const Bytes& in) {
  // `len` goes in as the room available, compressBound's worst case, and comes back as the bytes
  // used, to which the buffer is then cut. An error gives an empty result.
  uLongf len = compressBound(in.size());
  Bytes out(len);
  if (compress(out.data(), &len, in.data(), in.size()) != Z_OK) return {};
  out.resize(len);
  return out;
}

Bytes EncodeMeshRecord(const Bytes& roadBlock, const Bytes& detailBlock, int64_t storedU1,
                       int64_t storedU2) {
  // An empty block is stored as no bytes with packed length 0; deflating it would still produce a
  // short stream.
  Bytes c1 = roadBlock.empty() ? Bytes{} : Deflate(roadBlock);
  Bytes c2 = detailBlock.empty() ? Bytes{} : Deflate(detailBlock);
  Bytes rec(mf::kMeshHeadSize, 0);
  EncodeU32(&rec[mf::kMeshOffRoadPacked], static_cast<uint32_t>(c1.size()));
  // Only the inflated length can be overridden, and any value from 0 up does so. The packed
  // lengths stay true, so the second stream can still be found behind the first even in a record
  // made with a false size.
  EncodeU32(&rec[mf::kMeshOffRoadSize],
            static_cast<uint32_t>(storedU1 >= 0 ? storedU1 : roadBlock.size()));
  EncodeU32(&rec[mf::kMeshOffDetailPacked], static_cast<uint32_t>(c2.size()));
  EncodeU32(&rec[mf::kMeshOffDetailSize],
            static_cast<uint32_t>(storedU2 >= 0 ? storedU2 : detailBlock.size()));
  rec.insert(rec.end(), c1.begin(), c1.end());
  rec.insert(rec.end(), c2.begin(), c2.end());
  return rec;
}

Bytes EncodeMeshRecord(const MeshContent& c) {
  return EncodeMeshRecord(EncodeRoadBlock(c.roads), EncodeDetailBlock(c));
}

// A zero-filled head with the version text, three 16-bit counts, then areas, lines and places in
// the order of the counts. Coordinates are absolute 32-bit values here, not steps as in a mesh.
Bytes EncodeOverview(const Overview& o) {
  Bytes b(ov::kHeadSize, 0);
  const char* version = "V 2.00";
  std::memcpy(&b[KQ_FILEHEAD_OFF_VERSION], version, std::strlen(version));
  PutU16(b, static_cast<uint16_t>(o.areas.size()));
  PutU16(b, static_cast<uint16_t>(o.lines.size()));
  PutU16(b, static_cast<uint16_t>(o.places.size()));
  for (const auto& a : o.areas) {
    PutU32(b, a.attr);
    PutU16(b, static_cast<uint16_t>(a.pts.size()));
    for (auto [x, y] : a.pts) {
      PutI32(b, x);
      PutI32(b, y);
    }
    // The tail belongs to the points: an area without points ends right after its count.
    if (!a.pts.empty()) b.insert(b.end(), ov::kAreaTailSize, 0);
  }
  for (const auto& l : o.lines) {
    PutU16(b, static_cast<uint16_t>(l.pts.size()));
    b.push_back(static_cast<unsigned char>(l.name.size()));
    b.insert(b.end(), l.name.begin(), l.name.end());
    for (auto [x, y] : l.pts) {
      PutI32(b, x);
      PutI32(b, y);
    }
  }
  for (const auto& p : o.places) {
    b.push_back(p.kind);
    b.push_back(static_cast<unsigned char>(2 * p.name.size()));
    PutName(b, p.name);
    PutI32(b, p.x);
    PutI32(b, p.y);
  }
  return b;
}

// One pass per level collects the index records and appends the mesh records to their region's
// bytes; the region files are written last. An index file is written at every level, even one
// without meshes. If a mesh is listed twice, its later index record wins, as both have the same
// offset.
bool WriteMeshes(const std::string& root, const std::vector<MeshEntry>& meshes, int32_t bias) {
  if (!MakeDirs(root + "idx")) return false;
  bool ok = true;
  // Region files: records back to back after a 16-byte lead, so no record sits at position 0.
  std::map<std::pair<std::string, int>, Bytes> files;
  for (int level = 0; level < mf::kLevels; ++level) {
    Bytes head(mf::kIndexHeadSize, 0);
    std::vector<Bytes> recs;
    std::vector<long> offs;
    for (const auto& m : meshes) {
      if (m.level != level) continue;
      Bytes& file = files[{m.region, level}];
      if (file.empty()) file.resize(16, 0);
      // Taken before the record is appended, so it is where the record will start. With a bias of
      // 12 the first record of a region file, at 16, is stored as 28, and a mesh without a record
      // as 12, which is position 0 once the bias is taken off.
      const long pos = static_cast<long>(file.size());
      if (!m.noRecord) {
        Bytes rec = m.rawRecord.empty() ? EncodeMeshRecord(m.content) : m.rawRecord;
        file.insert(file.end(), rec.begin(), rec.end());
      }
      Bytes idx(mf::kIndexRecordSize, 0);
      EncodeI32(&idx[mf::kRecOffWestLon], mf::MeshWest(level, m.column));
      EncodeI32(&idx[mf::kRecOffNorthLat], mf::MeshNorth(level, m.row));
      EncodeU32(&idx[mf::kRecOffPosition], static_cast<uint32_t>((m.noRecord ? 0 : pos) + bias));
      // The name is cut at kRegionLen while the folder below uses the full name, so keep region
      // names within that length for the two to agree.
      std::memcpy(&idx[mf::kRecOffRegion], m.region.data(),
                  std::min<std::size_t>(m.region.size(), mf::kRegionLen));
      recs.push_back(idx);
      offs.push_back(mf::kIndexHeadSize + static_cast<long>(mf::kIndexRecordSize) * m.MeshNo());
    }
    // Built only after `recs` is complete: the pieces point into that vector, and a further
    // push_back could move its elements.
    std::vector<std::pair<long, const Bytes*>> pieces{{0, &head}};
    for (std::size_t i = 0; i < recs.size(); ++i) pieces.push_back({offs[i], &recs[i]});
    ok = ok && WritePieces(root + "idx/mapidx" + std::to_string(level) + ".dat", pieces,
                           mf::IndexFileSize(level));
  }
  for (const auto& [key, bytes] : files) {
    ok = ok && MakeDirs(root + key.first) &&
         WritePieces(root + key.first + "/" + mf::kMeshFileName[key.second], {{0, &bytes}}, 0);
  }
  return ok;
}

bool WriteOverview(const std::string& root, const Overview& o) {
  Bytes b = EncodeOverview(o);
  return MakeDirs(root + ov::kFolder) &&
         WritePieces(root + ov::kFolder + "/china.dat", {{0, &b}}, 0);
}

std::vector<MeshEntry> SampleMeshes() {
  std::vector<MeshEntry> out;
  for (int level = 0; level < mf::kLevels; ++level) {
    // The block starts at the mesh holding the centre and grows east and south, so the centre lies
    // in its north-west mesh. The seeds of the level-0 meshes are 0 and 1 in the northern row, 2
    // and 3 in the southern.
    const int c0 = mf::ColumnOf(level, kCentreLon), r0 = mf::RowOf(level, kCentreLat);
    const int span = level == 2 ? 1 : 2;
    for (int r = r0; r < r0 + span; ++r) {
      for (int c = c0; c < c0 + span; ++c) {
        MeshEntry e;
        e.level = level;
        e.column = c;
        e.row = r;
        e.content = level == 0 ? CityMesh((r - r0) * 2 + (c - c0)) : CoarseMesh(level);
        out.push_back(std::move(e));
      }
    }
  }
  return out;
}

Overview SampleOverview() {
  Overview o;
  // Country outline, a lake (kind 5 from the low byte), and an area with attribute 0 (kind 1).
  o.areas.push_back({0x101,
                     {{75000000, 50000000},
                      {135000000, 52000000},
                      {130000000, 20000000},
                      {100000000, 18000000},
                      {75000000, 35000000},
                      {75000000, 50000000}}});
  o.areas.push_back({0x105,
                     {{116000000, 40500000},
                      {117000000, 40500000},
                      {117000000, 39500000},
                      {116000000, 40500000}}});
  o.areas.push_back({0,
                     {{100000000, 30000000},
                      {105000000, 30000000},
                      {105000000, 25000000},
                      {100000000, 30000000}}});
  // One line has a name and one has none, to cover both forms. They meet at the default view
  // centre, written here as plain numbers, so they do not follow a change of kCentreLon or
  // kCentreLat.
  o.lines.push_back(
      {{'G', '1'}, {{116319100, 39952600}, {121470000, 31230000}, {113260000, 23130000}}});
  o.lines.push_back({{}, {{87600000, 43800000}, {103800000, 36060000}, {116319100, 39952600}}});
  o.places.push_back({ov::kPlaceCapital, {2001, 2002}, 116319100, 39952600});
  o.places.push_back({ov::kPlaceProvince, {2003, 2004}, 121470000, 31230000});
  o.places.push_back({ov::kPlaceProvince, {2005, 2006}, 113260000, 23130000});
  o.places.push_back({31, {2007, 2008}, 117200000, 39130000});
  o.places.push_back({32, {2009}, 114300000, 30600000});
  return o;
}

bool WriteSampleMap(const std::string& mapRoot, int32_t bias) {
  // The same meshes go to both writers, so the route data refers to the mesh numbers and road ids
  // that the map files hold. The first failure skips the remaining writers.
  const std::vector<MeshEntry> meshes = SampleMeshes();
  return WriteMeshes(mapRoot, meshes, bias) && WriteOverview(mapRoot, SampleOverview()) &&
         WriteRouteDataOfRoads(mapRoot, meshes, bias);
}

}  // namespace kqnav::fixture

namespace kqnav::fixture {

MeshEntry ChinaMesh(int column, int row, MeshContent content) {
  MeshEntry e;
  e.level = 0;
  e.column = column;
  e.row = row;
  e.region = "china";
  e.content = std::move(content);
  return e;
}

MeshLine StraightRoad(uint16_t id, int16_t x1, int16_t x2, int16_t y, uint8_t kind, uint8_t dir) {
  MeshLine l;
  l.kind = kind;
  l.dir = dir;
  l.roadId = id;
  l.roadAttr = 0;
  l.pts = {{x1, y}, {x2, y}};
  return l;
}

std::vector<MeshLine> GridRoads(int count, uint16_t firstId) {
  std::vector<MeshLine> roads;
  roads.reserve(static_cast<std::size_t>(count));
  // Rows of 80 roads of 60 units, 40 units apart, from x 1,000 and y 3,000 on.
  for (int i = 0; i < count; ++i) {
    // Each road starts 70 units after the one before, leaving a gap of 10, so no two touch: road
    // 81 runs from (1070, 3040) to (1130, 3040). 620 rows fit above the mesh's southern edge,
    // which allows 49,600 roads.
    const int16_t x = static_cast<int16_t>(1000 + (i % 80) * 70);
    const int16_t y = static_cast<int16_t>(3000 + (i / 80) * 40);
    roads.push_back(
        StraightRoad(static_cast<uint16_t>(firstId + i), x, static_cast<int16_t>(x + 60), y));
  }
  return roads;
}

MeshEntry DenseBindMesh(int count) {
  MeshContent content;
  content.roads = GridRoads(count, 1);
  for (MeshLine& r : content.roads) {
    const LocalPoint a = r.pts[0], b = r.pts[1];
    // The middle point lies 15 units south of the ends: road 0 becomes (1000, 3000), (1030, 3015),
    // (1060, 3000). With rows 40 units apart, the bend stays clear of the next row.
    r.pts = {
        a, {static_cast<int16_t>((a.first + b.first) / 2), static_cast<int16_t>(a.second + 15)}, b};
  }
  return ChinaMesh(kDenseColumn, kDenseRow, std::move(content));
}

MeshLine OneWayRoad(uint16_t id, int16_t x, int16_t y, int16_t rows, int32_t metres, uint8_t kind,
                    uint8_t dir) {
  MeshLine l;
  l.kind = kind;
  l.dir = dir;
  l.roadId = id;
  // The length is stored as given and not worked out from the points, so a test can choose the two
  // independently.
  l.tail = static_cast<uint32_t>(metres);
  // y grows southwards, so going north subtracts: 100 rows from y 5000 ends at y 4900.
  l.pts = {{x, y}, {x, static_cast<int16_t>(y - rows)}};
  return l;
}

MeshLine DetailLine(uint8_t kind, std::vector<LocalPoint> pts) {
  MeshLine l;
  l.kind = kind;
  l.roadId = 0;
  l.pts = std::move(pts);
  return l;
}

MeshLine NamedRoad(uint16_t id, uint8_t kind, std::vector<LocalPoint> pts,
                   std::vector<uint16_t> name, uint8_t nameLevel, uint8_t dir) {
  MeshLine l;
  l.kind = kind;
  l.dir = dir;
  l.roadId = id;
  l.nameLevel = nameLevel;
  l.pts = std::move(pts);
  l.name = std::move(name);
  return l;
}

std::vector<MeshLine> DenseRoads(int count, uint16_t firstId, uint8_t kind, int16_t x0,
                                 int16_t y0) {
  std::vector<MeshLine> roads;
  roads.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Roads of 6 units every 8 leave gaps of 2, and a full row is 638 units wide. Road 85 starts
    // at (x0 + 40, y0 + 4).
    const auto x = static_cast<int16_t>(x0 + (i % 80) * 8);
    const auto y = static_cast<int16_t>(y0 + (i / 80) * 4);
    roads.push_back(
        StraightRoad(static_cast<uint16_t>(firstId + i), x, static_cast<int16_t>(x + 6), y, kind));
  }
  return roads;
}

LocalPoint RoundaboutNode(LocalPoint centre, int16_t radius, int nodes, int i) {
  constexpr double kRingPi = 3.14159265358979323846;
  // Angles start at -90 degrees, and the sine is subtracted because y grows southwards, so node 0
  // lies at centre + radius in y, the south. With four nodes, node 1 is at angle 0, due east, and
  // the order runs counter-clockwise. `nodes` must not be 0.
  const double a = -kRingPi / 2 + 2 * kRingPi * i / nodes;  // y grows southwards
  return {static_cast<int16_t>(std::lround(centre.first + radius * std::cos(a))),
          static_cast<int16_t>(std::lround(centre.second - radius * std::sin(a)))};
}

std::vector<MeshLine> Roundabout(LocalPoint centre, int16_t radius, int nodes, int16_t spoke,
                                 uint16_t firstId) {
  std::vector<MeshLine> roads;
  const auto outer = static_cast<int16_t>(radius + spoke);
  for (int i = 0; i < nodes; ++i) {
    MeshLine l;
    l.roadId = static_cast<uint16_t>(firstId + i);
    l.kind = kRoadMain;
    l.dir = 2;
    l.linkType = 4;
    // The modulo joins the last piece to node 0. Ends of neighbouring pieces and spokes come from
    // the same call with the same arguments, so they round to the same point and truly meet.
    l.pts = {RoundaboutNode(centre, radius, nodes, i),
             RoundaboutNode(centre, radius, nodes, (i + 1) % nodes)};
    roads.push_back(l);
  }
  for (int i = 0; i < nodes; ++i) {
    MeshLine l;
    // Spoke ids follow the ring's: with 4 nodes and firstId 10 the ring has 10 to 13 and the
    // spokes 14 to 17.
    l.roadId = static_cast<uint16_t>(firstId + nodes + i);
    l.kind = kRoadMain;
    l.dir = 1;
    l.pts = {RoundaboutNode(centre, radius, nodes, i), RoundaboutNode(centre, outer, nodes, i)};
    // Spoke 0 is turned round so that its points run inwards and it ends on the ring.
    if (i == 0) std::swap(l.pts[0], l.pts[1]);
    roads.push_back(l);
  }
  return roads;
}

}  // namespace kqnav::fixture
