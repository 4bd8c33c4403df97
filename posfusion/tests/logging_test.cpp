// Binary logs: the index search, the seven files, the record layouts read back, and the faults of
// the file handling (emptied logs, open streams, symlinks, long paths, an exhausted index).
#include <gtest/gtest.h>
#include <limits.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "log_lines.h"
#include "log_reader.h"
#include "posfusion/file_logging.h"
#include "posfusion/log_format.h"

namespace {

using posfusion::gen::DeliveryGen;
using posfusion::gen::Motion;
using posfusion::gen::TrackGen;
using posfusion::test::EngineTest;
using posfusion::test::LogLines;
namespace logs = posfusion::logs;

// The name stems of the seven logs; Log() adds the index and ".txt" to form a path.
const char* const kBases[] = {"SvStatus",          "Wps",    "DeliverList", "CompensatedGpsPdr",
                              "CompensatedWpsPdr", "RawGps", "Sensor"};

// Uses lstat so that a symlink counts as existing even when its target doesn't, which the symlink
// test depends on.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Returns -1 for a missing file, so an emptied log (0) and an absent one stay distinct.
long Size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Descriptors of this process open on files below dir.
int OpenBelow(const std::string& dir) {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) {
    char target[512];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    // readlink adds no terminator, so one byte is kept free for it. Entries that aren't links,
    // such as "." and "..", fail here and are skipped.
    const ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
    if (len <= 0) continue;
    target[len] = '\0';
    // The slash test stops a sibling from matching: for /a/log, the path /a/logs/x shares the
    // prefix but has 's' where the slash must be.
    n += std::strncmp(target, dir.c_str(), dir.size()) == 0 && target[dir.size()] == '/';
  }
  closedir(d);
  return n;
}

// Adds helpers for preparing and naming files in the log directory to the engine fixture. They
// don't create the directory unless MakeLogDir is called, so a test can also begin without one.
class LoggingTest : public EngineTest {
 protected:
  void MakeLogDir() { ASSERT_EQ(mkdir(LogDir().c_str(), 0700), 0); }
  void Touch(const std::string& name, const std::string& bytes = "x") {
    ASSERT_TRUE(kq::testing::WriteFile(LogDir() + "/" + name, bytes));
  }
  std::string Log(const std::string& base, int index) const {
    return LogDir() + "/" + base + std::to_string(index) + ".txt";
  }
};

TEST_F(LoggingTest, StartTakesTheFirstIndexWithoutRawGpsLogAndCreatesTheSeven) {
  MakeLogDir();
  Touch("RawGps0.txt");
  Touch("RawGps1.txt");
  // Indexes 0 and 1 are taken by the two files above, so the search must stop at 2.
  Quorin_API_SetFileLoggingStatus(1);
  EXPECT_EQ(g_nLogFileIndex, 2);
  for (const char* base : kBases) {
    EXPECT_TRUE(Exists(Log(base, 2))) << base;
    EXPECT_FALSE(Exists(Log(base, 3))) << base;
  }
  struct stat st;
  ASSERT_EQ(stat(Log("Sensor", 2).c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Quorin_API_SetFileLoggingStatus(0);
  EXPECT_EQ(OpenBelow(LogDir()), 0);
}

// Only the raw GPS name used to be tested, so a log of another kind at the chosen index was
// emptied; now the index is one at which none of the seven exists.
TEST_F(LoggingTest, AnExistingLogOfAnyKindIsNeverEmptied) {
  MakeLogDir();
  Touch("Sensor0.txt", "keep me");
  Touch("Wps1.txt", "and me");
  Quorin_API_SetFileLoggingStatus(1);
  // Sensor0 rules out index 0 and Wps1 rules out index 1, although neither is a raw GPS log.
  EXPECT_EQ(g_nLogFileIndex, 2);
  // "keep me" has 7 bytes and "and me" has 6, so unchanged sizes show that neither file was
  // truncated.
  EXPECT_EQ(Size(Log("Sensor", 0)), 7);
  EXPECT_EQ(Size(Log("Wps", 1)), 6);
}

TEST_F(LoggingTest, AMissingDirectoryIsCreatedOwnerOnlyWithIndex0) {
  // A stale index is planted so that the 0 below must come from the search itself.
  g_nLogFileIndex = 9;
  // The flag is set by hand because the start function is called directly here, not through the
  // API call.
  g_bFileLoggingStatus = 1;
  Quorin_StartFileLogging();
  EXPECT_EQ(g_nLogFileIndex, 0);
  struct stat st;
  ASSERT_EQ(stat(LogDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(Exists(Log("RawGps", 0)));
}

TEST_F(LoggingTest, ADirectoryThatCannotBeCreatedLeavesEveryLogClosed) {
  // Removing the parent folder makes creating the log directory fail, since missing parents aren't
  // created along the way.
  std::filesystem::remove_all(m_root.file("data"));
  // The failure messages are debug lines, so the flag has to be up before logging starts.
  g_bEnableDebugMsg = 1;
  LogLines log;
  Quorin_API_SetFileLoggingStatus(1);
  // Count compares the prefix literally, so the spelling here has to match the message the engine
  // writes.
  EXPECT_EQ(log.Count("[QUORIN] Quorin_FindValidFileIndex(): Fail to create Dirctory"), 1);
  EXPECT_EQ(log.Count("[QUORIN] Quorin_StartSRawGpsLogging(): Fail to create [" + LogDir() +
                      "/RawGps0.txt]"),
            1);
  EXPECT_EQ(g_fpRawGpsDataLog, nullptr);
  EXPECT_EQ(g_fpSvStatusLog, nullptr);
}

TEST_F(LoggingTest, DeliverListEntryOfARotationHoldsTheMode) {
  Quorin_API_SetFileLoggingStatus(1);
  // No GPS fix is delivered in this test, so the synchronisation flag is raised by hand.
  g_bDeliverListSyncAfterGpsFix = 1;
  g_iCurRotationMode = 3;
  Quorin_WriteDeliverListLogging(QUORIN_DELIVER_ROTATION);
  Quorin_WriteDeliverListLogging(9);  // an unknown kind carries 0
  Quorin_API_SetFileLoggingStatus(0);
  // Each entry is two little-endian 32-bit numbers, kind then value: kind 4 with mode 3, then kind
  // 9 with 0.
  const std::vector<uint8_t> expected = {4, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(kq::testing::ReadFile(Log("DeliverList", 0)), expected);
}

TEST_F(LoggingTest, EachSatelliteReportAddsOneRecord) {
  Quorin_API_SetFileLoggingStatus(1);
  const int32_t prn[5] = {3, 7, 9, 12, 30};
  float snr[5] = {10, 40, 20, 30, 25};
  const float elev[5] = {}, azim[5] = {};
  const uint32_t masks[3] = {1, 2, 0};
  for (int k = 1; k <= 4; ++k) {
    Quorin_API_DeliverSvStatus(5, prn, snr, elev, azim, masks);
    // The log is a buffered stream; without the flush the size on disk could lag behind the
    // records written.
    fflush(g_fpSvStatusLog);
    // A record takes 528 bytes, so after the third report the file holds 1584.
    EXPECT_EQ(Size(Log("SvStatus", 0)), k * 528);
  }
}

TEST_F(LoggingTest, StoppingWhileOffWritesNothing) {
  // With debug output on, an empty capture means that nothing was reported, not that the lines
  // were suppressed.
  g_bEnableDebugMsg = 1;
  LogLines log;
  Quorin_StopFileLogging();
  Quorin_API_SetFileLoggingStatus(0);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(Exists(LogDir()));
}

// A second start used to leave the first set open; finalising used to leave the logs open.
TEST_F(LoggingTest, ASecondStartAndFinaliseCloseTheOpenLogs) {
  Quorin_API_SetFileLoggingStatus(1);
  EXPECT_EQ(OpenBelow(LogDir()), 7);
  // The first set now occupies index 0, so the restart moves to 1. Seven open files afterwards,
  // not fourteen, show that the old set was closed.
  Quorin_API_SetFileLoggingStatus(1);
  EXPECT_EQ(g_nLogFileIndex, 1);
  EXPECT_EQ(OpenBelow(LogDir()), 7);
  EXPECT_TRUE(Exists(Log("Sensor", 1)));
  Quorin_API_Initialize(QUORIN_API_MODE_MULTICLIENT);  // the logging reset forgets, so it closes
  EXPECT_EQ(OpenBelow(LogDir()), 0);
  EXPECT_EQ(g_bFileLoggingStatus, 0);
  Quorin_API_SetFileLoggingStatus(1);
  EXPECT_EQ(g_nLogFileIndex, 2);
  Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
  EXPECT_EQ(OpenBelow(LogDir()), 0);
  EXPECT_EQ(g_fpSvStatusLog, nullptr);
}

TEST_F(LoggingTest, SymlinksAreNeverFollowed) {
  kq::testing::TempDir elsewhere;
  // A log name that is a symlink counts as taken; its target is left alone.
  MakeLogDir();
  // The link is dangling on purpose: an open that followed it with creation allowed would make the
  // file "victim", which the check below would reveal.
  ASSERT_EQ(symlink(elsewhere.file("victim").c_str(), Log("Sensor", 0).c_str()), 0);
  Quorin_API_SetFileLoggingStatus(1);
  EXPECT_EQ(g_nLogFileIndex, 1);
  EXPECT_FALSE(Exists(elsewhere.file("victim")));
  Quorin_API_SetFileLoggingStatus(0);

  // A log directory that is a symlink is not entered, nor replaced.
  std::filesystem::remove_all(LogDir());
  ASSERT_EQ(symlink(elsewhere.path().c_str(), LogDir().c_str()), 0);
  Quorin_API_SetFileLoggingStatus(1);
  EXPECT_EQ(g_fpRawGpsDataLog, nullptr);
  EXPECT_FALSE(Exists(elsewhere.file("RawGps0.txt")));
  Quorin_API_SetFileLoggingStatus(0);
}

// A root that makes a log path longer than the system accepts is refused before anything is made.
TEST_F(LoggingTest, ARootTooLongForThePathBufferKeepsLoggingOff) {
  // "/data/gps/SensorAiding/RawGps0.txt" adds 34 bytes to a component of PATH_MAX - 30, so the
  // path exceeds the limit by itself, whatever the length of the temporary root.
  const std::string longRoot = m_root.path() + "/" + std::string(PATH_MAX - 30, 'r');
  posfusion::SetLogRootForTesting(longRoot.c_str());
  Quorin_API_SetFileLoggingStatus(1);
  // The request asked for 1, but the refusal puts the status back to 0.
  EXPECT_EQ(g_bFileLoggingStatus, 0);
  EXPECT_EQ(g_fpDeliverList, nullptr);
  EXPECT_EQ(g_fpRawGpsDataLog, nullptr);
}

// The log folder lies under any root the system accepts, however deep.
TEST_F(LoggingTest, LogsAreWrittenUnderARootDeeperThanAnyOldPathBuffer) {
  const std::string deep = kq::testing::DeepFolder(m_root.path(), 700);
  // Writing this file brings data/gps into being below the deep root; logging then only has to add
  // its own folder.
  ASSERT_TRUE(kq::testing::WriteFile(deep + "/data/gps/.keep", std::string()));
  posfusion::SetLogRootForTesting(deep.c_str());
  Quorin_API_SetFileLoggingStatus(1);
  EXPECT_EQ(g_bFileLoggingStatus, 1);
  EXPECT_NE(g_fpRawGpsDataLog, nullptr);
  EXPECT_TRUE(Exists(deep + "/data/gps/SensorAiding/RawGps0.txt"));
  Quorin_API_SetFileLoggingStatus(0);
}

// With every index taken the search used not to end; it now gives up after one round.
TEST_F(LoggingTest, EveryIndexTakenGivesUpWithLoggingOff) {
  MakeLogDir();
  const int dir = open(LogDir().c_str(), O_DIRECTORY | O_RDONLY);
  ASSERT_GE(dir, 0);
  // Takes the indexes 0 to 65535. Opening relative to the directory descriptor avoids resolving
  // the whole path each time, and closing at once keeps the loop from running out of descriptors.
  for (int i = 0; i < 65536; ++i) {
    const int fd =
        openat(dir, ("RawGps" + std::to_string(i) + ".txt").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  close(dir);
  g_bEnableDebugMsg = 1;
  LogLines log;
  Quorin_API_SetFileLoggingStatus(1);
  EXPECT_EQ(g_bFileLoggingStatus, 0);
  EXPECT_EQ(log.Count("[QUORIN] Quorin_FindValidFileIndex(): No free file index"), 1);
  // Giving up must not fall back to index 0 and create the other logs there.
  EXPECT_FALSE(Exists(Log("Sensor", 0)));
}

// Every record read back equals the engine's record at the time it was delivered.
TEST_F(LoggingTest, RecordsReadBackEqualWhatWasDelivered) {
  // The generators get fixed seeds, so each run delivers the same data.
  TrackGen track(5, 37.5, 127.0, 30, 1.3);
  DeliveryGen sensors(6);
  Quorin_API_SetFileLoggingStatus(1);
  std::vector<PositionDataInfo> raw, compGps, compWps;
  std::vector<WpsDataInfo> wps;
  std::vector<RawSensorInfo> sensor;
  std::vector<SvStatus> sv;
  std::vector<int> kinds;
  // Compares whole records byte by byte, padding included, so the expected values are copied from
  // the engine's own structures.
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int second = 0; second < 8; ++second) {
    for (int k = 0; k < 2; ++k) {
      Deliver(sensors.Packet(Motion{}));
      // A sensor packet is expected in the logs only when the synchronisation flag is up; packets
      // delivered before that leave no record and no list entry.
      if (g_bDeliverListSyncAfterGpsFix != 0) {
        sensor.push_back(g_tRawSensorInfo);
        kinds.push_back(QUORIN_DELIVER_SENSOR);
      }
    }
    // True for seconds 1, 4 and 7, giving three Wi-Fi deliveries in the eight rounds.
    if (second % 3 == 1) {
      Deliver(track.NextWps(60));
      wps.push_back(g_WpsDataInfo);
      kinds.push_back(QUORIN_DELIVER_WPS);
    }
    Deliver(track.NextGps());
    raw.push_back(g_tRawPositionDataInfo);
    kinds.push_back(QUORIN_DELIVER_GPS);
    double pos[3];
    float motion[3];
    int valid, fourth;
    Quorin_API_EncodeOutputData(pos, motion, &valid,
                                &fourth);  // a Wi-Fi pass follows the GPS output
    const int32_t prn[3] = {second, 2, 3};
    float snr[3] = {20, 35, 30};
    const float elev[3] = {1, 2, 3}, azim[3] = {4, 5, 6};
    const uint32_t masks[3] = {7, 8, 9};
    Quorin_API_DeliverSvStatus(3, prn, snr, elev, azim, masks);
    // The engine's copy has been reordered by now, so its first three rows are put back in
    // delivery order while the other fields are kept.
    SvStatus unsorted = g_tSvStatus;  // the log holds the report as delivered
    unsorted.tSvList[0] = {second, 20, 1, 4};
    unsorted.tSvList[1] = {2, 35, 2, 5};
    unsorted.tSvList[2] = {3, 30, 3, 6};
    sv.push_back(unsorted);
    kinds.push_back(QUORIN_DELIVER_SVSTATUS);
  }
  const PositionDataInfo lastGps = g_tCompensatedGpsDataInfo, lastWps = g_tCompensatedWpsDataInfo;
  // Stopping closes the streams, which flushes the buffered records before they are read back.
  Quorin_API_SetFileLoggingStatus(0);

  logs::LogSet set;
  ASSERT_TRUE(logs::ReadLogSet(LogDir(), 0, &set));
  ASSERT_EQ(set.rawGps.size(), raw.size());
  for (size_t i = 0; i < raw.size(); ++i) EXPECT_TRUE(same(set.rawGps[i], raw[i])) << i;
  ASSERT_EQ(set.wps.size(), wps.size());
  for (size_t i = 0; i < wps.size(); ++i) EXPECT_TRUE(same(set.wps[i], wps[i])) << i;
  ASSERT_EQ(set.sensor.size(), sensor.size());
  for (size_t i = 0; i < sensor.size(); ++i) EXPECT_TRUE(same(set.sensor[i], sensor[i])) << i;
  ASSERT_EQ(set.svStatus.size(), sv.size());
  for (size_t i = 0; i < sv.size(); ++i) EXPECT_TRUE(same(set.svStatus[i], sv[i])) << i;
  ASSERT_EQ(set.deliverList.size(), kinds.size());
  uint32_t counts[6] = {};
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(set.deliverList[i].nDeliverKind, kinds[i]) << i;
    // The value is a running number per kind, starting at 1: the second Wi-Fi entry carries 2
    // however many sensor entries lie between.
    EXPECT_EQ(set.deliverList[i].nDeliverValue, ++counts[kinds[i]]) << i;
  }
  ASSERT_FALSE(set.compensatedGps.empty());
  ASSERT_FALSE(set.compensatedWps.empty());
  // The loop doesn't collect the compensated records, so only the last one in each log is compared
  // with the engine's final state.
  EXPECT_TRUE(same(set.compensatedGps.back(), lastGps));
  EXPECT_TRUE(same(set.compensatedWps.back(), lastWps));
}

TEST(LogReader, RejectsPartialRecordsAndMissingFiles) {
  logs::LogSet set;
  // 29 bytes make three records of 8 and a remainder of 5, and the remainder alone is enough for
  // the decoder to refuse the input.
  const std::vector<uint8_t> bytes(8 * 3 + 5, 1);
  EXPECT_FALSE(logs::DecodeLog(logs::LogKind::kDeliverList, bytes.data(), bytes.size(), &set));
  EXPECT_TRUE(logs::DecodeLog(logs::LogKind::kDeliverList, bytes.data(), 24, &set));
  EXPECT_EQ(set.deliverList.size(), 3u);
  // Since all four bytes are 1, the expected value doesn't depend on byte order.
  EXPECT_EQ(set.deliverList[0].nDeliverValue, 0x01010101u);
  EXPECT_FALSE(logs::ReadLogFile("/nonexistent/RawGps0.txt", logs::LogKind::kRawGps, &set));
}

}  // namespace
