// A small English voice for tests, the demo and the benchmark: the voice writer's sample trees
// with questions over the phones of the English labels ("p^p-c+n=nn@...").
#pragma once

#include <cstdint>
#include <string>

#include "voice_writer.h"

namespace znt::english {

// Vowels of the English labels ("ah" stands for "ax", "el", "em", "en"; "aa" for "ah").
voicewriter::VoiceSpec EnglishVoiceSpec();

// Writes `folder` + "/" + `base` + ".qs", ".dt", ".am", ".cfg" (the ".cfg" under `language`, as
// voicewriter::WriteVoiceSet writes it).
bool WriteEnglishVoice(const std::string& folder, const std::string& base = "znt_en_US_f01",
                       uint32_t language = 256);

}  // namespace znt::english
