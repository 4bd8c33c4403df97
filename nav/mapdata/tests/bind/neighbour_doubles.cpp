/*
 * Answers the calls that binding and positioning make into other modules out of one shared
 * Neighbours object. A test sets answers through Get(), the engine calls the functions below, and
 * some of them note the call and its arguments there for the test to read back. As that object
 * outlives each test, Reset() has to run before the next one.
 */
#include "neighbour_doubles.h"

#include <cstring>

#include "map_layers.h"

namespace kqnav::doubles {

Neighbours& Get() {
  static Neighbours n;
  return n;
}

void Reset() { Get() = Neighbours{}; }

std::vector<uint16_t> NameOf(const std::string& text) {
  std::vector<uint16_t> out;
  // Meant for text below 0x80: a byte such as 0xCE would decode to a zero byte followed by 0xCE
  // and so end the name early.
  for (unsigned char c : text) out.push_back(c);
  return out;
}

}  // namespace kqnav::doubles

using kqnav::doubles::Get;

// POI library.
int POI_GetTextByIndex(const unsigned char* indices, int count, char* text, int maxChars) {
  int n = 0;
  for (int i = 0; i < count && i < maxChars; ++i) {
    // Indices are stored low byte first. maxChars counts indices, not bytes, and each index can
    // yield two bytes, so the buffer needs room for twice that number plus the terminator.
    const unsigned v = indices[2 * i] | indices[2 * i + 1] << 8;
    if (v >= 0x80) text[n++] = static_cast<char>(v >> 8);
    text[n++] = static_cast<char>(v & 0xFF);
  }
  text[n] = '\0';
  return n;
}
int POI_GetAdminInfo(int32_t, ADMININFOEX* info) {
  if (info != nullptr) std::memset(info, 0, sizeof *info);
  return 0;
}

// Route planning and guidance.
uint32_t ROUTE_GetLinkID(int32_t meshNo, int32_t roadId) {
  const auto it = Get().linkIds.find({meshNo, roadId});
  return it == Get().linkIds.end() ? 0 : it->second;
}
int GUIDE_IsYawed(void) {
  const int y = Get().yawed;
  Get().yawed = 0;
  return y;
}
int GUIDE_GetGuideRoadID(GUIDEROADID* ids, int count, const MAPOBJ*) {
  int n = 0;
  for (const GUIDEROADID& g : Get().guideRoads) {
    if (n >= count) break;
    ids[n++] = g;
  }
  return n;
}
void GUIDE_SetGpsTime(GPSINFO) { Get().calls.push_back("guide-time"); }
void GUIDE_SetGpsInfo(GPSDRINFO fix) {
  Get().calls.push_back("guide-fix");
  Get().guideFixes.push_back(fix);
}

// User data.
int MIS_GetAllAvoidInfo(AVOIDINFO** list, int) {
  *list = Get().avoidList.empty() ? nullptr : Get().avoidList.data();
  // The list handed out is the vector's own storage, valid until a test changes avoidList or calls
  // Reset().
  return static_cast<int>(Get().avoidList.size());
}
int MIS_RecodeGpsData(GPSDRINFO fix, int a, int b) {
  Get().calls.push_back("track-fix");
  Get().trackFixes.push_back(fix);
  Get().trackInts.emplace_back(a, b);
  return 1;
}
int MIS_SetGpsTime(TIMEINFO t) {
  Get().calls.push_back("track-time");
  Get().trackTimes.push_back(t);
  return 1;
}

// View drawing.
int Maplay0_WorldLine(WORLDLINELAYER*, const MAPOBJ&) { return 0; }
int32_t Maplay0_GetNearCode(int32_t, int32_t) { return Get().areaCode; }
int Maplay0_GetNearPoint(MAPOBJ, int32_t, int32_t, MAPSEARCH*) {
  Get().calls.push_back("near0");
  return Get().nearPoint;
}
int Maplay1_GetNearPoint(MAPOBJ, int32_t, int32_t, MAPSEARCH*) {
  Get().calls.push_back("near1");
  return Get().nearPoint;
}
