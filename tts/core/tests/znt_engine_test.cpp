/*
 * Drives the engine's public calls against a fake set of stages, so that result codes, the
 * sentences sent to analysis and the sample count can be checked without real voice data. A
 * typical test sets up the fake, picks a language, then calls ZNTInitialize, ZNTInputText and
 * Drain in that order. Other tests look at the file path table and at the control record that the
 * voice controls write to. Paths, engine and control record are reached through free functions, so
 * tests in one process share them.
 */
#include "znt_engine.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "arbiter.h"
#include "engine_fakes.h"
#include "kq/log_capture.h"

namespace {

using znt::testing::FakeEngine;
using znt::testing::TestRoot;

// Runs the loop to the end of the text; returns every result in order.
std::vector<int> Drain(int limit = 1000) {
  std::vector<int> results;
  short frame[ZNT_FRAME_PERIOD];
  // The limit ends a loop that never reports the end of the text; the last result is then no final
  // code.
  for (int i = 0; i < limit; ++i) {
    int r = ZNTSynthesize(frame);
    results.push_back(r);
    // Frames (0), breath group ends (3) and sentence ends (2) keep the loop going. The end of the
    // text (1) or an error stops it, and is already in the list by then.
    if (r != 0 && r != ZNT_SENTENCE_DONE && r != ZNT_BREATH_GROUP_DONE) break;
  }
  return results;
}

TEST(ZNTSetLanguage, FormatsVoiceAndLanguagePaths) {
  const std::string system = TestRoot() + "/system/tts/lang_ZNT/";
  const std::string card = TestRoot() + "/mnt/sdcard/ZNT/";
  // The pointer is taken once and shows the new paths after each ZNTSet_Language, so the strings
  // have to be compared before the next call.
  const ModelFiles* mf = ARBITER_GetModelFiles();

  ZNTSet_Language(0, 101, ZNT_FOLDER_SYSTEM);
  EXPECT_EQ(std::string(mf->pszAmPath), system + "znt_ko_KR_m02.am");
  EXPECT_EQ(std::string(mf->pszSymbolPath), system + "znt_ko_KR.symbol");
  EXPECT_EQ(std::string(mf->pszPbiPath), system + "znt_ko_KR.pbi");
  EXPECT_EQ(mf->pszReservedPath, nullptr);

  ZNTSet_Language(512, 0, ZNT_FOLDER_CARD);
  EXPECT_EQ(std::string(mf->pszDtPath), card + "znt_zh_CN_f01.dt");
  EXPECT_EQ(std::string(mf->pszCartPath), card + "znt_zh_CN.cart");
  // Code 0 had set these two paths just before; a language without such files must clear them, or
  // the Korean ones would stay in force.
  EXPECT_EQ(mf->pszPbiPath, nullptr);
  EXPECT_EQ(mf->pszSymbolPath, nullptr);

  // Voice numbers without a name of their own fall back to f01: 7 under code 0, and 101 under code
  // 256, although code 0 maps 101 to m02. The code 0x10000100 is 256 with one high bit added,
  // which puts "dict" into the name.
  struct Case {
    uint32_t code;
    int voice;
    const char* cfg;
  } cases[] = {
      {0, 0, "znt_ko_KR_f01.cfg"},     {0, 1, "znt_ko_KR_f02.cfg"},
      {0, 100, "znt_ko_KR_m01.cfg"},   {0, 7, "znt_ko_KR_f01.cfg"},
      {256, 101, "znt_en_US_f01.cfg"}, {768, 0, "znt_de_DE_f01.cfg"},
      {1024, 0, "znt_es_ES_f01.cfg"},  {0x10000100, 0, "znt_en_US_dict_f01.cfg"},
  };
  for (const Case& c : cases) {
    ZNTSet_Language(c.code, c.voice, ZNT_FOLDER_SYSTEM);
    EXPECT_EQ(std::string(mf->pszCfgPath), system + c.cfg) << c.code << " " << c.voice;
    const bool frontEnd = c.code == 0;
    EXPECT_EQ(mf->pszPbPath != nullptr, frontEnd) << c.code;
  }
}

// A root whose voice paths the system would refuse (PATH_MAX bytes or more) leaves every path
// empty, so nothing is opened, and says so in the log. The root is read once per process, so the
// check runs in a process of its own.
TEST(ZNTSetLanguage, PathsPastTheSystemLimitAreRefusedWithAClearError) {
  // This style starts the test binary afresh instead of only forking, so a root already read by an
  // earlier test is not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports by exit code: 0 only if both paths are empty strings and the message was
  // logged. The log is static because a lambda without captures is what converts to the plain
  // callback pointer.
  EXPECT_EXIT(
      {
        const std::string root(PATH_MAX, 'r');
        setenv("TTSZNT_ROOT", root.c_str(), 1);
        static std::string log;
        kq_log_set_capture([](int, const char*, const char* msg, void*) { (log += msg) += "\n"; },
                           nullptr);
        ZNTSet_Language(256, 0, ZNT_FOLDER_CARD);
        kq_log_set_capture(nullptr, nullptr);
        const ModelFiles* mf = ARBITER_GetModelFiles();
        const bool refused = mf->pszAmPath[0] == '\0' && mf->pszDtPath[0] == '\0' &&
                             log.find("voice path too long") != std::string::npos;
        std::exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ZNTEngine, LoopWalksSentencesBreathGroupsAndFrames) {
  FakeEngine fake;
  fake.groups = 2;
  fake.frames = 2;
  ZNTSet_Language(256, 0, ZNT_FOLDER_SYSTEM);
  ASSERT_EQ(ZNTInitialize(), 0);
  short frame[ZNT_FRAME_PERIOD];
  // An initialised engine without text answers "no text", not "not ready".
  EXPECT_EQ(ZNTSynthesize(frame), ZNT_ERR_NO_TEXT);

  ASSERT_EQ(ZNTInputText("Hello there. Good day!"), 0);
  // Each group gives its two frames (0, 0) and then 3. After the second group comes 2 for the
  // sentence, and the next call finds no more text and gives 1.
  std::vector<int> expected = {0, 0, 3, 0, 0, 3, 2, 1};
  EXPECT_EQ(Drain(), expected);
  // A full stop ends no sentence outside Korean.
  EXPECT_EQ(fake.sentences, (std::vector<std::string>{"Hello there. Good day!"}));
  // Only the four frames count, 80 samples each; the calls that return 3, 2 and 1 add nothing.
  EXPECT_EQ(ZNTGetNumberOfGeneratedPcms(), 4 * 80);
  EXPECT_EQ(ZNTSynthesize(frame), ZNT_ERR_NO_TEXT);
}

TEST(ZNTEngine, CountsSamplesAndSkipsEmptyOrFailedSentences) {
  FakeEngine fake;
  fake.groups = 1;
  fake.frames = 3;
  // One analysis result per sentence, in order: the second one fails with 11100, the code that
  // skips a sentence.
  fake.processResults = {0, 11100, 0};
  ZNTSet_Language(256, 0, ZNT_FOLDER_SYSTEM);
  ASSERT_EQ(ZNTInitialize(), 0);
  ASSERT_EQ(ZNTInputText("One? Two? Three?"), 0);
  std::vector<int> results = Drain();
  // "Two?" leaves no trace in the results: the call that meets its failure goes straight on and
  // returns the first frame of "Three?". It was still handed to analysis, as the next check shows.
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 3, 2, 0, 0, 0, 3, 2, 1}));
  EXPECT_EQ(fake.sentences, (std::vector<std::string>{"One?", "Two?", "Three?"}));
  EXPECT_EQ(ZNTGetNumberOfGeneratedPcms(), 6 * 80);
  ZNTResetNumberOfGeneratedPcms();
  EXPECT_EQ(ZNTGetNumberOfGeneratedPcms(), 0);
}

TEST(ZNTEngine, SeparatorsOnlyEndTheTextAtOnce) {
  FakeEngine fake;
  ZNTSet_Language(256, 0, ZNT_FOLDER_SYSTEM);
  ASSERT_EQ(ZNTInitialize(), 0);
  // Nothing here can be spoken, so the first call already returns 1 and analysis is never asked.
  ASSERT_EQ(ZNTInputText(" . ?! ,\"\xE3\x80\x82\xE2\x80\x9D\n"), 0);
  EXPECT_EQ(Drain(), (std::vector<int>{1}));
  EXPECT_TRUE(fake.sentences.empty());
}

TEST(ZNTEngine, ErrorsReleaseTheTextAndFrameErrorsRetry) {
  FakeEngine fake;
  ZNTSet_Language(256, 0, ZNT_FOLDER_SYSTEM);
  ASSERT_EQ(ZNTInitialize(), 0);

  // An analysis error other than 11100 drops the rest of the text.
  fake.processResults = {777};
  ASSERT_EQ(ZNTInputText("First. Second? Third!"), 0);
  // The error is returned once, and the calls after it find no text: the second and third
  // sentences went with the first.
  EXPECT_EQ(Drain(), (std::vector<int>{777}));
  short frame[ZNT_FRAME_PERIOD];
  EXPECT_EQ(ZNTSynthesize(frame), ZNT_ERR_NO_TEXT);
  EXPECT_EQ(ZNTClearText(), nullptr);

  // A frame error is returned and the same step is tried again.
  fake.sentences.clear();
  fake.processResults.clear();
  fake.frames = 1;
  fake.frameError = 9005;
  ASSERT_EQ(ZNTInputText("Again?"), 0);
  // The first Drain stops at 9005, but the text stays in place, so a second Drain without new
  // input delivers the whole sentence. After an analysis error the caller has to supply the text
  // again; after a frame error it can simply call again.
  EXPECT_EQ(Drain(), (std::vector<int>{9005}));
  EXPECT_EQ(Drain(), (std::vector<int>{0, 3, 2, 1}));
}

TEST(ZNTEngine, InputTextRulesAndClearText) {
  FakeEngine fake;
  EXPECT_EQ(ZNTInputText("x"), ZNT_ERR_NOT_READY) << "nothing bound";
  ZNTSet_Language(256, 0, ZNT_FOLDER_SYSTEM);
  ASSERT_EQ(ZNTInitialize(), 0);
  EXPECT_EQ(ZNTInputText(""), ZNT_ERR_EMPTY_TEXT);
  EXPECT_EQ(ZNTInputText(nullptr), ZNT_ERR_EMPTY_TEXT);
  short frame[ZNT_FRAME_PERIOD];
  EXPECT_EQ(ZNTSynthesize(frame), ZNT_ERR_NO_TEXT) << "engine stays idle";

  // A new text abandons the one in progress.
  const char* first = "One? Two?";
  ASSERT_EQ(ZNTInputText(first), 0);
  // One frame is enough to start "One?"; "Two?" is still waiting when the new text arrives and
  // never reaches analysis.
  EXPECT_EQ(ZNTSynthesize(frame), 0);
  ASSERT_EQ(ZNTInputText("Three?"), 0);
  Drain();
  EXPECT_EQ(fake.sentences, (std::vector<std::string>{"One?", "Three?"}));

  // Clearing drops the rest: the next sentence request ends the text.
  const char* text = "Four? Five?";
  ASSERT_EQ(ZNTInputText(text), 0);
  // EXPECT_EQ compares addresses here: the caller gets back the very pointer it passed in.
  EXPECT_EQ(ZNTClearText(), text);
  // Clearing still reports the end of the text once, unlike an analysis error, after which the
  // next call says "no text".
  EXPECT_EQ(Drain(), (std::vector<int>{1}));

  ZNTFinalize();
  EXPECT_EQ(ZNTInputText("x"), ZNT_ERR_NOT_READY);
  EXPECT_EQ(ZNTSynthesize(frame), ZNT_ERR_NOT_READY);
}

// One splitter case: the text, the language it is read in and the sentences that must reach
// analysis, in order. The name only labels a failure.
struct SplitCase {
  const char* name;
  uint32_t language;
  std::string text;
  std::vector<std::string> sentences;
};

TEST(ZNTEngine, SentenceSplitter) {
  std::string syllables;  // 120 Hangul syllables (U+AC00), no space
  // These 360 bytes are below the 512 limit, yet code 0 cuts them into three pieces of 102 bytes
  // (34 syllables) and a rest of 54 (18 syllables): Korean runs are cut sooner.
  for (int i = 0; i < 120; ++i) syllables += "\xEA\xB0\x80";
  const std::string ldq = "\xE2\x80\x9C", rdq = "\xE2\x80\x9D";
  // Over-long runs are cut into sentences of at most 512 bytes: after the last full stop that a
  // space follows, else after a comma, else at a space, else after a whole character.
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  // Each sentence takes 15 bytes: 34 * 15 = 510 fits, 35 * 15 = 525 does not. The 80 are therefore
  // cut as 34 + 34 + 12.
  const std::string stops = repeat("Turn left now. ", 80);                  // 34 fit in 512 bytes
  const std::string stop34 = repeat("Turn left now. ", 34).substr(0, 509);  // its last space goes
  // With the comma and space the whole text has 299 + 2 + 299 = 600 bytes. The comma wins although
  // a later space would allow a longer first piece.
  const std::string words = repeat("word ", 60).substr(0, 299);
  // A cut at exactly 512 would split a character, as 170 * 3 = 510 leaves 2 bytes over. The pieces
  // hold 170, 170 and 60 characters.
  const std::string hanzi = repeat("\xE4\xBD\xA0", 400);  // 170 whole characters in 512 bytes
  // "AB. CD" appears under two languages to show that the full stop splits only in Korean, where
  // the piece also keeps its space. An opening curly quote inside a text ends the sentence and
  // stays with it, while a closing one does not end it. A newline and "[sp1]" end a sentence and
  // are dropped.
  const SplitCase cases[] = {
      {"long paragraph cut at full stops",
       256,
       stops.substr(0, stops.size() - 1),
       {stop34, stop34, repeat("Turn left now. ", 12).substr(0, 179)}},
      {"long clause cut at its comma", 1024, words + ", " + words, {words + ",", words}},
      {"long run of digits",
       256,
       std::string(1200, '7'),
       {std::string(512, '7'), std::string(512, '7'), std::string(176, '7')}},
      {"long run of characters",
       512,
       hanzi,
       {hanzi.substr(0, 510), hanzi.substr(510, 510), hanzi.substr(1020)}},
      {"korean full stop and space", 0, "AB. CD", {"AB. ", "CD"}},
      {"english full stop", 256, "AB. CD", {"AB. CD"}},
      {"korean full stop at the end", 0, "AB.", {"AB."}},
      {"long korean run",
       0,
       syllables,
       {syllables.substr(0, 102), syllables.substr(102, 102), syllables.substr(204, 102),
        syllables.substr(306)}},
      {"opening curly quote skipped", 256, ldq + "Hi", {"Hi"}},
      {"curly quote inside ends", 256, "Hi" + ldq + "there", {"Hi" + ldq, "there"}},
      {"closing curly quote kept", 256, "Hi" + rdq + "there", {"Hi" + rdq + "there"}},
      {"newline dropped", 256, "Line one\nLine two", {"Line one", "Line two"}},
      {"end marker", 256, "Wait[sp1]", {"Wait"}},
      {"ideographic stop",
       512,
       "\xE4\xBD\xA0\xE3\x80\x82\xE5\xA5\xBD",
       {"\xE4\xBD\xA0\xE3\x80\x82", "\xE5\xA5\xBD"}},
  };
  for (const SplitCase& c : cases) {
    FakeEngine fake;
    // The language comes from the loaded voice here, without a call to ZNTSet_Language.
    fake.languageOnLoad = c.language;
    // Without frames the loop does little more than split the text.
    fake.frames = 0;
    ASSERT_EQ(ZNTInitialize(), 0) << c.name;
    ASSERT_EQ(ZNTInputText(c.text.c_str()), 0) << c.name;
    Drain();
    EXPECT_EQ(fake.sentences, c.sentences) << c.name;
  }
}

TEST(ZNTEngine, InitializeBindsTheModuleByTheLoadedLanguage) {
  // Code 768 has file names in the path test but no module, so its voice loads and has to be
  // unloaded again.
  struct Case {
    uint32_t language;
    int result;
  } cases[] = {{0, 0}, {256, 0}, {512, 0}, {1024, 0}, {0x10000100, 0}, {768, ZNT_ERR_NO_MODULE}};
  for (const Case& c : cases) {
    FakeEngine fake;
    fake.languageOnLoad = c.language;
    EXPECT_EQ(ZNTInitialize(), c.result) << c.language;
    EXPECT_EQ(fake.loaded, c.result == 0) << "a failed initialisation unloads the voice";
    short frame[ZNT_FRAME_PERIOD];
    if (c.result != 0) {
      EXPECT_EQ(ZNTSynthesize(frame), ZNT_ERR_NOT_READY);
    }
  }
  FakeEngine fake;
  // A load error comes back unchanged, and no module is bound after it.
  fake.loadResult = 102;
  EXPECT_EQ(ZNTInitialize(), 102);
  EXPECT_EQ(ZNTInputText("x"), ZNT_ERR_NOT_READY);
}

TEST(ZNTEngine, FailedModuleInitializationIsFinalizedAndCanBeRetried) {
  FakeEngine fake;
  fake.languageOnLoad = 512;
  fake.initFailures = 1;
  EXPECT_EQ(ZNTInitialize(), 11005);
  EXPECT_FALSE(fake.moduleRecord) << "the module was finalised after its failure";
  EXPECT_EQ(ZNTInitialize(), 0) << "a second attempt is not blocked by the first";
  // Accepted text proves that the retry bound a module, since an unbound engine answers
  // ZNT_ERR_NOT_READY.
  ASSERT_EQ(ZNTInputText("Ni hao?"), 0);
}

TEST(ZNTEngine, VoiceControls) {
  // The control record is shared, so it is copied here and put back at the end. The checks in
  // between are all EXPECT, which do not leave the test early and skip the restore.
  CtrlParam saved = *ARBITER_GetCtrlParam();
  CtrlParam* c = ARBITER_GetCtrlParam();
  ARBITER_DefaultCtrlParam(c);
  c->fPeriodStepDown = 2.0f;
  c->fPeriodStepUp = -1.0f;
  c->fBasePeriodOffset = 0.5f;

  // Rate points beyond 50 and 200 count a quarter step each.
  const struct {
    int rate;
    // Above 100 each point takes off 0.004, below 100 it adds 0.016. Rate 500 makes 100 + 300 / 4
    // = 175 steps, so 1 - 0.7 = 0.3. Rate 150 is a case of its own and counts as 65 steps, while
    // 151 counts as 51.
    float speed;
  } speeds[] = {{150, 1.0f - 65 * 0.004f},
                {151, 1.0f - 51 * 0.004f},
                {200, 1.0f - 100 * 0.004f},
                {201, 1.0f - 100.25f * 0.004f},
                {500, 1.0f - (100 + 300 / 4) * 0.004f},
                {99, 1.0f + 0.016f},
                {50, 1.0f + 50 * 0.016f},
                {49, 1.0f + 50.25f * 0.016f},
                {20, 1.0f + 57.5f * 0.016f}};
  for (auto s : speeds) {
    EXPECT_EQ(ZNTVoiceControl(100, 0, s.rate), 0);
    EXPECT_FLOAT_EQ(c->fSpeed, s.speed) << "rate " << s.rate;
  }
  c->fFastStep = 0.01f;
  // 175 steps of 0.01 would give 1 - 1.75 = -0.75, so the floor of 0.1 takes over.
  ZNTVoiceControl(100, 0, 500);
  EXPECT_FLOAT_EQ(c->fSpeed, 0.1f) << "speed stays positive";
  c->fFastStep = 0.004f;

  ZNTVoiceControl(60, 0, 100);
  // 60 makes two steps of fPeriodStepDown, 0.5 + 2 * 2 = 4.5; 200 makes two steps of
  // fPeriodStepUp, 0.5 + 2 * -1 = -1.5.
  EXPECT_FLOAT_EQ(c->fPeriodOffset, 0.5f + 2.0f * 2.0f);
  ZNTVoiceControl(200, 0, 100);
  EXPECT_FLOAT_EQ(c->fPeriodOffset, 0.5f - 2.0f);

  const struct {
    int choice;
    float alpha;
  } alphas[] = {{50, 0.46f}, {100, 0.5f}, {-100, 0.36f}, {-50, 0.39f}, {7, 0.42f}};
  for (auto a : alphas) {
    // A value found in no row, so a call that leaves fAlpha alone cannot pass.
    c->fAlpha = 0.9f;
    ZNTVoiceControl(100, a.choice, 100);
    EXPECT_FLOAT_EQ(c->fAlpha, a.alpha) << a.choice;
  }

  ZNTSetSpeechSpeed(0);
  EXPECT_FLOAT_EQ(c->fSpeed, 1.0f + 200 * 0.004f);
  ZNTSetSpeechSpeed(3);
  // The sum gives 1 - 1.6 = -0.6, so the floor of 0.1 decides here too.
  EXPECT_FLOAT_EQ(c->fSpeed, 1.0f - 100 * 0.016f < 0.1f ? 0.1f : 1.0f - 100 * 0.016f);
  ZNTSetSpeechSpeed(9);
  EXPECT_FLOAT_EQ(c->fSpeed, 1.0f);

  ZNTVoiceSelect(100);
  EXPECT_EQ(ARBITER_Get()->bFixedAlpha, 1);
  EXPECT_EQ(ARBITER_Get()->bVoiced, 1);
  ZNTVoiceSelect(200);
  EXPECT_EQ(ARBITER_Get()->bFixedAlpha, 0);
  EXPECT_EQ(ARBITER_Get()->bVoiced, 0);
  // The call with 200 had cleared bVoiced, so the 1 below shows that 0 sets it again.
  ZNTVoiceSelect(0);
  EXPECT_EQ(ARBITER_Get()->bVoiced, 1);
  *c = saved;
}

TEST(ZNTEngine, FramePeriodIsFixedAtEighty) {
  EXPECT_EQ(ZNTGetFramePeriod(), 80);
  EXPECT_EQ(ZNTSetFramePeriod(160), -1);
  EXPECT_EQ(ZNTSetFramePeriod(0), -1);
  EXPECT_EQ(ZNTGetFramePeriod(), 80);
  EXPECT_EQ(ZNTSetFramePeriod(80), 0);
  EXPECT_EQ(ZNTGetSamplingRate(), 16000);
  EXPECT_EQ(ZNTGetVolume(), 8);
}

// A module that queues no labels (the fake's): with the library's own stages after the voice,
// every sentence is skipped and the text ends without a frame.
TEST(ZNTEngine, SentencesWithoutLabelsAreSkipped) {
  FakeEngine fake;
  fake.languageOnLoad = ZNT_LANG_KOREAN;
  // s refers to the table in use: the assignments replace these entries of the fake, and loading
  // stays with it.
  znt::EngineStages& s = znt::Stages();
  const znt::EngineStages& d = znt::DefaultStages();
  s.sstreamInitialize = d.sstreamInitialize;
  s.sstreamStep = d.sstreamStep;
  s.sstreamFinalize = d.sstreamFinalize;
  s.gstreamStep = d.gstreamStep;
  s.labelFinalize = d.labelFinalize;
  s.bindDictionary = d.bindDictionary;
  ASSERT_EQ(ZNTInitialize(), 0);
  ASSERT_EQ(ZNTInputText("Hello. World? Again!"), 0);
  EXPECT_EQ(Drain(), (std::vector<int>{1}));
}

}  // namespace
