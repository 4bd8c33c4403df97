// Readings and phones: each word of the sentence gets one reading name per character (or, for a
// word of full-width Latin letters, English phones), then the names are cut into phones.
#include <stdlib.h>
#include <string.h>

#include "chinese.h"
#include "arbiter.h"
#include "chinese_g2p.h"
#include "zh_inventory_data.h"
#include "zh_english_data.h"
#include "zh_readings_data.h"

namespace {

const ChineseEnglishWord kG2pLetters[26] = {
    {"A", "ei1"},
    {"B", "b ii1"},
    {"C", "x ii1"},
    {"D", "d ii1"},
    {"E", "ii1"},
    {"F", "ee1 f"},
    {"G", "j ii1"},
    {"H", "ee1 q"},
    {"I", "ai1"},
    {"J", "z ei1"},
    {"K", "k ei1"},
    {"L", "ee1 l"},
    {"M", "ee1 m"},
    {"N", "en1"},
    {"O", "ou1"},
    {"P", "p ii1"},
    {"Q", "k iu1"},
    {"R", "aa1 r"},
    {"S", "ee1 x"},
    {"T", "t ii1"},
    {"U", "iu1"},
    {"V", "b ii1"},
    {"W", "d aa1 b iz1 l iu1"},
    {"X", "ee1 k x"},
    {"Y", "ub1"},
    {"Z", "j ii1"},
};

const char* FindEnglish(const char* key, const ChineseEnglishWord* rows, size_t count) {
  const void* row = bsearch(key, rows, count, sizeof(ChineseEnglishWord), CHINESE_word_casecmp);
  return row ? static_cast<const ChineseEnglishWord*>(row)->phones : nullptr;
}

// Appends `piece` and one blank to a NUL-terminated text of `size` bytes; a piece that does not
// fit whole with its blank is dropped.
void AppendBounded(char* text, size_t size, const char* piece) {
  const size_t len = strlen(text), n = strlen(piece);
  if (len + n + 2 > size) return;
  memcpy(text + len, piece, n);
  text[len + n] = ' ';
  text[len + n + 1] = '\0';
}

bool IsLatinWord(const unsigned char* s, size_t n) {
  for (size_t i = 0; i < n; i += 2)
    if (i + 1 >= n || s[i] != 0xA3 || s[i + 1] < 0xC0) return false;
  return true;
}

void ReadWord(ChineseWord* w) {
  char out[CHINESE_TEXT_SIZE];
  out[0] = '\0';
  const unsigned char* s = reinterpret_cast<const unsigned char*>(w->spoken);
  const size_t n = strnlen(w->spoken, CHINESE_TEXT_SIZE - 1);
  if (IsLatinWord(s, n)) {
    char key[CHINESE_TEXT_SIZE / 2 + 1];
    size_t k = 0;
    for (size_t i = 0; i + 1 < n; i += 2) key[k++] = char(s[i + 1] & 0x7F);
    key[k] = '\0';
    const char* phones = FindEnglish(key, kChineseEnglishWords, kChineseEnglishWordCount);
    if (!phones) phones = FindEnglish(key, CHINESE_english_words_CART, kChineseEnglishCartCount);
    if (phones) {
      AppendBounded(out, sizeof out, phones);
    } else {
      for (size_t i = 0; i < k; ++i) {
        const char letter[2] = {key[i], '\0'};
        if (const char* p = FindEnglish(letter, kG2pLetters, 26)) {
          AppendBounded(out, sizeof out, p);
        }
      }
    }
  } else {
    char pos[CHINESE_TEXT_SIZE];
    const size_t posLength = strnlen(w->pos, sizeof pos - 1);
    memcpy(pos, w->pos, posLength);
    pos[posLength] = '\0';
    // A lone last byte has no reading.
    for (size_t i = 0; i + 1 < n; i += 2) {
      const char unit[3] = {char(s[i]), char(s[i + 1]), '\0'};
      const char* name = CHINESE_GetPszPhoneme(unsigned(CHINESE__DefaultReadingId(unit)) & 0xFFFFu);
      char predicted[CHINESE_PHONE_NAME_SIZE] = "";
      if (!name) {
        CHINESE__Predictg2p(unit, pos, predicted);
        name = predicted;
      }
      AppendBounded(out, sizeof out, name);
    }
  }
  memcpy(w->readings, out, strlen(out) + 1);
}

void SplitWord(ChineseWord* w) {
  char out[CHINESE_PHONES_SIZE];
  out[0] = '\0';
  const char* p = w->readings;
  const char* end = p + strnlen(p, CHINESE_TEXT_SIZE);
  while (p < end) {
    const char* blank = static_cast<const char*>(memchr(p, ' ', size_t(end - p)));
    const size_t len = size_t((blank ? blank : end) - p);
    char token[8];
    if (len > 0 && len < sizeof token) {
      memcpy(token, p, len);
      token[len] = '\0';
      if (len == 4) {
        const char initial[2] = {token[0], '\0'};
        AppendBounded(out, sizeof out, initial);
        AppendBounded(out, sizeof out, token + 1);
      } else {
        AppendBounded(out, sizeof out, token);
      }
    }
    p += len + 1;
  }
  memcpy(w->phones, out, strlen(out) + 1);
}

}  // namespace

const char* CHINESE_GetPszPhoneme(unsigned int id) {
  return id - 1u < unsigned(kChineseReadingCount) ? kChineseReadingNames[id - 1u] : nullptr;
}

int CHINESE__DefaultReadingId(const char* text) {
  if (!text || !text[0] || !text[1] || text[2]) return 0;
  const unsigned code =
      unsigned(static_cast<unsigned char>(text[0])) << 8 | static_cast<unsigned char>(text[1]);
  size_t lo = 0, hi = kChineseDefaultRowCount;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (kChineseDefaultRows[mid].code < code)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < size_t(kChineseDefaultRowCount) && kChineseDefaultRows[lo].code == code
             ? kChineseDefaultRows[lo].id
             : 0;
}

int CHINESE__PolyphoneReadingId(uint32_t key) {
  size_t lo = 0, hi = kChinesePolyphoneRowCount;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (kChinesePolyphoneRows[mid].key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < size_t(kChinesePolyphoneRowCount) && kChinesePolyphoneRows[lo].key == key
             ? kChinesePolyphoneRows[lo].id
             : 0;
}

void CHINESE__Predictg2p(const char* character, const char* pos, char* out) {
  if (!out) return;
  out[0] = '\0';
  unsigned code = 0;
  if (character && character[0] && character[1] && !character[2])
    code = unsigned(static_cast<unsigned char>(character[0])) << 8 |
           static_cast<unsigned char>(character[1]);
  unsigned posClass = 0;
  if (pos && pos[0] && !pos[1])
    posClass = static_cast<unsigned char>(pos[0]);
  else if (pos && strcmp(pos, "etc") == 0)
    posClass = 0x100;
  unsigned id = unsigned(CHINESE__PolyphoneReadingId(code << 16 | posClass));
  if (id == 0 && code >= kChineseFallbackFirst &&
      code < unsigned(kChineseFallbackFirst + kChineseFallbackCount))
    id = kChineseFallbackReadings[code - kChineseFallbackFirst];
  if (id == 0 && (code == 0x88D2 || code == 0x8D8A)) id = 697;
  if (id == 0 && code == 0x8890) id = 524;
  if (const char* name = CHINESE_GetPszPhoneme(id)) strcpy(out, name);
}

int CHINESE_InitG2P(CartModel* model) {
  if (!model) return 0;
  CART_Initialize(model);
  const ModelFiles* files = ARBITER_GetModelFiles();
  if (files && files->pszCartPath) CART_Load(model, files->pszCartPath);
  return 0;
}

int CHINESE_ClearG2P(CartModel* model) {
  if (model) CART_Finalize(model);
  return 0;
}

int CHINESE_ConversionG2P(CartModel* /*model*/, MyVector* words) {
  if (!words) return 0;
  for (int i = 0; i < words->count; ++i)
    ReadWord(static_cast<ChineseWord*>(GetValueMyVector(words, i)));
  for (int i = 0; i < words->count; ++i)
    SplitWord(static_cast<ChineseWord*>(GetValueMyVector(words, i)));
  return 0;
}
