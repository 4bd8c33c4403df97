#include "spanish_voice.h"

#include <sys/stat.h>

#include <fstream>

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

std::string ConvertedVoiceDir() { return ZNT_SPANISH_VOICE_DIR; }

bool CopyConvertedVoice(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at)
    if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0755);
  for (const char* ext : {".qs", ".dt", ".am", ".cfg"}) {
    const std::string name = std::string("znt_es_ES_f01") + ext;
    std::ifstream in(ConvertedVoiceDir() + "/" + name, std::ios::binary);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    out.flush();
    if (!out) return false;
  }
  return true;
}

}  // namespace znt::spanish_voice
