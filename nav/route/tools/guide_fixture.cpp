/*
 * Turns plain descriptions of guide records into the byte layouts the guide readers take, and
 * derives such descriptions from a sample road network. GuideDataForNetwork fills a GuideData,
 * EncodeRecord turns each of its records into bytes, and BuildGuideFiles strings these together
 * with an index of offsets that WriteGuideFiles puts on disk. EncodeUpBlock with UpLevelBlock, and
 * EncodeOldMesh, build two further layouts. Numbers are stored low byte first. The sample names,
 * sounds and arrows follow from the guide numbers by fixed arithmetic, so a test can work out what
 * to expect.
 */
#include "guide_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "record_scrambler.h"

namespace kqroute::guidefixture {

namespace {

// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. Callers cast signed values
// to unsigned, which keeps their two's complement bits.
void Add16(Bytes* b, uint16_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void Add32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The source must be another vector than the target, as insert may not take a range from the
// vector it grows.
void Append(Bytes* b, const Bytes& t) { b->insert(b->end(), t.begin(), t.end()); }

}  // namespace

// Any number gets a name, as k wraps around the table: 0 and 7 give the same one. The units are
// positions, counted from 1, in the text table of SampleNameText, so 12, 9 reads "海淀" and "路" and
// is stored as the four bytes 0C 00 09 00.
CodedName SampleRoadName(uint32_t k) {
  struct Name {
    std::vector<uint16_t> units;
    const char* utf8;
  };
  static const Name kNames[] = {
      {{12, 9}, "海淀路"},   {{11, 9}, "北京路"},   {{3, 4, 9}, "天津路"}, {{2, 4, 9}, "京津路"},
      {{7, 3, 9}, "海天路"}, {{1, 7, 9}, "北海路"}, {{11, 10}, "北京店"},
  };
  const Name& n = kNames[k % (sizeof kNames / sizeof kNames[0])];
  CodedName out{{}, n.utf8};
  for (uint16_t u : n.units) Add16(&out.words, u);
  return out;
}

// One unit outside 1 to 12 makes the whole result empty, not a partial name.
std::string SampleNameText(const std::vector<uint16_t>& units) {
  static const char* const kText[] = {"北", "京", "天", "津", "市",   "区",
                                      "海", "淀", "路", "店", "北京", "海淀"};
  std::string out;
  for (uint16_t u : units) {
    if (u < 1 || u > sizeof kText / sizeof kText[0]) return {};
    out += kText[u - 1];
  }
  return out;
}

// Writes a fixed head of 24 bytes, then the name, the steps between points, the connections and,
// if flagged, lanes and junction paths. Nothing stores where a part begins, so a reader has to
// walk them in this order. Counts and text lengths take one byte each, apart from the 16-bit point
// count and the 6-bit connection count.
Bytes EncodeRecord(const Record& r) {
  Bytes b;
  b.push_back(r.cls);
  b.push_back(static_cast<uint8_t>(r.name.size()));
  b.push_back(r.form);
  b.push_back(r.coding);
  Add16(&b, static_cast<uint16_t>(r.points.size()));
  Add16(&b, static_cast<uint16_t>(r.roadId));
  Add32(&b, static_cast<uint32_t>(r.length));
  Add32(&b, r.meshKey);
  // A record without points still gets a complete head, with a start of 0, 0 and a point count of
  // 0.
  const Pt p0 = r.points.empty() ? Pt{} : r.points[0];
  Add32(&b, static_cast<uint32_t>(p0.x));
  Add32(&b, static_cast<uint32_t>(p0.y));
  Append(&b, r.name);
  // The first point is in the head, so the steps begin at the second. Coding 1 keeps a step
  // exactly in 16 bits; any other coding stores half of it in a signed byte, so 5 becomes 2 and a
  // step has to lie within -257 to 255 to fit.
  for (size_t i = 1; i < r.points.size(); ++i) {
    const int32_t dx = r.points[i].x - r.points[i - 1].x, dy = r.points[i].y - r.points[i - 1].y;
    if (r.coding == 1) {
      Add16(&b, static_cast<uint16_t>(dx));
      Add16(&b, static_cast<uint16_t>(dy));
    } else {
      b.push_back(static_cast<uint8_t>(static_cast<int8_t>(dx / 2)));
      b.push_back(static_cast<uint8_t>(static_cast<int8_t>(dy / 2)));
    }
  }
  // The two top bits announce the lane and junction parts and the low six hold the connection
  // count, so a record can have at most 63 connections.
  b.push_back(static_cast<uint8_t>((r.lanes ? 0x80 : 0) | (r.junctions ? 0x40 : 0) |
                                   (r.conns.size() & 0x3F)));
  for (const Conn& c : r.conns) {
    // The road number has the low 24 bits and the sound the top byte: road 1000 with sound 30
    // becomes 0x1E0003E8.
    Add32(&b, (c.road & 0xFFFFFF) | static_cast<uint32_t>(c.sound) << 24);
    b.push_back(static_cast<uint8_t>((c.hasArrow ? 0x80 : 0) | (c.hasMask ? 0x40 : 0) |
                                     (c.signNum & 0x3F)));
    // Arrow, mask and sign take up space only when the byte before announces them, so a connection
    // without them is five bytes long.
    if (c.hasArrow) Add16(&b, static_cast<uint16_t>(c.arrow));
    if (c.hasMask) Add16(&b, c.mask);
    if (c.signNum & 0x3F) {
      b.push_back(static_cast<uint8_t>(c.sign.size()));
      Append(&b, c.sign);
    }
  }
  if (r.lanes) {
    b.push_back(static_cast<uint8_t>(r.laneList.size()));
    for (const Lane& l : r.laneList) {
      Add16(&b, static_cast<uint16_t>(l.pic));
      b.push_back(static_cast<uint8_t>(l.text.size()));
      // Two 4-bit values share the byte: flag 1 and dir 2 give 0x12.
      b.push_back(static_cast<uint8_t>(l.flag << 4 | (l.dir & 0x0F)));
      Append(&b, l.text);
    }
  }
  if (r.junctions) {
    b.push_back(static_cast<uint8_t>(r.paths.size()));
    for (const JunctionPath& j : r.paths) {
      // The count is of points, one more than the steps: two steps give 3. A storedCount of 0 or
      // more replaces it, which lets a test store a count that disagrees with the steps. With a
      // count of 0 the road word stands alone, without extra or steps.
      const int n = j.storedCount >= 0 ? j.storedCount : static_cast<int>(j.steps.size()) + 1;
      Add32(&b, (j.road & 0xFFFFFF) | static_cast<uint32_t>(n & 0xFF) << 24);
      if (n != 0) {
        Add16(&b, static_cast<uint16_t>(j.extra));
        for (const auto& s : j.steps) {
          b.push_back(static_cast<uint8_t>(s.first));
          b.push_back(static_cast<uint8_t>(s.second));
        }
      }
    }
  }
  return b;
}

// The index is 116 zero bytes and then one word per number from 0 to the highest, plus a closing
// word. If the highest number is 3 there are five words and 136 bytes. Without records the closing
// word is the only one.
void BuildGuideFiles(const GuideData& g, int32_t bias, Bytes* index, Bytes* data) {
  const uint32_t top = g.records.empty() ? 0 : g.records.rbegin()->first + 1;
  index->assign(116 + 4 * (static_cast<size_t>(top) + 1), 0);
  data->assign(16, 0xEE);  // some bytes before the first record
  // The lowest bit of the word is the flag and the offset, shifted by the bias, sits above it:
  // offset 16 with bias 0 and the flag set gives 33.
  auto put = [&](uint32_t number, size_t off, bool flag) {
    const uint32_t w =
        static_cast<uint32_t>(off + static_cast<uint32_t>(bias)) << 1 | (flag ? 1u : 0u);
    for (int i = 0; i < 4; ++i) (*index)[116 + 4 * number + i] = static_cast<uint8_t>(w >> (8 * i));
  };
  // Every number gets a word, even one that has no record or is listed as unreadable. Such a
  // number adds no data, so its offset equals that of the next number and its length comes out as
  // 0.
  for (uint32_t n = 0; n < top; ++n) {
    const bool flag = g.noManeuver.count(n) != 0;
    put(n, data->size(), flag);
    auto it = g.records.find(n);
    if (it != g.records.end() && g.unreadable.count(n) == 0) Append(data, EncodeRecord(it->second));
  }
  // The closing word holds the end of the data, from which the length of the last record follows.
  put(top, data->size(), false);
}

// The file is closed whether or not the write succeeded. The result of fclose counts too, because
// buffered bytes may fail to reach the disk only then.
bool WriteBytes(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = b.empty() || std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// The root must end in a separator and its idx and china folders must exist, as fopen does not
// create them. If the index cannot be written, the data file is not attempted.
bool WriteGuideFiles(const std::string& mapRoot, const GuideData& g, int32_t bias) {
  Bytes index, data;
  BuildGuideFiles(g, bias, &index, &data);
  return WriteBytes(mapRoot + "idx/guideidx0.dat", index) &&
         WriteBytes(mapRoot + "china/guide0.dat", data);
}

// The two lengths, packed then unpacked, come before the zlib stream. len starts as the largest
// size the stream can need and compress lowers it to the real one, to which the buffer is then
// cut.
Bytes UpLevelBlock(const Bytes& inflated) {
  uLongf len = compressBound(inflated.size());
  Bytes z(len);
  compress(z.data(), &len, inflated.data(), inflated.size());
  z.resize(len);
  Bytes b;
  Add32(&b, static_cast<uint32_t>(len));
  Add32(&b, static_cast<uint32_t>(inflated.size()));
  Append(&b, z);
  return b;
}

// A node number beyond the mesh's list gives the point 0, 0.
Pt NodePosition(const kqroute::fixture::Mesh& mesh, uint16_t node) {
  if (node >= mesh.nodes.size()) return Pt{};
  return Pt{mesh.nodes[node].lon, mesh.nodes[node].lat};
}

// The result lies between 23 and 75, clear of the 22 that ExpectGuidanceSays passes over as the
// destination's. From 1000 to 1004 it is 23 + 8004 % 53 = 24.
uint8_t NetworkSound(uint32_t from, uint32_t to) {
  return static_cast<uint8_t>(23 + (from * 7 + to) % 53);
}

namespace {

// A record's place on its road: the ends of its piece of the line (nodes or split points), in
// digitised order, and its own first and last points, inset from them.
struct Piece {
  Pt a, b;
  Pt first, last;
};

// Exact comparison is enough because neighbouring pieces compute their common split point with the
// same integer expression.
bool Same(Pt p, Pt q) { return p.x == q.x && p.y == q.y; }

int32_t Metres(Pt p, Pt q) {
  return static_cast<int32_t>(std::lround(kqroute::fixture::Metres(p.x, p.y, q.x, q.y)));
}

// The inset along a -> b: even steps (junction paths store halved steps), at most
// kJunctionInset each, in the line's direction.
Pt Inset(Pt a, Pt b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double m = std::max(std::fabs(dx), std::fabs(dy));
  // Coinciding ends have no direction, and the scaling below would divide by zero.
  if (m == 0) return Pt{};
  // The longer axis gets the full inset and the other its share: for a line of 100 by -50, minus
  // half the inset in y. Rounding the half and doubling it makes the result even, so halving it
  // later loses nothing.
  auto even = [&](double v) {
    return static_cast<int32_t>(std::lround(v * kJunctionInset / m / 2)) * 2;
  };
  return Pt{even(dx), even(dy)};
}

// Adds a connection to the guide number and, where the two pieces share an end, the junction path
// between them. A turn whose pieces do not touch, or are not known, keeps its connection without a
// path.
void AddTurn(Record* r, const std::map<uint32_t, Piece>& pieces, uint32_t from, uint32_t to) {
  // Keeps the count within the six bits EncodeRecord has for it.
  if (r->conns.size() >= 60) return;
  Conn c;
  c.road = to;
  c.sound = NetworkSound(from, to);
  // The target's number decides which optional parts are present, so a network yields many mixes
  // of them: 30 has arrow, mask and sign, 7 has none.
  c.hasArrow = (to % 3) == 0;
  c.arrow = static_cast<int16_t>(to % 1000 + 1);
  c.hasMask = (to % 2) == 0;
  c.mask = 0x3;
  if (to % 5 == 0) {
    c.signNum = 1;
    c.sign = SampleRoadName(to).words;
  }
  r->conns.push_back(c);
  // The junction path: from this record's last point in driving order over the point where the
  // two meet to the next record's first point in driving order. Turning back onto the same record
  // has none.
  const auto f = pieces.find(from), t = pieces.find(to);
  if (from == to || f == pieces.end() || t == pieces.end()) return;
  const Piece& p = f->second;
  const Piece& q = t->second;
  // The digitised end is tried first. If the pieces meet at both ends, that one wins and the
  // return leaves a single path for the turn.
  for (const Pt node : {p.b, p.a}) {
    if (!Same(node, q.a) && !Same(node, q.b)) continue;
    // Leaving by end b means the record was driven forwards and ends at its last point; leaving by
    // end a means it was driven backwards and ends at its first. The next record is entered the
    // same way round.
    const Pt end = Same(node, p.b) ? p.last : p.first;
    const Pt next = Same(node, q.a) ? q.first : q.last;
    JunctionPath j;
    j.road = to;
    // The length over the junction, which the records' own lengths leave out because they stop at
    // the inset points.
    j.extra = static_cast<int16_t>(Metres(end, node) + Metres(node, next));
    j.steps = {
        {static_cast<int8_t>((node.x - end.x) / 2), static_cast<int8_t>((node.y - end.y) / 2)},
        {static_cast<int8_t>((next.x - node.x) / 2), static_cast<int8_t>((next.y - node.y) / 2)}};
    r->paths.push_back(j);
    return;
  }
}

}  // namespace

// Works on level 0 alone and in two passes. The pieces of all meshes are placed first, since a
// turn may lead to a road with a higher number or across a border, and its junction path needs
// that road's piece.
GuideData GuideDataForNetwork(const kqroute::fixture::Network& net) {
  GuideData g;
  const auto& meshes = net.levels[0].meshes;
  std::map<uint32_t, const kqroute::fixture::Mesh*> byNumber;
  for (const auto& m : meshes) byNumber[m.number] = &m;
  // Guide number entering road `id` of mesh `m` from `node`, or 0.
  auto entering = [](const kqroute::fixture::Mesh& m, size_t id, uint16_t node) -> uint32_t {
    // A split road has consecutive guide numbers from start to end. With guide 1000 and further 3
    // it is entered as 1000 from its start node and as 1003 from its end node; guide 0 marks a
    // road without records.
    const auto& o = m.roads[id];
    if (o.guide == 0) return 0;
    if (o.start == node) return o.guide;
    if (o.end == node) return o.guide + o.further;
    return 0;
  };
  // Roads met at a node, across a border too.
  auto turnsAt = [&](const kqroute::fixture::Mesh& m, size_t self, uint16_t node) {
    // Roads count from 1, and the road itself is left out because turning back is added
    // separately.
    std::vector<uint32_t> v;
    for (size_t k = 1; k < m.roads.size(); ++k)
      if (k != self && entering(m, k, node) != 0) v.push_back(entering(m, k, node));
    // A border node's record names the mesh and node on the other side, and the roads there are
    // looked up under that node. A mesh that is not in the network adds none.
    if (node < m.nodes.size() && (m.nodes[node].flags & kqroute::fmt::kNodeBorder) &&
        m.nodes[node].record < m.borders.size()) {
      const auto& b = m.borders[m.nodes[node].record];
      auto it = byNumber.find(b.mesh);
      if (it != byNumber.end())
        for (size_t k = 1; k < it->second->roads.size(); ++k)
          if (entering(*it->second, k, b.node) != 0) v.push_back(entering(*it->second, k, b.node));
    }
    return v;
  };
  // Where every record lies: the line between the road's nodes cut into its run's pieces.
  std::map<uint32_t, Piece> pieces;
  for (const auto& m : meshes) {
    for (size_t id = 1; id < m.roads.size(); ++id) {
      const auto& rd = m.roads[id];
      if (rd.guide == 0) continue;
      const Pt a = NodePosition(m, rd.start), b = NodePosition(m, rd.end);
      const uint32_t parts = rd.further + 1u;
      for (uint32_t k = 0; k < parts; ++k) {
        Piece p;
        // The product is taken in 64 bits, as a coordinate difference times k could exceed 32.
        // Cutting 0 to 10 into three gives 0, 3, 6 and 10, and the last piece ends exactly on the
        // node.
        p.a = Pt{a.x + static_cast<int32_t>((int64_t{b.x} - a.x) * k / parts),
                 a.y + static_cast<int32_t>((int64_t{b.y} - a.y) * k / parts)};
        p.b = Pt{a.x + static_cast<int32_t>((int64_t{b.x} - a.x) * (k + 1) / parts),
                 a.y + static_cast<int32_t>((int64_t{b.y} - a.y) * (k + 1) / parts)};
        const Pt in = Inset(p.a, p.b);
        p.first = Pt{p.a.x + in.x, p.a.y + in.y};
        p.last = Pt{p.b.x - in.x, p.b.y - in.y};
        pieces[rd.guide + k] = p;
      }
    }
  }
  for (const auto& m : meshes) {
    for (size_t id = 1; id < m.roads.size(); ++id) {
      const auto& rd = m.roads[id];
      if (rd.guide == 0) continue;
      const uint32_t parts = rd.further + 1u;
      for (uint32_t k = 0; k < parts; ++k) {
        Record r;
        const uint32_t no = rd.guide + k;
        const Piece& p = pieces[no];
        // Class, form, name and lane pictures all follow from the guide number: 1004 gets class
        // 14, form 4 and the fourth sample name.
        r.cls = static_cast<uint8_t>(10 + no % 8);
        r.form = static_cast<uint8_t>(no % 5 == 4 ? 4 : 1);
        r.roadId = static_cast<int16_t>(id);
        r.meshKey = m.number;
        r.points = {p.first, Pt{(p.first.x + p.last.x) / 2, (p.first.y + p.last.y) / 2}, p.last};
        r.length = Metres(p.first, p.last);
        r.name = SampleRoadName(no).words;
        r.lanes = true;
        r.laneList = {Lane{static_cast<int16_t>(no % 100 + 1), 2, 0, {1, 2, 3}},
                      Lane{static_cast<int16_t>(no % 100 + 2), 1, 1, {4, 5}}};
        r.junctions = true;
        // Along the run both ways, then the roads met at the run's ends.
        if (k + 1 < parts) AddTurn(&r, pieces, no, no + 1);
        if (k > 0) AddTurn(&r, pieces, no, no - 1);
        // Only the first piece of a run touches the road's start node and only the last its end
        // node. An unsplit road is both and gets the turns of both nodes.
        if (k == 0)
          for (uint32_t to : turnsAt(m, id, rd.start)) AddTurn(&r, pieces, no, to);
        if (k + 1 == parts)
          for (uint32_t to : turnsAt(m, id, rd.end)) AddTurn(&r, pieces, no, to);
        // Turning back onto the same guide road.
        AddTurn(&r, pieces, no, no);
        g.records[no] = r;
      }
    }
  }
  return g;
}

namespace {

// The same layout as a lane entry in EncodeRecord.
void PutBg(Bytes* b, const BgEntry& e) {
  Add16(b, static_cast<uint16_t>(e.pic));
  b->push_back(static_cast<uint8_t>(e.text.size()));
  b->push_back(static_cast<uint8_t>(e.flag << 4 | (e.dir & 0x0F)));
  Append(b, e.text);
}
// Twelve fixed bytes and then the two texts. Unlike a connection in EncodeRecord, the road has a
// whole word and the sound a byte of its own.
void PutFg(Bytes* b, const FgEntry& e) {
  Add32(b, e.road);
  Add16(b, static_cast<uint16_t>(e.arrow));
  b->push_back(e.sound);
  b->push_back(static_cast<uint8_t>(e.sign.size()));
  Add16(b, e.mask);
  b->push_back(static_cast<uint8_t>(e.eSign.size()));
  b->push_back(0);
  Append(b, e.sign);
  Append(b, e.eSign);
}
// Overwrites bytes that already exist, for offsets known only after later parts are written. The
// buffer must reach past the place written.
void Set16(Bytes* b, size_t at, uint16_t v) {
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    (*b)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A 48-byte head, the first and last index into the block's common point list, one word per point
// and then the five texts, whose lengths are in the head. The last index is inclusive, so a road
// needs at least one point: 4 points from index 3 give 3 and 6.
void PutUpRecord(Bytes* b, const UpRoad& r, uint32_t first) {
  const size_t h = b->size();
  b->resize(h + 48, 0);
  Set32(b, h, r.meshKey);
  Set16(b, h + 4, static_cast<uint16_t>(r.roadId));
  (*b)[h + 9] = r.cls;
  (*b)[h + 10] = r.form;
  (*b)[h + 12] = r.sound;
  (*b)[h + 13] = static_cast<uint8_t>(r.lane.size());
  (*b)[h + 14] = static_cast<uint8_t>(r.name.size());
  (*b)[h + 15] = static_cast<uint8_t>(r.sign.size());
  (*b)[h + 16] = static_cast<uint8_t>(r.eName.size());
  (*b)[h + 17] = static_cast<uint8_t>(r.eSign.size());
  (*b)[h + 18] = r.signNum;
  // Seven words fill bytes 20 to 47, the rest of the head.
  const int32_t v[] = {r.length, r.turnPoint, r.picNo, r.arrNo, r.minX, r.maxY, r.maxX};
  for (int i = 0; i < 7; ++i)
    Set32(b, h + 20 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(v[i]));
  Add32(b, first);
  Add32(b, first + static_cast<uint32_t>(r.points.size()) - 1);
  for (size_t k = 0; k < r.points.size(); ++k)
    Add32(b, static_cast<uint32_t>(k < r.seg.size() ? r.seg[k] : 0));
  Append(b, r.lane);
  Append(b, r.name);
  Append(b, r.sign);
  Append(b, r.eName);
  Append(b, r.eSign);
}

}  // namespace

// Offsets count from the start of the block. Those of the paths, foreground and background entries
// have 16 bits, so these parts must begin below 65536; the road list's offset has 32.
Bytes EncodeUpBlock(const UpBlockSpec& s) {
  Bytes b(16, 0);
  b[0] = static_cast<uint8_t>(s.paths.size());
  b[1] = static_cast<uint8_t>(s.fg.size());
  b[2] = static_cast<uint8_t>(s.bg.size());
  Set16(&b, 4, static_cast<uint16_t>(b.size()));
  for (const UpJunction& j : s.paths) {
    Add32(&b, j.road);
    Add16(&b, static_cast<uint16_t>(j.points.size()));
    for (const Pt& p : j.points) {
      Add32(&b, static_cast<uint32_t>(p.x));
      Add32(&b, static_cast<uint32_t>(p.y));
    }
  }
  Set16(&b, 6, static_cast<uint16_t>(b.size()));
  for (const FgEntry& e : s.fg) PutFg(&b, e);
  Set16(&b, 8, static_cast<uint16_t>(b.size()));
  for (const BgEntry& e : s.bg) PutBg(&b, e);
  const size_t list = b.size();
  Set32(&b, 12, static_cast<uint32_t>(list));
  // The list's head is reserved now and filled in as its targets become known: the offset of the
  // points at 0, that of the second run of records at 4 and the road count at 8.
  b.resize(list + 10, 0);
  Set16(&b, list + 8, static_cast<uint16_t>(s.roads.size()));
  // The running sum of point counts gives each road its first index: roads of 3 and 4 points start
  // at 0 and 3.
  std::vector<uint32_t> first;
  uint32_t at = 0;
  for (const UpRoad& r : s.roads) {
    first.push_back(at);
    at += static_cast<uint32_t>(r.points.size());
  }
  for (size_t k = 0; k < s.roads.size(); ++k) PutUpRecord(&b, s.roads[k], first[k]);
  Set32(&b, list + 4, static_cast<uint32_t>(b.size()));
  // The records are written a second time in reverse road order, with the same point indices, so
  // both runs share one point list. Testing k before the decrement lets the unsigned counter stop
  // after road 0.
  for (size_t k = s.roads.size(); k-- > 0;) PutUpRecord(&b, s.roads[k], first[k]);
  Set32(&b, list, static_cast<uint32_t>(b.size()));
  for (const UpRoad& r : s.roads)
    for (const Pt& p : r.points) {
      Add32(&b, static_cast<uint32_t>(p.x));
      Add32(&b, static_cast<uint32_t>(p.y));
    }
  return b;
}

// Fills two buffers that refer to each other: geom holds the lines of parts and roads, and guide
// holds a record per road pointing into it. offsets receives the start of each road's guide
// record, in the order of the roads.
void EncodeOldMesh(const OldMesh& m, Bytes* guide, Bytes* geom, std::vector<int32_t>* offsets) {
  guide->clear();
  geom->clear();
  offsets->clear();
  auto putGeom = [geom](uint8_t cls, uint8_t nameLen, uint8_t form, int16_t id,
                        const std::vector<std::pair<int16_t, int16_t>>& pairs, uint8_t eNameLen,
                        int32_t length) {
    // The position returned is what the guide records store. An entry takes 16 bytes plus 4 per
    // pair, so after a first part of 3 pairs the next entry starts at 28.
    const auto at = static_cast<uint32_t>(geom->size());
    geom->push_back(cls);
    geom->push_back(0);
    geom->push_back(nameLen);
    geom->push_back(form);
    Add16(geom, static_cast<uint16_t>(id));
    Add16(geom, static_cast<uint16_t>(pairs.size()));
    geom->push_back(eNameLen);
    geom->insert(geom->end(), 3, 0);
    Add32(geom, static_cast<uint32_t>(length));
    for (const auto& p : pairs) {
      Add16(geom, static_cast<uint16_t>(p.first));
      Add16(geom, static_cast<uint16_t>(p.second));
    }
    return at;
  };
  std::vector<uint32_t> partAt;
  // Parts go in before the roads, because the paths written below need their positions.
  for (const OldPart& p : m.parts) partAt.push_back(putGeom(0, 0, 0, 0, p.pairs, 0, p.length));
  for (const OldRoad& r : m.roads) {
    const uint32_t g = putGeom(r.cls, static_cast<uint8_t>(r.name.size()), r.form, r.roadId,
                               r.pairs, static_cast<uint8_t>(r.eName.size()), r.length);
    Append(geom, r.name);
    Append(geom, r.eName);
    const size_t rec = guide->size();
    offsets->push_back(static_cast<int32_t>(rec));
    guide->resize(rec + 16, 0);
    // The head is put together apart from the buffer, whose 16 reserved bytes stay zero until the
    // section offsets, counted from the start of the record, are known.
    Bytes head(16, 0);
    head[0] = static_cast<uint8_t>(r.paths.size());
    head[1] = static_cast<uint8_t>(r.fg.size());
    head[2] = static_cast<uint8_t>(r.bg.size());
    Set32(&head, 12, g);
    Set16(&head, 4, static_cast<uint16_t>(guide->size() - rec));
    for (const OldPath& p : r.paths) {
      Add32(guide, p.road);
      guide->push_back(static_cast<uint8_t>(p.parts.size()));
      for (const auto& [idx, rev] : p.parts) {
        // The path stores the part's position in geom in place of its index, which must lie within
        // the mesh's parts.
        Add32(guide, partAt[static_cast<size_t>(idx)]);
        guide->push_back(rev);
      }
    }
    Set16(&head, 6, static_cast<uint16_t>(guide->size() - rec));
    for (const FgEntry& e : r.fg) PutFg(guide, e);
    Set16(&head, 8, static_cast<uint16_t>(guide->size() - rec));
    for (const BgEntry& e : r.bg) PutBg(guide, e);
    // Global_Code comes after the last field is set and covers just these 16 bytes; the sections
    // behind the head are stored as they are.
    Global_Code(head.data(), 16, 0);
    std::copy(head.begin(), head.end(), guide->begin() + static_cast<long>(rec));
  }
}

}  // namespace kqroute::guidefixture
