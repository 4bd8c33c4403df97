// Saves of the user's data cut short: every write, sync, rename and unlink of a save under the
// user path failed (EIO; the writes alone also with ENOSPC) or killed in turn, in a child that
// starts the user data through the facade, makes one change and saves it. Afterwards each file
// holds one whole image it held before or after the change (never a mix, never nothing where a
// file was), the result the call returned says which, and the next good save leaves no temporary.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kq/fault.h"
#include "mis.h"
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

using kq::testing::FaultAction;
using kqnav::udfx::Bytes;
using Image = std::optional<Bytes>;  // nullopt: no file under the name

constexpr const char kRootVariable[] = "NAV_WALK_ROOT";

Image ImageOf(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  return kqnav::udfx::ReadBack(path);
}

// Starts the user data under `root` (ending in a separator) as the engine does.
bool StartUserData(const std::string& root) {
  g_chSlash = '/';
  g_ul32ErrorCode = 0;
  g_kqNEGlobal.ulFlags = 0;
  g_kqNEGlobal.cTrackDistClass = 1;
  g_kqNEGlobal.nFavoriteCap1 = 50;
  g_kqNEGlobal.nFavoriteCap2 = 200;
  return MIS_Initialize(root.c_str()) == 1;
}

POI Favourite(int i) {
  POI p{};
  p.lLon = kLon + 100 * i;
  p.lLat = kLat;
  p.nPOIType = static_cast<int16_t>(2 << 8);
  std::snprintf(p.szName, sizeof p.szName, "place %d", i);
  return p;
}

// The changes each child makes, also made by the parent for the images before and after.
int AddFavouriteAndSave(int i) {
  if (MIS_AddFavorite(Favourite(i)) != 1) return 0;
  return MIS_SaveFavorite(2);
}
int AddRoad(int link) { return MIS_AddAvoidInfo(kqnav::udfx::Road(link, 5)); }
// 24 fixes about 50 m apart: the first 12 create the recording's file, the next 12 are appended.
void Record(int fixes) {
  g_kqNEGlobal.ulFlags |= KQFLAG_RECORDING;
  for (const TRACKFIX& f : kqnav::udfx::Line(fixes, kLon, kLat, 0, 450)) {
    GPSDRINFO sample{};
    sample.Gps = f.Gps;
    MIS_RecodeGpsData(sample, f.lExtra1, f.lExtra2);
  }
  MIS_StopRecode();
  g_kqNEGlobal.ulFlags &= ~static_cast<uint32_t>(KQFLAG_RECORDING);
}

const char* Root() { return std::getenv(kRootVariable); }

// What a save returned describes the files right after it: the child ends there (the release
// would write a class whose save failed once more).
[[noreturn]] void ReportAndEnd(int result) {
  kq::testing::ReportSaveResult(result);
  std::_Exit(0);
}

TEST(UserDataSaveChild, AddsAFavouriteAndSaves) {
  if (!kq::testing::InFaultChild()) GTEST_SKIP();
  ASSERT_TRUE(StartUserData(Root()));
  ReportAndEnd(AddFavouriteAndSave(3));
}

TEST(UserDataSaveChild, AddsAnAvoidedRoad) {
  if (!kq::testing::InFaultChild()) GTEST_SKIP();
  ASSERT_TRUE(StartUserData(Root()));
  ReportAndEnd(AddRoad(3));
}

// A stored track "trip" of 5 fixes in the tracks' folder of the started user data.
void PutTrip() {
  TRACKHEAD h{};
  std::snprintf(h.szName, sizeof h.szName, "trip.dat");
  ASSERT_TRUE(
      kqnav::udfx::Write(std::string(m_pcTrackPath) + "trip.dat",
                         kqnav::udfx::TrackFile(h, kqnav::udfx::Line(5, kLon, kLat, 0, 450))));
}
int RenameTrip() { return MIS_TrackReName("trip", "drive"); }
int ColourTrip() { return MIS_SetColorIndex("trip", 5); }

TEST(UserDataSaveChild, RenamesATrack) {
  if (!kq::testing::InFaultChild()) GTEST_SKIP();
  ASSERT_TRUE(StartUserData(Root()));
  ReportAndEnd(RenameTrip());
}

TEST(UserDataSaveChild, ColoursATrack) {
  if (!kq::testing::InFaultChild()) GTEST_SKIP();
  ASSERT_TRUE(StartUserData(Root()));
  ReportAndEnd(ColourTrip());
}

TEST(UserDataSaveChild, RecordsATrack) {
  if (!kq::testing::InFaultChild()) GTEST_SKIP();
  ASSERT_TRUE(StartUserData(Root()));
  Record(24);
  MIS_Release();
}

struct Case {
  const char* label;
  const char* child;               // Suite.Test of the child
  const char* folder;              // below the user path: the calls there count
  std::vector<std::string> files;  // below the user path
  std::function<void()> earlier;   // brings the files to their state before the change
  std::function<void()> change;    // the change in this process (user data started)
  bool reports;                    // the child prints the save's result, which is about files[0]
  std::vector<std::vector<Image>> between;  // whole states a walk may stop in besides the two
};

struct WalkKind {
  const char* calls;
  int error;
} constexpr kWalks[] = {{"write,fsync,rename,unlink", EIO}, {"write", ENOSPC}};

std::set<std::string> TemporariesBelow(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.size() >= 4 && n.compare(n.size() - 4, 4, ".tmp") == 0) out.insert(e.path().string());
  }
  return out;
}

void WalkCase(const Case& c) {
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/";
  std::vector<std::string> paths;
  for (const std::string& f : c.files) paths.push_back(root + f);
  auto images = [&] {
    std::vector<Image> v;
    for (const std::string& p : paths) v.push_back(ImageOf(p));
    return v;
  };
  auto reset = [&] {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    ASSERT_TRUE(StartUserData(root));
    c.earlier();
    MIS_Release();
  };
  // The change once, in this process: the images after it.
  reset();
  const std::vector<Image> before = images();
  ASSERT_TRUE(StartUserData(root));
  c.change();
  MIS_Release();
  const std::vector<Image> after = images();
  ASSERT_NE(before, after) << c.label;
  kq::testing::SaveFiles files{paths, before, after, {}, c.reports};
  for (const std::vector<Image>& state : c.between) files.others.push_back({state});

  for (const WalkKind& kind : kWalks) {
    std::string survived;
    const long steps = kq::testing::WalkFaults(
        [&](kq::testing::Fault f) {
          f.calls = kind.calls;
          return kq::testing::RunTestWithFault(c.child, f,
                                               {std::string(kRootVariable) + "=" + root});
        },
        root + c.folder,
        [&](long step, FaultAction action, const kq::testing::Outcome& o) {
          const std::string what =
              std::string(c.label) + ", " + kq::testing::Describe(step, action, kind.error);
          const auto checked = kq::testing::CheckSaveStep(files, step, action, o, what);
          for (const std::string& failure : checked.failures) ADD_FAILURE() << failure;
          survived += checked.summary;
          // The next good save in this process leaves no temporary behind.
          ASSERT_TRUE(StartUserData(root)) << what;
          c.change();
          MIS_Release();
          EXPECT_EQ(TemporariesBelow(dir.path()), std::set<std::string>{}) << what;
        },
        reset, kind.error);
    EXPECT_GE(steps, 1) << c.label;
    std::printf("%s (%s, %s): %ld steps;%s\n", c.label, kind.calls, std::strerror(kind.error),
                steps, survived.c_str());
  }
}

TEST(UserDataSaveFaults, Favourites) {
  WalkCase({"favourites",
            "UserDataSaveChild.AddsAFavouriteAndSaves",
            "address",
            {"address/address2.addr", "address/backup/address2.addr"},
            [] {
              ASSERT_EQ(AddFavouriteAndSave(1), 1);
              ASSERT_EQ(AddFavouriteAndSave(2), 1);
            },
            [] { AddFavouriteAndSave(3); },
            true,
            {}});
}

TEST(UserDataSaveFaults, AvoidedRoads) {
  WalkCase({"avoided roads",
            "UserDataSaveChild.AddsAnAvoidedRoad",
            "trc",
            {std::string("trc/") + kAvoidFileName},
            [] {
              ASSERT_EQ(AddRoad(1), 1);
              ASSERT_EQ(AddRoad(2), 1);
            },
            [] { AddRoad(3); },
            true,
            {}});
}

TEST(UserDataSaveFaults, TrackRecording) {
  // The recording's file may also stand complete after its first save.
  kq::testing::TempDir scratch;
  ASSERT_TRUE(StartUserData(scratch.path() + "/"));
  Record(12);
  MIS_Release();
  const Image first = ImageOf(scratch.path() + "/trc/100714083005.dat");
  ASSERT_TRUE(first.has_value());
  WalkCase({"track recording",
            "UserDataSaveChild.RecordsATrack",
            "trc",
            {"trc/100714083005.dat"},
            [] {},
            [] { Record(24); },
            false,
            {{first}}});
}

TEST(UserDataSaveFaults, TrackRenameAndColour) {
  // A rename cut short between writing the new name and removing the old one leaves both whole.
  kq::testing::TempDir scratch;
  ASSERT_TRUE(StartUserData(scratch.path() + "/"));
  PutTrip();
  const Image trip = ImageOf(scratch.path() + "/trc/trip.dat");
  ASSERT_EQ(RenameTrip(), 1);
  const Image drive = ImageOf(scratch.path() + "/trc/drive.dat");
  MIS_Release();
  ASSERT_TRUE(trip && drive);
  WalkCase({"track rename",
            "UserDataSaveChild.RenamesATrack",
            "trc",
            {"trc/drive.dat", "trc/trip.dat"},
            [] { PutTrip(); },
            [] { RenameTrip(); },
            true,
            {{drive, trip}}});
  WalkCase({"track colour",
            "UserDataSaveChild.ColoursATrack",
            "trc",
            {"trc/trip.dat"},
            [] { PutTrip(); },
            [] { ColourTrip(); },
            true,
            {}});
}

}  // namespace
}  // namespace kqnav::testing
