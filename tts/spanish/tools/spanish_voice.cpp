#include "spanish_voice.h"

namespace znt::spanish_voice {

namespace vw = znt::voicewriter;

vw::VoiceSpec SpanishVoiceSpec() {
  vw::VoiceSpec spec = vw::SampleVoice(vw::Encoding::kHalfFloat);
  // Same shape as the sample voice's questions (vowel, pause, pause on the right, never), so its
  // trees apply unchanged. Spanish labels carry no "/T:" field: the last question never holds.
  spec.questions = {
      {"C-Vowel", {"*-a+*", "*-e+*", "*-i+*", "*-o+*", "*-u+*"}},
      {"C-Pause", {"*-pau+*"}},
      {"R-Pause", {"*+pau=*"}},
      {"Utterance-Type", {"*/T:*"}},
  };
  return spec;
}

bool WriteSpanishVoice(const std::string& folder, const std::string& base) {
  return vw::WriteVoiceSet(folder, base, vw::BuildVoice(SpanishVoiceSpec()), 1024);
}

}  // namespace znt::spanish_voice
