// Decoders of stored names, and the record builders: whole area, user library and crossings.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "poi_file_format.h"
#include "poi_search_env.h"

namespace {

namespace pf = kqnav::poifixture;

using poitest::Batches;
using poitest::Collect;
using poitest::Cond;
using poitest::Name;
using poitest::PoiLib;
using poitest::PoiSearch;

TEST_F(PoiLib, UnitsDecodeAsCharactersOrWords) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);  // C = 10; word 0 = characters 1, 2
  const uint16_t units[] = {5, 11};
  uint16_t out[16] = {};
  ASSERT_EQ(KQPF_GetTxtIdxByBuf(units, 2, out, 16), 3);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 2);
  ASSERT_EQ(KQPF_GetTxtByBuf(units, 2, out, 16), 3);
  EXPECT_EQ(out[0], 0xD0CA);  // character 5
  EXPECT_EQ(out[1], 0xB1B1);
  ASSERT_EQ(KQPF_GetSpIdxByBuf(units, 2, out, 16), 3);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[2], 2);
  char spell[16] = {};
  ASSERT_EQ(KQPF_GetSpellByBuf(units, 2, spell, 16), 3);
  EXPECT_STREQ(spell, "SBJ");
  // Back from GBK: stops at the first character missing from the table.
  const uint16_t gbk[] = {0xB1B1, 0xA9BE, 0x1234, 0xB1B1};
  uint16_t idx[4] = {9, 9, 9, 9};
  EXPECT_EQ(KQPF_GetIndexByTxt(gbk, 4, idx), 2);
  EXPECT_EQ(idx[0], 1);
  EXPECT_EQ(idx[1], 2);
  EXPECT_EQ(idx[2], 0);
  EXPECT_EQ(idx[3], 9);
}

TEST_F(PoiLib, ScriptConversionAndEqualStringsUseTheLibraryTables) {
  const uint16_t key[3] = {0xF8C7, 0xB1B1, 0x1234};  // simplified 区, 北, absent
  uint16_t out[3] = {};
  EXPECT_EQ(KQPF_GetEqualString(key, 3, out, out), 0) << "no library: no pairs";
  // Pairs of character numbers (6, 5), (0, 3), (11, 2), held as GBK codes; 0 and 11 name none.
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  EXPECT_EQ(KQPF_ConvJFtiCode(key, 3, out, 2), 1);
  EXPECT_EQ(out[0], 0xF9C6);
  EXPECT_EQ(out[1], 0xB1B1);
  EXPECT_EQ(out[2], 0x1234);
  uint16_t back[3] = {};
  EXPECT_EQ(KQPF_ConvJFtiCode(out, 3, back, 0), 1);
  EXPECT_EQ(back[0], 0xF8C7);
  const uint16_t c1 = 0xB1B1, c3 = 0xECCC, c5 = 0xD0CA, c6 = 0xF8C7, c9 = 0xB7C2;
  struct Case {
    std::vector<uint16_t> key, a, b;
    int result;
  } cases[] = {
      {{c6, c1}, {c5, c1}, {c6, c1}, 1},
      {{c5}, {c5}, {c6}, 2},
      {{c6, c5}, {c5, c5}, {c6, c6}, 3},
      {{c3, c9}, {c3, c9}, {c3, c9}, 0},  // a pair's empty half is no equivalent
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> a(c.key.size()), b(c.key.size());
    EXPECT_EQ(KQPF_GetEqualString(c.key.data(), static_cast<int>(c.key.size()), a.data(), b.data()),
              c.result);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
  EXPECT_EQ(KQPF_SearchEqChar(c6, 0), c5);
  EXPECT_EQ(KQPF_SearchEqChar(c5, 1), c6);
  EXPECT_EQ(KQPF_SearchEqChar(c3, 1), 0);
  EXPECT_EQ(KQPF_SearchEqChar(c6, 1), 0);
  KQPF_CheckAdminCode(110100, 1);
  EXPECT_EQ(KQPF_SearchIndex(0xB1B1), 1);
  EXPECT_EQ(KQPF_SearchIndex(0x1234), 0);
}

TEST_F(PoiSearch, DecodersStopAtTheirCapacity) {
  ASSERT_GT(OpenLib(), 0);
  KQPF_CheckAdminCode(pf::kSearchCityCode, 1);
  const std::vector<uint16_t> units(31, 48);  // 31 words of three characters
  for (int cap : {60, 61, 10, 2, 1}) {
    std::vector<uint16_t> chars(100, 0x7777);
    const int n = KQPF_GetTxtByBuf(units.data(), 31, chars.data(), cap);
    EXPECT_LE(n, cap - 1 < 0 ? 0 : cap - 1);
    EXPECT_EQ(n % 3, 0) << "whole words";
    EXPECT_EQ(chars[n], 0x7777);
    std::vector<char> spell(100, '\x7f');
    const int s = KQPF_GetSpellByBuf(units.data(), 31, spell.data(), cap);
    EXPECT_EQ(s, cap > 1 ? cap - 1 : 0);
    EXPECT_EQ(spell[s], '\x7f');
    std::vector<unsigned char> english(100, 0x7f);
    const int e = KQPF_GetEnglishByBuf(units.data(), 31, english.data(), cap);
    EXPECT_LE(e, cap > 1 ? cap - 1 : 0);
    EXPECT_EQ(english[e], 0x7f);
  }
  unsigned char english[64] = {};
  EXPECT_EQ(KQPF_GetEnglishByBuf(units.data(), 31, english, 60), 58)
      << "stops once two more bytes do not fit";
}

TEST_F(PoiSearch, FullWidthLettersAndDigitsInEnglishAndInitials) {
  ASSERT_GT(OpenLib(), 0);
  KQPF_CheckAdminCode(pf::kSearchCityCode, 1);
  const uint16_t three = pf::kFullDigit0 + 3;
  const uint16_t units[] = {pf::kFullLowerA, 1, three, pf::kChineseNumeral0 + 3};
  unsigned char english[16] = {};
  ASSERT_EQ(KQPF_GetEnglishByBuf(units, 4, english, 16), 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(english), 7), "aA\xA3\xB3SAN");
  char spell[8] = {};
  ASSERT_EQ(KQPF_ADDR_GetSpellByBuf(units, 4, spell, 8), 4);
  EXPECT_STREQ(spell, "AA3S");
  ASSERT_EQ(KQPF_GetSpellByBuf(units, 4, spell, 8), 4);
  EXPECT_STREQ(spell, "AALS");
}

class PoiRecords : public PoiSearch {
 protected:
  // Loads the city and builds records from (score, place, name offset) candidates.
  int Build(const std::vector<POICANDIDATE>& cands) {
    if (KQPF_CheckAdminCode(pf::kSearchCityCode, 1) <= 0) return -1;
    std::copy(cands.begin(), cands.end(), g_stPoiParams.pstCandList);
    g_stPoiParams.iPoiNum = 0;
    return KQPF_GetPoiByOffset(static_cast<int>(cands.size()));
  }
  // Name offset of place k (all names one unit long).
  static int32_t Off(int k) { return 2 * k; }
};

TEST_F(PoiRecords, AdjacentDuplicatesGoWithinThirtyMillionths) {
  struct Case {
    int32_t dx, dy;
    int records;
  } cases[] = {{20, 0, 1}, {32, 0, 2}, {0, 30, 1}, {0, 33, 2}};
  for (const Case& c : cases) {
    lib_ = pf::SearchLibrary();
    SCity().places = {pf::PlaceAt(101, 0, 0, 400, 300, {1}),
                      pf::PlaceAt(101, 0, 0, 400 + c.dx, 300 + c.dy, {1})};
    KQPF_RelLibPOI();
    ASSERT_GT(OpenLib(), 0);
    ASSERT_EQ(Build({{900, 0, Off(0)}, {900, 1, Off(1)}}), 1);
    EXPECT_EQ(g_stPoiParams.iPoiNum, c.records) << c.dx << "," << c.dy;
  }
}

// Same-named neighbours in meshes whose origins a damaged library puts at the ends of the 32-bit
// range: their distance is the true one, never a wrapped difference that makes them repeat.
TEST_F(PoiRecords, DuplicatesAreJudgedOnTheTrueDistanceOverTheWholeRange) {
  struct Case {
    int32_t lon0, lat0, lon1, lat1;
    int records;
  } cases[] = {
      {INT32_MAX, 0, INT32_MIN, 0, 2},      {INT32_MIN, 0, INT32_MAX, 0, 2},
      {0, INT32_MAX, 0, INT32_MIN, 2},      {0, INT32_MIN + 10, 0, INT32_MAX - 10, 2},
      {INT32_MAX, 0, INT32_MAX - 30, 0, 1}, {INT32_MIN, INT32_MIN, INT32_MIN + 30, INT32_MIN, 1},
  };
  for (const Case& c : cases) {
    lib_ = pf::SearchLibrary();
    SCity().places = {pf::PlaceAt(101, 0, 0, 0, 0, {1}), pf::PlaceAt(101, 1, 0, 0, 0, {1})};
    KQPF_RelLibPOI();
    ASSERT_GT(OpenLib(), 0);
    ASSERT_GT(KQPF_CheckAdminCode(pf::kSearchCityCode, 1), 0);
    POIMESHINFO* mesh = g_stPoiParams.pstMeshList;
    mesh[0].alWord[kqnav::poifmt::kMwLon] = c.lon0;
    mesh[0].alWord[kqnav::poifmt::kMwLat] = c.lat0;
    mesh[1].alWord[kqnav::poifmt::kMwLon] = c.lon1;
    mesh[1].alWord[kqnav::poifmt::kMwLat] = c.lat1;
    ASSERT_EQ(Build({{900, 0, Off(0)}, {900, 1, Off(1)}}), 1);
    EXPECT_EQ(g_stPoiParams.iPoiNum, c.records)
        << c.lon0 << "," << c.lat0 << " " << c.lon1 << "," << c.lat1;
  }
}

// A run of same-named places with equal scores: a place goes only when it lies within 30 of the
// record last kept, so a chain of close neighbours cannot swallow places far from every record
// delivered.
TEST_F(PoiRecords, RunsOfSameNamedPlacesKeepThoseApartFromTheLastRecordKept) {
  struct Case {
    std::vector<int32_t> dx;
    std::vector<int32_t> kept;
  } cases[] = {
      {{0, 20, 40}, {0, 40}},
      {{0, 20, 28}, {0}},
      {{0, 16, 32, 48, 64}, {0, 32, 64}},
      {{0, 4, 8, 12, 16, 20, 24, 28, 32, 36}, {0, 32}},
  };
  for (const Case& c : cases) {
    lib_ = pf::SearchLibrary();
    std::vector<POICANDIDATE> cands;
    for (size_t i = 0; i < c.dx.size(); ++i) {
      SCity().places.push_back(pf::PlaceAt(101, 0, 0, 400 + c.dx[i], 300, {1}));
      cands.push_back({900, static_cast<int32_t>(i), Off(static_cast<int>(i))});
    }
    KQPF_RelLibPOI();
    ASSERT_GT(OpenLib(), 0);
    ASSERT_EQ(Build(cands), 1);
    std::vector<int32_t> kept;
    for (int i = 0; i < g_stPoiParams.iPoiNum; ++i)
      kept.push_back(g_stPoiParams.pstPoiList[i].lLon - SCity().places[0].lon);
    EXPECT_EQ(kept, c.kept) << c.dx.size() << " places";
  }
}

// The search city of the engine's sample roots: 600 places of one name, 4 millionths apart in
// rows of 40, rows 3 apart. Neighbours in a batch repeat each other and merge; the searches still
// count every entry they collected.
TEST_F(PoiRecords, CloseSameNamedPlacesMergeWhileTheCountKeepsEveryEntry) {
  for (int i = 0; i < 600; ++i)
    SCity().places.push_back(pf::PlaceAt(101, 0, 0, 4 * (i % 40), 3 * (i / 40), {1, 2}));
  ASSERT_GT(OpenLib(), 0);
  const pf::Place& first = SCity().places[0];
  EXPECT_EQ(KQPF_SearchSubClass(Cond(1, 101, nullptr), Collect), 512);
  ASSERT_EQ(Batches().size(), 1u);
  // Places 0..511 in stored order: each row keeps x = 0, 32, 64, 96, 128 (x = 0..124 in row 12).
  const std::vector<POI>& b = Batches()[0];
  EXPECT_EQ(b.size(), 12u * 5 + 4);
  for (size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(b[i].lLon - first.lon, 32 * static_cast<int32_t>(i % 5)) << i;
    EXPECT_EQ(first.lat - b[i].lLat, 3 * static_cast<int32_t>(i / 5)) << i;
  }
  // Around the first place: nearest first, no delivered record within 30 of the one before it at
  // the same distance key, and every place left out lies within 30 of a delivered one.
  Batches().clear();
  SEARCHCONDITION c = Cond(4, 0, nullptr, 0, 0);
  c.lLon = first.lon;
  c.lLat = first.lat;
  c.lAroundRange = 4000;
  EXPECT_EQ(KQPF_SearchPOI(c, Collect), 512);
  ASSERT_EQ(Batches().size(), 1u);
  const std::vector<POI>& a = Batches()[0];
  auto key = [&](int32_t lon, int32_t lat) {
    return std::abs(lon - first.lon) + std::abs(lat - first.lat);
  };
  auto near = [](int32_t lon0, int32_t lat0, int32_t lon1, int32_t lat1) {
    return std::abs(lon0 - lon1) <= 30 && std::abs(lat0 - lat1) <= 30;
  };
  for (size_t i = 1; i < a.size(); ++i) {
    EXPECT_LE(key(a[i - 1].lLon, a[i - 1].lLat), key(a[i].lLon, a[i].lLat)) << i;
    EXPECT_FALSE(key(a[i].lLon, a[i].lLat) == key(a[i - 1].lLon, a[i - 1].lLat) &&
                 near(a[i].lLon, a[i].lLat, a[i - 1].lLon, a[i - 1].lLat))
        << i;
  }
  std::vector<int32_t> keys;
  for (const pf::Place& pl : SCity().places) keys.push_back(key(pl.lon, pl.lat));
  std::sort(keys.begin(), keys.end());
  size_t covered = 0, nearest = 0;
  for (const pf::Place& pl : SCity().places) {
    if (key(pl.lon, pl.lat) >= keys[511]) continue;  // not surely among the 512 nearest
    ++nearest;
    bool in = false;
    for (const POI& r : a) in = in || near(pl.lon, pl.lat, r.lLon, r.lLat);
    covered += in ? 1 : 0;
  }
  EXPECT_EQ(covered, nearest);
  EXPECT_LT(a.size(), 512u);
}

TEST_F(PoiRecords, RecordsKeepScoreOrderAndCarryPlaceData) {
  pf::Place a = pf::PlaceAt(101, 0, 0, 400, 300, {1});
  a.address = {pf::kFullDigit0 + 1, 2};
  a.hasTel = true;
  a.tel = 3000000000u;
  a.district = 2;
  a.roadNo = 9;
  pf::Place b = pf::PlaceAt(102, 1, 0, 800, 600, {2});
  b.hasTel = true;
  b.tel = 42;
  pf::Place c = pf::PlaceAt(501, 1, 0, 1200, 900, {3});
  SCity().places = {a, b, c};
  ASSERT_GT(OpenLib(), 0);
  // Stored order: mesh (0,0): a; mesh (1,0): b, c. Candidates best first, place numbers backwards,
  // with one naming no place.
  ASSERT_EQ(Build({{1990, 2, Off(2)}, {1500, 7, 0}, {1200, 1, Off(1)}, {1100, 0, Off(0)}}), 1);
  ASSERT_EQ(g_stPoiParams.iPoiNum, 3);
  const POI* r = g_stPoiParams.pstPoiList;
  EXPECT_EQ(r[0].lDistance, 1990 - 2);
  EXPECT_EQ(r[1].lDistance, 1200 - 2);
  EXPECT_EQ(r[2].lDistance, 1100 - 2);
  EXPECT_EQ(r[0].nPOIType, 501);
  EXPECT_EQ(r[0].lLon, c.lon);
  EXPECT_EQ(r[0].lLat, c.lat);
  EXPECT_EQ(r[0].szTel[0], '\0');
  EXPECT_STREQ(r[1].szTel, "42");
  EXPECT_EQ(r[2].nPOIType, 101);
  EXPECT_EQ(r[2].nRoadNo, 9);
  EXPECT_EQ(r[2].lLon, a.lon);
  EXPECT_EQ(r[2].lLat, a.lat);
  EXPECT_STREQ(r[2].szTel, "3000000000") << "printed unsigned";
  EXPECT_EQ(std::string(r[2].szAddr), Text({pf::kFullDigit0 + 1, 2}));
  EXPECT_EQ(std::string(r[2].szName), Text({1}));
  EXPECT_EQ(r[2].lAdminCode, 310102);
  EXPECT_EQ(std::string(r[2].szTown), Text({4}));
  EXPECT_EQ(r[1].lAdminCode, 310100);
  EXPECT_EQ(std::string(r[1].szTown), Text({1, 2}));
  // English: names as syllables, the name term counted once from the name block.
  g_kqNEGlobal.cLanguage = 1;
  ASSERT_EQ(Build({{1990, 2, Off(2)}}), 1);
  EXPECT_EQ(std::string(g_stPoiParams.pstPoiList[0].szName), "C");
  EXPECT_EQ(g_stPoiParams.pstPoiList[0].lDistance, 1990 - 1);
}

// A place's address and telephone lie after those of the places before it in its mesh: counted
// over runs of every length, for candidates met in any order, with several in one mesh.
TEST_F(PoiRecords, AddressesAndTelephonesOfManyPlacesInOneMesh) {
  constexpr int kPlaces = 23;
  std::vector<pf::Place> places;
  for (int k = 0; k < kPlaces; ++k) {
    pf::Place p = pf::PlaceAt(101, 0, 0, 400 * (k + 1), 300, {static_cast<uint16_t>(1 + k % 5)});
    p.address = pf::Units(static_cast<size_t>(k % 4), static_cast<uint16_t>(1 + k % 3));
    p.hasTel = k % 3 != 1;
    p.tel = 1000u + static_cast<uint32_t>(k);
    p.roadNo = static_cast<uint16_t>(k);
    places.push_back(p);
  }
  SCity().places = places;
  ASSERT_GT(OpenLib(), 0);
  for (const std::vector<int>& asked :
       {std::vector<int>{22}, {21, 3, 17, 0, 9, 8, 22}, {4, 5, 6, 7, 8, 9, 10, 11, 12}}) {
    std::vector<POICANDIDATE> cands;
    for (int k : asked) cands.push_back({1500 - k, k, Off(k)});
    ASSERT_EQ(Build(cands), 1);
    ASSERT_EQ(g_stPoiParams.iPoiNum, static_cast<int>(asked.size()));
    for (int i = 0; i < g_stPoiParams.iPoiNum; ++i) {
      const POI& r = g_stPoiParams.pstPoiList[i];
      const pf::Place& want = places.at(static_cast<size_t>(r.nRoadNo));
      EXPECT_EQ(std::string(r.szAddr), want.address.empty() ? "" : Text(want.address))
          << "place " << r.nRoadNo;
      EXPECT_STREQ(r.szTel, want.hasTel ? std::to_string(want.tel).c_str() : "")
          << "place " << r.nRoadNo;
    }
  }
}

// Far into a mesh (past the first 64 places, each with one name unit) and in the mesh after it,
// and after another city of the same size but other address lengths and telephones has been
// searched: the counts of the places before come from the city loaded now.
TEST_F(PoiRecords, AddressesFarIntoAMeshFollowTheCityLoaded) {
  constexpr int kPlaces = 300;
  auto city = [](int shift) {
    std::vector<pf::Place> places;
    for (int k = 0; k < kPlaces; ++k) {
      // Two meshes, the second from place 149 on in both cities (the counts before it differ).
      pf::Place p = pf::PlaceAt(101, k < 149 ? 0 : 1, 0, 400 + k, 300, {1});
      p.address = pf::Units(static_cast<size_t>((k + shift) % 5), static_cast<uint16_t>(1 + k % 3));
      p.hasTel = (k + shift) % 3 != 1;
      p.tel = 5000u + static_cast<uint32_t>(k);
      p.roadNo = static_cast<uint16_t>(k);
      places.push_back(p);
    }
    return places;
  };
  const std::vector<pf::Place> first = city(0), second = city(2);
  SCity().places = first;
  pf::Area other = SCity();
  other.code = 2;
  other.places = second;
  lib_.provinces[0].children.push_back(other);
  ASSERT_GT(OpenLib(), 0);
  const int32_t otherCode = pf::kSearchCityCode + 100;
  const std::vector<int> asked = {0, 63, 64, 65, 127, 128, 148, 149, 150, 200, 212, 213, 299};
  for (const auto& [code, places] : {std::pair{pf::kSearchCityCode, &first},
                                     {otherCode, &second},
                                     {pf::kSearchCityCode, &first}}) {
    ASSERT_GT(KQPF_CheckAdminCode(code, 1), 0) << code;
    std::vector<POICANDIDATE> cands;
    for (int k : asked) cands.push_back({1500 - k, k, Off(k)});
    std::copy(cands.begin(), cands.end(), g_stPoiParams.pstCandList);
    g_stPoiParams.iPoiNum = 0;
    ASSERT_EQ(KQPF_GetPoiByOffset(static_cast<int>(cands.size())), 1);
    ASSERT_EQ(g_stPoiParams.iPoiNum, static_cast<int>(asked.size()));
    for (int i = 0; i < g_stPoiParams.iPoiNum; ++i) {
      const POI& r = g_stPoiParams.pstPoiList[i];
      const pf::Place& want = places->at(static_cast<size_t>(r.nRoadNo));
      EXPECT_EQ(std::string(r.szAddr), want.address.empty() ? "" : Text(want.address))
          << "city " << code << ", place " << r.nRoadNo;
      EXPECT_STREQ(r.szTel, want.hasTel ? std::to_string(want.tel).c_str() : "")
          << "city " << code << ", place " << r.nRoadNo;
    }
  }
}

TEST_F(PoiRecords, PlacesInNoMeshAndOffsetsOutsideTheFileAreSkipped) {
  pf::Place a = pf::PlaceAt(101, 0, 0, 400, 300, {1});
  a.address = {2, 3};
  a.hasTel = true;
  a.tel = 77;
  SCity().places = {a, pf::PlaceAt(101, 1, 0, 400, 300, {2})};
  ASSERT_GT(OpenLib(), 0);
  ASSERT_GT(KQPF_CheckAdminCode(pf::kSearchCityCode, 1), 0);
  POIMESHINFO* mesh = g_stPoiParams.pstMeshList;
  mesh[0].alWord[pf::kMwAddrOffWord] = 0x7FFFFFF0;
  mesh[0].alWord[pf::kMwTelOffWord] = 0x7FFFFFF0;
  ASSERT_EQ(Build({{900, 0, Off(0)}}), 1);
  ASSERT_EQ(g_stPoiParams.iPoiNum, 1);
  EXPECT_EQ(g_stPoiParams.pstPoiList[0].szAddr[0], '\0');
  EXPECT_EQ(g_stPoiParams.pstPoiList[0].szTel[0], '\0');
  EXPECT_EQ(g_stPoiParams.pstPoiList[0].lLon, a.lon);
  mesh[1].alWord[pf::kMwFirstWord] = 5;  // place 1 now lies in no mesh
  ASSERT_EQ(Build({{900, 1, Off(1)}, {800, 0, Off(0)}}), 1);
  ASSERT_EQ(g_stPoiParams.iPoiNum, 1);
  EXPECT_EQ(g_stPoiParams.pstPoiList[0].lDistance, 800 - 2);
  // The searches skip them too.
  Batches().clear();
  EXPECT_EQ(KQPF_SearchTelno(Cond(3, 0, "7"), Collect), 0);
  EXPECT_EQ(KQPF_SearchAddress(Cond(6, 0, "BC", 2), Collect), 0);
  EXPECT_TRUE(Batches().empty());
}

TEST_F(PoiRecords, UserLibraryPlacesCarryBitFifteen) {
  ASSERT_GT(OpenLib(), 0);
  pf::Library user = pf::SearchLibrary();
  pf::SearchCity(user).places = {pf::PlaceAt(1203, 0, 0, 40, 30, {1, 2})};
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  ASSERT_GT(PUSER_CheckAdminCode(pf::kSearchCityCode, 1), 0);
  g_stPoiParams.pstCandList[0] = POICANDIDATE{1000, 0, 0};
  g_stPoiParams.iPoiNum = 0;
  ASSERT_EQ(PUSER_GetPoiByOffset(1), 1);
  ASSERT_EQ(g_stPoiParams.iPoiNum, 1);
  EXPECT_EQ(static_cast<uint16_t>(g_stPoiParams.pstPoiList[0].nPOIType), 1203 + 32768);
  EXPECT_EQ(g_stPoiParams.pstPoiList[0].lDistance, 1000 - 4);
}

TEST_F(PoiRecords, CrossingsAreNamedByBothRoads) {
  std::vector<pf::Road> roads(7);
  for (int i = 0; i < 7; ++i) roads[i].name = {static_cast<uint16_t>(i + 1)};
  roads[6].name = {7, 8};
  roads[6].crossings = {{3, 121400000, 31200000}};
  roads[2].district = 1;
  roads[4].name = std::vector<uint16_t>(31, 48);  // 93 characters
  roads[4].crossings = {{6, 121400100, 31200100}};
  SCity().roads = roads;
  ASSERT_GT(OpenLib(), 0);
  ASSERT_GT(KQPF_CheckAdminCode(pf::kSearchCityCode, 2), 0);
  g_stPoiParams.pstCandList[0] = POICANDIDATE{0, 1, 0};  // road 7's crossing (after road 5's)
  g_stPoiParams.pstCandList[1] = POICANDIDATE{0, 0, 0};
  ASSERT_EQ(KQPF_GetCrossPoiByOff(2), 1);
  ASSERT_EQ(g_stPoiParams.iPoiNum, 2);
  const POI& r = g_stPoiParams.pstPoiList[0];
  EXPECT_EQ(Name(r), Text({7, 8}) + "\xA3\xAD" + Text({3}));
  EXPECT_EQ(r.nRoadNo, 3);
  EXPECT_EQ(r.nPOIType, 800);
  EXPECT_EQ(r.lAdminCode, 310101);
  EXPECT_EQ(r.lDistance, 64 - 4);
  EXPECT_EQ(r.lLon, 121400000);
  const POI& l = g_stPoiParams.pstPoiList[1];
  EXPECT_EQ(l.szName[119], '\0');
  EXPECT_EQ(l.szName[118], '\0');
  // Whole words of road 5 (57 characters), the separator and road 6 within the field.
  std::string expect;
  for (int i = 0; i < 19; ++i) expect += Text({1, 2, 3});
  EXPECT_EQ(Name(l), expect + "\xA3\xAD" + Text({6}));
  g_kqNEGlobal.cLanguage = 1;
  ASSERT_EQ(KQPF_GetCrossPoiByOff(1), 1);
  EXPECT_EQ(Name(g_stPoiParams.pstPoiList[0]),
            "GH\xA3\xAD"
            "C");
}

}  // namespace
