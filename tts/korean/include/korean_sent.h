// Korean sentence and word records: a sentence is a `MyVector` of `KoreanEojeol` records stored
// by value, one per space-separated word (eojeol). Texts are EUC-KR.
#pragma once

#include <stdint.h>

#include "kq/export.h"
#include "my_containers.h"

#define KOREAN_WORD_BYTES 1280       // szText, szGraph, szReading, szMorphs
#define KOREAN_WORD_LONG_BYTES 5120  // szPhones, szJamoTags
#define KOREAN_SENT_BYTES 10240      // a sentence text with its terminator

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KoreanEojeol {
  char szText[KOREAN_WORD_BYTES];         // the word as split from the sentence
  char szGraph[KOREAN_WORD_BYTES];        // its Korean syllables
  char szReading[KOREAN_WORD_BYTES];      // normalised reading, later the pronunciation
  char szPhones[KOREAN_WORD_LONG_BYTES];  // space-separated phone names
  char szMorphs[KOREAN_WORD_BYTES];       // "form/TAG " per morpheme
  char szJamoTags[KOREAN_WORD_LONG_BYTES];
  int32_t nBreak;  // after the word: -1 not set, 0 none, 1 minor, 2 major
  int32_t nGraphBytes;
  int32_t nReadingBytes;
} KoreanEojeol;

// All return 0, or -1 on failure.
KQ_EXPORT int KOREAN_InitSent(MyVector* sent);
KQ_EXPORT int KOREAN_ClearSent(MyVector* sent);
// Empties the sentence, then appends n empty words; -1 (sentence left empty) when n <= 0.
KQ_EXPORT int KOREAN_SetEojeolSize(MyVector* sent, int n);
KQ_EXPORT int KOREAN_ExpandEojeol(MyVector* sent, int n);
// Splits `text` (changed in place: brackets removed) into words with their break marks. -1 when
// it holds no word or is longer than KOREAN_SENT_BYTES - 1 bytes (the sentence is then unchanged).
// A word longer than KOREAN_WORD_BYTES - 1 bytes is cut at a character boundary.
KQ_EXPORT int KOREAN_FillSent(MyVector* sent, char* text);

#ifdef __cplusplus
}
#endif
