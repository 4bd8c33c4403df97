// The vehicle along the guided route: locating each fix, counting off-route fixes and
// re-planning, one prompt per maneuver; and the simulated drive that feeds it.
#include <cmath>
#include <cstring>

#include "car_info.h"
#include "geometry.h"
#include "guide_facade.h"
#include "guide_sound_state.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "route_errors.h"
#include "route_map.h"
#include "search/route_search.h"
#include "sys_param.h"

using namespace kqguide;

namespace {

// Simulated drive: position along the guided route.
struct DemoState {
  int32_t lRoad = 0;
  int32_t lPoint = 0;    // the drive is between lPoint and lPoint + 1
  int32_t lIntoSeg = 0;  // metres past lPoint
  bool bRunning = false;
};
DemoState m_stDemo;

}  // namespace

int RouteSou_AnalysisRoute(GuideRoute* route, int32_t lon, int32_t lat, int /*azimuth*/) {
  // No position (nothing received yet) says nothing about leaving the route.
  if (route == nullptr || route->pGuideRoad == nullptr || route->lTotalRoad <= 0 || lon <= 0 ||
      lat <= 0)
    return 0;
  const int32_t from = m_stVehicle.lRoad < 0 ? 0 : m_stVehicle.lRoad;
  const int32_t to =
      from + kSoundRoadsAhead < route->lTotalRoad ? from + kSoundRoadsAhead : route->lTotalRoad;
  int32_t bestD = kSoundNoFoot, bestRoad = -1, bestSeg = 0;
  bool anyFoot = false;
  MAPPOINT bestFoot{};
  for (int32_t i = from; i < to; ++i) {
    const GuideRoad& r = route->pGuideRoad[i];
    MAPPOINT foot{};
    int vertex = 0;
    const int seg = RoutePro_GetVertPoint(lon, lat, r.pPoint, r.lPointNum, &foot, &vertex);
    if (seg < 0) continue;
    anyFoot = anyFoot || vertex == 0;
    const int32_t d = PUB_CalcDistance(lon, lat, foot.x, foot.y);
    // Earlier roads win ties: a later road may come back along the same line.
    if (d < bestD) {
      bestD = d;
      bestRoad = i;
      bestSeg = seg;
      bestFoot = foot;
    }
  }
  // Off the route: too far from every road ahead, or, beyond the minimum distance, with no foot
  // point on any of them; each kind re-plans after its own count of fixes in a row.
  if (bestRoad < 0 || bestD > g_lMAX_VERT_DIS) {
    m_stVehicle.lNoFootCount = 0;
    if (++m_stVehicle.lYawCount < g_lYAW_NUM) return 0;
    m_stVehicle.lYawCount = 0;
    return RouteSou_ResetRoutePlan(route);
  }
  if (!anyFoot && bestD > g_lMIN_VERT_DIS) {
    if (++m_stVehicle.lNoFootCount < g_lNO_VERT_POINT_TIME) return 0;
    m_stVehicle.lNoFootCount = 0;
    return RouteSou_ResetRoutePlan(route);
  }
  m_stVehicle.lNoFootCount = 0;
  // Between the minimum and the maximum distance the vehicle follows the route, but only a fix
  // within the minimum ends a run of off-route fixes.
  if (bestD <= g_lMIN_VERT_DIS) m_stVehicle.lYawCount = 0;
  // A foot on the last point of a road belongs to the next road.
  const GuideRoad& br = route->pGuideRoad[bestRoad];
  if (bestRoad + 1 < route->lTotalRoad && br.lPointNum > 0 &&
      bestFoot.x == br.pPoint[br.lPointNum - 1].x && bestFoot.y == br.pPoint[br.lPointNum - 1].y &&
      route->pGuideRoad[bestRoad + 1].lPointNum > 0) {
    ++bestRoad;
    bestSeg = 0;
  }
  m_stVehicle.lRoad = bestRoad;
  m_stVehicle.lSeg = bestSeg;
  m_stVehicle.stFoot = bestFoot;
  // The cumulative distances are kept filled ahead of the vehicle.
  if (route == g_pGuideData) GUIDE_CalcRoadDisToStart(bestRoad);
  UpdateNaviInfo(route);
  PrepareWarning(route, PreparePrompt(route));
  UpdateZoom(route);
  return 1;
}

int RouteSou_ResetRoutePlan(GuideRoute* route) {
  if (route == nullptr || route->lTotalRoad <= 0) return 0;
  const int32_t i = m_stVehicle.lRoad < 0 ? 0 : m_stVehicle.lRoad;
  const GuideRoad& r = route->pGuideRoad[i];
  ROADINFO slots[kGuideMaxSlots];
  std::memset(slots, 0, sizeof slots);
  // Start: the vehicle's foot on its last road, leaving it the way the route drove it.
  ROADINFO& s = slots[0];
  s.lMeshNo = static_cast<int32_t>(r.ulMeshKey * 2 + (r.cReverse ? 1u : 0u));
  s.lRoadID = r.nRoadID;
  s.lChinaID = r.lGuideNo;
  s.lLon = m_stVehicle.stFoot.x;
  s.lLat = m_stVehicle.stFoot.y;
  const int32_t toEnd = DistToRoadEnd(r, m_stVehicle.lSeg, m_stVehicle.stFoot);
  const int32_t len = RoadLen(r);
  s.lDistFromSt = r.cReverse ? toEnd : len - toEnd;
  s.nPtNo = m_stVehicle.lSeg;
  s.bVtct = 1;
  if (r.pPoint != nullptr && r.lPointNum > 0)
    s.pStart = r.pPoint[m_stVehicle.lSeg < r.lPointNum ? m_stVehicle.lSeg : 0];
  s.pVtct = m_stVehicle.stFoot;
  // Way points still ahead, and the destination.
  for (int k = 1; k < kGuideMaxSlots; ++k) {
    const ROADINFO& p = route->RoadInfo[k];
    if (p.lLon <= 0) continue;
    if (k < kGuideMaxSlots - 1 && route->lPointRoad[k] >= 0 && route->lPointRoad[k] < i) continue;
    slots[k] = p;
  }
  // A vehicle leaving the route again far from the destination: keep the road it just left out
  // of the new route and apply the turn-back penalty to legs half as long, for this plan only.
  const bool again = (g_kqNEGlobal.ulFlags & kFlagReplanAvoid) != 0 && g_iReRoutePlan > 0 &&
                     g_NaviInfo.lRemainDis > kReplanAvoidRemain;
  const uint32_t replanDist = g_stRouteParam.ulReplanDist;
  if (again) {
    AVOIDINFO left{};
    left.lMeshNo = static_cast<int32_t>(r.ulMeshKey);
    left.lRoadID = r.nRoadID;
    left.lChinaRoadID = r.lGuideNo;
    left.lLon = m_stVehicle.stFoot.x;
    left.lLat = m_stVehicle.stFoot.y;
    left.lAvdType = 0;
    MIS_AddReplanAvoid(left);
    g_stRouteParam.ulReplanDist = replanDist / 2;
  }
  const uint32_t errBefore = g_ul32ErrorCode;
  if (ROUTE_GetRoutePlan(kGuideMaxSlots, slots, 1, 0) == 0 &&
      g_ul32ErrorCode == kqnav::kErrRouteTooLong)
    g_ul32ErrorCode = errBefore;  // too long to re-plan: guidance goes on along the old route
  g_stRouteParam.ulReplanDist = replanDist;
  return 1;
}

int DEMO_StartSimulate(void) {
  if (!(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) || g_pGuideData == nullptr ||
      g_pGuideData->lTotalRoad <= 0)
    return 0;
  m_stDemo = DemoState{};
  m_stDemo.bRunning = true;
  g_kqNEGlobal.ulFlags |= KQFLAG_DEMO;
  return 1;
}

namespace {

// Puts the simulated drive on road `next` where the car stands: at the foot of its position on
// the road's own points. A junction path that ran on over the next road is not driven twice, and
// one that ended short of it is bridged: the car never goes back.
void EnterRoad(const GuideRoute* route, int32_t next, MAPPOINT at) {
  m_stDemo.lRoad = next;
  m_stDemo.lPoint = 0;
  m_stDemo.lIntoSeg = 0;
  const GuideRoad& r = route->pGuideRoad[next];
  if (r.pPoint == nullptr || r.lPointNum < 2) return;
  const int own = r.lTurnPoint >= 1 && r.lTurnPoint < r.lPointNum ? r.lTurnPoint + 1 : r.lPointNum;
  MAPPOINT foot{};
  int vertex = 0;
  const int seg = RoutePro_GetVertPoint(at.x, at.y, r.pPoint, own, &foot, &vertex);
  if (seg < 0) return;
  m_stDemo.lPoint = seg;
  // Within the segment's own length: on a damaged road the distance to a foot may measure far
  // more than the segment it lies on (or saturate), and the drive subtracts one from the other.
  const int32_t len = seg + 1 < r.lPointNum ? SegLen(r.pPoint[seg], r.pPoint[seg + 1]) : 0;
  const int32_t into = vertex ? 0 : SegLen(r.pPoint[seg], foot);
  m_stDemo.lIntoSeg = into < 0 ? 0 : into > len ? len : into;
}

}  // namespace

// Moves the simulated car a fixed step along the guided route and hands the position to
// guidance and the car as a fix. 0 once the destination is reached.
int DEMO_Simulating(void) {
  const GuideRoute* route = g_pGuideData;
  if (!m_stDemo.bRunning || route == nullptr) return 0;
  GUIDE_CalcRoadDisToStart(m_stDemo.lRoad);
  int32_t step = kDemoStepMetres;
  MAPPOINT pos{}, from{};
  bool moved = false, end = false;
  // Bounded by the route's points: every pass moves on by a point or ends the step.
  while (!moved) {
    if (m_stDemo.lRoad >= route->lTotalRoad) {
      end = true;
      break;
    }
    const GuideRoad& r = route->pGuideRoad[m_stDemo.lRoad];
    if (r.pPoint == nullptr || m_stDemo.lPoint + 1 >= r.lPointNum) {
      if (m_stDemo.lRoad + 1 >= route->lTotalRoad) {
        end = true;
        break;
      }
      const GuideRoad& n = route->pGuideRoad[m_stDemo.lRoad + 1];
      MAPPOINT at{};
      if (r.pPoint != nullptr && r.lPointNum > 0)
        at = r.pPoint[r.lPointNum - 1];
      else if (n.pPoint != nullptr && n.lPointNum > 0)
        at = n.pPoint[0];
      EnterRoad(route, m_stDemo.lRoad + 1, at);
      continue;
    }
    const MAPPOINT a = r.pPoint[m_stDemo.lPoint], b = r.pPoint[m_stDemo.lPoint + 1];
    const int32_t len = SegLen(a, b);
    if (int64_t{m_stDemo.lIntoSeg} + step < len) {  // a foot far along a damaged road
      m_stDemo.lIntoSeg += step;
      const double f = static_cast<double>(m_stDemo.lIntoSeg) / len;
      pos = Between(a, b, f);
      from = a;
      moved = true;
    } else {
      step -= len - m_stDemo.lIntoSeg;
      ++m_stDemo.lPoint;
      m_stDemo.lIntoSeg = 0;
    }
  }
  if (end) {
    const GuideRoad& last = route->pGuideRoad[route->lTotalRoad - 1];
    if (last.pPoint == nullptr || last.lPointNum <= 0) return 0;
    pos = last.pPoint[last.lPointNum - 1];
    m_stDemo.bRunning = false;
  }
  GPSDRINFO fix{};
  fix.dwFlag = 1;
  fix.Gps.lLon = pos.x;
  fix.Gps.lLat = pos.y;
  fix.Gps.cStatus = 'A';
  fix.Gps.cHour = g_RouteGPSDRInfo.Gps.cHour;
  fix.Gps.cMinute = g_RouteGPSDRInfo.Gps.cMinute;
  // The simulated car heads along the segment it drives.
  if (moved) {
    fix.Gps.dAzimuth = CompassOfLineDir(PUB_LineDir(from.x, from.y, pos.x, pos.y));
    g_DemoCarInfo.lAngle = static_cast<int32_t>(fix.Gps.dAzimuth);
  }
  g_DemoCarInfo.lLon = pos.x;
  g_DemoCarInfo.lLat = pos.y;
  GUIDE_SetGpsInfo(fix);
  return end ? 0 : 1;
}

int DEMO_EndSimulate(void) {
  m_stDemo.bRunning = false;
  g_kqNEGlobal.ulFlags &= ~KQFLAG_DEMO;
  return 1;
}
