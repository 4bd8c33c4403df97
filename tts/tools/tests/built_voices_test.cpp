// The voices the build writes for Spanish (converted from the packaged Catalan voice), Korean and
// Mandarin (trained from espeak-ng) speak through the plug-in as a listener would want: at a
// speaking level, unclipped, without stuck stretches, with energy in the telephone band (the speech
// tests' shared bounds), with loud and quiet stretches (syllables and pauses) and a length that
// fits the text.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "arbiter.h"
#include "chinese_voice.h"
#include "converted_voice.h"
#include "korean_voice.h"
#include "kq/testing.h"
#include "plugin_root.h"
#include "spanish_voice.h"
#include "pcm_collector.h"
#include "speech_check.h"
#include "tts/tts_engine.h"
#include "znt_engine.h"

namespace {

struct Voice {
  const char* name;
  uint32_t language;
  const char* iso3;
  const char* country;
  std::function<bool(const std::string&)> place;
  const char* text;
  int syllables;  // of the text, for its expected length
};

const Voice kVoices[] = {
    {"spanish", ZNT_LANG_SPANISH, "spa", "ESP", znt::spanish_voice::CopyConvertedVoice,
     "El tren de las nueve llega a la estaci\xC3\xB3n central. \xC2\xBF"
     "Vienes ma\xC3\xB1"
     "ana?",
     19},
    // "오늘은 날씨가 좋습니다. 내일 다시 만나요."
    {"korean", ZNT_LANG_KOREAN, "kor", "KOR", korean::voice::CopyBuiltVoice,
     "\xEC\x98\xA4\xEB\x8A\x98\xEC\x9D\x80 \xEB\x82\xA0\xEC\x94\xA8\xEA\xB0\x80 "
     "\xEC\xA2\x8B\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4. \xEB\x82\xB4\xEC\x9D\xBC "
     "\xEB\x8B\xA4\xEC\x8B\x9C \xEB\xA7\x8C\xEB\x82\x98\xEC\x9A\x94.",
     15},
    // "今天天气很好，我们下午三点去公园散步。"
    {"chinese", ZNT_LANG_CHINESE, "zho", "CHN", zh::voice::CopyBuiltVoice,
     "\xE4\xBB\x8A\xE5\xA4\xA9\xE5\xA4\xA9\xE6\xB0\x94\xE5\xBE\x88\xE5\xA5\xBD\xEF\xBC\x8C"
     "\xE6\x88\x91\xE4\xBB\xAC\xE4\xB8\x8B\xE5\x8D\x88\xE4\xB8\x89\xE7\x82\xB9\xE5\x8E\xBB"
     "\xE5\x85\xAC\xE5\x9B\xAD\xE6\x95\xA3\xE6\xAD\xA5\xE3\x80\x82",
     17},
};

void PrintTo(const Voice& v, std::ostream* os) { *os << v.name; }

class BuiltVoiceTest : public ::testing::TestWithParam<Voice> {};

using plugin_root::Root;

// `v`'s text spoken through the plug-in with its built voice (the variant named) at the pitch and
// rate settings.
std::vector<short> Speak(const Voice& v, const char* pitch, const char* rate = "100",
                         const char* variant = "f01") {
  const kq::testing::TempDir& root = Root();
  std::vector<short> none;
  EXPECT_TRUE(v.place(root.path() + "/mnt/sdcard/ZNT"));
  EXPECT_TRUE(kq::testing::WriteFile(
      root.path() + "/data/data/com.vantrel.ZNT/shared_prefs/EngineSettings.xml",
      "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n"
      "<int name=\"ZNT Korean Variant\" value=\"0\" />\n"
      "<int name=\"ZNT CNChinese Variant\" value=\"0\" />\n"
      "<int name=\"ZNT ESSpanish Variant\" value=\"0\" />\n</map>\n"));
  ZNTSet_Language(v.language, 0, ZNT_FOLDER_CARD);
  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  if (engine == nullptr || engine->init(znt::pcm::Collect, nullptr) != android::TTS_SUCCESS) {
    ADD_FAILURE() << "the engine did not start";
    return none;
  }
  EXPECT_EQ(engine->setLanguage(v.iso3, v.country, variant), android::TTS_SUCCESS);
  EXPECT_EQ(engine->setProperty("pitch", pitch, strlen(pitch)), android::TTS_SUCCESS);
  EXPECT_EQ(engine->setProperty("rate", rate, strlen(rate)), android::TTS_SUCCESS);
  static int8_t buffer[160];
  znt::pcm::Collected audio;
  EXPECT_EQ(engine->synthesizeText(v.text, buffer, sizeof buffer, &audio), android::TTS_SUCCESS);
  engine->shutdown();
  return audio.samples;
}

TEST_P(BuiltVoiceTest, SpeaksLikeSpeech) {
  const Voice& v = GetParam();
  const std::vector<short> pcm = Speak(v, "100");
  ASSERT_FALSE(pcm.empty());

  // Length: between 0.1 and 0.5 s a syllable.
  const double seconds = double(pcm.size()) / 16000.0;
  EXPECT_GT(seconds, 0.1 * v.syllables);
  EXPECT_LT(seconds, 0.5 * v.syllables);
  // Level, clipping, stuck stretches and the speech band: the bounds every language's speech tests
  // hold their audio to.
  EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(pcm)), "");
  // Syllables and pauses: 20 ms blocks within 10 dB of the loudest and blocks 30 dB below it.
  std::vector<double> blocks;
  for (size_t at = 0; at + 320 <= pcm.size(); at += 320) {
    double e = 0;
    for (size_t i = at; i < at + 320; ++i) e += double(pcm[i]) * pcm[i];
    blocks.push_back(10 * std::log10(e / 320 + 1));
  }
  double top = 0;
  for (double b : blocks) top = std::max(top, b);
  size_t loud = 0, quiet = 0;
  for (double b : blocks) {
    loud += b > top - 10;
    quiet += b < top - 30;
  }
  EXPECT_GT(loud, blocks.size() / 5);
  EXPECT_GT(quiet, 0u);
}

// The pitch setting is heard in every language: 50 lowers the median F0 by at least a fifth, 200
// raises it by at least a fifth, and both stay speech-like.
TEST_P(BuiltVoiceTest, PitchSettingMovesTheVoice) {
  const Voice& v = GetParam();
  double f0[3];
  const char* const pitches[3] = {"50", "100", "200"};
  for (int i = 0; i < 3; ++i) {
    const std::vector<short> pcm = Speak(v, pitches[i]);
    f0[i] = znt::speech::MedianF0Hz(pcm);
    EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(pcm)), "") << "pitch " << pitches[i];
  }
  RecordProperty("median_f0_hz",
                 std::to_string(f0[0]) + " " + std::to_string(f0[1]) + " " + std::to_string(f0[2]));
  EXPECT_LE(f0[0], 0.8 * f0[1]) << "pitch 50: " << f0[0] << " Hz, pitch 100: " << f0[1] << " Hz";
  EXPECT_GE(f0[2], 1.2 * f0[1]) << "pitch 200: " << f0[2] << " Hz, pitch 100: " << f0[1] << " Hz";
}

// Silent stretches of `pcm` in 10 ms blocks: runs of blocks 35 dB below the loud blocks (the 95th
// percentile), as {first block, blocks}.
std::vector<std::pair<size_t, size_t>> SilentRuns(const std::vector<short>& pcm) {
  std::vector<double> blocks;
  for (size_t at = 0; at + 160 <= pcm.size(); at += 160) {
    double e = 0;
    for (size_t i = at; i < at + 160; ++i) e += double(pcm[i]) * pcm[i];
    blocks.push_back(10 * std::log10(e / 160 + 1));
  }
  std::vector<double> sorted = blocks;
  std::sort(sorted.begin(), sorted.end());
  const double top = sorted.empty() ? 0 : sorted[sorted.size() * 95 / 100];
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < blocks.size();) {
    if (blocks[i] >= top - 35) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < blocks.size() && blocks[j] < top - 35) ++j;
    runs.push_back({i, j - i});
    i = j;
  }
  return runs;
}

// Two sentences (one with a comma, in Mandarin): the text ends soon after its last syllable, and
// no pause inside it (between the sentences, at the comma) lasts long, as a listener expects of
// prompts heard one after the other.
TEST_P(BuiltVoiceTest, SentencesEndWithoutLongSilences) {
  const std::vector<short> pcm = Speak(GetParam(), "100");
  ASSERT_FALSE(pcm.empty());
  const auto runs = SilentRuns(pcm);
  const size_t blocks = pcm.size() / 160;
  size_t trailing = 0, longestInner = 0;
  for (const auto& [first, length] : runs) {
    if (first + length == blocks)
      trailing = length;
    else if (first > 0)
      longestInner = std::max(longestInner, length);
  }
  EXPECT_LE(trailing * 10, 400u) << "trailing silence in ms";
  EXPECT_LE(longestInner * 10, 500u) << "longest pause in ms";
}

// Mandarin pauses at a comma as its teacher does (150 to 170 ms in these prompts, whose only pauses
// inside are the commas'): at least 120 ms at every comma.
TEST(MandarinVoice, PausesAtCommas) {
  const struct {
    const char* text;
    size_t commas;
  } cases[] = {
      // 在下一个路口左转，然后直行500米。
      {"\xE5\x9C\xA8\xE4\xB8\x8B\xE4\xB8\x80\xE4\xB8\xAA\xE8\xB7\xAF\xE5\x8F\xA3\xE5\xB7\xA6"
       "\xE8\xBD\xAC\xEF\xBC\x8C\xE7\x84\xB6\xE5\x90\x8E\xE7\x9B\xB4\xE8\xA1\x8C"
       "500\xE7\xB1\xB3\xE3\x80\x82",
       1},
      // 前方有测速摄像头，限速六十公里。
      {"\xE5\x89\x8D\xE6\x96\xB9\xE6\x9C\x89\xE6\xB5\x8B\xE9\x80\x9F\xE6\x91\x84\xE5\x83\x8F"
       "\xE5\xA4\xB4\xEF\xBC\x8C\xE9\x99\x90\xE9\x80\x9F\xE5\x85\xAD\xE5\x8D\x81\xE5\x85\xAC"
       "\xE9\x87\x8C\xE3\x80\x82",
       1},
      // 今天天气很好，我们下午三点去公园散步。
      {kVoices[2].text, 1},
      // 前方有连续弯道，请注意驾驶。
      {"\xE5\x89\x8D\xE6\x96\xB9\xE6\x9C\x89\xE8\xBF\x9E\xE7\xBB\xAD\xE5\xBC\xAF\xE9\x81\x93"
       "\xEF\xBC\x8C\xE8\xAF\xB7\xE6\xB3\xA8\xE6\x84\x8F\xE9\xA9\xBE\xE9\xA9\xB6\xE3\x80\x82",
       1},
      // 前方大约50米有监控摄像头，限速60公里，您已超速。
      {"\xE5\x89\x8D\xE6\x96\xB9\xE5\xA4\xA7\xE7\xBA\xA6"
       "50\xE7\xB1\xB3\xE6\x9C\x89\xE7\x9B\x91\xE6\x8E\xA7\xE6\x91\x84\xE5\x83\x8F\xE5\xA4\xB4"
       "\xEF\xBC\x8C\xE9\x99\x90\xE9\x80\x9F"
       "60\xE5\x85\xAC\xE9\x87\x8C\xEF\xBC\x8C\xE6\x82\xA8\xE5\xB7\xB2\xE8\xB6\x85\xE9\x80\x9F"
       "\xE3\x80\x82",
       2},
  };
  for (const auto& c : cases) {
    Voice v = kVoices[2];
    v.text = c.text;
    const std::vector<short> pcm = Speak(v, "100");
    ASSERT_FALSE(pcm.empty());
    const size_t blocks = pcm.size() / 160;
    // The commas' pauses are the longest silences inside.
    std::vector<size_t> inner;
    for (const auto& [first, length] : SilentRuns(pcm))
      if (first > 0 && first + length < blocks) inner.push_back(length * 10);
    std::sort(inner.rbegin(), inner.rend());
    ASSERT_GE(inner.size(), c.commas) << c.text;
    for (size_t k = 0; k < c.commas; ++k)
      EXPECT_GE(inner[k], 120u) << "pause at comma " << k + 1 << " in ms: " << c.text;
  }
}

// Every voice the build writes, English's among them.
const Voice kEnglish = {"english",
                        ZNT_LANG_US_ENGLISH,
                        "eng",
                        "USA",
                        znt::english::CopyConvertedVoice,
                        "Turn left at the next junction, then keep right for two miles.",
                        16};

class EveryLanguageTest : public ::testing::TestWithParam<Voice> {};

// Every speaking rate the plug-in accepts (20 to 500) stays speech, and a faster rate speaks the
// text in less time: rates beside the normal one, and up to the fastest (the speed factor falls by
// fewer steps from 150 to 151 than from 149 to 150, so those two are not compared). Rate 200 speaks
// about twice as fast as rate 100 and rate 50 about half as fast: their lengths within the bounds
// of their rows, as multiples of rate 100's.
TEST_P(EveryLanguageTest, EveryRateStaysSpeechAndFasterIsShorter) {
  const Voice& v = GetParam();
  const struct {
    const char* rate;
    double atLeast, atMost;  // times the length at rate 100; 0 where not bounded
  } rates[] = {{"20", 0, 0},  {"50", 1.6, 2.5}, {"60", 0, 0},  {"99", 0, 0},
               {"100", 0, 0}, {"101", 0, 0},    {"150", 0, 0}, {"200", 0.4, 0.6},
               {"300", 0, 0}, {"400", 0, 0},    {"500", 0, 0}};
  std::vector<double> seconds;
  std::string lengths;
  double normal = 0;
  for (const auto& r : rates) {
    const std::vector<short> pcm = Speak(v, "100", r.rate);
    EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(pcm)), "") << "rate " << r.rate;
    seconds.push_back(double(pcm.size()) / 16000.0);
    lengths +=
        std::string(lengths.empty() ? "" : " ") + r.rate + ":" + std::to_string(seconds.back());
    if (seconds.size() > 1) {
      EXPECT_LT(seconds.back(), seconds[seconds.size() - 2]) << "rate " << r.rate;
    }
    if (std::string(r.rate) == "100") normal = seconds.back();
  }
  RecordProperty("seconds_by_rate", lengths);
  ASSERT_GT(normal, 0);
  for (size_t i = 0; i < seconds.size(); ++i) {
    if (rates[i].atMost == 0) continue;
    EXPECT_GE(seconds[i] / normal, rates[i].atLeast) << "rate " << rates[i].rate << ": " << lengths;
    EXPECT_LE(seconds[i] / normal, rates[i].atMost) << "rate " << rates[i].rate << ": " << lengths;
  }
}

// A line without text speaks nothing: lines of control bytes alone give no audio, and around a
// sentence they add none to it.
TEST_P(EveryLanguageTest, LinesWithoutTextSpeakNothing) {
  Voice v = GetParam();
  const std::vector<short> alone = Speak(v, "100");
  ASSERT_FALSE(alone.empty());
  const std::string sentence = v.text;
  const struct {
    std::string text;
    size_t samples;
  } cases[] = {
      {"\x01\x02\x03", 0},
      {"\x01\n\x02\n\x1B\n\x7F\n", 0},
      {"\x01\x02 \x03\t\x04\r\n", 0},
      {"\x01\n" + sentence + "\n\x02\x03\n\x04", alone.size()},
  };
  for (const auto& c : cases) {
    v.text = c.text.c_str();
    EXPECT_EQ(Speak(v, "100").size(), c.samples) << ::testing::PrintToString(c.text);
  }
}

// The four Korean voices speak at one level: switching voice does not change the loudness. The RMS
// of prompts of several sentence types, within 1.5 dB of each other, each voice speech-like.
TEST(KoreanVoices, SpeakAtOneLevel) {
  Voice v = kVoices[1];
  // "오늘은 날씨가 좋습니다. 내일 다시 만나요." "다음 교차로에서 우회전하세요." "300미터 앞에
  // 과속 단속 카메라가 있습니다." "목적지에 도착했습니까?"
  const char* const texts[] = {
      kVoices[1].text,
      "\xEB\x8B\xA4\xEC\x9D\x8C \xEA\xB5\x90\xEC\xB0\xA8\xEB\xA1\x9C\xEC\x97\x90\xEC\x84\x9C "
      "\xEC\x9A\xB0\xED\x9A\x8C\xEC\xA0\x84\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94.",
      "300\xEB\xAF\xB8\xED\x84\xB0 \xEC\x95\x9E\xEC\x97\x90 \xEA\xB3\xBC\xEC\x86\x8D "
      "\xEB\x8B\xA8\xEC\x86\x8D \xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC\xEA\xB0\x80 "
      "\xEC\x9E\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4.",
      "\xEB\xAA\xA9\xEC\xA0\x81\xEC\xA7\x80\xEC\x97\x90 \xEB\x8F\x84\xEC\xB0\xA9"
      "\xED\x96\x88\xEC\x8A\xB5\xEB\x8B\x88\xEA\xB9\x8C?",
  };
  double lowest = 0, highest = -1000;
  std::string levels;
  for (const char* variant : {"f01", "m01", "f02", "m02"}) {
    std::vector<short> pcm;
    for (const char* text : texts) {
      v.text = text;
      const std::vector<short> part = Speak(v, "100", "100", variant);
      pcm.insert(pcm.end(), part.begin(), part.end());
    }
    const znt::speech::Measures m = znt::speech::Measure(pcm);
    EXPECT_EQ(znt::speech::SpeechFaults(m), "") << variant;
    const double level = m.rmsDbfs;
    levels += std::string(variant) + " " + std::to_string(level) + " dBFS; ";
    lowest = std::min(lowest, level);
    highest = std::max(highest, level);
  }
  RecordProperty("levels", levels);
  EXPECT_LE(highest - lowest, 1.5) << levels;
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryLanguageTest,
                         ::testing::Values(kEnglish, kVoices[0], kVoices[1], kVoices[2]),
                         [](const ::testing::TestParamInfo<Voice>& i) {
                           return std::string(i.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Languages, BuiltVoiceTest, ::testing::ValuesIn(kVoices),
                         [](const ::testing::TestParamInfo<Voice>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
