// The search of one fix: radii by speed band, direction and road width,
// sheets, duplicates, and the memory kept between fixes.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "fixture_writer.h"
#include "test_support.h"

namespace {

using camtest::CamDb;
using camtest::kLat;
using camtest::kLon;
using camtest::PointFrom;

// Builds small databases with points at known distances from a vehicle heading north, runs one fix
// or a short drive over them, and checks what comes back. Tests of a single search go through
// SearchNorth, which gathers both output lists into a Found; tests of course steadiness and
// refused positions use camtest::Search, which takes a course instead. The library keeps
// remembered cameras, the nearby list and the last position in globals between calls, so the order
// of fixes within a test matters.
struct Found {
  std::vector<SafeData> results;
  std::vector<MarkSafeData> nearby;
};

// Copies both lists into vectors, so a test can search again and still hold the earlier outcome.
// The pointers are read only when their count is positive; they stay null if the search sets
// nothing.
Found SearchNorth(int lon, int lat, int s, int mode = 2) {
  SafeData* results = nullptr;
  MarkSafeData* nearby = nullptr;
  int nearbyCount = 0;
  const int n = GetSafeInfo(lon, lat, 0, s, &nearbyCount, mode, &results, &nearby);
  Found f;
  if (n > 0) f.results.assign(results, results + n);
  if (nearbyCount > 0) f.nearby.assign(nearby, nearby + nearbyCount);
  return f;
}

// The rows pin the bands from both sides: 200 m up to speed 60, 400 m from 61 to 90, and 600 m
// from 91. A camera exactly at the radius is outside, so 399 m at speed 90 is found and 400 m is
// not.
TEST(Search, CameraAheadUsesTheRadiusOfTheSpeedBand) {
  struct Row {
    int metres;
    int speed;
    bool found;
  } rows[] = {
      {399, 90, true}, {400, 90, false}, {599, 91, true}, {600, 91, false},
      {199, 60, true}, {250, 60, false}, {250, 61, true},
  };
  for (const Row& r : rows) {
    CamDb db({PointFrom(kLon, kLat, 0, r.metres, 3)});
    const Found f = SearchNorth(kLon, kLat, r.speed);
    EXPECT_EQ(f.results.size(), r.found ? 1u : 0u) << r.metres << " m at " << r.speed;
  }
}

TEST(Search, DirectionRoadWidthAndFacingDecide) {
  // At 150 m the camera is well inside the 200 m radius used at speed 50, so a row that finds
  // nothing is refused for its direction, its facing or its offset from the road, not for its
  // distance.
  const SafeData ahead200 = PointFrom(kLon, kLat, 0, 150, 3);
  struct Row {
    const char* name;
    SafeData point;
    bool found;
  } rows[] = {
      {"ahead, facing our travel", ahead200, true},
      {"behind", PointFrom(kLon, kLat, 180, 150, 3), false},
      {"facing the other way", SafeData{3, 0, 180, ahead200.CamXLon, ahead200.CamYLat}, false},
      {"facing 44 degrees off", SafeData{3, 0, 44, ahead200.CamXLon, ahead200.CamYLat}, true},
      {"facing 45 degrees off", SafeData{3, 0, 45, ahead200.CamXLon, ahead200.CamYLat}, false},
      {"60 m beside the road", PointFrom(ahead200.CamXLon, ahead200.CamYLat, 90, 60, 3), false},
  };
  // The last row shows why the radius cannot be the cause: 150 m ahead and 60 m aside is about 162
  // m away, still under 200 m.
  for (const Row& r : rows) {
    CamDb db({r.point});
    EXPECT_EQ(SearchNorth(kLon, kLat, 50).results.size(), r.found ? 1u : 0u) << r.name;
  }
}

// A sign reaches less far ahead than behind: at the same speed 50, 150 m is too far ahead but
// close enough behind. A camera of kind 3 at 150 m ahead is found at this speed, so signs must not
// share the camera radius.
TEST(Search, SpeedLimitSignUsesTheAheadAndBehindRadii) {
  struct Row {
    double bearing;
    int metres;
    bool found;
  } rows[] = {{0, 150, false}, {0, 90, true}, {180, 150, true}, {180, 210, false}};
  for (const Row& r : rows) {
    CamDb db({PointFrom(kLon, kLat, r.bearing, r.metres, 30)});
    const Found f = SearchNorth(kLon, kLat, 50);
    EXPECT_EQ(f.results.size(), r.found ? 1u : 0u) << r.bearing << "/" << r.metres;
    // A sign that is out of range must be missing from the nearby list as well, not just from the
    // results.
    EXPECT_EQ(f.nearby.size(), r.found ? 1u : 0u) << r.bearing << "/" << r.metres;
  }
}

TEST(Search, ResultsAndNearbyListAreOrderedByDistance) {
  // The points are written in the order 150, 40, 90 m, so file order cannot pass for distance
  // order.
  CamDb db({PointFrom(kLon, kLat, 0, 150, 3), PointFrom(kLon, kLat, 0, 40, 2),
            PointFrom(kLon, kLat, 0, 90, 30)});
  const Found f = SearchNorth(kLon, kLat, 50);
  ASSERT_EQ(f.results.size(), 3u);
  EXPECT_EQ(f.results[0].Kind, 2);
  EXPECT_EQ(f.results[1].Kind, 30);
  EXPECT_EQ(f.results[2].Kind, 3);
  ASSERT_EQ(f.nearby.size(), 3u);
  EXPECT_EQ(f.nearby[0].distance, 40);
  EXPECT_EQ(f.nearby[1].distance, 90);
  EXPECT_EQ(f.nearby[2].distance, 150);
  // The kind 2 camera at 40 m is closer but does not become the speed mark; the sign at 90 m does.
  EXPECT_EQ(m_gstmarkspeed.active, 1);  // the sign is the nearest speed mark
  EXPECT_EQ(m_gstmarkspeed.point.Kind, 30);
  EXPECT_EQ(m_gstmarkspeed.distance, 90);
  EXPECT_EQ(m_gstmarkspeed.ahead, 1);
}

// Vehicle 107 m south of the north edge of its sheet, near the west edge,
// heading north: the list is own sheet, NW, N.
TEST(Search, EmptySheetInTheListDoesNotHideTheOthers) {
  const int lon = 116380000, lat = 39915700;
  int sheets[4];
  // The rest of the test relies on this list, with the own sheet at index 0, NW at 1 and N at 2,
  // so it is checked first.
  ASSERT_EQ(GetSafeDataOffset(lon, lat, 0, sheets), 3);
  const SafeData own = PointFrom(lon, lat, 0, 50, 3);
  // The north edge is about 107 m away: the camera at 50 m stays in the own sheet and this one at
  // 180 m falls in the next. The empty NW sheet lies between them in the list, so a search that
  // stopped there would lose this camera.
  const SafeData north = PointFrom(lon, lat, 0, 180, 2);
  ASSERT_EQ(GetOneSafeDataOffset(north.CamXLon, north.CamYLat), sheets[2]);
  CamDb db({own, north});  // NW stays empty
  const Found f = SearchNorth(lon, lat, 50);
  ASSERT_EQ(f.results.size(), 2u);
  EXPECT_EQ(f.results[0].Kind, 3);
  EXPECT_EQ(f.results[1].Kind, 2);
}

TEST(Search, SameCameraInTwoSheetsGivesOneResult) {
  const int lon = 116380000, lat = 39915700;
  int sheets[4];
  ASSERT_EQ(GetSafeDataOffset(lon, lat, 0, sheets), 3);
  const SafeData cam = PointFrom(lon, lat, 0, 120, 3);
  kq::testing::TempDir dir;
  // The sheets are filled by hand because the same camera has to be stored under two sheet
  // numbers, whatever its position says.
  ASSERT_TRUE(camalert::fixture::WriteSafeDataSheets(
      dir.file("safedata.pat"), {{sheets[0], {cam}}, {sheets[2], {cam}}}, "V2.1"));
  ASSERT_EQ(QEV_Initialize((dir.path() + "/").c_str()), 1);
  const Found f = SearchNorth(lon, lat, 50);
  EXPECT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.nearby.size(), 2u);  // the nearby list keeps both copies
  // No CamDb holds this database, so the test closes it itself.
  QEV_Final();
}

// Drives north in 20 m steps from 300 m before a camera to 400 m past it.
TEST(Search, LongMemoryWarnsOnceAndForgetsWhenFarBehind) {
  const SafeData cam = PointFrom(kLon, kLat, 0, 300, 3);
  CamDb db({cam});
  int warnings = 0;
  int passedClass = 0;
  for (int m = 0; m <= 700; m += 20) {
    const SafeData at = PointFrom(kLon, kLat, 0, m, 0);
    camtest::Fix fix;
    // Set again before each fix, because the search updates these globals itself.
    globalCount = 10;  // course steady
    globalAngle = 0;
    fix = camtest::Search(at.CamXLon, at.CamYLat, camtest::kCourseNorth, 50);
    warnings += fix.count;
    // The mark is zero on most fixes, so the last value that is not zero is kept for the check
    // after the loop.
    if (m_gSoundMark[0].CamYLat != 0) passedClass = m_gSoundMark[0].CamYLat;
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(passedClass, 2);             // kind 3 passed
  EXPECT_TRUE(m_gpOldSafeData.empty());  // 400 m behind and receding: forgotten
}

// The second fix is 20 m closer, about 130 m from the camera. It gives no result, yet the single
// remembered entry must take the new distance, which later fixes need to tell approaching from
// receding.
TEST(Search, ShortMemorySuppressesApproachingRepeats) {
  CamDb db({PointFrom(kLon, kLat, 0, 150, 3)});
  EXPECT_EQ(SearchNorth(kLon, kLat, 50, 1).results.size(), 1u);
  const SafeData closer = PointFrom(kLon, kLat, 0, 20, 0);
  EXPECT_EQ(SearchNorth(closer.CamXLon, closer.CamYLat, 50, 1).results.size(), 0u);
  ASSERT_EQ(m_gpOldSafeData.size(), 1u);
  const SafeData& cam = m_gpOldSafeData[0].sd;
  EXPECT_EQ(m_gpOldSafeData[0].distance,
            Safe_Global_Dist(closer.CamXLon, closer.CamYLat, cam.CamXLon, cam.CamYLat));
}

// At speed 95 the camera at 550 m is found and remembered. The next fix, 540 m away at speed 50,
// is far outside its 200 m radius, so only the memory can put the camera in the nearby list.
TEST(Search, RememberedCameraStaysNearbyWhileApproachingWithin700m) {
  CamDb db({PointFrom(kLon, kLat, 0, 550, 3)});
  ASSERT_EQ(SearchNorth(kLon, kLat, 95).nearby.size(), 1u);  // A = 600
  const SafeData on = PointFrom(kLon, kLat, 0, 10, 0);
  const Found f = SearchNorth(on.CamXLon, on.CamYLat, 50);  // A = 200: not found by the search
  ASSERT_EQ(f.nearby.size(), 1u);
  EXPECT_EQ(f.nearby[0].sd.Kind, 3);
}

TEST(Search, SamePositionRunsNoSearchAndSpeedZeroSearchesAtOnce) {
  CamDb db({PointFrom(kLon, kLat, 0, 120, 3)});
  g_iQWLangType = 130;
  // First fix at speed 0: searched although the course is new.
  EXPECT_EQ(camtest::Search(kLon, kLat, camtest::kCourseNorth, 0).count, 1);
  EXPECT_EQ(m_gpOldSafeData.size(), 1u);
  // A copy, since the next call may rewrite the global list.
  const std::vector<MarkSafeData> before = m_gpAroundSafeData;
  EXPECT_EQ(camtest::Search(kLon, kLat, camtest::kCourseNorth, 50).count, 0);
  EXPECT_EQ(m_gpAroundSafeData.size(), before.size());
}

// The bearing difference is a plain one: 0 and 311 degrees are 311 apart.
TEST(Search, CourseSteadinessCountsFixesWithin49Degrees) {
  CamDb db({});
  struct Step {
    int course;
    int count;
  } steps[] = {
      {180, 1}, {229, 2}, {180, 3}, {130, 1}, {131, 2}};  // bearings 270, 221, 270, 320, 319
  int lat = kLat;
  for (const Step& s : steps) {
    // Each fix moves 100 microdegrees, about 11 m, because an unchanged position runs no search. A
    // difference of 49 (270 to 221) still counts as steady, while 50 (270 to 320) starts again at
    // 1.
    camtest::Search(kLon, lat += 100, s.course, 30);
    EXPECT_EQ(globalCount, s.count) << s.course;
  }
  camtest::Search(kLon, lat += 100, 90, 30);  // bearing 0 after 319
  EXPECT_EQ(globalCount, 1);
}

}  // namespace

namespace {

// Positions come from Java unchecked: those off the globe (the int limits among them) are
// refused before any arithmetic (UBSan), and a refused fix changes nothing.
TEST(Search, PositionsOffTheGlobeAreRefused) {
  CamDb db({PointFrom(kLon, kLat, 0, 120, 3)});
  // A good fix comes first so that the globals hold a real position, course count and nearby list
  // that a refused fix could disturb.
  ASSERT_EQ(camtest::Search(kLon, kLat - 100, camtest::kCourseNorth, 0).count, 1);
  const std::vector<MarkSafeData> nearby = m_gpAroundSafeData;
  const int count = globalCount, lon = prevLon, lat = prevLat;
  // Besides the int limits, the rows include values one microdegree past 180 and -90 degrees, and
  // pairs where only one coordinate is wrong.
  const struct {
    int lon, lat;
  } off[] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {kLon, INT32_MAX},
             {INT32_MAX, kLat},      {180000001, kLat},      {kLon, -90000001}};
  for (const auto& p : off) {
    SCOPED_TRACE(testing::Message() << p.lon << " " << p.lat);
    int sheets[4];
    EXPECT_EQ(GetSafeDataOffset(p.lon, p.lat, 0, sheets), 0);
    const camtest::Fix fix = camtest::Search(p.lon, p.lat, camtest::kCourseNorth, 0);
    EXPECT_EQ(fix.count, 0);
    EXPECT_EQ(fix.sentences[0], "");
    EXPECT_EQ(prevLon, lon);
    EXPECT_EQ(prevLat, lat);
    EXPECT_EQ(globalCount, count);
    EXPECT_EQ(m_gpAroundSafeData.size(), nearby.size());
  }
  // The corners of the globe are positions like any other.
  int sheets[4];
  EXPECT_GE(GetSafeDataOffset(180000000, 90000000, 0, sheets), 1);
  EXPECT_GE(GetSafeDataOffset(-180000000, -90000000, 0, sheets), 1);
  // GetSafeInfo is called directly here, so it has to refuse the position itself and not rely on
  // its caller.
  EXPECT_TRUE(SearchNorth(INT32_MAX, INT32_MAX, 50).results.empty());
}

}  // namespace
