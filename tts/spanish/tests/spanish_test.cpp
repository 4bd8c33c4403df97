// The Spanish text module: labels, phrasing and end tones, post-lexical rules, the lexicon and
// letter-to-sound trees, wrong language and library errors.
#include "spanish.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "label_queue.h"

namespace {

using spanish::Latin1;

// The strings are copied out before LABEL_Finalize, so the result does not depend on the queue's
// nodes and the next sentence's labels are not mixed with these.
std::vector<std::string> TakeLabels() {
  std::vector<std::string> out;
  for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext)
    out.emplace_back(n->pszLabel);
  LABEL_Finalize();
  return out;
}

// Text between the first `from` and the next `to` after it. In "x^x-pau+l=a@x_" the marks "-" and
// "+" stand at 3 and 7, so the 7 - 3 - 1 = 3 characters "pau" come back. Without `from` the result
// is empty; without `to` it is the rest of the label.
std::string Field(const std::string& label, const std::string& from, const std::string& to) {
  const size_t a = label.find(from);
  if (a == std::string::npos) return "";
  const size_t b = label.find(to, a + from.size());
  return label.substr(a + from.size(),
                      b == std::string::npos ? std::string::npos : b - a - from.size());
}

// The module is initialised once for the suite, so its voice and the arbiter's language are
// shared: a test that changes either must put it back before it ends. The label queue is emptied
// before and after each test instead.
class SpanishTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The language comes first: with another one set, Initialize returns
    // LANGUAGE_ERR_WRONG_LANGUAGE and the suite could not start.
    ARBITER_Get()->eLanguage = ZNT_LANG_SPANISH;
    LinguisticAnalysisAPIs apis = {};
    SPANISH_SetAPIs(&apis);
    ASSERT_EQ(&spanish::Initialize, apis.Initialize);
    // Called through the table that SPANISH_SetAPIs filled, so the registration is tested along
    // with the start-up.
    ASSERT_EQ(0, apis.Initialize());
  }
  static void TearDownTestSuite() { spanish::Finalize(); }
  void SetUp() override { LABEL_Finalize(); }
  void TearDown() override {
    spanish::Clean();
    LABEL_Finalize();
  }

  // Labels of a UTF-8 sentence.
  static std::vector<std::string> Labels(const std::string& text, int* result = nullptr) {
    // Process gets a writable copy of its own; the closing NUL is in the buffer but not in the
    // length passed.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    const int r = spanish::Process(buf.data(), int(text.size()));
    // A caller that passes `result` judges the code itself; otherwise a non-zero code fails the
    // test here.
    if (result != nullptr)
      *result = r;
    else
      EXPECT_EQ(0, r) << text;
    // Taken after a failure too, so a test can see whether labels were left behind, and the next
    // call starts with an empty queue.
    return TakeLabels();
  }
  static std::string Phone(const std::string& l) { return Field(l, "-", "+"); }
  static std::string Phones(const std::vector<std::string>& labels) {
    std::string s;
    for (const std::string& l : labels) s += (s.empty() ? "" : " ") + Phone(l);
    return s;
  }
  // End tones of the phone labels, in order, one per change.
  static std::vector<std::string> Tones(const std::vector<std::string>& labels) {
    std::vector<std::string> tones;
    for (const std::string& l : labels) {
      if (Phone(l).rfind("pau", 0) == 0) continue;
      // The search starts at "/H:" because an earlier field may end in "|" too, as the one after
      // ";" does. The label must have an "/H:", since substr at npos throws.
      const std::string tone = Field(l.substr(l.find("/H:")), "|", "/I:");
      // Phones toned L*, L*, L give {"L*", "L"}: a tone is kept only where it differs from the
      // last one kept.
      if (tones.empty() || tones.back() != tone) tones.push_back(tone);
    }
    return tones;
  }
};

TEST_F(SpanishTest, SentenceGivesOneLabelPerSegmentInTheSpanishForms) {
  const std::vector<std::string> labels = Labels("La casa es grande.");
  ASSERT_FALSE(labels.empty());
  // Neighbouring words shape the sounds here: the s of "es" is z before the voiced gh.
  EXPECT_EQ(Phones(labels), "pau l a k a s a e z gh r a n d e pau");
  EXPECT_EQ(labels.front().substr(0, 14), "x^x-pau+l=a@x_");
  for (const std::string& l : labels) {
    EXPECT_EQ(l.find("/T:"), std::string::npos) << l;
    if (Phone(l) == "pau") {
      EXPECT_NE(l.find("/H:x=x@x=x|"), std::string::npos) << l;
      continue;
    }
    // Accent values 0, accented-syllable counts 1-1.
    EXPECT_EQ(Field(l, "/A:", "/B:").substr(Field(l, "/A:", "/B:").find('_'), 3), "_0_") << l;
    // The three characters from the "-" are the value with both its separators, so a lone 0
    // matches and 10 does not.
    EXPECT_EQ(Field(l, "/B:", "@").substr(Field(l, "/B:", "@").find('-'), 3), "-0-") << l;
    EXPECT_EQ(Field(l, "$", "!"), "1-1") << l;
    EXPECT_EQ(Field(l, ";", "|"), "0-0") << l;
  }
  // "casa": stressed first syllable, "la" unstressed (an addendum), "grande" content word.
  EXPECT_EQ(Field(labels[3], "/B:", "-"), "1");
  // labels[0] is the opening pause, so 1 is the l of "la" and 3 is the k of "casa".
  EXPECT_EQ(Field(labels[1], "/B:", "-"), "0");
  EXPECT_EQ(Field(labels[1], "/E:", "+"), "det");
  EXPECT_EQ(Field(labels[3], "/E:", "+"), "content");
}

// The question mark alone does not decide the tone: the yes-or-no question ends in H, while the
// one opened by "Dónde" and the choice with "o" end in L like a statement. A phrase closed by a
// comma has L*.
TEST_F(SpanishTest, QuestionsAndCommasSetTheEndTones) {
  EXPECT_EQ(Tones(Labels("¿Vienes mañana?")), std::vector<std::string>{"H"});
  EXPECT_EQ(Tones(Labels("¿Dónde vives?")), std::vector<std::string>{"L"});
  EXPECT_EQ(Tones(Labels("Hola, buenos días.")), (std::vector<std::string>{"L*", "L"}));
  EXPECT_EQ(Tones(Labels("¿Quieres té, o café?")), (std::vector<std::string>{"L*", "L"}));
}

// The sounds that a rule looks at stand in different words, so the expected phones cannot come
// from looking up either word alone.
TEST_F(SpanishTest, PostLexicalRulesJoinWords) {
  struct Case {
    const char* text;
    const char* phones;
    const char* why;
  } cases[] = {
      {"un beso", "pau u m b e s o pau", "final n before b is m; the b stays b"},
      {"más dos", "pau m a z dh o s pau", "final s before d is z; the d is dh"},
      {"y ella", "pau j e lj a pau", "y before a vowel other than i is j"},
      {"y ir", "pau i i r pau", "y before i stays a vowel"},
      {"un gato", "pau u ng g a t o pau", "n before g is ng"},
      {"la boca", "pau l a bh o k a pau", "b after a vowel is bh"},
  };
  for (const Case& c : cases) EXPECT_EQ(Phones(Labels(c.text)), c.phones) << c.why;
}

// Here the stressed vowel carries a 1 ("k a1 lj e"), which the phones in the labels do not; there
// the stress is in the "/B:" field. "el" has no stressed vowel, and capitals give the same phones
// as small letters would.
TEST_F(SpanishTest, LexiconEntriesAndLetterToSoundAgree) {
  struct Case {
    const char* word;
    const char* phones;
  } cases[] = {
      {"cero", "th e1 r o"},        {"niño", "n i1 ni o"},
      {"queso", "k e1 s o"},        {"guerra", "g e1 rr a"},
      {"calle", "k a1 lj e"},       {"canción", "k a n th j o1 n"},
      {"reloj", "rr e l o1 h"},     {"pingüino", "p i n g w i1 n o"},
      {"examen", "e k s a1 m e n"}, {"el", "e l"},
      {"MESA", "m e1 s a"},
  };
  cst_lexicon* lex = es_lex_init();
  for (const Case& c : cases) {
    // The lexicon is asked in Latin-1, so an ñ or ó is one byte, not the two of the UTF-8 source
    // text.
    cst_val* v = lex_lookup(lex, Latin1(c.word).c_str(), nullptr, nullptr);
    std::string s;
    for (const cst_val* p = v; p != nullptr; p = val_cdr(p))
      s += (s.empty() ? "" : " ") + std::string(val_string(val_car(p)));
    // The list belongs to the caller; its strings are already copied into `s`, so it can go before
    // the comparison.
    delete_val(v);
    EXPECT_EQ(s, c.phones) << c.word;
  }
}

TEST_F(SpanishTest, WrongLanguageEmptyAndLongText) {
  ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
  EXPECT_EQ(LANGUAGE_ERR_WRONG_LANGUAGE, spanish::Initialize());
  // The language is put back and the module initialised again, which leaves it ready for the tests
  // that follow.
  ARBITER_Get()->eLanguage = ZNT_LANG_SPANISH;
  ASSERT_EQ(0, spanish::Initialize());
  // A text with nothing to say (empty, spaces, control bytes, punctuation alone) queues no label,
  // not even a pause, and is reported as nothing to speak.
  for (const char* empty : {"", "   ", "\x01\x02\x03", "\x01 \x7F\t\x1B", " . , "}) {
    int r = -1;
    EXPECT_EQ(Labels(empty, &r), std::vector<std::string>{}) << ::testing::PrintToString(empty);
    EXPECT_EQ(LANGUAGE_ERR_ANALYSIS, r) << ::testing::PrintToString(empty);
  }
  std::string longText;
  for (int i = 0; i < 200; ++i) longText += "palabra ";
  longText += std::string(500, '7');
  // A loose bound: more labels than the 200 words, where "palabra" alone has seven letters, each
  // with a sound of its own.
  EXPECT_GT(Labels(longText).size(), 200u);
}

TEST_F(SpanishTest, OddTokensAreSpokenWithoutHarm) {
  const char* texts[] = {"¿¿??",
                         "$",
                         "£",
                         "¤",
                         "1.2.3.4",
                         "12:",
                         ":00",
                         "24:00",
                         "25:00",
                         "000000000000000000000",
                         "%",
                         "-",
                         "--",
                         "a-",
                         "-a",
                         "....",
                         "¡Hola!",
                         "1,",
                         ",5",
                         "5e",
                         "1e5",
                         "$1,5 millones",
                         "1ª.",
                         "ÿ",
                         "S.A",
                         "Y.",
                         "y",
                         "a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p-q-r-s-t-u-v-w-x-y-z",
                         "31/12/1999",
                         "1999-12-31",
                         "12.31.1999",
                         "1,999usd",
                         "abc1def2ghi3",
                         "\xff\xfe",
                         "日本"};
  // Only the return code matters here: the token is either spoken or reported as nothing to speak,
  // and the labels are thrown away.
  for (const char* t : texts) {
    int r = -1;
    Labels(t, &r);
    EXPECT_TRUE(r == 0 || r == LANGUAGE_ERR_ANALYSIS) << t;
  }
}

// What is not Spanish text is not spoken: bytes of another encoding and control characters leave
// the labels as they are without them, and a full stop left alone by dropped characters closes
// the word before it instead of being read out.
TEST_F(SpanishTest, BytesThatAreNotTextAreNotSpoken) {
  const std::string clean = "gire a la derecha en la calle.";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      // "中山路" in GBK, then in UTF-8 before the full stop.
      {"GBK bytes", "gire a la derecha \xD6\xD0\xC9\xBD\xC2\xB7 en la calle."},
      {"dropped characters before the full stop",
       "gire a la derecha en la calle \xE4\xB8\xAD\xE5\xB1\xB1\xE8\xB7\xAF."},
      {"control characters",
       "gire a la\x01\x02\x1b\x7f derecha en la calle" + std::string(3100, '\x01') + "."},
      {"C1 control characters", "gire a la \xC2\x85\xC2\x9F derecha en la calle."},
      {"stray trail and lead bytes", "gire a la \x80\xBF\xC4 derecha en la calle."},
  };
  // Whole labels are compared, not just phones, so a dropped character that still counted as a
  // word or shifted a position would show.
  const std::vector<std::string> expected = Labels(clean);
  // With an empty reference, a case that said nothing at all would pass.
  ASSERT_FALSE(expected.empty());
  for (const auto& c : cases) EXPECT_EQ(expected, Labels(c.text)) << c.name;
  // Punctuation alone at the start of the text has no word to close: dropped.
  EXPECT_EQ(Labels("hola."), Labels(". , hola."));
}

// Put in the place of the voice's post-lexical function, so the error comes up in the middle of an
// analysis.
cst_utterance* FailingPostlex(cst_utterance* u) {
  val_string(val_int_n(3));  // a string read of an integer value: the library's error path
  return u;
}

cst_utterance* FailingUttInit(cst_utterance* u, cst_voice*) {
  val_string(val_int_n(3));
  return u;
}

// Each half breaks one hook of the shared voice, expects a failure with no labels and no current
// utterance, then mends the hook and speaks the same text. That last step shows that a failed
// analysis does not spoil the next one.
TEST_F(SpanishTest, LibraryErrorsBecomeAnalysisFailures) {
  cst_voice* v = spanish::Voice();
  ASSERT_NE(nullptr, v);
  const cst_val* saved = feat_val(v->features, "postlex_func");
  ASSERT_NE(nullptr, saved);
  // The function pointer is read out before feat_set replaces the feature, because the old value
  // may be freed with it; `saved` is not used after that.
  cst_uttfunc good = val_uttfunc(saved);
  feat_set(v->features, "postlex_func", uttfunc_val(FailingPostlex));
  int r = 0;
  EXPECT_TRUE(Labels("Hola.", &r).empty());
  EXPECT_EQ(LANGUAGE_ERR_ANALYSIS, r);
  EXPECT_EQ(nullptr, spanish::CurrentUtterance());
  // Without this every later test on the shared voice would fail.
  feat_set(v->features, "postlex_func", uttfunc_val(good));
  EXPECT_FALSE(Labels("Hola.").empty());

  // The same while the utterance is set up for the voice (its start-up hook), before any module
  // of the chain runs.
  v->utt_init = FailingUttInit;
  EXPECT_TRUE(Labels("Hola.", &r).empty());
  EXPECT_EQ(LANGUAGE_ERR_ANALYSIS, r);
  EXPECT_EQ(nullptr, spanish::CurrentUtterance());
  v->utt_init = nullptr;
  EXPECT_FALSE(Labels("Hola.").empty());
}

}  // namespace
