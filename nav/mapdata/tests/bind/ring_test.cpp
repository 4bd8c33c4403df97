// The ring search over the whole-country level-0 file china/map0.dat.
#include <fstream>

#include "bind_env.h"

namespace kqnav::testing {
namespace {

using Ring = BindEnv;

// The own mesh holds road 1, the eastern neighbour road 2, and the mesh beyond it road 3. Road 2
// must win, because the search stops at the first ring with a hit and does not weigh it against
// later rings.
TEST_F(Ring, NeverSearchesThePointsOwnBlock) {
  fx::MeshContent own, east, farther;
  own.roads = {RoadAt(1, 30)};
  east.roads = {fx::StraightRoad(2, 100, 500, kPy + 60)};
  farther.roads = {fx::StraightRoad(3, 100, 500, kPy)};
  Run({fx::ChinaMesh(kCol, kRow, own), fx::ChinaMesh(kCol + 1, kRow, east),
       fx::ChinaMesh(kCol + 2, kRow, farther)});
  ROADINFO* r = nullptr;
  ASSERT_EQ(MAP_GetBindRoadEx(&r, P.x, P.y, 1), 1);
  EXPECT_EQ(r, g_stRouArm);
  EXPECT_EQ(r[0].lRoadID, 2) << "the first ring is the border one mesh outside the block";
  EXPECT_EQ(r[0].lMeshNo, (kMeshNo + 1) * 2);
  EXPECT_EQ(r[0].bVtct, 0);
  // The road starts at local x 100 of the eastern mesh, so its western end is the point of it
  // nearest to P.
  const MAPPOINT end = World(kCol + 1, kRow, 100, kPy + 60);
  EXPECT_EQ(r[0].lDistance, PUB_CalcDistanceEx(P.x, P.y, end.x, end.y)) << "no end-point additions";
  EXPECT_EQ(r[0].lLon, P.x);
}

TEST_F(Ring, EndsWhenNoRoadIsFoundAnywhere) {
  fx::MeshContent own;
  own.roads = {RoadAt(1, 30)};
  Run({fx::ChinaMesh(kCol, kRow, own)});
  ROADINFO* r = nullptr;
  EXPECT_EQ(MAP_GetBindRoadEx(&r, P.x, P.y, 1), 0);
}

TEST_F(Ring, MissingFileGivesNothing) {
  fx::MeshContent own;
  own.roads = {RoadAt(1, 30)};
  fx::MeshEntry e = fx::ChinaMesh(kCol, kRow, own);
  e.region = "beijing";
  Run({e});
  ROADINFO* r = nullptr;
  // Cleared first, so that the check sees only what this call leaves: an absent file counts as
  // nothing found, not as an error.
  g_ul32ErrorCode = 0;
  EXPECT_EQ(MAP_GetBindRoadEx(&r, P.x, P.y, 1), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

TEST_F(Ring, DamagedMeshesOfTheWholeCountryFileAreSkipped) {
  fx::MeshContent east, farther;
  east.roads = {fx::StraightRoad(2, 100, 500, kPy + 60)};
  farther.roads = {fx::StraightRoad(3, 100, 500, kPy)};
  // The first three bytes hold the road block's length, low byte first, and a 16-byte head comes
  // before the block: bytes 0x10 0x01 0x00 give 272, so roadEnd is 288.
  const fx::Bytes good = fx::EncodeMeshRecord(east);
  // Cuts and flips inside the head and the road block (the ring search reads no detail block).
  const size_t roadEnd = 16 + (good[0] | good[1] << 8 | good[2] << 16);
  std::vector<fx::Bytes> damaged;
  for (size_t cut : {size_t{1}, size_t{8}, size_t{16}, roadEnd / 2, roadEnd - 1}) {
    damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
  }
  for (size_t at = 16; at < roadEnd; at += 5) {
    fx::Bytes b = good;
    b[at] ^= 0x24;
    damaged.push_back(b);
  }
  // The damaged mesh lies in the first ring; a good road in the second ring ends the search.
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    fx::MeshEntry e = fx::ChinaMesh(kCol + 1, kRow, {});
    e.rawRecord = damaged[i];
    Run({e, fx::ChinaMesh(kCol + 2, kRow, farther)});
    ROADINFO* r = nullptr;
    ASSERT_EQ(MAP_GetBindRoadEx(&r, P.x, P.y, 1), 1);
    EXPECT_EQ(r[0].lRoadID, 3);
    // Each round starts the map again with another file, so it is stopped here and not left to the
    // fixture.
    Stop();
    started_ = false;
  }
  // Nothing else anywhere: nothing found.
  fx::MeshEntry e = fx::ChinaMesh(kCol + 1, kRow, {});
  // Index 3 is the record cut at roadEnd / 2, the fourth entry of the cut list above.
  e.rawRecord = damaged[3];
  Run({e});
  ROADINFO* r = nullptr;
  EXPECT_EQ(MAP_GetBindRoadEx(&r, P.x, P.y, 1), 0);
}

}  // namespace
}  // namespace kqnav::testing
