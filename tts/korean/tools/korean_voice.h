// The Korean voice of the tests, the demo and the benchmark: the language files ("znt_ko_KR" +
// ".pb", ".pbi", ".cart", ".symbol") and synthetic voices whose questions name the Korean phones,
// the edge and pause names and the label fields, one voice per label variant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crf_writer.h"
#include "voice_writer.h"

namespace korean::voice {

// The phone names of the Korean labels, consonants then vowels.
const std::vector<std::string>& Phones();
bool IsVowel(const std::string& phone);

// Phrase-break model: labels sp0, sp1, sp2 over the tag chains and tag initials of a word; a word
// ending in a particle or an ending leans to sp1, a final ending to sp2, anything else to sp0.
znt::crfwriter::Model PhraseBreakModel();

// ".pbi" text: the label weights and the syllable-count weights, which raise sp1 as the syllables
// since the last major break add up.
std::string PhraseBreakWeightsText();

// Label variants: the variant name of the voice file ("znt_ko_KR_" + name) and its format word.
struct Variant {
  const char* name;
  uint32_t formatWord;
  bool sentenceTypeField;
  bool typeSuffixField;
};
const std::vector<Variant>& Variants();

// A half-float voice of the sample shape (vowel? pause? else consonant) written under
// `formatWord`, with questions over every Korean phone, "#", "#e", "#s", "#l" and "x" in the five
// phone positions, the /S: and /U: fields, the last-word flag and the variant's sentence type.
znt::voicewriter::VoiceSpec VoiceSpec(uint32_t formatWord);

// The text of the language's ".pbi" phrase-break weights.
std::string PhraseBreakWeightsText();

// Writes `folder`/znt_ko_KR.pb, .pbi, .cart and .symbol.
bool WriteLanguageFiles(const std::string& folder);

// Writes `folder`/znt_ko_KR_<variant>.qs, .dt, .am, .cfg (Korean language code 0).
bool WriteVoice(const std::string& folder, const Variant& variant);

// The language files and every variant.
bool WriteAll(const std::string& folder);

// The folder the build writes all of them into, and a copy of them into `folder`.
std::string BuiltVoiceDir();
bool CopyBuiltVoice(const std::string& folder);

}  // namespace korean::voice
