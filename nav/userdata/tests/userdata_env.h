// The track module started under a temporary user path, with the fixture writers at hand.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avoid.h"
#include "kq/testing.h"
#include "map_object.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "track.h"
#include "kq/user_file.h"
#include "userdata_fixture.h"

namespace kqnav::testing {

// A place in the middle of the map data's range.
constexpr int32_t kLon = 116000000, kLat = 40000000;

class UserEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    g_chSlash = '/';
    g_kqNEGlobal.ulFlags = 0;
    g_kqNEGlobal.cTrackDistClass = 1;
    g_ul32ErrorCode = 0;
    kq::userfile::SimulateCrashBeforeRename(false);
    user_ = dir_.path() + "/";
    ASSERT_TRUE(kqnav::CopyRoot(g_pcMapDir, user_.c_str()));
    ASSERT_EQ(Track_Init(), 1);
    trc_ = user_ + "trc/";
  }
  void TearDown() override {
    kq::userfile::SimulateCrashBeforeRename(false);
    Track_Quit();
    g_kqNEGlobal.ulFlags = 0;
  }

  std::string Trc(const std::string& name) const { return trc_ + name; }
  void WriteTrack(const std::string& name, const std::vector<TRACKFIX>& fixes, int16_t show = 0) {
    TRACKHEAD h{};
    std::snprintf(h.szName, sizeof h.szName, "%s", name.c_str());
    h.siShow = show;
    ASSERT_TRUE(kqnav::udfx::Write(Trc(name + ".dat"), kqnav::udfx::TrackFile(h, fixes)));
  }
  // A view of 800 x 600 pixels around the point, wide enough for the test tracks.
  static void ViewAt(int32_t lon, int32_t lat, int32_t units = 40) {
    Public_SetMapOBJ(lon, lat, 0, 0, 800, 600, units, units, 0, 0, 0.0, &g_MainMap);
    g_kqNEGlobal.ulFlags |= 0x20;
    g_kqNEGlobal.nScaleLevel = 5;
  }

  kq::testing::TempDir dir_;
  std::string user_, trc_;
};

}  // namespace kqnav::testing
