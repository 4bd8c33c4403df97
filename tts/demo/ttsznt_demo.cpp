// Speaks through the TTS plug-in and writes the audio to a WAV file:
//   --english            an English sentence through the English module and the converted English
//                        voice (made by the build from the packaged statistical voice);
//   --english-synthetic  the same through the synthetic test voice;
//   --spanish            a Spanish sentence through the Spanish module and the Spanish test voice;
//   (none)               a line of phones through the synthetic voice, phones it does not have
//                        taking the sound of its last phone.
// The voice is placed under $TTSZNT_ROOT; when it is unset a temporary folder is made under
// $TMPDIR (or /tmp) and used. Prints where the audio went, its length, peak and RMS.
// Usage: ttsznt_demo [--english | --english-synthetic | --spanish] ["phones ..." | "sentence"] [out.wav]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "converted_voice.h"
#include "engine_stages.h"
#include "spanish_voice.h"
#include "synthetic_voice.h"
#include "tts/tts_engine.h"
#include "znt_engine.h"

namespace {

std::vector<short> g_pcm;

android::tts_callback_status Collect(void*& userdata, uint32_t rate, android::tts_audio_format format,
                                     int channels, int8_t*& buffer, size_t& bytes,
                                     android::tts_synth_status status) {
  if (buffer != nullptr && bytes >= 2) {
    const short* s = reinterpret_cast<const short*>(buffer);
    g_pcm.insert(g_pcm.end(), s, s + bytes / 2);
  }
  return android::TTS_CALLBACK_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  const bool converted = argc > 1 && strcmp(argv[1], "--english") == 0;
  const bool english = converted || (argc > 1 && strcmp(argv[1], "--english-synthetic") == 0);
  const bool spanish = argc > 1 && strcmp(argv[1], "--spanish") == 0;
  if (english || spanish) {
    --argc;
    ++argv;
  }
  const char* text = argc > 1 ? argv[1]
                     : english ? "The next train to Baker Street leaves at half past nine."
                     : spanish ? "Hola, \xC2\xBFc\xC3\xB3mo est\xC3\xA1s? Son las 13:05."
                               : "pau m aa n iy pau l ow s eh n uw pau";
  std::string root;
  if (const char* env = getenv("TTSZNT_ROOT"); env != nullptr && env[0] != '\0') {
    root = env;
  } else {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/ttsznt_demo.XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) {
      perror(tmpl.c_str());
      return 1;
    }
    root = tmpl;
    setenv("TTSZNT_ROOT", root.c_str(), 1);  // before the engine reads it
  }
  const std::string out = argc > 2 ? argv[2] : root + "/demo.wav";
  const std::string folder = znt::synthetic::CardFolder(root);
  if (converted) {
    if (!znt::english::CopyConvertedVoice(folder)) {
      fprintf(stderr, "cannot place the converted English voice (%s) under %s\n",
              znt::english::ConvertedVoiceDir().c_str(), root.c_str());
      return 1;
    }
  } else if (!znt::synthetic::WriteVoice(folder) ||
             (spanish && !znt::spanish_voice::WriteSpanishVoice(folder))) {
    fprintf(stderr, "cannot write the voice under %s\n", root.c_str());
    return 1;
  }
  // The synthetic voice speaks lines of phone names: bind the phone-line module for US English.
  if (!english && !spanish) {
    for (znt::ModuleBinding& m : znt::Stages().modules)
      if (m.language == 256) m.bind = znt::synthetic::PhoneModule_SetAPIs;
  }

  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  if (engine == nullptr || engine->init(Collect, nullptr) != android::TTS_SUCCESS ||
      engine->setLanguage(spanish ? "spa" : "eng", spanish ? "ESP" : "USA", "f01") != android::TTS_SUCCESS) {
    fprintf(stderr, "the engine did not start with the %s voice\n",
            converted ? "converted" : spanish ? "Spanish test" : "synthetic");
    return 1;
  }
  static int8_t buffer[160];
  if (engine->synthesizeText(text, buffer, sizeof buffer, nullptr) != android::TTS_SUCCESS) {
    fprintf(stderr, "synthesis failed\n");
    engine->shutdown();
    return 1;
  }
  engine->shutdown();
  if (g_pcm.empty()) {
    fprintf(stderr, "no audio was delivered\n");
    return 1;
  }
  if (ZNTSaveWave(out.c_str(), g_pcm.data(), static_cast<int>(g_pcm.size() * 2)) != 0) {
    fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  int peak = 0;
  size_t clipped = 0;
  double energy = 0;
  for (short s : g_pcm) {
    peak = std::max(peak, abs(int(s)));
    clipped += s == 32767 || s == -32768;
    energy += double(s) * s;
  }
  const double rms = std::sqrt(energy / double(g_pcm.size()));
  printf("%s: \"%s\" (%s voice)\n%.3f s, peak %d (%.1f dBFS), rms %.0f (%.1f dBFS), %zu samples at full scale\n",
         out.c_str(), text, converted ? "converted English" : spanish ? "Spanish test" : "synthetic",
         double(g_pcm.size()) / 16000.0, peak, 20 * std::log10(std::max(peak, 1) / 32768.0), rms,
         20 * std::log10(std::max(rms, 1.0) / 32768.0), clipped);
  return 0;
}
