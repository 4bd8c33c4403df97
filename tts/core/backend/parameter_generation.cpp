// Parameter generation: per stream and static dimension, the maximum-likelihood trajectory under
// the static, delta and delta-delta windows, solved as a banded system (LDL^T) in float.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "arbiter.h"
#include "pstream.h"
#include "synthesis_back_end.h"

namespace {

// Turns the state durations and pdf references of one breath group into per-row parameter values,
// kept in one static set that the accessors at the end read. PSTREAM_Create expands states into
// rows (voiced frames only for log F0), points each row at its state and has Generate solve every
// static dimension. Voicing bits must be complete before the log F0 window flags, which are found
// through PSTREAM_MsdFlag. Each PSTREAM_Create call first drops the previous group, and a failing
// one leaves the set empty.
ParameterStreamSet m_tPStreamSet;

// Per-frame work rows shared by the three streams.
struct WorkRows {
  // One pointer per row into the StateStream arrays; only the pointer array is owned, and rows of
  // one state share an entry.
  const StateEntry** entry = nullptr;
  float* g = nullptr;
  // Symmetric matrix, upper half only: element i of row t couples rows t and t + i. Factorisation
  // overwrites it with D in element 0 and L's multipliers in the rest.
  float* band = nullptr;  // T x bandWidth
  float* rhs = nullptr;
  int32_t bandWidth = 0;

  void Free() {
    free(entry);
    free(g);
    free(band);
    free(rhs);
    *this = WorkRows();
  }
  bool Allocate(int32_t frames, int32_t width) {
    // At least one element, so that a null from calloc means failure and not an empty group.
    const size_t n = frames > 0 ? static_cast<size_t>(frames) : 1;
    bandWidth = width;
    entry = static_cast<const StateEntry**>(calloc(n, sizeof(StateEntry*)));
    g = static_cast<float*>(calloc(n, sizeof(float)));
    band = static_cast<float*>(calloc(n * static_cast<size_t>(width), sizeof(float)));
    rhs = static_cast<float*>(calloc(n, sizeof(float)));
    if (entry && g && band && rhs) return true;
    Free();
    return false;
  }
  // The stride is the widest stream's width, so a narrower stream leaves the tail of each row
  // unused.
  float* Row(int32_t t) const { return band + static_cast<size_t>(t) * bandWidth; }
};

// Window coefficient at offset k, or 0 outside the window.
float Coef(const WindowSet* w, int win, int k) {
  if (k < w->pLeft[win] || k > w->pRight[win]) return 0.0f;
  return w->ppCoef[win][k];
}

// Solves stream `ps` over rows 0..T-1 whose states are in work.entry.
void Generate(ParameterStream& ps, const WindowSet* win, WorkRows& work) {
  const int32_t T = ps.nT;
  const int32_t S = ps.nStatic;
  const int32_t width = ps.nWidth;
  const bool logF0 = ps.nStream == PSTREAM_LOGF0;
  for (int32_t d = 0; d < S; ++d) {
    // Normal equations W'PW c = W'P m, band form.
    for (int32_t t = 0; t < T; ++t) {
      float* row = work.Row(t);
      for (int32_t i = 0; i < width; ++i) row[i] = 0.0f;
      float r = 0.0f;
      for (int w = 0; w < win->nWindows; ++w) {
        for (int k = win->pLeft[w]; k <= win->pRight[w]; ++k) {
          if (t + k < 0 || t + k >= T) continue;
          // The window centred on row t + k sees row t at offset -k and row t + i at offset i - k.
          // With k = 1 and i = 2 these are -1 and 1, so a delta window there ties t to t + 2.
          const float c = Coef(win, w, -k);
          if (c == 0.0f) continue;
          const StateEntry* e = work.entry[t + k];
          // Pdf elements run window by window: with S = 25, window 1 and dimension 3 give element
          // 28.
          const int m = w * S + d;
          float p = MODEL_PdfVariance(ps.pModel, e->pdf, m);
          // Log F0 has one static value, so m is the window number here. Zero precision removes
          // the window from both sides of the equations.
          if (logF0 && m < win->nWindows && (e->nFlags & (1 << m))) p = 0.0f;
          const float mean = m == 0 ? e->fValue : MODEL_PdfMean(ps.pModel, e->pdf, m);
          r += c * p * mean;
          for (int32_t i = 0; i < width && t + i < T; ++i) {
            const float c2 = Coef(win, w, i - k);
            if (c2 != 0.0f) row[i] += c * p * c2;
          }
        }
      }
      work.rhs[t] = r;
    }
    // LDL^T factorisation of the band.
    for (int32_t t = 0; t < T; ++t) {
      float* row = work.Row(t);
      for (int32_t i = 1; i < width && i <= t; ++i) {
        const float* up = work.Row(t - i);
        // up[i] was already divided by its own diagonal, hence the extra factor up[0].
        row[0] -= up[i] * up[i] * up[0];
      }
      // A row that no window constrains has no precision at all; dividing by its zero diagonal
      // would spread NaN over the whole trajectory and into the integer vocoder.
      if (!(row[0] >= PSTREAM_MIN_DIAGONAL)) row[0] = PSTREAM_MIN_DIAGONAL;
      for (int32_t i = 1; i < width; ++i) {
        for (int32_t j = 1; i + j < width && j <= t; ++j) {
          const float* up = work.Row(t - j);
          row[i] -= up[j] * up[i + j] * up[0];
        }
        // Earlier rows' shares must be subtracted before this division, and row[0] must be final
        // by then.
        row[i] /= row[0];
      }
    }
    // Forward substitution.
    for (int32_t t = 0; t < T; ++t) {
      float g = work.rhs[t];
      for (int32_t i = 1; i < width && i <= t; ++i) g -= work.Row(t - i)[i] * work.g[t - i];
      work.g[t] = g;
    }
    // Backward substitution.
    for (int32_t t = T - 1; t >= 0; --t) {
      const float* row = work.Row(t);
      // The forward pass left D undivided, so it is applied here. Rows run downwards because each
      // one needs the finished values after it.
      float x = work.g[t] / row[0];
      for (int32_t i = 1; i < width && t + i < T; ++i) x -= row[i] * ps.ppPar[t + i][d];
      // Zeroed before it is stored, as earlier rows read this value.
      if (!isfinite(x)) x = 0.0f;  // a voice with infinite means or precisions
      ps.ppPar[t][d] = x;
    }
  }
}

void FreeStreams(ParameterStreamSet& set) {
  if (set.pStreams) {
    for (int s = 0; s < 3; ++s) {
      ParameterStream& ps = set.pStreams[s];
      FREEMATRIX(ps.ppPar, ps.nT);
      free(ps.pVoiced);
    }
    free(set.pStreams);
  }
  set.pStreams = nullptr;
  set.nFrames = 0;
}

int Fail(ParameterStreamSet& set, WorkRows& work, int code) {
  work.Free();
  FreeStreams(set);
  return code;
}

}  // namespace

extern "C" {

ParameterStreamSet* ARBITER_GetPStreamSet(void) { return &m_tPStreamSet; }

int PSTREAM_Create(void) {
  ParameterStreamSet& set = m_tPStreamSet;
  FreeStreams(set);  // expected empty; never leak a previous group
  const StateStream* ss = ARBITER_GetSStreamSet();
  const Arbiter* arbiter = ARBITER_Get();
  const CtrlParam* ctrl = ARBITER_GetCtrlParam();
  set.pStreams = static_cast<ParameterStream*>(calloc(3, sizeof(ParameterStream)));
  if (!set.pStreams) return PSTREAM_ERR_STREAM_MEMORY;
  const int32_t frames = ss->nFrames > 0 ? ss->nFrames : 0;
  // Must precede the window flag pass: PSTREAM_MsdFlag answers 0 for frames at or beyond this
  // count.
  set.nFrames = frames;

  WindowSet* windows[3];
  MODEL_GetStaticWindows(&windows[0], &windows[1], &windows[2]);
  int32_t maxWidth = 0;
  for (WindowSet* w : windows)
    if (w->nMaxWidth > maxWidth) maxWidth = w->nMaxWidth;
  WorkRows work;
  if (!work.Allocate(frames, 2 * maxWidth + 1)) return Fail(set, work, PSTREAM_ERR_WORK_MEMORY);

  StateEntry* entries[3] = {ss->pSpectrum, ss->pLogF0, ss->pAperiodicity};
  for (int s = 0; s < 3; ++s) {
    ParameterStream& ps = set.pStreams[s];
    ps.nStream = s;
    ps.pModel = MODEL_GetpParameterModel(s);
    ps.nStatic = MODEL_VectorLength(s) / 3;
    // Two rows under one window are at most 2 x nMaxWidth apart: a maximum width of 1 needs
    // offsets 0 to 2, so 3 elements.
    ps.nWidth = 2 * windows[s]->nMaxWidth + 1;
    if (s == PSTREAM_LOGF0) {
      if (!arbiter->bVoiced) {
        ps.nT = 0;
        continue;
      }
      // a. Voicing per state, from the class-adjusted weight.
      ps.pVoiced = static_cast<unsigned char*>(calloc(static_cast<size_t>(frames + 8) / 8, 1));
      if (!ps.pVoiced) return Fail(set, work, PSTREAM_ERR_VOICING_MEMORY);
      int32_t t = 0;
      for (int32_t st = 0; st < ss->nStates; ++st) {
        const StateEntry& e = entries[s][st];
        // Reads nFlags as the phone class, which the next pass overwrites for voiced states; a
        // second run over the same states would misread it.
        const float w = MODEL_AdjustVoicedWeight(MODEL_PdfVoicedWeight(ps.pModel, e.pdf), e.nFlags);
        const bool voiced = ctrl->fVoicingThreshold < w;
        for (int32_t n = 0; n < ss->pDurations[st] && t < frames; ++n, ++t) {
          if (voiced) {
            ps.pVoiced[t / 8] |= static_cast<unsigned char>(1u << (t % 8));
            ps.nT++;
          }
        }
      }
      // b. Voiced rows, and the dynamic windows that reach an unvoiced frame or the group's edge.
      const WindowSet* win = windows[s];
      // g counts frames and v voiced rows: if frames 0 to 2 are unvoiced, frame 3 becomes row 0.
      int32_t g = 0, v = 0;
      for (int32_t st = 0; st < ss->nStates; ++st) {
        StateEntry& e = entries[s][st];
        for (int32_t n = 0; n < ss->pDurations[st] && g < frames; ++n, ++g) {
          if (!PSTREAM_MsdFlag(g)) continue;
          // Voicing is decided per state, so a voiced state always passes here on its first frame.
          if (n == 0) e.nFlags = 0;
          work.entry[v++] = &e;
          for (int j = 1; j < win->nWindows; ++j) {
            if (win->pLeft[j] > win->pRight[j]) continue;
            for (int k = win->pLeft[j]; k <= win->pRight[j]; ++k) {
              const int32_t f = g + k;
              if (f < 0 || f >= frames || !PSTREAM_MsdFlag(f)) {
                // Unvoiced frames have no rows, so separate voiced runs become neighbours in the
                // solver; this keeps dynamic windows from tying them together. The flag belongs to
                // the state, so one such frame turns the window off for all its rows. Bit 0 is
                // never set, so the static window stays.
                e.nFlags |= 1 << j;
                break;
              }
            }
          }
        }
      }
    } else {
      ps.nT = frames;
      // The durations must cover all frames, since Generate dereferences the entry of every row.
      int32_t t = 0;
      for (int32_t st = 0; st < ss->nStates; ++st)
        for (int32_t n = 0; n < ss->pDurations[st] && t < frames; ++n)
          work.entry[t++] = &entries[s][st];
    }
    if (ps.nT == 0) continue;
    ps.ppPar = ALLOCMATRIX(ps.nT, ps.nStatic);
    if (!ps.ppPar) {
      // FreeStreams passes nT as the matrix's row count, so it must be 0 when there is no matrix.
      ps.nT = 0;
      return Fail(set, work, PSTREAM_ERR_WORK_MEMORY);
    }
    Generate(ps, windows[s], work);
  }
  work.Free();
  return 0;
}

void PSTREAM_Free(void) { FreeStreams(m_tPStreamSet); }

int PSTREAM_nFrames(void) { return m_tPStreamSet.nFrames; }

int PSTREAM_StaticLength(int stream) {
  if (stream < 0 || stream >= 3 || !m_tPStreamSet.pStreams) return 0;
  return m_tPStreamSet.pStreams[stream].nStatic;
}

// For log F0 the row counts voiced frames, not frames of the group. The pointer is valid until
// PSTREAM_Free or the next PSTREAM_Create.
float* PSTREAM_pParameters(int stream, int row) {
  if (stream < 0 || stream >= 3 || !m_tPStreamSet.pStreams) return nullptr;
  ParameterStream& ps = m_tPStreamSet.pStreams[stream];
  if (row < 0 || row >= ps.nT || !ps.ppPar) return nullptr;
  return ps.ppPar[row];
}

float PSTREAM_Parameter(int stream, int row, int column) {
  const float* p = PSTREAM_pParameters(stream, row);
  // A non-null row already proves that the stream index and pStreams are valid.
  if (!p || column < 0 || column >= m_tPStreamSet.pStreams[stream].nStatic) return 0.0f;
  return p[column];
}

int PSTREAM_MsdFlag(int frame) {
  if (!m_tPStreamSet.pStreams) return 0;
  const unsigned char* bits = m_tPStreamSet.pStreams[PSTREAM_LOGF0].pVoiced;
  if (!bits || frame < 0 || frame >= m_tPStreamSet.nFrames) return 0;
  return (bits[frame / 8] >> (frame % 8)) & 1;
}

}  // extern "C"
