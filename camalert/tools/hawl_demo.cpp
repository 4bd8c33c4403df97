// Shows the speed-camera engine at work: a camera database and a user warning
// point are written into a fresh folder, the engine is opened through the
// calls the Java natives make, and a car drives north past them fix by fix,
// printing every warning sentence the engine gives. Exits 0 when each point
// was warned of.
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "camalert/usp_poi.h"
#include "fixture_writer.h"
#include "kq/testing.h"

namespace {

// Start of the route and its course: due north, counter-clockwise from east.
constexpr int kStartLon = 116400000;
constexpr int kStartLat = 39900000;
constexpr int kCourseNorth = 90;
constexpr double kSpeed = 50.0;  // km/h
constexpr int kStepMetres = 20;  // one fix every 20 m (about 1.4 s at 50 km/h)
constexpr int kRouteMetres = 1000;
constexpr int kSearchMode = 2;
constexpr int kUserMetres = 700;  // user warning point, between the cameras

constexpr int kEnglish = 130;
constexpr int kChinese = 129;
constexpr int kExactDistances = 0;  // client type: metres as measured

struct Placed {
  const char* what;
  int metres;
  SafeData point;
};

bool Place(int metres, int* lon, int* lat) {
  return camalert::fixture::PointAt(kStartLon, kStartLat, 0, metres, lon, lat);
}

std::string GbkToUtf8(const char* gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no GBK converter)";
  std::string in = gbk;
  std::string out(in.size() * 2 + 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) return "(not GBK)";
  out.resize(out.size() - ol);
  return out;
}

struct Drive {
  int cameraSentences = 0;
  int userWarnings = 0;
  std::string firstSentence;  // as the engine wrote it
  std::string all;
};

// Drives the route once; prints each sentence when `print` is set.
Drive DriveRoute(bool print) {
  static char store[kSentenceCount][kSentenceSize];
  char* sentences[kSentenceCount];
  for (int i = 0; i < kSentenceCount; ++i) sentences[i] = store[i];
  Drive d;
  for (int m = 0; m <= kRouteMetres; m += kStepMetres) {
    int lon = 0, lat = 0;
    if (!Place(m, &lon, &lat)) continue;
    int nearby = 0;
    SafeData* marks = nullptr;
    MarkSafeData* list = nullptr;
    const int n = QEV_SearchInDataWithString(lon, lat, kCourseNorth, kSpeed, &nearby, kSearchMode,
                                             sentences, &marks, &list);
    for (int i = 0; i < n; ++i) {
      if (store[i][0] == '\0') continue;
      ++d.cameraSentences;
      if (d.firstSentence.empty()) d.firstSentence = store[i];
      d.all += store[i];
      if (print) std::printf("  at %4d m  camera: %s\n", m, store[i]);
    }
    char text[256] = {};
    const int slot = USP_GetSoundPOI(kCourseNorth, static_cast<uint16_t>(kSpeed), lon, lat, nullptr,
                                     nullptr, text, sizeof text);
    if (slot >= 0) {
      ++d.userWarnings;
      if (print) std::printf("  at %4d m  user point: %s\n", m, text);
    }
  }
  return d;
}

}  // namespace

int main() {
  kq::testing::TempDir dir;
  const std::string folder = dir.path() + "/";

  // Cameras facing northbound traffic (angle 0) along the route.
  std::vector<Placed> placed = {
      {"restriction camera, limit 40 km/h", 300, {}},
      {"surveillance camera", 560, {}},
      {"speed limit sign, 50 km/h", 900, {}},
  };
  const uint8_t kinds[] = {1, 3, 30};
  const uint8_t limits[] = {40, 0, 0};
  std::vector<SafeData> points;
  for (size_t i = 0; i < placed.size(); ++i) {
    int lon = 0, lat = 0;
    if (!Place(placed[i].metres, &lon, &lat)) {
      std::fprintf(stderr, "hawl_demo: cannot place a point %d m along the route\n",
                   placed[i].metres);
      return 1;
    }
    placed[i].point = camalert::fixture::MakePoint(kinds[i], limits[i], 0, lon, lat);
    points.push_back(placed[i].point);
  }
  if (!camalert::fixture::WriteSafeDataFile(folder + "safedata.pat", points, "V3.2 demo")) {
    std::fprintf(stderr, "hawl_demo: cannot write safedata.pat\n");
    return 1;
  }

  // The user's own point: a camera with a 60 km/h limit.
  USPPOI user{};
  user.stPH.usType = 1;
  user.stPH.usSpeed = 60;
  if (!Place(kUserMetres, &user.stPH.lLon, &user.stPH.lLat)) return 1;
  std::snprintf(user.szName, sizeof user.szName, "school gate");
  if (!camalert::fixture::WriteUspPoiFile(folder + "uspoi.pat", 1, {user})) {
    std::fprintf(stderr, "hawl_demo: cannot write uspoi.pat\n");
    return 1;
  }

  if (QEV_Initialize(folder.c_str()) != 1) {
    std::fprintf(stderr, "hawl_demo: QEV_Initialize failed on %s\n", folder.c_str());
    return 1;
  }
  char version[16] = {}, version2[16] = {};
  QEV_GetEVersion(version, version2);
  QEV_SetClientType(kEnglish);
  QEV_SetClientType(kExactDistances);
  if (USP_Init(folder.c_str()) != 1) {
    std::fprintf(stderr, "hawl_demo: USP_Init failed\n");
    QEV_Final();
    return 1;
  }
  USP_SetLangType(kEnglish);
  int userCount = 0;
  USP_GetData(&userCount, nullptr, 0);

  std::printf("camera database \"%.16s\" with %zu points, %d user warning point\n", version,
              points.size(), userCount);
  std::vector<std::pair<int, std::string>> along;
  for (const Placed& p : placed) along.emplace_back(p.metres, p.what);
  along.emplace_back(kUserMetres, "user point \"" + std::string(user.szName) + "\", limit " +
                                      std::to_string(user.stPH.usSpeed) + " km/h");
  std::sort(along.begin(), along.end());
  for (const auto& [metres, what] : along) std::printf("  %4d m: %s\n", metres, what.c_str());
  std::printf("driving north at %.0f km/h, a fix every %d m, over %d m:\n", kSpeed, kStepMetres,
              kRouteMetres);
  const Drive english = DriveRoute(true);

  // The same first warning in Chinese (the engine writes GBK).
  QEV_Initialize(folder.c_str());
  QEV_SetClientType(kChinese);
  const Drive chinese = DriveRoute(false);
  std::printf("first warning in Chinese: %s\n", GbkToUtf8(chinese.firstSentence.c_str()).c_str());

  USP_Release();
  QEV_Final();

  bool ok = english.userWarnings == 1 && !chinese.firstSentence.empty();
  for (const char* words :
       {"restriction camera is located", "surveillance camera", "speed limit ahead"}) {
    if (english.all.find(words) == std::string::npos) ok = false;
  }
  std::printf("%d camera sentences, %d user-point warning: %s\n", english.cameraSentences,
              english.userWarnings, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
