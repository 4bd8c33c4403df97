// Bytes that are not text, handed to the plug-in in each of the four languages: a Mandarin text in
// GBK, damaged UTF-8 and random bytes make no sound, and each request logs one line; valid text
// around such bytes is spoken as it would be without them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "arbiter.h"
#include "chinese_voice.h"
#include "converted_voice.h"
#include "korean_voice.h"
#include "kq/log_capture.h"
#include "kq/testing.h"
#include "plugin_root.h"
#include "spanish_voice.h"
#include "tts/tts_engine.h"
#include "tts_plugin.h"

namespace {

struct Language {
  const char* name;
  const char* iso3;
  const char* country;
  std::function<bool(const std::string&)> place;
  const char* before;  // a clause, then the bytes that are not text, then `after`
  const char* after;
};

const Language kLanguages[] = {
    {"english", "eng", "USA", znt::english::CopyConvertedVoice, "In three hundred metres, ",
     " turn left."},
    {"spanish", "spa", "ESP", znt::spanish_voice::CopyConvertedVoice,
     "Dentro de trescientos metros, ", " gire a la izquierda."},
    // "삼백 미터 앞에서 " / " 좌회전하세요."
    {"korean", "kor", "KOR", korean::voice::CopyBuiltVoice,
     "\xEC\x82\xBC\xEB\xB0\xB1 \xEB\xAF\xB8\xED\x84\xB0 \xEC\x95\x9E\xEC\x97\x90\xEC\x84\x9C ",
     " \xEC\xA2\x8C\xED\x9A\x8C\xEC\xA0\x84\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94."},
    // "在下一个路口左转，" / " 然后直行五百米。"
    {"chinese", "zho", "CHN", zh::voice::CopyBuiltVoice,
     "\xE5\x9C\xA8\xE4\xB8\x8B\xE4\xB8\x80\xE4\xB8\xAA\xE8\xB7\xAF\xE5\x8F\xA3\xE5\xB7\xA6\xE8\xBD"
     "\xAC\xEF\xBC\x8C",
     " \xE7\x84\xB6\xE5\x90\x8E\xE7\x9B\xB4\xE8\xA1\x8C\xE4\xBA\x94\xE7\x99\xBE\xE7\xB1\xB3\xE3\x80"
     "\x82"},
};

void PrintTo(const Language& l, std::ostream* os) { *os << l.name; }

// 1,680 bytes of a Mandarin prompt in GBK
// ("前方五百米右转进入中山路，然后沿主路直行两公里到达目的地。").
std::string Gbk() {
  const std::string sentence =
      "\xC7\xB0\xB7\xBD\xCE\xE5\xB0\xD9\xC3\xD7\xD3\xD2\xD7\xAA\xBD\xF8\xC8\xEB\xD6\xD0\xC9\xBD"
      "\xC2\xB7\xA3\xAC\xC8\xBB\xBA\xF3\xD1\xD8\xD6\xF7\xC2\xB7\xD6\xB1\xD0\xD0\xC1\xBD\xB9\xAB"
      "\xC0\xEF\xB5\xBD\xB4\xEF\xC4\xBF\xB5\xC4\xB5\xD8\xA1\xA3";
  std::string text;
  while (text.size() < 1680) text += sentence;
  return text.substr(0, 1680);
}

// 4 KB of damaged UTF-8: stray trail bytes, cut sequences, overlong forms, surrogates, bytes that
// lead nothing.
std::string DamagedUtf8() {
  const std::string pieces =
      "\x80\xBF \xC3\x28 \xE2\x82\x28 \xF0\x9F\x98 \xC0\xAF \xE0\x80\xAF \xED\xA0\x80 \xF5\x80\x80"
      "\x80 \xFF\xFE ";
  std::string text;
  while (text.size() < 4096) text += pieces;
  return text.substr(0, 4096);
}

// 20 KB of random bytes (no NUL: the text ends at the first).
std::string RandomBytes() {
  std::mt19937 random(20);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string text(20 * 1024, ' ');
  for (char& c : text) c = static_cast<char>(byte(random));
  return text;
}

const struct {
  const char* name;
  std::string (*make)();
} kInputs[] = {
    {"GBK Mandarin", Gbk}, {"damaged UTF-8", DamagedUtf8}, {"random bytes", RandomBytes}};

using plugin_root::Root;

// What one call of synthesizeText delivered.
struct Delivered {
  std::vector<int8_t> audio;
  size_t calls = 0;
};
Delivered g_delivered;

android::tts_callback_status Collect(void*&, uint32_t, android::tts_audio_format, int,
                                     int8_t*& buffer, size_t& bytes, android::tts_synth_status) {
  ++g_delivered.calls;
  g_delivered.audio.insert(g_delivered.audio.end(), buffer, buffer + bytes);
  return android::TTS_CALLBACK_CONTINUE;
}

std::vector<std::string> g_log;
void KeepLog(int, const char*, const char* msg, void*) { g_log.emplace_back(msg); }

// Lines of the log about bytes that are not text.
size_t NonTextLines() {
  size_t n = 0;
  for (const std::string& line : g_log) n += line.find("not text") != std::string::npos;
  return n;
}

class NonTextTest : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    const Language& l = GetParam();
    ASSERT_TRUE(plugin_root::StartEngine(l.place, Collect, &m_engine));
    ASSERT_EQ(android::TTS_SUCCESS, m_engine->setLanguage(l.iso3, l.country, "f01"));
  }
  void TearDown() override {
    kq_log_set_capture(nullptr, nullptr);
    plugin_root::StopEngine(&m_engine);
  }
  android::tts_result Speak(const std::string& text) {
    g_delivered = Delivered();
    g_log.clear();
    srand48(1);  // the vocoder's noise: the same for every request
    kq_log_set_capture(KeepLog, nullptr);
    const android::tts_result r =
        m_engine->synthesizeText(text.c_str(), m_buffer, sizeof m_buffer, nullptr);
    kq_log_set_capture(nullptr, nullptr);
    return r;
  }

  std::unique_ptr<android::TtsEngine> m_engine;
  int8_t m_buffer[160];
};

// A request of nothing but such bytes is a request with nothing to speak: success, no call back
// (as for an empty text), one line in the log.
TEST_P(NonTextTest, NothingButNonTextMakesNoSound) {
  for (const auto& input : kInputs) {
    EXPECT_EQ(android::TTS_SUCCESS, Speak(input.make())) << input.name;
    EXPECT_TRUE(g_delivered.audio.empty()) << input.name << ": " << g_delivered.audio.size();
    EXPECT_EQ(0u, g_delivered.calls) << input.name;
    EXPECT_EQ(1u, NonTextLines()) << input.name;
  }
}

// Such bytes between two clauses: the clauses are spoken exactly as without them.
TEST_P(NonTextTest, TextAroundNonTextIsSpokenAsWithoutIt) {
  const Language& l = GetParam();
  ASSERT_EQ(android::TTS_SUCCESS, Speak(std::string(l.before) + " " + l.after));
  const std::vector<int8_t> clean = g_delivered.audio;
  ASSERT_FALSE(clean.empty());
  EXPECT_EQ(0u, NonTextLines());
  for (const auto& input : kInputs) {
    EXPECT_EQ(android::TTS_SUCCESS, Speak(std::string(l.before) + input.make() + l.after))
        << input.name;
    EXPECT_TRUE(g_delivered.audio == clean)
        << input.name << ": " << g_delivered.audio.size() << " bytes, not " << clean.size();
    EXPECT_EQ(1u, NonTextLines()) << input.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, NonTextTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
