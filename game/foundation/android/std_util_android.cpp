// Engine time, wall-clock time, case-insensitive comparison and the debug sink.
#include "CStdUtil_Android.h"

#include <ctype.h>
#include <stdio.h>
#include <time.h>

#include "Formatter.h"
#include "JNILink.h"

// Engine clock in milliseconds, not wall time; CApplet::Load sets it back to 0, so a later reading
// can be smaller than an earlier one.
uint32_t CStdUtil_Android::GetUpTimeMS() { return __zemrajni_uptimeMS; }

uint32_t CStdUtil_Android::GetTimeSeconds() { return static_cast<uint32_t>(time(nullptr)); }

namespace {

// Lowers ASCII capitals only. The range test must come first, because isupper is undefined for
// values outside unsigned char other than EOF, and wide characters can be far larger.
uint32_t Fold(uint32_t c) {
  if (c <= 127 && isupper(static_cast<int>(c)))
    return static_cast<uint32_t>(tolower(static_cast<int>(c)));
  return c;
}

// Unsigned must be the unsigned type of Char's width: it keeps a char byte such as 0xE9 at 233
// where char is signed, so high bytes sort after ASCII. "Ab" against "aC" matches on the first
// pass, then b < c gives -1.
template <class Char, class Unsigned>
int CompareFolded(const Char* a, const Char* b) {
  for (;; ++a, ++b) {
    uint32_t ca = static_cast<Unsigned>(*a);
    uint32_t cb = static_cast<Unsigned>(*b);
    // The ends are tested before folding, so a prefix sorts first: "ab" against "ABC" gives -1,
    // and two empty strings give 0.
    if (ca == 0) return cb == 0 ? 0 : -1;
    if (cb == 0) return 1;
    ca = Fold(ca);
    cb = Fold(cb);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
}

}  // namespace

int CStdUtil_Android::StrICmp(const char* a, const char* b) {
  return CompareFolded<char, uint8_t>(a, b);
}

int CStdUtil_Android::WcsICmp(const wchar_t* a, const wchar_t* b) {
  return CompareFolded<wchar_t, uint32_t>(a, b);
}

void CDebug_Android::Assert(const char* expression, const char* file, int line) {
  ICDebug::LogMessage("ASSERT FAILED \"%s\" - File: %s, Line: %i", expression, file, line);
}

// line must hold 80 bytes and count must be 0 to 16. A four-digit offset takes 6 characters, the
// cells 48, the gap 2 and the text up to 16, so 72 and the terminator; an eight-digit offset still
// fits with 77.
void CDebug_Android::FormatHexDumpLine(char* line, const uint8_t* data, int offset, int count) {
  int pos = snprintf(line, 80, "%04x: ", offset);
  for (int i = 0; i < 16; ++i) {
    // Missing bytes are padded with three spaces, so the text column of a short last line stays
    // aligned with the lines above.
    if (i < count)
      pos += snprintf(line + pos, 80 - pos, "%02x ", data[offset + i]);
    else
      pos += snprintf(line + pos, 80 - pos, "   ");
  }
  pos += snprintf(line + pos, 80 - pos, "  ");
  for (int i = 0; i < count; ++i) {
    uint8_t b = data[offset + i];
    line[pos++] = (b >= 32 && b <= 126) ? static_cast<char>(b) : '.';
  }
  line[pos] = '\0';
}

void CDebug_Android::LogHexDump(const void* data, int length) {
  if (data == nullptr || length <= 0) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  char line[80];
  for (int offset = 0; offset < length; offset += 16) {
    // A length of 20 gives one line of 16 bytes and one of 4.
    int count = length - offset < 16 ? length - offset : 16;
    FormatHexDumpLine(line, bytes, offset, count);
    // Passed as an argument and not as the format, since the dumped text may contain percent
    // signs.
    ICDebug::LogMessage("%s", line);
  }
}

void ICDebug::LogMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CDebug_Android::LogMessage(format, args);
  va_end(args);
}

// No size is passed on, so the caller must provide room for the whole result and its terminator.
int CStdUtil_Android::VSPrintF(char* buffer, const char* format, va_list args) {
  return bvsprintf(buffer, format, args);
}

int CStdUtil_Android::VSWPrintF(wchar_t* buffer, const wchar_t* format, va_list args) {
  return bwsprintf(buffer, format, args);
}

int CStdUtil_Android::VSNPrintF(char* buffer, size_t size, const char* format, va_list args) {
  return bvsnprintf(buffer, size, format, args);
}

int CStdUtil_Android::VSWNPrintF(wchar_t* buffer, size_t size, const wchar_t* format,
                                 va_list args) {
  return bwsnprintf(buffer, size, format, args);
}

int ICStdUtil::SPrintF(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = CStdUtil_Android::VSPrintF(buffer, format, args);
  va_end(args);
  return n;
}

int ICStdUtil::SWPrintF(wchar_t* buffer, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = CStdUtil_Android::VSWPrintF(buffer, format, args);
  va_end(args);
  return n;
}

int ICStdUtil::SNPrintF(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = CStdUtil_Android::VSNPrintF(buffer, size, format, args);
  va_end(args);
  return n;
}

int ICStdUtil::SWNPrintF(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = CStdUtil_Android::VSWNPrintF(buffer, size, format, args);
  va_end(args);
  return n;
}

int ICStdUtil::WcsLCpy(wchar_t* dst, const wchar_t* src, size_t n) {
  // Without this return, dst[n - 1] would index far outside the buffer.
  if (n == 0) return 0;
  wcsncpy(dst, src, n);
  // wcsncpy writes no terminator when src has n or more characters. With n = 4, "hello" becomes
  // "hel" and the result is 3, the length copied and not the length of src.
  dst[n - 1] = 0;
  return static_cast<int>(wcslen(dst));
}
