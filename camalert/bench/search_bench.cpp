// Searches per second along a long generated drive over a dense camera
// database, next to a brute-force distance scan over the same cameras.
//
//   hawl_search_bench [cameras-per-km-of-road]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "fixture_writer.h"
#include "kq/testing.h"

namespace {

constexpr int kStartLon = 116000000;
constexpr int kStartLat = 39000000;
constexpr int kDriveKm = 100;          // due north, about 0.9 degrees: crosses ~11 sheets
constexpr int kFixSpacingUdeg = 225;   // about 25 m between fixes

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int perKm = argc > 1 ? std::atoi(argv[1]) : 40;
  // A grid of cameras: the route column plus parallel roads 300 m apart on each side.
  std::vector<SafeData> cams;
  const int spanLat = kDriveKm * 9000;
  const int step = 9000 / (perKm > 0 ? perKm : 1);
  for (int road = -10; road <= 10; ++road) {
    const int lon = kStartLon + road * 3900;
    for (int lat = kStartLat; lat < kStartLat + spanLat; lat += step) {
      cams.push_back(SafeData{static_cast<uint8_t>(1 + (lat / step) % 6), 60, 0, lon, lat});
    }
  }
  kq::testing::TempDir dir;
  if (!camalert::fixture::WriteSafeDataFile(dir.file("safedata.pat"), cams, "V1.0 bench")) {
    std::fprintf(stderr, "cannot write the database\n");
    return 1;
  }
  if (QEV_Initialize((dir.path() + "/").c_str()) != 1) {
    std::fprintf(stderr, "cannot open the database\n");
    return 1;
  }
  QEV_SetClientType(130);
  static char store[kSentenceCount][kSentenceSize];
  char* bufs[kSentenceCount];
  for (int i = 0; i < kSentenceCount; ++i) bufs[i] = store[i];

  int fixes = 0;
  long sentences = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int lat = kStartLat; lat < kStartLat + spanLat; lat += kFixSpacingUdeg) {
    int nearby = 0;
    SafeData* marks = nullptr;
    MarkSafeData* list = nullptr;
    sentences += QEV_SearchInDataWithString(kStartLon, lat, 90, 80.0, &nearby, 2, bufs, &marks, &list);
    ++fixes;
  }
  const double engine = Seconds(std::chrono::steady_clock::now() - t0);

  // Brute force: distance to every camera, keep those within the widest radius.
  long within = 0;
  const auto t1 = std::chrono::steady_clock::now();
  for (int lat = kStartLat; lat < kStartLat + spanLat; lat += kFixSpacingUdeg) {
    for (const SafeData& c : cams) {
      if (Safe_Global_Dist(kStartLon, lat, c.CamXLon, c.CamYLat) < 600) ++within;
    }
  }
  const double brute = Seconds(std::chrono::steady_clock::now() - t1);
  QEV_Final();

  std::printf("cameras in database     %zu\n", cams.size());
  std::printf("fixes along %d km       %d\n", kDriveKm, fixes);
  std::printf("sentences written       %ld\n", sentences);
  std::printf("engine searches/s       %.0f\n", fixes / engine);
  std::printf("brute-force scans/s     %.0f  (%ld cameras within 600 m)\n", fixes / brute, within);
  std::printf("ratio engine/brute      %.1f\n", brute / engine);
  return 0;
}
