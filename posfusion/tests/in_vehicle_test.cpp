// The in-vehicle tests, the Wi-Fi position selection, the satellite counters and the low-power
// advice, driven through deliveries where the behaviour shows there.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_fixture.h"
#include "posfusion/low_power.h"
#include "posfusion/pdr_pedometer.h"

namespace {

using posfusion::gen::DeliveryGen;
using posfusion::gen::GpsFix;
using posfusion::gen::Motion;
using posfusion::gen::TrackGen;
using posfusion::test::EngineTest;

// Starts with the evidence counters at zero, so that the tests can expect a change on an exact
// pass. Table tests call SetUp and TearDown themselves for each row, on top of the framework's own
// calls, so both have to bear being repeated. The track generator is not restarted between rows;
// its fix times run on, which matters because a repeated fix time skips the pass.
class InVehicleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_nCountForWalkingEvidence = 0;
    g_nCountForWpsWalkingEvidence = 0;
    g_nCountForWpsStillTime = 0;
    g_nCountForChainArbitration = 0;
    g_iLastGpsPassState = 0;
  }
  // One GPS pass with the GPS speed (km/h) and the steps' speed (km/h) of the chain's summary.
  int Pass(float gpsSpeed, double pdrSpeed, float accuracy = 20) {
    GpsFix f = m_track.NextGps(accuracy);
    f.motion[1] = gpsSpeed;
    SensorInfo s{};
    s.dSpeed = pdrSpeed;
    s.nSpeedoMeterCount = pdrSpeed != 0 ? 2 : 0;
    // The pass consumes this summary, so it has to be set anew before every delivery.
    g_tSensorInfoForGpsPdr = s;
    return Deliver(f);
  }
  // Only the return value is of interest: the tests expect 1 while the user walks and 0 during a
  // ride.
  static int Output() {
    double pos[3];
    float motion[3];
    int valid, fourth;
    return Quorin_API_EncodeOutputData(pos, motion, &valid, &fourth);
  }
  TrackGen m_track{3, 37.5, 127.0, 0, 1.0};
};

TEST_F(InVehicleTest, HighGpsSpeedWhileWalkingDeclaresAVehicle) {
  struct Row {
    const char* name;
    std::vector<float> speeds;
    std::vector<int> M;  // high-speed count after each fix
    int BM, F;           // after the last fix
  };
  // A 40 km/h fix adds 2 to the count and a 55 km/h fix adds 3, with a cap at 4: 40 then 55 would
  // make 5 but gives 4. The count alone does not decide: after the second 40 km/h fix it is
  // already 4 and the user still counts as walking, while 55 km/h as the second fix declares the
  // vehicle at once.
  const Row rows[] = {
      {"40 km/h three times", {40, 40, 40}, {2, 4, 4}, 1, 1},
      {"55 km/h after an earlier sign", {40, 55}, {2, 4}, 1, 1},
      {"55 km/h from nothing", {55}, {3}, 0, 0},
      {"walking pace", {5, 5, 5}, {0, 0, 0}, 0, 0},
  };
  for (const Row& r : rows) {
    SetUp();
    Pass(0, 0);  // the first valid fix resets the PDR state; then the user walks
    // The engine starts out with the user riding, so walking has to be set by hand before the
    // speeds are fed.
    g_bCheckPedestrianIntheCar = 0;
    for (size_t i = 0; i < r.speeds.size(); ++i) {
      Pass(r.speeds[i], 4);
      EXPECT_EQ(g_nCountforOverGpsSpeedTHMax, r.M[i]) << r.name << " fix " << i;
      // The verdict must not come early; the one after the last fix is compared with F below the
      // loop.
      if (i + 1 < r.speeds.size()) {
        EXPECT_EQ(g_bCheckPedestrianIntheCar, 0) << r.name << " fix " << i;
      }
    }
    EXPECT_EQ(g_bCheckOverGpsSpeedTHMax, r.BM) << r.name;
    EXPECT_EQ(g_bCheckPedestrianIntheCar, r.F) << r.name;
    EXPECT_EQ(PDR_Speedometer_GetPedestrianBoardingMode(), r.F) << r.name;
    EXPECT_EQ(Output(), 1 - r.F) << r.name;
    TearDown();
  }
}

TEST_F(InVehicleTest, StepsFasterThanTheGpsEndARide) {
  struct Row {
    const char* name;
    float gps, accuracy;
    double pdr;
    int stopped;
    int passesToWalk;  // 0: still riding after five
  };
  // In the first row the steps lead by 4 - 2 = 2 km/h and the ride ends on the third pass. Each
  // other row spoils one condition: the standing flag, the accuracy, the lead (only 0.5 km/h) or
  // the low GPS speed.
  const Row rows[] = {
      {"steps lead the GPS by 2 km/h", 2, 20, 4, 0, 3},
      {"the steps say the user stands", 2, 20, 4, 1, 0},
      {"poor accuracy", 2, 80, 4, 0, 0},
      {"GPS as fast as the steps", 4, 20, 4.5, 0, 0},
      {"GPS at vehicle speed", 12, 20, 4, 0, 0},
  };
  for (const Row& r : rows) {
    SetUp();
    ASSERT_EQ(g_bCheckPedestrianIntheCar, 1);
    int walkedAt = 0;
    // The loop stops at the first walking verdict, so walkedAt holds the number of that pass, or
    // stays 0 if five passes were not enough.
    for (int pass = 1; pass <= 5 && walkedAt == 0; ++pass) {
      // Written again before each pass, so that nothing a pass does to the flag can carry over
      // into the next.
      g_bCheckStopWithStepStatusLT = r.stopped;
      Pass(r.gps, r.pdr, r.accuracy);
      if (g_bCheckPedestrianIntheCar == 0) walkedAt = pass;
    }
    EXPECT_EQ(walkedAt, r.passesToWalk) << r.name;
    EXPECT_EQ(Output(), walkedAt != 0 ? 1 : 0) << r.name;
    TearDown();
  }
}

TEST_F(InVehicleTest, WifiTestFromTheSpeedWindow) {
  // No deliveries here: the test's inputs are set directly in the globals. SetUp left the last GPS
  // pass state at 0, so the Wi-Fi test gives the verdict and not the GPS one.
  g_bCheckRunningWpsPdrMode = 1;
  g_iCompensationModeSelection = 2;
  g_tRawPositionDataInfo.nValid = 1;
  // Riding: three passes with the steps 2 km/h ahead of the Wi-Fi speed end it.
  g_dMeanWpsSpeed = 2;
  g_tSensorInfo.dSpeed = 4;
  // Each call counts as a pass and moves the counters, so the equal calls are not redundant; the
  // third one ends the ride.
  EXPECT_EQ(Quorin_CheckPedestrianInTheCar(), 1);
  EXPECT_EQ(Quorin_CheckPedestrianInTheCar(), 1);
  EXPECT_EQ(Quorin_CheckPedestrianInTheCar(), 0);
  EXPECT_EQ(g_bCheckPedestrianIntheCarForWpsPdr, 0);
  // Walking: a fast Wi-Fi speed with good HPEs while the steps stand builds the over-speed count.
  g_dMeanWpsSpeed = 25;
  g_dMeanWpsHpe = 100;
  g_tSensorInfo.dSpeed = 0;
  g_bCheckStopWithStepStatusLT = 1;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Quorin_CheckPedestrianInTheCar(), 0) << i;
  // The fifth call turns the verdict, and the counter then stands at 4, not 5.
  EXPECT_EQ(Quorin_CheckPedestrianInTheCar(), 1);
  EXPECT_EQ(g_nCountforOverGpsSpeedTH, 4);
  // Lying still without usable Wi-Fi: a vehicle is assumed after the still-time limit.
  g_bCheckPedestrianIntheCarForWpsPdr = 0;
  // Clears what the fast-speed part left behind, so that only the still time can turn the verdict,
  // which it does on call 480.
  g_nCountforOverGpsSpeedTH = 0;
  g_dMeanWpsHpe = 600;
  for (int i = 0; i < 479; ++i) ASSERT_EQ(Quorin_CheckPedestrianInTheCarWithWpsPdr(), 0) << i;
  EXPECT_EQ(Quorin_CheckPedestrianInTheCarWithWpsPdr(), 1);
}

TEST_F(InVehicleTest, WifiPassesFollowTheGpsVerdictWhileItHasAFix) {
  g_bCheckRunningGpsPdrMode = 1;
  g_bCheckRunningWpsPdrMode = 1;
  g_iLastGpsPassState = 1;
  g_iCompensationModeSelection = 2;
  g_bCheckWalkingSeenSinceGpsStart = 1;
  g_bCheckPedestrianIntheCar = 1;
  g_bCheckPedestrianIntheCarForWpsPdr = 0;
  // The two flags start out different, so finding them equal afterwards shows that the Wi-Fi flag
  // was taken from the GPS one.
  EXPECT_EQ(Quorin_CheckPedestrianInTheCar(), 1);
  EXPECT_EQ(g_bCheckPedestrianIntheCarForWpsPdr, 1);
  g_bCheckPedestrianIntheCar = 0;
  EXPECT_EQ(Quorin_CheckPedestrianInTheCar(), 0);
  EXPECT_EQ(g_bCheckPedestrianIntheCarForWpsPdr, 0);
  // Without a fix in the last GPS pass the Wi-Fi test decides.
  g_iLastGpsPassState = 0;
  g_bCheckPedestrianIntheCarForWpsPdr = 1;
  g_dMeanWpsSpeed = 15;
  g_bCheckPedestrianIntheCar = 0;
  EXPECT_EQ(Quorin_CheckPedestrianInTheCar(), 1);
  // The verdict is not copied back: the Wi-Fi side says riding and the GPS flag stays at walking.
  EXPECT_EQ(g_bCheckPedestrianIntheCar, 0);
}

TEST_F(InVehicleTest, WifiPositionSelection) {
  struct Row {
    const char* name;
    int filterInitialised, valid;
    double hpe;
    int firstFilter, wifiInVehicle;
    int gpsState;
    double rawAccuracy, compensatedAccuracy;
    int firstFilterAfter;
    bool becomesPrevious;
  };
  // The raw accuracy takes one of two fixed values, 10 for a usable fix and 128 otherwise, while
  // the HPE goes to the compensated accuracy. When walking with the filter running, an HPE of 450
  // is replaced by the 60 of the previous fix; when riding, the 450 stands and the first-filter
  // flag is cleared.
  const Row rows[] = {
      {"first usable fix", 0, 1, 90, 0, 0, 1, 10, 90, 1, true},
      {"usable fix, filter running", 1, 1, 90, 1, 0, 1, 10, 90, 1, true},
      {"HPE 450", 1, 1, 450, 1, 0, 0, 128, 60, 1, false},
      {"HPE 0 counts as 750", 1, 1, 0, 1, 0, 0, 128, 60, 1, false},
      {"HPE 450 while riding", 1, 1, 450, 1, 1, 0, 128, 450, 0, false},
      {"invalid fix", 1, 0, 90, 1, 0, 0, 128, 90, 1, false},
      {"no usable fix yet", 0, 1, 500, 0, 0, 0, 128, 500, 0, false},
  };
  for (const Row& r : rows) {
    SetUp();
    // Marker values that no row uses: 60 may turn up as the compensated accuracy, but 37.4 must
    // never replace the latitude of the current fix.
    g_PrevWpsDataInfo.dHpe = 60;
    g_PrevWpsDataInfo.dLatitude = 37.4;
    WpsDataInfo& X = g_WpsDataInfo;
    X = WpsDataInfo{2011, 101500, 37.51, 127.02, 6, {}, r.hpe, r.valid, 123456};
    g_bFlagKinematicFilterInitializedForWpsPdr = r.filterInitialised;
    g_bCheckFirstFilterInitForWpsPdr = r.firstFilter;
    g_bCheckPedestrianIntheCarForWpsPdr = r.wifiInVehicle;
    // Neither expected state is -1, so a selection that left the flag unwritten would show.
    g_iFlagGPSState = -1;
    std::memset(&g_tRawPositionDataInfo, 0, sizeof g_tRawPositionDataInfo);
    PositionSelectionForMultiClient(2);
    EXPECT_EQ(g_iFlagGPSState, r.gpsState) << r.name;
    EXPECT_EQ(g_tRawPositionDataInfo.dAccuracy, r.rawAccuracy) << r.name;
    EXPECT_EQ(g_tRawPositionDataInfo.dLatitude, 37.51) << r.name;
    EXPECT_EQ(g_tRawPositionDataInfo.nUtcTime, 101500) << r.name;
    EXPECT_EQ(g_tCompensatedWpsDataInfo.dAccuracy, r.compensatedAccuracy) << r.name;
    EXPECT_EQ(g_bCheckFirstFilterInitForWpsPdr, r.firstFilterAfter) << r.name;
    // A usable fix replaces the previous one as a whole; any other leaves the older fix in place
    // for later fallbacks.
    EXPECT_EQ(std::memcmp(&g_PrevWpsDataInfo, &X, sizeof X) == 0, r.becomesPrevious) << r.name;
    TearDown();
  }
  // Selection in mode 1 must leave the raw position untouched, byte for byte.
  PositionDataInfo before = g_tRawPositionDataInfo;
  PositionSelectionForMultiClient(1);
  EXPECT_EQ(std::memcmp(&before, &g_tRawPositionDataInfo, sizeof before), 0);
}

TEST_F(InVehicleTest, SatelliteReportsCountWeakSignalAndFixes) {
  struct Row {
    const char* name;
    std::vector<float> snr;  // as delivered
    uint32_t used;
    uint32_t weak, fix;  // counts after the report
  };
  // The order of the rows matters, because the counts carry over from one report to the next. The
  // strongest four of the second row are 35, 32, 28 and 25, with mean 120 / 4 = 30, which is not
  // weak; the third row has 119 / 4 = 29.75, which is. A report with satellites used raises the
  // fix count and clears the weak count, and a strong one without any clears both.
  const Row rows[] = {
      {"3 strong satellites are weak", {50, 50, 50}, 0, 1, 0},
      {"mean of the strongest 4 is 30", {25, 10, 35, 28, 32}, 0, 0, 0},
      {"mean just below 30", {24, 35, 28, 32}, 0, 1, 0},
      {"weak again", {1, 2, 3, 4, 5}, 0, 2, 0},
      {"used in a fix", {1, 2}, 1, 0, 1},
      {"used in a fix again", {1, 2}, 0x10, 0, 2},
      {"no fix, strong", {40, 40, 40, 40}, 0, 0, 0},
  };
  for (const Row& r : rows) {
    std::vector<float> snr = r.snr;
    const int n = static_cast<int>(snr.size());
    std::vector<int32_t> prn(n, 1);
    std::vector<float> zero(n, 0);
    // Any bit in the third mask counts as used in a fix, as the rows with 1 and 0x10 show.
    const uint32_t masks[3] = {0, 0, r.used};
    Quorin_API_DeliverSvStatus(n, prn.data(), snr.data(), zero.data(), zero.data(), masks);
    EXPECT_EQ(g_nWeakSignalTime, r.weak) << r.name;
    EXPECT_EQ(g_nGPSFixTime, r.fix) << r.name;
  }
}

TEST_F(InVehicleTest, LowPowerAdviceAfterLyingStill) {
  DeliveryGen gen(11);
  EXPECT_EQ(Deliver(gen.Packet(Motion{})), 3);  // the first advice enters the normal state
  EXPECT_EQ(Deliver(gen.Packet(Motion{})), 2);
  PdrStepInfo step{};
  int packets = 0;
  // The no-move time is read back from the step counter, not worked out from the number of
  // packets. The bound of 1000 ends the loop if the time never gets there, and the assertion after
  // it then fails.
  do {
    ASSERT_EQ(Deliver(gen.StillPacket()), 2) << packets;
    PDR_Speedometer_GetStepInfo(&step);
  } while (++packets < 1000 && step.nNoMoveTime < 181000);
  ASSERT_GE(step.nNoMoveTime, 181000u);
  EXPECT_EQ(Deliver(gen.StillPacket()), 2);  // still without a steady fix or weak signal

  const int32_t prn[4] = {1, 2, 3, 4};
  float snr[4] = {40, 40, 40, 40};
  const float zero[4] = {};
  const uint32_t masks[3] = {0, 0, 0xF};
  // Lying still was not enough by itself. These reports build up the fix count, and the strong
  // signal keeps the weak count at 0, so it is the steady fix that lets the advice change.
  for (int i = 0; i < 11; ++i) Quorin_API_DeliverSvStatus(4, prn, snr, zero, zero, masks);
  // Changes are announced once: 1 on entering low power, then 0 while it lasts; 3 on returning to
  // normal, then 2.
  EXPECT_EQ(Deliver(gen.StillPacket()), 1);
  EXPECT_EQ(g_nPowerMode, 1);
  EXPECT_EQ(Deliver(gen.StillPacket()), 0);
  EXPECT_EQ(Deliver(gen.StillPacket()), 0);

  int advice = 0;
  // Motion need not end low power on its first packet, so packets are fed until the advice is no
  // longer 0, fifty at most.
  for (int i = 0; i < 50 && advice == 0; ++i) advice = Deliver(gen.Packet(Motion{}));
  EXPECT_EQ(advice, 3);
  // Leaving low power clears the fix count, so the eleven earlier reports cannot help to enter it
  // again.
  EXPECT_EQ(g_nGPSFixTime, 0u);
  EXPECT_EQ(Deliver(gen.Packet(Motion{})), 2);
}

}  // namespace
