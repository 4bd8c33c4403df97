// Route network files: block reads, loading meshes into a level, restoring dropped tables, the
// guide-road number lookup, and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "route_env.h"

#include "kq/sanitizer.h"

namespace {

using namespace routetest;
using namespace kqroute::fmt;

// A level-0 mesh with `roads` roads whose guide numbers start at `guide`.
fx::Mesh SimpleMesh(uint32_t number, int roads, uint32_t guide = 100) {
  fx::Mesh m;
  m.number = number;
  const uint16_t a = m.AddNode(), b = m.AddNode();
  for (int i = 0; i < roads; ++i) {
    fx::Road r;
    r.start = a;
    r.end = b;
    // Road numbers start at 1 because a mesh begins with a placeholder entry 0. Road 1 therefore
    // carries `guide` itself and road 3 carries `guide` + 20.
    r.guide = guide + 10 * i;
    m.AddRoad(r);
  }
  return m;
}

class Block : public ::testing::Test {
 protected:
  void SetUp() override {
    ROUTE_VarInit();
    Route_SetDefaultParam();
    m_bRouteNoMem = false;
  }
  // The module's state is global, so whatever a test loaded is released here, and Close() then
  // drops the kept blocks and the handles. TearDown also runs after an ASSERT has ended a test
  // early.
  void TearDown() override {
    Route_FreeMeshInfo();
    Route_FreeBackupData();
    files_.Close();
  }
  // Levels 0 and 1 get the same meshes, so a number can be read on either. `count` is the mesh
  // count written for the level and may exceed the meshes given, which leaves numbers that are in
  // range but have no block.
  fx::Network Net(uint32_t count, std::vector<fx::Mesh> meshes, int perBlock = 3) {
    fx::Network net;
    net.meshesPerBlock = perBlock;
    net.levels[0].meshCount = count;
    net.levels[0].meshes = std::move(meshes);
    net.levels[1].meshCount = count;
    for (const fx::Mesh& m : net.levels[0].meshes) net.levels[1].meshes.push_back(m);
    return net;
  }
  RouteFiles files_;
};

// The count is an inclusive limit. With a count of 5 and meshes 4 and 5 present, number 5 is
// readable, 6 is out of range, and 3 is in range without a block.
TEST_F(Block, MeshCountBoundsTheReadableNumbers) {
  ASSERT_TRUE(files_.Open(Net(5, {SimpleMesh(4, 2), SimpleMesh(5, 3, 300)})));
  RouteBlock b{};
  EXPECT_TRUE(Route_ReadBlock(0, 5, false, &b)) << "equal to the count";
  Route_FreeBlock(&b);
  EXPECT_FALSE(Route_ReadBlock(0, 6, false, &b)) << "one above";
  EXPECT_FALSE(Route_ReadBlock(0, 3, false, &b)) << "an entry without a block";
  // The lookup returns a guide number: mesh 5 starts at 300, so its road 2 gives 310. Three roads
  // and the placeholder make a road count of 4, so road 4 is the first number refused.
  EXPECT_EQ(ROUTE_GetLinkID(5, 2), 310u);
  EXPECT_EQ(ROUTE_GetLinkID(4, 1), 100u);
  EXPECT_EQ(ROUTE_GetLinkID(5, 4), 0u) << "road number not below the count";
  // A nonzero marker, since starting from 0 could not tell an untouched error word from a cleared
  // one.
  g_ul32ErrorCode = 0x1234;
  EXPECT_EQ(ROUTE_GetLinkID(6, 1), 0u);
  EXPECT_EQ(g_ul32ErrorCode, 0x1234u) << "a mesh above the count leaves the error word";
}

TEST_F(Block, LevelWithoutTableIsUnreadable) {
  fx::Network net = Net(5, {SimpleMesh(1, 2)});
  net.levels[1].noTable = true;
  ASSERT_TRUE(files_.Open(net));
  RouteBlock b{};
  EXPECT_TRUE(Route_ReadBlock(0, 1, false, &b));
  Route_FreeBlock(&b);
  EXPECT_FALSE(Route_ReadBlock(1, 1, false, &b));
}

TEST_F(Block, MissingFilesSetTheirErrorWords) {
  RouteBlock b{};
  EXPECT_FALSE(Route_ReadBlock(0, 1, false, &b));
  EXPECT_EQ(g_ul32ErrorCode, 0x302000Au);
  ASSERT_TRUE(files_.Open(Net(5, {SimpleMesh(1, 2)})));
  // The index is open now and the data handle alone is missing, which gives a different error
  // word. The pointer is cleared after fclose because Close() closes any handle that is not null
  // and would close this one twice.
  std::fclose(g_pRouteDataFp);
  g_pRouteDataFp = nullptr;
  EXPECT_EQ(ROUTE_GetLinkID(1, 1), 0u);
  EXPECT_EQ(g_ul32ErrorCode, 0x3020009u);
}

// Inflated lengths one byte off either way, and lengths the file or zlib cannot give.
TEST_F(Block, StoredLengthsMustMatch) {
  Bytes index, data;
  fx::BuildFiles(Net(5, {SimpleMesh(1, 2)}, 1), kBias, &index, &data);
  // Follows the index to mesh 1's block: the level record gives the table's offset, the table's
  // first word gives the block's biased offset, and taking off kBias gives the position in the
  // data file. The two words there are the compressed and inflated lengths that the cases
  // overwrite.
  const uint32_t at =
      Get32(index.data() + Get32(index.data() + kLevelRecOff + kLevelOffTable)) - kBias;
  const uint32_t c = Get32(data.data() + at), u = Get32(data.data() + at + 4);
  // After the first case, each one changes a single length and leaves the compressed stream alone.
  // A length equal to the whole file cannot fit behind an offset inside it, and deflate gives at
  // most about 1032 bytes per compressed byte, so a factor of 1100 is impossible.
  struct Case {
    const char* what;
    uint32_t c, u;
    bool ok;
  } cases[] = {
      {"as written", c, u, true},
      {"inflated one more", c, u + 1, false},
      {"inflated one less", c, u - 1, false},
      {"compressed past the file", static_cast<uint32_t>(data.size()), u, false},
      {"more than zlib can give", c, c * 1100, false},
      {"zero compressed", 0, u, false},
  };
  for (const Case& k : cases) {
    Bytes d = data;
    Put32(d.data() + at, k.c);
    Put32(d.data() + at + 4, k.u);
    ASSERT_TRUE(files_.Open(index, d));
    RouteBlock b{};
    EXPECT_EQ(Route_ReadBlock(0, 1, false, &b), k.ok) << k.what;
    // Runs after refused reads too, so a failed Route_ReadBlock must leave `b` in a state that
    // Route_FreeBlock accepts.
    Route_FreeBlock(&b);
  }
}

TEST_F(Block, TransitOffsetIsTheOneTested) {
  Bytes index, data;
  fx::BuildFiles(Net(5, {SimpleMesh(1, 2)}), kBias, &index, &data);
  // Mesh 1's table entry holds the main block's offset and, 4 bytes on, the transit block's. At
  // kBias - 1 = 11 the transit block would lie at -1 in the data file, so the transit read (third
  // argument true) fails while the main read still works.
  const uint32_t table = Get32(index.data() + kLevelRecOff + kLevelOffTable);
  Put32(index.data() + table + 4, kBias - 1);  // transit offset below the bias
  ASSERT_TRUE(files_.Open(index, data));
  RouteBlock b{};
  EXPECT_TRUE(Route_ReadBlock(0, 1, false, &b));
  Route_FreeBlock(&b);
  EXPECT_FALSE(Route_ReadBlock(0, 1, true, &b));
}

TEST_F(Block, LoadingGrowsTheMeshArray) {
  std::vector<fx::Mesh> ms;
  for (uint32_t n = 1; n <= 21; ++n) ms.push_back(SimpleMesh(n, 1));
  ASSERT_TRUE(files_.Open(Net(40, ms, 19)));  // blocks 1..19 and 20..21
  // Levels 1 and 2 load every mesh of a block.
  ASSERT_NE(Route_LoadMeshData(1, 20, 0), 0xFFFF);
  ASSERT_EQ(g_stLevelInfo[1].usCount, 2);
  ASSERT_EQ(g_stLevelInfo[1].usCapacity, 20);
  uint16_t pos = 0xFFFF;
  // Mesh 5 lies in the block of meshes 1 to 19, whose heads go in from position 2. They need 2 +
  // 19 = 21 places and the array has 20, so it must grow. Mesh 5 is the fifth head, hence position
  // 2 + 4 = 6.
  EXPECT_EQ(Route_ReadMeshHead(1, 5, 2, &pos, 0), 19);
  EXPECT_EQ(g_stLevelInfo[1].usCapacity, 41);
  EXPECT_EQ(pos, 2 + 4);
  // Positions 2 to 20 were filled by calling Route_ReadMeshHead directly, not through
  // Route_LoadMeshData, so the test frees them itself.
  for (int i = 2; i < 21; ++i) Route_FreeOneMesh(&g_stLevelInfo[1].pMeshes[i]);
}

TEST_F(Block, EmptyHeadTakesNoDataBytes) {
  fx::Mesh empty;
  empty.number = 2;
  empty.roads.clear();
  empty.nodes.clear();
  empty.crosses.clear();
  const Bytes block = fx::InflatedBlock({&empty});
  EXPECT_EQ(block.size(), 2u + 28u);
  fx::Mesh next = SimpleMesh(3, 2, 500);
  ASSERT_TRUE(files_.Open(Net(5, {empty, next})));
  RouteBlock b{};
  ASSERT_TRUE(Route_ReadBlock(0, 3, false, &b));
  BlockMesh bm{};
  ASSERT_TRUE(Route_BlockMesh(b, 1, &bm));
  // Mesh 3 is at index 1, and its data follows the 2 leading bytes and both 28-byte heads, at byte
  // 58. Charging the empty mesh any data bytes would shift this address and the guide number
  // looked up below.
  EXPECT_EQ(bm.pPart, b.pData + 2 + 2 * 28)
      << "the next head's data starts where the first's would";
  Route_FreeBlock(&b);
  EXPECT_EQ(ROUTE_GetLinkID(3, 1), 500u);
}

TEST_F(Block, StartMeshArrivesAloneAndNeighbourLoadsFollowTheList) {
  std::vector<fx::Mesh> ms;
  for (uint32_t n : {1u, 2u, 3u, 4u}) ms.push_back(SimpleMesh(n, 1));
  ASSERT_TRUE(files_.Open(Net(10, ms, 4)));
  m_ulBMeshNo = 2;
  m_ulEMeshNo = 3;
  uint16_t p = Route_LoadMeshData(0, 2, 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(g_stLevelInfo[0].usCount, 1) << "a start mesh arrives alone";
  // Transit blocks: {1}, {2, 3, 4}. A neighbour load of 4 skips the end meshes 2 and 3.
  uint32_t list[8] = {4, 0, 0, 0, 0, 0, 0, 0};
  m_pBMeshNo = static_cast<uint32_t*>(std::malloc(sizeof list));
  std::memcpy(m_pBMeshNo, list, sizeof list);
  // The transit block of 4 also holds mesh 2, already loaded at position 0, and mesh 3, the other
  // end. Mesh 4 alone may be added, so it lands at position 1 and the count becomes 2.
  p = Route_LoadMeshData(0, 4, 0x100);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(g_stLevelInfo[0].usCount, 2);
  EXPECT_EQ(Route_FindMesh(0, 4), 1);
  EXPECT_EQ(Route_FindMesh(0, 3), 0xFFFF);
}

TEST_F(Block, DroppedTablesAreRestored) {
  ASSERT_TRUE(files_.Open(Net(5, {SimpleMesh(1, 3, 700), SimpleMesh(2, 1)})));
  m_ulBMeshNo = m_ulEMeshNo = 0;
  const uint16_t p = Route_LoadMeshData(1, 1, 0);
  ASSERT_NE(p, 0xFFFF);
  // Drops the level's road tables but keeps the search states. Route_RecoverMesh must bring back
  // the contents and not just a pointer, which road 2's guide number, 700 + 10 = 710, confirms.
  Route_FreeMeshData(1);
  RouteMesh* m = Route_Mesh(1, p);
  ASSERT_EQ(m->pData, nullptr);
  ASSERT_NE(m->pState, nullptr) << "search states stay";
  EXPECT_EQ(Route_RecoverMesh(1, 1, p), 1);
  EXPECT_EQ(Get32(Route_Road(*m, 2) + kRoadOffGuide), 710u);
  EXPECT_EQ(Route_RecoverMesh(1, 3, p), 0) << "a block without the mesh";
}

TEST_F(Block, PreloadStoreIsTakenOver) {
  fx::Network net = Net(5, {SimpleMesh(1, 1)});
  net.levels[2].meshCount = 5;
  net.levels[2].meshes = {SimpleMesh(2, 2, 900), SimpleMesh(3, 1)};
  ASSERT_TRUE(files_.Open(net));
  EXPECT_EQ(Route_ReadMeshToBackup(), 2);
  EXPECT_EQ(g_stDataBackup[2].usCount, 2);
  const uint16_t p = Route_LoadMeshData(2, 2, 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(g_stDataBackup[2].usCount, 0);
  EXPECT_EQ(Route_FindMesh(2, 3), 1) << "taken-over meshes get keys";
}

// A mesh whose roads differ in every field the search slots copy.
fx::Mesh VariedMesh(uint32_t number) {
  fx::Mesh m;
  m.number = number;
  const uint16_t a = m.AddNode(), b = m.AddNode(), c = m.AddNode();
  // The values expose fields copied too narrowly: length 70000 does not fit in 16 bits, heading
  // 359 does not fit in 8, and `inside` reaches the 16-bit maximum.
  const struct {
    uint16_t start, end;
    uint8_t travel, cls, rank, kind;
    uint16_t inside, heading;
    uint32_t length;
  } roads[] = {{a, b, kTwoWay, 3, 5, 2, 0, 90, 1234},
               {b, c, kOneWay, 12, 1, 5, 7, 359, 70000},
               {c, a, 0, 6, 9, 1, 65535, 180, 10}};
  for (const auto& v : roads) {
    fx::Road r;
    r.start = v.start;
    r.end = v.end;
    r.travel = v.travel;
    r.cls = v.cls;
    r.rank = v.rank;
    r.kind = v.kind;
    r.inside = v.inside;
    r.heading = v.heading;
    r.length = v.length;
    m.AddRoad(r);
  }
  return m;
}

// Each road's slot holds the fields of its table entry and a cleared state, whichever way the
// mesh came into the level, and no slot straddles two cache lines.
void ExpectSlotsMatchTheRoads(const RouteMesh& m) {
  ASSERT_NE(m.pState, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m.pState) % 64, 0u);
  ASSERT_GT(m.head.usCount[kRoad], 1);
  for (uint32_t q = 0; q < m.head.usCount[kRoad]; ++q) {
    const uint8_t* r = Route_Road(m, q);
    ASSERT_NE(r, nullptr);
    const RoadSlot& s = m.pState[q];
    SCOPED_TRACE(q);
    EXPECT_EQ(s.usStart, Get16(r + kRoadOffStart));
    EXPECT_EQ(s.usEnd, Get16(r + kRoadOffEnd));
    EXPECT_EQ(s.ulLength, Get32(r + kRoadOffLength));
    EXPECT_EQ(s.ucTravel, r[kRoadOffTravel]);
    EXPECT_EQ(s.ucClassRank, r[kRoadOffClassRank]);
    EXPECT_EQ(s.ucKind, r[kRoadOffKind] & 7);
    EXPECT_EQ(s.usInside, Get16(r + kRoadOffInside));
    EXPECT_EQ(s.usHeading, Get16(r + kRoadOffHeading));
    // The OR is 0 exactly when each of the four fields is 0.
    EXPECT_EQ(s.usWord1 | s.usWord2 | s.usFwdPred | s.usBwdPred, 0);
    EXPECT_EQ(s.ulCost, 0u);
  }
}

TEST_F(Block, SearchSlotsCarryTheRoadFieldsFromBlockAndPreloadStore) {
  fx::Network net = Net(5, {VariedMesh(1), SimpleMesh(2, 1)});
  net.levels[2].meshCount = 5;
  net.levels[2].meshes = {VariedMesh(2), SimpleMesh(3, 1)};
  ASSERT_TRUE(files_.Open(net));
  m_ulBMeshNo = m_ulEMeshNo = 0;
  const uint16_t p = Route_LoadMeshData(1, 1, 0);
  ASSERT_NE(p, 0xFFFF);
  ExpectSlotsMatchTheRoads(*Route_Mesh(1, p));
  // The store's meshes get their slots when the level takes them over; a state a search left
  // in a slot before is cleared then.
  ASSERT_EQ(Route_ReadMeshToBackup(), 2);
  // Gives the stored mesh a slot array ahead of the takeover and leaves a cost of 77 on road 1. If
  // the takeover kept that array as it is, the check below would find 77 where it expects 0.
  ASSERT_TRUE(Route_AllocSearchState(&g_stDataBackup[2].pMeshes[0]));
  g_stDataBackup[2].pMeshes[0].pState[1].ulCost = 77;
  const uint16_t q = Route_LoadMeshData(2, 2, 0);
  ASSERT_EQ(q, 0);
  ExpectSlotsMatchTheRoads(*Route_Mesh(2, q));
}

TEST_F(Block, LevelsPastThirteenBitPositionsAreRefused) {
  ASSERT_TRUE(files_.Open(Net(9000, {SimpleMesh(8500, 1), SimpleMesh(8501, 1)}, 2)));
  uint16_t pos = 0xFFFF;
  // The block holds two heads. From 8190 they would need position 8191 and are refused; from 8189
  // they end at 8190 and are taken. The mesh numbers 8500 and 8501 are themselves past 13 bits, so
  // the limit concerns positions alone.
  EXPECT_EQ(Route_ReadMeshHead(1, 8500, 8190, &pos, 0), 0) << "positions 8190 and 8191";
  EXPECT_EQ(Route_ReadMeshHead(1, 8500, 8189, &pos, 0), 2);
  EXPECT_EQ(pos, 8189) << "mesh numbers past 8191 are fine";
  for (int i = 8189; i < 8191; ++i) Route_FreeOneMesh(&g_stLevelInfo[1].pMeshes[i]);
}

TEST_F(Block, RoadCountsReachingTheDummyNumbersAreRefused) {
  fx::Mesh big = SimpleMesh(1, 0);
  // resize() sets the total including the placeholder entry. A count of 0xFF39 (65337) is refused,
  // and one less, 0xFF38 (65336), still loads.
  big.roads.resize(0xFF39);
  fx::Mesh ok = SimpleMesh(1, 0);
  ok.roads.resize(0xFF38);
  for (const auto& [mesh, loads] : {std::pair{big, false}, std::pair{ok, true}}) {
    ASSERT_TRUE(files_.Open(Net(5, {mesh})));
    EXPECT_EQ(Route_LoadMeshData(1, 1, 0) != 0xFFFF, loads) << mesh.roads.size();
    Route_FreeMeshInfo();
  }
}

TEST_F(Block, DamagedFilesAreRefusedWithoutCrashing) {
  fx::Network net = fx::GridNetwork({.rows = 1, .cols = 3, .n = 3, .seed = 7});
  Bytes index, data;
  fx::BuildFiles(net, kBias, &index, &data);
  std::mt19937 rng(9);
  // The kinds of damage take turns, 40 rounds each: the data file cut to a random shorter length,
  // possibly 0; one bit flipped in it past the first 16 bytes; or one bit flipped in the index
  // from the level records on. The fixed seed repeats the same damage on each run.
  for (int round = 0; round < 120; ++round) {
    Bytes i2 = index, d2 = data;
    if (round % 3 == 0)
      d2.resize(rng() % d2.size());
    else if (round % 3 == 1)
      d2[16 + rng() % (d2.size() - 16)] ^= static_cast<uint8_t>(1u << (rng() % 8));
    else
      i2[kLevelRecOff + rng() % (i2.size() - kLevelRecOff)] ^=
          static_cast<uint8_t>(1u << (rng() % 8));
    ASSERT_TRUE(files_.Open(i2, d2));
    for (uint32_t mesh = 1; mesh <= 3; ++mesh) {
      // Results are ignored because a flipped bit may leave the files usable; what counts is that
      // each call returns. A new Leg per mesh frees one search's state before the next begins.
      ROUTE_GetLinkID(static_cast<int>(mesh), 1);
      Leg leg;
      leg.Run(Point(1, 1, 0, true), Point(3, 5));
    }
  }
}

// ---- Blocks kept between searches ----

struct LegAnswer {
  int result;
  uint32_t error;
  std::vector<uint32_t> codes;
  bool operator==(const LegAnswer&) const = default;
};

// For a given network the seed alone decides both ends, so two calls with equal arguments run the
// same search and their answers can be compared.
LegAnswer SearchOnce(const fx::Network& net, uint32_t seed) {
  std::mt19937 rng(seed);
  const auto& ms = net.levels[0].meshes;
  const size_t a = rng() % ms.size(), b = rng() % ms.size();
  Leg leg;
  leg.b.lDistFromSt = 5;
  leg.e.lDistFromSt = 5;
  const auto ra = static_cast<uint16_t>(1 + rng() % (ms[a].roads.size() - 1));
  const auto rb = static_cast<uint16_t>(1 + rng() % (ms[b].roads.size() - 1));
  // Braced initialisers are evaluated left to right, so Run() has finished before the error word
  // is read.
  LegAnswer ans{
      leg.Run(Point(ms[a].number, ra, 0, true), Point(ms[b].number, rb)), g_ul32ErrorCode, {}};
  for (const RouteLinkNode& l : leg.Links()) ans.codes.push_back(l.ulCode);
  return ans;
}

TEST_F(Block, KeptBlocksServeTheNextSearchAndGoAtRelease) {
  const fx::Network net = fx::GridNetwork({.rows = 3, .cols = 3, .n = 12, .seed = 4});
  ASSERT_TRUE(files_.Open(net));
  const LegAnswer first = SearchOnce(net, 1);
  ASSERT_EQ(first.result, 1);
  const RouteKeptInfo kept = Route_KeptInfo();
  EXPECT_GT(kept.ulBlocks, 0u);
  EXPECT_LE(kept.ullBytes, kKeptBudget);
  EXPECT_EQ(SearchOnce(net, 1), first);
  EXPECT_EQ(Route_KeptInfo().ullReads, kept.ullReads) << "nothing read again";
  EXPECT_EQ(Route_KeptInfo().ulBlocks, kept.ulBlocks);
  ROUTE_Release();
  EXPECT_EQ(Route_KeptInfo().ulBlocks, 0u);
  EXPECT_EQ(Route_KeptInfo().ullBytes, 0u);
}

// Far more block bytes than the budget: least recently used blocks go while a leg runs, never
// one a loaded mesh points into, and every answer is the one of a search from the files.
TEST_F(Block, KeptBytesStayWithinTheBudget) {
  // The budget of a national map's searches would take a far larger network to overflow.
  struct Budget {
    // The destructor puts kKeptBudget back even when an ASSERT leaves the test early, so later
    // tests see the usual limit.
    Budget() { m_ullKeptBudget = 4000000; }
    ~Budget() { m_ullKeptBudget = kKeptBudget; }
  } budget;
  const fx::Network net = fx::GridNetwork({.rows = 5, .cols = 5, .n = 48, .seed = 8});
  ASSERT_TRUE(files_.Open(net));
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    // Emptying the store makes the first search read from the files. The second meets whatever
    // blocks the first left within the budget and must give the same answer.
    Route_FreeKeptBlocks();
    const LegAnswer cold = SearchOnce(net, seed);
    EXPECT_LE(Route_KeptInfo().ullBytes, m_ullKeptBudget);
    EXPECT_EQ(SearchOnce(net, seed), cold) << seed;
    EXPECT_LE(Route_KeptInfo().ullBytes, m_ullKeptBudget);
  }
  uint64_t reads = 0;
  // A leg across the whole grid reads more blocks than the budget holds.
  Route_FreeKeptBlocks();
  reads = Route_KeptInfo().ullReads;
  auto across = [] {
    Leg leg;
    leg.Run(Point(fx::GridMesh(0, 0), 1, 0, true), Point(fx::GridMesh(4, 4), 7));
    return leg.Links().size();
  };
  const size_t runs = across();
  EXPECT_GT(runs, 0u);
  EXPECT_GT(Route_KeptInfo().ullReads - reads, Route_KeptInfo().ulBlocks) << "some were let go";
  EXPECT_LE(Route_KeptInfo().ullBytes, m_ullKeptBudget);
  EXPECT_EQ(across(), runs);
}

TEST_F(Block, DroppedWhileHeldTheBlockLastsUntilItsMeshGoes) {
  ASSERT_TRUE(files_.Open(Net(5, {SimpleMesh(1, 3, 700), SimpleMesh(2, 1)})));
  m_ulBMeshNo = m_ulEMeshNo = 0;
  const uint16_t p = Route_LoadMeshData(1, 1, 0);
  ASSERT_NE(p, 0xFFFF);
  ASSERT_EQ(Route_KeptInfo().ulBlocks, 1u);
  // Empties the store while a loaded mesh still points into the block. The block leaves the count
  // at once, but its memory must last as long as the mesh: road 3 still reads 700 + 2 * 10 = 720.
  Route_FreeKeptBlocks();
  EXPECT_EQ(Route_KeptInfo().ulBlocks, 0u);
  EXPECT_EQ(Get32(Route_Road(*Route_Mesh(1, p), 3) + kRoadOffGuide), 720u) << "still readable";
  Route_FreeMeshInfo();
#ifdef KQ_ASAN
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// New files under the open handles' names: what the old ones gave is not served.
TEST_F(Block, FilesChangedUnderTheHandlesAreReadAgain) {
  const fx::Network small = fx::GridNetwork({.rows = 1, .cols = 3, .n = 5, .seed = 2});
  const fx::Network other = fx::GridNetwork({.rows = 1, .cols = 3, .n = 6, .seed = 3});
  ASSERT_TRUE(files_.Open(other));
  const LegAnswer fresh = SearchOnce(other, 5);
  ASSERT_TRUE(files_.Open(small));
  SearchOnce(small, 5);
  ASSERT_GT(Route_KeptInfo().ulBlocks, 0u);
  // Replace the files behind the module's back, as a map update would.
  Bytes index, data;
  fx::BuildFiles(other, kBias, &index, &data);
  ASSERT_TRUE(fx::WriteRouteBytes(files_.root(), index, data));
  // The handles are swapped by hand because RouteFiles::Open() would call Route_FreeKeptBlocks
  // itself. Here the module has to notice on its own that its kept blocks came from the old files.
  std::fclose(g_pRouteIdxFp);
  std::fclose(g_pRouteDataFp);
  g_pRouteIdxFp = std::fopen((files_.root() + "idx/rouidx.dat").c_str(), "rb");
  g_pRouteDataFp = std::fopen((files_.root() + "china/route.dat").c_str(), "rb");
  EXPECT_EQ(SearchOnce(other, 5), fresh);
}

}  // namespace
