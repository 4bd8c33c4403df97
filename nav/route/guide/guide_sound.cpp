// Prompt logic along the guided route: where the vehicle is, the maneuver ahead, the guidance
// info, the prompt stages and texts of the maneuvers, and the remaining statistics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "car_info.h"
#include "geometry.h"
#include "guide_errors.h"
#include "guide_facade.h"
#include "guide_prompts.h"
#include "guide_sound_state.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "route_map.h"
#include "sys_param.h"

// Both counters move together in RouteSou_Init: they go up by one on a replan and back to zero on
// a fresh start.
int32_t g_iReRoutePlan, g_lReRoutePlanTime;

namespace kqguide {

// Shared by nearly all functions below. Road, segment and foot are the inputs; lManeuver and
// lManeuverDis are derived from them by UpdateNaviInfo, which must therefore run before
// PreparePrompt, UpdateZoom and RouteSou_GetNaviSound read them.
VehicleOnRoute m_stVehicle;

namespace {

constexpr size_t kNameSize = 256;
// g_NaviInfo.szCurName and szNextName point at these two buffers, so they need static storage and
// their contents change with each UpdateNaviInfo.
char m_szCurName[kNameSize];
char m_szNextName[kNameSize];

// Distance words (GBK): "大约*", "米[=mi3]", "公里", "后*" (simplified), "後*" (traditional).
constexpr const char* kAbout = "\xB4\xF3\xD4\xBC*";
constexpr const char* kMetres = "\xC3\xD7[=mi3]";
constexpr const char* kKilometres = "\xB9\xAB\xC0\xEF";
constexpr const char* kAfter = "\xBA\xF3*";
constexpr const char* kAfterTrad = "\xE1\xE1*";

// Lengths are summed in 64 bits and narrowed here: a negative value becomes 0 and a too large one
// INT32_MAX, so no caller sees a wrapped distance.
int32_t Sat(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < 0 ? 0 : static_cast<int32_t>(v); }

bool English() { return g_kqNEGlobal.cLanguage == 1; }

// An unknown code or a missing entry gives "", never null, so callers can append the result
// directly. IsWarningCode uses the empty text as its sign that there is nothing to speak.
const char* Sound(uint8_t code) {
  if (code >= GUIDE_SOUND_COUNT) return "";
  const char* s = (English() ? g_strESound : g_strSound)[code];
  return s != nullptr ? s : "";
}

// The index is not checked against the table, so callers must pass a valid one; those here use 0,
// 2 and 19 to 24. A null entry becomes "".
const char* Common(int i) {
  const char* const* t = English()                     ? g_strECommon
                         : g_kqNEGlobal.cLanguage == 2 ? g_strTCommon
                                                       : g_strCommon;
  return t[i] != nullptr ? t[i] : "";
}

// Appends to a bounded text; what does not fit is cut.
struct Text {
  char* p;
  size_t cap;  // bytes including the terminating zero
  // Stays at or below cap - 1, which keeps the subtraction for the free room in Add from wrapping
  // around.
  size_t len = 0;
  void Add(const char* s, size_t n) {
    if (cap == 0) return;
    const size_t room = cap - 1 - len;
    const size_t k = n < room ? n : room;
    std::memcpy(p + len, s, k);
    len += k;
    p[len] = '\0';
  }
  void Add(const char* s) { Add(s, std::strlen(s)); }
  // A name between the reading marks of names.
  void Name(const char* s, size_t n) {
    Add("[n1]");
    Add(s, n);
    Add("[n2]");
  }
};

}  // namespace

// A road index outside the route gives an empty text, while an existing road without a readable
// name gets the common text 0. An English name is preferred only when the language is English and
// the road has one.
void RoadName(const GuideRoute* route, int32_t i, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  if (route == nullptr || i < 0 || i >= route->lTotalRoad) return;
  const GuideRoad& r = route->pGuideRoad[i];
  size_t n = 0;
  if (English() && r.szEName != nullptr && r.cENameLen > 0)
    n = RoadText(reinterpret_cast<const uint8_t*>(r.szEName), r.cENameLen, true, out, size);
  else
    n = RoadText(r.pName, r.cNameLen, NameAsGiven(r), out, size);
  if (n == 0) std::snprintf(out, size, "%s", Common(0));
}

namespace {

// The sign at road r's maneuver in the current language; its length, 0 when there is none.
size_t SignText(const GuideRoad& r, char* out, size_t size) {
  // The local sign is always read as index words; unlike the road name it has no as-given form.
  if (English() && r.szESign != nullptr && r.cESignLen > 0)
    return RoadText(reinterpret_cast<const uint8_t*>(r.szESign), r.cESignLen, true, out, size);
  return RoadText(r.pSign, r.cSignLen, false, out, size);
}

// "in about N metres / kilometres": metres rounded to 50 below 1 km, else to tenths of a km.
void AddDistance(Text* t, int32_t dist) {
  // The switch at 975 keeps the two roundings apart: 974 gives 950 and 975 gives 1000, so r < 1000
  // is enough to choose the unit below. Short distances are lifted to 50, so 20 is spoken as 50.
  const int32_t r = dist < 975 ? std::max(50, (dist + 25) / 50 * 50) : (dist + 50) / 100 * 100;
  char num[32];
  // Kilometres get one decimal only when it is not zero: 1260 m rounds to 1300 and reads "1.3",
  // 2040 m rounds to 2000 and reads "2".
  if (r < 1000)
    std::snprintf(num, sizeof num, "%d", r);
  else if (r % 1000 == 0)
    std::snprintf(num, sizeof num, "%d", r / 1000);
  else
    std::snprintf(num, sizeof num, "%d.%d", r / 1000, r / 100 % 10);
  if (English()) {
    t->Add("in ");
    t->Add(num);
    t->Add(r < 1000 ? " meters " : " kilometers ");
    return;
  }
  t->Add(kAbout);
  t->Add(num);
  t->Add(r < 1000 ? kMetres : kKilometres);
  t->Add(g_kqNEGlobal.cLanguage == 2 ? kAfterTrad : kAfter);
}

// Slot of the destination: the last of the request points.
int DestSlot(const GuideRoute* route) {
  // With 3 request points the destination is slot 2. A count outside 2 to kGuideMaxSlots falls
  // back to the last slot, so the result is a valid index into RoadInfo in either case.
  return route->lRoadInfoNum >= 2 && route->lRoadInfoNum <= kGuideMaxSlots ? route->lRoadInfoNum - 1
                                                                           : kGuideMaxSlots - 1;
}

// Leaves out road i itself; the caller adds the part of that road still ahead of the vehicle.
int32_t LaterRoadsLen(const GuideRoute* route, int32_t i) {
  int64_t s = 0;
  for (int32_t k = i + 1; k < route->lTotalRoad; ++k) s += RoadLen(route->pGuideRoad[k]);
  return Sat(s);
}

// Metres from the vehicle's foot to the end of road `to` (at or after the vehicle's road).
int32_t DistToEndOf(const GuideRoute* route, int32_t to) {
  // The vehicle must already be on a valid road, since the index is used unchecked; UpdateNaviInfo
  // tests it before calling. When `to` is the vehicle's own road, only the rest of that road
  // counts.
  const int32_t i = m_stVehicle.lRoad;
  int64_t s = DistToRoadEnd(route->pGuideRoad[i], m_stVehicle.lSeg, m_stVehicle.stFoot);
  for (int32_t k = i + 1; k <= to && k < route->lTotalRoad; ++k) s += RoadLen(route->pGuideRoad[k]);
  return Sat(s);
}

// Signs of the coming maneuvers within kGuidePostRange, nearest first.
void UpdateGuidePosts(const GuideRoute* route) {
  // The list is rebuilt on each update, so signs that were passed drop out without separate
  // handling.
  g_GuideStatus.lPostNum = 0;
  const int32_t i = m_stVehicle.lRoad;
  int64_t dist = DistToRoadEnd(route->pGuideRoad[i], m_stVehicle.lSeg, m_stVehicle.stFoot);
  for (int32_t k = i; k < route->lTotalRoad && g_GuideStatus.lPostNum < kGuidePostMax; ++k) {
    // dist is the distance to the end of road k, where its maneuver lies; the vehicle's own road
    // was already counted from the foot.
    if (k > i) dist += RoadLen(route->pGuideRoad[k]);
    // The distance never shrinks along the route, so no later road can come back into range.
    if (dist > kGuidePostRange) break;
    const GuideRoad& r = route->pGuideRoad[k];
    if (!IsManeuverCode(r.cSoundType)) continue;
    GUIDEPOST& p = g_GuideStatus.stPost[g_GuideStatus.lPostNum];
    // The text is written straight into the next free entry. The count rises only when there is a
    // sign, so the entry is reused for the next road otherwise.
    if (SignText(r, p.szName, sizeof p.szName) == 0) continue;
    p.lDistance = static_cast<int32_t>(dist);
    p.lType = r.cSoundType;
    ++g_GuideStatus.lPostNum;
  }
  if (g_GuideStatus.lPostNum > 0)
    g_kqNEGlobal.ulFlags |= KQFLAG_GUIDEPOST;
  else
    g_kqNEGlobal.ulFlags &= ~KQFLAG_GUIDEPOST;
}

}  // namespace

bool NameAsGiven(const GuideRoad& r) {
  // A flagged name, or one equal to the default name, is plain text; any other must go through the
  // dictionary in RoadText.
  if (r.cFlag & kGuideRoadTextName) return true;
  // The decoders' default name is the common text itself.
  const char* unnamed = g_strCommon[0];
  // Compares with g_strCommon whatever the current language is, as the stored name does not change
  // with it. Equal lengths are required first, which bounds the memcmp on both sides.
  return r.pName != nullptr && unnamed != nullptr && r.cNameLen == std::strlen(unnamed) &&
         std::memcmp(r.pName, unnamed, r.cNameLen) == 0;
}

// Returns the number of bytes written without the terminator. With a usable buffer the result is
// terminated on each path, also when there is no text.
size_t RoadText(const uint8_t* text, size_t len, bool asGiven, char* out, size_t size) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  if (text == nullptr || len == 0) return 0;
  size_t n = 0;
  if (asGiven) {
    // Stops at a zero byte inside the field or at its end, whichever comes first, and leaves room
    // for the terminator.
    n = std::min(strnlen(reinterpret_cast<const char*>(text), len), size - 1);
    std::memcpy(out, text, n);
  } else {
    // Text index words through the POI library's dictionary, in the current language; the
    // decoder writes no terminator and stays within size - 1 bytes.
    std::memset(out, 0, size);
    // Each index word takes two bytes, so an odd last byte is ignored: 7 bytes give 3 units.
    const int units = static_cast<int>(std::min<size_t>(len / 2, INT32_MAX));
    const int cap = static_cast<int>(std::min<size_t>(size, INT32_MAX));
    const int got = POI_GetTextByIndex(text, units, out, cap);
    // A negative result counts as no text, and the upper limit keeps out[n] inside the buffer.
    n = got > 0 ? std::min(static_cast<size_t>(got), size - 1) : 0;
  }
  out[n] = '\0';
  return n;
}

int32_t SegLen(const MAPPOINT& a, const MAPPOINT& b) {
  return PUB_CalcDistance(a.x, a.y, b.x, b.y);
}

MAPPOINT Between(const MAPPOINT& a, const MAPPOINT& b, double f) {
  // Limits the result to the stretch from a to b: 0 gives a, 1 gives b.
  f = std::clamp(f, 0.0, 1.0);
  // The difference is taken in double because two distant int32 coordinates could overflow. With
  // 100, 201 and f = 0.5 the value 150.5 rounds to 151.
  return MAPPOINT{static_cast<int32_t>(std::lround(a.x + (static_cast<double>(b.x) - a.x) * f)),
                  static_cast<int32_t>(std::lround(a.y + (static_cast<double>(b.y) - a.y) * f))};
}

// Measured along the points; a road with fewer than two points is 0 long. The statistics further
// down use the stored lLength instead, so the two can differ.
int32_t RoadLen(const GuideRoad& r) {
  int64_t s = 0;
  for (int32_t i = 0; r.pPoint != nullptr && i + 1 < r.lPointNum; ++i)
    s += SegLen(r.pPoint[i], r.pPoint[i + 1]);
  return Sat(s);
}

// `seg` is the index of the segment's first point. With 4 points and seg 1 the sum is foot to
// point 2 plus point 2 to point 3. An invalid segment gives 0.
int32_t DistToRoadEnd(const GuideRoad& r, int32_t seg, const MAPPOINT& foot) {
  if (r.pPoint == nullptr || seg < 0 || seg + 1 >= r.lPointNum) return 0;
  int64_t s = SegLen(foot, r.pPoint[seg + 1]);
  for (int32_t i = seg + 1; i + 1 < r.lPointNum; ++i) s += SegLen(r.pPoint[i], r.pPoint[i + 1]);
  return Sat(s);
}

bool IsManeuverCode(uint8_t code) {
  // Tests the base table rather than Sound(), so the choice of maneuvers does not depend on the
  // current language.
  return code >= kCodeDestination && code <= 92 && g_strSound[code] != nullptr &&
         g_strSound[code][0] != '\0';
}

bool IsWarningCode(uint8_t code) {
  if (code < kWarnCodeFirst || code > kWarnCodeLast || Sound(code)[0] == '\0') return false;
  // Each bit switches one group of signs. Option 5 lets codes 6 and 9 speak and silences 7 and 8;
  // other codes in the range have no switch.
  const uint8_t opt = g_kqNEGlobal.cGuideSignOption;
  if (code == 6) return (opt & 1) != 0;
  if (code == 7 || code == 8) return (opt & 2) != 0;
  if (code == 9) return (opt & 4) != 0;
  return true;
}

// The search includes `from` itself, because a maneuver lies at the end of its road and is still
// ahead while the vehicle drives there. The result is -1 when none is left.
int32_t NextManeuver(const GuideRoute* route, int32_t from) {
  if (route == nullptr || from < 0) return -1;
  for (int32_t k = from; k < route->lTotalRoad; ++k)
    if (IsManeuverCode(route->pGuideRoad[k].cSoundType)) return k;
  return -1;
}

// A result of 0 means the stage is not used, which is why callers test for more than 0 before
// comparing. `stage` must lie below kStageCount, as it indexes the table for the destination.
int32_t StageDistance(const GuideRoute* route, int32_t vehicleRoad, int32_t maneuver, int stage) {
  if (route == nullptr || maneuver < 0 || maneuver >= route->lTotalRoad) return 0;
  if (route->pGuideRoad[maneuver].cSoundType == kCodeDestination) {
    const int32_t d[kStageCount] = {0, kDestMiddle, kDestNear};
    return d[stage];
  }
  // The class of the road being driven decides, not that of the maneuver's road.
  const bool fast = vehicleRoad >= 0 && vehicleRoad < route->lTotalRoad &&
                    route->pGuideRoad[vehicleRoad].cRoadType == kClassExpressway;
  const int32_t near = g_lMAX_NODE_DIS;
  const int32_t middle = fast ? kMiddleExpressway : kMiddleOther;
  const int32_t far = fast ? kFarExpressway : kFarOther;
  // A stage that would not speak before the nearer one is left out.
  if (stage == kStageNear) return near;
  // If the near distance were 500 and the middle one 300, the middle stage would be dropped.
  if (stage == kStageMiddle) return middle > near ? middle : 0;
  return far > std::max(middle, near) ? far : 0;
}

// Returns the length of the text in bytes, or 0 on bad arguments, in which case `out` is left
// untouched. It changes no prompt state, so it serves both the automatic prompts and the repeat on
// request.
int ComposePrompt(const GuideRoute* route, int32_t m, int stage, int32_t dist, char* out,
                  int size) {
  if (route == nullptr || out == nullptr || size <= 0 || m < 0 || m >= route->lTotalRoad) return 0;
  Text t{out, static_cast<size_t>(size)};
  out[0] = '\0';
  const GuideRoad& r = route->pGuideRoad[m];
  const uint8_t code = r.cSoundType;
  if (code == kCodeDestination) {
    // Near: arrived; at 300 m: the approach, with the side of the road when known.
    if (stage == kStageNear) {
      t.Add(Common(24));
    } else if (stage == kStageMiddle && dist <= kDestMiddle) {
      // Side 1 selects text 22 and side 2 text 23; any other value selects the neutral text 21.
      t.Add(Common(route->lDestSide == 1 || route->lDestSide == 2 ? 21 + route->lDestSide : 21));
    } else {
      // Reached from RouteSou_GetNaviSound only: StageDistance gives 0 for the destination's far
      // stage, so PreparePrompt never selects it.
      AddDistance(&t, dist);
      t.Add(Sound(code));
    }
    // The destination's own name, when the request gave one.
    const ROADINFO& dest = route->RoadInfo[DestSlot(route)];
    if (dest.szRoadName[0] != '\0')
      t.Name(dest.szRoadName, strnlen(dest.szRoadName, sizeof dest.szRoadName));
    return static_cast<int>(t.len);
  }
  // At the near stage the maneuver is immediate, so the prompt starts without a distance.
  if (stage != kStageNear) AddDistance(&t, dist);
  t.Add(Sound(code));
  if (code >= kCodeWayPointFirst && code <= kCodeWayPointLast) {
    // The way point's name, or "way point" and its number.
    const ROADINFO& w = route->RoadInfo[code - kCodeWayPointFirst + 1];
    if (w.szRoadName[0] != '\0') {
      t.Name(w.szRoadName, strnlen(w.szRoadName, sizeof w.szRoadName));
    } else {
      char name[64];
      const int n =
          std::snprintf(name, sizeof name, "%s%d", Common(20), code - kCodeWayPointFirst + 1);
      t.Name(name, static_cast<size_t>(n > 0 ? n : 0));
    }
    return static_cast<int>(t.len);
  }
  char name[kNameSize];
  // The maneuver is at the end of road m, so the name announced is that of the road entered after
  // it. On the last road its own name is used.
  RoadName(route, m + 1 < route->lTotalRoad ? m + 1 : m, name, sizeof name);
  t.Name(name, std::strlen(name));
  // The sign at the maneuver names the direction.
  char sign[kNameSize];
  const size_t signLen = SignText(r, sign, sizeof sign);
  if (signLen > 0) {
    t.Name(sign, signLen);
    t.Add(Common(19));
  }
  return static_cast<int>(t.len);
}

// Derives everything the prompt, zoom and statistics code reads from the vehicle's position. On an
// invalid road it returns early and the former values stay.
void UpdateNaviInfo(const GuideRoute* route) {
  const int32_t i = m_stVehicle.lRoad;
  if (route == nullptr || i < 0 || i >= route->lTotalRoad) return;
  const int32_t toEnd = DistToRoadEnd(route->pGuideRoad[i], m_stVehicle.lSeg, m_stVehicle.stFoot);
  const int32_t m = NextManeuver(route, i);
  m_stVehicle.lManeuver = m;
  // Without a maneuver ahead the display counts down to the end of the route, while lManeuver
  // stays -1 and so keeps the prompts silent.
  const int32_t node = m >= 0 ? m : route->lTotalRoad - 1;
  m_stVehicle.lManeuverDis = DistToEndOf(route, node);
  const GuideRoad& r = route->pGuideRoad[node];
  g_NaviInfo.lNextDis = m_stVehicle.lManeuverDis;
  g_NaviInfo.lRemainDis = Sat(int64_t{toEnd} + LaterRoadsLen(route, i));
  g_NaviInfo.lNodeNo = node;
  g_NaviInfo.lMeshNo = static_cast<int32_t>(r.ulMeshKey);
  g_NaviInfo.lRoadID = r.lGuideNo;
  g_NaviInfo.nMeshRoadID = r.nRoadID;
  // The road class is that of the road being driven; the neighbouring fields describe the road
  // that ends at the maneuver.
  g_NaviInfo.cRoadType = static_cast<int8_t>(route->pGuideRoad[i].cRoadType);
  g_NaviInfo.cSoundType = static_cast<int8_t>(r.cSoundType);
  // The text-name bit only tells NameAsGiven how the name is stored, so it is removed from the
  // published flags.
  g_NaviInfo.cFlag = static_cast<int8_t>(r.cFlag & ~kGuideRoadTextName);
  g_NaviInfo.lPicNo = r.lPicNo;
  g_NaviInfo.lArrNo = r.lArrNo;
  g_NaviInfo.szLane = r.szLane;
  if (r.pPoint != nullptr && r.lPointNum > 0) {
    g_NaviInfo.lLon = r.pPoint[r.lPointNum - 1].x;
    g_NaviInfo.lLat = r.pPoint[r.lPointNum - 1].y;
  }
  RoadName(route, i, m_szCurName, sizeof m_szCurName);
  RoadName(route, node + 1 < route->lTotalRoad ? node + 1 : node, m_szNextName,
           sizeof m_szNextName);
  g_NaviInfo.szCurName = m_szCurName;
  g_NaviInfo.szNextName = m_szNextName;
  g_GuideStatus.lCurRoad = i;
  g_GuideStatus.lManeuverRoad = node;
  UpdateGuidePosts(route);
}

bool PreparePrompt(const GuideRoute* route) {
  const int32_t m = m_stVehicle.lManeuver;
  if (route == nullptr || m < 0) return false;
  // The configured adjustment makes each stage trigger that much earlier; the result is held at 0
  // close to the maneuver.
  const int32_t dist = std::max(0, m_stVehicle.lManeuverDis - g_lYAW_DIS_ADJUST_VALUE);
  // The stage bits belong to one maneuver, so a new one starts with none spoken.
  if (m != g_GuideStatus.lPromptedRoad) {
    g_GuideStatus.lPromptedRoad = m;
    g_GuideStatus.lPromptStage = 0;
  }
  int reached = -1;
  // Runs from the farthest stage to the nearest, so the last match is the nearest stage reached.
  for (int s = kStageFar; s < kStageCount; ++s) {
    const int32_t at = StageDistance(route, m_stVehicle.lRoad, m, s);
    if (at > 0 && dist <= at) reached = s;
  }
  if (reached < 0) return false;
  // This stage or a nearer one has spoken already.
  if (g_GuideStatus.lPromptStage >> reached) return false;
  // Marks this stage and all farther ones. Reaching stage 1 first sets the bits to 3; then 3 >> 1
  // is not 0 and stage 1 stays quiet, while 3 >> 2 is 0 and stage 2 can still speak.
  g_GuideStatus.lPromptStage |= (1 << (reached + 1)) - 1;
  // A newer prompt replaces one that was not fetched.
  ComposePrompt(route, m, reached, dist, g_GuideStatus.VoicePromptText, kGuidePromptSize);
  return true;
}

void PrepareWarning(const GuideRoute* route, bool maneuverPending) {
  const int32_t i = m_stVehicle.lRoad;
  if (route == nullptr || i < 0 || i >= route->lTotalRoad) return;
  // From the vehicle's road on: a warning on a road already left is dropped. Roads whose end
  // lies within the node distance, nearest first; the farther ones wait.
  int64_t toEnd = DistToRoadEnd(route->pGuideRoad[i], m_stVehicle.lSeg, m_stVehicle.stFoot);
  for (int32_t k = i; k < route->lTotalRoad; ++k) {
    if (k > i) toEnd += RoadLen(route->pGuideRoad[k]);
    // Later roads end farther away, so the search can stop here.
    if (toEnd - g_lYAW_DIS_ADJUST_VALUE > g_lMAX_NODE_DIS) return;
    if (k < g_GuideStatus.lWarnFrom || !IsWarningCode(route->pGuideRoad[k].cSoundType)) continue;
    // A maneuver prompt goes first; the warning waits for a later fix while still in range.
    if (maneuverPending || g_GuideStatus.VoicePromptText[0] != '\0') return;
    std::snprintf(g_GuideStatus.VoicePromptText, kGuidePromptSize, "%s",
                  Sound(route->pGuideRoad[k].cSoundType));
    // Moves past this road, so the same warning is not repeated on the next fix. One call places
    // at most one warning, as there is a single text buffer.
    g_GuideStatus.lWarnFrom = k + 1;
    return;
  }
}

void UpdateZoom(const GuideRoute* route) {
  const int32_t m = m_stVehicle.lManeuver;
  // Releases the view of a maneuver that is no longer the next one, even when the flag tested
  // below is off or no maneuver remains.
  if (g_GuideStatus.lZoomRoad >= 0 && g_GuideStatus.lZoomRoad != m) RouteMap_FreeZoom();
  if (route == nullptr || m < 0 || g_GuideStatus.lZoomRoad == m ||
      !(g_kqNEGlobal.ulFlags & KQFLAG_APP_8000))
    return;
  const uint8_t code = route->pGuideRoad[m].cSoundType;
  const int32_t dist = std::max(0, m_stVehicle.lManeuverDis - g_lYAW_DIS_ADJUST_VALUE);
  if (code >= kArrowCodeFirst && code <= kArrowCodeLast && dist <= g_lMAX_NODE_DIS)
    RouteMap_Zoom(route, m);
}

}  // namespace kqguide

using namespace kqguide;

// The result is 0 on every path, so it does not tell whether guidance was set up.
int RouteSou_Init(int replan) {
  if (!(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING)) return 0;
  // The name buffer outlives each start: its pointer is kept across the memset and restored,
  // otherwise the allocation would be lost.
  char* target = g_NaviInfo.szTargName;
  std::memset(&g_NaviInfo, 0, sizeof g_NaviInfo);
  if (target == nullptr) target = static_cast<char*>(std::calloc(kNameSize, 1));
  g_NaviInfo.szTargName = target;
  g_kqNEGlobal.ulFlags |= KQFLAG_APP_8000;
  // Comes before g_GuideStatus is cleared, while lZoomRoad still names the open view.
  RouteMap_FreeZoom();
  g_kqNEGlobal.ulFlags &= ~KQFLAG_GUIDEPOST;
  m_cHour = g_RouteGPSDRInfo.Gps.cHour;
  m_cMinute = g_RouteGPSDRInfo.Gps.cMinute;
  if (replan != 0) {
    ++g_iReRoutePlan;
    ++g_lReRoutePlanTime;
  } else {
    g_iReRoutePlan = 0;
    g_lReRoutePlanTime = 0;
  }
  std::memset(&g_GuideStatus, 0, sizeof g_GuideStatus);
  // Road 0 is a valid index, so "none" has to be -1 and the zeroed value will not do.
  g_GuideStatus.lZoomRoad = -1;
  g_GuideStatus.lPromptedRoad = -1;
  g_GuideStatus.cYawed = replan != 0 ? 1 : 0;
  m_stVehicle = VehicleOnRoute{};
  const GuideRoute* route = g_pGuideData;
  if (route == nullptr || route->lTotalRoad <= 0 || route->pGuideRoad == nullptr) return 0;
  // Null when the allocation failed; guidance then goes on without the target name.
  if (target != nullptr) {
    const ROADINFO& dest = route->RoadInfo[DestSlot(route)];
    const char* name = dest.szRoadName[0] != '\0' ? dest.szRoadName : Common(2);
    // The precision limits the read to the size of the field, so a name that fills it needs no
    // terminator.
    std::snprintf(target, kNameSize, "%.*s", static_cast<int>(sizeof dest.szRoadName), name);
  }
  const GuideRoad& first = route->pGuideRoad[0];
  if (first.pPoint != nullptr && first.lPointNum > 0) {
    // Puts the vehicle on the route's first point, so that info and a first prompt exist before
    // any position is matched.
    m_stVehicle.lRoad = 0;
    m_stVehicle.stFoot = first.pPoint[0];
    UpdateNaviInfo(route);
    // PreparePrompt runs first, and its result holds back a warning that would overwrite the new
    // prompt.
    PrepareWarning(route, PreparePrompt(route));
  }
  return 0;
}

// Repeats the prompt on request for the present distance. It leaves the stage bits and
// VoicePromptText alone, so the automatic prompts go on as before.
int RouteSou_GetNaviSound(char* text, int size) {
  const GuideRoute* route = g_pGuideData;
  const int32_t m = m_stVehicle.lManeuver;
  const int32_t dist = std::max(0, m_stVehicle.lManeuverDis - g_lYAW_DIS_ADJUST_VALUE);
  // m is tested before it is used as an index. NextManeuver accepts codes up to 92, so the code
  // test refuses just 92 here.
  if (route == nullptr || m < 0 || route->pGuideRoad[m].cSoundType > 91 || dist < kRepeatMinDis) {
    kqnav::SetError(kqnav::kErrGuideNoPrompt);
    return 0;
  }
  if (text == nullptr || size <= 0) return 0;
  // Beyond all stage distances the far form is used, so a request is answered with the distance
  // however far the maneuver is.
  int stage = kStageFar;
  for (int s = kStageFar; s < kStageCount; ++s) {
    const int32_t at = StageDistance(route, m_stVehicle.lRoad, m, s);
    if (at > 0 && dist <= at) stage = s;
  }
  return ComposePrompt(route, m, stage, dist, text, std::min(size, kGuidePromptSize));
}

int RouteSou_GetNextRoadName(char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  const GuideRoute* route = g_pGuideData;
  // With no maneuver ahead, the road after the vehicle's own is named instead.
  const int32_t m = m_stVehicle.lManeuver >= 0 ? m_stVehicle.lManeuver : m_stVehicle.lRoad;
  if (route == nullptr || m < 0) {
    out[0] = '\0';
    return 0;
  }
  RoadName(route, m + 1 < route->lTotalRoad ? m + 1 : m, out, static_cast<size_t>(size));
  return 1;
}

namespace {

// Distance driven on the roads [from, to) of the route and `part` metres of road `to`, by class.
PATHSTATISTICINFO Driven(const GuideRoute* route, int32_t from, int32_t to, int32_t part) {
  PATHSTATISTICINFO s{};
  for (int32_t k = from; k < to && k < route->lTotalRoad; ++k)
    RoutePro_RoadDis(&s, route->pGuideRoad[k].lLength, route->pGuideRoad[k].cRoadType);
  if (to >= 0 && to < route->lTotalRoad)
    RoutePro_RoadDis(&s, part, route->pGuideRoad[to].cRoadType);
  // Gates are counted on the whole roads only, so one on the partly driven road still counts as
  // ahead.
  for (int32_t k = from; k < to && k < route->lTotalRoad; ++k)
    if (route->pGuideRoad[k].cSoundType == 85) ++s.lTotalTollGate;
  return s;
}

// Metres from a road's first point to the foot on segment `seg`.
int32_t DistFromRoadStart(const GuideRoad& r, int32_t seg, const MAPPOINT& foot) {
  // The last point is accepted as `seg` here, unlike in DistToRoadEnd, because only the points up
  // to it are needed.
  if (r.pPoint == nullptr || seg < 0 || seg >= r.lPointNum) return 0;
  int64_t s = SegLen(r.pPoint[seg], foot);
  for (int32_t k = 0; k < seg; ++k) s += SegLen(r.pPoint[k], r.pPoint[k + 1]);
  return Sat(s);
}

// Remaining figures: totals less what lies outside [the vehicle, end of road `last`]. The totals
// are the road lengths, so the part of the vehicle's road behind it is measured from the road's
// start and never counts more than the road's length: a junction path that runs on over the next
// road adds nothing twice, and the figures only fall as the vehicle advances.
void FillRemaining(const GuideRoute* route, int32_t last, PATHSTATISTICINFO* out) {
  // RouteSou_UpdateDis passes the route's own stStat as `out`, so t and *out may be the same
  // object. This works because only lRemain fields are written below and only lTotal fields are
  // read.
  const PATHSTATISTICINFO& t = route->stStat;
  *out = t;
  const int32_t i = m_stVehicle.lRoad < 0 ? 0 : m_stVehicle.lRoad;
  const GuideRoad& r = route->pGuideRoad[i];
  const int32_t along =
      m_stVehicle.lRoad < 0 ? 0 : DistFromRoadStart(r, m_stVehicle.lSeg, m_stVehicle.stFoot);
  const PATHSTATISTICINFO before =
      Driven(route, 0, i, std::clamp(along, 0, std::max(0, r.lLength)));
  PATHSTATISTICINFO after{};
  if (last + 1 < route->lTotalRoad) after = Driven(route, last + 1, route->lTotalRoad, 0);
  // Total 10000 with 2500 behind and 3000 after `last` leaves 4500; if the parts exceed the total,
  // the result is 0.
  auto rem = [](int32_t total, int32_t a, int32_t b) { return Sat(int64_t{total} - a - b); };
  out->lRemainDis = rem(t.lTotalDis, before.lTotalDis, after.lTotalDis);
  out->lRemainChargeDis = rem(t.lTotalChargeDis, before.lTotalChargeDis, after.lTotalChargeDis);
  out->lRemainHighwayDis = rem(t.lTotalHighwayDis, before.lTotalHighwayDis, after.lTotalHighwayDis);
  out->lRemainCircleDis = rem(t.lTotalCircleDis, before.lTotalCircleDis, after.lTotalCircleDis);
  out->lRemainHighDis = rem(t.lTotalHighDis, before.lTotalHighDis, after.lTotalHighDis);
  out->lRemainMidDis = rem(t.lTotalMidDis, before.lTotalMidDis, after.lTotalMidDis);
  out->lRemainLowDis = rem(t.lTotalLowDis, before.lTotalLowDis, after.lTotalLowDis);
  out->lRemainCharge = t.lTotalCharge;
  out->lRemainTollGate = rem(t.lTotalTollGate, before.lTotalTollGate, after.lTotalTollGate);
}

}  // namespace

int RouteSou_UpdateDis(GuideRoute* route) {
  if (route == nullptr || route->pGuideRoad == nullptr || route->lTotalRoad <= 0) return 0;
  // g_NaviInfo describes the guided route only, so for any other route just the statistics are
  // filled.
  if (route == g_pGuideData) UpdateNaviInfo(route);
  FillRemaining(route, route->lTotalRoad - 1, &route->stStat);
  return 1;
}

// Returns the way point's slot plus one, so slot 1 gives 2. The result 0 stands for the
// destination and also for bad arguments, where `stat` is not written.
int RouteSou_UpdateDisEx(GuideRoute* route, PATHSTATISTICINFO* stat) {
  if (route == nullptr || stat == nullptr || route->pGuideRoad == nullptr || route->lTotalRoad <= 0)
    return 0;
  const int32_t i = m_stVehicle.lRoad < 0 ? 0 : m_stVehicle.lRoad;
  // The next way point whose road lies ahead, else the destination.
  for (int k = 1; k < route->lRoadInfoNum - 1 && k < kGuideMaxSlots - 1; ++k) {
    const int32_t road = route->lPointRoad[k];
    // Skips empty slots and way points already passed; one on the vehicle's own road still counts
    // as ahead.
    if (route->RoadInfo[k].lLon <= 0 || road < i || road >= route->lTotalRoad) continue;
    FillRemaining(route, road, stat);
    return k + 1;
  }
  FillRemaining(route, route->lTotalRoad - 1, stat);
  return 0;
}
