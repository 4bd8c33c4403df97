// What guidance says of the roads of a planned route, checked against the names a test expects:
// the road list, and a simulated drive to the destination.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guide_facade.h"
#include "kq/text_convert.h"

namespace guidetest {

// The guided route's road list names every road, and the road after it, as `want` does (GBK
// bytes per road of the route; empty for a road without a name); then the simulated drive's
// current road and every prompt naming the road a maneuver leads into ("[n1]name[n2]") say the
// same, a road without a name being "未命名道路". At least `minPrompts` such prompts.
inline void ExpectGuidanceSays(const std::vector<std::string>& want, int minPrompts) {
  const GuideRoute* r = g_pGuideData;
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(static_cast<size_t>(r->lTotalRoad), want.size());
  ROADNODE* list = nullptr;
  ASSERT_EQ(GUIDE_GetGuideRoadList(&list), r->lTotalRoad);
  auto text = [](const char* s) { return s != nullptr ? std::string(s) : std::string(); };
  for (int i = 0; i < r->lTotalRoad; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text(list[i].szCurName), want[static_cast<size_t>(i)]);
    if (i + 1 < r->lTotalRoad) {
      EXPECT_EQ(text(list[i].szNextName), want[static_cast<size_t>(i) + 1]);
    }
  }
  const std::string unnamed = kq::ConvertText("未命名道路", "UTF-8", "GBK");
  auto spoken = [&](int32_t road) {
    const std::string& w = want[static_cast<size_t>(road)];
    return w.empty() ? unnamed : w;
  };
  ASSERT_EQ(DEMO_StartSimulate(), 1);
  int prompts = 0, steps = 0;
  for (int more = 1; more == 1 && steps < 2000; ++steps) {
    more = DEMO_Simulating();
    ROADNODE info{};
    char prompt[400] = {};
    ASSERT_EQ(GUIDE_GetNavigateInfo(&info, prompt, sizeof prompt), 1);
    const int32_t cur = g_GuideStatus.lCurRoad, m = g_GuideStatus.lManeuverRoad;
    EXPECT_EQ(text(info.szCurName), spoken(cur)) << "step " << steps;
    const std::string p = prompt;
    const size_t a = p.find("[n1]"), b = p.find("[n2]");
    // The destination's prompts name the destination itself.
    if (a == std::string::npos || m < 0 || r->pGuideRoad[m].cSoundType == 22) continue;
    ASSERT_NE(b, std::string::npos) << p;
    EXPECT_EQ(p.substr(a + 4, b - a - 4), spoken(m + 1 < r->lTotalRoad ? m + 1 : m))
        << "step " << steps << ": " << p;
    ++prompts;
  }
  EXPECT_LT(steps, 2000) << "driven to the destination";
  EXPECT_GE(prompts, minPrompts);
  DEMO_EndSimulate();
}

}  // namespace guidetest
