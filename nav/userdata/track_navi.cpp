// Navigation along a shown track: turns, the nearest track point, distances, state and the
// GBK voice texts.
#include <cstdlib>
#include <cstring>
#include <new>

#include "car_follow.h"
#include "geometry.h"
#include "map_object.h"
#include "sys_param.h"
#include "track.h"

namespace {

// Guides the car along the loaded track in slot m_iNaviNo and reports a state, the next turn,
// distances and a voice text. Track_StartTrackNavi picks slot and direction, allocates the turn
// list and has Track_GetAllTurnInfo fill it. After that each Track_IsDeviation call stores the car
// position, searches the nearest track point onward from the last one, and runs the turn, goal and
// departure steps on m_stTrackNaviInfo before copying it out. The steps share the file's variables
// and count calls, not seconds, so their order matters. Track_StopTrackNavi or QuitNavigation
// frees the turn list.
constexpr int kRing = 10;                // car positions kept
constexpr int32_t kSearchStart = 10000;  // metres: nearest-point search starts with this best
constexpr int kTurnAngle = 29;           // directions within this many degrees are one
constexpr int kTurnAhead = 30;           // a turn is announced at most this many points ahead
constexpr int kStages = 5;

// GBK texts.
const char* const kTurnLeft[kStages] = {
    "\xc7\xb0\xb7\xbd\xce\xe5\xb0\xd9\xc3\xd7\xd7\xf3\xd7\xaa",  // ahead 500 m turn left
    "\xc7\xb0\xb7\xbd\xc8\xfd\xb0\xd9\xc3\xd7\xd7\xf3\xd7\xaa",  // 300 m
    "\xc7\xb0\xb7\xbd\xc1\xbd\xb0\xd9\xc3\xd7\xd7\xf3\xd7\xaa",  // 200 m
    "\xc7\xb0\xb7\xbd\xd2\xbb\xb0\xd9\xc3\xd7\xd7\xf3\xd7\xaa",  // 100 m
    "\xc7\xb0\xb7\xbd\xd7\xf3\xd7\xaa",                          // turn left ahead
};
const char* const kTurnRight[kStages] = {
    "\xc7\xb0\xb7\xbd\xce\xe5\xb0\xd9\xc3\xd7\xd3\xd2\xd7\xaa",
    "\xc7\xb0\xb7\xbd\xc8\xfd\xb0\xd9\xc3\xd7\xd3\xd2\xd7\xaa",
    "\xc7\xb0\xb7\xbd\xc1\xbd\xb0\xd9\xc3\xd7\xd3\xd2\xd7\xaa",
    "\xc7\xb0\xb7\xbd\xd2\xbb\xb0\xd9\xc3\xd7\xd3\xd2\xd7\xaa",
    "\xc7\xb0\xb7\xbd\xd3\xd2\xd7\xaa",
};
const char* const kGoal[kStages] = {
    "\xc7\xb0\xb7\xbd\xce\xe5\xb0\xd9\xc3\xd7\xb5\xbd\xb4\xef\xc4\xbf\xb5\xc4\xb5\xd8",  // destination
                                                                                         // in 500 m
    "\xc7\xb0\xb7\xbd\xc8\xfd\xb0\xd9\xc3\xd7\xb5\xbd\xb4\xef\xc4\xbf\xb5\xc4\xb5\xd8",
    "\xc7\xb0\xb7\xbd\xc1\xbd\xb0\xd9\xc3\xd7\xb5\xbd\xb4\xef\xc4\xbf\xb5\xc4\xb5\xd8",
    "\xc7\xb0\xb7\xbd\xd2\xbb\xb0\xd9\xc3\xd7\xb5\xbd\xb4\xef\xc4\xbf\xb5\xc4\xb5\xd8",
    "\xc7\xb0\xb7\xbd\xb5\xbd\xb4\xef\xc4\xbf\xb5\xc4\xb5\xd8\xb8\xbd\xbd\xfc",  // near the
                                                                                 // destination
};
const char kOffTrack[] =
    "\xb3\xb5\xc1\xbe\xce\xbb\xd6\xc3\xc6\xab\xc0\xeb\xb9\xec\xbc\xa3";  // car off the track
const char kBackOnTrack[] =
    "\xc4\xfa\xd2\xd1\xbb\xd8\xb5\xbd\xb9\xec\xbc\xa3\xc9\xcf";  // back on the track
const char kWrongWay[] =
    "\xd0\xd0\xb3\xb5\xb7\xbd\xcf\xf2\xc6\xab\xc0\xeb\xb5\xbc\xba\xbd\xb7\xbd\xcf"
    "\xf2";  // against the direction
constexpr int32_t kStageDist[4] = {500, 300, 200, 100};

struct TRACKTURNSTATUS {
  int16_t siCur;
  int16_t siNum;
  TRACKTURN* pTurn;
};

int32_t m_iNaviNo = 0;
int32_t m_bDir = 0;
int32_t m_iNaviTrackPos = 0;
int32_t m_iTurnPos = 0;
int32_t m_lValidDis = 30;
GPSINFO m_stPassGPS[kRing];
int32_t m_iTotalGPS = 0, m_iCurGPS = 0;
// One flag per stage, set once its text is spoken. The turn flags are also cleared when the next
// turn comes up, the goal flags only together with all counters.
int32_t m_bTurnSoundFlag[kStages];
int32_t m_bGoalSoundFlag[kStages];
int32_t m_iTime = 0, m_iSoundAways = 0, m_iSoundReturn = 0, m_iNaviDeparts = 0, m_iSoundDeparts = 0;
int32_t m_lToGoal = 0, m_iAwayCount = 0, m_iNaviReNew = 0, m_lPreDis = 0;
TRACKNAVIINFO m_stTrackNaviInfo;
TRACKTURNSTATUS m_stTurnStatus;
char m_szSound[40];  // the pending voice text (m_stTrackNaviInfo.pSound points here)

// Only 1 means along the stored point order; any other value runs from the last point to the
// first.
bool Forward() { return m_bDir == 1; }

void ClearCounters() {
  m_iTime = m_iSoundAways = m_iSoundReturn = m_iNaviDeparts = m_iSoundDeparts = 0;
  m_lToGoal = m_iAwayCount = m_iNaviReNew = m_lPreDis = 0;
  m_iTotalGPS = m_iCurGPS = 0;
  std::memset(m_bTurnSoundFlag, 0, sizeof m_bTurnSoundFlag);
  std::memset(m_bGoalSoundFlag, 0, sizeof m_bGoalSoundFlag);
}

// The pointer is nulled with the counts, so a second call deletes nothing and users of pTurn can
// test it.
void FreeTurns() {
  delete[] m_stTurnStatus.pTurn;
  m_stTurnStatus = TRACKTURNSTATUS{0, 0, nullptr};
}

void Say(const char* text) {
  // Clearing keeps a terminator after the copied bytes, so a text may have at most 39 of them.
  // Callers receive the pointer and not a copy: the next Say overwrites what they hold.
  std::memset(m_szSound, 0, sizeof m_szSound);
  std::memcpy(m_szSound, text, std::strlen(text));
  m_stTrackNaviInfo.pSound = m_szSound;
}

TRACKSHOW* NaviSlot() {
  if (m_iNaviNo < 0 || m_iNaviNo >= kTrackShowSlots) return nullptr;
  return &kqnav::track::ShowSlots()[m_iNaviNo];
}

int LineDir(const MAPPOINT& a, const MAPPOINT& b) { return PUB_LineDir(a.x, a.y, b.x, b.y); }

// Makes two directions comparable across east (0/360).
void Adjust(int* a, int* b) {
  // With 350 and 10 the first becomes -10, so the plain difference is 20 instead of 340.
  if (*a > 180 && *b <= 89) {
    *a -= 360;
  } else if (*b > 180 && *a <= 89) {
    *b -= 360;
  }
}

// The turn ahead becomes turn `i` (or point 0 without turns).
void SetTurnAhead(int i) {
  m_stTurnStatus.siCur = static_cast<int16_t>(i);
  m_iTurnPos = (m_stTurnStatus.siNum > 0 && i >= 0 && i < m_stTurnStatus.siNum)
                   ? m_stTurnStatus.pTurn[i].siPos
                   : 0;
}

}  // namespace

namespace kqnav::track {

void ResetNavigation(int32_t validDistance) {
  QuitNavigation();
  m_iNaviNo = m_bDir = m_iNaviTrackPos = m_iTurnPos = 0;
  m_lValidDis = validDistance;
  ClearCounters();
  std::memset(m_stPassGPS, 0, sizeof m_stPassGPS);
}

void QuitNavigation() {
  FreeTurns();
  m_stTrackNaviInfo = TRACKNAVIINFO{};
}

}  // namespace kqnav::track

int Track_GetAllTurnInfo(void) {
  TRACKSHOW* s = NaviSlot();
  if (s == nullptr || s->pPoint == nullptr || m_stTurnStatus.pTurn == nullptr) return 1;
  const MAPPOINT* p = s->pPoint;
  const int32_t n = s->lPointNum;
  // Must match the n / 2 entries that Track_StartTrackNavi allocates; the scan stops when they are
  // used up.
  const int32_t room = n / 2;
  m_stTurnStatus.siNum = 0;
  // A candidate needs the five points after it; the last ones, short of them, are no turns.
  for (int32_t i = 0; i + 5 < n; ++i) {
    int d1 = LineDir(p[i], p[i + 1]) % 360;
    int d2 = LineDir(p[i + 1], p[i + 2]) % 360;
    Adjust(&d2, &d1);
    if (std::abs(d1 - d2) <= kTurnAngle) continue;
    int d3 = LineDir(p[i + 2], p[i + 3]);
    Adjust(&d3, &d1);
    if (std::abs(d1 - d3) <= kTurnAngle) continue;  // back to the old direction
    // The segment is taken backwards, from the fifth point to the fourth. Going straight on at 90
    // then gives 270, a difference of 180, and only a near reversal falls within kTurnAngle.
    int d4 = LineDir(p[i + 4], p[i + 3]);
    Adjust(&d3, &d4);
    if (std::abs(d3 - d4) <= kTurnAngle) continue;  // turns back at the fourth point
    int d5 = LineDir(p[i + 4], p[i + 5]);
    Adjust(&d5, &d4);
    if (std::abs(d4 - d5) <= kTurnAngle) continue;  // turns back at the fifth point
    if (m_stTurnStatus.siNum >= room) break;
    // Side of the third point against the line through the first two (x east, y north).
    const int64_t dx1 = static_cast<int64_t>(p[i + 1].x) - p[i].x,
                  dy1 = static_cast<int64_t>(p[i + 1].y) - p[i].y;
    const int64_t dx2 = static_cast<int64_t>(p[i + 2].x) - p[i].x,
                  dy2 = static_cast<int64_t>(p[i + 2].y) - p[i].y;
    // Points (0,0), (10,0), (10,5) give 10 * 5 - 0 * 10 = 50, a left turn, stored as -1.
    const int64_t cross = dx1 * dy2 - dy1 * dx2;  // > 0: to the left
    int16_t side;
    if (cross > 0) {
      side = -1;
    } else if (cross < 0) {
      side = 1;
    } else {
      // The three points lie on one line, so no side follows from them; a first leg heading north
      // counts as right, any other as left.
      side = dy1 > 0 ? 1 : -1;
    }
    m_stTurnStatus.pTurn[m_stTurnStatus.siNum++] = TRACKTURN{static_cast<int16_t>(i + 1), side};
  }
  return 1;
}

int Track_StopTrackNavi(void) {
  g_kqNEGlobal.ulFlags &= ~KQFLAG_TRACK_NAVI;
  TRACKSHOW* s = NaviSlot();
  if (s != nullptr && s->pPoint != nullptr) {
    TRACKHEAD h{};
    char name[kHeadNameSize];
    // Copied out because the slot holding the name is what Track_UnloadTrack is asked to drop. The
    // track stays loaded only if Track_GetTrackInfo succeeds and siShow is set.
    std::memcpy(name, s->szName, sizeof name);
    if (Track_GetTrackInfo(name, &h) != 1 || h.siShow == 0) Track_UnloadTrack(name);
  }
  ClearCounters();
  // The slot number is reset only now because NaviSlot above still needed it to find the track.
  m_iNaviTrackPos = m_iTurnPos = m_iNaviNo = 0;
  m_stTrackNaviInfo = TRACKNAVIINFO{};
  FreeTurns();
  return 1;
}

int Track_StartTrackNavi(int32_t dir) {
  g_kqNEGlobal.ulFlags |= KQFLAG_TRACK_NAVI;
  m_bDir = dir;
  ClearCounters();
  FreeTurns();
  m_stTrackNaviInfo = TRACKNAVIINFO{};
  const int32_t cur = kqnav::track::CurrentSlot();
  TRACKSHOW* slots = kqnav::track::ShowSlots();
  if (cur < 0 || cur >= kTrackShowSlots || slots[cur].pPoint == nullptr) {
    g_kqNEGlobal.ulFlags &= ~KQFLAG_TRACK_NAVI;
    return 0;
  }
  // Set before Track_GetAllTurnInfo runs, since that finds the points through NaviSlot.
  m_iNaviNo = cur;
  const TRACKSHOW& s = slots[cur];
  const int32_t n = s.lPointNum;
  if (n <= 1) return Track_StopTrackNavi();
  m_stTurnStatus.pTurn = new (std::nothrow) TRACKTURN[n / 2]();
  if (m_stTurnStatus.pTurn == nullptr) {
    g_kqNEGlobal.ulFlags &= ~KQFLAG_TRACK_NAVI;
    return 0;
  }
  Track_GetAllTurnInfo();
  if (Forward()) {
    g_MainMap.lCenterLon = s.pPoint[0].x;
    g_MainMap.lCenterLat = s.pPoint[0].y;
    m_iNaviTrackPos = 0;
    SetTurnAhead(0);
    m_stTrackNaviInfo.stGoalPoint = s.pPoint[n - 1];
    m_stTrackNaviInfo.lDir = 1;
  } else {
    g_MainMap.lCenterLon = s.pPoint[n - 1].x;
    g_MainMap.lCenterLat = s.pPoint[n - 1].y;
    m_iNaviTrackPos = n - 1;
    SetTurnAhead(m_stTurnStatus.siNum - 1);
    m_stTrackNaviInfo.stGoalPoint = s.pPoint[0];
    m_stTrackNaviInfo.lDir = 0;
  }
  return 1;
}

int Track_GetTurnInfo(int32_t k, TRACKNAVIINFO* info) {
  const TRACKSHOW* s = NaviSlot();
  if (s == nullptr || s->pPoint == nullptr || info == nullptr) return 1;
  const MAPPOINT* p = s->pPoint;
  const int16_t num = m_stTurnStatus.siNum;
  int32_t dist = 0;
  info->siTurn = 0;
  if (Forward()) {
    // Steps on by at most one turn per call, so after a jump past several turns the following
    // calls catch up. The last turn stays current even once passed.
    if (k >= m_iTurnPos && num > 0 && m_stTurnStatus.siCur < num - 1) {
      SetTurnAhead(m_stTurnStatus.siCur + 1);
      std::memset(m_bTurnSoundFlag, 0, sizeof m_bTurnSoundFlag);
    }
    for (int32_t j = k; j < m_iTurnPos && j + 1 < s->lPointNum; ++j)
      dist += PUB_CalcDistance(p[j].x, p[j].y, p[j + 1].x, p[j + 1].y);
    // Counted in track points, not metres; a turn already reached gives 0 or less and sets no
    // side.
    const int32_t ahead = m_iTurnPos - k;
    if (num > 0 && ahead >= 1 && ahead <= kTurnAhead)
      info->siTurn = m_stTurnStatus.pTurn[m_stTurnStatus.siCur].siSide;
  } else {
    if (k <= m_iTurnPos && num > 0 && m_stTurnStatus.siCur > 0) {
      SetTurnAhead(m_stTurnStatus.siCur - 1);
      std::memset(m_bTurnSoundFlag, 0, sizeof m_bTurnSoundFlag);
    }
    for (int32_t j = k; j > m_iTurnPos && j > 0; --j)
      dist += PUB_CalcDistance(p[j].x, p[j].y, p[j - 1].x, p[j - 1].y);
    const int32_t ahead = k - m_iTurnPos;
    if (num > 0 && ahead >= 1 && ahead <= kTurnAhead) {
      // Driven the other way, a stored right turn is a left one.
      info->siTurn = static_cast<int16_t>(-m_stTurnStatus.pTurn[m_stTurnStatus.siCur].siSide);
    }
  }
  info->lTurnDis = dist;
  if (m_iTurnPos >= 0 && m_iTurnPos < s->lPointNum) info->stTurnPoint = p[m_iTurnPos];
  return 1;
}

int Track_GetTurnSound(void) {
  const int16_t turn = m_stTrackNaviInfo.siTurn;
  if (turn != -1 && turn != 1) return 1;
  const int32_t d = m_stTrackNaviInfo.lTurnDis;
  const char* const* texts = turn == -1 ? kTurnLeft : kTurnRight;
  for (int i = 0; i < kStages; ++i) {
    // The windows do not overlap: 500 covers 481 to 519, 100 covers 81 to 119, the last 39 or
    // less. At 60 m nothing is due, and a stage whose window no call hits stays silent.
    const bool due = i < 4 ? std::abs(d - kStageDist[i]) <= 19 : d <= 39;
    if (due && m_bTurnSoundFlag[i] == 0) {
      m_bTurnSoundFlag[i] = 1;
      Say(texts[i]);
      break;
    }
  }
  return 1;
}

int Track_GetGoalSound(void) {
  const int32_t d = m_stTrackNaviInfo.lGoalDis;
  // A turn text set earlier in the same call goes first; the goal stage then stays unflagged and
  // can still speak on a later call.
  if (d >= 600 || m_stTrackNaviInfo.pSound != nullptr) return 1;
  for (int i = 0; i < kStages; ++i) {
    const bool due = i < 4 ? std::abs(d - kStageDist[i]) < 20 : d < 40;
    if (due && m_bGoalSoundFlag[i] == 0) {
      m_bGoalSoundFlag[i] = 1;
      Say(kGoal[i]);
      break;
    }
  }
  return 1;
}

int16_t Track_GetAngleDir(int32_t k) {
  const TRACKSHOW* s = NaviSlot();
  if (s == nullptr || s->pPoint == nullptr || k < 0 || k >= s->lPointNum) return 0;
  const MAPPOINT* p = s->pPoint;
  int trackDir = 0;
  if (Forward()) {
    const int32_t lo = k - 3 > 0 ? k - 3 : 0;
    int b = 0, c = 0;
    // Averages up to three segments before k, working inward from both ends: directions 80, 90,
    // 100 give b = 85, c = 95 and a result of 90.
    for (int32_t lower = lo, upper = k - 1; lower <= upper; ++lower, --upper) {
      const int dl = LineDir(p[lower], p[lower + 1]), du = LineDir(p[upper], p[upper + 1]);
      if (lower == lo) {
        b = dl;
        c = du;
      } else {
        b = (b + dl) / 2;
        c = (c + du) / 2;
      }
    }
    trackDir = k == 0 ? 0 : (b + c) / 2;
  } else {
    const int32_t hi = k + 3 < s->lPointNum - 1 ? k + 3 : s->lPointNum - 1;
    int b = 0, c = 0;
    for (int32_t upper = hi, lower = k + 1; upper >= lower; --upper, ++lower) {
      const int du = LineDir(p[upper], p[upper - 1]), dl = LineDir(p[lower], p[lower - 1]);
      if (upper == hi) {
        b = du;
        c = dl;
      } else {
        b = (b + du) / 2;
        c = (c + dl) / 2;
      }
    }
    trackDir = hi == k ? 0 : (b + c) / 2;
  }
  // The car heading runs clockwise from north, the track direction counter-clockwise from east.
  const GPSINFO& car = m_stPassGPS[(m_iCurGPS + kRing - 1) % kRing];
  const int heading = static_cast<int>(car.dAzimuth);
  // Heading 90 (east) gives 0; heading 180 gives -90, which the next line turns into 270.
  int carDir = (90 - heading) % 360;
  if (carDir < 0) carDir += 360;
  int diff = std::abs(trackDir % 360 - carDir);
  if (diff > 180) diff = 360 - diff;
  return static_cast<int16_t>(diff);
}

// Returns 1 when the caller is to set the state, 2 after sending the search back to the track's
// starting end, and 3 when the caller is to leave the state as it stands.
int Track_GetDepartInfo(int32_t k, int32_t distance, int32_t remaining) {
  TRACKNAVIINFO& info = m_stTrackNaviInfo;
  // m_lToGoal is a reference, not the last distance. From 1000, a reading of 1010 raises it and
  // counts once; 970 then changes nothing; 955 is 55 below and resets the reference and both
  // counters.
  if (info.lGoalDis > m_lToGoal) {
    m_lToGoal = info.lGoalDis;
    ++m_iAwayCount;
  } else if (m_lToGoal - info.lGoalDis > 50) {
    m_lToGoal = remaining;
    m_iAwayCount = 0;
    m_iNaviReNew = 0;
  }
  // Eleven increases without a gain of more than 50 m restart the search, at most twice until
  // there is such a gain.
  if (m_iNaviReNew <= 1 && m_iAwayCount > 10) {
    const TRACKSHOW* s = NaviSlot();
    if (Forward()) {
      m_iNaviTrackPos = 0;
      SetTurnAhead(0);
    } else {
      m_iNaviTrackPos = s != nullptr ? s->lPointNum - 1 : 0;
      SetTurnAhead(m_stTurnStatus.siNum - 1);
    }
    ++m_iNaviReNew;
    m_iAwayCount = 0;
    return 2;
  }
  if (m_iTotalGPS < 8) return 1;
  if (Track_GetAngleDir(k) >= 100) {
    ++m_iNaviDeparts;
    ++m_iSoundDeparts;
  } else {
    m_iNaviDeparts = 0;
  }
  if (m_iNaviDeparts <= 20) return 1;
  if (distance >= m_lValidDis) return 3;
  info.siState = 2;
  info.lTurnDis = info.lGoalDis;
  info.siTurn = 0;
  // The 21st wrong-way call in a row speaks at once; the counter then restarts and brings the text
  // again 100 such calls later.
  if (m_iNaviDeparts == 21) m_iSoundDeparts = 100;
  if (m_iSoundDeparts == 100) {
    m_iSoundDeparts = 0;
    Say(kWrongWay);
  }
  return 3;
}

// States given out: -1 without a track, 0 under way, 1 off the track, 2 against the direction, 3
// at the goal or with navigation off. The return value is 0 only for a null out.
int Track_IsDeviation(TRACKNAVIINFO* out) {
  if (out == nullptr) return 0;
  CARINFO car{};
  MAP_GetCarInfo(&car, g_MainMap);
  TRACKNAVIINFO& info = m_stTrackNaviInfo;
  // Cleared on each call so that a text is handed out once, and so that Track_GetGoalSound can
  // tell whether a turn has just spoken.
  info.pSound = nullptr;
  if ((g_kqNEGlobal.ulFlags & KQFLAG_TRACK_NAVI) == 0) {
    info.siState = 3;
    *out = info;
    return 1;
  }
  GPSINFO pos{};
  pos.lLon = car.lLon;
  pos.lLat = car.lLat;
  pos.dAzimuth = car.lAngle;
  m_stPassGPS[m_iTotalGPS < kRing ? m_iTotalGPS : m_iCurGPS] = pos;
  if (m_iTotalGPS < kRing) ++m_iTotalGPS;
  // Now names the slot after the newest position, so Track_GetAngleDir goes back one place to read
  // it.
  m_iCurGPS = (m_iCurGPS + 1) % kRing;

  const TRACKSHOW* s = NaviSlot();
  if (s == nullptr || s->pPoint == nullptr || s->lPointNum <= 0) {
    m_iNaviTrackPos = 0;
    info.siState = -1;
    *out = info;
    return 1;
  }
  const MAPPOINT* p = s->pPoint;
  const int32_t n = s->lPointNum;
  const int32_t end = Forward() ? n - 1 : 0;
  const int32_t step = Forward() ? 1 : -1;
  int32_t best = kSearchStart, idx = 0;
  bool atEnd = false;
  int32_t start = m_iNaviTrackPos < 0 ? 0 : (m_iNaviTrackPos >= n ? n - 1 : m_iNaviTrackPos);
  // Looks only onward and stops after the first point nearer than m_lValidDis. With a limit of 30
  // and distances 80, 25, 10 it settles on 25, so the index stays put while the car is within
  // range of its point.
  for (int32_t k = start; Forward() ? k <= end : k >= end; k += step) {
    const int32_t d = PUB_CalcDistanceEx(car.lLon, car.lLat, p[k].x, p[k].y);
    if (best < m_lValidDis) break;
    if (d < best) {
      best = d;
      idx = k;
      if (k == end) atEnd = true;
    }
  }
  const int32_t lo = idx - 5 > 0 ? idx - 5 : 0;
  const int32_t hi = idx + 5 < n - 1 ? idx + 5 : n - 1;
  // Refines the distance but not idx, over the segments within five points of it: between two
  // widely spaced points the car can be on the line and yet far from both.
  for (int32_t j = lo; j < hi; ++j) {
    int32_t fx = car.lLon, fy = car.lLat, d;
    if (PUB_AddPoint(p[j].x, p[j].y, p[j + 1].x, p[j + 1].y, &fx, &fy) != kNoFoot) {
      d = PUB_CalcDistanceEx(car.lLon, car.lLat, fx, fy);
    } else {
      const int32_t a = PUB_CalcDistanceEx(car.lLon, car.lLat, p[j].x, p[j].y);
      const int32_t b = PUB_CalcDistanceEx(car.lLon, car.lLat, p[j + 1].x, p[j + 1].y);
      d = a < b ? a : b;
    }
    if (d < best) best = d;
  }
  m_iNaviTrackPos = idx;

  Track_GetTurnInfo(idx, &info);
  info.lTurnDis += best;
  Track_GetTurnSound();

  int32_t remaining = 0;
  for (int32_t j = idx; j != end; j += step)
    remaining += PUB_CalcDistanceEx(p[j].x, p[j].y, p[j + step].x, p[j + step].y);
  info.lGoalDis = remaining + best;

  const int16_t num = m_stTurnStatus.siNum;
  const bool noTurnLeft =
      num > 0 && (Forward() ? m_stTurnStatus.siCur == num - 1 && m_iTurnPos < idx
                            : m_stTurnStatus.siCur == 0 && m_iTurnPos > idx);
  if (noTurnLeft) info.lTurnDis = info.lGoalDis;
  // Comes after the turn sound, which knows only -1 and 1; here 2 marks the goal within 499 m.
  if (info.siTurn == 0 && info.lGoalDis <= 499) info.siTurn = 2;
  Track_GetGoalSound();

  const int r = Track_GetDepartInfo(idx, best, remaining);
  if (r == 2) {
    info.siState = 0;
  } else if (r == 1) {
    if (atEnd) {
      info.lGoalDis = best;
      info.siState = 3;
      info.pSound = nullptr;
    } else if (best < m_lValidDis) {
      // Only more than 20 far calls, enough for state 1, start the return count; the text comes on
      // the 20th call back near the track.
      if (m_iTime > 20) m_iSoundReturn = 1;
      if (m_iSoundReturn > 0) {
        if (m_iSoundReturn == 20) {
          Say(kBackOnTrack);
          m_iSoundReturn = 0;
        } else {
          ++m_iSoundReturn;
        }
      }
      m_iTime = 0;
      m_lPreDis = m_lValidDis;
      info.siState = 0;
    } else if (best > m_lValidDis) {
      ++m_iTime;
      ++m_iSoundAways;
      m_lPreDis = best;
      if (m_iTime > 20) {
        info.siState = 1;
        info.lTurnDis = info.lGoalDis;
        // Speaks on the 21st far call, when state 1 first appears, and again after 200 more. Up to
        // 20 far calls stay at state 0, so a short jump in position raises nothing.
        if (m_iTime == 21) m_iSoundAways = 200;
        if (m_iSoundAways == 200) {
          Say(kOffTrack);
          m_iSoundAways = 0;
        }
      } else {
        info.siState = 0;
      }
    } else {
      info.siState = 0;
    }
  }
  *out = info;
  return 1;
}
