// The English voice converted at build time from the packaged statistical voice (see
// htsvoice_convert.py): where the build put it, and placing it where the plug-in looks.
#pragma once

#include <string>

namespace znt::english {

inline constexpr char kConvertedVoiceBase[] = "znt_en_US_f01";

// The build folder holding kConvertedVoiceBase + ".qs", ".dt", ".am", ".cfg".
std::string ConvertedVoiceDir();

// Copies the four files into `folder` (made with its parents when missing). False when a file
// cannot be read or written.
bool CopyConvertedVoice(const std::string& folder);

}  // namespace znt::english
