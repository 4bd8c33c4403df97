// English through the whole engine: the plug-in's frames, the final call, a stop request, the
// binding by language code and bad text, on the English test voice.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "arbiter.h"
#include "engine_root.h"
#include "engine_stages.h"
#include "english_voice.h"
#include "label_capture.h"
#include "label_queue.h"
#include "kq/testing.h"
#include "tts_plugin.h"
#include "usenglish.h"
#include "znt_engine.h"

namespace {

using android::TtsEngine;

// Voices live under one temporary root, set before the engine first reads it.
const bool g_rootSet = !znt::testing::EngineRoot().empty();
std::string CardDir() { return znt::testing::EngineCardDir(); }

struct Delivery {
  std::vector<size_t> frameBytes;
  std::vector<int> statuses;  // in call order
  int stopAtFrame = -1;
  TtsEngine* engine = nullptr;
};

android::tts_callback_status Callback(void*& user, uint32_t rate, android::tts_audio_format format,
                                      int channels, int8_t*& buffer, size_t& bytes,
                                      android::tts_synth_status status) {
  Delivery* d = static_cast<Delivery*>(user);
  d->statuses.push_back(status);
  if (status == android::TTS_SYNTH_DONE) {
    EXPECT_EQ(0u, bytes);
    return android::TTS_CALLBACK_CONTINUE;
  }
  EXPECT_EQ(16000u, rate);
  EXPECT_EQ(1, channels);
  d->frameBytes.push_back(bytes);
  if (int(d->frameBytes.size()) == d->stopAtFrame) d->engine->stop();
  return android::TTS_CALLBACK_CONTINUE;
}

class EnglishEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_rootSet);
    android::ResetPluginState();
    m_engine.reset(getTtsEngine());
    ASSERT_TRUE(znt::english::WriteEnglishVoice(CardDir()));
    m_engine->init(Callback, nullptr);
    ASSERT_EQ(android::TTS_SUCCESS, m_engine->setLanguage("eng", "USA", "f01"));
  }
  void TearDown() override {
    ZNTFinalize();
    android::ResetPluginState();
  }
  android::tts_result Synthesize(const char* text, Delivery& d) {
    d.engine = m_engine.get();
    void* user = &d;
    return m_engine->synthesizeText(text, m_buffer, sizeof(m_buffer), user);
  }

  std::unique_ptr<TtsEngine> m_engine;
  int8_t m_buffer[4096];
};

TEST_F(EnglishEngineTest, TextBecomesFramesThenOneFinalCall) {
  Delivery d;
  EXPECT_EQ(android::TTS_SUCCESS, Synthesize("Hello world. How are you today?", d));
  ASSERT_GT(d.frameBytes.size(), 50u);
  for (size_t b : d.frameBytes) ASSERT_EQ(160u, b);
  ASSERT_EQ(d.frameBytes.size() + 1, d.statuses.size());
  EXPECT_EQ(android::TTS_SYNTH_DONE, d.statuses.back());
  for (size_t i = 0; i + 1 < d.statuses.size(); ++i)
    ASSERT_EQ(android::TTS_SYNTH_PENDING, d.statuses[i]);
}

// The test voice, as the writer writes every voice, speaks each faster rate the plug-in accepts in
// less time.
TEST_F(EnglishEngineTest, FasterRatesAreShorter) {
  size_t previous = 0;
  for (const char* rate : {"20", "99", "100", "101", "150", "200", "300", "400", "500"}) {
    ASSERT_EQ(android::TTS_SUCCESS, m_engine->setProperty("rate", rate, strlen(rate)));
    Delivery d;
    EXPECT_EQ(android::TTS_SUCCESS, Synthesize("Hello world. How are you today?", d));
    if (previous > 0) {
      EXPECT_LT(d.frameBytes.size(), previous) << "rate " << rate;
    }
    previous = d.frameBytes.size();
  }
}

TEST_F(EnglishEngineTest, StopGivesOneFadedFrameAndNoFinalCall) {
  Delivery d;
  d.stopAtFrame = 5;
  EXPECT_EQ(android::TTS_SUCCESS,
            Synthesize("This sentence is long enough to be stopped half way through.", d));
  EXPECT_EQ(6u, d.frameBytes.size());
  for (int s : d.statuses) EXPECT_NE(android::TTS_SYNTH_DONE, s);
}

TEST_F(EnglishEngineTest, BadTextIsSpokenOrSkipped) {
  std::string longText;
  while (longText.size() < 5000)
    longText += "and then the quick brown fox jumps over the lazy dog ";
  std::string control = "bell\a tab\t escape\x1b nul-free\x01\x02\x7f end";
  const std::string texts[] = {
      longText,
      control,
      "bad \xC3\x28 bytes \xE2\x82 and \xF0\x9F\x98 cut \xFF\xFE.",
      std::string(1000, '7'),
      "\xEC\x95\x88\xEB\x85\x95 only Hangul and \xE4\xBD\xA0\xE5\xA5\xBD.",
  };
  // The whole sentence is analysed before its first frame; a stop spares rendering all of it.
  for (const std::string& text : texts) {
    Delivery d;
    d.stopAtFrame = 300;
    EXPECT_EQ(android::TTS_SUCCESS, Synthesize(text.c_str(), d));
    ASSERT_FALSE(d.statuses.empty());
    if (d.frameBytes.size() <= 300u)
      EXPECT_EQ(android::TTS_SYNTH_DONE, d.statuses.back());
    else
      EXPECT_EQ(301u, d.frameBytes.size());
    for (size_t b : d.frameBytes) ASSERT_EQ(160u, b);
  }
}

// A stop that arrives while a long text of numbers is being analysed: the analysis queues no
// further piece, and the call ends with no speech and no final callback. The module's Process is
// wrapped to request the stop as the analysis starts.
android::TtsEngine* g_stopEngine = nullptr;
znt::ModuleBinder g_englishBinder = nullptr;
int (*g_englishProcess)(char*, int) = nullptr;
size_t g_labelsQueued = 0;

int StoppingProcess(char* text, int length) {
  g_stopEngine->stop();
  const int r = g_englishProcess(text, length);
  for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext) ++g_labelsQueued;
  return r;
}

LinguisticAnalysisAPIs* StoppingBinder(LinguisticAnalysisAPIs* apis) {
  LinguisticAnalysisAPIs* bound = g_englishBinder(apis);
  g_englishProcess = bound->Process;
  bound->Process = StoppingProcess;
  return bound;
}

TEST_F(EnglishEngineTest, StopDuringTheAnalysisOfLongNumbersEndsIt) {
  std::string numbers;
  for (unsigned n = 1234567890u; numbers.size() < 1000; n += 987654321u)
    numbers += std::to_string(n) + " ";
  for (znt::ModuleBinding& m : znt::Stages().modules) {
    if (m.language == ZNT_LANG_US_ENGLISH) {
      g_englishBinder = m.bind;
      m.bind = StoppingBinder;
    }
  }
  g_stopEngine = m_engine.get();
  ZNTSet_Language(ZNT_LANG_US_ENGLISH, 0, ZNT_FOLDER_CARD);
  ASSERT_EQ(0, ZNTInitialize());
  g_labelsQueued = 0;
  Delivery d;
  EXPECT_EQ(android::TTS_SUCCESS, Synthesize(numbers.c_str(), d));
  for (znt::ModuleBinding& m : znt::Stages().modules)
    if (m.bind == StoppingBinder) m.bind = g_englishBinder;
  EXPECT_EQ(0u, g_labelsQueued);
  EXPECT_TRUE(d.frameBytes.empty());
  for (int s : d.statuses) EXPECT_NE(android::TTS_SYNTH_DONE, s);
}

// A voice whose questions ask about the reduced vowel "ax" (one trained on the library's full
// phone set) gets the phone names as the library writes them; any other voice gets "ah" spoken
// as "aa" and the reduced vowels written "ah".
TEST(EnglishPhoneNames, FollowTheVoicesPhoneSet) {
  ASSERT_TRUE(g_rootSet);
  znt::voicewriter::VoiceSpec full = znt::english::EnglishVoiceSpec();
  full.questions.push_back({"C-Reduced", {"*-ax+*"}});
  const struct {
    const char* name;
    znt::voicewriter::VoiceSpec spec;
    std::vector<std::string> phones;
  } cases[] = {
      {"renamed set", znt::english::EnglishVoiceSpec(), {"pau", "ah", "k", "aa", "t", "pau"}},
      {"full set", full, {"pau", "ax", "k", "ah", "t", "pau"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(znt::voicewriter::WriteVoiceSet(CardDir(), "znt_en_US_f01",
                                                znt::voicewriter::BuildVoice(c.spec), 256));
    ZNTSet_Language(ZNT_LANG_US_ENGLISH, 0, ZNT_FOLDER_CARD);
    ASSERT_EQ(0, ZNTInitialize()) << c.name;
    char text[] = "A cut.";
    ASSERT_EQ(0, usenglish::Process(text, int(strlen(text)))) << c.name;
    const std::vector<std::string> labels = znt::testing::TakeLabels();
    std::vector<std::string> phones;
    for (const std::string& l : labels) phones.push_back(znt::testing::Field(l, "-", "+"));
    EXPECT_EQ(c.phones, phones) << c.name;
    // The syllable's vowel is named alike.
    for (size_t i : {1u, 3u})
      if (i < labels.size()) {
        EXPECT_EQ(c.phones[i], znt::testing::Field(labels[i], "|", "/C:"));
      }
    usenglish::Clean();
    ZNTFinalize();
  }
}

// The language module is bound by the language code of the voice's ".cfg".
TEST(EnglishEngineBinding, LanguageCodeChoosesTheModule) {
  ASSERT_TRUE(g_rootSet);
  ASSERT_TRUE(znt::english::WriteEnglishVoice(CardDir(), "znt_de_DE_f01", ZNT_LANG_GERMAN));
  ZNTSet_Language(ZNT_LANG_GERMAN, 0, ZNT_FOLDER_CARD);
  EXPECT_EQ(ZNT_ERR_NO_MODULE, ZNTInitialize());
  EXPECT_EQ(ZNT_ERR_NOT_READY, ZNTInputText("hello"));

  // The dictionary voice speaks its transcription.
  ASSERT_TRUE(
      znt::english::WriteEnglishVoice(CardDir(), "znt_en_US_dict_f01", ZNT_LANG_US_ENGLISH_DICT));
  ZNTSet_Language(ZNT_LANG_US_ENGLISH_DICT, 0, ZNT_FOLDER_CARD);
  ASSERT_EQ(0, ZNTInitialize());
  ASSERT_EQ(0, ZNTInputText("hello//hh ax0 l ow1"));
  short frame[ZNT_FRAME_PERIOD];
  int frames = 0;
  for (int r = 0; (r = ZNTSynthesize(frame)) != ZNT_TEXT_DONE;) {
    ASSERT_TRUE(r == 0 || r == ZNT_SENTENCE_DONE || r == ZNT_BREATH_GROUP_DONE) << r;
    frames += r == 0;
  }
  EXPECT_GT(frames, 10);
  ZNTFinalize();
}

}  // namespace
