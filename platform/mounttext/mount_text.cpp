/*
 * Splits a line of text into at most `count` blank-separated fields, turning backslash escapes of
 * three octal digits back into single bytes.
 */
#include "kq/mount_text.h"

namespace kq::mounttext {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

std::vector<std::string> Fields(std::string_view line, size_t count) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() < count) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) break;
    std::string field;
    for (; at < line.size() && !IsBlank(line[at]); ++at) {
      // A first digit of at most 3 keeps the value within one byte: \040 gives 0 | 4 << 3 | 0 =
      // 32, a space that stays inside its field.
      if (line[at] == '\\' && at + 3 < line.size() && line[at + 1] >= '0' && line[at + 1] <= '3' &&
          IsOctal(line[at + 2]) && IsOctal(line[at + 3])) {
        int byte = (line[at + 1] - '0') << 6 | (line[at + 2] - '0') << 3 | (line[at + 3] - '0');
        // An escaped zero byte stays as its literal text.
        if (byte != 0) {
          field += static_cast<char>(byte);
          at += 3;
          continue;
        }
      }
      field += line[at];
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace kq::mounttext
