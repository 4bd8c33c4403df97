// Speaking the lines of a text file through the TTS plug-in, keeping each line's audio and the
// labels the language module queued for it (the voice tools' and measurements' common loop).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace znt::speak {

// The non-empty lines of a text file; empty (with a message on stderr) when it has none.
std::vector<std::string> ReadSentences(const char* path);

// Speaks each line with the voice already placed under $TTSZNT_ROOT: starts the plug-in, sets the
// language (iso3, country, variant f01) and, for line i (from 1), writes OUTDIR/<name>.wav
// (16 kHz) and OUTDIR/<name>.lab, one label a line, <name> being `nameFormat` with i (a printf
// format of one size_t). With `cardFolder` the engine is told first that the voice lies in the
// card folder. 0 when every line was spoken and written, 1 otherwise.
int SpeakLines(const std::vector<std::string>& lines, uint32_t language, const char* iso3,
               const char* country, bool cardFolder, const std::string& outdir,
               const char* nameFormat);

}  // namespace znt::speak
