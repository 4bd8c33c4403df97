// Model lookup: the glob matcher against a reference, phone classes, voiced weights, the pdf
// readers of every storage form, and tree walks over the synthetic voice.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "arbiter.h"
#include "backend_fixture.h"
#include "pstream.h"
#include "synthetic_voice.h"
#include "voice_writer.h"

namespace {

using znt::testing::LoadedVoice;
namespace syn = znt::synthetic;
namespace vw = znt::voicewriter;

// Dynamic-programming glob, the reference for every shape of pattern.
bool Reference(const std::string& p, const std::string& s) {
  // m[i][j] tells whether the first i pattern characters match the first j label characters. The
  // extra row and column stand for the empty prefixes.
  std::vector<std::vector<bool>> m(p.size() + 1, std::vector<bool>(s.size() + 1, false));
  m[0][0] = true;
  for (size_t i = 1; i <= p.size(); ++i) {
    // An empty label is matched only by a pattern prefix made of nothing but stars.
    m[i][0] = m[i - 1][0] && p[i - 1] == '*';
    for (size_t j = 1; j <= s.size(); ++j) {
      // A star either matches nothing (drop it, row i - 1) or takes one more label character (stay
      // in row i, column j - 1).
      if (p[i - 1] == '*')
        m[i][j] = m[i - 1][j] || m[i][j - 1];
      else
        m[i][j] = m[i - 1][j - 1] && (p[i - 1] == '?' || p[i - 1] == s[j - 1]);
    }
  }
  return m[p.size()][s.size()];
}

TEST(ModelPatterns, TableOfPatterns) {
  const std::string a = "x^pau-a+b=c/A:1";
  const std::string ab = "x^pau-ab+c=d/A:1";
  const struct {
    const char* pattern;
    // A reference, so the strings a and ab must outlive the table.
    const std::string& label;
    int match;
  } cases[] = {
      {"*-a+*", a, 1},
      {"*-a+*", ab, 0},  // one-letter phone, not a longer one
      {"*-?+*", a, 1},
      {"*-?+*", ab, 0},  // any one-letter phone
      {"*^p?u-*", a, 1},
      {"*^p?x-*", a, 0},  // "?" inside a field
      {"x^pau-a+b=c/A:1", a, 1},
      {"x^pau-a+b=c/A:", a, 0},  // no star: the whole label
      {"*-a*/A:1", a, 1},
      {"*-a*/A:2", a, 0},  // lead and middle star, long middle run
      {"*-ab*:1", ab, 1},
      {"*-ab*:1", a, 0},
      {"x^*", a, 1},
      {"x^?au*", a, 1},
      {"y^*", a, 0},
      {"*/A:1", a, 1},
      {"*?:1", a, 1},
      {"*/A:2", a, 0},
      {"*", a, 1},
      {"**", a, 1},
      {"*a+b=c/A:1x*", a, 0},
      {"*0123456789abcdefghijklmnopqrstuvwxyz", a, 0},  // label shorter than the suffix
      {"0123456789abcdefghijklmnopqrstuvwxyz*", a, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MODEL_PatternMatch(c.pattern, c.label.c_str()), c.match)
        << c.pattern << " vs " << c.label;
    // The reference is held to the same expected values, so the random comparison below rests on a
    // matcher that has itself been checked.
    EXPECT_EQ(Reference(c.pattern, c.label), c.match != 0) << c.pattern;
  }
  // Edge cases: a star accepts an empty label, "?" needs one character, and a null pattern matches
  // nothing. Null cannot go through the table, whose loop also builds a std::string from each
  // pattern.
  EXPECT_EQ(MODEL_PatternMatch("*", ""), 1);
  EXPECT_EQ(MODEL_PatternMatch("?", ""), 0);
  EXPECT_EQ(MODEL_PatternMatch(nullptr, "a"), 0);
}

TEST(ModelPatterns, ShortcutsAndGeneralMatcherAgreeWithTheReference) {
  // The fixed seed makes every run draw the same pairs, so a failure can be repeated.
  std::mt19937 rng(7);
  const char kPatternChars[] = "ab*?";
  for (int n = 0; n < 20000; ++n) {
    std::string p, s;
    // Patterns have 0 to 6 characters and labels 0 to 7, so empty strings on either side are drawn
    // too. With only two letters in the labels, matches are frequent enough to test both answers.
    const int pl = rng() % 7, sl = rng() % 8;
    for (int i = 0; i < pl; ++i) p += kPatternChars[rng() % 4];
    for (int i = 0; i < sl; ++i) s += "ab"[rng() % 2];
    ASSERT_EQ(MODEL_PatternMatch(p.c_str(), s.c_str()) != 0, Reference(p, s))
        << "'" << p << "' vs '" << s << "'";
  }
}

TEST(ModelPatterns, QuestionMatchesWhenAnyPatternDoes) {
  // The list is linked by hand, so the tail has to exist before the head that points to it.
  // "x^x-b+x=x" fails the head and matches only the tail, which shows that the whole chain is
  // tried.
  Pattern second{"*-b+*", nullptr};
  Pattern first{"*-a+*", &second};
  Question q{"C-ab", &first, nullptr};
  Question none{"None", nullptr, nullptr};
  EXPECT_EQ(MODEL_QuestionMatch(&q, "x^x-b+x=x"), 1);
  EXPECT_EQ(MODEL_QuestionMatch(&q, "x^x-c+x=x"), 0);
  EXPECT_EQ(MODEL_QuestionMatch(&none, "x^x-b+x=x"), 0);
}

// The class depends on the language as well as the phone: "x^x-a+x" is 1 in Korean, 0 in Spanish
// and 2 in Chinese and German. A label without a dash still gets a class, 1 in Korean and 2 in
// Spanish.
TEST(ModelPhoneClass, ByLanguage) {
  const struct {
    uint32_t language;
    const char* label;
    int cls;
  } cases[] = {
      {ZNT_LANG_KOREAN, "x^x-a+x", 1},       {ZNT_LANG_KOREAN, "x^x-aa+x", 0},
      {ZNT_LANG_KOREAN, "x^x-nx:x", 2},      {ZNT_LANG_KOREAN, "x^x-g@x", 2},
      {ZNT_LANG_KOREAN, "x^x-abc+x", 1},     {ZNT_LANG_KOREAN, "nodash", 1},
      {ZNT_LANG_US_ENGLISH, "x^x-axr+x", 0}, {ZNT_LANG_US_ENGLISH, "x^x-pau+x", 1},
      {ZNT_LANG_US_ENGLISH, "x^x-axh+x", 1}, {ZNT_LANG_US_ENGLISH, "x^x-l+x", 0},
      {ZNT_LANG_US_ENGLISH, "x^x-m+x", 2},   {ZNT_LANG_US_ENGLISH, "x^x-ng+x", 2},
      {ZNT_LANG_US_ENGLISH, "x^x-iy+x", 0},  {ZNT_LANG_US_ENGLISH_DICT, "x^x-s+x", 1},
      {ZNT_LANG_SPANISH, "x^x-a+x", 0},      {ZNT_LANG_SPANISH, "x^x-s+x", 1},
      {ZNT_LANG_SPANISH, "x^x-ch+x", 1},     {ZNT_LANG_SPANISH, "x^x-rr+x", 2},
      {ZNT_LANG_SPANISH, "nodash", 2},       {ZNT_LANG_CHINESE, "x^x-a+x", 2},
      {ZNT_LANG_GERMAN, "x^x-a+x", 2},
  };
  // The language is engine-wide state that other tests read. The loop uses EXPECT, not ASSERT, so
  // a mismatch cannot return before the language is restored.
  const uint32_t saved = ARBITER_Get()->eLanguage;
  for (const auto& c : cases) {
    ARBITER_Get()->eLanguage = c.language;
    EXPECT_EQ(MODEL_PhoneClass(c.label), c.cls) << c.language << " " << c.label;
  }
  ARBITER_Get()->eLanguage = saved;
}

// A label buffer reused for another label (as the queue's freed copies are) must not answer
// the previous label's class.
TEST(ModelPhoneClass, CacheFollowsTheTextNotTheAddress) {
  const uint32_t saved = ARBITER_Get()->eLanguage;
  ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
  char label[64];
  std::strcpy(label, "x^x-aa+s=x");
  EXPECT_EQ(MODEL_PhoneClass(label), 0);
  // "aa" is still in the text but has moved to the left of the dash; the phone that counts is now
  // "s", so the class must change from 0 to 1.
  std::strcpy(label, "x^aa-s+x=x");
  EXPECT_EQ(MODEL_PhoneClass(label), 1);
  ARBITER_Get()->eLanguage = ZNT_LANG_CHINESE;  // same text, other language
  EXPECT_EQ(MODEL_PhoneClass(label), 2);
  ARBITER_Get()->eLanguage = saved;
}

// Class 0 lifts 0.4 to 0.9 but keeps 0.7; class 1 lowers 0.7 to 0.3 but keeps 0.4; class 2 leaves
// 0.4 alone. Weights outside 0 to 1, such as 1.5, come back as -1.
TEST(ModelVoicedWeight, AdjustedByClass) {
  EXPECT_FLOAT_EQ(MODEL_AdjustVoicedWeight(0.4f, 0), 0.9f);
  EXPECT_FLOAT_EQ(MODEL_AdjustVoicedWeight(0.4f, 1), 0.4f);
  EXPECT_FLOAT_EQ(MODEL_AdjustVoicedWeight(0.4f, 2), 0.4f);
  EXPECT_FLOAT_EQ(MODEL_AdjustVoicedWeight(0.7f, 1), 0.3f);
  EXPECT_FLOAT_EQ(MODEL_AdjustVoicedWeight(0.7f, 0), 0.7f);
  EXPECT_FLOAT_EQ(MODEL_AdjustVoicedWeight(1.5f, 0), -1.0f);
  EXPECT_FLOAT_EQ(MODEL_AdjustVoicedWeight(-1.0f, 0), -1.0f);
}

// The synthetic voice's trees lead every phone to its own pdfs, in memory and on disk alike.
TEST(ModelLookup, TreesFindEachPhonesPdfs) {
  for (bool onDisk : {false, true}) {
    LoadedVoice voice(syn::BuildVoiceSpec(), ZNT_LANG_US_ENGLISH, onDisk);
    ASSERT_EQ(voice.loadResult(), 0);
    for (const syn::PhoneSpec& p : syn::Phones()) {
      // Index 1 picks the middle label, so each phone is looked up with a pause on both sides.
      const std::string label = syn::Labels({"pau", p.name, "pau"})[1];
      float means[5], vars[5];
      MODEL_CopyDurations(label.c_str(), means, vars);
      for (int s = 0; s < 5; ++s)
        EXPECT_NEAR(0.9f * means[s], p.frames[s], 1e-3) << p.name << " disk " << onDisk;
      float lf0[3], prec[3], weight = 0;
      MODEL_CopyParameters(label.c_str(), lf0, prec, &weight, PSTREAM_LOGF0, 4);
      // Engine states are numbered from 2, so state 4 is the third of five, index 2 in the
      // synthetic voice.
      EXPECT_NEAR(lf0[0], syn::StateLogF0(2), 2e-3);
      EXPECT_NEAR(prec[0], 100.0f, 0.1f);
      const int cls = MODEL_PhoneClass(label.c_str());
      // The copied weight has already been through the class adjustment, so the expectation
      // applies the same adjustment to the stored 1 or 0.
      EXPECT_FLOAT_EQ(weight, MODEL_AdjustVoicedWeight(p.voiced ? 1.0f : 0.0f, cls));
      const std::vector<float> mcep = syn::MelCepstrum(p);
      float spec[75], sprec[75];
      MODEL_CopyParameters(label.c_str(), spec, sprec, nullptr, PSTREAM_SPECTRUM, 2);
      // Only the 25 static means are compared, not the dynamic ones behind them. The tolerance
      // grows with the value: a coefficient of 4 may be off by 0.01.
      for (int j = 0; j < 25; ++j) EXPECT_NEAR(spec[j], mcep[j], 2e-3 * (1 + std::fabs(mcep[j])));
    }
    // A state without a tree names no pdf: zeros, weight -1.
    int32_t cls = -1;
    // The five states are 2 to 6, so 7 has no tree. The phone class is still filled in, changing
    // from -1 to the 0 of "aa".
    const PdfRef none = MODEL_GetParameterPdf("x^x-aa+x=x", PSTREAM_SPECTRUM, 7, &cls);
    EXPECT_EQ(cls, 0);
    EXPECT_EQ(MODEL_PdfMean(MODEL_GetpParameterModel(0), none, 0), 0.0f);
    EXPECT_EQ(MODEL_PdfVoicedWeight(MODEL_GetpParameterModel(1), none), -1.0f);
    EXPECT_EQ(MODEL_bUseGv(0), 1);
    EXPECT_NEAR(MODEL_GetGvMean(0, 3), 0.01f, 1e-5);
    EXPECT_NEAR(MODEL_GetGvVariance(2, 4), 100.0f, 0.05f);
  }
}

// Codebook voices: durations scaled by 0.9, variances served as precisions, the weight from the
// linear table; the on-disk forms read the same values.
TEST(ModelLookup, CodebookFormsInMemoryAndOnDisk) {
  vw::VoiceSpec spec = vw::SampleVoice(vw::Encoding::kCodebook);
  const std::string label = "x^x-a+x=x";  // the vowel question: pdf 1 of each tree
  float expectDur[5], expectVar[5];
  // A duration pdf holds five means followed by five variances, and the 0.9 applies to both
  // halves.
  for (int j = 0; j < 5; ++j) {
    expectDur[j] = 0.9f * spec.trees[0][0].pdfs[0][j];
    expectVar[j] = 0.9f * spec.trees[0][0].pdfs[0][5 + j];
  }
  // Here means and variances alternate, mean j at 2j and its variance at 2j + 1, with the voicing
  // weight last at index 6.
  const std::vector<float>& lf0 = spec.trees[2][2].pdfs[0];  // state 4
  for (bool onDisk : {false, true}) {
    LoadedVoice voice(spec, ZNT_LANG_US_ENGLISH, onDisk);
    ASSERT_EQ(voice.loadResult(), 0);
    float m[75], v[75], w = 0;
    MODEL_CopyDurations(label.c_str(), m, v);
    for (int j = 0; j < 5; ++j) {
      EXPECT_FLOAT_EQ(m[j], expectDur[j]);
      EXPECT_FLOAT_EQ(v[j], expectVar[j]);
    }
    MODEL_CopyParameters(label.c_str(), m, v, &w, PSTREAM_LOGF0, 4);
    for (int j = 0; j < 3; ++j) {
      EXPECT_FLOAT_EQ(m[j], lf0[2 * j]);
      // A stored variance of 0.02, for example, would be returned as 50.
      EXPECT_FLOAT_EQ(v[j], 1.0f / lf0[2 * j + 1]);
    }
    // This reads the weight as stored, without the class adjustment, and allows an error of one
    // 255th.
    EXPECT_NEAR(MODEL_PdfVoicedWeight(MODEL_GetpParameterModel(1),
                                      MODEL_GetParameterPdf(label.c_str(), 1, 4, nullptr)),
                lf0[6], 1.0 / 255);
    // The global variance entry holds 25 means and then 25 variances, so v[24] is element 49.
    // Unlike the pdf variances above, these are compared without inversion.
    MODEL_CopyGvs(m, v, 0);
    EXPECT_NEAR(m[0], spec.gv[0][0], 1e-4);
    EXPECT_NEAR(v[24], spec.gv[0][49], 1e-4);
  }
}

// Peaks of the synthetic vowels' mel-cepstral envelopes sit at their first two formants.
TEST(SyntheticVoice, MelCepstralEnvelopeKeepsTheFormants) {
  for (const char* name : {"aa", "iy", "uw", "eh", "ow"}) {
    const syn::PhoneSpec& p = *syn::FindPhone(name);
    const std::vector<float> mcep = syn::MelCepstrum(p);
    for (int f = 0; f < 2; ++f) {
      const double target = p.formants[f].hz;
      double best = 0, bestHz = 0;
      for (double hz = target - 200; hz <= target + 200; hz += 5) {
        const double a = syn::MelCepstrumLogAmplitude(mcep, hz);
        // bestHz == 0 marks the first step; best cannot serve for that, because a log amplitude
        // may be negative and would never beat its initial 0.
        if (bestHz == 0 || a > best) best = a, bestHz = hz;
      }
      // With 5 Hz steps the peak found may lie at most six steps from the formant.
      EXPECT_NEAR(bestHz, target, 31.25) << name << " F" << f + 1;
      // The envelope must also have fallen 250 Hz above the formant, a point just outside the
      // searched range.
      EXPECT_GT(best, syn::MelCepstrumLogAmplitude(mcep, target + 250)) << name << " F" << f + 1;
    }
  }
}

}  // namespace
