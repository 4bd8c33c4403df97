// Korean text through the plug-in: a voice with the Korean language code and its language files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "arbiter.h"
#include "english_voice.h"
#include "kq/testing.h"
#include "tts_plugin.h"
#include "voice_writer.h"
#include "znt_engine.h"

namespace {

namespace vw = znt::voicewriter;

const std::string& KoreanRoot() {
  static kq::testing::TempDir dir;
  static const bool set = (setenv("TTSZNT_ROOT", dir.path().c_str(), 1), true);
  (void)set;
  return dir.path();
}

struct Delivered {
  size_t frames = 0, badFrames = 0;
  int doneCalls = 0;
};

android::tts_callback_status KoreanCallback(void*& user, uint32_t rate, android::tts_audio_format, int channels,
                                            int8_t*&, size_t& bytes, android::tts_synth_status status) {
  Delivered* d = static_cast<Delivered*>(user);
  if (status == android::TTS_SYNTH_DONE) {
    ++d->doneCalls;
    return android::TTS_CALLBACK_CONTINUE;
  }
  if (bytes != 160 || rate != 16000 || channels != 1) ++d->badFrames;
  ++d->frames;
  return android::TTS_CALLBACK_CONTINUE;
}

class KoreanPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string card = KoreanRoot() + "/mnt/sdcard/ZNT";
    ASSERT_EQ(system(("mkdir -p '" + card + "'").c_str()), 0);
    android::ResetPluginState();
    m_engine.reset(getTtsEngine());
    m_engine->init(KoreanCallback, nullptr);
    // The back end speaks whatever labels it gets; the Korean module makes them.
    ASSERT_TRUE(vw::WriteVoiceSet(card, "znt_ko_KR_f01", vw::BuildVoice(znt::english::EnglishVoiceSpec()),
                                  ZNT_LANG_KOREAN));
    ASSERT_TRUE(kq::testing::WriteFile(card + "/znt_ko_KR.pbi", std::string("PBWeight\t1 1 1\n")));
    for (const char* name : {"znt_ko_KR.pb", "znt_ko_KR.cart", "znt_ko_KR.symbol"})
      ASSERT_TRUE(kq::testing::WriteFile(card + "/" + name, std::string("x")));
    ASSERT_EQ(m_engine->setLanguage("kor", "KOR", "f01"), android::TTS_SUCCESS);
  }
  void TearDown() override {
    ZNTFinalize();
    android::ResetPluginState();
  }
  android::tts_result Say(const std::string& text, Delivered& d) {
    void* user = &d;
    return m_engine->synthesizeText(text.c_str(), m_buffer, sizeof m_buffer, user);
  }
  std::unique_ptr<android::TtsEngine> m_engine;
  int8_t m_buffer[4096];
};

TEST_F(KoreanPluginTest, KoreanTextIsSpokenInFrames) {
  // "나무 가다. 바다가 좋다." and the same words without the sentence end.
  Delivered two, one;
  EXPECT_EQ(Say("\xEB\x82\x98\xEB\xAC\xB4. \xEA\xB0\x80\xEB\x8B\xA4.", two), android::TTS_SUCCESS);
  EXPECT_EQ(Say("\xEB\x82\x98\xEB\xAC\xB4 \xEA\xB0\x80\xEB\x8B\xA4", one), android::TTS_SUCCESS);
  EXPECT_GT(two.frames, 20u);
  EXPECT_EQ(two.badFrames + one.badFrames, 0u);
  EXPECT_EQ(two.doneCalls, 1);
  // Two sentences each open and close with silence: longer than one.
  EXPECT_GT(two.frames, one.frames);

  // Long text without a sentence end, and invalid UTF-8: spoken or refused, never overflowing.
  std::string longText;
  while (longText.size() < 5000) longText += "\xEA\xB0\x80\xEB\x8B\xA4 ";
  Delivered big, bad;
  const android::tts_result rc = Say(longText, big);
  EXPECT_TRUE(rc == android::TTS_SUCCESS || rc == android::TTS_FAILURE);
  const android::tts_result rc2 = Say("\xEA\xB0\xFF\xC3( \xEB\x82\x98\xEB\xAC\xB4", bad);
  EXPECT_TRUE(rc2 == android::TTS_SUCCESS || rc2 == android::TTS_FAILURE);
  EXPECT_EQ(big.badFrames + bad.badFrames, 0u);
}

}  // namespace
