// Speaks each line of a text file through the TTS plug-in (getTtsEngine, setLanguage,
// synthesizeText) with the voice files of one folder, and keeps what the language module queued.
// For line i (from 1) it writes OUTDIR/NNNN.wav (16 kHz) and OUTDIR/NNNN.lab, the labels of that
// line, one per line. The voice trainer reads the labels; the voice measurements read both.
// Every regular file of VOICEDIR is copied into the card folder of a temporary root under OUTDIR.
// Usage: znt_speak {en|es|ko|zh} VOICEDIR SENTENCES.txt OUTDIR
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "arbiter.h"
#include "speak_lines.h"
#include "znt_engine.h"

namespace {

struct Language {
  const char* tag;
  uint32_t code;
  const char* iso3;
  const char* country;
};
const Language kLanguages[] = {
    {"en", ZNT_LANG_US_ENGLISH, "eng", "USA"},
    {"es", ZNT_LANG_SPANISH, "spa", "ESP"},
    {"ko", ZNT_LANG_KOREAN, "kor", "KOR"},
    {"zh", ZNT_LANG_CHINESE, "zho", "CHN"},
};

bool MakeFolders(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at)
    if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0755);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyFolder(const std::string& from, const std::string& to) {
  DIR* dir = opendir(from.c_str());
  if (dir == nullptr || !MakeFolders(to)) {
    if (dir != nullptr) closedir(dir);
    return false;
  }
  bool ok = true;
  for (dirent* e; (e = readdir(dir)) != nullptr;) {
    const std::string name = e->d_name;
    struct stat st;
    if (name[0] == '.' || ::stat((from + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    std::ifstream in(from + "/" + name, std::ios::binary);
    std::ofstream out(to + "/" + name, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    ok = ok && in && out.flush();
  }
  closedir(dir);
  return ok;
}

// The settings file the plug-in reads: every variant f01.
bool WriteSettings(const std::string& root) {
  const std::string folder = root + "/data/data/com.vantrel.ZNT/shared_prefs";
  if (!MakeFolders(folder)) return false;
  std::ofstream out(folder + "/EngineSettings.xml", std::ios::trunc);
  out << "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n";
  for (const char* key : {"Voice Effects", "Korean Variant", "USEnglish Variant",
                          "CNChinese Variant", "ESSpanish Variant"})
    out << "<int name=\"ZNT " << key << "\" value=\"0\" />\n";
  out << "</map>\n";
  return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  const Language* lang = nullptr;
  for (const Language& l : kLanguages)
    if (argc == 5 && strcmp(argv[1], l.tag) == 0) lang = &l;
  if (lang == nullptr) {
    fprintf(stderr, "usage: %s {en|es|ko|zh} VOICEDIR SENTENCES.txt OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string outdir = argv[4];
  const std::vector<std::string> lines = znt::speak::ReadSentences(argv[3]);
  if (lines.empty()) return 1;
  std::string root = outdir + "/root.XXXXXX";
  if (!MakeFolders(outdir) || mkdtemp(root.data()) == nullptr) {
    perror(root.c_str());
    return 1;
  }
  setenv("TTSZNT_ROOT", root.c_str(), 1);
  if (!CopyFolder(argv[2], root + "/mnt/sdcard/ZNT") || !WriteSettings(root)) {
    fprintf(stderr, "cannot place the voice of %s under %s\n", argv[2], root.c_str());
    return 1;
  }
  return znt::speak::SpeakLines(lines, lang->code, lang->iso3, lang->country, true, outdir,
                                "%04zu");
}
