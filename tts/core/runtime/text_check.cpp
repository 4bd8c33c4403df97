#include "text_check.h"

#include <string.h>

#include <vector>

namespace znt {

namespace {

bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of the character at `p` when it is text (1 to 4 bytes), else 0. `p` is NUL-terminated:
// a sequence cut by the end of the text is not text.
size_t TextCharLength(const unsigned char* p) {
  const unsigned char c = p[0];
  if (c < 0x80) return c >= 0x20 && c != 0x7F ? 1 : IsSpace(c) ? 1 : 0;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;  // a trail byte, an overlong lead, or no lead of any length
  }
  if (p[1] < lo || p[1] > hi) return 0;
  for (size_t i = 2; i < n; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  // C1 control characters (U+0080 to U+009F).
  if (c == 0xC2 && p[1] <= 0x9F) return 0;
  return n;
}

// Whether a text character of three or four bytes ends right before `at`.
bool WideCharEndsAt(const unsigned char* p, size_t at) {
  for (size_t n = 3; n <= 4; ++n)
    if (at >= n && TextCharLength(p + at - n) == n) return true;
  return false;
}

struct Run {
  size_t begin, end;
};

// The runs of bytes that are not text, bridged and widened to their words, in order.
std::vector<Run> NonTextRuns(const unsigned char* p, size_t size) {
  std::vector<Run> runs;
  for (size_t at = 0; at < size;) {
    const size_t n = TextCharLength(p + at);
    if (n != 0) {
      at += n;
      continue;
    }
    if (!runs.empty() && at - runs.back().end < kNonTextBridge)
      runs.back().end = at + 1;
    else
      runs.push_back({at, at + 1});
    ++at;
  }
  // Out over the words they touch: to the white space before and after, or to a character of
  // three or four bytes (the scripts written without spaces hold their words apart so, and
  // none of them is spelt in shorter characters); runs that meet become one.
  std::vector<Run> words;
  for (Run r : runs) {
    while (r.begin > 0 && !IsSpace(p[r.begin - 1]) && !WideCharEndsAt(p, r.begin)) --r.begin;
    while (r.end < size && !IsSpace(p[r.end]) && TextCharLength(p + r.end) < 3) ++r.end;
    if (!words.empty() && r.begin <= words.back().end)
      words.back().end = r.end;
    else
      words.push_back(r);
  }
  return words;
}

}  // namespace

bool HasNonText(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (size_t at = 0; p[at] != '\0';) {
    const size_t n = TextCharLength(p + at);
    if (n == 0) return true;
    at += n;
  }
  return false;
}

size_t DropNonText(const char* text, std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const size_t size = strlen(text);
  out->assign(text, size);
  const std::vector<Run> runs = NonTextRuns(p, size);
  if (runs.empty()) return 0;
  out->clear();
  size_t kept = 0;
  for (const Run& r : runs) {
    out->append(text + kept, r.begin - kept);
    kept = r.end;
  }
  out->append(text + kept, size - kept);
  return size - out->size();
}

}  // namespace znt
