// The stdio file layer: the pack embedded in a package file, the memory-card
// retry for pack names, refused long paths and the manager's answers.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppScope.h"
#include "CFileMgr_Android.h"
#include "JNILink.h"
#include "kq/testing.h"

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  return bytes;
}

class FileLayer : public ::testing::Test {
 protected:
  void TearDown() override {
    JNILink_initFileFixes(0, 0, 0);
    CFileMgr_Android::sm_bResFileIsOnSDCard = false;
    CFileMgr_Android::sm_SDCardResFilePath[0] = '\0';
  }
  ICFileMgr* Manager() { return ICFileMgr::GetInstance(); }

  AppScope scope;
  kq::testing::TempDir dir;
};

TEST_F(FileLayer, EmbeddedPackReadsItsStretchOfThePackageFile) {
  const std::vector<uint8_t> package = Pattern(7000);
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("package.apk"), package));
  int fd = open(dir.file("package.apk").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  JNILink_initFileFixes(5000, fd, 1000);

  ICFile* file = Manager()->Open(L"any/where/vaylo2.big", ICFileMgr::FILE_READ);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Tell(), 0);
  uint8_t byte = 0;
  ASSERT_EQ(file->Read(&byte, 1), 1u);
  EXPECT_EQ(byte, package[1000]);
  EXPECT_EQ(file->Seek(0, ICFile::FILE_SEEK_END), 1);
  EXPECT_EQ(file->Tell(), 5000);
  // Reads stop at the pack's end, although the package goes on.
  ASSERT_EQ(file->Seek(4990, ICFile::FILE_SEEK_SET), 1);
  std::vector<uint8_t> tail(100);
  ASSERT_EQ(file->Read(tail.data(), 100), 10u);
  EXPECT_EQ(tail[9], package[5999]);
  EXPECT_EQ(file->Write("x", 1), 0u);
  Manager()->Close(file);

  EXPECT_EQ(Manager()->Size(L"vaylo2.big"), 5000u);
  EXPECT_EQ(Manager()->Exists(L"x.big"), 1);
  // The pack inside the package is never opened for writing.
  EXPECT_EQ(Manager()->Open(L"vaylo2.big", ICFileMgr::FILE_WRITE), nullptr);
  EXPECT_EQ(Manager()->Open(L"vaylo2.big", ICFileMgr::FILE_APPEND), nullptr);
  // Java's descriptor stays open.
  EXPECT_EQ(pread(fd, &byte, 1, 3), 1);
  EXPECT_EQ(byte, package[3]);

  // Upper case, a three-character name and descriptor 0 go by path.
  EXPECT_EQ(Manager()->Open(Wide(dir.file("missing.BIG")).c_str(), ICFileMgr::FILE_READ), nullptr);
  EXPECT_EQ(Manager()->Open(L"big", ICFileMgr::FILE_READ), nullptr);
  JNILink_initFileFixes(5000, 0, 1000);
  EXPECT_EQ(Manager()->Open(L"vaylo2.big", ICFileMgr::FILE_READ), nullptr);
  close(fd);
}

TEST_F(FileLayer, MissingPackIsRetriedOnTheMemoryCard) {
  const std::string card = dir.file("res");
  ASSERT_EQ(mkdir(card.c_str(), 0700), 0);
  ASSERT_TRUE(kq::testing::WriteFile(card + "/vaylo2.big", std::string("card pack")));
  ASSERT_TRUE(kq::testing::WriteFile(card + "vaylo2.big", std::string("joined")));
  JNILink_initSDCardResPath(card.c_str(), static_cast<int>(card.size()));

  struct Case {
    const wchar_t* path;
    const char* content;
  } cases[] = {{L"a/vaylo2.big", "card pack"}, {L"vaylo2.big", "joined"}};
  for (const Case& c : cases) {
    ICFile* file = Manager()->Open(c.path, ICFileMgr::FILE_READ);
    ASSERT_NE(file, nullptr) << c.content;
    char text[16] = {};
    file->Read(text, sizeof text - 1);
    EXPECT_STREQ(text, c.content);
    Manager()->Close(file);
  }
  // The name part goes over as UTF-8, not cut to bytes.
  ASSERT_TRUE(kq::testing::WriteFile(card + "/caf\xC3\xA9.big", std::string("accented")));
  ICFile* accented = Manager()->Open(L"x/caf\u00e9.big", ICFileMgr::FILE_READ);
  ASSERT_NE(accented, nullptr);
  Manager()->Close(accented);
  // Only pack names are retried.
  EXPECT_EQ(Manager()->Open(L"a/other.dat", ICFileMgr::FILE_READ), nullptr);

  // A retry path that would not fit the buffer fails instead of being cut.
  std::string longCard(CFileMgr_Android::kPathChars - 6, 'c');
  JNILink_initSDCardResPath(longCard.c_str(), static_cast<int>(longCard.size()));
  EXPECT_EQ(Manager()->Open(L"a/vaylo2.big", ICFileMgr::FILE_READ), nullptr);
}

TEST_F(FileLayer, PathLongerThanTheBufferIsRefusedNotCut) {
  // A file whose path is the longest the system accepts (PATH_MAX - 1 bytes, far deeper than any
  // fixed buffer of old), and a request for a longer path that starts with it: the long request
  // must not reach the short file.
  std::string shortPath = kq::testing::DeepFolder(dir.path(), PATH_MAX - 60) + "/";
  shortPath += std::string(PATH_MAX - 1 - shortPath.size(), 'a');
  ASSERT_EQ(shortPath.size(), std::size_t{PATH_MAX - 1});
  ASSERT_TRUE(kq::testing::WriteFile(shortPath, std::string("x")));
  EXPECT_EQ(Manager()->Exists(Wide(shortPath).c_str()), 1);
  std::wstring longPath = Wide(shortPath + "bcd");
  EXPECT_EQ(Manager()->Open(longPath.c_str(), ICFileMgr::FILE_READ), nullptr);
  EXPECT_EQ(Manager()->Open(longPath.c_str(), ICFileMgr::FILE_WRITE), nullptr);
  EXPECT_EQ(Manager()->Delete(longPath.c_str()), 0);
  EXPECT_EQ(Manager()->Rename(Wide(shortPath).c_str(), longPath.c_str()), 0);
  EXPECT_TRUE(kq::testing::FileExists(shortPath));
}

TEST_F(FileLayer, ManagerAnswers) {
  ICFileMgr* m = Manager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ICFileMgr::GetInstance(), m);  // cached
  EXPECT_STREQ(m->GetPathSeparator(), L"/");
  EXPECT_EQ(std::wstring(m->GetApplicationPath()), std::wstring(m->GetApplicationDataPath()));
  EXPECT_EQ(m->GetFreeDiskSpace(), 2147483647u);
  const std::string sub = dir.file("sub");
  EXPECT_EQ(m->MkDir(Wide(sub).c_str()), 0);
  EXPECT_FALSE(kq::testing::FileExists(sub));

  const std::wstring a = Wide(dir.file("a.dat")), b = Wide(dir.file("b.dat"));
  EXPECT_EQ(m->Open(a.c_str(), ICFileMgr::FILE_READ), nullptr);
  EXPECT_EQ(m->Exists(a.c_str()), 0);
  EXPECT_EQ(m->Size(a.c_str()), 0u);
  EXPECT_EQ(m->Exists(nullptr), 0);

  ICFile* file = m->Open(a.c_str(), ICFileMgr::FILE_WRITE);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("hello", 5), 5u);
  m->Close(file);
  file = m->Open(a.c_str(), ICFileMgr::FILE_APPEND);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("!", 1), 1u);
  m->Close(file);
  EXPECT_EQ(m->Size(a.c_str()), 6u);
  EXPECT_EQ(m->Open(a.c_str(), static_cast<ICFileMgr::eFileAccessMode>(3)), nullptr);

  EXPECT_EQ(m->Rename(a.c_str(), nullptr), 0);
  EXPECT_EQ(m->Exists(a.c_str()), 1);
  EXPECT_EQ(m->Rename(a.c_str(), b.c_str()), 1);
  EXPECT_EQ(m->Exists(a.c_str()), 0);
  EXPECT_EQ(m->Delete(b.c_str()), 1);
  EXPECT_EQ(m->Delete(b.c_str()), 0);

  ICFile* closed = ICFile::CreateInstance();
  uint8_t byte;
  EXPECT_EQ(closed->IsOpen(), 0);
  EXPECT_EQ(closed->Read(&byte, 1), 0u);
  EXPECT_EQ(closed->Seek(0, ICFile::FILE_SEEK_SET), 0);
  delete closed;
}

TEST(FileManagerPaths, CopiesTheStorePathsWhenMade) {
  JNILink_initStoreDirPath("/store", 6);
  JNILink_initResFileName("vaylo2.big", 10);
  {
    AppScope scope;
    ICFileMgr* m = ICFileMgr::GetInstance();
    JNILink_initStoreDirPath("/later", 6);
    EXPECT_STREQ(m->GetApplicationPath(), L"/store");
    EXPECT_STREQ(m->GetApplicationDataPath(), L"/store");
    EXPECT_STREQ(m->GetApplicationResFileName(), L"vaylo2.big");
  }
  JNILink_initStoreDirPath(nullptr, 0);
  JNILink_initResFileName(nullptr, 0);
}

}  // namespace
