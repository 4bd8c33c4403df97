// Warnings and lane advice along the guided route: spoken once each within the node distance,
// after the maneuver prompts, gated by the options byte, reset with the route's guidance.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "geometry.h"
#include "guidance_env.h"

namespace guidetest {
namespace {

// One road of a straight route northward: its prompt code and its length in metres.
struct WarnRoad {
  uint8_t code;
  int32_t metres;
};

// 1e-6 degree of latitude northward for about `metres` near kLat.
constexpr int32_t WarnUnits(int32_t metres) { return metres * 9; }

class GuideWarnings : public GuidanceEnv {
 protected:
  // Guides a route of `spec` roads end to end northward from kLon/kLat.
  void GuideRoads(const std::vector<WarnRoad>& spec) {
    const size_t n = spec.size();
    lines_.assign(n, {});
    roads_.assign(n, {});
    ends_.assign(n, 0);
    int32_t y = 0;
    for (size_t i = 0; i < n; ++i) {
      lines_[i][0] = At(0, y);
      y += WarnUnits(spec[i].metres);
      lines_[i][1] = At(0, y);
      ends_[i] = y;
      const MAPPOINT* l = lines_[i].data();
      roads_[i] = NETGUIDEROAD{
          12, spec[i].code,     0,      PUB_CalcDistance(l[0].x, l[0].y, l[1].x, l[1].y),
          2,  lines_[i].data(), nullptr};
    }
    NETGUIDEDATA net{};
    net.lTotalRoad = static_cast<int32_t>(n);
    net.lRoadInfoNum = 2;
    net.RoadInfo[0].lLon = lines_[0][0].x;
    net.RoadInfo[0].lLat = lines_[0][0].y;
    net.RoadInfo[1].lLon = lines_[n - 1][1].x;
    net.RoadInfo[1].lLat = lines_[n - 1][1].y;
    net.RoadInfo[1].lMeshNo = 2;
    net.pNetGuideRoad = roads_.data();
    ASSERT_EQ(GUIDE_LoadNetGuideRoad(&net), 1);
  }
  // A fix `metres` before the end of road `road` (negative: beyond it).
  GPSDRINFO Fix(size_t road, int32_t metres) const {
    const MAPPOINT end = At(0, ends_[road]);
    const int32_t want = metres < 0 ? -metres : metres;
    int32_t lo = 0, hi = WarnUnits(want) * 2 + 10;
    while (lo < hi) {
      const int32_t mid = (lo + hi) / 2;
      const MAPPOINT p = At(0, ends_[road] + (metres < 0 ? mid : -mid));
      if (PUB_CalcDistance(p.x, p.y, end.x, end.y) < want)
        lo = mid + 1;
      else
        hi = mid;
    }
    GPSDRINFO f{};
    f.Gps.lLon = end.x;
    f.Gps.lLat = end.y + (metres < 0 ? lo : -lo);
    return f;
  }
  static std::string Take(ROADNODE* info = nullptr) {
    ROADNODE local{};
    char text[400] = {};
    EXPECT_EQ(GUIDE_GetNavigateInfo(info != nullptr ? info : &local, text, sizeof text), 1);
    return text;
  }
  // Every prompt of a simulated drive over the whole route, in order.
  static std::vector<std::string> Drive() {
    std::vector<std::string> out;
    const std::string first = Take();
    if (!first.empty()) out.push_back(first);
    EXPECT_EQ(DEMO_StartSimulate(), 1);
    int steps = 0;
    for (int more = 1; more != 0 && steps < 10000; ++steps) {
      more = DEMO_Simulating();
      const std::string t = Take();
      if (!t.empty()) out.push_back(t);
    }
    DEMO_EndSimulate();
    return out;
  }
  static const char* Phrase(uint8_t code) {
    return (g_kqNEGlobal.cLanguage == 1 ? g_strESound : g_strSound)[code];
  }
  // The prompts that are warning phrases, and how many maneuver prompts came before each.
  static std::vector<std::pair<std::string, int>> Warnings(const std::vector<std::string>& all) {
    std::vector<std::pair<std::string, int>> w;
    int maneuvers = 0;
    for (const std::string& t : all) {
      bool warning = false;
      for (int c = 5; c <= 20; ++c)
        warning = warning || (Phrase(static_cast<uint8_t>(c))[0] != '\0' &&
                              t == Phrase(static_cast<uint8_t>(c)));
      if (warning)
        w.emplace_back(t, maneuvers);
      else
        ++maneuvers;
    }
    return w;
  }
  std::vector<std::array<MAPPOINT, 2>> lines_;
  std::vector<NETGUIDEROAD> roads_;
  std::vector<int32_t> ends_;  // latitude offset of each road's end
};

TEST_F(GuideWarnings, EachSpokenOnceInOrderBetweenTheManeuvers) {
  // A curve warning at 1 km, a right turn at 4 km, a tunnel at 5.5 km, the lane advice "keep
  // right" at 6 km and the destination at 7.5 km.
  const std::vector<WarnRoad> route = {{10, 1000}, {74, 3000}, {13, 1500}, {8, 500}, {22, 1500}};
  for (int language : {0, 1, 2}) {
    SCOPED_TRACE(language);
    g_kqNEGlobal.cLanguage = static_cast<uint8_t>(language);
    g_kqNEGlobal.cGuideSignOption = 2;
    GuideRoads(route);
    const std::vector<std::string> all = Drive();
    // Before the turn's three stages, after them, and after the tunnel but before the
    // destination's two prompts.
    const std::vector<std::pair<std::string, int>> want = {
        {Phrase(10), 0}, {Phrase(13), 3}, {Phrase(8), 3}};
    EXPECT_EQ(Warnings(all), want);
    ASSERT_EQ(all.size(), 8u);
    EXPECT_NE(all[1].find(Phrase(74)), std::string::npos);
    EXPECT_EQ(all.back().rfind((language == 1   ? g_strECommon
                                : language == 2 ? g_strTCommon
                                                : g_strCommon)[24],
                               0),
              0u);
    GUIDE_ReleaseGuide();
  }
}

TEST_F(GuideWarnings, OptionBitsGateTheirCodes) {
  // Code 6 has no phrase; 7 and 8 follow bit 1, 9 bit 2, 11 always speaks.
  const std::vector<WarnRoad> route = {{6, 1000}, {7, 1000},  {8, 1000},
                                       {9, 1000}, {11, 1000}, {22, 1000}};
  struct Case {
    uint8_t option;
    std::vector<uint8_t> spoken;
  } cases[] = {
      {0, {11}}, {1, {11}}, {2, {7, 8, 11}}, {4, {9, 11}}, {7, {7, 8, 9, 11}},
  };
  for (int language : {0, 1}) {
    g_kqNEGlobal.cLanguage = static_cast<uint8_t>(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "language " << language << " option " << int{c.option});
      g_kqNEGlobal.cGuideSignOption = c.option;
      GuideRoads(route);
      std::vector<std::string> want, got;
      for (uint8_t code : c.spoken) want.emplace_back(Phrase(code));
      for (const auto& w : Warnings(Drive())) got.push_back(w.first);
      EXPECT_EQ(got, want);
      GUIDE_ReleaseGuide();
    }
  }
}

TEST_F(GuideWarnings, ManeuverPromptsGoFirst) {
  // A bridge warning at the end of road 0, a right turn 100 m after it, the destination 1 km on.
  const std::vector<WarnRoad> route = {{12, 3000}, {74, 100}, {22, 1000}};
  const std::string bridge = g_strSound[12];
  struct Step {
    int32_t before;  // metres before the bridge (negative: past it)
    bool fetch;      // the application fetches the prompt after the fix
    bool turn;       // a prompt of the turn is expected
    bool warning;    // the bridge warning is expected
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"the turn's middle stage in the same fix: the warning waits for the next",
       {{150, true, true, false},
        {120, true, false, true},
        {110, true, false, false},
        {50, true, true, false}}},
      {"an unfetched prompt holds the warning back",
       {{150, false, false, false},
        {120, false, false, false},
        {115, true, true, false},
        {110, true, false, true}}},
      {"passed while the turn's prompt is pending: dropped",
       {{150, false, false, false}, {-20, true, true, false}, {-40, true, false, false}}},
      {"the warning alone, once, from 200 m after the adjustment",
       {{1100, true, false, false},
        {300, true, true, false},
        {206, true, false, false},
        {205, true, false, true},
        {190, true, false, false},
        {90, true, true, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuideRoads(route);
    EXPECT_EQ(Take(), "");
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.before);
      GUIDE_SetGpsInfo(Fix(0, s.before));
      if (!s.fetch) continue;
      ROADNODE info{};
      const std::string t = Take(&info);
      EXPECT_EQ(info.lNodeNo, 1) << "the turn stays the current maneuver";
      EXPECT_EQ(t.find(g_strSound[74]) != std::string::npos, s.turn) << t;
      EXPECT_EQ(t == bridge, s.warning) << t;
    }
    // Nothing of the bridge after it.
    for (int32_t at : {-60, -80}) {
      GUIDE_SetGpsInfo(Fix(0, at));
      EXPECT_NE(Take(), bridge);
    }
    GUIDE_ReleaseGuide();
  }
}

TEST_F(GuideWarnings, NewGuidanceSpeaksThemAgain) {
  const std::vector<WarnRoad> route = {{19, 2000}, {22, 2000}};
  const std::string lights = g_strSound[19];
  GuideRoads(route);
  GUIDE_SetGpsInfo(Fix(0, 150));
  EXPECT_EQ(Take(), lights);
  GUIDE_SetGpsInfo(Fix(0, 100));
  EXPECT_EQ(Take(), "");
  for (int replan : {0, 1}) {
    SCOPED_TRACE(replan);
    ASSERT_EQ(RouteSou_Init(replan), 0);
    EXPECT_EQ(Take(), "");
    GUIDE_SetGpsInfo(Fix(0, 100));
    EXPECT_EQ(Take(), lights);
    GUIDE_SetGpsInfo(Fix(0, 90));
    EXPECT_EQ(Take(), "");
  }
}

}  // namespace
}  // namespace guidetest
