// Words per second through preprocessing (KOREAN_DoPreProcess) and pronunciation
// (KOREAN_G2PConvert) on generated sentences mixing Hangul words with numbers, phone numbers,
// English words, kana and Hanja. No packaged Korean front end exists to run beside it, so the
// figures stand alone: seven interleaved runs of each stage, median with its spread.
//
//   tts_korean_g2p_bench [--quick]   (--quick: a tenth of the sentences, two runs)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "korean_g2p.h"
#include "korean_preprocess.h"
#include "korean_sent.h"
#include "kq/bench_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Sentences(int count) {
  std::mt19937 rng(11);
  const char* extras[] = {"3",
                          "12",
                          "2010-01-01",
                          "010-1234-5678",
                          "50%",
                          "km",
                          "NASA",
                          "XYZ",
                          "3:2",
                          "\xCA\xA1\xCA\xA2",   // two Hanja
                          "\xAA\xA2\xAA\xAB"};  // two kana
  std::vector<std::string> out;
  for (int s = 0; s < count; ++s) {
    std::string text;
    const int words = 5 + int(rng() % 10);
    for (int w = 0; w < words; ++w) {
      if (rng() % 5 == 0) {
        text += extras[rng() % (sizeof extras / sizeof extras[0])];
      } else {
        const int syls = 1 + int(rng() % 4);
        for (int i = 0; i < syls; ++i) {
          text += char(0xB0 + rng() % 0x19);
          text += char(0xA1 + rng() % 94);
        }
      }
      text += ' ';
    }
    out.push_back(text);
  }
  return out;
}

struct Result {
  double preprocess, g2p;
};

// The words of each sentence go to words[i] (0 where a sentence gave none).
Result Run(KoreanPreProcess* pre, const std::vector<std::string>& sentences,
           std::vector<int>* words) {
  double tPre = 0, tG2p = 0;
  words->assign(sentences.size(), 0);
  size_t i = 0;
  MyVector sent;
  KOREAN_InitSent(&sent);
  for (const std::string& s : sentences) {
    const size_t at = i++;
    std::string text = s;
    if (KOREAN_FillSent(&sent, text.data()) != 0) continue;
    for (int k = 0; k < GetSizeMyVector(&sent); ++k) {
      auto* w = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, k));
      // The word as one noun; a word too long for the field keeps what fits.
      snprintf(w->szMorphs, sizeof w->szMorphs, "%.*s/NN ",
               static_cast<int>(sizeof w->szMorphs) - 5, w->szText);
    }
    const auto t0 = Clock::now();
    if (KOREAN_DoPreProcess(pre, &sent) != 0 || GetSizeMyVector(&sent) == 0) continue;
    const auto t1 = Clock::now();
    KOREAN_G2PConvert(&sent);
    const auto t2 = Clock::now();
    (*words)[at] = GetSizeMyVector(&sent);
    tPre += std::chrono::duration<double>(t1 - t0).count();
    tG2p += std::chrono::duration<double>(t2 - t1).count();
  }
  KOREAN_ClearSent(&sent);
  return {tPre, tG2p};
}

void Print(const char* name, std::vector<double> rates) {
  std::sort(rates.begin(), rates.end());
  printf("%-14s %10.0f words/s (spread %.0f .. %.0f)\n", name, rates[rates.size() / 2],
         rates.front(), rates.back());
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  const int runs = quick ? 2 : 7;
  const char* skewVar = getenv("KQ_BENCH_SKEW");
  const bool skew = skewVar != nullptr && strcmp(skewVar, "1") == 0;
  printf(
      "timed: Korean preprocessing and pronunciation of 2,000 generated sentences mixing Hangul "
      "with numbers, phone numbers, English words, kana and Hanja; wall time\n"
      "peer: none (no packaged Korean front end); every sentence must give words\n"
      "machine: dependent: no peer, the figures are words a second and follow the processor "
      "(preprocessing 2.1e+06 and 3.0e+06 in two unswitched runs here); glibc cut to SSE2 "
      "(GLIBC_TUNABLES glibc.cpu.hwcaps) left them within the first run's spread; wall time\n");
  KoreanPreProcess pre;
  if (KOREAN_InitPreProcess(&pre, nullptr) != 0) {
    fprintf(stderr, "preprocessing could not start\n");
    return 1;
  }
  const auto sentences = Sentences(quick ? 200 : 2000);
  std::vector<double> prep, g2p;
  std::vector<int> first;
  for (int run = 0; run < runs; ++run) {
    std::vector<int> perSentence;
    const Result r = Run(&pre, sentences, &perSentence);
    // The skew drops the words of the first sentence of the first run.
    if (skew && run == 0) perSentence[0] = 0;
    if (run == 0) first = perSentence;
    const auto none = std::find(perSentence.begin(), perSentence.end(), 0);
    if (none != perSentence.end() || perSentence != first) {
      fprintf(stderr, "FAILED: sentence %zu gave no words, or a run gave other word counts\n",
              size_t(none - perSentence.begin()));
      return 1;
    }
    long words = 0;
    for (int n : perSentence) words += n;
    prep.push_back(double(words) / r.preprocess);
    g2p.push_back(double(words) / r.g2p);
  }
  printf("%zu generated sentences, %d runs\n", sentences.size(), runs);
  Print("preprocessing", prep);
  Print("G2P", g2p);
  // Preprocessing and pronunciation of every sentence once in a child process, set-up included.
  const auto once = [&] {
    KoreanPreProcess fresh;
    if (KOREAN_InitPreProcess(&fresh, nullptr) != 0) _exit(1);
    std::vector<int> perSentence;
    Run(&fresh, sentences, &perSentence);
    KOREAN_ClearPreProcess(&fresh);
  };
  const long oursKiB = kq::bench::ChildKiB([] {}, once);
  printf(
      "memory: preprocessing and pronunciation of every sentence once, set-up included, resident "
      "peak over what was resident before (child process): ours %ld KiB (no outside peer)\n",
      oursKiB);
  KOREAN_ClearPreProcess(&pre);
  return 0;
}
