// State and helpers shared by the prompt logic and the drive along the guided route.
#pragma once
#include <cstddef>
#include <cstdint>

#include "guide_facade.h"

namespace kqguide {

// Roads ahead of the current one searched for the vehicle's foot.
constexpr int kSoundRoadsAhead = 8;
constexpr int32_t kSoundNoFoot = 0x7FFFFFFF;

// Where the vehicle was last found on the route.
struct VehicleOnRoute {
  int32_t lRoad = -1;
  int32_t lSeg = 0;
  MAPPOINT stFoot{};
};
extern VehicleOnRoute m_stVehicle;

int32_t SegLen(const MAPPOINT& a, const MAPPOINT& b);
int32_t RoadLen(const GuideRoad& r);
// Metres from the foot on segment `seg` to the road's last point.
int32_t DistToRoadEnd(const GuideRoad& r, int32_t seg, const MAPPOINT& foot);
// Prompt of the maneuver at the end of road i into out (at most size - 1 bytes); its length.
int ComposePrompt(const GuideRoute* route, int32_t i, char* out, int size);
// Guidance info of the vehicle's place on the route.
void UpdateNaviInfo(const GuideRoute* route);

}  // namespace kqguide
