// Positioning: GPS-only road matching of each sample, the hand-offs to guidance, the map view and
// the track recorder, and the state the application reads and sets.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "geometry.h"
#include "loc_api.h"
#include "loc_errors.h"
#include "loc_limits.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "sys_param.h"

namespace kqnav::loc {

namespace {

// Travel bearing of a segment, degrees clockwise from north, on the fast planar metres.
double Bearing(const MAPPOINT& a, const MAPPOINT& b) {
  const double dx = (static_cast<double>(b.x) - a.x) * kMetresPerLonUnit;
  const double dy = (static_cast<double>(b.y) - a.y) * kMetresPerLatUnit;
  double deg = std::atan2(dx, dy) * 180.0 / M_PI;
  if (deg < 0) deg += 360.0;
  return deg;
}

double AngleGap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

// False for NaN and the infinities, as every bound is finite.
bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

}  // namespace

bool FixPossible(const GPSINFO& g) {
  return g.lLat >= -kMaxLat && g.lLat <= kMaxLat && g.lLon >= -kMaxLon && g.lLon <= kMaxLon &&
         Within(g.dSpeed, 0, kMaxSpeedKmh) && Within(g.dAzimuth, 0, kMaxCourse) &&
         Within(g.dHDOP, 0, kMaxHdop) && Within(g.dAltitude, kMinAltitude, kMaxAltitude) &&
         g.cYear <= kMaxYear && g.cMonth <= kMaxMonth && g.cDay <= kMaxDay && g.cHour <= kMaxHour &&
         g.cMinute <= kMaxMinute && g.cSecond <= kMaxSecond;
}

bool MatchToLines(const MAPLINESET& set, int32_t lon, int32_t lat, double course, Match* out) {
  if (set.pLine == nullptr || !std::isfinite(course)) return false;
  double best = kMatchRadiusM;
  bool found = false;
  for (int32_t i = 0; i < set.lCount; ++i) {
    const MAPLINE& l = set.pLine[i];
    if (l.cMatch == 0 || l.pPoints == nullptr) continue;  // detail lines are not driven on
    for (int32_t j = 0; j + 1 < l.lPointNum; ++j) {
      const MAPPOINT& p = l.pPoints[j];
      const MAPPOINT& q = l.pPoints[j + 1];
      if (p.x == q.x && p.y == q.y) continue;
      int32_t fx = lon, fy = lat;
      if (PUB_AddPointEx(p.x, p.y, q.x, q.y, &fx, &fy) == kNoFoot) continue;
      const double d = PUB_CalcDistanceEx(lon, lat, fx, fy);
      if (d > best || (found && d == best)) continue;
      const double along = Bearing(p, q), against = std::fmod(along + 180.0, 360.0);
      double heading;
      if (l.cDirect == 2) {
        heading = along;
      } else if (l.cDirect == 3) {
        heading = against;
      } else {
        heading = AngleGap(along, course) <= AngleGap(against, course) ? along : against;
      }
      if (AngleGap(heading, course) > kMatchAngleDeg) continue;
      best = d;
      found = true;
      *out = Match{fx, fy, heading, l.lID};
    }
  }
  return found;
}

}  // namespace kqnav::loc

namespace {

constexpr int32_t kMatchStatePass = 60;
constexpr int32_t kLoadRadius = 500;     // metres of road lines around a fix
constexpr int kSatellitesAsIs = 32;      // GPS-only: position and course taken as they are
constexpr double kTakenHdop = 0.1;       // a 'T' fix becomes 'A' with this HDOP
constexpr uint8_t kTakenSatellites = 6;  // and this satellite count
constexpr double kKmhPerMs = 3.6;
constexpr double kExtrapolateSeconds = 1.0;  // one sample a second: an 'E' sample moves this long
constexpr double kCourseMinKmh = 5.0;        // slower courses are not trusted
// Change test of a new position against the kept one.
constexpr int32_t kChangeMetres = 1;
constexpr double kChangeDegrees = 1.0;
constexpr int32_t kPulseTypeKeep = 100;
constexpr int32_t kPulseTypes = 5;
// GPS reliability: the samples the evaluation looks back over, by default and at most.
constexpr int32_t kReliWindowDefault = 5;
constexpr int32_t kReliWindowMax = 64;

struct Position {
  int32_t lon, lat;
  double heading;  // degrees clockwise from north
};

struct LocState {
  bool have;        // a position was computed
  Position cur;     // the vehicle position
  double speedKmh;  // of the last valid fix
  bool kept;        // a position was kept at a result of 1
  Position keep;
  int32_t linkId;  // matched road, -1 none
  int32_t passState;
  int32_t pulseType;
  int32_t sampleCount;  // reliability window
  uint64_t validBits;   // bit k: the sample k samples back was a valid fix
  int32_t samples;      // samples counted since the reset
  int32_t invalidRun;   // samples since the last valid fix
  int32_t satellites;   // of the last valid fix
  uint8_t dirReliable;
  SNSINFO sensor;  // last sensor sample of mode 2
  LocEnvVar env;
};

LocState m_stLoc;

bool IsStatus(uint8_t s, char c) {
  return s == static_cast<uint8_t>(c) || s == static_cast<uint8_t>(c + 32);
}

// Position of one sample, GPS alone: a valid fix matched onto the road lines, an 'E' sample
// extrapolated from the last position. False when none can be computed.
bool Compute(const GPSINFO& g, Position* out) {
  if (IsStatus(g.cStatus, 'A')) {
    m_stLoc.speedKmh = g.dSpeed;  // a possible fix's (FixPossible)
    m_stLoc.dirReliable = m_stLoc.speedKmh >= kCourseMinKmh ? 1 : 0;
    *out = Position{g.lLon, g.lLat, g.dAzimuth};
    m_stLoc.linkId = -1;
    if (g.cSatelliteNum == kSatellitesAsIs) return true;
    MAPLINESET set{0, nullptr};
    if (MAP_GetMapLine(kLoadRadius, g.lLon, g.lLat, &set) == 1) {
      kqnav::loc::Match m;
      if (kqnav::loc::MatchToLines(set, g.lLon, g.lLat, out->heading, &m)) {
        *out = Position{m.lon, m.lat, m.heading};
        m_stLoc.linkId = m.linkId;
      }
      MAP_MapLineFree(set);
    }
    return true;
  }
  if (g.cStatus == 'E' && m_stLoc.have) {
    const double metres = m_stLoc.speedKmh / kKmhPerMs * kExtrapolateSeconds;
    const double rad = m_stLoc.cur.heading * M_PI / 180.0;
    const double dLon = metres * std::sin(rad) / kMetresPerLonUnit,
                 dLat = metres * std::cos(rad) / kMetresPerLatUnit;
    // Past the antimeridian the longitude comes round however far it went; nothing goes beyond a
    // pole.
    using kqnav::loc::kMaxLat;
    const double lon = m_stLoc.cur.lon + dLon;
    const double lat = std::clamp(m_stLoc.cur.lat + dLat, -double{kMaxLat}, double{kMaxLat});
    *out =
        Position{kqnav::WrapLon(lon), static_cast<int32_t>(std::lround(lat)), m_stLoc.cur.heading};
    return true;
  }
  return false;
}

// Adds a sample to the reliability evaluation.
void CountSample(const GPSINFO& g) {
  const bool valid = IsStatus(g.cStatus, 'A');
  m_stLoc.validBits = m_stLoc.validBits << 1 | (valid ? 1u : 0u);
  if (m_stLoc.samples < INT32_MAX) ++m_stLoc.samples;
  if (valid) {
    m_stLoc.invalidRun = 0;
    m_stLoc.satellites = g.cSatelliteNum;
  } else if (m_stLoc.invalidRun < INT32_MAX) {
    ++m_stLoc.invalidRun;
  }
}

bool Changed(const Position& p) {
  if (!m_stLoc.kept) return true;
  const double gap = std::fabs(std::fmod(p.heading - m_stLoc.keep.heading + 540.0, 360.0) - 180.0);
  return PUB_CalcDistanceEx(p.lon, p.lat, m_stLoc.keep.lon, m_stLoc.keep.lat) >= kChangeMetres ||
         gap >= kChangeDegrees;
}

}  // namespace

int LOC_VarInit(void) {
  std::memset(&m_stLoc, 0, sizeof m_stLoc);
  m_stLoc.linkId = -1;  // no master road
  m_stLoc.passState = kMatchStatePass;
  m_stLoc.sampleCount = kReliWindowDefault;
  return 0;
}

int LOC_DispatchGpsDR(GPSDRINFO info, int a, int b) {
  GPSINFO& g = info.Gps;
  // A fix no receiver can report is refused before anything sees it: it counts as a sample
  // without a valid fix, and no position is computed from it.
  if (!kqnav::loc::FixPossible(g)) {
    kqnav::SetError(kqnav::kErrLocImpossibleFix);
    g.cStatus = 'V';
    CountSample(g);
    return 0;
  }
  if (IsStatus(g.cStatus, 'T')) {
    g.cStatus = 'A';
    g.dHDOP = kTakenHdop;
    g.cSatelliteNum = kTakenSatellites;
  }
  GUIDE_SetGpsTime(g);
  if (info.dwFlag != 1 && info.dwFlag != 2) {
    kqnav::SetError(kqnav::kErrLocBadMode);
    return 0;
  }
  if (info.dwFlag == 2) m_stLoc.sensor = info.Gyro;  // sensor fusion is not built: GPS alone
  CountSample(g);
  Position pos{};
  const bool computed = Compute(g, &pos);
  if (computed) {
    m_stLoc.have = true;
    m_stLoc.cur = pos;
    GPSDRINFO out = info;
    out.Gps.lLon = pos.lon;
    out.Gps.lLat = pos.lat;
    out.Gps.dAzimuth = pos.heading;
    const uint32_t flags = g_kqNEGlobal.ulFlags;
    if ((flags & KQFLAG_RECORDING) != 0 && !IsStatus(g.cStatus, 'E')) MIS_RecodeGpsData(out, a, b);
    if ((flags & (KQFLAG_DEMO | KQFLAG_REPLAY)) == 0) {
      GUIDE_SetGpsInfo(out);
      MAP_SetGpsInfo(out);
    }
  }
  if (IsStatus(g.cStatus, 'A') || IsStatus(g.cStatus, 'V')) {
    MIS_SetGpsTime(TIMEINFO{g.cYear, g.cMonth, g.cDay, g.cHour, g.cMinute, g.cSecond});
  }
  if (!computed) return 0;
  if (!Changed(pos)) return 0;
  m_stLoc.kept = true;
  m_stLoc.keep = pos;
  return 1;
}

int LOC_GetMapMatchState(int32_t* state) {
  if (state != nullptr) *state = kMatchStatePass;
  return 1;
}

int LOC_SetMapMatchState(int32_t state) {
  m_stLoc.passState = state;
  return state;
}

int LOC_SetPluseType(int32_t type) {
  if (type == kPulseTypeKeep) return 1;
  if (type < 0 || type >= kPulseTypes) return 0;
  m_stLoc.pulseType = type;
  return 1;
}

int32_t LOC_IF_GetCurrMMLnkID(void) { return m_stLoc.linkId; }

int LOC_IF_ReadCurrPos(int32_t* lon, int32_t* lat, int32_t* heading) {
  if (!m_stLoc.have || lon == nullptr || lat == nullptr || heading == nullptr) return 0;
  *lon = m_stLoc.cur.lon;
  *lat = m_stLoc.cur.lat;
  *heading = static_cast<int32_t>(std::lround(m_stLoc.cur.heading * 10.0));
  return 1;
}

int LOC_IF_GetDFPos(int32_t* lon, int32_t* lat, int32_t* heading) {
  return LOC_IF_ReadCurrPos(lon, lat, heading);
}

int LOC_IF_WriteCurrPos(int32_t lon, int32_t lat, int32_t heading) {
  // A position off the globe is refused before anything keeps it; a heading of more than a turn
  // comes round into 0..359.9 degrees.
  if (!kqnav::OnGlobe(lon, lat)) {
    kqnav::SetError(kqnav::kErrLocOffGlobe);
    return 0;
  }
  constexpr int32_t kTenthsPerTurn = 3600;
  const double deg = ((heading % kTenthsPerTurn + kTenthsPerTurn) % kTenthsPerTurn) / 10.0;
  m_stLoc.have = true;
  m_stLoc.cur = Position{lon, lat, deg};
  if ((g_kqNEGlobal.ulFlags & (KQFLAG_DEMO | KQFLAG_REPLAY)) == 0) {
    GPSDRINFO fix{};
    fix.dwFlag = 1;
    fix.Gps.lLon = lon;
    fix.Gps.lLat = lat;
    fix.Gps.dAzimuth = deg;
    MAP_SetGpsInfo(fix);
  }
  return 1;
}

int LOC_IF_GetMapData(int32_t lon, int32_t lat, MAPLINESET* out) {
  if (!kqnav::OnGlobe(lon, lat)) {
    kqnav::SetError(kqnav::kErrLocOffGlobe);
    return 0;
  }
  MAPLINESET set{0, nullptr};
  if (MAP_GetMapLine(kLoadRadius, lon, lat, &set) != 1) return 0;
  if (out != nullptr) *out = set;
  return set.lCount;
}

void LOC_IF_MapFree(void) { MAP_MapLineFree(g_stGpsLines); }

int LOC_IF_GetEnvVar(LocEnvVar* out) {
  if (out == nullptr) return 0;
  *out = m_stLoc.env;
  return 1;
}

int LOC_IF_SetEnvVar(LocEnvVar vars) {
  m_stLoc.env = vars;
  return 1;
}

void LOC_IF_SetGPSSampCnt(int32_t count) {
  m_stLoc.sampleCount = std::clamp(count, int32_t{1}, kReliWindowMax);
}

void LOC_IF_GetGPSDirReliFlag(uint8_t* flag) {
  if (flag != nullptr) *flag = m_stLoc.dirReliable;
}

void LOC_IF_GetGPSReliFlag(uint8_t* posReliable, uint8_t* dirReliable, int32_t* window,
                           int32_t* validInWindow, int32_t* invalidRun, int32_t* satellites,
                           int32_t* samples) {
  const int32_t w = m_stLoc.sampleCount;
  const uint64_t mask = w >= kReliWindowMax ? ~uint64_t{0} : (uint64_t{1} << w) - 1;
  const int32_t valid = std::popcount(m_stLoc.validBits & mask);
  if (posReliable != nullptr) *posReliable = m_stLoc.samples >= w && valid == w ? 1 : 0;
  if (dirReliable != nullptr) *dirReliable = m_stLoc.dirReliable;
  if (window != nullptr) *window = w;
  if (validInWindow != nullptr) *validInWindow = valid;
  if (invalidRun != nullptr) *invalidRun = m_stLoc.invalidRun;
  if (satellites != nullptr) *satellites = m_stLoc.satellites;
  if (samples != nullptr) *samples = m_stLoc.samples;
}

void LOC_IF_GetGyroBase(double* omega, double* omegaBase, double* omegaBaseMscl, int32_t* useable,
                        int32_t* angle, int32_t* pulses, int32_t* time) {
  if (omega != nullptr) *omega = m_stLoc.env.dOmega;
  if (omegaBase != nullptr) *omegaBase = m_stLoc.env.dOmegaBase;
  if (omegaBaseMscl != nullptr) *omegaBaseMscl = m_stLoc.env.dOmegaBaseMSCL;
  if (useable != nullptr) *useable = m_stLoc.sensor.lUseable;
  if (angle != nullptr) *angle = m_stLoc.sensor.ldAngle;
  if (pulses != nullptr) *pulses = m_stLoc.sensor.ldPules;
  if (time != nullptr) *time = m_stLoc.sensor.ldTime;
}

int QV_GetMatchRoad(const int32_t* record, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {
  return record != nullptr && record[0] != 0 ? 1 : 0;
}
