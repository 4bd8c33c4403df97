// Warning sentences, the speeding decision and the sound marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "test_support.h"

namespace {

using camtest::CamDb;
using camtest::Gbk;
using camtest::kLat;
using camtest::kLon;
using camtest::PointFrom;

// Runs one or two fixes past generated points and compares the returned sentences byte for byte,
// together with the result count and the sound marks. Each test opens its database, then chooses
// language and client type through the single setter QEV_SetClientType, which tells them apart by
// value, and then searches with SteadyNorth. Entry 0 of m_gSoundMark carries the speeding flag in
// CamXLon, and the results' kinds follow from entry 1. Tests with two fixes depend on the speed
// mark and the warned cameras remembered from the first.
constexpr int kEnglish = 130;
constexpr int kChinese = 129;

// Presets a steady northward course, because a moving vehicle on a new course is not searched at
// once. The globals must be set before every call, since each search updates them.
camtest::Fix SteadyNorth(int lon, int lat, double speed) {
  globalCount = 10;
  globalAngle = 0;
  return camtest::Search(lon, lat, camtest::kCourseNorth, speed);
}

// The camera's limit is 60, and speeding starts strictly above it, as 60.01 shows. At 120 m the
// sentence names the distance and at 40 m it leaves it out; client type 1 gives a rounded
// distance, so 120 becomes about 100.
TEST(Sentence, KindOneCameraTable) {
  struct Row {
    const char* name;
    int lang;
    int client;
    int metres;
    double speed;
    std::string expected;
    int count;
    int speedingMark;
  } rows[] = {
      {"english long", kEnglish, 0, 120, 50,
       "[n2]in 120 meter restriction camera is located,60 kilometer per hour[n0]", 1, 0},
      {"english short", kEnglish, 0, 40, 50,
       "[n2]restriction camera ahead,60 kilometer per hour[n0]", 1, 0},
      {"english speeding", kEnglish, 0, 120, 60.01,
       "[n2]speeding,in 120 meter restriction camera is located,60 kilometer per hour[n0]", 1, 1},
      {"english about", kEnglish, 1, 120, 50,
       "[n2]in about 100 meter restriction camera is located,60 kilometer per hour[n0]", 1, 0},
      {"chinese long", kChinese, 0, 120, 50,
       "[n2]" + Gbk("前方120米有限速摄像头限速60公里") + "[n0]", 1, 0},
      {"chinese short speeding", kChinese, 0, 40, 61,
       "[n2]" + Gbk("前方有限速摄像头限速60公里您已超速") + "[n0]", 1, 1},
  };
  for (const Row& r : rows) {
    CamDb db({PointFrom(kLon, kLat, 0, r.metres, 1, 60)});
    // The two calls do not overwrite each other: 129 and 130 set the language, while 0 and 1 set
    // the client type.
    QEV_SetClientType(r.lang);
    QEV_SetClientType(r.client);
    const camtest::Fix fix = SteadyNorth(kLon, kLat, r.speed);
    EXPECT_EQ(fix.count, r.count) << r.name;
    EXPECT_EQ(fix.sentences[0], r.expected) << r.name;
    EXPECT_EQ(fix.sentences[1], "") << r.name;
    EXPECT_EQ(m_gSoundMark[0].CamXLon, r.speedingMark) << r.name;
    EXPECT_EQ(m_gSoundMark[1].Kind, 1) << r.name;
  }
}

// Rounded distances never read zero: 20 m is spoken as 50, and 190 m as 200. The signs' limits
// follow from their kind, 29 giving 40 and 37 giving 120.
TEST(Sentence, OtherCameraKindsAndSigns) {
  struct Row {
    const char* name;
    int lang;
    int client;
    uint8_t kind;
    int metres;
    std::string expected;
  } rows[] = {
      {"chinese kind 3 rounded", kChinese, 1, 3, 20,
       "[n2]" + Gbk("前方大约50米有监控摄像头") + "[n0]"},
      {"chinese kind 2 short", kChinese, 0, 2, 30, Gbk("前方有违章摄像头")},
      {"english kind 4 long", kEnglish, 0, 4, 150, "[n2]in 150 meter lane camera is located[n0]"},
      {"english kind 5 short", kEnglish, 0, 5, 30, "flow speed test ahead"},
      {"english kind 6 about", kEnglish, 1, 6, 190,
       "[n2]in about 200 meter flow safety camera is located[n0]"},
      {"english sign 40", kEnglish, 0, 29, 60, "[n2]speed limit ahead,40 kilometers per hour[n0]"},
      {"chinese sign 120", kChinese, 0, 37, 60, "[n2]" + Gbk("前方限速120公里") + "[n0]"},
      {"kind 10 says nothing", kEnglish, 0, 10, 60, ""},
  };
  for (const Row& r : rows) {
    CamDb db({PointFrom(kLon, kLat, 0, r.metres, r.kind)});
    QEV_SetClientType(r.lang);
    QEV_SetClientType(r.client);
    const camtest::Fix fix = SteadyNorth(kLon, kLat, 30);
    // A kind without a sentence still counts as a result, so callers can get a count of 1 with
    // empty text.
    EXPECT_EQ(fix.count, 1) << r.name;
    EXPECT_EQ(fix.sentences[0], r.expected) << r.name;
  }
}

// A speed of 50 is above a limit of 0, but zero must not be compared as a real limit. The sentence
// still speaks the 0.
TEST(Sentence, ZeroLimitIsNeverSpeeding) {
  CamDb db({PointFrom(kLon, kLat, 0, 120, 1, 0)});
  QEV_SetClientType(kEnglish);
  const camtest::Fix fix = SteadyNorth(kLon, kLat, 50);
  EXPECT_EQ(fix.count, 1);
  EXPECT_EQ(fix.sentences[0],
            "[n2]in 120 meter restriction camera is located,0 kilometer per hour[n0]");
  EXPECT_EQ(m_gSoundMark[0].CamXLon, 0);
}

TEST(Sentence, SpeedingIsSaidOncePerSpeedMark) {
  CamDb db({PointFrom(kLon, kLat, 0, 120, 1, 60)});
  QEV_SetClientType(kEnglish);
  EXPECT_EQ(SteadyNorth(kLon, kLat, 70).count, 1);
  EXPECT_EQ(m_gSoundMark[0].CamXLon, 1);
  const SafeData on = PointFrom(kLon, kLat, 0, 10, 0);
  // Still at 70 against a limit of 60, now about 110 m away. The flag in entry 0 has to fall back
  // to 0, so it marks the fix on which speeding is announced and not the speeding itself.
  const camtest::Fix again = SteadyNorth(on.CamXLon, on.CamYLat, 70);
  EXPECT_EQ(again.count, 0);  // warned already, same speed mark
  EXPECT_EQ(m_gSoundMark[0].CamXLon, 0);
}

TEST(Sentence, SpeedingSwitchedOffKeepsThePhraseWithoutResults) {
  CamDb db({PointFrom(kLon, kLat, 0, 120, 1, 60)});
  QEV_SetClientType(kEnglish);
  QEV_SetClientType(66);
  camtest::Fix fix = SteadyNorth(kLon, kLat, 50);  // not speeding yet: mark taken, not warned
  EXPECT_EQ(fix.sentences[0],
            "[n2]in 120 meter restriction camera is located,60 kilometer per hour[n0]");
  const SafeData on = PointFrom(kLon, kLat, 0, 10, 0);
  // The camera was warned on the first fix, so it gives no result now. Speeding was not announced
  // then, as 50 is below 60, so the phrase is still due and alone makes the count 1.
  fix = SteadyNorth(on.CamXLon, on.CamYLat, 75);  // no results now; speeding against the mark
  EXPECT_EQ(fix.count, 1);
  EXPECT_EQ(fix.sentences[0], "speeding,");
}

// Ten silent points of kind 10 lie at 10 to 100 m, and the sign comes eleventh by distance. The
// output holds ten entries: nine go to the nearest results and the last to the speeding phrase, as
// 70 is above the sign's 50. The sign's own sentence therefore does not appear.
TEST(Sentence, ElevenResultsGiveNineSentencesAndThePhrase) {
  std::vector<SafeData> points;
  for (int i = 0; i < 10; ++i) points.push_back(PointFrom(kLon, kLat, 0, 10 + 10 * i, 10));
  points.push_back(PointFrom(kLon, kLat, 0, 140, 30));  // limit 50, farthest, nearest speed mark
  CamDb db(points);
  QEV_SetClientType(kEnglish);
  const camtest::Fix fix = SteadyNorth(kLon, kLat, 70);
  EXPECT_EQ(fix.count, 10);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(fix.sentences[i], "") << i;
  EXPECT_EQ(fix.sentences[9], "speeding,");
  EXPECT_EQ(m_gSoundMark[0].CamXLon, 1);
  // Entry 0 is the flag, so index 10 is the tenth result, the point at 100 m; the sign is left
  // out.
  EXPECT_EQ(m_gSoundMark[10].Kind, 10);  // sound marks copy the first ten results only
}

TEST(Sentence, SetClientTypeRejectsNegativeValues) {
  CamDb db({});
  EXPECT_EQ(QEV_SetClientType(-1), 0);
  // A refused value must leave the client type as it was, at 0.
  EXPECT_EQ(g_iQWClientType, 0);
  EXPECT_EQ(QEV_SetClientType(130), 1);
  EXPECT_EQ(g_iQWLangType, 130);
  EXPECT_EQ(QEV_SetClientType(3), 1);
  EXPECT_EQ(g_iQWClientType, 3);
}

}  // namespace
