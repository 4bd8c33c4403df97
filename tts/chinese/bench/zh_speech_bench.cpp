// Mandarin text-to-label throughput and the whole engine's real-time factor, next to espeak-ng
// ("-v cmn -x -q" for the transcription, "--stdout" for synthesis) on the same paragraph. Both
// sides must first read the paragraph into about the same number of syllables; then seven
// interleaved runs give the median ratio (ours / peer) with its range. A peer that cannot run
// stops the benchmark with an error.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "arbiter.h"
#include "speech_peer_bench.h"
#include "chinese.h"
#include "chinese_voice.h"
#include "kq/testing.h"
#include "label_queue.h"
#include "linguistic_analysis.h"
#include "znt_engine.h"

extern char** environ;

namespace {

constexpr int kRuns = 7;

// Hanzi and punctuation only, so that both sides read one syllable per character.
const char* const kSentences[] = {
    "老城的东边有一座很旧的石桥，桥下的河水一年四季都在慢慢地流。",
    "每天早上，住在附近的老人们都会来到桥头散步，聊一聊家里的事情。",
    "孩子们放学以后喜欢在河边玩耍，有时候还会捉几条小鱼带回家去。",
    "到了秋天，两岸的树叶变成金黄色，很多人专门从外地赶来拍照。",
    "这座桥见证了城市的变化，也留下了许多人温暖的记忆。",
    "大家都希望它能够一直保存下去，让后来的人也能看到过去的样子。",
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

constexpr char kBench[] = "zh_speech_bench";
[[noreturn]] void Fail(const char* what) { znt::bench::Fail(kBench, what); }
std::string Espeak(const std::vector<std::string>& args, const std::string& text) {
  return znt::bench::Espeak(kBench, args, text, "espeak-ng failed (is its cmn voice installed?)");
}
double EngineSeconds(const std::string& text, double* audioSeconds) {
  return znt::bench::EngineSeconds(kBench, text, audioSeconds);
}
using znt::bench::Report;

struct Ours {
  int labels = 0;
  int syllables = 0;
};

// Every sentence through the module as the engine hands it over; counts the labels and the
// syllables (labels of a toned final).
Ours ChineseLabels(LinguisticAnalysisAPIs& apis) {
  Ours o;
  for (const char* sentence : kSentences) {
    std::vector<char> buf(sentence, sentence + strlen(sentence) + 1);
    if (apis.Process(buf.data(), int(buf.size() - 1)) != 0) Fail("Chinese analysis failed");
    apis.Clean();
    for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext) {
      ++o.labels;
      const char* tone = strchr(n->pszLabel, '/');
      if (tone != nullptr && tone[1] >= '1' && tone[1] <= '5' && tone[2] == '_') ++o.syllables;
    }
    LABEL_Finalize();
  }
  return o;
}

// espeak-ng closes every syllable it reads with "_|"; runs of them count once.
int EspeakSyllables(const std::string& phonemes) {
  int n = 0;
  size_t start = 0;
  for (size_t at; (at = phonemes.find("_|", start)) != std::string::npos; start = at + 2) {
    const std::string piece = phonemes.substr(start, at - start);
    if (piece.find_first_not_of(" \n_|") != std::string::npos) ++n;
  }
  return n;
}

}  // namespace

int main() {
  std::string text;
  size_t characters = 0;
  for (const char* s : kSentences) {
    text += s;
    characters += strlen(s) / 3;  // three UTF-8 bytes each
  }
  ARBITER_Get()->eLanguage = ZNT_LANG_CHINESE;
  LinguisticAnalysisAPIs apis{};
  CHINESE_SetAPIs(&apis);
  LABEL_Finalize();
  if (apis.Initialize() != 0) Fail("Chinese module did not start");

  // Agreement first: both read the paragraph into about the same number of syllables.
  const Ours ours = ChineseLabels(apis);
  const int peerSyllables = EspeakSyllables(Espeak({"-v", "cmn", "-x", "-q"}, text));
  printf(
      "paragraph: %zu bytes, %zu characters; ours %d labels, %d syllables; espeak-ng %d "
      "syllables\n",
      text.size(), characters, ours.labels, ours.syllables, peerSyllables);
  if (peerSyllables == 0 || std::abs(ours.syllables - peerSyllables) * 10 > peerSyllables)
    Fail("transcriptions disagree by more than 10% in syllable count");

  std::vector<double> ratios;
  double oursTotal = 0, peerTotal = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    ChineseLabels(apis);
    const double a = Seconds(std::chrono::steady_clock::now() - t0);
    const auto t1 = std::chrono::steady_clock::now();
    Espeak({"-v", "cmn", "-x", "-q"}, text);
    const double b = Seconds(std::chrono::steady_clock::now() - t1);
    ratios.push_back(a / b);
    oursTotal += a;
    peerTotal += b;
  }
  printf(
      "text to labels: ours %.2f ms (%.0f characters/s); espeak-ng -x %.2f ms per paragraph "
      "(process start "
      "included)\n",
      oursTotal / kRuns * 1e3, double(characters) / (oursTotal / kRuns), peerTotal / kRuns * 1e3);
  Report("text to labels vs espeak-ng -x", ratios);
  apis.Finalize();

  // The whole engine on the small Chinese voice against espeak-ng's own synthesis.
  kq::testing::TempDir dir;
  setenv("TTSZNT_ROOT", dir.path().c_str(), 1);
  if (!zh::voice::WriteChineseVoice(dir.path() + "/mnt/sdcard/ZNT")) Fail("cannot write the voice");
  ZNTSet_Language(ZNT_LANG_CHINESE, 0, ZNT_FOLDER_CARD);
  if (ZNTInitialize() != 0) Fail("engine did not load the Chinese voice");
  ratios.clear();
  for (int run = 0; run < kRuns; ++run) {
    double audio = 0;
    const double oursSeconds = EngineSeconds(text, &audio);
    const auto t1 = std::chrono::steady_clock::now();
    const std::string wav = Espeak({"-v", "cmn", "--stdout"}, text);
    const double peer = Seconds(std::chrono::steady_clock::now() - t1);
    // espeak-ng writes a 44-byte header and 16-bit samples at 22050 Hz.
    const double peerAudio = wav.size() > 44 ? double(wav.size() - 44) / 2 / 22050.0 : 0.0;
    if (audio <= 0 || peerAudio <= 0) {
      fprintf(stderr, "engine audio %.2f s, espeak-ng audio %.2f s\n", audio, peerAudio);
      Fail("no audio to measure");
    }
    ratios.push_back((oursSeconds / audio) / (peer / peerAudio));
    if (run == 0)
      printf(
          "engine: %.2f s of audio, real-time factor %.4f; espeak-ng: %.2f s, real-time factor "
          "%.4f\n",
          audio, oursSeconds / audio, peerAudio, peer / peerAudio);
  }
  Report("engine real-time factor vs espeak-ng", ratios);
  ZNTFinalize();
  return 0;
}
