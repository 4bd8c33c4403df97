// Output dynamic range compressor: a peak envelope follower picks a target gain from the
// selected gain curve; the applied gain moves toward it with separate rise and fall speeds.
#include <stdint.h>

#include "output_compressor_detail.h"
#include "saturate.h"

namespace {

using znt::Sat16;
using znt::Sat32;

// (0x8000 + 2x) >> 16 with saturation: the upper half of a Q31 product, rounded.
int32_t RoundHigh(int64_t x) { return Sat32(0x8000 + int64_t(Sat32(2 * x))) >> 16; }

struct RateCoefficients {
  int16_t attack, release, rise, fall;
};

constexpr RateCoefficients kRates[7] = {
    {1311, 2, 271, 68},  {1422, 2, 295, 74},  {1928, 3, 405, 102},   {2521, 5, 537, 136},
    {2725, 5, 584, 148}, {3641, 7, 799, 204}, {6554, 14, 1560, 405},
};

// Scales one sample by h / 2048 with rounding and saturation.
int16_t ScaleSample(int16_t s, int32_t h) {
  int32_t x = Sat32(int64_t(s) * h);
  for (int i = 0; i < 4; ++i) x = Sat32(int64_t(x) * 2);
  return int16_t(RoundHigh(x));
}

}  // namespace

extern "C" {

int VantrelCompInit(VantrelCompState* state) {
  if (state == nullptr) return -1;
  state->pSamples = nullptr;
  state->nGain = 0;
  state->nEnvelope = 0;
  state->nFrameLength = -1;
  state->nRateType = -1;
  state->nOutGain = -1;
  return 0;
}

int VantrelCompInoutConfig(VantrelCompState* state, int16_t* samples) {
  if (state == nullptr) return -1;
  state->pSamples = samples;
  return 0;
}

int VantrelCompFrameLengConfig(VantrelCompState* state, int length) {
  if (state == nullptr) return -1;
  state->nFrameLength = int16_t(length);
  return 0;
}

int VantrelCompSamplingRateConfig(VantrelCompState* state, int type) {
  if (state == nullptr) return -1;
  state->nRateType = int16_t(type);
  const RateCoefficients& c = kRates[(type >= 0 && type <= 6) ? type : 1];
  state->nEnvAttack = c.attack;
  state->nEnvRelease = c.release;
  state->nGainRise = c.rise;
  state->nGainFall = c.fall;
  return 0;
}

int VantrelCompOutGainConfig(VantrelCompState* state, int setting) {
  if (state == nullptr) return -1;
  const int16_t v = int16_t(setting);
  state->nOutGain = v;
  state->nOutGainCopy = v;
  int curve = 9;
  if (v >= -9 && v <= -1) curve = v + 9;
  if (v >= 1 && v <= 9) curve = v + 8;
  state->pCurve = gEnvBasedDRCCurve_PeakComp + curve * VANTREL_CURVE_POINTS;
  return 0;
}

int VantrelCompConfigALL(VantrelCompState* state, int16_t* samples, int length, int rateType,
                         int outGain) {
  if (state == nullptr) return -1;
  VantrelCompInoutConfig(state, samples);
  VantrelCompFrameLengConfig(state, length);
  VantrelCompOutGainConfig(state, outGain);
  VantrelCompSamplingRateConfig(state, rateType);
  return 0;
}

int32_t searchPeakCompGain(const int16_t* samples, int count, int16_t* envelope,
                           const int16_t* curve, int16_t attack, int16_t release) {
  int32_t e = *envelope;
  int32_t m = 0;
  // Samples go in pairs; an odd last sample makes a pair with itself so nothing past the frame
  // is read.
  for (int i = 0; i < count; i += 2) {
    const int32_t a = samples[i] < 0 ? -int32_t(samples[i]) : samples[i];
    const int16_t s1 = i + 1 < count ? samples[i + 1] : samples[i];
    const int32_t b = s1 < 0 ? -int32_t(s1) : s1;
    const int32_t p = a > b ? a : b;
    const int32_t d = p - e;
    const int16_t c = d > 0 ? attack : release;
    // The distance as a 16-bit value: a full-scale negative peak (32768) would wrap to -32768
    // and drive the envelope the wrong way, so it is clamped.
    const int32_t q = int32_t(c) * Sat16(d);
    e += RoundHigh(q);
    if (e > m) m = e;
  }
  if (e < 0) e = 0;
  if (e > INT16_MAX) e = INT16_MAX;
  *envelope = int16_t(e);
  // An envelope of 32768 would turn negative as a 16-bit value and index before the curve.
  if (m > INT16_MAX) m = INT16_MAX;
  if (m < 0) m = 0;
  const int32_t t = Sat32(2 * (int64_t(m) * 63));
  int32_t k = t >> 16;
  if (k > VANTREL_CURVE_POINTS - 2) k = VANTREL_CURVE_POINTS - 2;
  const int32_t f = (t & 0xFFFF) >> 1;
  return Sat32(2 * (int64_t(curve[k]) * (32767 - f) + int64_t(curve[k + 1]) * f));
}

void SimplifiedDRC_LinEnvBasedFrameByFrame2(int16_t* samples, int count, int32_t target,
                                            int16_t rise, int16_t fall, int32_t* gain,
                                            int16_t scale) {
  int32_t g = *gain;
  for (int i = 0; i < count; i += 2) {
    const int32_t d = Sat32(int64_t(target) - g);
    const int16_t c = d > 0 ? rise : fall;
    const int32_t coarse = Sat32(2 * (int64_t(d >> 16) * c));
    const int32_t fine = 2 * ((int32_t(int16_t(d & 0xFFFF)) * c) >> 15);
    g = Sat32(int64_t(Sat32(int64_t(g) + coarse)) + fine);
    const int32_t h = RoundHigh(int64_t(int16_t(g >> 16)) * scale);
    samples[i] = ScaleSample(samples[i], h);
    if (i + 1 < count) samples[i + 1] = ScaleSample(samples[i + 1], h);
  }
  *gain = g;
}

int VantrelCompExe(VantrelCompState* state) {
  if (state == nullptr) return -1;
  // Nothing to do until samples, a length and a curve are configured.
  if (state->pSamples == nullptr || state->pCurve == nullptr || state->nFrameLength <= 0) return -1;
  const int32_t target = searchPeakCompGain(state->pSamples, state->nFrameLength, &state->nEnvelope,
                                            state->pCurve, state->nEnvAttack, state->nEnvRelease);
  SimplifiedDRC_LinEnvBasedFrameByFrame2(state->pSamples, state->nFrameLength, target,
                                         state->nGainRise, state->nGainFall, &state->nGain,
                                         VANTREL_FINAL_SCALE);
  return 0;
}

}  // extern "C"
