// Shape nodes of a search result and picture records of a road, read straight from the guide data.
#include <gtest/gtest.h>

#include <cstdlib>

#include "guide_env.h"

namespace guidetest {
namespace {

// Writes small guide files for roads 20 to 24 and checks what the shape node and road picture
// calls read back from them. Each road is 1000 units wide and starts where the one before it ends,
// so the x of a point tells which road it came from and in which direction it was driven. Tests
// that change g_ must write the files again before reading. The last test damages road 22 in the
// files and repeats both kinds of call.
class ShapeNodes : public GuideEnv {
 protected:
  void SetUp() override {
    // The base set-up comes first because it sets the map root and data offset under which Write
    // places the files.
    GuideEnv::SetUp();
    for (uint32_t n = 20; n <= 24; ++n) {
      const int x = static_cast<int>(n - 20) * 1000;
      g_.records[n] = Road({{x, 0}, {x + 400, 100}, {x + 1000, 0}});
    }
    // Road 22 leads into 21 (driving its chain element backwards) through a junction path.
    gfx::Record& r = g_.records[22];
    r.conns = {Turn(21, 40), Turn(23, 41)};
    r.lanes = true;
    r.laneList = {gfx::Lane{7, 1, 0, {1}}};
    r.junctions = true;
    r.paths = {gfx::JunctionPath{23, 5, {{1, 1}}},
               gfx::JunctionPath{21, 5, {{2, 0}, {2, 0}, {0, 2}}}};
    g_.records[20].junctions = true;
    g_.records[20].paths = {gfx::JunctionPath{30, 1, {{1, 1}}}};
    ASSERT_TRUE(Write(g_));
  }
  gfx::GuideData g_;
};

TEST_F(ShapeNodes, ReversedElementsRunFromTheHighestNumber) {
  ShapeNode* nodes = nullptr;
  RouteLinkNode* chain = Chain({{24, 0, false}, {20, 2, true}, {23, 0, false}});
  // The 2 counts chain elements, not roads: element 24 gives one node and element 20 with two
  // further roads gives three, hence 4.
  ASSERT_EQ(D_GUIDE_GetShapNodeInfo(&nodes, 2, chain), 4) << "the third element is not asked for";
  const int32_t firstX[] = {4000, 3000, 2000,
                            1000};  // driving order: 24, then 22, 21, 20 backwards
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(nodes[i].lZero, 0);
    EXPECT_EQ(nodes[i].pPoint[0].x, kLon + firstX[i]) << i;
  }
  // Road 22 driven backwards: its stored last point first, then the path into 21.
  ASSERT_EQ(nodes[1].lPointNum, 3 + 4);
  EXPECT_EQ(nodes[1].pPoint[0].x, kLon + 3000);
  EXPECT_EQ(nodes[1].pPoint[2].x, kLon + 2000);
  EXPECT_EQ(nodes[1].pPoint[3].x, kLon + 2000) << "the last point repeated";
  EXPECT_EQ(nodes[1].pPoint[6].x, kLon + 2008);
  EXPECT_EQ(nodes[1].pPoint[6].y, kLat + 4);
  EXPECT_EQ(nodes[2].lPointNum, 3);
  EXPECT_EQ(nodes[3].lPointNum, 3) << "the last node has no junction path";
  EXPECT_EQ(nodes[3].pPoint[0].x, kLon + 1000);
  EXPECT_EQ(D_GUIDE_FreeShapNodeInfo(&nodes, 4), 1);
  EXPECT_EQ(nodes, nullptr);

  EXPECT_EQ(D_GUIDE_GetShapNodeInfo(&nodes, 0, chain), 0);
  EXPECT_EQ(D_GUIDE_GetShapNodeInfo(&nodes, 1, nullptr), 0);
  // A road without a record gets no points.
  ASSERT_EQ(D_GUIDE_GetShapNodeInfo(&nodes, 1, Chain({{99, 0, false}})), 1);
  EXPECT_EQ(nodes[0].lPointNum, 0);
  D_GUIDE_FreeShapNodeInfo(&nodes, 1);
}

TEST_F(ShapeNodes, RoadPictures) {
  // Road 25 meets 24 at its first point and 26 elsewhere; 27 is reached by a junction path.
  g_.records[25] = Road({{5000, 0}, {6000, 0}});
  gfx::Record& r = g_.records[25];
  gfx::Conn a = Turn(24, 33);
  a.hasArrow = true;
  a.arrow = 808;
  a.hasMask = true;
  a.mask = 1;
  a.signNum = 1;
  a.sign = {1, 2, 3};
  r.conns = {a, Turn(26, 34), Turn(27, 35)};
  r.lanes = true;
  // Lanes 62 and 63 differ only in their first number, and just 61 and 62 come back as records.
  // With the three connections that makes the 5 records expected below.
  r.laneList = {gfx::Lane{61, 1, 0, {1, 2}}, gfx::Lane{62, 2, 1, {3}}, gfx::Lane{63, 2, 1, {3}}};
  r.junctions = true;
  // Path steps count double: from road 25's first point at 5000, 2 * (50 + 50) leads to 5200,
  // where road 27 starts.
  r.paths = {gfx::JunctionPath{27, 0, {{50, 0}, {50, 0}}}};
  g_.records[26] = Road({{9000, 9000}, {9500, 9500}});
  g_.records[27] = Road({{5200, 0}, {5200, 500}});
  ASSERT_TRUE(Write(g_));
  RoadPicRecord* rec = nullptr;
  ASSERT_EQ(RoutePro_GetRoadPicInfo(&rec, 25), 5);
  EXPECT_EQ(rec[0].lRoadNo, 25);
  EXPECT_EQ(rec[0].lPicNo, 61);
  EXPECT_EQ(rec[1].lRoadNo, 25);
  EXPECT_EQ(rec[1].lPicNo, 62);
  EXPECT_EQ(rec[0].lPointNum, 2);
  EXPECT_EQ(rec[2].lRoadNo, 24);
  EXPECT_EQ(rec[2].lPicNo, 808);
  EXPECT_EQ(rec[2].ulPicFlag, 33u | 0x2000000u) << "24 ends at 25's first point";
  EXPECT_EQ(rec[3].lRoadNo, 26);
  // Road 26 touches neither end of road 25 and has no junction path, so it gets the other flag bit
  // beside its sound code 34.
  EXPECT_EQ(rec[3].ulPicFlag, 34u | 0x1000000u);
  EXPECT_EQ(rec[4].ulPicFlag, 35u | 0x2000000u) << "the junction path ends on 27's first point";
  ASSERT_EQ(rec[3].lPointNum, 2);
  EXPECT_EQ(rec[3].pPoint[1].x, kLon + 9500);
  EXPECT_EQ(D_GUIDE_FreeRoadPicInfo(&rec, 5), 1);
  EXPECT_EQ(rec, nullptr);

  // A marker address that is never read or freed. It shows that a road with a record but no
  // connections leaves the caller's pointer untouched.
  auto* keep = reinterpret_cast<RoadPicRecord*>(0x1);
  EXPECT_EQ(RoutePro_GetRoadPicInfo(&keep, 21), 0) << "no connection entries";
  EXPECT_EQ(keep, reinterpret_cast<RoadPicRecord*>(0x1));
  EXPECT_EQ(RoutePro_GetRoadPicInfo(&rec, 99), 0);
  EXPECT_EQ(rec, nullptr);
}

TEST_F(ShapeNodes, PicturesThroughTheRouteNetwork) {
  const kqroute::fixture::Network net =
      kqroute::fixture::GridNetwork({.rows = 1, .cols = 2, .n = 3, .seed = 9});
  ASSERT_TRUE(files_.Open(net));
  const gfx::GuideData g = gfx::GuideDataForNetwork(net);
  ASSERT_TRUE(Write(g));
  const auto& m = net.levels[0].meshes[0];
  const uint32_t first = m.roads[2].guide;
  ASSERT_EQ(ROUTE_GetLinkID(static_cast<int32_t>(m.number), 2), first);
  RoadPicRecord* rec = nullptr;
  const int n = D_GUIDE_GetRoadPicInfo(&rec, static_cast<int32_t>(m.number), 2);
  // The two lane records come first, so connection k - 2 of the guide data belongs to record k.
  ASSERT_EQ(n, static_cast<int>(g.records.at(first).conns.size()) + 2);
  for (int k = 2; k < n; ++k) {
    EXPECT_EQ(static_cast<uint32_t>(rec[k].lRoadNo),
              g.records.at(first).conns[static_cast<size_t>(k - 2)].road);
    EXPECT_GT(rec[k].lPointNum, 0);
  }
  D_GUIDE_FreeRoadPicInfo(&rec, n);
  EXPECT_EQ(D_GUIDE_GetRoadPicInfo(&rec, static_cast<int32_t>(m.number), 999), 0);
}

TEST_F(ShapeNodes, DamagedRecords) {
  gfx::Bytes index, data;
  gfx::BuildGuideFiles(g_, routetest::kBias, &index, &data);
  // Only the length of this encoding is used, as the limit of both loops.
  const gfx::Bytes rec = gfx::EncodeRecord(g_.records[22]);
  for (size_t cut = 0; cut <= rec.size(); cut += 3) {
    // Road 22's record shortened by moving road 23's start back.
    gfx::Bytes idx = index;
    // Index entries start at byte 116, four bytes per road, and hold twice the biased byte offset.
    // Cutting the record to 3 bytes therefore sets road 23's entry to w22 + 6.
    const uint32_t w22 = kqroute::fmt::Get32(idx.data() + 116 + 4 * 22);
    kqroute::fmt::Put32(idx.data() + 116 + 4 * 23, w22 + static_cast<uint32_t>(2 * cut));
    ASSERT_TRUE(gfx::WriteBytes(files_.root() + "idx/guideidx0.dat", idx));
    ASSERT_TRUE(gfx::WriteBytes(files_.root() + "china/guide0.dat", data));
    ShapeNode* nodes = nullptr;
    const int count = D_GUIDE_GetShapNodeInfo(&nodes, 1, Chain({{21, 1, true}}));
    ASSERT_EQ(count, 2);
    // Road 22 is driven first and undamaged gives 3 + 4 points, so a shortened record may give
    // fewer but not more.
    EXPECT_LE(nodes[0].lPointNum, 7);
    D_GUIDE_FreeShapNodeInfo(&nodes, count);
    RoadPicRecord* pics = nullptr;
    const int n = RoutePro_GetRoadPicInfo(&pics, 22);
    RoutePro_FreeRoadPicInfo(&pics, n);
  }
  // Steps of 3 bits reach every bit position within three bytes: 0, 3, 6, then 1, 4, 7, then 2, 5.
  // The results are not compared; the calls have to return and their arrays have to be freed.
  for (size_t bit = 0; bit < rec.size() * 8; bit += 3) {
    gfx::Bytes d = data;
    const size_t at = kqroute::fmt::Get32(index.data() + 116 + 4 * 22) / 2 - routetest::kBias;
    d[at + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    ASSERT_TRUE(gfx::WriteBytes(files_.root() + "china/guide0.dat", d));
    // Puts the intact index back, as the loop above left one with a shortened record 22.
    ASSERT_TRUE(gfx::WriteBytes(files_.root() + "idx/guideidx0.dat", index));
    ShapeNode* nodes = nullptr;
    const int count = D_GUIDE_GetShapNodeInfo(&nodes, 1, Chain({{21, 1, true}}));
    D_GUIDE_FreeShapNodeInfo(&nodes, count);
    RoadPicRecord* pics = nullptr;
    const int n = RoutePro_GetRoadPicInfo(&pics, 22);
    RoutePro_FreeRoadPicInfo(&pics, n);
  }
}

}  // namespace
}  // namespace guidetest
