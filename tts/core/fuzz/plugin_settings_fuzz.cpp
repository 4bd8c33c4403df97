// The settings application's file as the plug-in reads it: the input is the whole
// EngineSettings.xml (its voice effect and the variant of each language). For each input the
// plug-in starts from its state at load and is initialised (which reads the file); then each
// language is selected without a variant, so that the file's variant picks the voice (reading the
// file again), the current language is read back, and a short text is spoken with the file's
// voice effect; the engine shuts down.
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
  const char* text;
};
const Language kLanguages[] = {
    {"kor", "KOR", "가나"}, {"eng", "USA", "Hi."}, {"zho", "CHN", "你好"}, {"spa", "ESP", "Sí."}};

// A short text gives a few seconds of audio at most.
constexpr size_t kMaxFrames = 16000 * 5 / 80;

android::tts_callback_status Count(void*& user, uint32_t, android::tts_audio_format, int, int8_t*&,
                                   size_t& bytes, android::tts_synth_status status) {
  size_t* frames = static_cast<size_t*>(user);
  if (status != android::TTS_SYNTH_DONE && (bytes != 160 || ++*frames > kMaxFrames)) abort();
  return android::TTS_CALLBACK_CONTINUE;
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
  engine->init(Count, nullptr);
  for (const Language& l : kLanguages) {
    if (engine->setLanguage(l.language, l.country, nullptr) != android::TTS_SUCCESS) continue;
    char language[8], country[8], variant[8];
    engine->getLanguage(language, country, variant);
    if (strcmp(language, l.language) != 0 || strnlen(variant, sizeof variant) > 3) abort();
    static int8_t buffer[4096];
    size_t frames = 0;
    void* user = &frames;
    engine->synthesizeText(l.text, buffer, sizeof buffer, user);
  }
  engine->shutdown();
  return 0;
}
