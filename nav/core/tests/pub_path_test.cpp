/*
 * Checks the path and file helpers and the version text parser against fixed inputs. The file
 * tests each work in a temporary directory of their own, and the decompression test packs its
 * input with zlib before unpacking it through the helper. The version test parses and formats in
 * one call, then compares the four numbers as well as the rebuilt text.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "pub_path.h"
#include "version_check.h"

namespace {

// The first separator met decides, so map\data/ gives a backslash although it ends in a slash.
// Text without a separator, empty text and null fall back to the forward slash.
TEST(PubPath, SeparatorIsTheFirstSlashOfEitherKind) {
  struct Case {
    const char* path;
    char expected;
  };
  const Case cases[] = {
      {"/sdcard/map/", '/'}, {"C:\\map\\", '\\'}, {"map\\data/", '\\'},
      {"map/data\\", '/'},   {"nomap", '/'},      {"", '/'},
  };
  for (const Case& c : cases) EXPECT_EQ(PUB_GetSlash(c.path), c.expected) << c.path;
  EXPECT_EQ(PUB_GetSlash(nullptr), '/');
}

TEST(PubPath, DataPathKinds) {
  EXPECT_EQ(PUB_GetDataPath(0), g_szMapDataPath);
  EXPECT_EQ(PUB_GetDataPath(1), g_szPOIDataPath);
  EXPECT_EQ(PUB_GetDataPath(2), g_szUserDataPath);
  EXPECT_EQ(PUB_GetDataPath(3), nullptr);
  EXPECT_EQ(PUB_GetDataPath(-1), nullptr);
}

TEST(PubPath, FormatPathRefusesWhatDoesNotFit) {
  char buf[KQ_MAX_PATH];
  EXPECT_TRUE(kqnav::FormatPath(buf, sizeof buf, "%sidx%cmapidx0.dat", "/m/", '/'));
  EXPECT_STREQ(buf, "/m/idx/mapidx0.dat");
  // Roots are as long as the system allows; a path past the buffer is refused, never cut.
  std::string root(KQ_MAX_PATH - 10, 'r');
  // The format adds 15 characters (idx, the separator and mapidx0.dat), so this root needs
  // KQ_MAX_PATH + 5 before the terminator. With ten characters fewer, as below, it needs
  // KQ_MAX_PATH - 5 and fits.
  EXPECT_FALSE(kqnav::FormatPath(buf, sizeof buf, "%sidx%cmapidx0.dat", root.c_str(), '/'));
  // The buffer still held the path from the first call, so an empty string shows that a refusal
  // clears it.
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(kqnav::FormatPath(buf, sizeof buf, "%sidx%cmapidx0.dat", root.c_str() + 10, '/'));
  char longest[KQ_MAX_PATH];
  // KQ_MAX_PATH - 1 characters plus the terminator fill the array exactly; one more is refused.
  EXPECT_TRUE(kqnav::CopyRoot(longest, std::string(KQ_MAX_PATH - 1, 'a').c_str()));
  EXPECT_FALSE(kqnav::CopyRoot(longest, std::string(KQ_MAX_PATH, 'a').c_str()));
  EXPECT_FALSE(kqnav::CopyRoot(longest, nullptr));
}

TEST(PubPath, RenameMovesTheFileAndReportsFailure) {
  kq::testing::TempDir dir;
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("old.trc"), "track"));
  EXPECT_EQ(PUB_FileRename(dir.file("old.trc").c_str(), dir.file("new.trc").c_str()), 1);
  EXPECT_FALSE(kq::testing::FileExists(dir.file("old.trc")));
  EXPECT_TRUE(kq::testing::FileExists(dir.file("new.trc")));
  EXPECT_EQ(PUB_FileRename(dir.file("old.trc").c_str(), dir.file("x.trc").c_str()), 0);
  EXPECT_EQ(PUB_FileRename(nullptr, dir.file("x.trc").c_str()), 0);
}

TEST(PubPath, CreateDirectoryMakesOneLevel) {
  kq::testing::TempDir dir;
  EXPECT_EQ(PUB_CreateDirectory(dir.file("trc").c_str()), 0);
  EXPECT_EQ(PUB_CreateDirectory(dir.file("trc").c_str()), -1) << "already there";
  EXPECT_EQ(PUB_CreateDirectory(dir.file("a/b").c_str()), -1) << "one level only";
}

TEST(PubPath, UncompressChecksItsBuffers) {
  const std::string text = "mesh block mesh block mesh block";
  std::vector<unsigned char> packed(compressBound(text.size()));
  // compress reads packedLen as the room available and overwrites it with the packed length, which
  // the calls below pass on.
  uLongf packedLen = packed.size();
  ASSERT_EQ(
      compress(packed.data(), &packedLen, reinterpret_cast<const Bytef*>(text.data()), text.size()),
      Z_OK);
  std::vector<unsigned char> out(text.size());
  unsigned long outLen = out.size();
  EXPECT_EQ(PUB_uncompress(out.data(), &outLen, packed.data(), packedLen), Z_OK);
  EXPECT_EQ(std::string(out.begin(), out.end()), text);
  outLen = 4;  // too small for the inflated block
  EXPECT_EQ(PUB_uncompress(out.data(), &outLen, packed.data(), packedLen), Z_BUF_ERROR);
  EXPECT_NE(PUB_uncompress(nullptr, &outLen, packed.data(), packedLen), Z_OK);
}

TEST(VersionText, ParsesFourNumbersAndFormatsThem) {
  struct Case {
    const char* text;
    uint16_t n[4];
    const char* formatted;
  };
  // Missing numbers read as 0, numbers past the fourth are ignored, and a part that does not start
  // with a digit counts as 0 without stopping the ones after it. 70000 keeps its low 16 bits:
  // 70000 - 65536 = 4464.
  const Case cases[] = {
      {"12.3.0812.0001", {12, 3, 812, 1}, "V 12.3.0812.0001"},
      {"V12.3.812.1", {12, 3, 812, 1}, "V 12.3.0812.0001"},
      {"12.3", {12, 3, 0, 0}, "V 12.3.0000.0000"},
      {"1.2.3.4.5.6", {1, 2, 3, 4}, "V 1.2.0003.0004"},
      {"no digits", {0, 0, 0, 0}, "V 0.0.0000.0000"},
      {"70000.1.1.1", {4464, 1, 1, 1}, "V 4464.1.0001.0001"},  // kept to 16 bits
      {"12.x3.800.9", {12, 0, 800, 9}, "V 12.0.0800.0009"},
  };
  for (const Case& c : cases) {
    VERSIONDATA v;
    Version_GetVersionData(&v, c.text);
    EXPECT_EQ(v.nData1, c.n[0]) << c.text;
    EXPECT_EQ(v.nData2, c.n[1]) << c.text;
    EXPECT_EQ(v.nData3, c.n[2]) << c.text;
    EXPECT_EQ(v.nData4, c.n[3]) << c.text;
    EXPECT_STREQ(v.szVersion, c.formatted) << c.text;
  }
  // A 32-byte field without a terminator is read up to its width.
  char field[32];
  std::memset(field, '7', sizeof field);
  VERSIONDATA v;
  Version_GetVersionData(&v, field);
  // The 32 sevens hold no dot, so they form a single number and the second one stays 0.
  EXPECT_EQ(v.nData2, 0);
}

}  // namespace
