// The ILanguage frame and the dictionary English voice: transcriptions to syllables and labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "dictionary_us_english.h"
#include "label_capture.h"
#include "znt_runtime.h"

namespace {

using znt::testing::TakeLabels;

// Each test sends a sentence through ILanguage::Process and checks two results: the syllables,
// which Run copies out as text, and the queued labels, which the tests fetch afterwards with
// TakeLabels. The label queue outlives a Run, so it is emptied both before and after each test.
class DictionaryVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LABEL_Finalize();
    // The language code must be set before Initialize, which picks the language object by it.
    ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH_DICT;
    ASSERT_EQ(0, ILanguage::Initialize());
  }
  void TearDown() override {
    ILanguage::Finalize();
    LABEL_Finalize();
  }

  // Runs one sentence; `syllables` gets the syllables as "phone phone|phone" with the marks.
  int Run(const std::string& sentence, std::string* syllables = nullptr) {
    // Process takes a writable char pointer, so it gets a copy of the sentence. The length passed
    // on leaves out the terminating zero.
    std::vector<char> text(sentence.begin(), sentence.end());
    text.push_back('\0');
    const int r = ILanguage::Process(text.data(), int(sentence.size()));
    if (syllables != nullptr) {
      syllables->clear();
      for (const CSyllable* s = ILanguage::m_Utterance.syllables.pHead; s != nullptr;
           s = s->pNext) {
        if (!syllables->empty()) *syllables += " | ";
        for (const CPhone* p = s->pFirstChild; p != nullptr; p = p->pNext) {
          if (p != s->pFirstChild) *syllables += ' ';
          *syllables += CDictionaryUSEnglish::ConvertWordToPhonemeAlphabet(p->nCode);
          if (p->nStress != 0) *syllables += char('0' + p->nStress);
          if (p->bLong) *syllables += ':';
          // The walk stops at the syllable's own last phone, so a pNext that leads on to another
          // syllable's phone cannot add it here.
          if (p == s->pLastChild) break;
        }
      }
    }
    // The syllables are read before Clean, while the utterance still holds this sentence. The
    // queued labels are still there after it.
    ILanguage::Clean();
    return r;
  }
};

TEST_F(DictionaryVoiceTest, HelloGivesSixLabels) {
  std::string syllables;
  ASSERT_EQ(0, Run("hello//hh ax0 l ow1", &syllables));
  EXPECT_EQ("hh ah | l ow1", syllables);
  // Four phones plus a pause at each end make six labels. In the second, hh is phone 1 of 2 (1_2)
  // in an unstressed syllable of two phones (0-2), the first of two (1-2), with vowel ah; C:1 is
  // the stress of the next syllable, "l ow1".
  const std::vector<std::string> expected = {
      "x^x-pau+hh=ah@x_x/A:x/B:x-x@x-x|x/C:x/E:x/F:x\n",
      "x^pau-hh+ah=l@1_2/A:0/B:0-2@1-2|ah/C:1/E:2/F:0\n",
      "pau^hh-ah+l=ow@2_1/A:0/B:0-2@1-2|ah/C:1/E:2/F:0\n",
      "hh^ah-l+ow=pau@1_2/A:0/B:1-2@2-1|ow/C:0/E:2/F:0\n",
      "ah^l-ow+pau=x@2_1/A:0/B:1-2@2-1|ow/C:0/E:2/F:0\n",
      "l^ow-pau+x=x@x_x/A:x/B:x-x@x-x|x/C:x/E:x/F:x\n",
  };
  EXPECT_EQ(expected, TakeLabels());
}

// The smallest utterance: the text before "//" may be empty, and the lone phone counts as first
// and last in its syllable (1_1), which is itself first and last (1-1).
TEST_F(DictionaryVoiceTest, OnePhoneGivesThreeLabels) {
  ASSERT_EQ(0, Run("//aa"));
  const std::vector<std::string> expected = {
      "x^x-pau+aa=x@x_x/A:x/B:x-x@x-x|x/C:x/E:x/F:x\n",
      "x^pau-aa+pau=x@1_1/A:0/B:0-1@1-1|aa/C:0/E:1/F:0\n",
      "pau^aa-pau+x=x@x_x/A:x/B:x-x@x-x|x/C:x/E:x/F:x\n",
  };
  EXPECT_EQ(expected, TakeLabels());
}

TEST_F(DictionaryVoiceTest, TranscriptionsBecomeSyllables) {
  const struct {
    const char* transcription;
    const char* syllables;
  } cases[] = {
      {"k ae n d ax l", "k ae n | d ah l"},
      {"m ah1 n iy", "m ah1 | n ih"},
      {"eh1 k s t r ax", "eh1 k | s t r ah"},
      {"ax b aw1 t", "ah | b aw1 t"},
      {"s t r ao1 ng", "s t r ao1 ng"},
      {"s ih1 ng ih0 ng", "s ih1 ng | ih ng"},
      // Merges: marks of the first phone stay on a vowel result, never on a consonant.
      {"aa1: r", "aa1: r"},
      {"ah1 r", "er1"},
      {"t sh", "ch"},
      {"d zh ee2 iy", "jh ey2"},
      {"oo1 uw", "ow1"},
      {"aa iy", "ay"},
      // A given boundary is kept and nothing is syllabified again.
      {"w er1 . d", "w er1 | d"},
      // Marks: digit then colon; "y" and "j" are one phone.
      {"uw2: j", "uh2: y"},
      // Unknown, empty or over-long tokens end the phones.
      {"aa qq k", "aa"},
      {"aa  k", "aa"},
      {"aa zz1 k", "aa"},
      {"aa abcdefgh k", "aa"},
      {"aa aa1:xxxx k", "aa"},
      {"iy1:", "ih1:"},
  };
  for (const auto& c : cases) {
    std::string syllables;
    EXPECT_EQ(0, Run(std::string("text//") + c.transcription, &syllables)) << c.transcription;
    EXPECT_EQ(c.syllables, syllables) << c.transcription;
    // Only syllables are compared here, so each case's labels are dropped instead of piling up
    // over the loop.
    LABEL_Finalize();
  }
}

TEST_F(DictionaryVoiceTest, LongMarkAndStressReachTheLabels) {
  ASSERT_EQ(0, Run("//aa1: r"));
  const std::vector<std::string> labels = TakeLabels();
  ASSERT_EQ(4u, labels.size());
  // The stress digit shows up as B:1 and the long mark as F:1. Index 1 is the first phone, after
  // the opening pause.
  EXPECT_EQ("x^pau-aa+r=pau@1_2/A:0/B:1-2@1-1|aa/C:0/E:1/F:1\n", labels[1]);
}

TEST_F(DictionaryVoiceTest, SentencesWithoutPhonesGiveNoLabels) {
  // In order: no "//" at all, nothing after it, a leading space that makes the first token empty,
  // and an unknown first token. Each still returns 0, so a sentence without phones is not an
  // error.
  for (const char* text : {"no transcription here", "text//", "text// k", "//qq aa"}) {
    EXPECT_EQ(0, Run(text)) << text;
    EXPECT_TRUE(TakeLabels().empty()) << text;
  }
}

// A transcription far longer than the shared buffer: the syllabified stream stops at the
// buffer's end instead of running past it.
TEST_F(DictionaryVoiceTest, LongTranscriptionStaysInTheSharedBuffer) {
  std::string text = "//";
  // The first unit goes in without a space, since a leading space would make an empty token and
  // end the phones at once.
  for (int i = 0; i < 40000; ++i) text += i == 0 ? "k aa" : " k aa";
  ASSERT_EQ(0, Run(text));
  const std::vector<std::string> labels = TakeLabels();
  // The lower bound shows that the long input is cut and not dropped altogether; the upper one
  // allows one label per two-byte unit plus the two pauses.
  EXPECT_GT(labels.size(), 1000u);
  // Every unit is two bytes, a boundary included; the stream keeps one byte for its end.
  EXPECT_LE(labels.size(), size_t(kTemporaryBufferSize / 2 + 2));
}

// ---- The frame ----------------------------------------------------------------------------

class StepProbe : public ILanguage {
 public:
  // Static, so the test can set the list before it creates a probe; it must be set before any step
  // runs.
  static inline std::vector<int>* calls = nullptr;
  // The step number that is to fail; -1 matches no step.
  int failAt = -1;
  int Load() override { return 0; }
  void Unload() override {}
  int Step(int n) {
    // The number is recorded before the result is chosen, so a failing step appears in the list
    // too.
    calls->push_back(n);
    return n == failAt ? 5 : 0;
  }
  int _Preprocess1() override { return Step(4); }
  int _Tokenize() override { return Step(5); }
  int _Step6() override { return Step(6); }
  int _Step7() override { return Step(7); }
  int _Step8() override { return Step(8); }
  int _G2P() override { return Step(9); }
  int _Step10() override { return Step(10); }
  int _Step11() override { return Step(11); }
  int _GenerateLabel() override { return Step(12); }
};

TEST(ILanguageFrame, BindingByLanguage) {
  ILanguage::Finalize();
  Arbiter* a = ARBITER_Get();
  a->eLanguage = ZNT_LANG_US_ENGLISH_DICT;
  ASSERT_EQ(0, ILanguage::Initialize());
  ILanguage* first = ILanguage::m_pILanguage;
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(0, ILanguage::Initialize());  // the second call finds the object in place
  EXPECT_EQ(first, ILanguage::m_pILanguage);

  // The first pass starts with the dictionary object still bound, so it also shows that a refused
  // language leaves no earlier object in place.
  for (uint32_t other : {0u, 256u, 512u, 768u, 1024u}) {
    a->eLanguage = other;
    EXPECT_EQ(ILANGUAGE_ERR_NOT_SERVED, ILanguage::Initialize()) << other;
    EXPECT_EQ(nullptr, ILanguage::m_pILanguage);
    EXPECT_EQ(kILanguageNone, ILanguage::m_eLanguage);
  }

  LinguisticAnalysisAPIs apis = {};
  // The binder fills the caller's own table and returns that same pointer.
  EXPECT_EQ(&apis, LinguisticAnalysis_SetAPIs(&apis));
  EXPECT_EQ(&ILanguage::Initialize, apis.Initialize);
  EXPECT_EQ(&ILanguage::Process, apis.Process);
  EXPECT_EQ(&ILanguage::Clean, apis.Clean);
  EXPECT_EQ(&ILanguage::Finalize, apis.Finalize);
}

TEST(ILanguageFrame, ProcessErrorsAndStepOrder) {
  ILanguage::Finalize();
  char text[] = "x//aa";
  EXPECT_EQ(ILANGUAGE_ERR_NO_MODULE, ILanguage::Process(text, 5));

  std::vector<int> calls;
  StepProbe::calls = &calls;
  StepProbe* probe = new StepProbe();
  // The probe is put in place directly, without Initialize, so Process runs its steps instead of a
  // real language's.
  ILanguage::m_pILanguage = probe;
  EXPECT_EQ(ILANGUAGE_ERR_NO_TEXT, ILanguage::Process(text, 0));
  EXPECT_EQ(ILANGUAGE_ERR_NO_TEXT, ILanguage::Process(nullptr, 5));
  EXPECT_TRUE(calls.empty());

  EXPECT_EQ(0, ILanguage::Process(text, 5));
  // A successful Process runs the nine steps once each, in this order.
  EXPECT_EQ((std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12}), calls);
  calls.clear();
  probe->failAt = 7;
  // Step 7 returns 5, and Process hands that code back unchanged without running steps 8 to 12.
  EXPECT_EQ(5, ILanguage::Process(text, 5));
  EXPECT_EQ((std::vector<int>{4, 5, 6, 7}), calls);
  ILanguage::Finalize();
  EXPECT_EQ(nullptr, ILanguage::m_pILanguage);
}

}  // namespace
