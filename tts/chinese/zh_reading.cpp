// Number and pattern reading of symbol tokens: a small automaton recognises numbers, decimals,
// fractions, percentages, per-mille values, clock times, era years and the plus sign; the readers
// spell them as Chinese words. Readers work on spans of the token and write through a bounded
// output, so no reading outgrows its buffer.
#include <string.h>

#include "chinese.h"

namespace {

constexpr unsigned char kDelimiter = 0xFF;

// GBK codes of the characters the automaton knows.
enum : unsigned {
  kZero = 0xA3B0,
  kNine = 0xA3B9,
  kFullStop = 0xA3AE,
  kMiddleDot = 0xA1A4,
  kColon = 0xA3BA,
  kSlash = 0xA3AF,
  kPercent = 0xA3A5,
  kPerMille = 0xA1EB,
  kPlus = 0xA3AB,
  kUpperA = 0xA3C1,
  kLowerA = 0xA3E1,
  kUpperB = 0xA3C2,
  kUpperC = 0xA3C3,
  kUpperM = 0xA3CD,
  kLowerM = 0xA3ED,
  kUpperP = 0xA3D0,
  kLowerP = 0xA3F0,
};

const char* const kDigitNames[10] = {"\xC1\xE3", "\xD2\xBB", "\xB6\xFE", "\xC8\xFD", "\xCB\xC4",
                                     "\xCE\xE5", "\xC1\xF9", "\xC6\xDF", "\xB0\xCB", "\xBE\xC5"};
// Units of places 2 to 5: 十 百 千 万.
const char* const kUnits[6] = {"", "", "\xCA\xAE", "\xB0\xD9", "\xC7\xA7", "\xCD\xF2"};
const char kPoint[] = "\xB5\xE3";                       // 点
const char kFractionOf[] = "\xB7\xD6\xD6\xAE";          // 分之
const char kPercentOf[] = "\xB0\xD9\xB7\xD6\xD6\xAE";   // 百分之
const char kPerMilleOf[] = "\xC7\xA7\xB7\xD6\xD6\xAE";  // 千分之
const char kMorning[] = "\xC9\xCF\xCE\xE7";             // 上午
const char kAfternoon[] = "\xCF\xC2\xCE\xE7";           // 下午
const char kEraAfter[] = "\xB9\xAB\xD4\xAA";            // 公元
const char kEraBefore[] = "\xB9\xAB\xD4\xAA\xC7\xB0";   // 公元前
const char kYear[] = "\xC4\xEA";                        // 年
const char kPlusWord[] = "\xBC\xD3";                    // 加

// Bounded output: a piece that does not fit is dropped, and so is everything after it.
struct Out {
  char* p;
  int size;
  int len = 0;
  bool full = false;

  Out(char* buffer, int capacity) : p(buffer), size(capacity) {
    if (p && size > 0)
      p[0] = '\0';
    else
      full = true;
  }
  void Put(const char* s, int n) {
    if (full) return;
    if (n > size - 1 - len) {
      full = true;
      return;
    }
    memcpy(p + len, s, size_t(n));
    len += n;
    p[len] = '\0';
  }
  void Put(const char* s) { Put(s, int(strlen(s))); }
};

// A span of whole two-byte characters.
struct Span {
  const unsigned char* b;
  int n;  // bytes, even

  unsigned Code(int i) const { return unsigned(b[i]) << 8 | b[i + 1]; }
  Span Sub(int from, int to) const { return {b + from, to - from}; }
  // Offset of the first character `c`, -1 when absent.
  int Find(unsigned c) const {
    for (int i = 0; i < n; i += 2)
      if (Code(i) == c) return i;
    return -1;
  }
};

Span MakeSpan(const char* text) {
  const char* t = text ? text : "";
  const int n = int(strnlen(t, CHINESE_NORMAL_TEXT_SIZE)) & ~1;
  return {reinterpret_cast<const unsigned char*>(t), n};
}

bool IsDigit(unsigned c) { return c >= kZero && c <= kNine; }
bool IsLetter(unsigned c) { return (c >= 0xA3C1 && c <= 0xA3DA) || (c >= 0xA3E1 && c <= 0xA3FA); }
bool IsPunctuation(unsigned c) {
  switch (c) {
    case 0xA1B7:
    case 0xA3AC:
    case 0xA1AE:
    case 0xA1AF:
    case 0xA3A8:
    case 0xA3A9:
    case 0xA1A2:
    case 0xA1AA:
    case 0xA3AD:
    case 0xA3AB:
    case 0xA3AF:
    case 0xA3BB:
    case 0xA3BA:
    case 0xA1B0:
    case 0xA1B1:
    case 0xA1C3:
      return true;
    default:
      return false;
  }
}

// The values of the first `max` digits of a span; returns the number of digits in it.
int Digits(Span s, int* values, int max) {
  int count = 0;
  for (int i = 0; i < s.n; i += 2) {
    if (!IsDigit(s.Code(i))) continue;
    if (count < max) values[count] = int(s.Code(i) - kZero);
    ++count;
  }
  return count;
}

void DigitByDigit(Out& out, Span s) {
  for (int i = 0; i < s.n; i += 2)
    if (IsDigit(s.Code(i))) out.Put(kDigitNames[s.Code(i) - kZero]);
}

// Standard Mandarin reading of up to five digits; more are read digit by digit.
void Quantity(Out& out, Span s) {
  int d[5];
  const int count = Digits(s, d, 5);
  if (count > 5) {
    DigitByDigit(out, s);
    return;
  }
  if (count == 0) return;
  int first = 0;
  while (first < count && d[first] == 0) ++first;
  if (first == count) {  // zeros only: 零 for a lone zero
    if (count == 1) out.Put(kDigitNames[0]);
    return;
  }
  const int places = count - first;
  bool pendingZero = false;
  for (int i = first; i < count; ++i) {
    const int place = count - i;
    if (d[i] == 0) {
      pendingZero = true;
      continue;
    }
    if (pendingZero) out.Put(kDigitNames[0]);
    pendingZero = false;
    if (!(place == 2 && d[i] == 1 && places == 2))
      out.Put(kDigitNames[d[i]]);  // 十五, but 一百一十
    out.Put(kUnits[place]);
  }
}

bool ContextIsYear(const char* context) {
  if (!context) return false;
  const char* c = context[0] == char(kDelimiter) ? context + 1 : context;
  return strcmp(c, kYear) == 0;
}

void Integer(Out& out, Span s, const char* context) {
  if ((s.n >= 2 && s.Code(0) == kZero) || ContextIsYear(context))
    DigitByDigit(out, s);
  else
    Quantity(out, s);
}

void Decimal(Out& out, Span s) {
  int sep = s.Find(kFullStop);
  if (sep < 0) sep = s.Find(kMiddleDot);
  if (sep < 0) {
    Quantity(out, s);
    return;
  }
  Quantity(out, s.Sub(0, sep));
  out.Put(kPoint);
  DigitByDigit(out, s.Sub(sep + 2, s.n));
}

void Fraction(Out& out, Span s) {
  const int bar = s.Find(kSlash);
  if (bar < 0) {
    Quantity(out, s);
    return;
  }
  Quantity(out, s.Sub(bar + 2, s.n));
  out.Put(kFractionOf);
  Quantity(out, s.Sub(0, bar));
}

void Time(Out& out, Span s, const char* half) {
  const int colon = s.Find(kColon);
  out.Put(half);
  if (colon < 0) return;
  Quantity(out, s.Sub(0, colon));
  out.Put(kPoint);
  const int end = colon + 6 <= s.n ? colon + 6 : s.n;  // the two minute digits
  DigitByDigit(out, s.Sub(colon + 2, end));
}

void Share(Out& out, Span s, unsigned sign, const char* word) {
  const int at = s.Find(sign);
  const Span number = s.Sub(0, at < 0 ? s.n : at);
  out.Put(word);
  if (number.Find(kFullStop) >= 0 || number.Find(kMiddleDot) >= 0)
    Decimal(out, number);
  else
    Integer(out, number, "");
}

void Era(Out& out, Span s, unsigned letter, const char* word) {
  const int at = s.Find(letter);
  out.Put(word);
  Quantity(out, s.Sub(0, at < 0 ? s.n : at));
  out.Put(kYear);
}

// The automaton: next state, or -1 when the character has no pair.
int Next(int state, unsigned c) {
  const bool digit = IsDigit(c);
  switch (state) {
    case 0:
      return digit ? 1 : IsPunctuation(c) ? 31 : IsLetter(c) ? 32 : -1;
    case 1:
    case 2:
      if (digit) return 2;
      switch (c) {
        case kFullStop:
        case kMiddleDot:
          return 16;
        case kColon:
          return 4;
        case kSlash:
          return 20;
        case kPercent:
          return 18;
        case kPerMille:
          return 19;
        case kUpperA:
          return 23;
        case kUpperB:
          return 27;
        default:
          return -1;
      }
    case 4:
      return digit ? 5 : -1;
    case 5:
      return digit ? 6 : -1;
    case 6:
      return (c == kUpperA || c == kLowerA) ? 8 : (c == kUpperP || c == kLowerP) ? 12 : -1;
    case 8:
      return c == kFullStop ? 9 : (c == kUpperM || c == kLowerM) ? 10 : -1;
    case 9:
      return (c == kUpperM || c == kLowerM) ? 10 : -1;
    case 10:
      return c == kFullStop ? 11 : -1;
    case 12:
      return c == kFullStop ? 13 : (c == kUpperM || c == kLowerM) ? 14 : -1;
    case 13:
      return (c == kUpperM || c == kLowerM) ? 14 : -1;
    case 14:
      return c == kFullStop ? 15 : -1;
    case 16:
      return digit ? 17 : -1;
    case 17:
      return digit ? 17 : c == kPercent ? 18 : c == kPerMille ? 19 : -1;
    case 20:
      return digit ? 21 : -1;
    case 21:
      return digit ? 21 : -1;
    case 23:
      return c == kFullStop ? 24 : c == kUpperC ? 25 : -1;
    case 24:
      return c == kUpperC ? 25 : -1;
    case 25:
      return c == kFullStop ? 26 : -1;
    case 27:
      return c == kFullStop ? 28 : c == kUpperC ? 29 : -1;
    case 28:
      return c == kUpperC ? 29 : -1;
    case 29:
      return c == kFullStop ? 30 : -1;
    case 32:
      return (digit || IsLetter(c) || c == 0xA1AA || c == 0xA3AD) ? 32 : -1;
    default:
      return -1;
  }
}

// Reads a complete pattern of the state the part `s` ends in; false for a state that has none.
bool ReadPattern(Out& out, int state, Span s, const char* context) {
  switch (state) {
    case 1:
    case 2:
      Integer(out, s, context);
      return true;
    case 10:
    case 11:
      Time(out, s, kMorning);
      return true;
    case 14:
    case 15:
      Time(out, s, kAfternoon);
      return true;
    case 17:
      Decimal(out, s);
      return true;
    case 18:
      Share(out, s, kPercent, kPercentOf);
      return true;
    case 19:
      Share(out, s, kPerMille, kPerMilleOf);
      return true;
    case 21:
      Fraction(out, s);
      return true;
    case 25:
    case 26:
      Era(out, s, kUpperA, kEraAfter);
      return true;
    case 29:
    case 30:
      Era(out, s, kUpperB, kEraBefore);
      return true;
    default:
      return false;
  }
}

int LeadingDigits(Span s) {
  int i = 0;
  while (i < s.n && IsDigit(s.Code(i))) i += 2;
  return i;
}

void Copy(Out& out, Span s) { out.Put(reinterpret_cast<const char*>(s.b), s.n); }

}  // namespace

void ChinesePreprocess_ReadNumber(char* reading, int size, const char* digits) {
  Out out(reading, size);
  Quantity(out, MakeSpan(digits));
}

void ChinesePreprocess_ReadInteger(char* reading, int size, const char* digits,
                                   const char* context) {
  Out out(reading, size);
  Integer(out, MakeSpan(digits), context);
}

void ChinesePreprocess_ReadDecimal(char* reading, int size, const char* token) {
  Out out(reading, size);
  Decimal(out, MakeSpan(token));
}

void ChinesePreprocess_ReadFraction(char* reading, int size, const char* token) {
  Out out(reading, size);
  Fraction(out, MakeSpan(token));
}

void ChinesePreprocess_ReadTimeAm(char* reading, int size, const char* token) {
  Out out(reading, size);
  Time(out, MakeSpan(token), kMorning);
}

void ChinesePreprocess_ReadTimePm(char* reading, int size, const char* token) {
  Out out(reading, size);
  Time(out, MakeSpan(token), kAfternoon);
}

void ChinesePreprocess_ReadPercent(char* reading, int size, const char* token) {
  Out out(reading, size);
  Share(out, MakeSpan(token), kPercent, kPercentOf);
}

void ChinesePreprocess_ReadPerMille(char* reading, int size, const char* token) {
  Out out(reading, size);
  Share(out, MakeSpan(token), kPerMille, kPerMilleOf);
}

int ChinesePreprocess_ReadToken(char* reading, int size, const char* token, const char* context) {
  Out out(reading, size);
  const Span s = MakeSpan(token);
  if (s.n == 0) return 0;
  int state = 0, k = 0;
  while (k < s.n) {
    const int next = Next(state, s.Code(k));
    if (next < 0) break;
    state = next;
    k += 2;
  }
  const bool digitsFirst = IsDigit(s.Code(0));
  if (k == s.n) {  // the whole token was taken
    if (ReadPattern(out, state, s, context)) return 0;
    // A number with a trailing full stop, a letter run, a lone sign: as written.
    if (!digitsFirst || state == 16) {
      Copy(out, s);
      return 0;
    }
    const int lead = LeadingDigits(s);  // an unfinished pattern: its number, then the rest
    Integer(out, s.Sub(0, lead), context);
    return lead;
  }
  const Span part = s.Sub(0, k);
  if (state == 0) {  // a first character the automaton does not know stands alone
    Copy(out, s.Sub(0, s.n > 2 ? 2 : s.n));
    return s.n > 2 ? 2 : 0;
  }
  if (state == 31) {
    if (part.n == 2 && part.Code(0) == kPlus)
      out.Put(kPlusWord);
    else
      Copy(out, part);
    return k;
  }
  if (state == 32) {
    Copy(out, part);
    return k;
  }
  if (ReadPattern(out, state, part, context)) return k;
  const int lead = LeadingDigits(s);
  Integer(out, s.Sub(0, lead), context);
  return lead;
}
