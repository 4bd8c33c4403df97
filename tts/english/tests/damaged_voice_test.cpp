// Damaged voices through the plug-in: a voice whose files are missing, cut short, oversized or
// refused does not load, and setLanguage and synthesizeText say so; a voice of a language whose
// module is not built does not load either; bit-flipped voices that load speak short sentences
// within 30 s of audio and 64 MB of memory.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <android/log.h>

#include "arbiter.h"
#include "engine_root.h"
#include "english_voice.h"
#include "kq/log_capture.h"
#include "kq/testing.h"
#include "tts_plugin.h"
#include "voice_writer.h"
#include "znt_engine.h"

namespace {

namespace vw = znt::voicewriter;
using android::TtsEngine;

constexpr size_t kMaxFrames = 30 * 16000 / 80;  // 30 s of audio
constexpr long kMaxGrowthKb = 64 * 1024;        // 64 MB
const char* const kSentences[] = {"Yes.", "No, thank you."};

// What the callback saw; it halts a text that runs past the audio bound.
struct Heard {
  size_t frames = 0;
  int doneCalls = 0;
  bool overrun = false;
};
android::tts_callback_status HearingCallback(void*& user, uint32_t, android::tts_audio_format, int,
                                             int8_t*&, size_t& bytes,
                                             android::tts_synth_status status) {
  Heard* h = static_cast<Heard*>(user);
  if (status == android::TTS_SYNTH_DONE) {
    ++h->doneCalls;
    return android::TTS_CALLBACK_CONTINUE;
  }
  EXPECT_EQ(bytes, 160u);
  if (++h->frames > kMaxFrames) {
    h->overrun = true;
    return android::TTS_CALLBACK_HALT;
  }
  return android::TTS_CALLBACK_CONTINUE;
}

long PeakRssKb() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Error lines of the engine, kept while the object lives (and kept off stderr).
struct EngineLog {
  std::vector<std::string> lines;
  static void Sink(int prio, const char* tag, const char* msg, void* ctx) {
    if (prio == ANDROID_LOG_ERROR && strcmp(tag, "ZNT Engine") == 0)
      static_cast<EngineLog*>(ctx)->lines.push_back(msg);
  }
  EngineLog() { kq_log_set_capture(&EngineLog::Sink, this); }
  ~EngineLog() { kq_log_set_capture(nullptr, nullptr); }
  int Count(const std::string& part) const {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
};

// The four files of a voice.
struct VoiceFiles {
  std::vector<uint8_t> qs, dt, am, cfg;
  std::vector<uint8_t>* All(int i) { return i == 0 ? &qs : i == 1 ? &dt : i == 2 ? &am : &cfg; }
};
const char* const kSuffixes[] = {".qs", ".dt", ".am", ".cfg"};

void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

class DamagedVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(znt::testing::EngineRoot().empty());
    android::ResetPluginState();
    m_engine.reset(getTtsEngine());
    m_engine->init(HearingCallback, nullptr);
    m_voice = vw::BuildVoice(znt::english::EnglishVoiceSpec());
    ASSERT_TRUE(vw::WriteVoiceSet(m_scratch.path(), "voice", m_voice, ZNT_LANG_US_ENGLISH));
    m_good.qs = m_voice.qs;
    m_good.dt = m_voice.dt;
    m_good.am = m_voice.am;
    m_good.cfg = kq::testing::ReadFile(m_scratch.path() + "/voice.cfg");
    ASSERT_EQ(m_good.cfg.size(), size_t(ZNT_CFG_FILE_SIZE));
  }
  void TearDown() override {
    ZNTFinalize();
    android::ResetPluginState();
  }

  // Writes the voice as `base` in the card folder; a null file is left out.
  void Write(VoiceFiles& f, const std::string& base = "znt_en_US_f01", int leaveOut = -1) {
    for (int i = 0; i < 4; ++i) {
      const std::string path = znt::testing::EngineCardDir() + "/" + base + kSuffixes[i];
      remove(path.c_str());
      if (i != leaveOut) {
        ASSERT_TRUE(kq::testing::WriteFile(path, *f.All(i)));
      }
    }
  }
  // Selects the English voice afresh: a pair loaded before would not be loaded again.
  android::tts_result SelectEnglish() {
    m_engine->shutdown();
    return m_engine->setLanguage("eng", "USA", "f01");
  }
  android::tts_result Speak(const char* text, Heard& h) {
    void* user = &h;
    return m_engine->synthesizeText(text, m_buffer, sizeof(m_buffer), user);
  }
  // Speaks both short sentences, each within the bounds of audio and memory growth.
  void SpeakWithinBounds(const std::string& what) {
    for (const char* text : kSentences) {
      Heard h;
      const long before = PeakRssKb();
      Speak(text, h);
      EXPECT_FALSE(h.overrun) << what << ": \"" << text << "\" runs past 30 s";
      EXPECT_LT(PeakRssKb() - before, kMaxGrowthKb) << what << ": \"" << text << "\"";
    }
  }
  void ExpectGoodVoiceSpeaks() {
    Write(m_good);
    ASSERT_EQ(SelectEnglish(), android::TTS_SUCCESS);
    Heard h;
    EXPECT_EQ(Speak("Yes.", h), android::TTS_SUCCESS);
    EXPECT_GT(h.frames, 20u);
    EXPECT_LT(h.frames, 400u);
    EXPECT_EQ(h.doneCalls, 1);
  }

  kq::testing::TempDir m_scratch;
  std::unique_ptr<TtsEngine> m_engine;
  vw::VoiceBytes m_voice;
  VoiceFiles m_good;
  int8_t m_buffer[4096];
};

// Every damaged set makes setLanguage fail (with one logged reason when the files are there)
// and synthesizeText fail without a callback; the good set then loads and speaks.
TEST_F(DamagedVoiceTest, DamagedSetsDoNotLoadAndTheGoodSetSpeaksAfter) {
  struct Case {
    const char* name;
    int file;  // 0 .qs, 1 .dt, 2 .am, 3 .cfg
    enum { kMissing, kCut, kWord } damage;
    size_t at;       // kCut: new size; kWord: offset of the little-endian word
    uint32_t value;  // kWord: the word written there
  };
  const size_t dtSize = m_voice.dtSection[0] + 5, amSize = m_voice.amSection[1] + 5;
  const Case cases[] = {
      {".qs missing", 0, Case::kMissing, 0, 0},
      {".dt missing", 1, Case::kMissing, 0, 0},
      {".am missing", 2, Case::kMissing, 0, 0},
      {".cfg missing", 3, Case::kMissing, 0, 0},
      {".qs cut to 3 bytes", 0, Case::kCut, 3, 0},
      {".dt cut to 4 bytes", 1, Case::kCut, 4, 0},
      {".am cut to 4 bytes", 2, Case::kCut, 4, 0},
      {".am cut to 100 bytes", 2, Case::kCut, 100, 0},
      {".cfg cut to 4 bytes", 3, Case::kCut, 4, 0},
      {".cfg cut to 100 bytes", 3, Case::kCut, 100, 0},
      {".dt first section too large", 1, Case::kWord, dtSize, 0x7FFFFFF0u},
      {".am spectrum section too large", 2, Case::kWord, amSize, 0x7FFFFFF0u},
      {".cfg frame period 160", 3, Case::kWord, ZNT_CFG_LANGUAGE_SIZE + 12, 160},
      {".cfg window wider than its block", 3, Case::kWord, ZNT_CFG_WINDOW_OFFSET + 16 + 8, 2},
  };
  for (const Case& c : cases) {
    VoiceFiles f = m_good;
    std::vector<uint8_t>& file = *f.All(c.file);
    if (c.damage == Case::kCut) file.resize(c.at);
    if (c.damage == Case::kWord) PutU32(file, c.at, c.value);
    Write(f, "znt_en_US_f01", c.damage == Case::kMissing ? c.file : -1);
    {
      EngineLog log;
      EXPECT_EQ(SelectEnglish(), android::TTS_FAILURE) << c.name;
      if (c.damage != Case::kMissing) {
        EXPECT_EQ(log.Count("setLanguage() : the voice did not load"), 1) << c.name;
      }
      Heard h;
      EXPECT_EQ(Speak("Yes.", h), android::TTS_FAILURE) << c.name;
      EXPECT_EQ(h.frames, 0u) << c.name;
      EXPECT_EQ(h.doneCalls, 0) << c.name;
    }
    ExpectGoodVoiceSpeaks();
  }

  // A voice selected before and damaged since fails the next init the same way.
  VoiceFiles cut = m_good;
  cut.am.resize(100);
  Write(cut);
  EngineLog log;
  EXPECT_EQ(m_engine->init(HearingCallback, nullptr), android::TTS_FAILURE);
  Heard h;
  EXPECT_EQ(Speak("Yes.", h), android::TTS_FAILURE);
  EXPECT_EQ(h.frames + size_t(h.doneCalls), 0u);
}

// A voice whose language has no module yet (the Chinese stand-in, German without any) does not
// load: setLanguage fails with the missing module logged, nothing is spoken.
TEST_F(DamagedVoiceTest, LanguagesWithoutAModuleDoNotLoad) {
  struct Case {
    const char* lang;
    const char* country;
    const char* locale;
    const char* base;
    uint32_t code;
    std::vector<std::string> languageFiles;
  } cases[] = {
      {"deu", "DEU", "de", "znt_de_DE_f01", ZNT_LANG_GERMAN, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(vw::WriteVoiceSet(znt::testing::EngineCardDir(), c.base, m_voice, c.code));
    for (const std::string& name : c.languageFiles)
      ASSERT_TRUE(
          kq::testing::WriteFile(znt::testing::EngineCardDir() + "/" + name, std::string("x")));
    m_engine->shutdown();
    EngineLog log;
    EXPECT_EQ(m_engine->setLanguage(c.lang, c.country, "f01"), android::TTS_FAILURE) << c.lang;
    EXPECT_EQ(log.Count("setLanguage() : the voice did not load (52)"), 1) << c.lang;
    Heard h;
    EXPECT_EQ(Speak("Yes.", h), android::TTS_FAILURE) << c.lang;
    EXPECT_EQ(h.frames + size_t(h.doneCalls), 0u) << c.lang;
    // The "language" property loads the same voice and fails the same way.
    EXPECT_EQ(m_engine->setProperty("language", c.locale, 2), android::TTS_FAILURE) << c.locale;
    EXPECT_EQ(log.Count("checkForLocale : the voice did not load (52)"), 1) << c.locale;
  }
  ExpectGoodVoiceSpeaks();
}

// Durations a damaged voice asks for cannot run away: exponents of the duration pdfs with their
// top bit flipped (every mean of the stream becomes huge) and sentence-initial or -final middle
// states of billions of frames.
TEST_F(DamagedVoiceTest, HugeDurationsStayBounded) {
  struct Flip {
    std::string name;
    int file;
    size_t at;
    uint8_t mask;
  };
  std::vector<Flip> flips;
  const size_t exponents = m_voice.amSection[0] + 9 + 4 + 4;  // header, L, one tree's count
  const int count = m_good.am[exponents];
  for (int k = 0; k < count; ++k)
    flips.push_back({"duration exponent " + std::to_string(k), 2, exponents + 1 + size_t(k), 0x40});
  flips.push_back({"last phone middle state", 3, ZNT_CFG_LANGUAGE_SIZE + 55, 0x10});
  flips.push_back({"first phone middle state", 3, ZNT_CFG_LANGUAGE_SIZE + 51, 0x10});
  EngineLog quiet;
  int spoken = 0;
  for (const Flip& flip : flips) {
    VoiceFiles f = m_good;
    (*f.All(flip.file))[flip.at] ^= flip.mask;
    Write(f);
    if (SelectEnglish() != android::TTS_SUCCESS) continue;
    ++spoken;
    SpeakWithinBounds(flip.name);
  }
  EXPECT_EQ(spoken, int(flips.size())) << "every such voice loads";
}

// One flipped bit in the control file's middle-state length of the sentence's first or last phone
// asks for billions of frames of that phone: the sentence lasts at most 2 s longer than with the
// good voice, and the cut is logged.
TEST_F(DamagedVoiceTest, AFlippedPhoneLengthAddsAtMostTwoSeconds) {
  const char* text = "Hello there, how are you today?";
  Write(m_good);
  ASSERT_EQ(SelectEnglish(), android::TTS_SUCCESS);
  Heard good;
  Speak(text, good);
  ASSERT_GT(good.frames, 100u);
  for (const size_t at : {ZNT_CFG_LANGUAGE_SIZE + 51, ZNT_CFG_LANGUAGE_SIZE + 55}) {
    VoiceFiles f = m_good;
    f.cfg[at] ^= 0x10;  // exponent bit: 10 and 200 frames become some 10^10 and 10^11
    Write(f);
    ASSERT_EQ(SelectEnglish(), android::TTS_SUCCESS) << at;
    EngineLog log;
    Heard h;
    Speak(text, h);
    EXPECT_GT(h.frames, good.frames) << at;
    EXPECT_LE(h.frames, good.frames + 2 * 16000 / 80) << at;
    EXPECT_GE(log.Count("phones cut to 400 frames"), 1) << at;
  }
}

// Random bit flips in each of the four files: a voice that loads speaks two short sentences within
// the bounds. The flips favour the small structural parts near the files' heads.
TEST_F(DamagedVoiceTest, BitFlippedVoicesSpeakWithinBounds) {
  std::mt19937 rng(20261217);
  EngineLog quiet;
  int loaded = 0;
  for (int round = 0; round < 60; ++round) {
    VoiceFiles f = m_good;
    const int which = round % 4;
    std::vector<uint8_t>& file = *f.All(which);
    const int flips = 1 + int(rng() % 3);
    for (int i = 0; i < flips; ++i) {
      const size_t at =
          rng() % 2 ? rng() % std::min<size_t>(file.size(), 400) : rng() % file.size();
      file[at] ^= uint8_t(1u << (rng() % 8));
    }
    Write(f);
    if (SelectEnglish() != android::TTS_SUCCESS) continue;
    ++loaded;
    SpeakWithinBounds(std::string("round ") + std::to_string(round) + " " + kSuffixes[which]);
  }
  EXPECT_GT(loaded, 10) << "enough damaged voices load to be spoken";
  ExpectGoodVoiceSpeaks();
}

}  // namespace
