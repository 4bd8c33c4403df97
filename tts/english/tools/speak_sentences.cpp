// Speaks each line of a text file through the TTS plug-in (getTtsEngine, setLanguage("eng"),
// synthesizeText) with the converted English voice. For line i (from 1) it writes
// OUTDIR/ours_NN.wav (16 kHz) and OUTDIR/ours_NN.lab, the labels the English module queued for
// it, one per line. The voice is placed in a temporary root under OUTDIR.
// Usage: znt_speak_sentences SENTENCES.txt OUTDIR
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "converted_voice.h"
#include "arbiter.h"
#include "speak_lines.h"
#include "znt_engine.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s SENTENCES.txt OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string outdir = argv[2];
  const std::vector<std::string> lines = znt::speak::ReadSentences(argv[1]);
  if (lines.empty()) return 1;
  std::string root = outdir + "/root.XXXXXX";
  if (mkdtemp(root.data()) == nullptr) {
    perror(root.c_str());
    return 1;
  }
  setenv("TTSZNT_ROOT", root.c_str(), 1);
  if (!znt::english::CopyConvertedVoice(root + "/mnt/sdcard/ZNT")) {
    fprintf(stderr, "cannot place the converted voice from %s\n",
            znt::english::ConvertedVoiceDir().c_str());
    return 1;
  }
  return znt::speak::SpeakLines(lines, ZNT_LANG_US_ENGLISH, "eng", "USA", false, outdir,
                                "ours_%02zu");
}
