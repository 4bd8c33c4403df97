// State durations: cuts the queued labels into breath groups and, per group, gives every state
// of every phone its number of frames and its pdfs in the three parameter streams.
#include <android/log.h>
#include <algorithm>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "arbiter.h"
#include "pstream.h"
#include "synthesis_back_end.h"

namespace {

StateStream m_tStateStream;

constexpr int kStates = 5;  // emitting states per phone

// What speech can be, in 5 ms frames: no phone lasts longer than 2 s, and no sentence longer
// than 2 s plus 1 s per label. Speech at the slowest rate stays well below both (a sentence's
// last phone, the longest, lasts about 1.7 s there); a damaged voice or control file that asks
// for more is cut to them, and the cut is logged.
constexpr int64_t kMaxPhoneFrames = 400;
constexpr int64_t kSentenceBaseFrames = 400;
constexpr int64_t kFramesPerLabel = 200;

int64_t SentenceFrameLimit(int32_t labels) {
  const int64_t limit = kSentenceBaseFrames + int64_t(labels) * kFramesPerLabel;
  return limit < INT32_MAX ? limit : INT32_MAX;
}

// Shortens a phone longer than `limit` frames to it: its longest states are cut to one common
// length, the others keep theirs. True when the phone was cut.
bool CapPhone(int32_t* durations, int64_t limit) {
  int64_t total = 0;
  for (int st = 0; st < kStates; ++st) total += durations[st];
  if (total <= limit) return false;
  int32_t sorted[kStates];
  memcpy(sorted, durations, sizeof sorted);
  std::sort(sorted, sorted + kStates);
  // The common length: what is left once the shorter states have theirs, shared evenly.
  int64_t left = limit;
  int64_t ceiling = 0;
  for (int i = 0; i < kStates; ++i) {
    ceiling = left / (kStates - i);
    if (sorted[i] > ceiling) break;
    left -= sorted[i];
  }
  for (int st = 0; st < kStates; ++st)
    if (durations[st] > ceiling) durations[st] = int32_t(ceiling);
  return true;
}

// Cuts the group so that the sentence ends at `room` frames: states past it get no frame.
void CutGroup(StateStream& s, int64_t room) {
  for (int32_t i = 0; i < s.nStates; ++i) {
    int32_t& d = s.pDurations[i];
    if (d > room) d = int32_t(room);
    room -= d;
  }
}

bool IsEmpty(const StateStream& s) {
  return s.nLabels == 0 && s.nStates == 0 && s.nFrames == 0 && !s.pDurations && !s.pSpectrum &&
         !s.pLogF0 && !s.pAperiodicity && s.nCapacity == 0;
}

void FreeArrays(StateStream& s) {
  free(s.pDurations);
  free(s.pSpectrum);
  free(s.pLogF0);
  free(s.pAperiodicity);
  memset(&s, 0, sizeof s);
}

// Grows the arrays to hold `states` states; false without memory (the old arrays stay).
bool Reserve(StateStream& s, int32_t states) {
  if (states <= s.nCapacity) return true;
  const size_t n = static_cast<size_t>(states);
  int32_t* d = static_cast<int32_t*>(realloc(s.pDurations, n * sizeof(int32_t)));
  if (!d) return false;
  s.pDurations = d;
  StateEntry** arrays[] = {&s.pSpectrum, &s.pLogF0, &s.pAperiodicity};
  for (StateEntry** a : arrays) {
    StateEntry* e = static_cast<StateEntry*>(realloc(*a, n * sizeof(StateEntry)));
    if (!e) return false;
    *a = e;
  }
  s.nCapacity = states;
  return true;
}

// Duration of state t (2..6) under rule r, before rounding.
float RuleDuration(int rule, float v, float m, int t, const CtrlParam* c) {
  const float f = 1.0f + (v - 1.0f) * 0.5f;
  float base;
  float cap;
  switch (rule) {
    case LABEL_POS_SHORT_PAUSE:
    case LABEL_POS_LONG_PAUSE:
      cap = v > 1.0f ? (rule == LABEL_POS_SHORT_PAUSE ? 15.0f : 20.0f) : 7.0f;
      base = m < cap ? m : cap;
      break;
    case LABEL_POS_LAST:
      base = t == 4 ? c->fLastPhoneMidDur : 3.0f;
      break;
    case LABEL_POS_FIRST:
      base = t == 4 ? c->fFirstPhoneMidDur : 2.0f;
      break;
    default:
      if (v == 1.0f) return 0.9f * m;
      base = m;
      break;
  }
  if (v == 1.0f) return base;
  return v < 1.0f ? v * base : f * base;
}

// The log F0 recorded-state test: a middle value that leaves the range of its two neighbours
// and lies within 0.2 of them is pulled to their midpoint.
bool PullMiddle(float a, float b, float c, float* out) {
  const float d = c - a;
  const bool pull =
      (d > -0.2f && d <= 0.0f && (a < b || c > b)) || (d > 0.0f && d < 0.2f && (a > b || c < b));
  if (pull) *out = a + d * 0.5f;
  return pull;
}

// Removes isolated jumps from the log F0 values of the group's voiced states.
void SmoothLogF0(StateStream& s) {
  const StreamModel* model = MODEL_GetpParameterModel(PSTREAM_LOGF0);
  float V[5] = {0, 0, 0, 0, 0};
  int32_t N[5] = {0, 0, 0, 0, 0};
  int j = 0, k = 0;
  for (int32_t st = 0; st < s.nStates; ++st) {
    StateEntry& e = s.pLogF0[st];
    const float w = MODEL_PdfVoicedWeight(model, e.pdf);
    const int32_t c = e.nFlags;
    if (!(w >= 0.0f && w <= 1.0f &&
          (c == MODEL_CLASS_VOWEL || (c == MODEL_CLASS_OTHER && w > 0.5f))))
      continue;
    V[j + 2] = e.fValue;
    N[j + 2] = st;
    ++j;
    if (j < 3) continue;
    if (fabsf(V[4] - V[3]) > 0.17f && fabsf(V[3] - V[2]) > 0.17f) {
      V[3] = (V[4] + V[2]) * 0.5f;
      s.pLogF0[N[3]].fValue = V[3];
    }
    for (int i = 0; i < 4; ++i) {
      V[i] = V[i + 1];
      N[i] = N[i + 1];
    }
    ++k;
    j = 2;
    if (k == 2) {
      float pulled;
      if (PullMiddle(V[0], V[1], V[2], &pulled)) {
        V[1] = pulled;
        s.pLogF0[N[1]].fValue = pulled;
      }
      k = 1;
    }
  }
  if (k == 1) {
    float pulled;
    if (PullMiddle(V[1], V[2], V[3], &pulled)) s.pLogF0[N[2]].fValue = pulled;
  }
}

void FillEntry(StateEntry& e, const StreamModel* model, PdfRef pdf, int32_t phoneClass) {
  e.pdf = pdf;
  e.fValue = MODEL_PdfMean(model, pdf, 0);
  e.nFlags = phoneClass;
}

}  // namespace

extern "C" {

StateStream* ARBITER_GetSStreamSet(void) { return &m_tStateStream; }

int SSTREAM_Initialize(void) {
  StateStream& s = m_tStateStream;
  if (!IsEmpty(s)) return SSTREAM_ERR_NOT_EMPTY;
  const LabelQueue* q = ARBITER_GetLabel();
  if (!q || q->nAdded <= 0) return SSTREAM_ERR_NO_LABELS;
  if (q->nAdded > (1 << 24) || !Reserve(s, q->nAdded * kStates)) {
    FreeArrays(s);
    return SSTREAM_ERR_MEMORY;
  }
  return 0;
}

int SSTREAM_Step(void) {
  StateStream& s = m_tStateStream;
  s.nFrames = 0;
  s.nLabels = 0;
  s.nStates = 0;
  if (s.bCut) return SSTREAM_ERR_LABELS_DONE;
  if (LABEL_Step() == LABEL_ERR_EXHAUSTED) return SSTREAM_ERR_LABELS_DONE;

  const Arbiter* arbiter = ARBITER_Get();
  const CtrlParam* ctrl = ARBITER_GetCtrlParam();
  const LabelQueue* q = ARBITER_GetLabel();
  const uint32_t language = arbiter->eLanguage;
  const bool positional = language == ZNT_LANG_KOREAN || language == ZNT_LANG_US_ENGLISH;
  const bool dictionary = language == ZNT_LANG_US_ENGLISH_DICT;
  const float speed = ctrl->fSpeed;
  const StreamModel* durModel = MODEL_GetpDurationModel();
  const StreamModel* models[3] = {MODEL_GetpParameterModel(PSTREAM_SPECTRUM),
                                  MODEL_GetpParameterModel(PSTREAM_LOGF0),
                                  MODEL_GetpParameterModel(PSTREAM_APERIODICITY)};

  float carry = 0.0f;
  int64_t frames = 0;
  int cutPhones = 0;
  for (;;) {
    const ContextLabel* label = q->pszCursor;
    if (!label) break;
    const int32_t first = s.nLabels * kStates;
    if (!Reserve(s, first + kStates)) return SSTREAM_ERR_MEMORY;

    // a-c: rounded durations with the carry passed from state to state.
    const PdfRef durPdf = MODEL_GetDurationPdf(label);
    const int rule = positional ? q->ePosition : 0;
    for (int st = 0; st < kStates; ++st) {
      const float e = RuleDuration(rule, speed, MODEL_PdfMean(durModel, durPdf, st), st + 2, ctrl);
      const float x = carry + e + 0.5f;
      // A broken pdf (NaN, huge) must not make the frame count explode: a capped state passes
      // no carry on (what the cap cut off would push the following states to the cap), and the
      // carry stays within one frame.
      int32_t d = 1;
      if (x >= float(ZNT_MAX_STATE_FRAMES)) {
        d = ZNT_MAX_STATE_FRAMES;
        carry = 0.0f;
      } else {
        if (x >= 1.0f) d = static_cast<int32_t>(x);
        carry = carry + e - static_cast<float>(d);
        carry = isfinite(carry) ? fminf(fmaxf(carry, -1.0f), 1.0f) : 0.0f;
      }
      s.pDurations[first + st] = d;
    }
    // d: pauses and marked syllables; the carry is not corrected.
    for (int st = 0; st < kStates; ++st) {
      int32_t& d = s.pDurations[first + st];
      if (q->bPausePending || q->bPauseStep)
        d /= 3;
      else if (q->nFDigit != 0)
        d = d * 3 / 2;
      else if (dictionary && q->nBDigit == 1)
        d = d * 4 / 3;
    }
    // A pause that closes a breath group opens the next one too: each half gets half the limit.
    const bool halves = q->bPausePending || q->bPauseStep;
    cutPhones += CapPhone(&s.pDurations[first], halves ? kMaxPhoneFrames / 2 : kMaxPhoneFrames);
    // e: the pdfs of the three parameter streams.
    for (int st = 0; st < kStates; ++st) {
      const int32_t i = first + st;
      int32_t phoneClass = 0;
      FillEntry(s.pSpectrum[i], models[0],
                MODEL_GetParameterPdf(label, PSTREAM_SPECTRUM, st + 2, &phoneClass), phoneClass);
      if (arbiter->bVoiced) {
        FillEntry(s.pLogF0[i], models[1],
                  MODEL_GetParameterPdf(label, PSTREAM_LOGF0, st + 2, &phoneClass), phoneClass);
      } else {
        s.pLogF0[i].pdf = PdfRef{nullptr, -1};
        s.pLogF0[i].fValue = 0.0f;
        s.pLogF0[i].nFlags = phoneClass;
      }
      FillEntry(s.pAperiodicity[i], models[2],
                MODEL_GetParameterPdf(label, PSTREAM_APERIODICITY, st + 2, &phoneClass),
                phoneClass);
      if (dictionary && q->nBDigit == 0) {
        s.pLogF0[i].fValue *= 0.97f;
        s.pSpectrum[i].fValue *= 0.85f;
      } else if (dictionary && q->nBDigit == 2) {
        s.pLogF0[i].fValue *= 0.985f;
        s.pSpectrum[i].fValue *= 0.925f;
      }
      frames += s.pDurations[i];
    }
    s.nLabels++;
    s.nStates = s.nLabels * kStates;
    // f: a pending pause closes the group; it opens the next one on the following step.
    if (q->bPausePending) break;
    if (LABEL_Step() == LABEL_ERR_EXHAUSTED) break;
  }

  if (cutPhones > 0)
    __android_log_print(ANDROID_LOG_ERROR, "ZNT Engine", "%d phones cut to %lld frames", cutPhones,
                        static_cast<long long>(kMaxPhoneFrames));
  // The sentence is bounded by its label count.
  const int64_t room = SentenceFrameLimit(q->nAdded) - s.nSentenceFrames;
  if (frames > room) {
    __android_log_print(ANDROID_LOG_ERROR, "ZNT Engine", "sentence cut at %lld frames (%d labels)",
                        static_cast<long long>(SentenceFrameLimit(q->nAdded)), int(q->nAdded));
    s.bCut = 1;
    if (room <= 0) return SSTREAM_ERR_LABELS_DONE;
    CutGroup(s, room);
    frames = room;
  }
  s.nFrames = int32_t(frames);
  s.nSentenceFrames += s.nFrames;

  if (positional && arbiter->bVoiced) SmoothLogF0(s);
  if (s.nLabels > 0) {
    const int32_t last = (s.nLabels - 1) * kStates;
    for (int st = 0; st < kStates; ++st) {
      s.pSpectrum[st].fValue = 0.0f;
      s.pSpectrum[last + st].fValue = 0.0f;
    }
  }
  return 0;
}

void SSTREAM_Finalize(void) { FreeArrays(m_tStateStream); }

}  // extern "C"
