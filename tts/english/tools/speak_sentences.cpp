// Speaks each line of a text file through the TTS plug-in (getTtsEngine, setLanguage("eng"),
// synthesizeText) with the converted English voice. For line i (from 1) it writes
// OUTDIR/ours_NN.wav (16 kHz) and OUTDIR/ours_NN.lab, the labels the English module queued for
// it, one per line. The voice is placed in a temporary root under OUTDIR.
// Usage: znt_speak_sentences SENTENCES.txt OUTDIR
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "converted_voice.h"
#include "label_capture.h"
#include "tts/tts_engine.h"
#include "znt_engine.h"

namespace {

std::vector<short> g_pcm;
using znt::capture::g_labels;

android::tts_callback_status Collect(void*&, uint32_t, android::tts_audio_format, int,
                                     int8_t*& buffer, size_t& bytes, android::tts_synth_status) {
  if (buffer != nullptr && bytes >= 2) {
    const short* s = reinterpret_cast<const short*>(buffer);
    g_pcm.insert(g_pcm.end(), s, s + bytes / 2);
  }
  return android::TTS_CALLBACK_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s SENTENCES.txt OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string outdir = argv[2];
  std::ifstream in(argv[1]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  if (lines.empty()) {
    fprintf(stderr, "no sentences in %s\n", argv[1]);
    return 1;
  }
  std::string root = outdir + "/root.XXXXXX";
  if (mkdtemp(root.data()) == nullptr) {
    perror(root.c_str());
    return 1;
  }
  setenv("TTSZNT_ROOT", root.c_str(), 1);
  if (!znt::english::CopyConvertedVoice(root + "/mnt/sdcard/ZNT")) {
    fprintf(stderr, "cannot place the converted voice from %s\n",
            znt::english::ConvertedVoiceDir().c_str());
    return 1;
  }
  znt::capture::CaptureLabels(ZNT_LANG_US_ENGLISH);
  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  if (engine == nullptr || engine->init(Collect, nullptr) != android::TTS_SUCCESS ||
      engine->setLanguage("eng", "USA", "f01") != android::TTS_SUCCESS) {
    fprintf(stderr, "the engine did not start with the converted voice\n");
    return 1;
  }
  static int8_t buffer[160];
  int status = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    g_pcm.clear();
    g_labels.clear();
    char name[32];
    snprintf(name, sizeof name, "/ours_%02zu", i + 1);
    if (engine->synthesizeText(lines[i].c_str(), buffer, sizeof buffer, nullptr) !=
            android::TTS_SUCCESS ||
        g_pcm.empty()) {
      fprintf(stderr, "sentence %zu: no speech\n", i + 1);
      status = 1;
      continue;
    }
    if (ZNTSaveWave((outdir + name + ".wav").c_str(), g_pcm.data(),
                    static_cast<int>(g_pcm.size() * 2)) != 0) {
      fprintf(stderr, "cannot write %s.wav\n", name + 1);
      status = 1;
    }
    std::ofstream lab(outdir + name + ".lab", std::ios::trunc);
    for (const std::string& l : g_labels) lab << l << '\n';
    if (!lab.flush()) status = 1;
  }
  engine->shutdown();
  return status;
}
