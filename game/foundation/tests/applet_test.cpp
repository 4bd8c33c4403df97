// The applet's queue, key and touch translation, sensor sampling and packing,
// focus rules and its delivery within a frame.
#include <gtest/gtest.h>

#include <vector>

#include "CApplet.h"
#include "CMotionSensors_Android.h"
#include "JNILink.h"
#include "RecordingApp.h"
#include "np_mem.h"

namespace {

// Drives an applet by hand on a recording application and compares the events that arrive with
// exact lists. The first tests take the event queue, the key table and the packing helpers on
// their own; the rest load an applet, move the global engine clock and tick it one frame at a
// time. Clock, application log and applet pointers are shared state, so loading and unloading
// frame each test.
TEST(SystemEventQueue, HoldsAt499AndAllocatesOnce) {
  CSystemEventQueue queue;
  CSystemEventQueue::SystemEvent out;
  queue.GetEvent(out, 0);
  EXPECT_EQ(out.id, 0u);
  uint64_t before = np_get_alloc_count();
  for (uint32_t i = 0; i < 600; ++i) queue.Queue(i + 1, i, 0);
  EXPECT_EQ(np_get_alloc_count() - before, 1u);
  EXPECT_EQ(queue.Count(), 499);
  EXPECT_EQ(queue.Capacity(), 500);
  queue.GetEvent(out, 498);
  EXPECT_EQ(out.id, 499u);
  queue.GetEvent(out, 499);  // past the count: zeros
  EXPECT_EQ(out.id, 0u);
  queue.GetEvent(out, -1);
  EXPECT_EQ(out.id, 0u);
  queue.Clear();
  queue.Queue(5, 6, 7);
  EXPECT_EQ(np_get_alloc_count() - before, 1u);
  queue.ReleaseMemory();
  EXPECT_EQ(queue.Capacity(), 0);
}

// Digits and letters shift as whole ranges, 7 to 48 (+41) and 29 to 97 (+68), and the arrows by
// -15. The rows just outside a range, such as 6, 28 and 55, must give 0.
TEST(AppletKeys, AndroidKeyCodesTranslate) {
  const struct {
    int android, engine;
    const char* name;
  } rows[] = {
      {4, 12, "back"},     {7, 48, "digit 0"}, {16, 57, "digit 9"}, {19, 4, "up"},
      {20, 5, "down"},     {21, 6, "left"},    {22, 7, "right"},    {23, 11, "centre"},
      {29, 97, "A"},       {30, 98, "B"},      {54, 122, "Z"},      {82, 128, "menu"},
      {0, 0, "unknown 0"}, {17, 0, "star"},    {83, 0, "83"},       {-4, 0, "negative"},
      {55, 0, "after Z"},  {6, 0, "before 0"}, {28, 0, "before A"}, {1000, 0, "large"},
  };
  for (const auto& r : rows) {
    int code = r.android;
    CApplet::translateKeyCode(code);
    EXPECT_EQ(code, r.engine) << r.name;
  }
}

TEST(AppletPacking, TouchAndSensorValues) {
  // x lies in the low half and y in the high half: 300 is 0x012C and 200 is 0x00C8.
  EXPECT_EQ(PackTouchPoint(300, 200), 0x00C8012Cu);
  EXPECT_EQ(PackTouchPoint(-1, 0) & 0xFFFFu, 0xFFFFu);
  EXPECT_EQ(PackTouchPoint(0, -1), 0xFFFF0000u);
  // -1.0 in a 21-bit field, and each field in its place.
  EXPECT_EQ(PackSensorSample(static_cast<int32_t>(0xFFFF0000u), 0, 0), 0x1F0000u);
  // 1.0, 2.0 and -1.0 in 16.16 fixed point, in fields that start at bits 0, 21 and 42.
  uint64_t packed = PackSensorSample(0x10000, 0x20000, static_cast<int32_t>(0xFFFF0000u));
  EXPECT_EQ(packed & 0x1FFFFF, 0x10000u);
  EXPECT_EQ((packed >> 21) & 0x1FFFFF, 0x20000u);
  EXPECT_EQ((packed >> 42) & 0x1FFFFF, 0x1F0000u);
}

// `use` is declared before `applet`, so it is built first and destroyed last and spans the
// applet's whole life.
class AppletTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(applet.Load(), 0); }
  void TearDown() override { applet.Unload(); }
  std::vector<uint32_t> Frame(int ms) {
    __zemrajni_uptimeMS += static_cast<uint32_t>(ms);
    // Cleared before the tick, not after it, so the log holds just this frame and a test can still
    // read the event parameters afterwards.
    RecordingApp::log().events.clear();
    applet.tick();
    std::vector<uint32_t> ids;
    for (const auto& e : RecordingApp::log().events) ids.push_back(e.id);
    return ids;
  }
  int Count(const std::vector<uint32_t>& ids, uint32_t id) {
    int n = 0;
    for (uint32_t x : ids) n += x == id;
    return n;
  }
  RecordingApp::Use use;
  CApplet applet{800, 480};
};

TEST_F(AppletTest, LoadQueuesStartAndResetsEngineTime) {
  EXPECT_EQ(__zemrajni_uptimeMS, 0u);
  EXPECT_EQ(Frame(0), (std::vector<uint32_t>{kEventStart, kEventPaint}));
}

TEST_F(AppletTest, AccelerometerSamplesEvery20Ms) {
  Frame(0);
  // 16 ms is short of the 20 ms interval; the next frame stands at 32 ms and samples, and the one
  // at 52 ms is due exactly 20 ms later.
  EXPECT_EQ(Count(Frame(16), kEventAccelerometer), 0);
  EXPECT_EQ(Count(Frame(16), kEventAccelerometer), 1);  // 32 ms since load
  applet.OnAxesFromJava(1, 2, 3);
  applet.OnAxesFromJava(0x10000, 0x20000, 0x30000);  // only the last counts
  EXPECT_EQ(Count(Frame(20), kEventAccelerometer), 1);
  // Relies on the sample being delivered ahead of everything else in the frame, the paint
  // included.
  const auto& e = RecordingApp::log().events[0];
  uint64_t packed = (static_cast<uint64_t>(e.p2) << 32) | e.p1;
  EXPECT_EQ(packed, PackSensorSample(0x10000, 0x20000, 0x30000));
}

TEST_F(AppletTest, GyroscopeNeedsJavaFlagAndAccumulates) {
  Frame(0);
  applet.OnRotationFromJava(0x10000, 0, 0);
  EXPECT_EQ(Count(Frame(40), kEventGyroscope), 0);
  JNILink_setJavaGeneratedConstants(0, 0, 0, 0, 0, 0, 1, 0);
  // The report made while the flag was off was not lost: it adds to this one, which makes 2.0.
  applet.OnRotationFromJava(0x10000, 0, 0);
  std::vector<uint32_t> ids = Frame(40);
  // Put back before the assertion below, which leaves the test on failure and would let the flag
  // leak into later tests.
  JNILink_setJavaGeneratedConstants(0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(Count(ids, kEventGyroscope), 1);
  for (const auto& e : RecordingApp::log().events) {
    if (e.id != kEventGyroscope) continue;
    EXPECT_EQ(e.p1 & 0x1FFFFF, 0x20000u);  // two reports of 1.0
  }
  EXPECT_EQ(Count(Frame(40), kEventOrientation), 0);
}

TEST_F(AppletTest, FocusRules) {
  Frame(0);
  applet.focusGained();  // focused already: paint
  applet.focusLost();
  // A second loss in a row queues nothing.
  applet.focusLost();
  applet.focusGained();
  std::vector<uint32_t> ids = Frame(1);
  EXPECT_EQ(ids,
            (std::vector<uint32_t>{kEventPaint, kEventFocusLost, kEventFocusGained, kEventPaint}));
}

TEST_F(AppletTest, EventQueuedDuringDeliveryArrivesInTheSameFrame) {
  Frame(0);
  // The application queues 0x1234 while it handles the key event; it comes out after the paint, so
  // the queue is drained again once painting is done.
  RecordingApp::log().requeueOn = kEventKeyDown;
  RecordingApp::log().requeueId = 0x1234;
  applet.queueKeyPressed(23);
  EXPECT_EQ(Frame(1), (std::vector<uint32_t>{kEventKeyDown, kEventPaint, 0x1234}));
  EXPECT_EQ(applet.m_queue.Count(), 0);
  // Frame clears only the event list, so the timer count covers both frames.
  EXPECT_EQ(RecordingApp::log().timers, 2);
}

TEST(AppletLoad, FailingStartLeavesNoStartEventAndStillResetsTime) {
  RecordingApp::Use use;
  RecordingApp::initResult() = 3;
  // A nonzero time, so that the reset can be seen even though Load fails.
  __zemrajni_uptimeMS = 1234;
  CApplet applet(10, 10);
  EXPECT_EQ(applet.Load(), -1);
  EXPECT_EQ(__zemrajni_uptimeMS, 0u);
  EXPECT_EQ(applet.m_queue.Count(), 0);
  EXPECT_FALSE(applet.IsLoaded());
  EXPECT_EQ(applet.Unload(), 0);
  EXPECT_EQ(CApplet::m_pApp, nullptr);
  EXPECT_EQ(CApplet::m_pCore, nullptr);
  EXPECT_EQ(applet.Unload(), 0);  // a second unload finds nothing
}

TEST(AppletLoad, MissingApplicationFails) {
  CApplet::sm_pfnCreateApp = []() -> CApp* { return nullptr; };
  CApplet applet(10, 10);
  EXPECT_EQ(applet.Load(), -1);
  applet.Unload();
  // The creator is a static shared by the whole process. The checks above are EXPECT, which do not
  // leave the test, so this line is reached even when they fail.
  CApplet::sm_pfnCreateApp = &CApp::CreateInstance;
}

}  // namespace
