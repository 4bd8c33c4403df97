// Numbers written in digits, read by the English module: every way an application writes one is
// read as that number, in one breath (no pause inside), and digit strings are cardinals before a
// unit or after a quantity word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "label_capture.h"
#include "usenglish.h"

namespace {

class EnglishNumbersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
    ASSERT_EQ(0, usenglish::Initialize());
  }
  static void TearDownTestSuite() { usenglish::Finalize(); }

  // The words of a sentence and the pauses it holds, through the module's analysis.
  struct Reading {
    std::string words;
    int pauses = 0;
  };
  static Reading Read(const std::string& text) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    Reading out;
    EXPECT_EQ(0, usenglish::Process(buf.data(), int(text.size()))) << text;
    if (cst_utterance* u = usenglish::CurrentUtterance()) {
      for (cst_item* w = relation_head(utt_relation(u, "Word")); w != nullptr; w = item_next(w))
        out.words += std::string(out.words.empty() ? "" : " ") + item_feat_string(w, "name");
      for (cst_item* s = relation_head(utt_relation(u, "Segment")); s != nullptr; s = item_next(s))
        out.pauses += std::string(item_feat_string(s, "name")) == "pau";
    }
    usenglish::Clean();
    LABEL_Finalize();
    return out;
  }
};

// English cardinal of 0 to 9,999, as an independent reference.
std::string Cardinal(int n) {
  static const char* const kOnes[] = {"zero",    "one",     "two",       "three",    "four",
                                      "five",    "six",     "seven",     "eight",    "nine",
                                      "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                      "fifty", "sixty", "seventy", "eighty", "ninety"};
  if (n < 20) return kOnes[n];
  std::string out;
  auto add = [&out](const std::string& w) { out += (out.empty() ? "" : " ") + w; };
  if (n >= 1000) add(std::string(kOnes[n / 1000]) + " thousand");
  if (n % 1000 >= 100) add(std::string(kOnes[n % 1000 / 100]) + " hundred");
  const int rest = n % 100;
  if (rest >= 20) {
    add(kTens[rest / 10]);
    if (rest % 10 != 0) add(kOnes[rest % 10]);
  } else if (rest > 0) {
    add(kOnes[rest]);
  }
  return out;
}

TEST_F(EnglishNumbersTest, EveryNumberBeforeMetresIsACardinalInOneBreath) {
  for (int n = 0; n <= 9999; ++n) {
    const Reading r = Read("In " + std::to_string(n) + " metres");
    ASSERT_EQ("in " + Cardinal(n) + " metres", r.words) << n;
    // One pause before the sentence and one after it, none inside.
    ASSERT_EQ(2, r.pauses) << n;
  }
}

TEST_F(EnglishNumbersTest, WrittenFormsReadAsTheirNumber) {
  const struct {
    const char* text;
    const char* words;
  } cases[] = {
      // Digit strings: cardinals up to three digits, before units and after quantity words.
      {"In 750", "in seven hundred fifty"},
      {"374 people came", "three hundred seventy four people came"},
      {"about 2375 cars", "about two thousand three hundred seventy five cars"},
      {"over 12000 people", "over twelve thousand people"},
      // Codes and telephone numbers digit by digit.
      {"Dial 0800 now", "dial zero eight zero zero now"},
      {"Call 5551234 now", "call five five five one two three four now"},
      {"Call 555-1234 now", "call five five five one two three four now"},
      {"Call 1-800-555-0199 now", "call one eight zero zero five five five zero one nine nine now"},
      // Separators, decimals, negatives.
      {"Go 2,375 metres", "go two thousand three hundred seventy five metres"},
      {"It is 1,250,000 now", "it is one million two hundred fifty thousand now"},
      {"Go 3.5 km now", "go three point five kilometers now"},
      {"It is -374 degrees", "it is minus three hundred seventy four degrees"},
      // The no-break space, thin spaces, en dash and minus sign of typeset numbers.
      {"Go 750\xC2\xA0m now", "go seven hundred fifty meters now"},
      {"Go 750\xE2\x80\xAFkm now", "go seven hundred fifty kilometers now"},
      {"From 10\xE2\x80\x93"
       "20 km away",
       "from ten to twenty kilometers away"},
      {"It is \xE2\x88\x92"
       "5 degrees",
       "it is minus five degrees"},
      // Units written after a number or glued to it.
      {"Drive at 50 km/h now", "drive at fifty kilometers per hour now"},
      {"Drive at 80km/h now", "drive at eighty kilometers per hour now"},
      {"Drive at 30 mph now", "drive at thirty miles per hour now"},
      {"Go 750m now", "go seven hundred fifty meters now"},
      {"Go 1 km now", "go one kilometer now"},
      {"Go 500 ft now", "go five hundred feet now"},
      {"It is 374% done", "it is three hundred seventy four percent done"},
      {"It is 12.5% done", "it is twelve point five percent done"},
      // Ranges.
      {"In 374-392 metres", "in three hundred seventy four to three hundred ninety two metres"},
      {"From 10-20 km away", "from ten to twenty kilometers away"},
      // Clock times, with and without the morning and evening letters.
      {"At 10:30 now", "at ten thirty now"},
      {"At 10:05 now", "at ten oh five now"},
      {"At 10:30 a.m. turn left", "at ten thirty _a m turn left"},
      {"At 7pm go", "at seven p m go"},
      {"At 7 pm go", "at seven p m go"},
      {"At 10:30pm go", "at ten thirty p m go"},
      // Dates.
      {"On 12/25/2026 we go", "on december twenty fifth twenty twenty six we go"},
      {"On 2026-12-25 we go", "on december twenty fifth twenty twenty six we go"},
      {"On December 25, 2026 we go", "on december twenty fifth twenty twenty six we go"},
      {"On 25 December we go", "on twenty fifth december we go"},
      {"The year 1990 was good", "the year nineteen ninety was good"},
      // Ordinals.
      {"The 374th time", "the three hundred seventy fourth time"},
      {"The 1st and 23rd", "the first and twenty third"},
  };
  for (const auto& c : cases) {
    const Reading r = Read(c.text);
    EXPECT_EQ(c.words, r.words) << c.text;
    EXPECT_EQ(2, r.pauses) << c.text;
  }
}

}  // namespace
