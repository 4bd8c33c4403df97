// Readings of the Mandarin front end: the reading inventory, the character tables and the
// conversion of a sentence's words into readings and phones.
#pragma once

#include <stdint.h>

#include "cart_model.h"
#include "chinese.h"
#include "kq/export.h"
#include "my_containers.h"

#ifdef __cplusplus
extern "C" {
#endif

// An English word and its phones; tables of them are sorted under CHINESE_word_casecmp.
typedef struct ChineseEnglishWord {
  const char* word;
  const char* phones;
} ChineseEnglishWord;

// Supplementary list, searched when the main English list has no row.
enum { kChineseEnglishCartCount = 78 };
KQ_EXPORT extern const ChineseEnglishWord CHINESE_english_words_CART[kChineseEnglishCartCount];

// Name of reading id 1 to 1618 ("aa1" to "zuu3"); null for any other value.
KQ_EXPORT const char* CHINESE_GetPszPhoneme(unsigned int id);
// Default reading id of a text of exactly one two-byte character, else 0.
int CHINESE__DefaultReadingId(const char* text);
// Reading id of a character code x 65536 + POS class (a letter, or 0x100 for "etc"), else 0.
int CHINESE__PolyphoneReadingId(uint32_t key);
// Reading name of one character for a POS string into `out` (at least five bytes), or "".
KQ_EXPORT void CHINESE__Predictg2p(const char* character, const char* pos, char* out);

// Readings of a GBK word of two characters or more that reads otherwise than its characters' rows
// give (one reading name per character, blank-separated), null for any other text.
const char* CHINESE__WordReadings(const char* text);

// Reading id of a toned pinyin syllable in ASCII ("zhuan3"; "v" for u with diaeresis, tone 5 or 0
// neutral), named as the character tables name it; 0 when it is no syllable of the inventory.
int CHINESE__PinyinReadingId(const char* pinyin);
// Gives character `index` (0-based, counted in two-byte characters of its spoken text) of a word
// whose readings are filled the reading `id`, and cuts the word's phones again; -1 (the word
// unchanged) when the word has no reading at that character or the id is none.
int CHINESE__SetReading(ChineseWord* word, int index, int id);

// Loads the voice's ".cart" model (the result is not looked at); always 0.
KQ_EXPORT int CHINESE_InitG2P(CartModel* model);
KQ_EXPORT int CHINESE_ClearG2P(CartModel* model);
// Fills `readings` and `phones` of every ChineseWord of `words`; always 0.
KQ_EXPORT int CHINESE_ConversionG2P(CartModel* model, MyVector* words);

#ifdef __cplusplus
}
#endif
