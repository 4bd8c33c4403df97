// Spanish text-to-label throughput and the whole engine's real-time factor, next to espeak-ng
// ("-v es -x -q" for the transcription, "--stdout" for synthesis) on the same paragraph; then
// MyMap lookups next to std::unordered_map on phrase-break feature names. Each comparison first
// checks that both sides agree, then interleaves seven runs and prints the median ratio (ours /
// peer) with its range. A peer that cannot run stops the benchmark with an error.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "arbiter.h"
#include "speech_peer_bench.h"
#include "kq/testing.h"
#include "label_queue.h"
#include "my_containers.h"
#include "spanish.h"
#include "spanish_voice.h"
#include "znt_engine.h"

extern char** environ;

namespace {

constexpr int kRuns = 7;

const char kParagraph[] =
    "El viejo faro se alzaba en la entrada del puerto desde hacía casi doscientos años, y cada "
    "noche "
    "su guardián subía la estrecha escalera para encender la lámpara. Los barcos que llegaban de "
    "puertos lejanos confiaban en su luz para encontrar el canal entre las rocas, sobre todo "
    "cuando "
    "la niebla entraba desde el mar. En mil novecientos doce el pueblo cambió la lámpara de aceite "
    "por "
    "una luz eléctrica, pero el guardián siguió subiendo cada tarde, por costumbre y por cariño a "
    "la "
    "vieja torre. ¿Quién no recuerda aquellas noches de tormenta?";

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

constexpr char kBench[] = "spanish_bench";
[[noreturn]] void Fail(const char* what) { znt::bench::Fail(kBench, what); }
std::string Espeak(const std::vector<std::string>& args, const std::string& text) {
  return znt::bench::Espeak(kBench, args, text, "espeak-ng failed");
}
double EngineSeconds(const std::string& text, double* audioSeconds) {
  return znt::bench::EngineSeconds(kBench, text, audioSeconds);
}
using znt::bench::Report;

struct Ours {
  int labels = 0;
  int vowels = 0;
};

Ours SpanishLabels(const std::string& text) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  if (spanish::Process(buf.data(), int(text.size())) != 0) Fail("Spanish analysis failed");
  spanish::Clean();
  Ours o;
  for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext) {
    ++o.labels;
    const char* minus = strchr(n->pszLabel, '-');
    if (minus != nullptr && strchr("aeiou", minus[1]) != nullptr && minus[2] == '+') ++o.vowels;
  }
  LABEL_Finalize();
  return o;
}

int EspeakVowels(const std::string& phonemes) {
  int n = 0;
  for (size_t i = 0; i < phonemes.size(); ++i)
    if (strchr("aeiou", phonemes[i]) != nullptr &&
        (i + 1 >= phonemes.size() || strchr("aeiou", phonemes[i + 1]) == nullptr))
      ++n;
  return n;
}

void MapBenchmark() {
  // Feature names as the phrase-break front ends compose them: word, part of speech, position.
  std::vector<std::string> names;
  for (int i = 0; i < 6000; ++i)
    names.push_back("w[" + std::to_string(i % 3 - 1) + "]=palabra" + std::to_string(i));
  std::vector<std::string> queries = names;
  for (int i = 0; i < 2000; ++i) queries.push_back("p=ausente" + std::to_string(i));
  std::shuffle(queries.begin(), queries.end(), std::default_random_engine(7));
  MyMap m;
  InitMyMap(&m);
  if (AllocateMyMap(&m, int32_t(names.size())) != 0) Fail("map allocation failed");
  std::unordered_map<std::string, int> peer;
  for (size_t i = 0; i < names.size(); ++i) {
    if (InsertMyMap(&m, names[i].c_str(), int32_t(i)) != 0) Fail("map insert failed");
    peer.emplace(names[i], int(i));
  }
  for (const std::string& q : queries) {
    const auto it = peer.find(q);
    if (SearchMyMap(&m, q.c_str()) != (it == peer.end() ? -1 : it->second))
      Fail("MyMap and std::unordered_map disagree");
  }
  std::vector<double> ratios;
  long sink = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int rep = 0; rep < 50; ++rep)
      for (const std::string& q : queries) sink += SearchMyMap(&m, q.c_str());
    const double ours = Seconds(std::chrono::steady_clock::now() - t0);
    const auto t1 = std::chrono::steady_clock::now();
    for (int rep = 0; rep < 50; ++rep)
      for (const std::string& q : queries) {
        const auto it = peer.find(q);
        sink += it == peer.end() ? -1 : it->second;
      }
    const double theirs = Seconds(std::chrono::steady_clock::now() - t1);
    ratios.push_back(ours / theirs);
  }
  printf("map: %zu keys, %zu lookups per run (checksum %ld)\n", names.size(), queries.size() * 50,
         sink);
  Report("MyMap lookups vs std::unordered_map", ratios);
  ClearMyMap(&m);
}

}  // namespace

int main() {
  const std::string text = kParagraph;
  ARBITER_Get()->eLanguage = ZNT_LANG_SPANISH;
  if (spanish::Initialize() != 0) Fail("Spanish module did not start");

  // Agreement first: both read the paragraph into about the same number of vowels.
  const Ours ours = SpanishLabels(text);
  const std::string phonemes = Espeak({"-v", "es", "-x", "-q"}, text);
  const int peerVowels = EspeakVowels(phonemes);
  printf("paragraph: %zu bytes; ours %d labels, %d vowels; espeak-ng %d vowels\n", text.size(),
         ours.labels, ours.vowels, peerVowels);
  if (peerVowels == 0 || std::abs(ours.vowels - peerVowels) * 10 > peerVowels)
    Fail("transcriptions disagree by more than 10% in vowel count");

  std::vector<double> ratios;
  double oursTotal = 0, peerTotal = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    SpanishLabels(text);
    const double a = Seconds(std::chrono::steady_clock::now() - t0);
    const auto t1 = std::chrono::steady_clock::now();
    Espeak({"-v", "es", "-x", "-q"}, text);
    const double b = Seconds(std::chrono::steady_clock::now() - t1);
    ratios.push_back(a / b);
    oursTotal += a;
    peerTotal += b;
  }
  printf(
      "text to labels: ours %.2f ms (%.0f bytes/s); espeak-ng -x %.2f ms per paragraph (process "
      "start included)\n",
      oursTotal / kRuns * 1e3, text.size() / (oursTotal / kRuns), peerTotal / kRuns * 1e3);
  Report("text to labels vs espeak-ng -x", ratios);
  spanish::Finalize();

  // The whole engine on the Spanish test voice against espeak-ng's own synthesis.
  kq::testing::TempDir dir;
  setenv("TTSZNT_ROOT", dir.path().c_str(), 1);
  if (!znt::spanish_voice::WriteSpanishVoice(dir.path() + "/mnt/sdcard/ZNT"))
    Fail("cannot write the voice");
  ZNTSet_Language(ZNT_LANG_SPANISH, 0, ZNT_FOLDER_CARD);
  if (ZNTInitialize() != 0) Fail("engine did not load the Spanish voice");
  ratios.clear();
  for (int run = 0; run < kRuns; ++run) {
    double audio = 0;
    const double ours = EngineSeconds(text, &audio);
    const auto t1 = std::chrono::steady_clock::now();
    const std::string wav = Espeak({"-v", "es", "--stdout"}, text);
    const double peer = Seconds(std::chrono::steady_clock::now() - t1);
    // espeak-ng writes a 44-byte header and 16-bit samples at 22050 Hz.
    const double peerAudio = wav.size() > 44 ? double(wav.size() - 44) / 2 / 22050.0 : 0.0;
    if (audio <= 0 || peerAudio <= 0) {
      fprintf(stderr, "engine audio %.2f s, espeak-ng audio %.2f s\n", audio, peerAudio);
      Fail("no audio to measure");
    }
    ratios.push_back((ours / audio) / (peer / peerAudio));
    if (run == 0)
      printf(
          "engine: %.2f s of audio, real-time factor %.4f; espeak-ng: %.2f s, real-time factor "
          "%.4f\n",
          audio, ours / audio, peerAudio, peer / peerAudio);
  }
  Report("engine real-time factor vs espeak-ng", ratios);
  ZNTFinalize();

  MapBenchmark();
  return 0;
}
