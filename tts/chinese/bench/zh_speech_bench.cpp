// Mandarin next to espeak-ng ("cmn-latn-pinyin", its Mandarin voice) in the same process, on the
// Chinese voice the build writes: the module's text to labels against espeak-ng's text to
// phonemes, and the engine's text to 16 kHz samples against espeak-ng's text to samples; both
// first read the sentences into about the same number of syllables. espeak-ng is a reference
// here, not a peer.
//
//   tts_chinese_speech_bench [--quick]   (--quick: two rounds of fewer passes)
#include <string.h>

#include <string>
#include <vector>

#include "chinese_voice.h"
#include "front_end_sentences.h"
#include "speech_peer_bench.h"

namespace {

// Labels of a toned final: one per syllable.
int OurSyllables(const std::vector<std::string>& labels) {
  int n = 0;
  for (const std::string& l : labels) {
    const size_t slash = l.find('/');
    n += slash != std::string::npos && slash + 2 < l.size() && l[slash + 1] >= '1' &&
         l[slash + 1] <= '5' && l[slash + 2] == '_';
  }
  return n;
}

// espeak-ng closes every syllable it reads with "_|"; runs of them count once.
int EspeakSyllables(const std::string& phonemes) {
  int n = 0;
  size_t start = 0;
  for (size_t at; (at = phonemes.find("_|", start)) != std::string::npos; start = at + 2)
    n += phonemes.substr(start, at - start).find_first_not_of(" \n_|") != std::string::npos;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  znt::bench::QuickMode(argc, argv);
  znt::bench::RunLanguageBench(
      {"zh_speech_bench",
       ZNT_LANG_CHINESE,
       CHINESE_SetAPIs,
       zh::voice::CopyBuiltVoice,
       "cmn-latn-pinyin",
       {std::begin(znt::bench::kMandarinSentences), std::end(znt::bench::kMandarinSentences)},
       "",
       "syllables",
       OurSyllables,
       EspeakSyllables,
       "dependent for the speech: our back end and espeak-ng call libm and memory routines that "
       "glibc picks by processor (FMA and AVX2 variants), and the speech ratios of this family "
       "rose 8 to 13 % with glibc cut to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps; here 7.49, 8.22 "
       "unswitched -> 8.22, within the spread); the front ends are scalar code and stayed within "
       "the spread; espeak-ng is a reference, not the same work; thread CPU time"});
  return 0;
}
