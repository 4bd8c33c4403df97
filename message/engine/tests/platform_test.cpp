// Platform layer: whole-block reads, size without moving, allocation edges.
#include <gtest/gtest.h>

#include <cstdio>

#include "kq/testing.h"
#include "qor_pf.h"

namespace {

TEST(QorPF, ReadIsWholeBlockOrNothingAndSizeKeepsPosition) {
  kq::testing::TempDir dir;
  const std::string path = dir.file("f.bin");
  ASSERT_TRUE(kq::testing::WriteFile(path, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  QORPF_FILE f{};
  ASSERT_EQ(QorPF_FileOpen(path.c_str(), "r", &f), &f);
  uint8_t buf[10] = {};
  EXPECT_EQ(QorPF_FileRead(buf, 6, &f), 6u);
  EXPECT_EQ(QorPF_FileGetSize(&f), 10);
  EXPECT_EQ(QorPF_FileTell(&f), 6);
  EXPECT_EQ(QorPF_FileRead(buf, 10, &f), 0u);  // 4 bytes left
  EXPECT_EQ(QorPF_FileRead(buf, 0, &f), 0u);
  EXPECT_EQ(QorPF_FileSeek(&f, 2, SEEK_SET), 0);
  EXPECT_EQ(QorPF_FileRead(buf, 1, &f), 1u);
  EXPECT_EQ(buf[0], 3);
  EXPECT_EQ(QorPF_FileClose(&f), 1);
  EXPECT_EQ(f.m_pFile, nullptr);
  EXPECT_EQ(QorPF_FileOpen(dir.file("missing").c_str(), "r", &f), nullptr);

  ASSERT_EQ(QorPF_FileOpen(dir.file("w.bin").c_str(), "w", &f), &f);
  EXPECT_EQ(QorPF_FileWrite(buf, 3, &f), 3u);
  QorPF_FileClose(&f);
  EXPECT_EQ(kq::testing::ReadFile(dir.file("w.bin")).size(), 3u);
}

TEST(QorPF, MemoryAndRandomEdges) {
  EXPECT_EQ(QorPF_MemAllocRelease(0), nullptr);
  QorPF_MemFreeRelease(nullptr);
  void* p = QorPF_MemAllocRelease(16);
  ASSERT_NE(p, nullptr);
  QorPF_MemSet(p, 0xAB, 16);
  uint8_t copy[16];
  QorPF_MemCopy(copy, p, 16);
  EXPECT_EQ(copy[15], 0xAB);
  QorPF_MemFreeRelease(p);
  QorPF_SRand();
  for (int i = 0; i < 100; ++i) {
    const long r = QorPF_Rand();
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 2147483647L);
  }
}

}  // namespace
