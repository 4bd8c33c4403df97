// znt_voicewriter: writes the sample voice (".qs", ".dt", ".am") for the demo and for manual tests.
//   znt_voicewriter [--codebook] [--language=CODE]
//   [--corrupt=dt-marker|spectrum-length|gv-kind|format-word]
//                   <base path>
// With --language the ".cfg" control file is written too (default control parameters).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "voice_writer.h"

using namespace znt::voicewriter;

// Parses the options into an encoding, an optional corruption and an optional language code, then
// builds the sample voice in memory, damages it if asked, and writes it out under the base path.
// Arguments are all checked before anything is written. Exit status 2 means a bad command line, 1
// a failed write.
int main(int argc, char** argv) {
  Encoding encoding = Encoding::kHalfFloat;
  const char* base = nullptr;
  bool corrupt = false;
  // -1 stands for no --language; 0 is an accepted code, so the test before writing the control
  // file is >= 0.
  long language = -1;
  Corruption corruption = Corruption::kDtMarker;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--codebook") {
      encoding = Encoding::kCodebook;
    } else if (a.rfind("--language=", 0) == 0) {
      char* end = nullptr;
      // Base 0 lets the prefix pick the radix: 0x10 gives 16, 010 gives 8 and 10 gives 10. The
      // offset 11 skips "--language=".
      language = std::strtol(a.c_str() + 11, &end, 0);
      if (!end || *end != '\0' || language < 0 || language > 0xFFFFFFFFL) {
        std::fprintf(stderr, "znt_voicewriter: bad language code %s\n", a.c_str() + 11);
        return 2;
      }
    } else if (a.rfind("--corrupt=", 0) == 0) {
      std::string what = a.substr(10);
      corrupt = true;
      if (what == "dt-marker")
        corruption = Corruption::kDtMarker;
      else if (what == "spectrum-length")
        corruption = Corruption::kSpectrumLength;
      else if (what == "gv-kind")
        corruption = Corruption::kGvKind;
      else if (what == "format-word")
        corruption = Corruption::kFormatWord;
      else {
        std::fprintf(stderr, "znt_voicewriter: unknown corruption %s\n", what.c_str());
        return 2;
      }
    } else if (!base) {
      base = argv[i];
    } else {
      // A second path clears the first, so the check after the loop prints the usage instead of
      // choosing one.
      base = nullptr;
      break;
    }
  }
  if (!base) {
    std::fprintf(stderr,
                 "usage: znt_voicewriter [--codebook] [--language=CODE] "
                 "[--corrupt=dt-marker|spectrum-length|gv-kind|format-word] "
                 "<base path>\n");
    return 2;
  }
  VoiceBytes voice = BuildVoice(SampleVoice(encoding));
  // Must come before the write, since the damage is done to the bytes in memory.
  if (corrupt) Corrupt(voice, corruption);
  if (!WriteVoiceFiles(voice, base)) {
    std::fprintf(stderr, "znt_voicewriter: cannot write %s.*\n", base);
    return 1;
  }
  if (language >= 0 && !WriteControlFile(base, static_cast<uint32_t>(language))) {
    std::fprintf(stderr, "znt_voicewriter: cannot write %s.cfg\n", base);
    return 1;
  }
  return 0;
}
