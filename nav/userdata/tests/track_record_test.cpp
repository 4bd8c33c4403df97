// Recording: fix test, distance filter, the 12-fix saves, files and their names, stop, the
// 2000-fix limit, GPS time, and saves that fail.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "geometry.h"
#include "le_codec.h"
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

using kqnav::udfx::Bytes;
using kqnav::udfx::ReadBack;

constexpr uint8_t kFirstTime[6] = {10, 7, 14, 8, 30, 5};

long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

class RecordTest : public UserEnv {
 protected:
  void SetUp() override {
    UserEnv::SetUp();
    g_kqNEGlobal.ulFlags |= KQFLAG_RECORDING;
  }
  // Fixes 50 m apart going north, the first with the time bytes 10 7 14 8 30 5.
  int Feed(int n, int32_t lat0 = kLat) {
    int ok = 0;
    for (int i = 0; i < n; ++i) {
      uint8_t t[6] = {10, 7, 14, 8, 30, static_cast<uint8_t>(5 + i % 50)};
      ok += Track_RecodeGPSData(
          kqnav::udfx::Fix(kLon, lat0 + 450 * (i + fed_), i == 0 && fed_ == 0 ? kFirstTime : t), i,
          0);
    }
    fed_ += n;
    return ok;
  }
  int fed_ = 0;
};

int32_t HeadI32(const Bytes& b, std::size_t off) {
  return kqnav::DecodeI32(b.data() + kTrackOffHead + off);
}

TEST_F(RecordTest, DistanceClassAndRangeDecideWhichFixesAreTaken) {
  // Latitude steps that measure 20 m and 21 m.
  int32_t d20 = 0, d21 = 0;
  for (int32_t d = 150; d < 220 && (d20 == 0 || d21 == 0); ++d) {
    const int32_t m = PUB_CalcDistance(kLon, kLat, kLon, kLat + d);
    if (m == 20 && d20 == 0) d20 = d;
    if (m == 21 && d21 == 0) d21 = d;
  }
  ASSERT_NE(d20, 0);
  ASSERT_NE(d21, 0);
  ASSERT_EQ(Track_RecodeGPSData(kqnav::udfx::Fix(kLon, kLat, kFirstTime), 0, 0), 1);
  EXPECT_EQ(Track_RecodeGPSData(kqnav::udfx::Fix(kLon, kLat + d20, kFirstTime), 0, 0), 1);
  EXPECT_EQ(kqnav::track::Rec().curCount, 1) << "20 m is not more than the minimum";
  EXPECT_EQ(Track_RecodeGPSData(kqnav::udfx::Fix(kLon, kLat + d21, kFirstTime), 0, 0), 1);
  EXPECT_EQ(kqnav::track::Rec().curCount, 2);

  g_ul32ErrorCode = 0;
  EXPECT_EQ(Track_RecodeGPSData(kqnav::udfx::Fix(69999999, kLat + 5000, kFirstTime), 0, 0), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x800001Bu);
  EXPECT_EQ(Track_RecodeGPSData(kqnav::udfx::Fix(70000000, kLat + 5000, kFirstTime), 0, 0), 1);
  EXPECT_EQ(kqnav::track::Rec().curCount, 3);

  g_kqNEGlobal.ulFlags |= KQFLAG_DEMO;
  EXPECT_EQ(Track_RecodeGPSData(kqnav::udfx::Fix(kLon, kLat + 9000, kFirstTime), 0, 0), 0);
}

TEST_F(RecordTest, TwelfthFixWritesTheFileNamedAfterTheFirstFix) {
  Feed(11);
  EXPECT_EQ(kq::userfile::Probe(Trc("100714083005.dat").c_str()), kq::userfile::Status::kMissing);
  Feed(1);
  const Bytes b = ReadBack(Trc("100714083005.dat"));
  ASSERT_EQ(b.size(), 1144u);  // 372 + 12 x 64 + 4
  EXPECT_EQ(HeadI32(b, kHeadOffPointNum), 12);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + kTrackOffHead + kHeadOffStart),
               "100714083005");
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + kTrackOffHead), "100714083005.dat");
  EXPECT_EQ(HeadI32(b, kHeadOffStartLat), kLat);
  EXPECT_EQ(HeadI32(b, kHeadOffEndLat), kLat + 450 * 11);
  EXPECT_EQ(Track_CheckOut("100714083005"), 1);
  // The stored fix is the one received, with its two integers.
  TRACKFIX f;
  kqnav::track::DecodeFix(b.data() + kTrackOffFix + 64 * 3, &f);
  EXPECT_EQ(f.Gps.lLat, kLat + 450 * 3);
  EXPECT_EQ(f.lExtra1, 3);
  EXPECT_EQ(f.Gps.dSpeed, 36.0);
}

TEST_F(RecordTest, StopAppendsTheBufferAndTheNextFixStartsAnotherFile) {
  Feed(17);
  EXPECT_EQ(FileSize(Trc("100714083005.dat")), 372 + 12 * 64 + 4);
  EXPECT_EQ(Track_Stop(), 1);
  const Bytes b = ReadBack(Trc("100714083005.dat"));
  EXPECT_EQ(b.size(), 372u + 17 * 64 + 4);
  EXPECT_EQ(HeadI32(b, kHeadOffPointNum), 17);
  EXPECT_EQ(kqnav::track::Rec().curCount, 17) << "the stopped track stays on the map";

  // A second recording whose first fix has the same second gets a name of its own.
  fed_ = 0;
  Feed(12, kLat + 100000);
  EXPECT_EQ(kqnav::track::Rec().curCount, 12);
  EXPECT_EQ(ReadBack(Trc("100714083005.dat")).size(), b.size()) << "the first recording is kept";
  const Bytes second = ReadBack(Trc("100714083005_1.dat"));
  ASSERT_EQ(second.size(), 1144u);
  EXPECT_EQ(HeadI32(second, kHeadOffStartLat), kLat + 100000);
}

TEST_F(RecordTest, TwoThousandPointsCompleteTheFileAndBecomeTheHistoryTrack) {
  Feed(1999);
  EXPECT_EQ(kqnav::track::Rec().histTrack, nullptr);
  Feed(1);
  const Bytes b = ReadBack(Trc("100714083005.dat"));
  ASSERT_EQ(b.size(), 372u + 2000 * 64 + 4);
  EXPECT_EQ(HeadI32(b, kHeadOffPointNum), 2000);
  ASSERT_NE(kqnav::track::Rec().histTrack, nullptr);
  EXPECT_EQ(kqnav::track::Rec().histTrack[1999].y, kLat + 450 * 1999);
  EXPECT_EQ(kqnav::track::Rec().curCount, 0);
  // The recording goes on in a new file.
  Feed(12);
  EXPECT_EQ(ReadBack(Trc("100714083005.dat")).size(), b.size());
  EXPECT_EQ(kqnav::track::Rec().curCount, 12);
}

TEST_F(RecordTest, FailedSavesKeepTheirFixesAndLeaveThePreviousFileLoadable) {
  const std::string file = Trc("100714083005.dat"), aside = Trc("aside");
  // A first save that dies before its rename leaves no file behind and keeps its fixes.
  kq::userfile::SimulateCrashBeforeRename(true);
  Feed(12);
  EXPECT_EQ(kq::userfile::Probe(file.c_str()), kq::userfile::Status::kMissing);
  kq::userfile::SimulateCrashBeforeRename(false);
  Feed(1);  // the kept buffer is saved before it takes the fix
  EXPECT_EQ(HeadI32(ReadBack(file), kHeadOffPointNum), 12);
  // An append that cannot open its file (a FIFO in its place) keeps its fixes and writes nothing;
  // the file put back is checked and appended to.
  const Bytes before = ReadBack(file);
  ASSERT_EQ(std::rename(file.c_str(), aside.c_str()), 0);
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  Feed(11);
  EXPECT_EQ(ReadBack(aside), before);
  ASSERT_EQ(unlink(file.c_str()), 0);
  ASSERT_EQ(std::rename(aside.c_str(), file.c_str()), 0);
  EXPECT_EQ(Track_CheckOut("100714083005"), 1);
  Feed(1);
  EXPECT_EQ(HeadI32(ReadBack(file), kHeadOffPointNum), 24);
  Track_Stop();
  EXPECT_EQ(HeadI32(ReadBack(file), kHeadOffPointNum), 25);
  EXPECT_EQ(Track_CheckOut("100714083005"), 1);
}

TEST_F(RecordTest, SavesWriteTheRecordersHeadAndStopAtAFileChangedUnderThem) {
  Feed(12);
  ASSERT_EQ(Track_SetTrackShow("100714083005", 1), 1);
  ASSERT_EQ(Track_SetColorIndex("100714083005", 4), 1);
  Feed(12);
  TRACKHEAD h{};
  ASSERT_EQ(Track_Detail("100714083005", &h), 1);
  EXPECT_EQ(h.lPointNum, 24);
  EXPECT_EQ(h.siShow, 0) << "the recorder's head is the truth for its file";
  EXPECT_EQ(h.siColorIndex, 0);
  // A file that is no longer the one written: the save checks it, fails and keeps its fixes.
  const Bytes other = kqnav::udfx::FlipBit(ReadBack(Trc("100714083005.dat")), 4000);
  ASSERT_TRUE(kqnav::udfx::Write(Trc("100714083005.dat"), Bytes(other.begin(), other.end() - 64)));
  Feed(12);
  EXPECT_EQ(ReadBack(Trc("100714083005.dat")).size(), other.size() - 64);
  EXPECT_EQ(kqnav::track::Rec().curCount, 36);
}

TEST_F(RecordTest, RecordingSwitchedOffEmptiesTheBuffer) {
  Feed(5);
  g_kqNEGlobal.ulFlags &= ~KQFLAG_RECORDING;
  EXPECT_EQ(Feed(1), 1);
  g_kqNEGlobal.ulFlags |= KQFLAG_RECORDING;
  Feed(7);
  EXPECT_EQ(kq::userfile::Probe(Trc("100714083005.dat").c_str()), kq::userfile::Status::kMissing);
}

TEST_F(UserEnv, GpsTimeIsCheckedFieldByField) {
  struct Case {
    TIMEINFO t;
    int result;
  } cases[] = {
      {{10, 7, 14, 23, 59, 59}, 1}, {{10, 12, 31, 0, 0, 0}, 1}, {{10, 7, 14, 8, 60, 0}, 0},
      {{10, 7, 14, 24, 0, 0}, 0},   {{10, 13, 1, 0, 0, 0}, 0},  {{10, 7, 32, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    g_ul32ErrorCode = 0;
    EXPECT_EQ(Track_SetGpsTime(c.t), c.result)
        << int(c.t.month) << " " << int(c.t.hour) << ":" << int(c.t.minute);
    EXPECT_EQ(g_ul32ErrorCode, c.result == 1 ? 0u : 0x8000026u);
  }
  EXPECT_EQ(Track_SetGpsTime(TIMEINFO{10, 7, 14, 8, 30, 0}), 1);
  EXPECT_EQ(m_stTime.minute, 30);
  EXPECT_EQ(Track_SetGpsTime(TIMEINFO{}), 1);
  EXPECT_EQ(m_stTime.hour, 0);
}

TEST(TrackTimeText, BytesAboveNinetyNineKeepTheTextAtTwelveDigits) {
  const uint8_t t[6] = {110, 7, 14, 8, 130, 255};
  char text[kHeadTimeSize];
  kqnav::track::TimeText(kqnav::udfx::Fix(kLon, kLat, t), text);
  EXPECT_STREQ(text, "100714083055");
}

}  // namespace
}  // namespace kqnav::testing
