// Fallback part-of-speech table of the Chinese tagger (zh_postag_data.cpp, generated).
#pragma once

namespace zh {

// Tag codes (a letter, '_' for "etc", '+' for "nx") of the codes 0x81AB to 0xFFFF, then 0 to 110.
constexpr int kFallbackFirst = 0x81AB;
constexpr int kFallbackLowCodes = 111;
constexpr int kFallbackTagCount = 0x10000 - kFallbackFirst + kFallbackLowCodes;
extern const char kFallbackTags[kFallbackTagCount + 1];

}  // namespace zh
