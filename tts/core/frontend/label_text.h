// Writes a context label piece by piece into a caller's buffer, giving the text snprintf would
// give for "%s", "%c" and "%d" pieces: what does not fit is cut, the buffer always ends in a NUL
// (unless it has no room at all), and Length() is the length of the whole text. The label writers
// of the front ends write hundreds of labels per sentence; formatting them through printf would
// cost more than the analysis behind them.
#pragma once

#include <stddef.h>
#include <string.h>

namespace znt {

// The decimal text of v, as "%d" gives it, at the end of digits[12]; returns its length (the text
// starts at digits + 12 - length). Unsigned, so that the most negative int has a magnitude too.
inline size_t DecimalText(int v, char (&digits)[12]) {
  size_t n = 0;
  unsigned magnitude = v < 0 ? 0u - unsigned(v) : unsigned(v);
  do {
    digits[sizeof digits - 1 - n++] = char('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  if (v < 0) digits[sizeof digits - 1 - n++] = '-';
  return n;
}

class LabelText {
 public:
  LabelText(char* buffer, size_t size) : buffer_(buffer), size_(size) {
    if (size_ > 0) buffer_[0] = '\0';
  }

  LabelText& operator<<(const char* s) {
    if (s == nullptr) s = "(null)";  // as glibc prints a null string
    Append(s, strlen(s));
    return *this;
  }
  LabelText& operator<<(char c) {
    Append(&c, 1);
    return *this;
  }
  LabelText& operator<<(int v) {
    char digits[12];
    const size_t n = DecimalText(v, digits);
    Append(digits + sizeof digits - n, n);
    return *this;
  }

  size_t Length() const { return length_; }

 private:
  void Append(const char* s, size_t n) {
    if (length_ + 1 < size_) {
      const size_t room = size_ - 1 - length_;
      const size_t k = n < room ? n : room;
      memcpy(buffer_ + length_, s, k);
      buffer_[length_ + k] = '\0';
    }
    length_ += n;
  }

  char* buffer_;
  size_t size_;
  size_t length_ = 0;
};

}  // namespace znt
