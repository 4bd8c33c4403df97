// A small Chinese voice for tests and the benchmark: the voice writer's sample trees with
// questions over the phones and fields of the Chinese context labels, the phrase-break model and a
// small letter-to-sound model.
#pragma once

#include <string>

#include "voice_writer.h"

namespace zh::voice {

// Questions: the current phone's final (the two-letter final codes of the reading inventory, and
// "r1" to "r5") and pause ("sp", "pa"), pauses and missing neighbours ("x") on either side, each
// initial, each tone and the S, U and T fields.
znt::voicewriter::VoiceSpec ChineseVoiceSpec();

// Writes `folder`/`base` + ".qs", ".dt", ".am", ".cfg" (language 512, the engine's default control
// parameters), `folder`/znt_zh_CN.pb and `folder`/znt_zh_CN.cart. False when a file cannot be
// written.
bool WriteChineseVoice(const std::string& folder, const std::string& base = "znt_zh_CN_f01");

// The folder the build writes the Chinese voice into (its language files and the f01 voice trained
// from the teacher), and a copy of it into `folder` (made with its parents). False when a file
// cannot be copied.
std::string BuiltVoiceDir();
bool CopyBuiltVoice(const std::string& folder);

}  // namespace zh::voice
