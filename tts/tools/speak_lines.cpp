/*
 * Reads sentences from a file and speaks them one by one through the TTS plug-in, saving audio and
 * labels side by side. Label capture and the folder choice come before the engine is created; one
 * engine then serves all lines. A line that fails is reported and makes the final status 1, but
 * the rest are still spoken.
 */
#include "speak_lines.h"

#include <stdio.h>

#include <fstream>
#include <memory>

#include "label_capture.h"
#include "pcm_collector.h"
#include "tts/tts_engine.h"
#include "znt_engine.h"

namespace znt::speak {

std::vector<std::string> ReadSentences(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  if (lines.empty()) fprintf(stderr, "no sentences in %s\n", path);
  return lines;
}

int SpeakLines(const std::vector<std::string>& lines, uint32_t language, const char* iso3,
               const char* country, bool cardFolder, const std::string& outdir,
               const char* nameFormat) {
  using znt::capture::g_labels;
  znt::capture::CaptureLabels(language);
  if (cardFolder) ZNTSet_Language(language, 0, ZNT_FOLDER_CARD);
  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  if (engine == nullptr || engine->init(pcm::Collect, nullptr) != android::TTS_SUCCESS ||
      engine->setLanguage(iso3, country, "f01") != android::TTS_SUCCESS) {
    fprintf(stderr, "the engine did not start with the voice placed\n");
    return 1;
  }
  // 160 bytes hold 80 samples of 16 bits, so longer audio cannot fit at once; the whole sentence
  // is gathered in `audio`, handed over as the callback's user data.
  static int8_t buffer[160];
  int status = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    pcm::Collected audio;
    // Emptied for each line, so a .lab file holds its own sentence's labels only.
    g_labels.clear();
    char name[64];
    snprintf(name, sizeof name, nameFormat, i + 1);
    const std::string base = outdir + "/" + name;
    if (engine->synthesizeText(lines[i].c_str(), buffer, sizeof buffer, &audio) !=
            android::TTS_SUCCESS ||
        audio.samples.empty()) {
      fprintf(stderr, "sentence %zu: no speech\n", i + 1);
      status = 1;
      // The number comes from `i`, so a skipped line leaves a gap and later files keep their
      // line's number.
      continue;
    }
    // The size is in bytes, two a sample.
    if (ZNTSaveWave((base + ".wav").c_str(), audio.samples.data(),
                    static_cast<int>(audio.samples.size() * 2)) != 0) {
      fprintf(stderr, "cannot write %s.wav\n", name);
      status = 1;
    }
    std::ofstream lab(base + ".lab", std::ios::trunc);
    for (const std::string& l : g_labels) lab << l << '\n';
    if (!lab.flush()) status = 1;
  }
  engine->shutdown();
  return status;
}

}  // namespace znt::speak
