// Korean text-to-label throughput and the whole engine's real-time factor on the Korean voice the
// build writes, next to espeak-ng ("-v ko -x -q" for the transcription, "--stdout" for synthesis)
// on the same paragraph. Both must first agree on the vowel count (one per syllable) within 10%;
// then seven interleaved runs give the median ratio (ours / peer) with its range. A peer that
// cannot run stops the benchmark with an error.
#include <fcntl.h>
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
#include "korean_module.h"
#include "korean_voice.h"
#include "kq/testing.h"
#include "label_queue.h"
#include "znt_engine.h"

extern char** environ;

namespace {

constexpr int kRuns = 7;

// Five sentences of a story about a lighthouse, 117 syllables.
const char kParagraph[] =
    "오래된 등대는 항구 입구에 거의 이백 년 동안 서 있었다. 매일 밤 등대지기는 좁은 계단을 올라가 "
    "등불을 켰다. 먼 항구에서 오는 배들은 바위 사이의 물길을 찾기 위해 그 불빛을 믿었다. 특히 "
    "바다에서 안개가 밀려오는 날에는 더욱 그랬다. 마을 사람들은 지금도 폭풍이 몰아치던 그 밤들을 "
    "기억한다.";

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

constexpr char kBench[] = "korean_label_bench";
[[noreturn]] void Fail(const char* what) { znt::bench::Fail(kBench, what); }
std::string Espeak(const std::vector<std::string>& args, const std::string& text) {
  return znt::bench::Espeak(kBench, args, text, "espeak-ng failed");
}
double EngineSeconds(const std::string& text, double* audioSeconds) {
  return znt::bench::EngineSeconds(kBench, text, audioSeconds);
}
using znt::bench::Report;

// The paragraph's sentences, as the engine's splitter hands them to the module.
std::vector<std::string> Sentences(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(". ", start);
    end = end == std::string::npos ? text.size() : end + 1;
    out.push_back(text.substr(start, end - start));
    start = end + (end < text.size() ? 1 : 0);
  }
  return out;
}

struct Ours {
  int labels = 0;
  int vowels = 0;
};

Ours KoreanLabels(const std::vector<std::string>& sentences) {
  Ours o;
  for (const std::string& s : sentences) {
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    LABEL_Finalize();
    if (KOREAN_Process(buf.data(), int(s.size())) != 0) Fail("Korean analysis failed");
    for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext) {
      ++o.labels;
      const char* minus = strchr(n->pszLabel, '-');
      const char* plus = minus != nullptr ? strchr(minus, '+') : nullptr;
      if (plus == nullptr) continue;
      std::string cur(minus + 1, plus);
      if (!cur.empty() && (cur.back() == ':' || cur.back() == '@')) cur.pop_back();
      o.vowels += korean::voice::IsVowel(cur);
    }
    KOREAN_Clean();
  }
  LABEL_Finalize();
  return o;
}

// Vowels of espeak-ng's transcription: runs of vowel letters.
int EspeakVowels(const std::string& phonemes) {
  int n = 0;
  bool in = false;
  for (char c : phonemes) {
    const bool vowel = c != '\0' && strchr("aeiouE@", c) != nullptr;
    n += vowel && !in;
    in = vowel;
  }
  return n;
}

}  // namespace

int main() {
  const std::string text = kParagraph;
  const std::vector<std::string> sentences = Sentences(text);
  kq::testing::TempDir dir;
  const std::string folder = dir.path() + "/mnt/sdcard/ZNT";
  if (!korean::voice::CopyBuiltVoice(folder))
    Fail("cannot place the Korean voice the build writes");

  // The module alone, on the voice's language files.
  ARBITER_Get()->eLanguage = ZNT_LANG_KOREAN;
  ModelFiles* mf = ARBITER_GetModelFiles();
  const std::string pbi = folder + "/znt_ko_KR.pbi", pb = folder + "/znt_ko_KR.pb";
  const std::string symbol = folder + "/znt_ko_KR.symbol", cart = folder + "/znt_ko_KR.cart";
  mf->pszPbiPath = pbi.c_str();
  mf->pszPbPath = pb.c_str();
  mf->pszSymbolPath = symbol.c_str();
  mf->pszCartPath = cart.c_str();
  if (KOREAN_Initialize() != 0) Fail("Korean module did not start");

  const Ours ours = KoreanLabels(sentences);
  const std::string phonemes = Espeak({"-v", "ko", "-x", "-q"}, text);
  const int peerVowels = EspeakVowels(phonemes);
  printf("paragraph: %zu bytes, %zu sentences; ours %d labels, %d vowels; espeak-ng %d vowels\n",
         text.size(), sentences.size(), ours.labels, ours.vowels, peerVowels);
  if (peerVowels == 0 || std::abs(ours.vowels - peerVowels) * 10 > peerVowels)
    Fail("transcriptions disagree by more than 10% in vowel count");

  std::vector<double> ratios;
  double oursTotal = 0, peerTotal = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    KoreanLabels(sentences);
    const double a = Seconds(std::chrono::steady_clock::now() - t0);
    const auto t1 = std::chrono::steady_clock::now();
    Espeak({"-v", "ko", "-x", "-q"}, text);
    const double b = Seconds(std::chrono::steady_clock::now() - t1);
    ratios.push_back(a / b);
    oursTotal += a;
    peerTotal += b;
  }
  printf(
      "text to labels: ours %.2f ms (%.0f bytes/s, %.0f syllables/s); espeak-ng -x %.2f ms per "
      "paragraph "
      "(process start included)\n",
      oursTotal / kRuns * 1e3, text.size() / (oursTotal / kRuns), ours.vowels / (oursTotal / kRuns),
      peerTotal / kRuns * 1e3);
  Report("text to labels vs espeak-ng -x", ratios);
  KOREAN_Finalize();

  // The whole engine on the Korean voice against espeak-ng's own synthesis.
  setenv("TTSZNT_ROOT", dir.path().c_str(), 1);
  ZNTSet_Language(ZNT_LANG_KOREAN, 0, ZNT_FOLDER_CARD);
  if (ZNTInitialize() != 0) Fail("engine did not load the Korean voice");
  ratios.clear();
  for (int run = 0; run < kRuns; ++run) {
    double audio = 0;
    const double mine = EngineSeconds(text, &audio);
    const auto t1 = std::chrono::steady_clock::now();
    const std::string wav = Espeak({"-v", "ko", "--stdout"}, text);
    const double peer = Seconds(std::chrono::steady_clock::now() - t1);
    // espeak-ng writes a 44-byte header and 16-bit samples at 22050 Hz.
    const double peerAudio = wav.size() > 44 ? double(wav.size() - 44) / 2 / 22050.0 : 0.0;
    if (audio <= 0 || peerAudio <= 0) {
      fprintf(stderr, "engine audio %.2f s, espeak-ng audio %.2f s\n", audio, peerAudio);
      Fail("no audio to measure");
    }
    ratios.push_back((mine / audio) / (peer / peerAudio));
    if (run == 0)
      printf(
          "engine: %.2f s of audio, real-time factor %.4f; espeak-ng: %.2f s, real-time factor "
          "%.4f\n",
          audio, mine / audio, peerAudio, peer / peerAudio);
  }
  Report("engine real-time factor vs espeak-ng", ratios);
  ZNTFinalize();
  return 0;
}
