// Guide-data access and the route-network record decoder: index entries, record and up-level
// loads, decoding rules and damaged records.
#include <gtest/gtest.h>

#include <cstdlib>

#include "geometry.h"
#include "guide_env.h"

namespace guidetest {
namespace {

// Fixture that gives each test a map-data object and holds the entry array which the index call
// hands back. Tests write their files, build entries with Index and pass one entry to a loader,
// which fills the object's buffer and lBufLen. The decoder fixtures further down reuse the object
// but put bytes into it directly.
class GuideData : public GuideEnv {
 protected:
  void SetUp() override {
    GuideEnv::SetUp();
    ASSERT_EQ(DATA_CreateMeshDataObject(g_szMapDataPath, &obj_), 1);
  }
  void TearDown() override {
    // The object and the entry array go before the base fixture is torn down; free accepts the
    // null left when a test never built an index.
    DATA_DestroyMeshDataObject(obj_);
    std::free(entries_);
    GuideEnv::TearDown();
  }
  // Returns the number of entries built. The previous array is released first, so a test may call
  // this repeatedly, but references into entries_ die with the next call. Resetting the pointer
  // lets a test see that a failed call left it null.
  int Index(const std::vector<ChainSpec>& spec) {
    std::free(entries_);
    entries_ = nullptr;
    return DATA_GetGuideRoadIndexEx2(obj_, Chain(spec), &entries_);
  }
  MeshDataObject* obj_ = nullptr;
  GuideRoadIndexEntry* entries_ = nullptr;
};

// Each chain item is a first road, the number of further roads and a direction. {10, 1, forward}
// gives 10, 11 and {12, 3, reverse} gives 15, 14, 13, 12, so 2 + 4 = 6 entries.
TEST_F(GuideData, IndexEntriesFollowTheChain) {
  gfx::GuideData g;
  for (uint32_t n = 10; n <= 15; ++n) g.records[n] = Road({{0, 0}, {static_cast<int>(n) * 10, 0}});
  g.noManeuver = {11, 14};
  ASSERT_TRUE(Write(g));
  ASSERT_EQ(Index({{10, 1, false}, {12, 3, true}}), 6);
  const uint32_t nos[] = {10, 11, 15, 14, 13, 12};
  // Only the first entry of each run carries the run length; the entries that follow it hold 0.
  const int runs[] = {1, 0, 3, 0, 0, 0};
  int32_t offset = 16;  // the writer's bytes before the first record
  std::map<uint32_t, std::pair<int32_t, int32_t>> where;
  for (uint32_t n = 10; n <= 15; ++n) {
    // Expected positions assume records stored back to back in ascending road number, so each
    // offset is the previous one plus the previous encoded size.
    const auto size = static_cast<int32_t>(gfx::EncodeRecord(g.records[n]).size());
    where[n] = {offset, size};
    offset += size;
  }
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const GuideRoadIndexEntry& e = entries_[i];
    EXPECT_EQ(e.lGuideNo, static_cast<int32_t>(nos[i]));
    EXPECT_EQ(e.nRunLen, runs[i]);
    EXPECT_EQ(e.nLevel, 0);
    // Entries 0 and 1 come from the forward run, 2 to 5 from the reverse one.
    EXPECT_EQ(e.cReverse, i >= 2 ? 1 : 0);
    EXPECT_EQ(e.cNoManeuver, nos[i] == 11 || nos[i] == 14 ? 1 : 0);
    EXPECT_EQ(e.lOffset, where[nos[i]].first)
        << "stored offsets carry the data offset, which is subtracted";
    EXPECT_EQ(e.lSize, where[nos[i]].second);
    EXPECT_STREQ(e.szDir, "china");
    EXPECT_EQ(e.cMeshListed, 0);
    EXPECT_EQ(e.lSameMesh, 0);
    ASSERT_EQ(DATA_GetGuideMeshData2(obj_, &e), 1);
    EXPECT_EQ(obj_->lBufLen, e.lSize);
  }
}

// No guide data is written here, so the index call finds nothing to open: it yields zero entries,
// sets the error code and leaves the array pointer null.
TEST_F(GuideData, MissingIndexFile) {
  EXPECT_EQ(Index({{10, 0, false}}), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x4020003u);
  EXPECT_EQ(entries_, nullptr);
}

TEST_F(GuideData, OffsetsOutsideTheDataAreUnreadable) {
  gfx::GuideData g;
  g.records[1] = Road({{0, 0}, {10, 0}});
  ASSERT_TRUE(Write(g));
  // Index words for roads 1..5 written by hand: each case is a pair of words (road, next road).
  struct Case {
    const char* what;
    // Offsets are stored one bit up, hence the shifts. A record's size is the next road's offset
    // minus its own: 20 and 20 + 512001 give 512001, while 40 and 30 give -10.
    uint32_t word, next;
  } cases[] = {
      {"below the data offset", 2u << 1, 40u << 1},
      {"beyond guide0.dat", 5000u << 1, 5100u << 1},
      {"larger than the record buffer", 20u << 1, (20u + 512001u) << 1},
      {"running backwards", 40u << 1, 30u << 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A 116-byte header followed by three words; road n has its word at 116 + 4 * n, so road 1 is
    // at 120 and its end, road 2's word, at 124.
    gfx::Bytes idx(116 + 4 * 3, 0);
    kqroute::fmt::Put32(idx.data() + 116 + 4, c.word);
    kqroute::fmt::Put32(idx.data() + 116 + 8, c.next);
    ASSERT_TRUE(gfx::WriteBytes(files_.root() + "idx/guideidx0.dat", idx));
    // The object is made anew after each rewrite of the index, so that no state from the previous
    // case can answer for this one.
    DATA_DestroyMeshDataObject(obj_);
    ASSERT_EQ(DATA_CreateMeshDataObject(g_szMapDataPath, &obj_), 1);
    // Building the entry succeeds even for a bad offset; the refusal is expected only when the
    // record is loaded.
    ASSERT_EQ(Index({{1, 0, false}}), 1);
    EXPECT_EQ(DATA_GetGuideMeshData2(obj_, &entries_[0]), 0);
  }
  // A road number past the end of the index.
  ASSERT_EQ(Index({{1000, 0, false}}), 1);
  // Road 1000 would have its word at 116 + 4000 = 4116, far past the 128-byte index left by the
  // last case. Again the entry is built and the load fails.
  EXPECT_EQ(DATA_GetGuideMeshData2(obj_, &entries_[0]), 0);
}

// An up-level block starts with two 32-bit words, the compressed length and the inflated size, and
// the compressed bytes follow. The cases break one of these at a time, starting from a block known
// to load.
TEST_F(GuideData, UpLevelBlocks) {
  gfx::Bytes inflated(3000);
  for (size_t i = 0; i < inflated.size(); ++i) inflated[i] = static_cast<uint8_t>(i * 7);
  const gfx::Bytes good = gfx::UpLevelBlock(inflated);
  GuideRoadIndexEntry e{};
  std::memcpy(e.szDir, "china", 6);
  // Replaces the whole level 2 file and points the entry at the given offset, so each call is
  // independent of the one before.
  auto load = [&](const gfx::Bytes& file, int32_t at) {
    EXPECT_TRUE(gfx::WriteBytes(files_.root() + "china/guide2.dat", file));
    e.lOffset = at;
    return DATA_GetUpRoadGuideData(obj_, &e, 2);
  };
  // Five leading bytes make the block start at a non-zero offset, so a loader that ignored lOffset
  // would fail here.
  gfx::Bytes file(5, 0);
  file.insert(file.end(), good.begin(), good.end());
  ASSERT_EQ(load(file, 5), 1);
  ASSERT_EQ(obj_->lBufLen, 3000);
  EXPECT_EQ(0, std::memcmp(obj_->pBuf, inflated.data(), inflated.size()));

  gfx::Bytes big = good;
  kqroute::fmt::Put32(big.data(), 512001);
  EXPECT_EQ(load(big, 0), 0) << "compressed length 512001";
  gfx::Bytes wrongSize = good;
  kqroute::fmt::Put32(wrongSize.data() + 4, 2999);
  EXPECT_EQ(load(wrongSize, 0), 0) << "inflated size not the stated one";
  gfx::Bytes huge = good;
  kqroute::fmt::Put32(huge.data() + 4, 600000);
  EXPECT_EQ(load(huge, 0), 0) << "inflated size above the buffer";
  EXPECT_EQ(load(gfx::Bytes(good.begin(), good.end() - 3), 0), 0) << "truncated";
  // Starts at bit 64, just past the two length words, so only compressed data is damaged. The step
  // of 13 shares no factor with 8 and thus reaches every bit position within a byte.
  for (size_t bit = 64; bit < good.size() * 8; bit += 13) {
    gfx::Bytes flipped = good;
    flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    const int r = load(flipped, 0);
    // A flip need not make the load fail, so success is allowed, but only with the stated length
    // of 3000.
    if (r == 1) {
      EXPECT_EQ(obj_->lBufLen, 3000);
    }
  }
  EXPECT_EQ(DATA_GetUpRoadGuideData(obj_, &e, 3), 0) << "no such file";
  EXPECT_EQ(g_ul32ErrorCode, 0x4020003u);
}

// Decoding straight from blocks loaded into the object.
class Decode : public GuideData {
 protected:
  // Entries for the given numbers (reverse flags), record i loaded for road `at`.
  int Run(const gfx::Record& r, int at, std::vector<GuideRoadIndexEntry> e) {
    const gfx::Bytes b = gfx::EncodeRecord(r);
    return RunBytes(b, at, std::move(e));
  }
  // Puts the bytes straight into the object's buffer, with no file or index involved, and decodes
  // the single entry at `at`. The bytes must fit that buffer, as nothing here checks it. Earlier
  // results are freed first, and the output gets one zeroed road per entry because the decoder
  // indexes both arrays alike.
  int RunBytes(const gfx::Bytes& b, int at, std::vector<GuideRoadIndexEntry> e) {
    for (auto& x : roads_) RoutePro_FreeRoad(&x);
    roads_.assign(e.size(), GuideRoad{});
    // The entries are kept in the fixture because the decoder takes a raw pointer to them and a
    // test may look at them after the call.
    entries = std::move(e);
    if (!b.empty()) std::memcpy(obj_->pBuf, b.data(), b.size());
    obj_->lBufLen = static_cast<int32_t>(b.size());
    return RoutePro_GetRoad2(entries.data(), at, static_cast<int>(entries.size()), roads_.data(),
                             obj_);
  }
  void TearDown() override {
    // Decoded roads own memory of their own, which has to be released before the vector goes away.
    for (auto& x : roads_) RoutePro_FreeRoad(&x);
    GuideData::TearDown();
  }
  // All other fields stay zero, so the entry has level 0, no run and no same-mesh link unless the
  // test sets them.
  static GuideRoadIndexEntry E(int32_t no, uint8_t reverse = 0, uint8_t noManeuver = 0) {
    GuideRoadIndexEntry e{};
    e.lGuideNo = no;
    e.cReverse = reverse;
    e.cNoManeuver = noManeuver;
    return e;
  }
  std::vector<GuideRoadIndexEntry> entries;
  std::vector<GuideRoad> roads_;
};

TEST_F(Decode, FieldsAndDrivingOrder) {
  gfx::Record r = Road({{0, 0}, {300, 100}, {900, -200}}, 23);
  r.form = 4;
  r.roadId = 77;
  r.meshKey = 4321;
  r.length = 1234;
  r.name = {0x10, 0x00, 0x22, 0x01};
  // A connection pairs a following road with its prompt sound. Driven forward the road leads into
  // 6 and gets 51; driven backwards below it leads into 8 and gets 40.
  r.conns = {Turn(8, 40), Turn(6, 51)};
  ASSERT_EQ(Run(r, 0, {E(5), E(6)}), 1);
  const GuideRoad& g = roads_[0];
  EXPECT_EQ(g.lGuideNo, 5);
  EXPECT_EQ(g.cRoadType, 23);
  EXPECT_EQ(g.cFlag & 0x10, 0x10) << "class above 19";
  EXPECT_EQ(g.cRoadForm, 4);
  EXPECT_EQ(g.nRoadID, 77);
  EXPECT_EQ(g.ulMeshKey, 4321u);
  EXPECT_EQ(g.lLength, 1234);
  EXPECT_EQ(g.cSoundType, 51);
  ASSERT_EQ(g.cNameLen, 4);
  // Compares six bytes for a name of length 4, so the two zero bytes after the text are checked as
  // well.
  EXPECT_EQ(0, std::memcmp(g.pName, "\x10\x00\x22\x01\x00\x00", 6));
  ASSERT_EQ(g.lPointNum, 3);
  // The turn point is the index of the road's own last point, here 3 - 1 = 2.
  EXPECT_EQ(g.lTurnPoint, 2);
  EXPECT_EQ(g.pPoint[2].x, kLon + 900);
  EXPECT_EQ(g.pPoint[2].y, kLat - 200);

  ASSERT_EQ(Run(r, 0, {E(5, 1), E(8)}), 1);
  EXPECT_EQ(roads_[0].cReverse, 1);
  EXPECT_EQ(roads_[0].cSoundType, 40);
  EXPECT_EQ(roads_[0].pPoint[0].x, kLon + 900) << "the stored last point comes first";
  EXPECT_EQ(roads_[0].pPoint[2].x, kLon);
}

TEST_F(Decode, PromptRules) {
  gfx::Record r = Road({{0, 0}, {100, 0}});
  r.conns = {Turn(5, 33), Turn(6, 44)};
  struct Case {
    const char* what;
    std::vector<GuideRoadIndexEntry> e;
    int at;
    uint8_t sound;
  } cases[] = {
      {"into the next road", {E(5), E(6)}, 0, 44},
      {"turning back onto the same road", {E(5), E(5, 1)}, 0, 76},
      {"no-maneuver flag wins over a matching entry", {E(5, 0, 1), E(6)}, 0, 0},
      {"no entry for the next road", {E(5), E(9)}, 0, 0},
      {"the last road reads no connection data", {E(4), E(5)}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(r, c.at, c.e), 1);
    EXPECT_EQ(roads_[static_cast<size_t>(c.at)].cSoundType, c.sound);
  }
  // With a flagged entry between, the next road is the first unflagged one.
  gfx::Record s = r;
  s.conns = {Turn(7, 11), Turn(6, 12)};
  // Road 7 has a connection with sound 11, but its entry is flagged, so the search goes on to road
  // 6 and takes 12.
  ASSERT_EQ(Run(s, 0, {E(5), E(7, 0, 1), E(6)}), 1);
  EXPECT_EQ(roads_[0].cSoundType, 12);
}

TEST_F(Decode, LanesSignsAndArrows) {
  gfx::Record r = Road({{0, 0}, {100, 0}});
  gfx::Conn c = Turn(6, 30);
  c.hasArrow = true;
  c.arrow = 321;
  c.hasMask = true;
  // Mask 0x5 has bits 0 and 2 set, which marks the first and third lanes: 1, 2, 3 become 0x81,
  // 0x02, 0x83.
  c.mask = 0x5;
  c.signNum = 2;
  c.sign = {0x41, 0x01, 0x42, 0x01};
  r.conns = {Turn(9, 31), c};
  r.lanes = true;
  // The third value of a lane entry is its direction. The road is driven forward, so the second
  // entry, with direction 0, supplies picture 12, flag 2 and three lanes.
  r.laneList = {gfx::Lane{11, 3, 1, {1, 2}}, gfx::Lane{12, 2, 0, {1, 2, 3}}};
  ASSERT_EQ(Run(r, 0, {E(5), E(6)}), 1);
  const GuideRoad& g = roads_[0];
  EXPECT_EQ(g.lArrNo, 321);
  EXPECT_EQ(g.cSignNum, 2);
  ASSERT_EQ(g.cSignLen, 4);
  EXPECT_EQ(0, std::memcmp(g.pSign, "\x41\x01\x42\x01\x00\x00", 6));
  EXPECT_EQ(g.lPicNo, 12) << "the lane entry of the travel direction";
  EXPECT_EQ(g.cFlag, 2);
  ASSERT_EQ(g.cLaneLen, 3);
  EXPECT_EQ(static_cast<uint8_t>(g.szLane[0]), 0x81);
  EXPECT_EQ(static_cast<uint8_t>(g.szLane[1]), 0x02);
  EXPECT_EQ(static_cast<uint8_t>(g.szLane[2]), 0x83);

  // Without a mask there is nothing to mark, so the lane text is dropped, while the picture number
  // still comes from the lane entry.
  r.conns[1].hasMask = false;
  ASSERT_EQ(Run(r, 0, {E(5), E(6)}), 1);
  EXPECT_EQ(roads_[0].szLane, nullptr) << "no lane mask, no lane text";
  EXPECT_EQ(roads_[0].cLaneLen, 0);
  EXPECT_EQ(roads_[0].lPicNo, 12);
}

TEST_F(Decode, EightBitSteps) {
  gfx::Bytes b = gfx::EncodeRecord([] {
    gfx::Record r = Road({{0, 0}, {4, 6}, {2, 4}});
    // Selects the one-byte step form, which is why the points are so close together.
    r.coding = 0;
    return r;
  }());
  ASSERT_EQ(RunBytes(b, 0, {E(5)}), 1);
  EXPECT_EQ(roads_[0].pPoint[1].x, kLon + 4);
  EXPECT_EQ(roads_[0].pPoint[2].x, kLon + 2) << "0xFF moves -2";
  EXPECT_EQ(roads_[0].pPoint[2].y, kLat + 4);
  // Checks the encoded input itself: with two bytes per step from offset 24, byte 26 is the x part
  // of the second step, from 4 to 2.
  EXPECT_EQ(b[24 + 2], 0xFF);
}

TEST_F(Decode, JunctionPaths) {
  gfx::Record r = Road({{0, 0}, {100, 0}, {200, 0}});
  r.conns = {Turn(6, 30)};
  r.junctions = true;
  gfx::JunctionPath other{9, 50, {{1, 1}}};
  gfx::JunctionPath into{6, 25, {{1, 2}, {3, 4}, {-1, 0}}};
  // The path towards road 9 comes first, so the decoder has to match on the next road's number and
  // not take the first path.
  r.paths = {other, into};
  ASSERT_EQ(Run(r, 0, {E(5), E(6)}), 1);
  const GuideRoad& g = roads_[0];
  EXPECT_EQ(g.lTurnPoint, 2);
  ASSERT_EQ(g.lPointNum, 6) << "n points add n - 1 after the turn point";
  EXPECT_EQ(g.nJoinPoint, 2);
  // The road's own 100 plus the path's 25.
  EXPECT_EQ(g.lLength, 125);
  // Path steps count double: x goes 200, 202, 208, 206 and y goes 0, 4, 12, 12.
  EXPECT_EQ(g.pPoint[3].x, kLon + 202);
  EXPECT_EQ(g.pPoint[5].x, kLon + 206);
  EXPECT_EQ(g.pPoint[5].y, kLat + 12);

  // A path longer than the reserved points is cut at them.
  r.paths[1].steps.assign(120, {1, 0});
  // Of 120 steps only 50 fit behind the road's three points.
  ASSERT_EQ(Run(r, 0, {E(5), E(6)}), 1);
  EXPECT_EQ(roads_[0].lPointNum, 3 + 50);
  // The last road appends nothing.
  ASSERT_EQ(Run(r, 1, {E(4), E(5)}), 1);
  EXPECT_EQ(roads_[1].lPointNum, 3);
}

// The record uses every optional part at once and leads into road 6, so decoding it walks through
// name, connections, lanes and path. Any shorter prefix must then fail.
TEST_F(Decode, DamagedRecordsAreRefused) {
  gfx::Record r = Road({{0, 0}, {100, 0}, {200, 50}});
  r.name = {1, 0, 2, 0};
  gfx::Conn c = Turn(6, 30);
  c.hasArrow = c.hasMask = true;
  c.signNum = 1;
  c.sign = {1, 2};
  r.conns = {Turn(7, 3), c};
  r.lanes = true;
  r.laneList = {gfx::Lane{1, 1, 0, {1, 2}}};
  r.junctions = true;
  r.paths = {gfx::JunctionPath{6, 3, {{1, 1}, {1, 1}}}};
  const gfx::Bytes b = gfx::EncodeRecord(r);
  ASSERT_EQ(RunBytes(b, 0, {E(5), E(6)}), 1);
  EXPECT_EQ(roads_[0].lPointNum, 5);
  for (size_t len = 0; len < b.size(); ++len) {
    SCOPED_TRACE(len);
    EXPECT_EQ(RunBytes(gfx::Bytes(b.begin(), b.begin() + static_cast<long>(len)), 0, {E(5), E(6)}),
              0);
    // A refused record must leave no point array behind in the output road.
    EXPECT_EQ(roads_[0].pPoint, nullptr);
  }
  // Bit flips: decoded or refused, never a read outside the record.
  for (size_t bit = 0; bit < b.size() * 8; ++bit) {
    gfx::Bytes f = b;
    f[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    // Results are ignored because a flip in, say, a coordinate still leaves a decodable record.
    // Both directions run, as they select different connections and lanes.
    RunBytes(f, 0, {E(5), E(6)});
    RunBytes(f, 0, {E(5, 1), E(6)});
  }
  // A point count above what the record holds.
  gfx::Bytes many = b;
  // Bytes 4 and 5 hold the point count; read low byte first they now say 32767.
  many[4] = 0xFF;
  many[5] = 0x7F;
  EXPECT_EQ(RunBytes(many, 0, {E(5)}), 0);
}

// Returns the bytes unchanged as a string, so names are compared byte for byte.
std::string Gbk(const char* s) { return s; }

// One call decodes a whole run of three roads from a single block. Entry 900 is not part of the
// run; it only names the road that follows, which selects the last road's turn data, sign and
// junction path.
TEST_F(Decode, UpLevelRun) {
  gfx::UpBlockSpec b;
  for (int k = 0; k < 3; ++k) {
    gfx::UpRoad r;
    r.meshKey = 40 + static_cast<uint32_t>(k);
    r.roadId = static_cast<int16_t>(k + 1);
    r.cls = static_cast<uint8_t>(k == 2 ? 21 : 12);
    r.length = 100 * (k + 1);
    r.turnPoint = 1;
    r.minX = kLon + 1000 * k;
    r.maxY = kLat + 10;
    r.maxX = kLon + 1000 * k + 1000;
    r.points = {gfx::Pt{kLon + 1000 * k, kLat}, gfx::Pt{kLon + 1000 * k + 1000, kLat + 10}};
    r.seg = {0, 1000 + k};
    r.lane = {1, 2};
    // The middle road has neither name, so that both default names are exercised.
    r.name = k == 1 ? gfx::Bytes{} : gfx::Bytes{static_cast<uint8_t>(k + 1), 0};
    r.sign = {9, 9};
    r.eName = k == 1 ? gfx::Bytes{} : gfx::Bytes{'A', 'v', 0, 'x'};
    r.eSign = {'N', 0};
    b.roads.push_back(r);
  }
  b.bg = {gfx::BgEntry{31, 2, 1, {7, 7, 7}}, gfx::BgEntry{32, 3, 0, {5, 6, 7}}};
  gfx::FgEntry f{900, 77, 45, 0x5, {1, 1}, {'E', 'x', 0}};
  b.fg = {gfx::FgEntry{800, 1, 2, 0, {}, {}}, f};
  // Both paths lead to road 900, so the number alone cannot decide. Only the second starts at the
  // last road's end, (3000, 10) from the origin.
  b.paths = {
      gfx::UpJunction{900, {{kLon + 5, kLat}, {kLon + 9, kLat + 9}}},
      gfx::UpJunction{
          900, {{kLon + 3000, kLat + 10}, {kLon + 3000, kLat + 200}, {kLon + 3000, kLat + 400}}}};
  const gfx::Bytes block = gfx::EncodeUpBlock(b);
  auto up = [](int32_t no, uint8_t reverse) {
    GuideRoadIndexEntry e = E(no, reverse);
    e.nLevel = 2;
    // Two further roads after this one, so 100, 101 and 102 are decoded. Only the first entry
    // carries the level and the run length.
    e.nRunLen = 2;
    return e;
  };
  // Same preparation as RunBytes, but it calls the up-level decoder at entry 0, which fills the
  // roads of the whole run.
  auto run = [&](const gfx::Bytes& bytes, std::vector<GuideRoadIndexEntry> e) {
    for (auto& x : roads_) RoutePro_FreeRoad(&x);
    roads_.assign(e.size(), GuideRoad{});
    entries = std::move(e);
    if (!bytes.empty()) std::memcpy(obj_->pBuf, bytes.data(), bytes.size());
    obj_->lBufLen = static_cast<int32_t>(bytes.size());
    return RoutePro_GetRoadEx(entries.data(), 0, static_cast<int>(entries.size()), roads_.data(),
                              obj_);
  };
  ASSERT_EQ(run(block, {up(100, 0), E(101), E(102), E(900)}), 1);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(roads_[k].lGuideNo, 100 + k);
    EXPECT_EQ(roads_[k].ulMeshKey, 40u + static_cast<uint32_t>(k));
    EXPECT_EQ(roads_[k].pPoint[0].x, kLon + 1000 * k);
    EXPECT_EQ(roads_[k].pDistance[1], 1000 + k);
    EXPECT_EQ(roads_[k].lMinY, kLat);
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(roads_[1].pName)), Gbk(g_strCommon[0]))
      << "default name";
  EXPECT_STREQ(roads_[1].szEName, "Unnamed Road");
  EXPECT_STREQ(roads_[0].szEName, "Av") << "copied up to its zero byte";
  EXPECT_EQ(roads_[0].cENameLen, 2);
  ASSERT_EQ(roads_[0].cLaneLen, 2);
  EXPECT_EQ(roads_[0].cSignLen, 2);
  EXPECT_STREQ(roads_[0].szESign, "N");
  const GuideRoad& last = roads_[2];
  EXPECT_EQ(last.cSoundType, 45);
  EXPECT_EQ(last.lArrNo, 77);
  EXPECT_EQ(last.lPicNo, 32);
  EXPECT_EQ(last.cFlag, 3 | 0x10);
  ASSERT_EQ(last.cLaneLen, 3);
  // Mask 0x5 on lanes 5, 6, 7 marks the first and third. These lanes replace the two that the
  // road's own record stores.
  EXPECT_EQ(static_cast<uint8_t>(last.szLane[0]), 0x85);
  EXPECT_EQ(static_cast<uint8_t>(last.szLane[1]), 0x06);
  EXPECT_EQ(static_cast<uint8_t>(last.szLane[2]), 0x87);
  EXPECT_STREQ(last.szESign, "Ex");
  EXPECT_EQ(last.cNameLen, 2) << "the record's own lane text is skipped by its stored length";
  EXPECT_EQ(last.pName[0], 3);
  // Two own points plus the path's three, less its first, which repeats the road's end.
  ASSERT_EQ(last.lPointNum, 4) << "the junction path that starts at the road's end";
  EXPECT_EQ(last.nJoinPoint, 1);
  EXPECT_EQ(last.pPoint[3].y, kLat + 400);
  // Distances along the road's own points are stored in the block, but those on the appended path
  // are calculated from neighbouring points.
  EXPECT_EQ(last.pDistance[3], PUB_CalcDistance(kLon + 3000, kLat + 200, kLon + 3000, kLat + 400));
  EXPECT_EQ(last.lMaxY, kLat + 400);

  // Driven backwards: records of the reverse list, points reversed, lanes of direction 1.
  ASSERT_EQ(run(block, {up(100, 1), E(101), E(102), E(900)}), 1);
  // The run starts with the record stored last, so entry 0 now gets mesh key 42.
  EXPECT_EQ(roads_[0].ulMeshKey, 42u);
  EXPECT_EQ(roads_[0].pPoint[0].x, kLon + 3000);
  EXPECT_EQ(roads_[2].lPicNo, 31);
  EXPECT_EQ(roads_[2].lPointNum, 2) << "no junction path starts at the reversed end";

  // Damaged blocks: refused or decoded, never a read outside the block.
  for (size_t len = 0; len < block.size(); ++len)
    run(gfx::Bytes(block.begin(), block.begin() + static_cast<long>(len)),
        {up(100, 0), E(101), E(102), E(900)});
  for (size_t bit = 0; bit < block.size() * 8; bit += 5) {
    gfx::Bytes f2 = block;
    f2[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    run(f2, {up(100, 0), E(101), E(102), E(900)});
    // The entry announces two further roads but only one follows, so this also covers a run longer
    // than the entry list.
    run(f2, {up(100, 1), E(101)});
  }
}

// Fixture for the layout that keeps attributes and geometry in two separate blocks. Load must come
// before Run, since Run only passes entries and takes its data from the blocks already in the
// object.
class OldLayout : public Decode {
 protected:
  void Load(const gfx::OldMesh& m) {
    std::free(obj_->pGuideBlock);
    std::free(obj_->pGeomBlock);
    gfx::Bytes g, geo;
    // Also records where each road starts in the guide block; tests copy these values into
    // lOffset.
    gfx::EncodeOldMesh(m, &g, &geo, &offsets_);
    Put(g, &obj_->pGuideBlock, &obj_->lGuideBlockLen);
    Put(geo, &obj_->pGeomBlock, &obj_->lGeomBlockLen);
    obj_->lOriginLon = kLon;
    obj_->lOriginLat = kLat;
  }
  // Overwrites the pointer without freeing it, so callers release the old block first. The extra
  // byte keeps the allocation non-empty for a block of length 0.
  static void Put(const gfx::Bytes& b, uint8_t** p, int32_t* n) {
    *p = static_cast<uint8_t*>(std::malloc(b.size() + 1));
    if (!b.empty()) std::memcpy(*p, b.data(), b.size());
    *n = static_cast<int32_t>(b.size());
  }
  int Run(std::vector<GuideRoadIndexEntry> e) {
    for (auto& x : roads_) RoutePro_FreeRoad(&x);
    roads_.assign(e.size(), GuideRoad{});
    entries = std::move(e);
    return RoutePro_GetRoad(entries.data(), 0, static_cast<int>(entries.size()), roads_.data(),
                            obj_);
  }
  std::vector<int32_t> offsets_;
};

TEST_F(OldLayout, MeshRoadsWithJunctionParts) {
  gfx::OldMesh m;
  m.parts = {gfx::OldPart{{{10, 0}, {10, 5}, {12, 8}}, 30}, gfx::OldPart{{{20, 20}, {15, 10}}, 12}};
  gfx::OldRoad a;
  a.cls = 22;
  a.form = 2;
  a.roadId = 5;
  a.length = 400;
  a.pairs = {{0, 0}, {5, 0}, {10, 0}};
  a.name = {1, 0};
  a.eName = {'M', 'a', 'i', 'n', 0};
  a.bg = {gfx::BgEntry{9, 1, 1, {1}}, gfx::BgEntry{8, 2, 0, {1, 2}}};
  a.fg = {gfx::FgEntry{61, 55, 47, 0x2, {3, 3}, {'W', 0}}};
  // A path lists the parts to join, each with a reverse flag. Towards road 61 these are part 0 as
  // stored and then part 1 backwards.
  a.paths = {gfx::OldPath{99, {{1, 0}}}, gfx::OldPath{61, {{0, 0}, {1, 1}}}};
  gfx::OldRoad b;
  b.cls = 12;
  b.roadId = 6;
  b.pairs = {{20, 20}, {30, 30}};
  m.roads = {a, b};
  Load(m);
  GuideRoadIndexEntry ea = E(60);
  ea.lMeshKey = 7;
  ea.lOffset = offsets_[0];
  // Links the first entry to the second in the same mesh, so one call starting at entry 0 fills
  // both roads.
  ea.lSameMesh = 1;
  GuideRoadIndexEntry eb = E(61);
  eb.lMeshKey = 7;
  eb.lOffset = offsets_[1];
  ASSERT_EQ(Run({ea, eb}), 1);
  // The decoder writes the geometry position back into the entry, which started at zero.
  EXPECT_GT(entries[0].lGeomOffset, 0);
  const GuideRoad& r = roads_[0];
  EXPECT_EQ(r.ulMeshKey, 7u);
  EXPECT_EQ(r.nRoadID, 5);
  EXPECT_EQ(r.cRoadForm, 2);
  EXPECT_EQ(r.pPoint[1].x, kLon + 20);
  EXPECT_EQ(r.lTurnPoint, 2);
  EXPECT_EQ(r.nJoinPoint, 2);
  EXPECT_EQ(r.cSoundType, 47);
  EXPECT_EQ(r.lArrNo, 55);
  EXPECT_EQ(r.lPicNo, 8);
  EXPECT_EQ(r.cFlag, 2 | 0x10);
  ASSERT_EQ(r.cLaneLen, 2);
  EXPECT_EQ(static_cast<uint8_t>(r.szLane[0]), 0x01);
  // Mask 0x2 has only bit 1 set, so the second of the two lanes is marked.
  EXPECT_EQ(static_cast<uint8_t>(r.szLane[1]), 0x82);
  EXPECT_STREQ(r.szEName, "Main");
  EXPECT_STREQ(r.szESign, "W");
  EXPECT_EQ(r.cSignLen, 2);
  // Parts: (10,0) (10,5) (12,8), then the second part backwards: (15,10) (20,20).
  ASSERT_EQ(r.lPointNum, 3 + 2 + 1);
  // Stored pairs scale by 4 in x and -3 in y, so (10, 0) lands at +40. The added points are (10,
  // 5), (15, 10) and (20, 20): the first part's start repeats the road's end, and its last point
  // gives way to the start of the next part.
  EXPECT_EQ(r.pPoint[2].x, kLon + 40);
  EXPECT_EQ(r.pPoint[3].y, kLat - 15);
  EXPECT_EQ(r.pPoint[4].x, kLon + 60);
  EXPECT_EQ(r.pPoint[5].x, kLon + 80);
  EXPECT_EQ(r.pPoint[5].y, kLat - 60);
  // 400 for the road plus 30 and 12 for the two parts.
  EXPECT_EQ(r.lLength, 442);
  const GuideRoad& s = roads_[1];
  EXPECT_EQ(s.lPointNum, 2) << "decoded through the same-mesh link";
  EXPECT_EQ(s.pPoint[1].y, kLat - 90);
  EXPECT_STREQ(s.szEName, "Unnamed Road");
  EXPECT_EQ(s.cSoundType, 0) << "the last road reads no turn data";

  // Damaged blocks.
  gfx::Bytes g, geo;
  gfx::EncodeOldMesh(m, &g, &geo, &offsets_);
  // Treats the two blocks as one run of bits, guide block first, and damages a copy of whichever
  // one the bit falls in. No result is checked, as a flip may leave the data decodable.
  for (size_t bit = 0; bit < (g.size() + geo.size()) * 8; bit += 3) {
    gfx::Bytes g2 = g, geo2 = geo;
    gfx::Bytes& t = bit / 8 < g.size() ? g2 : geo2;
    const size_t at = bit / 8 < g.size() ? bit / 8 : bit / 8 - g.size();
    t[at] ^= static_cast<uint8_t>(1u << (bit % 8));
    std::free(obj_->pGuideBlock);
    std::free(obj_->pGeomBlock);
    Put(g2, &obj_->pGuideBlock, &obj_->lGuideBlockLen);
    Put(geo2, &obj_->pGeomBlock, &obj_->lGeomBlockLen);
    Run({ea, eb});
  }
  // The last flip above fell in the geometry block, so the guide block still loaded is undamaged
  // and only the geometry is cut short, beginning with an empty block.
  for (size_t len = 0; len < geo.size(); len += 2) {
    std::free(obj_->pGeomBlock);
    Put(gfx::Bytes(geo.begin(), geo.begin() + static_cast<long>(len)), &obj_->pGeomBlock,
        &obj_->lGeomBlockLen);
    Run({ea, eb});
  }
}

}  // namespace
}  // namespace guidetest
