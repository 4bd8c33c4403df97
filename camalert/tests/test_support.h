// Shared helpers of the camera engine tests: a generated database in a
// temporary folder and a route heading north from a fixed start.
#pragma once

#include <string>
#include <vector>

#include "camalert/records.h"
#include "kq/testing.h"

namespace camtest {

// Beijing, in the middle of sheet J50F002020.
inline constexpr int kLon = 116400000;
inline constexpr int kLat = 39900000;
// Course of travel due north (counter-clockwise from east).
inline constexpr int kCourseNorth = 90;

// Point `metres` from (lon, lat) along the compass bearing; fails the test if none.
SafeData PointFrom(int lon, int lat, double bearing, int metres, uint8_t kind, uint8_t speed = 0,
                   int16_t angle = 0);

// Writes safedata.pat into the folder and opens it with QEV_Initialize.
class CamDb {
 public:
  explicit CamDb(const std::vector<SafeData>& points, const std::string& version = "V2.1 test");
  ~CamDb();
  std::string dir() const { return m_dir.path() + "/"; }
  int initResult() const { return m_init; }

 private:
  kq::testing::TempDir m_dir;
  int m_init = 0;
};

// Sentences of one search call, as strings.
struct Fix {
  int count = 0;
  std::vector<std::string> sentences;
};
Fix Search(int lon, int lat, int course, double speed, int mode = 2);

std::string Gbk(const std::string& utf8);

}  // namespace camtest
