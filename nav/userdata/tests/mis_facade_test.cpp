// The user-data facade: start-up on an empty folder, path switch, release, the replay step and
// the forwarding of the favourite and avoided-road operations.
#include <sys/stat.h>

#include <filesystem>

#include "car_info.h"
#include "mis.h"
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

using kqnav::udfx::ReadBack;

// Runs the MIS_ facade on real folders and checks that its calls reach the favourites, avoided
// roads and tracks behind it. MIS_Initialize has to come first, and MIS_Release writes unsaved
// favourites, so the tests use a release and a new start to see what was kept. TearDown releases
// before the base fixture's own teardown, which also works after a test that has released already,
// since a second release succeeds. Place() keeps the latitude fixed, so its favourites differ in
// class and longitude only.
class FacadeTest : public UserEnv {
 protected:
  void TearDown() override {
    MIS_Release();
    UserEnv::TearDown();
  }
  // Starts from a zeroed POI and puts the class into the high byte of nPOIType, where the store
  // reads it. A name too long for szName is cut and still terminated.
  POI Place(int cls, int32_t lon, const char* name) {
    POI p{};
    p.lLon = lon;
    p.lLat = kLat;
    p.nPOIType = static_cast<int16_t>(cls << 8);
    std::snprintf(p.szName, sizeof p.szName, "%s", name);
    return p;
  }
};

TEST_F(FacadeTest, StartUpOnAnEmptyFolderAndWithoutAPath) {
  kq::testing::TempDir fresh;
  const std::string root = fresh.path() + "/";
  ASSERT_EQ(MIS_Initialize(root.c_str()), 1);
  for (int c = 0; c < 8; ++c) {
    const kqnav::udfx::Bytes b = ReadBack(root + "address/address" + std::to_string(c) + ".addr");
    ASSERT_EQ(b.size(), 116u);
    // The capacity is read as two little-endian bytes at offset 104: 500 is 0xF4 | 0x01 << 8, and
    // 50 is 0x32 with a zero high byte.
    EXPECT_EQ(b[104] | b[105] << 8, c == 7 ? 50 : 500);
  }
  EXPECT_TRUE(std::filesystem::is_directory(root + "trc"));
  // Left unsaved on purpose; the last check of this test relies on the release to write it.
  ASSERT_EQ(MIS_AddFavorite(Place(1, kLon, "kept")), 1);

  g_ul32ErrorCode = 0;
  EXPECT_EQ(MIS_Initialize(nullptr), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x800001Au);
  // A null path is refused before the running state is touched, so both the folder and the loaded
  // favourites remain.
  EXPECT_EQ(std::string(g_pcMapDir), root);
  POI* out = nullptr;
  EXPECT_EQ(MIS_GetFavorite(&out, 1), 1) << "the favourites stay as they were";

  const std::string overlong(KQ_MAX_PATH, 'a');  // no path of the system is that long
  EXPECT_EQ(MIS_Initialize(overlong.c_str()), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x08020003u);
  EXPECT_EQ(MIS_Release(), 1);
  EXPECT_EQ(MIS_Release(), 1);
  ASSERT_EQ(MIS_Initialize(root.c_str()), 1);
  EXPECT_EQ(MIS_GetFavorite(&out, 1), 1) << "release saved the unsaved add";
}

TEST_F(FacadeTest, PathSwitchAndBack) {
  ASSERT_EQ(MIS_Initialize(user_.c_str()), 1);
  ASSERT_EQ(MIS_AddFavorite(Place(2, kLon, "home path")), 1);
  kq::testing::TempDir other;
  const std::string second = other.path() + "/";
  ASSERT_EQ(MIS_SetFavoritePath(second.c_str()), 1);
  EXPECT_EQ(std::string(g_pcMapDir), second);
  POI* out = nullptr;
  // An empty list here shows that the favourites of the first folder are not carried over to the
  // new one.
  EXPECT_EQ(MIS_GetFavorite(&out, 2), 0);
  ASSERT_EQ(MIS_AddFavorite(Place(2, kLon + 1, "second path")), 1);
  // Null means back to the path given to MIS_Initialize, whereas MIS_Initialize itself refuses
  // null.
  ASSERT_EQ(MIS_SetFavoritePath(nullptr), 1);
  EXPECT_EQ(std::string(g_pcMapDir), user_);
  ASSERT_EQ(MIS_GetFavorite(&out, 2), 1);
  EXPECT_STREQ(out[0].szName, "home path");
  // No save was asked for, so the switch back must have written the add. More than 116 bytes means
  // more than an empty class.
  EXPECT_GT(ReadBack(second + "address/address2.addr").size(), 116u) << "saved under its own path";
}

TEST_F(FacadeTest, FavouriteAndAvoidedRoadCallsReachTheirModules) {
  ASSERT_EQ(MIS_Initialize(user_.c_str()), 1);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(MIS_AddFavorite(Place(3, kLon + i, ("f" + std::to_string(i)).c_str())), 1);
  // The list is f2, f1, f0, so index 1 is f1. With the arguments swapped the call would look for
  // entry 3 of the empty class 1 and fail.
  ASSERT_EQ(MIS_DelFavorite(1, 3), 1) << "(index, class) reaches the store as (class, index)";
  POI* out = nullptr;
  ASSERT_EQ(MIS_GetFavorite(&out, 3), 2);
  EXPECT_STREQ(out[0].szName, "f2");
  EXPECT_STREQ(out[1].szName, "f0");
  // Removes f0 by its position, leaving f2 as the one record the status reports below.
  EXPECT_EQ(MIS_DelFavoriteEx(Place(3, kLon, ""), 3), 1);
  EXPECT_EQ(MIS_SetMaxFavoriteNum(3, 10), 1);
  FAVORITESTATUS st{};
  ASSERT_EQ(MIS_GetFavoriteStatus(&st), 1);
  EXPECT_EQ(st.SubFavorite[3].lTotalRecords, 10);
  EXPECT_EQ(st.SubFavorite[3].lCurRecords, 1);
  ASSERT_EQ(MIS_SaveFavorite(3), 1);
  EXPECT_EQ(MIS_OftenBackUp(), 1);

  ASSERT_EQ(MIS_AddAvoidInfo(kqnav::udfx::Road(7, 5)), 1);
  AVOIDINFO* roads = nullptr;
  ASSERT_EQ(MIS_GetAllAvoidInfo(&roads, 0), 1);
  EXPECT_EQ(roads[0].lChinaRoadID, 7);
  EXPECT_EQ(MIS_DelAllAvoidInfo(), 1);
  EXPECT_EQ(MIS_GetAllAvoidInfo(&roads, 0), 0);
}

TEST_F(FacadeTest, ReplayStepsFeedTheReplayCar) {
  ASSERT_EQ(MIS_Initialize(user_.c_str()), 1);
  // A marker value: a step with no replay running returns 0 but must leave the error code alone,
  // while MIS_GetTrackGPS sets one.
  g_ul32ErrorCode = 0x1234;
  EXPECT_EQ(MIS_TrackReplaying(), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x1234u);
  GPSDRINFO fix;
  // Filled with 0xFF so that the comparison with zero proves the failed call cleared the
  // structure.
  std::memset(&fix, 0xFF, sizeof fix);
  EXPECT_EQ(MIS_GetTrackGPS(&fix), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x8000027u);
  const GPSDRINFO zero{};
  EXPECT_EQ(std::memcmp(&fix, &zero, sizeof fix), 0);

  const auto fixes = kqnav::udfx::Line(4, kLon, kLat, 0, 300);
  WriteTrack("r", fixes);
  ASSERT_EQ(MIS_StartTrackReplay("r"), 1);
  ASSERT_NE(g_kqNEGlobal.ulFlags & KQFLAG_REPLAY, 0u);
  // One step consumes one fix and puts it into g_TpCarInfo, so four steps succeed.
  for (const TRACKFIX& f : fixes) {
    ASSERT_EQ(MIS_TrackReplaying(), 1);
    EXPECT_EQ(g_TpCarInfo.lLat, f.Gps.lLat);
  }
  // The step after the last fix ends the replay itself and clears KQFLAG_REPLAY, without a stop
  // call.
  EXPECT_EQ(MIS_TrackReplaying(), 0);
  EXPECT_EQ(g_kqNEGlobal.ulFlags & KQFLAG_REPLAY, 0u);
}

// Three favourites saved in a class whose file is then deleted: a restart brings them back from
// the backup instead of replacing both copies with an empty class.
TEST_F(FacadeTest, SavedFavouritesSurviveTheLossOfTheirClassFile) {
  ASSERT_EQ(MIS_Initialize(user_.c_str()), 1);
  for (int i = 0; i < 3; ++i) {
    const std::string name = "fav" + std::to_string(i);
    ASSERT_EQ(MIS_AddFavorite(Place(3, kLon + i, name.c_str())), 1);
  }
  // The save writes the class file and its backup; the restart below depends on that second copy.
  ASSERT_EQ(MIS_SaveFavorite(3), 1);
  const std::string file = user_ + "address/address3.addr";
  const std::string backup = user_ + "address/backup/address3.addr";
  const kqnav::udfx::Bytes saved = ReadBack(file);
  // Released before the file is removed, so that no open state can write it again and hide the
  // loss.
  ASSERT_EQ(MIS_Release(), 1);
  ASSERT_TRUE(std::filesystem::remove(file));

  ASSERT_EQ(MIS_Initialize(user_.c_str()), 1);
  POI* out = nullptr;
  ASSERT_EQ(MIS_GetFavorite(&out, 3), 3);
  EXPECT_STREQ(out[0].szName, "fav2");
  EXPECT_STREQ(out[2].szName, "fav0");
  // The restored file matches the saved one byte for byte, and restoring leaves the backup
  // unchanged.
  EXPECT_EQ(ReadBack(file), saved);
  EXPECT_EQ(ReadBack(backup), saved);
}

// Renaming a track onto the name of another is refused: both tracks stay as they were.
TEST_F(FacadeTest, RenamingATrackOntoAnotherNeverReplacesIt) {
  ASSERT_EQ(MIS_Initialize(user_.c_str()), 1);
  // The two tracks differ in length, 40 fixes against 6, so an overwrite would show in the bytes.
  WriteTrack("alpha", kqnav::udfx::Line(40, kLon, kLat, 0, 300));
  WriteTrack("beta", kqnav::udfx::Line(6, kLon, kLat, 300, 0));
  const kqnav::udfx::Bytes alpha = ReadBack(trc_ + "alpha.dat");
  const kqnav::udfx::Bytes beta = ReadBack(trc_ + "beta.dat");
  ASSERT_EQ(mkfifo((trc_ + "fifo.dat").c_str(), 0600), 0);
  // The name with and without .dat leads to the same file and both forms must be refused; the FIFO
  // shows that an entry which is no regular file also blocks the name.
  for (const char* target : {"alpha", "alpha.dat", "fifo"}) {
    SCOPED_TRACE(target);
    g_ul32ErrorCode = 0;
    EXPECT_EQ(MIS_TrackReName("beta", target), 0);
    EXPECT_EQ(g_ul32ErrorCode, 0x8030007u);
    EXPECT_EQ(ReadBack(trc_ + "alpha.dat"), alpha);
    EXPECT_EQ(ReadBack(trc_ + "beta.dat"), beta);
    EXPECT_FALSE(std::filesystem::exists(trc_ + "alpha.dat..tmp"));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(trc_ + "fifo.dat"));
  TRACKHEAD h{};
  ASSERT_EQ(MIS_GetTrackInfo("alpha", &h), 1);
  // The name is stored in the track head as well, so it is checked apart from the file name.
  EXPECT_STREQ(h.szName, "alpha");
  // A free name still takes the track.
  EXPECT_EQ(MIS_TrackReName("beta", "gamma"), 1);
  EXPECT_FALSE(std::filesystem::exists(trc_ + "beta.dat"));
  ASSERT_EQ(MIS_GetTrackInfo("gamma", &h), 1);
  // A successful rename moves the file and also rewrites the name inside its head.
  EXPECT_STREQ(h.szName, "gamma");
}

}  // namespace
}  // namespace kqnav::testing
