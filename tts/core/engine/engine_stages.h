// The stages the engine interface drives, as one table: the voice loader, the label queue, the
// back end and the language-module binders. The engine calls every stage through this table;
// tests put their own stages in it.
#pragma once

#include <stdint.h>

#include "linguistic_analysis.h"

namespace znt {

using ModuleBinder = LinguisticAnalysisAPIs* (*)(LinguisticAnalysisAPIs*);

struct ModuleBinding {
  uint32_t language;  // engine language code
  ModuleBinder bind;
};

struct EngineStages {
  int (*modelLoad)();
  void (*modelUnload)();
  int (*modelLoaded)();
  void (*labelFinalize)();
  int (*sstreamInitialize)();
  int (*sstreamStep)();
  void (*sstreamFinalize)();
  int (*pstreamCreate)();
  void (*pstreamFree)();
  int (*gstreamInitialize)();
  int (*gstreamStep)(short* buffer);
  void (*gstreamFinalize)();
  // Tried first for every voice; answers 12000 unless the voice is the dictionary voice.
  ModuleBinder bindDictionary;
  // The language's own module, by the engine language code of the loaded ".cfg".
  ModuleBinding modules[4];
};

// The table in use (initially the library's own stages).
EngineStages& Stages();
// The library's own stages.
const EngineStages& DefaultStages();

}  // namespace znt
