/*
 * Swaps a voice described in memory into the process-wide engine for the life of one object, and
 * puts the engine's settings back afterwards. The constructor writes the voice files and loads
 * them, Queue replaces the current sentence, and AllGroups steps through it. Because the engine
 * state is global, the lifetimes of two such objects must not overlap.
 */
#include "backend_fixture.h"

#include "label_queue.h"
#include "model_set.h"
#include "pstream.h"
#include "synthesis_back_end.h"

namespace znt::testing {

void UseVoiceFiles(const std::string& dt, const std::string& qs, const std::string& am) {
  ModelFiles* mf = ARBITER_GetModelFiles();
  mf->pszDtPath = dt.c_str();
  mf->pszQsPath = qs.c_str();
  mf->pszAmPath = am.c_str();
  mf->pszCfgPath = nullptr;
}

LoadedVoice::LoadedVoice(const voicewriter::VoiceSpec& spec, uint32_t language, bool onDisk) {
  // Results are released before what they were built from: parameters, then state durations, then
  // labels, then the voice.
  PSTREAM_Free();
  SSTREAM_Finalize();
  LABEL_Finalize();
  MODEL_Unload();
  ModelFiles* mf = ARBITER_GetModelFiles();
  savedFiles_ = *mf;
  savedCtrl_ = *ARBITER_GetCtrlParam();
  ARBITER_DefaultCtrlParam(ARBITER_GetCtrlParam());
  savedLanguage_ = ARBITER_Get()->eLanguage;
  savedVoiced_ = ARBITER_Get()->bVoiced;
  ARBITER_Get()->eLanguage = language;
  ARBITER_Get()->bVoiced = 1;
  base_ = dir_.file("voice");
  dt_ = base_ + ".dt";
  qs_ = base_ + ".qs";
  am_ = base_ + ".am";
  UseVoiceFiles(dt_, qs_, am_);
  mf->bLoadToMemory = onDisk ? 0 : 1;
  // If writing fails, no load is tried and loadResult_ keeps its initial -1.
  if (voicewriter::WriteVoiceFiles(voicewriter::BuildVoice(spec), base_))
    loadResult_ = MODEL_Load();
}

LoadedVoice::~LoadedVoice() {
  PSTREAM_Free();
  SSTREAM_Finalize();
  LABEL_Finalize();
  MODEL_Unload();
  ModelFiles* mf = ARBITER_GetModelFiles();
  mf->bLoadToMemory = 1;
  *mf = savedFiles_;
  *ARBITER_GetCtrlParam() = savedCtrl_;
  ARBITER_Get()->eLanguage = savedLanguage_;
  ARBITER_Get()->bVoiced = savedVoiced_;
}

void LoadedVoice::Queue(const std::vector<std::string>& labels) {
  PSTREAM_Free();
  SSTREAM_Finalize();
  LABEL_Finalize();
  LABEL_Initialize();
  for (const std::string& l : labels) LABEL_Add(l.c_str());
}

std::vector<std::vector<int>> LoadedVoice::AllGroups() {
  std::vector<std::vector<int>> groups;
  if (SSTREAM_Initialize() != 0) return groups;
  const StateStream* s = ARBITER_GetSStreamSet();
  while (SSTREAM_Step() == 0) {
    groups.emplace_back(s->pDurations, s->pDurations + s->nStates);
    // Ends the loop after 1,001 groups should the engine keep returning 0.
    if (groups.size() > 1000) break;
  }
  return groups;
}

}  // namespace znt::testing
