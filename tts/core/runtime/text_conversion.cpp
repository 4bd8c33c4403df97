// UTF-8 text from the platform into the byte encodings of the front ends. A sequence cut short
// by the end of the text is dropped; no conversion reads past the terminator.
#include <stdlib.h>
#include <string.h>

#include "arbiter.h"
#include "conv_tables.h"
#include "znt_runtime.h"

namespace {

// True when the n bytes after s[0] exist (none of them is the terminator).
bool HasTrail(const unsigned char* s, int n) {
  for (int i = 1; i <= n; ++i)
    if (s[i] == '\0') return false;
  return true;
}

// True when the n bytes after s[0] are UTF-8 trail bytes (0x80..0xBF).
bool HasContinuation(const unsigned char* s, int n) {
  for (int i = 1; i <= n; ++i)
    if ((s[i] & 0xC0) != 0x80) return false;
  return true;
}

// Length of the UTF-8 sequence that lead byte c begins: 2, 3 or 4, or 0 when c begins none.
int Utf8Length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// True when the bytes from s up to end are complete UTF-8 sequences, one after the other.
bool IsWellFormedUtf8(const unsigned char* s, const unsigned char* end) {
  while (s < end) {
    const int length = Utf8Length(*s);
    if (length == 0 || end - s < length || !HasContinuation(s, length - 1)) return false;
    s += length;
  }
  return true;
}

// Bytes to skip from s, clamped to the terminator.
int Skip(const unsigned char* s, int n) {
  int i = 0;
  while (i < n && s[i] != '\0') ++i;
  return i;
}

// Latin-1 folding of the letters U+00C0..U+00FF (index c - 0x80, c the UTF-8 trail byte) for
// Spanish and German: 0 keeps the Latin-1 letter, any other value replaces it.
struct Folding {
  char spanish;
  char german;
};

constexpr Folding kLatinFolding[64] = {
    {0, 'A'},   {0, 'A'},   {'A', 'A'}, {'A', 'A'},
    {'A', 0},   {'A', 'A'}, {'A', 'A'}, {0, 0},  // C0-C7
    {0, 'E'},   {0, 'E'},   {'E', 'E'}, {'E', 'E'},
    {0, 'I'},   {0, 'I'},   {'I', 'I'}, {'I', 'I'},  // C8-CF
    {0, 0},     {0, 0},     {0, 'O'},   {0, 'O'},
    {'O', 'O'}, {'O', 'O'}, {'O', 0},   {'O', 0},  // D0-D7
    {'O', 0},   {0, 'U'},   {0, 'U'},   {'U', 'U'},
    {'U', 0},   {0, 0},     {0, 0},     {0, 0},  // D8-DF
    {0, 'a'},   {0, 'a'},   {'a', 'a'}, {'a', 'a'},
    {'a', 0},   {'a', 'a'}, {'a', 'a'}, {0, 0},  // E0-E7
    {0, 'e'},   {0, 'e'},   {'e', 'e'}, {'e', 'e'},
    {0, 'i'},   {0, 'i'},   {'i', 'i'}, {'i', 'i'},  // E8-EF
    {0, 0},     {0, 0},     {0, 'o'},   {0, 'o'},
    {'o', 'o'}, {'o', 'o'}, {'o', 0},   {0, 0},  // F0-F7
    {0, 0},     {0, 'u'},   {0, 'u'},   {'u', 'u'},
    {'u', 0},   {0, 0},     {0, 0},     {0, 0},  // F8-FF
};

// Binary search of a table sorted by its `from` field; the `to` field of the match, else -1.
template <typename Pair, typename Key, typename From, typename To>
int FindPair(const Pair* table, int count, Key key, From Pair::*from, To Pair::*to) {
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const Key v = table[mid].*from;
    if (v == key) return table[mid].*to;
    if (v < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

int FindGb18030(uint32_t cp) {
  return FindPair(kGb18030Pairs, kGb18030PairCount, cp, &Gb18030Pair::nCodePoint,
                  &Gb18030Pair::nGb);
}
int FindTradToSimp(uint32_t key) {
  return FindPair(kTradToSimp, kTradToSimpCount, key, &TradToSimp::nUtf8, &TradToSimp::nGb);
}
int FindKsx1001(int32_t key) {
  return FindPair(kKsx1001Pairs, kKsx1001PairCount, key, &Ksx1001Pair::nUtf8, &Ksx1001Pair::nEuckr);
}

}  // namespace

extern "C" {

int ConvertUtf8ToIso8859_1(const char* src, char* dst) {
  if (!src || !dst) return 0;
  const uint32_t language = ARBITER_Get()->eLanguage;
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  int n = 0;
  // Only well-formed UTF-8 is text. A run of non-ASCII bytes that is not a sequence of complete
  // characters (stray trail bytes, a lead without its trail bytes, the bytes of another encoding
  // such as GBK, whose pairs may look like Latin-1 symbols) is dropped whole, never read as
  // Latin-1. Characters outside U+0000..U+00FF have no Latin-1 form and are dropped.
  while (*s) {
    unsigned char c = *s;
    if (c < 0x80) {
      dst[n++] = static_cast<char>(c);
      s += 1;
      continue;
    }
    const unsigned char* end = s;
    while (*end >= 0x80) ++end;
    if (!IsWellFormedUtf8(s, end)) {
      s = end;
      continue;
    }
    const int length = Utf8Length(c);
    if (c == 0xC2) {
      dst[n++] = static_cast<char>(s[1]);
    } else if (c == 0xC3 && (language == ZNT_LANG_SPANISH || language == ZNT_LANG_GERMAN)) {
      const unsigned char t = s[1];
      const Folding& f = kLatinFolding[t - 0x80];
      const char fold = language == ZNT_LANG_SPANISH ? f.spanish : f.german;
      dst[n++] = fold ? fold : static_cast<char>(t + 0x40);
    }
    s += length;
  }
  dst[n] = '\0';
  return n;
}

void ConvertUtf8ToGb18030(const char* src, char* dst) {
  if (!src || !dst) return;
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  int n = 0;
  while (*s) {
    unsigned char c = *s;
    int code = -1;
    if (c < 0x80) {
      dst[n++] = static_cast<char>(c);
      s += 1;
      continue;
    }
    if (c >= 0xC0 && c <= 0xDF) {
      if (!HasTrail(s, 1)) break;
      code = FindGb18030((c & 0x1Fu) << 6 | (s[1] & 0x3Fu));
      s += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (!HasTrail(s, 2)) break;
      code = FindTradToSimp(static_cast<uint32_t>(c) << 16 | s[1] << 8 | s[2]);
      if (code < 0) code = FindGb18030((c & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu));
      s += 3;
    } else if (c >= 0xF0 && c <= 0xF7) {
      s += Skip(s, 4);
    } else {
      s += 1;
    }
    if (code >= 0) {
      dst[n++] = static_cast<char>(code >> 8);
      dst[n++] = static_cast<char>(code & 0xFF);
    }
  }
  dst[n] = '\0';
}

int ConvertUtf8ToEuckr(const char* src, char* dst) {
  if (!src || !dst) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  const int length = static_cast<int>(strlen(src));
  int n = 0;
  int i = 0;
  while (i < length) {
    unsigned char c = s[i];
    if (c < 0x80) {
      dst[n++] = static_cast<char>(c);
      ++i;
      continue;
    }
    int want = (c >= 0xC0 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : 0;
    if (want == 0) {
      i += 4;  // other bytes drop four, clamped to the end of the text
      continue;
    }
    // A sequence cut short by the end of the text gives a shorter key.
    int take = want < length - i ? want : length - i;
    int32_t key = 0;
    for (int k = 0; k < take; ++k) key = key << 8 | s[i + k];
    int code = FindKsx1001(key);
    if (code >= 0) {
      dst[n++] = static_cast<char>(code >> 8);
      dst[n++] = static_cast<char>(code & 0xFF);
    }
    i += want;
  }
  dst[n] = '\0';
  return n;
}

}  // extern "C"
