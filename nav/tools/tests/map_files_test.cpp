// The map module's file set and variable reset, and the sample mesh the fixture writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "kq/testing.h"
#include "le_codec.h"
#include "map_files.h"
#include "map_mesh_format.h"
#include "nav_fixture.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"

namespace {

using kq::testing::TempDir;
namespace fx = kqnav::fixture;
namespace mesh = kqnav::mesh;

TEST(MapFiles, ResetSetsGridAndTables) {
  MAP_VarInit();
  EXPECT_EQ(g_dLonWid0, 7.5);
  EXPECT_EQ(g_dLatWid0, 5.0);
  EXPECT_EQ(g_dLonWid2, 135.0);
  const int32_t order[10] = {1, 16, 41, 54, 17, 24, 25, 40, 55, 84};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m_stAreaTypeOrder[i], order[i]);
  EXPECT_EQ(g_ulBit[6], 64u);
  EXPECT_EQ(g_BlockVer, 1);
  EXPECT_EQ(g_lLastSclLevel, 7);
  EXPECT_EQ(g_lLay12Part, 4);
}

TEST(MapFiles, BlockVersionFromThe3DIndexHead) {
  struct Case {
    const char* name;
    std::string head;
    int32_t expected;
  };
  // Builds a head of 112 zero bytes with only byte 2 set, so the cases differ in nothing else.
  auto head = [](unsigned char b2) {
    std::string h(112, '\0');
    h[2] = static_cast<char>(b2);
    return h;
  };
  // Of the full heads, only the one with 2 in byte 2 gives version 2; 1 and 3 both give 1. The
  // last case is three bytes long and its byte 2 is also 2, yet a head cut short must leave the
  // version at 1.
  const Case cases[] = {
      {"byte 2 is 2", head(2), 2},
      {"byte 2 is 1", head(1), 1},
      {"byte 2 is 3", head(3), 1},
      {"shorter than its head", std::string(2, '\0') + "\x02", 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string root = dir.path() + "/";
    ASSERT_TRUE(fx::WriteMapRoot(root));
    ASSERT_TRUE(kq::testing::WriteFile(root + "idx/3didx.dat", c.head));
    // The reset puts g_BlockVer back to 1, so a 2 from the case before cannot carry over. The
    // separator is set by hand because this test opens the files without PUB_Initialize.
    MAP_VarInit();
    g_chSlash = '/';
    EXPECT_EQ(MAP_FileOpen(root.c_str()), 1) << c.name;
    EXPECT_EQ(g_BlockVer, c.expected) << c.name;
    EXPECT_NE(g_p3dIdx, nullptr);
    EXPECT_EQ(g_p3dIdx1, nullptr) << "a missing coverage index is no error";
    EXPECT_EQ(g_pbmpfp, nullptr) << "a missing mark file is no error";
    EXPECT_EQ(MAP_FileClose(), 1);
    EXPECT_EQ(MAP_FileClose(), 1) << "closing twice closes nothing";
    EXPECT_EQ(g_p3dIdx, nullptr);
  }
}

TEST(MapFiles, MissingIndexSetsTheMapFileError) {
  TempDir dir;
  const std::string root = dir.path() + "/";
  fx::MapRootOptions opt;
  opt.omit = {"idx/mapidx0.dat", "idx/mapidx2.dat"};
  ASSERT_TRUE(fx::WriteMapRoot(root, opt));
  MAP_VarInit();
  g_chSlash = '/';
  // Cleared so that the code checked below must come from this open.
  g_ul32ErrorCode = 0;
  EXPECT_EQ(MAP_FileOpen(root.c_str()), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x01020001u);
  EXPECT_EQ(g_pIdx0, nullptr);
  // Indexes 0 and 2 are missing, yet index 1 is open: a failed open goes on past a missing file,
  // so the close below is still needed.
  EXPECT_NE(g_pIdx1, nullptr);
  MAP_FileClose();
}

// The fixture's index files are full size, and the centre's record leads to an inflatable mesh.
TEST(MapFixture, CentreMeshIsReachableThroughEachIndex) {
  TempDir dir;
  const std::string root = dir.path() + "/";
  ASSERT_TRUE(fx::WriteMapRoot(root));
  // Record positions are stored 12 above the true file offset, the same bias the start-up tests
  // expect in g_lDataoff.
  const int32_t bias = 12;
  for (int level = 0; level < mesh::kLevels; ++level) {
    const std::string idxPath = root + "idx/mapidx" + std::to_string(level) + ".dat";
    struct stat st {};
    ASSERT_EQ(stat(idxPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, mesh::IndexFileSize(level));
    std::vector<uint8_t> idx = kq::testing::ReadFile(idxPath);
    const int n = mesh::MeshNumber(level, fx::kCentreLon, fx::kCentreLat);
    const uint8_t* rec = idx.data() + mesh::kIndexHeadSize + mesh::kIndexRecordSize * n;
    const int32_t west = kqnav::DecodeI32(rec + mesh::kRecOffWestLon);
    const int32_t north = kqnav::DecodeI32(rec + mesh::kRecOffNorthLat);
    EXPECT_LE(west, fx::kCentreLon);
    EXPECT_GE(north, fx::kCentreLat);
    // A point one unit inside the north-west corner must number back to the same mesh, which ties
    // the corner stored in the record to the numbering. The corner itself lies on the border with
    // the neighbouring meshes.
    EXPECT_EQ(mesh::MeshNumber(level, west + 1, north - 1), n);
    const long pos = static_cast<long>(kqnav::DecodeU32(rec + mesh::kRecOffPosition)) - bias;
    ASSERT_GT(pos, 0);
    std::vector<uint8_t> data =
        kq::testing::ReadFile(root + std::string(fx::kRegion) + "/" + mesh::kMeshFileName[level]);
    ASSERT_GE(data.size(), static_cast<size_t>(pos + mesh::kMeshHeadSize));
    const uint8_t* m = data.data() + pos;
    // The mesh head holds the packed length at byte 0 and the inflated length at byte 4. The
    // second one sizes the buffer and is also passed by address to the inflating call.
    unsigned long inflated = kqnav::DecodeU32(m + 4);
    std::vector<unsigned char> road(inflated);
    EXPECT_EQ(PUB_uncompress(road.data(), &inflated, m + mesh::kMeshHeadSize, kqnav::DecodeU32(m)),
              0);
    EXPECT_EQ(kqnav::DecodeU16(road.data()), 1) << "one road";
  }
}

}  // namespace
