// Processor time and memory of the engine (English module and back end: durations, parameter
// generation, vocoder) speaking a paragraph with the English voice converted from the packaged
// statistical voice, next to Flite speaking the same paragraph with its own 16 kHz statistical
// voice (cmu_us_slt, the like-for-like peer) and, as a second line, its 8 kHz diphone voice
// (cmu_us_kal). Both sides in this process, voices loaded before timing, text in memory; thread
// processor time per text and per second of audio (the voices speak the text for different
// lengths). Answers first: both read the paragraph as the same phones in the same order (pauses
// aside: the engine pauses at its own sentence edges; the diphone voice's own lexicon may read up
// to 5 % other vowels), and the phones' durations agree (their correlation at least
// kMinDurationCorrelation). Memory: the growth of the peak resident set of
// a child process that loads one voice and speaks the paragraph. At least five interleaved rounds,
// then the median ratios with their spread.
// Usage: ttsznt_backend_bench [--quick | --wrong-pairs] [runs]
//   --quick: one pass a round, two rounds; --wrong-pairs: the paragraph's sentences, each read by
//   the engine against each read by Flite's statistical voice: every pair of one sentence must
//   pass the answer check and every pair of two different sentences must fail it (no timing).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench_support.h"

extern "C" {
#include "flite.h"
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_kal(const char* voxdir);
}

namespace {

namespace bench = znt::bench;

const char kParagraph[] =
    "The old lighthouse stood at the edge of the harbour for nearly two hundred years, and every "
    "night its keeper climbed the narrow stairs to light the lamp. Ships from distant ports relied "
    "on its steady beam to find the channel between the rocks, especially when fog rolled in from "
    "the sea. In nineteen twelve the town replaced the oil lamp with an electric light, but the "
    "keeper still walked up the stairs each evening, out of habit and affection for the old tower.";
int kPasses = 3;  // the paragraph is spoken this many times per round (about a minute)

// Two readings of one text with different voices: the phones' durations go together at least so
// much (the same text read by another sentence's durations falls far below).
constexpr double kMinDurationCorrelation = 0.5;

bool IsPause(const std::string& phone) { return phone == "pau" || phone == "sil" || phone == "sp"; }

// Phones (pauses left out) with their seconds.
struct Reading {
  std::vector<std::string> phones;
  std::vector<double> seconds;
};

// The current phone of one of our labels: between the first "-" and the "+" after it.
std::string CurrentPhone(const std::string& label) {
  const size_t a = label.find('-'), b = a == std::string::npos ? a : label.find('+', a + 1);
  return b == std::string::npos ? "" : label.substr(a + 1, b - a - 1);
}

Reading OurReading(bench::OurEngine& engine, const char* text) {
  const std::vector<std::string> labels = engine.Labels(text);
  bench::Answer a;
  engine.Speak(labels, &a);
  Reading r;
  for (size_t i = 0; i < labels.size() && i < a.labelFrames.size(); ++i) {
    const std::string phone = CurrentPhone(labels[i]);
    if (IsPause(phone)) continue;
    r.phones.push_back(phone);
    r.seconds.push_back(a.labelFrames[i] * double(ZNT_FRAME_PERIOD) / 16000.0);
  }
  return r;
}

Reading FliteReading(cst_voice* voice, const char* text) {
  cst_utterance* u = flite_synth_text(text, voice);
  if (u == nullptr) bench::Fail("Flite did not speak the text");
  Reading r;
  double start = 0;
  for (cst_item* s = relation_head(utt_relation(u, "Segment")); s != nullptr; s = item_next(s)) {
    const std::string phone = item_feat_string(s, "name");
    const double end = item_feat_float(s, "end");
    if (!IsPause(phone)) {
      r.phones.push_back(phone);
      r.seconds.push_back(end - start);
    }
    start = end;
  }
  delete_utterance(u);
  return r;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) {
    ma += a[i] / double(n);
    mb += b[i] / double(n);
  }
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Same phones in the same order (up to `otherShare` of them may be other vowels: a voice with its
// own lexicon) and durations that agree: what differs, or "" with the correlation in *c.
std::string DifferentReading(const char* peer, const Reading& ours, const Reading& theirs,
                             double otherShare, double* c) {
  size_t other = 0, first = ours.phones.size();
  for (size_t i = 0; i < ours.phones.size() && i < theirs.phones.size(); ++i)
    if (ours.phones[i] != theirs.phones[i]) {
      first = std::min(first, i);
      ++other;
    }
  if (ours.phones.empty() || ours.phones.size() != theirs.phones.size() ||
      double(other) > otherShare * double(ours.phones.size())) {
    const auto at = [first](const Reading& r) {
      return first < r.phones.size() ? r.phones[first] : std::string("(none)");
    };
    return std::string(peer) + " reads other phones: " + std::to_string(other) + " of " +
           std::to_string(ours.phones.size()) + " differ, the first at " +
           std::to_string(first + 1) + " (" + at(ours) + " here, " + at(theirs) +
           " there); Flite reads " + std::to_string(theirs.phones.size()) + " phones";
  }
  *c = Correlation(ours.seconds, theirs.seconds);
  if (!(*c >= kMinDurationCorrelation))
    return std::string(peer) + ": phone durations correlate only " + std::to_string(*c);
  return "";
}

// The check of a benchmark run: the correlation, or a failure.
double CheckSameReading(const char* peer, const Reading& ours, Reading theirs, double otherShare,
                        bool skew) {
  // The skewed check: the peer's phones in reverse order, which the check must refuse.
  if (skew) std::reverse(theirs.phones.begin(), theirs.phones.end());
  double c = 0;
  const std::string why = DifferentReading(peer, ours, theirs, otherShare, &c);
  if (!why.empty()) bench::Fail(why);
  return c;
}

// The paragraph's sentences, the engine's reading against Flite's statistical voice's: one
// sentence's pair passes, two sentences' fail. 0 when every pair is judged so.
int WrongPairs(bench::OurEngine& engine, cst_voice* slt) {
  std::vector<std::string> sentences;
  for (const char *p = kParagraph, *end; *p != '\0'; p = end) {
    while (*p == ' ') ++p;
    end = strchr(p, '.');
    end = end == nullptr ? p + strlen(p) : end + 1;
    if (end > p) sentences.emplace_back(p, end);
  }
  std::vector<Reading> ours, theirs;
  for (const std::string& s : sentences) {
    ours.push_back(OurReading(engine, s.c_str()));
    theirs.push_back(FliteReading(slt, s.c_str()));
  }
  int wrong = 0, refused = 0;
  for (size_t i = 0; i < sentences.size(); ++i)
    for (size_t j = 0; j < sentences.size(); ++j) {
      double c = 0;
      const std::string why = DifferentReading("Flite", ours[i], theirs[j], 0.0, &c);
      if (i == j && !why.empty()) {
        fprintf(stderr, "sentence %zu against itself is refused: %s\n", i + 1, why.c_str());
        return 1;
      }
      if (i == j) {
        printf("sentence %zu against itself: the same %zu phones, durations correlated %.2f\n",
               i + 1, ours[i].phones.size(), c);
        continue;
      }
      ++wrong;
      if (!why.empty())
        ++refused;
      else
        fprintf(stderr, "sentence %zu against sentence %zu passes the check\n", i + 1, j + 1);
    }
  printf("%d of %d pairs of different sentences refused\n", refused, wrong);
  return refused == wrong && wrong > 0 ? 0 : 1;
}

// Seconds of 16 kHz audio the engine makes of the text, front end included.
double EngineSpeaks() {
  double audio = 0;
  short frame[ZNT_FRAME_PERIOD];
  for (int pass = 0; pass < kPasses; ++pass) {
    std::string text = kParagraph;
    if (ZNTInputText(text.data()) != 0) bench::Fail("the engine refused the text");
    for (int r = 0; r != ZNT_TEXT_DONE;) {
      r = ZNTSynthesize(frame);
      if (r == 0)
        audio += double(ZNT_FRAME_PERIOD) / 16000.0;
      else if (r != ZNT_TEXT_DONE && r != ZNT_SENTENCE_DONE && r != ZNT_BREATH_GROUP_DONE)
        bench::Fail("the engine stopped speaking");
    }
  }
  return audio;
}

double FliteSpeaks(cst_voice* voice) {
  double audio = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    cst_wave* w = flite_text_to_wave(kParagraph, voice);
    if (w == nullptr) bench::Fail("Flite did not speak the text");
    audio += double(cst_wave_num_samples(w)) / cst_wave_sample_rate(w);
    delete_wave(w);
  }
  return audio;
}

struct Side {
  const char* name = "";
  cst_voice* voice = nullptr;  // null: the engine
  double audio = 0;            // per text
  std::vector<double> cpu;     // per text, per round
  double memoryMb = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  const bool wrongPairs = argc > 1 && strcmp(argv[1], "--wrong-pairs") == 0;
  const int runs = quick || wrongPairs ? 2 : std::max(5, argc > 1 ? atoi(argv[1]) : 7);
  if (quick) kPasses = 1;
  const char* skewVar = getenv("KQ_BENCH_SKEW");
  const bool skew = skewVar != nullptr && strcmp(skewVar, "1") == 0;
  printf(
      "timed: the engine (English module and back end) speaking a paragraph with the English voice "
      "converted from the packaged statistical voice, in this process, voice loaded and text in "
      "memory before timing; thread processor time per text and per second of audio\n"
      "peer: Flite in the same process speaking the same paragraph with its 16 kHz statistical "
      "voice cmu_us_slt (and, as a second line, its 8 kHz diphone voice cmu_us_kal); both read "
      "the same phones in the same order with durations that agree first\n"
      "machine: dependent against cmu_us_slt: our engine calls libm and memory routines that glibc "
      "picks by processor, and with glibc cut to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) our time "
      "per text rose about 14 %% and Flite's not, processor time 0.52 (two unswitched runs) -> "
      "0.62; against cmu_us_kal it stayed within the spread; Flite picks no code at run time; "
      "thread CPU time\n");
  printf("text: %zu bytes, spoken %d times per round\n", sizeof kParagraph - 1, kPasses);
  flite_init();
  if (wrongPairs) {
    cst_voice* slt = register_cmu_us_slt(nullptr);
    if (slt == nullptr) bench::Fail("a Flite voice did not load");
    bench::OurEngine engine(ZNT_LANG_US_ENGLISH, ZNT_BENCH_VOICE);
    return WrongPairs(engine, slt);
  }
  Side sides[3];
  sides[0].name = "engine, converted English voice (16 kHz)";
  sides[1].name = "Flite, cmu_us_slt (16 kHz)";
  sides[2].name = "Flite, cmu_us_kal (8 kHz diphone)";
  cst_voice* (*const registers[3])(const char*) = {nullptr, register_cmu_us_slt,
                                                   register_cmu_us_kal};

  // Memory first, each side alone in a child of this process, its voice loaded there.
  sides[0].memoryMb = bench::ChildPeakGrowthMb([] {
    bench::OurEngine engine(ZNT_LANG_US_ENGLISH, ZNT_BENCH_VOICE);
    EngineSpeaks();
  });
  for (int k = 1; k < 3; ++k) {
    sides[k].memoryMb = bench::ChildPeakGrowthMb([&] {
      cst_voice* v = registers[k](nullptr);
      if (v == nullptr) bench::Fail("a Flite voice did not load");
      FliteSpeaks(v);
    });
    sides[k].voice = registers[k](nullptr);
    if (sides[k].voice == nullptr) bench::Fail("a Flite voice did not load");
  }

  bench::OurEngine engine(ZNT_LANG_US_ENGLISH, ZNT_BENCH_VOICE);
  const Reading ours = OurReading(engine, kParagraph);
  for (int k = 1; k < 3; ++k) {
    // The diphone voice has a lexicon of its own: a few vowels differ.
    const double c = CheckSameReading(sides[k].name, ours, FliteReading(sides[k].voice, kParagraph),
                                      k == 1 ? 0.0 : 0.05, skew);
    printf("%s: %zu phones in the same order%s, durations correlated %.2f\n", sides[k].name,
           ours.phones.size(), k == 1 ? ", all the same" : "", c);
  }

  for (int r = 0; r < runs; ++r) {
    for (int j = 0; j < 3; ++j) {
      Side& s = sides[(r + j) % 3];  // rotate which side goes first
      double audio = 0;
      const double t0 = bench::ThreadSeconds();
      audio = s.voice == nullptr ? EngineSpeaks() : FliteSpeaks(s.voice);
      s.cpu.push_back((bench::ThreadSeconds() - t0) / kPasses);
      s.audio = audio / kPasses;
    }
  }
  for (const Side& s : sides)
    printf("%-40s audio %6.2f s  cpu %7.1f ms per text (median)  real-time factor %.4f\n", s.name,
           s.audio, bench::Median(s.cpu) * 1e3, bench::Median(s.cpu) / s.audio);
  for (int k = 1; k < 3; ++k) {
    std::vector<double> perText, perAudio;
    for (int r = 0; r < runs; ++r) {
      perText.push_back(sides[0].cpu[size_t(r)] / sides[k].cpu[size_t(r)]);
      perAudio.push_back(perText.back() * sides[k].audio / sides[0].audio);
    }
    const std::string peer = k == 1 ? "Flite cmu_us_slt" : "Flite cmu_us_kal";
    bench::Report("processor time per text vs " + peer, perText);
    bench::Report("real-time factor vs " + peer, perAudio);
    printf(
        "memory: growth of the peak resident set of a process that loads the voice and speaks "
        "the text: engine %.1f MB, %s %.1f MB\n",
        sides[0].memoryMb, peer.c_str(), sides[k].memoryMb);
  }
  return 0;
}
