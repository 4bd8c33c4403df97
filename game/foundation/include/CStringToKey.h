// 32-bit key of a name, under which properties, named resources and
// single-instance listeners are filed.
#ifndef VAYLO_CSTRINGTOKEY_H
#define VAYLO_CSTRINGTOKEY_H

// Starts from the byte length; each byte (lower-cased first when fold is set)
// is XORed into the key rotated left by 4. "" gives 0, "abc" gives 0x5743.
unsigned int CStringToKey(const char* name, unsigned char fold);

#endif  // VAYLO_CSTRINGTOKEY_H
