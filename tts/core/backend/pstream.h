// Back-end records between the voice and the vocoder: pdf references and model lookup, the
// per-state durations of a breath group (StateStream) and the generated per-frame parameter
// trajectories (ParameterStreamSet) that the frame generator reads.
#pragma once

#include <stdint.h>

#include "kq/export.h"
#include "label_queue.h"
#include "model_set.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Model lookup ------------------------------------------------------------------------------

// Location of one pdf: its bytes in memory (in-memory forms) or its byte offset in the open ".am"
// file (on-disk forms). A reference with neither (null address, offset -1) names no pdf: every
// accessor then answers 0 (voiced weight -1).
typedef struct PdfRef {
  const unsigned char* pAddress;
  long nFileOffset;
} PdfRef;

// Voicing class of a phone.
enum {
  MODEL_CLASS_VOWEL = 0,      // voiced unless the model is sure it is not
  MODEL_CLASS_VOICELESS = 1,  // never voiced
  MODEL_CLASS_OTHER = 2,      // voiced by the model's own weight
};

// 1 when the whole label matches the glob pattern ("*" any run, "?" one character).
int MODEL_PatternMatch(const char* pattern, const char* label);
// 1 when any pattern of the question matches; a question without patterns never matches.
int MODEL_QuestionMatch(const Question* question, const char* label);

PdfRef MODEL_GetDurationPdf(const ContextLabel* label);
// stream 0-2 (spectrum, log F0, aperiodicity), state 2-6; the current phone's class goes to
// *phoneClass (may be null). A state without a tree gives a reference to no pdf.
PdfRef MODEL_GetParameterPdf(const ContextLabel* label, int stream, int state, int32_t* phoneClass);
void MODEL_CopyDurations(const ContextLabel* label, float* means, float* variances);
void MODEL_CopyParameters(const ContextLabel* label, float* means, float* variances,
                          float* voicedWeight, int stream, int state);
float MODEL_GetGvMean(int stream, int j);
float MODEL_GetGvVariance(int stream, int j);
void MODEL_CopyGvs(float* means, float* variances, int stream);
int MODEL_bUseGv(int stream);
float MODEL_PdfMean(const StreamModel* model, PdfRef pdf, int j);
// The precision for parameter streams; the variance for durations and GV.
float MODEL_PdfVariance(const StreamModel* model, PdfRef pdf, int j);
// Stored voiced weight of a log F0 pdf; -1 for forms without one.
float MODEL_PdfVoicedWeight(const StreamModel* model, PdfRef pdf);
// The stored weight adjusted by the phone class: -1 outside 0..1; class 0 raises <= 0.5 to 0.9,
// class 1 lowers > 0.5 to 0.3.
float MODEL_AdjustVoicedWeight(float weight, int phoneClass);
int MODEL_PhoneClass(const ContextLabel* label);

// ---- State durations ---------------------------------------------------------------------------

enum {
  SSTREAM_ERR_NOT_EMPTY = 1400,
  SSTREAM_ERR_MEMORY = 1402,
};

typedef struct StateEntry {
  PdfRef pdf;    // the state's pdf in its stream
  float fValue;  // mean of element 0, possibly adjusted; generation uses it in place of that mean
  int32_t
      nFlags;  // phone class; log F0 generation reuses it for window flags (bit j: window j off)
} StateEntry;

// Arrays hold states per phone x labels of the whole sentence; each breath group fills them
// from index 0.
typedef struct StateStream {
  int32_t nLabels;  // labels of the current group (a repeated pause counts)
  int32_t nStates;  // nLabels x states per phone
  int32_t nFrames;  // frames of the group
  int32_t* pDurations;
  StateEntry* pSpectrum;
  StateEntry* pLogF0;
  StateEntry* pAperiodicity;
  int32_t nCapacity;        // states the arrays hold
  int32_t nSentenceFrames;  // frames of the sentence's groups so far
  int32_t bCut;             // the sentence reached its frame limit: no further group
} StateStream;

struct StateStream* ARBITER_GetSStreamSet(void);

// ---- Parameter generation ----------------------------------------------------------------------

enum {
  PSTREAM_ERR_STREAM_MEMORY = 1500,
  PSTREAM_ERR_WORK_MEMORY = 1501,
  PSTREAM_ERR_VOICING_MEMORY = 1502,
};

enum { PSTREAM_SPECTRUM = 0, PSTREAM_LOGF0 = 1, PSTREAM_APERIODICITY = 2 };

typedef struct ParameterStream {
  float** ppPar;    // nT rows of nStatic generated values
  int32_t nStream;  // 0, 1, 2
  StreamModel* pModel;
  int32_t nT;              // rows: every frame; for log F0 only the voiced frames
  int32_t nStatic;         // 25, 1, 5
  int32_t nWidth;          // band width: 2 x window maximum width + 1
  unsigned char* pVoiced;  // log F0 only: bit t % 8 of byte t / 8 set when frame t is voiced
} ParameterStream;

typedef struct ParameterStreamSet {
  int32_t nFrames;
  ParameterStream* pStreams;  // spectrum, log F0, aperiodicity
} ParameterStreamSet;

struct ParameterStreamSet* ARBITER_GetPStreamSet(void);

int PSTREAM_nFrames(void);
// Static length of stream 0-2 (0 when out of range or nothing generated).
int PSTREAM_StaticLength(int stream);
// The row's nStatic values, or null when stream or row is out of range.
float* PSTREAM_pParameters(int stream, int row);
float PSTREAM_Parameter(int stream, int row, int column);
// Non-zero when frame t of the group is voiced.
int PSTREAM_MsdFlag(int frame);

// Smallest diagonal the band solver divides by: a row without any precision would otherwise
// turn its parameters into NaN.
#define PSTREAM_MIN_DIAGONAL 1e-6f

#ifdef __cplusplus
}
#endif
