// Korean sentence and word records.
#include "korean_sent.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string_view>

namespace {

// An empty word: its six texts empty, no break, both lengths 0. A word is 15 KiB and only these
// fields are written; every reader stops at a text's terminator (or its recorded length).
void EmptyWord(KoreanEojeol* w) {
  w->szText[0] = w->szGraph[0] = w->szReading[0] = w->szPhones[0] = w->szMorphs[0] =
      w->szJamoTags[0] = '\0';
  w->nBreak = -1;
  w->nGraphBytes = w->nReadingBytes = 0;
}

// Makes room for `n` words in all. The storage grows by doubling and is not zeroed: a word is
// 15 KiB, and a sentence only ever reads the fields EmptyWord writes before anything else, so
// clearing (and first touching) whole records would cost more than all the analysis.
bool Reserve(MyVector* sent, int n) {
  if (sent->data != nullptr && sent->capacity >= n) return true;
  int64_t capacity = std::max<int64_t>({n, 2 * int64_t(sent->capacity), 16});
  if (capacity > INT32_MAX) capacity = n;
  void* fresh = malloc(size_t(capacity) * sizeof(KoreanEojeol));
  if (fresh == nullptr) return false;
  if (sent->count > 0) memcpy(fresh, sent->data, size_t(sent->count) * sizeof(KoreanEojeol));
  free(sent->data);
  sent->data = fresh;
  sent->capacity = int32_t(capacity);
  return true;
}

int AppendEmptyWords(MyVector* sent, int n) {
  if (n > INT32_MAX - sent->count || !Reserve(sent, sent->count + n)) return -1;
  for (int i = 0; i < n; ++i) EmptyWord(static_cast<KoreanEojeol*>(sent->data) + sent->count++);
  return 0;
}

int BreakMark(std::string_view token) {
  if (token.size() == 5 && token.substr(0, 3) == "[sp" && token[4] == ']' && token[3] >= '0' &&
      token[3] <= '2')
    return token[3] - '0';
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Length of at most `cap` bytes of `s` that ends on a character boundary: a byte with the high
// bit set takes the next byte with it.
size_t CutAtCharacter(std::string_view s, size_t cap) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t step = (static_cast<unsigned char>(s[i]) & 0x80) != 0 && i + 1 < s.size() ? 2 : 1;
    if (i + step > cap) break;
    i += step;
  }
  return i;
}

// Calls f(token) for each space-separated token of `s`, empty ones included.
template <typename F>
void ForEachToken(std::string_view s, F f) {
  size_t start = 0;
  for (;;) {
    const size_t end = s.find(' ', start);
    f(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

}  // namespace

extern "C" {

int KOREAN_InitSent(MyVector* sent) {
  VECTOR_Initialize(sent, sizeof(KoreanEojeol));
  return 0;
}

int KOREAN_ClearSent(MyVector* sent) { return VECTOR_Finalize(sent); }

int KOREAN_SetEojeolSize(MyVector* sent, int n) {
  // The storage of the last sentence serves this one unless it is far larger than needed.
  if (n <= 0 || sent->capacity > 2 * n + 32) VECTOR_Finalize(sent);
  sent->count = 0;
  if (n <= 0) return -1;
  if (AppendEmptyWords(sent, n) != 0) {
    VECTOR_Finalize(sent);
    return -1;
  }
  return 0;
}

int KOREAN_ExpandEojeol(MyVector* sent, int n) { return n > 0 ? AppendEmptyWords(sent, n) : 0; }

int KOREAN_FillSent(MyVector* sent, char* text) {
  const size_t length = strlen(text);
  if (length >= KOREAN_SENT_BYTES) return -1;

  size_t kept = 0;
  for (size_t i = 0; i < length; ++i)
    if (text[i] != '(' && text[i] != ')') text[kept++] = text[i];
  text[kept] = '\0';

  // Runs of white space become one line feed when they hold a line break, else one space.
  char copy[KOREAN_SENT_BYTES];
  size_t n = 0;
  for (size_t i = 0; i < kept;) {
    if (!IsSpace(text[i])) {
      copy[n++] = text[i++];
      continue;
    }
    bool lineBreak = false;
    for (; i < kept && IsSpace(text[i]); ++i) lineBreak |= text[i] == '\n' || text[i] == '\r';
    copy[n++] = lineBreak ? '\n' : ' ';
  }
  while (n > 0 && (copy[n - 1] == '\n' || copy[n - 1] == '\r')) --n;
  const std::string_view words(copy, n);

  int count = 0;
  ForEachToken(words, [&](std::string_view t) { count += !t.empty() && BreakMark(t) < 0; });
  if (count == 0) return -1;
  if (KOREAN_SetEojeolSize(sent, count) != 0) return -1;

  int filled = 0;
  ForEachToken(words, [&](std::string_view t) {
    if (t.empty()) return;
    const int mark = BreakMark(t);
    if (mark >= 0) {
      if (filled > 0) static_cast<KoreanEojeol*>(GetValueMyVector(sent, filled - 1))->nBreak = mark;
      return;
    }
    KoreanEojeol* w = static_cast<KoreanEojeol*>(GetValueMyVector(sent, filled++));
    const size_t len = CutAtCharacter(t, KOREAN_WORD_BYTES - 1);
    memcpy(w->szText, t.data(), len);
    w->szText[len] = '\0';
  });
  return 0;
}

}  // extern "C"
