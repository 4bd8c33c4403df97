// Loads a voice description straight into the engine's voice loader and queues labels, for the
// tests of model lookup, durations and parameter generation.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "kq/testing.h"
#include "voice_writer.h"

namespace znt::testing {

// Points the engine's model files at these ".dt", ".qs" and ".am" paths, without a ".cfg". The
// strings must outlive the loads.
void UseVoiceFiles(const std::string& dt, const std::string& qs, const std::string& am);

class LoadedVoice {
 public:
  // Writes and loads the voice under the engine language; `onDisk` leaves the pdfs in the file.
  LoadedVoice(const voicewriter::VoiceSpec& spec, uint32_t language, bool onDisk = false);
  ~LoadedVoice();
  LoadedVoice(const LoadedVoice&) = delete;
  LoadedVoice& operator=(const LoadedVoice&) = delete;

  int loadResult() const { return loadResult_; }
  // Starts a sentence with these labels (finalising whatever was queued).
  void Queue(const std::vector<std::string>& labels);
  // Runs every breath group's durations; per group the durations of its states.
  std::vector<std::vector<int>> AllGroups();

 private:
  kq::testing::TempDir dir_;
  std::string base_, dt_, qs_, am_;
  ModelFiles savedFiles_{};
  CtrlParam savedCtrl_{};
  uint32_t savedLanguage_ = 0;
  int32_t savedVoiced_ = 1;
  int loadResult_ = -1;
};

}  // namespace znt::testing
