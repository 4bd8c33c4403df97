// The label writer gives what snprintf gives for the same pieces, in every buffer size.
#include "label_text.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace {

TEST(LabelTextTest, WritesAsSnprintfInEveryBufferSize) {
  const int numbers[] = {0, 7, -7, 19, 1234567, -1000, INT_MAX, INT_MIN};
  for (int v : numbers) {
    for (size_t size = 0; size <= 48; ++size) {
      std::vector<char> want(size + 1, '#'), got(size + 1, '#');
      const int n = snprintf(want.data(), size, "%s^%s-%c+%d=%s/S:%d", "a", "", 'x', v, "sp", v);
      znt::LabelText t(got.data(), size);
      t << "a"
        << "^"
        << ""
        << "-" << 'x' << "+" << v << "="
        << "sp"
        << "/S:" << v;
      EXPECT_EQ(size_t(n), t.Length()) << v << " in " << size;
      EXPECT_EQ(std::string(want.begin(), want.end()), std::string(got.begin(), got.end()))
          << v << " in " << size;
    }
  }
}

TEST(LabelTextTest, ANullTextIsWrittenAsGlibcPrintsIt) {
  char buf[16];
  znt::LabelText t(buf, sizeof buf);
  t << "a=" << static_cast<const char*>(nullptr);
  EXPECT_STREQ("a=(null)", buf);
}

}  // namespace
