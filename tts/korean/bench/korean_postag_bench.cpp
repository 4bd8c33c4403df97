// Tagging throughput: sentences of generated Korean words (syllables drawn from those the trees
// name and from the whole Hangul block) through KOREAN_POSTag, in syllables per second. Then the
// stage walks with their binary-search branch lookup against a linear scan of the same tables,
// checked to agree on every context first; runs are interleaved and the median ratio is printed
// with its spread.
//
//   tts_korean_postag_bench [--quick]   (--quick: a tenth of the sentences, two runs)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "korean_pos_trees.h"
#include "korean_postag.h"
#include "korean_sent.h"
#include "kq/bench_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// High byte first, as EUC-KR stores a character: 0xB0A1 becomes the bytes B0 A1.
std::string Syllable(uint16_t code) { return {char(code >> 8), char(code & 0xFF)}; }

// Codes the trees list, to reach deep branches as real text does.
std::vector<uint16_t> TreeCodes() {
  // Collects the lower bounds of the ranges in all three stage trees. Duplicates stay in, so a
  // code that several ranges start with is drawn more often.
  std::vector<uint16_t> codes;
  for (const korean::PosTree* t :
       {&korean::kStage1Tree, &korean::kStage2Tree, &korean::kStage3Tree}) {
    // The range table's length is worked out from the nodes as the furthest end of any node's
    // slice: slices starting at 0 with 3 ranges and at 3 with 5 give 8.
    uint32_t ranges = 0;
    for (uint32_t i = 0; i < t->nodeCount; ++i)
      ranges = std::max(ranges, t->nodes[i].firstRange + t->nodes[i].rangeCount);
    // Ranges also hold tags, classes and counts; the test against 0xB0A1, the first Hangul
    // syllable in EUC-KR, leaves those small values out.
    for (uint32_t i = 0; i < ranges; ++i)
      if (t->ranges[i].lo >= 0xB0A1) codes.push_back(t->ranges[i].lo);
  }
  return codes;
}

// The fixed seed gives the same sentences each time the program runs, so rates from separate runs
// can be compared.
std::vector<std::string> Sentences(int count) {
  std::mt19937 rng(7);
  const std::vector<uint16_t> listed = TreeCodes();
  // Half the draws come from the trees' codes, the rest from the whole block: lead bytes B0 to C8,
  // trail bytes A1 to FE. The list must not be empty, as its size is the divisor.
  auto syllable = [&]() -> uint16_t {
    if (rng() % 2 == 0) return listed[rng() % listed.size()];
    return uint16_t((0xB0 + rng() % 0x19) << 8 | (0xA1 + rng() % 94));
  };
  std::vector<std::string> out;
  for (int s = 0; s < count; ++s) {
    std::string text;
    const int words = 4 + int(rng() % 10);
    for (int w = 0; w < words; ++w) {
      const int syls = 1 + int(rng() % 5);
      for (int i = 0; i < syls; ++i) text += Syllable(syllable());
      // About one word in eight gets digits or a comma attached directly, before the separator.
      // The last word ends in a full stop with no blank after it.
      if (rng() % 8 == 0) text += rng() % 2 ? "12" : ",";
      text += w + 1 < words ? " " : ".";
    }
    out.push_back(text);
  }
  return out;
}

// The array order is the feature numbering stored in the tree nodes, so reordering it would make
// the walk test the wrong field. There is no bounds check: f must be 0 to 8.
uint16_t Field(const KoreanPosContext& c, uint8_t f) {
  const uint16_t v[] = {c.lastEndClass, c.prevTag,  c.prevSyl,  c.curSyl,   c.nextSyl1,
                        c.nextSyl2,     c.nextSyl3, c.sylIndex, c.sylsAfter};
  return v[f];
}

// Walks from node 0 until a child carries the leaf flag, whose low byte is then the tag. The first
// range holding the value decides, both ends included; with no match the node's default child is
// taken.
int LinearWalk(const korean::PosTree& t, const KoreanPosContext& c) {
  uint32_t node = 0;
  for (;;) {
    const korean::PosNode& n = t.nodes[node];
    const uint16_t v = Field(c, n.feature);
    uint16_t child = n.defaultChild;
    for (uint32_t i = 0; i < n.rangeCount; ++i) {
      const korean::PosRange& r = t.ranges[n.firstRange + i];
      if (v >= r.lo && v <= r.hi) {
        child = r.child;
        break;
      }
    }
    if (child & korean::kPosLeaf) return child & 0xFF;
    node = child;
  }
}

// A stage answering 0 hands the context on to the next one; the third stage's answer stands even
// when it is 0.
int LinearCascade(const KoreanPosContext& c) {
  int t = LinearWalk(korean::kStage1Tree, c);
  if (t == 0) t = LinearWalk(korean::kStage2Tree, c);
  if (t == 0) t = LinearWalk(korean::kStage3Tree, c);
  return t;
}

// Has to keep the same stage order and the same meaning of 0 as LinearCascade, or the comparison
// in main would no longer be like for like.
int TreeCascade(const KoreanPosContext& c) {
  int t = KOREAN__PredictPosTag1(&c);
  if (t == 0) t = KOREAN__PredictPosTag2(&c);
  if (t == 0) t = KOREAN__PredictPosTag3(&c);
  return t;
}

// Sorts its own copy, so the caller's order is kept. With an even count it returns the upper
// middle value: of two quick runs, the larger. The vector must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  const int runs = quick ? 2 : 7;
  const char* skewVar = getenv("KQ_BENCH_SKEW");
  const bool skew = skewVar != nullptr && strcmp(skewVar, "1") == 0;
  printf(
      "timed: Korean tagging (KOREAN_POSTag) of 2,000 generated sentences; the stage trees' "
      "binary-search branch lookup; wall time\n"
      "peer: none outside (no packaged Korean tagger): the same stage walks by a linear scan of "
      "the same tables, agreeing on every context first\n"
      "machine: dependent on the core's state: both sides are our scalar walks of the same tables "
      "(binary search against a linear scan), no library; glibc cut to SSE2 or without AVX-512 "
      "(GLIBC_TUNABLES glibc.cpu.hwcaps) left it at 0.75, yet two unswitched runs gave 0.74 and "
      "0.92: branch prediction and the clock of the moment move it, and another processor gives "
      "its own; wall time\n");
  const std::vector<std::string> sentences = Sentences(quick ? 200 : 2000);
  // A byte with the high bit set starts a two-byte character, so its second byte is skipped;
  // digits, blanks and punctuation don't count. B0 A1 31 32 20 counts as one syllable.
  long syllables = 0;
  for (const std::string& s : sentences)
    for (size_t i = 0; i < s.size(); ++i)
      if (uint8_t(s[i]) & 0x80) ++syllables, ++i;

  // Tags every sentence; false when one fails.
  const auto tagAll = [&] {
    for (const std::string& s : sentences) {
      MyVector sent;
      KOREAN_InitSent(&sent);
      // The splitter gets a fresh copy, so the shared sentences stay unchanged for later passes.
      std::string buf = s;
      if (KOREAN_FillSent(&sent, buf.data()) != 0 || KOREAN_POSTag(&sent) != 0) return false;
      KOREAN_ClearSent(&sent);
    }
    return true;
  };
  std::vector<double> rates;
  for (int run = 0; run < (quick ? 2 : 5); ++run) {
    // The clock covers copying, splitting and clearing as well as the tagging itself.
    const auto start = Clock::now();
    if (!tagAll()) {
      fprintf(stderr, "tagging failed on a generated sentence\n");
      return 1;
    }
    rates.push_back(syllables / std::chrono::duration<double>(Clock::now() - start).count());
  }
  printf(
      "KOREAN_POSTag: %ld syllables in %zu sentences, median %.0f syllables/s (runs %.0f-%.0f)\n",
      syllables, sentences.size(), Median(rates), *std::min_element(rates.begin(), rates.end()),
      *std::max_element(rates.begin(), rates.end()));
  const auto none = [] {};
  // The result of tagAll can be ignored here, since the timed runs have already tagged these same
  // sentences.
  printf(
      "memory: tagging every sentence once, resident peak over what was resident before (child "
      "process): ours %ld KiB (no outside peer)\n",
      kq::bench::ChildKiB(none, [&] { tagAll(); }));

  // Contexts for the stage comparison: every syllable code against a spread of tags and counts.
  std::vector<KoreanPosContext> contexts;
  const std::vector<uint16_t> codes = TreeCodes();
  std::mt19937 rng(11);
  for (int i = 0; i < 200000; ++i) {
    KoreanPosContext c = {};
    c.prevTag = uint8_t(rng() % 66);
    // Either 0 or a value from 30 to 74, about half the time each.
    c.lastEndClass = uint8_t(rng() % 2 ? 0 : 30 + rng() % 45);
    // One neighbour in five is 0; the current syllable is never 0. The codes drawn are lower
    // bounds of ranges, so the lookups are tested right at range edges.
    auto pick = [&]() -> uint16_t { return rng() % 5 == 0 ? 0 : codes[rng() % codes.size()]; };
    c.prevSyl = pick(), c.curSyl = codes[rng() % codes.size()], c.nextSyl1 = pick(),
    c.nextSyl2 = pick(), c.nextSyl3 = pick();
    c.sylIndex = uint8_t(rng() % 6), c.sylsAfter = uint8_t(rng() % 6);
    contexts.push_back(c);
  }
  // A time ratio means something only if both walks give the same tags. With the skew on, 1 is
  // added to the linear result, so matching walks are reported as disagreeing and the program
  // exits with 1.
  for (const KoreanPosContext& c : contexts)
    if (TreeCascade(c) != LinearCascade(c) + skew) {
      fprintf(stderr, "the walks disagree\n");
      return 1;
    }
  std::vector<double> ratios;
  // Writing the sums to a volatile keeps the compiler from dropping walks whose results are
  // otherwise unused.
  volatile long sink = 0;
  for (int run = 0; run < runs; ++run) {
    auto time = [&](int (*f)(const KoreanPosContext&)) {
      const auto start = Clock::now();
      long sum = 0;
      for (const KoreanPosContext& c : contexts) sum += f(c);
      sink = sink + sum;
      return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Both sides run back to back through the same kind of function pointer, so call cost and
    // clock drift affect them alike. A ratio of 0.75 means the binary search took three quarters
    // of the linear scan's time.
    const double tree = time(TreeCascade), linear = time(LinearCascade);
    ratios.push_back(tree / linear);
  }
  printf(
      "stage cascade, binary search time / linear scan time: ratio median %.2f (%.2f..%.2f) over "
      "%d runs of %zu contexts\n",
      Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
      *std::max_element(ratios.begin(), ratios.end()), runs, contexts.size());
  // Each walk over every context once in a child process: the trees' tables paged in as read.
  const auto walkAll = [&](int (*f)(const KoreanPosContext&)) {
    long sum = 0;
    for (const KoreanPosContext& c : contexts) sum += f(c);
    sink = sink + sum;
  };
  const long treeKiB = kq::bench::ChildKiB(none, [&] { walkAll(TreeCascade); });
  const long linearKiB = kq::bench::ChildKiB(none, [&] { walkAll(LinearCascade); });
  printf(
      "memory: the stage cascade over every context once, resident peak over what was resident "
      "before (child process): binary search %ld KiB, linear scan %ld KiB\n",
      treeKiB, linearKiB);
  return 0;
}
