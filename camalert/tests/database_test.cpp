// Opening the camera database, its version text, and index words that do
// not describe records inside the file.
#include <gtest/gtest.h>
#include <limits.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "camalert/file_format.h"
#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "fixture_writer.h"
#include "test_support.h"

namespace {

using camtest::CamDb;
using camtest::kLat;
using camtest::kLon;
using camtest::PointFrom;

int ResultsAt(int lon, int lat, int s) {
  SafeData* results = nullptr;
  MarkSafeData* nearby = nullptr;
  int nearbyCount = -1;
  return GetSafeInfo(lon, lat, 0, s, &nearbyCount, 2, &results, &nearby);
}

TEST(Database, GeneratedFileOpensWithItsVersion) {
  CamDb db({PointFrom(kLon, kLat, 0, 100, 3)}, "V2.1 2024-01");
  EXPECT_EQ(db.initResult(), 1);
  char v1[16], v2[16];
  EXPECT_EQ(QEV_GetEVersion(v1, v2), 1);
  EXPECT_EQ(std::string(v1, 12), "V2.1 2024-01");
  EXPECT_EQ(std::memcmp(v1, v2, 16), 0);
  EXPECT_EQ(QEV_GetEVersion(v1, nullptr), 1);
  EXPECT_EQ(QEV_GetEVersion(nullptr, nullptr), 0);
  EXPECT_EQ(ResultsAt(kLon, kLat, 50), 1);
}

TEST(Database, VersionTextMustLookLikeAVersion) {
  struct Row {
    const char* text;
    bool kept;
  } rows[] = {{"V2.1", true}, {"v10.3", true}, {"2.10", false}, {"Vx21", false}, {"", false}};
  for (const Row& r : rows) {
    CamDb db({PointFrom(kLon, kLat, 0, 100, 3)}, r.text);
    ASSERT_EQ(db.initResult(), 1) << r.text;
    char v[16];
    std::memset(v, 'x', sizeof v);
    ASSERT_EQ(QEV_GetEVersion(v, nullptr), 1);
    char expected[16] = {};
    if (r.kept) std::memcpy(expected, r.text, std::min(std::strlen(r.text), sizeof expected));
    EXPECT_EQ(std::memcmp(v, expected, 16), 0) << r.text;
    EXPECT_EQ(ResultsAt(kLon, kLat, 50), 1) << "database still usable with version " << r.text;
  }
}

TEST(Database, MissingShortOrOverlongPathFailsAndSearchFindsNothing) {
  kq::testing::TempDir dir;
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("safedata.pat"), std::string("V2.1")));  // < 16 bytes
  const std::string longDir = "/" + std::string(PATH_MAX, 'd') + "/";  // no such path exists
  const std::string cases[] = {dir.path() + "/missing/", dir.path() + "/", longDir};
  for (const std::string& path : cases) {
    EXPECT_EQ(QEV_Initialize(path.c_str()), 0) << path.size();
    char v[16];
    EXPECT_EQ(QEV_GetEVersion(v, v), 0);
    const camtest::Fix fix = camtest::Search(kLon, kLat, camtest::kCourseNorth, 0);
    EXPECT_EQ(fix.count, 0);
    EXPECT_EQ(ResultsAt(kLon + 10, kLat, 50), 0);
    QEV_Final();
  }
  EXPECT_EQ(QEV_Initialize(nullptr), 0);
  QEV_Final();
}

// The database folder is any folder of the system, however deep.
TEST(Database, LoadsFromAFolderDeeperThanAnyOldPathBuffer) {
  kq::testing::TempDir dir;
  const std::string deep = kq::testing::DeepFolder(dir.path(), 700) + "/";
  ASSERT_TRUE(camalert::fixture::WriteSafeDataFile(deep + "safedata.pat",
                                                   {PointFrom(kLon, kLat, 0, 100, 3)}, "V2.1"));
  ASSERT_EQ(QEV_Initialize(deep.c_str()), 1);
  EXPECT_EQ(ResultsAt(kLon, kLat, 50), 1);
  QEV_Final();
}

TEST(Database, SearchAfterFinalFindsNothing) {
  {
    CamDb db({PointFrom(kLon, kLat, 0, 100, 3)});
    ASSERT_EQ(ResultsAt(kLon, kLat, 50), 1);
  }
  char v[16];
  EXPECT_EQ(QEV_GetEVersion(v, nullptr), 0);
  EXPECT_EQ(ResultsAt(kLon, kLat + 10, 50), 0);
  EXPECT_TRUE(m_gpSafeData.empty());
}

// Index words of the vehicle's sheet rewritten to values a damaged file could hold.
TEST(Database, BadIndexWordsGiveNoRecordsAndNoCrash) {
  const int sheet = GetOneSafeDataOffset(kLon, kLat);
  struct Row {
    const char* name;
    int32_t start;  // 0: keep
    int32_t end;
  } rows[] = {
      {"end before start", 0, 8},
      {"end past the file", 0, 0x7ffffff0},
      {"end inside the version text", 0, -16},  // relative: file size - 8
      {"negative start", -12, 0},
      {"start zero", 1, 0},
  };
  for (const Row& r : rows) {
    kq::testing::TempDir dir;
    const std::string path = dir.file("safedata.pat");
    ASSERT_TRUE(
        camalert::fixture::WriteSafeDataFile(path, {PointFrom(kLon, kLat, 0, 100, 3)}, "V2.1"));
    auto bytes = kq::testing::ReadFile(path);
    uint8_t* words = bytes.data() + 4 * static_cast<size_t>(sheet);
    if (r.start == -12) camalert::PutLE32(words, static_cast<uint32_t>(-12));
    if (r.start == 1) camalert::PutLE32(words, 0);
    if (r.end == 8) camalert::PutLE32(words + 4, 8);
    if (r.end == 0x7ffffff0) camalert::PutLE32(words + 4, 0x7ffffff0);
    if (r.end == -16) camalert::PutLE32(words + 4, static_cast<uint32_t>(bytes.size() - 8));
    ASSERT_TRUE(kq::testing::WriteFile(path, bytes));
    ASSERT_EQ(QEV_Initialize((dir.path() + "/").c_str()), 1) << r.name;
    EXPECT_EQ(ResultsAt(kLon, kLat, 50), 0) << r.name;
    QEV_Final();
  }
}

TEST(Database, IndexCutShortAndSheetsOutsideTheGrid) {
  kq::testing::TempDir dir;
  // A file holding only part of the index: sheets beyond it have no data.
  std::vector<uint8_t> bytes(4000 + 16, 0);
  std::memcpy(bytes.data() + 4000, "V1.0", 4);
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("safedata.pat"), bytes));
  ASSERT_EQ(QEV_Initialize((dir.path() + "/").c_str()), 1);
  EXPECT_EQ(ResultsAt(kLon, kLat, 50), 0);
  EXPECT_EQ(ResultsAt(10000000, -30000000, 50), 0);  // south of the equator: negative sheet number
  EXPECT_EQ(ResultsAt(170000000, 80000000, 50), 0);  // far north-east: beyond the index
  EXPECT_FALSE(camalert::LoadSheet(-5));
  EXPECT_FALSE(camalert::LoadSheet(camalert::kSheetCount));
  QEV_Final();
}

// Sheets are held in memory with a grid over their records: a box query must
// give exactly the records a scan of the sheet in file order gives, for boxes
// inside, across and outside the records' extent, and after a held sheet was
// dropped for others and read again.
TEST(Database, HeldSheetsAnswerBoxesLikeAScan) {
  std::mt19937 rng(7);
  const int home = GetOneSafeDataOffset(kLon, kLat);
  std::map<int, std::vector<SafeData>> sheets;
  // One dense sheet whose records spread well beyond its own extent (the grid
  // coarsens to cover them), with repeated places and a few on one spot.
  auto& dense = sheets[home];
  for (int i = 0; i < 3000; ++i) {
    const int lon = kLon - 250000 + static_cast<int>(rng() % 500001);
    const int lat = kLat - 400000 + static_cast<int>(rng() % 800001);
    dense.push_back(
        SafeData{static_cast<uint8_t>(1 + i % 6), 0, static_cast<int16_t>(rng() % 360), lon, lat});
  }
  for (int i = 0; i < 5; ++i) dense.push_back(SafeData{3, 0, 0, kLon, kLat});
  dense.push_back(dense[17]);
  // Twenty small sheets to the east: more than are ever held at once.
  for (int k = 1; k <= 20; ++k) {
    for (int i = 0; i < 4; ++i)
      sheets[home + k].push_back(SafeData{3, 0, 0, kLon + k * 130000 + i * 700, kLat + i * 300});
  }
  kq::testing::TempDir dir;
  ASSERT_TRUE(camalert::fixture::WriteSafeDataSheets(dir.file("safedata.pat"), sheets, "V2.1"));
  ASSERT_EQ(QEV_Initialize((dir.path() + "/").c_str()), 1);

  auto scan = [&](int n, int lon, int lat, int r) {
    std::vector<SafeData> out;
    for (const SafeData& p : sheets[n]) {
      if (!SafePartlyPtNoInDistance(p.CamXLon, p.CamYLat, lon, lat, r)) out.push_back(p);
    }
    return out;
  };
  auto same = [](const std::vector<SafeData>& a, const std::vector<SafeData>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const SafeData& x, const SafeData& y) {
             return camalert::IsSamePoint(x, y);
           });
  };
  std::vector<SafeData> got;
  int nonEmpty = 0;
  for (int q = 0; q < 2000; ++q) {
    // Half the boxes around a record (on its exact edge now and then), half anywhere near.
    int lon, lat;
    const int r = (q % 3 == 0) ? 200 : (q % 3 == 1) ? 400 : 600;
    if (q % 2 == 0) {
      const SafeData& p = dense[rng() % dense.size()];
      const int edge = static_cast<int>(r * 16.835742);
      lon = p.CamXLon + ((q % 8 == 0) ? edge : static_cast<int>(rng() % 2001) - 1000);
      lat = p.CamYLat + static_cast<int>(rng() % 2001) - 1000;
    } else {
      lon = kLon - 300000 + static_cast<int>(rng() % 600001);
      lat = kLat - 450000 + static_cast<int>(rng() % 900001);
    }
    got.clear();
    ASSERT_TRUE(camalert::SheetBoxRecords(home, lon, lat, r, &got));
    const std::vector<SafeData> want = scan(home, lon, lat, r);
    ASSERT_TRUE(same(got, want)) << "query " << q << " at " << lon << "," << lat << " r " << r
                                 << ": " << got.size() << " vs " << want.size();
    nonEmpty += want.empty() ? 0 : 1;
    // Walk the small sheets too, so the dense one is dropped and read again.
    const int k = 1 + q % 20;
    const SafeData& p = sheets[home + k][static_cast<size_t>(q) % 4];
    got.clear();
    ASSERT_TRUE(camalert::SheetBoxRecords(home + k, p.CamXLon, p.CamYLat, 200, &got));
    ASSERT_TRUE(same(got, scan(home + k, p.CamXLon, p.CamYLat, 200))) << "sheet +" << k;
  }
  EXPECT_GT(nonEmpty, 1000);
  got.clear();
  EXPECT_FALSE(
      camalert::SheetBoxRecords(home - 1, kLon, kLat, 600, &got));  // a sheet without records
  EXPECT_TRUE(got.empty());
  QEV_Final();
}

}  // namespace
