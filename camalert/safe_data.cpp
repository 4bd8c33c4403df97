/*
 * Opens the camera database, maps positions to numbered sheets, keeps recently read sheets in
 * memory and answers the geometric questions of the search. Initialize has to succeed first, as it
 * sets the file handle and the size that every index lookup is checked against. A query runs from
 * GetSafeDataOffset, which lists sheets, to SheetBoxRecords, which gets each one through FindSheet
 * and ReadSheet and returns its records in file order; the bearing tests then judge single points.
 * The handle, the sheet cache and a scratch list are shared by all calls, so calls must not
 * overlap. CloseDatabase resets them together.
 */
#include "camalert/safe_data.h"

#include <limits.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "camalert/file_format.h"
#include "camalert/safe_search.h"
#include "geo.h"
#include "kq/user_file.h"

// A heap copy made by Initialize and freed by CloseDatabase.
char* m_gDataDir = nullptr;
FILE* m_gDataFile = nullptr;
// Exactly 16 bytes from the file with no terminator added, so copy it by length.
char g_szQWEVersion[16] = {};
int m_gTuFuNO = -1;

namespace {

using namespace camalert;

// Size of the open database file; records must lie before the version text.
long m_gDataFileSize = 0;

// The database path: any path the system accepts.
constexpr size_t kPathBufferSize = PATH_MAX;

// One tenth of a sheet, in microdegrees: the probe distance of the sheet list.
constexpr double kProbeLat = 8333.333;
constexpr double kProbeLon = 12500.0;

// Box half-widths per metre of radius, in microdegrees.
constexpr double kBoxLonPerMetre = 16.835742;
// A metre is about 9 microdegrees of latitude. The longitude factor is 1.874 times larger, which
// matches a latitude of roughly 57.7 degrees; nearer the equator the box is therefore wider east
// to west than the radius.
constexpr double kBoxLatPerMetre = 8.983148;

constexpr double kPi = 3.1415926;

// Row and col count from 1. The letter is an int so that stepping across bands cannot wrap a char.
struct SheetPos {
  int letter;
  int zone;
  int row;
  int col;
};

// For longitude 116.4 and latitude 39.9: c = 39 / 4 = 9 gives 'J', e = 116 / 6 = 19 gives zone 50,
// row = 0.1 * 12 + 1 = 2, col = 2.4 * 8 + 1 = 20.
SheetPos SheetOfPosition(int lon, int lat) {
  SheetPos p;
  const int c = (lat / 1000000) / 4;
  const int e = (lon / 1000000) / 6;
  p.letter = 'A' + c;
  p.zone = e + 31;
  // Rows count down from the band's north edge. A latitude exactly on the south edge, such as
  // 36.0, gives row 49, which SafeGetPicFromNum turns into row 1 of the next band south.
  p.row = static_cast<int>(((c + 1) * 4 - lat / 1000000.0) * 60 / 5 + 1);
  p.col = static_cast<int>((lon / 1000000.0 - e * 6) * 60 / 7.5 + 1);
  return p;
}

// Numbers run by band from 'N', then zone, row and column. J, zone 50, row 2, col 20 gives (4 * 12
// + 7) * 2304 + 48 + 19 = 126787. Ranges are not checked here; FindSheet refuses numbers outside
// the index.
int SheetNumber(int letter, int zone, int row, int col) {
  return ((kLastBand - letter) * kZones + (zone - kFirstZone)) * kSheetsPerBlock +
         (row - 1) * kSheetCols + (col - 1);
}

// Compass bearing m from the point back to the position, and the distance
// D. False when the point lies at the position (D == 0): no direction exists.
bool BearingBackFromPoint(int lon, int lat, int plon, int plat, int* m, int* dist) {
  const int d = Safe_Global_Dist(lon, lat, plon, plat);
  *dist = d;
  // Distances are whole metres, so points less than a metre apart also count as the same position.
  if (d <= 0) return false;
  // The north-south leg alone. Divided by the full distance it is the sine of the angle above the
  // east-west line.
  const int n = Safe_Global_Dist(lon, lat, lon, plat);
  // n <= d by construction; clamp anyway so asin never sees a ratio above 1.
  const double ratio = std::min(1.0, static_cast<double>(n) / d);
  // For a point 300 m north and 400 m east the ratio is 0.6 and x is 36, from which BackBearing
  // makes 234. As kPi lies just under pi, a ratio of 1 gives slightly more than 90 and truncates
  // to 90, not 89.
  const int x = static_cast<int>(std::asin(ratio) * 180 / kPi);
  *m = BackBearing(x, plon >= lon, plat >= lat);
  return true;
}

// Reads two neighbouring index words: where sheet n starts and where the next one starts, which is
// its end. The index has one word more than there are sheets, so this works for the last sheet
// too.
bool ReadIndexWords(int n, int32_t* start, int32_t* end) {
  if (m_gDataFile == nullptr || n < 0 || n >= kSheetCount) return false;
  const long off = 4L * n;
  if (off + 8 > m_gDataFileSize) return false;
  uint8_t words[8];
  if (std::fseek(m_gDataFile, off, SEEK_SET) != 0) return false;
  if (std::fread(words, 1, 8, m_gDataFile) != 8) return false;
  *start = static_cast<int32_t>(GetLE32(words));
  *end = static_cast<int32_t>(GetLE32(words + 4));
  return true;
}

}  // namespace

namespace camalert {

bool SheetRange(int n, int32_t* start, int32_t* count) {
  int32_t s = 0, e = 0;
  if (!ReadIndexWords(n, &s, &e)) return false;
  // Zero words or equal words mark a sheet without data; a falling pair is refused as well.
  if (s <= 0 || e <= 0 || e <= s) return false;
  // Records may not run into the version text or past the end of the file.
  if (static_cast<long>(e) > m_gDataFileSize - kVersionSize) return false;
  // Bytes that do not fill a record are ignored: a span of 30 bytes holds 2 records.
  const int32_t c = (e - s) / kSafeRecordSize;
  if (c < 1) return false;
  *start = s;
  *count = c;
  return true;
}

namespace {

// Sheets held in memory, unscrambled once when read. Each keeps its records in
// file order and a grid of cells over the records' extent, so a box query
// touches only the cells the box overlaps.
constexpr int kCachedSheets = 16;
constexpr int kCellLat = 4096;  // microdegrees, about 450 m
constexpr int kCellLon = 8192;  // microdegrees, about 750 m at 35 degrees north
constexpr int kMaxCellsPerAxis = 64;

// The defaults describe a free slot: number -1 matches no request, and lastUse 0 makes it the
// first choice for replacement.
struct CachedSheet {
  int number = -1;
  uint64_t lastUse = 0;
  std::vector<SafeData> recs;      // file order; empty for a sheet without data
  int32_t minLon = 0, minLat = 0;  // origin of the grid
  int32_t cellLon = 1, cellLat = 1;
  int cols = 0, rows = 0;
  std::vector<uint32_t> cellStart;  // rows * cols + 1 offsets into order
  std::vector<uint32_t> order;      // record indices by cell, file order within a cell
};

CachedSheet m_sheets[kCachedSheets];
uint64_t m_sheetClock = 0;
// Kept between queries to reuse its memory; its contents matter only within one SheetBoxRecords
// call.
std::vector<uint32_t> m_boxHits;  // record indices of one box query

// Doubles the cell size until the axis needs at most 64 cells. A span of 1,000,000 with base 8192
// would need 123, so the cell becomes 16384 and the axis 62. The added 1 is for the record at the
// far end of the span.
int CellsFor(int64_t span, int32_t* cell, int32_t base) {
  int64_t c = base;
  while (span / c + 1 > kMaxCellsPerAxis) c *= 2;
  *cell = static_cast<int32_t>(c);
  return static_cast<int>(span / c + 1);
}

// Sorts record indices into cells by counting. Needs at least one record, since the extent starts
// from the first.
void BuildGrid(CachedSheet& sh) {
  int32_t maxLon = sh.recs[0].CamXLon, maxLat = sh.recs[0].CamYLat;
  sh.minLon = maxLon;
  sh.minLat = maxLat;
  for (const SafeData& r : sh.recs) {
    sh.minLon = std::min(sh.minLon, r.CamXLon);
    sh.minLat = std::min(sh.minLat, r.CamYLat);
    maxLon = std::max(maxLon, r.CamXLon);
    maxLat = std::max(maxLat, r.CamYLat);
  }
  sh.cols = CellsFor(static_cast<int64_t>(maxLon) - sh.minLon, &sh.cellLon, kCellLon);
  sh.rows = CellsFor(static_cast<int64_t>(maxLat) - sh.minLat, &sh.cellLat, kCellLat);
  const size_t cells = static_cast<size_t>(sh.cols) * static_cast<size_t>(sh.rows);
  sh.cellStart.assign(cells + 1, 0);
  std::vector<uint32_t> cellOf(sh.recs.size());
  for (size_t i = 0; i < sh.recs.size(); ++i) {
    const int64_t cx = (static_cast<int64_t>(sh.recs[i].CamXLon) - sh.minLon) / sh.cellLon;
    const int64_t cy = (static_cast<int64_t>(sh.recs[i].CamYLat) - sh.minLat) / sh.cellLat;
    cellOf[i] = static_cast<uint32_t>(cy * sh.cols + cx);
    // Counting one place further on lets the running sum below turn counts into start offsets:
    // counts 2, 0, 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5.
    ++sh.cellStart[cellOf[i] + 1];
  }
  for (size_t c = 0; c < cells; ++c) sh.cellStart[c + 1] += sh.cellStart[c];
  sh.order.resize(sh.recs.size());
  // A moving write position for each cell. Records are placed in index order, which keeps file
  // order within a cell.
  std::vector<uint32_t> fill(sh.cellStart.begin(), sh.cellStart.end() - 1);
  for (size_t i = 0; i < sh.recs.size(); ++i)
    sh.order[fill[cellOf[i]]++] = static_cast<uint32_t>(i);
}

// Reads sheet n into sh. False (sh left without records) when the sheet has
// no data or cannot be read.
bool ReadSheet(int n, CachedSheet& sh) {
  // The number is set before anything can fail, so a sheet without data is remembered as empty and
  // not looked up in the file again.
  sh.number = n;
  sh.recs.clear();
  sh.cellStart.clear();
  sh.order.clear();
  int32_t start = 0, count = 0;
  if (!SheetRange(n, &start, &count)) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(count) * kSafeRecordSize);
  if (std::fseek(m_gDataFile, start, SEEK_SET) != 0) return false;
  if (std::fread(raw.data(), 1, raw.size(), m_gDataFile) != raw.size()) return false;
  // Decoded into a separate list that is swapped in only after the whole sheet has been read.
  std::vector<SafeData> recs(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* rec = raw.data() + static_cast<size_t>(i) * kSafeRecordSize;
    QW_Encrypt_Code(rec, kSafeRecordSize, 1);
    recs[static_cast<size_t>(i)] = DecodeSafeData(rec);
  }
  sh.recs.swap(recs);
  BuildGrid(sh);
  m_gTuFuNO = n;
  return true;
}

// The cached sheet n, read when it is not held (the least recently used
// one makes room). Null when it cannot be had.
CachedSheet* FindSheet(int n) {
  if (m_gDataFile == nullptr || n < 0 || n >= kSheetCount) return nullptr;
  CachedSheet* victim = &m_sheets[0];
  // One pass looks for the sheet and also finds the least recently used slot in case it is not
  // held.
  for (CachedSheet& sh : m_sheets) {
    if (sh.number == n) {
      sh.lastUse = ++m_sheetClock;
      return &sh;
    }
    if (sh.lastUse < victim->lastUse) victim = &sh;
  }
  // The result is ignored on purpose of the cache: an empty sheet is a valid entry. Running out of
  // memory can leave a half-built grid under number n, so the slot is then reset and the next
  // request reads the sheet afresh.
  try {
    ReadSheet(n, *victim);
  } catch (const std::bad_alloc&) {
    *victim = CachedSheet{};
    return nullptr;
  }
  victim->lastUse = ++m_sheetClock;
  return victim;
}

}  // namespace

bool LoadSheet(int n) {
  const CachedSheet* sh = FindSheet(n);
  return sh != nullptr && !sh->recs.empty();
}

// False means the sheet has no records at all; true with nothing appended means that none lie in
// the box.
bool SheetBoxRecords(int n, int lon, int lat, int r, std::vector<SafeData>* out) {
  const CachedSheet* sh = FindSheet(n);
  if (sh == nullptr || sh->recs.empty()) return false;
  // The box test's own bounds, whole microdegrees either side.
  const int64_t halfLon = static_cast<int64_t>(std::floor(r * kBoxLonPerMetre));
  // For a radius of 1000 the half-widths are 16835 and 8983. Coordinates are whole numbers, so
  // rounding down excludes nothing the box test would accept.
  const int64_t halfLat = static_cast<int64_t>(std::floor(r * kBoxLatPerMetre));
  // Must come before the divisions: they truncate toward zero, so a box ending just short of the
  // grid would otherwise land in cell 0.
  if (lon + halfLon < sh->minLon || lat + halfLat < sh->minLat) return true;
  const int64_t x0 = std::max<int64_t>(0, (lon - halfLon - sh->minLon) / sh->cellLon);
  const int64_t x1 = std::min<int64_t>(sh->cols - 1, (lon + halfLon - sh->minLon) / sh->cellLon);
  const int64_t y0 = std::max<int64_t>(0, (lat - halfLat - sh->minLat) / sh->cellLat);
  const int64_t y1 = std::min<int64_t>(sh->rows - 1, (lat + halfLat - sh->minLat) / sh->cellLat);
  // A box wholly beyond the far side of the grid ends up with its first cell after its last.
  if (x0 > x1 || y0 > y1) return true;
  std::vector<uint32_t>& hits = m_boxHits;
  hits.clear();
  for (int64_t y = y0; y <= y1; ++y) {
    const size_t row = static_cast<size_t>(y * sh->cols);
    // Cells next to each other in a row are also adjacent in order, so one run covers x0 to x1.
    for (uint32_t k = sh->cellStart[row + static_cast<size_t>(x0)];
         k < sh->cellStart[row + static_cast<size_t>(x1) + 1]; ++k) {
      // Cells at the border overlap the box only in part, so each record is still tested.
      const SafeData& rec = sh->recs[sh->order[k]];
      if (!SafePartlyPtNoInDistance(rec.CamXLon, rec.CamYLat, lon, lat, r))
        hits.push_back(sh->order[k]);
    }
  }
  // Hits arrive cell by cell; sorting the indices restores file order, which decides ties in the
  // search.
  std::sort(hits.begin(), hits.end());
  for (uint32_t i : hits) out->push_back(sh->recs[i]);
  return true;
}

// Slots are keyed by sheet number alone, so records of a closed database would otherwise answer
// for the next one.
void ForgetSheets() {
  for (CachedSheet& sh : m_sheets) sh = CachedSheet{};
  m_sheetClock = 0;
}

// May be called repeatedly or with nothing open, since each pointer is nulled once released.
void CloseDatabase() {
  std::free(m_gDataDir);
  m_gDataDir = nullptr;
  if (m_gDataFile != nullptr) std::fclose(m_gDataFile);
  m_gDataFile = nullptr;
  m_gDataFileSize = 0;
  ForgetSheets();
  m_gTuFuNO = -1;
}

}  // namespace camalert

int Initialize(const char* dir) {
  InitQWGlobalVar();
  if (dir == nullptr) return 0;
  m_gDataDir = strdup(dir);
  if (m_gDataDir == nullptr) return 0;
  char name[kPathBufferSize];
  // The file name is appended directly, so dir must end in a separator.
  const int len = std::snprintf(name, sizeof name, "%ssafedata.pat", dir);
  if (len < 0 || static_cast<size_t>(len) >= sizeof name) return 0;  // path too long
  FILE* f = kq::userfile::OpenReadStream(name);
  if (f == nullptr) return 0;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  uint8_t version[kVersionSize];
  // This also catches a failed seek or tell, which leaves size at -1.
  if (size < kVersionSize || std::fseek(f, size - kVersionSize, SEEK_SET) != 0 ||
      std::fread(version, 1, kVersionSize, f) != kVersionSize) {
    std::fclose(f);
    return 0;
  }
  // Accepts a dot after one or two characters, as in "v1.2" or "v12.3". Any other text does not
  // stop the opening; the version is just zeroed.
  const bool versionOk =
      (version[0] == 'v' || version[0] == 'V') && (version[2] == '.' || version[3] == '.');
  if (versionOk) {
    std::memcpy(g_szQWEVersion, version, kVersionSize);
  } else {
    std::memset(g_szQWEVersion, 0, kVersionSize);
  }
  std::rewind(f);
  // Set only after every check has passed, so a non-null handle means a usable database.
  m_gDataFile = f;
  m_gDataFileSize = size;
  return 1;
}

int FinalRelease() {
  CloseDatabase();
  // Pointers to result or nearby lists handed out earlier are stale after this.
  ReleaseSearchLists();
  return 0;
}

int QEV_Initialize(const char* dir) {
  globalCount = 0;
  globalAngle = 0;
  return Initialize(dir);
}

int QEV_Final() { return FinalRelease(); }

// Each buffer given must hold 16 bytes. Returns 1 only with a database open and at least one
// buffer.
int QWGetEVersion(char* v1, char* v2) {
  if (m_gDataFile == nullptr) return 0;
  if (v1 != nullptr) std::memcpy(v1, g_szQWEVersion, kVersionSize);
  if (v2 != nullptr) std::memcpy(v2, g_szQWEVersion, kVersionSize);
  return (v1 != nullptr || v2 != nullptr) ? 1 : 0;
}

int QEV_GetEVersion(char* v1, char* v2) { return QWGetEVersion(v1, v2); }

void SafeGetPicString(int lon, int lat, char* buf) {
  const SheetPos p = SheetOfPosition(lon, lat);
  // Positions far outside the grid give wider numbers; never write past 11 bytes.
  std::snprintf(buf, 11, "%c%02dF%03d%03d", p.letter, p.zone, p.row, p.col);
}

// Carries a step over a block edge into the neighbouring block: row 0 becomes row 48 of the band
// to the north, row 49 becomes row 1 of the band to the south, and col 0 becomes col 48 of the
// zone to the west.
int SafeGetPicFromNum(char letter, int zone, int row, int col) {
  int l = static_cast<unsigned char>(letter);
  if (row < 1) {
    l += row / 48 + 1;
    row = row % 48 + 48;
  }
  if (row > 48) {
    l -= row / 48;
    row = row % 48;
  }
  if (col < 1) {
    zone = zone - 1 - col / 48;
    col = col % 48 + 48;
  }
  if (col > 48) {
    zone += col / 48;
    col = col % 48;
  }
  return SheetNumber(l, zone, row, col);
}

int SafeGetIisIdxOff(const char* code) {
  if (code == nullptr || strnlen(code, 10) < 10) return -1;
  auto digits = [&](int from, int n) {
    int v = 0;
    for (int i = from; i < from + n; ++i) {
      if (code[i] < '0' || code[i] > '9') return -1;
      v = v * 10 + (code[i] - '0');
    }
    return v;
  };
  // In "J50F002020" these are zone 50, row 2 and col 20. A non-digit makes its field -1.
  const int zone = digits(1, 2), row = digits(4, 3), col = digits(7, 3);
  if (zone < 0 || row < 0 || col < 0) return -1;
  return SheetNumber(static_cast<unsigned char>(code[0]), zone, row, col);
}

int GetOneSafeDataOffset(int lon, int lat) {
  const SheetPos p = SheetOfPosition(lon, lat);
  return SafeGetPicFromNum(static_cast<char>(p.letter), p.zone, p.row, p.col);
}

bool SafePositionValid(int lon, int lat) {
  return lon >= -180000000 && lon <= 180000000 && lat >= -90000000 && lat <= 90000000;
}

// Lists the position's own sheet, then up to three more that lie close by in the direction of
// travel. Far from an edge every probe falls in the same sheet and the list has one entry.
int GetSafeDataOffset(int lon, int lat, int bearing, int out[4]) {
  if (!SafePositionValid(lon, lat)) return 0;
  int count = 0;
  out[count++] = GetOneSafeDataOffset(lon, lat);
  const int latN = static_cast<int>(lat + kProbeLat);
  const int latS = static_cast<int>(lat - kProbeLat);
  const int lonW = static_cast<int>(lon - kProbeLon);
  const int lonE = static_cast<int>(lon + kProbeLon);
  const int nw = GetOneSafeDataOffset(lonW, latN);
  const int n = GetOneSafeDataOffset(lon, latN);
  const int ne = GetOneSafeDataOffset(lonE, latN);
  const int w = GetOneSafeDataOffset(lonW, lat);
  const int e = GetOneSafeDataOffset(lonE, lat);
  const int sw = GetOneSafeDataOffset(lonW, latS);
  const int s = GetOneSafeDataOffset(lon, latS);
  const int se = GetOneSafeDataOffset(lonE, latS);

  // Reversed bearing: g = 0 means travel due south and so picks the southern sheets. A bearing
  // below -180 leaves g negative, and only the own sheet is listed.
  const int g = (bearing + 180) % 360;
  int add[3];
  bool any = true;
  if (g == 0) {
    add[0] = sw, add[1] = s, add[2] = se;
  } else if (g >= 1 && g <= 89) {
    add[0] = s, add[1] = sw, add[2] = w;
  } else if (g == 90) {
    add[0] = nw, add[1] = w, add[2] = sw;
  } else if (g >= 91 && g <= 179) {
    add[0] = w, add[1] = nw, add[2] = n;
  } else if (g == 180) {
    add[0] = nw, add[1] = n, add[2] = ne;
  } else if (g >= 181 && g <= 269) {
    add[0] = n, add[1] = ne, add[2] = e;
  } else if (g == 270) {
    add[0] = ne, add[1] = e, add[2] = se;
  } else if (g >= 271 && g <= 359) {
    add[0] = e, add[1] = se, add[2] = s;
  } else {
    any = false;
  }
  if (any) {
    for (int v : add) {
      // Probes often hit the same sheet; listing it twice would return its records twice.
      if (std::find(out, out + count, v) == out + count) out[count++] = v;
    }
  }
  return count;
}

int SafeGetAroundOffset(int lon, int lat, int n, int* out, int outCapacity) {
  // Dividing the capacity avoids the overflow that 8 * n could cause.
  if (n < 1 || out == nullptr || n > outCapacity / 8) return 0;
  const SheetPos p = SheetOfPosition(lon, lat);
  const char letter = static_cast<char>(p.letter);
  // Starts n columns east and walks north, west, south, east and north again, stopping one short
  // of the start: 1 + n + 6n + (n - 1) = 8n sheets.
  int r = p.row, c = p.col + n, k = 0;
  out[k++] = SafeGetPicFromNum(letter, p.zone, r, c);
  auto walk = [&](int steps, int dr, int dc) {
    for (int i = 0; i < steps; ++i) {
      r += dr;
      c += dc;
      out[k++] = SafeGetPicFromNum(letter, p.zone, r, c);
    }
  };
  walk(n, -1, 0);
  walk(2 * n, 0, -1);
  walk(2 * n, 1, 0);
  walk(2 * n, 0, 1);
  walk(n - 1, -1, 0);
  return k;
}

// Returns 1 for outside and 0 for inside; a point on the edge is inside. Doubles keep the
// subtraction from overflowing.
int SafePartlyPtNoInDistance(int plon, int plat, int lon, int lat, int r) {
  const double dlon = std::fabs(static_cast<double>(plon) - lon);
  const double dlat = std::fabs(static_cast<double>(plat) - lat);
  return (dlon > r * kBoxLonPerMetre || dlat > r * kBoxLatPerMetre) ? 1 : 0;
}

namespace camalert {

bool PointBearing(int lon, int lat, int plon, int plat, int* m, int* dist) {
  return BearingBackFromPoint(lon, lat, plon, plat, m, dist);
}

// Here g is the reverse of the travel bearing, so a point ahead has m within 90 degrees of g. For
// g = 10 that is 0 to 99 or 281 to 359. Exactly 90 degrees off counts only in the middle range,
// where nothing wraps past north.
int AheadOfBearing(int g, int m) {
  if (g >= 90 && g <= 270) return (m >= g - 90 && m <= g + 90) ? 1 : 0;
  if (g >= 0 && g <= 89) return ((m >= 0 && m < g + 90) || (m > g + 270 && m <= 359)) ? 1 : 0;
  if (g >= 271 && g <= 359) return ((m >= 0 && m < g - 270) || (m > g - 90 && m <= 359)) ? 1 : 0;
  return 0;
}

// Takes the sideways offset from the line of travel, distance times the sine of the angle. At 300
// m, 8 degrees off gives 41 and passes, while 10 degrees gives 52 and fails. Points straight
// behind pass as well, so this does not replace the ahead test.
int WithinRoadWidth(int g, int m, int dist) {
  int d = std::abs(m - g);
  // Differences across north are taken the short way round: g = 10 and m = 350 give 20, not 340.
  if (g >= 0 && g <= 89 && m >= 271 && m <= 359) {
    d = std::abs(360 - m + g);
  } else if (g >= 271 && g <= 360 && m >= 1 && m <= 89) {
    d = std::abs(m + 360 - g);
  }
  const int offset = static_cast<int>(dist * std::sin(d * kPi / 180));
  return std::abs(offset) <= 45 ? 1 : 0;
}

}  // namespace camalert

int IsInQianFang(int lon, int lat, int g, int plon, int plat) {
  int m = 0, d = 0;
  // A point at the position itself has no direction: it counts as ahead.
  if (!BearingBackFromPoint(lon, lat, plon, plat, &m, &d)) return 1;
  return camalert::AheadOfBearing(g, m);
}

int IsInRoadWidth(int lon, int lat, int g, int plon, int plat, int /*angle*/) {
  int m = 0, dist = 0;
  // A point at the position itself lies on the line of travel.
  if (!BearingBackFromPoint(lon, lat, plon, plat, &m, &dist)) return 1;
  return camalert::WithinRoadWidth(g, m, dist);
}
