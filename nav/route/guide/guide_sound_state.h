// State and helpers shared by the prompt logic and the drive along the guided route.
#pragma once
#include <cstddef>
#include <cstdint>

#include "guide_facade.h"

// Re-plans since the route was planned, and the count of all re-plans.
extern int32_t g_iReRoutePlan, g_lReRoutePlanTime;

namespace kqguide {

// Roads ahead of the current one searched for the vehicle's foot.
constexpr int kSoundRoadsAhead = 8;
constexpr int32_t kSoundNoFoot = 0x7FFFFFFF;

// Prompt stages of a maneuver, farthest first; each is handed out at most once, and a nearer one
// given first leaves the farther ones out.
enum PromptStage : int { kStageFar = 0, kStageMiddle = 1, kStageNear = 2, kStageCount = 3 };
// Metres before the maneuver at which the far and middle stages speak, on expressways (road
// class 10) and on other roads; the near stage speaks within g_lMAX_NODE_DIS.
constexpr int32_t kFarExpressway = 2000, kMiddleExpressway = 1000;
constexpr int32_t kFarOther = 1000, kMiddleOther = 500;
// The destination's phrases speak of 300 m; its last prompt comes within 50 m.
constexpr int32_t kDestMiddle = 300, kDestNear = 50;
// A maneuver nearer than this (after the distance adjustment) has no prompt to repeat.
constexpr int32_t kRepeatMinDis = 6;
constexpr uint8_t kClassExpressway = 10;
// Signs of maneuvers nearer than this are listed as sign posts (metres).
constexpr int32_t kGuidePostRange = 2000;
// Prompt codes of warnings and lane advice.
constexpr uint8_t kWarnCodeFirst = 5, kWarnCodeLast = 20;
constexpr uint8_t kCodeDestination = 22, kCodeWayPointFirst = 86, kCodeWayPointLast = 89;
// Settings flag: a repeated re-plan avoids the road just left, beyond this remaining distance (m).
constexpr uint32_t kFlagReplanAvoid = 0x100;
constexpr int32_t kReplanAvoidRemain = 5000;

// Where the vehicle was last found on the route, and the maneuver ahead of it.
struct VehicleOnRoute {
  int32_t lRoad = -1;
  int32_t lSeg = 0;
  MAPPOINT stFoot{};
  int32_t lManeuver = -1;    // road whose end is the next maneuver, -1 none
  int32_t lManeuverDis = 0;  // metres to it along the route
  int32_t lYawCount = 0;     // fixes in a row farther than the maximum distance
  int32_t lNoFootCount = 0;  // fixes in a row without a foot point on the roads ahead
};
extern VehicleOnRoute m_stVehicle;

// True when road r's name is text as given (a route from outside, a decoder's default name)
// rather than text index words.
bool NameAsGiven(const GuideRoad& r);
// A guide road's text (name or sign) into out, zero-terminated within size bytes: text index
// words decoded through the POI library in the current language, or text as given up to its
// first zero byte. Its length; 0 when there is none or nothing decodes.
size_t RoadText(const uint8_t* text, size_t len, bool asGiven, char* out, size_t size);
// Name of road i of the route in the current language (its English name in English when it has
// one), or the common "unnamed road" text.
void RoadName(const GuideRoute* route, int32_t i, char* out, size_t size);

int32_t SegLen(const MAPPOINT& a, const MAPPOINT& b);
// The point at fraction f (0..1) of the way from a to b, computed without overflow for any
// coordinates read from files.
MAPPOINT Between(const MAPPOINT& a, const MAPPOINT& b, double f);
int32_t RoadLen(const GuideRoad& r);
// Metres from the foot on segment `seg` to the road's last point.
int32_t DistToRoadEnd(const GuideRoad& r, int32_t seg, const MAPPOINT& foot);
// True for prompt codes that are maneuvers (22-92 with a phrase).
bool IsManeuverCode(uint8_t code);
// True for prompt codes that are warnings or lane advice (5-20 with a phrase in the current
// language) and announced under the options byte: codes 6, 7-8 and 9 need its bits 0, 1 and 2.
bool IsWarningCode(uint8_t code);
// First road at or after `from` ending in a maneuver; -1 none.
int32_t NextManeuver(const GuideRoute* route, int32_t from);
// Metres before the maneuver at which `stage` speaks (0: the stage is not used).
int32_t StageDistance(const GuideRoute* route, int32_t vehicleRoad, int32_t maneuver, int stage);
// Prompt of the maneuver at the end of road `maneuver` for a stage, `dist` metres before it;
// at most size - 1 bytes. Returns the length.
int ComposePrompt(const GuideRoute* route, int32_t maneuver, int stage, int32_t dist, char* out,
                  int size);
// Guidance info of the vehicle's place on the route.
void UpdateNaviInfo(const GuideRoute* route);
// Writes the pending prompt of the stage the vehicle has reached, once per stage. True when it
// wrote one.
bool PreparePrompt(const GuideRoute* route);
// Writes the phrase of the first warning ahead within the node distance, once per route, unless
// a maneuver prompt was just written (`maneuverPending`) or a prompt is still pending; a warning
// the vehicle has passed is never spoken.
void PrepareWarning(const GuideRoute* route, bool maneuverPending);
// Builds the junction zoom of the maneuver ahead once the vehicle is within the node distance,
// and frees it once the maneuver is passed.
void UpdateZoom(const GuideRoute* route);

}  // namespace kqguide
