// Fallback part-of-speech tagging: words the lexicon left untagged get the tag of their character
// code from a constant table.
#include <string.h>

#include "chinese.h"
#include "zh_postag_data.h"

// Gives each word whose tag is still empty a tag looked up from its text as a one- or two-byte
// code; no state is kept between calls, so init and clear just return 0.
int CHINESE_InitPosTag(void) { return 0; }

int CHINESE_ClearPosTag(void) { return 0; }

int CHINESE__PredictPosTag(const char* text, char* out) {
  if (!out) return -1;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text ? text : "");
  // A limit of 3 is enough to tell two bytes from more; empty text and text over two bytes keep
  // code 0 and share its entry.
  const size_t length = strnlen(reinterpret_cast<const char*>(t), 3);
  unsigned code = 0;
  if (length == 1)
    code = t[0];
  else if (length == 2)
    code = unsigned(t[0]) << 8 | t[1];
  // Stays for codes 111 to 0x81AA, which the table omits; low codes follow the high ones, so 65 is
  // at 32341 + 65 = 32406.
  char tag = 'n';
  if (code >= unsigned(zh::kFallbackFirst))
    tag = zh::kFallbackTags[code - unsigned(zh::kFallbackFirst)];
  else if (code < unsigned(zh::kFallbackLowCodes))
    tag = zh::kFallbackTags[0x10000 - zh::kFallbackFirst + int(code)];
  if (tag == '_')
    strcpy(out, "etc");
  else if (tag == '+')
    strcpy(out, "nx");
  else {
    out[0] = tag;
    out[1] = '\0';
  }
  return 0;
}

int CHINESE_TaggingPosTag(MyVector* words) {
  if (!words) return 0;
  for (int32_t i = 0; i < GetSizeMyVector(words); ++i) {
    ChineseWord* word = static_cast<ChineseWord*>(GetValueMyVector(words, i));
    if (word->pos[0] != '\0') continue;
    char text[CHINESE_TEXT_SIZE];
    const size_t length = strnlen(word->written, sizeof text - 1);
    memcpy(text, word->written, length);
    text[length] = '\0';
    CHINESE__PredictPosTag(text, word->pos);
  }
  return 0;
}
