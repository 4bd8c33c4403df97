// Korean text through the plug-in: a voice with the Korean language code and its language files.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "arbiter.h"
#include "korean_module.h"
#include "korean_voice.h"
#include "kq/testing.h"
#include "label_queue.h"
#include "speech_check.h"
#include "tts_plugin.h"
#include "voice_writer.h"
#include "znt_engine.h"

namespace {

const std::string& KoreanRoot() {
  static kq::testing::TempDir dir;
  static const bool set = (setenv("TTSZNT_ROOT", dir.path().c_str(), 1), true);
  (void)set;
  return dir.path();
}

struct Delivered {
  size_t frames = 0, badFrames = 0;
  int doneCalls = 0;
  size_t haltAt = 0;  // the callback halts at this frame (0: never)
  std::vector<short> pcm;
};

android::tts_callback_status KoreanCallback(void*& user, uint32_t rate, android::tts_audio_format,
                                            int channels, int8_t*& buffer, size_t& bytes,
                                            android::tts_synth_status status) {
  Delivered* d = static_cast<Delivered*>(user);
  if (status == android::TTS_SYNTH_DONE) {
    ++d->doneCalls;
    return android::TTS_CALLBACK_CONTINUE;
  }
  if (bytes != 160 || rate != 16000 || channels != 1) ++d->badFrames;
  ++d->frames;
  const short* samples = reinterpret_cast<const short*>(buffer);
  d->pcm.insert(d->pcm.end(), samples, samples + bytes / 2);
  return d->frames == d->haltAt ? android::TTS_CALLBACK_HALT : android::TTS_CALLBACK_CONTINUE;
}

class KoreanPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string card = KoreanRoot() + "/mnt/sdcard/ZNT";
    ASSERT_EQ(system(("mkdir -p '" + card + "'").c_str()), 0);
    android::ResetPluginState();
    m_engine.reset(getTtsEngine());
    m_engine->init(KoreanCallback, nullptr);
    // The Korean voice the build writes (its f01 trained from espeak-ng's Korean).
    ASSERT_TRUE(korean::voice::CopyBuiltVoice(card));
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
  EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(two.pcm)), "");
  // Two sentences each open and close with silence: longer than one.
  EXPECT_GT(two.frames, one.frames);

  // Long text without a sentence end is spoken (halted after 4 s); invalid UTF-8 is spoken or
  // refused, never overflowing.
  std::string longText;
  while (longText.size() < 8000) longText += "\xEA\xB0\x80\xEB\x8B\xA4, ";
  Delivered big, bad;
  big.haltAt = 800;
  EXPECT_EQ(Say(longText, big), android::TTS_SUCCESS);
  EXPECT_EQ(big.frames, 801u);  // and the faded frame after the halt
  const android::tts_result rc2 = Say("\xEA\xB0\xFF\xC3( \xEB\x82\x98\xEB\xAC\xB4", bad);
  EXPECT_TRUE(rc2 == android::TTS_SUCCESS || rc2 == android::TTS_FAILURE);
  EXPECT_EQ(big.badFrames + bad.badFrames, 0u);
}

// How many of the voice's questions whose name starts with `prefix` the label answers.
int Answers(const znt::voicewriter::VoiceSpec& spec, const std::string& prefix,
            const std::string& label) {
  int n = 0;
  for (const auto& q : spec.questions) {
    if (q.name.compare(0, prefix.size(), prefix) != 0) continue;
    bool hit = false;
    for (const std::string& p : q.patterns) hit = hit || fnmatch(p.c_str(), label.c_str(), 0) == 0;
    n += hit;
  }
  return n;
}

// The voice the build writes, in each label variant: its format word sets the variant's flags, its
// questions name every position and field of the labels the module writes, and a paragraph plays
// as a 16 kHz mono WAV that sounds like speech.
TEST_F(KoreanPluginTest, BuiltVoiceInEveryVariant) {
  const std::string card = KoreanRoot() + "/mnt/sdcard/ZNT";
  ASSERT_TRUE(korean::voice::CopyBuiltVoice(card));
  // "학교에 갑니다. 바다가 좋다? 나무 [sp1] 바다!" (f01 last: the fixture loaded it already)
  const std::string paragraph =
      "\xED\x95\x99\xEA\xB5\x90\xEC\x97\x90 \xEA\xB0\x91\xEB\x8B\x88\xEB\x8B\xA4. "
      "\xEB\xB0\x94\xEB\x8B\xA4\xEA\xB0\x80 \xEC\xA2\x8B\xEB\x8B\xA4? "
      "\xEB\x82\x98\xEB\xAC\xB4 [sp1] \xEB\xB0\x94\xEB\x8B\xA4!";
  for (const char* name : {"m01", "m02", "f02", "f01"}) {
    SCOPED_TRACE(name);
    const korean::voice::Variant* variant = nullptr;
    for (const korean::voice::Variant& v : korean::voice::Variants())
      if (strcmp(v.name, name) == 0) variant = &v;
    ASSERT_NE(variant, nullptr);
    ASSERT_EQ(m_engine->setLanguage("kor", "KOR", name), android::TTS_SUCCESS);
    const ModelFiles* mf = ARBITER_GetModelFiles();
    EXPECT_EQ(mf->bSentenceTypeField != 0, variant->sentenceTypeField);
    EXPECT_EQ(mf->bTypeSuffixField != 0, variant->typeSuffixField);

    const znt::voicewriter::VoiceSpec spec = korean::voice::VoiceSpec(variant->formatWord);
    for (const char* sentence :
         {"\xED\x95\x99\xEA\xB5\x90\xEC\x97\x90 \xEA\xB0\x91\xEB\x8B\x88\xEB\x8B\xA4.",
          "\xEB\xB0\x94\xEB\x8B\xA4\xEA\xB0\x80 \xEC\xA2\x8B\xEB\x8B\xA4?",
          "\xEB\x82\x98\xEB\xAC\xB4 [sp1] \xEB\xB0\x94\xEB\x8B\xA4!"}) {
      std::string text = sentence;
      LABEL_Finalize();
      ASSERT_EQ(KOREAN_Process(text.data(), int(text.size())), 0);
      int labels = 0;
      for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext, ++labels) {
        const std::string l = n->pszLabel;
        SCOPED_TRACE(l);
        for (const char* position : {"LL-", "L-", "C-", "R-", "RR-"})
          EXPECT_EQ(Answers(spec, position, l), 1) << position;
        EXPECT_EQ(Answers(spec, "Is-", l), 1);
        const bool fields = Answers(spec, "No-Position", l) == 0;
        EXPECT_EQ(Answers(spec, "Last-Word", l) + Answers(spec, "Other-Word", l), fields ? 1 : 0);
        for (const char* field :
             {"Syl-Fwd==", "Syl-Bwd==", "Syl-InWord==", "Word-Fwd==", "Words-InSent=="})
          EXPECT_EQ(Answers(spec, field, l), fields ? 1 : 0) << field;
        EXPECT_EQ(Answers(spec, "Sent-Type==", l),
                  fields && (variant->sentenceTypeField || variant->typeSuffixField) ? 1 : 0);
      }
      EXPECT_GT(labels, 5);
      KOREAN_Clean();
      LABEL_Finalize();
    }

    Delivered d;
    ASSERT_EQ(Say(paragraph, d), android::TTS_SUCCESS);
    EXPECT_EQ(d.badFrames, 0u);
    EXPECT_GT(d.frames, 200u);
    // Heard as speech: level, no clipping, no stuck stretch, energy in the speech band.
    EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(d.pcm)), "");
    const std::string wav = KoreanRoot() + "/korean_" + name + ".wav";
    ASSERT_EQ(ZNTSaveWave(wav.c_str(), d.pcm.data(), int(d.pcm.size() * 2)), 0);
    std::ifstream in(wav, std::ios::binary);
    std::string header(44, '\0');
    ASSERT_TRUE(in.read(header.data(), 44));
    uint16_t channels, bits;
    uint32_t rate, dataBytes;
    memcpy(&channels, &header[22], 2);
    memcpy(&rate, &header[24], 4);
    memcpy(&bits, &header[34], 2);
    memcpy(&dataBytes, &header[40], 4);
    EXPECT_EQ(header.substr(0, 4) + header.substr(8, 4), "RIFFWAVE");
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 16000u);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(dataBytes, d.pcm.size() * 2);
  }
}

}  // namespace
