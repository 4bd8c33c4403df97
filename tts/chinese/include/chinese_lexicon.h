// Word-to-tag lexicon of the Mandarin front end: constant tables built into the library, looked
// up by exact match of a packed key.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A GBK word of at most 24 bytes packed into six 32-bit words: byte i is shifted into word i / 4
// from the low end, so a full word holds four bytes with the first most significant and the last
// word in use holds its bytes right-aligned; unused words are 0.
enum { LEXICON_KEY_WORDS = 6, LEXICON_KEY_MAX_BYTES = 24 };
typedef struct LexiconKey {
  uint32_t w[LEXICON_KEY_WORDS];
} LexiconKey;

// Packs `length` bytes (at most 24) of `word`.
void CHINESE__MakeLexiconKey(LexiconKey* key, const char* word, int length);

// Tag letter of the word ('_' for "etc"), 0 when it is no word. Each reads only its key words:
// Pos1 word 0 (words of 1 to 4 bytes), Pos2 words 0-1 (5 to 8), Pos3 0-2 (9 to 12), Pos4 0-3 (13 to
// 16).
int CHINESE__LookupLexiconPos1(const LexiconKey* key);
int CHINESE__LookupLexiconPos2(const LexiconKey* key);
int CHINESE__LookupLexiconPos3(const LexiconKey* key);
int CHINESE__LookupLexiconPos4(const LexiconKey* key);

#ifdef __cplusplus
}
#endif
