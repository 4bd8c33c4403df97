// Frame executor timing and modes, executables, the countdown timer, the
// application's teardown and the cached singleton lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CApp.h"
#include "CApplet.h"
#include "CExecutable.h"
#include "CHash.h"
#include "CSingleton.h"
#include "JNILink.h"
#include "RecordingApp.h"

namespace {

// Executor whose body records what each pass did, following the body's
// contract (nothing while not running; update+render in mode 0; render only
// in mode 1).
class ProbeExecutor : public CAppExecutor {
 public:
  void OnExecute() override {
    ++calls;
    if (m_modeQualifier != kRunning) return;
    if (m_mode == kModeUpdateAndRender) {
      passes.push_back('U');
      SetMode(kModeRenderOnly);
    }
    if (m_mode == kModeRenderOnly) {
      passes.push_back('R');
      SetMode(kModeUpdateAndRender);
    }
  }
  int calls = 0;
  std::string passes;
};

void AdvanceTo(uint32_t ms) { __zemrajni_uptimeMS = ms; }

TEST(AppExecutor, FrameIntervalAndCap) {
  ProbeExecutor ex;
  AdvanceTo(1000);
  ex.OnStart();
  EXPECT_EQ(ex.m_modeQualifier, CAppExecutor::kRunning);
  EXPECT_EQ(ex.passes, "");  // the start pass does nothing
  const struct {
    uint32_t step;
    int32_t interval, frameTime;
  } rows[] = {{16, 16, 1048}, {1000, 1000, 65536}, {5000, 1000, 65536}, {1, 1, 65}, {0, 0, 0}};
  uint32_t now = 1000;
  for (const auto& r : rows) {
    now += r.step;
    AdvanceTo(now);
    ex.Run();
    EXPECT_EQ(ex.m_frameInterval, r.interval) << r.step;
    EXPECT_EQ(ex.m_frameTime, r.frameTime) << r.step;
    EXPECT_EQ(ex.m_lastRunTime, now);
  }
  // An engine time reset (new load) gives a negative interval, used as is.
  AdvanceTo(10);
  ex.Run();
  EXPECT_LT(ex.m_frameInterval, 0);
}

TEST(AppExecutor, SuspendStopsPassesAndResumeRendersFirst) {
  ProbeExecutor ex;
  AdvanceTo(0);
  ex.OnStart();
  AdvanceTo(16);
  ex.Run();
  EXPECT_EQ(ex.passes, "UR");
  AdvanceTo(32);
  ex.OnSuspend();
  for (uint32_t t = 48; t < 200; t += 16) {
    AdvanceTo(t);
    ex.Run();
  }
  EXPECT_EQ(ex.passes, "UR");
  AdvanceTo(5000);
  ex.OnResume();
  EXPECT_EQ(ex.m_mode, CAppExecutor::kModeRenderOnly);
  AdvanceTo(5010);
  ex.Run();
  EXPECT_EQ(ex.passes, "URR");  // render only
  AdvanceTo(5026);
  ex.Run();
  EXPECT_EQ(ex.passes, "URRUR");
  EXPECT_EQ(ex.m_frameInterval, 26);  // measured from the resume
  ex.OnStop();
  AdvanceTo(6000);
  ex.Run();
  EXPECT_EQ(ex.passes, "URRUR");
  EXPECT_EQ(ex.m_modeQualifier, CAppExecutor::kStopping);
}

class CountingExecutable : public CExecutable {
 public:
  explicit CountingExecutable(int* runs) : m_runs(runs) {}
  ~CountingExecutable() override { ++destroyed; }
  void OnExecute() override { ++*m_runs; }
  int* m_runs;
  static int destroyed;
};
int CountingExecutable::destroyed = 0;

// Executables read the running application's executor for mode and frame time.
class ExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(applet.Load(), 0);
    CApplet::m_pApp->m_executor = executor = new ProbeExecutor();
    executor->m_frameTime = 1048;
  }
  void TearDown() override { applet.Unload(); }
  RecordingApp::Use use;
  CApplet applet{10, 10};
  ProbeExecutor* executor = nullptr;
};

TEST_F(ExecutableTest, PeriodAccumulatesFrameTimeAndDropsTheRemainder) {
  int runs = 0;
  CountingExecutable ex(&runs);
  ex.m_runsLeft = CExecutable::InfinitelyRunning;
  ex.m_period = 0x8000;  // half a second
  for (int i = 0; i < 31; ++i) ex.Run();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(ex.Run(), 0);
  EXPECT_EQ(runs, 1);  // 32 x 1048 >= 32768
  EXPECT_EQ(ex.m_elapsed, 0);
  executor->m_mode = CAppExecutor::kModeRenderOnly;
  ex.Run();  // render-only passes run without the period
  EXPECT_EQ(runs, 2);
}

TEST_F(ExecutableTest, CountedRunsAndDeleteWhenFinished) {
  int runs = 0;
  CountingExecutable::destroyed = 0;
  CountingExecutable* ex = new CountingExecutable(&runs);
  ex->m_runsLeft = 3;
  ex->m_deleteWhenFinished = 1;
  EXPECT_EQ(ex->Run(), 0);
  EXPECT_EQ(ex->Run(), 0);
  EXPECT_EQ(ex->Run(), 2);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(CountingExecutable::destroyed, 1);

  CountingExecutable kept(&runs);
  kept.m_runsLeft = CExecutable::OneShot;
  EXPECT_EQ(kept.Run(), 1);
  EXPECT_EQ(kept.Run(), 1);
  EXPECT_EQ(runs, 4);  // finished: no second run
}

TEST(Timer, OneShotAndRepeating) {
  CTimer once;
  once.Set(100, 0);
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(once.HandleUpdate(30));
  EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_FALSE(once.IsActive());
  EXPECT_EQ(once.HandleUpdate(1000), 0);

  CTimer repeat;
  repeat.Set(100, 1);
  EXPECT_EQ(repeat.HandleUpdate(350), 3);
  EXPECT_EQ(repeat.GetTimeRemaining(), 50);
  EXPECT_TRUE(repeat.IsActive());
  // A huge step counts every period without looping over them one by one.
  repeat.Set(1, 1);
  EXPECT_EQ(repeat.HandleUpdate(2000000000), 2000000000);
  EXPECT_EQ(repeat.GetTimeRemaining(), 1);
}

// A singleton that, when deleted, also deletes a partner singleton.
class TestSingleton : public CSingleton {
 public:
  TestSingleton(uint32_t id, std::vector<uint32_t>* gone) : CSingleton(id), m_gone(gone) {}
  ~TestSingleton() override {
    m_gone->push_back(GetClassId());
    delete m_partner;
  }
  std::vector<uint32_t>* m_gone;
  TestSingleton* m_partner = nullptr;
};

TEST(AppTeardown, DeletesEverySingletonEvenThoseDeletedByOthers) {
  RecordingApp::Use use;
  std::vector<uint32_t> gone;
  CApplet applet(10, 10);
  ASSERT_EQ(applet.Load(), 0);
  // Ids 2 and 25 share a bucket of the 23-bucket table, 2 newest first; 2
  // deletes 25, whose node is the one the walk would visit next.
  TestSingleton* partner = new TestSingleton(25, &gone);
  TestSingleton* owner = new TestSingleton(2, &gone);
  owner->m_partner = partner;
  TestSingleton* a = new TestSingleton(1, &gone);
  new TestSingleton(3, &gone);
  ASSERT_EQ(CSingleton::GetFromSingletonTable(1), a);
  ASSERT_EQ(CSingleton::GetFromSingletonTable(25), partner);
  applet.Unload();
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, (std::vector<uint32_t>{1, 2, 3, 25}));
}

}  // namespace
