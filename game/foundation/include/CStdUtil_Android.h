// Small platform utilities: engine time, wall-clock seconds, case-insensitive
// comparison; and the engine's debug sink, which drops what it is given.
#ifndef VAYLO_CSTDUTIL_ANDROID_H
#define VAYLO_CSTDUTIL_ANDROID_H

#include <stdarg.h>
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
