// Korean part-of-speech tagging: the driver that turns each word of a sentence into its morpheme
// analysis (`szMorphs`), and the three stages of the syllable tagger it asks for every syllable.
#pragma once

#include <stdint.h>

#include "korean_sent.h"
#include "kq/export.h"
#include "my_containers.h"

#define KOREAN_TAG_TEXT_BYTES 81920  // tag text: "NAME|" per syllable
#define KOREAN_SYMBOL_REST_MAX 255   // characters of a symbol token's rest that are classified

#ifdef __cplusplus
extern "C" {
#endif

// Syllable tag codes: 1-29 and 34-64 are the tags a syllable gets (B: the morpheme unit goes on,
// E: the syllable ends it; 17 is an E tag); 30-33 and 65-74 are bare morpheme tags, used only as
// `lastEndClass` values; 0 is no tag.
typedef uint8_t KoreanPosTag;
enum {
  KOREAN_TAG_NONE = 0,
  KOREAN_TAG_FIRST_E = 34,
  KOREAN_TAG_LAST_E = 64,
  KOREAN_TAG_COUNT = 74,
};

// What the tagger's trees see of one syllable. Syllable codes are lead byte * 256 + trail byte,
// 0 for none or a marker cell; the counts stop at every marker cell and wrap at 256.
typedef struct KoreanPosContext {
  uint8_t lastEndClass;  // last morpheme tag of the sentence's latest E-tagged syllable, 0 before
  uint8_t prevTag;       // tag of the previous cell when it was a syllable, else 0
  uint16_t prevSyl;
  uint16_t curSyl;
  uint16_t nextSyl1;
  uint16_t nextSyl2;
  uint16_t nextSyl3;
  uint8_t sylIndex;   // syllable cells directly before, back to a marker or the start
  uint8_t sylsAfter;  // syllable cells directly after, up to a marker or the end
} KoreanPosContext;

// The stages, asked in this order until one answers non-zero; stage 3 never answers 0.
KQ_EXPORT int KOREAN__PredictPosTag1(const KoreanPosContext* context);
KQ_EXPORT int KOREAN__PredictPosTag2(const KoreanPosContext* context);
KQ_EXPORT int KOREAN__PredictPosTag3(const KoreanPosContext* context);

KQ_EXPORT int KOREAN_POSInitialize(void);
KQ_EXPORT void KOREAN_POSFinalize(void);
// Writes every word's szMorphs. -1, with nothing written, when a word cannot be fetched or the
// sentence is too long for the tagger's texts (joined words, cells, symbols, analysis, or one
// word's analysis over KOREAN_WORD_BYTES - 1 bytes).
KQ_EXPORT int KOREAN_POSTag(MyVector* sent);
// `sentence`: the words joined by single spaces; `analysis`: KOREAN_SENT_BYTES bytes. 0, -1 when
// the sentence has no syllable (the analysis then holds its symbol pieces), -2 when one of the
// texts would exceed its capacity (the analysis is then not to be used).
KQ_EXPORT int KOREAN_POSTagSentence(const char* sentence, char* analysis);
// Appends "NAME|" per syllable cell of the `length`-byte cell stream to `tagText`
// (KOREAN_TAG_TEXT_BYTES bytes, NUL-terminated); 0, or -1 when it would not fit (nothing more is
// appended).
KQ_EXPORT int KOREAN_POSTagSyllables(const char* cells, int length, char* tagText);
// Classifies the symbol token at *readPos and appends its pieces to `analysis` (KOREAN_SENT_BYTES
// bytes, NUL-terminated); *readPos moves past the token and its space. 0, or -1 when the pieces
// would not fit (nothing is appended).
KQ_EXPORT int KOREAN_POSTagSymbolToken(const char* symbolText, int* readPos, char* analysis);
// The tag's name, or null for a code outside 1-74.
KQ_EXPORT const char* KOREAN_POSTagName(int code);

#ifdef __cplusplus
}
#endif
