// Spanish next to espeak-ng ("es") in the same process, on the converted Spanish voice: the
// module's text to labels against espeak-ng's text to phonemes, and the engine's text to 16 kHz
// samples against espeak-ng's text to samples; both first read the sentences into about the same
// number of vowels. Then the string map (MyMap) against std::unordered_map on the same keys and
// lookups, answers compared first. espeak-ng is a reference here, not a peer.
//
//   tts_spanish_bench [--quick]   (--quick: two rounds of fewer passes)
#include <stdio.h>
#include <string.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "front_end_sentences.h"
#include "kq/bench_memory.h"
#include "my_containers.h"
#include "spanish_voice.h"
#include "speech_peer_bench.h"

namespace {

constexpr char kBench[] = "spanish_bench";

// Labels whose phone is a vowel.
int OurVowels(const std::vector<std::string>& labels) {
  int n = 0;
  for (const std::string& l : labels) {
    const size_t minus = l.find('-');
    n += minus != std::string::npos && minus + 2 < l.size() &&
         strchr("aeiou", l[minus + 1]) != nullptr && l[minus + 2] == '+';
  }
  return n;
}

// Vowel letters of the transcription, a run of them (a diphthong) counted once.
int EspeakVowels(const std::string& phonemes) {
  int n = 0;
  for (size_t i = 0; i < phonemes.size(); ++i)
    n += strchr("aeiou", phonemes[i]) != nullptr &&
         (i + 1 >= phonemes.size() || strchr("aeiou", phonemes[i + 1]) == nullptr);
  return n;
}

void MapBenchmark() {
  // Feature names as the phrase-break models hold them: neighbour, word, position.
  std::vector<std::string> names;
  for (int i = 0; i < 6000; ++i)
    names.push_back("w[" + std::to_string(i % 3 - 1) + "]=palabra" + std::to_string(i));
  std::vector<std::string> queries = names;
  for (int i = 0; i < 2000; ++i) queries.push_back("p=ausente" + std::to_string(i));
  std::shuffle(queries.begin(), queries.end(), std::default_random_engine(7));
  // Each map holding every name, its index the value.
  const auto fillOurs = [&](MyMap* map) {
    InitMyMap(map);
    if (AllocateMyMap(map, int32_t(names.size())) != 0) znt::bench::Fail(kBench, "map allocation");
    for (size_t i = 0; i < names.size(); ++i)
      if (InsertMyMap(map, names[i].c_str(), int32_t(i)) != 0)
        znt::bench::Fail(kBench, "map insert");
  };
  const auto fillPeer = [&](std::unordered_map<std::string, int>* map) {
    for (size_t i = 0; i < names.size(); ++i) map->emplace(names[i], int(i));
  };
  MyMap m;
  fillOurs(&m);
  std::unordered_map<std::string, int> peer;
  fillPeer(&peer);
  for (const std::string& q : queries) {
    const auto it = peer.find(q);
    if (SearchMyMap(&m, q.c_str()) != (it == peer.end() ? -1 : it->second) + znt::bench::Skewed())
      znt::bench::Fail(kBench, "MyMap and std::unordered_map disagree");
  }
  // Every query asked once of each map; the sum of the answers.
  const auto askOurs = [&](MyMap* map) {
    long sum = 0;
    for (const std::string& q : queries) sum += SearchMyMap(map, q.c_str());
    return sum;
  };
  const auto askPeer = [&](const std::unordered_map<std::string, int>& map) {
    long sum = 0;
    for (const std::string& q : queries) {
      const auto it = map.find(q);
      sum += it == map.end() ? -1 : it->second;
    }
    return sum;
  };
  constexpr int kPasses = 50;
  long sink = 0;
  const znt::bench::Rounds r = znt::bench::Interleave(
      znt::bench::g_quick ? 2 : 11,
      [&] {
        for (int rep = 0; rep < kPasses; ++rep) sink += askOurs(&m);
      },
      [&] {
        for (int rep = 0; rep < kPasses; ++rep) sink += askPeer(peer);
      });
  printf(
      "string map: %zu keys, %zu lookups per pass (a quarter absent): MyMap %.1f ns, "
      "std::unordered_map %.1f ns per lookup (checksum %ld)\n",
      names.size(), queries.size(), r.OursMedian() / kPasses / double(queries.size()) * 1e9,
      r.PeerMedian() / kPasses / double(queries.size()) * 1e9, sink);
  r.Report("MyMap vs std::unordered_map");
  // Each map built and asked every query once in a child process.
  const auto none = [] {};
  const long oursKiB = kq::bench::ChildKiB(none, [&] {
    MyMap once;
    fillOurs(&once);
    sink += askOurs(&once);
    ClearMyMap(&once);
  });
  const long peerKiB = kq::bench::ChildKiB(none, [&] {
    std::unordered_map<std::string, int> once;
    fillPeer(&once);
    sink += askPeer(once);
  });
  printf(
      "memory: the string map built and every lookup once, resident peak over what was resident "
      "before (child process): MyMap %ld KiB, std::unordered_map %ld KiB\n",
      oursKiB, peerKiB);
  ClearMyMap(&m);
}

}  // namespace

int main(int argc, char** argv) {
  znt::bench::QuickMode(argc, argv);
  znt::bench::RunLanguageBench(
      {kBench,
       ZNT_LANG_SPANISH,
       SPANISH_SetAPIs,
       znt::spanish_voice::CopyConvertedVoice,
       "es",
       {std::begin(znt::bench::kSpanishSentences), std::end(znt::bench::kSpanishSentences)},
       " ",
       "vowels",
       OurVowels,
       EspeakVowels,
       "dependent for the speech: our back end calls libm and memory routines that glibc picks by "
       "processor, and with glibc cut to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) the speech ratio "
       "rose 9.15, 9.10 unswitched -> 9.95; the front end and MyMap against std::unordered_map are "
       "scalar code on both sides and stayed within their spreads; espeak-ng is a reference, not "
       "the same work; thread CPU time"});
  MapBenchmark();
  return 0;
}
