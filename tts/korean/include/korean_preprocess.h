// Korean text preprocessing: the user dictionary of the voice (".symbol"), entity decoding, and
// the scanner that gives every word a reading in Korean script only (numbers, symbols, English
// words, kana and Hanja rewritten as Hangul).
#pragma once

#include <stdint.h>

#include "cart_model.h"
#include "korean_sent.h"
#include "kq/export.h"
#include "my_containers.h"

#define KOREAN_SYMBOL_LINE_MAX 127  // bytes of a ".symbol" line with its line feed
#define KOREAN_TOKEN_MAX 255        // longer number, word and mixed tokens are spelled

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KoreanNumPattern {
  char* pszText;    // digit prefix; empty in the end entry
  int16_t nLength;  // total digit count of numbers read as phone numbers
} KoreanNumPattern;

typedef struct KoreanPair {
  char* pszKey;  // empty in the end entry
  char* pszValue;
} KoreanPair;

typedef struct KoreanPreProcess {
  KoreanNumPattern* pNumPatterns;  // "[pNUM]"
  char** ppNativeCounters;         // "[nMD]"
  char** ppSinoCounters;           // "[pMD]"
  KoreanPair* pSymbols;            // "[symbols]"
  KoreanPair* pAbbreviations;      // "[abbreviation]"
  char** ppInitialisms;            // "[initialism]"
  KoreanPair* pAcronyms;           // "[acronym]"
  CartModel english;
} KoreanPreProcess;

// Loads the dictionary (a missing file gives empty lists) and the English model from the ".cart"
// path of the engine's model files; 0, or -1 when memory runs out.
KQ_EXPORT int KOREAN_InitPreProcess(KoreanPreProcess* pre, const char* symbolPath);
KQ_EXPORT int KOREAN_ClearPreProcess(KoreanPreProcess* pre);
// Decodes character entities in place (library-internal).
void KOREAN_preprocess_RemoveXML(char* text);
// Fills szReading of every word, splits and drops words. 0; -1 when a word is missing or the
// joined text or its readings exceed KOREAN_SENT_BYTES - 1 bytes (the sentence is then unchanged).
KQ_EXPORT int KOREAN_DoPreProcess(KoreanPreProcess* pre, MyVector* sent);

#ifdef __cplusplus
}
#endif
