// The user's warning points: store, file, and the warning test.
#include <gtest/gtest.h>
#include <limits.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "camalert/file_format.h"
#include "camalert/usp_poi.h"
#include "fixture_writer.h"
#include "kq/fault.h"
#include "kq/user_file.h"
#include "test_support.h"

namespace {

using camtest::Gbk;
using camtest::kLat;
using camtest::kLon;

USPPOI Poi(int lon, int lat, uint16_t type = 1, uint16_t speed = 0, uint16_t angle = 0) {
  USPPOI p{};
  p.stPH.usType = type;
  p.stPH.usSpeed = speed;
  p.stPH.usAngle = angle;
  p.stPH.lLon = lon;
  p.stPH.lLat = lat;
  std::snprintf(p.szName, sizeof p.szName, "point %d", lat);
  return p;
}

int Store(const USPPOI& p, int save) { return USP_StorePOI(&p, save); }
int Delete(const USPPOI& p, int save) { return USP_DeletePOI(&p, save); }

class UspStore : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(USP_Init(dir.path().c_str()), 1); }
  void TearDown() override { USP_Release(); }
  std::string file() const { return dir.file("uspoi.pat"); }
  kq::testing::TempDir dir;
};

TEST_F(UspStore, NewestFirstAndTheOldestFallsOutWhenFull) {
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Store(Poi(kLon, kLat + i), 0), 1);
  ASSERT_EQ(g_iUspCount, 200);
  const int oldest = g_pUspPoi[199].stPH.lLat;
  EXPECT_EQ(oldest, kLat);
  EXPECT_EQ(Store(Poi(kLon, kLat + 1000), 0), 1);
  EXPECT_EQ(g_iUspCount, 200);
  EXPECT_EQ(g_pUspPoi[0].stPH.lLat, kLat + 1000);
  EXPECT_EQ(g_pUspPoi[199].stPH.lLat, kLat + 1);  // slot 199 dropped
  // Same position: replaced in place, count unchanged.
  EXPECT_EQ(Store(Poi(kLon, kLat + 50, 3, 80), 0), 1);
  EXPECT_EQ(g_iUspCount, 200);
  EXPECT_EQ(g_pUspPoi[150].stPH.usSpeed, 80);
}

TEST_F(UspStore, PositionBoundsAndDelete) {
  struct Row {
    int lon, lat, result;
  } rows[] = {{70000000, 15000000, 1},  {140000000, 60000000, 1}, {69999999, 30000000, 0},
              {140000001, 30000000, 0}, {100000000, 14999999, 0}, {100000000, 60000001, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(Store(Poi(r.lon, r.lat), 0), r.result) << r.lon << "," << r.lat;
  ASSERT_EQ(g_iUspCount, 2);
  EXPECT_EQ(Delete(Poi(70000000, 15000000), 0), 1);
  EXPECT_EQ(g_iUspCount, 1);
  EXPECT_EQ(g_pUspPoi[0].stPH.lLon, 140000000);
  EXPECT_EQ(Delete(Poi(70000000, 15000000), 0), 0);
  EXPECT_EQ(USP_StorePOI(nullptr, 0), 0);
}

TEST_F(UspStore, WriteThenReadRoundTripsThroughATemporaryFile) {
  for (int i = 0; i < 3; ++i) Store(Poi(kLon, kLat + i, 1, 40), 0);
  ASSERT_EQ(USP_WriteAllData(), 1);
  const auto bytes = kq::testing::ReadFile(file());
  ASSERT_EQ(bytes.size(), 4u + 140u * 3);
  EXPECT_EQ(camalert::GetLE32(bytes.data()), 3u);
  EXPECT_FALSE(kq::testing::FileExists(file() + ".tmp"));
  struct stat before {};
  ASSERT_EQ(stat(file().c_str(), &before), 0);

  ASSERT_EQ(Store(Poi(kLon, kLat + 9), 1), 1);  // save flag: written again
  struct stat after {};
  ASSERT_EQ(stat(file().c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
  EXPECT_EQ(kq::testing::ReadFile(file()).size(), 4u + 140u * 4);

  const USPPOI first = g_pUspPoi[0];
  std::memset(g_pUspPoi, 0, sizeof(USPPOI) * 4);
  int count = 0;
  USPPOI* recs = nullptr;
  EXPECT_EQ(USP_GetData(&count, &recs, 1), 1);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::memcmp(&recs[0], &first, sizeof first), 0);
  EXPECT_STREQ(recs[3].szName, "point 39900000");
}

// Links planted at the temporary's name or at the file itself are never
// written through; a leftover temporary does not block the save.
TEST_F(UspStore, SaveNeverWritesThroughALink) {
  kq::testing::TempDir elsewhere;
  const std::string target = elsewhere.file("victim");
  const std::vector<uint8_t> victim = {'k', 'e', 'e', 'p'};
  ASSERT_TRUE(kq::testing::WriteFile(target, victim));
  struct Row {
    const char* name;
    std::string at;
  } rows[] = {{"link at the temporary", file() + ".tmp"}, {"link at the file", file()}};
  for (const Row& r : rows) {
    ::unlink(file().c_str());
    ASSERT_EQ(::symlink(target.c_str(), r.at.c_str()), 0) << r.name;
    ASSERT_EQ(Store(Poi(kLon, kLat), 1), 1) << r.name;
    EXPECT_EQ(kq::testing::ReadFile(target), victim) << r.name;
    struct stat st {};
    ASSERT_EQ(::lstat(file().c_str(), &st), 0) << r.name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << r.name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << r.name;
    EXPECT_EQ(st.st_size, 4 + 140) << r.name;
    EXPECT_NE(::lstat((file() + ".tmp").c_str(), &st), 0) << r.name;  // nothing left behind
  }
  // A temporary left by an interrupted save is replaced, not appended to.
  ASSERT_TRUE(kq::testing::WriteFile(file() + ".tmp", std::vector<uint8_t>(500, 1)));
  ASSERT_EQ(USP_WriteAllData(), 1);
  EXPECT_EQ(kq::testing::ReadFile(file()).size(), 4u + 140u);
}

// What a file holds is read as far as it goes, within the store; a file that could not be taken
// whole is kept aside at the next save instead of being replaced by what was read of it.
TEST_F(UspStore, FileCountsAreBoundedByTheStoreAndTheFile) {
  std::vector<USPPOI> recs;
  for (int i = 0; i < 210; ++i) recs.push_back(Poi(kLon, kLat + i));
  const std::string aside = file() + ".damaged";
  struct Row {
    const char* name;
    int32_t countWord;
    size_t records;
    int loaded;
    bool keptAside;
  } rows[] = {
      {"count 250, 210 records", 250, 210, 200, true}, {"count 5, 3 records", 5, 3, 3, true},
      {"negative count, 3 records", -7, 3, 3, true},   {"count 0, 3 records", 0, 3, 3, true},
      {"count 3, 3 records", 3, 3, 3, false},          {"count 0, nothing else", 0, 0, 0, false}};
  for (const Row& r : rows) {
    ::unlink(aside.c_str());
    ASSERT_TRUE(camalert::fixture::WriteUspPoiFile(
        file(), r.countWord,
        std::vector<USPPOI>(recs.begin(), recs.begin() + static_cast<long>(r.records))));
    const auto before = kq::testing::ReadFile(file());
    EXPECT_EQ(USP_ReadAllData(), 1) << r.name;
    EXPECT_EQ(g_iUspCount, r.loaded) << r.name;
    if (r.loaded > 0) {
      EXPECT_EQ(g_pUspPoi[r.loaded - 1].stPH.lLat, kLat + r.loaded - 1) << r.name;
    }
    ASSERT_EQ(USP_WriteAllData(), 1) << r.name;
    EXPECT_EQ(kq::testing::ReadFile(file()).size(), 4u + 140u * r.loaded) << r.name;
    EXPECT_EQ(kq::testing::FileExists(aside), r.keptAside) << r.name;
    if (r.keptAside) {
      EXPECT_EQ(kq::testing::ReadFile(aside), before) << r.name;
    }
  }
  // A record cut short is not loaded.
  ASSERT_TRUE(camalert::fixture::WriteUspPoiFile(file(), 2, {recs[0], recs[1]}));
  auto bytes = kq::testing::ReadFile(file());
  bytes.resize(bytes.size() - 1);
  ASSERT_TRUE(kq::testing::WriteFile(file(), bytes));
  EXPECT_EQ(USP_ReadAllData(), 1);
  EXPECT_EQ(g_iUspCount, 1);
}

// Ten damaged files kept already: a save of a damaged file still goes through, the kept copy
// modified longest ago giving its name to the new one, so that no more than ten are ever kept.
TEST_F(UspStore, TenKeptDamagedFilesNeverBlockASave) {
  const std::vector<USPPOI> recs = {Poi(kLon, kLat), Poi(kLon, kLat + 1)};
  auto name = [&](int n) { return file() + ".damaged" + (n > 0 ? std::to_string(n) : ""); };
  struct Row {
    const char* name;
    int oldest;  // the copy modified longest ago
    int folder;  // a folder under this name (-1: none), older still
  } rows[] = {{"the first name oldest", 0, -1},
              {"a middle name oldest", 7, -1},
              {"the last name oldest", 9, -1},
              {"a folder older still is left alone", 4, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::vector<uint8_t>> kept(kq::userfile::kDamagedNames);
    for (int n = 0; n < kq::userfile::kDamagedNames; ++n) {
      std::filesystem::remove_all(name(n));
      if (n == r.folder) {
        std::filesystem::create_directory(name(n));
      } else {
        kept[n] = std::vector<uint8_t>(n + 1, static_cast<uint8_t>('a' + n));
        ASSERT_TRUE(kq::testing::WriteFile(name(n), kept[n]));
      }
      // Modified a day apart, the oldest (and the folder) earlier than all others.
      const time_t at = n == r.folder ? 1000 : n == r.oldest ? 2000 : 100000 + 86400 * n;
      const struct timespec times[2] = {{at, 0}, {at, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, name(n).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    ASSERT_TRUE(camalert::fixture::WriteUspPoiFile(file(), -1, recs));
    const auto damaged = kq::testing::ReadFile(file());
    ASSERT_EQ(USP_ReadAllData(), 1);
    ASSERT_EQ(Store(Poi(kLon + 1000, kLat), 1), 1);
    EXPECT_EQ(kq::testing::ReadFile(file()).size(), 4u + 140u * 3);
    for (int n = 0; n < kq::userfile::kDamagedNames; ++n) {
      if (n == r.folder) {
        EXPECT_TRUE(std::filesystem::is_directory(name(n)));
        continue;
      }
      EXPECT_EQ(kq::testing::ReadFile(name(n)), n == r.oldest ? damaged : kept[n]) << name(n);
    }
    EXPECT_FALSE(kq::testing::FileExists(name(kq::userfile::kDamagedNames)));
    // The file is sound now: later saves keep nothing more.
    ASSERT_EQ(Store(Poi(kLon + 2000, kLat), 1), 1);
    EXPECT_EQ(kq::testing::ReadFile(name(r.oldest)), damaged);
  }
}

// A damaged count word in front of 150 whole points: every point loads, the next save keeps
// them all (with the new one), and the damaged file stays recoverable beside it, kept only once.
TEST_F(UspStore, ADamagedCountWordLosesNoPointAtTheNextSave) {
  std::vector<USPPOI> recs;
  for (int i = 0; i < 150; ++i) recs.push_back(Poi(kLon, kLat + i));
  ASSERT_TRUE(camalert::fixture::WriteUspPoiFile(file(), -1, recs));
  const auto damaged = kq::testing::ReadFile(file());
  ASSERT_EQ(damaged.size(), 21004u);

  USP_Release();
  ASSERT_EQ(USP_Init(dir.path().c_str()), 1);
  EXPECT_EQ(g_iUspCount, 150);
  ASSERT_EQ(Store(Poi(kLon + 1000, kLat), 1), 1);
  USP_Release();
  EXPECT_EQ(kq::testing::ReadFile(file() + ".damaged"), damaged);

  ASSERT_EQ(USP_Init(dir.path().c_str()), 1);
  ASSERT_EQ(g_iUspCount, 151);
  EXPECT_EQ(g_pUspPoi[0].stPH.lLon, kLon + 1000);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(g_pUspPoi[1 + i].stPH.lLat, kLat + i) << i;
  ASSERT_EQ(Store(Poi(kLon + 2000, kLat), 1), 1);  // a sound file now: nothing more kept aside
  EXPECT_FALSE(kq::testing::FileExists(file() + ".damaged1"));
  EXPECT_EQ(kq::testing::ReadFile(file()).size(), 4u + 140u * 152);
}

TEST(UspInit, PathRulesAndMissingFile) {
  kq::testing::TempDir dir;
  EXPECT_EQ(USP_Init(nullptr), 0);
  EXPECT_EQ(USP_Init(std::string(PATH_MAX - 1, 'a').c_str()), 0);  // no room for a separator
  ASSERT_EQ(USP_Init(dir.path().c_str()), 1);                      // missing file: empty store
  EXPECT_EQ(std::string(g_szUspPath), dir.path() + "/");
  EXPECT_EQ(g_iUspCount, 0);
  EXPECT_EQ(USP_ReadAllData(), 0);
  USP_Release();
  EXPECT_EQ(USP_WriteAllData(), 0);
  EXPECT_EQ(USP_StorePOI(nullptr, 0), 0);
  int count = -1;
  EXPECT_EQ(USP_GetSoundPOI(90, 50, kLon, kLat, &count, nullptr, nullptr, 0), -1);
}

// The points' folder is any folder of the system, however deep: saved there and read back.
TEST(UspInit, PointsLiveInAFolderDeeperThanAnyOldPathBuffer) {
  kq::testing::TempDir dir;
  const std::string deep = kq::testing::DeepFolder(dir.path(), 700);
  ASSERT_EQ(USP_Init(deep.c_str()), 1);
  EXPECT_EQ(std::string(g_szUspPath), deep + "/");
  ASSERT_EQ(Store(Poi(kLon, kLat), 1), 1);
  USP_Release();
  ASSERT_EQ(USP_Init(deep.c_str()), 1);
  EXPECT_EQ(g_iUspCount, 1);
  EXPECT_TRUE(kq::testing::FileExists(deep + "/uspoi.pat"));
  USP_Release();
}

TEST(UspInit, RecordArrayThatCannotBeHadFailsTheStart) {
  kq::testing::TempDir dir;
  USP_Release();
  camalert::SetUspAllocFailure(0);
  EXPECT_EQ(USP_Init(dir.path().c_str()), 0);
  camalert::SetUspAllocFailure(-1);
  EXPECT_EQ(g_pUspPoi, nullptr);
  USPPOI p = Poi(kLon, kLat);
  EXPECT_EQ(USP_StorePOI(&p, 0), 0);  // no store
  // The next start has its memory.
  ASSERT_EQ(USP_Init(dir.path().c_str()), 1);
  EXPECT_EQ(USP_StorePOI(&p, 0), 1);
  USP_Release();
}

// Warning sentences for a point ahead of a vehicle heading north (course 90).
TEST_F(UspStore, WarningSentences) {
  struct Row {
    const char* name;
    int lang;
    uint16_t type, speed;
    int metres;
    uint16_t v;
    std::string expected;
  } rows[] = {
      {"english 126 m rounds up", 130, 1, 40, 126, 50,
       "[n2]in about 150meter restriction camera is located,the speed limit 40 kilometers per "
       "hour[n0],speeding"},
      {"english 125 m rounds down", 130, 1, 40, 125, 30,
       "[n2]in about 100meter restriction camera is located,the speed limit 40 kilometers per "
       "hour[n0]"},
      {"english 20 m", 130, 1, 40, 20, 30,
       "[n2]restriction camera ahread ,the speed limit 40 kilometers per hour[n0]"},
      {"english no limit", 130, 1, 0, 120, 50, "[n2]in about 100meter a camera is located[n0]"},
      {"english sign", 130, 3, 60, 50, 70,
       "[n2]speed limit ahead,60kilometers per hour[n0],speeding"},
      {"chinese 20 m", 129, 1, 40, 20, 50, Gbk("[n2]前方有限速摄象头，限速40公里[n0]，您已超速")},
      {"chinese 126 m no limit", 129, 1, 0, 126, 50, Gbk("[n2]前方大约150米有摄象头[n0]")},
      {"chinese sign limit 0", 129, 3, 0, 50, 50, Gbk("[n2]前方限速0公里[n0]")},
  };
  for (const Row& r : rows) {
    int lon = 0, lat = 0;
    ASSERT_TRUE(camalert::fixture::PointAt(kLon, kLat, 0, r.metres, &lon, &lat));
    g_iUspCount = 0;
    ASSERT_EQ(Store(Poi(lon, lat, r.type, r.speed), 0), 1);
    USP_SetLangType(r.lang);
    char text[256] = {};
    EXPECT_EQ(USP_GetSoundPOI(90, r.v, kLon, kLat, nullptr, nullptr, text, sizeof text), 0)
        << r.name;
    EXPECT_EQ(std::string(text), r.expected) << r.name;
  }
}

TEST_F(UspStore, WarnedOnceUntilBehindAndDirectionFilter) {
  int lon = 0, lat = 0;
  ASSERT_TRUE(camalert::fixture::PointAt(kLon, kLat, 0, 150, &lon, &lat));
  Store(Poi(lon, lat, 1, 60), 0);
  USP_SetLangType(130);
  char text[256] = {};
  EXPECT_EQ(USP_GetSoundPOI(90, 50, kLon, kLat, nullptr, nullptr, text, sizeof text), 0);
  EXPECT_EQ(g_pUspPoi[0].stPH.ucFlag, 2);
  text[0] = '\0';
  EXPECT_EQ(USP_GetSoundPOI(90, 50, kLon, kLat + 100, nullptr, nullptr, text, sizeof text), -1);
  EXPECT_EQ(text[0], '\0');
  // Heading south the camera is behind: its state drops back to 1, then it can be warned again.
  EXPECT_EQ(USP_GetSoundPOI(270, 50, kLon, kLat + 100, nullptr, nullptr, text, sizeof text), -1);
  EXPECT_EQ(g_pUspPoi[0].stPH.ucFlag, 1);
  EXPECT_EQ(USP_GetSoundPOI(90, 50, kLon, kLat + 200, nullptr, nullptr, text, sizeof text), 0);

  // A point for eastbound traffic is warned of only when heading within 45 degrees of east.
  g_iUspCount = 0;
  Store(Poi(lon, lat, 1, 60, 90), 0);
  EXPECT_EQ(USP_IsOutCondition(kLon, kLat, 90, lon, lat, 90), 3);
  EXPECT_EQ(USP_GetSoundPOI(90, 50, kLon, kLat, nullptr, nullptr, text, sizeof text), -1);
  EXPECT_EQ(USP_IsOutCondition(kLon, kLat, 90, lon, lat, 0), 0);
  EXPECT_EQ(USP_IsOutCondition(kLon, kLat, 90, kLon, kLat, 0), 0);  // at the position: no asin(0/0)
}

TEST_F(UspStore, SpeedingSwitchedOffAndBoundedText) {
  int lon = 0, lat = 0;
  ASSERT_TRUE(camalert::fixture::PointAt(kLon, kLat, 0, 126, &lon, &lat));
  Store(Poi(lon, lat, 1, 40), 0);
  USP_SetLangType(130);
  EXPECT_EQ(USP_SetLangType(66), 1);
  EXPECT_EQ(USP_SetLangType(7), 0);
  char text[20];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(USP_GetSoundPOI(90, 50, kLon, kLat, nullptr, nullptr, text, sizeof text), 0);
  EXPECT_EQ(std::string(text),
            std::string("[n2]in about 150met"));  // cut to the buffer, terminated
}

// Saves cut short: each write, sync, rename and unlink of a save under the points' folder failed
// or killed in turn, in a child that stores one point with the save flag. The earlier file stays
// whole or the new one is, the result says which, a damaged earlier file is still kept aside
// whole, and the next good save leaves nothing else behind.
constexpr const char kUspFolderVariable[] = "USP_WALK_FOLDER";

int StoreOneAndSave(const std::string& folder) {
  if (USP_Init(folder.c_str()) != 1) return -1;
  const int r = Store(Poi(kLon + 500, kLat), 1);
  USP_Release();
  return r;
}

TEST(UspSaveChild, StoresAPointAndSaves) {
  if (!kq::testing::InFaultChild()) GTEST_SKIP();
  const char* folder = std::getenv(kUspFolderVariable);
  ASSERT_NE(folder, nullptr);
  kq::testing::ReportSaveResult(StoreOneAndSave(folder));
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

// Every counted call failed with EIO (and killed), then the writes alone failed with ENOSPC.
struct UspWalk {
  const char* calls;
  int error;
} constexpr kUspWalks[] = {{"write,fsync,rename,unlink", EIO}, {"write", ENOSPC}};

TEST(UspSaveFaults, EveryStepFailedOrKilledLeavesOneWholeFile) {
  using kq::testing::FaultAction;
  for (const UspWalk& walk : kUspWalks) {
    for (const bool damaged : {false, true}) {
      kq::testing::TempDir dir;
      const std::string file = dir.file("uspoi.pat"), aside = file + ".damaged";
      std::vector<USPPOI> recs;
      for (int i = 0; i < 3; ++i) recs.push_back(Poi(kLon, kLat + i));
      auto reset = [&] {
        ASSERT_TRUE(camalert::fixture::WriteUspPoiFile(file, damaged ? -1 : 3, recs));
        ::unlink(aside.c_str());
      };
      reset();
      const auto earlier = kq::testing::ReadFile(file);
      ASSERT_EQ(StoreOneAndSave(dir.path()), 1);
      const auto fresh = kq::testing::ReadFile(file);
      ASSERT_EQ(fresh.size(), 4u + 140u * 4);
      kq::testing::SaveFiles files{{file}, {earlier}, {fresh}};
      // A damaged file is never replaced unless it is kept aside whole.
      if (damaged) files.aside = aside;
      std::string survived;
      const long steps = kq::testing::WalkFaults(
          [&](kq::testing::Fault f) {
            f.calls = walk.calls;
            return kq::testing::RunTestWithFault(
                "UspSaveChild.StoresAPointAndSaves", f,
                {std::string(kUspFolderVariable) + "=" + dir.path()});
          },
          dir.path(),
          [&](long step, FaultAction action, const kq::testing::Outcome& o) {
            const std::string what = kq::testing::Describe(step, action, walk.error) +
                                     (damaged ? ", damaged earlier file" : "");
            const auto checked = kq::testing::CheckSaveStep(files, step, action, o, what);
            for (const std::string& failure : checked.failures) ADD_FAILURE() << failure;
            survived += checked.summary;
            ASSERT_EQ(StoreOneAndSave(dir.path()), 1) << what;
            EXPECT_EQ(kq::testing::ReadFile(file), fresh) << what;
            std::set<std::string> expected = {"uspoi.pat"};
            if (damaged) expected.insert("uspoi.pat.damaged");
            EXPECT_EQ(NamesIn(dir.path()), expected) << what;
            if (damaged) {
              EXPECT_EQ(kq::testing::ReadFile(aside), earlier) << what;
            }
          },
          reset, walk.error);
      EXPECT_GE(steps, 1);
      std::printf("user points save (%s, %s)%s: %ld steps;%s\n", walk.calls,
                  std::strerror(walk.error), damaged ? " over a damaged file" : "", steps,
                  survived.c_str());
    }
  }
}

}  // namespace
