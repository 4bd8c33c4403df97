/*
 * Turns a name into a 32-bit key, with wide names converted to bytes first and hashed by the same
 * code.
 */
#include "CStringToKey.h"

#include <string.h>

#include "WideString.h"
#include "np_mem.h"

unsigned int CStringToKey(const char* name, unsigned char fold) {
  if (name == nullptr) return 0;
  const size_t len = strlen(name);
  unsigned int key = static_cast<unsigned int>(len);
  for (size_t i = 0; i < len; ++i) {
    unsigned int c = static_cast<unsigned char>(name[i]);
    if (fold != 0 && c >= 'A' && c <= 'Z') c += 32;
    // Rotates the key left by 4 and mixes in the byte. "ab" starts at its length 2, goes to 0x20 ^
    // 0x61 = 0x41, then 0x410 ^ 0x62 = 0x472.
    key = c ^ ((key << 4) | (key >> 28));
  }
  return key;
}

unsigned int CStringToKey(const wchar_t* name, unsigned char fold) {
  if (name == nullptr) return 0;
  uint32_t chars = _wcslen(name);
  // A failure gives 0, which is also the key of an empty name.
  if (chars == 0xFFFFFFFFu) return 0;
  // Room for the widest form of every character, so the text always ends.
  uint32_t size = chars * kUtf8BytesPerChar + 1;
  char* text = static_cast<char*>(np_malloc(static_cast<int>(size)));
  if (text == nullptr) return 0;
  _wcstombs(text, name, size);
  unsigned int key = CStringToKey(text, fold);
  np_free(text);
  return key;
}
