// The engine's own wide-string functions over zero-terminated 32-bit characters
// (compared as unsigned), and the two conversions between wide text and UTF-8.
#ifndef VAYLO_WIDESTRING_H
#define VAYLO_WIDESTRING_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

// Longest string the functions measure: _wcslen gives up at this many characters.
constexpr uint32_t kWideStringLimit = 99999;

// Characters before the terminator; 0xFFFFFFFF when none lies in the first 99,999.
uint32_t _wcslen(const wchar_t* s);
wchar_t* _wcscpy(wchar_t* dst, const wchar_t* src);
// Stops after count characters or after copying the terminator; no zero padding.
wchar_t* _wcsncpy(wchar_t* dst, const wchar_t* src, uint32_t count);
wchar_t* _wcscat(wchar_t* dst, const wchar_t* src);
// Appends at most count characters and always terminates.
wchar_t* _wcsncat(wchar_t* dst, const wchar_t* src, uint32_t count);
// -1, 0 or 1.
int _wcscmp(const wchar_t* a, const wchar_t* b);
int _wcsncmp(const wchar_t* a, const wchar_t* b, uint32_t count);
// For c == 0 the terminator; null when absent.
wchar_t* _wcschr(const wchar_t* s, wchar_t c);
wchar_t* _wcsrchr(const wchar_t* s, wchar_t c);
// First occurrence of the whole pattern; null for an empty string or pattern.
wchar_t* _wcsstr(const wchar_t* s, const wchar_t* pattern);
wchar_t _towupper(wchar_t c);
wchar_t _towlower(wchar_t c);
// UTF-8 of s into at most size bytes (one to three per character). The
// terminator is copied when it fits; a buffer ending inside a sequence gets the
// bytes that fit and no terminator, so callers size buffers for
// kUtf8BytesPerChar bytes a character plus one.
char* _wcstombs(char* dst, const wchar_t* s, uint32_t size);
// UTF-8 (one to three bytes a sequence, continuation bytes unchecked) into at
// most size characters, the terminator included when it fits.
void _mbstowcs(wchar_t* dst, const char* s, uint32_t size);

constexpr uint32_t kUtf8BytesPerChar = 3;

#endif  // VAYLO_WIDESTRING_H
