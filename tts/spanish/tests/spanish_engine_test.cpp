// Spanish through the whole engine: the plug-in's frames and a WAV file, on the Spanish test voice.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "arbiter.h"
#include "kq/log_capture.h"
#include "kq/testing.h"
#include "spanish_voice.h"
#include "speech_check.h"
#include "tts_plugin.h"
#include "znt_engine.h"

namespace {

using android::TtsEngine;

const std::string& Root() {
  static kq::testing::TempDir dir;
  static const bool set = (setenv("TTSZNT_ROOT", dir.path().c_str(), 1), true);
  (void)set;
  return dir.path();
}
const bool g_rootSet = !Root().empty();

struct Delivery {
  std::vector<size_t> frameBytes;
  std::vector<short> pcm;
  int done = 0;
};

android::tts_callback_status Callback(void*& user, uint32_t rate, android::tts_audio_format format,
                                      int channels, int8_t*& buffer, size_t& bytes,
                                      android::tts_synth_status status) {
  Delivery* d = static_cast<Delivery*>(user);
  if (status == android::TTS_SYNTH_DONE) {
    ++d->done;
    return android::TTS_CALLBACK_CONTINUE;
  }
  EXPECT_EQ(16000u, rate);
  EXPECT_EQ(1, channels);
  d->frameBytes.push_back(bytes);
  const short* s = reinterpret_cast<const short*>(buffer);
  d->pcm.insert(d->pcm.end(), s, s + bytes / 2);
  return android::TTS_CALLBACK_CONTINUE;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// Spanish through the plug-in, with the voice the build converts from the packaged Catalan voice,
// arrives in frames, saves as a 16 kHz mono WAV and is heard as speech (level, no clipping, no
// stuck stretch, energy in the speech band).
TEST(SpanishEngineTest, ASentenceArrivesAsFramesAndSoundsLikeSpeech) {
  ASSERT_TRUE(g_rootSet);
  android::ResetPluginState();
  std::unique_ptr<TtsEngine> engine(getTtsEngine());
  ASSERT_TRUE(znt::spanish_voice::CopyConvertedVoice(Root() + "/mnt/sdcard/ZNT"));
  engine->init(Callback, nullptr);
  ASSERT_EQ(android::TTS_SUCCESS, engine->setLanguage("spa", "ESP", "f01"));
  EXPECT_EQ(ARBITER_Get()->eLanguage, uint32_t(ZNT_LANG_SPANISH));
  Delivery d;
  void* user = &d;
  int8_t buffer[4096];
  ASSERT_EQ(android::TTS_SUCCESS,
            engine->synthesizeText("Hola, ¿cómo estás? Son las 13:05 del 05/11/2010.", buffer,
                                   sizeof buffer, user));
  ASSERT_GT(d.frameBytes.size(), 50u);
  for (size_t b : d.frameBytes) EXPECT_EQ(b, 160u);
  EXPECT_EQ(d.done, 1);
  EXPECT_GT(d.pcm.size(), 16000u);
  EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(d.pcm)), "");

  kq::testing::TempDir out;
  const std::string wav = out.file("hola.wav");
  ASSERT_EQ(0, ZNTSaveWave(wav.c_str(), d.pcm.data(), int(d.pcm.size() * 2)));
  const std::vector<uint8_t> bytes = kq::testing::ReadFile(wav);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(bytes[22] | bytes[23] << 8, 1);   // channels
  EXPECT_EQ(U32(bytes, 24), 16000u);          // sample rate
  EXPECT_EQ(bytes[34] | bytes[35] << 8, 16);  // bits per sample
  EXPECT_EQ(U32(bytes, 40), d.pcm.size() * 2);
  ZNTFinalize();
  android::ResetPluginState();
}

// The Spanish test voice's own spectrum pdfs (every mel-cepstral coefficient between about -0.4
// and 1.8, an envelope swinging by up to 30 nepers) drive the filter to its rails. The vocoder
// finds it and clears it: no value is held for 20 ms, and the log says so.
TEST(SpanishEngineTest, AFilterDrivenToItsRailsIsNotHeldThere) {
  ASSERT_TRUE(g_rootSet);
  android::ResetPluginState();
  std::unique_ptr<TtsEngine> engine(getTtsEngine());
  ASSERT_TRUE(znt::spanish_voice::WriteSpanishVoice(Root() + "/mnt/sdcard/ZNT"));
  engine->init(Callback, nullptr);
  ASSERT_EQ(android::TTS_SUCCESS, engine->setLanguage("spa", "ESP", "f01"));
  struct Log {
    int runaways = 0;
    static void Sink(int, const char*, const char* msg, void* ctx) {
      static_cast<Log*>(ctx)->runaways += strstr(msg, "the filter ran away") != nullptr;
    }
  } log;
  kq_log_set_capture(&Log::Sink, &log);
  Delivery d;
  void* user = &d;
  int8_t buffer[4096];
  ASSERT_EQ(android::TTS_SUCCESS,
            engine->synthesizeText("Hola, ¿cómo estás?", buffer, sizeof buffer, user));
  kq_log_set_capture(nullptr, nullptr);
  ASSERT_GT(d.pcm.size(), 8000u);
  EXPECT_LE(znt::speech::Measure(d.pcm).longestRunMs, 20.0);

  EXPECT_GT(log.runaways, 0);
  ZNTFinalize();
  android::ResetPluginState();
}

}  // namespace
