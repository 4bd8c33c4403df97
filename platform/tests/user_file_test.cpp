// The shared user-file helper: opens refuse links, FIFOs and folders without blocking, and a
// replacement never leaves a half-written file, never writes through a link, never overwrites
// what it must not.
#include "kq/user_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "kq/testing.h"

namespace {

using kq::testing::FileExists;
using kq::testing::ReadFile;
using kq::testing::TempDir;
using kq::testing::WriteFile;
namespace uf = kq::userfile;
using uf::Status;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Runs `open` in a child that an alarm ends after 20 s: a blocking open shows as a killed child
// instead of a test that never ends. The child's exit code is the Status it saw.
int StatusInChild(Status (*open)(const std::string&), const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    _exit(static_cast<int>(open(path)));
  }
  int ws = 0;
  if (pid < 0 || waitpid(pid, &ws, 0) != pid) return -1;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

Status ByOpenRead(const std::string& p) {
  Status s = Status::kFailed;
  const int fd = uf::OpenRead(p.c_str(), &s);
  if (fd >= 0) close(fd);
  return s;
}
Status ByOpenUpdate(const std::string& p) {
  Status s = Status::kFailed;
  const int fd = uf::OpenUpdate(p.c_str(), &s);
  // Open for writing in place: one byte written where it was.
  if (fd >= 0 && (pwrite(fd, "c", 1, 0) != 1 || (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0))
    s = Status::kFailed;
  if (fd >= 0) close(fd);
  return s;
}
Status ByStream(const std::string& p) {
  Status s = Status::kFailed;
  std::FILE* f = uf::OpenReadStream(p.c_str(), &s);
  if (f != nullptr) std::fclose(f);
  return s;
}
Status ByOpenReadAt(const std::string& p) {
  const std::size_t cut = p.rfind('/');
  const int dir = open(p.substr(0, cut).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Status s = Status::kFailed;
  const int fd = uf::OpenReadAt(dir, p.substr(cut + 1).c_str(), &s);
  if (fd >= 0) close(fd);
  close(dir);
  return s;
}
Status ByReadAll(const std::string& p) {
  std::vector<unsigned char> out;
  return uf::ReadAll(p.c_str(), 1 << 20, &out);
}

TEST(UserFile, OpensOnlyRegularFilesAndNeverBlocks) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir.file("plain"), std::string("content")));
  ASSERT_TRUE(WriteFile(dir.file("target"), std::string("keep")));
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
  struct Row {
    const char* name;
    Status expected;
  } rows[] = {{"plain", Status::kOk},        {"missing", Status::kMissing},
              {"link", Status::kNotRegular}, {"dangling", Status::kNotRegular},
              {"fifo", Status::kNotRegular}, {"folder", Status::kNotRegular}};
  struct Way {
    const char* name;
    Status (*open)(const std::string&);
  } ways[] = {{"OpenRead", ByOpenRead},
              {"OpenUpdate", ByOpenUpdate},
              {"OpenReadStream", ByStream},
              {"OpenReadAt", ByOpenReadAt},
              {"ReadAll", ByReadAll}};
  for (const Way& w : ways) {
    for (const Row& r : rows) {
      EXPECT_EQ(StatusInChild(w.open, dir.file(r.name)), static_cast<int>(r.expected))
          << w.name << " on " << r.name;
    }
  }
  // Refused entries are left as they were.
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(dir.file("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(ReadFile(dir.file("target")), Bytes("keep"));
  EXPECT_EQ(ReadFile(dir.file("plain")), Bytes("content")) << "rewritten in place, same bytes";
}

TEST(UserFile, ReadsWholeFilesAndHandsOutBlockingDescriptors) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir.file("data"), std::string("0123456789")));
  std::vector<unsigned char> out;
  EXPECT_EQ(uf::ReadAll(dir.file("data").c_str(), 10, &out), Status::kOk);
  EXPECT_EQ(std::string(out.begin(), out.end()), "0123456789");
  EXPECT_EQ(uf::ReadAll(dir.file("data").c_str(), 9, &out), Status::kTooLarge);
  EXPECT_TRUE(out.empty());

  const int fd = uf::OpenRead(dir.file("data").c_str());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  close(fd);

  long long size = -1;
  EXPECT_EQ(uf::Probe(dir.file("data").c_str(), &size), Status::kOk);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(uf::Probe(dir.file("none").c_str()), Status::kMissing);
  EXPECT_STREQ(uf::StatusText(Status::kNotRegular), "not a regular file");
}

TEST(UserFile, ReplaceWritesAFresh0600FileAndNeverThroughALink) {
  TempDir dir;
  const std::string file = dir.file("user.dat");
  const std::string victim = dir.file("victim");
  ASSERT_TRUE(WriteFile(victim, std::string("keep")));

  // New file, then a replacement.
  ASSERT_TRUE(uf::Replace(file.c_str(), "first", 5));
  ASSERT_TRUE(uf::Replace(file.c_str(), "second", 6));
  EXPECT_EQ(ReadFile(file), Bytes("second"));
  struct stat st {};
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A leftover temporary and a link planted at the temporary's name are removed, not followed.
  ASSERT_TRUE(WriteFile(uf::TemporaryOf(file.c_str()), std::vector<uint8_t>(100, 7)));
  ASSERT_TRUE(uf::Replace(file.c_str(), "third", 5));
  ASSERT_EQ(symlink(victim.c_str(), uf::TemporaryOf(file.c_str()).c_str()), 0);
  ASSERT_TRUE(uf::Replace(file.c_str(), "fourth", 6));
  EXPECT_EQ(ReadFile(file), Bytes("fourth"));
  EXPECT_EQ(ReadFile(victim), Bytes("keep"));
  EXPECT_FALSE(FileExists(uf::TemporaryOf(file.c_str())));

  // A link at the file itself is replaced by the file; its target is untouched.
  ASSERT_EQ(unlink(file.c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), file.c_str()), 0);
  ASSERT_TRUE(uf::Replace(file.c_str(), "fifth", 5));
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadFile(victim), Bytes("keep"));

  // A temporary of the caller's choice.
  const std::string own = dir.file("own.tmp");
  ASSERT_TRUE(uf::Replace(file.c_str(), "sixth", 5, own.c_str()));
  EXPECT_EQ(ReadFile(file), Bytes("sixth"));
  EXPECT_FALSE(FileExists(own));
}

TEST(UserFile, AFailedReplacementKeepsTheOldFileWhole) {
  TempDir dir;
  const std::string file = dir.file("user.dat");
  ASSERT_TRUE(WriteFile(file, std::string("old")));

  // A crash before the rename: the old file is whole, the temporary is what is left over.
  uf::SimulateCrashBeforeRename(true);
  EXPECT_FALSE(uf::Replace(file.c_str(), "new", 3));
  uf::SimulateCrashBeforeRename(false);
  EXPECT_EQ(ReadFile(file), Bytes("old"));
  ASSERT_TRUE(uf::Replace(file.c_str(), "new", 3));
  EXPECT_EQ(ReadFile(file), Bytes("new"));

  // A folder under the temporary's name, or under the file's: nothing changes, nothing is left.
  ASSERT_EQ(mkdir(uf::TemporaryOf(file.c_str()).c_str(), 0700), 0);
  EXPECT_FALSE(uf::Replace(file.c_str(), "newer", 5));
  EXPECT_EQ(ReadFile(file), Bytes("new"));
  ASSERT_EQ(rmdir(uf::TemporaryOf(file.c_str()).c_str()), 0);
  const std::string folder = dir.file("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_TRUE(WriteFile(folder + "/inside", std::string("x")));
  EXPECT_FALSE(uf::Replace(folder.c_str(), "data", 4));
  EXPECT_FALSE(FileExists(uf::TemporaryOf(folder.c_str())));
  EXPECT_EQ(ReadFile(folder + "/inside"), Bytes("x"));
}

// A writer that has another party fill its temporary by name reads those bytes back and rewrites
// the file through its own descriptor before the commit; a link planted at the name is removed.
TEST(UserFile, AReadWriteTemporaryTakesBackWhatWasWrittenUnderItsName) {
  TempDir dir;
  const std::string file = dir.file("message.jpg");
  const std::string tmp = dir.file("message.jpg.part");
  const std::string victim = dir.file("victim");
  ASSERT_TRUE(WriteFile(file, std::string("earlier")));
  ASSERT_TRUE(WriteFile(victim, std::string("keep")));
  ASSERT_EQ(symlink(victim.c_str(), tmp.c_str()), 0);

  const int fd = uf::CreateTemporaryReadWrite(tmp.c_str());
  ASSERT_GE(fd, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  struct stat st {};
  ASSERT_EQ(lstat(tmp.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The other party opens the name as any writer does, truncating.
  ASSERT_TRUE(WriteFile(tmp, std::string("picture")));
  char back[16] = {};
  ASSERT_EQ(pread(fd, back, sizeof back, 0), 7);
  EXPECT_EQ(std::string(back, 7), "picture");
  ASSERT_EQ(ftruncate(fd, 0), 0);
  ASSERT_EQ(pwrite(fd, "message", 7, 0), 7);
  EXPECT_EQ(ReadFile(file), Bytes("earlier"));  // whole until the commit
  ASSERT_TRUE(uf::FinishTemporary(fd));
  ASSERT_TRUE(uf::Commit(tmp.c_str(), file.c_str()));
  EXPECT_EQ(ReadFile(file), Bytes("message"));
  EXPECT_FALSE(FileExists(tmp));
  EXPECT_EQ(ReadFile(victim), Bytes("keep"));

  // The write-only temporary of streaming writers cannot be read back.
  const int writeOnly = uf::CreateTemporary(tmp.c_str());
  ASSERT_GE(writeOnly, 0);
  EXPECT_EQ(pread(writeOnly, back, 1, 0), -1);
  close(writeOnly);
  unlink(tmp.c_str());
}

TEST(UserFile, CreateAndMoveNeverReplaceWhatIsThere) {
  TempDir dir;
  const std::string a = dir.file("a.dat"), b = dir.file("b.dat"), c = dir.file("c.dat");
  ASSERT_TRUE(WriteFile(a, std::string("alpha")));
  ASSERT_TRUE(WriteFile(b, std::string("beta")));

  errno = 0;
  EXPECT_FALSE(uf::MoveNoReplace(b.c_str(), a.c_str()));
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  EXPECT_FALSE(uf::CreateNew(a.c_str(), "other", 5));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadFile(a), Bytes("alpha"));
  EXPECT_EQ(ReadFile(b), Bytes("beta"));
  EXPECT_FALSE(FileExists(uf::TemporaryOf(a.c_str())));

  EXPECT_TRUE(uf::MoveNoReplace(b.c_str(), c.c_str()));
  EXPECT_FALSE(FileExists(b));
  EXPECT_EQ(ReadFile(c), Bytes("beta"));
  EXPECT_TRUE(uf::CreateNew(b.c_str(), "gamma", 5));
  EXPECT_EQ(ReadFile(b), Bytes("gamma"));
}

TEST(UserFile, KeepAsideMovesADamagedFileToAFreeName) {
  TempDir dir;
  const std::string file = dir.file("class.addr");
  std::string where;
  for (const char* content : {"first", "second"}) {
    ASSERT_TRUE(WriteFile(file, std::string(content)));
    ASSERT_TRUE(uf::KeepAside(file.c_str(), &where)) << content;
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(ReadFile(where), Bytes(content));
  }
  EXPECT_EQ(ReadFile(file + ".damaged"), Bytes("first"));
  EXPECT_EQ(ReadFile(file + ".damaged1"), Bytes("second"));
  EXPECT_FALSE(uf::KeepAside(dir.file("missing").c_str()));
}

// With every damaged name taken, the copy modified longest ago gives way: a damaged file is
// always moved aside, and never more than ten are kept.
TEST(UserFile, KeepAsideWithEveryNameTakenReplacesTheOldestCopy) {
  TempDir dir;
  const std::string file = dir.file("class.addr");
  auto name = [&](int n) { return file + ".damaged" + (n > 0 ? std::to_string(n) : ""); };
  for (const int oldest : {0, 5, 9}) {
    for (int n = 0; n < uf::kDamagedNames; ++n) {
      ASSERT_TRUE(WriteFile(name(n), std::to_string(n)));
      const time_t at = n == oldest ? 1000 : 100000 + 86400 * n;
      const struct timespec times[2] = {{at, 0}, {at, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, name(n).c_str(), times, 0), 0);
    }
    ASSERT_TRUE(WriteFile(file, std::string("damaged")));
    std::string where;
    ASSERT_TRUE(uf::KeepAside(file.c_str(), &where)) << oldest;
    EXPECT_EQ(where, name(oldest));
    EXPECT_FALSE(FileExists(file));
    for (int n = 0; n < uf::kDamagedNames; ++n)
      EXPECT_EQ(ReadFile(name(n)), Bytes(n == oldest ? std::string("damaged") : std::to_string(n)))
          << oldest << " " << n;
    EXPECT_FALSE(FileExists(name(uf::kDamagedNames)));
  }
}

// One copy under the caller's name: a later failure replaces the earlier copy; a folder under that
// name, or nothing to move, leaves everything as it was; a link is moved, its target untouched.
TEST(UserFile, KeepAsideAsReplacesOnlyTheEarlierCopy) {
  TempDir dir;
  const std::string file = dir.file("settings.dat");
  const std::string aside = file + ".bad";
  for (const char* content : {"first", "second"}) {
    ASSERT_TRUE(WriteFile(file, std::string(content)));
    ASSERT_TRUE(uf::KeepAsideAs(file.c_str(), aside.c_str())) << content;
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(ReadFile(aside), Bytes(content));
  }

  errno = 0;
  EXPECT_FALSE(uf::KeepAsideAs(file.c_str(), aside.c_str()));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(ReadFile(aside), Bytes("second"));

  const std::string target = dir.file("elsewhere");
  ASSERT_TRUE(WriteFile(target, std::string("theirs")));
  ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
  ASSERT_TRUE(uf::KeepAsideAs(file.c_str(), aside.c_str()));
  std::vector<char> link(PATH_MAX + 1);
  const ssize_t n = readlink(aside.c_str(), link.data(), link.size());
  EXPECT_EQ(std::string(link.data(), n > 0 ? static_cast<size_t>(n) : 0), target);
  EXPECT_EQ(ReadFile(target), Bytes("theirs"));
  EXPECT_FALSE(FileExists(file));

  ASSERT_EQ(unlink(aside.c_str()), 0);
  ASSERT_EQ(mkdir(aside.c_str(), 0700), 0);
  ASSERT_TRUE(WriteFile(file, std::string("third")));
  EXPECT_FALSE(uf::KeepAsideAs(file.c_str(), aside.c_str()));
  EXPECT_EQ(ReadFile(file), Bytes("third"));
  struct stat st {};
  EXPECT_TRUE(lstat(aside.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  rmdir(aside.c_str());
}

}  // namespace
