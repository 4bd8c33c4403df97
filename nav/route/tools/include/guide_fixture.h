// Writer of guide data for tests and fuzz seeds: idx/guideidx0.dat and china/guide0.dat from
// plain road records, records that match the guide-road runs of a generated route network, and
// zlib up-level blocks.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "route_fixture.h"

namespace kqroute::guidefixture {

using Bytes = std::vector<uint8_t>;

struct Pt {
  int32_t x = 0, y = 0;
};
struct Conn {
  uint32_t road = 0;
  uint8_t sound = 0;
  bool hasArrow = false;
  int16_t arrow = 0;
  bool hasMask = false;
  uint16_t mask = 0;
  uint8_t signNum = 0;  // G bits 0-5; with a sign text when not 0
  Bytes sign;
};
struct Lane {
  int16_t pic = 0;
  uint8_t flag = 0;  // bits 4-7 of H
  uint8_t dir = 0;   // 0 along the road, 1 against it
  Bytes text;
};
struct JunctionPath {
  uint32_t road = 0;
  int16_t extra = 0;
  std::vector<std::pair<int8_t, int8_t>> steps;  // n - 1 steps (stored halved)
  int storedCount = -1;                          // n as stored; -1 = steps + 1
};
struct Record {
  uint8_t cls = 12, form = 0, coding = 1;
  int16_t roadId = 0;
  int32_t length = 0;
  uint32_t meshKey = 0;
  std::vector<Pt> points;  // stored order; coding 0 steps must be even and within ±254
  Bytes name;
  std::vector<Conn> conns;
  bool lanes = false;
  std::vector<Lane> laneList;
  bool junctions = false;
  std::vector<JunctionPath> paths;
};

// Road names as the guide data stores them: text index words (16-bit, little-endian) of the
// dictionary of the sample POI library (1 北 2 京 3 天 4 津 5 市 6 区 7 海 8 淀 9 路 10 店, words
// 11 北京 and 12 海淀), so that they decode on the sample roots. Name k of a small set, with the
// UTF-8 text it decodes to.
struct CodedName {
  Bytes words;
  const char* utf8;
};
CodedName SampleRoadName(uint32_t k);
// The UTF-8 text of a name in text indices of that dictionary (a map name); empty when an index
// is not one of the dictionary's.
std::string SampleNameText(const std::vector<uint16_t>& units);

struct GuideData {
  std::map<uint32_t, Record> records;  // by guide number
  std::set<uint32_t> noManeuver;
  std::set<uint32_t> unreadable;  // written as empty records
};

Bytes EncodeRecord(const Record& r);
// Index and data bytes; offsets in the index stored plus the bias.
void BuildGuideFiles(const GuideData& g, int32_t bias, Bytes* index, Bytes* data);
// Writes idx/guideidx0.dat and china/guide0.dat under the map root (folders must exist).
bool WriteGuideFiles(const std::string& mapRoot, const GuideData& g, int32_t bias);
bool WriteBytes(const std::string& path, const Bytes& b);
// A block of an up-level file: u32 compressed length, u32 inflated size, zlib stream.
Bytes UpLevelBlock(const Bytes& inflated);

// Position of a node of a level-0 mesh of a generated network (GridNetwork).
Pt NodePosition(const kqroute::fixture::Mesh& mesh, uint16_t node);
// Records for every guide road of the level-0 meshes: each road's run split evenly along the
// line between its nodes (digitised from start to end node), a name, connection entries into its
// neighbours in the run and into the roads at its end nodes, with prompt codes, arrow pictures,
// lane masks and junction paths, and a lane block for both directions. A record's points stop
// kJunctionInset short of the node (or split point) at each end; the junction path into the next
// road runs from there over the node to the next record's first point and its length is the
// record's extra metres, so the roads and their junction paths follow one another without gaps
// or overlaps and each record's length is its points' length.
GuideData GuideDataForNetwork(const kqroute::fixture::Network& net);
// Longitude and latitude steps (1e-6 degree) of the inset along a road, at most this each.
constexpr int32_t kJunctionInset = 100;
// Prompt code the generated data gives the turn from road `from` into road `to`.
uint8_t NetworkSound(uint32_t from, uint32_t to);

// Up-level block (inflated): a run of roads with absolute points, background (lane) and
// foreground (turn) entries and junction paths.
struct BgEntry {
  int16_t pic = 0;
  uint8_t flag = 0, dir = 0;
  Bytes text;
};
struct FgEntry {
  uint32_t road = 0;
  int16_t arrow = 0;
  uint8_t sound = 0;
  uint16_t mask = 0;
  Bytes sign, eSign;
};
struct UpRoad {
  uint32_t meshKey = 0;
  int16_t roadId = 0;
  uint8_t cls = 12, form = 0, sound = 0, signNum = 0;
  int32_t length = 0, turnPoint = 0, picNo = 0, arrNo = 0, minX = 0, maxY = 0, maxX = 0;
  std::vector<Pt> points;
  std::vector<int32_t> seg;  // one per point
  Bytes lane, name, sign, eName, eSign;
};
struct UpJunction {
  uint32_t road = 0;
  std::vector<Pt> points;
};
struct UpBlockSpec {
  std::vector<UpRoad> roads;
  std::vector<BgEntry> bg;
  std::vector<FgEntry> fg;
  std::vector<UpJunction> paths;
};
Bytes EncodeUpBlock(const UpBlockSpec& b);

// Older per-mesh layout: the mesh's guide block (records with scrambled heads) and its geometry
// block (roads and junction-path parts in 4 x 3 units from the mesh origin).
struct OldPart {
  std::vector<std::pair<int16_t, int16_t>> pairs;
  int32_t length = 0;
};
struct OldPath {
  uint32_t road = 0;
  std::vector<std::pair<int, uint8_t>> parts;  // part index, reverse flag
};
struct OldRoad {
  uint8_t cls = 12, form = 0;
  int16_t roadId = 0;
  int32_t length = 0;
  std::vector<std::pair<int16_t, int16_t>> pairs;
  Bytes name, eName;
  std::vector<BgEntry> bg;
  std::vector<FgEntry> fg;
  std::vector<OldPath> paths;
};
struct OldMesh {
  std::vector<OldRoad> roads;
  std::vector<OldPart> parts;
};
// Both blocks and the offset of each road's record in the guide block.
void EncodeOldMesh(const OldMesh& m, Bytes* guideBlock, Bytes* geomBlock,
                   std::vector<int32_t>* recordOffsets);

}  // namespace kqroute::guidefixture
