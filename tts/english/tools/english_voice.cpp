#include "english_voice.h"

namespace znt::english {

namespace vw = znt::voicewriter;

vw::VoiceSpec EnglishVoiceSpec() {
  vw::VoiceSpec spec = vw::SampleVoice(vw::Encoding::kHalfFloat);
  // Same shape as the sample voice's questions (vowel, pause, pause on the right, never), so
  // its trees apply unchanged.
  spec.questions = {
      {"C-Vowel",
       {"*-aa+*", "*-ae+*", "*-ah+*", "*-ao+*", "*-aw+*", "*-ay+*", "*-eh+*", "*-er+*", "*-ey+*",
        "*-ih+*", "*-iy+*", "*-ow+*", "*-oy+*", "*-uh+*", "*-uw+*"}},
      {"C-Pause", {"*-pau+*"}},
      {"R-Pause", {"*+pau=*"}},
      {"Never", {}},
  };
  return spec;
}

bool WriteEnglishVoice(const std::string& folder, const std::string& base, uint32_t language) {
  return vw::WriteVoiceSet(folder, base, vw::BuildVoice(EnglishVoiceSpec()), language);
}

}  // namespace znt::english
