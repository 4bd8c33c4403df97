// Engine interface: modes, resets, the engine lock and the exported Quorin_API_ calls.
#include "posfusion/quorin_math.h"
#include "posfusion/quorin_api.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "posfusion/device_attitude.h"
#include "posfusion/device_limits.h"
#include "posfusion/file_logging.h"
#include "posfusion/krtl.h"
#include "posfusion/low_power.h"
#include "posfusion/pdr_pedometer.h"
#include "posfusion/position_output.h"
#include "posfusion/quorin_parsing.h"
#include "posfusion/quorin_state.h"

namespace {

using quorin::kDegToRad;
using quorin::kRadToDeg;
using quorin::TruncToInt;

// The location service delivers on several threads; the engine state is not guarded otherwise.
std::mutex m_apiLock;

// Takes the object by reference, so an array is cleared in full; given a pointer it would clear
// just the pointer. Suits plain data only, since no constructor runs.
template <typename T>
void Zero(T& v) {
  std::memset(&v, 0, sizeof v);
}

}  // namespace

extern "C" {

// Returns the GPS chain to its state before any fix. The heading filter's matrices go with it,
// while the raw position record is left to the multi-mode reset because both chains read it.
void Quorin_Initialize_GPS(void) {
  Zero(g_tSensorInfoForGpsPdr);
  Zero(g_tCompensatedGpsDataInfo);
  Zero(g_tCurrentMeasurementForGpsPdr);
  Zero(g_tCurrentStateForGpsPdr);
  Zero(g_tSvStatus);
  Zero(g_XH_Matrix);
  Zero(g_PH_Matrix);
  Zero(g_PE_Matrix_GpsPdr);
  Zero(g_PN_Matrix_GpsPdr);
  g_dPreSystemTimeForGpsPdr = 0;
  g_nSensorTimeForGpsPdr = 0;
  g_nLastGpsFixValidity = 0;
  // With this at 0 the GPS chain has to start again from a usable fix before it gives a filtered
  // position.
  g_bFlagKinematicFilterInitializedForGpsPdr = 0;
  g_bCheckRunningGpsPdrMode = 0;
  g_bFlagHeadingFilterInitialized = 0;
  g_nPrePositionUtcTime = 0;
  g_dPreGpsHeading = 0;
  // Starts at 1, which the exported calls report as 0 for pedestrian, until other code clears it.
  g_bCheckPedestrianIntheCar = 1;
}

// The Wi-Fi counterpart of the GPS reset. It touches no GPS chain state, so one chain can be
// restarted while the other goes on.
void Quorin_Initialize_WPS(void) {
  Zero(g_tSensorInfoForWpsPdr);
  Zero(g_tCompensatedWpsDataInfo);
  Zero(g_tCurrentMeasurementForWpsPdr);
  Zero(g_tCurrentStateForWpsPdr);
  Zero(g_WpsDataInfo);
  // A previous estimate of 0 makes the accuracy growth take its seed from the first unusable
  // estimate that arrives.
  Zero(g_PrevWpsDataInfo);
  Zero(g_PreWpsDataInfoForSpeedCalc);
  Zero(g_PE_Matrix_WpsPdr);
  Zero(g_PN_Matrix_WpsPdr);
  g_dPreSystemTimeForWpsPdr = 0;
  g_nSensorTimeForWpsPdr = 0;
  g_bFlagKinematicFilterInitializedForWpsPdr = 0;
  g_bCheckRunningWpsPdrMode = 0;
  g_bCheckValidityForWpsPdrHpe = 0;
  g_bCheckFirstFilterInitForWpsPdr = 0;
  g_lWpsTTFF = 0;
  g_bCheckPedestrianIntheCarForWpsPdr = 1;
}

// Clears the dead reckoning that both chains draw on, so resetting it affects GPS and Wi-Fi output
// alike.
void Quorin_Initialize_PDR(void) {
  g_dSpeedGrvRaw = 0;
  g_dHeadingPDR = 0;
  g_dMagneticDeclinationAngle = 0;
  g_dHeadingPDRDecCorr = 0;
  g_dHeadingRatePDR = 0;
  g_dHeadingPDRPrev = 0;
  g_dTotalDistanceDuringSensorEpoch = 0;
  g_bFlagPDRStopped = 0;
  // Until this is set, a running filter that is not standing outputs the fused speed and heading
  // without writing its own position to the record.
  g_bCheckValidityPDR = 0;
  g_nStopCount = 0;
  g_nAccuracyCount = 0;
  Zero(g_tSensorInfo);
  Zero(g_tRawSensorInfo);
  Zero(g_tStepInfo);
  g_nPreStepCount = 0;
  g_nRefusedSampleInterval = 0;
  g_iFlagPDRSpeedState = 0;
  g_iFlagPDRHeadingState = 0;
  g_iFlagPDRHeadingStatePrev = 0;
  g_iFlagPDRHeadingRateState = 0;
  // State 2 lets the orientation accuracy decide the growth. That accuracy was zeroed above, so
  // growth without a valid fix uses a 90 degree heading uncertainty until sensor data changes it.
  g_iFlagPDRHeadingStateForAccuracy = 2;
  g_iFlagPDRHeadingStateForAccuracyPrev = 2;
  PDR_Speedometer_Init();
  g_bCheckStopWithStepStatusLT = 0;
  g_nCountForStopWithStepStatusLT = 0;
  g_nCountForStepDetection = 0;
  g_nCountforOverGpsSpeedTH = 0;
  g_bCheckOverGpsSpeedTH = 0;
  g_nCountforOverGpsSpeedTHMax = 0;
  g_bCheckOverGpsSpeedTHMax = 0;
}

// Resets what the two chains share, including the mode selector and the state flags that choose
// the filter mode.
void Quorin_Initialize_MultiMode(void) {
  Zero(g_tRawPositionDataInfo);
  g_iCompensationModeSelection = 0;
  g_nTotalSensorPacketCount = 0;
  // Only forgets the handle. Callers must delete the lock first, as Quorin_Initialize and
  // Quorin_Finalize do.
  g_hQuorinEngineLock = nullptr;
  g_dDeltaTime = 0;
  g_iFlagPedestrianState = 0;
  g_iFlagKinematicFilterMode = 0;
  g_iFlagGPSState = 0;
  g_iFlagFusionSpeedState = 0;
  g_iFlagFusionHeadingState = 0;
  g_iFlagOutputPositionState = 0;
  g_iFlagOutputSpeedState = 0;
  g_iFlagOutputHeadingState = 0;
  g_iCurRotationMode = 1;
  g_iPreRotationMode = 1;
  g_bEnableDebugMsg = 0;
}

// Open streams are not closed here; switching logging off closes them.
void Quorin_Initialize_FileLogging(void) {
  g_bFileLoggingStatus = 0;
  g_bDeliverListSyncAfterGpsFix = 0;
  g_fpDeliverList = nullptr;
  g_fpSensorDataLog = nullptr;
  g_fpRawGpsDataLog = nullptr;
  g_fpCompensatedGpsPdrDataLog = nullptr;
  g_fpCompensatedWpsPdrDataLog = nullptr;
  g_fpWpsDataLog = nullptr;
  g_nLogFileIndex = 0;
  g_nGpsDeliverCount = 0;
  g_nSensorDeliverCount = 0;
  g_nWpsDeliverCount = 0;
  g_nSvStatusDeliverCount = 0;
}

void Quorin_Initialize_LPP(void) {
  g_nPreviosPowerState = -1;
  // Differs from power mode 2, so GPS accuracy is held rather than grown until the first sensor
  // delivery computes a mode.
  g_nPowerMode = -1;
  g_nWeakSignalTime = 0;
  g_nGPSFixTime = 0;
}

// Finalizing is the same reset as initializing, so a finalized part can be used again without
// further preparation.
void Quorin_Finalize_GPS(void) { Quorin_Initialize_GPS(); }
void Quorin_Finalize_WPS(void) { Quorin_Initialize_WPS(); }
void Quorin_Finalize_PDR(void) { Quorin_Initialize_PDR(); }
void Quorin_Finalize_MultiMode(void) { Quorin_Initialize_MultiMode(); }
void Quorin_Finalize_FileLogging(void) { Quorin_Initialize_FileLogging(); }
void Quorin_Finalize_LPP(void) { Quorin_Initialize_LPP(); }

// Multi-client mode resets the whole engine; the other two modes reset one chain and leave the
// shared state, the logs and an existing lock alone.
void Quorin_Initialize(int mode) {
  if (mode == QUORIN_API_MODE_MULTICLIENT) {
    // The logging reset forgets the streams: close what an earlier start left open.
    Quorin_CloseOpenLogs();
    // The multi-mode reset forgets the lock handle; delete an earlier lock so it does not leak.
    if (g_hQuorinEngineLock != nullptr) {
      KRTL_DeleteMutex(g_hQuorinEngineLock);
      g_hQuorinEngineLock = nullptr;
    }
    Quorin_Initialize_GPS();
    Quorin_Initialize_WPS();
    Quorin_Initialize_FileLogging();
    Quorin_Initialize_MultiMode();
    Quorin_Initialize_PDR();
    Quorin_AttitudeInitialize();
    Quorin_Initialize_LPP();
    KRTL_DebugPrintfA(g_bEnableDebugMsg,
                      L"[QUORIN] Quorin_Initialize() : QUORIN_API_MODE_MULTICLIENT");
  } else if (mode == QUORIN_API_MODE_GPSPDR) {
    Quorin_Initialize_GPS();
    KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Quorin_Initialize() : QUORIN_API_MODE_GPSPDR");
  } else if (mode == QUORIN_API_MODE_WPSPDR) {
    Quorin_Initialize_WPS();
    KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Quorin_Initialize() : QUORIN_API_MODE_WPSPDR");
  }
  // Runs for every mode. Only multi-client mode clears the handle beforehand, so a single-chain
  // reset keeps the lock it finds.
  if (g_hQuorinEngineLock == nullptr) {
    g_hQuorinEngineLock = KRTL_CreateMutex(nullptr, 0, L"QuorinEngineMutex");
    KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Quorin_Initialize() : g_hQuorinEngineLock = %d",
                      static_cast<int>(reinterpret_cast<intptr_t>(g_hQuorinEngineLock)));
  }
}

void Quorin_Finalize(int mode) {
  if (mode == QUORIN_API_MODE_MULTICLIENT) {
    if (g_hQuorinEngineLock != nullptr) {
      KRTL_DeleteMutex(g_hQuorinEngineLock);
      g_hQuorinEngineLock = nullptr;
      KRTL_DebugPrintfA(g_bEnableDebugMsg,
                        L"[QUORIN] Quorin_Finalize() : g_hQuorinEngineLock Mutex is closed!!");
    }
    // Printed before the resets, because Quorin_Finalize_MultiMode clears the flag that enables
    // debug messages.
    KRTL_DebugPrintfA(g_bEnableDebugMsg,
                      L"[QUORIN] Quorin_Finalize() : QUORIN_API_MODE_MULTICLIENT");
    Quorin_CloseOpenLogs();  // logs still open are closed, not forgotten
    Quorin_Finalize_FileLogging();
    Quorin_Finalize_GPS();
    Quorin_Finalize_WPS();
    Quorin_Finalize_PDR();
    Quorin_Finalize_MultiMode();
    Quorin_AttitudeFinalize();
  } else if (mode == QUORIN_API_MODE_GPSPDR) {
    // A single-chain finalize does not delete the engine lock, since the other chain may still be
    // in use.
    Quorin_Finalize_GPS();
    KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Quorin_Finalize() : QUORIN_API_MODE_GPSPDR");
  } else if (mode == QUORIN_API_MODE_WPSPDR) {
    Quorin_Finalize_WPS();
    KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Quorin_Finalize() : QUORIN_API_MODE_WPSPDR");
  }
}

int Quorin_GetPedestrianBoardingMode(void) { return g_bCheckPedestrianIntheCar; }

void Quorin_RotationStatus(void) {
  KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] LCD is rotated!! g_iCurRotationMode: %d",
                    static_cast<int>(g_iCurRotationMode));
}

void Quorin_SupportInversePortraintMode(int flag) { g_bSupportInversePortraitMode = flag; }

// The mutex is not recursive: exported calls take it and then use the plain Quorin_ functions, so
// an exported call must never be made from inside another.
void Quorin_API_Initialize(int mode) {
  std::lock_guard<std::mutex> lock(m_apiLock);
  Quorin_Initialize(mode);
}

void Quorin_API_Finalize(int mode) {
  std::lock_guard<std::mutex> lock(m_apiLock);
  Quorin_Finalize(mode);
}

int Quorin_API_DeliverGpsData(const double* position, const float* motion, const uint16_t* fixTime,
                              uint32_t systemTime, int fixFlag, uint16_t usedCount) {
  // Missing input returns 0 before the lock is taken, so no engine state is read or changed.
  if (position == nullptr || motion == nullptr || fixTime == nullptr) return 0;
  std::lock_guard<std::mutex> lock(m_apiLock);
  KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Quorin_API_DeliverGpsData() : lat %f, lon %f",
                    position[0], position[1]);
  return Quorin_GpsParsing(position, motion, fixTime, systemTime, fixFlag, usedCount);
}

void Quorin_API_DeliverSvStatus(int count, const int32_t* prn, float* snr, const float* elevation,
                                const float* azimuth, const uint32_t* masks) {
  if (prn == nullptr || snr == nullptr || elevation == nullptr || azimuth == nullptr ||
      masks == nullptr || !quorin::limits::SvReportPossible(count, prn, snr, elevation, azimuth))
    return;  // a refused report leaves the counters and the caller's array as they were
  std::lock_guard<std::mutex> lock(m_apiLock);
  // Must run before the sort below. Sorting moves the SNRs alone, after which they no longer line
  // up with the satellite numbers, elevations and azimuths.
  Quorin_SvStatusParsing(count, prn, snr, elevation, azimuth, masks);
  // The caller's SNRs, strongest first; the count was held to the table size.
  const int n = count;
  // Exchange sort in place: 20, 35, 30 becomes 35, 20, 30 and then 35, 30, 20. The caller sees the
  // new order. A count of 0 or 1 skips the loop.
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i; j < n; ++j)
      if (snr[i] < snr[j]) {
        float t = snr[i];
        snr[i] = snr[j];
        snr[j] = t;
      }
  Quorin_CountSvStatus(n, snr, masks[2]);
}

int Quorin_API_DeliverSensorData(const float* acc, const float* aux, const float* ori,
                                 const int32_t* times, const int32_t* intervals) {
  // Taken before the null check because the early return reads the shared power mode.
  std::lock_guard<std::mutex> lock(m_apiLock);
  if (acc == nullptr || aux == nullptr || ori == nullptr || times == nullptr ||
      intervals == nullptr) {
    return g_nPowerMode;
  }
  // The order matters: the samples are parsed first, then the step record is read, and its time
  // without movement drives the power decision.
  Quorin_SensorParsing(acc, aux, ori, times, intervals);
  PdrStepInfo step;
  PDR_Speedometer_GetStepInfo(&step);
  const int mode = Quorin_LowPowerControl(step.nNoMoveTime);
  // Stored as well as returned, because the GPS accuracy growth depends on it.
  g_nPowerMode = mode;
  // Turns the in-car flag round, so 0 gives 1 and 1 gives 0; any other value counts as not
  // pedestrian.
  const int pedestrian = (g_bCheckPedestrianIntheCar == 0 || g_bCheckPedestrianIntheCar == 1)
                             ? 1 - g_bCheckPedestrianIntheCar
                             : 0;
  KRTL_DebugPrintfA(1,
                    L"[QUORIN] NOMOVE Time %d, PowerMode %d, GPSWeakSignal %d, GPSFixTime %d, "
                    L"IsPedestrian %d, DOE %d",
                    static_cast<int>(step.nNoMoveTime), mode, static_cast<int>(g_nWeakSignalTime),
                    static_cast<int>(g_nGPSFixTime), pedestrian, TruncToInt(ori[3]));
  // Power mode 0 drops the time of the previous GPS pass, setting it to the same 0 as a chain
  // reset does.
  if (mode == 0) g_dPreSystemTimeForGpsPdr = 0;
  return mode;
}

int Quorin_API_DeliverWpsData(const double* wpsFix, const uint16_t* fixTime, uint32_t systemTime,
                              int fixFlag, uint16_t usedCount) {
  // Missing input returns 1 here, unlike the GPS call, which returns 0.
  if (wpsFix == nullptr || fixTime == nullptr) return 1;
  std::lock_guard<std::mutex> lock(m_apiLock);
  return Quorin_WpsParsing(wpsFix, fixTime, systemTime, fixFlag, usedCount);
}

void Quorin_API_DeliverWpsTTFF(int ttff) {
  std::lock_guard<std::mutex> lock(m_apiLock);
  // Quorin_Initialize_WPS zeroes this, so a value delivered before a Wi-Fi reset is lost.
  g_lWpsTTFF = ttff;
}

void Quorin_API_DeliverRotationStatus(void) {
  std::lock_guard<std::mutex> lock(m_apiLock);
  Quorin_RotationStatus();
}

void Quorin_API_SupportInversePortraitMode(int flag) {
  std::lock_guard<std::mutex> lock(m_apiLock);
  Quorin_SupportInversePortraintMode(flag);
}

// Each output is optional: a null pointer skips that value and the others are still written. The
// lock makes the three values come from one step record.
void Quorin_API_GetSpeedometerInfo(double* stepLength, double* speed, int* stepCount) {
  std::lock_guard<std::mutex> lock(m_apiLock);
  if (stepLength != nullptr) *stepLength = g_tStepInfo.dStepLength;
  if (speed != nullptr) *speed = g_tStepInfo.dSpeed;
  if (stepCount != nullptr) *stepCount = g_tStepInfo.nStepCount;
}

void Quorin_API_SetFileLoggingStatus(int on) {
  std::lock_guard<std::mutex> lock(m_apiLock);
  if (on != 0) {
    g_bFileLoggingStatus = 1;
    Quorin_StartFileLogging();
  } else {
    // Stop first, then reset: the reset sets the stream pointers to null, after which nothing
    // could close them.
    Quorin_StopFileLogging();
    Quorin_Finalize_FileLogging();
  }
}

int Quorin_API_EncodeOutputData(double* position, float* motion, int* valid, int* fourth) {
  std::lock_guard<std::mutex> lock(m_apiLock);
  if (position == nullptr || motion == nullptr || valid == nullptr || fourth == nullptr) {
    return g_bCheckPedestrianIntheCar == 0 ? 1 : 0;
  }
  // Not a plain read. It clears the mode selector and, after a GPS output, may run a Wi-Fi pass,
  // so calling it twice is not the same as calling it once.
  Quorin_EncodeOutputData(position, motion, valid);
  KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Quorin_API_EncodeOutputData() : lat %f, lon %f",
                    position[0], position[1]);
  *fourth = 0;
  return g_bCheckPedestrianIntheCar == 0 ? 1 : 0;
}

}  // extern "C"
