/*
 * Makes the target folder, then copies the four voice files from the build folder in turn, giving
 * up at the first failure.
 */
#include "converted_voice.h"

#include <sys/stat.h>

#include <fstream>

namespace znt::english {

std::string ConvertedVoiceDir() { return ZNT_CONVERTED_VOICE_DIR; }

bool CopyConvertedVoice(const std::string& folder) {
  // For "/a/b" this makes "/a", then "/a/b"; mkdir's result goes unread, as it also fails for
  // folders that exist.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0755);
  }
  const std::string to = folder + (folder.empty() || folder.back() == '/' ? "" : "/");
  for (const char* ext : {".qs", ".dt", ".am", ".cfg"}) {
    const std::string name = std::string(kConvertedVoiceBase) + ext;
    std::ifstream in(ConvertedVoiceDir() + "/" + name, std::ios::binary);
    std::ofstream out(to + name, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    out.flush();
    if (!out) return false;
  }
  return true;
}

}  // namespace znt::english
