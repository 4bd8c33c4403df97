// Reading and crash-safe replacement of the user's track and avoided-road files.
#include "user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace kqnav::userfile {
namespace {

bool g_crashBeforeRename = false;

bool WriteAll(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Flushes the folder that holds `path`, so a rename in it is on the disk.
void SyncFolderOf(const char* path) {
  std::string dir(path);
  const std::size_t cut = dir.find_last_of("/\\");
  dir = cut == std::string::npos ? std::string(".") : dir.substr(0, cut + 1);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes the bytes into a fresh temporary beside `path` and flushes it; its name in `tmp`.
bool WriteTemp(const char* path, const unsigned char* data, std::size_t size, std::string* tmp) {
  // ".." never occurs in a track name, so no track file can be named like a temporary.
  *tmp = std::string(path) + "..tmp";
  unlink(tmp->c_str());  // a leftover of an interrupted write (a link is removed, not followed)
  const int fd = open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(tmp->c_str());
  return ok;
}

}  // namespace

Read ReadAll(const char* path, std::size_t maxSize, std::vector<unsigned char>* out) {
  out->clear();
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Read::kMissing : Read::kFailed;
  struct stat st {};
  Read result = Read::kOk;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result = Read::kFailed;
  } else if (static_cast<unsigned long long>(st.st_size) > maxSize) {
    result = Read::kTooLarge;
  } else {
    out->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out->size()) {
      const ssize_t r = read(fd, out->data() + got, out->size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    if (got != out->size()) result = Read::kFailed;
  }
  close(fd);
  if (result != Read::kOk) out->clear();
  return result;
}

bool Exists(const char* path) {
  struct stat st {};
  return lstat(path, &st) == 0;
}

long long SizeOf(const char* path) {
  struct stat st {};
  if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

bool Replace(const char* path, const unsigned char* data, std::size_t size) {
  std::string tmp;
  if (!WriteTemp(path, data, size, &tmp)) return false;
  if (g_crashBeforeRename) return false;
  if (std::rename(tmp.c_str(), path) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  SyncFolderOf(path);
  return true;
}

bool Move(const char* oldPath, const char* newPath, const unsigned char* data, std::size_t size) {
  if (!Replace(newPath, data, size)) return false;
  unlink(oldPath);
  SyncFolderOf(oldPath);
  return true;
}

void SimulateCrashBeforeRename(bool on) { g_crashBeforeRename = on; }

}  // namespace kqnav::userfile
