/*
 * Fills the engine's stage table with scripted functions, so that tests can drive the engine
 * without a real voice. The functions take no context argument and reach the script and counters
 * of the living FakeEngine through g_fake, which its constructor sets and its destructor clears.
 * The back end counts down: SstreamInitialize loads the groups, SstreamStep takes one group and
 * refills the frames, and GstreamStep takes a frame per call until 9010 reports the end.
 */
#include "engine_fakes.h"

#include <stdlib.h>

#include "arbiter.h"
#include "kq/testing.h"
#include "znt_engine.h"

namespace znt::testing {

namespace {

// One FakeEngine at a time: a second would take this over and leave it null when destroyed.
FakeEngine* g_fake = nullptr;

int ModelLoad() {
  ++g_fake->loads;
  if (g_fake->loadResult != 0) return g_fake->loadResult;
  g_fake->loaded = true;
  ARBITER_Get()->eLanguage = g_fake->languageOnLoad;
  return 0;
}
void ModelUnload() { g_fake->loaded = false; }
int ModelLoaded() { return g_fake->loaded ? 1 : 0; }
void LabelFinalize() {}

int ModuleInitialize() {
  ++g_fake->moduleInits;
  if (g_fake->moduleRecord) return 11001;
  // The record already exists when a scripted failure returns, so a retry without ModuleFinalize
  // in between is refused with 11001.
  g_fake->moduleRecord = true;
  if (g_fake->initFailures > 0) {
    --g_fake->initFailures;
    return 11005;
  }
  return 0;
}
int ModuleProcess(char* text, int length) {
  // Taken before the append: with results {0, 5} the second sentence returns 5 and the third 0.
  const size_t i = g_fake->sentences.size();
  g_fake->sentences.emplace_back(text, size_t(length));
  return i < g_fake->processResults.size() ? g_fake->processResults[i] : 0;
}
void ModuleClean() { ++g_fake->moduleCleans; }
void ModuleFinalize() {
  ++g_fake->moduleFinalizes;
  g_fake->moduleRecord = false;
}
LinguisticAnalysisAPIs* BindModule(LinguisticAnalysisAPIs* a) {
  return LinguisticAnalysis_Bind(a, ModuleInitialize, ModuleProcess, ModuleClean, ModuleFinalize);
}
int DictionaryInitialize() {
  if (ARBITER_Get()->eLanguage != ZNT_LANG_US_ENGLISH_DICT) return 12000;
  return g_fake->moduleRecord ? 0 : ModuleInitialize();  // the second call finds its object
}
LinguisticAnalysisAPIs* BindDictionary(LinguisticAnalysisAPIs* a) {
  BindModule(a);
  // Set after BindModule, which binds ModuleInitialize here.
  a->Initialize = DictionaryInitialize;
  return a;
}

int SstreamInitialize() {
  if (g_fake->sstreamInitResult != 0) return g_fake->sstreamInitResult;
  g_fake->groupsLeft = g_fake->groups;
  return 0;
}
int SstreamStep() {
  if (g_fake->groupsLeft == 0) return 1410;
  --g_fake->groupsLeft;
  g_fake->framesLeft = g_fake->frames;
  return 0;
}
void Nothing() {}
int Zero() { return 0; }
int GstreamStep(short* buffer) {
  if (g_fake->frameError != 0) {
    int e = g_fake->frameError;
    g_fake->frameError = 0;
    return e;
  }
  if (!g_fake->endless) {
    if (g_fake->framesLeft == 0) return 9010;
    --g_fake->framesLeft;
  }
  for (int i = 0; i < ZNT_FRAME_PERIOD; ++i) buffer[i] = g_fake->nextSample;
  ++g_fake->framesMade;
  return 0;
}

}  // namespace

// The engine's root lies 300 characters deep or more, as deep as a user's may: voice paths are
// longer than any fixed buffer of old.
const std::string& TestRoot() {
  static kq::testing::TempDir dir;
  static const std::string root = kq::testing::DeepFolder(dir.path(), 300);
  static const bool set = (setenv("TTSZNT_ROOT", root.c_str(), 1), true);
  (void)set;
  return root;
}

FakeEngine::FakeEngine() {
  TestRoot();
  g_fake = this;
  EngineStages& s = Stages();
  s.modelLoad = ModelLoad;
  s.modelUnload = ModelUnload;
  s.modelLoaded = ModelLoaded;
  s.labelFinalize = LabelFinalize;
  s.sstreamInitialize = SstreamInitialize;
  s.sstreamStep = SstreamStep;
  s.sstreamFinalize = Nothing;
  s.pstreamCreate = Zero;
  s.pstreamFree = Nothing;
  s.gstreamInitialize = Zero;
  s.gstreamStep = GstreamStep;
  s.gstreamFinalize = Nothing;
  s.bindDictionary = BindDictionary;
  for (ModuleBinding& m : s.modules) m.bind = BindModule;
}

FakeEngine::~FakeEngine() {
  // The engine shuts down while the fakes and g_fake are still in place, since stages called on
  // the way, such as ModelUnload, read g_fake.
  ZNTFinalize();
  Stages() = DefaultStages();
  ARBITER_Get()->eLanguage = 0;
  g_fake = nullptr;
}

}  // namespace znt::testing
