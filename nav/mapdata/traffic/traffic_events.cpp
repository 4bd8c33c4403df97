// Traffic events to road states, the traffic road layer of the main view, event positions and
// the location test.
#include <cstdlib>
#include <cstring>

#include "geometry.h"
#include "guide_facade.h"
#include "le_codec.h"
#include "line_clip.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_object.h"
#include "map_view_move.h"
#include "pub_error.h"
#include "sys_param.h"
#include "traffic_tables.h"
#include "version_check.h"

// Turns traffic events into road states and builds the road lines of the traffic layer from those
// states. MAP_SetTrafficEvent follows an event along the location index and marks the roads listed
// there, while MAP_SetWGTrafficEvent writes states by road index. MAP_GetTrafficInfo then picks a
// mesh level for the map scale, gathers the roads that overlap the view, looks up their states and
// stores the screen pieces in g_stTraficLayer. The tables involved come from an earlier
// Maptraffic_SelectCityDir.
TmcTrafficLayer g_stTraficLayer;

namespace {

using kqnav::SetError;

constexpr int32_t kMaxCandidates = 4999;
// Extra places in the layer, because clipping can split one road into several pieces; once they
// are used up, further pieces are dropped.
constexpr int32_t kLayerSpare = 50;
constexpr int32_t kGuideRoom = 200;

struct TmcCandidate {
  int16_t nSlot;
  int16_t nRoad;
  int16_t nInside;
};
TmcCandidate g_stObjNoTmc[kMaxCandidates + 1];

// Codes not listed give 0. RoadLayer skips roads in state 0, so such an event takes its roads out
// of the layer until the states are reset.
int32_t EventState(int32_t code) {
  switch (code) {
    case 101:
    case 124:
    case 2047:
      return 1;
    case 115:
      return 2;
    case 122:
      return 3;
    case 201:
    case 202:
    case 203:
      return 4;
    case 2041:
      return 7;
    default:
      return 0;
  }
}

void ResetStates() {
  for (int32_t i = 0; i < g_lEventSDTCnt; ++i) g_stEventSDT[i].lState = 1;
}

// Walks `extent` locations from `first` in the index with the search flag, calling fn for every
// found record; at most as many steps as the index has records (a cycle in the index ends there).
template <typename Fn>
int32_t WalkLocations(int32_t first, int32_t flag, int32_t extent, Fn fn) {
  int32_t found = 0;
  int32_t code = first;
  const int32_t steps = extent < g_lTmcLocIdxNum ? extent : g_lTmcLocIdxNum;
  for (int32_t i = 0; i < steps; ++i) {
    TmcLocIdxRecord rec{};
    int32_t next = 0;
    Maptraffic_QuickSearch(&rec, g_pstTmcLocIdx, g_lTmcLocIdxNum, code, flag, &next);
    // A zero code means not found. It also ends the walk after a record of the other direction,
    // since the search then leaves next at 0.
    if (rec.lCode == 0) break;
    ++found;
    fn(rec);
    code = next;
  }
  return found;
}

// Search flag of an event direction: 1 for direction 0, 0 for direction 1; -1 for any other.
int32_t EventFlag(int32_t direction, bool swap) {
  if (direction != 0 && direction != 1) return -1;
  const int32_t f = direction == 0 ? 1 : 0;
  return swap ? 1 - f : f;
}

// Picks the mesh level, or -1 when the scale shows no traffic. With stepless zoom, scales 12 to 22
// give 2, 23 to 34 give 1 and 35 upwards gives 0. Otherwise 4 to 7 are split by g_lLay12Part: with
// a value of 5, scales 4 and 5 give 2, while 6 and 7 give 1.
int32_t TrafficLevel(int32_t s) {
  if (g_kqNEGlobal.lSteplessZoom != 0) {
    if (s <= 11) return -1;
    if (s >= 35) return 0;
    return s >= 23 ? 1 : 2;
  }
  if (s <= 3) return -1;
  if (s >= 8) return 0;
  return s > g_lLay12Part ? 1 : 2;
}

// World y grows upwards, so top is the larger value of the window. Boxes that just touch its edge
// count as overlapping.
bool Overlaps(const TmcObjEntry& e, const RECT& w) {
  return e.lMinX <= w.right && e.lMaxX >= w.left && e.lMaxY >= w.bottom && e.lMinY <= w.top;
}

// Owns the scratch buffers and the pieces during a build. Until Hand is called, leaving the scope
// frees everything, so a failed build needs no cleanup of its own.
struct LayerBuild {
  MAPPOINT* world = nullptr;
  MAPPOINT* screen = nullptr;
  TRAFFICINFO* obj = nullptr;
  int32_t room = 0;
  int32_t count = 0;
  ~LayerBuild() {
    std::free(world);
    std::free(screen);
    if (obj != nullptr) {  // not handed over: a failed build
      for (int32_t i = 0; i < count; ++i) std::free(obj[i].pPntArray);
      std::free(obj);
    }
  }
  bool Alloc(int32_t candidates) {
    // Room for the longest road that the mesh index accepts, plus kMaxClipParts further points for
    // clipped output; AddPieces checks its pieces against the same margin.
    const size_t pts =
        static_cast<size_t>(g_MaxPtNum > 0 ? g_MaxPtNum : KQ_MAX_PT_NUM) + kMaxClipParts;
    world = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * pts));
    screen = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * pts));
    room = candidates + kLayerSpare;
    obj = static_cast<TRAFFICINFO*>(std::calloc(static_cast<size_t>(room), sizeof(TRAFFICINFO)));
    return world != nullptr && screen != nullptr && obj != nullptr;
  }
  bool Full() const { return count >= room; }
  // Copies the points, since the scratch buffer is reused for the next road. Callers must check
  // Full first, as the room is not tested here.
  bool Append(int32_t state, const MAPPOINT* pts, int32_t n) {
    auto* copy = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(n)));
    if (copy == nullptr) return false;
    std::memcpy(copy, pts, sizeof(MAPPOINT) * static_cast<size_t>(n));
    obj[count++] =
        TRAFFICINFO{0, static_cast<int8_t>(state), static_cast<int16_t>(n), copy, nullptr};
    return true;
  }
  int Fail() {
    SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  // Overwrites the global layer without freeing it, so the old one must be released beforehand.
  // Clearing obj keeps the destructor away from the pieces handed over.
  void Hand() {
    g_stTraficLayer = TmcTrafficLayer{count, obj};
    obj = nullptr;
  }
};

// Adds the pieces of one road; false when out of memory.
bool AddPieces(LayerBuild& b, const kqnav::TmcRoadView& road, int32_t state, bool inside) {
  const int32_t m = road.count;
  for (int32_t k = 0; k < m; ++k)
    b.world[k] =
        MAPPOINT{kqnav::DecodeI32(road.points + 8 * k), kqnav::DecodeI32(road.points + 8 * k + 4)};
  if (inside) {
    int32_t n = 0;
    PUB_TransfDirect(b.world, m, b.screen, &n, &g_MainMap);
    return n < 2 || b.Append(state, b.screen, n);
  }
  int32_t parts[kMaxClipParts];
  const int32_t nParts = PUB_LineClip(b.world, m, b.screen, parts, &g_MainMap);
  int32_t at = 0;
  // The pieces lie one after another in the screen buffer: lengths 3 and 4 mean starts at points 0
  // and 3. A piece of fewer than 2 points is no line and is passed over, but still moves the
  // start.
  for (int32_t p = 0; p < nParts && p < kMaxClipParts && !b.Full(); ++p) {
    const int32_t len = parts[p];
    if (len < 0 || at > m + kMaxClipParts - len) break;
    const MAPPOINT* piece = b.screen + at;
    at += len;
    if (len >= 2 && !b.Append(state, piece, len)) return false;
  }
  return true;
}

int RoadLayer(bool wtmc) {
  const int32_t level = TrafficLevel(g_MainMap.nScaleLevel);
  if (level < 0) return 0;
  const RECT w = g_MainMap.rcWorld;
  TmcLayRef refs[10];
  // Ten places are ample: level 0 gives at most four cells and the common block, the other levels
  // a single reference.
  const int32_t nRefs = Maptraffic_Mapload(level, refs, w.left, w.top, w.right, w.bottom);
  if (nRefs <= 0) return 0;
  int32_t guide[kGuideRoom];
  int32_t nGuide = 0;
  // While guiding with this setting, only roads in the guide list are shown; an empty list
  // therefore leaves the layer without roads.
  const bool routeOnly =
      !wtmc && g_kqNEGlobal.lTrafficRoadShow == 1 && (g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) != 0;
  if (!wtmc) {
    uint32_t codes[kGuideRoom];
    nGuide = GUIDE_GetTMCGuideRoadID(codes, kGuideRoom, &w);
    if (nGuide < 0) nGuide = 0;
    if (nGuide > kGuideRoom) nGuide = kGuideRoom;
    for (int32_t i = 0; i < nGuide; ++i) guide[i] = static_cast<int32_t>(codes[i]);
  }
  int32_t n = 0;
  for (int32_t r = 0; r < nRefs && n < kMaxCandidates; ++r) {
    if (refs[r].nSlot < 0) continue;
    const TmcLaySlot& s = g_stTmcMapLay[refs[r].nSlot];
    if (s.lRoadCnt <= 0 || s.pObj == nullptr) continue;
    for (int32_t i = 0; i < s.lRoadCnt && n < kMaxCandidates; ++i) {
      const TmcObjEntry& e = s.pObj[i];
      if (!Overlaps(e, w)) continue;
      // A road whose box passes this test needs no clipping and is transformed in one go. With
      // wtmc the value is 0, so those roads take the clipping path.
      const int16_t inside = wtmc ? 0
                                  : static_cast<int16_t>(PUB_InRectJudge(e.lMinX, e.lMaxY, e.lMaxX,
                                                                         e.lMinY, &g_MainMap));
      g_stObjNoTmc[n++] = TmcCandidate{refs[r].nSlot, static_cast<int16_t>(i), inside};
    }
  }
  if (n == 0) return 0;
  LayerBuild b;
  if (!b.Alloc(n)) return b.Fail();
  for (int32_t k = 0; k < n && !b.Full(); ++k) {
    const TmcCandidate& c = g_stObjNoTmc[k];
    kqnav::TmcRoadView road{};
    if (!kqnav::TmcReadRoad(g_stTmcMapLay[c.nSlot], c.nRoad, &road)) continue;
    int32_t state;
    if (wtmc) {
      // Here the road key is itself the index into the state table, so no search is needed; keys
      // outside the table are skipped.
      if (road.key < 0 || road.key >= g_lWTmcEventCnt) continue;
      state = g_stWTmcEvent[road.key];
    } else {
      if (routeOnly) {
        bool listed = false;
        for (int32_t g = 0; g < nGuide && !listed; ++g) listed = guide[g] == road.key;
        if (!listed) continue;
      }
      state = Maptraffic_EventCodeQuickSearch(road.key);
      if (state == 0) continue;
    }
    if (!AddPieces(b, road, state, c.nInside != 0)) return b.Fail();
  }
  b.Hand();
  return 1;
}

}  // namespace

// Binary search over pairs of records with the same lCode, comparing the first of each pair. With
// 7 records there are 3 full pairs, the last starting at idx[4], and the odd record is ignored. If
// the first of the pair has another direction, the second is returned whatever its direction, but
// next is written only when the direction matches flag. When nothing is found, out stays zeroed.
void Maptraffic_QuickSearch(TmcLocIdxRecord* out, const TmcLocIdxRecord* idx, int32_t count,
                            int32_t code, int32_t flag, int32_t* next) {
  *out = TmcLocIdxRecord{};
  if (idx == nullptr || count < 2) return;
  if (code < idx[0].lCode || code > idx[count - 2 - (count % 2)].lCode) return;
  int32_t lo = 0;
  int32_t hi = count / 2 - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const TmcLocIdxRecord& first = idx[2 * mid];
    if (first.lCode == code) {
      const TmcLocIdxRecord& taken = first.nDirection == flag ? first : idx[2 * mid + 1];
      *out = taken;
      if (taken.nDirection == flag && next != nullptr)
        *next = flag == 0 ? taken.lNext0 : taken.lNext1;
      return;
    }
    if (first.lCode < code)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
}

// Returns 0 for an unknown road as well as for one whose stored state is 0; the layer skips both.
int Maptraffic_EventCodeQuickSearch(int32_t roadId) {
  if (roadId <= 0 || g_stEventSDT == nullptr || g_lEventSDTCnt <= 0) return 0;
  const uint32_t id = static_cast<uint32_t>(roadId);
  int32_t lo = 0;
  int32_t hi = g_lEventSDTCnt - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const uint32_t v = g_stEventSDT[mid].ulRoadId;
    if (v == id) return g_stEventSDT[mid].lState;
    if (v < id)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 0;
}

// With lTrafficEvent 1 the new events replace the old ones, otherwise they add to them, and a
// later event wins on a shared road. The reset comes before the argument check, so a call without
// events still clears the states although it returns 0.
int MAP_SetTrafficEvent(const EventContentEx* events, int32_t count) {
  if (g_stEventSDT == nullptr) return 0;
  if (g_kqNEGlobal.lTrafficEvent == 1) ResetStates();
  if (events == nullptr || count <= 0) return 0;
  for (int32_t i = 0; i < count; ++i) {
    const EventContentEx& ev = events[i];
    const int32_t flag = EventFlag(ev.iDirection, false);
    if (flag < 0) continue;
    const int32_t state = EventState(ev.iEventID);
    WalkLocations(ev.iLocationID, flag, ev.iDistance, [state](const TmcLocIdxRecord& rec) {
      for (int16_t j = 0; j < rec.nCount; ++j) g_stEventSDT[rec.pList[j]].lState = state;
    });
  }
  return 1;
}

int MAP_SetWGTrafficEvent(const WTmcEventRecord* events, int32_t count) {
  if (g_stWTmcEvent == nullptr) return 0;
  if (g_kqNEGlobal.lTrafficEvent == 1)
    std::memset(g_stWTmcEvent, 1, static_cast<size_t>(g_lWTmcEventCnt));
  for (int32_t i = 0; events != nullptr && i < count; ++i)
    if (events[i].lRoadIndex >= 0 && events[i].lRoadIndex < g_lWTmcEventCnt)
      g_stWTmcEvent[events[i].lRoadIndex] = static_cast<uint8_t>(events[i].lState & 0xFF);
  return 1;
}

void Mapall_FreeTraficInfo(void) {
  for (int32_t i = 0; g_stTraficLayer.pObj != nullptr && i < g_stTraficLayer.lCount; ++i)
    std::free(g_stTraficLayer.pObj[i].pPntArray);
  std::free(g_stTraficLayer.pObj);
  g_stTraficLayer = {};
}

// Returns the number of pieces, which is 0 after a failure because the old layer is freed first.
// The array stays owned by g_stTraficLayer and is valid until the next call or
// Mapall_FreeTraficInfo; out is set only when a layer was built.
int MAP_GetTrafficInfo(TRAFFICINFO** out) {
  Maptraffic_BuildRoot();
  Mapall_FreeTraficInfo();
  int r;
  if (g_kqNEGlobal.cTrafficSource == 1)
    r = RoadLayer(true);
  else
    r = g_stEventSDT == nullptr ? 0 : RoadLayer(false);
  if (r == 1 && out != nullptr) *out = g_stTraficLayer.pObj;
  return g_stTraficLayer.lCount;
}

// Gives each record the position of the first road listed for its location. Both coordinates stay
// -1 when the direction, the extent or the location yields nothing.
int MAP_GetEventPosition(TmcEventPos* records, int32_t count) {
  const bool swap = g_kqNEGlobal.cTrafficSource == 2;
  for (int32_t i = 0; records != nullptr && i < count; ++i) {
    TmcEventPos& p = records[i];
    p.lX = p.lY = -1;
    const int32_t flag = EventFlag(p.lDirection, swap);
    if (flag < 0 || p.lExtent <= 0) continue;
    TmcLocIdxRecord rec{};
    int32_t next = 0;
    Maptraffic_QuickSearch(&rec, g_pstTmcLocIdx, g_lTmcLocIdxNum, p.lLocation, flag, &next);
    if (rec.lCode == 0 || rec.nCount <= 0) continue;
    p.lX = g_stEventSDT[rec.pList[0]].lX;
    p.lY = g_stEventSDT[rec.pList[0]].lY;
  }
  return 1;
}

// Replaces all event states: roads along the tested event get state 3, the others go back to 1.
// The map moves to the last road of the last location that lists any.
int MAP_LocIDTest(EventContentEx event) {
  ResetStates();
  const int32_t flag = EventFlag(event.iDirection, g_kqNEGlobal.cTrafficSource == 2);
  if (flag < 0) return 0;
  MAPPOINT at{0, 0};
  const int32_t found =
      WalkLocations(event.iLocationID, flag, event.iDistance, [&at](const TmcLocIdxRecord& rec) {
        for (int16_t j = 0; j < rec.nCount; ++j) g_stEventSDT[rec.pList[j]].lState = 3;
        if (rec.nCount > 0)
          at = MAPPOINT{g_stEventSDT[rec.pList[rec.nCount - 1]].lX,
                        g_stEventSDT[rec.pList[rec.nCount - 1]].lY};
      });
  if (found == 0) return 0;
  Mapall_MoveMap(1, at.x, at.y);
  return 1;
}
