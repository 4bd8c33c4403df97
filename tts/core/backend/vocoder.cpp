// Frame generation: per 80-sample frame, a mixed excitation (pitch pulses in the periodic bands,
// noise in the others, with jitter and pulse dispersion) through the MLSA filter of the frame's
// mel-cepstrum. Everything after the parameter conversion runs in saturating integer arithmetic.
#include "vocoder.h"

#include <android/log.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "arbiter.h"
#include "fixed_point.h"
#include "synthesis_back_end.h"
#include "pstream.h"
#include "saturate.h"
#include "znt_runtime.h"

namespace {

using znt::Sat16;
using znt::Sat32;

constexpr int kFrame = ZNT_VOCODER_FRAME;
constexpr int kBandTaps = 33;
constexpr int kBandOrder = 32;
constexpr int kDispersionOrder = 64;
constexpr int kHistory = 64;  // room before the pulse and noise samples for filter history

// GCC at -O2 vectorises only loops that need no cost model; the band filters' blocks pay off.
#if defined(__GNUC__) && !defined(__clang__)
#define ZNT_VECTORISE __attribute__((optimize("vect-cost-model=dynamic")))
#else
#define ZNT_VECTORISE
#endif

// Float to a 16-bit fixed-point value, truncated toward zero; NaN gives 0, out of range clamps.
int16_t ToFixed16(float value, float scale) {
  const float v = value * scale;
  if (!(v == v)) return 0;
  if (v >= 32767.0f) return INT16_MAX;
  if (v <= -32768.0f) return INT16_MIN;
  return int16_t(v);
}

struct ExcitationState {
  int32_t nAhead;
  int32_t* pCarry;
  int32_t bPrevVoiced;
  int16_t nPrevPitch;
  int16_t nPrevC0;
  int16_t nPrevJitter;
  float fPrevBap[ZNT_VOCODER_BANDS];
  float fLow, fHigh;
  int16_t prevPulseFilter[kBandTaps];
  int16_t prevNoiseFilter[kBandTaps];
  int16_t* pPulse;  // kHistory + max period
  int16_t* pNoise;  // kHistory + max period
  int16_t pulseMemory[kBandOrder];
  int16_t noiseMemory[kBandOrder];
  int16_t dispersionMemory[kDispersionOrder];
  int32_t nMinPeriod, nMaxPeriod;
};

ExcitationState m_tExcitation;

float Sigmoid(float slope, float a) { return 1.0f / (1.0f + expf(-slope * (a - 0.25f))); }

void SetBounds(float slope) {
  m_tExcitation.fLow = Sigmoid(slope, 0.0f);
  m_tExcitation.fHigh = Sigmoid(slope, 1.0f);
}

const CtrlParam& Ctrl() { return *ARBITER_GetCtrlParam(); }

// Periodicity strength of a band in Q15 from its aperiodicity in dB.
int16_t BandStrength(float bapDb, float slope) {
  if (!(bapDb == bapDb)) bapDb = 0.0f;  // NaN: fully aperiodic
  const float a = powf(10.0f, (bapDb < 0.0f ? bapDb : 0.0f) / 10.0f);
  const float s = 1.0f / (1.0f + expf(-slope * (a - 0.25f)));
  const float spread = m_tExcitation.fHigh - m_tExcitation.fLow;
  float e = spread != 0.0f ? (s - m_tExcitation.fLow) / spread : 0.0f;
  // With unequal slopes the normalised value can leave 0..1; 1 - 0 would also not fit 16 bits.
  if (!(e >= 0.0f)) e = 0.0f;
  if (e > 1.0f) e = 1.0f;
  const float v = (1.0f - e) * 32768.0f;
  return v >= 32767.0f ? INT16_MAX : int16_t(v);
}

void AddFilter(int16_t* acc, const int16_t* taps) {
  for (int i = 0; i < kBandTaps; ++i) acc[i] = Sat16(int32_t(acc[i]) + taps[i]);
}

// Filters count samples that follow their history in buf[0..order) (order + count words) in place,
// keeping the last order inputs as the next history.
void FilterWithHistory(int16_t* buf, int16_t* memory, const int16_t* taps, int order, int count) {
  memcpy(buf, memory, sizeof(int16_t) * order);
  int16_t tail[kDispersionOrder];
  memcpy(tail, buf + count, sizeof(int16_t) * order);
  zerflt(buf + order, taps, buf + order, order, count);
  memcpy(memory, tail, sizeof(int16_t) * order);
}

}  // namespace

extern "C" {

void ZNT_movem_16(const int16_t* from, int16_t* to, int count) {
  if (count > 0) memmove(to, from, sizeof(int16_t) * size_t(count));
}

void ZNT_movem_32(const int32_t* from, int32_t* to, int count) {
  if (count > 0) memmove(to, from, sizeof(int32_t) * size_t(count));
}

// Uniform noise: the low 16 random bits plus 0xC000, taken as signed, scaled by twice the
// amplitude in Q15 (so within [-2 x amplitude, 2 x amplitude), saturated to 16 bits).
void rand_num(int16_t* out, int16_t amplitude, int count) {
  for (int i = 0; i < count; ++i) {
    const int32_t s = int16_t(uint16_t(uint32_t(lrand48()) + 0xC000u));
    out[i] = Sat16((2 * int32_t(amplitude) * s) >> 15);
  }
}

ZNT_VECTORISE void zerflt(const int16_t* in, const int16_t* h, int16_t* out, int order, int count) {
  // Each term is at most 2^30 >> 6 = 2^24 in size, so up to 127 of them never reach the 32-bit
  // limits: the plain sum is the saturating one, and it vectorises.
  // Whole blocks of outputs go from the end, tap by tap across the block (a block reads inputs
  // below its end only, and the blocks below it have not been written yet); the rest at the
  // start one by one.
  if (order < 127) {
    constexpr int kBlock = 32;
    int end = count;
    for (; end >= kBlock; end -= kBlock) {
      const int16_t* x = in + end - kBlock;
      int32_t acc[kBlock] = {0};
      for (int j = 0; j <= order; ++j) {
        const int32_t tap = h[j];
        for (int i = 0; i < kBlock; ++i) acc[i] += (int32_t(x[i - j]) * tap) >> 6;
      }
      for (int i = 0; i < kBlock; ++i) out[end - kBlock + i] = Sat16(acc[i] >> 8);
    }
    for (int i = end - 1; i >= 0; --i) {
      int32_t acc = 0;
      for (int j = 0; j <= order; ++j) acc += (int32_t(in[i - j]) * h[j]) >> 6;
      out[i] = Sat16(acc >> 8);
    }
    return;
  }
  for (int i = count - 1; i >= 0; --i) {
    int32_t acc = 0;
    for (int j = 0; j <= order; ++j) acc = Sat32(int64_t(acc) + ((int32_t(in[i - j]) * h[j]) >> 6));
    out[i] = Sat16(acc >> 8);
  }
}

void vec_interpolate_16(const int16_t* a, const int16_t* b, int16_t* out, int16_t factor,
                        int count) {
  for (int i = 0; i < count; ++i)
    out[i] = int16_t((int32_t(b[i]) * factor + int32_t(a[i]) * (32767 - factor)) >> 15);
}

void ZNT_ME_Vocoder_initialize(void) {
  ExcitationState& s = m_tExcitation;
  memset(&s, 0, sizeof(s));
  const CtrlParam& c = Ctrl();
  int32_t maxPeriod = c.nMaxPitchPeriod;
  if (maxPeriod < 1 || maxPeriod > ZNT_MAX_PITCH_PERIOD_LIMIT)
    maxPeriod = ZNT_MAX_PITCH_PERIOD_LIMIT;
  int32_t minPeriod = c.nMinPitchPeriod;
  if (minPeriod < 1) minPeriod = 1;
  if (minPeriod > maxPeriod) minPeriod = maxPeriod;
  s.nMinPeriod = minPeriod;
  s.nMaxPeriod = maxPeriod;
  // Carry (max period int32), then the pulse and noise buffers (history + max period int16 each).
  unsigned char* p = gTemporaryBuffer;
  s.pCarry = reinterpret_cast<int32_t*>(p);
  p += sizeof(int32_t) * ZNT_MAX_PITCH_PERIOD_LIMIT;
  s.pPulse = reinterpret_cast<int16_t*>(p);
  p += sizeof(int16_t) * (kHistory + ZNT_MAX_PITCH_PERIOD_LIMIT);
  s.pNoise = reinterpret_cast<int16_t*>(p);
  memset(gTemporaryBuffer, 0,
         sizeof(int32_t) * ZNT_MAX_PITCH_PERIOD_LIMIT +
             2 * sizeof(int16_t) * (kHistory + ZNT_MAX_PITCH_PERIOD_LIMIT));
  s.prevNoiseFilter[16] = 1;
  rand_num(s.noiseMemory, 28377, kBandOrder);
  SetBounds(c.fBoundSlope);
}

void ME_Vocoder_initialize_excitation(Vocoder* vocoder, float slope) {
  if (vocoder != nullptr) {
    vocoder->nPrevPitch = 0;
    vocoder->nPitch = 0;
  }
  SetBounds(slope);
}

void mixed_excitation_get_frame(ExcitationFrame* frame) {
  if (frame == nullptr) return;
  ExcitationState& s = m_tExcitation;
  if (s.pCarry == nullptr) ZNT_ME_Vocoder_initialize();
  const CtrlParam& c = Ctrl();
  const int16_t controlJitter = int16_t(c.nJitter > 32767 ? 32767 : c.nJitter);

  // 1. Samples made ahead by the previous frame's last period.
  if (s.nAhead > 0) {
    const int n = s.nAhead < kFrame ? s.nAhead : kFrame;
    ZNT_movem_32(s.pCarry, frame->pExcitation, n);
    if (s.nAhead > kFrame) ZNT_movem_32(s.pCarry + kFrame, s.pCarry, s.nAhead - kFrame);
  }

  // 2. Jitter.
  if (!frame->bVoiced) {
    frame->nJitter = controlJitter;
  } else if (!s.bPrevVoiced) {
    s.nPrevPitch = frame->nPitch;
  }

  // 3. Band decisions. An unvoiced frame has no pulses, so every band takes noise.
  int16_t pulseFilter[kBandTaps] = {0};
  int16_t noiseFilter[kBandTaps] = {0};
  for (int k = 0; k < ZNT_VOCODER_BANDS; ++k) {
    const int16_t v = BandStrength(frame->fBap[k], c.fStrengthSlope);
    if (k == 0 && v < c.fJitterThreshold * 32768.0f) frame->nJitter = controlJitter;
    const bool periodic = frame->bVoiced && v > c.afBandVoicingThreshold[k] * 32768.0f;
    AddFilter(periodic ? pulseFilter : noiseFilter, gBandFilters[k]);
  }

  // 4. Pitch periods until the frame is full.
  const int16_t noiseAmplitude = Sat16(c.nNoiseAmplitude);
  const float energy = c.fPulseEnergy > 0.0f ? c.fPulseEnergy : 0.0f;
  while (s.nAhead <= kFrame - 1) {
    const int n = s.nAhead;
    const float amplitude = sqrtf(frame->nPitch / 64.0f * energy) * 2048.0f;
    const int16_t pulse = amplitude >= 32767.0f ? INT16_MAX : int16_t(amplitude);
    const int32_t w = n * 204;  // position in the frame, Q14
    const float fw = sqrtf(w / 16384.0f) * 32768.0f;
    const int16_t factor = fw >= 32767.0f ? INT16_MAX : int16_t(fw);
    int16_t pulseTaps[kBandTaps], noiseTaps[kBandTaps];
    vec_interpolate_16(s.prevPulseFilter, pulseFilter, pulseTaps, factor, kBandTaps);
    vec_interpolate_16(s.prevNoiseFilter, noiseFilter, noiseTaps, factor, kBandTaps);

    const int32_t jitter =
        int32_t(((int64_t(w) * frame->nJitter + int64_t(16383 - w) * s.nPrevJitter) * 4) >> 16);
    int16_t r;
    rand_num(&r, 32767, 1);
    const int32_t scaled = Sat16(32767 - ((int64_t(r) * jitter * 2) >> 16));
    int32_t period = int32_t((int64_t(scaled) * frame->nPitch + (1 << 20)) >> 21);
    if (period < s.nMinPeriod) period = s.nMinPeriod;
    if (period > s.nMaxPeriod) period = s.nMaxPeriod;

    // Pulse train through the pulse filter.
    int16_t* pulseBuf = s.pPulse + kHistory - kBandOrder;
    memset(pulseBuf + kBandOrder, 0, sizeof(int16_t) * period);
    pulseBuf[kBandOrder] = pulse;
    FilterWithHistory(pulseBuf, s.pulseMemory, pulseTaps, kBandOrder, period);
    // Noise through the noise filter.
    int16_t* noiseBuf = s.pNoise + kHistory - kBandOrder;
    rand_num(noiseBuf + kBandOrder, noiseAmplitude, period);
    FilterWithHistory(noiseBuf, s.noiseMemory, noiseTaps, kBandOrder, period);
    // Their sum through the dispersion filter.
    int16_t* mixed = s.pNoise + kHistory;
    const int16_t* pulses = s.pPulse + kHistory;
    for (int i = 0; i < period; ++i) mixed[i] = add(mixed[i], pulses[i]);
    FilterWithHistory(s.pNoise, s.dispersionMemory, gDispersionFilter, kDispersionOrder, period);

    for (int i = 0; i < period; ++i) {
      const int32_t v = L_shl(mixed[i], 8);
      const int pos = n + i;
      if (pos < kFrame) {
        frame->pExcitation[pos] = v;
      } else {
        s.pCarry[pos - kFrame] = v;
      }
    }
    s.nAhead += period;
  }

  // 5. This frame becomes the previous one.
  memcpy(s.prevPulseFilter, pulseFilter, sizeof(pulseFilter));
  memcpy(s.prevNoiseFilter, noiseFilter, sizeof(noiseFilter));
  memcpy(s.fPrevBap, frame->fBap, sizeof(s.fPrevBap));
  s.bPrevVoiced = frame->bVoiced;
  s.nPrevC0 = frame->nC0;
  s.nPrevJitter = frame->nJitter;
  s.nPrevPitch = frame->nPitch;
  s.nAhead -= kFrame;
}

// ---- MLSA filter -------------------------------------------------------------------------------

void ZNT_mc2b(const int16_t* mc, int16_t* b, int order, int16_t alpha) {
  b[order] = mc[order];
  for (int i = order - 1; i >= 0; --i)
    b[i] = int16_t(Sat32((int64_t(mc[i]) << 16) - 2 * int64_t(alpha) * b[i + 1]) >> 16);
}

namespace {

int32_t Mlsa1(int32_t x, int16_t b1, int32_t a, int32_t aa, int pd, int32_t* d,
              const int32_t* pade) {
  int32_t* pt = d + pd + 1;
  x >>= 1;
  int32_t out = 0;
  for (int i = pd; i >= 1; --i) {
    d[i] = Sat32((int64_t(aa) * pt[i - 1] + int64_t(a) * d[i]) >> 15);
    pt[i] = Sat32((int64_t(d[i]) * b1) >> 12);
    const int32_t v = Sat32((int64_t(pt[i]) * pade[i]) >> 20);
    x = (i & 1) ? Sat32(int64_t(x) + v) : Sat32(int64_t(x) - v);
    out = Sat32(int64_t(out) + (v >> 1));
  }
  pt[0] = x >> 10;
  return Sat32(int64_t(out) + (x >> 1));
}

int32_t MlsaFir(int32_t x, const int16_t* b, int m, int32_t a, int32_t aa, int32_t* d) {
  d[0] = x;
  d[1] = Sat32((int64_t(aa) * d[0] + int64_t(a) * d[1]) >> 15);
  for (int i = 2; i <= m; ++i)
    d[i] = Sat32(int64_t(d[i]) + ((int64_t(d[i + 1]) - d[i - 1]) * a >> 15));
  int32_t y = 0;
  for (int i = 2; i <= m; ++i) y = Sat32(int64_t(y) + ((int64_t(d[i]) * b[i]) >> 12));
  for (int i = m + 1; i >= 2; --i) d[i] = d[i - 1];
  return y;
}

// The FIR filters of the Pade terms of the engine's order, all at once: term i filters pt[i - 1] of
// the previous sample through block i - 1 into pt[i], so the terms do not wait for each other, and
// interleaving their all-pass chains (each step waits for the one before) lets them run side by
// side. Each block gets exactly the steps MlsaFir gives it; the shift of the delay line rides along
// (slot i takes the value of slot i - 1 once slot i has been read).
constexpr int PD = ZNT_PADE_ORDER;
void MlsaFirs(int32_t* pt, const int16_t* b, int m, int32_t a, int32_t aa, int32_t* d) {
  int32_t* blk[PD];
  int32_t prev[PD], y[PD];
  for (int k = 0; k < PD; ++k) {
    blk[k] = d + k * (m + 2);
    blk[k][0] = pt[k];
    prev[k] = blk[k][1] = Sat32((int64_t(aa) * pt[k] + int64_t(a) * blk[k][1]) >> 15);
    y[k] = 0;
  }
  for (int i = 2; i <= m; ++i) {
    // Unrolled, the terms' running values stay in registers.
#pragma GCC unroll 8
    for (int k = 0; k < PD; ++k) {
      int32_t* dk = blk[k];
      const int32_t v = Sat32(int64_t(dk[i]) + ((int64_t(dk[i + 1]) - prev[k]) * a >> 15));
      y[k] = Sat32(int64_t(y[k]) + ((int64_t(v) * b[i]) >> 12));
      dk[i] = prev[k];
      prev[k] = v;
    }
  }
  for (int k = 0; k < PD; ++k) {
    blk[k][m + 1] = prev[k];
    pt[k + 1] = y[k];
  }
}

int32_t Mlsa2(int32_t x, const int16_t* b, int m, int32_t a, int32_t aa, int pd, int32_t* d,
              const int32_t* pade) {
  int32_t* pt = d + pd * (m + 2);
  int32_t out = 0;
  if (pd == PD) MlsaFirs(pt, b, m, a, aa, d);
  for (int i = pd; i >= 1; --i) {
    if (pd != PD) pt[i] = MlsaFir(pt[i - 1], b, m, a, aa, d + (i - 1) * (m + 2));
    const int32_t v = Sat32((int64_t(pt[i]) * pade[i]) >> 21);
    x = (i & 1) ? Sat32(int64_t(x) + v) : Sat32(int64_t(x) - v);
    out = Sat32(int64_t(out) + v);
  }
  pt[0] = x >> 9;
  return Sat32(int64_t(out) + x);
}

}  // namespace

int32_t ZNT_mlsadf(int32_t x, const int16_t* b, int order, int16_t alpha, int pade, int32_t* delay,
                   const int32_t* padeTable) {
  const int32_t a = alpha;
  const int32_t aa = 32767 - ((a * a) >> 15);
  const int32_t* p = padeTable + pade * (pade + 1) / 2;
  x = Mlsa1(x, b[1], a, aa, pade, delay, p);
  return Mlsa2(x, b, order, a, aa, pade, delay + 2 * (pade + 1), p);
}

// ---- Vocoder -----------------------------------------------------------------------------------

Vocoder* ZNT_Vocoder_initialize(int order) {
  if (order < 1 || order > ZNT_VOCODER_MAX_ORDER) return nullptr;
  Vocoder* v = static_cast<Vocoder*>(calloc(1, sizeof(Vocoder)));
  if (v == nullptr) return nullptr;
  v->nOrder = order;
  v->nPrevPitch = -1;
  v->pCoefCur = static_cast<int16_t*>(calloc(size_t(order + 1), sizeof(int16_t)));
  v->pCoefNew = static_cast<int16_t*>(calloc(size_t(order + 1), sizeof(int16_t)));
  v->pCoefStep = static_cast<int16_t*>(calloc(size_t(order + 1), sizeof(int16_t)));
  v->pDelay = static_cast<int32_t*>(calloc(size_t(5 * order + 28), sizeof(int32_t)));
  v->pPade = gPadeCoefficients;
  if (!v->pCoefCur || !v->pCoefNew || !v->pCoefStep || !v->pDelay) {
    ZNT_Vocoder_clear(v);
    return nullptr;
  }
  return v;
}

void ZNT_Vocoder_clear(Vocoder* vocoder) {
  if (vocoder == nullptr) return;
  free(vocoder->pCoefCur);
  free(vocoder->pCoefNew);
  free(vocoder->pCoefStep);
  free(vocoder->pDelay);
  free(vocoder);
}

int ZNT_Vocoder_synthesize(Vocoder* v, int order, float logF0, const float* mcep, const float* bap,
                           float alpha, float beta, short* out) {
  (void)beta;  // the postfilter is not used
  if (v == nullptr || mcep == nullptr || bap == nullptr || order != v->nOrder) return 0;
  const CtrlParam& c = Ctrl();

  // 1. Q7 coefficients and the Q15 all-pass constant, clamped to 16 bits.
  int16_t mc[ZNT_VOCODER_MAX_ORDER + 1];
  for (int i = 0; i <= order; ++i) mc[i] = ToFixed16(mcep[i], 128.0f);
  int16_t a = ToFixed16(alpha, 32768.0f);
  if (a < 0) a = 0;

  // 2. Excitation frame. The period is clamped to the period range before it is scaled by 64:
  // unclamped, periods above 511 samples (F0 below about 31 Hz) would not fit 16 bits.
  ExcitationFrame frame;
  memset(&frame, 0, sizeof(frame));
  frame.nC0 = mc[0] < 0 ? 0 : mc[0];
  if (logF0 == logF0 && logF0 > ZNT_LZERO / 2) {
    const double f0 = exp(double(logF0)) + c.fF0Offset;
    double period = f0 > 0.0 ? double(c.nSamplingRate) / f0 + c.fPeriodOffset : NAN;
    if (period == period) {  // F0 + offset <= 0 or a NaN offset leaves the frame unvoiced
      const double lo = c.nMinPitchPeriod < 1 ? 1 : c.nMinPitchPeriod;
      const double hi = c.nMaxPitchPeriod > ZNT_MAX_PITCH_PERIOD_LIMIT || c.nMaxPitchPeriod < 1
                            ? ZNT_MAX_PITCH_PERIOD_LIMIT
                            : c.nMaxPitchPeriod;
      if (period < lo) period = lo;
      if (period > hi) period = hi;
      frame.bVoiced = 1;
      frame.nPitch = int16_t(period * 64.0);
    }
  }
  v->nPitch = frame.nPitch;
  for (int k = 0; k < ZNT_VOCODER_BANDS; ++k) frame.fBap[k] = bap[k];

  // 3. First frame of the group.
  if (v->nPrevPitch < 0) ME_Vocoder_initialize_excitation(v, c.fBoundSlope);

  // 4, 5. Filter coefficients and gain; the gain's argument is kept inside Exp's tables.
  int16_t* b = v->pCoefNew;
  ZNT_mc2b(mc, b, order, a);
  const int32_t gain = Exp(int32_t(b[0]) * 8192);
  for (int i = 1; i <= order; ++i) b[i] = shl(b[i], 5);

  // 6. Per-sample increments.
  const int32_t gainStep = int32_t((int64_t(gain) - v->nGainPrev) * 204 >> 14);
  for (int i = 1; i <= order; ++i)
    v->pCoefStep[i] = int16_t(((int32_t(b[i]) - v->pCoefCur[i]) * 204) >> 14);

  // 7. Excitation.
  mixed_excitation_get_frame(&frame);

  // 8. Filtering. A filter whose output stays at a rail has run away (coefficients it cannot
  // follow); it is cleared, the run is silenced as far as this frame holds it, and the frame
  // stays silent: the next frame starts from a clear memory.
  const size_t delayWords = size_t(5 * order + 28);
  int32_t g = v->nGainPrev;
  bool silent = false;
  for (int n = 0; n < kFrame; ++n) {
    int16_t sample = 0;
    if (!silent) {
      const int32_t e = frame.pExcitation[n];
      const int32_t x = e == 0 ? 0 : Sat32((int64_t(e) * g) >> 19);
      const int32_t y = ZNT_mlsadf(x, v->pCoefCur, order, a, ZNT_PADE_ORDER, v->pDelay, v->pPade);
      sample = Sat16(y >> 16);
      v->nRailRun = sample == INT16_MAX || sample == INT16_MIN ? v->nRailRun + 1 : 0;
      if (v->nRailRun >= ZNT_VOCODER_STUCK_SAMPLES) {
        const int from = n + 1 > v->nRailRun ? n + 1 - v->nRailRun : 0;
        if (out != nullptr) memset(out + from, 0, sizeof(short) * size_t(n - from));
        memset(v->pDelay, 0, sizeof(int32_t) * delayWords);
        v->nRailRun = 0;
        ++v->nResets;
        silent = true;
        sample = 0;
      }
    }
    if (out != nullptr) out[n] = sample;
    if (n == kFrame - 1) break;
    for (int i = 1; i <= order; ++i)
      v->pCoefCur[i] = Sat16(int32_t(v->pCoefCur[i]) + v->pCoefStep[i]);
    g = Sat32(int64_t(g) + gainStep);
  }
  // A memory word at the 32-bit limits has overflowed: what it would give is noise at the rails.
  if (!silent) {
    for (size_t i = 0; i < delayWords; ++i) {
      if (v->pDelay[i] == INT32_MAX || v->pDelay[i] == INT32_MIN) {
        memset(v->pDelay, 0, sizeof(int32_t) * delayWords);
        v->nRailRun = 0;
        ++v->nResets;
        break;
      }
    }
  }

  // 9. The next frame starts at this frame's targets.
  v->nPrevPitch = v->nPitch;
  memcpy(v->pCoefCur, v->pCoefNew, sizeof(int16_t) * size_t(order + 1));
  v->nGainPrev = gain;
  return kFrame;
}

}  // extern "C"

// ---- Frame generation of a breath group
// ----------------------------------------------------------

namespace {

GStreamSet m_tGStreamSet;

const float* StreamParameters(int stream, int row) { return PSTREAM_pParameters(stream, row); }

constexpr znt::FrameSource kParameterStreams = {PSTREAM_nFrames, PSTREAM_StaticLength,
                                                StreamParameters, PSTREAM_MsdFlag};
const znt::FrameSource* m_pSource = &kParameterStreams;

}  // namespace

namespace znt {

void SetFrameSource(const FrameSource* source) {
  m_pSource = source != nullptr ? source : &kParameterStreams;
}

}  // namespace znt

extern "C" {

GStreamSet* ARBITER_GetGStreamSet(void) { return &m_tGStreamSet; }

int GSTREAM_Initialize(void) {
  GStreamSet& g = m_tGStreamSet;
  if (g.pVocoder != nullptr) return GSTREAM_ERR_NOT_EMPTY;
  if (m_pSource->staticLength(1) != 1) return GSTREAM_ERR_LOGF0_LENGTH;
  const int order = m_pSource->staticLength(0) - 1;
  if (order < 1 || order > ZNT_VOCODER_MAX_ORDER || m_pSource->staticLength(2) < ZNT_VOCODER_BANDS)
    return GSTREAM_ERR_STREAM_LENGTH;
  g.nSamplesPerFrame = ARBITER_GetCtrlParam()->nFramePeriod;
  g.nFrame = 0;
  g.nVoicedFrame = 0;
  g.nOrder = order;
  g.pVocoder = ZNT_Vocoder_initialize(order);
  if (g.pVocoder == nullptr) return GSTREAM_ERR_MEMORY;
  ZNT_ME_Vocoder_initialize();
  return 0;
}

int GSTREAM_Step(short* buffer) {
  GStreamSet& g = m_tGStreamSet;
  if (buffer == nullptr) return GSTREAM_ERR_NULL_BUFFER;
  // Without a vocoder (never initialised) there is nothing to make.
  if (g.pVocoder == nullptr || g.nFrame >= m_pSource->nFrames()) return GSTREAM_ERR_GROUP_DONE;
  const Arbiter* arbiter = ARBITER_Get();
  const CtrlParam& c = Ctrl();
  const float alpha = arbiter->bFixedAlpha ? 0.24f : c.fAlpha;

  float logF0 = ZNT_LZERO;
  if (!arbiter->bVoiced) {
    logF0 = 4.60517f;  // ln 100
  } else if (m_pSource->voiced(g.nFrame)) {
    const float* row = m_pSource->parameters(1, g.nVoicedFrame);
    if (row != nullptr) logF0 = row[0];
    ++g.nVoicedFrame;
  }
  static const float kZeros[ZNT_VOCODER_MAX_ORDER + 1] = {0};
  const float* mcep = m_pSource->parameters(0, g.nFrame);
  const float* bap = m_pSource->parameters(2, g.nFrame);
  ZNT_Vocoder_synthesize(g.pVocoder, g.nOrder, logF0, mcep ? mcep : kZeros, bap ? bap : kZeros,
                         alpha, c.fBeta, buffer);
  ++g.nFrame;
  return 0;
}

void GSTREAM_Finalize(void) {
  GStreamSet& g = m_tGStreamSet;
  if (g.pVocoder != nullptr && g.pVocoder->nResets > 0)
    __android_log_print(ANDROID_LOG_ERROR, "ZNT Engine",
                        "vocoder: the filter ran away %d times in the breath group and was cleared",
                        int(g.pVocoder->nResets));
  ZNT_Vocoder_clear(g.pVocoder);
  memset(&g, 0, sizeof(g));
}

}  // extern "C"
