// The compensation pass, the speed and heading fusion and the position filter, driven through GPS
// deliveries with the chain's sensor summary set by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine_fixture.h"
#include "posfusion/compensation.h"
#include "posfusion/declination.h"
#include "posfusion/position_filter.h"
#include "posfusion/position_output.h"
#include "posfusion/quorin_math.h"

namespace {

using posfusion::gen::GpsFix;
using posfusion::gen::TrackGen;
using posfusion::test::EngineTest;

constexpr double kDegToRad = 0.017453292519943295;

// A summary of a walker holding the phone level: steps at speed km/h, azimuth, trusted attitude.
SensorInfo Walking(double speed, double azimuth, int accuracy = 3) {
  SensorInfo s{};
  s.dSpeed = speed;
  s.nGravitySensorCount = 8;
  s.nMagneticSensorCount = 4;
  s.nSpeedoMeterCount = 2;
  s.dMeanAccZ = 9.8;
  s.dVarAccX = s.dVarAccY = 0.05;
  s.dAzimuth = azimuth;
  s.dPitch = 10;
  s.nOrientationAccuracy = accuracy;
  return s;
}

class FusionTest : public EngineTest {
 protected:
  // The passes here are a walker's: the in-vehicle test starts from walking.
  void SetUp() override {
    EngineTest::SetUp();
    g_bCheckPedestrianIntheCar = 0;
    g_bCheckPedestrianIntheCarForWpsPdr = 0;
  }
  // One GPS pass: the chain summary, then the fix.
  int Pass(const GpsFix& f, const SensorInfo& summary, int flag = 1) {
    g_tSensorInfoForGpsPdr = summary;
    return Deliver(f, flag);
  }
  // A fix at (lat, lon), 1 s after the previous one.
  GpsFix FixAt(double lat, double lon, float accuracy = 8, float heading = 90, float speed = 3.6f) {
    GpsFix f = m_track.NextGps(accuracy);
    f.position[0] = lat;
    f.position[1] = lon;
    f.motion[0] = heading;
    f.motion[1] = speed;
    return f;
  }
  TrackGen m_track{7, 37.5, 127.0, 90, 1.0};
};

TEST_F(FusionTest, WeightingFactors) {
  EXPECT_NEAR(Quorin_SpeedFusionWeightingFactor(3.65), 0.5, 1e-12);
  EXPECT_NEAR(Quorin_HeadingFusionWeightingFactor(15), 0.5, 1e-12);
  EXPECT_EQ(Quorin_SpeedFusionWeightingFactor(1.85), 0);
  EXPECT_EQ(Quorin_SpeedFusionWeightingFactor(5.45), 1);
  EXPECT_EQ(Quorin_HeadingFusionWeightingFactor(6), 0);
  EXPECT_EQ(Quorin_HeadingFusionWeightingFactor(24), 1);
}

TEST_F(FusionTest, SpeedFusion) {
  struct Row {
    int filterInitialised;
    double gps, pdr, fused;
  };
  const Row rows[] = {
      {1, 5, 4, 4},
      {1, 6, 5.8, 5.8},
      {1, 6, 5, 6},
      {1, 6, 0, 6},                    // PDR unless GPS leads above 5.39
      {0, 2, 4, 0.85 * 4 + 0.15 * 2},  // before the filter: a blend
  };
  for (const Row& r : rows) {
    g_iFlagGPSState = 1;
    g_bFlagKinematicFilterInitializedForGpsPdr = r.filterInitialised;
    g_tRawPositionDataInfo.dSpeed = r.gps;
    g_tSensorInfo.dSpeed = r.pdr;
    FuseSpeed_GPSPDR();
    EXPECT_DOUBLE_EQ(g_tCurrentMeasurementForGpsPdr.dSpeed, r.fused) << r.gps << " " << r.pdr;
    EXPECT_EQ(g_iFlagFusionSpeedState, 3);
    EXPECT_EQ(g_iFlagPedestrianState, 2);
  }
  // Both at rest: standing.
  g_tRawPositionDataInfo.dSpeed = 0;
  g_tSensorInfo.dSpeed = 0;
  FuseSpeed_GPSPDR();
  EXPECT_EQ(g_bFlagPDRStopped, 1);
  EXPECT_EQ(g_iFlagPedestrianState, 1);
  // Without a fix only a PDR speed with a trusted heading counts.
  g_iFlagGPSState = 0;
  g_iFlagPDRSpeedState = 1;
  g_tSensorInfo.dSpeed = 4;
  FuseSpeed_GPSPDR();
  EXPECT_EQ(g_iFlagFusionSpeedState, 0);
  EXPECT_EQ(g_iFlagPedestrianState, 0);
  g_iFlagPDRSpeedState = 2;
  FuseSpeed_GPSPDR();
  EXPECT_EQ(g_iFlagFusionSpeedState, 2);
  EXPECT_EQ(g_tCurrentMeasurementForGpsPdr.dSpeed, 4);
}

TEST_F(FusionTest, FilteredHeadingIsHeldBetweenGpsAndPdr) {
  struct Row {
    double filtered, expected;
  };
  // GPS 10, PDR with declination 350: the filtered heading may lie between them (0), else it is
  // brought back to the nearer source.
  const Row rows[] = {{20, 10}, {0, 0}, {340, 350}};
  for (const Row& r : rows) {
    g_iFlagGPSState = 1;
    g_tRawPositionDataInfo.dSpeed = 10;
    g_tRawPositionDataInfo.dHeading = 10;
    g_dHeadingPDR = 350;
    g_dMagneticDeclinationAngle = 0;
    g_iFlagPDRHeadingRateState = 1;
    g_dHeadingRatePDR = 0;
    g_bFlagHeadingFilterInitialized = 1;
    g_XH_Matrix[0] = r.filtered;
    g_XH_Matrix[1] = g_XH_Matrix[2] = 0;
    std::memset(g_PH_Matrix, 0, sizeof g_PH_Matrix);  // a certain state over a zero step stays put
    g_dDeltaTime = 0;
    FuseHeading_GPSPDR();
    EXPECT_DOUBLE_EQ(g_tCurrentMeasurementForGpsPdr.dHeading, r.expected) << r.filtered;
    EXPECT_DOUBLE_EQ(g_XH_Matrix[0], r.expected);
    EXPECT_EQ(g_iFlagFusionHeadingState, 3);
  }
  // The first pass with a rate starts the filter at the GPS heading.
  g_bFlagHeadingFilterInitialized = 0;
  g_dMagneticDeclinationAngle = -8;
  FuseHeading_GPSPDR();
  EXPECT_EQ(g_tCurrentMeasurementForGpsPdr.dHeading, 10);
  EXPECT_EQ(g_bFlagHeadingFilterInitialized, 1);
  EXPECT_EQ(g_PH_Matrix[4], 100);
  EXPECT_EQ(g_dHeadingPDRDecCorr, 342);
  // Slow: the trusted PDR heading with declination.
  g_tRawPositionDataInfo.dSpeed = 3;
  g_iFlagPDRHeadingState = 2;
  FuseHeading_GPSPDR();
  EXPECT_EQ(g_tCurrentMeasurementForGpsPdr.dHeading, 342);
  EXPECT_EQ(g_iFlagFusionHeadingState, 2);
}

TEST_F(FusionTest, PdrHeadingFollowsTheScreenRotation) {
  struct Row {
    int rotation, inverse;
    double expected;
  };
  const Row rows[] = {{1, 0, 100}, {2, 0, 190}, {3, 0, 100}, {3, 1, 280},
                      {3, 2, 55},  {4, 0, 10},  {7, 0, 55}};
  for (const Row& r : rows) {
    g_dHeadingPDR = 55;  // the previous heading
    g_iCurRotationMode = static_cast<int16_t>(r.rotation);
    g_bSupportInversePortraitMode = r.inverse;
    // Rotation 1 and 3 keep their pitch limit; the device reads level along its own axes.
    ASSERT_EQ(Pass(FixAt(37.5, 127.0), Walking(4, 100)), 1);
    EXPECT_DOUBLE_EQ(g_dHeadingPDR, r.expected) << r.rotation << " " << r.inverse;
  }
}

TEST_F(FusionTest, HeadingTrustDependsOnHowTheDeviceIsHeld) {
  g_iCurRotationMode = 1;
  struct Row {
    const char* name;
    double pitch, accX, varX;
    int usable, state;
  };
  const Row rows[] = {
      {"level", 10, 0, 0.05, 1, 2},
      {"steep", 85, 0, 0.05, 1, 1},
      {"tilted sideways, with a fix", 10, 0.3 * 9.8 / std::sqrt(1 - 0.09), 0.05, 1, 1},
      {"shaking", 10, 0, 0.5, 1, 1},
      {"no fix: always used", 85, 0, 5, 0, 2},
  };
  for (const Row& r : rows) {
    SensorInfo s = Walking(4, 100);
    s.dPitch = r.pitch;
    s.dMeanAccX = r.accX;
    s.dVarAccX = r.varX;
    Pass(FixAt(37.5, 127.0), s, r.usable);
    EXPECT_EQ(g_iFlagPDRHeadingState, r.state) << r.name;
  }
  // A summary without any acceleration gives no direction: not trusted.
  SensorInfo s = Walking(4, 100);
  s.dMeanAccZ = 0;
  Pass(FixAt(37.5, 127.0), s);
  EXPECT_EQ(g_iFlagPDRHeadingState, 1);
}

TEST_F(FusionTest, AGpsPassKeepsTheHeadingOfOrientationAccuracy0) {
  g_iCurRotationMode = 1;
  Pass(FixAt(37.5, 127.0), Walking(4, 100, 0));
  EXPECT_EQ(g_dHeadingPDR, 100);
  EXPECT_EQ(g_iFlagPDRHeadingState, 2);
}

TEST_F(FusionTest, HeadingRateAndItsLoss) {
  g_iCurRotationMode = 1;
  GpsFix f = FixAt(37.5, 127.0);
  Pass(f, Walking(4, 350));
  f = FixAt(37.5, 127.0);
  f.systemTime += 1000;  // 2 s later
  Pass(f, Walking(4, 10));
  EXPECT_DOUBLE_EQ(g_dHeadingRatePDR, 10);  // +20 degrees across north in 2 s
  EXPECT_EQ(g_iFlagPDRHeadingRateState, 1);
  g_bFlagHeadingFilterInitialized = 1;
  SensorInfo noHeading = Walking(4, 10);
  noHeading.nMagneticSensorCount = 0;
  Pass(FixAt(37.5, 127.0), noHeading);
  EXPECT_EQ(g_dHeadingRatePDR, 0);
  EXPECT_EQ(g_iFlagPDRHeadingRateState, 0);
  EXPECT_EQ(g_bFlagHeadingFilterInitialized, 0);
}

TEST_F(FusionTest, HeadingQualityWithoutAFixIsHeldForTheAccuracy) {
  Pass(FixAt(37.5, 127.0), Walking(4, 90));
  SensorInfo shaking = Walking(4, 90);
  shaking.dVarAccX = 5;  // beyond even the limit without a fix
  for (int i = 1; i <= 3; ++i) {
    Pass(FixAt(37.5, 127.0), shaking, 0);
    EXPECT_EQ(g_iFlagPDRHeadingStateForAccuracy, 2) << i;
    EXPECT_EQ(g_iFlagPDRHeadingState, 2) << i;
  }
  Pass(FixAt(37.5, 127.0), shaking, 0);  // the fourth pass in a row with an untrusted heading
  EXPECT_EQ(g_iFlagPDRHeadingStateForAccuracy, 1);
}

TEST_F(FusionTest, TimeStepAndStopState) {
  GpsFix f = FixAt(37.5, 127.0);
  Pass(f, Walking(4, 90));
  EXPECT_EQ(g_dDeltaTime, 1);
  f = FixAt(37.5, 127.0);
  f.systemTime += 500;
  Pass(f, Walking(4, 90));
  EXPECT_DOUBLE_EQ(g_dDeltaTime, 1.5);
  EXPECT_EQ(g_tSensorInfoForGpsPdr.nSpeedoMeterCount, 0) << "the pass consumes the chain summary";

  // Without a fix the speed fusion leaves the stop state to the steps.
  Pass(FixAt(37.5, 127.0), Walking(0, 90), 0);
  EXPECT_EQ(g_bFlagPDRStopped, 0);
  Pass(FixAt(37.5, 127.0), Walking(0, 90), 0);
  EXPECT_EQ(g_bFlagPDRStopped, 1);
  Pass(FixAt(37.5, 127.0), Walking(0, 90), 0);
  EXPECT_EQ(g_bFlagPDRStopped, 1);
  EXPECT_EQ(g_iFlagPDRHeadingState, 2) << "without a usable fix the heading is used";
  Pass(FixAt(37.5, 127.0), Walking(3, 90), 0);
  EXPECT_EQ(g_bFlagPDRStopped, 0);

  // A repeated fix time skips the pass.
  const GpsFix again = FixAt(37.5, 127.0);
  Pass(again, Walking(3, 90));
  EXPECT_EQ(Pass(again, Walking(3, 90)), 0);
}

TEST_F(FusionTest, FirstUsableFixStartsTheFilterThere) {
  EXPECT_EQ(Quorin_GetDeclination(), 0);
  Pass(FixAt(37.5, 127.0), Walking(4, 90), 0);  // no usable fix: nothing starts
  EXPECT_EQ(g_bFlagKinematicFilterInitializedForGpsPdr, 0);
  EXPECT_EQ(g_tCompensatedGpsDataInfo.dAccuracy, 0);

  const GpsFix f = FixAt(37.5001, 127.0002, 6.5f);
  Pass(f, Walking(4, 90));
  EXPECT_EQ(g_bFlagKinematicFilterInitializedForGpsPdr, 1);
  const double llh[3] = {f.position[0] * kDegToRad, f.position[1] * kDegToRad, f.position[2]};
  double xyz[3];
  Quorin_LLH2XYZ(xyz, llh);
  EXPECT_EQ(g_tCurrentMeasurementForGpsPdr.dRefX, xyz[0]);
  EXPECT_EQ(g_tCurrentMeasurementForGpsPdr.dRefZ, xyz[2]);
  EXPECT_EQ(g_tCompensatedGpsDataInfo.dLatitude, f.position[0]);
  EXPECT_EQ(g_tCompensatedGpsDataInfo.dAccuracy, 6.5);
  EXPECT_EQ(g_tCompensatedGpsDataInfo.nValid, 1);
  const double d =
      Quorin_CalcDeclination(f.position[2], f.position[0], f.position[1], f.fixTime[0]);
  EXPECT_EQ(Quorin_GetDeclination(), d);
}

TEST_F(FusionTest, FixAccuracySetsThePositionNoise) {
  Pass(FixAt(37.5, 127.0), Walking(3.6, 90));
  g_bCheckValidityPDR = 1;  // steps seen (the first valid fix reset the PDR state)
  const GpsFix f = FixAt(37.5, 127.00002, 10.0f);
  // The same step by hand: 0.05 x 10^2 = 5 m^2 on the position, 0.0009 on the velocity.
  double x[3], P[9];
  std::memcpy(x, &g_tCurrentStateForGpsPdr.dState[0], sizeof x);
  std::memcpy(P, g_PE_Matrix_GpsPdr, sizeof P);
  Pass(f, Walking(3.6, 90));
  const Measurement& m = g_tCurrentMeasurementForGpsPdr;
  const double v = m.dSpeed / 3.6, h = m.dHeading * kDegToRad;
  const double H[6] = {1, 0, 0, 0, 1, 0}, R[4] = {5, 0, 0, 0.0009},
               z[2] = {m.dEast, v * std::sin(h)};
  Quorin_KalmanFilter(x, P, 100, H, R, 1.0, z, 1, 1, 0);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(g_tCurrentStateForGpsPdr.dState[i], x[i]) << i;
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(g_PE_Matrix_GpsPdr[i], P[i]) << i;
  EXPECT_EQ(g_iFlagOutputPositionState, 4);
}

TEST_F(FusionTest, AccuracyGrowsInAnOutageOnlyInPowerMode2) {
  Pass(FixAt(37.5, 127.0, 8), Walking(3.6, 90, 1));
  g_bCheckValidityPDR = 1;
  for (int powerMode : {2, 0}) {
    g_nPowerMode = powerMode;
    double previous = g_tCompensatedGpsDataInfo.dAccuracy;
    for (int i = 0; i < 5; ++i) {
      Pass(FixAt(37.5, 127.0), Walking(3.6, 90, 1), 0);
      ASSERT_EQ(g_iFlagPDRHeadingStateForAccuracy, 2);
      ASSERT_EQ(g_tCompensatedGpsDataInfo.dSpeed, 3.6);
      const double a = g_tCompensatedGpsDataInfo.dAccuracy;
      // 1 m/s, heading spread 20 degrees: sqrt(0.04 + (20 x 3.14 / 180)^2) per second.
      EXPECT_NEAR(a - previous, powerMode == 2 ? 0.402 : 0, 0.001) << powerMode << " " << i;
      EXPECT_EQ(g_iFlagOutputPositionState, 3);
      previous = a;
    }
  }
}

class OutageRecovery : public FusionTest, public ::testing::WithParamInterface<double> {};

TEST_P(OutageRecovery, AFarFixAfterALongOutageRestartsTheFilter) {
  const double offset = GetParam();  // metres north of the last dead-reckoned position
  Pass(FixAt(37.5, 127.0), Walking(3.6, 90));
  g_bCheckValidityPDR = 1;
  const double ref0 = g_tCurrentMeasurementForGpsPdr.dRefX;
  for (int i = 0; i < 30; ++i) Pass(FixAt(37.5, 127.0), Walking(3.6, 90), 0);
  ASSERT_EQ(g_tCurrentMeasurementForGpsPdr.dRefX, ref0);
  const double lat = g_tCompensatedGpsDataInfo.dLatitude + offset / 111000.0;
  const double lon = g_tCompensatedGpsDataInfo.dLongitude;
  Pass(FixAt(lat, lon), Walking(3.6, 90));
  if (offset > 10) {
    EXPECT_NE(g_tCurrentMeasurementForGpsPdr.dRefX, ref0);
    EXPECT_NEAR(g_tCompensatedGpsDataInfo.dLatitude, lat, 1e-8);
  } else {
    EXPECT_EQ(g_tCurrentMeasurementForGpsPdr.dRefX, ref0);
  }
}

INSTANTIATE_TEST_SUITE_P(Distance, OutageRecovery, ::testing::Values(25.0, 5.0));

TEST_F(FusionTest, HeadingOfAStillValidFixIsTheFilteredOne) {
  Pass(FixAt(37.5, 127.0, 8, 45, 5), Walking(4, 120));
  g_bCheckValidityPDR = 1;
  Pass(FixAt(37.5, 127.0, 8, 0, 0), Walking(0, 120));
  ASSERT_EQ(g_bFlagKinematicFilterInitializedForGpsPdr, 1);
  double pos[3];
  float motion[3];
  int valid = 0;
  g_iCompensationModeSelection = 1;
  Quorin_EncodeOutputData(pos, motion, &valid);
  EXPECT_FLOAT_EQ(motion[0], static_cast<float>(g_tCompensatedGpsDataInfo.dHeading));
  EXPECT_NEAR(motion[0], 120 + g_dMagneticDeclinationAngle, 1e-4);
  EXPECT_EQ(valid, 1);
  // A fix that reports a heading hands it out as it is.
  Pass(FixAt(37.5, 127.0, 8, 33, 0), Walking(0, 120));
  g_iCompensationModeSelection = 1;
  Quorin_EncodeOutputData(pos, motion, &valid);
  EXPECT_EQ(motion[0], 33);
}

TEST_F(FusionTest, ARunawayAccuracyStaysFiniteInTheOutput) {
  Pass(FixAt(37.5, 127.0), Walking(4, 90));
  g_tCompensatedGpsDataInfo.dAccuracy = 1e300;
  g_tCompensatedGpsDataInfo.dSpeed = -1e200;
  double pos[3];
  float motion[3];
  int valid;
  g_iCompensationModeSelection = 1;
  Quorin_EncodeOutputData(pos, motion, &valid);
  EXPECT_EQ(motion[2], FLT_MAX);
  EXPECT_EQ(motion[1], -FLT_MAX);
}

TEST_F(FusionTest, AWifiFixWithNothingToStartFromPassesThrough) {
  Deliver(m_track.NextWps(600));
  g_tSensorInfoForWpsPdr = Walking(4, 90);
  g_iCompensationModeSelection = 2;
  ASSERT_EQ(Quorin_ProcessOfPositionCompensation(), 1);
  EXPECT_EQ(g_iFlagOutputPositionState, 1);
  EXPECT_EQ(g_tCompensatedWpsDataInfo.dAccuracy, 600);
  EXPECT_EQ(g_bFlagKinematicFilterInitializedForWpsPdr, 0);
  EXPECT_EQ(g_tSensorInfoForWpsPdr.nSpeedoMeterCount, 0);
}

TEST_F(FusionTest, WifiAccuracyAtHpe450NeverExceeds450) {
  // Wi-Fi only: a usable fix passes through; later fixes at 450 m are dead-reckoned from it and
  // grow the accuracy to 450 at most.
  const auto usable = m_track.NextWps(40);
  Deliver(usable);
  g_tSensorInfoForWpsPdr = Walking(36, 90, 0);
  g_tRawPositionDataInfo.nSystemTime = usable.systemTime;
  g_iCompensationModeSelection = 2;
  ASSERT_EQ(Quorin_ProcessOfPositionCompensation(), 1);
  ASSERT_EQ(g_iFlagGPSState, 1);
  EXPECT_EQ(g_tCompensatedWpsDataInfo.dAccuracy, 40);
  uint32_t now = usable.systemTime;
  double highest = 0;
  for (int i = 0; i < 12; ++i) {
    Deliver(m_track.NextWps(450));
    now += 5000;
    g_tSensorInfoForWpsPdr = Walking(36, 90, 0);
    g_tRawPositionDataInfo.nSystemTime = now;
    g_iCompensationModeSelection = 2;
    Quorin_ProcessOfPositionCompensation();
    EXPECT_EQ(g_dHeadingPDR, 0) << "a Wi-Fi pass drops the heading of orientation accuracy 0";
    EXPECT_LE(g_tCompensatedWpsDataInfo.dAccuracy, 450) << i;
    highest = std::max(highest, g_tCompensatedWpsDataInfo.dAccuracy);
  }
  EXPECT_EQ(highest, 450);
}

}  // namespace
