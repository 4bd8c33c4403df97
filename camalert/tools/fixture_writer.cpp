/*
 * Builds each fixture file whole in memory, then writes it in one go. Camera points are grouped by
 * sheet and laid out behind an index of offsets, while warning points follow a single count word.
 * In both, a record is encoded and then encrypted in place, leaving index, count and version text
 * plain. PointAt supplies positions by searching with the engine's own distance function.
 */
#include "fixture_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "camalert/file_format.h"
#include "camalert/safe_data.h"
#include "camalert/usp_poi.h"

namespace camalert::fixture {

namespace {

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that it runs even after a short write; its result counts too, as
  // buffered bytes may fail only then.
  return (std::fclose(f) == 0) && ok;
}

}  // namespace

SafeData MakePoint(uint8_t kind, uint8_t speed, int16_t angle, int lon, int lat) {
  return SafeData{kind, speed, angle, lon, lat};
}

bool WriteSafeDataFile(const std::string& path, const std::vector<SafeData>& points,
                       const std::string& version) {
  std::map<int, std::vector<SafeData>> bySheet;
  for (const SafeData& p : points) {
    const int n = GetOneSafeDataOffset(p.CamXLon, p.CamYLat);
    // A point outside the sheet grid rejects the whole set before any file is opened.
    if (n < 0 || n >= kSheetCount) return false;
    bySheet[n].push_back(p);
  }
  return WriteSafeDataSheets(path, bySheet, version);
}

bool WriteSafeDataSheets(const std::string& path,
                         const std::map<int, std::vector<SafeData>>& bySheet,
                         const std::string& version) {
  size_t total = 0;
  for (const auto& [n, recs] : bySheet) {
    // A negative key would come first in the map and never match k below, holding back every later
    // sheet.
    if (n < 0 || n >= kSheetCount) return false;
    total += recs.size();
  }
  const size_t indexBytes = static_cast<size_t>(kIndexWords) * 4;
  std::vector<uint8_t> bytes(indexBytes + total * kSafeRecordSize + kVersionSize, 0);
  // Word k is the offset of sheet k's first record; empty sheets start and end at the same offset.
  size_t offset = indexBytes;
  // One pass is enough because the map is sorted by sheet number. With two records in sheet 5
  // only, words 0 to 5 hold indexBytes and the later ones indexBytes + 2 * kSafeRecordSize.
  auto it = bySheet.begin();
  for (int k = 0; k < kIndexWords; ++k) {
    PutLE32(bytes.data() + 4 * static_cast<size_t>(k), static_cast<uint32_t>(offset));
    if (it != bySheet.end() && it->first == k) {
      for (const SafeData& p : it->second) {
        uint8_t* rec = bytes.data() + offset;
        EncodeSafeData(p, rec);
        QW_Encrypt_Code(rec, kSafeRecordSize, 0);
        offset += kSafeRecordSize;
      }
      ++it;
    }
  }
  const size_t vlen = std::min<size_t>(version.size(), kVersionSize);
  std::copy(version.begin(), version.begin() + static_cast<long>(vlen), bytes.end() - kVersionSize);
  return WriteAll(path, bytes);
}

bool WriteUspPoiFile(const std::string& path, int32_t countWord,
                     const std::vector<USPPOI>& records) {
  std::vector<uint8_t> bytes(4 + records.size() * kUspRecordSize);
  // Written as given, without checking it against records, so tests can store -7 in front of three
  // records.
  PutLE32(bytes.data(), static_cast<uint32_t>(countWord));
  for (size_t i = 0; i < records.size(); ++i) {
    uint8_t* rec = bytes.data() + 4 + i * kUspRecordSize;
    EncodeUspPoi(records[i], rec);
    USP_Encrypt_Code(rec, kUspRecordSize, 0);
  }
  return WriteAll(path, bytes);
}

bool PointAt(int lon, int lat, double bearing, int metres, int* outLon, int* outLat) {
  if (metres == 0) {
    *outLon = lon;
    *outLat = lat;
    return true;
  }
  // Metres per microdegree, near enough to start the search.
  const double perLat = 6371000.0 * 1.745329e-8;
  const double perLon = perLat * std::cos(lat * 1.745329e-8);
  const double rad = bearing * M_PI / 180.0;
  // Microdegrees per metre along each axis. Due north ux is 0 and uy about 8.99, so 126 m is about
  // 1133 microdegrees.
  const double ux = std::sin(rad) / perLon, uy = std::cos(rad) / perLat;
  auto at = [&](double t, int* x, int* y) {
    *x = lon + static_cast<int>(std::lround(t * ux));
    *y = lat + static_cast<int>(std::lround(t * uy));
    return Safe_Global_Dist(lon, lat, *x, *y);
  };
  // Bisection on the distance along the ray, then a walk over nearby grid steps.
  double lo = 0, hi = metres * 2.0 + 10;
  // Keeps lo where the distance is still short of metres and hi where it is reached, closing in on
  // the crossing.
  for (int i = 0; i < 80; ++i) {
    const double mid = (lo + hi) / 2;
    int x, y;
    if (at(mid, &x, &y) < metres)
      lo = mid;
    else
      hi = mid;
  }
  int x, y;
  // Rounding to whole microdegrees can make the distance miss the exact value at the crossing, so
  // 2 m either side is tried. Steps of 0.01 m are finer than the roughly 0.11 m latitude grid.
  for (double t = lo - 2; t <= hi + 2; t += 0.01) {
    if (at(t, &x, &y) == metres) {
      *outLon = x;
      *outLat = y;
      return true;
    }
  }
  return false;
}

}  // namespace camalert::fixture
