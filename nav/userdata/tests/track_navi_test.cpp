// Track navigation: turns and their texts in both directions, off-track and back-on-track texts,
// the direction test, arrival and stop.
#include <cstring>
#include <string>

#include "car_info.h"
#include "geometry.h"
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

constexpr int32_t kNorth = 180;  // about 20 m of latitude
constexpr int32_t kWest = -235;  // about 20 m of longitude at 40 degrees

// GBK texts, as the engine hands them out.
const std::string kLeft500 = "\xc7\xb0\xb7\xbd\xce\xe5\xb0\xd9\xc3\xd7\xd7\xf3\xd7\xaa";
const std::string kRight500 = "\xc7\xb0\xb7\xbd\xce\xe5\xb0\xd9\xc3\xd7\xd3\xd2\xd7\xaa";
const std::string kOff = "\xb3\xb5\xc1\xbe\xce\xbb\xd6\xc3\xc6\xab\xc0\xeb\xb9\xec\xbc\xa3";
const std::string kBack = "\xc4\xfa\xd2\xd1\xbb\xd8\xb5\xbd\xb9\xec\xbc\xa3\xc9\xcf";
const std::string kWrongWay =
    "\xd0\xd0\xb3\xb5\xb7\xbd\xcf\xf2\xc6\xab\xc0\xeb\xb5\xbc\xba\xbd\xb7\xbd\xcf\xf2";

class NaviTest : public UserEnv {
 protected:
  // A track of `north` points going north, then `west` points going west.
  void Track(const char* name, int north, int west, int16_t show = 0) {
    std::vector<TRACKFIX> fixes = kqnav::udfx::Line(north, kLon, kLat, 0, kNorth);
    const auto leg = kqnav::udfx::Line(west + 1, kLon, kLat + kNorth * (north - 1), kWest, 0);
    fixes.insert(fixes.end(), leg.begin() + 1, leg.end());
    WriteTrack(name, fixes, show);
    ASSERT_EQ(Track_LoadTrack(name, 0), 1);
    pts_.clear();
    for (const TRACKFIX& f : fixes) pts_.push_back(MAPPOINT{f.Gps.lLon, f.Gps.lLat});
  }
  // One check with the car at (lon, lat) heading `heading` degrees clockwise from north.
  TRACKNAVIINFO Check(int32_t lon, int32_t lat, int heading) {
    g_CarInfo.lLon = lon;
    g_CarInfo.lLat = lat;
    g_CarInfo.lAngle = heading;
    TRACKNAVIINFO info{};
    EXPECT_EQ(Track_IsDeviation(&info), 1);
    return info;
  }
  static std::string Text(const TRACKNAVIINFO& i) {
    return i.pSound == nullptr ? std::string() : std::string(i.pSound);
  }
  // Longitude offset that measures exactly `m` metres east of the track.
  static int32_t EastBy(int32_t m) {
    for (int32_t d = 1; d < 2000; ++d) {
      if (PUB_CalcDistanceEx(kLon, kLat, kLon + d, kLat) == m) return d;
    }
    return 0;
  }
  std::vector<MAPPOINT> pts_;
};

TEST_F(NaviTest, ALeftTurnIsAnnouncedOnceAtFiveHundredMetres) {
  Track("corner", 60, 40);
  ASSERT_EQ(Track_StartTrackNavi(1), 1);
  EXPECT_NE(g_kqNEGlobal.ulFlags & KQFLAG_TRACK_NAVI, 0u);
  int said = 0;
  for (int k = 0; k < 59; ++k) {
    const TRACKNAVIINFO i = Check(pts_[k].x, pts_[k].y, 0);
    EXPECT_EQ(i.siState, 0) << k;
    if (Text(i) == kLeft500) {
      ++said;
      EXPECT_GE(i.lTurnDis, 481);
      EXPECT_LE(i.lTurnDis, 519);
      EXPECT_EQ(i.siTurn, -1);
    }
  }
  EXPECT_EQ(said, 1);
}

TEST_F(NaviTest, FromTheLastPointTheSameTurnIsARightTurn) {
  Track("corner", 60, 40);
  ASSERT_EQ(Track_StartTrackNavi(0), 1);
  int said = 0;
  for (int k = 99; k > 59; --k) {
    const TRACKNAVIINFO i = Check(pts_[k].x, pts_[k].y, 90);
    EXPECT_EQ(i.lDir, 0);
    if (Text(i) == kRight500) {
      ++said;
      EXPECT_GE(i.lTurnDis, 481);
      EXPECT_LE(i.lTurnDis, 519);
      EXPECT_EQ(i.siTurn, 1);
    }
  }
  EXPECT_EQ(said, 1);
}

TEST_F(NaviTest, CandidatesShortOfFivePointsAfterThemAreNoTurns) {
  struct Case {
    int west;
    int16_t turn;
  } cases[] = {{3, 0}, {5, -1}};
  for (const Case& c : cases) {
    Track(("short" + std::to_string(c.west)).c_str(), 4, c.west);
    ASSERT_EQ(Track_StartTrackNavi(1), 1);
    TRACKNAVIINFO info{};
    Track_GetTurnInfo(0, &info);
    EXPECT_EQ(info.siTurn, c.turn) << c.west << " points after the corner";
    Track_StopTrackNavi();
  }
}

TEST_F(NaviTest, OffTrackAndBackOnTrackTexts) {
  Track("straight", 100, 0);
  ASSERT_EQ(Track_StartTrackNavi(1), 1);
  const int32_t off = EastBy(40);
  ASSERT_NE(off, 0);
  const MAPPOINT p = pts_[10];
  for (int n = 1; n <= 221; ++n) {
    const TRACKNAVIINFO i = Check(p.x + off, p.y, 0);
    EXPECT_EQ(i.siState, n <= 20 ? 0 : 1) << n;
    EXPECT_EQ(Text(i), n == 21 || n == 221 ? kOff : "") << n;
    if (n > 20) {
      EXPECT_EQ(i.lTurnDis, i.lGoalDis);
    }
  }
  for (int n = 1; n <= 20; ++n) {
    const TRACKNAVIINFO i = Check(p.x, p.y, 0);
    EXPECT_EQ(i.siState, 0) << n;
    EXPECT_EQ(Text(i), n == 20 ? kBack : "") << n;
  }
}

TEST_F(NaviTest, ExactlyTheValidDistanceChangesNoCounter) {
  Track("straight", 100, 0);
  ASSERT_EQ(Track_StartTrackNavi(1), 1);
  const int32_t off40 = EastBy(40), off30 = EastBy(30);
  ASSERT_NE(off30, 0);
  const MAPPOINT p = pts_[10];
  for (int n = 0; n < 20; ++n) Check(p.x + off40, p.y, 0);
  for (int n = 0; n < 5; ++n) {
    const TRACKNAVIINFO i = Check(p.x + off30, p.y, 0);
    EXPECT_EQ(i.siState, 0);
    EXPECT_EQ(Text(i), "");
  }
  const TRACKNAVIINFO i = Check(p.x + off40, p.y, 0);
  EXPECT_EQ(i.siState, 1);
  EXPECT_EQ(Text(i), kOff);
}

TEST_F(NaviTest, HeadingIsComparedWithTheTrackAcrossTheCompassConvention) {
  // A track to the north-west: a car heading 315 degrees drives along it.
  std::vector<TRACKFIX> fixes = kqnav::udfx::Line(60, kLon, kLat, -166, 127);
  WriteTrack("nw", fixes);
  ASSERT_EQ(Track_LoadTrack("nw", 0), 1);
  ASSERT_EQ(Track_StartTrackNavi(1), 1);
  const GPSINFO& p = fixes[20].Gps;
  for (int n = 0; n < 40; ++n) {
    const TRACKNAVIINFO i = Check(p.lLon, p.lLat, 315);
    EXPECT_EQ(i.siState, 0) << n;
    EXPECT_EQ(Text(i), "") << n;
  }
  // Heading the other way: against the direction from the 21st such check on.
  for (int n = 1; n <= 21; ++n) {
    const TRACKNAVIINFO i = Check(p.lLon, p.lLat, 135);
    EXPECT_EQ(i.siState, n == 21 ? 2 : 0) << n;
    EXPECT_EQ(Text(i), n == 21 ? kWrongWay : "") << n;
  }
}

TEST_F(NaviTest, ArrivalIdleStateAndStop) {
  TRACKNAVIINFO idle = Check(kLon, kLat, 0);
  EXPECT_EQ(idle.siState, 3);
  EXPECT_EQ(idle.pSound, nullptr);

  Track("shown", 10, 0, 1);
  Track("hidden", 10, 0, 0);
  ASSERT_EQ(Track_StartTrackNavi(1), 1);
  // Just past the last point: the search, which stops at the first point within the valid
  // distance, reaches the end.
  const int32_t beyond = pts_[9].y + kNorth / 2;
  const TRACKNAVIINFO end = Check(pts_[9].x, beyond, 0);
  EXPECT_EQ(end.siState, 3);
  EXPECT_EQ(end.lGoalDis, PUB_CalcDistanceEx(pts_[9].x, beyond, pts_[9].x, pts_[9].y));
  EXPECT_EQ(end.pSound, nullptr);
  EXPECT_EQ(end.stGoalPoint.y, pts_[9].y);
  // The navigated track, not marked shown in its file, leaves the display.
  EXPECT_EQ(Track_StopTrackNavi(), 1);
  EXPECT_EQ(g_kqNEGlobal.ulFlags & KQFLAG_TRACK_NAVI, 0u);
  EXPECT_EQ(kqnav::track::ShowSlots()[1].pPoint, nullptr);
  ASSERT_EQ(Track_LoadTrack("shown", 0), 1);
  ASSERT_EQ(Track_StartTrackNavi(1), 1);
  EXPECT_EQ(Track_StopTrackNavi(), 1);
  EXPECT_NE(kqnav::track::ShowSlots()[0].pPoint, nullptr);
  // A one-point track stops at once; a free slot does not start.
  WriteTrack("one", kqnav::udfx::Line(1, kLon, kLat, 0, 0));
  ASSERT_EQ(Track_LoadTrack("one", 0), 1);
  EXPECT_EQ(Track_StartTrackNavi(1), 1);
  EXPECT_EQ(g_kqNEGlobal.ulFlags & KQFLAG_TRACK_NAVI, 0u);
  Track_UnloadTrack(nullptr);
  EXPECT_EQ(Track_StartTrackNavi(1), 0);
}

}  // namespace
}  // namespace kqnav::testing
