// Processor time and peak memory of the engine with the converted English voice against the
// hts_engine program on the same model and the very labels our English module wrote (see
// hts_process_peer.h). The peer's voice is our converted voice written back in hts_engine's own
// voice layout at build time by tts/english/tools/engine_voice_to_htsvoice.py: 25 mel-cepstral
// coefficients at alpha 0.42, the same log F0 and duration pdfs, the same trees, no global
// variance on either side (the band aperiodicity stream has no place in that layout: hts_engine
// excites with pulses or noise, ours mixes five bands). Each sentence is spoken by a fresh process
// on each side (ours: the sentence speaker through the plug-in, text analysis included; theirs:
// hts_engine on the sentence's labels).
// Usage: tts_english_hts_bench [--quick] [SENTENCES.txt] [runs, at least 5]
//   --quick: the first three sentences, two runs.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "hts_process_peer.h"

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  if (quick) {
    --argc;
    ++argv;
  }
  const char* skew = getenv("KQ_BENCH_SKEW");
  printf(
      "timed: each of the sentences spoken by a fresh process: the engine's sentence speaker (text "
      "analysis included) with the converted English voice (25 coefficients, no global variance), "
      "16 kHz; processor time over audio time, and the largest resident set of a sentence's "
      "process\n"
      "peer: the hts_engine program on our labels with the same model written in its own voice "
      "layout (25 coefficients, alpha 0.42, the same trees and pdfs, no global variance; no band "
      "aperiodicity, which its pulse-or-noise excitation has no place for), told 16 kHz, 80-sample "
      "frames and the engine's duration rule; lengths within 8 %% and long-term spectra "
      "alike first\n");
  const std::string sentencesPath = argc > 1 ? argv[1] : ZNT_BENCH_SENTENCES;
  znt::bench::hts::Pair p;
  p.bench = "english_hts_bench";
  p.language = "English";
  std::ifstream in(sentencesPath);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && (!quick || p.sentences.size() < 3)) p.sentences.push_back(line);
  if (p.sentences.empty()) {
    fprintf(stderr, "no sentences in %s\n", sentencesPath.c_str());
    return 1;
  }
  p.ours = [](const std::string& folder) {
    return std::vector<std::string>{ZNT_BENCH_SPEAKER, folder + "/text.txt", folder};
  };
  p.oursWav = "ours_01.wav";
  p.oursLab = "ours_01.lab";
  p.peerVoice = ZNT_BENCH_PEER_VOICE;
  p.runs = quick ? 2 : argc > 2 ? std::max(5, atoi(argv[2])) : 5;
  p.skew = skew != nullptr && strcmp(skew, "1") == 0;
  znt::bench::hts::RunPair(p);
  return 0;
}
