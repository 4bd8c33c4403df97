// A Mandarin voice through the plug-in: it loads, and a paragraph plays as 160-byte frames.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "arbiter.h"
#include "chinese_voice.h"
#include "kq/testing.h"
#include "tts_plugin.h"
#include "znt_engine.h"

namespace {

struct MandarinHeard {
  size_t frames = 0;
  size_t badFrames = 0;
  int doneCalls = 0;
};

android::tts_callback_status MandarinCallback(void*& user, uint32_t rate,
                                              android::tts_audio_format format, int channels,
                                              int8_t*&, size_t& bytes,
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
  return h->frames > 16000 * 60 / 80 ? android::TTS_CALLBACK_HALT : android::TTS_CALLBACK_CONTINUE;
}

TEST(ChinesePlugin, MandarinParagraphPlays) {
  static kq::testing::TempDir root;
  setenv("TTSZNT_ROOT", root.path().c_str(), 1);
  const std::string card = root.path() + "/mnt/sdcard/ZNT";
  ASSERT_TRUE(zh::voice::WriteChineseVoice(card));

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
  engine->shutdown();
  ZNTFinalize();
  android::ResetPluginState();
}

}  // namespace
