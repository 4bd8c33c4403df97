// Platform layer: whole-block reads, size without moving, opens of regular files only, allocation
// edges, the allocation log.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kq/testing.h"
#include "qor_pf.h"
#include "zqv_container.h"
#include "zqv_fixture.h"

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

// What each read of a message by its name made of the entry at path, one bit each, in a child that
// an alarm ends after 20 s: an open that blocks on a FIFO fails the test instead of hanging it.
int TakenInBoundedChild(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    int taken = 0;
    QORPF_FILE f{};
    if (QorPF_FileOpen(path.c_str(), "rb", &f) != nullptr) taken |= 1;
    QorPF_FileClose(&f);
    uint32_t size = 0;
    uint8_t* data = qorZQV_LoadFileData(nullptr, path.c_str(), &size);
    if (data != nullptr) taken |= 2;
    QorPF_MemFreeRelease(data);
    if (qorZQV_GetFileSize(nullptr, path.c_str()) != 0) taken |= 4;
    std::string name = path;
    const CodingFileInfo info{0, name.data()};
    if (QorZQV_IsZQVJPEGExifFile(nullptr, &info) == 0) taken |= 8;
    // Last, as it empties a regular file.
    if (QorPF_FileOpen(path.c_str(), "wb", &f) != nullptr) taken |= 16;
    QorPF_FileClose(&f);
    _exit(taken);
  }
  int ws = 0;
  if (pid < 0 || waitpid(pid, &ws, 0) != pid) return -1;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

// A message is read (and written) by name only when a regular file is there: a link, even to a
// sound message, is not followed, and a FIFO or folder is refused without blocking.
TEST(QorPF, OpensByNameTakeRegularFilesOnlyWithoutBlocking) {
  kq::testing::TempDir dir;
  zqvfix::Bytes message = zqvfix::Prefix();
  message.insert(message.end(), {1, 2, 3});
  for (const char* name : {"message.jpg", "target.jpg"})
    ASSERT_TRUE(kq::testing::WriteFile(dir.file(name), message));
  ASSERT_EQ(symlink(dir.file("target.jpg").c_str(), dir.file("link.jpg").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo.jpg").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder.jpg").c_str(), 0700), 0);
  const struct {
    const char* name;
    int taken;
  } rows[] = {{"message.jpg", 31}, {"link.jpg", 0}, {"fifo.jpg", 0}, {"folder.jpg", 0}};
  for (const auto& row : rows)
    EXPECT_EQ(TakenInBoundedChild(dir.file(row.name)), row.taken) << row.name;
  EXPECT_EQ(kq::testing::ReadFile(dir.file("target.jpg")), message);
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("link.jpg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(dir.file("fifo.jpg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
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

TEST(QorPF, DebugAllocationLogNumbersBlocksAndFindsTheirLatestRecord) {
  kq::testing::TempDir root;
  ASSERT_EQ(setenv("ZQVOMAWVGALIBS_ROOT", root.path().c_str(), 1), 0);  // read once, here first
  const std::string log = root.file("sdcard/MemoryCheck.txt");
  g_nMemID = 0;

  // No log folder yet: the lines are skipped, the blocks still come and go.
  void* lost = QorPF_CheckMemAlloc(8, "early.cpp", "e");
  ASSERT_NE(lost, nullptr);
  QorPF_CheckMemFree(lost, "early.cpp", "e");
  EXPECT_FALSE(kq::testing::FileExists(log));

  ASSERT_TRUE(kq::testing::WriteFile(log, std::string()));
  g_nMemID = 0;  // starts over with a cleared table
  void* a = QorPF_CheckMemAlloc(16, "a.cpp", "fa");
  void* b = QorPF_CheckMemAlloc(32, "b.cpp", "fb");
  void* none = QorPF_CheckMemAlloc(0, "c.cpp", "fc");  // size 0: not recorded
  QorPF_CheckMemFree(b, "b.cpp", "gb");
  QorPF_CheckMemFree(none, "c.cpp", "gc");
  QorPF_CheckMemFree(a, "a.cpp", "ga");
  const std::vector<uint8_t> bytes = kq::testing::ReadFile(log);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "0\tAlloc\ta.cpp\tfa\t16\n"
            "1\tAlloc\tb.cpp\tfb\t32\n"
            "1\tFree\tb.cpp\tgb\t32\n"
            "-1\tFree\tc.cpp\tgc\t0\n"
            "0\tFree\ta.cpp\tga\t16\n");
  EXPECT_EQ(g_nMemID, 2);

  // Records are kept after release: an address given out again finds its latest record.
  int x = 0;
  int32_t number = 0;
  uint32_t size = 0;
  EXPECT_EQ(qorPF_GetMemInfo(&x, &number, &size), 0);
  ASSERT_EQ(qorPF_PutMemInfo(&x, 5, 10), 1);
  ASSERT_EQ(qorPF_PutMemInfo(&x, 9, 20), 1);
  ASSERT_EQ(qorPF_GetMemInfo(&x, &number, &size), 1);
  EXPECT_EQ(number, 9);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(qorPF_GetMemInfo(nullptr, &number, &size), 0);
  for (QORPF_MEMINFO& e : g_MI) e.m_pAddress = 1;
  EXPECT_EQ(qorPF_PutMemInfo(&x, 11, 4), 0);  // the table is full
  qorPF_InitMemInfo();
  EXPECT_EQ(g_MI[kQorPFMemInfoEntries - 1].m_nID, -1);
  EXPECT_EQ(g_MI[kQorPFMemInfoEntries - 1].m_pAddress, 0u);

  // The log is never followed through a link.
  const std::string other = root.file("other.txt");
  ASSERT_TRUE(kq::testing::WriteFile(other, std::string("kept")));
  ASSERT_EQ(std::remove(log.c_str()), 0);
  ASSERT_EQ(symlink(other.c_str(), log.c_str()), 0);
  EXPECT_EQ(QorPF_RecordMemInfo(&x, 4, "d.cpp", "fd"), 1);
  const std::vector<uint8_t> kept = kq::testing::ReadFile(other);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept");
}

}  // namespace
