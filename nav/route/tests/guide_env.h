// Guide route test support: guide files in a temporary map root, records of straight roads,
// chains and request points.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "guide_fixture.h"
#include "guide_prompts.h"
#include "guide_route.h"
#include "pub_path.h"
#include "route_env.h"
#include "sys_param.h"

namespace guidetest {

namespace gfx = kqroute::guidefixture;
constexpr int32_t kLon = 116000000, kLat = 40000000;

struct ChainSpec {
  uint32_t first;
  int32_t further;
  bool reverse;
};

class GuideEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    GuidePrompt_InitTables();
    std::snprintf(g_szMapDataPath, sizeof g_szMapDataPath, "%s", files_.root().c_str());
    g_chSlash = '/';
    g_lDataoff = routetest::kBias;
    g_kqNEGlobal.cRouteStyle = 0;
    g_kqNEGlobal.cGuideMode = 0;
    g_kqNEGlobal.cGuideSignOption = 0;
    g_ul32ErrorCode = 0;
  }
  void TearDown() override {
    GUIDE_ReleaseGuide();
    for (auto* n : nodes_) delete n;
  }
  bool Write(const gfx::GuideData& g) {
    return gfx::WriteGuideFiles(files_.root(), g, routetest::kBias);
  }
  RouteLinkNode* Chain(const std::vector<ChainSpec>& spec) {
    RouteLinkNode* head = nullptr;
    for (auto it = spec.rbegin(); it != spec.rend(); ++it) {
      auto* n = new RouteLinkNode{it->first << 4 | (it->reverse ? 1u : 0u), it->further, head};
      nodes_.push_back(n);
      head = n;
    }
    return head;
  }
  routetest::RouteFiles files_;
  std::vector<RouteLinkNode*> nodes_;
};

// A road record of straight points (offsets in 1e-6 degree from kLon/kLat).
inline gfx::Record Road(std::vector<std::pair<int, int>> pts, uint8_t cls = 12) {
  gfx::Record r;
  r.cls = cls;
  for (auto [x, y] : pts) r.points.push_back(gfx::Pt{kLon + x, kLat + y});
  r.length = 100;
  return r;
}

inline gfx::Conn Turn(uint32_t to, uint8_t sound) {
  gfx::Conn c;
  c.road = to;
  c.sound = sound;
  return c;
}

// Six request slots: start, destination in the last slot, the rest empty unless given.
inline std::vector<ROADINFO> Points(MAPPOINT start, MAPPOINT dest) {
  std::vector<ROADINFO> p(6);
  std::memset(p.data(), 0, sizeof(ROADINFO) * 6);
  p[0].lLon = start.x;
  p[0].lLat = start.y;
  p[5].lLon = dest.x;
  p[5].lLat = dest.y;
  return p;
}
inline MAPPOINT At(int x, int y) { return MAPPOINT{kLon + x, kLat + y}; }

}  // namespace guidetest
