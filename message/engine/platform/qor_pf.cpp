// Platform layer: thin wrappers over libc streams, the heap and the 48-bit generator. Files are
// opened and replaced through the shared user-file helper (kq/user_file.h).
#include "qor_pf.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "kq/user_file.h"

namespace {

// A stream for writing or updating (fopen's mode text) on a regular file only: a link at the
// name is not followed and a FIFO does not block; null with errno otherwise.
FILE* OpenForWriting(const char* path, const char* mode) {
  const bool update = std::strchr(mode, '+') != nullptr;
  int flags = update ? O_RDWR : O_WRONLY;
  switch (mode[0]) {
    case 'r':
      flags = O_RDWR;
      break;
    case 'w':
      flags |= O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags |= O_CREAT | O_APPEND;
      break;
    default:
      errno = EINVAL;
      return nullptr;
  }
  if (std::strchr(mode, 'x') != nullptr) flags |= O_EXCL;
  const int fd = kq::userfile::KeepRegular(
      open(path, flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666), nullptr);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, mode);
  if (f == nullptr) close(fd);
  return f;
}

// Reads the decimal number at *p up to `stop` ("0", or digits without a leading zero, at most
// `max`), advancing *p past it. False when the text there is anything else.
bool TakeNumber(const char** p, char stop, unsigned long long max, unsigned long long* out) {
  const char* s = *p;
  unsigned long long v = 0;
  const char* d = s;
  for (; *d >= '0' && *d <= '9'; ++d) {
    if (d - s >= 10) return false;
    v = v * 10 + static_cast<unsigned>(*d - '0');
  }
  if (d == s || *d != stop || (s[0] == '0' && d - s > 1) || v > max) return false;
  *out = v;
  *p = d;
  return true;
}

// The process id in the name of a temporary this engine made for a save of `base`
// ("<base>.<pid>.<n>.tmp"), or 0 when `name` is not exactly such a name.
pid_t TemporaryOwner(const char* name, const std::string& base) {
  if (std::strncmp(name, base.c_str(), base.size()) != 0 || name[base.size()] != '.') return 0;
  const char* p = name + base.size() + 1;
  unsigned long long pid = 0, n = 0;
  if (!TakeNumber(&p, '.', INT_MAX, &pid) || pid == 0) return 0;
  ++p;
  if (!TakeNumber(&p, '.', UINT_MAX, &n) || std::strcmp(p, ".tmp") != 0) return 0;
  return static_cast<pid_t>(pid);
}

// Removes the temporaries that earlier saves of `path` left behind when they were cut short: the
// regular files beside it under this engine's names for them. A save of another process that is
// still running keeps its temporary; a link or anything else under such a name is left alone, and
// no other file is touched.
void RemoveLeftoverTemporaries(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const std::string folder = slash == nullptr ? "."
                             : slash == path  ? "/"
                                              : std::string(path, slash);
  const std::string base = slash == nullptr ? path : slash + 1;
  if (base.empty()) return;
  const int dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return;
  DIR* dir = fdopendir(dirfd);
  if (dir == nullptr) {
    close(dirfd);
    return;
  }
  const pid_t self = getpid();
  while (const dirent* e = readdir(dir)) {
    const pid_t owner = TemporaryOwner(e->d_name, base);
    if (owner == 0) continue;
    if (owner != self && (kill(owner, 0) == 0 || errno != ESRCH)) continue;
    struct stat st {};
    if (fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    unlinkat(dirfd, e->d_name, 0);
  }
  closedir(dir);
}

}  // namespace

extern "C" {

QORPF_FILE* QorPF_FileOpen(const char* path, const char* mode, QORPF_FILE* file) {
  if (path == nullptr || mode == nullptr || file == nullptr) return nullptr;
  const bool reading = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
  file->m_pFile = reading ? kq::userfile::OpenReadStream(path) : OpenForWriting(path, mode);
  file->m_nReserved = 0;
  return file->m_pFile != nullptr ? file : nullptr;
}

int QorPF_FileClose(QORPF_FILE* file) {
  if (file == nullptr) return 1;
  if (file->m_pFile != nullptr) std::fclose(file->m_pFile);
  file->m_pFile = nullptr;
  file->m_nReserved = 0;
  return 1;
}

size_t QorPF_FileRead(void* buffer, size_t size, QORPF_FILE* file) {
  if (buffer == nullptr || size == 0 || file == nullptr || file->m_pFile == nullptr) return 0;
  return std::fread(buffer, size, 1, file->m_pFile) == 1 ? size : 0;
}

size_t QorPF_FileWrite(const void* buffer, size_t size, QORPF_FILE* file) {
  if (buffer == nullptr || size == 0 || file == nullptr || file->m_pFile == nullptr) return 0;
  return std::fwrite(buffer, size, 1, file->m_pFile) == 1 ? size : 0;
}

long QorPF_FileTell(QORPF_FILE* file) {
  if (file == nullptr || file->m_pFile == nullptr) return -1;
  return std::ftell(file->m_pFile);
}

int QorPF_FileSeek(QORPF_FILE* file, long offset, int origin) {
  if (file == nullptr || file->m_pFile == nullptr) return -1;
  return std::fseek(file->m_pFile, offset, origin);
}

long QorPF_FileGetSize(QORPF_FILE* file) {
  if (file == nullptr || file->m_pFile == nullptr) return 0;
  const long here = std::ftell(file->m_pFile);
  std::fseek(file->m_pFile, 0, SEEK_END);
  const long size = std::ftell(file->m_pFile);
  if (here < 0 || size < 0) return 0;
  std::fseek(file->m_pFile, here, SEEK_SET);
  return size;
}

int QorPF_FileCreateBeside(const char* path, QORPF_FILE* file, char* tmpName, size_t tmpSize) {
  if (path == nullptr || file == nullptr || tmpName == nullptr || tmpSize == 0) return 0;
  file->m_pFile = nullptr;
  file->m_nReserved = 0;
  // What earlier saves of this message left when they were cut short goes first.
  RemoveLeftoverTemporaries(path);
  // A name of this process and save: two processes saving the same message do not share one.
  static unsigned counter = 0;
  const int n =
      std::snprintf(tmpName, tmpSize, "%s.%d.%u.tmp", path, static_cast<int>(getpid()), ++counter);
  if (n < 0 || static_cast<size_t>(n) >= tmpSize) return 0;
  // Read and write: the save has the picture service write into it by name and reads that back.
  const int fd = kq::userfile::CreateTemporaryReadWrite(tmpName);
  if (fd < 0) return 0;
  file->m_pFile = fdopen(fd, "w+b");
  if (file->m_pFile == nullptr) {
    close(fd);
    unlink(tmpName);
    return 0;
  }
  return 1;
}

int QorPF_FileTruncate(QORPF_FILE* file) {
  if (file == nullptr || file->m_pFile == nullptr) return 0;
  if (std::fflush(file->m_pFile) != 0 || ftruncate(fileno(file->m_pFile), 0) != 0) return 0;
  return std::fseek(file->m_pFile, 0, SEEK_SET) == 0 ? 1 : 0;
}

int QorPF_FileCommitBeside(QORPF_FILE* file, const char* tmpName, const char* path) {
  if (file == nullptr || file->m_pFile == nullptr || tmpName == nullptr || path == nullptr)
    return 0;
  FILE* f = file->m_pFile;
  file->m_pFile = nullptr;
  // A file that is replaced keeps its permissions.
  struct stat old {};
  if (stat(path, &old) == 0) fchmod(fileno(f), old.st_mode & 07777);
  // The helper syncs and closes a descriptor of its own; the stream is closed beside it.
  bool ok = std::fflush(f) == 0;
  const int fd = ok ? dup(fileno(f)) : -1;
  ok = fd >= 0 && kq::userfile::FinishTemporary(fd);
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    unlink(tmpName);
    return 0;
  }
  return kq::userfile::Commit(tmpName, path) ? 1 : 0;
}

void QorPF_FileAbandonBeside(QORPF_FILE* file, const char* tmpName) {
  if (file != nullptr && file->m_pFile != nullptr) {
    std::fclose(file->m_pFile);
    file->m_pFile = nullptr;
  }
  if (tmpName != nullptr && tmpName[0] != 0) unlink(tmpName);
}

void* QorPF_MemAllocRelease(size_t size) { return size == 0 ? nullptr : std::malloc(size); }

void QorPF_MemFreeRelease(void* block) { std::free(block); }

void QorPF_MemSet(void* block, int value, size_t length) {
  if (block != nullptr && length != 0) std::memset(block, value, length);
}

void QorPF_MemCopy(void* target, const void* source, size_t length) {
  if (target != nullptr && source != nullptr && length != 0) std::memcpy(target, source, length);
}

long QorPF_Rand(void) { return lrand48(); }

void QorPF_SRand(void) { srand48(static_cast<long>(std::time(nullptr))); }

}  // extern "C"
