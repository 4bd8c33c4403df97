// Text analysis of the English module (text to queued labels) next to Flite's own text analysis of
// the same sentences up to the same point: the utterance after tokenising, text analysis, part of
// speech, phrasing, lexical insertion, pauses, intonation and post-lexical rules, with its Segment
// relation built (Flite's cmu_us_slt voice; no duration, pitch or waveform). First checks that
// both give one label per Flite segment for every sentence; then interleaved rounds of this
// thread's processor time per paragraph (the side that goes first alternates), printing the median
// ratio with its spread.
// Usage: tts_english_bench [--quick] [runs]   (at least 5; --quick: two runs)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arbiter.h"
#include "kq/bench_memory.h"
#include "label_queue.h"
#include "usenglish.h"
#include "znt_engine.h"

extern "C" cst_voice* register_cmu_us_slt(const char* voxdir);
extern "C" void unregister_cmu_us_slt(cst_voice* v);

namespace {

const char* const kSentences[] = {
    "The old lighthouse stood at the edge of the harbour for nearly two hundred years, and every "
    "night its keeper climbed the narrow stairs to light the lamp.",
    "Ships from distant ports relied on its steady beam to find the channel between the rocks, "
    "especially when fog rolled in from the sea.",
    "In nineteen twelve the town replaced the oil lamp with an electric light, but the keeper "
    "still "
    "walked up the stairs each evening, out of habit and affection for the old tower.",
    "Dr. Smith paid $12.50 for 3 tickets on Jan. 5th, 2024 at 7:45 p.m.",
    "Will the next train to Baker Street leave at half past nine?",
};
constexpr int kPasses = 20;  // passes over the sentences per timed run

// Flite's text-analysis chain up to and including the post-lexical rules, each hook as the voice
// sets it, else the library default.
const cst_synth_module kFliteAnalysis[] = {
    {"tokenizer_func", default_tokenization},
    {"textanalysis_func", default_textanalysis},
    {"pos_tagger_func", default_pos_tagger},
    {"phrasing_func", default_phrasing},
    {"lexical_insertion_func", default_lexical_insertion},
    {"pause_insertion_func", default_pause_insertion},
    {"intonation_func", cart_intonation},
    {"postlex_func", nullptr},
};

double CpuNow() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Labels the module queues for one sentence, or -1.
int ModuleLabels(const char* sentence) {
  std::string text = sentence;
  const int failed = usenglish::Process(text.data(), int(text.size()));
  const int labels = failed != 0 ? -1 : ARBITER_GetLabel()->nAdded;
  usenglish::Clean();
  LABEL_Finalize();
  return labels;
}

// Segments of Flite's utterance of one sentence, or -1.
int FliteSegments(cst_voice* voice, const char* sentence) {
  cst_utterance* u = new_utterance();
  utt_set_input_text(u, sentence);
  utt_init(u, voice);
  int segments = 0;
  for (const cst_synth_module& m : kFliteAnalysis) {
    if (apply_synth_module(u, &m) == nullptr) {
      segments = -1;
      break;
    }
  }
  if (segments == 0) {
    for (cst_item* s = relation_head(utt_relation(u, "Segment")); s != nullptr; s = item_next(s))
      ++segments;
  }
  delete_utterance(u);
  return segments;
}

template <typename Fn>
double PerParagraph(Fn fn) {
  const double t0 = CpuNow();
  for (int pass = 0; pass < kPasses; ++pass)
    for (const char* s : kSentences) fn(s);
  return (CpuNow() - t0) / kPasses;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  const int runs = quick ? 2 : std::max(5, argc > 1 ? atoi(argv[1]) : 7);
  const char* skew = getenv("KQ_BENCH_SKEW");
  printf(
      "timed: the English module's text to queued labels of a five-sentence paragraph; thread CPU "
      "time\n"
      "peer: Flite's own text analysis of the same sentences up to its Segment relation "
      "(cmu_us_slt), one label per Flite segment first\n"
      "machine: independent of the vector units: our module and Flite's analysis are scalar code "
      "(Flite picks none at run time); glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES "
      "glibc.cpu.hwcaps) left the ratio within two unswitched runs' spreads (1.08, 1.11 -> 1.10, "
      "1.07); thread CPU time\n");
  ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
  // Memory of the paragraph once, each side loading its module or voice in a child process of its
  // own before anything is loaded here.
  const auto none = [] {};
  const long oursKiB = kq::bench::ChildKiB(none, [] {
    if (usenglish::Initialize() != 0) _exit(1);
    for (const char* s : kSentences) ModuleLabels(s);
  });
  const long fliteKiB = kq::bench::ChildKiB(none, [] {
    cst_voice* voice = register_cmu_us_slt(nullptr);
    if (voice == nullptr) _exit(1);
    for (const char* s : kSentences) FliteSegments(voice, s);
  });
  if (usenglish::Initialize() != 0) {
    fprintf(stderr, "the English module did not start\n");
    return 1;
  }
  cst_voice* slt = register_cmu_us_slt(nullptr);
  if (slt == nullptr) {
    fprintf(stderr, "Flite's cmu_us_slt voice did not load\n");
    return 1;
  }

  // Same work on both sides: one label per segment of Flite's utterance.
  int labels = 0;
  size_t bytes = 0;
  for (const char* s : kSentences) {
    const int ours = ModuleLabels(s),
              theirs = FliteSegments(slt, s) + (skew != nullptr && strcmp(skew, "1") == 0);
    if (ours <= 0 || ours != theirs) {
      fprintf(stderr, "module labels %d, Flite segments %d for \"%s\"\n", ours, theirs, s);
      return 1;
    }
    labels += ours;
    bytes += std::string(s).size();
  }
  printf("paragraph: %zu sentences, %zu bytes, %d labels = Flite segments\n",
         sizeof kSentences / sizeof kSentences[0], bytes, labels);

  std::vector<double> oursMs, theirsMs, ratios;
  for (int run = 0; run < runs; ++run) {
    double ours, theirs;
    const auto flite = [&](const char* s) { FliteSegments(slt, s); };
    if (run % 2 == 0) {
      ours = PerParagraph(ModuleLabels);
      theirs = PerParagraph(flite);
    } else {
      theirs = PerParagraph(flite);
      ours = PerParagraph(ModuleLabels);
    }
    oursMs.push_back(ours * 1e3);
    theirsMs.push_back(theirs * 1e3);
    ratios.push_back(ours / theirs);
    printf("run %d: module %.3f ms, Flite analysis %.3f ms per paragraph (cpu)\n", run + 1,
           ours * 1e3, theirs * 1e3);
  }
  const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
  printf("module text to labels: median %.3f ms per paragraph, %.0f labels/s\n", Median(oursMs),
         labels / (Median(oursMs) / 1e3));
  printf("Flite analysis to segments (cmu_us_slt): median %.3f ms per paragraph, %.0f segments/s\n",
         Median(theirsMs), labels / (Median(theirsMs) / 1e3));
  printf("text to labels vs Flite: ratio median %.2f (%.2f..%.2f) over %d interleaved rounds\n",
         Median(ratios), *lo, *hi, runs);
  printf(
      "memory: text to labels of the paragraph once, the module's or voice's load included, "
      "resident peak over what was resident before (child process): ours %ld KiB, Flite analysis "
      "(cmu_us_slt) %ld KiB\n",
      oursKiB, fliteKiB);
  unregister_cmu_us_slt(slt);
  usenglish::Finalize();
  return 0;
}
