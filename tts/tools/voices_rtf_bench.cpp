// Real-time factor of the voices the build writes for Spanish, Korean and Mandarin, beside
// espeak-ng speaking the same sentences in the same process through its library (synchronous
// output, its own 22,050 Hz; the factor is the thread's processor time over audio time, so the
// rates need not match). espeak-ng is a formant synthesiser, another kind of engine: its figures
// are a reference, not a speed peer of a statistical voice. The text is in memory before timing
// starts; both outputs are checked non-empty first; seven interleaved rounds per language give
// the ratio ours / espeak-ng as median and range (two in quick mode, `--quick`).
// espeak-ng that cannot start, or a voice that does not speak, ends the benchmark with an error.
#include <espeak-ng/speak_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arbiter.h"
#include "chinese_voice.h"
#include "korean_voice.h"
#include "kq/bench_memory.h"
#include "kq/testing.h"
#include "spanish_voice.h"
#include "tts/tts_engine.h"
#include "znt_engine.h"

namespace {

int kRounds = 7;
size_t g_ourSamples = 0;
size_t g_peerSamples = 0;

android::tts_callback_status CountOurs(void*&, uint32_t, android::tts_audio_format, int,
                                       int8_t*& buffer, size_t& bytes, android::tts_synth_status) {
  if (buffer != nullptr) g_ourSamples += bytes / 2;
  return android::TTS_CALLBACK_CONTINUE;
}

int CountPeer(short* wav, int count, espeak_EVENT*) {
  if (wav != nullptr && count > 0) g_peerSamples += size_t(count);
  return 0;
}

[[noreturn]] void Fail(const std::string& what) {
  fprintf(stderr, "voices_rtf_bench: %s\n", what.c_str());
  exit(2);
}

struct Language {
  const char* name;
  uint32_t code;
  const char* iso3;
  const char* country;
  const char* peerVoice;
  std::function<bool(const std::string&)> place;
  std::vector<std::string> sentences;
};

// The thread's processor time: other work on a shared machine does not count.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// espeak-ng (started, the language's voice set) speaking the language's sentences.
void EspeakSpeaks(const Language& lang) {
  for (const std::string& s : lang.sentences)
    if (espeak_Synth(s.c_str(), s.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     nullptr) != EE_OK ||
        espeak_Synchronize() != EE_OK)
      Fail(std::string("espeak-ng did not speak a ") + lang.name + " sentence");
}

// Copies the regular files of `from` into `to` (made first): a voice folder given by hand.
bool CopyFolder(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
    if (!e.is_regular_file()) continue;
    fs::copy_file(e.path(), fs::path(to) / e.path().filename(),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return !ec;
}

}  // namespace

// Usage: tts_voices_rtf_bench [--english VOICEDIR] (adds US English with the voice in VOICEDIR,
// for example a voice trained by voice_train.py, next to espeak-ng -v en-us)
int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--quick") {
    kRounds = 2;
    --argc;
    ++argv;
  }
  printf(
      "timed: text to 16 kHz speech of five sentences a language with the Spanish, Korean and "
      "Mandarin voices the build writes, text in memory; real-time factor (thread processor time "
      "over audio time)\n"
      "peer: none at the same model size here; espeak-ng in the same process at its own 22,050 "
      "Hz as a reference only (a formant synthesiser, not a statistical voice)\n"
      "machine: dependent: our back end calls libm and memory routines that glibc picks by "
      "processor (FMA and AVX2 variants), and with glibc cut to SSE2 (GLIBC_TUNABLES "
      "glibc.cpu.hwcaps) Spanish rose 9.43, 8.84 unswitched -> 10.17 and Korean 9.22, 8.54 -> "
      "10.35, outside both runs' spreads (without AVX-512 none moved); espeak-ng is a reference, "
      "not the same work; thread CPU time\n");
  const std::vector<Language> languages = {
      {"Spanish",
       ZNT_LANG_SPANISH,
       "spa",
       "ESP",
       "es",
       znt::spanish_voice::CopyConvertedVoice,
       {"El tren de las nueve llega a la estaci\xC3\xB3n central con veinte minutos de retraso.",
        "Mi hermana vive en una casa peque\xC3\xB1"
        "a cerca del r\xC3\xAD"
        "o.",
        "\xC2\xBFQuieres venir al cine con nosotros esta noche?",
        "Los ni\xC3\xB1os juegan en el parque hasta que se pone el sol.",
        "Ma\xC3\xB1"
        "ana por la tarde vamos a comprar pan y fruta en el mercado."}},
      {"Korean",
       ZNT_LANG_KOREAN,
       "kor",
       "KOR",
       "ko",
       korean::voice::CopyBuiltVoice,
       // 오늘은 날씨가 좋습니다. 내일 다시 만나요. 지하철 역은 어디에 있습니까? 우리는 아침에
       // 공원에서 산책을 했습니다. 이 책은 정말 재미있어요.
       {"\xEC\x98\xA4\xEB\x8A\x98\xEC\x9D\x80 \xEB\x82\xA0\xEC\x94\xA8\xEA\xB0\x80 "
        "\xEC\xA2\x8B\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4.",
        "\xEB\x82\xB4\xEC\x9D\xBC \xEB\x8B\xA4\xEC\x8B\x9C \xEB\xA7\x8C\xEB\x82\x98\xEC\x9A\x94.",
        "\xEC\xA7\x80\xED\x95\x98\xEC\xB2\xA0 \xEC\x97\xAD\xEC\x9D\x80 \xEC\x96\xB4\xEB\x94\x94"
        "\xEC\x97\x90 \xEC\x9E\x88\xEC\x8A\xB5\xEB\x8B\x88\xEA\xB9\x8C?",
        "\xEC\x9A\xB0\xEB\xA6\xAC\xEB\x8A\x94 \xEC\x95\x84\xEC\xB9\xA8\xEC\x97\x90 \xEA\xB3\xB5"
        "\xEC\x9B\x90\xEC\x97\x90\xEC\x84\x9C \xEC\x82\xB0\xEC\xB1\x85\xEC\x9D\x84 \xED\x96\x88"
        "\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4.",
        "\xEC\x9D\xB4 \xEC\xB1\x85\xEC\x9D\x80 \xEC\xA0\x95\xEB\xA7\x90 \xEC\x9E\xAC\xEB\xAF\xB8"
        "\xEC\x9E\x88\xEC\x96\xB4\xEC\x9A\x94."}},
      {"Mandarin",
       ZNT_LANG_CHINESE,
       "zho",
       "CHN",
       "cmn-latn-pinyin",
       zh::voice::CopyBuiltVoice,
       {"\xE8\x80\x81\xE5\x9F\x8E\xE7\x9A\x84\xE4\xB8\x9C\xE8\xBE\xB9\xE6\x9C\x89\xE4\xB8\x80"
        "\xE5\xBA\xA7\xE5\xBE\x88\xE6\x97\xA7\xE7\x9A\x84\xE7\x9F\xB3\xE6\xA1\xA5\xE3\x80\x82",
        "\xE6\xAF\x8F\xE5\xA4\xA9\xE6\x97\xA9\xE4\xB8\x8A\xEF\xBC\x8C\xE8\x80\x81\xE4\xBA\xBA"
        "\xE4\xBB\xAC\xE9\x83\xBD\xE4\xBC\x9A\xE6\x9D\xA5\xE5\x88\xB0\xE6\xA1\xA5\xE5\xA4\xB4"
        "\xE6\x95\xA3\xE6\xAD\xA5\xE3\x80\x82",
        "\xE5\xAD\xA9\xE5\xAD\x90\xE4\xBB\xAC\xE6\x94\xBE\xE5\xAD\xA6\xE4\xBB\xA5\xE5\x90\x8E"
        "\xE5\x96\x9C\xE6\xAC\xA2\xE5\x9C\xA8\xE6\xB2\xB3\xE8\xBE\xB9\xE7\x8E\xA9\xE8\x80\x8D"
        "\xE3\x80\x82",
        "\xE5\x88\xB0\xE4\xBA\x86\xE7\xA7\x8B\xE5\xA4\xA9\xEF\xBC\x8C\xE4\xB8\xA4\xE5\xB2\xB8"
        "\xE7\x9A\x84\xE6\xA0\x91\xE5\x8F\xB6\xE5\x8F\x98\xE6\x88\x90\xE9\x87\x91\xE9\xBB\x84"
        "\xE8\x89\xB2\xE3\x80\x82",
        "\xE5\xA4\xA7\xE5\xAE\xB6\xE9\x83\xBD\xE5\xB8\x8C\xE6\x9C\x9B\xE5\xAE\x83\xE8\x83\xBD"
        "\xE5\xA4\x9F\xE4\xB8\x80\xE7\x9B\xB4\xE4\xBF\x9D\xE5\xAD\x98\xE4\xB8\x8B\xE5\x8E\xBB"
        "\xE3\x80\x82"}},
  };
  std::vector<Language> all = languages;
  if (argc == 3 && std::string(argv[1]) == "--english") {
    const std::string dir = argv[2];
    all.insert(all.begin(), {"English",
                             ZNT_LANG_US_ENGLISH,
                             "eng",
                             "USA",
                             "en-us",
                             [dir](const std::string& to) { return CopyFolder(dir, to); },
                             {"The next train to Baker Street leaves at half past nine.",
                              "Please turn left onto Maple Avenue and continue for two miles.",
                              "The weather was cold and windy all day long.",
                              "Why did the lights go out in the middle of the game?",
                              "Thank you very much for your help with the garden."}});
  } else if (argc != 1) {
    Fail("usage: tts_voices_rtf_bench [--english VOICEDIR]");
  }
  // espeak-ng's memory of each language's sentences spoken once, started and its voice loaded in
  // a child process before it is started here.
  std::vector<long> peerKiB;
  for (const Language& lang : all) {
    const auto speakOnce = [&] {
      if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) <= 0 ||
          espeak_SetVoiceByName(lang.peerVoice) != EE_OK)
        _exit(1);
      espeak_SetSynthCallback(CountPeer);
      EspeakSpeaks(lang);
    };
    peerKiB.push_back(kq::bench::ChildKiB([] {}, speakOnce));
  }
  const int peerRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
  if (peerRate <= 0) Fail("espeak-ng cannot start (install the Debian package espeak-ng)");
  espeak_SetSynthCallback(CountPeer);
  static int8_t buffer[160];
  // The engine reads $TTSZNT_ROOT once: one root, every language's voice placed in it.
  kq::testing::TempDir root;
  setenv("TTSZNT_ROOT", root.path().c_str(), 1);
  for (const Language& lang : all) {
    if (!lang.place(root.path() + "/mnt/sdcard/ZNT") ||
        !kq::testing::WriteFile(root.path() + "/data/data/com.vantrel.ZNT/shared_prefs/"
                                              "EngineSettings.xml",
                                "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n"
                                "</map>\n"))
      Fail(std::string("cannot place the ") + lang.name + " voice");
    ZNTSet_Language(lang.code, 0, ZNT_FOLDER_CARD);
    const auto start = [&] {
      std::unique_ptr<android::TtsEngine> e(getTtsEngine());
      if (e == nullptr || e->init(CountOurs, nullptr) != android::TTS_SUCCESS ||
          e->setLanguage(lang.iso3, lang.country, "f01") != android::TTS_SUCCESS)
        Fail(std::string("the engine did not start with the ") + lang.name + " voice");
      return e;
    };
    const auto speakOurs = [&](android::TtsEngine& e) {
      for (const std::string& s : lang.sentences)
        if (e.synthesizeText(s.c_str(), buffer, sizeof buffer, nullptr) != android::TTS_SUCCESS)
          Fail(std::string("the engine did not speak a ") + lang.name + " sentence");
    };
    // Our memory of the sentences spoken once, the engine started and its voice loaded in a child
    // process.
    const long oursKiB = kq::bench::ChildKiB([] {}, [&] { speakOurs(*start()); });
    const std::unique_ptr<android::TtsEngine> engine = start();
    if (espeak_SetVoiceByName(lang.peerVoice) != EE_OK)
      Fail(std::string("espeak-ng has no voice ") + lang.peerVoice);
    auto ours = [&] {
      g_ourSamples = 0;
      const double t0 = Now();
      speakOurs(*engine);
      return Now() - t0;
    };
    auto peer = [&] {
      g_peerSamples = 0;
      const double t0 = Now();
      EspeakSpeaks(lang);
      return Now() - t0;
    };
    ours();
    peer();
    const char* skew = getenv("KQ_BENCH_SKEW");
    if (skew != nullptr && strcmp(skew, "1") == 0) g_peerSamples = 0;
    if (g_ourSamples == 0 || g_peerSamples == 0)
      Fail(std::string("no audio for ") + lang.name +
           (g_ourSamples == 0 ? " from ours" : " from espeak-ng"));
    std::vector<double> ratios, oursRtf, peerRtf;
    for (int r = 0; r < kRounds; ++r) {
      const double a = ours() / (double(g_ourSamples) / 16000.0);
      const double b = peer() / (double(g_peerSamples) / double(peerRate));
      oursRtf.push_back(a);
      peerRtf.push_back(b);
      ratios.push_back(a / b);
    }
    engine->shutdown();
    std::sort(ratios.begin(), ratios.end());
    std::sort(oursRtf.begin(), oursRtf.end());
    std::sort(peerRtf.begin(), peerRtf.end());
    printf(
        "%s, %zu sentences: real-time factor ours %.4f (%.2f s of audio), espeak-ng %.4f "
        "(%.2f s of audio)\n",
        lang.name, lang.sentences.size(), oursRtf[kRounds / 2], double(g_ourSamples) / 16000.0,
        peerRtf[kRounds / 2], double(g_peerSamples) / double(peerRate));
    printf(
        "%s against espeak-ng (reference): ratio median %.3f (%.3f..%.3f) over %d interleaved "
        "rounds\n",
        lang.name, ratios[kRounds / 2], ratios.front(), ratios.back(), kRounds);
    printf(
        "memory: %s, the sentences spoken once, the engine's start and voice's load included, "
        "resident peak over what was resident before (child process): ours %ld KiB, espeak-ng "
        "(reference) %ld KiB\n",
        lang.name, oursKiB, peerKiB[size_t(&lang - all.data())]);
  }
  espeak_Terminate();
  return 0;
}
