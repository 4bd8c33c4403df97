// Small platform utilities: engine time, wall-clock seconds, case-insensitive
// comparison; and the engine's debug sink, which drops what it is given.
#ifndef VAYLO_CSTDUTIL_ANDROID_H
#define VAYLO_CSTDUTIL_ANDROID_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

class CStdUtil_Android {
 public:
  // Engine time in ms: the sum of the intervals Java passed to the frames.
  static uint32_t GetUpTimeMS();
  static uint32_t GetTimeSeconds();
  // Case-insensitive (ASCII letters only); -1, 0 or 1.
  static int StrICmp(const char* a, const char* b);
  static int WcsICmp(const wchar_t* a, const wchar_t* b);
  // The engine's formatter; the unbounded forms trust the buffer to hold the
  // output, the bounded ones write at most size - 1 characters and terminate.
  static int VSPrintF(char* buffer, const char* format, va_list args);
  static int VSWPrintF(wchar_t* buffer, const wchar_t* format, va_list args);
  static int VSNPrintF(char* buffer, size_t size, const char* format, va_list args);
  static int VSWNPrintF(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);
};

// The engine's variadic formatting entry points.
class ICStdUtil {
 public:
  static int SPrintF(char* buffer, const char* format, ...);
  static int SWPrintF(wchar_t* buffer, const wchar_t* format, ...);
  static int SNPrintF(char* buffer, size_t size, const char* format, ...);
  static int SWNPrintF(wchar_t* buffer, size_t size, const wchar_t* format, ...);
  // Copies at most n characters of src (filling the rest with 0 as wcsncpy
  // does), terminates at dst[n - 1] and returns the length of dst; n = 0
  // copies nothing and returns 0.
  static int WcsLCpy(wchar_t* dst, const wchar_t* src, size_t n);
};

class CDebug_Android {
 public:
  static int OpenLogFile() { return 1; }
  static void CloseLogFile() {}
  static void LogMessage(const char* format, va_list args) {}
  static void LogTextDump(const void* data, int length) {}
  // Logs the failed expression through the engine's log and continues.
  static void Assert(const char* expression, const char* file, int line);
  static void LogHexDump(const void* data, int length);
  // One hex-dump line for bytes [offset, offset + count) of data, count <= 16;
  // line must hold 80 bytes.
  static void FormatHexDumpLine(char* line, const uint8_t* data, int offset, int count);
};

class ICDebug {
 public:
  // The engine's printf-style debug call; on Android it produces nothing.
  static void LogMessage(const char* format, ...);
};

#endif  // VAYLO_CSTDUTIL_ANDROID_H
