// A long text (1 MB) handed to the plug-in in each of the four languages, as the phone hands a
// long prompt or a document: the first frame arrives after the analysis of one bounded piece of
// the text, and a stop during the analysis ends the call after at most one such piece. Work is
// measured, not time: how much of the text the engine has cut off before the first frame, and how
// much text the language module was handed (and how many labels it left queued) once the stop was
// asked for.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "arbiter.h"
#include "chinese_voice.h"
#include "converted_voice.h"
#include "engine_context.h"
#include "engine_stages.h"
#include "korean_voice.h"
#include "kq/testing.h"
#include "plugin_root.h"
#include "label_queue.h"
#include "spanish_voice.h"
#include "tts/tts_engine.h"
#include "tts_plugin.h"
#include "znt_engine.h"

namespace {

// The most text one analysis may take in: a sentence is cut at 512 bytes, and the separators
// skipped before it (spaces, full stops) are few.
constexpr size_t kPieceBound = 1024;
constexpr size_t kTextBytes = 1u << 20;

struct Language {
  const char* name;
  uint32_t code;
  const char* iso3;
  const char* country;
  std::function<bool(const std::string&)> place;
  const char* sentence;  // an in-car prompt ending as the language ends a sentence
  const char* runOn;     // a clause that ends with a comma: repeated, one endless sentence
};

const Language kLanguages[] = {
    {"english", ZNT_LANG_US_ENGLISH, "eng", "USA", znt::english::CopyConvertedVoice,
     "In three hundred metres, turn left onto Main Street. ",
     "in three hundred metres turn left onto Main Street, "},
    {"spanish", ZNT_LANG_SPANISH, "spa", "ESP", znt::spanish_voice::CopyConvertedVoice,
     "Dentro de trescientos metros, gire a la izquierda en la calle Mayor. ",
     "dentro de trescientos metros gire a la izquierda en la calle Mayor, "},
    // "삼백 미터 앞에서 좌회전하세요. " / "삼백 미터 앞에서 좌회전하고, "
    {"korean", ZNT_LANG_KOREAN, "kor", "KOR", korean::voice::CopyBuiltVoice,
     "\xEC\x82\xBC\xEB\xB0\xB1 \xEB\xAF\xB8\xED\x84\xB0 \xEC\x95\x9E\xEC\x97\x90\xEC\x84\x9C "
     "\xEC\xA2\x8C\xED\x9A\x8C\xEC\xA0\x84\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94. ",
     "\xEC\x82\xBC\xEB\xB0\xB1 \xEB\xAF\xB8\xED\x84\xB0 \xEC\x95\x9E\xEC\x97\x90\xEC\x84\x9C "
     "\xEC\xA2\x8C\xED\x9A\x8C\xEC\xA0\x84\xED\x95\x98\xEA\xB3\xA0, "},
    // "在下一个路口左转，然后直行五百米。" / "在下一个路口左转，然后直行五百米，"
    {"chinese", ZNT_LANG_CHINESE, "zho", "CHN", zh::voice::CopyBuiltVoice,
     "\xE5\x9C\xA8\xE4\xB8\x8B\xE4\xB8\x80\xE4\xB8\xAA\xE8\xB7\xAF\xE5\x8F\xA3\xE5\xB7\xA6\xE8\xBD"
     "\xAC\xEF\xBC\x8C\xE7\x84\xB6\xE5\x90\x8E\xE7\x9B\xB4\xE8\xA1\x8C\xE4\xBA\x94\xE7\x99\xBE\xE7"
     "\xB1\xB3\xE3\x80\x82",
     "\xE5\x9C\xA8\xE4\xB8\x8B\xE4\xB8\x80\xE4\xB8\xAA\xE8\xB7\xAF\xE5\x8F\xA3\xE5\xB7\xA6\xE8\xBD"
     "\xAC\xEF\xBC\x8C\xE7\x84\xB6\xE5\x90\x8E\xE7\x9B\xB4\xE8\xA1\x8C\xE4\xBA\x94\xE7\x99\xBE\xE7"
     "\xB1\xB3\xEF\xBC\x8C"},
};

void PrintTo(const Language& l, std::ostream* os) { *os << l.name; }

std::string Repeated(const char* piece) {
  std::string text;
  text.reserve(kTextBytes + 256);
  while (text.size() < kTextBytes) text += piece;
  return text;
}

using plugin_root::Root;

// What one call of synthesizeText did.
struct Observed {
  const char* text = nullptr;
  size_t frames = 0;
  size_t consumedAtFirstFrame = 0;  // bytes of the text the engine had cut off by then
  bool done = false;                // the final call with status done came
  android::TtsEngine* engine = nullptr;
  bool stopAtFirstFrame = false;
};
Observed g_observed;

android::tts_callback_status Callback(void*&, uint32_t, android::tts_audio_format, int, int8_t*&,
                                      size_t& bytes, android::tts_synth_status status) {
  Observed& o = g_observed;
  if (status == android::TTS_SYNTH_DONE) {
    o.done = true;
    return android::TTS_CALLBACK_CONTINUE;
  }
  if (bytes > 0 && o.frames++ == 0) {
    const char* cursor = znt::Context().pszCursor;
    o.consumedAtFirstFrame = cursor != nullptr ? size_t(cursor - o.text) : 0;
    if (o.stopAtFirstFrame) o.engine->stop();
  }
  return android::TTS_CALLBACK_CONTINUE;
}

// The module's Process wrapped: the first call asks the plug-in to stop (as a driver's tap would
// while the analysis runs), and every call's text and leftover labels are counted.
struct Wrapped {
  znt::ModuleBinder binder = nullptr;
  int (*process)(char*, int) = nullptr;
  size_t bytesHanded = 0;
  size_t labelsLeft = 0;
  android::TtsEngine* engine = nullptr;
};
Wrapped g_wrapped;

int StoppingProcess(char* text, int length) {
  if (g_wrapped.bytesHanded == 0) g_wrapped.engine->stop();
  g_wrapped.bytesHanded += strlen(text);
  const int r = g_wrapped.process(text, length);
  for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext)
    ++g_wrapped.labelsLeft;
  return r;
}

LinguisticAnalysisAPIs* StoppingBinder(LinguisticAnalysisAPIs* apis) {
  LinguisticAnalysisAPIs* bound = g_wrapped.binder(apis);
  g_wrapped.process = bound->Process;
  bound->Process = StoppingProcess;
  return bound;
}

class LongTextTest : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    const Language& l = GetParam();
    ASSERT_TRUE(plugin_root::StartEngine(l.place, Callback, &m_engine));
  }
  void TearDown() override {
    for (znt::ModuleBinding& m : znt::Stages().modules)
      if (m.bind == StoppingBinder) m.bind = g_wrapped.binder;
    plugin_root::StopEngine(&m_engine);
  }
  void Select() {
    const Language& l = GetParam();
    ASSERT_EQ(android::TTS_SUCCESS, m_engine->setLanguage(l.iso3, l.country, "f01"));
  }
  android::tts_result Speak(const std::string& text) {
    g_observed.text = text.c_str();
    g_observed.engine = m_engine.get();
    return m_engine->synthesizeText(text.c_str(), m_buffer, sizeof m_buffer, nullptr);
  }

  std::unique_ptr<android::TtsEngine> m_engine;
  int8_t m_buffer[160];
};

// Sentences after sentences without a line break: the first frame comes once the first piece is
// analysed, not the whole megabyte.
TEST_P(LongTextTest, FirstFrameComesAfterOnePiece) {
  Select();
  const std::string text = Repeated(GetParam().sentence);
  g_observed = Observed();
  g_observed.stopAtFirstFrame = true;
  EXPECT_EQ(android::TTS_SUCCESS, Speak(text));
  ASSERT_GT(g_observed.frames, 0u);
  EXPECT_LE(g_observed.consumedAtFirstFrame, kPieceBound);
  EXPECT_EQ(2u, g_observed.frames);  // the stop gives one faded frame more
  EXPECT_FALSE(g_observed.done);
}

// A stop while one endless sentence is analysed: the module stops between pieces, nothing is
// spoken, and no further text is analysed.
TEST_P(LongTextTest, StopDuringTheAnalysisEndsItWithinOnePiece) {
  const Language& l = GetParam();
  for (znt::ModuleBinding& m : znt::Stages().modules) {
    if (m.language == l.code) {
      g_wrapped = Wrapped();
      g_wrapped.binder = m.bind;
      g_wrapped.engine = m_engine.get();
      m.bind = StoppingBinder;
    }
  }
  ASSERT_NE(nullptr, g_wrapped.binder);
  Select();
  const std::string text = Repeated(l.runOn);
  g_observed = Observed();
  EXPECT_EQ(android::TTS_SUCCESS, Speak(text));
  EXPECT_GT(g_wrapped.bytesHanded, 0u);
  EXPECT_LE(g_wrapped.bytesHanded, kPieceBound);
  EXPECT_EQ(0u, g_wrapped.labelsLeft);
  EXPECT_EQ(0u, g_observed.frames);
  EXPECT_FALSE(g_observed.done);
}

INSTANTIATE_TEST_SUITE_P(Languages, LongTextTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
