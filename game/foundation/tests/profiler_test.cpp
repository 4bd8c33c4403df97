// Profiles in the profiler's tree, the recent list, highlights and the
// frame-rate window.
#include <gtest/gtest.h>

#include "CApp.h"
#include "CProfiler.h"
#include "event_test_app.h"

namespace profiler_test {

// The executor must be in place before a profile runs, since frame interval, frame time and mode
// are read from it. The profiler is declared after the scope and so is destroyed while the
// application still exists.
class ProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    executor = new CAppExecutor();  // the application deletes it
    scope.app->m_executor = executor;
    executor->m_mode = CAppExecutor::kModeUpdateAndRender;
    ASSERT_EQ(profiler.Init(16, nullptr, nullptr, 8, 1, 3), 1);
  }
  ScopedEventTestApp scope;
  CAppExecutor* executor = nullptr;
  CProfiler profiler;
};

// Walks from the high end over m_pPrev until the registry's end marker, which is not counted.
int Elements(const CRegistry& r) {
  int n = 0;
  for (CSystemElement* e = r.GetHighEnd(); !r.IsEnd(e); e = e->m_pPrev) ++n;
  return n;
}

TEST_F(ProfilerTest, OneProfilePerIdAndTheRecentList) {
  CProfile* a = profiler.FindOrCreateProfile(7, "draw", 50, 0, nullptr);
  ASSERT_NE(a, nullptr);
  // The id alone decides: the second call gets the first profile, and its other name and threshold
  // are ignored.
  EXPECT_EQ(profiler.FindOrCreateProfile(7, "again", 1, 1, nullptr), a);
  EXPECT_EQ(Elements(profiler), 1);
  EXPECT_EQ(a->m_depth, 0);
  EXPECT_EQ(a->m_pProfiler, &profiler);
  EXPECT_EQ(a->m_pParent, nullptr);
  EXPECT_EQ(a->m_highlightDuration, 1000);
  EXPECT_STREQ(a->m_name, "draw");
  ASSERT_EQ(profiler.m_recentDepth, 3);
  EXPECT_EQ(profiler.m_pRecent[0].profile, a);
  // Every lookup enters the recent list at the front, repeats included, so two calls for id 7 fill
  // two slots.
  EXPECT_EQ(profiler.m_pRecent[1].profile, a);
  EXPECT_EQ(profiler.m_pRecent[2].profile, nullptr);

  // Under a current profile: a child one level down, in the parent's registry.
  profiler.m_pCurrent = a;
  CProfile* child = profiler.FindOrCreateProfile(
      8, "sprites", 10, 0,
      [](char const* n, unsigned int t, unsigned int s) { return new CProfile(n, t, s, 300); });
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->m_depth, 1);
  EXPECT_EQ(child->m_pParent, a);
  EXPECT_EQ(child->m_highlightDuration, 300);
  EXPECT_EQ(Elements(*a), 1);
  EXPECT_EQ(Elements(profiler), 1);
  EXPECT_EQ(profiler.m_pRecent[0].id, 8u);
  EXPECT_EQ(profiler.m_pRecent[1].id, 7u);
  EXPECT_EQ(profiler.m_pRecent[2].id, 7u);

  // Running the profiler runs the tree: values taken, highlights started.
  a->m_frameValue = 250;
  // A highlight starts when the value reaches the profile's threshold: 250 against 50 does, 5
  // against 10 does not.
  child->m_frameValue = 5;
  executor->m_frameInterval = 100;
  profiler.OnExecute();
  EXPECT_EQ(a->m_lastValue, 250);
  // The share of the frame interval in 16.16 fixed point: 250 / 100 = 2.5, stored as 163840.
  EXPECT_EQ(a->m_lastFraction, 250LL * 65536 / 100);
  EXPECT_EQ(a->m_frameValue, 0);
  EXPECT_EQ(a->m_highlightRemaining, 1000);
  EXPECT_EQ(child->m_lastValue, 5);
  EXPECT_EQ(child->m_highlightRemaining, 0);
  profiler.OnExecute();
  // The frame value was reset to 0, so no highlight starts anew and the old one runs down by the
  // interval: 1000 - 100. The 5000 below stops at 0.
  EXPECT_EQ(a->m_highlightRemaining, 900);
  executor->m_frameInterval = 5000;
  profiler.OnExecute();
  EXPECT_EQ(a->m_highlightRemaining, 0);
  profiler.Destroy();  // deletes both profiles and elements (ASan)
  EXPECT_EQ(profiler.m_pCurrent, nullptr);
  EXPECT_EQ(profiler.m_pRecent, nullptr);
}

TEST_F(ProfilerTest, FrameRateWindow) {
  // Half a second in 16.16 fixed point. The window closes once a full second, 0x10000, has
  // gathered, so it takes two passes.
  executor->m_frameTime = 0x8000;
  profiler.m_frames = 0;
  profiler.OnExecute();
  EXPECT_EQ(profiler.m_accumulated, 0x8000);
  profiler.m_frameRate = 12345;
  profiler.OnExecute();  // the window closes with 0 frames
  EXPECT_EQ(profiler.m_frameRate, 0);
  EXPECT_EQ(profiler.m_accumulated, 0);

  profiler.m_frames = 30;
  executor->m_frameTime = 0x18000;  // one and a half seconds
  profiler.OnExecute();
  // 30 frames in 1.5 seconds are 20 per second, again in 16.16.
  EXPECT_EQ(profiler.m_frameRate, 20 << 16);
  EXPECT_EQ(profiler.m_frames, 0);

  // Render-only passes leave the window alone.
  executor->m_mode = CAppExecutor::kModeRenderOnly;
  profiler.OnExecute();
  EXPECT_EQ(profiler.m_accumulated, 0);
}

TEST_F(ProfilerTest, ListenerFollowsTheProfiler) {
  CProfiler other;
  // No count is passed with the ids; the 0 ends the list.
  const unsigned int ids[] = {0x1111, 0x2222, 0};
  ASSERT_EQ(other.Init(
                8, [](CEvent&, void*) -> unsigned char { return 0; }, ids, 4, 1, 0),
            1);
  ASSERT_NE(other.m_pListener, nullptr);
  EXPECT_EQ(other.m_pRecent, nullptr);
  CSystemElement* idElement = nullptr;
  // Finding the second id shows that registration went past the first.
  EXPECT_EQ(scope.app->m_eventSystem->QueryHandle(0x2222, &idElement), 1);
  other.Destroy();
  EXPECT_EQ(other.m_pListener, nullptr);
  EXPECT_EQ(scope.app->m_eventSystem->QueryHandle(0x2222, &idElement), 0);
}

}  // namespace profiler_test
