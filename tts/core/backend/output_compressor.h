// Output dynamic range compressor applied to every frame the plug-in delivers.
#pragma once

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VantrelCompState {
  int16_t* pSamples;
  int16_t nFrameLength;
  int16_t nRateType;
  int16_t nOutGain;
  int32_t nGain;
  int16_t nEnvelope;
  int16_t nOutGainCopy;
  int16_t nEnvAttack;
  int16_t nEnvRelease;
  int16_t nGainRise;
  int16_t nGainFall;
  const int16_t* pCurve;
} VantrelCompState;

// Sampling-rate type of the plug-in's 16 kHz output.
enum { VANTREL_RATE_TYPE_16K = 5 };

int VantrelCompInit(VantrelCompState* state);
int VantrelCompConfigALL(VantrelCompState* state, int16_t* samples, int length, int rateType,
                         int outGain);
int VantrelCompExe(VantrelCompState* state);

#ifdef __cplusplus
}
#endif
