// Keyword and initials searches of one area: name scan, marks of the cached keyword, class
// hand-off, small memory, user library, and the hand-off to the keyword index.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "poi_idx_writer.h"
#include "poi_search_env.h"

namespace {

namespace pf = kqnav::poifixture;

using poitest::AllHits;
using poitest::Batches;
using poitest::Collect;
using poitest::Cond;
using poitest::Name;

// Tests that use the main city fill it through Add before OpenLib. Key and Spell drop the earlier
// batches, so AllHits() then holds the hits of the latest call alone; a test that calls a search
// directly has to clear Batches() itself once something was delivered.
class PoiKey : public poitest::PoiSearch {
 protected:
  void Add(uint16_t cls, pf::Units name, uint8_t district = 0, int col = 0) {
    // The running index sets a grid position, 300 places to a row: place 301 gets the offsets (40,
    // 60). Both steps exceed 30, the span within which adjacent same-named records merge, so
    // places with equal names keep their own records.
    const int i = static_cast<int>(SCity().places.size());
    pf::Place p = pf::PlaceAt(cls, col, 0, 40 * (i % 300), 60 * (i / 300), std::move(name));
    p.district = district;
    SCity().places.push_back(p);
  }
  int Key(int (*f)(SEARCHCONDITION, PoiSearchCallbackFn), const std::string& key, int16_t cls = 0,
          int32_t code = pf::kSearchCityCode) {
    // The condition is built from a raw pointer, so the text is kept in the fixture and stays
    // valid until the next call of Key.
    key_ = key;
    Batches().clear();
    return f(Cond(0, cls, key_.c_str(), 0, code), Collect);
  }
  int Spell(int (*f)(SEARCHCONDITION, PoiSearchCallbackFn), const char* letters) {
    Batches().clear();
    return f(Cond(2, 0, letters), Collect);
  }
  std::string IdxPath() {
    // The index goes into the directory of the city file. Without a slash, rfind gives npos, npos
    // + 1 wraps to 0, and the bare file name remains.
    const std::string f = City(pf::kSearchCityCode).file;
    return f.substr(0, f.rfind('/') + 1) + "allpoi.idx";
  }
  std::string key_;
};

using Hit = std::tuple<std::string, int32_t, int32_t>;
// Reduces the hits to name and position, dropping order and score, so that two search paths can be
// compared by the places they deliver.
std::set<Hit> HitSet() {
  std::set<Hit> s;
  for (const POI& p : AllHits()) s.insert({Name(p), p.lLon, p.lLat});
  return s;
}

TEST_F(PoiKey, NameScanScoresAndKeywordLength) {
  Add(101, {1, 2});     // contiguous
  Add(101, {1, 5, 2});  // scattered
  Add(101, {2, 1});     // wrong order
  Add(101, {1});        // shorter than the keyword
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(Key(KQPF_SearchKeyWord, Text({1, 2})), 2);
  std::vector<POI> hits = AllHits();
  ASSERT_EQ(Batches().size(), 1u);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(Name(hits[0]), Text({1, 2})) << "contiguous first";
  // In keyword hits lDistance carries the match score less a name length term, not a distance, so
  // the better match has the larger value.
  EXPECT_GT(hits[0].lDistance, hits[1].lDistance);
  // Three bytes: one character, the last byte ignored.
  EXPECT_EQ(Key(KQPF_SearchKeyWord, Text({5}) + "x"), 1);
  EXPECT_EQ(Name(AllHits().at(0)), Text({1, 5, 2}));
  EXPECT_EQ(g_stPoiParams.siPrevClass, 0);
  // 65 characters are refused; 64 are searched.
  EXPECT_EQ(Key(KQPF_SearchKeyWord, Text(pf::Units(65, 1))), 0);
  EXPECT_TRUE(Batches().empty());
  // A keyword of 64 characters is longer than every name stored here, so it finds nothing either.
  EXPECT_EQ(Key(KQPF_SearchKeyWord, Text(pf::Units(64, 1))), 0);
  // The temporary string lives until the end of the full expression, so its pointer is valid
  // throughout the call.
  EXPECT_EQ(Spell(KQPF_SearchSpell, std::string(65, 'A').c_str()), 0);
}

TEST_F(PoiKey, EmptyKeywordListsTheDistrictWithoutClassHandOff) {
  // Class 501 gets every third place, 234 in all, and district 1 every second one, 350 in all.
  for (int i = 0; i < 700; ++i) Add(i % 3 == 0 ? 501 : 101, {1}, i % 2 == 0 ? 1 : 0);
  ASSERT_GT(OpenLib(), 0);
  for (const char* key : {static_cast<const char*>(nullptr), ""}) {
    Batches().clear();
    // Only 234 places belong to class group 500, so a count of 512 shows that the class did not
    // narrow the list and that the listing stops at its cap.
    EXPECT_EQ(KQPF_SearchKeyWord(Cond(0, 500, key), Collect), 512);
    std::vector<POI> hits = AllHits();
    ASSERT_EQ(hits.size(), 512u);
    // Places are not stored in the order they were added, so the expected sequence comes from
    // PlaceOrder.
    const std::vector<size_t> order = pf::PlaceOrder(SCity());
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_EQ(hits[i].lLon, SCity().places[order[i]].lon) << "stored order " << i;
      // The one-character name takes two bytes, which are subtracted from the fixed score of 64.
      EXPECT_EQ(hits[i].lDistance, 64 - 2) << "score 64";
    }
  }
  // District 1 holds 350 places.
  Batches().clear();
  EXPECT_EQ(KQPF_SearchKeyWord(Cond(0, 0, "", 0, pf::kSearchCityCode + 1), Collect), 350);
  for (const POI& p : AllHits()) EXPECT_EQ(p.lAdminCode, pf::kSearchCityCode + 1);
}

TEST_F(PoiKey, ClassWithNewKeywordBecomesClassSearchAndCachedKeywordTestsMarks) {
  Add(101, {1, 2});
  Add(501, {1, 2, 3});
  Add(502, {4, 1, 2});
  Add(101, {1, 9, 2});
  ASSERT_GT(OpenLib(), 0);
  const std::string ab = Text({1, 2});
  // The direct class search gives the reference: 501 and 502 both hold the keyword, while the two
  // places of class 101 fall outside group 500.
  const int byClass = KQPF_SearchSubClass(Cond(1, 500, ab.c_str()), Collect);
  const std::set<Hit> classHits = HitSet();
  EXPECT_EQ(byClass, 2);
  EXPECT_EQ(Key(KQPF_SearchKeyWord, ab, 500), byClass);
  EXPECT_EQ(HitSet(), classHits);
  // The keyword of the last predictive-word request: only marked places, no class hand-off.
  POIPARAMS& p = g_stPoiParams;
  // Sets up the keyword cache by hand. The text is copied as bytes, four here, but its length is
  // counted in characters, two here.
  std::memcpy(p.szPrevKey, ab.data(), ab.size());
  p.iPrevKeyLen = 2;
  // All marks are cleared first, so that just the two set below can let a place through.
  std::memset(p.pucMark, 0, static_cast<size_t>(p.iIndexCap));
  p.pucMark[0] = 0x80;  // the places of class 101 come first: "AB"
  p.pucMark[1] = 0x80;  // "A I B"
  // Group 500 is asked for, yet the two marked places of class 101 come back: with the cached
  // keyword the marks decide, not the class.
  EXPECT_EQ(Key(KQPF_SearchKeyWord, ab, 500), 2);
  for (const POI& h : AllHits()) EXPECT_EQ(h.nPOIType, 101);
  EXPECT_EQ(p.siPrevClass, 500);
  // A class below 100 is ignored.
  EXPECT_EQ(Key(KQPF_SearchKeyWord, Text({1, 3}), 99), 1);
  // Small memory: no class hand-off either.
  g_kqNEGlobal.cMemMode = 1;
  // A cached length of 0 matches no keyword, so the next search has to read the names instead of
  // testing the marks.
  p.iPrevKeyLen = 0;
  // All four names contain the keyword, and with the class ignored all four count.
  EXPECT_EQ(Key(KQPF_SearchKeyWord, ab, 500), 4);
  g_kqNEGlobal.cMemMode = 0;
}

TEST_F(PoiKey, InitialsMatchCaseForCase) {
  // Syllables are indexed from 0 and characters from 1. The change has to precede OpenLib to reach
  // the library that is searched.
  lib_.syllables[1] = "b";  // character 2 has the lower-case initial
  Add(101, {1, 2});         // "Ab"
  Add(101, {1, 3});         // "AC"
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(Spell(KQPF_SearchSpell, "AB"), 0);
  EXPECT_EQ(Spell(KQPF_SearchSpell, "Ab"), 1);
  EXPECT_EQ(Spell(KQPF_SearchSpell, "ac"), 0);
  EXPECT_EQ(Spell(KQPF_SearchSpell, "AC"), 1);
  EXPECT_EQ(Spell(KQPF_SearchSpell, "A"), 2);
  // Initials within a class go to the class search as initials.
  Batches().clear();
  EXPECT_EQ(KQPF_SearchSpell(Cond(2, 100, "AC"), Collect), 1);
  // The recorded class tells that the class search ran; a plain keyword search would give the same
  // count of 1.
  EXPECT_EQ(g_stPoiParams.siPrevClass, 100);
}

TEST_F(PoiKey, FifteenHundredMatchesGiveOneBatchOf512) {
  // Lengths cycle through 2 to 6 characters, 300 names of each, and every name contains the
  // keyword.
  for (int i = 0; i < 1500; ++i) Add(101, pf::Units(2 + i % 5, 1));
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(Key(KQPF_SearchKeyWord, Text({1})), 1500) << "every match met is counted";
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].size(), 512u);
  // The best 512 of the first 1024, then only the strong, short ones: every two-character name.
  const std::vector<POI> hits = AllHits();
  // Two GBK characters take four bytes, so this counts the shortest names, 1500 / 5 = 300.
  EXPECT_EQ(std::count_if(hits.begin(), hits.end(),
                          [](const POI& h) { return strnlen(h.szName, 120) == 4; }),
            300);
}

TEST_F(PoiKey, SmallMemoryOneBatchPerMeshAndEmptyKeywordStopsAt512) {
  // Each pass fills one mesh with 300 equal names; the middle one starts with character 2 instead
  // of 1.
  for (int m = 0; m < 3; ++m) {
    for (int i = 0; i < 300; ++i) Add(101, {static_cast<uint16_t>(m == 1 ? 2 : 1), 3}, 0, m);
  }
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(Key(KQPF_MIN_SearchKeyWord, Text({1, 3})), 600);
  EXPECT_EQ(Batches().size(), 2u) << "the middle mesh has no hits";
  EXPECT_EQ(g_stPoiParams.siPrevSearchType, 0);
  KQPF_AreaMemFree();
  EXPECT_EQ(Key(KQPF_MIN_SearchKeyWord, ""), 512);
  ASSERT_EQ(Batches().size(), 2u);
  EXPECT_EQ(Batches()[0].size(), 300u);
  // The cap runs across meshes: 300 from the first leave 512 - 300 = 212 for the second, and the
  // third delivers nothing.
  EXPECT_EQ(Batches()[1].size(), 212u);
  KQPF_AreaMemFree();
  // Characters 2 and 3 have the initials B and C, so just the 300 names of the middle mesh match.
  EXPECT_EQ(Spell(KQPF_MIN_SearchSpell, "BC"), 300);
  EXPECT_EQ(g_stPoiParams.siPrevSearchType, 2);
}

TEST_F(PoiKey, UserLibrarySearchesItsOwnPlaces) {
  ASSERT_GT(OpenLib(), 0);
  pf::Library user = pf::SearchLibrary();
  pf::SearchCity(user).places = {pf::PlaceAt(101, 0, 0, 40, 30, {7, 8}),
                                 pf::PlaceAt(501, 0, 0, 80, 30, {7, 9, 8})};
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  // The second name, 7 9 8, holds the keyword with a gap, so it counts too but comes after the
  // contiguous one.
  EXPECT_EQ(Key(PUSER_SearchKeyWord, Text({7, 8})), 2);
  EXPECT_EQ(Name(AllHits().at(0)), Text({7, 8}));
  EXPECT_EQ(Spell(PUSER_SearchSpell, "GIH"), 1);
  EXPECT_EQ(g_stUserParams.siPrevSearchType, 2);
  EXPECT_EQ(Key(PUSER_SearchKeyWord, Text({7, 8}), 500), 1) << "class hand-off";
  // Records from the user library carry bit 15 in their type; the mask removes it to leave the
  // class.
  EXPECT_EQ(AllHits().at(0).nPOIType & 0x7FFF, 501);
}

TEST_F(PoiKey, NameScanAndIndexDeliverTheSamePlaces) {
  // A generated city: names of 2..8 units over characters 1..20 and the word ABC.
  std::mt19937 rng(12345);
  auto next = [&] { return static_cast<uint32_t>(rng()); };
  for (int i = 0; i < 3000; ++i) {
    pf::Units name;
    const int len = 2 + static_cast<int>(next() % 7);
    // Unit 48 is a word that stands for characters 1, 2, 3, so some matches begin or end inside a
    // word. It is drawn about once in 60 units.
    for (int j = 0; j < len; ++j)
      name.push_back(next() % 60 == 0 ? 48 : static_cast<uint16_t>(1 + next() % 20));
    // The moduli 5, 3 and 4 share no factor, so classes, districts and meshes occur in every
    // combination.
    Add(i % 5 == 0 ? 1201 : 101, name, static_cast<uint8_t>(i % 3), i % 4);
  }
  ASSERT_GT(OpenLib(), 0);
  const std::pair<pf::Units, int32_t> keys[] = {
      {{4, 5}, pf::kSearchCityCode},    {{1, 2, 3}, pf::kSearchCityCode},
      {{12, 1}, pf::kSearchCityCode},   {{3, 3}, pf::kSearchCityCode},
      {{7, 8, 9}, pf::kSearchCityCode}, {{2, 11, 5}, pf::kSearchCityCode},
      {{20}, pf::kSearchCityCode + 1},  {{9, 4}, pf::kSearchCityCode + 2}};
  struct Want {
    std::set<Hit> hits;
    int count;
  };
  std::vector<Want> scan;
  for (size_t i = 0; i < std::size(keys); ++i) {
    const int n = Key(KQPF_SearchKeyWord, Text(keys[i].first), 0, keys[i].second);
    ASSERT_GT(n, 0);
    // Below the cap of 512 both paths deliver all their matches. Above it each could keep a
    // different selection, and the sets would not be comparable.
    ASSERT_LT(n, 512) << i;
    scan.push_back({HitSet(), n});
  }
  // The library is released before the index is written and then opened again, so that the second
  // round runs with the index in place.
  KQPF_RelLibPOI();
  ASSERT_TRUE(pf::WriteKeyIndex(IdxPath(), {pf::IndexCity(lib_, SCity(), pf::kSearchCityCode)}));
  ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(Key(KQPF_SearchKeyWord, Text(keys[i].first), 0, keys[i].second), scan[i].count) << i;
    EXPECT_EQ(g_stPoiParams.iDataBufSize, 0) << "the indexed city keeps its names in the file";
    EXPECT_EQ(HitSet(), scan[i].hits) << i;
  }
  // Initials go to the index too.
  const int byIndex = Spell(KQPF_IDX_SearchSpell, "DEF");
  // Taken before the next call of Spell, which clears the batches.
  const std::set<Hit> indexHits = HitSet();
  ASSERT_GT(byIndex, 0);
  EXPECT_EQ(Spell(KQPF_SearchSpell, "DEF"), byIndex);
  EXPECT_EQ(HitSet(), indexHits);
}

}  // namespace
