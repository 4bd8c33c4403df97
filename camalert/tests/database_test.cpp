// Opening the camera database, its version text, and index words that do
// not describe records inside the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
  const std::string longDir = "/" + std::string(300, 'd') + "/";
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
    ASSERT_TRUE(camalert::fixture::WriteSafeDataFile(path, {PointFrom(kLon, kLat, 0, 100, 3)}, "V2.1"));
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
  EXPECT_EQ(ResultsAt(10000000, -30000000, 50), 0);   // south of the equator: negative sheet number
  EXPECT_EQ(ResultsAt(170000000, 80000000, 50), 0);   // far north-east: beyond the index
  EXPECT_FALSE(camalert::LoadSheet(-5));
  EXPECT_FALSE(camalert::LoadSheet(camalert::kSheetCount));
  QEV_Final();
}

}  // namespace
