// Internals of the Korean pronunciation step shared with the readers and the tests.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "korean_g2p.h"
#include "korean_g2p_rules.h"

namespace korean {

// Position of a letter-code character (0-29 consonants, 30-50 vowels), or -1.
int LetterIndex(char c);
inline bool IsConsonantLetter(char c) {
  const int k = LetterIndex(c);
  return k >= 0 && k < 30;
}
inline bool IsVowelLetter(char c) { return LetterIndex(c) >= 30; }
// Final a consonant takes before a pause.
char NeutralFinal(char c);
// Phone name of a letter of the canonical phone form; null for none. `position` 1, 2 or 3.
const char* PhoneName(char letter, int position, bool voiced);

// The rule tables the engine reads.
struct RuleSet {
  const uint8_t* const (*lists)[kLetterCount];
  const char* const* outputs;
  int outputCount;
};
const RuleSet& BuiltInRules();
// KOREAN_ApplyRules over the given tables.
int ApplyRules(const RuleSet& rules, const char* tags, const char* letters, char* out, int outSize);
// The same with the tags given by their rule codes, one per letter from the first (a letter past
// `codeCount` has code 0).
int ApplyRules(const RuleSet& rules, const int* codes, size_t codeCount, const char* letters,
               char* out, int outSize);

std::vector<std::string_view> SplitBlanks(std::string_view s);

// Letter code of EUC-KR text, and back (no escapes in between).
std::string ToLetters(const std::string& euc);
std::string FromLetters(const std::string& letters);

}  // namespace korean
