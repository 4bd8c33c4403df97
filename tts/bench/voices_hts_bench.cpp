// The Spanish, Korean and Mandarin voices the build writes against the hts_engine program on the
// same models and labels (see hts_process_peer.h): each voice written in hts_engine's voice layout
// at build time (tts/english/tools/engine_voice_to_htsvoice.py), each sentence spoken by a fresh
// process on each side (ours: znt_speak through the plug-in, text analysis included; theirs:
// hts_engine on the labels our module queued for that sentence).
// Usage: tts_voices_hts_bench [--quick] [runs, at least 5]
//   --quick: the last two (short) sentences of each language, two runs.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "front_end_sentences.h"
#include "hts_process_peer.h"

namespace {

struct Voice {
  const char* language;
  const char* tag;  // znt_speak's language
  const char* voiceDir;
  const char* peerVoice;
  const char* const* sentences;
  size_t count;
};

template <size_t N>
Voice Make(const char* language, const char* tag, const char* dir, const char* peer,
           const char* const (&s)[N]) {
  return Voice{language, tag, dir, peer, s, N};
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  if (quick) {
    --argc;
    ++argv;
  }
  const char* skew = getenv("KQ_BENCH_SKEW");
  printf(
      "timed: each sentence of the Spanish, Korean and Mandarin benchmark sentences spoken by a "
      "fresh process: znt_speak through the plug-in (text analysis included) with the voice the "
      "build writes (25 coefficients, no global variance), 16 kHz; processor time over audio time, "
      "and the largest resident set of a sentence's process\n"
      "peer: the hts_engine program on our labels with the same model written in its own voice "
      "layout (the same trees and pdfs, 25 coefficients, no global variance; no band aperiodicity, "
      "which its pulse-or-noise excitation has no place for), told 16 kHz, 80-sample frames and "
      "the engine's duration rule; lengths within 8 %% and long-term spectra alike first\n");
  const int runs = quick ? 2 : argc > 1 ? std::max(5, atoi(argv[1])) : 5;
  const Voice voices[] = {
      Make("Spanish", "es", ZNT_BENCH_ES_VOICE, ZNT_BENCH_ES_PEER, znt::bench::kSpanishSentences),
      Make("Korean", "ko", ZNT_BENCH_KO_VOICE, ZNT_BENCH_KO_PEER, znt::bench::kKoreanSentences),
      Make("Mandarin", "zh", ZNT_BENCH_ZH_VOICE, ZNT_BENCH_ZH_PEER, znt::bench::kMandarinSentences),
  };
  for (const Voice& v : voices) {
    znt::bench::hts::Pair p;
    p.bench = "voices_hts_bench";
    p.language = v.language;
    for (size_t i = quick && v.count > 2 ? v.count - 2 : 0; i < v.count; ++i)
      p.sentences.push_back(v.sentences[i]);
    const std::string tag = v.tag, dir = v.voiceDir;
    p.ours = [tag, dir](const std::string& folder) {
      return std::vector<std::string>{ZNT_BENCH_SPEAK, tag, dir, folder + "/text.txt", folder};
    };
    p.oursWav = "0001.wav";
    p.oursLab = "0001.lab";
    p.peerVoice = v.peerVoice;
    p.runs = runs;
    p.skew = skew != nullptr && strcmp(skew, "1") == 0;
    znt::bench::hts::RunPair(p);
  }
  return 0;
}
