// Text normalisation: a GBK sentence becomes the written text (ASCII turned full-width, FF
// delimiters around everything that is not plain Chinese text) and the spoken text (every symbol
// token replaced by its reading). Both texts carry the same delimiters in the same order.
//
// Every write is checked against the 10,240-byte buffers: a sentence that does not fit ends at the
// last piece that both texts hold whole.
#include <string.h>

#include <algorithm>

#include "chinese.h"
#include "znt_runtime.h"

namespace {

constexpr unsigned char kDelimiter = 0xFF;
constexpr int kSize = CHINESE_NORMAL_TEXT_SIZE;

// An output text of `kSize` bytes with the terminator; a write that does not fit is refused whole.
struct Text {
  unsigned char* p;
  int len = 0;
  bool ok = true;

  explicit Text(char* buffer) : p(reinterpret_cast<unsigned char*>(buffer)) { p[0] = 0; }
  bool Put(const unsigned char* s, int n, int reserve = 0) {
    if (!ok || n > kSize - 1 - reserve - len) return ok = false;
    memcpy(p + len, s, size_t(n));
    len += n;
    p[len] = 0;
    return true;
  }
  bool Put(const char* s, int n, int reserve = 0) {
    return Put(reinterpret_cast<const unsigned char*>(s), n, reserve);
  }
  bool Delimiter() { return Put(&kDelimiter, 1); }
};

bool IsFullWidthDigit(const unsigned char* c) {
  return c[0] == 0xA3 && c[1] >= 0xB0 && c[1] <= 0xB9;
}
// "＠", the Latin letters and the signs between and after them.
bool IsFullWidthLetterRow(const unsigned char* c) {
  return c[0] == 0xA3 && c[1] >= 0xC0 && c[1] <= 0xFE;
}
bool IsSymbol(const unsigned char* c) { return c[0] >= 0xA1 && c[0] <= 0xA9; }

// Byte length of the unit at `c`: 1 for the delimiter, 2 for a character, 0 at the end.
int Unit(const unsigned char* c) {
  if (c[0] == 0) return 0;
  if (c[0] == kDelimiter) return 1;
  return c[1] == 0 ? 0 : 2;
}

// Cuts a text after its `count`-th delimiter.
void CutAfterDelimiters(unsigned char* text, int count) {
  int seen = 0;
  for (int i = 0; text[i] != 0; ++i) {
    if (text[i] == kDelimiter && ++seen == count) {
      text[i + 1] = 0;
      return;
    }
  }
}

int CountDelimiters(const unsigned char* text) {
  int count = 0;
  for (; *text; ++text) count += *text == kDelimiter;
  return count;
}

// Conversion of the sentence into the written text; two bytes stay free for the closing
// delimiter and the terminator.
void Convert(char* written, const char* sentence) {
  Text out(written);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(sentence ? sentence : "");
  bool ascii = false;
  const unsigned char ideographicSpace[] = {kDelimiter, 0xA1, 0xA1, kDelimiter};
  for (size_t i = 0; s[i] != 0; ++i) {
    const unsigned char b = s[i];
    unsigned char unit[5];
    int n = 0;
    if (b == 0x20) {
      if (s[i + 1] == 0x20) continue;
      if (ascii) unit[n++] = kDelimiter;
      memcpy(unit + n, ideographicSpace, 4);
      n += 4;
      if (!out.Put(unit, n, 1)) break;
      ascii = false;
    } else if (b < 0x20) {
      continue;
    } else if (b < 0x80) {
      if (!ascii) unit[n++] = kDelimiter;
      if (b != 0x7F) {
        unit[n++] = 0xA3;
        unit[n++] = (unsigned char)(b + 0x80);
      }
      if (!out.Put(unit, n, 1)) break;
      ascii = true;
    } else {
      const unsigned char t = s[i + 1];
      const bool character =
          b >= 0x81 && b <= 0xFE && ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE));
      if (!character) continue;  // the lone byte is dropped; the next one is looked at afresh
      if (ascii) unit[n++] = kDelimiter;
      unit[n++] = b;
      unit[n++] = t;
      if (!out.Put(unit, n, 1)) break;
      ascii = false;
      ++i;
    }
  }
  out.ok = true;
  out.Delimiter();
}

// Full stops after digits become enumeration commas, those after letters a pair of delimiters.
void FullStops(char* written) {
  unsigned char* w = reinterpret_cast<unsigned char*>(written);
  const int n = int(strlen(written)) - 1;  // before the closing delimiter
  if (n < 6) return;
  for (int p = 0; p + 6 <= n;) {
    const int u = Unit(w + p);
    if (u == 2 && w[p + 2] == 0xA3 && w[p + 3] == 0xAE) {
      if (IsFullWidthDigit(w + p) && !IsFullWidthDigit(w + p + 4)) {
        w[p + 2] = 0xA1;
        w[p + 3] = 0xA2;
      } else if (IsFullWidthLetterRow(w + p)) {
        w[p + 2] = kDelimiter;
        w[p + 3] = kDelimiter;
      }
    }
    p += u;
  }
}

// Two delimiters between a letter-row character and a digit after it; built in the engine's
// scratch buffer and copied back.
void LettersBeforeDigits(char* written) {
  const unsigned char* w = reinterpret_cast<const unsigned char*>(written);
  Text out(gpBuffer_char);
  const unsigned char pair[] = {kDelimiter, kDelimiter};
  for (int p = 0, u; (u = Unit(w + p)) != 0; p += u) {
    if (!out.Put(w + p, u)) break;
    // "５～１０" written with an ASCII tilde ("￣") is a range, not a letter before a digit.
    const bool range = p >= 2 && w[p] == 0xA3 && w[p + 1] == 0xFE && IsFullWidthDigit(w + p - 2);
    if (u == 2 && IsFullWidthLetterRow(w + p) && !range && Unit(w + p + 2) == 2 &&
        IsFullWidthDigit(w + p + 2) && !out.Put(pair, 2))
      break;
  }
  if (!out.ok) {  // too long: end at the last delimiter written
    while (out.len > 0 && out.p[out.len - 1] != kDelimiter) --out.len;
    out.p[out.len] = 0;
  }
  STRCPY(written, gpBuffer_char);
}

}  // namespace

int ChinesePreprocess_Initialize(void) { return 0; }

void ChinesePreprocess_Finalize(void) {}

int ChinesePreprocess_Normalise(char* spoken, char* written) {
  static_assert(kSize <= 102400, "the scratch buffer holds a written text");
  char rest[kSize];
  char token[kSize];
  char reading[kSize];
  const size_t length = strnlen(written, kSize - 1);
  memcpy(rest, written, length);
  rest[length] = 0;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(rest);
  Text w(written), s(spoken);

  enum Mode { kPlain, kAfterDelimiter } mode = kPlain;
  int p = 0;
  while (w.ok && s.ok) {
    const int u = Unit(in + p);
    if (u == 0) break;
    if (u == 1) {  // delimiter
      w.Delimiter();
      s.Delimiter();
      mode = kAfterDelimiter;
      ++p;
      continue;
    }
    if (!IsSymbol(in + p)) {
      w.Put(in + p, 2);
      s.Put(in + p, 2);
      mode = kPlain;
      p += 2;
      continue;
    }
    // A token: the run of symbol characters from p to q.
    const bool openedPlain = mode == kPlain;
    if (openedPlain) {
      w.Delimiter();
      s.Delimiter();
    }
    int q = p;
    while (Unit(in + q) == 2 && IsSymbol(in + q)) q += 2;
    memcpy(token, in + p, size_t(q - p));
    token[q - p] = 0;
    char context[4] = {};
    const int closing = Unit(in + q);
    if (closing == 2) {
      memcpy(context, in + q, 2);
    } else if (closing == 1) {
      context[0] = char(kDelimiter);
      if (Unit(in + q + 1) == 2) memcpy(context + 1, in + q + 1, 2);
    }
    const int split = ChinesePreprocess_ReadToken(reading, kSize, token, context);
    s.Put(reading, int(strlen(reading)));
    s.Delimiter();
    if (split > 0) {  // the rest of the token is read again as a token of its own
      w.Put(in + p, split);
      w.Delimiter();
      if (!openedPlain && closing != 2) {  // two delimiters; the walk goes on after both
        w.Delimiter();
        s.Delimiter();
        mode = kAfterDelimiter;
      } else {  // the rest opens in plain mode and so brings its own second delimiter
        mode = kPlain;
      }
      p += split;
      continue;
    }
    w.Put(in + p, q - p);
    if (closing == 2) {
      w.Delimiter();
      w.Put(in + q, 2);
      s.Put(in + q, 2);
      p = q + 2;
      mode = kPlain;
    } else if (openedPlain) {
      w.Delimiter();
      w.Delimiter();
      s.Delimiter();
      p = closing == 1 ? q + 1 : q;
      mode = kAfterDelimiter;
    } else {
      w.Delimiter();
      p = closing == 1 ? q + 1 : q;
      mode = kPlain;
    }
  }
  // Both texts end at their last common delimiter.
  const int shared = std::min(CountDelimiters(w.p), CountDelimiters(s.p));
  if (shared == 0) {
    w.p[0] = s.p[0] = kDelimiter;
    w.p[1] = s.p[1] = 0;
    return 0;
  }
  CutAfterDelimiters(w.p, shared);
  CutAfterDelimiters(s.p, shared);
  return 0;
}

int ChinesePreprocess_Do(char* spoken, char* written, const char* sentence) {
  if (!spoken || !written) return 0;
  Convert(written, sentence);
  FullStops(written);
  LettersBeforeDigits(written);
  return ChinesePreprocess_Normalise(spoken, written);
}
