// Camera search of one fix, the engine against an R-tree over the same
// records, on a nationwide database: about 300,000 cameras (dense city road
// grids, motorways between the cities, sparse country points) written
// through the fixture writer into safedata.pat, and three drives of 100 km
// (city, motorway, country).
//
// The engine path is the search's own: the sheet list of the fix, the sheets
// read from the file and held, the box, the filters. The peer reads the same
// file once into an R-tree (packed), asks it for the same box, keeps the
// records of the same sheet list in the same order and runs the same
// distance, direction and road-width filters and ordering. Both must give
// identical nearby and result lists on every fix before any figure is shown.
// Figures: searches per second of both, the ratio (median of interleaved
// runs, with its spread) and the peak memory of each path, measured in a
// fresh process of its own.
//
//   hawl_search_bench [--quick] [runs]   (--quick: two runs)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "camalert/file_format.h"
#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "fixture_writer.h"
#include "kq/testing.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// Country extent, microdegrees (inside the sheet grid: 72..144 E, 0..56 N).
constexpr int kWest = 76000000, kEast = 132000000;
constexpr int kSouth = 21000000, kNorth = 50000000;
constexpr int kCities = 60;
constexpr int kCityCameras = 230000;
constexpr int kCountryCameras = 50000;
constexpr double kRoadSpacingM = 400;
constexpr double kDriveM = 100000;
constexpr int kPassesPerSample = 10;   // passes over a drive in one timed sample
constexpr double kLatPerM = 8.983148;  // microdegrees of latitude per metre

// WriteDrives copies these structs into drives.bin byte for byte and ReadDrives copies them back,
// so the type must stay trivially copyable: no pointers, strings or containers.
struct Fix {
  int lon, lat, bearing;  // compass bearing of travel
  int speed;              // km/h
};

struct Drive {
  const char* name;
  std::vector<Fix> fixes;
};

// The factor 1.745329e-8 turns microdegrees into radians. Meridians draw together away from the
// equator, so one metre spans more longitude further north: about 8.98 microdegrees at the
// equator, 11.7 at 39.9 N and 14.0 at 50 N.
double LonPerM(int lat) { return kLatPerM / std::cos(lat * 1.745329e-8); }

struct City {
  int lon, lat;
  double radiusM;
};

// ---- the nationwide database -------------------------------------------------

uint8_t CityKind(std::mt19937& rng) {
  // One draw from 0 to 99 is tested against rising bounds, so the order of the tests sets the
  // shares: 15% kind 1, 15% kind 2, 30% kind 3, 5% each for 4, 5 and 6, 17% for 27 to 37 and the
  // remaining 8% for 7 to 16. The last two groups take a second draw for the exact kind.
  const int r = static_cast<int>(rng() % 100);
  if (r < 15) return 1;
  if (r < 30) return 2;
  if (r < 60) return 3;
  if (r < 65) return 4;
  if (r < 70) return 5;
  if (r < 75) return 6;
  if (r < 92) return static_cast<uint8_t>(27 + rng() % 11);  // speed-limit signs
  return static_cast<uint8_t>(7 + rng() % 10);               // other points
}

// Cameras on the two carriageways of a road, each facing its direction.
SafeData OnRoad(std::mt19937& rng, uint8_t kind, int lon, int lat, int bearing) {
  // Half the cameras get the opposite direction: a bearing of 90 gives 90 or 270, and 217 gives
  // 217 or 37.
  const int dir = (rng() & 1) ? bearing : (bearing + 180) % 360;
  // Kind 1 draws a speed of 40, 50, 60, 70 or 80. Other kinds get 0 and make no draw, so the kind
  // also decides how far the shared generator moves on.
  const uint8_t speed = kind == 1 ? static_cast<uint8_t>(40 + 10 * (rng() % 5)) : 0;
  return SafeData{kind, speed, static_cast<int16_t>(dir), lon, lat};
}

std::vector<City> MakeCities(std::mt19937& rng) {
  std::vector<City> cities;
  for (int i = 0; i < kCities; ++i) {
    City c;
    // The centre keeps 2 degrees from the west and east borders and 1 degree from the south and
    // north ones. A 25 km radius is about 0.22 degrees of latitude and at most 0.35 of longitude
    // here, so the whole road grid stays inside the extent.
    c.lon = kWest + 2000000 + static_cast<int>(rng() % (kEast - kWest - 4000000));
    c.lat = kSouth + 1000000 + static_cast<int>(rng() % (kNorth - kSouth - 2000000));
    // The first six cities are fixed at 25 km without a draw; the others get 6,000 to 17,999 m.
    // The largest city is therefore one of the first six.
    c.radiusM = i < 6 ? 25000 : 6000 + rng() % 12000;
    cities.push_back(c);
  }
  return cities;
}

// Motorways join each city to its two nearest neighbours.
std::vector<std::pair<int, int>> MakeMotorways(const std::vector<City>& cities) {
  std::vector<std::pair<int, int>> roads;
  for (int i = 0; i < static_cast<int>(cities.size()); ++i) {
    std::vector<std::pair<double, int>> by;
    for (int j = 0; j < static_cast<int>(cities.size()); ++j) {
      if (j == i) continue;
      // The subtraction and the squares run in double because a gap of tens of millions of
      // microdegrees overflows int once squared. Distances are compared in plain degrees, without
      // scaling longitude by latitude, which only affects which neighbours count as nearest.
      const double dx = cities[j].lon - static_cast<double>(cities[i].lon);
      const double dy = cities[j].lat - static_cast<double>(cities[i].lat);
      by.push_back({dx * dx + dy * dy, j});
    }
    std::sort(by.begin(), by.end());
    // Two neighbours are read without a size check, so there must be at least three cities.
    for (int k = 0; k < 2; ++k) {
      // The lower index goes first, so a road chosen from both of its ends yields the same pair
      // and is stored once: city 3 choosing 7 and city 7 choosing 3 both give {3, 7}.
      const std::pair<int, int> r{std::min(i, by[k].second), std::max(i, by[k].second)};
      if (std::find(roads.begin(), roads.end(), r) == roads.end()) roads.push_back(r);
    }
  }
  return roads;
}

// Compass bearing and length in metres of the straight line a -> b.
void Line(const City& a, const City& b, int* bearing, double* metres) {
  // Longitude is scaled at the middle latitude of the two ends, one factor for the whole line. The
  // sum of two latitudes stays below 100,000,000 and fits an int.
  const double dx = (b.lon - static_cast<double>(a.lon)) / LonPerM((a.lat + b.lat) / 2);
  const double dy = (b.lat - static_cast<double>(a.lat)) / kLatPerM;
  // East is passed before north, which makes the angle run clockwise from north as a compass does:
  // due east gives 90, due west gives -90 and then 270. An angle such as 359.7 rounds to 360, and
  // the remainder brings it back to 0.
  double deg = std::atan2(dx, dy) * 180 / M_PI;
  if (deg < 0) deg += 360;
  *bearing = static_cast<int>(std::lround(deg)) % 360;
  *metres = std::hypot(dx, dy);
}

std::vector<SafeData> MakeCameras(std::mt19937& rng, const std::vector<City>& cities,
                                  const std::vector<std::pair<int, int>>& motorways) {
  std::vector<SafeData> cams;
  cams.reserve(kCityCameras + kCountryCameras + 60000);
  double area = 0;
  for (const City& c : cities) area += c.radiusM * c.radiusM;
  for (const City& c : cities) {
    // Each city's share follows its squared radius, so all cities have about the same density of
    // cameras. The cast drops the fraction, so the cities together may hold slightly fewer than
    // kCityCameras.
    const int n = static_cast<int>(kCityCameras * c.radiusM * c.radiusM / area);
    const int roads = static_cast<int>(c.radiusM / kRoadSpacingM);
    const double lonM = LonPerM(c.lat);
    for (int k = 0; k < n; ++k) {
      // Roads are numbered outwards from the centre on both sides: a radius of 25,000 m gives 62
      // roads each way, so the number runs from -62 to 62. The cast to int comes before the
      // subtraction, which would otherwise be done in the generator's unsigned type.
      const int road = static_cast<int>(rng() % (2 * roads + 1)) - roads;
      // A uniform fraction from -1 to 1 in steps of a millionth, times the radius. Together with
      // the road number this fills a square around the centre, not a circle.
      const double along = (static_cast<double>(rng() % 2000001) / 1000000.0 - 1.0) * c.radiusM;
      const double across = road * kRoadSpacingM;
      const uint8_t kind = CityKind(rng);
      // The fixed offset goes into longitude for a north-south road and into latitude for an
      // east-west one; the free position along the road takes the other axis.
      if (rng() & 1) {  // north-south road
        cams.push_back(OnRoad(rng, kind, c.lon + static_cast<int>(across * lonM),
                              c.lat + static_cast<int>(along * kLatPerM), 0));
      } else {
        cams.push_back(OnRoad(rng, kind, c.lon + static_cast<int>(along * lonM),
                              c.lat + static_cast<int>(across * kLatPerM), 90));
      }
    }
  }
  for (const auto& [i, j] : motorways) {
    int bearing = 0;
    double metres = 0;
    Line(cities[i], cities[j], &bearing, &metres);
    // The first camera stands 500 to 2,499 m from the city and each later one 1,000 to 2,999 m
    // further on, about 2 km on average. The generator is drawn again on every step.
    for (double at = 500 + rng() % 2000; at < metres; at += 1000 + rng() % 2000) {
      // Positions are interpolated linearly in degrees between the two centres. MotorwayDrive must
      // use the same interpolation, or its fixes would leave the line of the cameras.
      const double t = at / metres;
      const int lon = cities[i].lon +
                      static_cast<int>((cities[j].lon - static_cast<double>(cities[i].lon)) * t);
      const int lat = cities[i].lat +
                      static_cast<int>((cities[j].lat - static_cast<double>(cities[i].lat)) * t);
      const int r = static_cast<int>(rng() % 10);
      const uint8_t kind = r < 4 ? 1 : r < 7 ? 3 : r < 8 ? 5 : static_cast<uint8_t>(33 + rng() % 5);
      SafeData s = OnRoad(rng, kind, lon, lat, bearing);
      // Replaces the city speed that OnRoad has just drawn with 100 or 120. That earlier draw
      // still happens and still moves the generator.
      if (kind == 1) s.Speed = static_cast<uint8_t>(100 + 20 * (rng() % 2));
      cams.push_back(s);
    }
  }
  for (int k = 0; k < kCountryCameras; ++k) {
    const int lon = kWest + static_cast<int>(rng() % (kEast - kWest));
    const int lat = kSouth + static_cast<int>(rng() % (kNorth - kSouth));
    // Braces evaluate their items from left to right, so the kind is drawn before the angle with
    // any compiler. Constructor parentheses would not promise that order, and the database could
    // differ between builds.
    cams.push_back(SafeData{CityKind(rng), 60, static_cast<int16_t>(rng() % 360), lon, lat});
  }
  return cams;
}

// ---- the three drives ---------------------------------------------------------

void Advance(int* lon, int* lat, int bearing, double metres) {
  const double rad = bearing * M_PI / 180;
  *lon += static_cast<int>(std::lround(std::sin(rad) * metres * LonPerM(*lat)));
  *lat += static_cast<int>(std::lround(std::cos(rad) * metres * kLatPerM));
}

// Along the road grid of the largest city, turning at crossings, at 50 km/h.
Drive CityDrive(std::mt19937& rng, const City& c) {
  Drive d{"city", {}};
  // Dividing km/h by 3.6 gives metres per second, so consecutive fixes are one second of travel
  // apart, here about 13.9 m.
  const double step = 50 / 3.6;
  int bearing = 0;
  double gx = 0, gy = 0;  // grid position in metres from the centre, on a road
  for (double done = 0; done < kDriveM; done += step) {
    const double rad = bearing * M_PI / 180;
    const double nx = gx + std::sin(rad) * step, ny = gy + std::cos(rad) * step;
    const bool crossing = std::floor(nx / kRoadSpacingM) != std::floor(gx / kRoadSpacingM) ||
                          std::floor(ny / kRoadSpacingM) != std::floor(gy / kRoadSpacingM);
    gx = nx;
    gy = ny;
    if (crossing) {
      // Snap onto the crossing, then maybe turn; head back in near the edge.
      gx = std::lround(gx / kRoadSpacingM) * kRoadSpacingM;
      gy = std::lround(gy / kRoadSpacingM) * kRoadSpacingM;
      if (std::hypot(gx, gy) > 0.7 * c.radiusM) {
        bearing = std::fabs(gx) > std::fabs(gy) ? (gx > 0 ? 270 : 90) : (gy > 0 ? 180 : 0);
      } else if (rng() % 3 == 0) {
        bearing = (bearing + ((rng() & 1) ? 90 : 270)) % 360;
      }
    }
    // Longitude is scaled at the latitude of the centre, as MakeCameras does for this city, so an
    // offset in metres lands on the same longitude as the cameras of that road.
    d.fixes.push_back({c.lon + static_cast<int>(gx * LonPerM(c.lat)),
                       c.lat + static_cast<int>(gy * kLatPerM), bearing, 50});
  }
  return d;
}

// Along the longest motorway, at 110 km/h, on the line its cameras were placed on.
Drive MotorwayDrive(const std::vector<City>& cities,
                    const std::vector<std::pair<int, int>>& roads) {
  Drive d{"motorway", {}};
  // Starting below zero lets the first road win whatever its length. The later division by best
  // relies on at least one road being present.
  double best = -1;
  int bearing = 0;
  std::pair<int, int> road{0, 0};
  for (const auto& r : roads) {
    int b = 0;
    double m = 0;
    Line(cities[r.first], cities[r.second], &b, &m);
    if (m > best) {
      best = m;
      bearing = b;
      road = r;
    }
  }
  const City& from = cities[road.first];
  const City& to = cities[road.second];
  // Microdegrees per metre along the line. The loop runs for kDriveM whatever the length of the
  // road, so on a shorter one the fixes continue past the far city on the same straight line.
  const double dlon = (to.lon - static_cast<double>(from.lon)) / best;
  const double dlat = (to.lat - static_cast<double>(from.lat)) / best;
  const double step = 110 / 3.6;
  for (double done = 0; done < kDriveM; done += step) {
    d.fixes.push_back({static_cast<int>(from.lon + dlon * done),
                       static_cast<int>(from.lat + dlat * done), bearing, 110});
  }
  return d;
}

// A straight country road away from the cities, driven at 80 km/h; a few
// cameras stand along it.
struct CountryRoad {
  int lon, lat, bearing;
};

CountryRoad MakeCountryRoad(std::mt19937& rng) {
  // The start lies 5 to 8 degrees in from the west and south borders, and 100 km at bearing 37
  // adds about 0.7 degrees of latitude, so the road stays well inside the extent.
  return CountryRoad{kWest + 5000000 + static_cast<int>(rng() % 3000000),
                     kSouth + 5000000 + static_cast<int>(rng() % 3000000), 37};
}

void AddCountryRoadCameras(std::mt19937& rng, const CountryRoad& road,
                           std::vector<SafeData>* cams) {
  int lon = road.lon, lat = road.lat;
  // Tries a point every 100 m, the first at 100 m from the start, and keeps one in 40: about 25
  // cameras over 1,000 points.
  for (double done = 0; done < kDriveM; done += 100) {
    Advance(&lon, &lat, road.bearing, 100);
    if (rng() % 40 == 0)
      cams->push_back(OnRoad(rng, static_cast<uint8_t>(1 + rng() % 6), lon, lat, road.bearing));
  }
}

Drive CountryDrive(const CountryRoad& road) {
  Drive d{"country", {}};
  int lon = road.lon, lat = road.lat;
  const double step = 80 / 3.6;
  for (double done = 0; done < kDriveM; done += step) {
    d.fixes.push_back({lon, lat, road.bearing, 80});
    Advance(&lon, &lat, road.bearing, step);
  }
  return d;
}

// ---- the two paths ------------------------------------------------------------

camalert::FixQuery QueryOf(const Fix& f, const Fix& prev) {
  return camalert::FixQuery{
      f.lon, f.lat, prev.lon, prev.lat, (f.bearing + 180) % 360, camalert::BandOf(f.speed)};
}

// The engine: its own sheet list, held sheets and box.
struct EnginePath {
  bool Open(const std::string& dir) { return QEV_Initialize(dir.c_str()) == 1; }
  bool Search(const Fix& f, const Fix& prev, camalert::FixLists* out) {
    return camalert::SearchFix(QueryOf(f, prev), f.bearing, out);
  }
};

// The peer: every record of the file in a packed R-tree of points.
class RTreePath {
 public:
  using Point = bg::model::point<int32_t, 2, bg::cs::cartesian>;
  using Box = bg::model::box<Point>;
  using Value = std::pair<Point, uint32_t>;

  bool Open(const std::string& file) {
    std::vector<uint8_t> bytes = kq::testing::ReadFile(file);
    const size_t indexBytes = static_cast<size_t>(camalert::kIndexWords) * 4;
    // The file must at least hold the index and the version tail. This check also keeps the index
    // reads below inside the buffer and the limit from going negative.
    if (bytes.size() < indexBytes + camalert::kVersionSize) return false;
    const int64_t limit = static_cast<int64_t>(bytes.size()) - camalert::kVersionSize;
    std::vector<Value> values;
    for (int n = 0; n < camalert::kSheetCount; ++n) {
      const int32_t s =
          static_cast<int32_t>(camalert::GetLE32(bytes.data() + 4 * static_cast<size_t>(n)));
      const int32_t e =
          static_cast<int32_t>(camalert::GetLE32(bytes.data() + 4 * static_cast<size_t>(n) + 4));
      // Word n of the index is the start of sheet n and word n + 1 its end. Sheets with a zero or
      // negative offset, no bytes, or an end that runs into the version tail are skipped; equal
      // offsets mean an empty sheet.
      if (s <= 0 || e <= 0 || e <= s || e > limit) continue;
      const int32_t count = (e - s) / camalert::kSafeRecordSize;
      for (int32_t i = 0; i < count; ++i) {
        uint8_t* rec = bytes.data() + s + static_cast<size_t>(i) * camalert::kSafeRecordSize;
        // Converts the record in place, so it has to run before DecodeSafeData reads the fields.
        // The change touches only the local copy of the file.
        QW_Encrypt_Code(rec, camalert::kSafeRecordSize, 1);
        const SafeData sd = camalert::DecodeSafeData(rec);
        // The tree stores only the point and the record's position in m_recs. The size is taken
        // before the push on the next line, so it is exactly the index that record receives.
        values.push_back({Point(sd.CamXLon, sd.CamYLat), static_cast<uint32_t>(m_recs.size())});
        m_recs.push_back({sd, n, i});
      }
    }
    m_tree = Tree(values.begin(), values.end());  // packing construction
    // The tree holds the records of this call, while m_recs keeps growing over calls. Once records
    // are held, another Open on the same object finds unequal sizes and returns false.
    return m_tree.size() == m_recs.size();
  }

  bool Search(const Fix& f, const Fix& prev, camalert::FixLists* out) {
    const camalert::FixQuery q = QueryOf(f, prev);
    camalert::ClearFixLists(out);
    int sheets[4];
    const int sheetCount = GetSafeDataOffset(f.lon, f.lat, f.bearing, sheets);
    // The search's box in whole microdegrees, both ends included.
    const int32_t hx = static_cast<int32_t>(std::floor(q.band.a * 16.835742));
    const int32_t hy = static_cast<int32_t>(std::floor(q.band.a * 8.983148));
    m_hits.clear();
    m_tree.query(bgi::intersects(Box(Point(f.lon - hx, f.lat - hy), Point(f.lon + hx, f.lat + hy))),
                 std::back_inserter(m_hits));
    // Only records of the listed sheets, in list order and file order.
    m_order.clear();
    // The tree returns hits in no useful order. Each one gets a key with the sheet's place in the
    // list in the upper 32 bits and the record's index in the lower 32, so sorting restores list
    // order, then file order: record 5 of the second sheet has the key 4294967301.
    for (const Value& v : m_hits) {
      const Rec& r = m_recs[v.second];
      // A sheet missing from the list gives sheetCount, and its record is dropped below.
      const int at = static_cast<int>(std::find(sheets, sheets + sheetCount, r.sheet) - sheets);
      if (at < sheetCount)
        m_order.push_back(
            {static_cast<uint64_t>(at) << 32 | static_cast<uint32_t>(r.index), v.second});
    }
    std::sort(m_order.begin(), m_order.end());
    // Candidates are filed in sorted order, after the lists were cleared at the top;
    // FinishFixLists runs once all of them are in.
    for (const auto& o : m_order) camalert::FileCandidate(m_recs[o.second].sd, q, out);
    camalert::FinishFixLists(out);
    return true;
  }

  size_t Size() const { return m_recs.size(); }

 private:
  struct Rec {
    SafeData sd;
    int32_t sheet;
    int32_t index;
  };
  using Tree = bgi::rtree<Value, bgi::quadratic<16>>;
  Tree m_tree;
  std::vector<Rec> m_recs;
  // Kept between searches so that their storage is reused; Search clears both before filling them.
  std::vector<Value> m_hits;
  std::vector<std::pair<uint64_t, uint32_t>> m_order;
};

bool SameMark(const MarkSafeData& a, const MarkSafeData& b) {
  return camalert::IsSamePoint(a.sd, b.sd) && a.distance == b.distance;
}

// Compares position by position with exact equality, so the same cameras in another order, or a
// distance differing in its last digit, count as a mismatch. The dists are indexed by result and
// must be as long as results.
bool SameLists(const camalert::FixLists& a, const camalert::FixLists& b) {
  if (a.nearby.size() != b.nearby.size() || a.results.size() != b.results.size()) return false;
  for (size_t i = 0; i < a.nearby.size(); ++i) {
    if (!SameMark(a.nearby[i], b.nearby[i])) return false;
  }
  for (size_t i = 0; i < a.results.size(); ++i) {
    if (!camalert::IsSamePoint(a.results[i], b.results[i]) || a.dists[i] != b.dists[i])
      return false;
  }
  return true;
}

// The lists are reused over all searches, so a path's Search must clear them itself. The first fix
// has no predecessor and serves as its own. Adding the list sizes to sink makes the results count
// for something, so the compiler cannot drop the searches.
template <class Path>
double TimeDrive(Path& path, const Drive& d, long* sink, int passes = kPassesPerSample) {
  camalert::FixLists lists;
  const auto t0 = std::chrono::steady_clock::now();
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t i = 0; i < d.fixes.size(); ++i) {
      path.Search(d.fixes[i], d.fixes[i == 0 ? 0 : i - 1], &lists);
      *sink += static_cast<long>(lists.results.size() + lists.nearby.size());
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// ---- memory of one path, in a process of its own ------------------------------

long StatusKiB(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long v = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, field, n) == 0) v = std::atol(line + n);
  }
  std::fclose(f);
  return v;
}

// Each drive is written as a 4-byte count followed by its raw Fix structs, in the machine's own
// layout, which is enough because the same program reads them back. The names are not stored.
bool WriteDrives(const std::string& file, const std::vector<Drive>& drives) {
  std::vector<uint8_t> bytes;
  for (const Drive& d : drives) {
    const uint32_t n = static_cast<uint32_t>(d.fixes.size());
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&n),
                 reinterpret_cast<const uint8_t*>(&n) + 4);
    const auto* p = reinterpret_cast<const uint8_t*>(d.fixes.data());
    bytes.insert(bytes.end(), p, p + n * sizeof(Fix));
  }
  return kq::testing::WriteFile(file, bytes);
}

std::vector<Drive> ReadDrives(const std::string& file) {
  const std::vector<uint8_t> bytes = kq::testing::ReadFile(file);
  std::vector<Drive> drives;
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    uint32_t n = 0;
    std::memcpy(&n, bytes.data() + at, 4);
    at += 4;
    // A count that promises more fixes than the file holds discards everything, and MemoryChild
    // then treats the empty result as a failure.
    if (at + static_cast<size_t>(n) * sizeof(Fix) > bytes.size()) return {};
    Drive d{"", std::vector<Fix>(n)};
    std::memcpy(d.fixes.data(), bytes.data() + at, n * sizeof(Fix));
    at += n * sizeof(Fix);
    drives.push_back(std::move(d));
  }
  return drives;
}

// Child: opens one path, drives every fix once, prints its peak growth in KiB.
int MemoryChild(const std::string& which, const std::string& dir) {
  const std::vector<Drive> drives = ReadDrives(dir + "/drives.bin");
  if (drives.empty()) return 2;
  // Start the high-water mark from here (kernels without the reset keep
  // the start-up peak, which only adds to both paths alike).
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd >= 0) {
    (void)!write(fd, "5", 1);
    close(fd);
  }
  // Read after the drives are loaded, so their memory is not charged to the path being measured.
  const long base = StatusKiB("VmRSS:");
  long sink = 0;
  if (which == "engine") {
    EnginePath engine;
    if (!engine.Open(dir + "/")) return 3;
    for (const Drive& d : drives) TimeDrive(engine, d, &sink, 1);
  } else {
    RTreePath peer;
    if (!peer.Open(dir + "/safedata.pat")) return 3;
    for (const Drive& d : drives) TimeDrive(peer, d, &sink, 1);
  }
  // The peak comes first because PeakKiB parses only the leading number. Printing sink keeps the
  // searches' results in use.
  std::printf("%ld %ld\n", StatusKiB("VmHWM:") - base, sink);
  return 0;
}

// Runs this program as a memory child and reads its figure; -1 on failure.
long PeakKiB(const char* self, const char* which, const std::string& dir) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  // The child replaces itself with a new run of the program, because a plain fork would start with
  // the pages the parent already holds and blur the figure.
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    close(pipefd[1]);
    execl(self, self, "--memory", which, dir.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. Unlike exit, _exit does not flush the copied stdio buffer, so
    // text the parent has not yet written is not printed twice.
    _exit(127);
  }
  // The parent has to give up its own write end, or the read loop below would never see the end of
  // the stream. This also holds when fork failed.
  close(pipefd[1]);
  char buf[128] = {};
  size_t got = 0;
  ssize_t r;
  // At most 127 bytes are read into the zeroed buffer, so a final zero remains for atol.
  while (got + 1 < sizeof buf && (r = read(pipefd[0], buf + got, sizeof buf - 1 - got)) > 0)
    got += static_cast<size_t>(r);
  close(pipefd[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return std::atol(buf);
}

// Takes a copy, so the caller's samples keep their order by run. The list must not be empty. Nine
// values give the fifth smallest; two give their mean.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--memory") == 0) return MemoryChild(argv[2], argv[3]);
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  // The default is nine runs, and a given number below five, or text that is no number, becomes
  // five. After --quick a further argument is ignored.
  const int runs = quick ? 2 : std::max(5, argc > 1 ? std::atoi(argv[1]) : 9);
  const char* skewVar = std::getenv("KQ_BENCH_SKEW");
  const bool skew = skewVar != nullptr && std::strcmp(skewVar, "1") == 0;
  std::printf(
      "timed: the camera search of every fix of three generated 100 km drives (city, motorway, "
      "country) over a nationwide database of about 300,000 cameras: sheet list, sheets read and "
      "held, box, filters; wall time\n"
      "peer: a packed Boost.Geometry R-tree over the same records read once from the same file, "
      "asked for the same box, the same sheet order and filters (identical nearby and result "
      "lists on every fix first)\n"
      "machine: dependent on the core's state and its caches: both sides are scalar code built "
      "here (ours and a header-only Boost R-tree) over about 300,000 records; ours reads its "
      "sheets from the file (page cache) as it goes, so the kernel's system-call cost weighs on "
      "ours alone; no GLIBC_TUNABLES glibc.cpu.hwcaps switch moved the ratios, but two unswitched "
      "runs gave 0.70 and 0.80 for all drives; wall time\n");

  kq::testing::TempDir dir;
  std::vector<Drive> drives;
  size_t cameraCount = 0;
  {
    // The seed is fixed and every step below draws from this one generator in turn, so each run
    // builds the same database and drives. Adding, removing or moving a draw changes everything
    // generated after it.
    std::mt19937 rng(20261217);
    const std::vector<City> cities = MakeCities(rng);
    const auto motorways = MakeMotorways(cities);
    std::vector<SafeData> cams = MakeCameras(rng, cities, motorways);
    const CountryRoad country = MakeCountryRoad(rng);
    AddCountryRoadCameras(rng, country, &cams);
    cameraCount = cams.size();
    if (!camalert::fixture::WriteSafeDataFile(dir.file("safedata.pat"), cams, "V3.0 nation")) {
      std::fprintf(stderr, "FAIL: cannot write the camera database\n");
      return 1;
    }
    const City* largest = &cities[0];
    for (const City& c : cities) {
      // The strict comparison keeps the first of several equal cities.
      if (c.radiusM > largest->radiusM) largest = &c;
    }
    drives.push_back(CityDrive(rng, *largest));
    drives.push_back(MotorwayDrive(cities, motorways));
    drives.push_back(CountryDrive(country));
  }
  for (const Drive& d : drives) {
    if (d.fixes.empty()) {
      std::fprintf(stderr, "FAIL: the %s drive has no fixes\n", d.name);
      return 1;
    }
  }
  if (!WriteDrives(dir.file("drives.bin"), drives)) {
    std::fprintf(stderr, "FAIL: cannot write the drives\n");
    return 1;
  }

  // Peak memory first, each path in a fresh process.
  const long engineKiB = PeakKiB("/proc/self/exe", "engine", dir.path());
  const long peerKiB = PeakKiB("/proc/self/exe", "rtree", dir.path());
  if (engineKiB < 0 || peerKiB < 0) {
    std::fprintf(stderr, "FAIL: the memory run of the %s path did not complete\n",
                 engineKiB < 0 ? "engine" : "R-tree");
    return 1;
  }

  EnginePath engine;
  RTreePath peer;
  if (!engine.Open(dir.path() + "/")) {
    std::fprintf(stderr, "FAIL: the engine cannot open the database\n");
    return 1;
  }
  // Comparing with the count given to the writer shows whether any camera was lost between writing
  // and loading.
  if (!peer.Open(dir.file("safedata.pat")) || peer.Size() != cameraCount) {
    std::fprintf(stderr, "FAIL: the R-tree peer did not load all %zu cameras\n", cameraCount);
    return 1;
  }

  // Identical lists on every fix, before any figure.
  std::vector<long> results(drives.size(), 0), nearby(drives.size(), 0);
  for (size_t k = 0; k < drives.size(); ++k) {
    const Drive& d = drives[k];
    camalert::FixLists a, b;
    for (size_t i = 0; i < d.fixes.size(); ++i) {
      const Fix& prev = d.fixes[i == 0 ? 0 : i - 1];
      const bool okA = engine.Search(d.fixes[i], prev, &a);
      const bool okB = peer.Search(d.fixes[i], prev, &b);
      // The skew gives the peer's first answer one nearby camera more.
      if (skew && i == 0) b.nearby.push_back(MarkSafeData{});
      if (!okA || !okB || !SameLists(a, b)) {
        std::fprintf(
            stderr,
            "FAIL: %s drive, fix %zu (%d, %d): engine %zu/%zu, R-tree %zu/%zu nearby/results\n",
            d.name, i, d.fixes[i].lon, d.fixes[i].lat, a.nearby.size(), a.results.size(),
            b.nearby.size(), b.results.size());
        return 1;
      }
      results[k] += static_cast<long>(a.results.size());
      nearby[k] += static_cast<long>(a.nearby.size());
    }
  }

  // Interleaved runs, the order of the two paths alternating.
  const size_t nd = drives.size();
  // One row per drive and a last one for the sum over all drives of the same run. Position in a
  // row is the run number, which pairs the two paths' times later.
  std::vector<std::vector<double>> tEngine(nd + 1), tPeer(nd + 1);
  long sink = 0;
  for (int run = 0; run < runs; ++run) {
    double sumE = 0, sumP = 0;
    for (size_t k = 0; k < nd; ++k) {
      double e, p;
      // Even runs time the engine first and odd runs the peer, so neither always profits from what
      // the other leaves in the caches.
      if (run % 2 == 0) {
        e = TimeDrive(engine, drives[k], &sink);
        p = TimeDrive(peer, drives[k], &sink);
      } else {
        p = TimeDrive(peer, drives[k], &sink);
        e = TimeDrive(engine, drives[k], &sink);
      }
      tEngine[k].push_back(e);
      tPeer[k].push_back(p);
      sumE += e;
      sumP += p;
    }
    tEngine[nd].push_back(sumE);
    tPeer[nd].push_back(sumP);
  }
  QEV_Final();

  size_t totalFixes = 0;
  for (const Drive& d : drives) totalFixes += d.fixes.size();
  std::printf("cameras in the database   %zu\n", cameraCount);
  std::printf("identical nearby and result lists on all %zu fixes\n", totalFixes);
  std::printf("%-10s %7s %8s %8s %14s %14s %s\n", "drive", "fixes", "results", "nearby",
              "engine srch/s", "R-tree srch/s", "ratio (min..max)");
  for (size_t k = 0; k <= nd; ++k) {
    const size_t fixes = k < nd ? drives[k].fixes.size() : totalFixes;
    const double searches = static_cast<double>(fixes) * kPassesPerSample;
    // The ratio is formed within each run before the median is taken, so a slow spell that hits
    // both sides mostly cancels. It need not equal the quotient of the two speeds printed beside
    // it: times 1 and 4 against 2 and 4 give 0.75, while their medians give 0.83.
    std::vector<double> ratio;
    for (int run = 0; run < runs; ++run)
      ratio.push_back(tEngine[k][static_cast<size_t>(run)] / tPeer[k][static_cast<size_t>(run)]);
    std::sort(ratio.begin(), ratio.end());
    long res = 0, near = 0;
    for (size_t j = 0; j < nd; ++j) {
      // The last row adds up every drive; the others take only their own.
      if (k == nd || j == k) {
        res += results[j];
        near += nearby[j];
      }
    }
    std::printf("%-10s %7zu %8ld %8ld %14.0f %14.0f %8.2f (%.2f..%.2f)\n",
                k < nd ? drives[k].name : "all", fixes, res, near, searches / Median(tEngine[k]),
                searches / Median(tPeer[k]), Median(ratio), ratio.front(), ratio.back());
  }
  std::printf(
      "ratio: engine time / R-tree time, median (min..max) of %d interleaved runs (below 1: the "
      "engine is faster)\n",
      runs);
  std::printf("peak memory, one pass over the drives: engine %ld KiB, R-tree %ld KiB\n", engineKiB,
              peerKiB);
  // The sums never reach -1; testing sink here just uses its final value.
  return sink == -1 ? 1 : 0;
}
