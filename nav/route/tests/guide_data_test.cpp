// Guide-data access and the route-network record decoder: index entries, record and up-level
// loads, decoding rules and damaged records.
#include <gtest/gtest.h>

#include <cstdlib>

#include "guide_env.h"

namespace guidetest {
namespace {

class GuideData : public GuideEnv {
 protected:
  void SetUp() override {
    GuideEnv::SetUp();
    ASSERT_EQ(DATA_CreateMeshDataObject(g_szMapDataPath, &obj_), 1);
  }
  void TearDown() override {
    DATA_DestroyMeshDataObject(obj_);
    std::free(entries_);
    GuideEnv::TearDown();
  }
  int Index(const std::vector<ChainSpec>& spec) {
    std::free(entries_);
    entries_ = nullptr;
    return DATA_GetGuideRoadIndexEx2(obj_, Chain(spec), &entries_);
  }
  MeshDataObject* obj_ = nullptr;
  GuideRoadIndexEntry* entries_ = nullptr;
};

TEST_F(GuideData, IndexEntriesFollowTheChain) {
  gfx::GuideData g;
  for (uint32_t n = 10; n <= 15; ++n) g.records[n] = Road({{0, 0}, {static_cast<int>(n) * 10, 0}});
  g.noManeuver = {11, 14};
  ASSERT_TRUE(Write(g));
  ASSERT_EQ(Index({{10, 1, false}, {12, 3, true}}), 6);
  const uint32_t nos[] = {10, 11, 15, 14, 13, 12};
  const int runs[] = {1, 0, 3, 0, 0, 0};
  int32_t offset = 16;  // the writer's bytes before the first record
  std::map<uint32_t, std::pair<int32_t, int32_t>> where;
  for (uint32_t n = 10; n <= 15; ++n) {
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
    EXPECT_EQ(e.cReverse, i >= 2 ? 1 : 0);
    EXPECT_EQ(e.cNoManeuver, nos[i] == 11 || nos[i] == 14 ? 1 : 0);
    EXPECT_EQ(e.lOffset, where[nos[i]].first) << "stored offsets carry the data offset, which is subtracted";
    EXPECT_EQ(e.lSize, where[nos[i]].second);
    EXPECT_STREQ(e.szDir, "china");
    EXPECT_EQ(e.cMeshListed, 0);
    EXPECT_EQ(e.lSameMesh, 0);
    ASSERT_EQ(DATA_GetGuideMeshData2(obj_, &e), 1);
    EXPECT_EQ(obj_->lBufLen, e.lSize);
  }
}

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
    uint32_t word, next;
  } cases[] = {
      {"below the data offset", 2u << 1, 40u << 1},
      {"beyond guide0.dat", 5000u << 1, 5100u << 1},
      {"larger than the record buffer", 20u << 1, (20u + 512001u) << 1},
      {"running backwards", 40u << 1, 30u << 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gfx::Bytes idx(116 + 4 * 3, 0);
    kqroute::fmt::Put32(idx.data() + 116 + 4, c.word);
    kqroute::fmt::Put32(idx.data() + 116 + 8, c.next);
    ASSERT_TRUE(gfx::WriteBytes(files_.root() + "idx/guideidx0.dat", idx));
    DATA_DestroyMeshDataObject(obj_);
    ASSERT_EQ(DATA_CreateMeshDataObject(g_szMapDataPath, &obj_), 1);
    ASSERT_EQ(Index({{1, 0, false}}), 1);
    EXPECT_EQ(DATA_GetGuideMeshData2(obj_, &entries_[0]), 0);
  }
  // A road number past the end of the index.
  ASSERT_EQ(Index({{1000, 0, false}}), 1);
  EXPECT_EQ(DATA_GetGuideMeshData2(obj_, &entries_[0]), 0);
}

TEST_F(GuideData, UpLevelBlocks) {
  gfx::Bytes inflated(3000);
  for (size_t i = 0; i < inflated.size(); ++i) inflated[i] = static_cast<uint8_t>(i * 7);
  const gfx::Bytes good = gfx::UpLevelBlock(inflated);
  GuideRoadIndexEntry e{};
  std::memcpy(e.szDir, "china", 6);
  auto load = [&](const gfx::Bytes& file, int32_t at) {
    EXPECT_TRUE(gfx::WriteBytes(files_.root() + "china/guide2.dat", file));
    e.lOffset = at;
    return DATA_GetUpRoadGuideData(obj_, &e, 2);
  };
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
  for (size_t bit = 64; bit < good.size() * 8; bit += 13) {
    gfx::Bytes flipped = good;
    flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    const int r = load(flipped, 0);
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
  int RunBytes(const gfx::Bytes& b, int at, std::vector<GuideRoadIndexEntry> e) {
    for (auto& x : roads_) RoutePro_FreeRoad(&x);
    roads_.assign(e.size(), GuideRoad{});
    entries = std::move(e);
    if (!b.empty()) std::memcpy(obj_->pBuf, b.data(), b.size());
    obj_->lBufLen = static_cast<int32_t>(b.size());
    return RoutePro_GetRoad2(entries.data(), at, static_cast<int>(entries.size()), roads_.data(), obj_);
  }
  void TearDown() override {
    for (auto& x : roads_) RoutePro_FreeRoad(&x);
    GuideData::TearDown();
  }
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
  EXPECT_EQ(0, std::memcmp(g.pName, "\x10\x00\x22\x01\x00\x00", 6));
  ASSERT_EQ(g.lPointNum, 3);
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
  ASSERT_EQ(Run(s, 0, {E(5), E(7, 0, 1), E(6)}), 1);
  EXPECT_EQ(roads_[0].cSoundType, 12);
}

TEST_F(Decode, LanesSignsAndArrows) {
  gfx::Record r = Road({{0, 0}, {100, 0}});
  gfx::Conn c = Turn(6, 30);
  c.hasArrow = true;
  c.arrow = 321;
  c.hasMask = true;
  c.mask = 0x5;
  c.signNum = 2;
  c.sign = {0x41, 0x01, 0x42, 0x01};
  r.conns = {Turn(9, 31), c};
  r.lanes = true;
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

  r.conns[1].hasMask = false;
  ASSERT_EQ(Run(r, 0, {E(5), E(6)}), 1);
  EXPECT_EQ(roads_[0].szLane, nullptr) << "no lane mask, no lane text";
  EXPECT_EQ(roads_[0].cLaneLen, 0);
  EXPECT_EQ(roads_[0].lPicNo, 12);
}

TEST_F(Decode, EightBitSteps) {
  gfx::Bytes b = gfx::EncodeRecord([] {
    gfx::Record r = Road({{0, 0}, {4, 6}, {2, 4}});
    r.coding = 0;
    return r;
  }());
  ASSERT_EQ(RunBytes(b, 0, {E(5)}), 1);
  EXPECT_EQ(roads_[0].pPoint[1].x, kLon + 4);
  EXPECT_EQ(roads_[0].pPoint[2].x, kLon + 2) << "0xFF moves -2";
  EXPECT_EQ(roads_[0].pPoint[2].y, kLat + 4);
  EXPECT_EQ(b[24 + 2], 0xFF);
}

TEST_F(Decode, JunctionPaths) {
  gfx::Record r = Road({{0, 0}, {100, 0}, {200, 0}});
  r.conns = {Turn(6, 30)};
  r.junctions = true;
  gfx::JunctionPath other{9, 50, {{1, 1}}};
  gfx::JunctionPath into{6, 25, {{1, 2}, {3, 4}, {-1, 0}}};
  r.paths = {other, into};
  ASSERT_EQ(Run(r, 0, {E(5), E(6)}), 1);
  const GuideRoad& g = roads_[0];
  EXPECT_EQ(g.lTurnPoint, 2);
  ASSERT_EQ(g.lPointNum, 6) << "n points add n - 1 after the turn point";
  EXPECT_EQ(g.nJoinPoint, 2);
  EXPECT_EQ(g.lLength, 125);
  EXPECT_EQ(g.pPoint[3].x, kLon + 202);
  EXPECT_EQ(g.pPoint[5].x, kLon + 206);
  EXPECT_EQ(g.pPoint[5].y, kLat + 12);

  // A path longer than the reserved points is cut at them.
  r.paths[1].steps.assign(120, {1, 0});
  ASSERT_EQ(Run(r, 0, {E(5), E(6)}), 1);
  EXPECT_EQ(roads_[0].lPointNum, 3 + 50);
  // The last road appends nothing.
  ASSERT_EQ(Run(r, 1, {E(4), E(5)}), 1);
  EXPECT_EQ(roads_[1].lPointNum, 3);
}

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
    EXPECT_EQ(RunBytes(gfx::Bytes(b.begin(), b.begin() + static_cast<long>(len)), 0, {E(5), E(6)}), 0);
    EXPECT_EQ(roads_[0].pPoint, nullptr);
  }
  // Bit flips: decoded or refused, never a read outside the record.
  for (size_t bit = 0; bit < b.size() * 8; ++bit) {
    gfx::Bytes f = b;
    f[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    RunBytes(f, 0, {E(5), E(6)});
    RunBytes(f, 0, {E(5, 1), E(6)});
  }
  // A point count above what the record holds.
  gfx::Bytes many = b;
  many[4] = 0xFF;
  many[5] = 0x7F;
  EXPECT_EQ(RunBytes(many, 0, {E(5)}), 0);
}

}  // namespace
}  // namespace guidetest
