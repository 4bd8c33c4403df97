// Conversions between UTF-8 (one to three bytes a character) and wide text.
#ifndef VAYLO_CUTF_H
#define VAYLO_CUTF_H

#include <stdint.h>
#include <wchar.h>

class CUtf {
 public:
  // Decodes at most capacity - 1 characters and terminates; answers the
  // number decoded. Invalid input (a stray continuation byte, a cut or
  // four-byte sequence) drops the whole result: empty text and 0. Input that
  // does not fit is left undecoded without an error.
  static int Utf8ToWcs(const uint8_t* bytes, int count, wchar_t* out, int capacity);
  // Encodes whole characters only, always terminated within size bytes;
  // answers the bytes written before the terminator.
  static int WcsToUtf8(const wchar_t* text, int count, uint8_t* out, int size);
  // Bytes WcsToUtf8 would write for text (up to count or its terminator).
  static int GetUtfLen(const wchar_t* text, int count);
  // Characters Utf8ToWcs would decode without an output limit; 0 when invalid.
  static int GetWcsLen(const uint8_t* bytes, int count);
};

#endif  // VAYLO_CUTF_H
