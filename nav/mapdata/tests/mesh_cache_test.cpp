// Mesh listing, loading into the ten-slot cache in both memory modes, and refusal of bad mesh data.
#include <cstring>
#include <random>

#include "le_codec.h"
#include "map_env.h"

namespace {

namespace fx = kqnav::fixture;
namespace mf = kqnav::mesh;
using kqnav::testing::MapEnv;

constexpr int32_t kCentreLon = fx::kCentreLon, kCentreLat = fx::kCentreLat;

int Col(int level, int32_t lon) { return mf::ColumnOf(level, lon); }
int Row(int level, int32_t lat) { return mf::RowOf(level, lat); }
int32_t MeshNo(int level, int c, int r) { return r * mf::kColumns[level] + c; }

// Every table entry of a slot names an object inside its data, and the boxes hold the points.
void ExpectSlotConsistent(const MapLaySlot& s) {
  for (int i = 0; i < s.nRoadCount; ++i) {
    const MeshObjRef& r = s.pRoadTable[i];
    ASSERT_LE(r.ulOffset + mf::kLineHeadSize, s.ulRoadSize);
    EXPECT_LE(r.nLeft, r.nRight);
    EXPECT_LE(r.nTop, r.nBottom);
  }
  for (int i = 0; i < s.nLineCount; ++i)
    ASSERT_LE(s.pLineTable[i].ulOffset + mf::kLineHeadSize, s.ulDetailSize);
  for (int i = 0; i < s.nAreaCount; ++i)
    ASSERT_LE(s.pAreaTable[i].ulOffset + mf::kAreaHeadSize, s.ulDetailSize);
  for (int i = 0; i < s.nPointCount; ++i)
    ASSERT_LE(s.pPointTable[i].ulOffset + mf::kPointHeadSize, s.ulDetailSize);
}

TEST(MeshGrid, ColumnsAndRowsClampToTheGrid) {
  EXPECT_EQ(Col(0, 71000000), 1);
  EXPECT_EQ(Row(0, 57000000), 0);
  EXPECT_EQ(Col(0, 150000000), 576);
  EXPECT_EQ(Row(2, 1000000), 31);
  EXPECT_EQ(Col(0, kCentreLon), 355);
  EXPECT_EQ(Row(0, kCentreLat), 192);
}

class MeshCache : public MapEnv {
 protected:
  // The engine starts with the view away from the sample meshes, as in a fresh process: its start-
  // up load of road lines around the view's centre then fills no slot (a view left on the sample
  // centre by an earlier test would).
  void SetUp() override {
    g_MainMap.lCenterLon = g_MainMap.lCenterLat = 0;
    MapEnv::SetUp();
  }
};

TEST_F(MeshCache, ListingLimitsAndWidening) {
  MeshRef refs[kMapLaySlots] = {};
  // Level 1, a rectangle over 4 x 4 meshes: 3 x 3 from the north-west.
  const int32_t w = mf::MeshWest(1, 100) + 50000, n = mf::MeshNorth(1, 50) - 50000;
  const int32_t e = mf::MeshWest(1, 103) + 50000, s = mf::MeshNorth(1, 53) - 50000;
  ASSERT_EQ(Mapload_MapParseNormal(1, 0, refs, w, n, e, s), 9);
  EXPECT_EQ(refs[0].lMeshNo, MeshNo(1, 100, 50));
  EXPECT_EQ(refs[8].lMeshNo, MeshNo(1, 102, 52));
  // A 1 x 9 range is not limited.
  std::memset(refs, 0, sizeof refs);
  EXPECT_EQ(Mapload_MapParseNormal(1, 0, refs, w, n, mf::MeshWest(1, 108) + 50000, n - 1000), 9);
  // Level 0: within 0.01 degree of a mesh's east edge the widening adds the east neighbour.
  std::memset(refs, 0, sizeof refs);
  const int32_t east = mf::MeshWest(0, 356) - 5000;
  ASSERT_EQ(
      Mapload_MapParseNormal(0, 0, refs, east - 20000, kCentreLat + 1000, east, kCentreLat - 1000),
      2);
  EXPECT_EQ(refs[0].lMeshNo, MeshNo(0, 355, 192));
  EXPECT_EQ(refs[1].lMeshNo, MeshNo(0, 356, 192));
  EXPECT_GE(refs[0].nSlot, 5);
}

TEST_F(MeshCache, MissingMeshGivesMinusOneAndErrorWord) {
  MeshRef refs[kMapLaySlots] = {};
  const int32_t lon = mf::MeshWest(0, 300) + 60000, lat = mf::MeshNorth(0, 100) - 40000;
  ASSERT_EQ(Mapload_MapParseNormal(0, 0, refs, lon - 100, lat + 100, lon + 100, lat - 100), 1);
  EXPECT_EQ(refs[0].nSlot, -1);
  EXPECT_EQ(g_ul32ErrorCode, 0x01000040u);
  EXPECT_EQ(Mapload_MapParseNormal(5, 0, refs, lon, lat, lon, lat), 0);
}

TEST_F(MeshCache, NormalModeLoadsWholeMeshesAndQuarters) {
  MeshRef refs[kMapLaySlots] = {};
  const int32_t lon = mf::MeshWest(0, 356), lat = mf::MeshNorth(0, 193);  // the four meshes' corner
  ASSERT_EQ(Mapload_MapParseNormal(0, 0, refs, lon - 1000, lat + 1000, lon + 1000, lat - 1000), 4);
  const int16_t expected[4] = {8, 7, 6, 5};  // level 0 takes slots from 8 down
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(refs[i].nSlot, expected[i]) << i;
    const MapLaySlot& s = g_stMapLay[refs[i].nSlot];
    EXPECT_EQ(s.cInUse, 1);
    EXPECT_EQ(s.lMeshNo, refs[i].lMeshNo);
    EXPECT_EQ(s.nRoadCount, 31);  // eight roads cut where they meet
    EXPECT_EQ(s.nLineCount, 4);
    EXPECT_EQ(s.nAreaCount, 9);
    EXPECT_EQ(s.nPointCount, 8);
    EXPECT_EQ(s.ulPartSet, mf::kPartSetRequested);
    EXPECT_EQ(s.stQuarter[3].nFirstArea, 6);
    EXPECT_EQ(s.stQuarter[3].nAreaCount, 3);
    ExpectSlotConsistent(s);
  }
  // Only the quarter at the shared corner is in view in each mesh: SE of the first, SW, NE, NW.
  EXPECT_EQ(g_stMapLay[8].stQuarter[3].ulInView, 1u);
  EXPECT_EQ(g_stMapLay[8].stQuarter[0].ulInView, 0u);
  EXPECT_EQ(g_stMapLay[5].stQuarter[0].ulInView, 1u);
  // The 8-bit coded lane up to the main road: 36 points from x 1000 by 200, y 24000 -+ 40.
  const MeshObjRef& lane = g_stMapLay[8].pRoadTable[27];
  EXPECT_EQ(lane.nLeft, 1000);
  EXPECT_EQ(lane.nRight, 1000 + 35 * 200);
  EXPECT_EQ(lane.nTop, 23960);
  EXPECT_EQ(lane.nBottom, 24040);
  // A second parse of the same rectangle reads nothing: same buffers.
  unsigned char* roads = g_stMapLay[8].pRoadData;
  ASSERT_EQ(Mapload_MapParseNormal(0, 0, refs, lon - 1000, lat + 1000, lon + 1000, lat - 1000), 4);
  EXPECT_EQ(g_stMapLay[8].pRoadData, roads);
}

TEST_F(MeshCache, CoarseLevelsLoadOnePartWhole) {
  MeshRef refs[kMapLaySlots] = {};
  ASSERT_EQ(Mapload_MapParseNormal(2, 0, refs, kCentreLon, kCentreLat, kCentreLon, kCentreLat), 1);
  ASSERT_EQ(refs[0].nSlot, 0);
  EXPECT_EQ(g_stMapLay[0].cLevel, 2);
  EXPECT_EQ(g_stMapLay[0].ulPartSet, mf::kPartSetWhole);
  EXPECT_EQ(g_stMapLay[0].nAreaCount, 2);
  EXPECT_EQ(g_stMapLay[0].nRoadCount, 2);
  ASSERT_GE(Mapload_MapParseNormal(1, 0, refs, kCentreLon, kCentreLat, kCentreLon, kCentreLat), 1);
  EXPECT_EQ(g_stMapLay[refs[0].nSlot].cLevel, 1);
  EXPECT_EQ(g_stMapLay[refs[0].nSlot].nRoadCount, 3);
}

TEST_F(MeshCache, SmallModeMovesBetweenQuartersKeepingTheRoadLayer) {
  g_kqNEGlobal.cMemMode = 1;
  const int32_t w = mf::MeshWest(0, 355), n = mf::MeshNorth(0, 192);
  const int32_t qw = 62500, qh = 41666;  // quarter size in 1e-6 degree
  MeshRef refs[kMapLaySlots] = {};
  // North-west quarter only.
  ASSERT_EQ(Mapload_MapParseSmall(0, 0, refs, w + qw / 2 - 2000, n - qh / 2 + 2000,
                                  w + qw / 2 + 2000, n - qh / 2 - 2000),
            1);
  const int16_t slot = refs[0].nSlot;
  ASSERT_GE(slot, 5);
  EXPECT_EQ(g_stMapLay[slot].ulPartSet, 1u);
  EXPECT_EQ(g_stMapLay[slot].nAreaCount, 2);
  unsigned char* roads = g_stMapLay[slot].pRoadData;
  // South-east quarter: the road layer stays, the detail layer holds quarter 4 only.
  std::memset(refs, 0, sizeof refs);
  ASSERT_EQ(Mapload_MapParseSmall(0, 0, refs, w + 3 * qw / 2 - 2000, n - 3 * qh / 2 + 2000,
                                  w + 3 * qw / 2 + 2000, n - 3 * qh / 2 - 2000),
            1);
  EXPECT_EQ(refs[0].nSlot, slot);
  EXPECT_EQ(refs[0].nCachedSlot, slot);
  EXPECT_EQ(g_stMapLay[slot].pRoadData, roads);
  EXPECT_EQ(g_stMapLay[slot].nRoadCount, 31);
  EXPECT_EQ(g_stMapLay[slot].ulPartSet, 8u);
  EXPECT_EQ(g_stMapLay[slot].nAreaCount, 3);  // quarter 4 has the pond too
  ExpectSlotConsistent(g_stMapLay[slot]);
  // Quarters 1 and 2 held; a keep-flag query over quarter 1 reuses the slot without reading.
  std::memset(refs, 0, sizeof refs);
  ASSERT_EQ(Mapload_MapParseSmall(0, 0, refs, w + qw / 2, n - qh / 2 + 2000, w + 3 * qw / 2,
                                  n - qh / 2 - 2000),
            1);
  EXPECT_EQ(g_stMapLay[slot].ulPartSet, 3u);
  unsigned char* detail = g_stMapLay[slot].pDetailData;
  std::memset(refs, 0, sizeof refs);
  ASSERT_EQ(Mapload_MapParseSmall(0, 1, refs, w + qw / 2 - 2000, n - qh / 2 + 2000,
                                  w + qw / 2 + 2000, n - qh / 2 - 2000),
            1);
  EXPECT_EQ(refs[0].nSlot, slot);
  EXPECT_EQ(g_stMapLay[slot].pDetailData, detail);
  EXPECT_EQ(g_stMapLay[slot].ulPartSet, 3u);
}

// The bytes a slot holds, as the cache limit counts them: both inflated blocks whole (whatever
// part of the detail block is kept) and the object tables of what is kept.
TEST_F(MeshCache, BytesHeldCountTheInflatedBlocksAndTables) {
  const fx::MeshContent city = fx::SampleMeshes()[0].content;  // the north-west level-0 mesh
  const int64_t u1 = static_cast<int64_t>(fx::EncodeRoadBlock(city.roads).size());
  const int64_t u2 = static_cast<int64_t>(fx::EncodeDetailBlock(city).size());
  const int64_t roads = 12 * static_cast<int64_t>(city.roads.size());
  auto partTables = [&](int q) {
    const fx::MeshPart& p = city.parts[q - 1];
    return 12 * static_cast<int64_t>(p.lines.size() + p.areas.size()) +
           8 * static_cast<int64_t>(p.points.size());
  };
  const int32_t w = mf::MeshWest(0, 355), n = mf::MeshNorth(0, 192);
  const int32_t qw = 62500, qh = 41666;
  MeshRef refs[kMapLaySlots] = {};
  ASSERT_EQ(Mapload_MapParseNormal(0, 0, refs, w + qw / 2, n - qh / 2, w + qw / 2, n - qh / 2), 1);
  const MapLaySlot& whole = g_stMapLay[refs[0].nSlot];
  EXPECT_EQ(whole.lBytesHeld,
            u1 + u2 + roads + partTables(1) + partTables(2) + partTables(3) + partTables(4));

  MAP_VarInit();  // drop the cache
  Start(fx::SampleMeshes());
  g_kqNEGlobal.cMemMode = 1;
  std::memset(refs, 0, sizeof refs);
  ASSERT_EQ(Mapload_MapParseSmall(0, 0, refs, w + qw / 2 - 2000, n - qh / 2 + 2000,
                                  w + qw / 2 + 2000, n - qh / 2 - 2000),
            1);
  const MapLaySlot& small = g_stMapLay[refs[0].nSlot];
  EXPECT_EQ(small.lBytesHeld, u1 + u2 + roads + partTables(1));
  // Another quarter: the kept road layer stays counted beside the new detail read.
  std::memset(refs, 0, sizeof refs);
  ASSERT_EQ(Mapload_MapParseSmall(0, 0, refs, w + 3 * qw / 2 - 2000, n - 3 * qh / 2 + 2000,
                                  w + 3 * qw / 2 + 2000, n - 3 * qh / 2 - 2000),
            1);
  EXPECT_EQ(small.lBytesHeld, u1 + u2 + roads + partTables(4));
}

TEST_F(MeshCache, MemoryModeChangeEmptiesTheCache) {
  MeshRef refs[kMapLaySlots] = {};
  ASSERT_EQ(Mapload_MapParseNormal(2, 0, refs, kCentreLon, kCentreLat, kCentreLon, kCentreLat), 1);
  unsigned char* before = g_stMapLay[0].pRoadData;
  ASSERT_NE(before, nullptr);
  g_kqNEGlobal.cMemMode = 1;
  ASSERT_EQ(Mapload_MapParseNormal(0, 0, refs, kCentreLon, kCentreLat, kCentreLon, kCentreLat), 1);
  EXPECT_EQ(g_stMapLay[0].pRoadData, nullptr);
  EXPECT_EQ(g_stMapLay[0].lMeshNo, 0);
}

TEST_F(MeshCache, FlushAboveFourMillionBytes) {
  MeshRef refs[kMapLaySlots] = {};
  ASSERT_EQ(Mapload_MapParseNormal(2, 0, refs, kCentreLon, kCentreLat, kCentreLon, kCentreLat), 1);
  const int32_t held = g_stMapLay[0].lBytesHeld;
  ASSERT_GT(held, 0);
  g_stMapLay[3].lBytesHeld = 4000000 - held;  // a total of exactly 4,000,000 is kept
  MAP_FreeLayersInMap();
  EXPECT_NE(g_stMapLay[0].pRoadData, nullptr);
  g_stMapLay[3].lBytesHeld += 1;
  MAP_FreeLayersInMap();
  EXPECT_EQ(g_stMapLay[0].pRoadData, nullptr);
  EXPECT_EQ(g_stMapLay[3].lBytesHeld, 0);
}

TEST_F(MeshCache, RingOfBindListing) {
  MeshRef refs[64] = {};
  // 3 x 3 box widened by ring 1: 5 x 5 border = 16 meshes.
  EXPECT_EQ(Mapload_MapParseForBindEx(refs, 64, 300, 302, 100, 102, 1), 16);
  EXPECT_EQ(refs[0].lMeshNo, MeshNo(0, 299, 99));
  // First row above 216 clamps the columns to 422.
  EXPECT_EQ(Mapload_MapParseForBindEx(refs, 64, 430, 430, 217, 217, 0), 1);
  EXPECT_EQ(refs[0].lMeshNo, MeshNo(0, 422, 217));
}

// ---- bad mesh data ----

fx::MeshEntry CentreEntry(const fx::Bytes& record) {
  fx::MeshEntry e;
  e.level = 0;
  e.column = 355;
  e.row = 192;
  e.rawRecord = record;
  return e;
}

class BadMesh : public MapEnv {
 protected:
  void SetUp() override {}
  // Writes a map holding only `record` at the centre mesh and parses it (normal mode).
  int16_t Load(const fx::Bytes& record, bool noRecord = false) {
    Stop();
    fx::MeshEntry e = CentreEntry(record);
    e.noRecord = noRecord;
    Start({e}, false);
    MeshRef refs[kMapLaySlots] = {};
    const int32_t lon = mf::MeshWest(0, 355) + 30000, lat = mf::MeshNorth(0, 192) - 20000;
    if (Mapload_MapParseNormal(0, 0, refs, lon, lat, lon, lat) != 1) return -2;
    return refs[0].nSlot;
  }
};

fx::MeshContent Content() { return fx::SampleMeshes()[0].content; }

TEST_F(BadMesh, RefusedBlocksLeaveAnEmptySlot) {
  const fx::MeshContent c = Content();
  const fx::Bytes road = fx::EncodeRoadBlock(c.roads), detail = fx::EncodeDetailBlock(c);
  auto patched = [&](fx::Bytes b, std::size_t at, std::initializer_list<unsigned char> v) {
    std::copy(v.begin(), v.end(), b.begin() + at);
    return b;
  };
  fx::MeshLine huge;
  huge.pts.assign(20001, {0, 0});
  struct Case {
    const char* name;
    fx::Bytes record;
  };
  const Case cases[] = {
      {"road block inflates shorter than stored", fx::EncodeMeshRecord(road, detail, road.size() + 1, -1)},
      {"detail block inflates longer than stored", fx::EncodeMeshRecord(road, detail, -1, detail.size() - 1)},
      {"road count beyond the block", fx::EncodeMeshRecord(patched(road, 0, {0x40, 0}), detail)},
      {"point count beyond the block", fx::EncodeMeshRecord(patched(road, 2 + mf::kLineOffPointCount, {0xFF, 0x7F}), detail)},
      {"quarter length past the block", fx::EncodeMeshRecord(road, patched(detail, 1, {0xFF, 0xFF, 0, 0}))},
      {"quarter counts beyond its bytes", fx::EncodeMeshRecord(road, patched(detail, 1 + mf::kPartOffAreas, {0xFF, 0}))},
      {"one part longer than the block", fx::EncodeMeshRecord(road, fx::Bytes{1, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"detail block too short for its entries", fx::EncodeMeshRecord(road, fx::Bytes{4, 1, 2})},
      {"more points than the point buffers", fx::EncodeMeshRecord(fx::EncodeRoadBlock({huge}), detail)},
      {"zero points", fx::EncodeMeshRecord(patched(road, 2 + mf::kLineOffPointCount, {0, 0}), detail)},
      {"truncated record", [&] {
         fx::Bytes b = fx::EncodeMeshRecord(c);
         b.resize(40);
         return b;
       }()},
      {"lengths without streams", [] {
         fx::Bytes b(16, 0);
         kqnav::EncodeU32(&b[4], 100);
         return b;
       }()},
      {"block larger than the reader takes", [&] {
         fx::Bytes b = fx::EncodeMeshRecord(road, detail);
         kqnav::EncodeU32(&b[mf::kMeshOffDetailSize], 0x7FFFFFFF);
         return b;
       }()},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const int16_t slot = Load(tc.record);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(g_ul32ErrorCode, 0x01000040u);
    for (int i = 5; i <= 8; ++i) {
      EXPECT_EQ(g_stMapLay[i].pRoadData, nullptr);
      EXPECT_EQ(g_stMapLay[i].pDetailData, nullptr);
      EXPECT_EQ(g_stMapLay[i].nRoadCount, 0);
    }
  }
  // Part count 3: held whole (part set 64) like any one-part block.
  fx::MeshContent three = c;
  three.quartered = false;
  three.wholePartCount = 3;
  const int16_t slot = Load(fx::EncodeMeshRecord(three));
  ASSERT_GE(slot, 5);
  EXPECT_EQ(g_stMapLay[slot].ulPartSet, mf::kPartSetWhole);
  // A record position equal to the bias: the reference names a slot that holds nothing.
  const int16_t empty = Load(fx::EncodeMeshRecord(c), true);
  ASSERT_GE(empty, 5);
  EXPECT_EQ(g_stMapLay[empty].pRoadData, nullptr);
}

TEST_F(BadMesh, TruncatedAndBitFlippedBlocksNeverBreakTheSlot) {
  const fx::MeshContent c = Content();
  const fx::Bytes road = fx::EncodeRoadBlock(c.roads), detail = fx::EncodeDetailBlock(c);
  const fx::Bytes whole = fx::EncodeMeshRecord(c);
  std::mt19937 rng(4242);
  int loaded = 0;
  for (int iter = 0; iter < 240; ++iter) {
    fx::Bytes r = road, d = detail, rec;
    switch (iter % 3) {
      case 0: {  // flip bits of the inflated blocks, then compress
        fx::Bytes& b = rng() % 2 ? r : d;
        for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
          b[rng() % b.size()] ^= 1u << (rng() % 8);
        rec = fx::EncodeMeshRecord(r, d);
        break;
      }
      case 1: {  // truncate an inflated block, keep its stored length true
        fx::Bytes& b = rng() % 2 ? r : d;
        b.resize(rng() % b.size());
        rec = fx::EncodeMeshRecord(r, d);
        break;
      }
      default:  // flip or cut the stored record itself
        rec = whole;
        if (rng() % 2) {
          rec.resize(rng() % rec.size());
        } else {
          rec[rng() % rec.size()] ^= 1u << (rng() % 8);
        }
    }
    const int16_t slot = Load(rec);
    ASSERT_NE(slot, -2);
    if (slot >= 0 && g_stMapLay[slot].pRoadData != nullptr) {
      ++loaded;
      ExpectSlotConsistent(g_stMapLay[slot]);
    }
  }
  EXPECT_GT(loaded, 0);  // some flips land in fields the reader does not check (names, kinds)
}

TEST_F(BadMesh, AllocationFailureLeavesNothingBehind) {
  const fx::Bytes rec = fx::EncodeMeshRecord(Content());
  for (int n = 0;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 64);
    Stop();
    Start({CentreEntry(rec)}, false);
    kqnav::mesh::SetAllocFailure(n);
    MeshRef refs[kMapLaySlots] = {};
    const int32_t lon = mf::MeshWest(0, 355) + 30000, lat = mf::MeshNorth(0, 192) - 20000;
    ASSERT_EQ(Mapload_MapParseNormal(0, 0, refs, lon, lat, lon, lat), 1);
    if (refs[0].nSlot >= 0) {
      EXPECT_EQ(g_ul32ErrorCode, 0u);  // every allocation succeeded
      break;
    }
    EXPECT_EQ(g_ul32ErrorCode, 0x01010000u);
    for (int i = 5; i <= 8; ++i) EXPECT_EQ(g_stMapLay[i].pRoadData, nullptr);
  }
}

}  // namespace

namespace {

// The town map of the demo and the benchmark loads through the cache at every level: a city's
// worth of records per level-0 mesh, every table entry inside its data.
class TownMap : public MapEnv {
 protected:
  void SetUp() override { Start(fx::TownMeshes()); }
};

TEST_F(TownMap, EveryLevelLoadsWithCityCounts) {
  for (int level = 0; level < mf::kLevels; ++level) {
    SCOPED_TRACE(level);
    MeshRef refs[kMapLaySlots] = {};
    const int n =
        Mapload_MapParseNormal(static_cast<int16_t>(level), 0, refs, kCentreLon - 20000,
                               kCentreLat + 20000, kCentreLon + 20000, kCentreLat - 20000);
    ASSERT_GE(n, 1);
    for (int i = 0; i < n; ++i) {
      ASSERT_GE(refs[i].nSlot, 0);
      const MapLaySlot& s = g_stMapLay[refs[i].nSlot];
      ExpectSlotConsistent(s);
      if (level == 0) {
        EXPECT_GE(s.nRoadCount + s.nLineCount, 2500);
        EXPECT_LE(s.nRoadCount + s.nLineCount, 3500);
        EXPECT_GE(s.nAreaCount, 700);
        EXPECT_LE(s.nAreaCount, 900);
      } else {
        EXPECT_GT(s.nRoadCount, 0);
        EXPECT_GT(s.nAreaCount, 0);
      }
    }
  }
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

}  // namespace
