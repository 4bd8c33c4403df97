// The check that keeps every module's list of error words free of shared values: each list runs
// it at compile time, so a row that repeats a word, or falls inside another row's run of words,
// stops the build.
#include <gtest/gtest.h>

#include "pub_error.h"

namespace {

using kqnav::ErrorWordRow;
using kqnav::FirstSharedErrorWord;

TEST(ErrorWords, FirstSharedWordFindsRepeatsAndOverlappingRuns) {
  constexpr ErrorWordRow kDistinct[] = {
      {"a", 0x3000017, 1}, {"b", 0x3000018, 1}, {"c", 0x3010000, 1}};
  constexpr ErrorWordRow kRepeat[] = {
      {"a", 0x3000017, 1}, {"b", 0x3000018, 1}, {"c", 0x3000017, 1}};
  // A run of six words (one per request point) and the word just past it.
  constexpr ErrorWordRow kRunThenNext[] = {{"points", 0x3000025, 6}, {"next", 0x300002B, 1}};
  constexpr ErrorWordRow kInsideRun[] = {{"points", 0x3000025, 6}, {"sixth", 0x300002A, 1}};
  constexpr ErrorWordRow kRunOverWord[] = {{"one", 0x3000027, 1}, {"points", 0x3000025, 6}};
  constexpr ErrorWordRow kOne[] = {{"only", 0x1010000, 1}};
  EXPECT_EQ(FirstSharedErrorWord(kDistinct), -1);
  EXPECT_EQ(FirstSharedErrorWord(kRepeat), 2);
  EXPECT_EQ(FirstSharedErrorWord(kRunThenNext), -1);
  EXPECT_EQ(FirstSharedErrorWord(kInsideRun), 1);
  EXPECT_EQ(FirstSharedErrorWord(kRunOverWord), 1);
  EXPECT_EQ(FirstSharedErrorWord(kOne), -1);
}

}  // namespace
