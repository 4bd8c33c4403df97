// The English labels of long phrases: the label writer's one-pass tables give exactly the labels
// the item features give when walked item by item, and a stop ends the analysis between pieces.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "arbiter.h"
#include "flite_items.h"
#include "label_capture.h"
#include "us_ffeatures.h"
#include "usenglish.h"
#include "znt_runtime.h"

namespace {

using namespace usenglish;
using znt::testing::TakeLabels;

// Folds the reduced vowel "ax" and "el", "em" and "en" into "ah", the name the labels carry. The
// result is either a literal or the argument itself, so it lives only as long as the caller's
// name.
const char* Renamed(const char* name) {
  return strcmp(name, "el") == 0 || strcmp(name, "em") == 0 || strcmp(name, "en") == 0 ||
                 strcmp(name, "ax") == 0
             ? "ah"
             : name;
}
// Phone name for the context fields around a segment. A missing segment and one named "0" both
// give "x", so the first label of an utterance starts with "x^x-".
const char* Neighbour(const cst_item* seg) {
  if (seg == nullptr) return "x";
  const char* name = Renamed(item_feat_string(seg, "name"));
  return strcmp(name, "0") == 0 ? "x" : name;
}

// The labels of an utterance with every value read from the item features, item by item.
std::vector<std::string> LabelsByFeatures(const cst_utterance* utt, char type) {
  const FeatureTable& f = Features();
  std::vector<std::string> out;
  char buf[1024];
  for (const cst_item* seg = relation_head(utt_relation(utt, "Segment")); seg != nullptr;
       seg = item_next(seg)) {
    // The second neighbour on each side is reached through the first, so the outermost segments
    // must be checked before stepping on.
    const cst_item* p1 = item_prev(seg);
    const cst_item* p2 = p1 != nullptr ? item_prev(p1) : nullptr;
    const cst_item* n1 = item_next(seg);
    const cst_item* n2 = n1 != nullptr ? item_next(n1) : nullptr;
    const char* name = Renamed(item_feat_string(seg, "name"));
    const znt::SegmentContext prev = znt::ContextOf(p1), next = znt::ContextOf(n1);
    // A pause has no syllable, word or phrase of its own. Its B and E fields are fixed "x" text
    // and the rest comes from the segments on either side.
    if (strncmp(name, "pau", 3) == 0) {
      // The phrase position and the totals come from the segment after the pause, so a pause
      // between two phrases counts with the later one. The last pause has nothing after it and
      // uses the segment before.
      const znt::SegmentContext& via = n1 != nullptr ? next : prev;
      // The index counts from zero and is printed from both ends: with three phrases and sub 1,
      // the H field ends in 2=2.
      const int sub = FeatureInt(f.sub_phrases, via.syl);
      snprintf(
          buf, sizeof buf,
          "%s^%s-%s+%s=%s@x_x/A:%d_%d_%d/B:x-x-x@x-x&x-x#x-x$x-x!x-x;x-x|x/C:%d+%d+%d/D:%s_%d"
          "/E:x+x@x+x&x+x#x+x/F:%s_%d/G:%d_%d/H:x=x@%d=%d|%s/I:%d=%d/J:%d+%d-%d/T:utt%c",
          Neighbour(p2), Neighbour(p1), name, Neighbour(n1), Neighbour(n2), SylStress(prev.syl),
          SylAccented(prev.syl) ? 1 : 0, FeatureInt(f.syl_numphones, prev.syl), SylStress(next.syl),
          SylAccented(next.syl) ? 1 : 0, FeatureInt(f.syl_numphones, next.syl),
          FeatureString(f.gpos, prev.word), FeatureInt(f.word_numsyls, prev.word),
          FeatureString(f.gpos, next.word), FeatureInt(f.word_numsyls, next.word),
          FeatureInt(f.syls_in_phrase, prev.phrase), FeatureInt(f.words_in_phrase, prev.phrase),
          sub + 1, FeatureInt(f.total_phrases, via.phrase) - sub, "0",
          FeatureInt(f.syls_in_phrase, next.phrase), FeatureInt(f.words_in_phrase, next.phrase),
          FeatureInt(f.total_syls, via.phrase), FeatureInt(f.total_words, via.phrase),
          FeatureInt(f.total_phrases, via.phrase), type);
    } else {
      const znt::SegmentContext c = znt::ContextOf(seg);
      // These neighbours may lie in another word or phrase, or not exist at the ends of the
      // utterance, so each step first checks that the item itself is there.
      const cst_item* ps = c.syl != nullptr ? item_prev(c.syl) : nullptr;
      const cst_item* ns = c.syl != nullptr ? item_next(c.syl) : nullptr;
      const cst_item* pw = c.word != nullptr ? item_prev(c.word) : nullptr;
      const cst_item* nw = c.word != nullptr ? item_next(c.word) : nullptr;
      const cst_item* pp = c.phrase != nullptr ? item_prev(c.phrase) : nullptr;
      const cst_item* np = c.phrase != nullptr ? item_next(c.phrase) : nullptr;
      // The position is asked of the segment's item in SylStructure, where its siblings are the
      // phones of one syllable, not of its item in the Segment list. The first of two phones has
      // inSyl 0 and prints 1_2.
      const int inSyl = FeatureInt(f.pos_in_syl, item_as(seg, "SylStructure"));
      const int inWord = FeatureInt(f.pos_in_word, c.syl);
      const int sub = FeatureInt(f.sub_phrases, c.syl);
      // Most position and distance counts are printed one higher than the feature gives, but
      // words_out, the distances to the neighbouring stresses, accents and content words, and the
      // sizes go out unchanged. The table writer must agree on each of these.
      snprintf(
          buf, sizeof buf,
          "%s^%s-%s+%s=%s@%d_%d/A:%d_%d_%d/B:%d-%d-%d@%d-%d&%d-%d#%d-%d$%d-%d!%d-%d;%d-%d|%s"
          "/C:%d+%d+%d/D:%s_%d/E:%s+%d@%d+%d&%d+%d#%d+%d/F:%s_%d/G:%d_%d/H:%d=%d@%d=%d|%s/I:%d=%d"
          "/J:%d+%d-%d/T:utt%c",
          Neighbour(p2), Neighbour(p1), name, Neighbour(n1), Neighbour(n2), inSyl + 1,
          FeatureInt(f.syl_numphones, c.syl) - inSyl, SylStress(ps), SylAccented(ps) ? 1 : 0,
          FeatureInt(f.syl_numphones, ps), SylStress(c.syl), SylAccented(c.syl) ? 1 : 0,
          FeatureInt(f.syl_numphones, c.syl), inWord + 1,
          FeatureInt(f.word_numsyls, c.word) - inWord, FeatureInt(f.syl_in, c.syl) + 1,
          FeatureInt(f.syl_out, c.syl) + 1, FeatureInt(f.ssyl_in, c.syl) + 1,
          FeatureInt(f.ssyl_out, c.syl) + 1, FeatureInt(f.asyl_in, c.syl) + 1,
          FeatureInt(f.asyl_out, c.syl) + 1, FeatureInt(f.p_stress, c.syl),
          FeatureInt(f.n_stress, c.syl), FeatureInt(f.p_accent, c.syl),
          FeatureInt(f.n_accent, c.syl),
          c.syl != nullptr ? Renamed(FeatureString(f.syl_vowel, c.syl)) : "0", SylStress(ns),
          SylAccented(ns) ? 1 : 0, FeatureInt(f.syl_numphones, ns), FeatureString(f.gpos, pw),
          FeatureInt(f.word_numsyls, pw), FeatureString(f.gpos, c.word),
          FeatureInt(f.word_numsyls, c.word), FeatureInt(f.pos_in_phrase, c.word) + 1,
          FeatureInt(f.words_out, c.word), FeatureInt(f.content_words_in, c.word) + 1,
          FeatureInt(f.content_words_out, c.word) + 1, FeatureInt(f.p_content, c.word),
          FeatureInt(f.n_content, c.word), FeatureString(f.gpos, nw),
          FeatureInt(f.word_numsyls, nw), FeatureInt(f.syls_in_phrase, pp),
          FeatureInt(f.words_in_phrase, pp), FeatureInt(f.syls_in_phrase, c.phrase),
          FeatureInt(f.words_in_phrase, c.phrase), sub + 1,
          FeatureInt(f.total_phrases, c.phrase) - sub, znt::EndTone(c.phrase),
          FeatureInt(f.syls_in_phrase, np), FeatureInt(f.words_in_phrase, np),
          FeatureInt(f.total_syls, c.phrase), FeatureInt(f.total_words, c.phrase),
          FeatureInt(f.total_phrases, c.phrase), type);
    }
    out.emplace_back(buf);
  }
  return out;
}

// Ten-digit numbers separated by spaces: every number becomes a long run of words in one phrase.
std::string Numbers(size_t bytes) {
  // The fixed seed gives the same text on every run, so a failure can be repeated.
  std::mt19937 random(87);
  std::string text;
  // Each round adds eleven bytes, ten digits and a space. With bytes at 25 it runs twice, and
  // dropping the last space leaves 21.
  while (text.size() + 11 <= bytes) {
    // The generator yields 32-bit values and the sum is computed in 64 bits, so it lies between
    // 1000000000 and 5294967295: always ten digits.
    text += std::to_string(1000000000u + random() % 9000000000u);
    text += ' ';
  }
  // Needs at least one number in the text, so bytes must be 11 or more.
  text.pop_back();
  return text;
}

class EnglishLabelTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
    ASSERT_EQ(0, Initialize());
  }
  static void TearDownTestSuite() { Finalize(); }
  void SetUp() override { LABEL_Finalize(); }
  // The stop query outlives a test unless removed here, and would then interrupt the analysis in
  // the next one.
  void TearDown() override {
    LinguisticAnalysis_SetStopQuery(nullptr);
    Clean();
    LABEL_Finalize();
  }
  // Hands the module a writable, terminated copy whose length leaves out the terminator. The
  // utterance is not cleaned, so the caller can still walk it.
  static int Process(const std::string& text) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    return usenglish::Process(buf.data(), int(text.size()));
  }
};

// Everyday sentences, numbers that make phrases of hundreds of syllables, several phrases and a
// question: each within one piece, so the utterance kept afterwards is the whole text's.
TEST_F(EnglishLabelTablesTest, TablesGiveTheLabelsOfTheItemFeatures) {
  std::vector<std::string> texts;
  std::ifstream in(ZNT_INTELLIGIBILITY_SENTENCES);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) texts.push_back(line);
  // A sentence file that cannot be opened yields no lines, and without this check the test would
  // pass on the few texts added below.
  ASSERT_GE(texts.size(), 20u);
  texts.push_back(Numbers(kMaxUtteranceBytes));
  texts.push_back(
      "Call 555-0142 at 7:45 p.m., pay $12.50 for 3 tickets, then drive 25 miles on I-95 to exit "
      "14; arrive by 9 o'clock, or the 2nd show starts at 10:30 and costs $1,250.75 in 2024.");
  texts.push_back(
      "Is it true that the meeting, which was planned for Monday, has been moved to Friday?");
  for (const std::string& text : texts) {
    // A longer text would be cut into pieces, and the kept utterance would no longer match all the
    // queued labels.
    ASSERT_LE(text.size(), size_t(kMaxUtteranceBytes));
    ASSERT_EQ(0, Process(text)) << text;
    const char type = text.back() == '?' ? 'B' : 'A';
    const std::vector<std::string> expected = LabelsByFeatures(CurrentUtterance(), type);
    const std::vector<std::string> labels = TakeLabels();
    ASSERT_GT(labels.size(), 10u) << text;
    // Must stop the test on a mismatch, since the loop below indexes both lists by the length of
    // one.
    ASSERT_EQ(expected.size(), labels.size()) << text;
    for (size_t i = 0; i < labels.size(); ++i) ASSERT_EQ(expected[i], labels[i]) << text;
  }
}

int g_asked = 0;
int g_stopAtAsk = 0;
// The query is a plain function without arguments, so its count and limit are globals. With a
// limit of 2 the first ask gets 0 and the second 1.
int StopAtAsk() { return ++g_asked >= g_stopAtAsk ? 1 : 0; }

// The analysis asks before each piece (at most kMaxUtteranceBytes of text) and, once a stop is
// requested, analyses no further piece: the work after a stop is bounded by one piece. Nothing of
// the stopped sentence stays queued.
TEST_F(EnglishLabelTablesTest, StopEndsTheAnalysisBetweenPieces) {
  const std::string text = Numbers(12 * kMaxUtteranceBytes);
  LinguisticAnalysis_SetStopQuery(StopAtAsk);
  // Stopping at the first ask covers a sentence with no piece analysed; at 2 and 5, earlier pieces
  // have been analysed and their labels must go too.
  for (int stopAtAsk : {1, 2, 5}) {
    g_asked = 0;
    g_stopAtAsk = stopAtAsk;
    // A requested stop is reported as success, not as an analysis error.
    EXPECT_EQ(0, Process(text));
    EXPECT_EQ(stopAtAsk, g_asked);  // one ask per piece begun, the last one answered yes
    EXPECT_TRUE(TakeLabels().empty());
    Clean();
  }
  // Unstopped, the same text is asked about once per piece.
  g_asked = 0;
  // A limit far above the number of pieces keeps the query counting without ever answering yes.
  g_stopAtAsk = 1000;
  EXPECT_EQ(0, Process(text));
  // The text is only a few bytes short of twelve full pieces, too long for eleven. Cuts at spaces
  // can only add more.
  EXPECT_GE(g_asked, 12);
  EXPECT_FALSE(TakeLabels().empty());
}

}  // namespace
