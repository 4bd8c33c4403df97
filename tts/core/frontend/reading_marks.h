// Reading marks that the system's texts for speech carry (navigation prompts, camera warnings):
// "[n" digit "]" (the number and name modes around names and figures), "[=" pinyin tone-digit "]"
// after a character (its reading), "*" (a pause between words). None of them is said: the front
// ends take them out of a sentence before their analysis, and a front end that knows the readings
// (Mandarin) is told where each "[=" mark stood, to read its character so.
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

// Longest reading a "[=" mark names: eight letters and the tone digit.
constexpr size_t kMarkedReadingMax = 9;

// The reading that the "[=" mark at `p` names ("zhuan3" of "[=zhuan3]"), NUL-terminated into
// `reading` (kMarkedReadingMax + 1 bytes); false, and `reading` empty, when no such mark starts
// at `p`.
inline bool MarkedReading(const unsigned char* p, char* reading) {
  reading[0] = '\0';
  const size_t n = p[0] == '[' && p[1] == '=' ? ReadingMarkLength(p) : 0;
  if (n == 0) return false;
  for (size_t i = 2; i + 1 < n; ++i) reading[i - 2] = static_cast<char>(p[i]);
  reading[n - 3] = '\0';
  return true;
}

// Takes the reading marks out of `text` in place and returns its new length. `doubleByte`: the
// text is GBK, whose second bytes may look like ASCII and are never the start of a mark, and whose
// words need no spaces; otherwise (UTF-8, whose multi-byte sequences hold no ASCII bytes) each
// mark leaves a space, so the words on either side stay apart. For each "[=" mark that follows a
// character of the text (the last one kept before it), `marked(at, reading)` is told the offset of
// that character in the new text and the reading the mark names; a mark that follows none is only
// dropped.
template <typename Marked>
size_t DropReadingMarks(char* text, bool doubleByte, Marked&& marked) {
  auto* start = reinterpret_cast<unsigned char*>(text);
  auto* in = start;
  auto* out = in;
  const unsigned char* lastKept = nullptr;
  while (*in != '\0') {
    if (doubleByte && *in >= 0x81 && in[1] != '\0') {
      lastKept = out;
      *out++ = *in++;
      *out++ = *in++;
    } else if (const size_t n = ReadingMarkLength(in)) {
      char reading[kMarkedReadingMax + 1];
      if (lastKept != nullptr && MarkedReading(in, reading))
        marked(static_cast<size_t>(lastKept - start), static_cast<const char*>(reading));
      in += n;
      if (!doubleByte) *out++ = ' ';
    } else {
      lastKept = out;
      *out++ = *in++;
    }
  }
  *out = '\0';
  return static_cast<size_t>(out - start);
}

inline size_t DropReadingMarks(char* text, bool doubleByte) {
  return DropReadingMarks(text, doubleByte, [](size_t, const char*) {});
}

}  // namespace znt
