// Runtime: strings, list, matrices, reciprocal, half-float words and the lookup file.
#include "znt_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kq/testing.h"

namespace {

TEST(ZntStrings, CopyFunctionsTerminateAndReturnTheEnd) {
  char buf[16];
  // The fill makes a missing terminator visible.
  std::memset(buf, 'x', sizeof buf);
  // A count of 0 still writes the terminator, so buf becomes an empty string.
  EXPECT_EQ(STRNCPY(buf, "abc", 0), buf);
  EXPECT_EQ(buf[0], '\0');
  char* end = STRNCPY(buf, "abcdef", 3);
  EXPECT_STREQ(buf, "abc");
  // The result points at the terminator, where a following copy could go on.
  EXPECT_EQ(end, buf + 3);
  end = STRCAT(buf, "de");
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(end, buf + 5);
  STRNCAT(buf, "fghij", 2);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(STRCPY(nullptr, "a"), nullptr);
  // A null source leaves the destination as it was; a null destination gives null.
  EXPECT_EQ(STRCPY(buf, nullptr), buf);
  EXPECT_STREQ(buf, "abcdefg");
}

TEST(ZntStrings, StricmpFoldsLettersOnly) {
  // "[" and "{" differ by 0x20, just as "A" and "a" do, so folding by that bit alone would wrongly
  // call them equal.
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {{"ABC", "abd", -1}, {"Hello", "hELLO", 0}, {"b", "A", 1}, {"[", "{", -1}};
  for (const Case& c : cases) {
    // Reduces the result to -1, 0 or 1, so the table checks the sign and not the size.
    int r = STRICMP(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(STRICMP("ABC", "abd"), -1);
  const char* same = "x";
  EXPECT_EQ(STRICMP(same, same), 0);
}

TEST(ZntStrings, StrtokSplitsAtEachDelimiter) {
  char text[] = "a,,b";
  std::vector<std::string> parts;
  // Unlike the C library's strtok, the empty part between two commas is returned.
  for (char* t = STRTOK(text, ','); t; t = STRTOK(nullptr, ',')) parts.push_back(t);
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "", "b"}));

  char text2[] = "x||y|z||";
  parts.clear();
  for (char* t = STRTOK2(text2, '|', '|'); t; t = STRTOK2(nullptr, '|', '|')) parts.push_back(t);
  // Only the pair "||" separates: the single bar stays in "y|z", and the closing pair adds no
  // empty part.
  EXPECT_EQ(parts, (std::vector<std::string>{"x", "y|z"}));
  EXPECT_EQ(STRTOK(nullptr, ','), nullptr);
}

TEST(ZntStrings, DupAndPrintf) {
  char* d = STRNDUP("abcdef", 3);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d, "abc");
  // The copy belongs to the caller and is released with free.
  free(d);
  char buf[6];
  // The result is the length the full text would have, 3 + 9 = 12, while the buffer keeps five
  // characters and the terminator.
  EXPECT_EQ(SPRINTF(buf, sizeof buf, "%d-%s", 12, "long text"), 12);
  EXPECT_STREQ(buf, "12-lo");
}

TEST(ZntStrings, CheckUtf8LengthsAndHangul) {
  // The length follows from the first byte alone, so "\xF8" gives 5 although no bytes follow. A
  // stray continuation byte and 0xFE give 1, which lets a scan move on. Syllables and both jamo
  // blocks count as Hangul; the ideograph U+4E00 does not.
  struct Case {
    std::string bytes;
    int length;
    int hangul;
  } cases[] = {
      {"A", 1, 0},
      {"\x80", 1, 0},
      {"\xC3\xA9", 2, 0},
      {"\xEA\xB0\x80", 3, 1},  // U+AC00
      {"\xE3\x84\xB1", 3, 1},
      {"\xE1\x84\x80", 3, 1},
      {"\xE4\xB8\x80", 3, 0},
      {"\xF0\x9F\x98\x80", 4, 0},
      {"\xF8", 5, 0},
      {"\xFC", 6, 0},
      {"\xFE", 1, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows whether the flag is written in the 0 cases as well.
    int hangul = -1;
    EXPECT_EQ(CheckUTF8(reinterpret_cast<const unsigned char*>(c.bytes.c_str()), &hangul),
              c.length);
    EXPECT_EQ(hangul, c.hangul);
  }
}

TEST(ZntNumbers, InverseIsGuarded) {
  EXPECT_EQ(Inverse(0.0f), 1e38f);
  // The true reciprocal, -1e20, would still fit in a float: values this close to zero are pushed
  // to the limit with their sign kept, and very large ones give 0.
  EXPECT_EQ(Inverse(-1e-20f), -1e38f);
  EXPECT_EQ(Inverse(2e19f), 0.0f);
  EXPECT_EQ(Inverse(-2e19f), 0.0f);
  EXPECT_EQ(Inverse(4.0f), 0.25f);
}

TEST(ZntNumbers, HalfFloatWords) {
  WordToFloatInfo one{};
  // One exponent takes one index bit, leaving bit 14 for the sign and 14 mantissa bits. Exponent
  // 127 means a factor of 1, so 0x2000, half of the mantissa range, reads as 1.5.
  one.nExponents = 1;
  one.aExponent[0] = 127;
  Set_WordToFloatInfo(&one);
  float f = 0;
  WordToFloat(&one, 0x0000, &f);
  EXPECT_EQ(f, 1.0f);
  WordToFloat(&one, 0x2000, &f);
  EXPECT_EQ(f, 1.5f);
  WordToFloat(&one, 0x4000, &f);
  EXPECT_EQ(f, -1.0f);

  WordToFloatInfo four{};
  four.nExponents = 4;
  const uint8_t exps[] = {126, 127, 128, 129};
  std::memcpy(four.aExponent, exps, 4);
  Set_WordToFloatInfo(&four);
  EXPECT_EQ(four.nIndexBits, 3);
  EXPECT_EQ(four.nSignMask, 1 << 12);
  EXPECT_EQ(four.nMantissaMask, 0x0FFF);
  // 0x2400 splits into index 1 (exponent 127), sign 0 and mantissa 0x400. That is 1 + 0x400 /
  // 0x1000 = 1.25.
  WordToFloat(&four, 0x2400, &f);
  EXPECT_EQ(f, 1.25f);

  // Index bits by exponent count; an index past the list never reads beyond it.
  const int bits[][2] = {{0, 0}, {1, 1},   {2, 2},   {3, 2},  {4, 3},
                         {8, 4}, {127, 7}, {128, 8}, {255, 8}};
  for (const auto& b : bits) {
    WordToFloatInfo info{};
    info.nExponents = static_cast<uint8_t>(b[0]);
    Set_WordToFloatInfo(&info);
    // The index is as wide as the count itself in binary, so 3 needs 2 bits and 4 needs 3. Index,
    // sign and mantissa together fill 16 bits.
    EXPECT_EQ(info.nIndexBits, b[1]) << b[0];
    EXPECT_EQ(info.nMantissaBits, 15 - b[1]);
  }
  WordToFloatInfo few{};
  few.nExponents = 3;
  Set_WordToFloatInfo(&few);
  WordToFloat(&few, 0xC000, &f);  // index 3 of 3 exponents
  // f still held 1.25 from before, so the bad index really writes 0.
  EXPECT_EQ(f, 0.0f);
}

TEST(ZntList, AddIterateAndRemove) {
  LinkedList list;
  LinkedList_Initialize(&list);
  int fixed = 7;
  // The last argument separates borrowed from owned data: 0 for a stack variable that must not be
  // freed, 1 for the duplicated string, which the test leaves to the list.
  ASSERT_EQ(LinkedList_Add(&list, &fixed, 0), 1);
  ASSERT_EQ(LinkedList_Add(&list, STRDUP("owned"), 1), 1);
  EXPECT_EQ(list.nCount, 2);
  ASSERT_EQ(LinkedList_Iterator_Initialize(&list), 1);
  EXPECT_EQ(LinkedList_Iterator_GetData(&list), &fixed);
  ASSERT_EQ(LinkedList_Iterator_SetNext(&list), 1);
  EXPECT_STREQ(static_cast<char*>(LinkedList_Iterator_GetData(&list)), "owned");
  // No element is left, so the step reports 0.
  EXPECT_EQ(LinkedList_Iterator_SetNext(&list), 0);
  EXPECT_EQ(LinkedList_RemoveAll(&list), 1);
  EXPECT_EQ(list.nCount, 0);
  EXPECT_EQ(list.pFirst, nullptr);
  EXPECT_EQ(LinkedList_Add(nullptr, &fixed, 0), 0);
  EXPECT_EQ(LinkedList_Iterator_GetData(nullptr), nullptr);
}

TEST(ZntMatrix, RowsAreZeroed) {
  float** m = ALLOCMATRIX(3, 4);
  ASSERT_NE(m, nullptr);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m[r][c], 0.0f);
  m[2][3] = 1.0f;
  // The row count is passed again and has to be the one used for the allocation.
  FREEMATRIX(m, 3);
}

TEST(ZntScratch, BufferPointersShareTheStart) {
  EXPECT_EQ(gBufferSize, 102400);
  // The typed pointers are views of one buffer, so a write through one overwrites what was stored
  // through another.
  EXPECT_EQ(static_cast<void*>(gpBuffer_char), static_cast<void*>(gTemporaryBuffer));
  EXPECT_EQ(static_cast<void*>(gpBuffer_float), static_cast<void*>(gTemporaryBuffer));
  EXPECT_EQ(static_cast<void*>(gpBuffer_pChar), static_cast<void*>(gTemporaryBuffer));
}

// Lookup file writer: entries in the order given; the letter index lists each letter's run.
std::vector<uint8_t> LookupFile(const std::vector<std::pair<std::string, std::string>>& entries,
                                bool letterIndex, int maxValue = -1) {
  auto u32 = [](std::vector<uint8_t>& b, uint32_t x) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  std::vector<uint8_t> keys, values;
  int32_t offset[26] = {}, count[26] = {};
  size_t maxK = 0, maxV = 0;
  for (const auto& [k, val] : entries) {
    // Keys must begin with a letter A to Z in either case; any other first byte would index
    // outside the 26 slots.
    int slot = std::toupper(static_cast<unsigned char>(k[0])) - 'A';
    // Keeps the byte position of the letter's first key. With a plain count beside it, this
    // describes a run only if keys with the same letter are adjacent.
    if (count[slot]++ == 0) offset[slot] = static_cast<int32_t>(keys.size());
    keys.push_back(static_cast<uint8_t>(k.size()));
    keys.insert(keys.end(), k.begin(), k.end());
    // The value's position is taken before the value is appended, so it marks the value's length
    // byte.
    u32(keys, static_cast<uint32_t>(values.size()));
    values.push_back(static_cast<uint8_t>(val.size()));
    values.insert(values.end(), val.begin(), val.end());
    maxK = std::max(maxK, k.size());
    maxV = std::max(maxV, val.size());
  }
  std::vector<uint8_t> f;
  // The header has 4 + 1 + 1 + 4 + 4 = 14 bytes. The optional letter index adds 26 offsets and 26
  // counts of 4 bytes each.
  u32(f, static_cast<uint32_t>(entries.size()));
  f.push_back(static_cast<uint8_t>(maxK));
  // A given maxValue replaces the real maximum, which lets a test declare one that is too small.
  f.push_back(static_cast<uint8_t>(maxValue >= 0 ? maxValue : maxV));
  u32(f, static_cast<uint32_t>(keys.size()));
  u32(f, letterIndex ? 1 : 0);
  if (letterIndex) {
    for (int i = 0; i < 26; ++i) u32(f, static_cast<uint32_t>(offset[i]));
    for (int i = 0; i < 26; ++i) u32(f, static_cast<uint32_t>(count[i]));
  }
  f.insert(f.end(), keys.begin(), keys.end());
  f.insert(f.end(), values.begin(), values.end());
  return f;
}

std::string Lookup(DataTransform* dt, const std::string& key) {
  // Starts at -1, so the check below proves that a miss sets the length to 0.
  int len = -1;
  const unsigned char* v = DataTransform_Process(
      dt, reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()), &len);
  if (!v) {
    EXPECT_EQ(len, 0);
    return "<none>";
  }
  return std::string(reinterpret_cast<const char*>(v), static_cast<size_t>(len));
}

TEST(ZntLookupFile, FindsByKeyWithAndWithoutLetterIndex) {
  kq::testing::TempDir dir;
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"apple", "A1"}, {"art", "A2"}, {"kiwi", "K1"}, {"key", "K2"}, {"zed", "Z"}};
  for (bool indexed : {false, true}) {
    std::string path = dir.file(indexed ? "idx.bin" : "plain.bin");
    ASSERT_TRUE(kq::testing::WriteFile(path, LookupFile(entries, indexed)));
    DataTransform* dt = DataTransform_Create(path.c_str());
    ASSERT_NE(dt, nullptr);
    EXPECT_EQ(Lookup(dt, "apple"), "A1");
    EXPECT_EQ(Lookup(dt, "key"), "K2");
    // Keys match by exact case, even though the index files both cases under one letter.
    EXPECT_EQ(Lookup(dt, "KIWI"), "<none>");
    EXPECT_EQ(Lookup(dt, "zed"), "Z");
    EXPECT_EQ(Lookup(dt, "zebra"), "<none>");
    DataTransform_Destroy(dt);
  }
}

TEST(ZntLookupFile, LetterIndexLimitsTheSearch) {
  kq::testing::TempDir dir;
  // "kx" sits among the A entries: found without the index, not with it (K lists only its own).
  std::vector<uint8_t> f = LookupFile({{"ab", "1"}, {"kx", "2"}, {"kq", "3"}}, true);
  // Move "kx" under A: A has offset 0 count 2, K has the last entry only.
  const size_t counts = 14 + 26 * 4;
  f[counts + 0] = 2;                 // A count 2
  // Each entry takes a length byte, two key bytes and a 4-byte value position, 7 in all, so the
  // third starts at 14.
  f[14 + 10 * 4] = 2 * (1 + 2 + 4);  // K offset: third entry
  f[counts + 10 * 4] = 1;            // K count 1
  std::string path = dir.file("k.bin");
  ASSERT_TRUE(kq::testing::WriteFile(path, f));
  DataTransform* dt = DataTransform_Create(path.c_str());
  ASSERT_NE(dt, nullptr);
  EXPECT_EQ(Lookup(dt, "kq"), "3");
  EXPECT_EQ(Lookup(dt, "kx"), "<none>");
  DataTransform_Destroy(dt);
}

TEST(ZntLookupFile, RefusesBadHeadersAndOversizedEntries) {
  kq::testing::TempDir dir;
  EXPECT_EQ(DataTransform_Create(nullptr), nullptr);
  EXPECT_EQ(DataTransform_Create(dir.file("missing").c_str()), nullptr);
  std::vector<uint8_t> f = LookupFile({{"ab", "value"}}, false);
  std::vector<uint8_t> badType = f;
  // Byte 10 is the low byte of the index field, for which the writer uses only 0 and 1.
  badType[10] = 2;
  std::vector<uint8_t> shortHeader(f.begin(), f.begin() + 9);
  std::vector<uint8_t> bigKeys = f;
  // The true key size is 7; this makes it 255 in a file of 27 bytes.
  bigKeys[6] = 0xFF;  // key section larger than the file
  for (const auto& bytes : {badType, shortHeader, bigKeys}) {
    std::string path = dir.file("bad.bin");
    ASSERT_TRUE(kq::testing::WriteFile(path, bytes));
    EXPECT_EQ(DataTransform_Create(path.c_str()), nullptr);
  }
  // A value longer than the declared maximum is not copied into the read buffer.
  std::string path = dir.file("long.bin");
  ASSERT_TRUE(kq::testing::WriteFile(path, LookupFile({{"ab", "a much longer value"}}, false, 2)));
  DataTransform* dt = DataTransform_Create(path.c_str());
  ASSERT_NE(dt, nullptr);
  // The value has 19 bytes against a declared 2. The file still opens, so the refusal happens at
  // the lookup.
  EXPECT_EQ(Lookup(dt, "ab"), "<none>");
  DataTransform_Destroy(dt);
}

}  // namespace
