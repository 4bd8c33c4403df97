/*
 * Drives the engine through its Quorin_API_ calls and checks the results in three places: return
 * values, the g_ globals and captured log lines. Generated GPS fixes, Wi-Fi fixes and sensor
 * packets go in through the fixture's Deliver, and the globals carry their effect from one call to
 * the next, so the order of calls within a test matters. Several tests set a global by hand first,
 * to pick a branch or to make a later reset visible. One test calls the API from a second thread
 * while the first call is still running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <thread>

#include "engine_fixture.h"
#include "log_lines.h"
#include "posfusion/pdr_pedometer.h"

namespace {

using posfusion::gen::DeliveryGen;
using posfusion::gen::Motion;
using posfusion::gen::TrackGen;
using posfusion::test::EngineTest;
using posfusion::test::LogLines;

// Nothing is delivered before these checks, so they pin the state the other tests start from. Both
// in-vehicle flags start at 1, which is why tests about walkers clear them first.
TEST_F(EngineTest, MultiClientStartState) {
  EXPECT_EQ(g_nPowerMode, -1);
  EXPECT_EQ(g_bCheckPedestrianIntheCar, 1);
  EXPECT_EQ(g_bCheckPedestrianIntheCarForWpsPdr, 1);
  EXPECT_EQ(g_iCurRotationMode, 1);
  EXPECT_EQ(g_iFlagPDRHeadingStateForAccuracy, 2);
  EXPECT_NE(g_hQuorinEngineLock, nullptr);
  EXPECT_EQ(g_dMeanWpsHpe, 250);
  EXPECT_EQ(Quorin_GetPedestrianBoardingMode(), 1);
}

TEST_F(EngineTest, EncodeOutputAnswersWalkingAndClearsTheFourthOutput) {
  struct Row {
    int inVehicle;
    int result;
  };
  // Only an exact 0 answers walking; 2 and -1 are there so that a test for "not 1" would fail.
  for (const Row& r : {Row{1, 0}, Row{0, 1}, Row{2, 0}, Row{-1, 0}}) {
    g_bCheckPedestrianIntheCar = r.inVehicle;
    double pos[3];
    float motion[3];
    // Nonzero seeds, so that the zeros expected below prove that the call wrote them.
    int valid = 5, fourth = 99;
    EXPECT_EQ(Quorin_API_EncodeOutputData(pos, motion, &valid, &fourth), r.result) << r.inVehicle;
    EXPECT_EQ(fourth, 0);
    EXPECT_EQ(valid, 0);
  }
}

TEST_F(EngineTest, EncodeOutputFollowsTheLastDeliveryKind) {
  TrackGen track(1, 37.5, 127.0, 45, 1.4);
  const auto gps = track.NextGps(6.0f);
  ASSERT_EQ(Deliver(gps), 1);
  double pos[3];
  float motion[3];
  int valid = 0, fourth = 1;
  Quorin_API_EncodeOutputData(pos, motion, &valid, &fourth);
  EXPECT_EQ(pos[0], gps.position[0]);
  EXPECT_EQ(pos[1], gps.position[1]);
  EXPECT_EQ(pos[2], gps.position[2]);
  EXPECT_FLOAT_EQ(motion[0], gps.motion[0]);
  EXPECT_FLOAT_EQ(motion[2], 6.0f);
  EXPECT_EQ(valid, 1);
  // Quorin_GpsParsing set the selection to 1; it must be back at 0 once the output has been
  // fetched.
  EXPECT_EQ(g_iCompensationModeSelection, 0);

  const auto wps = track.NextWps(40);
  Deliver(wps);
  Quorin_API_EncodeOutputData(pos, motion, &valid, &fourth);
  EXPECT_EQ(pos[0], wps.fix[0]);
  EXPECT_EQ(pos[2], 0);
  // The raw record holds the HPE divided by 9, here 40 / 9 = 4.44, while the copy for the Wi-Fi
  // chain gets the full 40 back. Reading 40 shows that the output comes from the chain's record.
  EXPECT_FLOAT_EQ(motion[2], 40.0f);
}

TEST_F(EngineTest, LocksOfTheModes) {
  Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
  EXPECT_EQ(g_hQuorinEngineLock, nullptr);
  Quorin_API_Initialize(QUORIN_API_MODE_GPSPDR);
  KRTL_HANDLE first = g_hQuorinEngineLock;
  ASSERT_NE(first, nullptr);
  Quorin_API_Initialize(QUORIN_API_MODE_WPSPDR);
  EXPECT_EQ(g_hQuorinEngineLock, first);  // one lock
  Quorin_API_Finalize(QUORIN_API_MODE_GPSPDR);
  EXPECT_EQ(g_hQuorinEngineLock, first);  // kept
  Quorin_API_Finalize(7);
  EXPECT_EQ(g_hQuorinEngineLock, first);
  // Mode 3 starts afresh: the earlier lock is deleted, not leaked (the leak checker would see it).
  Quorin_API_Initialize(QUORIN_API_MODE_MULTICLIENT);
  Quorin_API_Initialize(QUORIN_API_MODE_MULTICLIENT);
  EXPECT_NE(g_hQuorinEngineLock, nullptr);
  Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
  EXPECT_EQ(g_hQuorinEngineLock, nullptr);
  Quorin_API_Initialize(9);  // no chain, but a lock
  EXPECT_NE(g_hQuorinEngineLock, nullptr);
}

TEST_F(EngineTest, ChainResetsClearTheirOwnState) {
  TrackGen track(1, 37.5, 127.0, 45, 1.4);
  Deliver(track.NextGps());
  Deliver(track.NextWps());
  // Both flags are moved away from their start value of 1, so that each reset is seen to restore
  // its own flag.
  g_bCheckPedestrianIntheCar = 0;
  g_bCheckPedestrianIntheCarForWpsPdr = 0;
  ASSERT_EQ(g_bCheckRunningGpsPdrMode, 1);
  ASSERT_EQ(g_bCheckRunningWpsPdrMode, 1);
  Quorin_API_Finalize(QUORIN_API_MODE_GPSPDR);
  EXPECT_EQ(g_bCheckRunningGpsPdrMode, 0);
  EXPECT_EQ(g_nPrePositionUtcTime, 0);
  EXPECT_EQ(g_tCompensatedGpsDataInfo.dLatitude, 0);
  EXPECT_EQ(g_bCheckPedestrianIntheCar, 1);
  EXPECT_EQ(g_bCheckRunningWpsPdrMode, 1);
  Quorin_API_Finalize(QUORIN_API_MODE_WPSPDR);
  EXPECT_EQ(g_bCheckRunningWpsPdrMode, 0);
  EXPECT_EQ(g_WpsDataInfo.dLatitude, 0);
  EXPECT_EQ(g_bCheckPedestrianIntheCarForWpsPdr, 1);
}

TEST_F(EngineTest, RepeatedGpsFixTimeSkipsThePass) {
  g_bCheckPedestrianIntheCar = 0;  // a walker's fixes go through the position filter
  TrackGen track(1, 37.5, 127.0, 45, 1.4);
  auto fix = track.NextGps();
  EXPECT_EQ(Deliver(fix), 1);
  // Only the clock and the latitude change (1e-5 degrees is about 1.1 m). Repeats are recognised
  // by the fix time alone, packed as hour * 10000 + minute * 100 + second, so 12:34:56 is 123456.
  fix.systemTime += 300;
  fix.position[0] += 1e-5;
  EXPECT_EQ(Deliver(fix), 0);  // same hour, minute and second
  // The compensated record keeps the fix that was processed.
  EXPECT_NE(g_tCompensatedGpsDataInfo.dLatitude, fix.position[0]);
  EXPECT_EQ(Deliver(track.NextGps()), 1);
}

TEST_F(EngineTest, NoMoveLineIsWrittenWhateverTheDebugSwitch) {
  ASSERT_EQ(g_bEnableDebugMsg, 0);
  DeliveryGen gen(2);
  auto packet = gen.StillPacket();
  // Must appear as DOE 2 below: truncated, not rounded to the 3 that the unchanged packet gives.
  packet.ori[3] = 2.9f;
  LogLines log;
  EXPECT_EQ(Deliver(packet), 3);  // the first advice enters the normal state
  EXPECT_EQ(g_nPowerMode, 3);
  PdrStepInfo s;
  PDR_Speedometer_GetStepInfo(&s);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text,
            "[QUORIN] NOMOVE Time " + std::to_string(s.nNoMoveTime) +
                ", PowerMode 3, GPSWeakSignal 0, GPSFixTime 0, IsPedestrian 0, DOE 2\n");
  // The log line shows the inverse of this flag: 1 printed IsPedestrian 0, and 0 prints
  // IsPedestrian 1.
  g_bCheckPedestrianIntheCar = 0;
  Deliver(gen.StillPacket());
  PDR_Speedometer_GetStepInfo(&s);
  EXPECT_GT(s.nNoMoveTime, 0u);
  EXPECT_EQ(log.lines()[1].text,
            "[QUORIN] NOMOVE Time " + std::to_string(s.nNoMoveTime) +
                ", PowerMode 2, GPSWeakSignal 0, GPSFixTime 0, IsPedestrian 1, DOE 3\n");
}

TEST_F(EngineTest, DebugLinesFollowTheSwitch) {
  LogLines log;
  TrackGen track(1, 37.5, 127.0, 45, 1.4);
  Deliver(track.NextGps());
  Quorin_API_DeliverRotationStatus();
  EXPECT_TRUE(log.lines().empty());
  g_bEnableDebugMsg = 1;
  const PositionDataInfo before = g_tRawPositionDataInfo;
  Quorin_API_DeliverRotationStatus();
  EXPECT_EQ(std::memcmp(&before, &g_tRawPositionDataInfo, sizeof before), 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "[QUORIN] LCD is rotated!! g_iCurRotationMode: 1\n");
  // This call both writes its closing line and clears the switch; clearing first would silence a
  // line that follows the switch.
  Quorin_API_Finalize(QUORIN_API_MODE_MULTICLIENT);
  EXPECT_EQ(log.Count("[QUORIN] Quorin_Finalize() : g_hQuorinEngineLock Mutex is closed!!"), 1);
  EXPECT_EQ(g_bEnableDebugMsg, 0);  // the multi-client reset clears the switch
}

TEST_F(EngineTest, SmallCallsStoreTheirValues) {
  Quorin_API_DeliverWpsTTFF(1234);
  EXPECT_EQ(g_lWpsTTFF, 1234);
  Quorin_API_SupportInversePortraitMode(2);
  EXPECT_EQ(g_bSupportInversePortraitMode, 2);
  g_tStepInfo = StepInfo{0.7, 4.5, 12};
  double len = 0, speed = 0;
  int count = 0;
  Quorin_API_GetSpeedometerInfo(&len, &speed, &count);
  EXPECT_EQ(len, 0.7);
  EXPECT_EQ(speed, 4.5);
  EXPECT_EQ(count, 12);
  Quorin_API_SetFileLoggingStatus(1);
  EXPECT_EQ(g_bFileLoggingStatus, 1);
  // Set by hand so that the clearing is visible. It reaches beyond logging: with this flag at 0,
  // Quorin_SensorParsing feeds only the step detector until a valid GPS or Wi-Fi fix sets it
  // again.
  g_bDeliverListSyncAfterGpsFix = 1;
  Quorin_API_SetFileLoggingStatus(0);
  EXPECT_EQ(g_bFileLoggingStatus, 0);
  EXPECT_EQ(g_bDeliverListSyncAfterGpsFix, 0);
}

// A call made while another Quorin_API_ call is under way waits for it to finish.
TEST_F(EngineTest, ApiCallsAreTakenOneAtATime) {
  struct Probe {
    std::thread other;
    std::atomic<bool> otherDone{false};
    bool doneWhileInside = false;
  } probe;
  kq_log_set_capture(
      [](int, const char*, const char* text, void* ctx) {
        auto* p = static_cast<Probe*>(ctx);
        // The callback runs inside the outer API call. A joinable thread means the probe has
        // already started, so later lines don't start a second one.
        if (std::strncmp(text, "[QUORIN] NOMOVE", 15) != 0 || p->other.joinable()) return;
        p->other = std::thread([p] {
          Quorin_API_DeliverWpsTTFF(77);
          p->otherDone = true;
        });
        // The wait is bounded because the other call can't finish until this callback returns;
        // waiting for it without a limit, or joining here, would deadlock.
        for (int i = 0; i < 20000 && !p->otherDone; ++i) sched_yield();
        p->doneWhileInside = p->otherDone;
      },
      &probe);
  DeliveryGen gen(2);
  Deliver(gen.StillPacket());
  kq_log_set_capture(nullptr, nullptr);
  ASSERT_TRUE(probe.other.joinable());
  // The outer call has returned, so the waiting one can now complete and store its 77.
  probe.other.join();
  EXPECT_FALSE(probe.doneWhileInside);
  EXPECT_EQ(g_lWpsTTFF, 77);
}

TEST_F(EngineTest, NullArgumentsAreIgnored) {
  // The ignored calls answer differently: 0 for GPS, as for a repeated fix, 1 for Wi-Fi, as for a
  // refused fix, and -1 for sensor data.
  EXPECT_EQ(Quorin_API_DeliverGpsData(nullptr, nullptr, nullptr, 0, 1, 0), 0);
  EXPECT_EQ(Quorin_API_DeliverWpsData(nullptr, nullptr, 0, 1, 0), 1);
  Quorin_API_DeliverSvStatus(3, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Quorin_API_DeliverSensorData(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(Quorin_API_EncodeOutputData(nullptr, nullptr, nullptr, nullptr), 0);
  Quorin_API_GetSpeedometerInfo(nullptr, nullptr, nullptr);
}

}  // namespace
