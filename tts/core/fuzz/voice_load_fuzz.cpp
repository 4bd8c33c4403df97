// The voice loader, reached as the speech service reaches it: the plug-in starts and selects the
// US English voice, whose files come from the input (see voice_fuzz.h), then shuts down.
#include <cstdint>
#include <memory>

#include "voice_fuzz.h"

namespace {

android::tts_callback_status Ignore(void*&, uint32_t, android::tts_audio_format, int, int8_t*&,
                                    size_t&, android::tts_synth_status) {
  return android::TTS_CALLBACK_CONTINUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  voicefuzz::Voice();
  const int which = voicefuzz::Place(data, size);
  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  if (engine->init(Ignore, nullptr) == android::TTS_SUCCESS) {
    engine->setLanguage("eng", "USA", "f01");
    engine->shutdown();
  }
  voicefuzz::Restore(which);
  return 0;
}
