// Search dispatch over the country, a province or a city, and the search around a point.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry.h"
#include "poi_file_format.h"
#include "poi_kept.h"
#include "poi_search_env.h"

namespace {

namespace pf = kqnav::poifixture;

using poitest::AllHits;
using poitest::Batches;
using poitest::Collect;
using poitest::Cond;

int StopAfterFirst(POI* list, int n) {
  Collect(list, n);
  KQPF_SetSearchFlag(1);
  return 0;
}

class PoiDispatch : public poitest::PoiSearch {
 protected:
  // Three more cities: 3102 in province 31, 3201 and 3202 in province 32.
  void MoreCities(int perCity) {
    pf::Area c2 = SCity();
    c2.code = 2;
    c2.children.clear();
    pf::Area p2 = lib_.provinces[0];
    p2.code = 32;
    p2.spell = "BB";
    p2.children.clear();
    pf::Area c3 = c2, c4 = c2;
    c3.code = 1;
    c4.code = 2;
    c4.spell = "ABAC";
    for (pf::Area* c : {&SCity(), &c2, &c3, &c4}) {
      c->places.clear();
      for (int i = 0; i < perCity; ++i)
        c->places.push_back(
            pf::PlaceAt(101, i % 3, 0, 40 * i, 30, {1, static_cast<uint16_t>(2 + i % 20)}));
    }
    lib_.provinces[0].children.push_back(c2);
    p2.children = {c3, c4};
    lib_.provinces.push_back(p2);
  }
  SEARCHCONDITION Around(int32_t lon, int32_t lat, int32_t radius, int16_t cls = 0,
                         const char* key = nullptr) {
    SEARCHCONDITION c = Cond(4, cls, key, 0, 0);
    c.lLon = lon;
    c.lLat = lat;
    c.lAroundRange = radius;
    return c;
  }
};

TEST_F(PoiDispatch, CountryProvinceAndCityWalks) {
  MoreCities(200);
  ASSERT_GT(OpenLib(), 0);
  const std::string key = Text({1});
  // The whole country: one batch per city, ending after the city where the total passes 511.
  EXPECT_EQ(KQPF_SearchPOI(Cond(0, 0, key.c_str(), 0, 0), Collect), 600);
  EXPECT_EQ(Batches().size(), 3u);
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Cond(0, 0, key.c_str(), 0, 320000), Collect), 400);
  EXPECT_EQ(Batches().size(), 2u) << "the cities of province 32";
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Cond(0, 0, key.c_str(), 0, 110000), Collect), 0) << "unknown province";
  EXPECT_EQ(KQPF_SearchPOI(Cond(0, 0, key.c_str(), 0, 320200), Collect), 200);
  EXPECT_EQ(Batches().size(), 1u);
  // A stop set from the callback ends the walk.
  Batches().clear();
  KQPF_SetSearchFlag(0);
  EXPECT_EQ(KQPF_SearchPOI(Cond(0, 0, key.c_str(), 0, 0), StopAfterFirst), 200);
  EXPECT_EQ(Batches().size(), 1u);
  KQPF_SetSearchFlag(0);
  // Unknown types give nothing; a negative code sets the error word.
  Batches().clear();
  for (int16_t type : {7, -1}) EXPECT_EQ(KQPF_SearchPOI(Cond(type, 0, key.c_str()), Collect), 0);
  EXPECT_TRUE(Batches().empty());
  g_ul32ErrorCode = 0;
  EXPECT_EQ(KQPF_SearchPOI(Cond(0, 0, key.c_str(), 0, -1), Collect), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x06030006u);
  // The user library walks its own areas and has no street-point search.
  pf::Library user = lib_;
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  Batches().clear();
  EXPECT_EQ(PUSER_SearchPOI(Cond(0, 0, key.c_str(), 0, 310000), Collect), 400);
  EXPECT_EQ(Batches().size(), 2u);
  EXPECT_EQ(PUSER_SearchPOI(Cond(5, 0, key.c_str(), 1), Collect), 0);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(PUSER_SearchPOI(Cond(0, 0, key.c_str(), 0, -1), Collect), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0u);
}

TEST_F(PoiDispatch, TypeOrClassChangeClearsTheKeywordCache) {
  SCity().places = {pf::PlaceAt(101, 0, 0, 40, 30, {1, 2})};
  ASSERT_GT(OpenLib(), 0);
  POIPARAMS& p = g_stPoiParams;
  const std::string key = Text({1});
  KQPF_SearchPOI(Cond(0, 0, key.c_str()), Collect);
  p.iPrevKeyLen = 1;
  p.iPrevKeyHits = 7;
  KQPF_SearchPOI(Cond(0, 0, key.c_str()), Collect);
  EXPECT_EQ(p.iPrevKeyHits, 7) << "same type and class";
  KQPF_SearchPOI(Cond(2, 0, "A"), Collect);
  EXPECT_EQ(p.iPrevKeyLen, 0);
  EXPECT_EQ(p.iPrevKeyHits, 0);
}

TEST_F(PoiDispatch, MeshesAroundAPoint) {
  ASSERT_GT(OpenLib(), 0);
  int32_t out[121];
  const int32_t lon = 116400000, lat = 39900000;
  for (int level = 1; level <= 5; ++level) {
    const int n = KQPF_GetAroundOffset(lon, lat, level, out);
    EXPECT_GE(n, 4 * level * level) << level;
    EXPECT_LE(n, (2 * level + 1) * (2 * level + 1)) << level;
    // Nearest first: the mesh holding the point.
    EXPECT_EQ(out[0], pf::MeshOf(lon, lat)) << level;
  }
  EXPECT_EQ(KQPF_GetAroundOffset(lon, lat, 9, out), KQPF_GetAroundOffset(lon, lat, 5, out));
  // The grid's western edge clamps the first column to 1.
  const int n = KQPF_GetAroundOffset(72000000, lat, 3, out);
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; ++i) EXPECT_GE(out[i] % 576, 1);
  EXPECT_EQ(KQPF_GetMeshIdxOff(-1, reinterpret_cast<POIMESHIDX*>(out)), 0);
  EXPECT_EQ(KQPF_GetMeshIdxOff(331776, reinterpret_cast<POIMESHIDX*>(out)), 0);
}

TEST_F(PoiDispatch, AroundDeliversTheNearest512OfAMesh) {
  // 1,500 places in one mesh, at growing distances from its corner.
  for (int i = 0; i < 1500; ++i)
    SCity().places.push_back(
        pf::PlaceAt(101 + (i % 3), 0, 0, 40 * (i % 100), 60 * (i / 100), {1, 2}));
  SCity().places.push_back(pf::PlaceAt(501, 0, 0, 4000, 3000, {3}));
  ASSERT_GT(OpenLib(), 0);
  const pf::Place& origin = SCity().places[0];
  EXPECT_EQ(KQPF_SearchPOI(Around(origin.lon, origin.lat, 4000), Collect), 512);
  ASSERT_EQ(Batches().size(), 1u);
  const std::vector<POI> hits = AllHits();
  ASSERT_EQ(hits.size(), 512u);
  // Nearest first by |dlon| + |dlat|, and the 512 nearest of all; lDistance in metres.
  auto manhattan = [&](int32_t lon, int32_t lat) {
    return std::abs(lon - origin.lon) + std::abs(lat - origin.lat);
  };
  std::vector<int32_t> all;
  for (const pf::Place& pl : SCity().places) all.push_back(manhattan(pl.lon, pl.lat));
  std::sort(all.begin(), all.end());
  for (size_t i = 1; i < hits.size(); ++i)
    EXPECT_LE(manhattan(hits[i - 1].lLon, hits[i - 1].lLat), manhattan(hits[i].lLon, hits[i].lLat));
  EXPECT_EQ(manhattan(hits.back().lLon, hits.back().lLat), all[511]);
  EXPECT_EQ(hits[0].lDistance, 0);
  EXPECT_EQ(hits[1].lDistance,
            PUB_CalcDistance(origin.lon, origin.lat, hits[1].lLon, hits[1].lLat));
  EXPECT_EQ(g_stPoiParams.lCurAdmin, 0) << "the next search reloads its area";
  // Class 101 also takes 102 and 103; 500 every place of major class 5; a keyword filters.
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Around(origin.lon, origin.lat, 4000, 101), Collect), 512);
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Around(origin.lon, origin.lat, 4000, 500), Collect), 1);
  const std::string key = Text({3});
  EXPECT_EQ(KQPF_SearchPOI(Around(origin.lon, origin.lat, 4000, 0, key.c_str()), Collect), 1);
  EXPECT_EQ(KQPF_SearchPOI(Around(origin.lon, origin.lat, 1, 0), Collect), 1) << "radius 1 m";
  // Keywords over the 128-byte buffer are refused.
  const std::string longKey(129, 'A');
  SEARCHCONDITION c = Around(origin.lon, origin.lat, 4000, 0, longKey.c_str());
  c.lRoadId = 2;
  EXPECT_EQ(KQPF_SearchPOI(c, Collect), 0);
}

TEST_F(PoiDispatch, DamagedMeshIndexGivesNoHits) {
  for (int i = 0; i < 40; ++i) SCity().places.push_back(pf::PlaceAt(101, 0, 0, 40 * i, 30, {1}));
  ASSERT_GT(OpenLib(), 0);
  const pf::Place& origin = SCity().places[0];
  ASSERT_EQ(KQPF_SearchPOI(Around(origin.lon, origin.lat, 4000), Collect), 40);
  const std::string idx = root_ + "idx/allidx.pdt";
  const std::vector<uint8_t> good = kq::testing::ReadFile(idx);
  const uint32_t meshIdx = kqnav::DecodeU32(&good[kqnav::poifmt::kOffMeshIdxOff]);
  const uint32_t at = meshIdx + 4 * static_cast<uint32_t>(pf::MeshOf(origin.lon, origin.lat));
  // Offsets beyond the file or out of order find nothing; one past a neighbour's entries may let
  // that neighbour's list run on into this mesh's entries, never beyond the file.
  for (uint32_t v : {0xFFFFFFF0u, 0x7FFFFFF0u, 0u, static_cast<uint32_t>(good.size()),
                     static_cast<uint32_t>(good.size() - 4)}) {
    KQPF_RelLibPOI();
    std::vector<uint8_t> bad = good;
    for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<uint8_t>(v >> (8 * i));
    ASSERT_TRUE(kq::testing::WriteFile(idx, bad));
    ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
    Batches().clear();
    EXPECT_LE(KQPF_SearchPOI(Around(origin.lon, origin.lat, 4000), Collect), 40) << v;
    for (const POI& h : AllHits()) EXPECT_EQ(h.nPOIType, 101);
  }
}

// A mesh-index entry whose city key no admin code can come of (the searches take key * 100) is
// dropped; the searches around a point and for the nearest place go on without it.
TEST_F(PoiDispatch, MeshIndexEntriesOfKeysNoCityHasAreDropped) {
  SCity().places = {pf::PlaceAt(101, 0, 0, 40, 30, {1})};
  ASSERT_GT(OpenLib(), 0);
  const pf::Place& place = SCity().places[0];
  const int32_t mesh = pf::MeshOf(place.lon, place.lat);
  const std::string idx = root_ + "idx/allidx.pdt";
  const std::vector<uint8_t> good = kq::testing::ReadFile(idx);
  const uint32_t meshIdx = kqnav::DecodeU32(&good[kqnav::poifmt::kOffMeshIdxOff]);
  const uint32_t entry = kqnav::DecodeU32(&good[meshIdx + 4 * static_cast<uint32_t>(mesh)]);
  const int32_t city = kqnav::DecodeI32(&good[entry]);
  const struct {
    int32_t key;
    int entries;
  } cases[] = {{city, 1},
               {INT32_MAX, 0},
               {INT32_MIN, 0},
               {INT32_MAX / 100 + 1, 0},
               {INT32_MIN / 100 - 1, 0},
               {INT32_MAX / 100, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    KQPF_RelLibPOI();
    std::vector<uint8_t> bad = good;
    kqnav::EncodeI32(&bad[entry], c.key);
    ASSERT_TRUE(kq::testing::WriteFile(idx, bad));
    ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
    POIMESHIDX out[KQPF_MESHIDX_MAX];
    ASSERT_EQ(KQPF_GetMeshIdxOff(mesh, out), c.entries);
    if (c.entries > 0) {
      EXPECT_EQ(out[0].lAreaCode, c.key);
    }
    Batches().clear();
    EXPECT_EQ(KQPF_SearchPOI(Around(place.lon, place.lat, 4000), Collect), c.entries);
    POI near{};
    EXPECT_EQ(KQPF_GetNearPOI(place.lon, place.lat, &near), c.entries);
  }
}

TEST_F(PoiDispatch, KeptMeshesStayWithinTheirBudgetAndGoWithTheLibrary) {
  // 60 places in each of 4 x 3 meshes; a budget of about four meshes.
  for (int m = 0; m < 12; ++m)
    for (int i = 0; i < 60; ++i)
      SCity().places.push_back(pf::PlaceAt(101 + (i % 3), m % 4, m / 4, 400 * i, 900 * (i % 20),
                                           {1, static_cast<uint16_t>(2 + i % 20)}));
  ASSERT_GT(OpenLib(), 0);
  kqnav::poi::SetKeptMeshBudget(12000);
  std::vector<std::vector<POI>> first;
  for (int pass = 0; pass < 2; ++pass) {
    for (int m = 0; m < 12; ++m) {
      const pf::Place& at = SCity().places[static_cast<size_t>(60 * m + 7)];
      Batches().clear();
      const int n = KQPF_SearchPOI(Around(at.lon, at.lat, 3000, m % 2 == 0 ? 0 : 101), Collect);
      EXPECT_LE(kqnav::poi::KeptMeshBytes(), 12000u) << "pass " << pass << ", mesh " << m;
      const std::vector<POI> hits = AllHits();
      EXPECT_GT(n, 0);
      if (pass == 0) {
        first.push_back(hits);
      } else {
        // Kept or read again, a mesh gives the same records.
        ASSERT_EQ(hits.size(), first[static_cast<size_t>(m)].size()) << m;
        for (size_t i = 0; i < hits.size(); ++i)
          EXPECT_EQ(std::memcmp(&hits[i], &first[static_cast<size_t>(m)][i], sizeof(POI)), 0)
              << m << " " << i;
      }
    }
  }
  EXPECT_GT(kqnav::poi::KeptMeshBytes(), 0u);
  KQPF_RelLibPOI();
  EXPECT_EQ(kqnav::poi::KeptMeshBytes(), 0u) << "released with the library";
  kqnav::poi::SetKeptMeshBudget(0);
}

}  // namespace
