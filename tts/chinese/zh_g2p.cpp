// Readings and phones: each word of the sentence gets one reading name per character (or, for a
// word of full-width Latin letters, English phones), then the names are cut into phones. A word,
// or a run of whole words, that the word table holds reads as the table gives it (the words whose
// reading is not what their characters' rows give); every other one character by character.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chinese.h"
#include "arbiter.h"
#include "chinese_g2p.h"
#include "zh_inventory_data.h"
#include "zh_english_data.h"
#include "zh_readings_data.h"
#include "zh_word_readings_data.h"

namespace {

// Rows stay in alphabetical order because FindEnglish searches them by bisection.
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

// bsearch hands the key to the comparison as its first argument and a row as its second. The rows
// must be sorted under that same comparison, or existing words are missed.
const char* FindEnglish(const char* key, const ChineseEnglishWord* rows, size_t count) {
  const void* row = bsearch(key, rows, count, sizeof(ChineseEnglishWord), CHINESE_word_casecmp);
  return row ? static_cast<const ChineseEnglishWord*>(row)->phones : nullptr;
}

// Appends `piece` and one blank to a NUL-terminated text of `size` bytes; a piece that does not
// fit whole with its blank is dropped.
void AppendBounded(char* text, size_t size, const char* piece) {
  const size_t len = strlen(text), n = strlen(piece);
  // The 2 stands for the blank and the terminator.
  if (len + n + 2 > size) return;
  memcpy(text + len, piece, n);
  text[len + n] = ' ';
  text[len + n + 1] = '\0';
}

// Full-width letters are two bytes, 0xA3 and then the ASCII code with its high bit set, so "A" is
// A3 C1. An odd length fails the test, while an empty text passes.
bool IsLatinWord(const unsigned char* s, size_t n) {
  for (size_t i = 0; i < n; i += 2)
    if (i + 1 >= n || s[i] != 0xA3 || s[i + 1] < 0xC0) return false;
  return true;
}

// Latin words are looked up whole and then spelled letter by letter; other words are read one
// two-byte character at a time. Each name is followed by one blank, a form that
// CHINESE__SetReading depends on.
void ReadWord(ChineseWord* w) {
  char out[CHINESE_TEXT_SIZE];
  out[0] = '\0';
  const unsigned char* s = reinterpret_cast<const unsigned char*>(w->spoken);
  const size_t n = strnlen(w->spoken, CHINESE_TEXT_SIZE - 1);
  if (IsLatinWord(s, n)) {
    char key[CHINESE_TEXT_SIZE / 2 + 1];
    size_t k = 0;
    // Clearing the high bit gives the ASCII letter: C1 becomes 41, "A".
    for (size_t i = 0; i + 1 < n; i += 2) key[k++] = char(s[i + 1] & 0x7F);
    key[k] = '\0';
    const char* phones = FindEnglish(key, kChineseEnglishWords, kChineseEnglishWordCount);
    if (!phones) phones = FindEnglish(key, CHINESE_english_words_CART, kChineseEnglishCartCount);
    if (phones) {
      AppendBounded(out, sizeof out, phones);
    } else {
      // Neither table holds the word, so its letters are read in turn: "TV" would become "t ii1 b
      // ii1 ". A character without a row is skipped.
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
      // Id 0 means the character has no default reading. CHINESE_GetPszPhoneme turns it into null,
      // and that sends the character to CHINESE__Predictg2p.
      const char* name = CHINESE_GetPszPhoneme(unsigned(CHINESE__DefaultReadingId(unit)) & 0xFFFFu);
      char predicted[CHINESE_PHONE_NAME_SIZE] = "";
      if (!name) {
        CHINESE__Predictg2p(unit, pos, predicted);
        name = predicted;
      }
      // When no reading was found the name is empty and just the blank is added, so later names
      // keep their positions.
      AppendBounded(out, sizeof out, name);
    }
  }
  memcpy(w->readings, out, strlen(out) + 1);
}

// Cuts the readings into phones by token length. Four characters are an initial, a two-letter
// final and a tone, so "hao3" becomes "h ao3 "; other lengths, such as "ai4", stay whole. Empty
// tokens and those of eight or more characters are left out.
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

// Pinyin spellings of the finals and their two-letter codes in the reading names; "v" is u with
// diaeresis.
struct Spelling {
  const char* pinyin;
  const char* code;
};
// Both "ue" and "ve" lead to "ve", so "lue" and "lve" get the same code.
const Spelling kFinals[] = {
    {"a", "aa"},    {"ang", "ab"}, {"ai", "ai"},   {"an", "an"},   {"ao", "ao"},   {"e", "ee"},
    {"eng", "eb"},  {"ei", "ei"},  {"en", "en"},   {"er", "er"},   {"o", "oo"},    {"ong", "ob"},
    {"ou", "ou"},   {"ia", "ia"},  {"iao", "ib"},  {"ian", "ic"},  {"iang", "id"}, {"ie", "ie"},
    {"iong", "if"}, {"ing", "ig"}, {"i", "ii"},    {"in", "in"},   {"iu", "iu"},   {"ua", "ua"},
    {"uai", "ub"},  {"uan", "uc"}, {"uang", "ud"}, {"ueng", "uf"}, {"ui", "ui"},   {"un", "un"},
    {"uo", "uo"},   {"u", "uu"},   {"v", "vv"},    {"ve", "ve"},   {"van", "vb"},  {"vn", "vn"},
    {"ue", "ve"},
};
// Syllables written with y or w and no initial.
const Spelling kYW[] = {
    {"yi", "ii"},   {"ya", "ia"},   {"yao", "ib"},  {"yan", "ic"},  {"yang", "id"}, {"ye", "ie"},
    {"yong", "if"}, {"ying", "ig"}, {"yin", "in"},  {"you", "iu"},  {"wu", "uu"},   {"wa", "ua"},
    {"wai", "ub"},  {"wan", "uc"},  {"wang", "ud"}, {"weng", "uf"}, {"wei", "ui"},  {"wen", "un"},
    {"wo", "uo"},   {"yu", "vv"},   {"yuan", "vb"}, {"yue", "ve"},  {"yun", "vn"},
};
// Initials and their one-letter codes, the two-letter ones first.
const Spelling kInitials[] = {
    {"zh", "u"}, {"ch", "a"}, {"sh", "o"}, {"b", "b"}, {"p", "p"}, {"m", "m"}, {"f", "f"},
    {"d", "d"},  {"t", "t"},  {"n", "n"},  {"l", "l"}, {"g", "g"}, {"k", "k"}, {"h", "h"},
    {"j", "j"},  {"q", "q"},  {"x", "x"},  {"r", "r"}, {"z", "z"}, {"c", "c"}, {"s", "s"},
};

const char* CodeOf(const Spelling* rows, size_t count, const char* pinyin) {
  for (size_t i = 0; i < count; ++i)
    if (strcmp(rows[i].pinyin, pinyin) == 0) return rows[i].code;
  return nullptr;
}

// The two-letter code of the final `rest` after the initial `initial` ("" for none), as the
// character tables write it: "ih" after zh ch sh r, "iz" after z c s, the u of j q x read as u
// with diaeresis.
const char* FinalCode(const char* initial, const char* rest) {
  if (strcmp(rest, "i") == 0) {
    if (strcmp(initial, "zh") == 0 || strcmp(initial, "ch") == 0 || strcmp(initial, "sh") == 0 ||
        strcmp(initial, "r") == 0)
      return "ih";
    if (strcmp(initial, "z") == 0 || strcmp(initial, "c") == 0 || strcmp(initial, "s") == 0)
      return "iz";
  }
  // The test for an empty initial is needed because strchr also finds the terminating NUL of
  // "jqx".
  if (initial[0] != '\0' && strchr("jqx", initial[0]) && rest[0] == 'u') {
    static const Spelling kJqx[] = {{"u", "vv"}, {"ue", "ve"}, {"uan", "vb"}, {"un", "vn"}};
    // Other finals in u are refused after j, q and x: "quo" gives null and is not looked up in the
    // general table.
    return CodeOf(kJqx, sizeof kJqx / sizeof kJqx[0], rest);
  }
  return CodeOf(kFinals, sizeof kFinals / sizeof kFinals[0], rest);
}

}  // namespace

// Translates toned pinyin into a reading name and searches the name list for it. "zhong1" splits
// into "zh" (u), "ong" (ob) and tone 1, giving "uob1". Returns 0 for null, capitals, a missing
// tone digit, or a syllable that is not in the inventory.
int CHINESE__PinyinReadingId(const char* pinyin) {
  if (!pinyin) return 0;
  const size_t n = strnlen(pinyin, 8);
  // Seven bytes cover the longest syllables, such as "zhuang1", and leave room for the terminator
  // in `plain`.
  if (n < 2 || n > 7 || pinyin[n] != '\0') return 0;
  char tone = pinyin[n - 1];
  if (tone < '0' || tone > '5') return 0;
  // 0 and 5 are two ways to write the same tone; the names are looked up with 5.
  if (tone == '0') tone = '5';
  char plain[8];
  for (size_t i = 0; i + 1 < n; ++i) {
    if (pinyin[i] < 'a' || pinyin[i] > 'z') return 0;
    plain[i] = pinyin[i];
  }
  plain[n - 1] = '\0';

  const char* initialCode = "";
  // Syllables in y and w are tried whole first, since neither letter is among the initials.
  const char* finalCode = CodeOf(kYW, sizeof kYW / sizeof kYW[0], plain);
  if (!finalCode) {
    const char* initial = "";
    // The first match wins, so "zh" has to precede "z", or "zhi" would be split as "z" and "hi".
    // With no match the whole text is taken as a final.
    for (const Spelling& s : kInitials) {
      if (strncmp(plain, s.pinyin, strlen(s.pinyin)) == 0) {
        initial = s.pinyin;
        initialCode = s.code;
        break;
      }
    }
    finalCode = FinalCode(initial, plain + strlen(initial));
  }
  if (!finalCode) return 0;
  char name[CHINESE_PHONE_NAME_SIZE + 1];
  snprintf(name, sizeof name, "%s%s%c", initialCode, finalCode, tone);
  // Ids start at 1, which leaves 0 free to mean no reading.
  for (int id = 1; id <= kChineseReadingCount; ++id)
    if (strcmp(kChineseReadingNames[id - 1], name) == 0) return id;
  return 0;
}

// Replaces the name at `index`, counted in two-byte characters, and cuts the phones again. Returns
// -1 with the word unchanged for a null word, an unknown id, an index out of range or a Latin
// word, whose phones do not map to characters.
int CHINESE__SetReading(ChineseWord* word, int index, int id) {
  const char* name = CHINESE_GetPszPhoneme(unsigned(id));
  if (!word || !name || index < 0) return -1;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(word->spoken);
  const size_t n = strnlen(word->spoken, CHINESE_TEXT_SIZE - 1);
  if (IsLatinWord(s, n) || size_t(index) >= n / 2) return -1;
  // The readings hold one name and one blank per character.
  char out[CHINESE_TEXT_SIZE];
  out[0] = '\0';
  const char* p = word->readings;
  size_t character = 0;
  for (const char* blank; (blank = strchr(p, ' ')) != nullptr; p = blank + 1, ++character) {
    char token[CHINESE_TEXT_SIZE];
    const size_t len = size_t(blank - p);
    memcpy(token, p, len);
    token[len] = '\0';
    AppendBounded(out, sizeof out, character == size_t(index) ? name : token);
  }
  // Names and characters must match one to one, with nothing left after the last blank; otherwise
  // the index could point at the wrong character, so nothing is stored.
  if (character != n / 2 || *p != '\0') return -1;
  memcpy(word->readings, out, strlen(out) + 1);
  SplitWord(word);
  return 0;
}

const char* CHINESE_GetPszPhoneme(unsigned int id) {
  // Subtracting 1 from an unsigned 0 wraps to the largest value, so one comparison rejects both 0
  // and ids past the end.
  return id - 1u < unsigned(kChineseReadingCount) ? kChineseReadingNames[id - 1u] : nullptr;
}

int CHINESE__DefaultReadingId(const char* text) {
  if (!text || !text[0] || !text[1] || text[2]) return 0;
  const unsigned code =
      unsigned(static_cast<unsigned char>(text[0])) << 8 | static_cast<unsigned char>(text[1]);
  // Finds the first row whose code is not below the wanted one, so the table must be sorted by
  // ascending code. The check after the loop tells a hit from a neighbouring row or the end of the
  // table.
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

// Same search as in CHINESE__DefaultReadingId, over rows that must ascend by the combined key
// built in CHINESE__Predictg2p.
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

// Tries the polyphone table, then the fallback range, then a few fixed characters; each step runs
// only while the id is still 0. `out` must have room for the longest reading name, and it stays
// empty when nothing matches.
void CHINESE__Predictg2p(const char* character, const char* pos, char* out) {
  if (!out) return;
  out[0] = '\0';
  unsigned code = 0;
  if (character && character[0] && character[1] && !character[2])
    code = unsigned(static_cast<unsigned char>(character[0])) << 8 |
           static_cast<unsigned char>(character[1]);
  // A one-letter tag stands for itself and "etc" gets 0x100, a value no single byte can take.
  // Other tags, such as "nx", share class 0.
  unsigned posClass = 0;
  if (pos && pos[0] && !pos[1])
    posClass = static_cast<unsigned char>(pos[0]);
  else if (pos && strcmp(pos, "etc") == 0)
    posClass = 0x100;
  // The character fills the high 16 bits and the class the low ones: code 88D2 with tag "n" (6E)
  // gives 88D2006E.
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
  // Without a path the model stays initialised but unloaded, and the function still returns 0.
  if (files && files->pszCartPath) CART_Load(model, files->pszCartPath);
  return 0;
}

int CHINESE_ClearG2P(CartModel* model) {
  if (model) CART_Finalize(model);
  return 0;
}

const char* CHINESE__WordReadings(const char* text) {
  if (!text) return nullptr;
  // The rows must be in strcmp order, which compares bytes as unsigned values.
  size_t lo = 0, hi = size_t(kChineseWordReadingCount);
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = strcmp(kChineseWordReadings[mid].word, text);
    if (c == 0) return kChineseWordReadings[mid].readings;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return nullptr;
}

namespace {

// The longest run of whole words from word `first` on whose text the word table holds: each of
// its words takes its share of the table's readings. The number of words read, 0 for none.
int ReadFromWordTable(MyVector* words, int first) {
  constexpr size_t kLongest = 32;  // bytes; no table word is longer
  char text[kLongest + 1];
  size_t length = 0;
  // Running byte offsets: after words of two and one characters this holds 4 and 6, so any shorter
  // run can be cut out of `text` without joining the words again.
  int ends[kLongest / 2];
  int count = 0;
  for (int i = first; i < words->count && count < int(kLongest / 2); ++i) {
    const ChineseWord* w = static_cast<const ChineseWord*>(GetValueMyVector(words, i));
    const size_t n = strnlen(w->spoken, CHINESE_TEXT_SIZE - 1);
    // An empty word, one with a lone byte, or one that would overflow the buffer ends the run, but
    // the words gathered before it are still tried.
    if (n == 0 || n % 2 != 0 || length + n > kLongest) break;
    memcpy(text + length, w->spoken, n);
    length += n;
    ends[count++] = int(length);
  }
  // Starts with the longest run and drops one word at a time, so a longer table entry wins over a
  // shorter one that begins at the same word.
  for (; count > 0; --count) {
    const size_t n = size_t(ends[count - 1]);
    // A single character is not looked up here and is left to ReadWord. The remaining runs are
    // shorter still, so the loop can stop.
    if (n < 4) break;
    text[n] = '\0';
    const char* readings = CHINESE__WordReadings(text);
    if (!readings) continue;
    // `p` moves on through the readings across all the words of the run, so each word starts where
    // the last one stopped.
    const char* p = readings;
    for (int k = 0; k < count; ++k) {
      ChineseWord* w = static_cast<ChineseWord*>(GetValueMyVector(words, first + k));
      const int characters = (ends[k] - (k > 0 ? ends[k - 1] : 0)) / 2;
      char out[CHINESE_TEXT_SIZE];
      out[0] = '\0';
      for (int c = 0; c < characters; ++c) {
        while (*p == ' ') ++p;
        const size_t len = strcspn(p, " ");
        char name[CHINESE_PHONE_NAME_SIZE + 1] = "";
        // A name too long for the buffer stays empty, yet its blank is still added, which keeps
        // one blank per character.
        if (len < sizeof name) memcpy(name, p, len), name[len] = '\0';
        AppendBounded(out, sizeof out, name);
        p += len;
      }
      memcpy(w->readings, out, strlen(out) + 1);
    }
    return count;
  }
  return 0;
}

}  // namespace

// Works from left to right: a run found in the table is skipped as a whole, so its words are not
// matched again, and any other word is read alone. The model argument is not used.
int CHINESE_ConversionG2P(CartModel* /*model*/, MyVector* words) {
  if (!words) return 0;
  for (int i = 0; i < words->count;) {
    const int taken = ReadFromWordTable(words, i);
    if (taken > 0) {
      i += taken;
      continue;
    }
    ReadWord(static_cast<ChineseWord*>(GetValueMyVector(words, i)));
    ++i;
  }
  // Phones are cut in a second pass over all words because both ways of reading fill in just the
  // readings.
  for (int i = 0; i < words->count; ++i)
    SplitWord(static_cast<ChineseWord*>(GetValueMyVector(words, i)));
  return 0;
}
