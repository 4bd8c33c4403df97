/*
 * Pins down an additive check code for buffers and files, and the byte layout of an encoded file
 * head. The code is a 32-bit wrapping sum of unsigned bytes. In a file the first four bytes hold
 * the stored code and the sum covers what follows. The file tests write such content to a
 * temporary directory, then ask for the computed code and for a verdict against the stored one.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_head.h"
#include "kq/testing.h"

namespace {

using kq::testing::TempDir;
using kq::testing::WriteFile;

TEST(CheckCode, BufferSumIsSeedPlusUnsignedBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t seed;
    uint32_t expected;
  };
  const Case cases[] = {
      {"abc", "abc", 0, 294},
      {"abc with seed 10", "abc", 10, 304},
      {"high byte counts as 255", std::string(1, '\xFF'), 0, 255},
      {"empty keeps the seed", "", 7, 7},
      {"wraps at 32 bits", std::string(1, '\x02'), 0xFFFFFFFFu, 1},
  };
  for (const Case& c : cases) {
    uint32_t code = 12345;
    const void* ret =
        Global_GetCheckCodeBuf(c.bytes.data(), static_cast<int>(c.bytes.size()), c.seed, &code);
    EXPECT_EQ(ret, c.bytes.data()) << c.name;
    EXPECT_EQ(code, c.expected) << c.name;
    // The verdict takes no seed, so the seed is taken off first; in the wrapping case 1 -
    // 0xFFFFFFFF is 2 in unsigned arithmetic, the plain sum of the byte.
    EXPECT_EQ(
        Global_CheckOutBuf(c.bytes.data(), static_cast<int>(c.bytes.size()), c.expected - c.seed),
        1)
        << c.name;
  }
  uint32_t code = 1;
  Global_GetCheckCodeBuf(nullptr, -5, 3, &code);
  EXPECT_EQ(code, 3u) << "a negative length covers nothing";
}

// A file with a leading code: 4 bytes of little-endian sum, then the covered bytes.
std::string WithLeadingCode(const std::string& body) {
  uint32_t sum = 0;
  // Read as unsigned char, \x80 adds 128; a signed char would subtract 128 instead.
  for (unsigned char c : body) sum += c;
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(sum >> (8 * i));
  return out + body;
}

TEST(CheckCode, FileChecks) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string content;
    int checkOut;    // Global_CheckOutFile
    int codeResult;  // Global_GetCheckCodeFile
  };
  std::string good = WithLeadingCode("config body \x80\xFF");
  std::string tampered = good;
  // Offset 6 is the third covered byte: 'n' becomes 'o', so the sum rises by one while the stored
  // code stays.
  tampered[6] ^= 0x01;
  std::string swapped = good;  // two bytes exchanged: same sum, still passes
  std::swap(swapped[4], swapped[5]);
  // Four zero bytes store the code 0, which equals the sum of nothing, yet both calls refuse a
  // file with no covered bytes.
  const Case cases[] = {
      {"matching code", good, 1, 1},
      {"one byte changed", tampered, 0, 1},
      {"same sum after a swap", swapped, 1, 1},
      {"exactly four bytes", std::string("\0\0\0\0", 4), 0, 0},
      {"shorter than the code", "ab", 0, 0},
      {"empty", "", 0, 0},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string path = dir.file("f" + std::to_string(i++));
    ASSERT_TRUE(WriteFile(path, c.content));
    EXPECT_EQ(Global_CheckOutFile(path.c_str()), c.checkOut) << c.name;
    uint32_t code = 99;
    EXPECT_EQ(Global_GetCheckCodeFile(path.c_str(), &code), c.codeResult) << c.name;
    if (c.codeResult == 0) {
      EXPECT_EQ(code, 0u) << c.name;
    }
  }
  uint32_t code = 99;
  EXPECT_EQ(Global_CheckOutFile(dir.file("missing").c_str()), 0);
  EXPECT_EQ(Global_GetCheckCodeFile(dir.file("missing").c_str(), &code), 0);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(Global_GetCheckCodeFp(nullptr, &code), 0);
}

TEST(CheckCode, FileCodeSumsFromOffsetFourAndLeavesPositionAtEnd) {
  TempDir dir;
  std::string path = dir.file("g");
  // The literal is split because \x04abc would be read as one hex escape, a, b and c being hex
  // digits.
  ASSERT_TRUE(WriteFile(path, std::string("\x01\x02\x03\x04"
                                          "abc",
                                          7)));
  FILE* fp = std::fopen(path.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  uint32_t code = 0;
  EXPECT_EQ(Global_GetCheckCodeFp(fp, &code), 1);
  EXPECT_EQ(code, 294u);
  EXPECT_EQ(std::ftell(fp), 7);
  std::fclose(fp);
  EXPECT_EQ(PUB_GetCheckCodeFile(path.c_str(), &code), 1);
  EXPECT_EQ(code, 294u);
}

TEST(FileHead, EncodesFieldsLittleEndian) {
  FILEHEAD head{};
  std::snprintf(head.szVersion, sizeof head.szVersion, "V 3.00");
  head.ulWord1 = 500;
  head.ulWord2 = 1;
  unsigned char bytes[KQ_FILEHEAD_SIZE];
  kqnav::EncodeFileHead(head, bytes);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 4)), "V 3.00");
  // 500 is 0x1F4, so byte 104 holds 0xF4 and byte 105 holds 1.
  EXPECT_EQ(bytes[104], 500 & 0xFF);
  EXPECT_EQ(bytes[105], 500 >> 8);
  EXPECT_EQ(bytes[108], 1);
  FILEHEAD back{};
  kqnav::DecodeFileHead(bytes, &back);
  EXPECT_STREQ(back.szVersion, "V 3.00");
  EXPECT_EQ(back.ulWord1, 500u);
  EXPECT_EQ(back.ulWord2, 1u);
}

}  // namespace
