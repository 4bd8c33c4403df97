// The compressor's configuration steps, its two kernels and its gain curves.
#pragma once

#include <stdint.h>

#include "output_compressor.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { VANTREL_CURVES = 18, VANTREL_CURVE_POINTS = 64, VANTREL_FINAL_SCALE = 31783 };

// 18 curves of 64 gains (x 2048) over the peak envelope, curve after curve.
KQ_EXPORT extern const int16_t gEnvBasedDRCCurve_PeakComp[VANTREL_CURVES * VANTREL_CURVE_POINTS];

int VantrelCompInoutConfig(VantrelCompState* state, int16_t* samples);
int VantrelCompFrameLengConfig(VantrelCompState* state, int length);
int VantrelCompSamplingRateConfig(VantrelCompState* state, int type);
int VantrelCompOutGainConfig(VantrelCompState* state, int setting);
int32_t searchPeakCompGain(const int16_t* samples, int count, int16_t* envelope,
                           const int16_t* curve, int16_t attack, int16_t release);
void SimplifiedDRC_LinEnvBasedFrameByFrame2(int16_t* samples, int count, int32_t target,
                                            int16_t rise, int16_t fall, int32_t* gain,
                                            int16_t scale);

#ifdef __cplusplus
}
#endif
