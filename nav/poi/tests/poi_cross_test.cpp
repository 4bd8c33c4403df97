// Cross-road searches: keyword with separator, initials, around a point with mirror merging,
// listing and the district filter.
#include <algorithm>
#include <string>
#include <vector>

#include "poi_facade.h"
#include "poi_search_env.h"

namespace {

namespace pf = kqnav::poifixture;
using poitest::AllHits;
using poitest::Batches;
using poitest::Collect;
using poitest::Cond;
using poitest::Name;

class PoiCross : public poitest::PoiSearch {
 protected:
  // Roads 1 "AB" (district 1), 2 "CD" (district 2), 3 "E"; crossings 1x2 and its mirror 2x1 at
  // one point, 1x3 elsewhere.
  void Roads() {
    const pf::Place& o = Origin();
    SCity().places = {o};
    SCity().roads = {pf::Road{{1, 2}, 1, {{2, o.lon, o.lat}, {3, o.lon + 400, o.lat}}, {}},
                     pf::Road{{3, 4}, 2, {{1, o.lon, o.lat}}, {}}, pf::Road{{5}, 0, {}, {}}};
  }
  static const pf::Place& Origin() {
    static const pf::Place o = pf::PlaceAt(101, 0, 0, 400, 300, {9});
    return o;
  }
  SEARCHCONDITION Cross(int16_t type, const std::string& key, int32_t code = pf::kSearchCityCode) {
    key_ = key;
    return Cond(type, 800, key_.c_str(), 0, code);
  }
  SEARCHCONDITION Around(int32_t radius) {
    SEARCHCONDITION c = Cond(4, 800, nullptr);
    c.lLon = Origin().lon;
    c.lLat = Origin().lat;
    c.lAroundRange = radius;
    return c;
  }
  std::string key_;
};

TEST_F(PoiCross, KeywordWithSeparatorAndRoadAlone) {
  Roads();
  ASSERT_GT(OpenLib(), 0);
  const std::string dash = "\xA3\xAD";
  // "－" alone: nothing is loaded.
  EXPECT_EQ(KQPF_SearchPOI(Cross(0, dash + dash), Collect), 0);
  EXPECT_EQ(g_stPoiParams.lCurAdmin, 0);
  EXPECT_TRUE(Batches().empty());
  // A － C: filed under a road holding A, the two names holding A and C.
  EXPECT_EQ(KQPF_SearchPOI(Cross(0, Text({1}) + dash + Text({3})), Collect), 1);
  ASSERT_EQ(AllHits().size(), 1u);
  EXPECT_EQ(Name(AllHits()[0]), Text({1, 2}) + dash + Text({3, 4}));
  EXPECT_EQ(AllHits()[0].nPOIType, 800);
  // A road's name alone: every crossing filed under it.
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Cross(0, Text({1, 2})), Collect), 2);
  // A leading "－" is no separator; keywords over 64 characters are refused.
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Cross(0, dash + Text({3, 4})), Collect), 1);
  EXPECT_EQ(KQPF_SearchPOI(Cross(0, Text(pf::Units(65, 1))), Collect), 0);
  // Initials with "-".
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Cross(2, "A-C"), Collect), 1);
  EXPECT_EQ(KQPF_SearchPOI(Cross(2, "-"), Collect), 0);
  EXPECT_EQ(g_stPoiParams.siPrevClass, 800);
  EXPECT_EQ(POI_GetAreaPoiCount(pf::kSearchCityCode, 850), 3) << "the city's roads";
}

TEST_F(PoiCross, AroundMergesMirrorsAndListingFollowsTheDistrict) {
  Roads();
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(KQPF_SearchPOI(Around(500), Collect), 2) << "1x2 and 2x1 delivered once";
  ASSERT_EQ(AllHits().size(), 2u);
  EXPECT_EQ(AllHits()[0].lDistance, 0);
  // The listing keeps table order (the mirror is not next to its twin there); a district filters
  // it by the crossing road's district, not the around search.
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Cross(1, ""), Collect), 3);
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Cross(1, "", pf::kSearchCityCode + 2), Collect), 1)
      << "only 1x2 (road 2 in district 2)";
  SEARCHCONDITION a = Around(500);
  a.lAdminCode = pf::kSearchCityCode + 2;
  EXPECT_EQ(KQPF_SearchPOI(a, Collect), 2);
  EXPECT_EQ(KQPF_SearchPOI(Cross(0, Text({1, 2}), pf::kSearchCityCode + 1), Collect), 0)
      << "district 1: no crossing road lies in it";
  // A keyword search after a cross-road search in the same city reloads the places.
  Batches().clear();
  EXPECT_EQ(KQPF_SearchPOI(Cond(0, 0, Text({9}).c_str()), Collect), 1);
  EXPECT_EQ(Name(AllHits().at(0)), Text({9}));
}

TEST_F(PoiCross, AroundWithExactly1024CandidatesKeepsTheNearest512Unmerged) {
  const pf::Place& o = Origin();
  SCity().places = {o};
  for (const int extra : {0, 1}) {
    pf::Road r1{{1, 2}, 0, {}, {}}, r2{{3, 4}, 0, {}, {}};
    for (int i = 0; i < 512; ++i) {
      r1.crossings.push_back({2, o.lon + 4 * i, o.lat});
      r2.crossings.push_back({1, o.lon + 4 * i, o.lat});
    }
    if (extra) r2.crossings.push_back({1, o.lon + 4 * 600, o.lat});
    SCity().roads = {r1, r2};
    KQPF_RelLibPOI();
    ASSERT_GT(OpenLib(), 0);
    Batches().clear();
    const int n = KQPF_SearchPOI(Around(3000), Collect);
    if (extra == 0) {
      EXPECT_EQ(n, 512) << "the cut list is used as it is";
    } else {
      EXPECT_LT(n, 512) << "sorted again and merged";
      EXPECT_GE(n, 256);
    }
  }
}

TEST_F(PoiCross, PredictiveWordsOfCrossings) {
  Roads();
  ASSERT_GT(OpenLib(), 0);
  const std::string dash = "\xA3\xAD";
  int32_t n = -1;
  LWORD* list = nullptr;
  key_ = Text({1, 2}) + dash;
  TARVISHCONDITION t{0, 800, pf::kSearchCityCode, key_.c_str()};
  // "AB－": the first characters of the crossing roads of the road holding AB.
  EXPECT_EQ(KQPF_GetTarvishWord(t, &n, &list), 2);
  ASSERT_EQ(n, 2);
  std::vector<uint16_t> codes = {list[0].wCode, list[1].wCode};
  std::sort(codes.begin(), codes.end());
  std::vector<uint16_t> want = {lib_.chars[2].gbk, lib_.chars[4].gbk};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(codes, want);
  // The search with the same text takes the marked crossings.
  EXPECT_EQ(KQPF_SearchPOI(Cross(0, key_), Collect), 2);
  // "AB" alone: every crossing of the road, offering nothing after its end.
  key_ = Text({1, 2});
  t.szKeyWord = key_.c_str();
  EXPECT_EQ(KQPF_GetTarvishWord(t, &n, &list), 2);
  EXPECT_EQ(n, 0);
  // "－" alone clears and finds nothing; initials give 26 letters.
  key_ = dash;
  t.szKeyWord = key_.c_str();
  EXPECT_EQ(KQPF_GetTarvishWord(t, &n, &list), 0);
  TARVISHCONDITION s{2, 800, pf::kSearchCityCode, "AB-"};
  EXPECT_EQ(KQPF_GetTarvishWord(s, &n, &list), 2);
  ASSERT_EQ(n, 26);
  EXPECT_EQ(list[2].lCount + list[4].lCount, 2u) << "C and E";
  TARVISHCONDITION only{2, 800, pf::kSearchCityCode, "-"};
  EXPECT_EQ(KQPF_GetTarvishWord(only, &n, &list), 0);
}

}  // namespace
