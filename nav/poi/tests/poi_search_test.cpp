// Class, telephone, address and street-point searches: whole area, small memory and user
// library; collection, batches and flag commands.
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "poi_search_env.h"

namespace {

namespace pf = kqnav::poifixture;

using poitest::AllHits;
using poitest::Batches;
using poitest::Collect;
using poitest::Cond;
using poitest::Name;
using poitest::PoiSearch;

pf::Place Tel(pf::Place p, uint32_t tel) {
  p.hasTel = true;
  p.tel = tel;
  return p;
}
pf::Place Addr(pf::Place p, pf::Units address, uint8_t district = 0) {
  p.address = std::move(address);
  p.district = district;
  return p;
}
std::vector<uint16_t> Types(const std::vector<POI>& hits) {
  std::vector<uint16_t> t;
  for (const POI& p : hits) t.push_back(static_cast<uint16_t>(p.nPOIType));
  std::sort(t.begin(), t.end());
  return t;
}

// Stops through the flag, not through the return value, which is 0 as in Collect. The batch is
// recorded first, so the stopping one still counts.
int StopInCallback(POI* list, int n) {
  Collect(list, n);
  KQPF_SetSearchFlag(1);
  return 0;
}

TEST_F(PoiSearch, ClassCodesSelectTheirPlaces) {
  // The second and third arguments pick the mesh: 101, 102 and 501 lie in (0,0), 103, 104 and 502
  // in (1,0), 101 and 1203 in (2,1). Class 101 thus hits four places in three meshes.
  SCity().places = {pf::PlaceAt(101, 0, 0, 40, 30, {1}),  pf::PlaceAt(102, 0, 0, 80, 30, {2}),
                    pf::PlaceAt(103, 1, 0, 40, 30, {3}),  pf::PlaceAt(104, 1, 0, 80, 30, {4}),
                    pf::PlaceAt(501, 0, 0, 120, 30, {5}), pf::PlaceAt(502, 1, 0, 120, 30, {6}),
                    pf::PlaceAt(101, 2, 1, 160, 30, {7}), pf::PlaceAt(1203, 2, 1, 200, 30, {8})};
  ASSERT_GT(OpenLib(), 0);
  // Class 101 takes in 102 and 103 but not 104, while 102 selects itself alone. 500 gathers 501
  // and 502, and both 0 and 99 list all eight places. 1801 and 1204 match no place here.
  struct Case {
    int16_t cls;
    std::vector<uint16_t> types;
  } cases[] = {
      {101, {101, 101, 102, 103}},
      {102, {102}},
      {500, {501, 502}},
      {0, {101, 101, 102, 103, 104, 501, 502, 1203}},
      {99, {101, 101, 102, 103, 104, 501, 502, 1203}},
      {1801, {}},
      {1204, {}},
  };
  for (const Case& c : cases) {
    for (bool small : {false, true}) {
      Batches().clear();
      // A small-memory search leaves its last mesh loaded, so the buffers are freed to make each
      // run load for itself. The last-search fields are cleared so that the checks below see what
      // this search wrote, not leftovers.
      KQPF_AreaMemFree();
      g_stPoiParams.siPrevClass = 0;
      g_stPoiParams.siPrevSearchType = 0;
      const SEARCHCONDITION cond = Cond(1, c.cls, nullptr);
      const int n =
          small ? KQPF_MIN_SearchSubClass(cond, Collect) : KQPF_SearchSubClass(cond, Collect);
      EXPECT_EQ(n, static_cast<int>(c.types.size())) << c.cls << " small " << small;
      EXPECT_EQ(Types(AllHits()), c.types) << c.cls << " small " << small;
      if (!small || c.cls != 1801) {
        EXPECT_EQ(g_stPoiParams.siPrevClass, c.cls) << "last-search fields stored";
        EXPECT_EQ(g_stPoiParams.siPrevSearchType, 1);
      }
    }
  }
  // Whole area: one batch; small memory: one per mesh with hits.
  Batches().clear();
  KQPF_AreaMemFree();
  KQPF_MIN_SearchSubClass(Cond(1, 101, nullptr), Collect);
  EXPECT_EQ(Batches().size(), 3u);
  // With a keyword, hits are scored by their names.
  Batches().clear();
  KQPF_AreaMemFree();
  const std::string key = Text({7});
  EXPECT_EQ(KQPF_SearchSubClass(Cond(1, 101, key.c_str()), Collect), 1);
  ASSERT_EQ(AllHits().size(), 1u);
  EXPECT_EQ(AllHits()[0].lDistance, 2000 - 1 - 2);
  Batches().clear();
  // A 2 in lRoadId has the keyword read as initials. In these tests unit n answers to the nth
  // letter, so G finds the name made of unit 7.
  EXPECT_EQ(KQPF_SearchSubClass(Cond(1, 101, "G", 2), Collect), 1) << "initials";
}

TEST_F(PoiSearch, ClassZeroListsTheFirst512PlacesOfTheArea) {
  // 600 places exceed the limit of 512, and steps of 40 in longitude make each one recognisable,
  // so the comparison below checks the library order too.
  for (int i = 0; i < 600; ++i) {
    SCity().places.push_back(
        pf::PlaceAt(101, 0, 0, 40 * i, 30, {static_cast<uint16_t>(1 + i % 26)}));
  }
  ASSERT_GT(OpenLib(), 0);
  // The returned count stops at 512 as well, unlike the address search, which goes on counting
  // past a full batch.
  EXPECT_EQ(KQPF_SearchSubClass(Cond(1, 0, "ZZZ"), Collect), 512) << "the keyword is not applied";
  ASSERT_EQ(Batches().size(), 1u);
  const std::vector<POI>& b = Batches()[0];
  ASSERT_EQ(b.size(), 512u);
  for (int i = 0; i < 512; ++i) EXPECT_EQ(b[i].lLon, SCity().places[i].lon) << i;
}

TEST_F(PoiSearch, StopFromTheCallbackEndsTheMeshWalk) {
  // One hit in each of four meshes, so an unstopped walk would hand over four batches. The flag
  // set during the first leaves one batch and a count of 1.
  for (int m = 0; m < 4; ++m) SCity().places.push_back(pf::PlaceAt(101, m, 0, 40, 30, {1}));
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(KQPF_MIN_SearchSubClass(Cond(1, 101, nullptr), StopInCallback), 1);
  EXPECT_EQ(Batches().size(), 1u);
  EXPECT_EQ(KQPF_GetSearchFlag(), 1);
  // A stopped library searches nothing.
  EXPECT_EQ(KQPF_SearchTelno(Cond(3, 0, "1"), Collect), 0);
  EXPECT_EQ(KQPF_SetSearchFlag(0), 1);
}

TEST_F(PoiSearch, FlagCommandsGoToTheWordsTheyName) {
  ASSERT_GT(OpenLib(), 0);
  pf::Library user = pf::SearchLibrary();
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  const POIPARAMS before = g_stPoiParams;
  EXPECT_EQ(KQPF_SetSearchFlag(5), 0);
  EXPECT_EQ(std::memcmp(&before, &g_stPoiParams, sizeof before), 0) << "changes nothing";
  // In the user library the second call returns the 4 stored by the first, and iUserMode then
  // holds 5. Command 7 sets a word of the system library and gives 0 here.
  PUSER_SetSearchFlag(4);
  EXPECT_EQ(PUSER_SetSearchFlag(5), 4);
  EXPECT_EQ(g_stUserParams.iUserMode, 5);
  EXPECT_EQ(PUSER_SetSearchFlag(7), 0);
  EXPECT_EQ(KQPF_SetSearchFlag(7), g_stPoiParams.iAreaListFlag == 7 ? before.iAreaListFlag : -1);
  EXPECT_EQ(g_stPoiParams.iAreaListFlag, 7);
  EXPECT_EQ(KQPF_SetSearchFlag(11), before.iSpareFlag);
  // The two libraries have separate stop flags: 1 set in the user library leaves the system flag
  // at 0.
  EXPECT_EQ(PUSER_SetSearchFlag(1), 0);
  EXPECT_EQ(PUSER_GetSearchFlag(), 1);
  EXPECT_EQ(KQPF_GetSearchFlag(), 0);
  PUSER_SetSearchFlag(0);
}

TEST_F(PoiSearch, TelephoneDigitsMatchInOrder) {
  SCity().places = {Tel(pf::PlaceAt(101, 0, 0, 40, 30, {1}), 1023),
                    Tel(pf::PlaceAt(101, 0, 0, 80, 30, {2}), 1234),
                    Tel(pf::PlaceAt(101, 0, 0, 120, 30, {3}), 999),
                    pf::PlaceAt(101, 0, 0, 160, 30, {4}),
                    Tel(pf::PlaceAt(101, 1, 0, 40, 30, {5}), 4000000123u)};
  ASSERT_GT(OpenLib(), 0);
  EXPECT_EQ(KQPF_SearchTelno(Cond(3, 0, "123"), Collect), 3);
  // Hits come best first. An unbroken match scores 2000 less the number of digits and 2 for the
  // name: 2000 - 4 - 2 = 1994 for 1234 and 2000 - 10 - 2 = 1988 for 4000000123. In 1023 a 0 splits
  // the key, and the base is 1000: 1000 - 4 - 2 = 994.
  std::vector<POI> hits = AllHits();
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_STREQ(hits[0].szTel, "1234");
  EXPECT_EQ(hits[0].lDistance, 1996 - 2);
  EXPECT_STREQ(hits[1].szTel, "4000000123");
  EXPECT_EQ(hits[1].lDistance, 1990 - 2);
  EXPECT_STREQ(hits[2].szTel, "1023");
  EXPECT_EQ(hits[2].lDistance, 996 - 2);
  EXPECT_EQ(KQPF_SearchTelno(Cond(3, 0, nullptr), Collect), 0);
  EXPECT_EQ(KQPF_SearchTelno(Cond(3, 0, ""), Collect), 0);
  const std::string longer(33, '1'), longest(32, '1');
  for (auto* f : {KQPF_SearchTelno, KQPF_MIN_SearchTelno}) {
    EXPECT_EQ(f(Cond(3, 0, longer.c_str()), Collect), 0) << "33 digits";
    EXPECT_EQ(f(Cond(3, 0, longest.c_str()), Collect), 0);
  }
  KQPF_AreaMemFree();  // the small-memory search left one mesh loaded
  // A place without the telephone bit never matches, whatever the digits.
  Batches().clear();
  EXPECT_EQ(KQPF_SearchTelno(Cond(3, 0, "9"), Collect), 1);
  // No callback: the hits are only counted.
  EXPECT_EQ(KQPF_SearchTelno(Cond(3, 0, "12"), nullptr), 3);
}

TEST_F(PoiSearch, AddressNumeralsMatchEitherWriting) {
  const uint16_t full3 = pf::kFullDigit0 + 3, chinese3 = pf::kChineseNumeral0 + 3;
  // Units 1, 2 and 3 are ordinary characters, distinct from the numeral units. The fourth address
  // is in district 1 and the fifth in district 2, so the search for KL with the code of district 1
  // comes back empty.
  SCity().places = {
      Addr(pf::PlaceAt(101, 0, 0, 40, 30, {1}), {1, full3, 2}),
      Addr(pf::PlaceAt(101, 0, 0, 80, 30, {2}), {5, chinese3, 6}),
      Addr(pf::PlaceAt(101, 0, 0, 120, 30, {3}), {1, 2, 3, 9}),
      Addr(pf::PlaceAt(101, 1, 0, 40, 30, {4}), {pf::kFullDigit0 + 1, pf::kFullDigit0 + 2, 7}, 1),
      Addr(pf::PlaceAt(101, 1, 0, 80, 30, {5}), {11, 12}, 2)};
  ASSERT_GT(OpenLib(), 0);
  // A key of four characters may miss one: {1, 2, 3, 4} finds {1, 2, 3, 9} by its first three.
  // Initials may skip characters: AC finds the same address across the B. Plain digits match
  // numeral units, as 12 does in the fourth address.
  struct Case {
    pf::Units key;
    const char* initials;
    int32_t code;
    std::vector<std::string> names;
  } cases[] = {
      // Each writing of 3 finds the address written with the other.
      {{chinese3}, nullptr, pf::kSearchCityCode, {Text({1}), Text({2})}},
      {{full3}, nullptr, pf::kSearchCityCode, {Text({1}), Text({2})}},
      {{5, full3}, nullptr, pf::kSearchCityCode, {Text({2})}},
      {{1, chinese3}, nullptr, pf::kSearchCityCode, {Text({1})}},
      {{1, 2, 3, 4}, nullptr, pf::kSearchCityCode, {Text({3})}},  // weak hit
      {{1, 2, 4}, nullptr, pf::kSearchCityCode, {}},              // three characters: none
      {{}, "12", pf::kSearchCityCode, {Text({4})}},
      {{}, "KL", pf::kSearchCityCode, {Text({5})}},
      {{}, "KL", pf::kSearchCityCode + 1, {}},  // district filter
      {{}, "AC", pf::kSearchCityCode, {Text({3})}},
  };
  for (const Case& c : cases) {
    for (bool small : {false, true}) {
      Batches().clear();
      KQPF_AreaMemFree();
      // Initials are passed as plain letters, text as GBK bytes. The string must outlive the
      // search, because cond holds a pointer into it.
      const std::string key = c.initials != nullptr ? std::string(c.initials) : Text(c.key);
      const SEARCHCONDITION cond = Cond(6, 0, key.c_str(), c.initials != nullptr ? 2 : 0, c.code);
      const int n =
          small ? KQPF_MIN_SearchAddress(cond, Collect) : KQPF_SearchAddress(cond, Collect);
      std::vector<std::string> names;
      for (const POI& p : AllHits()) names.push_back(Name(p));
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, c.names) << key << " small " << small;
      EXPECT_EQ(n, static_cast<int>(c.names.size()));
    }
  }
  Batches().clear();
  KQPF_AreaMemFree();
  EXPECT_EQ(KQPF_SearchAddress(Cond(6, 0, Text({1, 2, 3, 4}).c_str()), Collect), 1);
  EXPECT_EQ(AllHits()[0].lDistance, 64 - 4 - 2) << "weak hit: 64 less the address and name terms";
  // Refused keywords: empty, a character missing from the table, longer than the buffer.
  EXPECT_EQ(KQPF_SearchAddress(Cond(6, 0, ""), Collect), 0);
  EXPECT_EQ(KQPF_SearchAddress(Cond(6, 0, "\x81\x40"), Collect), 0);
  // Each character takes two GBK bytes: 65 of them make 130 bytes, one character too many, and the
  // first 128 bytes are exactly 64 characters.
  std::string longer;
  for (int i = 0; i < 65; ++i) longer += Text({1});
  EXPECT_EQ(KQPF_SearchAddress(Cond(6, 0, longer.c_str()), Collect), 0);
  EXPECT_EQ(KQPF_SearchSubClass(Cond(1, 101, longer.c_str()), Collect), 0);
  EXPECT_EQ(KQPF_SearchAddress(Cond(6, 0, longer.substr(0, 128).c_str()), Collect), 0)
      << "64 characters, no hit";
}

TEST_F(PoiSearch, FifteenHundredMatchesMakeOneBatchOf512) {
  // 1500 lies past the first fill of 1024 but leaves just 476 for the second, under 512, so the
  // scan reaches its end and counts every match.
  for (int i = 0; i < 1500; ++i) {
    SCity().places.push_back(Addr(pf::PlaceAt(101, 0, 0, 40 * i, 30, {1}), {2, 3}));
  }
  ASSERT_GT(OpenLib(), 0);
  const std::string key = Text({2, 3});
  EXPECT_EQ(KQPF_SearchAddress(Cond(6, 0, key.c_str()), Collect), 1500);
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].size(), 512u);
  EXPECT_EQ(KQPF_SearchAddress(Cond(6, 0, key.c_str()), nullptr), 1500) << "null callback";
}

// After the overflow only strong matches with short texts are stored; a second fill ends the scan
// (its last match uncounted).
TEST_F(PoiSearch, CollectionAfterTheOverflowKeepsStrongShortMatches) {
  // With 2000 short addresses, 1024 fill the collection and 511 more are counted before the second
  // fill stops the scan: 1535. With 1100 short and 900 long, 76 short ones are stored after the
  // first fill; the long ones are counted but take no room, so the scan runs through all 2000.
  struct Case {
    int shortAddrs, longAddrs, result;
  } cases[] = {{2000, 0, 1024 + 511}, {1100, 900, 2000}};
  for (const Case& c : cases) {
    lib_ = pf::SearchLibrary();
    for (int i = 0; i < c.shortAddrs + c.longAddrs; ++i) {
      const pf::Units addr = i < c.shortAddrs ? pf::Units{2, 3} : pf::Units{2, 3, 4, 5, 6};
      SCity().places.push_back(Addr(pf::PlaceAt(101, 0, 0, 40 * i, 30, {1}), addr));
    }
    KQPF_RelLibPOI();
    ASSERT_GT(OpenLib(), 0);
    Batches().clear();
    EXPECT_EQ(KQPF_SearchAddress(Cond(6, 0, Text({2, 3}).c_str()), Collect), c.result);
    ASSERT_EQ(Batches().size(), 1u);
    EXPECT_EQ(Batches()[0].size(), 512u);
    for (const POI& p : Batches()[0]) ASSERT_EQ(p.lDistance, 2000 - 2 - 2 - 2);
  }
}

TEST_F(PoiSearch, StreetPointsFollowTheRoadList) {
  pf::Road road;
  road.name = {1, 2};
  // Places 0 to 599 fill three meshes of 200, and the 200 with an index divisible by 3 belong to
  // district 1. The road lists zero-based place indexes across the area, not per mesh.
  for (int i = 0; i < 600; ++i) {
    SCity().places.push_back(
        Addr(pf::PlaceAt(101, i / 200, 0, 40 * (i % 200), 30, {1}), {}, i % 3 == 0 ? 1 : 0));
    road.points.push_back(static_cast<uint32_t>(i));
  }
  road.points.push_back(5000);  // names no place
  pf::Road small;
  small.name = {3};
  small.points = {1, 250, 599};
  // lRoadId counts roads from 1: 1 is the small road, 2 the long one, and 3 lies past the end.
  SCity().roads = {small, road};
  ASSERT_GT(OpenLib(), 0);
  for (auto* f : {KQPF_SearchStreetPt, KQPF_MIN_SearchStreetPt}) {
    EXPECT_EQ(f(Cond(5, 0, nullptr, 0), Collect), 0);
    EXPECT_EQ(f(Cond(5, 0, nullptr, -1), Collect), 0);
    EXPECT_EQ(f(Cond(5, 0, nullptr, 3), Collect), 0) << "above the road count";
  }
  EXPECT_TRUE(Batches().empty());
  // The road names 600 places, yet the count stops at 512 like the batch. Each hit scores 510, so
  // the score puts none ahead of another and the list order shows.
  EXPECT_EQ(KQPF_SearchStreetPt(Cond(5, 0, nullptr, 2), Collect), 512);
  std::vector<POI> hits = AllHits();
  ASSERT_EQ(hits.size(), 512u);
  for (int i = 0; i < 512; ++i) {
    ASSERT_EQ(hits[i].lLon, SCity().places[i].lon) << i;
    ASSERT_EQ(hits[i].lDistance, 512 - 2);
  }
  // A district keeps its own places, in list order.
  Batches().clear();
  // Indexes 0, 3 and so on up to 597 make 200 hits, so hit i is place 3 * i. Point 5000 adds
  // nothing.
  EXPECT_EQ(KQPF_SearchStreetPt(Cond(5, 0, nullptr, 2, pf::kSearchCityCode + 1), Collect), 200);
  hits = AllHits();
  for (std::size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i].lLon, SCity().places[3 * i].lon);
}

// Every search over the same generated area, whole area and mesh by mesh: the same places.
TEST_F(PoiSearch, SmallMemorySearchesFindTheSamePlaces) {
  const uint16_t classes[] = {101, 102, 103, 501, 502, 1203, 104};
  pf::Road road;
  road.name = {1};
  // i % 2 follows from i % 4, so the 90 places share four meshes: (0,0), (1,1), (2,0) and (3,1).
  // Places with i % 4 equal to 1 get no address, which leaves mesh (1,1) without one for the
  // address searches to pass over.
  for (int i = 0; i < 90; ++i) {
    pf::Place p =
        pf::PlaceAt(classes[i % 7], i % 4, i % 2, 40 * i, 30 * (i % 5),
                    {static_cast<uint16_t>(1 + i % 26), static_cast<uint16_t>(1 + i % 5)});
    if (i % 3 != 0) p = Tel(p, 1000 + 37u * i);
    if (i % 4 != 1)
      p = Addr(
          p, {static_cast<uint16_t>(1 + i % 6), static_cast<uint16_t>(pf::kFullDigit0 + i % 10), 9},
          i % 3);
    SCity().places.push_back(p);
  }
  ASSERT_GT(OpenLib(), 0);
  for (int i = 0; i < 90; i += 7) road.points.push_back(static_cast<uint32_t>(i));
  // The library opened above has no such road, so it is released and opened anew. Indexes 0, 7 up
  // to 84 give the road 13 points, spread over the four meshes.
  KQPF_RelLibPOI();
  SCity().roads = {road};
  ASSERT_GT(OpenLib(), 0);
  // Named strings, because the cases below keep bare pointers into them. Place 55 answers the
  // address text: its address is {2, full-width 5, 9}, found here by the Chinese 5.
  const std::string addrText = Text({2, pf::kChineseNumeral0 + 5}), nameText = Text({3});
  struct Case {
    const char* what;
    int (*whole)(SEARCHCONDITION, PoiSearchCallbackFn);
    int (*small)(SEARCHCONDITION, PoiSearchCallbackFn);
    SEARCHCONDITION cond;
  } cases[] = {
      {"class 101", KQPF_SearchSubClass, KQPF_MIN_SearchSubClass, Cond(1, 101, nullptr)},
      {"class 500", KQPF_SearchSubClass, KQPF_MIN_SearchSubClass, Cond(1, 500, nullptr)},
      {"class 0", KQPF_SearchSubClass, KQPF_MIN_SearchSubClass, Cond(1, 0, nullptr)},
      {"class 100 name", KQPF_SearchSubClass, KQPF_MIN_SearchSubClass,
       Cond(1, 100, nameText.c_str())},
      {"class 1203 initials", KQPF_SearchSubClass, KQPF_MIN_SearchSubClass, Cond(1, 1203, "C", 2)},
      {"district", KQPF_SearchSubClass, KQPF_MIN_SearchSubClass,
       Cond(1, 0, nullptr, 0, pf::kSearchCityCode + 2)},
      {"telephone", KQPF_SearchTelno, KQPF_MIN_SearchTelno, Cond(3, 0, "17")},
      {"address text", KQPF_SearchAddress, KQPF_MIN_SearchAddress, Cond(6, 0, addrText.c_str())},
      {"address initials", KQPF_SearchAddress, KQPF_MIN_SearchAddress, Cond(6, 0, "AI", 2)},
      {"address digits", KQPF_SearchAddress, KQPF_MIN_SearchAddress, Cond(6, 0, "B3", 2)},
      {"street", KQPF_SearchStreetPt, KQPF_MIN_SearchStreetPt, Cond(5, 0, nullptr, 1)},
  };
  // The score is part of the key, so both ways must rate a place alike, not just find it.
  auto key = [](const POI& p) {
    return std::make_tuple(p.lLon, p.lLat, Name(p), p.nPOIType, p.lDistance);
  };
  for (const Case& c : cases) {
    Batches().clear();
    KQPF_AreaMemFree();
    const int wholeCount = c.whole(c.cond, Collect);
    std::vector<POI> whole = AllHits();
    Batches().clear();
    KQPF_AreaMemFree();
    const int smallCount = c.small(c.cond, Collect);
    std::vector<POI> small = AllHits();
    // Two empty results would compare equal and prove nothing, and results cut at 512 could hold
    // different places in the two modes.
    EXPECT_GT(whole.size(), 0u) << c.what;
    EXPECT_LT(whole.size(), 512u) << c.what;
    EXPECT_EQ(wholeCount, smallCount) << c.what;
    std::vector<decltype(key(whole[0]))> a, b;
    for (const POI& p : whole) a.push_back(key(p));
    for (const POI& p : small) b.push_back(key(p));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << c.what;
  }
}

TEST_F(PoiSearch, UserLibrarySearchesItsOwnPlaces) {
  ASSERT_GT(OpenLib(), 0);
  pf::Library user = pf::SearchLibrary();
  // The first place answers all three searches: 512 is unbroken in 5551234, and CD are the
  // initials of units 3 and 4. The second has another type, no telephone and no address.
  pf::SearchCity(user).places = {
      Addr(Tel(pf::PlaceAt(1203, 0, 0, 40, 30, {1, 2}), 5551234), {3, 4}),
      pf::PlaceAt(101, 0, 0, 80, 30, {5})};
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  EXPECT_EQ(PUSER_SearchSubClass(Cond(1, 1203, nullptr), Collect), 1);
  EXPECT_EQ(g_stUserParams.siPrevClass, 1203);
  EXPECT_EQ(PUSER_SearchTelno(Cond(3, 0, "512"), Collect), 1);
  EXPECT_EQ(PUSER_SearchAddress(Cond(6, 0, "CD", 2), Collect), 1);
  EXPECT_EQ(g_stUserParams.siPrevSearchType, 6);
  ASSERT_EQ(Batches().size(), 3u);
  for (const auto& b : Batches()) {
    ASSERT_EQ(b.size(), 1u);
    // Hits from the user library carry 32768 on top of their type: 1203 becomes 33971, which fits
    // 16 bits only when read as unsigned.
    EXPECT_EQ(static_cast<uint16_t>(b[0].nPOIType), 1203 + 32768);
    EXPECT_STREQ(b[0].szTel, "5551234");
  }
  PUSER_SetSearchFlag(1);
  EXPECT_EQ(PUSER_SearchSubClass(Cond(1, 1203, nullptr), Collect), 0);
  PUSER_SetSearchFlag(0);
}

}  // namespace
