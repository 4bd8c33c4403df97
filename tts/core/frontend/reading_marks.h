// Reading marks that the system's texts for speech carry (navigation prompts, camera warnings):
// "[n" digit "]" (the number and name modes around names and figures), "[=" pinyin tone-digit "]"
// after a character (its reading), "*" (a pause between words). None of them is said: the front
// ends take them out of a sentence before their analysis.
#pragma once

#include <stddef.h>

namespace znt {

// Length of the reading mark at `p` (a NUL-terminated text), 0 when none starts there.
inline size_t ReadingMarkLength(const unsigned char* p) {
  if (p[0] == '*') return 1;
  if (p[0] != '[') return 0;
  if (p[1] == 'n' && p[2] >= '0' && p[2] <= '9' && p[3] == ']') return 4;
  if (p[1] != '=') return 0;
  size_t at = 2;
  while (at < 10 && p[at] >= 'a' && p[at] <= 'z') ++at;
  if (at == 2 || p[at] < '0' || p[at] > '5' || p[at + 1] != ']') return 0;
  return at + 2;
}

// Takes the reading marks out of `text` in place and returns its new length. `doubleByte`: the
// text is GBK, whose second bytes may look like ASCII and are never the start of a mark, and whose
// words need no spaces; otherwise (UTF-8, whose multi-byte sequences hold no ASCII bytes) each
// mark leaves a space, so the words on either side stay apart.
inline size_t DropReadingMarks(char* text, bool doubleByte) {
  auto* in = reinterpret_cast<unsigned char*>(text);
  auto* out = in;
  while (*in != '\0') {
    if (doubleByte && *in >= 0x81 && in[1] != '\0') {
      *out++ = *in++;
      *out++ = *in++;
    } else if (const size_t n = ReadingMarkLength(in)) {
      in += n;
      if (!doubleByte) *out++ = ' ';
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
  return static_cast<size_t>(out - reinterpret_cast<unsigned char*>(text));
}

}  // namespace znt
