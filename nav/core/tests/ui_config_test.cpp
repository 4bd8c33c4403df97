/*
 * Builds settings data with UiConfigWriter and checks what the parser makes of it. After a skipped
 * head come a value count, the values, a text count and the texts, and the writer calls have to
 * follow that order. The remaining tests cut or alter such data, load it from a file, and run the
 * decoding helper on words of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "kq/testing.h"
#include "ui_config.h"
#include "ui_config_writer.h"

namespace {

using kqnav::ParseUiConfig;
using kqnav::UiConfig;
using kqnav::UiConfigWriter;

UiConfig Parse(const std::string& b) {
  return ParseUiConfig(reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

TEST(UiConfig, ValuesAndTexts) {
  UiConfigWriter w;
  // 0xF0, 255 and 200 have the top bit of a byte set and would turn negative if they were widened
  // as signed.
  w.Values({0, 1, 0xF0, 255, 7, 9, 200});
  w.Count(3);
  w.Text("hello");
  w.Text("");
  w.Text("abcdefg");
  UiConfig c = Parse(w.bytes);
  EXPECT_EQ(c.values, (std::vector<int>{0, 1, 240, 255, 7, 9, 200})) << "bytes widen without sign";
  ASSERT_TRUE(c.texts);
  ASSERT_EQ(c.texts->size(), 3u);
  EXPECT_EQ((*c.texts)[0], "hello") << "key restarts at its first word for every text";
  EXPECT_EQ((*c.texts)[1], "");
  EXPECT_EQ((*c.texts)[2], "abcdefg");
}

TEST(UiConfig, CountsAtTheBias) {
  UiConfigWriter w;
  w.Count(0);
  w.Count(0);
  UiConfig c = Parse(w.bytes);
  EXPECT_TRUE(c.values.empty());
  EXPECT_FALSE(c.texts) << "text count 0 leaves the holder alone";

  UiConfigWriter early;
  early.Values({1});
  early.Count(3);
  early.Text("first");
  early.Count(-1);  // length B - 1 ends the list
  early.Text("never");
  c = Parse(early.bytes);
  ASSERT_TRUE(c.texts);
  // The list gets its full size from the count of 3, so the entries after the early end are
  // present but hold no text.
  ASSERT_EQ(c.texts->size(), 3u);
  EXPECT_EQ((*c.texts)[0], "first");
  EXPECT_FALSE((*c.texts)[1]);
  EXPECT_FALSE((*c.texts)[2]);

  UiConfigWriter negative;
  negative.Count(-5);
  negative.Count(1);
  negative.Text("x");
  c = Parse(negative.bytes);
  EXPECT_TRUE(c.values.empty()) << "negative value count counts as 0";
  ASSERT_TRUE(c.texts);
  EXPECT_EQ((*c.texts)[0], "x");
}

TEST(UiConfig, ShortAndDamagedFilesReadNoFurtherThanTheirBytes) {
  UiConfigWriter w;
  w.Values({3, 4, 5});
  w.Count(2);
  w.Text("abc");
  w.Text("defgh");
  const std::string full = w.bytes;
  for (size_t cut = 0; cut < full.size(); ++cut) {
    UiConfig c = Parse(full.substr(0, cut));  // ASan sees any read past the copy
    // The bound is the skipped head, a 4-byte count and three values of 2 bytes each. A file cut
    // anywhere before that gives no values at all, not the ones that still fit.
    if (cut < kUiConfigSkip + 4 + 6) {
      EXPECT_TRUE(c.values.empty()) << cut;
    }
    if (c.texts) {
      EXPECT_LE(c.texts->size(), 2u) << cut;
    }
  }
  UiConfigWriter huge;
  // At 2 bytes a value this count asks for 0xFFFFFFE0 bytes, more than a signed 32-bit size can
  // hold, while no values follow it.
  huge.Count(0x7FFFFFF0);
  EXPECT_TRUE(Parse(huge.bytes).values.empty());
  UiConfigWriter manyTexts;
  manyTexts.Count(0);
  manyTexts.Count(0x7FFFFFF0);
  manyTexts.Text("a");
  UiConfig c = Parse(manyTexts.bytes);
  ASSERT_TRUE(c.texts);
  EXPECT_LE(c.texts->size(), 2u) << "no array beyond what the bytes can hold";
  EXPECT_EQ((*c.texts)[0], "a");
  // Flips one bit in each byte after the skipped head in turn, which reaches counts and lengths as
  // well as contents. The result is not checked, only that parsing stays within the data.
  for (size_t i = kUiConfigSkip; i < full.size(); ++i) {
    std::string flipped = full;
    flipped[i] = static_cast<char>(flipped[i] ^ 0x40);
    (void)Parse(flipped);
  }
}

TEST(UiConfig, FileLoad) {
  kq::testing::TempDir dir;
  UiConfigWriter w;
  w.Values({42});
  w.Count(0);
  const std::string path = dir.path() + "/settings";
  kq::testing::WriteFile(path, w.bytes);
  UiConfig c;
  ASSERT_TRUE(kqnav::LoadUiConfig(path.c_str(), &c));
  EXPECT_EQ(c.values, std::vector<int>{42});
  EXPECT_FALSE(kqnav::LoadUiConfig((dir.path() + "/missing").c_str(), &c));
}

TEST(UiConfig, Helper) {
  // Each word is its key word plus an offset, and the helper returns the low byte of the
  // difference. Key words repeat after five, so word 5 uses the first again: 0x341 comes back as
  // 0x41, and -1 as 0xFF.
  const uint16_t words[7] = {static_cast<uint16_t>(kUiConfigKey[0] + 0xF0),
                             kUiConfigKey[1],
                             kUiConfigKey[2],
                             kUiConfigKey[3],
                             kUiConfigKey[4],
                             static_cast<uint16_t>(kUiConfigKey[0] + 0x341),
                             static_cast<uint16_t>(kUiConfigKey[1] - 1)};
  uint8_t out[7];
  ui_1_load_kq_config_helper(words, 7, out);
  EXPECT_EQ(out[0], 0xF0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[5], 0x41);
  EXPECT_EQ(out[6], 0xFF);
}

}  // namespace
