// Test doubles of the services the binding and positioning call in guidance, route planning, the
// POI library, the user data and the view drawing. Linking this file replaces those owners' whole
// stand-in files; each test sets the answers it needs and reads the calls it checks.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gps_record.h"
#include "map_bind.h"
#include "nav_modules.h"

namespace kqnav::doubles {

struct Neighbours {
  // Answers.
  std::map<std::pair<int32_t, int32_t>, uint32_t> linkIds;  // (mesh, road) -> link id
  int yawed = 0;                                            // GUIDE_IsYawed, one shot
  std::vector<GUIDEROADID> guideRoads;
  std::vector<AVOIDINFO> avoidList;
  int32_t areaCode = 0;
  int nearPoint = 0;  // result of the POI searches
  // Calls, in order: "guide-time", "guide-fix", "track-fix", "track-time", "near0", "near1".
  std::vector<std::string> calls;
  std::vector<GPSDRINFO> guideFixes, trackFixes;
  std::vector<TIMEINFO> trackTimes;
  std::vector<std::pair<int, int>> trackInts;
};

// Reset to no answers and no calls.
Neighbours& Get();
void Reset();

// Names: text index i decodes to the byte i (< 0x80) or to the two bytes i >> 8, i & 0xFF.
std::vector<uint16_t> NameOf(const std::string& text);

}  // namespace kqnav::doubles
