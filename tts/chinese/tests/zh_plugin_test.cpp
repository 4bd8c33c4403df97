// A Mandarin voice through the plug-in: it loads, and a paragraph plays as 160-byte frames.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "arbiter.h"
#include "chinese_voice.h"
#include "kq/testing.h"
#include "speech_check.h"
#include "tts_plugin.h"
#include "znt_engine.h"

namespace {

struct MandarinHeard {
  size_t frames = 0;
  size_t badFrames = 0;
  int doneCalls = 0;
  std::vector<short> pcm;
};

android::tts_callback_status MandarinCallback(void*& user, uint32_t rate,
                                              android::tts_audio_format format, int channels,
                                              int8_t*& buffer, size_t& bytes,
                                              android::tts_synth_status status) {
  auto* h = static_cast<MandarinHeard*>(user);
  if (status == android::TTS_SYNTH_DONE) {
    ++h->doneCalls;
    return android::TTS_CALLBACK_CONTINUE;
  }
  ++h->frames;
  if (bytes != 160 || rate != 16000 || channels != 1 ||
      format != android::TTS_AUDIO_FORMAT_PCM_16_BIT)
    ++h->badFrames;
  const short* samples = reinterpret_cast<const short*>(buffer);
  h->pcm.insert(h->pcm.end(), samples, samples + bytes / 2);
  return h->frames > 16000 * 60 / 80 ? android::TTS_CALLBACK_HALT : android::TTS_CALLBACK_CONTINUE;
}

const std::string& Root() {
  static kq::testing::TempDir root;
  static const bool set = (setenv("TTSZNT_ROOT", root.path().c_str(), 1), true);
  (void)set;
  return root.path();
}

// A Mandarin paragraph through the plug-in, with the voice the build writes from its trained model,
// arrives as 16 kHz mono frames and one final call, and is heard as speech (level, no clipping, no
// stuck stretch, energy in the speech band).
TEST(ChinesePlugin, MandarinParagraphPlaysAsSpeech) {
  const std::string card = Root() + "/mnt/sdcard/ZNT";
  ASSERT_TRUE(zh::voice::CopyBuiltVoice(card));

  android::ResetPluginState();
  std::unique_ptr<android::TtsEngine> engine(getTtsEngine());
  ASSERT_EQ(engine->init(MandarinCallback, nullptr), android::TTS_SUCCESS);
  ASSERT_EQ(engine->setLanguage("zho", "CHN", "f01"), android::TTS_SUCCESS);
  MandarinHeard h;
  void* user = &h;
  int8_t buffer[4096];
  EXPECT_EQ(engine->synthesizeText("今天天气很好，我们一起去公园散步。大家都很高兴！", buffer,
                                   sizeof buffer, user),
            android::TTS_SUCCESS);
  EXPECT_GT(h.frames, 100u);
  EXPECT_EQ(h.badFrames, 0u);
  EXPECT_EQ(h.doneCalls, 1);
  EXPECT_GT(h.pcm.size(), 16000u);
  EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(h.pcm)), "");
  engine->shutdown();
  ZNTFinalize();
  android::ResetPluginState();
}

}  // namespace
