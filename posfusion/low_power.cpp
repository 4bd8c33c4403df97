// Wi-Fi position selection, the in-vehicle tests (general and Wi-Fi) with their arbitration, the
// satellite counters and the low-power decision.
#include "posfusion/low_power.h"

#include <cmath>

#include "posfusion/krtl.h"
#include "posfusion/pdr_pedometer.h"
#include "posfusion/quorin_state.h"

namespace {

// Turns Wi-Fi fixes into position records, judges whether the user is riding in a vehicle, and
// advises on low power. PositionSelectionForMultiClient fills the raw position and
// g_iFlagGPSState, which the vehicle tests then compare with the step speed. Those tests collect
// evidence in capped counters over several passes, so one odd fix rarely flips the verdict; the
// general and Wi-Fi tests share the over-speed counter and its flag. Quorin_CountSvStatus
// separately feeds the two counters that Quorin_LowPowerControl reads and clears. State lives in
// globals, so the result of a call depends on the calls before it.
constexpr double kWpsUsableHpe = 450.0;    // HPEs in (0, 450) are usable fixes
constexpr double kWpsZeroHpe = 750.0;      // a valid fix without an HPE
constexpr double kWpsRawAccuracy = 128.0;  // raw accuracy of an unusable HPE
constexpr double kWpsMeanHpeGood = 250.0;  // mean HPEs below it carry a usable Wi-Fi speed

// Speeds (km/h) of the general test.
constexpr double kRideSpeed = 36.0;      // at or above: high speed
constexpr double kFastRideSpeed = 50.0;  // at or above: high speed at once after an earlier sign
constexpr double kOverSpeed = 10.0;      // at or above: over-speed; while riding, stays riding
constexpr double kTrotSpeed = 6.0;
constexpr double kJogSpeed = 3.0;
constexpr double kSlowWalkSpeed = 5.4;  // while riding, GPS speeds below it may show walking
constexpr double kPdrLead = 1.2;        // km/h the steps must lead the GPS (or Wi-Fi) speed by
constexpr double kPdrLeadWalking = 1.5;
constexpr double kGoodAccuracy = 50.0;      // m
constexpr double kHeadingRateLimit = 90.0;  // degrees (per second) of a plausible vehicle turn

// Wi-Fi test.
constexpr double kWpsRideSpeed = 10.0;
constexpr double kWpsMoveSpeed = 4.5;
constexpr double kWpsTrotSpeed = 5.0;
constexpr double kWpsFastSpeed = 20.0;
constexpr double kWpsStaleInterval = 10000.0;  // ms
constexpr int kStillLimitWithGps = 599;        // passes lying still before a vehicle is assumed
constexpr int kStillLimitWifiOnly = 479;

constexpr uint16_t kCountCap = 4;  // over-speed and high-speed counts
constexpr int kEvidenceCap = 2;    // walking evidence (K, L)
constexpr int kArbitrationCap = 5;

// Low power.
constexpr uint32_t kNoMoveForLowPower = 181000;  // ms
constexpr uint32_t kFixReportsForLowPower = 10;
constexpr uint32_t kWeakReportsForLowPower = 60;
constexpr float kWeakMeanSnr = 30.0f;

// Both bounds are exclusive, so 0 and 450 are unusable; a NaN fails the comparisons as well.
bool UsableHpe(double hpe) { return hpe > 0 && hpe < kWpsUsableHpe; }

// Stops at zero because an unsigned decrement would wrap to 65535 and look like overwhelming
// evidence.
void DecrementToZero(uint16_t& v) {
  if (v != 0) --v;
}
void DecrementToZero(int16_t& v) {
  if (v != 0) --v;
}

uint16_t CapCount(int v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// Step 2 of the general test: evidence of a vehicle from the GPS speed while walking.
void WalkingEvidence() {
  // C and M are the over-speed and high-speed counts, B and BM the flags raised when they pass
  // kCountCap. They are references, so each assignment changes the shared state at once.
  uint16_t& C = g_nCountforOverGpsSpeedTH;
  uint16_t& M = g_nCountforOverGpsSpeedTHMax;
  int& B = g_bCheckOverGpsSpeedTH;
  int& BM = g_bCheckOverGpsSpeedTHMax;
  const int S = g_bCheckStopWithStepStatusLT;
  const PositionDataInfo& raw = g_tRawPositionDataInfo;
  const double V = raw.dSpeed;
  const double P = g_tSensorInfo.dSpeed;

  if (V >= kRideSpeed) {
    const int t = C + M;
    // Earlier evidence of either kind speeds this up. From zero, 40 km/h gives M = 2, 4, then 6,
    // so BM is set on the third pass; 55 km/h gives 3, then 5, so it is set on the second.
    M = CapCount(V < kFastRideSpeed ? t + 2 : (t != 0 ? 5 : 3));
    if (M > kCountCap) {
      M = kCountCap;
      BM = 1;
    } else {
      BM = 0;
    }
    // C has already been added into M through t, so it is cleared unless its flag is standing.
    if (B == 0) C = 0;
    return;
  }
  if (V >= kOverSpeed) {
    double r = std::fabs(raw.dHeading - g_dPreGpsHeading);
    // Gives degrees per unit of g_dDeltaTime; with a zero delta the plain heading difference is
    // compared instead.
    if (g_dDeltaTime != 0) r /= g_dDeltaTime;
    // A turn too sharp for a vehicle discards the over-speed evidence but leaves the high-speed
    // count and flag alone.
    if (r >= kHeadingRateLimit) {
      C = 0;
      B = 0;
      return;
    }
    const int oldC = C;
    // With S nonzero, C grows 2, 4, 6 from zero and B is set on the third pass. With S zero only
    // one is kept per pass (1, 2, 3), so it takes a fourth.
    const int newC = oldC + M + 2;
    if (newC > kCountCap) {
      B = 1;
      C = S != 0 ? 4 : 3;
    } else {
      B = 0;
      C = CapCount(S == 0 && newC != 0 ? oldC + M + 1 : newC);
    }
    if (BM == 0) M = 0;
    return;
  }
  if (V > kTrotSpeed) {
    // Between 6 and 10 km/h only a missing step speed counts as vehicle evidence; with steps
    // present C stays as it is.
    if (P == 0) C = CapCount(C + 2);
  } else if (V > 0 && P == 0) {
    if (V >= kJogSpeed) {
      // At 3 to 6 km/h without steps, an accurate fix adds one, and any high-speed count is folded
      // in regardless of accuracy.
      if (raw.dAccuracy < kGoodAccuracy) C = CapCount(C + 1);
      C = CapCount(C + M);
      if (BM == 0) M = 0;
    }
  } else if (V > 0) {
    // Steps clearly faster than the GPS speed speak for walking and remove one count, but not
    // while B is set.
    if (P > 0 && P - V > kPdrLeadWalking && B == 0 && C != 0) --C;
  } else if (P > 0 && B == 0) {
    C = C > 1 ? static_cast<uint16_t>(C - 2) : 0;
  }
  // B is recomputed here on each pass: a count resting at 4 is not above the cap, so the flag
  // drops again once a pass adds nothing.
  if (C > kCountCap) {
    C = kCountCap;
    B = 1;
  } else {
    B = 0;
  }
  if (BM == 0) M = 0;
}

// Step 4 of the general test: evidence of walking from the steps while riding.
void RidingEvidence() {
  const PositionDataInfo& raw = g_tRawPositionDataInfo;
  const double V = raw.dSpeed;
  const double P = g_tSensorInfo.dSpeed;
  int16_t& K = g_nCountForWalkingEvidence;
  // At 10 km/h or more, or without a usable fix, the walking evidence is neither raised nor
  // lowered.
  if (V >= kOverSpeed || g_iFlagGPSState != 1) return;
  if (P <= 0) {
    K = 0;
    return;
  }
  if (V < kSlowWalkSpeed) {
    // An accuracy of exactly 0 is not accepted as a good one. With V = 2 and P = 4 the lead of 2
    // qualifies, and the third such pass takes K above its cap of 2.
    if (P - V > kPdrLead && raw.dAccuracy > 0 && raw.dAccuracy < kGoodAccuracy) {
      if (++K > kEvidenceCap) {
        K = kEvidenceCap;
        // While S is nonzero K waits at its cap, so the next qualifying pass with S zero can end
        // the ride.
        if (g_bCheckStopWithStepStatusLT == 0) {
          g_bCheckPedestrianIntheCar = 0;
          // The vehicle counts and flags are cleared with the verdict; left standing, they could
          // switch it back on in the next pass.
          g_nCountforOverGpsSpeedTHMax = 0;
          g_nCountforOverGpsSpeedTH = 0;
          g_bCheckOverGpsSpeedTHMax = 0;
          g_bCheckOverGpsSpeedTH = 0;
          K = 0;
        }
      }
    } else {
      DecrementToZero(K);
    }
  } else if (V - P > kPdrLead) {
    DecrementToZero(K);
  }
}

// Adds the compensated GPS speed's weight to the arbitration counter; true once it is decisive.
bool ArbitrationByGpsSpeed() {
  const double U = g_tCompensatedGpsDataInfo.dSpeed;
  int16_t& Q = g_nCountForChainArbitration;
  // Faster speeds weigh more. From zero, 40 km/h is decisive on the second call, 15 km/h on the
  // third, and a slow nonzero speed on the fifth. A zero speed adds nothing but does not undo
  // earlier weight.
  if (U >= kRideSpeed) {
    Q = static_cast<int16_t>(Q + 3);
  } else if (U >= kOverSpeed) {
    Q = static_cast<int16_t>(Q + 2);
  } else if (U > 0) {
    Q = static_cast<int16_t>(Q + 1);
  }
  if (Q > kArbitrationCap - 1) {
    Q = kArbitrationCap;
    return true;
  }
  return false;
}

}  // namespace

extern "C" {

void PositionSelectionForMultiClient(int selection) {
  if (selection != 2) return;
  WpsDataInfo& X = g_WpsDataInfo;
  PositionDataInfo& raw = g_tRawPositionDataInfo;
  raw.dLatitude = X.dLatitude;
  raw.dLongitude = X.dLongitude;
  raw.nUsedCount = X.nUsedCount;
  raw.nYear = X.nYear;
  raw.nUtcTime = X.nUtcTime;

  if (X.nValid == 1) {
    // X refers to the global, so the substitute is stored there and H below reads 750, which makes
    // such a fix valid but unusable.
    if (X.dHpe == 0) X.dHpe = kWpsZeroHpe;
    // An HPE of 90 gives a raw accuracy of 10, while one of 450 falls back to 128.
    raw.dAccuracy = UsableHpe(X.dHpe) ? X.dHpe / 9 : kWpsRawAccuracy;
    raw.nValid = 1;
  } else {
    // After a first usable fix has been seen, an invalid one still passes as valid in the raw
    // record.
    raw.nValid = g_bCheckFirstFilterInitForWpsPdr != 0 ? 1 : 0;
  }
  const double H = X.dHpe;

  // Until the Wi-Fi filter is initialized, each fix also seeds its measurement, and acceptance
  // additionally needs a nonzero UTC time.
  if (g_bFlagKinematicFilterInitializedForWpsPdr == 0) {
    raw.nSystemTime = X.nSystemTime;
    g_tCurrentMeasurementForWpsPdr.dLatitude = X.dLatitude;
    g_tCurrentMeasurementForWpsPdr.dLongitude = X.dLongitude;
    if (X.nUtcTime != 0 && raw.nValid == 1 && UsableHpe(H)) {
      g_iFlagGPSState = 1;
      g_PrevWpsDataInfo = X;
      g_bCheckFirstFilterInitForWpsPdr = 1;
    } else {
      g_iFlagGPSState = 0;
    }
  } else if (X.nValid == 1) {
    if (UsableHpe(H)) {
      g_iFlagGPSState = 1;
      // Remembers the last usable fix, whose HPE stands in for an unusable one further down.
      g_PrevWpsDataInfo = X;
    } else {
      g_iFlagGPSState = 0;
    }
  } else {
    g_iFlagGPSState = 0;
    raw.dAccuracy = kWpsRawAccuracy;
  }

  // Without the lock the compensated record is left untouched, although the raw record and state
  // flag have already been updated.
  if (g_hQuorinEngineLock == nullptr) return;
  KRTL_LockMutex(g_hQuorinEngineLock);
  PositionDataInfo& out = g_tCompensatedWpsDataInfo;
  KRTL_MemCpy(&out, &raw, sizeof out);
  if (g_bCheckFirstFilterInitForWpsPdr == 0 || UsableHpe(H)) {
    // The copied record carries the scaled raw accuracy, so it is overwritten with the full HPE.
    out.dAccuracy = H;
  } else if (g_bCheckPedestrianIntheCarForWpsPdr == 1) {
    out.dAccuracy = H;
    // In a vehicle the old HPE is not reused, and clearing the flag stops later invalid fixes from
    // passing as valid.
    g_bCheckFirstFilterInitForWpsPdr = 0;
  } else {
    out.dAccuracy = g_PrevWpsDataInfo.dHpe;
  }
  KRTL_UnlockMutex(g_hQuorinEngineLock);
}

int Quorin_CheckPedestrianInTheCarWithWpsPdr(void) {
  int& FW = g_bCheckPedestrianIntheCarForWpsPdr;
  uint16_t& C = g_nCountforOverGpsSpeedTH;
  int& B = g_bCheckOverGpsSpeedTH;
  const int S = g_bCheckStopWithStepStatusLT;
  const double W = g_dMeanWpsSpeed, E = g_dMeanWpsHpe, T = g_dWpsSpeedInterval;
  const double P = g_tSensorInfo.dSpeed;

  if (FW != 0) {
    // With no valid position and an interval above 10 s, the Wi-Fi speed is not used and the
    // riding verdict stands.
    if (g_tRawPositionDataInfo.nValid != 1 && T > kWpsStaleInterval) return FW;
    if (W >= kWpsRideSpeed) {
      FW = 1;
      return FW;
    }
    int16_t& L = g_nCountForWpsWalkingEvidence;
    if (P <= 0) {
      L = 0;
      return FW;
    }
    if (P - W > kPdrLead) {
      // As in the general test, the third qualifying pass ends the ride, provided S is zero.
      if (++L > kEvidenceCap) {
        L = kEvidenceCap;
        if (S == 0) {
          FW = 0;
          g_nCountforOverGpsSpeedTHMax = 0;
          C = 0;
          g_bCheckOverGpsSpeedTHMax = 0;
          B = 0;
        }
      }
    } else {
      DecrementToZero(L);
    }
    return FW;
  }

  int32_t& J = g_nCountForWpsStillTime;
  // A mean HPE below 250 makes the Wi-Fi speed count: movement without steps raises C, and walking
  // lowers it. From 250 up to 450 the speed is ignored and C only decays.
  if (E > 0 && E < kWpsMeanHpeGood) {
    if (W > kWpsMoveSpeed) {
      if (P == 0) {
        C = CapCount(C + 1);
      } else if (S == 0 && P >= 0) {
        DecrementToZero(C);
      } else if (W >= kWpsFastSpeed) {
        C = CapCount(C + 2);
      } else if (W >= kWpsTrotSpeed) {
        C = CapCount(C + 1);
      }
    } else if (P > 0) {
      DecrementToZero(C);
    }
    J = 0;
  } else if (E >= kWpsMeanHpeGood && E < kWpsUsableHpe) {
    J = 0;
    DecrementToZero(C);
  } else if (S != 0) {
    const int32_t limit = g_bCheckRunningGpsPdrMode != 0 ? kStillLimitWithGps : kStillLimitWifiOnly;
    // With no usable mean HPE, long stillness itself is the evidence: from zero, the 600th pass
    // with GPS running, or the 480th without, sets the verdict.
    if (++J > limit) {
      J = limit;
      FW = 1;
    }
  } else if (J != 0) {
    --J;
  }
  if (C > kCountCap) {
    C = kCountCap;
    B = 1;
  } else {
    B = 0;
  }
  // The over-speed flag alone is not enough; S must be nonzero in the same pass.
  if (S != 0 && B != 0) FW = 1;
  return FW;
}

int Quorin_CheckPedestrianInTheCar(void) {
  int& F = g_bCheckPedestrianIntheCar;
  int& FW = g_bCheckPedestrianIntheCarForWpsPdr;
  const int selection = g_iCompensationModeSelection;
  const bool gpsChain = g_bCheckRunningGpsPdrMode != 0, wpsChain = g_bCheckRunningWpsPdrMode != 0;

  // Arbitration: in a Wi-Fi pass the GPS chain's verdict wins while it has a usable fix.
  if (selection == 1) {
    // Saved because a Wi-Fi selection overwrites g_iFlagGPSState, and the Wi-Fi pass still needs
    // to know how the GPS fared.
    g_iLastGpsPassState = g_iFlagGPSState;
  } else if (selection == 2) {
    int16_t& Q = g_nCountForChainArbitration;
    if (!gpsChain) {
      if (wpsChain) return Quorin_CheckPedestrianInTheCarWithWpsPdr();
    } else if (wpsChain) {
      // Without a usable GPS fix the Wi-Fi test decides, and arbitration starts again from zero.
      if (g_iLastGpsPassState != 1) {
        Q = 0;
        return Quorin_CheckPedestrianInTheCarWithWpsPdr();
      }
      // A riding verdict reached after walking was observed is a real change of state, so it is
      // copied to the Wi-Fi chain at once.
      if (g_bCheckWalkingSeenSinceGpsStart != 0 && F != 0) {
        Q = 0;
        FW = F;
        return F;
      }
      if (F == 0) {
        FW = 0;
        return 0;
      }
      if (FW != 0) {
        FW = F;
        return F;
      }
      if (g_bCheckStopWithStepStatusLT == 0) {
        Q = 0;
        return Quorin_CheckPedestrianInTheCarWithWpsPdr();
      }
      // Here GPS says riding, Wi-Fi says walking and S is nonzero. Until the GPS speed is
      // decisive, the general test below runs and FW keeps its value.
      if (ArbitrationByGpsSpeed()) {
        FW = F;
        return F;
      }
    }
  }

  if (F == 0) {
    if (g_iFlagGPSState == 1) WalkingEvidence();
    // Must follow WalkingEvidence, which compares the new heading with the previous one.
    g_dPreGpsHeading = g_tRawPositionDataInfo.dHeading;
    // Ordinary over-speed needs S nonzero as well, whereas the high-speed flag on the next line
    // suffices alone.
    if (g_bCheckStopWithStepStatusLT != 0 && g_bCheckOverGpsSpeedTH != 0) F = 1;
    if (g_bCheckOverGpsSpeedTHMax != 0) F = 1;
  } else {
    RidingEvidence();
  }

  // Reached only when the general test ran; the early returns above do not pass a mode to the
  // pedometer.
  PDR_Speedometer_SetPedestrianBoardingMode(F);
  if (g_bCheckWalkingSeenSinceGpsStart == 0 && F == 0) g_bCheckWalkingSeenSinceGpsStart = 1;
  return F;
}

void Quorin_CountSvStatus(int count, const float* sortedSnr, uint32_t usedInFixMask) {
  if (usedInFixMask != 0) {
    g_nWeakSignalTime = 0;
    // Saturates so that a very long run of fixes cannot wrap to zero.
    if (g_nGPSFixTime != UINT32_MAX) ++g_nGPSFixTime;
    return;
  }
  // The count is checked first because the mean reads four entries. SNRs of 40, 30, 28 and 18
  // average 29 and count as weak; a mean of exactly 30 does not.
  bool weak = count <= 3;
  if (!weak) {
    const float mean = (sortedSnr[0] + sortedSnr[1] + sortedSnr[2] + sortedSnr[3]) * 0.25f;
    weak = mean < kWeakMeanSnr;
  }
  if (weak) {
    if (g_nWeakSignalTime != UINT32_MAX) ++g_nWeakSignalTime;
  } else {
    g_nWeakSignalTime = 0;
  }
  // Any report without a fix breaks the run, so the fix counter measures consecutive reports.
  g_nGPSFixTime = 0;
}

// Returns 1 on entering low power and 0 while staying in it, 3 on leaving it and 2 while staying
// out. Entry needs 181 s without movement plus either 11 fix reports or 61 weak ones in a row.
int Quorin_LowPowerControl(uint32_t noMoveTime) {
  if (noMoveTime < kNoMoveForLowPower ||
      (g_nGPSFixTime <= kFixReportsForLowPower && g_nWeakSignalTime <= kWeakReportsForLowPower)) {
    if (g_nPreviosPowerState == 1) return 2;
    // Counters are cleared only on leaving, so entering again requires a fresh run of reports.
    g_nWeakSignalTime = 0;
    g_nGPSFixTime = 0;
    g_nPreviosPowerState = 1;
    return 3;
  }
  const int advice = g_nPreviosPowerState != 0 ? 1 : 0;
  g_nPreviosPowerState = 0;
  return advice;
}

}  // extern "C"
