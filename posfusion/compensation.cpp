// Compensation pass of a chain: time step, PDR speed and stop state, PDR heading and its rate, and
// for the GPS chain the speed and heading fusion; it ends in the chain's position filter.
#include "posfusion/compensation.h"

#include <cfloat>
#include <cmath>

#include "posfusion/declination.h"
#include "posfusion/device_limits.h"
#include "posfusion/file_logging.h"
#include "posfusion/krtl.h"
#include "posfusion/low_power.h"
#include "posfusion/position_filter.h"
#include "posfusion/quorin_math.h"
#include "posfusion/quorin_state.h"

namespace {

using quorin::kDegToRad;
using quorin::kRadToDeg;
using quorin::TruncToInt;

constexpr double kStandingSpeed = 0.036;  // km/h; below it the fused speed means standing
constexpr double kGpsSpeedForPdr = 5.39;  // km/h; at or below it the PDR speed wins
constexpr double kGpsSpeedLead = 0.5;     // km/h by which GPS must exceed PDR to win
constexpr double kGpsHeadingSpeed = 4.0;  // km/h; above it the GPS heading is usable
constexpr double kHeadingProcessNoise = 100.0;
constexpr double kPitchLimit = 80.0;  // degrees
constexpr double kNoAccelerationZ = 1e-06;
constexpr double kNominalStep = 1.0;  // s, the step of a chain's first pass

// Pedestrian states.
constexpr int kNoSpeed = 0, kStanding = 1, kMoving = 2;

// Single precision for the debug line, saturating.
double Single(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

bool GpsChainRunning() { return g_bCheckRunningGpsPdrMode != 0; }
bool WpsChainRunning() { return g_bCheckRunningWpsPdrMode != 0; }

// Step 5: PDR speed and the stop state (two passes in a row at speed 0 make the walker stand).
void PdrSpeed(SensorInfo& sum) {
  if (sum.nSpeedoMeterCount != 0) {
    g_iFlagPDRSpeedState = 1;
    if (sum.dSpeed != 0) {
      g_nStopCount = 0;
      g_bFlagPDRStopped = 0;
    } else if (++g_nStopCount > 1) {
      g_nStopCount = 1;
      g_bFlagPDRStopped = 1;
    }
  } else {
    sum.dSpeed = 0;
    g_iFlagPDRSpeedState = 0;
  }
}

// H2: the heading the screen rotation implies, or the previous one for a rotation it cannot use.
void PdrHeadingFromAzimuth(const SensorInfo& sum) {
  if (sum.nMagneticSensorCount == 0) {
    g_dHeadingPDR = 0;
    g_iFlagPDRHeadingState = 0;
    return;
  }
  const double az = sum.dAzimuth;
  switch (g_iCurRotationMode) {
    case 1:
      g_dHeadingPDR = az;
      break;
    case 2:
      g_dHeadingPDR = az + 90;
      break;
    case 3:
      if (g_bSupportInversePortraitMode == 0)
        g_dHeadingPDR = az;
      else if (g_bSupportInversePortraitMode == 1)
        g_dHeadingPDR = az + 180;
      break;
    case 4:
      g_dHeadingPDR = az + 270;
      break;
    default:
      break;
  }
  g_iFlagPDRHeadingState = 1;
  Quorin_AdjustHeadingRange(&g_dHeadingPDR, 0);
}

// H3: the heading is trusted when the device is held level enough along the walking direction.
void TrustHeading(SensorInfo& sum) {
  const double mx = sum.dMeanAccX, my = sum.dMeanAccY;
  const double g = std::sqrt(mx * mx + my * my + sum.dMeanAccZ * sum.dMeanAccZ);
  if (sum.dMeanAccZ == 0) sum.dMeanAccZ = kNoAccelerationZ;
  const double theta = Quorin_AdjustAtan2Range(std::atan2(mx, sum.dMeanAccZ) * kRadToDeg);
  // Without any acceleration there is no direction cosine: such a heading is not trusted.
  const bool measured = g > 0 && std::isfinite(g);
  double a = 0, c = 0, v = 0;
  switch (g_iCurRotationMode) {
    case 1:
    case 3:
      a = sum.dPitch;
      c = measured ? mx / g : 0;
      v = sum.dVarAccX;
      break;
    case 2:
    case 4:
      a = theta;
      c = measured ? my / g : 0;
      v = sum.dVarAccY;
      break;
    default:
      break;
  }
  const bool known = g_iCurRotationMode >= 1 && g_iCurRotationMode <= 4;
  const bool fix = g_iFlagGPSState == 1;
  const double e = (fix || !known) ? 0.2 : 0.36;
  const double w = (fix || !known) ? 0.3 : 2.5;
  if (measured && -kPitchLimit < a && a < kPitchLimit && -e < c && c < e && v < w)
    g_iFlagPDRHeadingState = 2;
  KRTL_DebugPrintfA(
      g_bEnableDebugMsg,
      L"[QUORIN] dPitchNew:%f dDirCosNew:%f dDirCosVarNew:%f g_iFlagPDRHeadingState:%d", Single(a),
      Single(c), Single(v), g_iFlagPDRHeadingState);
}

// H1 to H5: PDR heading, its trust, the state the accuracy growth follows, and the heading rate.
void PdrHeading(SensorInfo& sum) {
  g_dHeadingPDRPrev = g_dHeadingPDR;
  g_iFlagPDRHeadingStatePrev = g_iFlagPDRHeadingState;
  PdrHeadingFromAzimuth(sum);
  if (g_iFlagPDRHeadingState == 1) TrustHeading(sum);

  // Without a usable fix the heading is always used; its quality only shows in the accuracy.
  if (g_iFlagGPSState != 1) {
    if (g_iFlagPDRHeadingState == g_iFlagPDRHeadingStateForAccuracyPrev) {
      ++g_nAccuracyCount;
    } else {
      g_nAccuracyCount = 0;
    }
    if (g_nAccuracyCount > 2) {
      g_nAccuracyCount = 3;
      g_iFlagPDRHeadingStateForAccuracy = g_iFlagPDRHeadingState;
    }
    g_iFlagPDRHeadingStateForAccuracyPrev = g_iFlagPDRHeadingState;
    g_iFlagPDRHeadingState = 2;
  }

  if (g_iFlagPDRHeadingState == 2 && g_iFlagPDRHeadingStatePrev == 2) {
    double turn = g_dHeadingPDR - g_dHeadingPDRPrev;
    Quorin_AdjustHeadingRange(&turn, 1);
    g_dHeadingRatePDR = g_dDeltaTime > 0 ? turn / g_dDeltaTime : 0;
    g_iFlagPDRHeadingRateState = 1;
  } else {
    g_dHeadingRatePDR = 0;
    g_iFlagPDRHeadingRateState = 0;
    g_bFlagHeadingFilterInitialized = 0;
  }
}

// The time step from a chain's previous pass (s; 0: none) to the caller's clock now (ms). The
// clock is 32-bit and wraps, so the step is taken modulo 2^32; a step no clock makes (one that ran
// back, or went further than the sensor samples of the interval did) is a clock step: the pass
// is not dead-reckoned over it but over the time the sensor samples went (the nominal step of a
// first pass when none came), and the chain's time starts again from now.
double TimeStep(uint32_t nowMs, double previous, uint32_t sensorMs) {
  if (previous == 0) return 1;
  const auto previousMs =
      static_cast<uint32_t>(static_cast<int64_t>(std::llround(previous * 1000)));
  const uint32_t elapsedMs = nowMs - previousMs;
  if (!quorin::limits::ClockStepPossible(elapsedMs, sensorMs)) {
    KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Clock step of %u ms over %u ms of samples",
                      elapsedMs, sensorMs);
    return sensorMs > 0 ? sensorMs / 1000.0 : kNominalStep;
  }
  return elapsedMs / 1000.0;
}

// The time a pass leaves as its chain's previous one: a clock that reads 0 (it wraps there) must
// not read as no pass at all, so it is kept as 1 ms.
double PassTime(double t) { return t != 0 ? t : 0.001; }

void DebugTail(int selection) {
  if (g_bEnableDebugMsg == 0) return;
  if (selection == 1) {
    const PositionDataInfo& raw = g_tRawPositionDataInfo;
    const PositionDataInfo& out = g_tCompensatedGpsDataInfo;
    const SensorInfo& sum = g_tSensorInfoForGpsPdr;
    KRTL_DebugPrintfA(1, L"[QUORIN] GPS Raw Lat: %.6f, Lon: %.6f, PDR Speed: %f", raw.dLatitude,
                      raw.dLongitude, g_dSpeedGrvRaw);
    KRTL_DebugPrintfA(1, L"[QUORIN] GPS Compensated Lat: %.6f, Lon: %.6f, Speed: %f", out.dLatitude,
                      out.dLongitude, out.dSpeed);
    KRTL_DebugPrintfA(1,
                      L"[QUORIN] GPS Received!! GravitySensorCount: %d, MagneticSensorCount: %d, "
                      L"SpeedoMeterCount: %d",
                      sum.nGravitySensorCount, sum.nMagneticSensorCount, sum.nSpeedoMeterCount);
  } else if (selection == 2) {
    const WpsDataInfo& fix = g_WpsDataInfo;
    const PositionDataInfo& out = g_tCompensatedWpsDataInfo;
    const SensorInfo& sum = g_tSensorInfoForWpsPdr;
    KRTL_DebugPrintfA(1, L"[QUORIN] Wps Raw Lat: %.6f, Lon: %.6f, DeltaTime: %f", fix.dLatitude,
                      fix.dLongitude, g_dDeltaTime);
    KRTL_DebugPrintfA(1, L"[QUORIN] Wps Compensated Lat: %.6f, Lon: %.6f, Speed: %f", out.dLatitude,
                      out.dLongitude, out.dSpeed);
    KRTL_DebugPrintfA(1,
                      L"[QUORIN] Wps Received!! GravitySensorCount: %d, MagneticSensorCount: %d, "
                      L"SpeedoMeterCount: %d",
                      sum.nGravitySensorCount, sum.nMagneticSensorCount, sum.nSpeedoMeterCount);
  }
}

}  // namespace

extern "C" {

double Quorin_SpeedFusionWeightingFactor(double x) {
  if (x <= 1.85) return 0;
  if (x >= 5.45) return 1;
  return 0.2777777777777778 * x - 0.513888888888889;
}

double Quorin_HeadingFusionWeightingFactor(double x) {
  if (x <= 6) return 0;
  if (x >= 24) return 1;
  return 0.05555555555555555 * x - 0.3333333333333333;
}

void FuseSpeed_GPSPDR(void) {
  const double G = g_tRawPositionDataInfo.dSpeed;
  const double P = g_tSensorInfo.dSpeed;
  double speed;
  if (g_iFlagGPSState == 1) {
    if (g_bFlagKinematicFilterInitializedForGpsPdr != 0) {
      speed = (G > kGpsSpeedForPdr && G - P >= kGpsSpeedLead) ? G : P;
    } else {
      speed = 0.85 * P + 0.15 * G;
    }
    if (G == 0 && P == 0) {
      g_bFlagPDRStopped = 1;
    } else {
      if (G != 0 && P == 0) speed = G;  // the steps stopped but the receiver still moves
      g_bFlagPDRStopped = 0;
    }
    g_iFlagFusionSpeedState = 3;
  } else if (g_iFlagPDRSpeedState == 2) {
    speed = P;
    g_iFlagFusionSpeedState = 2;
  } else {
    speed = 0;
    g_iFlagFusionSpeedState = 0;
  }
  if (g_iFlagFusionSpeedState == 0) {
    g_iFlagPedestrianState = kNoSpeed;
  } else {
    g_iFlagPedestrianState = speed >= kStandingSpeed ? kMoving : kStanding;
  }
  g_tCurrentMeasurementForGpsPdr.dSpeed = speed;
}

void FuseHeading_GPSPDR(void) {
  g_dHeadingPDRDecCorr = g_dHeadingPDR + g_dMagneticDeclinationAngle;
  Quorin_AdjustHeadingRange(&g_dHeadingPDRDecCorr, 0);
  const double D = g_dHeadingPDRDecCorr;
  const double HG = g_tRawPositionDataInfo.dHeading;
  const double G = g_tRawPositionDataInfo.dSpeed;
  double heading;
  if (g_iFlagGPSState == 1 && G > kGpsHeadingSpeed) {
    if (g_iFlagPDRHeadingRateState == 1) {
      if (g_bFlagHeadingFilterInitialized != 0) {
        const double H[6] = {1, 0, 0, 0, 1, 0};
        const double R[4] = {25, 0, 0, 1};
        const double z[2] = {HG, g_dHeadingRatePDR};
        Quorin_KalmanFilter(g_XH_Matrix, g_PH_Matrix, kHeadingProcessNoise, H, R, g_dDeltaTime, z,
                            1, 1, 1);
      } else {
        g_XH_Matrix[0] = HG;
        g_XH_Matrix[1] = 0;
        g_XH_Matrix[2] = 0;
        for (int i = 0; i < 9; ++i) g_PH_Matrix[i] = (i % 4 == 0) ? 100 : 0;
        g_bFlagHeadingFilterInitialized = 1;
      }
      heading = g_XH_Matrix[0];
      // Hold the filtered heading between the GPS and the PDR heading.
      double d1 = HG - D, d2 = heading - HG, d3 = heading - D;
      Quorin_AdjustHeadingRange(&d1, 1);
      Quorin_AdjustHeadingRange(&d2, 1);
      Quorin_AdjustHeadingRange(&d3, 1);
      if (d1 > 0) {
        if (d2 > 0) {
          heading = HG;
        } else if (d3 < 0) {
          heading = D;
        }
      } else if (d1 < 0) {
        if (d3 > 0) {
          heading = D;
        } else if (d2 < 0) {
          heading = HG;
        }
      }
      g_XH_Matrix[0] = heading;
      g_iFlagFusionHeadingState = 3;
    } else {
      heading = HG;
      g_iFlagFusionHeadingState = 1;
    }
  } else if (g_iFlagPDRHeadingState == 2) {
    heading = D;
    g_iFlagFusionHeadingState = 2;
  } else if (g_iFlagGPSState == 1) {
    heading = HG;
    g_iFlagFusionHeadingState = 1;
  } else {
    heading = 0;
    g_iFlagFusionHeadingState = 0;
  }
  g_tCurrentMeasurementForGpsPdr.dHeading = heading;
}

int Quorin_ProcessOfPositionCompensation(void) {
  const int selection = g_iCompensationModeSelection;
  PositionDataInfo& raw = g_tRawPositionDataInfo;
  if (selection == 1 && raw.nUtcTime == g_nPrePositionUtcTime) return 0;

  // Time step of the chain.
  double t = 0;
  if (GpsChainRunning()) {
    if (selection == 1) {
      t = raw.nSystemTime / 1000.0;
      g_dDeltaTime = TimeStep(raw.nSystemTime, g_dPreSystemTimeForGpsPdr, g_nSensorTimeForGpsPdr);
    }
  } else if (WpsChainRunning()) {
    t = raw.nSystemTime / 1000.0;
    g_dDeltaTime = TimeStep(raw.nSystemTime, g_dPreSystemTimeForWpsPdr, g_nSensorTimeForWpsPdr);
  }
  if (g_dDeltaTime < 0) g_dDeltaTime = 0;

  // The fix, and the chain's summary copied into the working one. A GPS pass keeps the
  // orientation count whatever its accuracy; only a Wi-Fi pass drops the heading of samples of
  // accuracy 0.
  if (selection == 1) {
    g_iFlagGPSState = (raw.nUsedCount != 0 && raw.nValid == 1) ? 1 : 0;
    g_tSensorInfo = g_tSensorInfoForGpsPdr;
  } else if (selection == 2) {
    KRTL_MemSet(&raw, 0, sizeof raw);
    g_tSensorInfo = g_tSensorInfoForWpsPdr;
    if (g_tSensorInfo.nOrientationAccuracy == 0) g_tSensorInfo.nMagneticSensorCount = 0;
  }
  SensorInfo& sum = g_tSensorInfo;
  PositionSelectionForMultiClient(selection);

  PdrSpeed(sum);

  if (Quorin_CheckPedestrianInTheCar() != 0) {
    // Riding: the chain's record keeps the fix as parsed and its filter starts again later.
    if (selection == 1) {
      const int usable = g_iFlagGPSState == 1 ? 1 : 0;
      g_iFlagOutputPositionState = usable;
      raw.nValid = usable;
      // The parser's copy is the output: a fix that is not usable (no satellites) is not valid
      // there either, whatever its flag said.
      if (usable == 0) g_tCompensatedGpsDataInfo.nValid = 0;
      g_bFlagKinematicFilterInitializedForGpsPdr = 0;
    } else if (selection == 2) {
      if (raw.nValid == 1) {
        g_iFlagOutputPositionState = 1;
      } else {
        raw.nValid = 0;
        g_iFlagOutputPositionState = 0;
      }
      g_tCompensatedWpsDataInfo.dAccuracy = g_WpsDataInfo.dHpe;
      g_bFlagKinematicFilterInitializedForWpsPdr = 0;
    }
    g_dTotalDistanceDuringSensorEpoch = 0;
  } else if (selection == 2 && (g_bCheckFirstFilterInitForWpsPdr == 0 || g_iFlagGPSState == 1)) {
    // A usable Wi-Fi fix (or none yet to start from) passes through.
    g_iFlagOutputPositionState = 1;
    g_tCompensatedWpsDataInfo.dAccuracy = g_WpsDataInfo.dHpe;
    g_bFlagKinematicFilterInitializedForWpsPdr = 0;
    g_bCheckValidityForWpsPdrHpe = 0;
  } else {
    PdrHeading(sum);
    if (g_iFlagPDRSpeedState == 1 && g_iFlagPDRHeadingState == 2) g_iFlagPDRSpeedState = 2;

    if (GpsChainRunning() && selection == 1) {
      Measurement& meas = g_tCurrentMeasurementForGpsPdr;
      meas.dLatitude = raw.dLatitude;
      meas.dLongitude = raw.dLongitude;
      FuseSpeed_GPSPDR();
      FuseHeading_GPSPDR();
      Quorin_EstimatePosition(&meas, &g_tCurrentStateForGpsPdr,
                              &g_bFlagKinematicFilterInitializedForGpsPdr);
    } else if (WpsChainRunning() && selection == 2) {
      Measurement& meas = g_tCurrentMeasurementForWpsPdr;
      g_iFlagFusionSpeedState = 3;
      meas.dSpeed = sum.dSpeed;
      meas.dLatitude = g_WpsDataInfo.dLatitude;
      meas.dLongitude = g_WpsDataInfo.dLongitude;
      if (g_bFlagKinematicFilterInitializedForWpsPdr == 0) {
        g_dMagneticDeclinationAngle =
            Quorin_CalcDeclination(raw.dAltitude, raw.dLatitude, raw.dLongitude, raw.nYear);
      }
      if (g_iFlagPDRHeadingState == 2) {
        g_dHeadingPDRDecCorr = g_dHeadingPDR + g_dMagneticDeclinationAngle;
        Quorin_AdjustHeadingRange(&g_dHeadingPDRDecCorr, 0);
        meas.dHeading = g_dHeadingPDRDecCorr;
        g_iFlagFusionHeadingState = 3;
      } else {
        meas.dHeading = 0;
        g_iFlagFusionHeadingState = 0;
      }
      Quorin_EstimatePosition(&meas, &g_tCurrentStateForWpsPdr,
                              &g_bFlagKinematicFilterInitializedForWpsPdr);
    }
  }

  // Tail: report, log, and clear the summaries this pass consumed.
  DebugTail(selection);
  if (g_bFileLoggingStatus != 0 && g_bDeliverListSyncAfterGpsFix != 0)
    Quorin_WriteCompensatedPosLogging();
  if (GpsChainRunning()) {
    if (selection == 1) {
      g_dPreSystemTimeForGpsPdr = PassTime(t);
      KRTL_MemSet(&g_tSensorInfoForGpsPdr, 0, sizeof g_tSensorInfoForGpsPdr);
      g_nSensorTimeForGpsPdr = 0;
    } else if (selection == 2 && WpsChainRunning()) {
      KRTL_MemSet(&g_tSensorInfoForWpsPdr, 0, sizeof g_tSensorInfoForWpsPdr);
      g_nSensorTimeForWpsPdr = 0;
    }
  } else if (WpsChainRunning()) {
    g_dPreSystemTimeForWpsPdr = PassTime(t);
    KRTL_MemSet(&g_tSensorInfoForWpsPdr, 0, sizeof g_tSensorInfoForWpsPdr);
    g_nSensorTimeForWpsPdr = 0;
  }
  g_nTotalSensorPacketCount = 0;
  g_dTotalDistanceDuringSensorEpoch = 0;
  KRTL_MemSet(&g_tSensorInfo, 0, sizeof g_tSensorInfo);
  g_iFlagKinematicFilterMode = 0;
  return 1;
}

}  // extern "C"
