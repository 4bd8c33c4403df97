/*
 * Drives the speech plug-in through its TtsEngine interface, from properties and voice selection
 * to the audio handed to the callback. Most tests put a FakeEngine behind it to control and count
 * what the engine does; the last one speaks with a sample voice through the real loader. A text is
 * spoken once a voice is initialised and a callback is set with init, and the callback stores what
 * it receives in the Delivery passed as user data. Settings, language selection and the arbiter
 * are global and voice files lie on disk, so the fixture resets the plug-in around each test and
 * tests remove the files they create.
 */
#include "tts_plugin.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "arbiter.h"
#include "engine_fakes.h"
#include "kq/log_capture.h"
#include "kq/testing.h"
#include "output_compressor.h"
#include "voice_fixture.h"
#include "znt_engine.h"

namespace {

using android::TtsEngine;
using znt::testing::FakeEngine;
using znt::testing::TestRoot;

// The folders end in a slash because file names are appended directly.
std::string CardDir() { return TestRoot() + "/mnt/sdcard/ZNT/"; }
std::string SystemDir() { return TestRoot() + "/system/tts/lang_ZNT/"; }
std::string SettingsPath() {
  return TestRoot() + "/data/data/com.vantrel.ZNT/shared_prefs/EngineSettings.xml";
}

// Empty voice files that exist for the life of the object.
class Files {
 public:
  Files(const std::string& dir, const std::string& prefix, std::vector<std::string> suffixes) {
    for (const std::string& s : suffixes) Add(dir + prefix + s);
  }
  Files() = default;
  void Add(const std::string& path) {
    EXPECT_TRUE(znt::testing::Touch(path));
    m_paths.push_back(path);
  }
  // A voice left behind would be found by later tests and change which languages they see as
  // available.
  ~Files() {
    for (const std::string& p : m_paths) remove(p.c_str());
  }

 private:
  std::vector<std::string> m_paths;
};

// A voice consists of these four files. Korean tests also create the language's own files, named
// without a variant; the English voice below is found without such a set.
const std::vector<std::string> kVoiceSuffixes = {".am", ".cfg", ".dt", ".qs"};
const std::vector<std::string> kKoreanLanguageSuffixes = {".pb", ".pbi", ".cart", ".symbol"};

// What the callback saw.
struct Delivery {
  std::vector<std::vector<int16_t>> frames;
  int doneCalls = 0;
  // Frames are counted from 1, so the default -1 never matches.
  int stopAtFrame = -1;  // calls engine->stop() from inside the callback at this frame
  int haltAtFrame = -1;  // answers halt at this frame
  TtsEngine* engine = nullptr;
  std::latch* firstFrame = nullptr;
};
// Checks the fixed output format on each call and records it: 16 kHz, 16 bit, mono, in frames of
// 160 bytes, which is 80 samples or 5 ms. The final call carries no audio and is counted apart
// from the frames.
android::tts_callback_status Callback(void*& user, uint32_t rate, android::tts_audio_format format,
                                      int channels, int8_t*& buffer, size_t& bytes,
                                      android::tts_synth_status status) {
  Delivery* d = static_cast<Delivery*>(user);
  EXPECT_EQ(rate, 16000u);
  EXPECT_EQ(format, android::TTS_AUDIO_FORMAT_PCM_16_BIT);
  EXPECT_EQ(channels, 1);
  if (status == android::TTS_SYNTH_DONE) {
    EXPECT_EQ(bytes, 0u);
    ++d->doneCalls;
    return android::TTS_CALLBACK_CONTINUE;
  }
  EXPECT_EQ(bytes, 160u);
  std::vector<int16_t> frame(80);
  // The samples are copied so that they can be compared after the callback has returned.
  memcpy(frame.data(), buffer, 160);
  d->frames.push_back(frame);
  const int index = int(d->frames.size());
  // The latch starts at 1 and may be counted down only once, hence the test for the first frame.
  if (d->firstFrame != nullptr && index == 1) d->firstFrame->count_down();
  if (index == d->stopAtFrame) d->engine->stop();
  return index == d->haltAtFrame ? android::TTS_CALLBACK_HALT : android::TTS_CALLBACK_CONTINUE;
}

class TtsPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestRoot();
    android::ResetPluginState();
    m_engine.reset(getTtsEngine());
    // A settings file from an earlier run would choose the variant for requests that name none.
    remove(SettingsPath().c_str());
  }
  // Runs after the test body, when a FakeEngine declared there has already been destroyed.
  void TearDown() override {
    ZNTFinalize();
    android::ResetPluginState();
    remove(SettingsPath().c_str());
  }
  // The engine takes the user pointer by reference, so it needs a variable of its own. Storing the
  // engine in the Delivery lets the callback call stop().
  int Synthesize(const char* text, Delivery& d) {
    d.engine = m_engine.get();
    void* user = &d;
    return m_engine->synthesizeText(text, m_buffer, sizeof(m_buffer), user);
  }

  std::unique_ptr<TtsEngine> m_engine;
  int8_t m_buffer[4096];
};

// Rate is held to 20-500 and pitch to 50-200. Out-of-range values are accepted and moved to the
// nearer limit: text without a number ends at the lower one, and a number too long for 64 bits at
// the upper one instead of wrapping.
TEST_F(TtsPluginTest, RateAndPitchAreClampedAndReadBack) {
  struct Case {
    const char* name;
    const char* value;
    const char* expected;
  } cases[] = {{"rate", "5", "20"},     {"rate", "900", "500"},
               {"rate", "150", "150"},  {"rate", "x", "20"},
               {"pitch", "49", "50"},   {"pitch", "200", "200"},
               {"pitch", "201", "200"}, {"rate", "99999999999999999999", "500"}};
  for (const Case& c : cases) {
    ASSERT_EQ(m_engine->setProperty(c.name, c.value, strlen(c.value)), android::TTS_SUCCESS)
        << c.name;
    char out[16] = {};
    // Goes in as the buffer's capacity, so it is set again for each read.
    size_t size = sizeof(out);
    ASSERT_EQ(m_engine->getProperty(c.name, out, &size), android::TTS_SUCCESS);
    EXPECT_STREQ(out, c.expected) << c.name << "=" << c.value;
  }

  m_engine->setProperty("rate", "100", 3);
  char small[3] = {'?', '?', '?'};  // not terminated: the log must not read past it
  size_t size = 3;
  EXPECT_EQ(m_engine->getProperty("rate", small, &size), android::TTS_PROPERTY_SIZE_TOO_SMALL);
  // "100" needs four bytes with its terminator; the call reports that size instead of writing a
  // cut value.
  EXPECT_EQ(size, 4u);
  // The failed call has raised size to 4, more than the buffer holds, so it must be put back
  // before the next calls.
  size = 3;

  EXPECT_EQ(m_engine->getProperty("language", small, &size), android::TTS_PROPERTY_UNSUPPORTED);
  EXPECT_EQ(m_engine->getProperty(nullptr, small, &size), android::TTS_PROPERTY_UNSUPPORTED);
  EXPECT_EQ(m_engine->getProperty("rate", nullptr, &size), android::TTS_VALUE_INVALID);
  EXPECT_EQ(m_engine->setProperty("volume", "3", 1), android::TTS_PROPERTY_UNSUPPORTED);
  EXPECT_EQ(m_engine->setProperty(nullptr, "3", 1), android::TTS_PROPERTY_UNSUPPORTED);
  EXPECT_EQ(m_engine->setProperty("rate", nullptr, 0), android::TTS_VALUE_INVALID);
}

TEST_F(TtsPluginTest, LanguagePropertySwitchesByLocale) {
  FakeEngine fake;
  // The locale uses an underscore or the language alone. A hyphen makes the value invalid, whereas
  // a well-formed but unknown language is a failure.
  EXPECT_EQ(m_engine->setProperty("language", "ko-KR", 5), android::TTS_VALUE_INVALID);
  EXPECT_EQ(m_engine->setProperty("language", "xx", 2), android::TTS_FAILURE);
  EXPECT_EQ(m_engine->setProperty("language", "es", 2), android::TTS_SUCCESS);
  char l[8], c[8], v[8];
  m_engine->getLanguage(l, c, v);
  EXPECT_STREQ(l, "spa");
  EXPECT_STREQ(v, "f01");
  EXPECT_EQ(std::string(ARBITER_GetModelFiles()->pszAmPath), SystemDir() + "znt_es_ES_f01.am");
  EXPECT_EQ(m_engine->setProperty("language", "en_GB_", 6), android::TTS_SUCCESS);
  m_engine->getLanguage(l, c, v);
  EXPECT_STREQ(l, "eng");
  // Only the two accepted switches load a voice; the refused values before them must not reach the
  // engine.
  EXPECT_EQ(fake.loads, 2);
}

// The results follow Android's scale: 2 for language, country and variant, 1 for language and
// country, 0 for the language alone, -1 for missing data and -2 for an unsupported language.
// Korean has f01 and m02 here, so asking for m01 gives -1, while an empty or null variant still
// gives 1.
TEST_F(TtsPluginTest, IsLanguageAvailable) {
  Files korean(SystemDir(), "znt_ko_KR_f01", kVoiceSuffixes);
  Files m02(SystemDir(), "znt_ko_KR_m02", kVoiceSuffixes);
  Files koreanLanguage(SystemDir(), "znt_ko_KR", kKoreanLanguageSuffixes);
  Files english(CardDir(), "znt_en_US_f01", kVoiceSuffixes);
  struct Case {
    const char* lang;
    const char* country;
    const char* variant;
    int expected;
  } cases[] = {
      {"kor", "KOR", "m02", 2},   {"kor", "KOR", "m01", -1}, {"kor", "USA", "", 0},
      {"kor", "KOR", "", 1},      {"eng", "USA", "m01", -1}, {"eng", "USA", "f01", 2},
      {"eng", "USA", "d01", -1},  {"eng", "USA", "zz", -1},  {"zho", "CHN", "", -1},
      {"fra", "FRA", "", -2},     {nullptr, "KOR", "", -2},  {"kor", nullptr, "", -1},
      {"kor", "KOR", nullptr, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_engine->isLanguageAvailable(c.lang, c.country, c.variant), c.expected)
        << (c.lang ? c.lang : "null") << "/" << (c.country ? c.country : "null") << "/"
        << (c.variant ? c.variant : "null");
  }
  // The queries also record the folder in which a language was found, 0 for the card and 1 for the
  // system.
  EXPECT_EQ(android::g_languageSelection.folder[4], 0) << "English found on the card";
  EXPECT_EQ(android::g_languageSelection.folder[3], 1) << "Korean m02 found in the system folder";
  EXPECT_EQ(android::CheckLanguageFiles(9), 0);
  EXPECT_EQ(android::CheckLanguageFiles(-1), 0);
}

TEST_F(TtsPluginTest, VoiceSplitBetweenCardAndSystemIsMissing) {
  FakeEngine fake;
  // The card lacks only the .qs file and the system folder has the full set, yet the voice counts
  // as missing: files from the two folders are not combined, and an incomplete voice on the card
  // is not passed over for the complete one.
  Files onCard(CardDir(), "znt_ko_KR_m02", {".am", ".cfg", ".dt"});
  Files inSystem(SystemDir(), "znt_ko_KR_m02", kVoiceSuffixes);
  Files language(SystemDir(), "znt_ko_KR", kKoreanLanguageSuffixes);
  EXPECT_EQ(m_engine->isLanguageAvailable("kor", "KOR", "m02"), android::TTS_LANG_MISSING_DATA);
  EXPECT_EQ(m_engine->setLanguage("kor", "KOR", "m02"), android::TTS_FAILURE);
  // The refusal comes before the engine is touched.
  EXPECT_EQ(fake.loads, 0);
}

TEST_F(TtsPluginTest, SetLanguageSelectsTheVoiceOnce) {
  FakeEngine fake;
  Files voice(SystemDir(), "znt_ko_KR_m02", kVoiceSuffixes);
  Files language(SystemDir(), "znt_ko_KR", kKoreanLanguageSuffixes);
  EXPECT_EQ(m_engine->setLanguage("kor", "KOR", "m02"), android::TTS_SUCCESS);
  EXPECT_EQ(std::string(ARBITER_GetModelFiles()->pszAmPath), SystemDir() + "znt_ko_KR_m02.am");
  EXPECT_EQ(m_engine->setLanguage("kor", "KOR", "m02"), android::TTS_SUCCESS);
  EXPECT_EQ(fake.loads, 1) << "the same language and variant initialise the engine once";
  char l[8], c[8], v[8];
  m_engine->getLanguage(l, c, v);
  EXPECT_STREQ(c, "KOR");
  EXPECT_STREQ(v, "m02");

  // After shutdown the same request loads the voice again.
  m_engine->shutdown();
  // Shutdown must also forget the selected voice; otherwise this request would be taken for a
  // repeat and leave the engine without one.
  EXPECT_EQ(m_engine->setLanguage("kor", "KOR", "m02"), android::TTS_SUCCESS);
  EXPECT_EQ(fake.loads, 2);

  EXPECT_EQ(m_engine->setLanguage("klingon", "KOR", ""), android::TTS_FAILURE);
  EXPECT_EQ(m_engine->setLanguage(nullptr, "KOR", ""), android::TTS_FAILURE);
  // Chinese files are missing: refused, the Korean voice stays loaded.
  EXPECT_EQ(m_engine->setLanguage("zho", "CHN", "f01"), android::TTS_FAILURE);
  // The files are checked before the old voice is released, so a refused change leaves the plug-in
  // able to speak.
  EXPECT_TRUE(fake.loaded);
}

TEST_F(TtsPluginTest, SettingsFileGivesEffectsAndVariants) {
  FakeEngine fake;
  // The lines cover a usable value, one that is no digit, one beyond the variant table and one cut
  // off before its value.
  ASSERT_TRUE(kq::testing::WriteFile(SettingsPath(),
                                     "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n"
                                     "<map>\n"
                                     "<int name=\"ZNT Voice Effects\" value=\"5\" />\n"
                                     "<int name=\"ZNT Korean Variant\" value=\"2\" />\n"
                                     "<int name=\"ZNT German Variant\" value=\"x\" />\n"
                                     "<int name=\"ZNT ESSpanish Variant\" value=\"7\" />\n"
                                     "<int name=\"ZNT USEnglish Variant\"\n"
                                     "</map>\n"));
  EXPECT_EQ(android::GetEngineSettings(), 0);
  EXPECT_EQ(android::g_engineSettings.voiceEffect, 5);
  EXPECT_EQ(android::g_engineSettings.koreanVariant, 2);
  // The German and the Spanish line fill the same field, so the unusable x of the earlier line
  // must not keep the later 7 from being read.
  EXPECT_EQ(android::g_engineSettings.spanishGermanVariant, 7);
  EXPECT_EQ(android::g_engineSettings.usEnglishVariant, 0) << "a cut line gives no value";

  // Without a named variant the settings choose the voice: Korean variant 2 is m01.
  Files voice(SystemDir(), "znt_ko_KR_m01", kVoiceSuffixes);
  Files language(SystemDir(), "znt_ko_KR", kKoreanLanguageSuffixes);
  EXPECT_EQ(m_engine->setLanguage("kor", "KOR", ""), android::TTS_SUCCESS);
  EXPECT_EQ(std::string(ARBITER_GetModelFiles()->pszAmPath), SystemDir() + "znt_ko_KR_m01.am");

  // A settings digit beyond the variant table names no variant.
  Files spanish(SystemDir(), "znt_es_ES_f01", kVoiceSuffixes);
  EXPECT_EQ(m_engine->setLanguage("spa", "ESP", nullptr), android::TTS_SUCCESS);
  // The variant starts as "zzz" so that the empty string expected below can only come from
  // getLanguage writing it.
  char l[8], c[8], v[8] = "zzz";
  m_engine->getLanguage(l, c, v);
  EXPECT_STREQ(l, "spa");
  EXPECT_STREQ(v, "");

  remove(SettingsPath().c_str());
  // A missing file is reported as -1, where a file that was read gives 0 even with unusable lines
  // in it.
  EXPECT_EQ(android::GetEngineSettings(), -1);
}

TEST_F(TtsPluginTest, TextEndsWithOneDoneCall) {
  FakeEngine fake;
  fake.groups = 2;
  fake.frames = 3;
  ZNTInitialize();
  m_engine->init(Callback, nullptr);
  Delivery d;
  EXPECT_EQ(Synthesize("Hello? World!", d), android::TTS_SUCCESS);
  // Two sentences, each of 2 groups with 3 frames, make 2 x 2 x 3 = 12 frames. The final call
  // comes once for the text, not once per sentence.
  EXPECT_EQ(d.frames.size(), 12u);
  EXPECT_EQ(d.doneCalls, 1);

  // An engine without a voice fails and calls nothing back.
  ZNTFinalize();
  Delivery none;
  EXPECT_EQ(Synthesize("Hello?", none), android::TTS_FAILURE);
  EXPECT_TRUE(none.frames.empty());
  EXPECT_EQ(none.doneCalls, 0);
}

// Both ways of ending a text early, stop() called inside the callback and a halt answer from it,
// must behave alike. The fake engine never ends by itself, so the loop finishes only if the
// request is obeyed.
TEST_F(TtsPluginTest, StopAndHaltYieldOneFadedFrame) {
  for (bool halt : {false, true}) {
    FakeEngine fake;
    fake.endless = true;
    fake.nextSample = 10000;
    ZNTInitialize();
    m_engine->init(Callback, nullptr);
    Delivery d;
    (halt ? d.haltAtFrame : d.stopAtFrame) = 3;
    EXPECT_EQ(Synthesize("Endless?", d), android::TTS_SUCCESS);
    // Three frames up to the request, then one more that fades out so that the sound does not
    // break off abruptly.
    ASSERT_EQ(d.frames.size(), 4u) << halt;
    EXPECT_EQ(d.doneCalls, 0) << "no final call after a stop";
    // A flag left set would carry the stop over into the next text.
    EXPECT_EQ(android::g_engineSettings.stop.load(), 0) << "the stop flag is clear afterwards";
    // Every frame went through the compressor, reset at the start of the text; run the same
    // frames through a compressor of our own to know each frame as it would be delivered unfaded.
    VantrelCompState comp{};
    VantrelCompInit(&comp);
    std::vector<int16_t> plain(80);
    for (size_t f = 0; f < d.frames.size(); ++f) {
      // The compressor works in place and carries its state from frame to frame. The input is
      // therefore refilled with 10000 each time and the frames run in order, the fourth included,
      // although it is not compared here. After the loop plain holds the fourth frame before its
      // fade.
      plain.assign(80, 10000);
      VantrelCompConfigALL(&comp, plain.data(), 80, VANTREL_RATE_TYPE_16K, ZNTGetVolume());
      VantrelCompExe(&comp);
      if (f + 1 < d.frames.size()) {
        EXPECT_EQ(d.frames[f], plain) << "frame " << f << " is not faded";
      }
    }
    // The last frame is faded: the first sample scaled by 32767/32768, the last by 377/32768.
    ASSERT_GT(plain[79], 1000) << "the compressed frame is loud enough to show the fade";
    const std::vector<int16_t>& faded = d.frames[3];
    EXPECT_EQ(faded[0], int16_t((plain[0] * 32767) >> 15));
    EXPECT_EQ(faded[79], int16_t((plain[79] * 377) >> 15));
    // The gain falls by 410 per sample, from 32767 to 32767 - 410 x 79 = 377. A sample of 10000
    // would come out as 9999 at the start of the frame and as 115 at its end.
    for (int i = 0; i < 80; ++i)
      EXPECT_EQ(faded[i], int16_t((plain[i] * (32767 - 410 * i)) >> 15)) << i;
  }
}

TEST_F(TtsPluginTest, StopFromAnotherThreadEndsSynthesis) {
  FakeEngine fake;
  fake.endless = true;
  ZNTInitialize();
  m_engine->init(Callback, nullptr);
  std::latch firstFrame(1);
  Delivery d;
  d.firstFrame = &firstFrame;
  // Waiting for the first frame makes sure that the stop arrives while the text is being spoken
  // and not before synthesis has begun.
  std::thread stopper([&] {
    firstFrame.wait();
    m_engine->stop();
  });
  EXPECT_EQ(Synthesize("Endless?", d), android::TTS_SUCCESS);
  stopper.join();
  // How many frames pass before the stop is seen depends on thread timing, so only the minimum is
  // fixed: the first frame and the faded one.
  EXPECT_GE(d.frames.size(), 2u);
  EXPECT_EQ(d.doneCalls, 0);
}

// Stores each log line as tag|priority|message in the vector passed as context, so that tests can
// compare whole lines.
void CaptureLog(int prio, const char* tag, const char* msg, void* ctx) {
  static_cast<std::vector<std::string>*>(ctx)->push_back(std::string(tag) + "|" +
                                                         std::to_string(prio) + "|" + msg);
}

TEST_F(TtsPluginTest, ControlCommandsSpeakNothingAndApplyLater) {
  FakeEngine fake;
  ZNTInitialize();
  m_engine->init(Callback, nullptr);
  Delivery d;
  // A command is a text of its own: it succeeds without audio and without the final call, and
  // takes effect on the next text spoken.
  EXPECT_EQ(Synthesize("<ZNT:VoiceEffects>5", d), android::TTS_SUCCESS);
  EXPECT_TRUE(d.frames.empty());
  EXPECT_EQ(d.doneCalls, 0);
  EXPECT_EQ(android::g_engineSettings.voiceEffect, 5);
  EXPECT_EQ(Synthesize("Monotone?", d), android::TTS_SUCCESS);
  EXPECT_EQ(ARBITER_Get()->bVoiced, 0) << "effect 5 speaks in a monotone";
  EXPECT_EQ(d.doneCalls, 1);

  std::vector<std::string> lines;
  kq_log_set_capture(CaptureLog, &lines);
  // The value is cut after two decimals and not rounded, so 1.239 becomes 1.23. A recognised
  // command returns 1, other text and null return 0.
  EXPECT_EQ(android::SetZNTControlParameters("<ZNT:Spectrum>1.239"), 1);
  EXPECT_EQ(android::SetZNTControlParameters("<ZNT:VoiceEffects>5"), 1);
  // The capture is removed before lines goes out of scope, as the logger holds a pointer to it.
  kq_log_set_capture(nullptr, nullptr);
  EXPECT_FLOAT_EQ(android::g_engineSettings.spectrum, 1.23f);
  // Each command's line gives the text after the command, then the value taken from it.
  EXPECT_EQ(lines, (std::vector<std::string>{"ZNT Engine|6|ZNT Spectrum : 1.239, 1.23",
                                             "ZNT Engine|6|ZNT Voice Effects : 5, 5"}));
  EXPECT_EQ(android::SetZNTControlParameters("<ZNT:Other>1"), 0);
  EXPECT_EQ(android::SetZNTControlParameters(nullptr), 0);

  // Effect 0 uses the pitch property, the others a fixed pitch.
  android::g_engineSettings.voiceEffect = 0;
  m_engine->setProperty("pitch", "50", 2);
  Synthesize("Low?", d);
  // Leaving effect 5 must undo the monotone, so the flag has to be set again and not just left
  // alone.
  EXPECT_EQ(ARBITER_Get()->bVoiced, 1);
}

TEST_F(TtsPluginTest, TheTextIsNotLogged) {
  FakeEngine fake;
  ZNTInitialize();
  m_engine->init(Callback, nullptr);
  std::vector<std::string> lines;
  kq_log_set_capture(CaptureLog, &lines);
  Delivery d;
  Synthesize("my secret pin is 4321?", d);
  kq_log_set_capture(nullptr, nullptr);
  // With no lines the loop would prove nothing, and lines[0] below would not exist.
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(line.rfind("ZNT Engine|6|", 0), 0u) << line;
  }
  // The length may be logged in place of the text: "my secret pin is 4321?" has 22 characters.
  EXPECT_NE(lines[0].find("text length = 22"), std::string::npos) << lines[0];
}

TEST_F(TtsPluginTest, SmallBufferOrNoCallbackIsRefused) {
  FakeEngine fake;
  ZNTInitialize();
  Delivery d;
  void* user = &d;
  EXPECT_EQ(m_engine->synthesizeText("Hi?", m_buffer, sizeof(m_buffer), user),
            android::TTS_FAILURE);
  m_engine->init(Callback, nullptr);
  // One byte less than a frame of 160 bytes is already refused.
  EXPECT_EQ(m_engine->synthesizeText("Hi?", m_buffer, 159, user), android::TTS_FAILURE);
  EXPECT_EQ(m_engine->synthesizeText("Hi?", nullptr, 4096, user), android::TTS_FAILURE);
  EXPECT_TRUE(d.frames.empty());

  // The three arguments are both request and answer. Whatever they hold, here the default format
  // and zeros, is overwritten with the one format the callback receives.
  android::tts_audio_format format = android::TTS_AUDIO_FORMAT_DEFAULT;
  uint32_t rate = 0;
  int channels = 0;
  EXPECT_EQ(m_engine->setAudioFormat(format, rate, channels), android::TTS_SUCCESS);
  EXPECT_EQ(format, android::TTS_AUDIO_FORMAT_PCM_16_BIT);
  EXPECT_EQ(rate, 16000u);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(m_engine->loadLanguage("kor", "KOR", ""), android::TTS_FAILURE);
  // The buffers start as "x" so that the test notices if getLanguage leaves them untouched when no
  // language is selected.
  char l[8] = "x", c[8] = "x", v[8] = "x";
  android::ResetPluginState();
  m_engine->getLanguage(l, c, v);
  EXPECT_STREQ(l, "");
}

// End to end with the real voice loader, the English module and the back end: the plug-in
// selects a voice it finds on the card, speaks frames and ends the text with the final call.
TEST_F(TtsPluginTest, SpeaksWithALoadedVoice) {
  CtrlParam ctrl;
  ARBITER_DefaultCtrlParam(&ctrl);
  ASSERT_TRUE(
      znt::testing::WriteSampleVoice(CardDir(), "znt_en_US_f01", ZNT_LANG_US_ENGLISH, ctrl));
  m_engine->init(Callback, nullptr);
  ASSERT_EQ(m_engine->setLanguage("eng", "USA", "f01"), android::TTS_SUCCESS);
  EXPECT_EQ(std::string(ARBITER_GetModelFiles()->pszAmPath), CardDir() + "znt_en_US_f01.am");
  Delivery d;
  EXPECT_EQ(Synthesize("Hello there. How are you?", d), android::TTS_SUCCESS);
  EXPECT_EQ(d.doneCalls, 1);
  // The real engine decides the length, so only a lower limit is checked: more than 10 frames, or
  // 50 ms.
  EXPECT_GT(d.frames.size(), 10u);
  // WriteSampleVoice leaves real files on the card without a Files object to remove them, and
  // later tests would find an English voice there.
  for (const char* s : {".am", ".cfg", ".dt", ".qs"})
    remove((CardDir() + "znt_en_US_f01" + s).c_str());
}

}  // namespace
