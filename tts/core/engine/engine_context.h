// The engine interface's one context record.
#pragma once

#include <limits.h>
#include <stdint.h>

#include "linguistic_analysis.h"

namespace znt {

// A voice path is any path the system accepts: the root comes from the environment.
enum { kPathBufferSize = PATH_MAX };

// Path buffers, in this order.
enum PathSlot {
  kPathDt,
  kPathQs,
  kPathAm,
  kPathCfg,
  kPathPb,
  kPathCart,
  kPathPbi,
  kPathSymbol,
  kPathCount
};

struct EngineContext {
  const char* pszCursor;  // next sentence of the caller's text; null when there is none
  int32_t nGeneratedSamples;
  LinguisticAnalysisAPIs apis;
  int32_t eState;
  char aszPath[kPathCount][kPathBufferSize];
};

EngineContext& Context();

// Cuts the next sentence off the text, has the module analyse it and prepares its durations.
// 0, 51 when the text has no further sentence, 57 without memory, or a module/back-end code.
int ProcessNextSentence();

}  // namespace znt
