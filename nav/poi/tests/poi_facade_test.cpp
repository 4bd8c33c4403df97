// The POI facade: library order, script conversion, equal-string retries, area and class lists,
// area names and counts.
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

class PoiFacade : public poitest::PoiSearch {
 protected:
  void TearDown() override {
    g_kqNEGlobal.cLanguage = 0;
    PoiSearch::TearDown();
  }
  void Add(pf::Library& lib, uint16_t cls, pf::Units name) {
    pf::Area& c = pf::SearchCity(lib);
    const int i = static_cast<int>(c.places.size());
    c.places.push_back(pf::PlaceAt(cls, 0, 0, 40 * i, 30, std::move(name)));
  }
  static std::string Gbk(const char* hex) {
    std::string s;
    for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2)
      s += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    return s;
  }
};

TEST_F(PoiFacade, EqualStringsRetryCitySearchesWithFewHits) {
  lib_.eqPairs = {{1, 2}, {3, 1}};  // A: 1 -> 2; B: 1 -> 3
  for (int i = 0; i < 3; ++i) Add(lib_, 101, {1, 9});
  Add(lib_, 101, {2, 9});
  for (int i = 0; i < 5; ++i) Add(lib_, 101, {3, 9});
  ASSERT_GT(OpenLib(), 0);
  const std::string key = Text({1});
  EXPECT_EQ(POI_SearchPOI(Cond(0, 0, key.c_str()), Collect), 3 + 1 + 5);
  EXPECT_EQ(Batches().size(), 3u) << "the first pass, then A, then B";
  for (const int32_t code : {310000, 0}) {
    Batches().clear();
    EXPECT_EQ(POI_SearchPOI(Cond(0, 0, key.c_str(), 0, code), Collect), 3) << code;
  }
  // Five hits in the first pass: no retry.
  Batches().clear();
  EXPECT_EQ(POI_SearchPOI(Cond(0, 0, Text({3}).c_str()), Collect), 5 + 0);
  EXPECT_EQ(Batches().size(), 1u);
  // 65 characters are refused.
  EXPECT_EQ(POI_SearchPOI(Cond(0, 0, Text(pf::Units(65, 1)).c_str()), Collect), 0);
}

TEST_F(PoiFacade, TraditionalKeywordsAreSearchedInTheLanguagesScript) {
  lib_.chars[4].trad = 0xE9B0;  // a traditional form of character 5
  Add(lib_, 101, {5, 6});
  ASSERT_GT(OpenLib(), 0);
  const std::string trad = "\xB0\xE9";
  EXPECT_EQ(POI_SearchPOI(Cond(0, 0, trad.c_str()), Collect), 1);
  g_kqNEGlobal.cLanguage = 1;
  EXPECT_EQ(POI_SearchPOI(Cond(0, 0, trad.c_str()), Collect), 0);
  g_kqNEGlobal.cLanguage = 0;
  EXPECT_EQ(POI_SearchPOI(Cond(2, 0, "E"), Collect), 1) << "initials are not converted";
}

TEST_F(PoiFacade, LibraryOrderFollowsTheUserMode) {
  Add(lib_, 101, {1, 2});
  ASSERT_GT(OpenLib(), 0);
  pf::Library user = pf::SearchLibrary();
  Add(user, 101, {1, 3});
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  const std::string key = Text({1});
  auto firstIsUser = [&] { return !Batches().empty() && (Batches()[0][0].nPOIType & 0x8000) != 0; };
  EXPECT_EQ(g_stUserParams.iUserMode, 4);
  EXPECT_EQ(POI_SearchPOI(Cond(0, 0, key.c_str()), Collect), 2);
  EXPECT_TRUE(firstIsUser());
  POI_SetSearchFlag(12);
  Batches().clear();
  EXPECT_EQ(POI_SearchPOI(Cond(0, 0, key.c_str()), Collect), 2);
  ASSERT_EQ(Batches().size(), 2u);
  EXPECT_FALSE(firstIsUser());
  POI_SetSearchFlag(5);
  Batches().clear();
  EXPECT_EQ(POI_SearchPOI(Cond(0, 0, key.c_str()), Collect), 1);
  EXPECT_FALSE(firstIsUser());
  // The user library alone; no cross-road classes there.
  Batches().clear();
  EXPECT_EQ(POI_SearchUserPOI(Cond(0, 0, key.c_str()), Collect), 1);
  EXPECT_TRUE(firstIsUser());
  EXPECT_EQ(POI_SearchUserPOI(Cond(0, 850, key.c_str()), Collect), 0);
  EXPECT_EQ(POI_GetAreaPoiCount(pf::kSearchCityCode, 0), 1) << "user library switched off";
  POI_SetSearchFlag(4);
  EXPECT_EQ(POI_GetAreaPoiCount(pf::kSearchCityCode, 0), 2);
  EXPECT_EQ(POI_GetAreaPoiCount(990100, 0), 0);
  EXPECT_GT(POI_GetLibMemSize(), KQPF_GetMemBufSize());
  EXPECT_EQ(POI_FreeAllPOI(0), 0);
}

TEST_F(PoiFacade, SubAreaLists) {
  pf::Library lib = pf::SampleLibrary(3);  // one directory per city: flags from the files
  pf::Area guang = lib.provinces[1];
  guang.code = 44;
  pf::Area empty = lib.provinces[1];
  empty.code = 45;
  for (pf::Area& c : empty.children) c.noData = true;
  lib.provinces.push_back(guang);
  lib.provinces.push_back(empty);
  ASSERT_GT(Open(lib), 0);
  ADMININFO* list = nullptr;
  const int n = POI_GetSubAdmin(0, &list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(n, 4) << "the country, then provinces with data";
  EXPECT_STREQ(list[0].szAdminName, Gbk("c8abb9fa").c_str());
  EXPECT_STREQ(list[0].szAdminSpell, "QG");
  EXPECT_EQ(list[3].lAdminCode, 440000);
  g_kqNEGlobal.cLanguage = 1;
  POI_GetSubAdmin(0, &list);
  EXPECT_STREQ(list[0].szAdminName, "QuanGuo");
  g_kqNEGlobal.cLanguage = 2;
  POI_GetSubAdmin(0, &list);
  EXPECT_STREQ(list[0].szAdminName, Gbk("c8ab87f8").c_str());
  g_kqNEGlobal.cLanguage = 0;
  POI_SetSearchFlag(6);
  EXPECT_EQ(POI_GetSubAdmin(0, &list), 5) << "every province";
  POI_SetSearchFlag(7);
  ASSERT_GT(POI_GetSubAdmin(110000, &list), 1);
  EXPECT_STREQ(list[0].szAdminName, Gbk("c8abcad0").c_str());
  EXPECT_EQ(list[0].lAdminCode, 110000);
  ASSERT_GT(POI_GetSubAdmin(440000, &list), 1);
  EXPECT_STREQ(list[0].szAdminName, Gbk("c8abcaa1").c_str());
  EXPECT_EQ(POI_GetSubAdmin(460000, &list), 0);
  EXPECT_NE(list, nullptr) << "the empty list is handed out";
  g_ul32ErrorCode = 0;
  EXPECT_EQ(POI_GetSubAdmin(1000000, &list), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x06030006u);
}

TEST_F(PoiFacade, AdminNamesAndClasses) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  ADMININFOEX info{};
  g_ul32ErrorCode = 0;
  EXPECT_EQ(POI_GetAdminInfo(10000, &info), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x06030006u);
  EXPECT_EQ(POI_GetAdminInfo(119900, &info), 1) << "unknown city part";
  EXPECT_STRNE(info.szProvName, "");
  EXPECT_STREQ(info.szCityName, "");
  EXPECT_EQ(POI_GetAdminInfo(110101, &info), 1);
  EXPECT_STRNE(info.szCityName, "");
  int32_t lon = 0, lat = 0;
  EXPECT_EQ(POI_GetAdminCoord(110100, &lon, &lat), 1);
  EXPECT_NE(lon, 0);
  CLASSINFO* cls = nullptr;
  const int n = POI_GetClassInfo(0, &cls);
  ASSERT_GE(n, 2);
  EXPECT_STREQ(cls[0].szName, Gbk("c8abb2bf").c_str());
  for (int i = 1; i < n; ++i) EXPECT_EQ(cls[i].nType % 100, 0);
  EXPECT_EQ(cls[1].nType, 100);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(POI_GetClassInfo(1800, &cls), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x06030006u);
  EXPECT_EQ(POI_GetClassInfo(199, &cls), 0) << "no such minor class";
  g_kqNEGlobal.cLanguage = 1;
  POI_GetClassInfo(0, &cls);
  EXPECT_STREQ(cls[0].szName, Gbk("a3c1a3cca3cc").c_str());
}

TEST_F(PoiFacade, NearestPlaceWithin150Metres) {
  Add(lib_, 101, {1});
  Add(lib_, 101, {2});
  ASSERT_GT(OpenLib(), 0);
  const pf::Place& p = SCity().places[1];
  POI out{};
  EXPECT_EQ(POI_GetNearPOI(p.lon + 4, p.lat, &out), 1);
  EXPECT_EQ(out.lLon, p.lon);
  EXPECT_EQ(g_stPoiParams.lCurAdmin, 0);
  EXPECT_EQ(POI_GetNearPOI(p.lon + 40000, p.lat + 40000, &out), 0);
}

TEST_F(PoiFacade, ListsAreCutToTheirCapacity) {
  pf::Library lib = pf::SampleLibrary(0);
  pf::Area& tj = lib.provinces[1];
  const pf::Area city = tj.children[0];
  tj.children.clear();
  for (int k = 1; k <= 60; ++k) {
    pf::Area c = city;
    c.code = static_cast<uint8_t>(k);
    c.places.clear();
    tj.children.push_back(c);
  }
  pf::Class& food = lib.classes[0];
  food.subs.clear();
  for (int k = 1; k <= 25; ++k) food.subs.push_back({{10}, "Shop", static_cast<uint8_t>(k), 0});
  ASSERT_GT(Open(lib), 0);
  POI_SetSearchFlag(6);
  ADMININFO* sub = nullptr;
  EXPECT_EQ(POI_GetSubAdmin(120000, &sub), 48);
  EXPECT_EQ(sub[47].lAdminCode, 124700);
  CLASSINFO* cls = nullptr;
  EXPECT_EQ(POI_GetClassInfo(100, &cls), 20);
  EXPECT_EQ(cls[19].nType, 120);
  EXPECT_EQ(POI_GetClassInfo(125, &cls), 1) << "a sub-class beyond the cut is still found";
}

TEST_F(PoiFacade, ClassKeywordSearchesBecomeClassSearches) {
  Add(lib_, 101, {1, 2});
  Add(lib_, 102, {1, 3});
  Add(lib_, 501, {1, 4});
  ASSERT_GT(OpenLib(), 0);
  const std::string key = Text({1});
  POIPARAMS& p = g_stPoiParams;
  // After predictive words for the same text, a keyword search takes the marks and leaves the
  // last search type as the request's (0); a class search stores 1.
  auto words = [&](int16_t cls) {
    int32_t n = 0;
    LWORD* l = nullptr;
    POI_GetTarvishWord(TARVISHCONDITION{0, cls, pf::kSearchCityCode, key.c_str()}, &n, &l);
  };
  words(100);
  EXPECT_EQ(POI_SearchPOI(Cond(0, 100, key.c_str()), Collect), 2);
  EXPECT_EQ(p.siPrevSearchType, 0) << "class 100 in a city stays a keyword search";
  words(101);
  EXPECT_EQ(POI_SearchPOI(Cond(0, 101, key.c_str()), Collect), 2) << "101 takes 102 and 103";
  EXPECT_EQ(p.siPrevSearchType, 1) << "a minor class makes a class search";
  words(100);
  EXPECT_EQ(POI_SearchPOI(Cond(0, 100, key.c_str(), 0, 310000), Collect), 2);
  EXPECT_EQ(p.siPrevSearchType, 1) << "a province makes a class search";
}

// A keyword one past the buffer of its search is refused by the facade before any library is
// touched: no batch, and the predictive-word cache of the last request stays. At the bound the
// search reaches the libraries (a search of another type resets the cache; the street points
// come back).
TEST_F(PoiFacade, KeywordsLongerThanTheirSearchBufferAreRefused) {
  Add(lib_, 101, {1, 2});
  pf::Road road;
  road.name = {1, 2};
  road.points = {0};
  SCity().roads = {road};
  ASSERT_GT(OpenLib(), 0);
  POIPARAMS& p = g_stPoiParams;
  const std::string cached = Text({1});
  const std::string text64 = Text(pf::Units(64, 1)), text65 = Text(pf::Units(65, 1));
  const struct {
    const char* what;
    int16_t type, cls;
    int32_t roadId;
    std::string atBound, past;
    int hitsAtBound;
  } cases[] = {
      {"initials", 2, 0, 0, std::string(64, 'A'), std::string(65, 'A'), 0},
      {"initials in a class", 2, 101, 0, std::string(64, 'A'), std::string(65, 'A'), 0},
      {"telephone", 3, 0, 0, std::string(32, '1'), std::string(33, '1'), 0},
      {"street point", 5, 0, 1, text64 + "A", text64 + "AA", 1},
      {"address", 6, 0, 0, text64, text65, 0},
      {"address initials", 6, 0, 2, std::string(64, 'A'), std::string(65, 'A'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t n = 0;
    LWORD* l = nullptr;
    POI_GetTarvishWord(TARVISHCONDITION{0, 0, pf::kSearchCityCode, cached.c_str()}, &n, &l);
    ASSERT_EQ(p.iPrevKeyLen, 1);
    Batches().clear();
    EXPECT_EQ(POI_SearchPOI(Cond(c.type, c.cls, c.past.c_str(), c.roadId), Collect), 0);
    EXPECT_EQ(POI_SearchUserPOI(Cond(c.type, c.cls, c.past.c_str(), c.roadId), Collect), 0);
    EXPECT_TRUE(Batches().empty());
    EXPECT_EQ(p.iPrevKeyLen, 1) << "the libraries were not searched";
    EXPECT_EQ(POI_SearchPOI(Cond(c.type, c.cls, c.atBound.c_str(), c.roadId), Collect),
              c.hitsAtBound);
    EXPECT_EQ(p.iPrevKeyLen, 0) << "the system library was searched";
  }
}

}  // namespace
