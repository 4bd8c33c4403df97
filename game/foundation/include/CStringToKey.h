// 32-bit key of a name, under which properties, named resources and
// single-instance listeners are filed.
#ifndef VAYLO_CSTRINGTOKEY_H
#define VAYLO_CSTRINGTOKEY_H

#include <wchar.h>

// Starts from the byte length; each byte (lower-cased first when fold is set)
// is XORed into the key rotated left by 4. "" gives 0, "abc" gives 0x5743.
unsigned int CStringToKey(const char* name, unsigned char fold);
// The key of the name's UTF-8 form, so an ASCII name keys alike in both forms.
// 0 for a null name or when the conversion buffer cannot be had.
unsigned int CStringToKey(const wchar_t* name, unsigned char fold);

#endif  // VAYLO_CSTRINGTOKEY_H
