/*
 * Measures, copies, joins, compares and searches zero-terminated wide strings, changes ASCII case,
 * and converts to and from UTF-8. The copying and joining calls leave the size of the destination
 * to the caller. The two conversions take a limit counted in destination elements: bytes for
 * _wcstombs, wide characters for _mbstowcs.
 */
#include "WideString.h"

namespace {

// Comparing as unsigned gives the same order whether wchar_t is signed or not.
inline uint32_t U(wchar_t c) { return static_cast<uint32_t>(c); }

}  // namespace

// Gives 0xFFFFFFFF when no terminator lies within kWideStringLimit characters; _wcsrchr tests for
// that value.
uint32_t _wcslen(const wchar_t* s) {
  for (uint32_t i = 0; i < kWideStringLimit; ++i)
    if (s[i] == 0) return i;
  return 0xFFFFFFFFu;
}

wchar_t* _wcscpy(wchar_t* dst, const wchar_t* src) {
  wchar_t* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

// Stops after copying the terminator and does not pad the rest; if count runs out first, none is
// written.
wchar_t* _wcsncpy(wchar_t* dst, const wchar_t* src, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    dst[i] = src[i];
    if (src[i] == 0) break;
  }
  return dst;
}

wchar_t* _wcscat(wchar_t* dst, const wchar_t* src) {
  wchar_t* d = dst;
  while (*d != 0) ++d;
  _wcscpy(d, src);
  return dst;
}

// Needs room for count + 1 characters after the old text, since the terminator comes on top.
wchar_t* _wcsncat(wchar_t* dst, const wchar_t* src, uint32_t count) {
  wchar_t* d = dst;
  while (*d != 0) ++d;
  uint32_t i = 0;
  for (; i < count && src[i] != 0; ++i) d[i] = src[i];
  d[i] = 0;
  return dst;
}

int _wcsncmp(const wchar_t* a, const wchar_t* b, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (U(a[i]) != U(b[i])) return U(a[i]) > U(b[i]) ? 1 : -1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

int _wcscmp(const wchar_t* a, const wchar_t* b) { return _wcsncmp(a, b, 0xFFFFFFFFu); }

wchar_t* _wcschr(const wchar_t* s, wchar_t c) {
  for (;; ++s) {
    if (*s == c) return const_cast<wchar_t*>(s);
    if (*s == 0) return nullptr;
  }
}

wchar_t* _wcsrchr(const wchar_t* s, wchar_t c) {
  uint32_t n = _wcslen(s);
  if (n == 0xFFFFFFFFu) return nullptr;
  // Starts at index n, the terminator, so searching for 0 finds the end of the string.
  for (uint32_t i = n + 1; i-- > 0;)
    if (s[i] == c) return const_cast<wchar_t*>(s + i);
  return nullptr;
}

wchar_t* _wcsstr(const wchar_t* s, const wchar_t* pattern) {
  if (s[0] == 0 || pattern[0] == 0) return nullptr;
  for (; *s != 0; ++s) {
    uint32_t i = 0;
    while (pattern[i] != 0 && s[i] == pattern[i]) ++i;
    if (pattern[i] == 0) return const_cast<wchar_t*>(s);
  }
  return nullptr;
}

wchar_t _towupper(wchar_t c) { return (c >= L'a' && c <= L'z') ? c - 32 : c; }
wchar_t _towlower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c + 32 : c; }

char* _wcstombs(char* dst, const wchar_t* s, uint32_t size) {
  uint32_t n = 0;
  for (;; ++s) {
    uint32_t c = U(*s);
    uint8_t bytes[3];
    uint32_t len;
    if (c <= 0x7F) {
      bytes[0] = static_cast<uint8_t>(c);
      len = 1;
    } else if (c <= 0x7FF) {
      // 0xE9 becomes C3 A9: its upper bits, 3, go into the lead byte and its lower six, 0x29, into
      // the next.
      bytes[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
      bytes[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      len = 2;
    } else {
      bytes[0] = static_cast<uint8_t>(0xE0 | ((c >> 12) & 0x0F));
      bytes[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      bytes[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      len = 3;
    }
    for (uint32_t i = 0; i < len; ++i) {
      if (n >= size) return dst;
      dst[n++] = static_cast<char>(bytes[i]);
    }
    if (c == 0) return dst;
  }
}

void _mbstowcs(wchar_t* dst, const char* s, uint32_t size) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
  for (uint32_t n = 0; n < size; ++n) {
    uint32_t b0 = *p;
    uint32_t c;
    if (b0 >= 0xE0) {
      // p[1] is tested first, so p[2] is not read beyond the terminator.
      if (p[1] == 0 || p[2] == 0) {  // cut short by the terminator
        dst[n] = 0;
        return;
      }
      c = ((b0 & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      p += 3;
    } else if (b0 >= 0xC0) {
      if (p[1] == 0) {
        dst[n] = 0;
        return;
      }
      c = ((b0 & 0x1F) << 6) | (p[1] & 0x3Fu);
      p += 2;
    } else {
      c = b0;
      ++p;
    }
    dst[n] = static_cast<wchar_t>(c);
    // The pair C0 80 also decodes to 0, but its lead byte is not zero, so conversion goes on.
    if (c == 0 && b0 == 0) return;
  }
}
