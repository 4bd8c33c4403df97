// The engine's back end with the converted English voice against hts_engine's library in the same
// process, on the same model and the very labels our English module wrote (see
// tts/bench/include/hts_peer.h). The peer's voice is our converted voice written back in
// hts_engine's own voice layout at build time by tts/english/tools/engine_voice_to_htsvoice.py:
// 25 mel-cepstral coefficients at alpha 0.42, the same log F0 and duration pdfs, the same trees,
// no global variance on either side (the band aperiodicity stream has no place in that layout:
// hts_engine excites with pulses or noise, ours mixes five bands).
// Usage: tts_english_hts_bench [--quick | --wrong-pairs] [SENTENCES.txt] [runs, at least 5]
//   --quick: the first three sentences, two rounds; --wrong-pairs: every sentence's answer against
//   every other's peer answer, all of which the check must refuse (exit 0 when it does).
#include <stdio.h>

#include <fstream>
#include <string>

#include "hts_peer.h"

int main(int argc, char** argv) {
  const znt::bench::hts::Options options = znt::bench::hts::Start(
      argc, argv,
      {"each of the sentences", "the converted English voice",
       "25 coefficients, alpha 0.42, the same trees and pdfs, no global variance",
       "independent of the vector units within the spread: our fixed-point back end and hts_engine "
       "(scalar, no run-time choice) both call libm, whose FMA variants glibc picks, so glibc cut "
       "to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) slowed both and left the ratio within two "
       "unswitched runs' spreads (0.80, 0.74 -> 0.81); thread CPU time"});
  const std::string sentencesPath = argc > 1 ? argv[1] : ZNT_BENCH_SENTENCES;
  znt::bench::hts::Language l;
  l.name = "English";
  l.code = ZNT_LANG_US_ENGLISH;
  l.voiceDir = ZNT_BENCH_VOICE;
  l.peerVoice = ZNT_BENCH_PEER_VOICE;
  std::ifstream in(sentencesPath);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && (!options.quick || l.sentences.size() < 3)) l.sentences.push_back(line);
  if (l.sentences.empty()) {
    fprintf(stderr, "no sentences in %s\n", sentencesPath.c_str());
    return 1;
  }
  return znt::bench::hts::Run(l, options, options.Runs(argc > 2 ? argv[2] : nullptr));
}
