// The settings application's file as the plug-in reads it: the input is the whole
// EngineSettings.xml (its voice effect and the variant of each language). For each input the
// plug-in starts from its state at load and is initialised (which reads the file); then each
// language is selected without a variant, so that the file's variant picks the voice (reading the
// file again), and the current language is read back; the engine shuts down. Nothing is spoken:
// speaking takes a quarter of a second an input and tells the fuzzer nothing about the file
// (ttsznt_plugin_text_fuzz speaks).
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "plugin_voices.h"
#include "tts_plugin.h"

namespace {

struct Language {
  const char* language;
  const char* country;
};
const Language kLanguages[] = {{"kor", "KOR"}, {"eng", "USA"}, {"zho", "CHN"}, {"spa", "ESP"}};

// Nothing is spoken: any audio is a fault.
android::tts_callback_status NoAudio(void*&, uint32_t, android::tts_audio_format, int, int8_t*&,
                                     size_t&, android::tts_synth_status) {
  abort();
}

void WriteSettings(const uint8_t* data, size_t size) {
  FILE* f = fopen(ttsfuzz::SettingsPath().c_str(), "wb");
  if (f == nullptr || (size > 0 && fwrite(data, 1, size, f) != size) || fclose(f) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The settings folder beside the voices.
  const std::string path = ttsfuzz::SettingsPath();
  for (size_t at = ttsfuzz::Root().size() + 1; (at = path.find('/', at)) != std::string::npos;
       ++at) {
    const std::string dir = path.substr(0, at);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteSettings(data, size);
  android::ResetPluginState();
  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  engine->init(NoAudio, nullptr);
  for (const Language& l : kLanguages) {
    if (engine->setLanguage(l.language, l.country, nullptr) != android::TTS_SUCCESS) continue;
    char language[8], country[8], variant[8];
    engine->getLanguage(language, country, variant);
    if (strcmp(language, l.language) != 0 || strnlen(variant, sizeof variant) > 3) abort();
  }
  engine->shutdown();
  return 0;
}
