// 3D block cache, coverage test, block objects and their getters on generated 3D data.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include "block3d_fixture.h"
#include "block3d_format.h"
#include "clip_window.h"
#include "geometry.h"
#include "jvq_3d_api.h"
#include "kq/testing.h"
#include "map_block3d.h"
#include "map_env.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_mesh_format.h"
#include "nav_fixture.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"
#include "scale_tables.h"
#include "sys_param.h"
#include "version_check.h"

namespace b3dtest {

using namespace kqnav::fixture;

constexpr int32_t kLon = kCentreLon, kLat = kCentreLat;
// Level-0 mesh that holds the view centre. The helpers below place their blocks and buildings in
// this one mesh, so the centre and the test data always share a mesh.
const int kMesh = kqnav::mesh::MeshNumber(0, kLon, kLat);
// A mesh is 7.5 by 5 minutes, split 8 by 8, in millionths of a degree: a sub-block is 15625 units
// wide and about 10416.67 high. The values stay double so that the fraction does not add up over
// the rows.
constexpr double kSubW = 7.5 / 8 * 1000000 / 60, kSubH = 5.0 / 8 * 1000000 / 60;

// The world rectangle whose widened grid range is exactly sub-columns c0..c1, sub-rows r0..r1.
RECT SubRect(int c0, int c1, int r0, int r1) {
  // Columns count from 1 and rows from 0. With the query's widening of 10000 units, c0 = 2 gives
  // left = x0 + 25635, widened to x0 + 15635, which is 10 units inside column 2. For a single
  // column the returned left lies 20000 units east of right, and only the widening brings the two
  // together, so these rectangles suit the block queries alone.
  const double x0 = MeshWest(kMesh), y0 = MeshNorth(kMesh);
  return RECT{static_cast<int32_t>(x0 + (c0 - 1) * kSubW + 10010),
              static_cast<int32_t>(y0 - r0 * kSubH - 10010),
              static_cast<int32_t>(x0 + (c1 - 1) * kSubW - 9990),
              static_cast<int32_t>(y0 - r1 * kSubH + 9990)};
}

// The corners run north-west, north-east, south-east, south-west, and the triangles index them,
// sharing the diagonal from 0 to 2. LocalOf turns world coordinates into mesh units, which are
// coarser, so edges can come back a few units off.
Block3dArea Building(uint8_t kind, int16_t height, int32_t w, int32_t n, int32_t e, int32_t s) {
  Block3dArea a;
  a.kind = kind;
  a.height = height;
  a.pts = {LocalOf(kMesh, w, n), LocalOf(kMesh, e, n), LocalOf(kMesh, e, s), LocalOf(kMesh, w, s)};
  a.tris = {{0, 1, 2}, {0, 2, 3}};
  return a;
}

// Fixture that gives each test its own map root. Start writes the 3D data and opens the map,
// SetView can then move the main view, and Stop closes everything, so one test can go through
// several Start and Stop rounds with different data. The map state is global: whatever a test
// changes there has to be put back, or it reaches the next test.
class Block3d : public ::testing::Test {
 protected:
  void SetUp() override {
    kqnav::testing::ResetMapState();
    root_ = dir_.path() + "/map/";
    ASSERT_TRUE(WriteMapRoot(root_));
    // The angle and sky tables are process globals, so they are copied before being overwritten
    // and TearDown can restore them.
    std::memcpy(savedAngles_, g_lViewAngle, sizeof savedAngles_);
    const int32_t start[kViewAngleLevels] = {42, 37, 30, 26, 22, 18, 14, 10, 8, 6};
    std::memcpy(g_lViewAngle, start, sizeof g_lViewAngle);
    std::memcpy(savedSky_, g_dskyht, sizeof savedSky_);
    for (double& h : g_dskyht) h = 1.0;
  }
  void TearDown() override {
    // Stop comes first, so a test that ended early on a failed assertion still has its map closed
    // before the tables change back.
    Stop();
    std::memcpy(g_lViewAngle, savedAngles_, sizeof savedAngles_);
    std::memcpy(g_dskyht, savedSky_, sizeof savedSky_);
    g_kqNEGlobal.lSteplessZoom = 0;
    g_kqNEGlobal.l3DBuilding = 0;
    g_kqNEGlobal.l3DBlockJudge = 0;
    g_kqNEGlobal.l3DStyle = 0;
  }
  // The data goes to disk before the map opens. A failed ASSERT only leaves this helper and not
  // the test, which is why callers wrap Start in ASSERT_NO_FATAL_FAILURE.
  void Start(const Block3dData& data) {
    ASSERT_TRUE(Write3dData(root_, data));
    MAP_VarInit();
    g_lDataoff = 12;
    g_chSlash = '/';
    g_kqNEGlobal.cMemMode = 0;
    MAP_FileOpen(root_.c_str());
    ASSERT_EQ(MAP_MapInit(root_.c_str()), 1);
    started_ = true;
    // Whatever opening the map left in the error word is dropped here, so tests can compare the
    // word with 0 after their own queries.
    g_ul32ErrorCode = 0;
    g_kqNEGlobal.l3DBuilding = 1;
    g_kqNEGlobal.l3DBlockJudge = 1;
    SetView(10);
  }
  void Stop() {
    // Tests call Stop themselves and TearDown calls it again; the flag keeps the second call from
    // releasing the map twice.
    if (!started_) return;
    MAP_MapallFinal();
    MAP_FileClose();
    started_ = false;
  }
  // The main view: 3D, one world unit per pixel, a 480 x 800 portrait screen at the centre.
  static void SetView(int16_t level, int32_t lon = kLon, int32_t lat = kLat) {
    MAPOBJ v{};
    v.lCenterLon = lon;
    v.lCenterLat = lat;
    v.lUnitX = v.lUnitY = 1;
    v.rcScreen = {0, 0, 480, 800};
    v.lScreenCX = 240;
    // 533 is two thirds of 800: the centre sits low on the screen, which leaves more room for the
    // map ahead of it.
    v.lScreenCY = 533;
    v.cViewMode = 2;
    v.nScaleLevel = level;
    RECT out{};
    // ClipInitEx receives the view itself and fills its clip window and the world rectangle, so
    // the fields above are set first and g_MainMap is assigned only once the view is complete.
    ClipInitEx(&out, 0, 0, 0, 0, 0, 0, 480, 800, lon, lat, 1, 0, 0, &v.stClip, &v,
               kScreenBigPortrait);
    v.rcWorld = out;
    g_MainMap = v;
  }
  // Returns how many sub-blocks the rectangle touches. refs needs room for kBlockSlots entries,
  // the most that one query fills; an entry without a loaded block has nSlot -1.
  int Refs(const RECT& r, BlockRef* refs) {
    return Map3dload_MapBlockParse(refs, r.left, r.top, r.right, r.bottom);
  }
  std::string MapFile() const { return root_ + "china/3dmap.dat"; }

  kq::testing::TempDir dir_;
  std::string root_;
  bool started_ = false;
  int32_t savedAngles_[kViewAngleLevels];
  double savedSky_[kViewAngleLevels];
};

// The version decides the width of stored triangles: 3 bytes each in version 1 and 4 in version 2,
// unless an area asks for the wide form.
Block3dData OneBlock(const kqnav::fixture::Block3d& b, int version = 2) {
  Block3dData d;
  d.version = version;
  d.blocks = {b};
  return d;
}

// Sub-blocks are numbered from 1 to 64, row * 8 + column with rows from 0 and columns from 1: row
// 2, column 3 is number 19. The block has no lines or areas until a test adds them.
kqnav::fixture::Block3d BlockAt(int sub) {
  kqnav::fixture::Block3d b;
  b.mesh = kMesh;
  b.subBlock = sub;
  return b;
}

// Depends on kMesh, so it has to stay below it: constants of one source file are initialised in
// the order they are written.
const int kCentreSub = SubBlockOf(kMesh, kLon, kLat);

TEST_F(Block3d, CacheKeepsBlocksAndReadsNothingTwice) {
  Block3dData d = SampleCity(kLon, kLat);
  ASSERT_NO_FATAL_FAILURE(Start(d));
  const RECT r = g_MainMap.rcWorld;
  BlockRef a[kBlockSlots], b[kBlockSlots];
  const int n = Refs(r, a);
  ASSERT_GT(n, 0);
  int loaded = 0;
  // Sub-blocks with nothing stored are referenced too, with slot -1, so n alone would not prove
  // that a block was read.
  for (int i = 0; i < n; ++i) loaded += a[i].nSlot >= 0;
  EXPECT_GT(loaded, 0);
  // Without the block file the same view is answered from the cache alone.
  ASSERT_EQ(std::remove(MapFile().c_str()), 0);
  ASSERT_EQ(Refs(r, b), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(b[i].nSlot, a[i].nSlot) << i;
    EXPECT_EQ(b[i].lBlockNo, a[i].lBlockNo);
  }
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

// The block file stays open between frames, but a file replaced or removed under it is not read
// through the old handle: every query that reads blocks reads the file now at the path.
TEST_F(Block3d, BlockFileReplacedBetweenFramesIsReadAfresh) {
  const Block3dData city = SampleCity(kLon, kLat);
  ASSERT_NO_FATAL_FAILURE(Start(city));
  std::vector<char> good;
  {
    std::ifstream in(MapFile(), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 100u);
  std::vector<char> damaged = good;  // the first block's inflated length one byte too long
  damaged[16 + 4] = static_cast<char>(damaged[16 + 4] + 1);
  // The file at the path replaced by a new one, as an update writes it.
  auto replace = [&](const std::vector<char>& bytes) {
    // The new bytes go to a second file that is renamed over the old one. A handle opened earlier
    // still refers to the old file, which is the situation under test; rewriting the file in place
    // would change the data behind that handle as well.
    const std::string tmp = MapFile() + ".new";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(std::rename(tmp.c_str(), MapFile().c_str()), 0);
  };
  // Slot of the first stored block in a query of the view with every block read again.
  auto firstBlockSlot = [&] {
    // With every slot freed the cache cannot answer, so the query has to go to the file.
    for (int i = 0; i < kBlockSlots; ++i) Map3dBlock_MapFree(i);
    g_ul32ErrorCode = 0;
    BlockRef refs[kBlockSlots];
    const int n = Refs(g_MainMap.rcWorld, refs);
    // -2 means that the query never referenced the block, which keeps that case apart from -1, a
    // block referenced but not loaded.
    int slot = -2;
    for (int i = 0; i < n; ++i)
      if (refs[i].lBlockNo == city.blocks[0].subBlock) slot = refs[i].nSlot;
    return slot;
  };
  EXPECT_GE(firstBlockSlot(), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
  ASSERT_NO_FATAL_FAILURE(replace(damaged));
  EXPECT_EQ(firstBlockSlot(), -1);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapNoData);
  ASSERT_NO_FATAL_FAILURE(replace(good));
  EXPECT_GE(firstBlockSlot(), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
  ASSERT_EQ(std::remove(MapFile().c_str()), 0);
  // An absent file and a damaged one both give slot -1; only the error word tells them apart.
  EXPECT_EQ(firstBlockSlot(), -1);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapOpenFailed);
}

// Releasing the map closes the block file it kept open.
TEST_F(Block3d, ReleaseClosesTheBlockFile) {
  // Counts the entries of /proc/self/fd. The two dot entries and the descriptor of the listing
  // itself are counted too, but they are the same in both calls and cancel out in the comparison.
  auto openFiles = [] {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
      while (readdir(d) != nullptr) ++n;
      closedir(d);
    }
    return n;
  };
  const int before = openFiles();
  ASSERT_NO_FATAL_FAILURE(Start(SampleCity(kLon, kLat)));
  BlockRef refs[kBlockSlots];
  ASSERT_GT(Refs(g_MainMap.rcWorld, refs), 0);
  // A loaded slot shows that the block file really was opened; without it the check after Stop
  // would prove nothing.
  ASSERT_GE(refs[0].nSlot, 0);
  EXPECT_NE(g_p3Dfp, nullptr);
  Stop();
  EXPECT_EQ(g_p3Dfp, nullptr);
  EXPECT_EQ(openFiles(), before);
}

// A block whose stored stream is longer than one first read loads whole, byte for byte.
TEST_F(Block3d, LargeBlockLoadsWhole) {
  kqnav::fixture::Block3d b = BlockAt(kCentreSub);
  uint32_t seed = 12345;
  for (int i = 0; i < 60; ++i) {
    Block3dArea a = Building(30, 9, kLon - 40 + i, kLat + 50, kLon + 40 + i, kLat - 50);
    a.attr.resize(200);
    // A fixed-seed generator gives the same bytes on every run. Bits 16 to 23 are used because the
    // low bits of such a generator repeat after short periods. Each record takes 8 + 16 + 8 + 200
    // = 232 bytes, so the body is 8 + 60 * 232 = 13928 bytes, and hardly any of it compresses.
    for (uint8_t& c : a.attr) c = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    b.areas.push_back(a);
  }
  const Bytes body = EncodeBlockBody(b, 2);
  ASSERT_NO_FATAL_FAILURE(Start(OneBlock(b)));
  struct stat st {};
  ASSERT_EQ(stat(MapFile().c_str(), &st), 0);
  ASSERT_GT(st.st_size, 3 * 4096);  // the random attributes do not shrink
  BlockRef refs[kBlockSlots];
  const int n = Refs(g_MainMap.rcWorld, refs);
  const BlockLaySlot* slot = nullptr;
  for (int i = 0; i < n; ++i)
    if (refs[i].lBlockNo == kCentreSub && refs[i].nSlot >= 0) slot = &g_stBlckLay[refs[i].nSlot];
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->lAreaNum, 60);
  ASSERT_EQ(slot->ulDataSize, body.size());
  // The slot keeps the inflated body exactly as encoded, so a lost or repeated chunk at the border
  // between two reads would show here.
  EXPECT_EQ(std::memcmp(slot->pData, body.data(), body.size()), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

// Block offsets are 32-bit unsigned in the index: a block past 2 GiB (a sparse file here) loads
// as one near the start does, on a 32-bit build too.
TEST_F(Block3d, BlockPastTwoGibibytesLoads) {
  kqnav::fixture::Block3d b = BlockAt(kCentreSub);
  b.areas.push_back(Building(30, 9, kLon - 40, kLat + 50, kLon + 40, kLat - 50));
  const Bytes body = EncodeBlockBody(b, 2);
  Block3dData d = OneBlock(b);
  // 2147487744 does not fit a signed 32-bit integer and would turn negative in one. The shift is
  // done on an int64_t because the same shift on a 32-bit int would overflow.
  d.firstBlockAt = (int64_t{1} << 31) + 4096;
  ASSERT_NO_FATAL_FAILURE(Start(d));
  BlockRef refs[kBlockSlots];
  const int n = Refs(g_MainMap.rcWorld, refs);
  const BlockLaySlot* slot = nullptr;
  for (int i = 0; i < n; ++i) {
    if (refs[i].lBlockNo == kCentreSub && refs[i].nSlot >= 0) slot = &g_stBlckLay[refs[i].nSlot];
  }
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->lAreaNum, 1);
  ASSERT_EQ(slot->ulDataSize, body.size());
  EXPECT_EQ(std::memcmp(slot->pData, body.data(), body.size()), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

TEST_F(Block3d, QueryCapsAtSixtyFourAndSkipsEmptyEntries) {
  // One stored block in the mesh; the rest of its 64 sub-blocks have table entries of 0.
  ASSERT_NO_FATAL_FAILURE(Start(OneBlock(BlockAt(kCentreSub))));
  // From here on an attempt to read a block would fail at the open and set the error word.
  ASSERT_EQ(std::remove(MapFile().c_str()), 0);
  // Two meshes wide: more than 64 sub-blocks, but only the first 64 are referenced.
  const RECT wide{MeshWest(kMesh) + 20000, MeshNorth(kMesh) - 20000, MeshWest(kMesh) + 130000,
                  MeshNorth(kMesh) - 70000};
  BlockRef refs[kBlockSlots];
  // Widened by 10000 units, the rectangle runs from 10000 to 140000 east of the mesh's west edge,
  // which is columns 1 to 9, and over rows 0 to 7: 9 * 8 = 72 sub-blocks, cut to 64.
  EXPECT_EQ(Refs(wide, refs), kBlockSlots);
  // Entries of 0 give no block without a look at the (missing) block file.
  g_ul32ErrorCode = 0;
  // Picks a column away from the stored block: sub-block 20 is in column 4, so column 7 is
  // queried; from column 5 on it is column 2.
  const int col = (kCentreSub - 1) % 8 + 1, other = col <= 4 ? 7 : 2;
  const RECT one = SubRect(other, other, 3, 3);
  const int n = Refs(one, refs);
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; ++i) EXPECT_EQ(refs[i].nSlot, -1);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

TEST_F(Block3d, EmptyBlockLoadsAsEmptySlot) {
  kqnav::fixture::Block3d b = BlockAt(kCentreSub);
  b.emptyBlock = true;
  ASSERT_NO_FATAL_FAILURE(Start(OneBlock(b)));
  BlockRef refs[kBlockSlots];
  const int n = Refs(g_MainMap.rcWorld, refs);
  bool seen = false;
  for (int i = 0; i < n; ++i) {
    if (refs[i].lBlockNo != kCentreSub) continue;
    // A stored block without content takes a slot of its own with zero counts, unlike a table
    // entry of 0, which gives -1.
    ASSERT_GE(refs[i].nSlot, 0);
    const BlockLaySlot& s = g_stBlckLay[refs[i].nSlot];
    EXPECT_EQ(s.lLineNum, 0);
    EXPECT_EQ(s.lAreaNum, 0);
    seen = true;
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

TEST_F(Block3d, CoverageSeventyPercentRule) {
  struct Case {
    const char* name;
    int c0, c1, r0, r1, covered;
    int want;
  };
  // 20 sub-blocks (5 x 4) and 42 (6 x 7).
  const Case cases[] = {
      {"14 of 20 is 70 %", 2, 6, 2, 5, 14, 1}, {"13 of 20 is 65 %", 2, 6, 2, 5, 13, 0},
      {"29 of 42 is 69 %", 2, 7, 0, 6, 29, 0}, {"30 of 42 is 71 %", 2, 7, 0, 6, 30, 1},
      {"none covered", 2, 6, 2, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block3dData d;
    // Marks are laid row by row from the north-west corner of the rectangle until the wanted
    // number is used up.
    int left = c.covered;
    for (int r = c.r0; r <= c.r1; ++r)
      for (int col = c.c0; col <= c.c1; ++col)
        if (left-- > 0) d.coveredOnly.push_back({kMesh, r * 8 + col});
    // Covered marks outside the rectangle do not count.
    d.coveredOnly.push_back({kMesh, 64});
    // Sub-block 64 is row 7, column 8, outside both rectangles. If it were counted, 13 of 20 would
    // become 14 and reach the 70 % limit, so the cases just below the limit also catch a wrong
    // range.
    ASSERT_NO_FATAL_FAILURE(Start(d));
    const RECT q = SubRect(c.c0, c.c1, c.r0, c.r1);
    EXPECT_EQ(Map3dload_MapBlockJudge(q.left, q.top, q.right, q.bottom), c.want);
    Stop();
  }
  // Nothing examined: no level-0 mesh where the rectangle lies.
  ASSERT_NO_FATAL_FAILURE(Start(Block3dData{}));
  // With no sub-block to examine there is no share to compute, and the answer has to be 0.
  EXPECT_EQ(Map3dload_MapBlockJudge(100000000, 30000000, 100000100, 29999900), 0);
}

TEST_F(Block3d, ViewGateOfTheCoverageTestAndParameter65) {
  Block3dData d;
  // The whole mesh is covered, so an answer of 0 further down can come only from the gate on the
  // view.
  for (int s = 1; s <= 64; ++s) d.coveredOnly.push_back({kMesh, s});
  ASSERT_NO_FATAL_FAILURE(Start(d));
  g_kqNEGlobal.lSteplessZoom = 1;
  // 7 is a value the test itself plants: while the gate is shut the flag has to keep it, and once
  // level 35 opens the gate the result 1 replaces it.
  g_kqNEGlobal.l3DBlockJudge = 7;
  SetView(34);
  EXPECT_EQ(Map3dblock_DataJudge(g_MainMap), 0);
  EXPECT_EQ(g_kqNEGlobal.l3DBlockJudge, 7);
  SetView(35);
  EXPECT_EQ(PUB_GetParam(65), 1);
  EXPECT_EQ(g_kqNEGlobal.l3DBlockJudge, 1);
  g_kqNEGlobal.lSteplessZoom = 0;
  // Without stepless zoom another level scale applies, in which 7 is still outside the gate.
  SetView(7);
  EXPECT_EQ(Map3dblock_DataJudge(g_MainMap), 0);
  // Block mode: 3D view, the 3D switch and the flag.
  SetView(10);
  EXPECT_EQ(Map3dblock_MashJudge(g_MainMap), 1);
  g_kqNEGlobal.l3DBuilding = 0;
  EXPECT_EQ(Map3dblock_MashJudge(g_MainMap), 0);
}

// A building in front of the centre, another on the centre (flattened).
kqnav::fixture::Block3d FrontAndNear() {
  kqnav::fixture::Block3d b = BlockAt(kCentreSub);
  // The limit is the centre + 100. The first building's south edge at + 150 is beyond it, so it
  // keeps its height; the second ends at + 50 in the north and is flattened.
  b.areas = {Building(30, 9, kLon - 40, kLat + 250, kLon + 40, kLat + 150),
             Building(31, 6, kLon - 40, kLat + 50, kLon + 40, kLat - 50)};
  return b;
}

TEST_F(Block3d, TriangleWidthsFollowVersionAndWideBit) {
  struct Case {
    const char* name;
    int version;
    bool wide;
    uint32_t width;
  };
  const Case cases[] = {{"version 1: 3 bytes", 1, false, 3},
                        {"version 2: 4 bytes", 2, false, 4},
                        {"version 1 with bit 15: 6 bytes", 1, true, 6},
                        {"version 2 with bit 15: 6 bytes", 2, true, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kqnav::fixture::Block3d b = FrontAndNear();
    for (auto& a : b.areas) {
      a.wideTris = c.wide;
      a.tris = {{0, 1, 2}, {2, 3, 0}, {3, 1, 0}};
      // Seven bytes, an odd length, so that the word count below has to round.
      a.attr = {1, 2, 3, 4, 5, 6, 7};
    }
    ASSERT_NO_FATAL_FAILURE(Start(OneBlock(b, c.version)));
    BlockRef refs[kBlockSlots];
    const int n = Refs(g_MainMap.rcWorld, refs);
    int slot = -1;
    for (int i = 0; i < n; ++i)
      if (refs[i].lBlockNo == kCentreSub) slot = refs[i].nSlot;
    ASSERT_GE(slot, 0);
    const BlockLaySlot& s = g_stBlckLay[slot];
    ASSERT_EQ(s.lAreaNum, 2);
    // The second record starts after the first one's head, points, triangles and attributes.
    EXPECT_EQ(s.pAreaTab[0].ulPos, 8u);
    // The block's head takes 8 bytes; the first record adds 8 for its own head, 4 points of 4
    // bytes, 3 triangles and 7 attribute bytes. With 3-byte triangles that makes 8 + 8 + 16 + 9 +
    // 7 = 48, and with 6-byte ones 57.
    EXPECT_EQ(s.pAreaTab[1].ulPos, 8u + 8 + 4 * 4 + 3 * c.width + 7);
    EXPECT_EQ(s.pAreaTab[1].nTriNum, 3);
    EXPECT_EQ(s.ulDataSize, 8u + 2 * (8 + 4 * 4 + 3 * c.width + 7));
    // The records carry the triangles widened to four uint16 and the attributes.
    BlockAreaObj* recs = nullptr;
    ASSERT_EQ(MAP_GetBlockBuildAreaObj(&recs, 0), 2);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(recs[i].lTriNum, 3u);
      const uint16_t want[3][4] = {{0, 1, 2, 0}, {2, 3, 0, 0}, {3, 1, 0, 0}};
      EXPECT_EQ(std::memcmp(recs[i].pTri, want, sizeof want), 0);
      // 7 / 2 is 3 whole words, yet the seventh byte is copied too and the rest of the 24 bytes is
      // zero.
      EXPECT_EQ(recs[i].lAttrWords, 3u);
      const uint8_t attr[24] = {1, 2, 3, 4, 5, 6, 7};
      EXPECT_EQ(std::memcmp(recs[i].szAttr, attr, sizeof attr), 0);
    }
    Stop();
  }
}

TEST_F(Block3d, VisibilityRuleFlattensBuildingsNearTheCentre) {
  ASSERT_NO_FATAL_FAILURE(Start(Block3dData{}));
  struct Case {
    const char* name;
    int32_t kind, north, south;
    int want, flag;
  };
  // A north edge of exactly 100 still counts as near, so the limit is inclusive. The flag is 1 for
  // shown, 2 for flat and 0 for left out.
  const Case cases[] = {
      {"building wholly south of centre + 100: flat", 30, 100, -50, 1, 2},
      {"building north of it: shown", 30, 250, 150, 1, 1},
      {"belt in the same place: shown, not flattened", 67, 100, -50, 1, 1},
      {"building outside the view: left out", 30, 90000, 89000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT rect{};
    GROUNDPOINT box[2] = {};
    // Starts at -1, a value outside the three results, so a call that leaves the flag unwritten
    // fails the check.
    int32_t flag = -1;
    EXPECT_EQ(Map3dblock_MapShowContrl(kLon - 40, kLat + c.north, kLon + 40, kLat + c.south, &rect,
                                       box, c.kind, g_MainMap, &flag),
              c.want);
    EXPECT_EQ(flag, c.flag);
    if (c.flag == 1) {
      // Scene x grows westward, so the east edge at centre + 40 becomes -40 and is the first
      // corner of the box.
      EXPECT_EQ(box[0].x, -40);
      EXPECT_EQ(box[0].z, c.north);
      EXPECT_EQ(box[1].x, 40);
      EXPECT_EQ(box[1].z, c.south);
    }
  }
  // Not a 3D view: left out.
  MAPOBJ flat = g_MainMap;
  flat.cViewMode = 0;
  RECT rect{};
  GROUNDPOINT box[2] = {};
  int32_t flag = -1;
  EXPECT_EQ(Map3dblock_MapShowContrl(kLon - 40, kLat + 250, kLon + 40, kLat + 150, &rect, box, 30,
                                     flat, &flag),
            0);
  EXPECT_EQ(flag, 0);
}

TEST_F(Block3d, GettersOutsideTheGateLeaveTheirLayers) {
  ASSERT_NO_FATAL_FAILURE(Start(OneBlock(FrontAndNear())));
  // Its address serves as a value that no getter would hand out. Each pointer must still hold it
  // after a refused call; it is only compared, never read through.
  int marker = 0;
  g_stBlockAreaLayer.pObj = nullptr;
  SetView(7);
  BlockAreaObj* r2 = reinterpret_cast<BlockAreaObj*>(&marker);
  AREAOBJECT* a = reinterpret_cast<AREAOBJECT*>(&marker);
  BlockWorldLine* l = reinterpret_cast<BlockWorldLine*>(&marker);
  LINEOBJECT* sl = reinterpret_cast<LINEOBJECT*>(&marker);
  Point3DObject* p = reinterpret_cast<Point3DObject*>(&marker);
  // A planted count: a refused getter must leave it at 5, and only a build that really ran may
  // bring it to 0.
  g_stPoint3DLayer.lCount = 5;
  EXPECT_EQ(MAP_GetBlockBuildAreaObj(&r2, 0), 0);
  EXPECT_EQ(MAP_GetBlockAreaObj(&a), 0);
  EXPECT_EQ(MAP_GetBlockWorldLine(&l), 0);
  EXPECT_EQ(MAP_GetBlockLineObj(&sl), 0);
  EXPECT_EQ(MAP_GetPoint3DObject(&p), 0);
  EXPECT_EQ(static_cast<void*>(r2), &marker);
  EXPECT_EQ(static_cast<void*>(a), &marker);
  EXPECT_EQ(static_cast<void*>(l), &marker);
  EXPECT_EQ(static_cast<void*>(sl), &marker);
  EXPECT_EQ(static_cast<void*>(p), &marker);
  EXPECT_EQ(g_stPoint3DLayer.lCount, 5);
  // Block mode off: the gate holds but the marks are not built.
  SetView(10);
  g_kqNEGlobal.l3DBlockJudge = 0;
  EXPECT_EQ(MAP_GetPoint3DObject(&p), 0);
  EXPECT_EQ(g_stPoint3DLayer.lCount, 5);
  // Block mode on: a build that finds nothing gives count 0 with out set.
  g_kqNEGlobal.l3DBlockJudge = 1;
  EXPECT_EQ(MAP_GetPoint3DObject(&p), 0);
  EXPECT_EQ(p, g_stPoint3DLayer.stObj);
  EXPECT_EQ(g_stPoint3DLayer.lCount, 0);
}

TEST_F(Block3d, DensifyingEveryFortyMetres) {
  // InsertPoint is tested on plain coordinates, so the variables are set up directly and no map is
  // opened.
  MAP_VarInit();
  struct Case {
    const char* name;
    int32_t metres;
    std::vector<int32_t> at;  // distances of the output points from the start
  };
  const Case cases[] = {{"60 m: one point at 30 m", 60, {0, 30, 60}},
                        {"200 m: every 40 m", 200, {0, 40, 80, 120, 160, 200}},
                        {"40 m: unchanged", 40, {0, 40}},
                        {"82 m: the point at 80 m snaps to the end", 82, {0, 40, 82}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A north-south line: 1 m is about 9 units of latitude.
    int32_t units = 0;
    while (PUB_CalcDistanceEx(kLon, kLat, kLon, kLat + units) < c.metres) ++units;
    // The middle point shows that input points are not kept: on the 200 m line it lies at 100 m,
    // which is not in the output, because the line is divided afresh from its start.
    const MAPPOINT line[3] = {{kLon, kLat}, {kLon, kLat + units / 2}, {kLon, kLat + units}};
    MAPPOINT out[64];
    int32_t n = 0;
    ASSERT_EQ(Map3dblock_InsertPoint(line, 3, out, &n, 64), 1);
    ASSERT_EQ(n, static_cast<int32_t>(c.at.size()));
    for (int32_t i = 0; i < n; ++i)
      EXPECT_NEAR(PUB_CalcDistanceEx(kLon, kLat, out[i].x, out[i].y), c.at[i], 1) << i;
  }
}

// Damaged data: a refused block leaves an empty slot and the error word, never a crash.
TEST_F(Block3d, DamagedBlocksAreRefused) {
  const Block3dData city = SampleCity(kLon, kLat);
  // This first round only produces an intact file, which is then read back as the source of the
  // damaged copies.
  ASSERT_NO_FATAL_FAILURE(Start(city));
  Stop();
  std::ifstream in(MapFile(), std::ios::binary);
  const std::vector<char> good((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(good.size(), 100u);
  auto run = [&](const std::vector<char>& bytes) {
    // Start writes the intact file itself, so the damaged bytes go in afterwards. That is early
    // enough, because blocks are read only when a getter asks for them.
    ASSERT_NO_FATAL_FAILURE(Start(city));
    {
      std::ofstream out(MapFile(), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    BlockAreaObj* recs = nullptr;
    BlockWorldLine* w = nullptr;
    MAP_GetBlockBuildAreaObj(&recs, 0);
    MAP_GetBlockWorldLine(&w);
    Stop();
  };
  // At most 23 cuts spread over the file, beginning with an empty one: for 2300 bytes the step is
  // 101 and the last cut is at 2222. These rounds check no results; it is enough that the getters
  // and the release get through.
  for (size_t cut = 0; cut < good.size(); cut += good.size() / 23 + 1) {
    std::vector<char> b(good.begin(), good.begin() + static_cast<long>(cut));
    run(b);
  }
  for (size_t at = 0; at < good.size(); at += good.size() / 61 + 1) {
    std::vector<char> b = good;
    // The mask flips four bits of the byte, so the value is certain to change.
    b[at] = static_cast<char>(b[at] ^ 0x5A);
    run(b);
  }
  // The stored inflated length one byte too long: refused with the error word.
  std::vector<char> b = good;
  b[16 + 4] = static_cast<char>(b[16 + 4] + 1);
  ASSERT_NO_FATAL_FAILURE(Start(city));
  {
    std::ofstream out(MapFile(), std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
  }
  BlockRef refs[kBlockSlots];
  const int n = Refs(g_MainMap.rcWorld, refs);
  // Stays false if the query never references the block, so the test cannot pass without having
  // looked at it.
  bool refused = false;
  for (int i = 0; i < n; ++i)
    if (refs[i].lBlockNo == city.blocks[0].subBlock) refused = refs[i].nSlot == -1;
  EXPECT_TRUE(refused);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapNoData);
}

TEST_F(Block3d, TriangleNamingAMissingPointIsRefused) {
  kqnav::fixture::Block3d b = FrontAndNear();
  // The area has points 0 to 3, so 4 is the first index past the end. One such triangle costs the
  // whole block, the sound second building included.
  b.areas[0].tris = {{0, 1, 4}};
  ASSERT_NO_FATAL_FAILURE(Start(OneBlock(b)));
  BlockRef refs[kBlockSlots];
  const int n = Refs(g_MainMap.rcWorld, refs);
  for (int i = 0; i < n; ++i) EXPECT_EQ(refs[i].nSlot, -1);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapNoData);
}

TEST_F(Block3d, WorldAreaGetterEmptiesItsLayerFirst) {
  ASSERT_NO_FATAL_FAILURE(Start(Block3dData{}));
  // Records of the level-0 builder own their points: a second call frees the first call's.
  BlockAreaObj* recs = nullptr;
  // With block mode off the getter builds from level-0 data instead of the 3D blocks.
  g_kqNEGlobal.l3DBlockJudge = 0;
  MAP_GetWorldAreaObject(&recs);
  MAP_GetWorldAreaObject(&recs);
  Mapall_FreeBlockArea();
  EXPECT_EQ(g_stBlockAreaLayer.pObj, nullptr);
}

TEST_F(Block3d, BuildingRecordsInSceneCoordinates) {
  kqnav::fixture::Block3d b = FrontAndNear();
  // 30 bytes are stored, so lAttrWords is 15, while the record is checked for the first 24 bytes
  // only.
  b.areas[0].attr.assign(30, 0);
  for (int i = 0; i < 30; ++i) b.areas[0].attr[i] = static_cast<unsigned char>(i + 1);
  ASSERT_NO_FATAL_FAILURE(Start(OneBlock(b)));
  // Both values of the second argument have to give the same records.
  for (int plain = 0; plain < 2; ++plain) {
    SCOPED_TRACE(plain);
    BlockAreaObj* recs = nullptr;
    ASSERT_EQ(MAP_GetBlockBuildAreaObj(&recs, plain), 2);
    EXPECT_EQ(recs, g_stBlockAreaLayer.pObj);
    EXPECT_EQ(recs[0].cType, 30);
    EXPECT_EQ(recs[0].lFloors, 9);
    EXPECT_EQ(recs[0].lPtNum, 4);
    EXPECT_EQ(recs[0].lAttrWords, 15u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(recs[0].szAttr[i], i + 1);
    // Wholly south of the centre + 100: flat.
    EXPECT_EQ(recs[1].cType, 31);
    // The stored height is 6; the flattened building stays in the list with 0 floors instead of
    // being dropped.
    EXPECT_EQ(recs[1].lFloors, 0);
    // Scene points: x grows westward, z northward, in world units per pixel.
    int32_t minX = INT32_MAX, maxX = INT32_MIN, maxZ = INT32_MIN;
    for (int i = 0; i < recs[0].lPtNum; ++i) {
      const GROUNDPOINT& p = recs[0].pPoints[i];
      EXPECT_EQ(p.y, 0);
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      maxZ = std::max(maxZ, p.z);
    }
    EXPECT_EQ(minX, -40);  // east edge
    EXPECT_EQ(maxX, 40);   // west edge
    EXPECT_GE(maxZ, 249);  // north edge (the stored point is rounded to 3 units)
    EXPECT_LE(maxZ, 252);
    // The box from the visibility rule: (east, 0, north), (west, 0, south).
    EXPECT_EQ(recs[0].stBox[0].x, -40);
    EXPECT_EQ(recs[0].stBox[1].x, 40);
    EXPECT_GT(recs[0].stBox[0].z, recs[0].stBox[1].z);
  }
  // The same getter twice: the layer is emptied first, nothing leaks (ASan).
  BlockAreaObj* recs = nullptr;
  EXPECT_EQ(JVQ_Get3DBuildingArea(&recs), 2);
}

TEST_F(Block3d, ScreenAreasInKindOrderWithoutBuildingsAtLevel9) {
  kqnav::fixture::Block3d b = BlockAt(kCentreSub);
  // The kinds are mixed on purpose: 45 is stored before 41 and 84 before 67, so sorting by number
  // inside a range would show up in the result.
  const uint8_t kinds[] = {60, 30, 20, 45, 3, 38, 84, 67, 25, 16, 41};
  int k = 0;
  for (uint8_t kind : kinds) {
    // Buildings 30 units wide stand every 40 units from -200 to 200, so the last ends at 230,
    // still inside the 240 units on either side of the centre.
    const int32_t x = kLon - 200 + 40 * k++;
    b.areas.push_back(Building(kind, 5, x, kLat + 200, x + 30, kLat + 100));
  }
  ASSERT_NO_FATAL_FAILURE(Start(OneBlock(b)));
  SetView(9);
  AREAOBJECT* recs = nullptr;
  std::vector<int> got;
  const int n = MAP_GetBlockAreaObj(&recs);
  for (int i = 0; i < n; ++i) got.push_back(recs[i].cType);
  // Ranges 1..16, 41..54, 17..24, 25..40, 55..84; stored order inside a range.
  EXPECT_EQ(got, (std::vector<int>{3, 16, 45, 41, 20, 38, 60, 84, 67}));
  // From level 10 (or with 3D style 1) the buildings come too.
  SetView(10);
  got.clear();
  const int m = JVQ_Get3DAreaObject(&recs);
  for (int i = 0; i < m; ++i) got.push_back(recs[i].cType);
  EXPECT_EQ(got, (std::vector<int>{3, 16, 45, 41, 20, 30, 38, 25, 60, 84, 67}));
}

TEST_F(Block3d, LinesInSceneAndOnScreen) {
  kqnav::fixture::Block3d b = BlockAt(kCentreSub);
  b.lines.push_back(
      {68, {LocalOf(kMesh, kLon - 100, kLat + 200), LocalOf(kMesh, kLon + 100, kLat + 200)}, {}});
  b.lines.push_back(
      {60, {LocalOf(kMesh, kLon - 100, kLat + 120), LocalOf(kMesh, kLon + 100, kLat + 120)}, {}});
  ASSERT_NO_FATAL_FAILURE(Start(OneBlock(b)));
  BlockWorldLine* w = nullptr;
  ASSERT_EQ(JVQ_Get3DWorldLine(&w), 2);
  EXPECT_EQ(w[0].cType, 68);
  // About 17 m long: below 40 m, so not densified.
  EXPECT_EQ(w[0].lPtNum, 2);
  EXPECT_EQ(w[1].cType, 60);
  EXPECT_EQ(w[1].lPtNum, 2);
  EXPECT_EQ(w[1].pPoints[0].y, 0);
  LINEOBJECT* s = nullptr;
  // The same two stored lines are fetched again, this time as screen objects, and both must
  // survive the clipping with their two points.
  const int m = JVQ_Get3DLineObject(&s);
  ASSERT_EQ(m, 2);
  for (int i = 0; i < m; ++i) {
    EXPECT_EQ(s[i].cTypeDt, 0);
    EXPECT_EQ(s[i].nCount, 2);
  }
}

// Level-0 point objects at world offsets from the centre (kind, dx, dy).
struct MarkAt {
  uint8_t cls;
  int32_t dx, dy;
};
// Writes one level-0 mesh that carries the marks as point objects. This has to happen before
// Start, which opens the files.
bool WriteMarks(const std::string& root, const std::vector<MarkAt>& marks) {
  MeshEntry e;
  e.level = 0;
  // Undoes the numbering row * 576 + column with columns from 1. The 1 is taken off first, or the
  // last column would fall into the next row: 1152 gives column 576 of row 1.
  e.column = (kMesh - 1) % 576 + 1;
  e.row = (kMesh - 1) / 576;
  for (const MarkAt& m : marks) {
    MeshPoint p;
    p.cls = m.cls;
    // Mesh units are 4 world units wide and 3 high, counted from the north-west corner, so y grows
    // southward while latitude grows northward. A position is rounded down to such a unit.
    p.x = static_cast<uint16_t>((kLon + m.dx - MeshWest(kMesh)) / 4);
    p.y = static_cast<uint16_t>((MeshNorth(kMesh) - (kLat + m.dy)) / 3);
    e.content.parts[0].points.push_back(p);
  }
  return WriteMeshes(root, {e}, 12);
}

TEST_F(Block3d, PointMarksFilteredAndKeptApart) {
  struct Case {
    const char* name;
    std::vector<MarkAt> marks;
    int16_t filter;
    uint8_t detail;
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {"10 pixels apart, detail 0: the first stays", {{41, 0, 60}, {42, 10, 60}}, 0, 0, {41}},
      {"far apart: both", {{41, -150, 60}, {42, 150, 60}}, 0, 0, {41, 42}},
      {"filter 2 keeps kind 53", {{41, -150, 60}, {53, 0, 60}, {45, 150, 60}}, 2, 0, {53}},
      {"filter 255 keeps all", {{41, -150, 60}, {53, 0, 60}, {45, 150, 60}}, 255, 0, {41, 53, 45}},
      {"outside the view: none", {{41, 0, 90000}}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteMarks(root_, c.marks));
    ASSERT_NO_FATAL_FAILURE(Start(OneBlock(BlockAt(kCentreSub))));
    g_kqNEGlobal.nPOIPriority = c.filter;
    g_kqNEGlobal.cMapDetail = c.detail;
    Point3DObject* marks = nullptr;
    const int n = JVQ_GetPoint3DObject(&marks);
    // The marks live in a fixed array of the layer, and the getter hands out its address even when
    // the count is 0.
    EXPECT_EQ(marks, g_stPoint3DLayer.stObj);
    std::vector<int> got;
    for (int i = 0; i < n; ++i) got.push_back(marks[i].lType);
    EXPECT_EQ(got, c.kinds);
    for (int i = 0; i < n; ++i) EXPECT_EQ(marks[i].stPos.y, 0);
    Stop();
  }
  // TearDown does not reset these two settings, so the test does it itself.
  g_kqNEGlobal.nPOIPriority = 0;
  g_kqNEGlobal.cMapDetail = 0;
}

TEST_F(Block3d, NoMoreThanSixtyMarks) {
  std::vector<MarkAt> grid;
  // 14 rows by 11 columns give 154 marks, far more than the limit, with spacing wide enough at
  // detail 0 for the limit and not the crowding rule to decide.
  for (int32_t dy = -260; dy <= 260; dy += 40)
    for (int32_t dx = -230; dx <= 230; dx += 46) grid.push_back({41, dx, dy});
  ASSERT_GT(grid.size(), 100u);
  ASSERT_TRUE(WriteMarks(root_, grid));
  ASSERT_NO_FATAL_FAILURE(Start(OneBlock(BlockAt(kCentreSub))));
  Point3DObject* marks = nullptr;
  EXPECT_EQ(JVQ_GetPoint3DObject(&marks), kMaxPoint3D);
  g_kqNEGlobal.cMapDetail = 2;  // wider margins: fewer marks fit
  // The second call builds the layer again with the new detail value, so no restart is needed in
  // between.
  EXPECT_LT(JVQ_GetPoint3DObject(&marks), kMaxPoint3D);
  g_kqNEGlobal.cMapDetail = 0;
}

}  // namespace b3dtest
