// English text-to-label throughput of the module (and the engine's real-time factor once a
// voice is loaded), next to the library synthesising the same paragraph with its own voice.
// One run each; prints figures. Optional argument: a text to time instead of the paragraph.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "arbiter.h"
#include "english_voice.h"
#include "kq/testing.h"
#include "label_queue.h"
#include "tts_plugin.h"
#include "usenglish.h"
#include "znt_engine.h"

extern "C" cst_voice* register_cmu_us_kal(const char* voxdir);
extern "C" void unregister_cmu_us_kal(cst_voice* v);

namespace {

const char kParagraph[] =
    "The old lighthouse stood at the edge of the harbour for nearly two hundred years, and every "
    "night its keeper climbed the narrow stairs to light the lamp. Ships from distant ports relied "
    "on its steady beam to find the channel between the rocks, especially when fog rolled in from "
    "the sea. In nineteen twelve the town replaced the oil lamp with an electric light, but the "
    "keeper still walked up the stairs each evening, out of habit and affection for the old tower.";

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Labels of the text, sentence by sentence as the engine cuts them (here: the whole text).
int Labels(const std::string& text, int repeats, double* seconds) {
  int labels = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    if (usenglish::Process(buf.data(), int(text.size())) != 0) fprintf(stderr, "analysis failed\n");
    usenglish::Clean();
    labels = ARBITER_GetLabel()->nAdded;
    LABEL_Finalize();
  }
  *seconds = Seconds(std::chrono::steady_clock::now() - t0) / repeats;
  return labels;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string text = argc > 1 ? argv[1] : kParagraph;
  ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
  if (usenglish::Initialize() != 0) return 1;
  double labelSeconds = 0;
  const int repeats = argc > 1 ? 1 : 20;
  const int labels = Labels(text, repeats, &labelSeconds);
  printf("text: %zu bytes, %d labels\n", text.size(), labels);
  printf("module text-to-labels: %.3f ms per text, %.0f labels/s, %.0f bytes/s\n", labelSeconds * 1e3,
         labels / labelSeconds, text.size() / labelSeconds);
  usenglish::Finalize();
  if (argc > 1) return 0;

  // The library's own synthesis of the same paragraph (all its modules, waveform included).
  cst_voice* kal = register_cmu_us_kal(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  cst_wave* wave = flite_text_to_wave(text.c_str(), kal);
  const double fliteSeconds = Seconds(std::chrono::steady_clock::now() - t0);
  const double fliteAudio = wave != nullptr ? double(wave->num_samples) / wave->sample_rate : 0.0;
  printf("library synthesis: %.3f ms for %.2f s of audio (real-time factor %.4f)\n", fliteSeconds * 1e3,
         fliteAudio, fliteAudio > 0 ? fliteSeconds / fliteAudio : 0.0);
  printf("ratio module labels / library synthesis time: %.3f\n", labelSeconds / fliteSeconds);
  const double fliteFactor = fliteAudio > 0 ? fliteSeconds / fliteAudio : 0.0;
  delete_wave(wave);
  unregister_cmu_us_kal(kal);

  // The whole engine on the test voice: labels, durations, parameters and frames.
  kq::testing::TempDir dir;
  setenv("TTSZNT_ROOT", dir.path().c_str(), 1);
  if (!znt::english::WriteEnglishVoice(dir.path() + "/mnt/sdcard/ZNT")) return 1;
  ZNTSet_Language(ZNT_LANG_US_ENGLISH, 0, ZNT_FOLDER_CARD);
  if (ZNTInitialize() != 0) {
    printf("engine: voice not loaded\n");
    return 0;
  }
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  short frame[ZNT_FRAME_PERIOD];
  long frames = 0;
  const auto t1 = std::chrono::steady_clock::now();
  if (ZNTInputText(buf.data()) == 0) {
    for (;;) {
      const int r = ZNTSynthesize(frame);
      if (r == 0) ++frames;
      else if (r == ZNT_TEXT_DONE) break;
      else if (r != ZNT_SENTENCE_DONE && r != ZNT_BREATH_GROUP_DONE) {
        printf("engine: synthesis stopped with %d\n", r);
        break;
      }
    }
  }
  const double engineSeconds = Seconds(std::chrono::steady_clock::now() - t1);
  const double audio = frames * double(ZNT_FRAME_PERIOD) / 16000.0;
  printf("engine (test voice): %ld frames, %.2f s of audio in %.3f ms (real-time factor %s)\n", frames, audio,
         engineSeconds * 1e3, audio > 0 ? std::to_string(engineSeconds / audio).c_str() : "n/a: no frames yet");
  if (audio > 0 && fliteFactor > 0) {
    printf("ratio engine / library real-time factor: %.2f\n", engineSeconds / audio / fliteFactor);
  }
  ZNTFinalize();
  return 0;
}
