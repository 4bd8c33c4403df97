/*
 * Expands printf-style formats for char and wchar_t output through one set of templates. Format
 * walks the format text, takes arguments from the va_list and hands integers and pointers to
 * Number, which lays out sign, prefix, padding and digits. Every character except the terminator
 * goes through Sink::Put, so the bound and the count live in one place. The sprintf forms and
 * pf_number run without a bound, and their callers must supply enough room.
 */
#include "Formatter.h"

namespace {

const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char kDigitsUpper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kNullText[] = "<NULL>";
const wchar_t kNullTextWide[] = L"NULL";

// Output cursor; an end of null means no bound. Characters past the bound are
// dropped, and one place is always kept for the terminator.
template <class Char>
struct Sink {
  Char* pos;
  Char* end;
  int count = 0;

  void Put(uint32_t c) {
    // A bounded sink sets end to the last place of the buffer, so pos stops there at the latest
    // and Finish still has room. With size 4, "hello" is stored as "hel" and the count is 3.
    if (end != nullptr && pos >= end) return;
    *pos++ = static_cast<Char>(c);
    // Dropped characters are not counted, so the result of a cut-off format is the length stored,
    // not the length it would have needed.
    ++count;
  }
  void Finish() { *pos = 0; }
};

template <class Char>
const Char* NullText();
template <>
const char* NullText<char>() {
  return kNullText;
}
template <>
const wchar_t* NullText<wchar_t>() {
  return kNullTextWide;
}

template <class Char>
int SkipAtoi(const Char** cursor) {
  // Saturates instead of overflowing; no real format comes near.
  int value = 0;
  while (**cursor >= '0' && **cursor <= '9') {
    int digit = static_cast<int>(*(*cursor)++ - '0');
    // At 214748364 a further 7 gives exactly 2147483647, while an 8 lowers the limit to 214748363
    // and saturates before the multiplication can overflow.
    value = value > (INT32_MAX - digit) / 10 ? INT32_MAX : value * 10 + digit;
  }
  return value;
}

// The number routine on a 64-bit value (pointers need all their digits);
// integer conversions pass 32-bit values.
template <class Char>
bool Number(Sink<Char>& out, uint64_t num, int base, int width, int precision, int flags,
            bool signed32) {
  // The digit tables hold 36 characters, and a base of 0 or 1 would divide by zero or loop forever
  // below.
  if (base < 2 || base > 36) return false;
  const char* digits = (flags & kPfUpper) ? kDigitsUpper : kDigits;
  if (flags & kPfLeft) flags &= ~kPfZeroPad;
  const uint32_t pad = (flags & kPfZeroPad) ? '0' : ' ';
  uint32_t sign = 0;
  if ((flags & kPfSigned) && signed32) {
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(num));
    if (v < 0) {
      sign = '-';
      // Negating in unsigned arithmetic keeps the most negative value defined: 0x80000000 maps to
      // itself and prints as 2147483648 after the sign.
      num = static_cast<uint32_t>(0u - static_cast<uint32_t>(v));
      --width;
    } else if (flags & kPfPlus) {
      sign = '+';
      --width;
    } else if (flags & kPfSpace) {
      sign = ' ';
      --width;
    }
  }
  if (flags & kPfAlternate) {
    if (base == 16)
      width -= 2;
    else if (base == 8)
      width -= 1;
  }
  char tmp[66];
  int n = 0;
  if (num == 0) {
    tmp[n++] = '0';
  } else {
    while (num != 0) {
      tmp[n++] = digits[num % static_cast<unsigned>(base)];
      num /= static_cast<unsigned>(base);
    }
  }
  // From here precision is the number of digits to print and width what is left for padding. For
  // "%06d" and -42 the sign takes one place, the digits two, and three zeros follow the sign:
  // -00042.
  if (n > precision) precision = n;
  width -= precision;
  if (!(flags & (kPfZeroPad | kPfLeft)))
    while (width-- > 0) out.Put(' ');
  if (sign) out.Put(sign);
  if (flags & kPfAlternate) {
    if (base == 8) {
      out.Put('0');
    } else if (base == 16) {
      out.Put('0');
      out.Put(static_cast<unsigned char>(digits[33]));
    }
  }
  if (!(flags & kPfLeft))
    while (width-- > 0) out.Put(pad);
  while (n < precision--) out.Put('0');
  while (n-- > 0) out.Put(static_cast<unsigned char>(tmp[n]));
  while (width-- > 0) out.Put(' ');
  return true;
}

// A negative max means no limit. The limit is tested before the character is read, so a string
// given with a precision needs no terminator within it.
template <class Char>
uint32_t Length(const Char* s, int max) {
  uint32_t n = 0;
  while ((max < 0 || n < static_cast<uint32_t>(max)) && s[n] != 0) ++n;
  return n;
}

template <class Char>
int Format(Sink<Char>& out, const Char* fmt, va_list args) {
  for (; *fmt != 0; ++fmt) {
    if (*fmt != '%') {
      out.Put(static_cast<uint32_t>(*fmt));
      continue;
    }
    int flags = 0;
    for (;;) {
      ++fmt;
      if (*fmt == '-')
        flags |= kPfLeft;
      else if (*fmt == '+')
        flags |= kPfPlus;
      else if (*fmt == ' ')
        flags |= kPfSpace;
      else if (*fmt == '#')
        flags |= kPfAlternate;
      else if (*fmt == '0')
        flags |= kPfZeroPad;
      else
        break;
    }
    int width = -1;
    if (*fmt >= '0' && *fmt <= '9') {
      width = SkipAtoi(&fmt);
    } else if (*fmt == '*') {
      ++fmt;
      width = va_arg(args, int);
      if (width < 0) {
        width = width == INT32_MIN ? INT32_MAX : -width;
        flags |= kPfLeft;
      }
    }
    int precision = -1;
    if (*fmt == '.') {
      ++fmt;
      if (*fmt >= '0' && *fmt <= '9') {
        precision = SkipAtoi(&fmt);
      } else if (*fmt == '*') {
        ++fmt;
        precision = va_arg(args, int);
      } else {
        precision = 0;
      }
      if (precision < 0) precision = 0;
    }
    if (*fmt == 'h' || *fmt == 'l' || *fmt == 'L') ++fmt;
    int base = 10;
    switch (*fmt) {
      // Returning here keeps the loop's ++fmt from stepping past the terminator.
      case 0:  // the format ends inside a conversion
        out.Put('%');
        out.Finish();
        return out.count;
      case 'c': {
        if (!(flags & kPfLeft))
          while (--width > 0) out.Put(' ');
        out.Put(static_cast<uint8_t>(va_arg(args, int)));
        while (--width > 0) out.Put(' ');
        continue;
      }
      case 's':
      case 'U': {
        const Char* s = va_arg(args, const Char*);
        if (s == nullptr) s = NullText<Char>();
        int len = static_cast<int>(Length(s, precision));
        if (!(flags & kPfLeft))
          while (len < width--) out.Put(' ');
        for (int i = 0; i < len; ++i) out.Put(static_cast<uint32_t>(s[i]));
        while (len < width--) out.Put(' ');
        continue;
      }
      case 'p': {
        // Without a width at least eight digits are shown, so 0x1234 prints as 00001234; a longer
        // address keeps all its digits because Number takes 64 bits.
        if (width == -1) {
          width = 8;
          flags |= kPfZeroPad;
        }
        const void* p = va_arg(args, const void*);
        Number(out, reinterpret_cast<uintptr_t>(p), 16, width, precision, flags, false);
        continue;
      }
      case 'n': {
        int* store = va_arg(args, int*);
        if (store != nullptr) *store = out.count;
        continue;
      }
      case '%':
        out.Put('%');
        continue;
      case 'o':
        base = 8;
        break;
      case 'X':
        flags |= kPfUpper;
        base = 16;
        break;
      case 'x':
        base = 16;
        break;
      case 'd':
      case 'i':
        flags |= kPfSigned;
        break;
      case 'u':
        break;
      default:
        out.Put('%');
        out.Put(static_cast<uint32_t>(*fmt));
        continue;
    }
    // Only o, x, X, d, i and u arrive here, as the other cases continue or return. Number looks at
    // the sign just for d and i, which set kPfSigned.
    uint32_t value = static_cast<uint32_t>(va_arg(args, int));
    Number(out, value, base, width, precision, flags, true);
  }
  out.Finish();
  return out.count;
}

template <class Char>
int Bounded(Char* buffer, size_t size, const Char* format, va_list args) {
  if (buffer == nullptr || size == 0) return 0;
  Sink<Char> out{buffer, buffer + (size - 1)};
  return Format(out, format, args);
}

// Leaves the text unterminated and returns the place after the last character, so a caller can go
// on writing there; a base outside 2 to 36 gives null with nothing written.
template <class Char>
Char* NumberAt(Char* at, uint32_t value, int base, int width, int precision, int flags) {
  Sink<Char> out{at, nullptr};
  if (!Number(out, value, base, width, precision, flags, true)) return nullptr;
  return out.pos;
}

}  // namespace

int bvsprintf(char* out, const char* format, va_list args) {
  Sink<char> sink{out, nullptr};
  return Format(sink, format, args);
}

int bwsprintf(wchar_t* out, const wchar_t* format, va_list args) {
  Sink<wchar_t> sink{out, nullptr};
  return Format(sink, format, args);
}

int bvsnprintf(char* out, size_t size, const char* format, va_list args) {
  return Bounded(out, size, format, args);
}

int bwsnprintf(wchar_t* out, size_t size, const wchar_t* format, va_list args) {
  return Bounded(out, size, format, args);
}

int pf_skip_atoi(const char** cursor) { return SkipAtoi(cursor); }
int pf_skip_atoi(const wchar_t** cursor) { return SkipAtoi(cursor); }

// The remainder is taken before the quotient replaces the value: 1234 with base 10 returns 4 and
// leaves 123. The base must not be zero.
uint32_t pf_do_div(uint32_t* value, uint32_t base) {
  uint32_t rest = *value % base;
  *value /= base;
  return rest;
}

char* pf_number(char* out, uint32_t value, int base, int width, int precision, int flags) {
  return NumberAt(out, value, base, width, precision, flags);
}

wchar_t* pf_number(wchar_t* out, uint32_t value, int base, int width, int precision, int flags) {
  return NumberAt(out, value, base, width, precision, flags);
}
