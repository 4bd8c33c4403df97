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

}  // namespace
