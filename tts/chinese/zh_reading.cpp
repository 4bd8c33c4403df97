// Number and pattern reading of symbol tokens: a small automaton recognises numbers, decimals,
// fractions, percentages, per-mille values, clock times, era years and the plus sign; the readers
// spell them as Chinese words. Before it, the forms applications write numbers in (thousands
// separators, clock times, dates, ranges, negative numbers, units) are read as one number each, so
// that no separator inside them becomes a word of its own and a pause. Readers work on spans of the
// token and write through a bounded output, so no reading outgrows its buffer.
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
  kComma = 0xA3AC,
  kMinus = 0xA3AD,
  kDash = 0xA1AA,
  kWave = 0xA1AB,
  kOverline = 0xA3FE,  // the full-width form of "~"
  kDegree = 0xA1E3,
  kCelsius = 0xA1E6,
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
const char kNegative[] = "\xB8\xBA";                    // 负
const char kTo[] = "\xB5\xBD";                          // 到
const char kMonth[] = "\xD4\xC2";                       // 月
const char kDay[] = "\xC8\xD5";                         // 日
const char kMinute[] = "\xB7\xD6";                      // 分
const char kSecond[] = "\xC3\xEB";                      // 秒
// Units of the groups of four digits above the first: 万, 亿, 万亿.
const char* const kGroupUnits[4] = {"", "\xCD\xF2", "\xD2\xDA", "\xCD\xF2\xD2\xDA"};

// Units written after a number, the longer first where one begins another.
const struct {
  const char* written;
  const char* said;
} kUnitWords[] = {
    {"\xA3\xEB\xA3\xED\xA3\xAF\xA3\xE8",
     "\xB9\xAB\xC0\xEF\xC3\xBF\xD0\xA1\xCA\xB1"},  // ｋｍ／ｈ 公里每小时
    {"\xA3\xCB\xA3\xCD\xA3\xAF\xA3\xC8",
     "\xB9\xAB\xC0\xEF\xC3\xBF\xD0\xA1\xCA\xB1"},  // ＫＭ／Ｈ 公里每小时
    {"\xA3\xEB\xA3\xED\xA3\xAF\xA3\xC8",
     "\xB9\xAB\xC0\xEF\xC3\xBF\xD0\xA1\xCA\xB1"},  // ｋｍ／Ｈ 公里每小时
    {"\xA3\xCB\xA3\xED\xA3\xAF\xA3\xE8",
     "\xB9\xAB\xC0\xEF\xC3\xBF\xD0\xA1\xCA\xB1"},  // Ｋｍ／ｈ 公里每小时
    {"\xA3\xEB\xA3\xF0\xA3\xE8", "\xB9\xAB\xC0\xEF\xC3\xBF\xD0\xA1\xCA\xB1"},  // ｋｐｈ 公里每小时
    {"\xA3\xED\xA3\xF0\xA3\xE8", "\xD3\xA2\xC0\xEF\xC3\xBF\xD0\xA1\xCA\xB1"},  // ｍｐｈ 英里每小时
    {"\xA3\xEB\xA3\xED", "\xB9\xAB\xC0\xEF"},                                  // ｋｍ 公里
    {"\xA3\xCB\xA3\xCD", "\xB9\xAB\xC0\xEF"},                                  // ＫＭ 公里
    {"\xA3\xCB\xA3\xED", "\xB9\xAB\xC0\xEF"},                                  // Ｋｍ 公里
    {"\xA3\xE3\xA3\xED", "\xC0\xE5\xC3\xD7"},                                  // ｃｍ 厘米
    {"\xA3\xED\xA3\xED", "\xBA\xC1\xC3\xD7"},                                  // ｍｍ 毫米
    {"\xA3\xEB\xA3\xE7", "\xB9\xAB\xBD\xEF"},                                  // ｋｇ 公斤
    {"\xA3\xCB\xA3\xC7", "\xB9\xAB\xBD\xEF"},                                  // ＫＧ 公斤
    {"\xA3\xED", "\xC3\xD7"},                                                  // ｍ 米
    {"\xA1\xE3\xA3\xC3", "\xC9\xE3\xCA\xCF\xB6\xC8"},                          // °Ｃ 摄氏度
    {"\xA1\xE6", "\xC9\xE3\xCA\xCF\xB6\xC8"},                                  // ℃ 摄氏度
    {"\xA1\xE3", "\xB6\xC8"},                                                  // ° 度
};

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
  // Back to an earlier length and state.
  void Back(int to, bool wasFull) {
    len = to;
    full = wasFull;
    if (p && size > 0) p[len] = '\0';
  }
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

// Value of the digits of a short span.
long Value(Span s) {
  long v = 0;
  for (int i = 0; i < s.n; i += 2)
    if (IsDigit(s.Code(i))) v = v * 10 + long(s.Code(i) - kZero);
  return v;
}

// Minutes or seconds of a clock time: nothing for 00, 零 before a single digit.
void ClockPart(Out& out, Span two, const char* unit) {
  if (Value(two) == 0) return;
  if (two.Code(0) == kZero) out.Put(kDigitNames[0]);
  Quantity(out, two);
  out.Put(unit);
}

void Time(Out& out, Span s, const char* half) {
  const int colon = s.Find(kColon);
  out.Put(half);
  if (colon < 0) return;
  Quantity(out, s.Sub(0, colon));
  out.Put(kPoint);
  const int end = colon + 6 <= s.n ? colon + 6 : s.n;  // the two minute digits
  ClockPart(out, s.Sub(colon + 2, end), kMinute);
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

// The number forms applications write: digits in groups of three, clock times, dates, ranges,
// negative numbers and units. Each is read whole, or not at all (the automaton reads it then).

int DigitEnd(Span s, int at) {
  while (at < s.n && IsDigit(s.Code(at))) at += 2;
  return at;
}

// One group of four places (thousands to ones); zeros inside it are said once as 零, a ten that
// leads the whole number as 十.
void Group(Out& out, const int* d, bool leads) {
  bool said = false, zero = false;
  for (int i = 0; i < 4; ++i) {
    const int place = 4 - i;
    if (d[i] == 0) {
      zero = said;
      continue;
    }
    if (zero) out.Put(kDigitNames[0]);
    zero = false;
    if (!(leads && !said && place == 2 && d[i] == 1)) out.Put(kDigitNames[d[i]]);
    out.Put(kUnits[place]);
    said = true;
  }
}

// A whole number of up to sixteen digits in groups of four (万, 亿, 万亿); a longer one digit by
// digit.
void Large(Out& out, Span s) {
  int d[40];
  const int count = Digits(s, d, 40);
  if (count > 40) {
    DigitByDigit(out, s);
    return;
  }
  int first = 0;
  while (first < count && d[first] == 0) ++first;
  if (first == count) {
    if (count > 0) out.Put(kDigitNames[0]);
    return;
  }
  if (count - first > 16) {
    DigitByDigit(out, s);
    return;
  }
  bool said = false, zero = false;
  for (int g = (count - first + 3) / 4 - 1; g >= 0; --g) {
    int v[4];
    bool any = false;
    for (int k = 0; k < 4; ++k) {
      const int at = count - 1 - (4 * g + 3 - k);
      v[k] = at >= first ? d[at] : 0;
      any = any || v[k] != 0;
    }
    if (!any) {
      zero = said;
      continue;
    }
    if (said && (zero || v[0] == 0)) out.Put(kDigitNames[0]);
    zero = false;
    Group(out, v, !said);
    out.Put(kGroupUnits[g]);
    said = true;
  }
}

bool IsRangeSign(unsigned c) { return c == kMinus || c == kWave || c == kOverline || c == kDash; }

// A number at `at`: digits, in groups of three after commas or not, and a decimal part.
struct Amount {
  int end = 0;  // 0: none
  int point = -1;
  bool grouped = false;
};

Amount ParseAmount(Span s, int at) {
  Amount a;
  int e = DigitEnd(s, at);
  if (e == at) return a;
  if (e - at <= 6)
    while (e + 8 <= s.n && s.Code(e) == kComma && DigitEnd(s, e + 2) == e + 8) {
      e += 8;
      a.grouped = true;
    }
  if (e + 2 < s.n && (s.Code(e) == kFullStop || s.Code(e) == kMiddleDot) &&
      IsDigit(s.Code(e + 2))) {
    a.point = e;
    e = DigitEnd(s, e + 2);
  }
  a.end = e;
  return a;
}

void ReadAmount(Out& out, Span s, int at, const Amount& a, const char* context) {
  const Span whole = s.Sub(at, a.point >= 0 ? a.point : a.end);
  if (a.grouped)
    Large(out, whole);
  else if (a.point >= 0)
    Quantity(out, whole);
  else
    Integer(out, whole, context);
  if (a.point < 0) return;
  out.Put(kPoint);
  DigitByDigit(out, s.Sub(a.point + 2, a.end));
}

double NumericValue(Span s, int at, const Amount& a) {
  double v = 0;
  for (int i = at; i < (a.point >= 0 ? a.point : a.end); i += 2)
    if (IsDigit(s.Code(i))) v = v * 10 + double(s.Code(i) - kZero);
  double scale = 0.1;
  for (int i = a.point + 2; a.point >= 0 && i < a.end; i += 2, scale /= 10)
    v += scale * double(s.Code(i) - kZero);
  return v;
}

// The unit written at `at`, ending the token or followed by no letter: its end, 0 for none.
int ReadUnit(Out& out, Span s, int at) {
  for (const auto& u : kUnitWords) {
    const int n = int(strlen(u.written));
    if (at + n > s.n || memcmp(s.b + at, u.written, size_t(n)) != 0) continue;
    if (at + n < s.n && IsLetter(s.Code(at + n))) continue;
    out.Put(u.said);
    return at + n;
  }
  return 0;
}

bool TwoDigitsBelow60(Span s, int at) {
  return at + 4 <= s.n && DigitEnd(s, at) == at + 4 && Value(s.Sub(at, at + 4)) < 60;
}

// A clock time at `at`: one or two digits of hours up to 24, minutes, seconds, a morning or
// afternoon suffix. Its end, 0 for none.
int ReadClock(Out& out, Span s, int at) {
  const int h = DigitEnd(s, at);
  if (h == at || h - at > 4 || Value(s.Sub(at, h)) > 24) return 0;
  if (h + 2 >= s.n || s.Code(h) != kColon || !TwoDigitsBelow60(s, h + 2)) return 0;
  int e = h + 6;
  const bool seconds = e + 2 < s.n && s.Code(e) == kColon && TwoDigitsBelow60(s, e + 2);
  if (seconds) e += 6;
  // a.m. or p.m., in either case, with or without full stops.
  const char* half = nullptr;
  if (e < s.n) {
    const unsigned c = s.Code(e);
    const bool am = c == kUpperA || c == kLowerA, pm = c == kUpperP || c == kLowerP;
    int f = e + 2;
    if ((am || pm) && f < s.n && s.Code(f) == kFullStop) f += 2;
    if ((am || pm) && f < s.n && (s.Code(f) == kUpperM || s.Code(f) == kLowerM)) {
      f += 2;
      if (f < s.n && s.Code(f) == kFullStop) f += 2;
      if (f == s.n || !IsLetter(s.Code(f))) {
        half = am ? kMorning : kAfternoon;
        e = f;
      }
    }
  }
  if (!half && e < s.n && IsLetter(s.Code(e))) return 0;
  if (half) out.Put(half);
  Quantity(out, s.Sub(at, h));
  out.Put(kPoint);
  ClockPart(out, s.Sub(h + 2, h + 6), kMinute);
  if (seconds) ClockPart(out, s.Sub(h + 8, h + 12), kSecond);
  return e;
}

// A date at `at`: a year of four digits, a month and a day, joined by one sign ("－", "／" or
// "．"). Its end, 0 for none.
int ReadDate(Out& out, Span s, int at) {
  const int y = DigitEnd(s, at);
  if (y - at != 8 || y + 2 >= s.n) return 0;
  const unsigned sign = s.Code(y);
  if (sign != kMinus && sign != kSlash && sign != kFullStop) return 0;
  const int m = DigitEnd(s, y + 2);
  if (m == y + 2 || m - y - 2 > 4 || m + 2 >= s.n || s.Code(m) != sign) return 0;
  const int d = DigitEnd(s, m + 2);
  if (d == m + 2 || d - m - 2 > 4) return 0;
  const long month = Value(s.Sub(y + 2, m)), day = Value(s.Sub(m + 2, d));
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  if (d < s.n && (IsDigit(s.Code(d)) || s.Code(d) == sign)) return 0;
  DigitByDigit(out, s.Sub(at, y));
  out.Put(kYear);
  Quantity(out, s.Sub(y + 2, m));
  out.Put(kMonth);
  Quantity(out, s.Sub(m + 2, d));
  out.Put(kDay);
  return d;
}

// One of the number forms at the start of the token: its end, 0 when the token starts with none
// (a plain number, decimal, percentage or any other pattern is the automaton's).
int FormAt(Out& out, Span s, const char* context);

// A form, or nothing written.
int ReadForm(Out& out, Span s, const char* context) {
  const int len = out.len;
  const bool full = out.full;
  const int end = FormAt(out, s, context);
  if (end == 0) out.Back(len, full);
  return end;
}

int FormAt(Out& out, Span s, const char* context) {
  if (s.Code(0) == kCelsius || s.Code(0) == kDegree) return ReadUnit(out, s, 0);  // after a number
  if (s.n >= 4 && s.Code(0) == kMinus && IsDigit(s.Code(2))) {  // a negative number
    out.Put(kNegative);
    if (const int end = ReadForm(out, s.Sub(2, s.n), context)) return end + 2;
    const Amount a = ParseAmount(s, 2);
    const bool share = a.end < s.n && (s.Code(a.end) == kPercent || s.Code(a.end) == kPerMille);
    if (share) out.Put(s.Code(a.end) == kPercent ? kPercentOf : kPerMilleOf);
    ReadAmount(out, s, 2, a, a.end == s.n ? context : "");
    return share ? a.end + 2 : a.end;
  }
  if (int end = ReadDate(out, s, 0)) return end;
  if (int end = ReadClock(out, s, 0)) {
    if (end + 2 < s.n && IsRangeSign(s.Code(end)) && IsDigit(s.Code(end + 2))) {
      char second[CHINESE_NORMAL_TEXT_SIZE];
      Out later(second, sizeof second);
      if (const int last = ReadClock(later, s.Sub(end + 2, s.n), 0)) {
        out.Put(kTo);
        out.Put(second, later.len);
        return end + 2 + last;
      }
    }
    return end;
  }
  const Amount a = ParseAmount(s, 0);
  if (a.end == 0) return 0;
  int end = a.end;
  bool form = a.grouped;
  // A range: a smaller number, a dash or a wave, a larger one.
  Amount b;
  if (end + 2 < s.n && IsRangeSign(s.Code(end)) && s.Code(0) != kZero) {
    b = ParseAmount(s, end + 2);
    if (b.end == 0 || s.Code(end + 2) == kZero || (b.end < s.n && IsRangeSign(s.Code(b.end))) ||
        NumericValue(s, 0, a) >= NumericValue(s, end + 2, b))
      b = Amount();
  }
  const char* yearContext = (b.end ? b.end : end) == s.n ? context : "";
  ReadAmount(out, s, 0, a, b.end ? yearContext : context);
  if (b.end) {
    out.Put(kTo);
    ReadAmount(out, s, end + 2, b, yearContext);
    end = b.end;
    form = true;
  }
  if (end < s.n) {
    if (const int unit = ReadUnit(out, s, end)) {
      end = unit;
      form = true;
    } else if (!b.end && end + 2 < s.n && s.Code(end) == kMinus && IsDigit(s.Code(end + 2))) {
      end += 2;  // a dash between numbers that are no range joins them, unsaid
      form = true;
    }
  }
  return form ? end : 0;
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
  if (const int end = ReadForm(out, s, context)) return end < s.n ? end : 0;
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
