// Shared part of the fuzz targets of a text module alone: arbitrary bytes as one sentence through
// the module's Process, as the engine hands it a sentence (a NUL-terminated copy and its length),
// its labels taken and dropped; no voice is loaded and nothing is synthesised. The labels a
// sentence gives are bounded by its length.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "arbiter.h"
#include "label_queue.h"
#include "linguistic_analysis.h"

namespace ttsfuzz {

// Labels a sentence may give: a number or a spelled run reads many words a byte, none many phones.
inline constexpr int32_t kLabelsPerByte = 64;

// Binds the module (`setApis`) for `language` on first use, then analyses the input; aborts when
// the module cannot be set up or the labels run past the bound.
inline int RunModuleText(const uint8_t* data, size_t size, uint32_t language,
                         LinguisticAnalysisAPIs* (*setApis)(LinguisticAnalysisAPIs*)) {
  static LinguisticAnalysisAPIs apis = [language, setApis] {
    LinguisticAnalysisAPIs a = {};
    ARBITER_Get()->eLanguage = language;
    if (setApis(&a) == nullptr || a.Initialize == nullptr || a.Initialize() != 0) abort();
    return a;
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  const int32_t limit = kLabelsPerByte * (int32_t(text.size()) + 1);
  apis.Process(text.data(), int(text.size()));
  apis.Clean();
  const int32_t labels = ARBITER_GetLabel()->nAdded;
  LABEL_Finalize();
  if (labels > limit) {
    fprintf(stderr, "%d labels for a sentence of %zu bytes (at most %d)\n", int(labels),
            text.size(), int(limit));
    abort();
  }
  return 0;
}

}  // namespace ttsfuzz
