// The Korean voice's classifier models as a voice load reads them: the input's first byte picks
// the model (even: the ".cart" letter-to-sound tree the preprocessor reads English words with;
// odd: the ".pb" phrase-break model), the rest replaces that file of the small Korean test voice
// (plugin_voices.h). The plug-in starts from its state at load, selects the Korean voice (which
// loads both models), speaks a short text with English words and a phrase break, and shuts down;
// the good file is put back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plugin_voices.h"
#include "tts_plugin.h"

namespace {

const char* const kModels[2] = {"znt_ko_KR.cart", "znt_ko_KR.pb"};

// A short text gives a few seconds of audio at most.
constexpr size_t kMaxFrames = 16000 * 5 / 80;

android::tts_callback_status Count(void*& user, uint32_t, android::tts_audio_format, int, int8_t*&,
                                   size_t& bytes, android::tts_synth_status status) {
  size_t* frames = static_cast<size_t*>(user);
  if (status != android::TTS_SYNTH_DONE && (bytes != 160 || ++*frames > kMaxFrames)) abort();
  return android::TTS_CALLBACK_CONTINUE;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) abort();
  int c;
  while ((c = fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return out;
}

void WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr || (size > 0 && fwrite(data, 1, size, f) != size) || fclose(f) != 0) abort();
}

struct Models {
  std::string path[2];
  std::vector<uint8_t> good[2];
};

const Models& Good() {
  static const Models m = [] {
    Models out;
    const std::string card = znt::synthetic::CardFolder(ttsfuzz::Root());
    for (int i = 0; i < 2; ++i) {
      out.path[i] = card + kModels[i];
      out.good[i] = ReadAll(out.path[i]);
    }
    return out;
  }();
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Models& m = Good();
  const int which = data[0] % 2;
  WriteAll(m.path[which], data + 1, size - 1);
  android::ResetPluginState();
  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  engine->init(Count, nullptr);
  if (engine->setLanguage("kor", "KOR", "f01") == android::TTS_SUCCESS) {
    static int8_t buffer[4096];
    size_t frames = 0;
    void* user = &frames;
    engine->synthesizeText("가나 tab, 다라 box.", buffer, sizeof buffer, user);
  }
  engine->shutdown();
  WriteAll(m.path[which], m.good[which].data(), m.good[which].size());
  return 0;
}
