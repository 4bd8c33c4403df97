// Answers tables: a test runs a fixed series of queries, folds each group's answers into a row (a
// few counts and an FNV-1a hash of every byte the queries gave back) and compares the rows with a
// table recorded from an earlier build of the code, so that a change meant to be faster or leaner
// cannot change an answer unseen.
#pragma once
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kqnav::answers {

// FNV-1a, 64 bits: the start value and one step over bytes.
inline constexpr uint64_t kFnvStart = 0xcbf29ce484222325ull;
inline uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

// A row as the table writes it: printf format and values, e.g. "{%d, %d, 0x%016" PRIx64 "},".
[[gnu::format(printf, 1, 2)]] inline std::string Row(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::vsnprintf(s.data(), s.size() + 1, format, again);
  va_end(again);
  return s;
}

// The usual row: a group of queries, the sum of their results and the hash of their answers.
struct GroupAnswer {
  int group;
  int results;
  uint64_t hash;
  bool operator==(const GroupAnswer&) const = default;
};
inline std::string Line(const GroupAnswer& a) {
  return Row("{%d, %d, 0x%016" PRIx64 "},", a.group, a.results, a.hash);
}

// Compares the answered rows with the recorded ones: each of the first 20 rows that differ fails
// with both lines (prefixed by `what` when given), a different row count fails, and when any row
// differs the whole answered table is printed, to compare by eye or to paste in once a change of
// the answers is meant.
template <class Answer, class LineOf>
void ExpectAsRecorded(std::string_view what, const std::vector<Answer>& got,
                      const std::vector<Answer>& recorded, LineOf line) {
  const std::string prefix = what.empty() ? std::string() : std::string(what) + ": ";
  int wrong = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (i < recorded.size() && got[i] == recorded[i]) continue;
    if (++wrong <= 20)
      ADD_FAILURE() << prefix << "recorded "
                    << (i < recorded.size() ? line(recorded[i]) : std::string("nothing"))
                    << "\n    answered " << line(got[i]);
  }
  EXPECT_EQ(got.size(), recorded.size());
  if (wrong > 0)
    for (const Answer& a : got) std::printf("    %s\n", line(a).c_str());
}

}  // namespace kqnav::answers
