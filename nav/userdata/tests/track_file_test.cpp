// Whole track files: names and paths, check, conversion of the older layout, renaming, heads.
#include <cstring>

#include "le_codec.h"
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

using kqnav::udfx::Bytes;
using kqnav::udfx::ReadBack;

TEST_F(UserEnv, TrackNamesBecomePathsOnlyInsideTheTrackFolder) {
  char path[KQ_MAX_PATH];
  const std::string long199(199, 'a'), long200(200, 'a');
  struct Case {
    const char* name;
    bool ok;
    std::string path;
  } cases[] = {
      {"trip", true, trc_ + "trip.dat"},
      {"trip.dat", true, trc_ + "trip.dat"},
      {"a.dat.old", true, trc_ + "a.dat.old"},
      {long199.c_str(), true, trc_ + long199 + ".dat"},  // the name limit, not the path's
      {long200.c_str(), false, ""},
      {"../trip", false, ""},
      {"..", false, ""},
      {"sub/trip", false, ""},
      {"sub\\trip", false, ""},
      {"", false, ""},
      {nullptr, false, ""},
  };
  // A name that already holds .dat, even in the middle, gets no second one, which is why a.dat.old
  // keeps its ending. The limit of 199 characters counts the name as passed: with .dat added, the
  // file name has 203.
  for (const Case& c : cases) {
    EXPECT_EQ(kqnav::track::TrackPath(c.name, path), c.ok) << (c.name ? c.name : "(null)");
    if (c.ok) {
      EXPECT_EQ(std::string(path), c.path);
    }
  }
  // A path that does not fit the path buffer is refused, never cut: the track folder's text is
  // set 10 bytes short of the buffer ("abcd.dat" fits, "abcdefghijk.dat" does not).
  const std::string saved = m_pcTrackPath;
  // trc_, the run of d and the slash add up to KQ_MAX_PATH - 11 characters. With abcd.dat and the
  // terminating zero that makes KQ_MAX_PATH - 2 bytes, with abcdefghijk.dat KQ_MAX_PATH + 5. trc_
  // may have at most KQ_MAX_PATH - 12 characters, or the unsigned subtraction wraps.
  const std::string folder = trc_ + std::string(KQ_MAX_PATH - 11 - trc_.size() - 1, 'd') + "/";
  ASSERT_EQ(folder.size(), KQ_MAX_PATH - 11);
  std::snprintf(m_pcTrackPath, sizeof m_pcTrackPath, "%s", folder.c_str());
  // The folder of d is never created: TrackPath builds its text without needing the folder to
  // exist. EXPECT rather than ASSERT lets a failure still reach the line that restores the track
  // path.
  EXPECT_TRUE(kqnav::track::TrackPath("abcd", path));
  EXPECT_FALSE(kqnav::track::TrackPath("abcdefghijk", path));
  std::snprintf(m_pcTrackPath, sizeof m_pcTrackPath, "%s", saved.c_str());
}

// The name limit is the name's own: a track of the longest name is written, checked and read back
// under a user folder far deeper than any old path buffer held.
TEST_F(UserEnv, TheLongestTrackNameWorksUnderADeepUserFolder) {
  // The track code is stopped first and started again once the copied root is in place, so that it
  // works in the deep folder. trc_ has to be changed by hand as well, since the test's own paths
  // are built from it.
  Track_Quit();
  const std::string deep = kq::testing::DeepFolder(dir_.path(), 700) + "/";
  ASSERT_GT(deep.size(), 700u);
  ASSERT_TRUE(kqnav::CopyRoot(g_pcMapDir, deep.c_str()));
  ASSERT_EQ(Track_Init(), 1);
  trc_ = deep + "trc/";
  const std::string name(kHeadNameSize - 1, 't');
  WriteTrack(name, kqnav::udfx::Line(3, kLon, kLat, 0, 300));
  EXPECT_EQ(Track_CheckOut(name.c_str()), 1);
  TRACKHEAD h;
  ASSERT_EQ(Track_Detail(name.c_str(), &h), 1);
  EXPECT_EQ(std::string(h.szName), name);
  EXPECT_EQ(h.lPointNum, 3);
  EXPECT_EQ(Track_ReName(name.c_str(), "short"), 1);
  EXPECT_TRUE(kq::testing::FileExists(trc_ + "short.dat"));
}

TEST_F(UserEnv, NoTrackNameMeetsTheTemporaryOfAnotherFile) {
  WriteTrack("x", kqnav::udfx::Line(3, kLon, kLat, 0, 300));
  TRACKHEAD h{};
  // x.dat.tmp is a valid track name and also a likely name for the temporary of x.dat. The two
  // calls below that change x.dat must leave this file sound. Its head has an empty name, which
  // the check accepts.
  ASSERT_TRUE(kqnav::udfx::Write(
      Trc("x.dat.tmp"), kqnav::udfx::TrackFile(h, kqnav::udfx::Line(4, kLon, kLat, 0, 300))));
  ASSERT_EQ(Track_SetTrackShow("x", 1), 1);
  EXPECT_EQ(Track_CheckOut("x.dat.tmp"), 1);
  EXPECT_EQ(Track_ReName("x", "y"), 1);
  EXPECT_EQ(Track_CheckOut("x.dat.tmp"), 1);
}

TEST_F(UserEnv, OldLayoutIsConvertedOnItsFirstCheck) {
  // Two steps of 300 and 200 lead from the first of the three fixes to the last, hence the end at
  // kLon + 600 and kLat + 400 below.
  const auto fixes = kqnav::udfx::Line(3, kLon, kLat, 300, 200);
  const Bytes old = kqnav::udfx::OldTrackFile("drive", "100714083005", "100714083007", 9, fixes);
  ASSERT_EQ(old.size(), 540u);
  ASSERT_TRUE(kqnav::udfx::Write(Trc("drive.dat"), old));
  EXPECT_EQ(Track_CheckOut("drive"), 1);
  const Bytes b = ReadBack(Trc("drive.dat"));
  ASSERT_EQ(b.size(), 568u);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 4), "V 2.00");
  TRACKHEAD h;
  ASSERT_EQ(Track_Detail("drive", &h), 1);
  EXPECT_STREQ(h.szName, "drive");
  EXPECT_STREQ(h.szStartTime, "100714083005");
  EXPECT_STREQ(h.szEndTime, "100714083007");
  EXPECT_EQ(h.siColorIndex, 9);
  EXPECT_EQ(h.siShow, 0);
  EXPECT_EQ(h.lPointNum, 3);
  EXPECT_EQ(h.lStartLon, kLon);
  EXPECT_EQ(h.lEndLon, kLon + 600);
  EXPECT_EQ(h.lEndLat, kLat + 400);
  // An old file whose length does not fit its count is not converted.
  Bytes bad = old;
  // A count of 4 stands over three records. The old layout has no check code, so the length is
  // what gives the wrong count away.
  kqnav::EncodeI32(bad.data() + kOldOffCount, 4);
  ASSERT_TRUE(kqnav::udfx::Write(Trc("bad.dat"), bad));
  EXPECT_EQ(Track_CheckOut("bad"), 0);
  EXPECT_EQ(ReadBack(Trc("bad.dat")), bad);
}

TEST_F(UserEnv, DamagedFilesFailTheirCheckAndAreLeftAsTheyAre) {
  WriteTrack("trip", kqnav::udfx::Line(5, kLon, kLat, 0, 300));
  const Bytes good = ReadBack(Trc("trip.dat"));
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"last byte changed",
       [&] {
         Bytes b = good;
         b.back() ^= 1;
         return b;
       }()},
      {"cut short", Bytes(good.begin(), good.end() - 64)},
      {"count above the records", kqnav::udfx::Resealed(good, kTrackOffHead + kHeadOffPointNum, 6)},
      {"negative count", kqnav::udfx::Resealed(good, kTrackOffHead + kHeadOffPointNum, -1)},
      {"three bytes", Bytes{1, 2, 3}},
      {"empty", Bytes{}},
  };
  // The two resealed cases carry a correct check code, so they are refused for the count alone: 6
  // does not fit five records, and -1 is no count at all.
  for (const Case& c : cases) {
    ASSERT_TRUE(kqnav::udfx::Write(Trc("trip.dat"), c.bytes));
    EXPECT_EQ(Track_CheckOut("trip"), 0) << c.what;
    TRACKHEAD h{};
    EXPECT_EQ(Track_GetTrackInfo("trip.dat", &h), 0) << c.what;
    EXPECT_EQ(Track_LoadTrack("trip", 0), 0) << c.what;
    EXPECT_EQ(ReadBack(Trc("trip.dat")), c.bytes) << c.what << ": a reader never empties the file";
  }
  EXPECT_EQ(Track_CheckOut("missing"), 0);
  // Emptying on request leaves a zero-length file under the name.
  EXPECT_EQ(Track_DeleteFile("trip"), 1);
  EXPECT_EQ(ReadBack(Trc("trip.dat")).size(), 0u);
  EXPECT_EQ(Track_DeleteFile("missing"), 0);
}

TEST_F(UserEnv, HeadForTheCallerAndVersionOfDetail) {
  WriteTrack("trip", kqnav::udfx::Line(4, kLon, kLat, 0, 300), 1);
  TRACKHEAD h;
  // The filling shows which fields the call writes: a count left alone still reads 0x5A5A5A5A.
  std::memset(&h, 0x5A, sizeof h);
  ASSERT_EQ(Track_GetTrackInfo("trip", &h), 1);
  EXPECT_STREQ(h.szName, "trip");
  EXPECT_EQ(h.siShow, 1);
  EXPECT_EQ(h.lPointNum, 0x5A5A5A5A) << "the count is not handed to the caller";
  Bytes b = ReadBack(Trc("trip.dat"));
  // Seven bytes take the terminating zero along. Once resealed, the file passes Track_CheckOut; it
  // is Track_Detail that refuses the version, through its result and the error word.
  std::memcpy(b.data() + 4, "V 3.00", 7);
  ASSERT_TRUE(kqnav::udfx::Write(Trc("trip.dat"), kqnav::udfx::Reseal(b)));
  EXPECT_EQ(Track_CheckOut("trip"), 1);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Track_Detail("trip", &h), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x8020001u);
}

TEST_F(UserEnv, RenameMovesTheFileAndRenamesItsHeadAndShownSlot) {
  WriteTrack("trip", kqnav::udfx::Line(6, kLon, kLat, 0, 300));
  ASSERT_EQ(Track_LoadTrack("trip", 0), 1);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Track_ReName("trip", "trip"), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x8020001u);
  EXPECT_EQ(Track_ReName("trip", "../up"), 0);
  EXPECT_EQ(Track_ReName("trip", "holiday"), 1);
  EXPECT_EQ(kq::userfile::Probe(Trc("trip.dat").c_str()), kq::userfile::Status::kMissing);
  TRACKHEAD h{};
  ASSERT_EQ(Track_Detail("holiday", &h), 1);
  EXPECT_STREQ(h.szName, "holiday");
  EXPECT_EQ(h.lPointNum, 6);
  EXPECT_STREQ(kqnav::track::ShowSlots()[0].szName, "holiday");
  // "holiday" and "holiday.dat" are one file: only the head changes.
  EXPECT_EQ(Track_ReName("holiday", "holiday.dat"), 1);
  ASSERT_EQ(Track_Detail("holiday", &h), 1);
  // The head keeps the new name just as it was passed, .dat included. Only equal texts are
  // refused, as with trip above; two different texts for the same path are a valid rename.
  EXPECT_STREQ(h.szName, "holiday.dat");
  EXPECT_EQ(Track_ReName("missing", "other"), 0);
}

}  // namespace
}  // namespace kqnav::testing
