// Frame generation: mixed excitation in five bands and the MLSA filter, in saturating integer
// arithmetic, turning the generated parameters of a breath group into 80-sample frames.
#pragma once

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  GSTREAM_ERR_NOT_EMPTY = 9000,      // GSTREAM_Initialize while a group is being generated
  GSTREAM_ERR_LOGF0_LENGTH = 9001,   // the log F0 stream's static length is not 1
  GSTREAM_ERR_STREAM_LENGTH = 9002,  // spectrum shorter than 2 or longer than 64 values, or
                                     // aperiodicity shorter than 5
  GSTREAM_ERR_MEMORY = 9003,         // no memory for the vocoder
  GSTREAM_ERR_NULL_BUFFER = 9011,
};

enum {
  ZNT_VOCODER_FRAME = 80,  // samples per frame
  ZNT_VOCODER_BANDS = 5,
  ZNT_VOCODER_MAX_ORDER = 63,
  ZNT_PADE_ORDER = 5,
  // Output samples in a row at a rail (4 ms) after which the filter counts as run away: speech,
  // even clipped, leaves the rail within a pitch period's half.
  ZNT_VOCODER_STUCK_SAMPLES = 64,
};

// Log F0 of an unvoiced frame.
#define ZNT_LZERO (-1.0e10f)

typedef struct Vocoder {
  int16_t nPrevPitch;  // pitch period x 64 of the previous frame; -1 before the first
  int16_t nPitch;      // pitch period x 64 of this frame (0 unvoiced)
  int16_t* pCoefCur;   // [order + 1] coefficients being applied (1..order in Q12)
  int16_t* pCoefNew;   // [order + 1] targets of the current frame
  int16_t* pCoefStep;  // [order + 1] per-sample increments
  int32_t nGainPrev;   // gain at the end of the previous frame, Q18
  int32_t* pDelay;     // [5 x order + 28] MLSA filter memory
  const int32_t* pPade;
  int32_t nOrder;
  int32_t nRailRun;  // output samples at a rail in a row, carried from frame to frame
  int32_t nResets;   // times the filter was found run away and cleared
} Vocoder;

typedef struct ExcitationFrame {
  int32_t bVoiced;
  int16_t nPitch;                 // period in samples x 64; 0 when unvoiced
  int16_t nC0;                    // coefficient 0 in Q7, negative values as 0
  int16_t nJitter;                // Q15
  float fBap[ZNT_VOCODER_BANDS];  // band aperiodicities, dB
  int32_t pExcitation[ZNT_VOCODER_FRAME];
} ExcitationFrame;

// Frame-generation state of the breath group (one per engine).
typedef struct GStreamSet {
  int32_t nSamplesPerFrame;
  int32_t nFrame;        // next frame of the group
  int32_t nVoicedFrame;  // next row of the log F0 stream
  int32_t nOrder;        // mel-cepstral order
  Vocoder* pVocoder;
} GStreamSet;
typedef GStreamSet GenerationState;

struct GStreamSet* ARBITER_GetGStreamSet(void);

Vocoder* ZNT_Vocoder_initialize(int order);
void ZNT_Vocoder_clear(Vocoder* vocoder);
// One frame of ZNT_VOCODER_FRAME samples into out (may be null). Non-finite parameters are made
// safe: NaN coefficients count as 0, a NaN or non-positive F0 as unvoiced. A filter that has run
// away (its output held at a rail for ZNT_VOCODER_STUCK_SAMPLES samples, or its memory
// saturated) is cleared and the rest of the frame is silent. Returns the number of samples made
// (0 for a null vocoder or parameters, or an order other than the vocoder's).
int ZNT_Vocoder_synthesize(Vocoder* vocoder, int order, float logF0, const float* mcep,
                           const float* bap, float alpha, float beta, short* out);
void ZNT_ME_Vocoder_initialize(void);
void mixed_excitation_get_frame(ExcitationFrame* frame);
void ME_Vocoder_initialize_excitation(Vocoder* vocoder, float slope);
void ZNT_mc2b(const int16_t* mc, int16_t* b, int order, int16_t alpha);
int32_t ZNT_mlsadf(int32_t x, const int16_t* b, int order, int16_t alpha, int pade, int32_t* delay,
                   const int32_t* padeTable);
void zerflt(const int16_t* in, const int16_t* h, int16_t* out, int order, int count);
void rand_num(int16_t* out, int16_t amplitude, int count);
void vec_interpolate_16(const int16_t* a, const int16_t* b, int16_t* out, int16_t factor,
                        int count);
void ZNT_movem_16(const int16_t* from, int16_t* to, int count);
void ZNT_movem_32(const int32_t* from, int32_t* to, int count);

// Filter tables (dsp_tables.cpp).
extern const int32_t gPadeCoefficients[21];  // Q30, orders 0..5 one after another
extern const int16_t gBandFilters[5][33];    // Q15 at half gain
extern const int16_t gDispersionFilter[65];  // Q15 at half gain

#ifdef __cplusplus
}

namespace znt {

// Where frame generation reads the breath group's parameters: the parameter streams by default.
struct FrameSource {
  int (*nFrames)();
  int (*staticLength)(int stream);
  const float* (*parameters)(int stream, int row);
  int (*voiced)(int frame);
};
// Null restores the parameter streams.
void SetFrameSource(const FrameSource* source);

}  // namespace znt
#endif
