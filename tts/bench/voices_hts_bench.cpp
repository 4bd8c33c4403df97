// The Spanish, Korean and Mandarin voices the build writes against hts_engine's library in the
// same process, on the same models and labels (see hts_peer.h): each voice written in hts_engine's
// voice layout at build time (tts/english/tools/engine_voice_to_htsvoice.py), each sentence's
// labels written by our module before timing, both sides timed over synthesis from the labels.
// Usage: tts_voices_hts_bench [--quick | --wrong-pairs] [runs, at least 5]
//   --quick: the last (short) sentence of each language, two rounds; --wrong-pairs: every
//   sentence's answer against every other's peer answer, all of which the check must refuse
//   (Spanish also against the source voice's answers).
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "front_end_sentences.h"
#include "hts_peer.h"

namespace {

struct Voice {
  const char* language;
  uint32_t code;
  const char* voiceDir;
  const char* peerVoice;
  const char* const* sentences;
  size_t count;
};

template <size_t N>
Voice Make(const char* language, uint32_t code, const char* dir, const char* peer,
           const char* const (&s)[N]) {
  return Voice{language, code, dir, peer, s, N};
}
// Our Spanish phones as the packaged Catalan voice's (tts/spanish/tools/es_phone_map.txt: ours,
// theirs, theirs stressed for vowels).
std::map<std::string, std::pair<std::string, std::string>> ReadPhoneMap(const char* path) {
  std::map<std::string, std::pair<std::string, std::string>> m;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string ours, theirs, stressed;
    if (!(fields >> ours >> theirs) || ours == "-") continue;
    fields >> stressed;
    m[ours] = {theirs, stressed.empty() ? theirs : stressed};
  }
  if (m.empty()) {
    fprintf(stderr, "voices_hts_bench: no phones in %s\n", path);
    exit(1);
  }
  return m;
}

// One of our Spanish labels in the Catalan voice's phones: the five phone positions and the
// syllable's vowel; the current phone and the vowel take their stressed names when the current
// syllable is stressed (the first /B: value), the neighbours (our labels hold no stress for them)
// their plain names.
std::string CatalanLabel(const std::map<std::string, std::pair<std::string, std::string>>& m,
                         const std::string& label) {
  auto phone = [&](const std::string& ph, bool stressed) {
    const auto it = m.find(ph);
    return it == m.end() ? ph : stressed ? it->second.second : it->second.first;
  };
  const size_t a = label.find('^'), b = label.find('-', a + 1), c = label.find('+', b + 1),
               d = label.find('=', c + 1), e = label.find('@', d + 1);
  if (a == std::string::npos || b == std::string::npos || c == std::string::npos ||
      d == std::string::npos || e == std::string::npos)
    return label;
  const size_t stress = label.find("/B:");
  const bool stressed = stress != std::string::npos && label.compare(stress + 3, 2, "1-") == 0;
  std::string out = phone(label.substr(0, a), false) + "^" +
                    phone(label.substr(a + 1, b - a - 1), false) + "-" +
                    phone(label.substr(b + 1, c - b - 1), stressed) + "+" +
                    phone(label.substr(c + 1, d - c - 1), false) + "=" +
                    phone(label.substr(d + 1, e - d - 1), false);
  std::string rest = label.substr(e);
  const size_t vowelEnd = rest.find("/C:");
  const size_t vowelStart = vowelEnd == std::string::npos ? vowelEnd : rest.rfind('|', vowelEnd);
  if (vowelStart != std::string::npos)
    rest = rest.substr(0, vowelStart + 1) +
           phone(rest.substr(vowelStart + 1, vowelEnd - vowelStart - 1), stressed) +
           rest.substr(vowelEnd);
  return out + rest;
}

}  // namespace

int main(int argc, char** argv) {
  namespace hts = znt::bench::hts;
  const hts::Options options = hts::Start(
      argc, argv,
      {"the Spanish, Korean and Mandarin benchmark sentences", "the voice the build writes",
       "the same trees and pdfs, 25 coefficients, no global variance",
       "independent of the vector units within the spread: our fixed-point back end and hts_engine "
       "(scalar, no run-time choice) both call libm, whose FMA variants glibc picks, so glibc cut "
       "to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) slowed both and moved only Spanish, 0.74 -> "
       "0.77, just outside two unswitched runs (0.69..0.75); thread CPU time"});
  const int runs = options.Runs(argc > 1 ? argv[1] : nullptr);
  const Voice voices[] = {
      Make("Spanish", ZNT_LANG_SPANISH, ZNT_BENCH_ES_VOICE, ZNT_BENCH_ES_PEER,
           znt::bench::kSpanishSentences),
      Make("Korean", ZNT_LANG_KOREAN, ZNT_BENCH_KO_VOICE, ZNT_BENCH_KO_PEER,
           znt::bench::kKoreanSentences),
      Make("Mandarin", ZNT_LANG_CHINESE, ZNT_BENCH_ZH_VOICE, ZNT_BENCH_ZH_PEER,
           znt::bench::kMandarinSentences),
  };
  int status = 0;
  for (const Voice& v : voices) {
    hts::Language l;
    l.name = v.language;
    l.code = v.code;
    l.voiceDir = v.voiceDir;
    l.peerVoice = v.peerVoice;
    for (size_t i = options.quick && v.count > 1 ? v.count - 1 : 0; i < v.count; ++i)
      l.sentences.push_back(v.sentences[i]);
    status |= hts::Run(l, options, runs);
    if (v.code == ZNT_LANG_SPANISH && !options.digest) {
      // The voice ours was converted from, at the same model size (mel-cepstrum and log F0 only,
      // no global variance), on our labels in its own phones: another speaker's model, so only
      // the timing is compared; its answers are not ours. With --wrong-pairs its answers too must
      // pass for their own sentence and fail for every other.
      const auto phones = ReadPhoneMap(ZNT_BENCH_ES_PHONE_MAP);
      l.name = "Spanish (source voice)";
      l.peerVoice = ZNT_BENCH_ES_SOURCE_PEER;
      l.mapLabel = [phones](const std::string& label) { return CatalanLabel(phones, label); };
      status |= hts::Run(l, options, runs);
    }
  }
  return status;
}
