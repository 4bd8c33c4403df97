// Position filter of a chain and the chain's compensated record. The filter runs two independent
// three-state channels (east, north: position, velocity, acceleration) in the east-north-up frame
// of the fix at which it started, so it dead-reckons from the fused speed and heading while no
// usable fix arrives; the record's accuracy then grows with time and heading uncertainty.
#include "posfusion/position_filter.h"

#include <cmath>

#include "posfusion/declination.h"
#include "posfusion/krtl.h"
#include "posfusion/quorin_math.h"
#include "posfusion/quorin_state.h"

namespace {

using quorin::kDegToRad;
using quorin::kRadToDeg;
using quorin::TruncToInt;

// With a step of 1 s this adds 5 to the predicted position variance, about 33 to the velocity
// variance and 100 to the acceleration variance.
constexpr double kProcessNoise = 100.0;
// Large against ordinary fix noise, so the first position update after a start is taken almost
// whole: an accuracy of 10 m gives a noise of 5 m^2 and a gain above 0.9999.
constexpr double kInitialVariance = 100000.0;
constexpr double kSpeedNoise = 0.0009;              // (m/s)^2
constexpr double kPositionNoisePerAccuracy = 0.05;  // times the accuracy squared, m^2
constexpr double kRestartDistance = 10.0;           // m from the last output position
constexpr double kRestartOutage = 25.0;             // s without a valid fix
constexpr double kUsableHpe = 450.0;
constexpr double kUnusableHpe = 750.0;
constexpr double kPi314 = 3.14;  // the growth formula's own pi

// Outage recovery of the GPS chain and the accuracy growth of both chains.
bool m_firstGpsPassDone;
// Written at the end of a GPS pass, so that the next pass can compare it with the new fix and see
// validity change.
int m_prevFixValid;
int m_recoveryWatch;
int m_prevFilterMode;
double m_lastValidOut[3];    // latitude, longitude (degrees), altitude (m)
double m_timeSinceValidFix;  // s
double m_lastGpsAccuracy;
double m_lastWpsAccuracy;

// Any selector value other than 1 counts as the Wi-Fi chain.
bool GpsChain() { return g_iCompensationModeSelection == 1; }

// The chains share the filter code and differ in the matrices picked here, so the mode selector
// must stay unchanged for the whole of a pass.
double* EastCovariance() { return GpsChain() ? g_PE_Matrix_GpsPdr : g_PE_Matrix_WpsPdr; }
double* NorthCovariance() { return GpsChain() ? g_PN_Matrix_GpsPdr : g_PN_Matrix_WpsPdr; }

// The measured fix in earth-centred coordinates.
void FixXyz(const Measurement& m, double xyz[3]) {
  // Latitude and longitude come from the measurement, but the altitude comes from the shared raw
  // record, which must therefore belong to the same fix.
  const double llh[3] = {m.dLatitude * kDegToRad, m.dLongitude * kDegToRad,
                         g_tRawPositionDataInfo.dAltitude};
  Quorin_LLH2XYZ(xyz, llh);
}

// Needs the reference that Start stored; the offsets have no meaning against any other origin.
void MeasuredOffsets(Measurement& m) {
  double xyz[3], enu[3];
  FixXyz(m, xyz);
  const double ref[3] = {m.dRefX, m.dRefY, m.dRefZ};
  Quorin_XYZ2ENU(enu, xyz, ref);
  m.dEast = enu[0];
  m.dNorth = enu[1];
  m.dUp = enu[2];
}

// Makes the current fix the new origin. A zero state then means "at the fix", and the pass that
// starts the filter does not step it as well.
void Start(Measurement& m, FilterState& s) {
  double xyz[3];
  FixXyz(m, xyz);
  m.dRefX = xyz[0];
  m.dRefY = xyz[1];
  m.dRefZ = xyz[2];
  for (double& v : s.dState) v = 0;
  double* pe = EastCovariance();
  double* pn = NorthCovariance();
  // Indices 0, 4 and 8 are the diagonal of the 3x3 matrix, so the three states start uncorrelated.
  for (int i = 0; i < 9; ++i) pe[i] = pn[i] = (i % 4 == 0) ? kInitialVariance : 0;
}

void Step(Measurement& m, FilterState& s, int mode) {
  // The speed is in km/h and the heading in degrees clockwise from north: 3.6 km/h at 90 degrees
  // becomes 1 m/s east and 0 m/s north.
  const double v = m.dSpeed / 3.6;
  const double h = m.dHeading * kDegToRad;
  const double dt = g_dDeltaTime;
  double* east = &s.dState[0];
  double* north = &s.dState[3];
  double* pe = EastCovariance();
  double* pn = NorthCovariance();
  const double a = g_tRawPositionDataInfo.dAccuracy;
  switch (mode) {
    case QUORIN_FILTER_NO_MEASUREMENT:
      return;
    case QUORIN_FILTER_SPEED_HEADING: {
      // Only velocity is observed. Position still moves, because the prediction carries velocity
      // over dt and the covariance links the two.
      const double H[3] = {0, 1, 0};
      const double R[1] = {kSpeedNoise};
      const double ze[1] = {v * std::sin(h)}, zn[1] = {v * std::cos(h)};
      Quorin_KalmanFilter(east, pe, kProcessNoise, H, R, dt, ze, 1, 2, 0);
      Quorin_KalmanFilter(north, pn, kProcessNoise, H, R, dt, zn, 1, 2, 0);
      break;
    }
    case QUORIN_FILTER_POSITION: {
      MeasuredOffsets(m);
      const double H[3] = {1, 0, 0};
      // The noise grows with the square of the reported accuracy: 10 m gives 5 m^2, 20 m gives 20
      // m^2, so a poor fix pulls the state less.
      const double R[1] = {kPositionNoisePerAccuracy * a * a};
      const double ze[1] = {m.dEast}, zn[1] = {m.dNorth};
      Quorin_KalmanFilter(east, pe, kProcessNoise, H, R, dt, ze, 1, 2, 0);
      Quorin_KalmanFilter(north, pn, kProcessNoise, H, R, dt, zn, 1, 2, 0);
      break;
    }
    case QUORIN_FILTER_POSITION_SPEED_HEADING: {
      MeasuredOffsets(m);
      const double H[6] = {1, 0, 0, 0, 1, 0};
      const double R[4] = {kPositionNoisePerAccuracy * a * a, 0, 0, kSpeedNoise};
      const double ze[2] = {m.dEast, v * std::sin(h)}, zn[2] = {m.dNorth, v * std::cos(h)};
      // Kind 1 tells the filter that H has two rows, here position and velocity; the one-row cases
      // above pass kind 2.
      Quorin_KalmanFilter(east, pe, kProcessNoise, H, R, dt, ze, 1, 1, 0);
      Quorin_KalmanFilter(north, pn, kProcessNoise, H, R, dt, zn, 1, 1, 0);
      break;
    }
    default:
      KRTL_DebugPrintfA(g_bEnableDebugMsg,
                        L"[QUORIN] Position Filter Process  ==> Exception Occured!!");
      return;
  }
  // Height is not filtered: the position cases have just refreshed dUp from the fix, while the
  // speed and heading case leaves it as it was.
  s.dState[6] = m.dUp;
  s.dState[7] = 0;
  s.dState[8] = 0;
}

// Accuracy growth of one pass, m.
double Growth(const PositionDataInfo& out) {
  // With d at 0 the growth is the square root of e times the time step, that is 0.2 m per second.
  double e = 0.04, d = 0;
  if (g_tRawPositionDataInfo.nValid != 1) {
    const int A = g_tSensorInfo.nOrientationAccuracy;
    const int S = g_iFlagPDRHeadingStateForAccuracy;
    // The heading uncertainty d, in degrees, widens as the orientation accuracy A falls from 3 to
    // 0. Another value of A leaves the base growth.
    if (S == 2) {
      if (A == 2 || A == 3) {
        d = 5;
      } else if (A == 1) {
        d = 20;
      } else if (A == 0) {
        e = 0.09;
        d = 90;
      }
    } else if (S == 1 || A == 0) {
      e = 0.09;
      d = 90;
    }
  }
  // Distance walked times the heading error in radians gives the sideways drift. At 3.6 km/h with
  // d = 20 this is about 0.35 m/s, and one second adds about 0.40 m.
  const double turn = out.dSpeed / 3.6 * d * kPi314 / 180;
  return g_dDeltaTime * std::sqrt(e + turn * turn);
}

}  // namespace

extern "C" {

void Quorin_EstimatePosition(Measurement* measurement, FilterState* state, int* initialised) {
  Quorin_EstimateCompensatedPosition(measurement, state, initialised);
}

void Quorin_EstimateCompensatedPosition(Measurement* measurement, FilterState* state,
                                        int* initialised) {
  Measurement& m = *measurement;
  FilterState& s = *state;
  const PositionDataInfo& raw = g_tRawPositionDataInfo;
  const bool gps = GpsChain();
  int F = *initialised;

  int mode;
  // Without a usable GPS state the position is left out of the update, whichever chain is running.
  if (g_iFlagGPSState != 1) {
    mode = QUORIN_FILTER_SPEED_HEADING;
  } else {
    mode = (g_iFlagFusionHeadingState != 0 && g_iFlagFusionSpeedState != 0)
               ? QUORIN_FILTER_POSITION_SPEED_HEADING
               : QUORIN_FILTER_POSITION;
  }
  // Quorin_MakeCompensatedPosition reads the mode from this global, so it must be set before the
  // record is made.
  g_iFlagKinematicFilterMode = mode;

  // A fix that returns far from where dead reckoning went after a long outage restarts the filter.
  bool restart = false;
  if (gps) {
    if (!m_firstGpsPassDone) {
      m_firstGpsPassDone = true;
      m_prevFixValid = raw.nValid;
    }
    if (m_prevFixValid == 0 && raw.nValid == 1) {
      m_recoveryWatch = 1;
    } else if (m_prevFixValid == 1 && raw.nValid == 0) {
      m_recoveryWatch = 0;
    }
    // The time since the last valid fix is updated at the end of a pass, so here it still holds
    // the outage before this fix. A fix 12 m away restarts the filter after 30 s but not after 20
    // s.
    if (m_recoveryWatch != 0 && m_prevFilterMode == QUORIN_FILTER_SPEED_HEADING) {
      const double here[3] = {m.dLatitude, m.dLongitude, raw.dAltitude};
      if (Quorin_CalcTwoPointDistant(m_lastValidOut, here) > kRestartDistance &&
          m_timeSinceValidFix > kRestartOutage) {
        restart = true;
      } else {
        m_recoveryWatch = 0;
      }
    }
  }

  // After a step longer than dead reckoning goes (a long GPS silence) a pass without a usable fix
  // would extrapolate the filter's whole state over it, kilometres off within one output: the
  // chain stops instead and starts again from its next usable fix.
  if (gps && F != 0 && g_iFlagGPSState != 1 && g_dDeltaTime > kRestartOutage) {
    // With F at 0 the branch below cannot step the filter, and the record maker leaves nValid at
    // the 0 set here.
    F = 0;
    g_tCompensatedGpsDataInfo.nValid = 0;
    g_iFlagOutputPositionState = 0;
  }

  if (F == 0 || restart) {
    // The Wi-Fi chain starts on its first pass, while the GPS chain waits for a usable state and
    // also renews the declination for the place of the fix.
    if (!gps) {
      Start(m, s);
      F = 1;
    } else if (g_iFlagGPSState == 1) {
      Start(m, s);
      g_dMagneticDeclinationAngle =
          Quorin_CalcDeclination(raw.dAltitude, raw.dLatitude, raw.dLongitude, raw.nYear);
      F = 1;
    } else {
      F = 0;
    }
  } else if (g_bFlagPDRStopped == 0) {
    // Skipped while the pedestrian stands, so state and covariance hold still.
    Step(m, s, mode);
  }

  // Called even when the filter is not running, because it also keeps the history that the next
  // pass compares against.
  Quorin_MakeCompensatedPosition(gps ? &g_tCompensatedGpsDataInfo : &g_tCompensatedWpsDataInfo, &m,
                                 &s, F);
  *initialised = F;
}

void Quorin_MakeCompensatedPosition(PositionDataInfo* out, Measurement* measurement,
                                    const FilterState* state, int initialised) {
  PositionDataInfo& o = *out;
  Measurement& m = *measurement;
  PositionDataInfo& raw = g_tRawPositionDataInfo;
  const bool gps = GpsChain();
  const int mode = g_iFlagKinematicFilterMode;

  double filterLlh[3];
  {
    const double enu[3] = {state->dState[0], state->dState[3], state->dState[6]};
    const double ref[3] = {m.dRefX, m.dRefY, m.dRefZ};
    double xyz[3];
    Quorin_ENU2XYZ(xyz, enu, ref);
    Quorin_XYZ2LLH(filterLlh, xyz);
  }
  // Used only when the filter is initialised; otherwise the record keeps the position it already
  // had.
  auto filterPosition = [&] {
    o.dLatitude = filterLlh[0] / kDegToRad;
    o.dLongitude = filterLlh[1] / kDegToRad;
    o.dAltitude = filterLlh[2];
  };
  auto fusedSpeed = [&] {
    const bool have = g_iFlagFusionSpeedState != 0;
    o.dSpeed = have ? m.dSpeed : 0;
    g_iFlagOutputSpeedState = have ? 1 : 0;
  };
  auto pdrHeading = [&] {
    const bool have = g_iFlagPDRHeadingState != 0;
    o.dHeading = have ? g_dHeadingPDRDecCorr : 0;
    g_iFlagOutputHeadingState = have ? 1 : 0;
  };

  if (initialised == 1) {
    if (g_bFlagPDRStopped == 0) {
      if (g_bCheckValidityPDR != 0) {
        filterPosition();
        g_iFlagOutputPositionState = mode == QUORIN_FILTER_NO_MEASUREMENT  ? 2
                                     : mode == QUORIN_FILTER_SPEED_HEADING ? 3
                                                                           : 4;
        fusedSpeed();
        // In pedestrian state 2 the fused heading comes first and the step heading is the
        // fallback; in the other states the order is reversed.
        if (g_iFlagPedestrianState == 2) {
          if (g_iFlagFusionHeadingState != 0) {
            o.dHeading = m.dHeading;
            g_iFlagOutputHeadingState = 1;
          } else {
            pdrHeading();
          }
        } else if (g_iFlagPDRHeadingState != 0) {
          pdrHeading();
        } else {
          o.dHeading = m.dHeading;
          g_iFlagOutputHeadingState = g_iFlagFusionHeadingState != 0 ? 1 : 0;
        }
      } else {
        // No steps yet: the fix as parsed, with the fused motion.
        o.dHeading = m.dHeading;
        o.dSpeed = m.dSpeed;
        // This branch does not write latitude, longitude or altitude, so the values already in the
        // record go out.
        g_iFlagOutputPositionState = 1;
      }
    } else {
      // Standing: the filter did not move.
      filterPosition();
      fusedSpeed();
      pdrHeading();
      g_iFlagOutputPositionState = 4;
    }
    o.nValid = 1;
  }

  if (gps) {
    m_prevFilterMode = mode;
    m_prevFixValid = raw.nValid;
    g_nPrePositionUtcTime = raw.nUtcTime;
  } else if (g_iFlagGPSState == 0) {
    // Must precede Growth, which leaves heading uncertainty out while the raw fix counts as valid.
    raw.nValid = 0;
  }

  const double growth = Growth(o);
  m.dOutLatitude = o.dLatitude;
  m.dOutLongitude = o.dLongitude;
  m.dOutAltitude = o.dAltitude;
  if (gps) {
    if (o.nValid == 1) {
      m_lastValidOut[0] = o.dLatitude;
      m_lastValidOut[1] = o.dLongitude;
      m_lastValidOut[2] = o.dAltitude;
    }
    if (raw.nValid != 1) {  // a valid fix keeps its own accuracy
      if (o.nValid == 1) {
        // Accuracy accumulates only in power mode 2: 10 m with a growth of 0.4 m becomes 10.4 m,
        // then 10.8 m. In other modes the last value is held.
        o.dAccuracy = g_nPowerMode == 2 ? m_lastGpsAccuracy + growth : m_lastGpsAccuracy;
      } else {
        o.dAccuracy = 0;
      }
    }
    m_lastGpsAccuracy = o.dAccuracy;
    g_bFlagKinematicFilterInitializedForGpsPdr = initialised;
    m_timeSinceValidFix = raw.nValid == 1 ? 0 : m_timeSinceValidFix + g_dDeltaTime;
  } else {
    const double H = g_WpsDataInfo.dHpe;
    if (H > 0 && H < kUsableHpe) {
      o.dAccuracy = H;
      m_lastWpsAccuracy = 0;
      g_bCheckValidityForWpsPdrHpe = 0;
    } else {
      // Seeds the growth once per run of unusable estimates, from the previous estimate or, if
      // that is 0, from the current one. The flag is cleared when a usable estimate returns.
      if (g_bCheckValidityForWpsPdrHpe == 0) {
        if (g_PrevWpsDataInfo.dHpe == 0) g_PrevWpsDataInfo.dHpe = H;
        m_lastWpsAccuracy = g_PrevWpsDataInfo.dHpe;
        g_bCheckValidityForWpsPdrHpe = 1;
      }
      o.dAccuracy = m_lastWpsAccuracy + growth;
      // An estimate of exactly 450 caps the growth there. From 750 up, the grown value snaps to
      // the estimate once it reaches 750: with H = 800, 750.3 becomes 800. Estimates between the
      // two limits grow without a cap.
      if (H == kUsableHpe) {
        if (o.dAccuracy >= kUsableHpe) o.dAccuracy = kUsableHpe;
      } else if (H >= kUnusableHpe && o.dAccuracy >= kUnusableHpe) {
        o.dAccuracy = H;
      }
      m_lastWpsAccuracy = o.dAccuracy;
    }
    g_bFlagKinematicFilterInitializedForWpsPdr = initialised;
  }
}

}  // extern "C"
