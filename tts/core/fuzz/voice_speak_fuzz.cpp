// The whole speech path: the plug-in loads the US English voice, whose files come from the input
// (see voice_fuzz.h), and speaks a line of phones. A voice that loads speaks a bounded amount of
// audio: at most kMaxSecondsPerPhone for each phone of the line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine_stages.h"
#include "voice_fuzz.h"

namespace {

constexpr char kLine[] = "pau m aa n iy pau";
constexpr size_t kPhones = 6;
constexpr size_t kMaxSecondsPerPhone = 10;
constexpr size_t kMaxSamples = kPhones * kMaxSecondsPerPhone * 16000;

size_t g_samples = 0;

android::tts_callback_status Count(void*&, uint32_t, android::tts_audio_format, int,
                                   int8_t*& buffer, size_t& bytes, android::tts_synth_status) {
  if (buffer != nullptr) g_samples += bytes / 2;
  if (g_samples > kMaxSamples) {
    fprintf(stderr, "%zu samples for %zu phones: the voice's durations are not bounded\n",
            g_samples, kPhones);
    abort();
  }
  return android::TTS_CALLBACK_CONTINUE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voicefuzz::Voice();
  // The synthetic voice speaks lines of phone names: bind the phone-line module for US English.
  for (znt::ModuleBinding& m : znt::Stages().modules)
    if (m.language == 256) m.bind = znt::synthetic::PhoneModule_SetAPIs;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int which = voicefuzz::Place(data, size);
  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  if (engine->init(Count, nullptr) == android::TTS_SUCCESS) {
    if (engine->setLanguage("eng", "USA", "f01") == android::TTS_SUCCESS) {
      static int8_t buffer[4096];
      g_samples = 0;
      engine->synthesizeText(kLine, buffer, sizeof buffer, nullptr);
    }
    engine->shutdown();
  }
  voicefuzz::Restore(which);
  return 0;
}
