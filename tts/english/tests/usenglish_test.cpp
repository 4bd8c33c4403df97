// The English text module: labels of plain sentences, questions, accent folding, renamed
// phones, capped counts, bad text and library errors.
#include "usenglish.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "label_capture.h"

namespace {

using znt::testing::Field;
using znt::testing::TakeLabels;

class UsEnglishTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
    LinguisticAnalysisAPIs apis = {};
    USENGLISH_SetAPIs(&apis);
    ASSERT_EQ(&usenglish::Initialize, apis.Initialize);
    ASSERT_EQ(0, apis.Initialize());
  }
  static void TearDownTestSuite() { usenglish::Finalize(); }
  void SetUp() override { LABEL_Finalize(); }
  void TearDown() override {
    usenglish::Clean();
    LABEL_Finalize();
  }

  static std::vector<std::string> Labels(const std::string& text, int* result = nullptr) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    const int r = usenglish::Process(buf.data(), int(text.size()));
    if (result != nullptr)
      *result = r;
    else
      EXPECT_EQ(0, r) << text;
    usenglish::Clean();
    return TakeLabels();
  }

  static std::string Phone(const std::string& label) { return Field(label, "-", "+"); }
  static std::vector<std::string> Phones(const std::vector<std::string>& labels) {
    std::vector<std::string> out;
    for (const std::string& l : labels) out.push_back(Phone(l));
    return out;
  }
};

TEST_F(UsEnglishTest, SentenceGivesOneLabelPerSegment) {
  const std::vector<std::string> labels = Labels("Hello world.");
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ((std::vector<std::string>{"pau", "hh", "ah", "l", "ow", "w", "er", "l", "d", "pau"}),
            Phones(labels));
  // Outer neighbours of the first and last labels are "x".
  EXPECT_EQ(0u, labels.front().find("x^x-pau+hh=ah@x_x/A:0_0_0/B:x-x-x"));
  EXPECT_EQ(0u, labels.back().find("l^d-pau+x=x@x_x"));
  for (const std::string& l : labels) EXPECT_TRUE(l.ends_with("/T:uttA")) << l;
  // "hh" of "hello": first of two phones of the first syllable of a two-syllable content word.
  EXPECT_EQ("x^pau-hh+ah=l@1_2/A:0_0_0/B:0-0-2@1-2&1-3#1-2$1-2!0-1;0", labels[1].substr(0, 55));
  EXPECT_EQ("content_2",
            Field(labels[1], "/E:", "+").append("_").append(Field(labels[1], "/E:content+", "@")));
  // One phrase of three syllables in two words.
  EXPECT_EQ("3_2", Field(labels[1], "/H:", "=") + "_" + Field(labels[1], "/H:3=", "@"));
  EXPECT_EQ("3+2-1", Field(labels[1], "/J:", "/"));
}

TEST_F(UsEnglishTest, QuestionsAreTypeB) {
  const struct {
    const char* text;
    char type;
  } cases[] = {
      {"Is it raining?", 'B'}, {"Is it raining? ", 'B'}, {"It is raining.", 'A'}, {"a?", 'A'}};
  for (const auto& c : cases) {
    const std::vector<std::string> labels = Labels(c.text);
    ASSERT_FALSE(labels.empty()) << c.text;
    for (const std::string& l : labels) EXPECT_EQ(c.type, l.back()) << c.text << ": " << l;
  }
}

TEST_F(UsEnglishTest, AccentsFoldAndOtherScriptsDrop) {
  EXPECT_EQ(Labels("cafe"), Labels("caf\xC3\xA9"));
  EXPECT_EQ(Labels("hello  world"), Labels("hello \xED\x95\x9C world"));
  EXPECT_EQ(Labels("hello  world"), Labels("hello \xF0\x9F\x98\x80 world"));

  const struct {
    std::string in, out;
  } folds[] = {
      {"\xC3\x80\xC3\x87\xC3\x89\xC3\x8F\xC3\x96\xC3\x9C\xC3\x9D\xC3\x9F", "ACEIOUYb"},
      {"\xC3\xA0\xC3\xA7\xC3\xA8\xC3\xAE\xC3\xB1\xC3\xB4\xC3\xBB\xC3\xBF",
       "acein"
       "ouy"},
      {"x\xC3\xB7y", "xy"},  // division sign: nothing
      {"ab\xC3", "ab"},      // cut two-byte sequence
      {"ab\xE2\x82", "ab"},  // cut three-byte sequence
      {"ab\xF0\x9F", "ab"},  // cut four-byte sequence
      {"\xFF\xFE"
       "a",
       ""},  // stray bytes swallow what they announce
  };
  for (const auto& f : folds) {
    std::vector<char> buf(f.in.begin(), f.in.end());
    buf.push_back('\0');
    const int n = usenglish::FoldToAscii(buf.data(), int(f.in.size()));
    EXPECT_EQ(f.out, std::string(buf.data())) << f.in;
    EXPECT_EQ(int(f.out.size()), n);
  }
}

// The speech tags of camera warnings and the other reading marks are not said; brackets that are
// no mark are text.
TEST_F(UsEnglishTest, ReadingMarksAreNotSaid) {
  const struct {
    const char* marked;
    const char* plain;
  } cases[] = {
      {"[n2]in 120 meter restriction camera is located,60 kilometer per hour[n0]",
       "in 120 meter restriction camera is located,60 kilometer per hour"},
      {"[n2]speed limit ahead,40 kilometers per hour[n0],speeding",
       "speed limit ahead,40 kilometers per hour,speeding"},
      {"keep*right[n1]Main Street[n2]", "keep right Main Street"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    const std::vector<std::string> plain = Labels(c.plain);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(Labels(c.marked), plain);
  }
  EXPECT_GT(Labels("room [n] ten").size(), Labels("room ten").size());
}

TEST_F(UsEnglishTest, PhonesAreRenamedForTheVoice) {
  // "ah" is spoken "aa"; the reduced "ax" is written "ah".
  const std::vector<std::string> cut = Phones(Labels("cut"));
  EXPECT_EQ((std::vector<std::string>{"pau", "k", "aa", "t", "pau"}), cut);
  const std::vector<std::string> about = Phones(Labels("about"));
  ASSERT_GE(about.size(), 2u);
  EXPECT_EQ("ah", about[1]);
  for (const std::string& l : Labels("A bus is a vehicle but the sofa, the cut and the hut.")) {
    EXPECT_EQ(std::string::npos, l.find("-ax+")) << l;
    EXPECT_NE("ax", Field(l, "|", "/C:")) << l;  // the syllable's vowel is renamed too
  }
}

TEST_F(UsEnglishTest, CountsStopAtNineteen) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "many ";
  text += "words";
  const std::vector<std::string> labels = Labels(text);
  ASSERT_GT(labels.size(), 60u);
  for (const std::string& l : labels) {
    for (size_t at = l.find_first_of("0123456789"); at != std::string::npos;) {
      const size_t end = l.find_first_not_of("0123456789", at);
      EXPECT_LE(std::stoi(l.substr(at, end - at)), 20) << l;  // counts cap at 19; positions add one
      at = end == std::string::npos ? end : l.find_first_of("0123456789", end);
    }
    EXPECT_EQ("19", Field(l, "/J:", "+")) << l;
  }
  // The words of the phrase: positions run 1..19, then stay at 20.
  EXPECT_EQ("20+1", Field(labels[labels.size() - 2], "/E:content+1@", "&"));
}

TEST_F(UsEnglishTest, WrongLanguageAndEmptyText) {
  ARBITER_Get()->eLanguage = ZNT_LANG_SPANISH;
  EXPECT_EQ(LANGUAGE_ERR_WRONG_LANGUAGE, usenglish::Initialize());
  ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
  EXPECT_NE(nullptr, usenglish::Voice());  // the failed call leaves the voice alone

  // A text with nothing to say (empty, spaces, control bytes) queues no label, not even a pause,
  // and is reported as nothing to speak; so is an unusable length, which reads nothing.
  for (const char* empty : {"", "   ", "\x01\x02\x03", "\x01 \x7F\t\x1B"}) {
    int r = -1;
    EXPECT_EQ(Labels(empty, &r), std::vector<std::string>{}) << ::testing::PrintToString(empty);
    EXPECT_EQ(LANGUAGE_ERR_ANALYSIS, r) << ::testing::PrintToString(empty);
  }
  char text[] = "hello";
  EXPECT_EQ(LANGUAGE_ERR_ANALYSIS, usenglish::Process(nullptr, 3));
  EXPECT_EQ(LANGUAGE_ERR_ANALYSIS, usenglish::Process(text, -4));
  EXPECT_EQ(TakeLabels(), std::vector<std::string>{});
}

// A sentence longer than one utterance is cut after its last clause that fits (a comma or a
// semicolon before a space), else at its last space that fits: each piece ends and begins with a
// pause, so the cut shows as two pauses in a row.
TEST_F(UsEnglishTest, LongSentencesAreCutAtAClauseBoundary) {
  std::string hellos;
  while (hellos.size() < 270) hellos += "hello ";
  struct Case {
    const char* name;
    std::string text;
    std::string beforeCut;  // the phone before the first two pauses in a row
  } cases[] = {
      {"comma", hellos + "zoos, " + hellos, "z"},
      {"semicolon", hellos + "zoos; " + hellos, "z"},
      {"comma inside a number is no clause", hellos + "zoos 1,000 " + hellos, "ow"},
      {"no clause: last space", hellos + hellos, "ow"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> phones = Phones(Labels(c.text));
    size_t at = 1;
    while (at + 1 < phones.size() && !(phones[at] == "pau" && phones[at + 1] == "pau")) ++at;
    ASSERT_LT(at + 1, phones.size()) << c.name;
    EXPECT_EQ(c.beforeCut, phones[at - 1]) << c.name;
  }
}

TEST_F(UsEnglishTest, BadTextIsSpokenOrRefusedWithoutHarm) {
  std::string longText;
  while (longText.size() < 5000) longText += "the quick brown fox jumps over the lazy dog ";
  std::string control;
  for (int c = 1; c < 32; ++c) control += char(c), control += 'a';
  const std::string cases[] = {
      longText,
      control,
      "\xC3\x28 \xA0\xA1 \xE2\x28\xA1 \xF0\x28\x8C\xBC \xF8\xA1\xA1\xA1\xA1 \xFF",
      std::string(3000, '9'),
      std::string(2000, '-') + "$1,000,000.00 1/2/2003 12:30pm Dr. St. 3rd",
      "...,,,;;;!!!???",
  };
  for (const std::string& text : cases) {
    int r = -1;
    const std::vector<std::string> labels = Labels(text, &r);
    EXPECT_TRUE(r == 0 || r == LANGUAGE_ERR_ANALYSIS) << r;
    for (const std::string& l : labels) ASSERT_LT(l.size(), 512u);
  }
}

// A library error inside the analysis becomes 11100 and the module carries on.
cst_utterance* FailingPostlex(cst_utterance* u) {
  val_string(val_int_n(3));  // a string read of an integer value: the library's error path
  return u;
}

TEST_F(UsEnglishTest, LibraryErrorsBecomeAnalysisFailures) {
  cst_voice* v = usenglish::Voice();
  ASSERT_NE(nullptr, v);
  const cst_val* saved = feat_val(v->features, "postlex_func");
  ASSERT_NE(nullptr, saved);
  cst_uttfunc good = val_uttfunc(saved);
  feat_set(v->features, "postlex_func", uttfunc_val(FailingPostlex));
  int r = 0;
  EXPECT_TRUE(Labels("Hello world.", &r).empty());
  EXPECT_EQ(LANGUAGE_ERR_ANALYSIS, r);
  EXPECT_EQ(nullptr, usenglish::CurrentUtterance());
  feat_set(v->features, "postlex_func", uttfunc_val(good));
  EXPECT_FALSE(Labels("Hello world.").empty());
}

TEST(UsEnglishVoice, RegisterAndUnregister) {
  cst_voice* v = register_cmu_us_qjx();
  ASSERT_NE(nullptr, v);
  cst_voice other = {};
  EXPECT_EQ(&other, unregister_cmu_us_qjx(&other));  // not the registered voice: untouched
  EXPECT_EQ(nullptr, unregister_cmu_us_qjx(v));
  EXPECT_EQ(nullptr, unregister_cmu_us_qjx(nullptr));
}

}  // namespace
