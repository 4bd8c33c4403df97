// The dictionary English voice: a sentence is "text//transcription"; the transcription's phone
// symbols (with stress digits and a ":" length mark) become phone codes, are merged into
// diphthongs and affricates, split into syllables and written as one label per phone.
#pragma once

#include <stdint.h>

#include "ilanguage.h"

// Phone codes: class in the high byte (0x40 consonant, 0x80 vowel) plus 0x01 primary stress,
// 0x02 secondary stress, 0x10 long; phone index in the low byte. Streams hold each code high
// byte first and end with a zero byte.
enum : uint16_t {
  kPhoneConsonant = 0x4000,
  kPhoneVowel = 0x8000,
  kPhonePrimary = 0x0100,
  kPhoneSecondary = 0x0200,
  kPhoneLong = 0x1000,
  kPhoneBoundary = 0x407F,  // syllable boundary
};

// Longest phone token of a transcription (symbol with its marks); longer tokens end the phones.
constexpr int kMaxPhoneToken = 7;

class CDictionaryUSEnglish : public ILanguage {
 public:
  int Load() override { return 0; }
  void Unload() override {}
  int _Preprocess1() override;
  int _Tokenize() override;
  int _Step6() override { return 0; }
  int _Step7() override { return 0; }
  int _Step8() override { return 0; }
  int _G2P() override;
  int _Step10() override { return 0; }
  int _Step11() override { return 0; }
  int _GenerateLabel() override;

  static uint16_t ConvertPhoneticAlphabetToWord(const char* symbol);
  // Writes the stream of `transcription` into `dst` (room for 2 * strlen + 1 bytes).
  static void ConvertPhoneticStringToByteStream(unsigned char* dst, const char* transcription);
  // `dst` needs as many bytes as `src` holds, terminator included.
  static void ShrinkToDiphongs(unsigned char* dst, const unsigned char* src);
  // Writes at most `capacity` bytes (terminator included) of whole phone units; phones that do
  // not fit are dropped. `lastVowel` is the byte position of the last vowel, -1 for none.
  static void Syllabify(unsigned char* dst, int capacity, const unsigned char* src, int lastVowel);
  static int ConstructLinguisticStructure(CWord* word, const unsigned char* stream);
  static const char* ConvertWordToPhonemeAlphabet(uint16_t code);
};
