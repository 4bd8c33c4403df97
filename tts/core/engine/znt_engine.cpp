// Engine interface: voice selection, initialisation, text input and the synthesis state machine,
// plus the voice controls and control-parameter read-outs.
#include "znt_engine.h"

#include <android/log.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "arbiter.h"
#include "engine_context.h"
#include "engine_stages.h"
#include "synthesis_back_end.h"
#include "text_check.h"
#include "voice_root.h"

namespace znt {

namespace {

const char kEmptyText[] = "";

EngineContext g_context;
int g_pendingError = 0;  // the code carried through the error state
// The request without its bytes that are not text, when it had some (the cursor then walks it).
std::string g_keptText;

bool ModuleBound() {
  const LinguisticAnalysisAPIs& a = g_context.apis;
  return a.Initialize != nullptr && a.Process != nullptr && a.Clean != nullptr &&
         a.Finalize != nullptr;
}

void CleanModule() {
  if (g_context.apis.Clean != nullptr) g_context.apis.Clean();
}

// Releases the per-sentence state: vocoder, parameter streams, durations and labels.
void ReleaseSentence() {
  EngineStages& s = Stages();
  s.gstreamFinalize();
  s.pstreamFree();
  s.sstreamFinalize();
  s.labelFinalize();
}

// A failed initialisation leaves neither a module nor a voice behind. The module is finalised
// first, so that whatever its failed Initialize kept does not block the next one.
int FailInitialize(int code) {
  if (g_context.apis.Finalize != nullptr) g_context.apis.Finalize();
  if (Stages().modelLoaded()) Stages().modelUnload();
  memset(&g_context.apis, 0, sizeof(g_context.apis));
  __android_log_print(ANDROID_LOG_ERROR, kLogTag, "ZNTInitialize failed: %d", code);
  return code;
}

ModuleBinder BinderFor(uint32_t language) {
  for (const ModuleBinding& m : Stages().modules) {
    if (m.bind != nullptr && m.language == language) return m.bind;
  }
  return nullptr;
}

// Formats one path buffer; a path that does not fit is left empty so that it opens nothing.
void FormatPath(PathSlot slot, const char* root, const char* base, const char* suffix,
                const char* ext) {
  char* out = g_context.aszPath[slot];
  int n = snprintf(out, kPathBufferSize, "%s%s%s%s", root, base, suffix, ext);
  if (n < 0 || n >= kPathBufferSize) {
    __android_log_print(ANDROID_LOG_ERROR, kLogTag, "voice path too long (%d bytes)", n);
    out[0] = '\0';
  }
}

// Share of a rate step that a rate point below 50 or above 200 moves the speed factor by.
constexpr float kOuterStepShare = 0.25f;

float ClampSpeed(float v) {
  if (!(v >= 0.1f)) return 0.1f;
  return v > 10.0f ? 10.0f : v;
}

}  // namespace

EngineContext& Context() { return g_context; }

}  // namespace znt

using namespace znt;

extern "C" {

void ZNTSet_Language(uint32_t language, int voice, int folder) {
  const char* root = folder == ZNT_FOLDER_CARD ? CardVoiceRoot() : SystemVoiceRoot();
  ModelFiles* mf = ARBITER_GetModelFiles();
  mf->pszDtPath = g_context.aszPath[kPathDt];
  mf->pszQsPath = g_context.aszPath[kPathQs];
  mf->pszAmPath = g_context.aszPath[kPathAm];
  mf->pszCfgPath = g_context.aszPath[kPathCfg];
  mf->pszPbPath = nullptr;
  mf->pszPbiPath = nullptr;
  mf->pszReservedPath = nullptr;
  mf->pszSymbolPath = nullptr;
  mf->pszCartPath = nullptr;

  const char* base;
  const char* suffix = "_f01";
  switch (language) {
    case ZNT_LANG_US_ENGLISH:
      base = "znt_en_US";
      break;
    case ZNT_LANG_CHINESE:
      base = "znt_zh_CN";
      mf->pszPbPath = g_context.aszPath[kPathPb];
      mf->pszCartPath = g_context.aszPath[kPathCart];
      break;
    case ZNT_LANG_GERMAN:
      base = "znt_de_DE";
      break;
    case ZNT_LANG_SPANISH:
      base = "znt_es_ES";
      break;
    case ZNT_LANG_US_ENGLISH_DICT:
      base = "znt_en_US_dict";
      break;
    default:  // Korean, and every code not listed
      base = "znt_ko_KR";
      suffix = voice == 100 ? "_m01" : voice == 101 ? "_m02" : voice == 1 ? "_f02" : "_f01";
      mf->pszPbPath = g_context.aszPath[kPathPb];
      mf->pszPbiPath = g_context.aszPath[kPathPbi];
      mf->pszSymbolPath = g_context.aszPath[kPathSymbol];
      mf->pszCartPath = g_context.aszPath[kPathCart];
      break;
  }
  FormatPath(kPathDt, root, base, suffix, ".dt");
  FormatPath(kPathQs, root, base, suffix, ".qs");
  FormatPath(kPathAm, root, base, suffix, ".am");
  FormatPath(kPathCfg, root, base, suffix, ".cfg");
  FormatPath(kPathPb, root, base, "", ".pb");
  FormatPath(kPathPbi, root, base, "", ".pbi");
  FormatPath(kPathSymbol, root, base, "", ".symbol");
  FormatPath(kPathCart, root, base, "", ".cart");
}

int ZNTInitialize(void) {
  ZNTFinalize();
  g_context.pszCursor = nullptr;
  g_context.nGeneratedSamples = 0;
  g_context.eState = ZNT_STATE_IDLE;

  EngineStages& s = Stages();
  int r = s.modelLoad();
  if (r != 0) return FailInitialize(r);

  // The dictionary-voice frame answers 12000 for every other voice; the language's own
  // module is then bound by the language code the voice's ".cfg" set.
  s.bindDictionary(&g_context.apis);
  r = g_context.apis.Initialize();
  if (r == ILANGUAGE_ERR_NOT_SERVED) {
    ModuleBinder bind = BinderFor(ARBITER_Get()->eLanguage);
    if (bind == nullptr) return FailInitialize(ZNT_ERR_NO_MODULE);
    bind(&g_context.apis);
  } else if (r != 0) {
    return FailInitialize(r);
  }
  if (!ModuleBound()) return FailInitialize(ZNT_ERR_NO_MODULE);
  r = g_context.apis.Initialize();
  if (r != 0) return FailInitialize(r);
  return 0;
}

void ZNTFinalize(void) {
  ReleaseSentence();
  Stages().modelUnload();
  if (g_context.apis.Finalize != nullptr) g_context.apis.Finalize();
  g_context.pszCursor = nullptr;
  std::string().swap(g_keptText);
  memset(&g_context.apis, 0, sizeof(g_context.apis));
  g_context.eState = ZNT_STATE_FINALIZED;
}

int ZNTInputText(const char* text) {
  g_context.nGeneratedSamples = 0;
  if (!ModuleBound()) return ZNT_ERR_NOT_READY;
  if (g_context.eState >= ZNT_STATE_SENTENCE_PENDING && g_context.eState <= ZNT_STATE_ERROR) {
    g_context.pszCursor = nullptr;
    g_context.eState = ZNT_STATE_IDLE;
    ReleaseSentence();
    CleanModule();
  }
  if (g_context.eState != ZNT_STATE_IDLE) return ZNT_ERR_FINALIZED;
  if (!Stages().modelLoaded()) return ZNT_ERR_NOT_READY;
  if (text == nullptr || text[0] == '\0') return ZNT_ERR_EMPTY_TEXT;
  std::string().swap(g_keptText);
  // One check for every language: bytes that are not text are left out before any module sees
  // them, with one line in the log for the request.
  if (HasNonText(text)) {
    const size_t dropped = DropNonText(text, &g_keptText);
    __android_log_print(ANDROID_LOG_ERROR, kLogTag,
                        "ZNTInputText: %zu bytes that are not text left out of %zu", dropped,
                        strlen(text));
    // Nothing but such bytes (and white space): nothing to speak, as for an empty text.
    if (g_keptText.find_first_not_of(" \t\n\v\f\r") == std::string::npos) {
      std::string().swap(g_keptText);
      return ZNT_ERR_EMPTY_TEXT;
    }
    text = g_keptText.c_str();
  }
  g_context.eState = ZNT_STATE_SENTENCE_PENDING;
  g_context.pszCursor = text;
  return 0;
}

int ZNTSynthesize(short* buffer) {
  EngineStages& s = Stages();
  if (!ModuleBound() || !s.modelLoaded()) return ZNT_ERR_NOT_READY;
  for (;;) {
    switch (g_context.eState) {
      case ZNT_STATE_SENTENCE_PENDING: {
        // A stop requested by the caller ends the text before its next sentence is analysed:
        // the rest is dropped, so nothing after a stop grows with the text.
        if (LinguisticAnalysis_StopRequested() != 0) {
          g_context.pszCursor = kEmptyText;
          g_context.eState = ZNT_STATE_IDLE;
          return ZNT_TEXT_DONE;
        }
        int r = ProcessNextSentence();
        if (r == ZNT_ERR_NO_SENTENCE) {
          g_context.eState = ZNT_STATE_IDLE;
          return ZNT_TEXT_DONE;
        }
        if (r == SSTREAM_ERR_NO_LABELS || r == LANGUAGE_ERR_ANALYSIS) {
          // Skipped: whatever the sentence left queued must not block the next one.
          s.sstreamFinalize();
          s.labelFinalize();
          continue;
        }
        if (r == 0) {
          g_context.eState = ZNT_STATE_LABELS_QUEUED;
        } else {
          g_pendingError = r;
          g_context.eState = ZNT_STATE_ERROR;
        }
        continue;
      }
      case ZNT_STATE_LABELS_QUEUED: {
        int r = s.sstreamStep();
        if (r == SSTREAM_ERR_LABELS_DONE) {
          s.sstreamFinalize();
          s.labelFinalize();
          CleanModule();
          g_context.eState = ZNT_STATE_SENTENCE_PENDING;
          return ZNT_SENTENCE_DONE;
        }
        if (r == 0) r = s.pstreamCreate();
        if (r == 0) r = s.gstreamInitialize();
        if (r == 0) {
          g_context.eState = ZNT_STATE_FRAMES;
        } else {
          g_pendingError = r;
          g_context.eState = ZNT_STATE_ERROR;
        }
        continue;
      }
      case ZNT_STATE_FRAMES: {
        int r = s.gstreamStep(buffer);
        if (r == GSTREAM_ERR_GROUP_DONE) {
          s.gstreamFinalize();
          s.pstreamFree();
          g_context.eState = ZNT_STATE_LABELS_QUEUED;
          return ZNT_BREATH_GROUP_DONE;
        }
        if (r == 0) g_context.nGeneratedSamples += ARBITER_GetCtrlParam()->nFramePeriod;
        return r;  // a frame error leaves the state as it is: the next call retries the step
      }
      case ZNT_STATE_ERROR: {
        ReleaseSentence();
        CleanModule();
        g_context.pszCursor = nullptr;
        g_context.eState = ZNT_STATE_IDLE;
        __android_log_print(ANDROID_LOG_ERROR, kLogTag, "synthesis failed: %d", g_pendingError);
        return g_pendingError;
      }
      default:
        return ZNT_ERR_NO_TEXT;
    }
  }
}

const char* ZNTClearText(void) {
  const char* previous = g_context.pszCursor;
  if (previous != nullptr) g_context.pszCursor = kEmptyText;
  return previous;
}

int ZNTGetNumberOfGeneratedPcms(void) { return g_context.nGeneratedSamples; }
void ZNTResetNumberOfGeneratedPcms(void) { g_context.nGeneratedSamples = 0; }

void ZNTVoiceSelect(int mode) {
  Arbiter* a = ARBITER_Get();
  a->bVoiced = 1;
  a->bFixedAlpha = 0;
  if (mode == 100)
    a->bFixedAlpha = 1;  // fixed all-pass constant
  else if (mode == 200)
    a->bVoiced = 0;  // monotone
}

int ZNTVoiceControl(int pitch, int allPass, int rate) {
  CtrlParam* c = ARBITER_GetCtrlParam();
  c->fPeriodOffset = c->fBasePeriodOffset;
  if (pitch < 100)
    c->fPeriodOffset += float(100 - pitch) / 20.0f * c->fPeriodStepDown;
  else if (pitch > 100)
    c->fPeriodOffset += float(pitch - 100) / 50.0f * c->fPeriodStepUp;

  switch (allPass) {
    case 50:
      c->fAlpha = 0.46f;
      break;
    case 100:
      c->fAlpha = 0.5f;
      break;
    case -100:
      c->fAlpha = 0.36f;
      break;
    case -50:
      c->fAlpha = 0.39f;
      break;
    default:
      c->fAlpha = 0.42f;
      break;
  }

  // Beyond half and twice the normal pace (rates 50 and 200) a rate point moves the speed factor
  // by a quarter step: the linear steps would stretch the sounds until they blur at rate 20 and
  // cut them too short to hold a pitch well before 500.
  float speed = c->fBaseSpeed;
  if (rate < 100) {
    const int inner = std::min(100 - rate, 50);
    const int outer = std::max(50 - rate, 0);
    speed += (float(inner) + kOuterStepShare * float(outer)) * c->fSlowStep;
  } else if (rate > 100) {
    const int inner = rate <= 150 ? rate - 85 : std::min(rate, 200) - 100;
    const int outer = std::max(rate - 200, 0);
    speed -= (float(inner) + kOuterStepShare * float(outer)) * c->fFastStep;
  }
  // Durations need a positive speed factor; keep it in the control record's range.
  c->fSpeed = ClampSpeed(speed);
  return 0;
}

void ZNTSetSpeechSpeed(int level) {
  CtrlParam* c = ARBITER_GetCtrlParam();
  float speed = c->fBaseSpeed;
  switch (level) {
    case 0:
      speed += 200.0f * c->fFastStep;
      break;
    case 1:
      speed += 100.0f * c->fFastStep;
      break;
    case 3:
      speed -= 100.0f * c->fSlowStep;
      break;
    case 4:
      speed -= 200.0f * c->fSlowStep;
      break;
    default:
      break;
  }
  c->fSpeed = ClampSpeed(speed);
}

int ZNTGetVolume(void) { return ARBITER_GetCtrlParam()->nOutputGain; }
int ZNTGetSamplingRate(void) { return ARBITER_GetCtrlParam()->nSamplingRate; }
int ZNTGetFramePeriod(void) { return ARBITER_GetCtrlParam()->nFramePeriod; }

int ZNTSetFramePeriod(int samples) {
  // The vocoder writes frames of exactly ZNT_FRAME_PERIOD samples.
  if (samples != ZNT_FRAME_PERIOD) {
    __android_log_print(ANDROID_LOG_ERROR, kLogTag, "frame period %d refused", samples);
    return -1;
  }
  ARBITER_GetCtrlParam()->nFramePeriod = samples;
  return 0;
}

}  // extern "C"
