// Lexicon lookups: the packed key, the four tables by key length and the long-word list that the
// dispatch holds itself.
#include <string.h>

#include <algorithm>

#include "chinese.h"
#include "chinese_lexicon.h"
#include "zh_lexicon_data.h"

namespace {

// Index of the row whose first N key words equal the key's, or -1.
template <int N>
int FindRow(const uint32_t (*rows)[N], int count, const LexiconKey* key) {
  const uint32_t(*end)[N] = rows + count;
  auto less = [](const uint32_t* a, const uint32_t* b) {
    for (int i = 0; i < N; ++i)
      if (a[i] != b[i]) return a[i] < b[i];
    return false;
  };
  const uint32_t(*it)[N] = std::lower_bound(
      rows, end, key->w, [&](const uint32_t(&row)[N], const uint32_t* k) { return less(row, k); });
  if (it == end || less(key->w, *it)) return -1;
  return int(it - rows);
}

// Words of 17 to 24 bytes, all nouns: one country name and four personal names whose parts are
// joined by the middle dot. Stored as GBK text; matched by key, so only a word of the same length.
const char* const kLongWords[] = {
    "\xB3\xAF\xCF\xCA\xC3\xF1\xD6\xF7\xD6\xF7\xD2\xE5\xC8\xCB\xC3\xF1\xB9\xB2\xBA\xCD\xB9"
    "\xFA",  // 朝鲜民主主义人民共和国
    "\xD1\xC7\xC0\xFA\xC9\xBD\xB4\xF3\xA1\xA4\xB1\xCB\xB5\xC3\xC2\xDE\xB7\xF2",  // 亚历山大·彼得罗夫
    "\xB8\xA5\xC0\xCA\xCE\xF7\xCB\xB9\xBF\xC6\xA1\xA4\xB5\xC2\xA1\xA4\xC9\xA3\xCD\xD0\xCB"
    "\xB9",  // 弗朗西斯科·德·桑托斯
    "\xD4\xBC\xBA\xB2\xA1\xA4\xC8\xFB\xB0\xCD\xCB\xB9\xB5\xD9\xB0\xB2\xA1\xA4\xC3\xD7\xC0"
    "\xD5",  // 约翰·塞巴斯蒂安·米勒
    "\xC2\xEA\xC0\xF6\xD1\xC7\xA1\xA4\xBA\xCE\xC8\xFB\xA1\xA4\xC2\xDE\xB5\xC2\xC0\xEF\xB8"
    "\xF1\xCB\xB9",  // 玛丽亚·何塞·罗德里格斯
};

int LookupLongWords(const LexiconKey* key) {
  for (const char* w : kLongWords) {
    LexiconKey row;
    CHINESE__MakeLexiconKey(&row, w, int(strlen(w)));
    if (memcmp(row.w, key->w, sizeof row.w) == 0) return 'n';
  }
  return 0;
}

}  // namespace

void CHINESE__MakeLexiconKey(LexiconKey* key, const char* word, int length) {
  memset(key, 0, sizeof *key);
  if (length > LEXICON_KEY_MAX_BYTES) length = LEXICON_KEY_MAX_BYTES;
  for (int i = 0; i < length; ++i) key->w[i / 4] = (key->w[i / 4] << 8) | (unsigned char)word[i];
}

int CHINESE__LookupLexiconPos1(const LexiconKey* key) {
  const uint32_t* end = zh::kShortKeys + zh::kShortCount;
  const uint32_t* it = std::lower_bound(zh::kShortKeys, end, key->w[0]);
  return (it != end && *it == key->w[0]) ? (unsigned char)zh::kShortTags[it - zh::kShortKeys] : 0;
}

int CHINESE__LookupLexiconPos2(const LexiconKey* key) {
  int i = FindRow<2>(zh::kPos2Keys, zh::kPos2Count, key);
  return i < 0 ? 0 : (unsigned char)zh::kPos2Tags[i];
}

int CHINESE__LookupLexiconPos3(const LexiconKey* key) {
  int i = FindRow<3>(zh::kPos3Keys, zh::kPos3Count, key);
  return i < 0 ? 0 : (unsigned char)zh::kPos3Tags[i];
}

int CHINESE__LookupLexiconPos4(const LexiconKey* key) {
  int i = FindRow<4>(zh::kPos4Keys, zh::kPos4Count, key);
  return i < 0 ? 0 : (unsigned char)zh::kPos4Tags[i];
}

int CHINESE__LookupLexiconPos(const char* word) {
  if (!word) return 0;
  const int length = int(strnlen(word, LEXICON_KEY_MAX_BYTES + 1));
  if (length == 0 || length > LEXICON_KEY_MAX_BYTES) return 0;
  LexiconKey key;
  CHINESE__MakeLexiconKey(&key, word, length);
  switch ((length + 3) / 4) {
    case 1:
      return CHINESE__LookupLexiconPos1(&key);
    case 2:
      return CHINESE__LookupLexiconPos2(&key);
    case 3:
      return CHINESE__LookupLexiconPos3(&key);
    case 4:
      return CHINESE__LookupLexiconPos4(&key);
    default:
      return LookupLongWords(&key);
  }
}
