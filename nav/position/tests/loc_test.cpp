// GPS-only positioning: matching onto the road lines, the 'T' rewrite, the hand-offs in order, the
// change test, and the small state keepers.
#include <cmath>
#include <cstring>
#include <functional>

#include "bind_env.h"
#include "car_info.h"
#include "loc_api.h"
#include "loc_errors.h"
#include "pub_error.h"

namespace kqnav::testing {
namespace {

namespace nd = kqnav::doubles;
using Strings = std::vector<std::string>;

// Builds a plausible sample that each test then spoils or varies in one respect. Fields not set
// here, such as the seconds, the altitude and the gyro part, stay zero from the
// value-initialisation. The defaults must remain within the accepted ranges, or the refusal test
// could pass for the wrong reason.
GPSDRINFO Fix(MAPPOINT at, char status, double azimuth, uint32_t mode = 1) {
  GPSDRINFO f{};
  f.dwFlag = mode;
  f.Gps.lLon = at.x;
  f.Gps.lLat = at.y;
  f.Gps.cStatus = static_cast<uint8_t>(status);
  f.Gps.cYear = 26;
  f.Gps.cMonth = 12;
  f.Gps.cDay = 17;
  f.Gps.cHour = 13;
  f.Gps.cMinute = 30;
  f.Gps.cSatelliteNum = 8;
  f.Gps.dSpeed = 36.0;
  f.Gps.dAzimuth = azimuth;
  f.Gps.dHDOP = 1.5;
  return f;
}

// Each test starts from reset positioning state, no mode flags and two known roads. The base
// set-up has to run first, because the road loading below relies on the environment it prepares.
class Loc : public BindEnv {
 protected:
  void SetUp() override {
    BindEnv::SetUp();
    LOC_VarInit();
    g_kqNEGlobal.ulFlags = 0;
    // An east-west road through P, one way eastward, and a two-way north-south road far east.
    fx::MeshLine eastward = RoadAt(5, 0, 2);
    fx::MeshLine north = fx::StraightRoad(6, kPx + 900, kPx + 900, 0, 16, 1);
    // The points are replaced to make the line vertical at a fixed x. At three units a metre, as
    // the tests below use, 900 units put it 300 m east of P, out of reach of the fixes placed near
    // P.
    north.pts = {{kPx + 900, kPy - 1000}, {kPx + 900, kPy + 1000}};
    RunRoads({eastward, north});
    // Cleared last, so that a code left by loading the roads cannot be taken for one raised by a
    // test.
    g_ul32ErrorCode = 0;
  }
};

TEST_F(Loc, AFixBesideARoadComesOutOnTheRoadAndMovesTheCar) {
  const MAPPOINT beside = World(kPx, kPy - 15);  // 5 m north of the road
  // The course is 10 degrees off the road's 90, close enough to match yet different enough to show
  // below whether the heading came from the road or from the fix.
  ASSERT_EQ(LOC_DispatchGpsDR(Fix(beside, 'A', 80.0), 0, 0), 1);
  const MAPPOINT onRoad = World(kPx, kPy);
  ASSERT_EQ(nd::Get().guideFixes.size(), 1u);
  const GPSINFO& g = nd::Get().guideFixes[0].Gps;
  EXPECT_EQ(g.lLon, onRoad.x);
  EXPECT_EQ(g.lLat, onRoad.y);
  EXPECT_NEAR(g.dAzimuth, 90.0, 1e-9) << "the road's heading";
  EXPECT_EQ(g_CarInfo.lLon, onRoad.x);
  EXPECT_EQ(g_CarInfo.lLat, onRoad.y);
  EXPECT_EQ(g_CarInfo.lAngle, 90);
  EXPECT_EQ(LOC_IF_GetCurrMMLnkID(), 5);
  int32_t lon = 0, lat = 0, heading = 0;
  ASSERT_EQ(LOC_IF_ReadCurrPos(&lon, &lat, &heading), 1);
  // This interface gives tenths of a degree, so 90 degrees reads as 900, while g_CarInfo.lAngle
  // above holds whole degrees.
  EXPECT_EQ(heading, 900);
}

// Course 260 is 170 degrees from the eastward road, and being one-way the road offers no westward
// heading of 270 to match. The second case uses the course that matched in the test before, so the
// satellite count of 32 is what keeps the fix as it came.
TEST_F(Loc, CourseAgainstTheOnlyRoadOrSatellites32KeepTheFix) {
  const MAPPOINT beside = World(kPx, kPy - 15);
  struct Case {
    double course;
    uint8_t satellites;
  } cases[] = {{260.0, 8}, {80.0, 32}};
  for (const Case& c : cases) {
    nd::Reset();
    GPSDRINFO f = Fix(beside, 'A', c.course);
    f.Gps.cSatelliteNum = c.satellites;
    LOC_DispatchGpsDR(f, 0, 0);
    ASSERT_EQ(nd::Get().guideFixes.size(), 1u);
    EXPECT_EQ(nd::Get().guideFixes[0].Gps.lLat, beside.y);
    EXPECT_EQ(nd::Get().guideFixes[0].Gps.dAzimuth, c.course);
  }
}

TEST_F(Loc, HandOffsInOrderAndTheTRewrite) {
  // Without the recording flag the two track calls expected below would not be a fair check of the
  // order.
  g_kqNEGlobal.ulFlags = KQFLAG_RECORDING;
  ASSERT_EQ(LOC_DispatchGpsDR(Fix(P, 'T', 90.0), 3, 4), 1);
  EXPECT_EQ(nd::Get().calls, (Strings{"guide-time", "track-fix", "guide-fix", "track-time"}));
  const GPSINFO& g = nd::Get().guideFixes[0].Gps;
  // The sample went in as 'T' with HDOP 1.5 and 8 satellites; guidance receives it as an ordinary
  // 'A' fix with fixed quality values in their place.
  EXPECT_EQ(g.cStatus, 'A');
  EXPECT_EQ(g.dHDOP, 0.1);
  EXPECT_EQ(g.cSatelliteNum, 6);
  // The two integers given to the dispatch reach the track recorder unchanged and in the same
  // order.
  EXPECT_EQ(nd::Get().trackInts[0], (std::pair<int, int>{3, 4}));
  EXPECT_EQ(nd::Get().trackTimes[0].minute, 30);
  EXPECT_EQ(nd::Get().trackTimes[0].year, 26);
}

TEST_F(Loc, NoFixSamplesNeverReachTheTrackRecorder) {
  g_kqNEGlobal.ulFlags = KQFLAG_RECORDING;
  struct Case {
    char status;
    int result;
    Strings calls;
  } cases[] = {
      {'A', 1, {"guide-time", "track-fix", "guide-fix", "track-time"}},
      {'E', 1, {"guide-time", "guide-fix"}},  // extrapolated from the last position
      {'e', 0, {"guide-time"}},
      {'V', 0, {"guide-time", "track-time"}},
  };
  // The module is not reset between cases, so their order matters: 'E' extrapolates from the
  // position the 'A' case leaves. The 'V' case still passes the time to the recorder, but no fix.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    nd::Get().calls.clear();
    EXPECT_EQ(LOC_DispatchGpsDR(Fix(P, c.status, 90.0), 0, 0), c.result);
    EXPECT_EQ(nd::Get().calls, c.calls);
  }
}

TEST_F(Loc, SimulationOrReplayKeepsGuidanceAndTheCarAlone) {
  for (uint32_t flag : {uint32_t{KQFLAG_DEMO}, uint32_t{KQFLAG_REPLAY}}) {
    nd::Reset();
    g_kqNEGlobal.ulFlags = flag;
    // Zeroed for each flag, so a position written by the dispatch would show as a non-zero
    // longitude.
    g_CarInfo = CARINFO{};
    LOC_DispatchGpsDR(Fix(P, 'A', 90.0), 0, 0);
    EXPECT_TRUE(nd::Get().guideFixes.empty());
    EXPECT_EQ(g_CarInfo.lLon, 0);
  }
}

TEST_F(Loc, ResultTellsWhetherThePositionChanged) {
  EXPECT_EQ(LOC_DispatchGpsDR(Fix(P, 'A', 90.0), 0, 0), 1);
  EXPECT_EQ(LOC_DispatchGpsDR(Fix(P, 'A', 90.0), 0, 0), 0) << "same position and heading";
  EXPECT_EQ(LOC_DispatchGpsDR(Fix(World(kPx + 30, kPy), 'A', 90.0), 0, 0), 1) << "10 m on";
  EXPECT_EQ(LOC_DispatchGpsDR(Fix(World(kPx + 30, kPy), 'A', 90.0, 2), 0, 0), 0)
      << "mode 2 positions as mode 1";
  // The position is unchanged as well, so the result 0 alone does not show that mode 3 was turned
  // down; the error code does.
  EXPECT_EQ(LOC_DispatchGpsDR(Fix(World(kPx + 30, kPy), 'A', 90.0, 3), 0, 0), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x2030002u);
}

// A fix with a value no receiver reports is refused whole: nothing reaches guidance, the map
// view or the track recorder, the position stays, the sample counts as one without a valid fix,
// and the next extrapolated sample moves on at the last possible fix's speed.
TEST_F(Loc, FixesWithImpossibleValuesAreRefused) {
  // With recording on, a refused sample that still leaked to the track recorder would appear in
  // the call list.
  g_kqNEGlobal.ulFlags = KQFLAG_RECORDING;
  const double nan = std::nan(""), inf = HUGE_VAL;
  using Spoil = std::function<void(GPSINFO&)>;
  // Several values sit just past a limit: 1,000 knots are 1852 km/h, so 1853 is refused, while the
  // globe test below has 1852.0 accepted. Positions are in millionths of a degree, so 90000001 is
  // one step beyond the pole.
  const struct {
    const char* what;
    Spoil spoil;
  } cases[] = {
      {"speed NaN", [&](GPSINFO& g) { g.dSpeed = nan; }},
      {"speed inf", [&](GPSINFO& g) { g.dSpeed = inf; }},
      {"speed 1e300", [](GPSINFO& g) { g.dSpeed = 1e300; }},
      {"speed above 1,000 knots", [](GPSINFO& g) { g.dSpeed = 1853; }},
      {"speed negative", [](GPSINFO& g) { g.dSpeed = -1; }},
      {"course NaN", [&](GPSINFO& g) { g.dAzimuth = nan; }},
      {"course -inf", [&](GPSINFO& g) { g.dAzimuth = -inf; }},
      {"course 1e300", [](GPSINFO& g) { g.dAzimuth = 1e300; }},
      {"course 361", [](GPSINFO& g) { g.dAzimuth = 361; }},
      {"HDOP NaN", [&](GPSINFO& g) { g.dHDOP = nan; }},
      {"HDOP 100", [](GPSINFO& g) { g.dHDOP = 100; }},
      {"altitude inf", [&](GPSINFO& g) { g.dAltitude = inf; }},
      {"altitude 1e300", [](GPSINFO& g) { g.dAltitude = 1e300; }},
      {"altitude 18,001 m", [](GPSINFO& g) { g.dAltitude = 18001; }},
      {"latitude 90.000001", [](GPSINFO& g) { g.lLat = 90000001; }},
      {"longitude -180.000001", [](GPSINFO& g) { g.lLon = -180000001; }},
      {"longitude INT32_MIN", [](GPSINFO& g) { g.lLon = INT32_MIN; }},
      {"month 13", [](GPSINFO& g) { g.cMonth = 13; }},
      {"hour 24", [](GPSINFO& g) { g.cHour = 24; }},
      {"second 61", [](GPSINFO& g) { g.cSecond = 61; }},
  };
  const MAPPOINT start = World(kPx, kPy);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting for each case restarts the sample counters, which the counts of 4 and 5 below
    // depend on.
    LOC_VarInit();
    nd::Reset();
    ASSERT_EQ(LOC_DispatchGpsDR(Fix(start, 'A', 90.0), 0, 0), 1);
    int32_t lon = 0, lat = 0, heading = 0;
    ASSERT_EQ(LOC_IF_ReadCurrPos(&lon, &lat, &heading), 1);
    for (char status : {'A', 'T', 'E', 'V'}) {
      nd::Get().calls.clear();
      g_ul32ErrorCode = 0;
      // Placed 100 m east of the good fix, so that accepting it would visibly move the position,
      // except where the case spoils the coordinate itself.
      GPSDRINFO bad = Fix(World(kPx + 300, kPy), status, 90.0);
      c.spoil(bad.Gps);
      EXPECT_EQ(LOC_DispatchGpsDR(bad, 0, 0), 0) << status;
      EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrLocImpossibleFix) << status;
      // Not even the time is handed on, unlike a plain 'V' sample, which still yields time calls.
      EXPECT_TRUE(nd::Get().calls.empty()) << status;
      int32_t lon2 = 0, lat2 = 0, heading2 = 0;
      ASSERT_EQ(LOC_IF_ReadCurrPos(&lon2, &lat2, &heading2), 1);
      EXPECT_EQ(lon2, lon) << status;
      EXPECT_EQ(lat2, lat) << status;
      EXPECT_EQ(heading2, heading) << status;
    }
    int32_t invalidRun = 0, samples = 0;
    LOC_IF_GetGPSReliFlag(nullptr, nullptr, nullptr, nullptr, &invalidRun, nullptr, &samples);
    // One good fix followed by four refused ones: the invalid run is 4, and the sample count is 5
    // because refused samples are counted too.
    EXPECT_EQ(invalidRun, 4);
    EXPECT_EQ(samples, 5);
    // 36 km/h for one second: 10 m east.
    ASSERT_EQ(LOC_DispatchGpsDR(Fix(start, 'E', 90.0), 0, 0), 1);
    ASSERT_EQ(LOC_IF_ReadCurrPos(&lon, &lat, &heading), 1);
    EXPECT_NEAR(PUB_CalcDistanceEx(lon, lat, start.x, start.y), 10.0, 1.0);
  }
}

// An extrapolated sample past the antimeridian comes round to the west, and none goes beyond a
// pole: the position stays one a receiver could report.
TEST_F(Loc, ExtrapolationStaysOnTheGlobe) {
  const struct {
    MAPPOINT at;
    double course;
    MAPPOINT expect;
  } cases[] = {
      {{179999990, 10000000}, 90.0, {-179993972, 10000000}},
      {{-179999990, -10000000}, 270.0, {179993972, -10000000}},
      {{20000000, 89999990}, 0.0, {20000000, 90000000}},
      {{20000000, -89999990}, 180.0, {20000000, -90000000}},
  };
  for (const auto& c : cases) {
    // Without a reset the second sample could be extrapolated from the state of the previous case.
    LOC_VarInit();
    GPSDRINFO f = Fix(c.at, 'A', c.course);
    f.Gps.cSatelliteNum = 32;  // taken as it is
    f.Gps.dSpeed = 1852.0;     // 514 m a second
    ASSERT_EQ(LOC_DispatchGpsDR(f, 0, 0), 1);
    // This sample carries the default 36.0, so the long step must come from the speed of the fix
    // before. In the first case the longitude grows by 6038 to 180006028, and taking off 360000000
    // gives -179993972. Near a pole the latitude stops at 90000000 and the longitude stays.
    ASSERT_EQ(LOC_DispatchGpsDR(Fix(c.at, 'E', c.course), 0, 0), 1);
    int32_t lon = 0, lat = 0, heading = 0;
    ASSERT_EQ(LOC_IF_ReadCurrPos(&lon, &lat, &heading), 1);
    EXPECT_EQ(lon, c.expect.x) << c.course;
    EXPECT_EQ(lat, c.expect.y) << c.course;
  }
}

TEST_F(Loc, StateKeepers) {
  int32_t state = 0;
  EXPECT_EQ(LOC_GetMapMatchState(&state), 1);
  EXPECT_EQ(state, 60);
  // The setter answers with the value itself, not with a success flag.
  EXPECT_EQ(LOC_SetMapMatchState(7), 7);
  // Type 5 is refused with 0, while 100 and 4 are accepted with 1.
  EXPECT_EQ(LOC_SetPluseType(5), 0);
  EXPECT_EQ(LOC_SetPluseType(100), 1);
  EXPECT_EQ(LOC_SetPluseType(4), 1);
  int32_t lon = 0, lat = 0, heading = 0;
  EXPECT_EQ(LOC_IF_ReadCurrPos(&lon, &lat, &heading), 0) << "no position yet";
  // Writing a position also moves the car, and the heading 455 is read back unscaled.
  EXPECT_EQ(LOC_IF_WriteCurrPos(P.x, P.y, 455), 1);
  ASSERT_EQ(LOC_IF_GetDFPos(&lon, &lat, &heading), 1);
  EXPECT_EQ(heading, 455);
  EXPECT_EQ(g_CarInfo.lLon, P.x);
  LocEnvVar v{1, 2, 3, 0.5, 0.25, 0.125}, w{};
  EXPECT_EQ(LOC_IF_SetEnvVar(v), 1);
  EXPECT_EQ(LOC_IF_GetEnvVar(&w), 1);
  EXPECT_EQ(w.dOmegaBase, 0.125);
  MAPLINESET set{};
  EXPECT_EQ(LOC_IF_GetMapData(P.x, P.y, &set), 2);
  // The set points at the shared line array instead of holding a copy, so it is usable only while
  // those lines stay loaded.
  EXPECT_EQ(set.pLine, g_stGpsLines.pLine);
}

TEST_F(Loc, GpsReliabilityOverTheLastSamples) {
  struct Read {
    // The starting values are ones the test never expects, so an output the call leaves unwritten
    // shows up.
    uint8_t pos = 9, dir = 9;
    int32_t window = -1, valid = -1, invalidRun = -1, satellites = -1, samples = -1;
  };
  auto read = [] {
    Read r;
    LOC_IF_GetGPSReliFlag(&r.pos, &r.dir, &r.window, &r.valid, &r.invalidRun, &r.satellites,
                          &r.samples);
    return r;
  };
  LOC_IF_SetGPSSampCnt(3);
  EXPECT_EQ(read().window, 3);
  EXPECT_EQ(read().pos, 0) << "no sample yet";
  // The position flag needs a full window of valid fixes, whereas the course flag follows the
  // newest sample: valid and fast enough. After the 'V' and 'E' steps the next 'A' sees V, E, A in
  // its window of three, hence one valid fix and an invalid run back at 0.
  struct Step {
    char status;
    double speed;
    uint8_t pos, dir;
    int32_t valid, invalidRun;
  } steps[] = {
      {'A', 36.0, 0, 1, 1, 0},  // fewer samples than the window
      {'A', 36.0, 0, 1, 2, 0},
      {'A', 2.0, 1, 0, 3, 0},  // three valid fixes; too slow for the
                               // course
      {'V', 36.0, 0, 0, 2, 1},
      {'E', 36.0, 0, 0, 1, 2},
      {'A', 36.0, 0, 1, 1, 0},
      {'A', 36.0, 0, 1, 2, 0},
      {'T', 36.0, 1, 1, 3, 0},  // taken as a valid fix
  };
  int32_t n = 0;
  for (const Step& s : steps) {
    GPSDRINFO f = Fix(World(kPx + 3 * n, kPy), s.status, 90.0);
    f.Gps.dSpeed = s.speed;
    f.Gps.cSatelliteNum = static_cast<uint8_t>(5 + n);
    LOC_DispatchGpsDR(f, 0, 0);
    ++n;
    const Read r = read();
    SCOPED_TRACE(n);
    EXPECT_EQ(r.pos, s.pos);
    EXPECT_EQ(r.dir, s.dir);
    EXPECT_EQ(r.valid, s.valid);
    EXPECT_EQ(r.invalidRun, s.invalidRun);
    EXPECT_EQ(r.samples, n);
  }
  // The last step was given 5 + 7 = 12 satellites, so 6 shows that the 'T' rewrite happens before
  // the sample is stored.
  EXPECT_EQ(read().satellites, 6) << "a 'T' fix counts with six satellites";
  // The window is kept within 1..64; a longer one than the samples seen is not reliable.
  LOC_IF_SetGPSSampCnt(0);
  EXPECT_EQ(read().window, 1);
  // With a window of one, the last sample alone decides, and it was the valid 'T' fix. Eight
  // samples cannot fill the window of 64 below.
  EXPECT_EQ(read().pos, 1);
  LOC_IF_SetGPSSampCnt(500);
  EXPECT_EQ(read().window, 64);
  EXPECT_EQ(read().pos, 0);
  LOC_IF_GetGPSReliFlag(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  LOC_VarInit();
  EXPECT_EQ(read().window, 5) << "the default window after a reset";
  EXPECT_EQ(read().samples, 0);
}

TEST_F(Loc, GyroBaseValuesAndTheMatchedRoadQuery) {
  LOC_IF_SetEnvVar(LocEnvVar{1, 2, 3, 0.5, 0.25, 0.125});
  GPSDRINFO f = Fix(P, 'A', 90.0, 2);
  f.Gyro = SNSINFO{1, -40, 12, 3000};
  LOC_DispatchGpsDR(f, 0, 0);
  // Its gyro part is all zeros, so storing it would wipe the values checked below.
  LOC_DispatchGpsDR(Fix(P, 'A', 90.0, 1), 0, 0);  // a GPS-only sample keeps the sensor sample
  double omega = 0, base = 0, mscl = 0;
  int32_t useable = 0, angle = 0, pulses = 0, time = 0;
  LOC_IF_GetGyroBase(&omega, &base, &mscl, &useable, &angle, &pulses, &time);
  EXPECT_EQ(omega, 0.5);
  EXPECT_EQ(base, 0.125);
  EXPECT_EQ(mscl, 0.25);
  EXPECT_EQ(useable, 1);
  EXPECT_EQ(angle, -40);
  EXPECT_EQ(pulses, 12);
  EXPECT_EQ(time, 3000);
  LOC_IF_GetGyroBase(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

  // The first element decides here: a zero there gives 0 even with 7 behind it, and a null array
  // also gives 0.
  const int32_t matched[] = {7, 0}, none[] = {0, 7};
  EXPECT_EQ(QV_GetMatchRoad(matched, 0, 0, 0), 1);
  EXPECT_EQ(QV_GetMatchRoad(none, 1, 2, 3), 0);
  EXPECT_EQ(QV_GetMatchRoad(nullptr, 1, 2, 3), 0);
}

}  // namespace
}  // namespace kqnav::testing
