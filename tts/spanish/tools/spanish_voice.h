// A small Spanish voice for tests, the demo and the benchmark: the voice writer's sample trees
// with questions over the phones and fields of the Spanish labels.
#pragma once

#include <cstdint>
#include <string>

#include "voice_writer.h"

namespace znt::spanish_voice {

voicewriter::VoiceSpec SpanishVoiceSpec();

// Writes `folder` + "/" + `base` + ".qs", ".dt", ".am", ".cfg" (language 1024, the engine's default
// control parameters).
bool WriteSpanishVoice(const std::string& folder, const std::string& base = "znt_es_ES_f01");

}  // namespace znt::spanish_voice
