// What the engine takes for text in a request: well-formed UTF-8 (every language module receives
// UTF-8 and converts it to its own encoding) without control characters other than white space.
// Bytes of a request that are not text (another encoding, binary data, a cut or damaged sequence)
// are left out before any module sees them, so that no language speaks them as sounds.
#pragma once

#include <stddef.h>

#include <string>

namespace znt {

// Two runs of bytes that are not text closer than this are one run with what lies between them:
// in text of another encoding or in binary data the bytes that happen to read as text come in
// short pieces between the others, and are no text either.
constexpr size_t kNonTextBridge = 16;

// Whether `text` (NUL-terminated) holds a byte that is not text.
bool HasNonText(const char* text);

// `text` without its runs of bytes that are not text into `*out`. Each run goes with the rest of
// the words it begins and ends in (what is left of a word beside such bytes is no word; a word
// ends at white space or at a character of three or four bytes, as in scripts written without
// spaces), and the white space around it stays, so that the words on either side stay apart.
// Returns the number of bytes left out (0: `*out` is the text as it was).
size_t DropNonText(const char* text, std::string* out);

}  // namespace znt
