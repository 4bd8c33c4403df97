// Korean next to espeak-ng ("ko") in the same process, on the Korean voice the build writes: the
// module's text to labels against espeak-ng's text to phonemes, and the engine's text to 16 kHz
// samples against espeak-ng's text to samples; both first read the sentences into about the same
// number of vowels (one per syllable). espeak-ng is a reference here, not a peer.
//
//   tts_korean_label_bench [--quick]   (--quick: two rounds of fewer passes)
#include <string.h>

#include <string>
#include <vector>

#include "front_end_sentences.h"
#include "korean_voice.h"
#include "speech_peer_bench.h"

namespace {

// Labels whose phone (length mark dropped) is a vowel.
int OurVowels(const std::vector<std::string>& labels) {
  int n = 0;
  for (const std::string& l : labels) {
    const size_t minus = l.find('-');
    const size_t plus = minus != std::string::npos ? l.find('+', minus) : std::string::npos;
    if (plus == std::string::npos) continue;
    std::string cur = l.substr(minus + 1, plus - minus - 1);
    if (!cur.empty() && (cur.back() == ':' || cur.back() == '@')) cur.pop_back();
    n += korean::voice::IsVowel(cur);
  }
  return n;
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

int main(int argc, char** argv) {
  znt::bench::QuickMode(argc, argv);
  znt::bench::RunLanguageBench(
      {"korean_label_bench",
       ZNT_LANG_KOREAN,
       KOREAN_SetAPIs,
       korean::voice::CopyBuiltVoice,
       "ko",
       {std::begin(znt::bench::kKoreanSentences), std::end(znt::bench::kKoreanSentences)},
       " ",
       "vowels",
       OurVowels,
       EspeakVowels,
       "dependent for the speech: our back end calls libm and memory routines that glibc picks by "
       "processor, and with glibc cut to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) the speech ratio "
       "rose 8.84, 8.94 unswitched -> 9.96, and in a repeat 10.04, 10.03 -> 11.46, 11.42; the "
       "front-end ratio (scalar code on both sides) stayed within the spread; espeak-ng is a "
       "reference, not the same work; thread CPU time"});
  return 0;
}
