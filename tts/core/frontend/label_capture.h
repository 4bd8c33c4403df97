// Copies of the labels a language module queues, sentence by sentence, for the programs and tests
// that run the whole engine and keep or judge those labels (the voice tools, the end-to-end
// tests). Not for the front ends themselves: it hooks the engine's stage table and reads its label
// queue, so it is a header only and no part of the front-end archive. The module's binder in the
// stage table is wrapped, so that the Process it binds copies the queue each time it has run.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "engine_stages.h"
#include "label_queue.h"

namespace znt::capture {

// The labels queued since the caller last cleared it, in order.
inline std::vector<std::string> g_labels;

namespace detail {

inline ModuleBinder g_binder = nullptr;
inline int (*g_process)(char*, int) = nullptr;

inline int RecordingProcess(char* text, int length) {
  const int r = g_process(text, length);
  for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext)
    g_labels.emplace_back(n->pszLabel);
  return r;
}

inline LinguisticAnalysisAPIs* RecordingBinder(LinguisticAnalysisAPIs* apis) {
  LinguisticAnalysisAPIs* bound = g_binder(apis);
  if (bound != nullptr && bound->Process != RecordingProcess) {
    g_process = bound->Process;
    bound->Process = RecordingProcess;
  }
  return bound;
}

}  // namespace detail

// Wraps the binder of the module for `language` (an engine language code) in the current stage
// table: from the next binding on, the labels of every sentence that module analyses are appended
// to g_labels. One language at a time; a later call for another language takes over.
inline void CaptureLabels(uint32_t language) {
  for (ModuleBinding& m : Stages().modules) {
    if (m.language == language && m.bind != nullptr && m.bind != detail::RecordingBinder) {
      detail::g_binder = m.bind;
      m.bind = detail::RecordingBinder;
    }
  }
}

}  // namespace znt::capture
