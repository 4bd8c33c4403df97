// The engine's state: exported global variables, all zero at load except g_dMeanWpsHpe (250).
// Grouped by the module that writes them; the resets of quorin_api.cpp clear them by chain.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "kq/export.h"
#include "posfusion/krtl.h"
#include "posfusion/quorin_records.h"

#ifdef __cplusplus
extern "C" {
#endif

// Interface: switches and flags a client may read (or, for the debug switch, set).
KQ_EXPORT extern int g_bEnableDebugMsg;
KQ_EXPORT extern int g_bCheckPedestrianIntheCar;  // 1 in a vehicle, 0 walking
KQ_EXPORT extern int g_bCheckPedestrianIntheCarForWpsPdr;
KQ_EXPORT extern int g_nPowerMode;  // -1 until the first sensor packet
KQ_EXPORT extern int g_iFlagOutputPositionState;
KQ_EXPORT extern int g_iFlagOutputSpeedState;
KQ_EXPORT extern int g_iFlagOutputHeadingState;
KQ_EXPORT extern int g_bFileLoggingStatus;
// Engine lock (a heap mutex of the portability layer; a pointer, so wider than the 32-bit slot).
KQ_EXPORT extern KRTL_HANDLE g_hQuorinEngineLock;
KQ_EXPORT extern int g_lWpsTTFF;
KQ_EXPORT extern int g_bSupportInversePortraitMode;

// Delivery parsing.
KQ_EXPORT extern PositionDataInfo g_tRawPositionDataInfo;
KQ_EXPORT extern PositionDataInfo g_tCompensatedGpsDataInfo;
KQ_EXPORT extern PositionDataInfo g_tCompensatedWpsDataInfo;
KQ_EXPORT extern WpsDataInfo g_WpsDataInfo;
KQ_EXPORT extern WpsDataInfo g_PrevWpsDataInfo;
KQ_EXPORT extern WpsDataInfo g_PreWpsDataInfoForSpeedCalc;
KQ_EXPORT extern SvStatus g_tSvStatus;
KQ_EXPORT extern SensorInfo g_tSensorInfo;  // working summary
KQ_EXPORT extern SensorInfo g_tSensorInfoForGpsPdr;
KQ_EXPORT extern SensorInfo g_tSensorInfoForWpsPdr;
KQ_EXPORT extern RawSensorInfo g_tRawSensorInfo;
KQ_EXPORT extern StepInfo g_tStepInfo;
KQ_EXPORT extern int g_bCheckRunningGpsPdrMode;
KQ_EXPORT extern int g_bCheckRunningWpsPdrMode;
KQ_EXPORT extern int g_iCompensationModeSelection;   // 1 GPS, 2 Wi-Fi, 0 after an output
KQ_EXPORT extern int g_bDeliverListSyncAfterGpsFix;  // 0 until the first valid fix
KQ_EXPORT extern int32_t g_nPrePositionUtcTime;      // last processed GPS fix time
KQ_EXPORT extern int32_t g_nTotalSensorPacketCount;  // packets since the last pass
KQ_EXPORT extern int g_bCheckStopWithStepStatusLT;
KQ_EXPORT extern int16_t g_nCountForStopWithStepStatusLT;
KQ_EXPORT extern int16_t g_nCountForStepDetection;
KQ_EXPORT extern int g_bCheckValidityPDR;
KQ_EXPORT extern double g_dSpeedGrvRaw;                     // last PDR speed sample, km/h
KQ_EXPORT extern double g_dTotalDistanceDuringSensorEpoch;  // metres since the last pass
KQ_EXPORT extern int16_t g_iCurRotationMode;
KQ_EXPORT extern int16_t g_iPreRotationMode;
KQ_EXPORT extern uint32_t g_nPreStepCount;  // pedometer total at the previous sample
// ms of refused accelerometer samples that the next sample fed to the step detector carries
KQ_EXPORT extern int64_t g_nRefusedSampleInterval;
// ms the sensor samples summarised for each chain covered since its last pass (saturating): what a
// chain's clock step is held against
KQ_EXPORT extern uint32_t g_nSensorTimeForGpsPdr;
KQ_EXPORT extern uint32_t g_nSensorTimeForWpsPdr;
// validity of the last GPS fix, which a fix flag other than 0 and 1 keeps (the raw record also
// holds Wi-Fi fixes)
KQ_EXPORT extern int g_nLastGpsFixValidity;
KQ_EXPORT extern WpsSpeedEntry g_tWpsSpeedWindow[QUORIN_WPS_WINDOW];
KQ_EXPORT extern int32_t g_nWpsSpeedWindowIndex;  // newest entry, 0 to 9
KQ_EXPORT extern double g_dWpsSpeedInterval;      // ms between the two newest entries
KQ_EXPORT extern double g_dMeanWpsSpeed;          // km/h
KQ_EXPORT extern double g_dMeanWpsHpe;            // metres, 250 at load
KQ_EXPORT extern int g_bCheckFirstFilterInitForWpsPdr;
KQ_EXPORT extern int g_bCheckValidityForWpsPdrHpe;  // HPE-growth flag

// Compensation pass and fusion.
KQ_EXPORT extern double g_dDeltaTime;
KQ_EXPORT extern double g_dPreSystemTimeForGpsPdr;
KQ_EXPORT extern double g_dPreSystemTimeForWpsPdr;
KQ_EXPORT extern int g_iFlagGPSState;
KQ_EXPORT extern int g_iFlagPDRSpeedState;
KQ_EXPORT extern int16_t g_nStopCount;
KQ_EXPORT extern int g_bFlagPDRStopped;
KQ_EXPORT extern double g_dHeadingPDR;
KQ_EXPORT extern double g_dHeadingPDRPrev;
KQ_EXPORT extern int g_iFlagPDRHeadingState;
KQ_EXPORT extern int g_iFlagPDRHeadingStatePrev;
KQ_EXPORT extern int g_iFlagPDRHeadingStateForAccuracy;
KQ_EXPORT extern int g_iFlagPDRHeadingStateForAccuracyPrev;
KQ_EXPORT extern int16_t g_nAccuracyCount;
KQ_EXPORT extern double g_dHeadingRatePDR;
KQ_EXPORT extern int g_iFlagPDRHeadingRateState;
KQ_EXPORT extern double g_dMagneticDeclinationAngle;
KQ_EXPORT extern double g_dHeadingPDRDecCorr;
KQ_EXPORT extern int g_iFlagFusionSpeedState;
KQ_EXPORT extern int g_iFlagFusionHeadingState;
KQ_EXPORT extern int g_iFlagPedestrianState;
KQ_EXPORT extern double g_XH_Matrix[3];
KQ_EXPORT extern double g_PH_Matrix[9];
KQ_EXPORT extern int g_bFlagHeadingFilterInitialized;

// In-vehicle tests and low-power control.
KQ_EXPORT extern uint16_t g_nCountforOverGpsSpeedTH;
KQ_EXPORT extern int g_bCheckOverGpsSpeedTH;
KQ_EXPORT extern uint16_t g_nCountforOverGpsSpeedTHMax;
KQ_EXPORT extern int g_bCheckOverGpsSpeedTHMax;
KQ_EXPORT extern double g_dPreGpsHeading;
KQ_EXPORT extern int g_bCheckWalkingSeenSinceGpsStart;  // walking-seen flag of the general test
KQ_EXPORT extern uint32_t g_nWeakSignalTime;
KQ_EXPORT extern uint32_t g_nGPSFixTime;
KQ_EXPORT extern int g_nPreviosPowerState;
// Counters of the in-vehicle tests that no reset clears: walking evidence of the general (K) and
// the Wi-Fi test (L), still time of the Wi-Fi test (J), the chains' arbitration (Q), and the GPS
// state of the last GPS pass.
KQ_EXPORT extern int16_t g_nCountForWalkingEvidence;
KQ_EXPORT extern int16_t g_nCountForWpsWalkingEvidence;
KQ_EXPORT extern int32_t g_nCountForWpsStillTime;
KQ_EXPORT extern int16_t g_nCountForChainArbitration;
KQ_EXPORT extern int g_iLastGpsPassState;

// Position filter.
KQ_EXPORT extern Measurement g_tCurrentMeasurementForGpsPdr;
KQ_EXPORT extern Measurement g_tCurrentMeasurementForWpsPdr;
KQ_EXPORT extern FilterState g_tCurrentStateForGpsPdr;
KQ_EXPORT extern FilterState g_tCurrentStateForWpsPdr;
KQ_EXPORT extern double g_PE_Matrix_GpsPdr[9];
KQ_EXPORT extern double g_PN_Matrix_GpsPdr[9];
KQ_EXPORT extern double g_PE_Matrix_WpsPdr[9];
KQ_EXPORT extern double g_PN_Matrix_WpsPdr[9];
KQ_EXPORT extern int g_bFlagKinematicFilterInitializedForGpsPdr;
KQ_EXPORT extern int g_bFlagKinematicFilterInitializedForWpsPdr;
KQ_EXPORT extern int g_iFlagKinematicFilterMode;

// File logging.
KQ_EXPORT extern uint16_t g_nLogFileIndex;
KQ_EXPORT extern FILE* g_fpDeliverList;
KQ_EXPORT extern FILE* g_fpSensorDataLog;
KQ_EXPORT extern FILE* g_fpRawGpsDataLog;
KQ_EXPORT extern FILE* g_fpCompensatedGpsPdrDataLog;
KQ_EXPORT extern FILE* g_fpCompensatedWpsPdrDataLog;
KQ_EXPORT extern FILE* g_fpWpsDataLog;
KQ_EXPORT extern FILE* g_fpSvStatusLog;
KQ_EXPORT extern uint32_t g_nGpsDeliverCount;
KQ_EXPORT extern uint32_t g_nSensorDeliverCount;
KQ_EXPORT extern uint32_t g_nWpsDeliverCount;
KQ_EXPORT extern uint32_t g_nSvStatusDeliverCount;

#ifdef __cplusplus
}
#endif
