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

#include <fstream>
#include <string>
#include <vector>

#include "hts_process_peer.h"

int main(int argc, char** argv) {
  const znt::bench::hts::Options options = znt::bench::hts::Start(
      argc, argv,
      {"each of the sentences", "the engine's sentence speaker", "the converted English voice",
       "25 coefficients, alpha 0.42, the same trees and pdfs, no global variance"});
  const std::string sentencesPath = argc > 1 ? argv[1] : ZNT_BENCH_SENTENCES;
  znt::bench::hts::Pair p;
  p.bench = "english_hts_bench";
  p.language = "English";
  std::ifstream in(sentencesPath);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && (!options.quick || p.sentences.size() < 3)) p.sentences.push_back(line);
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
  p.runs = options.Runs(argc > 2 ? argv[2] : nullptr);
  p.skew = options.skew;
  znt::bench::hts::RunPair(p);
  return 0;
}
