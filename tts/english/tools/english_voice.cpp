#include "english_voice.h"

#include <sys/stat.h>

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
  for (size_t i = 1; i <= folder.size(); ++i) {  // the folder and its parents
    if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
  }
  const std::string path = folder + "/" + base;
  return vw::WriteVoiceFiles(vw::BuildVoice(EnglishVoiceSpec()), path) && vw::WriteControlFile(path, language);
}

}  // namespace znt::english
