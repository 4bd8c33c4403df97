// Seed inputs of the position-argument fuzz target (coords_fuzz.h), written into a folder:
//   kartova_coords_seeds <folder>
// on-map     every operation at the sample map's road and view spots, as the application calls
// edges      the poles, the antimeridian and one unit beyond each
// limits     the ends of the int range in every argument, rectangles corner-reversed
// indexes    the natives of indexes, counts and codes at the ends of their ranges and past them
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "coords_fuzz.h"
#include "engine_fuzz.h"

namespace {

namespace co = navfuzz::coords;
using Records = std::vector<co::Record>;

bool Put(const std::string& path, const Records& records) {
  std::vector<uint8_t> bytes(records.size() * co::kRecordBytes);
  for (size_t i = 0; i < records.size(); ++i) co::Encode(records[i], &bytes[i * co::kRecordBytes]);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Every operation once at the point, and the rectangle around the screen centre.
Records AtPoint(int32_t lon, int32_t lat, int32_t other) {
  const int32_t w = navfuzz::kWidth, h = navfuzz::kHeight;
  return {
      {co::kDistance, lon, lat, other, lat + 1000},
      {co::kAdmincode, lon, lat, 0, 0},
      {co::kWritePos, lon, lat, 900, 0},
      {co::kBindRoad, lon, lat, 0, 0},
      {co::kBindRoad, lon, lat, 1, 0},
      {co::kAvoidRoad, lon, lat, 0, 0},
      {co::kAvoidBlock, w / 4, h / 4, 3 * w / 4, 3 * h / 4},
      {co::kNearBy, lon, lat, 0, 0},
      {co::kNearBy, lon, lat, 1, 0},
      {co::kNearBy, lon, lat, 2, 0},
      {co::kMapData, lon, lat, 0, 0},
      {co::kConvert, w / 2, h / 2, lon, lat & ~1},
      {co::kConvert, w / 2, h / 2, lon, lat | 1},
      {co::kXYToWor, lon, lat, 100 | 200 << 16, 0},
      {co::kXYToWor, lon, lat, -5 & 0xFFFF, 2},
      {co::kSetParam, 8, 11, 0, 0},
      {co::kViewAngle, 5, 30, 0, 0},
      {co::kMoveMap, 1, lon, lat, 0},
      {co::kMoveMap, 0, w / 3, h / 3, 0},
      {co::kMoveMap, 2, 0, 0, 0},
      {co::kMoveMap, 3, 0, 0, 0},
      {co::kDatum, lon / 1000000 * 3686400, lat / 1000000 * 3686400, 10, 1000},
      {co::kDatum, lon / 1000000 * 3686400, lat / 1000000 * 3686400, 10, 1003},
      {co::kNearPoi, lon, lat, 0, 0},
      {co::kTransf3d, lon, lat, 0, 0},
      {co::kMapObj, lon, lat, -1 - w, -1 - h},
  };
}

Records Edges() {
  Records r;
  const int32_t lons[] = {180000000, -180000000, 180000001, -180000001, 179999999};
  const int32_t lats[] = {90000000, -90000000, 90000001, -90000001, 0};
  for (int32_t lon : lons)
    for (int32_t lat : lats) {
      r.push_back({co::kDistance, lon, lat, -lon, lat / 2});
      r.push_back({co::kWritePos, lon, lat, 3599, 0});
      r.push_back({co::kBindRoad, lon, lat, 0, 0});
      r.push_back({co::kConvert, 0, 0, lon, lat | 1});
    }
  return r;
}

Records Limits() {
  const int32_t M = INT32_MAX, m = INT32_MIN;
  return {
      {co::kDistance, M, M, m, m},
      {co::kDistance, -170000000, 40000000, 116300000, 40000000},
      {co::kAdmincode, M, m, 0, 0},
      {co::kWritePos, M, M, M, 0},
      {co::kWritePos, m, m, m, 0},
      {co::kBindRoad, M, M, 0, 0},
      {co::kAvoidRoad, m, m, 0, 0},
      {co::kAvoidBlock, m, m, M, M},
      {co::kAvoidBlock, M, M, m, m},
      {co::kNearBy, M, m, m, 0},
      {co::kMapData, M, M, 0, 0},
      {co::kConvert, M, m, M, m},
      {co::kConvert, m, M, m, M},
      {co::kXYToWor, M, m, -1, 2},
      {co::kXYToWor, m, M, -2147450880, 1},
      {co::kSetParam, M, m, 0, 0},
      {co::kSetParam, 8, M, 0, 0},
      {co::kViewAngle, M, M, 0, 0},
      {co::kViewAngle, m, m, 0, 0},
      {co::kMoveMap, 0, M, m, 0},
      {co::kMoveMap, 1, M, M, 0},
      {co::kDatum, M, M, M, M},
      {co::kDatum, m, m, m, m},
      {co::kNearPoi, M, M, 0, 0},
      {co::kTransf3d, M, m, 0, 0},
      {co::kMapObj, M, m, m, M},
      {co::kMapObj, m, M, 0, 0},
  };
}

// Every index native with the indexes at their ends and one past them.
Records Indexes() {
  Records r;
  const int32_t values[] = {INT32_MIN, -2, -1, 0, 1, 7, 8, 49, 50, 399, 400, INT32_MAX};
  for (uint32_t n = 0; n < co::kIndexNatives; ++n)
    for (int32_t v : values) r.push_back({co::kIndexNative, static_cast<int32_t>(n), v, v, 0});
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const kqnav::demo::SampleSpots s = kqnav::demo::Spots();
  Records onMap = AtPoint(s.roadLon, s.roadLat, s.viewLon);
  const Records view = AtPoint(s.viewLon, s.viewLat, s.roadLon);
  onMap.insert(onMap.end(), view.begin(), view.end());
  const bool ok = Put(dir + "/on-map", onMap) && Put(dir + "/edges", Edges()) &&
                  Put(dir + "/limits", Limits()) && Put(dir + "/indexes", Indexes());
  return ok ? 0 : 1;
}
