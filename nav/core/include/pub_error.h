// Engine-wide error word: module << 24 | category << 16 | number.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kq/export.h"

extern "C" {
// Cleared once by the start-up; every failing operation overwrites it, successes leave it.
KQ_EXPORT extern uint32_t g_ul32ErrorCode;

KQ_EXPORT uint32_t PUB_GetLastError(void);
}

namespace kqnav {

enum ErrModule : uint32_t {
  kModNone = 0,
  kModMap = 1,
  kModLoc = 2,
  kModRoute = 3,
  kModGuide = 4,
  kModDemo = 5,
  kModPOI = 6,
  kModPublic = 7,
  kModMisce = 8,
  kModZip = 10,
  kModReserved = 11,
};

enum ErrCategory : uint32_t {
  kCatNormal = 0,
  kCatMemory = 1,
  kCatIO = 2,
  kCatModuleCall = 3,
};

// Numbers of the IO category shared by every module.
enum ErrIONumber : uint32_t {
  kIOOpenFailed = 1,
  kIOBadFileName = 2,
  kIOInvalidPath = 3,
  kIOReadOnly = 4,
  kIOAlreadyOpen = 5,
  kIOBadSeek = 6,
  kIODirNotEmpty = 7,
};

constexpr uint32_t ErrorWord(uint32_t module, uint32_t category, uint32_t number) {
  return module << 24 | category << 16 | (number & 0xFFFF);
}

inline void SetError(uint32_t word) { g_ul32ErrorCode = word; }

// Each module keeps its error words in one list, in its include folder: a macro of rows
// X(module, name, category, number, run), one per word, with the word's meaning beside it.
// `run` is 1, or the count of consecutive numbers a word stands for (one per request point,
// say: users add the offset to the named first word). KQNAV_ERROR_WORDS defines every row as a
// constant and the list as a table, and stops the build when two rows of a list share a word.
struct ErrorWordRow {
  const char* name;
  uint32_t word;  // first word of the row
  uint32_t run;   // count of consecutive words the row stands for
};

// Index of the first row whose words overlap those of an earlier row, or -1 when none do.
template <std::size_t N>
constexpr int FirstSharedErrorWord(const ErrorWordRow (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (rows[i].word < rows[j].word + rows[j].run && rows[j].word < rows[i].word + rows[i].run)
        return static_cast<int>(i);
  return -1;
}

#define KQNAV_ERROR_WORD_CONSTANT_(module, name, category, number, run) \
  inline constexpr uint32_t name = ::kqnav::ErrorWord(module, category, number);
#define KQNAV_ERROR_WORD_ROW_(module, name, category, number, run) \
  {#name, ::kqnav::ErrorWord(module, category, number), run},
#define KQNAV_ERROR_WORDS(module, list, table)                                                \
  list(KQNAV_ERROR_WORD_CONSTANT_, module) inline constexpr ::kqnav::ErrorWordRow table[] = { \
      list(KQNAV_ERROR_WORD_ROW_, module)};                                                   \
  static_assert(::kqnav::FirstSharedErrorWord(table) < 0, #table ": two rows share an error word")

}  // namespace kqnav
