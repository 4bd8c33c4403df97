// Parsers of GPS fixes, satellite reports, sensor packets and Wi-Fi fixes.
#include "posfusion/quorin_parsing.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "posfusion/compensation.h"
#include "posfusion/device_attitude.h"
#include "posfusion/device_limits.h"
#include "posfusion/file_logging.h"
#include "posfusion/krtl.h"
#include "posfusion/pdr_pedometer.h"
#include "posfusion/quorin_api.h"
#include "posfusion/quorin_math.h"
#include "posfusion/quorin_state.h"

namespace {

using quorin::kDegToRad;
using quorin::kRadToDeg;
using quorin::TruncToInt;
namespace lim = quorin::limits;

constexpr double kWpsUsableHpe = 450.0;    // HPEs in (0, 450) are usable fixes
constexpr double kWpsZeroHpe = 750.0;      // a valid fix without an HPE
constexpr double kWpsRawAccuracy = 128.0;  // raw accuracy of an unusable HPE
constexpr double kWpsSpeedHpe = 250.0;     // fixes with larger HPEs give no speed
constexpr double kWpsSpeedMaxStep = 50.0;  // metres between fixes for a speed
constexpr uint32_t kWpsWindowSpan = 9999;  // ms
constexpr int32_t kRefusedUtcTime = -1;    // fix time of a fix at an impossible time
// A Wi-Fi fix comes from a scan of the channels (13 of them at 2.4 GHz, about 100 ms each): two
// fixes closer together than that are not two scans.
constexpr uint32_t kWpsMinScanMs = 1000;

int32_t UtcTime(const uint16_t* fixTime) {
  return fixTime[QUORIN_FIXTIME_HOUR] * 10000 + fixTime[QUORIN_FIXTIME_MINUTE] * 100 +
         fixTime[QUORIN_FIXTIME_SECOND];
}

// Float to int by truncation, saturating (NaN counts as the most negative value).
void AddSaturating(int32_t& counter, int32_t n) {
  counter = counter > INT32_MAX - n ? INT32_MAX : counter + n;
}

bool LoggingSynced() { return g_bFileLoggingStatus != 0 && g_bDeliverListSyncAfterGpsFix != 0; }

// Copies the raw record into a chain's compensated record under the engine lock, if any.
template <typename Patch>
void GuardedCopy(PositionDataInfo& out, Patch patch) {
  if (g_hQuorinEngineLock == nullptr) return;
  KRTL_LockMutex(g_hQuorinEngineLock);
  KRTL_MemCpy(&out, &g_tRawPositionDataInfo, sizeof out);
  patch(out);
  KRTL_UnlockMutex(g_hQuorinEngineLock);
}

// A refused accelerometer sample is a sample missing from the stream: the time it covered
// passes on to the next sample the step detector gets, as after a gap in the deliveries.
void RefuseSample(int32_t interval) {
  if (interval > 0 && interval <= quorin::limits::kMaxSampleIntervalMs)
    g_nRefusedSampleInterval += interval;
}

PdrStepInfo FeedStep(const float* sample, int32_t interval) {
  PdrSample s;
  s.dAccX = sample[0];
  s.dAccY = sample[1];
  s.dAccZ = sample[2];
  // The low 16 bits, as of any interval.
  const int64_t carried = interval + g_nRefusedSampleInterval;
  g_nRefusedSampleInterval = 0;
  s.nInterval = static_cast<uint16_t>(static_cast<uint64_t>(carried));
  PDR_Speedometer_DetectStep(&s);
  PdrStepInfo info;
  PDR_Speedometer_GetStepInfo(&info);
  return info;
}

// Speed of this Wi-Fi fix from the previous one, km/h (0 when unusable).
double WpsStepSpeed(const WpsDataInfo& cur, const WpsDataInfo& prev, double* hpe) {
  *hpe = kWpsSpeedHpe;
  if (!(cur.nValid == 1 && prev.nValid == 1 && cur.dHpe <= kWpsSpeedHpe &&
        prev.dHpe <= kWpsSpeedHpe && cur.dHpe != 0 && prev.dHpe != 0)) {
    return 0;
  }
  const double a[3] = {prev.dLatitude, prev.dLongitude, 0};
  const double b[3] = {cur.dLatitude, cur.dLongitude, 0};
  const double d = Quorin_CalcTwoPointDistant(a, b);
  if (!(d < kWpsSpeedMaxStep)) return 0;
  const double la[3] = {prev.dLatitude * kDegToRad, prev.dLongitude * kDegToRad, 0};
  const double lb[3] = {cur.dLatitude * kDegToRad, cur.dLongitude * kDegToRad, 0};
  double xa[3], xb[3], enu[3];
  Quorin_LLH2XYZ(xa, la);
  Quorin_LLH2XYZ(xb, lb);
  Quorin_XYZ2ENU(enu, xb, xa);
  *hpe = cur.dHpe;
  // The caller's clock may step between the two fixes: a time that ran back (seen modulo 2^32),
  // went beyond the window's span or is shorter than a scan gives no speed.
  const uint32_t dtMs = cur.nSystemTime - prev.nSystemTime;
  if (dtMs < kWpsMinScanMs || dtMs > kWpsWindowSpan) return 0;
  const double speed = std::sqrt(enu[0] * enu[0] + enu[1] * enu[1]) * 3.6 / (dtMs / 1000.0);
  return speed < 2.0 ? 0 : speed;
}

void UpdateWpsSpeedWindow() {
  WpsSpeedEntry* w = g_tWpsSpeedWindow;
  int k = g_nWpsSpeedWindowIndex;
  if (k < 0 || k >= QUORIN_WPS_WINDOW) k = 0;  // the index is ours; keep it in the table regardless
  double hpe;
  const double speed = WpsStepSpeed(g_WpsDataInfo, g_PreWpsDataInfoForSpeedCalc, &hpe);
  w[k].dSpeed = speed;
  w[k].dHpe = hpe;
  w[k].nSystemTime = g_WpsDataInfo.nSystemTime;
  if (k > 0) g_dWpsSpeedInterval = static_cast<double>(w[k].nSystemTime - w[k - 1].nSystemTime);
  if (k == QUORIN_WPS_WINDOW - 1 || w[k].nSystemTime - w[0].nSystemTime > kWpsWindowSpan) {
    double sumSpeed = 0, sumHpe = 0;
    for (int i = 0; i <= k; ++i) {
      sumSpeed += w[i].dSpeed;
      sumHpe += w[i].dHpe;
    }
    g_dMeanWpsSpeed = sumSpeed / (k + 1);
    if (g_dMeanWpsSpeed < 1.5) g_dMeanWpsSpeed = 0;
    g_dMeanWpsHpe = sumHpe / (k + 1);
    std::memmove(&w[0], &w[1], sizeof(WpsSpeedEntry) * (QUORIN_WPS_WINDOW - 1));
  } else {
    g_dMeanWpsSpeed = 0;
    if (k <= QUORIN_WPS_WINDOW - 2) ++k;
  }
  g_nWpsSpeedWindowIndex = k;
  g_PreWpsDataInfoForSpeedCalc = g_WpsDataInfo;
}

// Before the first valid fix: the accelerometer samples go to the step detector alone.
void FeedStepsOnly(const float* acc, const int32_t* intervals) {
  for (int i = 0; i < QUORIN_ACC_SAMPLES; ++i) {
    if (lim::AccSamplePossible(acc + 3 * i, intervals[i]))
      FeedStep(acc + 3 * i, intervals[i]);
    else
      RefuseSample(intervals[i]);
  }
}

// S1: the working summary becomes a copy of the summary of the chain the packet belongs to (the
// GPS chain's when it runs); false when no chain runs.
bool LoadWorkingSummary() {
  if (g_bCheckRunningGpsPdrMode != 0) {
    g_tSensorInfo = g_tSensorInfoForGpsPdr;
  } else if (g_bCheckRunningWpsPdrMode != 0) {
    g_tSensorInfo = g_tSensorInfoForWpsPdr;
  } else {
    return false;
  }
  SensorInfo& sum = g_tSensorInfo;
  if (sum.nGravitySensorCount == 0) {
    sum.dMeanAccX = sum.dMeanAccY = sum.dMeanAccZ = 0;
    sum.dVarAccX = sum.dVarAccY = sum.dVarAccZ = 0;
  }
  return true;
}

struct PacketSteps {
  int withoutPrevailingGait = 0;  // count A
  int withoutGait = 0;            // count B
  uint32_t coveredMs = 0;         // time the packet's samples went
};

// S2 and S3: each accelerometer sample to the step detector, the speed mean, the step record and
// the acceleration statistics; the packet copy keeps the samples and the auxiliary stream.
PacketSteps SummariseAccelerometer(SensorInfo& sum, const float* acc, const float* aux,
                                   const int32_t* times, const int32_t* intervals) {
  RawSensorInfo& pkt = g_tRawSensorInfo;
  PacketSteps steps;
  int fed = 0;
  for (int i = 0; i < QUORIN_ACC_SAMPLES; ++i) {
    const float* a = acc + 3 * i;
    pkt.nSampleTime[i] = times[i];
    if (intervals[i] > 0 && intervals[i] <= lim::kMaxSampleIntervalMs)
      steps.coveredMs += static_cast<uint32_t>(intervals[i]);  // also of a refused sample
    if (lim::AuxSamplePossible(aux + 4 * i)) {
      pkt.tAux[i].dX = aux[4 * i];
      pkt.tAux[i].dY = aux[4 * i + 1];
      pkt.tAux[i].dZ = aux[4 * i + 2];
      pkt.tAux[i].nStatus = TruncToInt(aux[4 * i + 3]);
    }
    if (!lim::AccSamplePossible(a, intervals[i])) {
      RefuseSample(intervals[i]);
      continue;
    }
    pkt.tAcc[i].dX = a[0];
    pkt.tAcc[i].dY = a[1];
    pkt.tAcc[i].dZ = a[2];
    pkt.nSampleInterval[i] = intervals[i];
    g_iCurRotationMode = static_cast<int16_t>(Quorin_GetRotateInformation(a[0], a[1], a[2]));
    const PdrStepInfo info = FeedStep(a, intervals[i]);

    steps.withoutPrevailingGait += info.nPrevailingGaitClass == 0;
    steps.withoutGait += info.nGaitClass == 0;
    if (info.nRateIndex <= 10) {
      g_dSpeedGrvRaw = info.dSpeed;
      const int32_t n = sum.nSpeedoMeterCount;
      sum.dSpeed = n == 0 ? info.dSpeed : (info.dSpeed + n * sum.dSpeed) / (n + 1.0);
      AddSaturating(sum.nSpeedoMeterCount, 1);
      g_bCheckValidityPDR = 1;
    }
    if (info.nRateIndex == PDR_RATE_INDEX_NONE) g_bCheckValidityPDR = 0;

    g_tStepInfo.dSpeed = sum.dSpeed;
    g_tStepInfo.nStepCount = static_cast<int32_t>(info.nStepCount);
    g_tStepInfo.dStepLength = info.nStepCount != g_nPreStepCount ? info.dStepLength : 0;
    g_nPreStepCount = info.nStepCount;
    g_dTotalDistanceDuringSensorEpoch += g_tStepInfo.dStepLength;

    const uint16_t prior =
        static_cast<uint16_t>(static_cast<uint32_t>(sum.nGravitySensorCount) + fed);
    Quorin_RunningAverageVariance(&sum.dMeanAccX, &sum.dVarAccX, a[0], prior);
    Quorin_RunningAverageVariance(&sum.dMeanAccY, &sum.dVarAccY, a[1], prior);
    Quorin_RunningAverageVariance(&sum.dMeanAccZ, &sum.dVarAccZ, a[2], prior);
    ++fed;
  }
  AddSaturating(sum.nGravitySensorCount, fed);
  if (steps.withoutGait > 6) sum.dSpeed = 0;
  return steps;
}

// S4: three packets in a row with at least 5 samples without a prevailing gait mean standing; two
// with at most 4 mean walking.
void UpdateStopBySteps(const PacketSteps& steps) {
  if (steps.withoutPrevailingGait >= 5) {
    if (++g_nCountForStopWithStepStatusLT > 2) {
      g_nCountForStopWithStepStatusLT = 3;
      g_bCheckStopWithStepStatusLT = 1;
    }
    g_nCountForStepDetection = 0;
  } else {
    ++g_nCountForStepDetection;
    g_nCountForStopWithStepStatusLT = 0;
  }
  if (g_nCountForStepDetection > 1) {
    g_nCountForStepDetection = 2;
    g_bCheckStopWithStepStatusLT = 0;
  }
}

// S6 to S8: the orientation samples, the azimuth averaged on the circle, restarted when the screen
// rotated, and the accuracy the summary reports.
void SummariseOrientation(SensorInfo& sum, const float* ori) {
  RawSensorInfo& pkt = g_tRawSensorInfo;
  for (int i = 0; i < QUORIN_ORI_SAMPLES; ++i) {
    if (!lim::OriSamplePossible(ori + 4 * i)) continue;
    const double a = ori[4 * i], p = ori[4 * i + 1], r = ori[4 * i + 2];
    const int32_t c = TruncToInt(ori[4 * i + 3]);
    pkt.tOri[i].dAzimuth = a;
    pkt.tOri[i].dPitch = p;
    pkt.tOri[i].dRoll = r;
    pkt.nOrientationAccuracy[i] = c;
    if (c >= 0) {
      const int32_t n = sum.nMagneticSensorCount;
      if (n == 0) {
        sum.dAzimuth = a;
        sum.dPitch = p;
        sum.dRoll = r;
      } else if (g_iCurRotationMode == g_iPreRotationMode) {
        const double m = sum.dAzimuth;
        double az;
        if (a - m > 180) {
          az = (a + m * n - 360) / (n + 1.0);
        } else if (a - m < -180) {
          az = (a + m * n + 360) / (n + 1.0);
        } else {
          az = (a + m * n) / (n + 1.0);
        }
        Quorin_AdjustHeadingRange(&az, 0);
        sum.dAzimuth = az;
        sum.dPitch = (p + n * sum.dPitch) / (n + 1.0);
        sum.dRoll = (r + n * sum.dRoll) / (n + 1.0);
      } else {
        sum.dAzimuth = a;
        sum.dPitch = p;
        sum.dRoll = r;
        sum.nMagneticSensorCount = 0;
        g_iPreRotationMode = g_iCurRotationMode;
      }
      AddSaturating(sum.nMagneticSensorCount, 1);
    }
    sum.nOrientationAccuracy = c;
  }
  g_iPreRotationMode = g_iCurRotationMode;
  if (sum.nMagneticSensorCount != 0) {
    for (int i = 0; i < QUORIN_ORI_SAMPLES; ++i) {
      if (pkt.nOrientationAccuracy[i] > 0) {
        sum.nOrientationAccuracy = pkt.nOrientationAccuracy[i];
        break;
      }
    }
  }
}

void AddCovered(uint32_t& total, uint32_t ms) {
  total = total > UINT32_MAX - ms ? UINT32_MAX : total + ms;
}

// S9: the summary back to the chains that run, with the time the packet covered; in Wi-Fi-only
// use every third packet runs a Wi-Fi pass at the time of the packet's last sample.
void StoreSummary(const SensorInfo& sum, uint32_t coveredMs, int32_t lastSampleTime) {
  AddSaturating(g_nTotalSensorPacketCount, 1);
  if (g_bCheckRunningGpsPdrMode != 0) {
    g_tSensorInfoForGpsPdr = sum;
    AddCovered(g_nSensorTimeForGpsPdr, coveredMs);
    if (g_bCheckRunningWpsPdrMode != 0) {
      g_tSensorInfoForWpsPdr = sum;
      AddCovered(g_nSensorTimeForWpsPdr, coveredMs);
    }
    return;
  }
  g_tSensorInfoForWpsPdr = sum;
  AddCovered(g_nSensorTimeForWpsPdr, coveredMs);
  if (g_nTotalSensorPacketCount > 2) {
    g_iCompensationModeSelection = 2;
    g_tRawPositionDataInfo.nSystemTime = static_cast<uint32_t>(lastSampleTime);
    Quorin_ProcessOfPositionCompensation();
  }
}

}  // namespace

extern "C" {

int Quorin_GpsParsing(const double* position, const float* motion, const uint16_t* fixTime,
                      uint32_t systemTime, int fixFlag, uint16_t usedCount) {
  PositionDataInfo& raw = g_tRawPositionDataInfo;
  // A fix with a value or a time no receiver reports brings only its clock: it takes the values of
  // the GPS chain's last output (not those of a Wi-Fi fix the shared record may hold), counts no
  // satellites and is not valid, so the pass runs as for a fix without a position (dead
  // reckoning goes on, and stops after a long silence), and neither the filter nor the output
  // sees the values. Its fix time is kept out of the range of real ones, so that the next real
  // fix is never taken for a repeat.
  const bool timeRefused = !lim::FixTimePossible(fixTime);
  const bool refused = timeRefused || !lim::GpsFixPossible(position, motion, usedCount);
  if (refused) {
    const PositionDataInfo& last = g_tCompensatedGpsDataInfo;
    raw.dLatitude = last.dLatitude;
    raw.dLongitude = last.dLongitude;
    raw.dAltitude = last.dAltitude;
    raw.dHeading = last.dHeading;
    raw.dSpeed = last.dSpeed;
    raw.dAccuracy = last.dAccuracy;
  } else {
    raw.dLatitude = position[0];
    raw.dLongitude = position[1];
    raw.dAltitude = position[2];
    raw.dHeading = motion[0];
    raw.dSpeed = motion[1];
    raw.dAccuracy = motion[2];
    raw.dExtra = motion[3] / 10.0;
  }
  raw.nUsedCount = refused ? 0 : usedCount;
  raw.nSystemTime = systemTime;
  raw.nUtcTime = timeRefused ? kRefusedUtcTime : UtcTime(fixTime);
  raw.nYear = timeRefused ? g_tCompensatedGpsDataInfo.nYear : fixTime[QUORIN_FIXTIME_YEAR];

  // Any other flag keeps the validity of the last GPS fix, never that of a Wi-Fi fix the raw
  // record held since.
  if (refused) {
    raw.nValid = 0;
  } else if (fixFlag == 1) {
    raw.nValid = 1;
    if (g_bDeliverListSyncAfterGpsFix == 0) {
      g_bDeliverListSyncAfterGpsFix = 1;
      Quorin_Initialize_PDR();
    }
  } else if (fixFlag == 0) {
    raw.nValid = 0;
  } else {
    raw.nValid = g_nLastGpsFixValidity;
  }
  g_nLastGpsFixValidity = raw.nValid;

  if (raw.nUtcTime != g_nPrePositionUtcTime)
    GuardedCopy(g_tCompensatedGpsDataInfo, [](PositionDataInfo&) {});

  if (LoggingSynced()) {
    ++g_nGpsDeliverCount;
    Quorin_WriteRawGpsLogging();
    Quorin_WriteDeliverListLogging(QUORIN_DELIVER_GPS);
  }
  if (g_bCheckRunningGpsPdrMode == 0) {
    g_bCheckRunningGpsPdrMode = 1;
    g_bCheckWalkingSeenSinceGpsStart = 0;
  }
  g_iCompensationModeSelection = 1;
  return Quorin_ProcessOfPositionCompensation();
}

void Quorin_SvStatusParsing(int count, const int32_t* prn, const float* snr, const float* elevation,
                            const float* azimuth, const uint32_t* masks) {
  // Refused whole, a count beyond the table's QUORIN_MAX_SVS entries included.
  if (!lim::SvReportPossible(count, prn, snr, elevation, azimuth)) return;
  const int n = count;
  SvStatus& sv = g_tSvStatus;
  sv.nNumSvs = n;
  for (int i = 0; i < n; ++i) {
    sv.tSvList[i].nPrn = prn[i];
    sv.tSvList[i].fSnr = snr[i];
    sv.tSvList[i].fElevation = elevation[i];
    sv.tSvList[i].fAzimuth = azimuth[i];
  }
  sv.nEphemerisMask = masks[0];
  sv.nAlmanacMask = masks[1];
  sv.nUsedInFixMask = masks[2];

  if (g_bFileLoggingStatus != 0) {
    ++g_nSvStatusDeliverCount;
    Quorin_WriteSvStatusLogging();
    Quorin_WriteDeliverListLogging(QUORIN_DELIVER_SVSTATUS);
  }
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i; j < n; ++j)
      if (sv.tSvList[i].fSnr < sv.tSvList[j].fSnr) {
        SvInfo t = sv.tSvList[i];
        sv.tSvList[i] = sv.tSvList[j];
        sv.tSvList[j] = t;
      }
}

void Quorin_SensorParsing(const float* acc, const float* aux, const float* ori,
                          const int32_t* times, const int32_t* intervals) {
  // Samples holding a value no sensor reports are refused one by one: the step detector, the
  // summary and the packet copy never see them.
  if (g_bDeliverListSyncAfterGpsFix == 0) {  // before the first valid fix only the steps count
    FeedStepsOnly(acc, intervals);
    return;
  }
  // S1
  KRTL_MemSet(&g_tRawSensorInfo, 0, sizeof g_tRawSensorInfo);
  if (!LoadWorkingSummary()) return;
  SensorInfo& sum = g_tSensorInfo;
  const PacketSteps steps = SummariseAccelerometer(sum, acc, aux, times, intervals);  // S2, S3
  UpdateStopBySteps(steps);                                                           // S4
  if (LoggingSynced() && g_iCurRotationMode != g_iPreRotationMode) {                  // S5
    Quorin_WriteDeliverListLogging(QUORIN_DELIVER_ROTATION);
    KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] LCD is rotated!! g_iCurRotationMode: %d",
                      static_cast<int>(g_iCurRotationMode));
  }
  SummariseOrientation(sum, ori);                                     // S6 to S8
  StoreSummary(sum, steps.coveredMs, times[QUORIN_ACC_SAMPLES - 1]);  // S9
  if (LoggingSynced()) {                                              // S10
    ++g_nSensorDeliverCount;
    Quorin_WriteSensorLogging();
    Quorin_WriteDeliverListLogging(QUORIN_DELIVER_SENSOR);
  }
}

int Quorin_WpsParsing(const double* wpsFix, const uint16_t* fixTime, uint32_t systemTime,
                      int fixFlag, uint16_t usedCount) {
  // A fix with a value or a time no Wi-Fi positioning reports is refused whole: the output
  // fetched after it is the Wi-Fi chain's last.
  if (!lim::WpsFixPossible(wpsFix) || !lim::FixTimePossible(fixTime)) {
    g_iCompensationModeSelection = 2;
    return 1;
  }
  WpsDataInfo& fix = g_WpsDataInfo;
  fix.dLatitude = wpsFix[0];
  fix.dLongitude = wpsFix[1];
  fix.dHpe = wpsFix[2];
  fix.nSystemTime = systemTime;
  fix.nUsedCount = usedCount;
  fix.nYear = fixTime[QUORIN_FIXTIME_YEAR];
  fix.nUtcTime = UtcTime(fixTime);
  if (fixFlag == 1) {
    fix.nValid = 1;
    g_bDeliverListSyncAfterGpsFix = 1;
  } else if (fixFlag == 0) {
    fix.nValid = 0;
  }
  if (g_bCheckRunningWpsPdrMode == 0) g_bCheckRunningWpsPdrMode = 1;

  PositionDataInfo& raw = g_tRawPositionDataInfo;
  raw.dLatitude = fix.dLatitude;
  raw.dLongitude = fix.dLongitude;
  raw.nYear = fix.nYear;
  raw.nUtcTime = fix.nUtcTime;
  raw.nUsedCount = fix.nUsedCount;
  raw.dAltitude = 0;
  g_iCompensationModeSelection = 2;

  const auto usable = [](double hpe) { return hpe > 0 && hpe < kWpsUsableHpe; };
  if (fix.nValid == 1) {
    if (fix.dHpe == 0) fix.dHpe = kWpsZeroHpe;
    if (usable(fix.dHpe)) {
      raw.dAccuracy = fix.dHpe / 9;
      g_bFlagKinematicFilterInitializedForWpsPdr = 0;  // dead reckoning restarts from this fix
    } else {
      raw.dAccuracy = kWpsRawAccuracy;
    }
    raw.nValid = 1;
  } else {
    raw.nValid = g_bCheckFirstFilterInitForWpsPdr != 0 ? 1 : 0;
  }

  if (g_bFlagKinematicFilterInitializedForWpsPdr == 0) {
    raw.nSystemTime = systemTime;
    Measurement& meas = g_tCurrentMeasurementForWpsPdr;
    if (usable(fix.dHpe)) {
      g_PrevWpsDataInfo = fix;
      g_bCheckFirstFilterInitForWpsPdr = 1;
      meas.dLatitude = fix.dLatitude;
      meas.dLongitude = fix.dLongitude;
    } else if (g_PrevWpsDataInfo.dLatitude == 0 && g_PrevWpsDataInfo.dLongitude == 0) {
      meas.dLatitude = fix.dLatitude;
      meas.dLongitude = fix.dLongitude;
    } else {
      meas.dLatitude = g_PrevWpsDataInfo.dLatitude;
      meas.dLongitude = g_PrevWpsDataInfo.dLongitude;
    }
    GuardedCopy(g_tCompensatedWpsDataInfo, [&](PositionDataInfo& out) {
      if (g_bCheckFirstFilterInitForWpsPdr == 0) {
        out.dAccuracy = fix.dHpe;
      } else if (usable(fix.dHpe)) {
        out.dAccuracy = fix.dHpe;
      } else if (g_bCheckPedestrianIntheCarForWpsPdr == 1) {
        out.dAccuracy = fix.dHpe;
        g_bCheckFirstFilterInitForWpsPdr = 0;
      } else {
        out.dAccuracy = g_PrevWpsDataInfo.dHpe;
      }
    });
  }

  UpdateWpsSpeedWindow();

  if (LoggingSynced()) {
    ++g_nWpsDeliverCount;
    Quorin_WriteWpsLogging();
    Quorin_WriteDeliverListLogging(QUORIN_DELIVER_WPS);
  }
  return 1;
}

}  // extern "C"
