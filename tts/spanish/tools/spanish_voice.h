// A small Spanish voice for tests and the benchmark: the voice writer's sample trees with
// questions over the phones and fields of the Spanish labels. And the Spanish voice the build
// converts from the packaged Catalan statistical voice (the demo's).
#pragma once

#include <cstdint>
#include <string>

#include "voice_writer.h"

namespace znt::spanish_voice {

voicewriter::VoiceSpec SpanishVoiceSpec();

// Writes `folder` + "/" + `base` + ".qs", ".dt", ".am", ".cfg" (language 1024, the engine's default
// control parameters).
bool WriteSpanishVoice(const std::string& folder, const std::string& base = "znt_es_ES_f01");

// The folder the build converts the packaged voice into, and a copy of its znt_es_ES_f01 ".qs",
// ".dt", ".am", ".cfg" into `folder` (made with its parents). False when a file cannot be copied.
std::string ConvertedVoiceDir();
bool CopyConvertedVoice(const std::string& folder);

}  // namespace znt::spanish_voice
