// Text as the speech service hands it to the plug-in's synthesizeText, in every language the
// plug-in speaks. The input is [voice, 1 byte][texts]: the voice byte picks one of
// ttsfuzz::kVoices (modulo 5) and, with bit 7, the normal speaking rate instead of the fastest;
// the texts, separated by zero bytes (at most eight), are spoken one after the other, control
// commands among them ("<ZNT:VoiceEffects>n", "<ZNT:Spectrum>x") changing how the texts after
// them sound and sentence-end markers ("[sp0]".."[sp2]") the last phone of their sentence. The
// voice effect is reset before each input. Every text ends with one final call, and the audio of
// a text is bounded by its length.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "plugin_voices.h"

namespace {

constexpr int kMaxTexts = 8;
// Audio a text may give: ten seconds of 5 ms frames for each of its bytes, and ten more.
constexpr size_t kFramesPerByte = 2000;

struct Heard {
  size_t frames = 0, limit = 0;
  int done = 0;
};

android::tts_callback_status Count(void*& user, uint32_t, android::tts_audio_format, int,
                                   int8_t*& buffer, size_t& bytes,
                                   android::tts_synth_status status) {
  Heard* h = static_cast<Heard*>(user);
  if (status == android::TTS_SYNTH_DONE) {
    ++h->done;
    return android::TTS_CALLBACK_CONTINUE;
  }
  if (buffer == nullptr || bytes != 160) abort();
  if (++h->frames > h->limit) {
    fprintf(stderr, "%zu frames for a text that may give %zu\n", h->frames, h->limit);
    abort();
  }
  return android::TTS_CALLBACK_CONTINUE;
}

android::TtsEngine& Engine() {
  static std::unique_ptr<android::TtsEngine> engine = [] {
    ttsfuzz::Root();
    std::unique_ptr<android::TtsEngine> e(getTtsEngine());
    if (e->init(Count, nullptr) != android::TTS_SUCCESS) abort();
    return e;
  }();
  return *engine;
}

void Speak(android::TtsEngine& engine, const std::string& text) {
  static int8_t buffer[4096];
  Heard h;
  h.limit = kFramesPerByte * (text.size() + 1);
  void* user = &h;
  engine.synthesizeText(text.c_str(), buffer, sizeof buffer, user);
  if (h.done > 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  android::TtsEngine& engine = Engine();
  if (size < 1) return 0;
  const ttsfuzz::Voice& v = ttsfuzz::kVoices[data[0] % ttsfuzz::kVoiceCount];
  if (engine.setLanguage(v.language, v.country, v.variant) != android::TTS_SUCCESS) abort();
  engine.setProperty("rate", (data[0] & 0x80) != 0 ? "100" : "500", 3);
  Speak(engine, "<ZNT:VoiceEffects>0");
  const std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t at = 0;
  for (int n = 0; n < kMaxTexts && at <= all.size(); ++n) {
    size_t end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    Speak(engine, all.substr(at, end - at));
    at = end + 1;
  }
  return 0;
}
