// Readers of the preprocessing scanner: numbers, mixed tokens, English words, kana and Hanja.
// All texts are EUC-KR; readings are Hangul with the control bytes 0x0C and 0x1B.
#pragma once

#include <string>

#include "korean_preprocess.h"

namespace korean {

constexpr char kSpan = 0x0C;
constexpr char kSplit = 0x1B;

// EUC-KR of a UTF-8 literal (built-in tables).
std::string E(const char* utf8);

std::string ReadNumber(const KoreanPreProcess* pre, const std::string& number,
                       const std::string& following);
std::string ReadSino(const std::string& number);
std::string ReadNative(const std::string& number);
std::string ReadDigits(const std::string& digits);
std::string ReadSpelled(const std::string& token);
std::string ReadMixed(const KoreanPreProcess* pre, const std::string& token);
std::string ReadEnglish(const KoreanPreProcess* pre, const std::string& word);
std::string Spell(const std::string& token);
std::string ReadKana(const std::string& token);
std::string ReadHanja(const std::string& token);
// Hangul of a blank-separated phone string.
std::string PhonesToHangul(const std::string& phones);

}  // namespace korean

namespace korean {
// Scanner and cleanup of KOREAN_DoPreProcess over a joined text.
std::string PreprocessText(const KoreanPreProcess* pre, const std::string& text);
}  // namespace korean
