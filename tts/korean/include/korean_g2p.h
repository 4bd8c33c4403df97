// Korean grapheme-to-phoneme conversion: the letter code (one ASCII character per Hangul letter),
// its conversions from and to EUC-KR, the canonical three-slot forms, the rule engine driven by
// the tagger's morpheme tags, and the phone names of the labels.
#pragma once

#include <stdint.h>

#include "korean_sent.h"
#include "kq/export.h"
#include "my_containers.h"

#define KOREAN_LETTERS_MAX 10240    // letter string of a sentence, with its terminator
#define KOREAN_RULE_TAGS_MAX 81920  // tag list of the rule engine, with its terminator

#ifdef __cplusplus
extern "C" {
#endif

KQ_EXPORT int KOREAN_G2PInitialize(void);
KQ_EXPORT int KOREAN_G2PFinalize(void);
// Pronunciation letters, compatibility-letter readings and phones of every word; 0, or -1 when
// the sentence's letters or tags exceed their limits (the words are then left as they were).
KQ_EXPORT int KOREAN_G2PConvert(MyVector* sent);

// Every destination takes its capacity in bytes; output stops at the last whole character that
// fits with the terminator. KS2MYCODE returns the characters written, MYCODE2KS the bytes.
KQ_EXPORT int KOREAN_KS2MYCODE(const char* src, char* dst, int dstSize);
KQ_EXPORT int KOREAN_MYCODE2KS(const char* src, char* dst, int dstSize);
KQ_EXPORT int KOREAN_MakeCanonicalGraphForm(const char* letters, char* form, int formSize);
KQ_EXPORT int KOREAN_MakeCanonicalPhoneForm(const char* letters, char* form, int formSize);

// Output string of a rule, or null for an id outside the table (library-internal).
const char* _GetPhoneme(unsigned id);
KQ_EXPORT int KOREAN_TagLetters(MyVector* sent);
// Rewrites `letters` with the rules; `tags` holds one blank-separated tag per letter.
// Returns the bytes written to `out` (capacity outSize), or -1 when out would overflow.
KQ_EXPORT int KOREAN_ApplyRules(const char* tags, const char* letters, char* out, int outSize);
KQ_EXPORT int KOREAN_RuleTagCode(const char* tag);
KQ_EXPORT int KOREAN_LettersToPhones(MyVector* sent);

#ifdef __cplusplus
}
#endif
