// Opening, reading and crash-safe replacement of user and data files (see kq/user_file.h).
#include "kq/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kq::userfile {
namespace {

// Opens, reads and replaces files so that a reader finds the old or the new content whole. Opens
// go through KeepRegular, which lets regular files through and closes anything else. Replacement
// writes a temporary, flushes and closes it, renames it over the target and then flushes the
// folder; this order is what makes it survive a crash. Damaged files move to numbered side names,
// where errno EEXIST means that a name is taken. The flag below stops a replacement just before
// the rename and leaves the temporary behind, as a crash would.
bool g_crashBeforeRename = false;

void SetStatus(Status* out, Status s) {
  if (out != nullptr) *out = s;
}

// ENOTDIR counts as missing because nothing can exist beneath a plain file: with a file "a", the
// path "a/b" gives it.
Status StatusOfErrno(int e) {
  if (e == ENOENT || e == ENOTDIR) return Status::kMissing;
  // O_NOFOLLOW on a link gives ELOOP; O_NONBLOCK on a FIFO without writer or a device with
  // nothing to give may answer ENXIO or EAGAIN.
  if (e == ELOOP || e == ENXIO || e == EAGAIN || e == EISDIR) return Status::kNotRegular;
  return Status::kFailed;
}

// For "x" the names run "x.damaged" for 0, "x.damaged1" for 1, "x.damaged2" for 2; zero adds no
// digit.
std::string DamagedName(const char* path, int n) {
  std::string aside = std::string(path) + ".damaged";
  // Not std::to_string: its digit table is a unique symbol every library using it would export.
  char digits[16];
  if (n > 0 && std::snprintf(digits, sizeof digits, "%d", n) > 0) aside += digits;
  return aside;
}

// Frees one of the damaged names of `path`: the copy modified longest ago (the first name of
// those modified at the same time) is removed. A folder under a name is never removed.
bool DropOldestDamaged(const char* path) {
  int oldest = -1;
  struct timespec at {};
  for (int n = 0; n < kDamagedNames; ++n) {
    struct stat st {};
    // lstat judges a link by its own time and type, so a link to a folder can be removed like a
    // file. Names that cannot be looked up are skipped.
    if (lstat(DamagedName(path, n).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (oldest < 0 || st.st_mtim.tv_sec < at.tv_sec ||
        (st.st_mtim.tv_sec == at.tv_sec && st.st_mtim.tv_nsec < at.tv_nsec)) {
      oldest = n;
      at = st.st_mtim;
    }
  }
  if (oldest < 0) {
    // No name could be freed, for instance because folders hold them all; the caller gets the same
    // errno as for a taken name.
    errno = EEXIST;
    return false;
  }
  const std::string name = DamagedName(path, oldest);
  if (unlink(name.c_str()) != 0) return false;
  SyncFolderOf(name.c_str());
  return true;
}

}  // namespace

// Takes over the descriptor: it is either returned or closed here. For a negative one the status
// comes from errno, so the failed open must be the last call before this one.
int KeepRegular(int fd, Status* status) {
  if (fd < 0) {
    SetStatus(status, StatusOfErrno(errno));
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // close may overwrite errno, so the fstat error is saved and put back for the caller.
    const int e = errno;
    close(fd);
    SetStatus(status, Status::kFailed);
    errno = e;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    SetStatus(status, Status::kNotRegular);
    errno = EINVAL;
    return -1;
  }
  // O_NONBLOCK served to keep the open from hanging on a FIFO. It is cleared once the file is
  // known to be regular; a failure to clear it is ignored.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  SetStatus(status, Status::kOk);
  return fd;
}

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;

// write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on at p + 4 with 6
// left. A result of 0 counts as failure, since retrying it could loop forever. An empty block
// succeeds without a write.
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

// "f" gives ".", "/f" gives "/" and "/d/f" gives "/d". The root needs its own case, as cutting at
// the slash would leave an empty name.
std::string FolderOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return ".";
  if (slash == path) return "/";
  return std::string(path, static_cast<std::size_t>(slash - path));
}

// Writes the bytes into a fresh, flushed temporary beneath `dirfd`; false leaves no temporary.
bool WriteTemporaryAt(int dirfd, const std::string& tmp, const void* data, std::size_t size) {
  const int fd = CreateTemporaryAt(dirfd, tmp.c_str());
  if (fd < 0) return false;
  const bool written = WriteAll(fd, static_cast<const unsigned char*>(data), size);
  // FinishTemporary stands first in the condition so that the descriptor is closed even when the
  // write failed.
  if (!FinishTemporary(fd) || !written) {
    unlinkat(dirfd, tmp.c_str(), 0);
    return false;
  }
  return true;
}

bool WriteTemporary(const std::string& tmp, const void* data, std::size_t size) {
  return WriteTemporaryAt(AT_FDCWD, tmp, data, size);
}

}  // namespace

const char* StatusText(Status status) {
  switch (status) {
    case Status::kOk:
      return "ok";
    case Status::kMissing:
      return "missing";
    case Status::kNotRegular:
      return "not a regular file";
    case Status::kTooLarge:
      return "too large";
    case Status::kFailed:
      break;
  }
  return "failed";
}

int OpenRead(const char* path, Status* status) {
  if (path == nullptr || path[0] == '\0') {
    SetStatus(status, Status::kMissing);
    errno = ENOENT;
    return -1;
  }
  return KeepRegular(open(path, kReadFlags), status);
}

int OpenUpdate(const char* path, Status* status) {
  if (path == nullptr || path[0] == '\0') {
    SetStatus(status, Status::kMissing);
    errno = ENOENT;
    return -1;
  }
  return KeepRegular(open(path, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC), status);
}

int OpenReadAt(int dirfd, const char* name, Status* status) {
  if (name == nullptr || name[0] == '\0') {
    SetStatus(status, Status::kMissing);
    errno = ENOENT;
    return -1;
  }
  return KeepRegular(openat(dirfd, name, kReadFlags), status);
}

std::FILE* OpenReadStream(const char* path, Status* status) {
  const int fd = OpenRead(path, status);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) {
    close(fd);
    SetStatus(status, Status::kFailed);
  }
  return f;
}

// The limit is inclusive: a file of exactly maxSize bytes is read. The size is taken once from the
// open descriptor, so bytes appended afterwards are not read. On any result but kOk the output is
// empty.
Status ReadAll(const char* path, std::size_t maxSize, std::vector<unsigned char>* out) {
  out->clear();
  Status result = Status::kOk;
  const int fd = OpenRead(path, &result);
  if (fd < 0) return result;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    result = Status::kFailed;
  } else if (static_cast<unsigned long long>(st.st_size) > maxSize) {
    result = Status::kTooLarge;
  } else {
    out->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out->size()) {
      const ssize_t r = read(fd, out->data() + got, out->size() - got);
      if (r < 0 && errno == EINTR) continue;
      // An end of file here means the file shrank after fstat; the count then falls short and the
      // result is kFailed, not a partial buffer.
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    if (got != out->size()) result = Status::kFailed;
  }
  close(fd);
  if (result != Status::kOk) out->clear();
  return result;
}

// lstat does not follow a final link, so a link is reported as kNotRegular, in line with the
// opens. The size is written on kOk alone.
Status Probe(const char* path, long long* size) {
  struct stat st {};
  if (path == nullptr || lstat(path, &st) != 0)
    return path != nullptr ? StatusOfErrno(errno) : Status::kMissing;
  if (!S_ISREG(st.st_mode)) return Status::kNotRegular;
  if (size != nullptr) *size = static_cast<long long>(st.st_size);
  return Status::kOk;
}

std::string TemporaryOf(const char* path) { return std::string(path) + ".tmp"; }

namespace {

int CreateFresh(int dirfd, const char* tempName, int access) {
  constexpr int kFlags = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  // A leftover of an interrupted write is incomplete; a link there is removed, not followed.
  if (unlinkat(dirfd, tempName, 0) != 0 && errno != ENOENT) return -1;
  // O_EXCL makes the open fail if another writer creates the name after the unlink, so two writers
  // do not share one temporary. Mode 0600 limits access to the owner.
  return openat(dirfd, tempName, access | kFlags, 0600);
}

}  // namespace

int CreateTemporary(const char* tempPath) { return CreateFresh(AT_FDCWD, tempPath, O_WRONLY); }

int CreateTemporaryAt(int dirfd, const char* tempName) {
  return CreateFresh(dirfd, tempName, O_WRONLY);
}

int CreateTemporaryReadWrite(const char* tempPath) {
  return CreateFresh(AT_FDCWD, tempPath, O_RDWR);
}

// fsync comes before close because it needs the open descriptor. close runs even after a failed
// fsync, and either failure makes the result false.
bool FinishTemporary(int fd) {
  const bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

// The temporary must already be finished, or the rename could reach the disk before the data. It
// must also lie on the same file system as the target, since rename cannot cross file systems.
bool Commit(const char* tempPath, const char* path) {
  if (g_crashBeforeRename) return false;
  if (std::rename(tempPath, path) != 0) {
    unlink(tempPath);
    return false;
  }
  // The new name is an entry of the folder, so the folder is flushed too; without that a power
  // loss could bring back the old file.
  SyncFolderOf(path);
  return true;
}

bool Replace(const char* path, const void* data, std::size_t size, const char* tempPath) {
  const std::string tmp = tempPath != nullptr ? std::string(tempPath) : TemporaryOf(path);
  if (!WriteTemporary(tmp, data, size)) return false;
  return Commit(tmp.c_str(), path);
}

// The counterpart of Replace for an open folder: target and temporary are both resolved against
// dirfd, so they stay in that folder even if it is renamed meanwhile.
bool ReplaceAt(int dirfd, const char* name, const void* data, std::size_t size,
               const char* tempName) {
  const std::string tmp = tempName != nullptr ? std::string(tempName) : TemporaryOf(name);
  if (!WriteTemporaryAt(dirfd, tmp, data, size)) return false;
  if (g_crashBeforeRename) return false;
  if (renameat(dirfd, tmp.c_str(), dirfd, name) != 0) {
    unlinkat(dirfd, tmp.c_str(), 0);
    return false;
  }
  fsync(dirfd);  // best effort: some file systems refuse it
  return true;
}

std::FILE* OpenAppendStream(const char* path) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
  const int fd = KeepRegular(path != nullptr ? open(path, kFlags, 0600) : -1, nullptr);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "a");
  if (f == nullptr) close(fd);
  return f;
}

bool CreateNew(const char* path, const void* data, std::size_t size, const char* tempPath) {
  const std::string tmp = tempPath != nullptr ? std::string(tempPath) : TemporaryOf(path);
  // Saves writing a temporary when the name is plainly taken. Any answer but kMissing, a link or a
  // failed lookup included, ends with EEXIST.
  if (Probe(path) != Status::kMissing) {
    errno = EEXIST;
    return false;
  }
  if (!WriteTemporary(tmp, data, size)) return false;
  if (g_crashBeforeRename) return false;
  // The name may have been taken since the probe, so the move itself has the final say and refuses
  // to overwrite.
  if (!MoveNoReplace(tmp.c_str(), path)) {
    const int e = errno;
    unlink(tmp.c_str());
    errno = e;
    return false;
  }
  return true;
}

bool MoveNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
    // EEXIST and other real errors go straight back to the caller; these two values mean the flag
    // is not supported.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link is refused when the name is taken.
    if (link(from, to) != 0) return false;
    // After link the file has both names. If the old one cannot be removed, the new one is taken
    // back, so a failed move leaves the file where it was.
    if (unlink(from) != 0) {
      const int e = errno;
      unlink(to);
      errno = e;
      return false;
    }
  }
  SyncFolderOf(to);
  // The old name disappears from another folder, which needs its own flush.
  if (FolderOf(from) != FolderOf(to)) SyncFolderOf(from);
  return true;
}

// The callback must return false with errno EEXIST when a name is taken, as any other errno ends
// the search. The first round tries all names; if they are all taken, the oldest copy is dropped
// and a second round looks for the freed name. A third round is not tried, so names refilled by
// others end in EEXIST.
bool KeepAsideWith(const char* path, const std::function<bool(const std::string& aside)>& place,
                   std::string* where) {
  for (int round = 0; round < 2; ++round) {
    for (int n = 0; n < kDamagedNames; ++n) {
      const std::string aside = DamagedName(path, n);
      if (place(aside)) {
        if (where != nullptr) *where = aside;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    if (round == 0 && !DropOldestDamaged(path)) return false;
  }
  errno = EEXIST;
  return false;
}

bool KeepAside(const char* path, std::string* where) {
  return KeepAsideWith(
      path, [path](const std::string& aside) { return MoveNoReplace(path, aside.c_str()); }, where);
}

bool KeepAsideAs(const char* path, const char* asidePath) {
  // rename replaces the older copy in one step; it refuses to put a file over a folder.
  if (rename(path, asidePath) != 0) return false;
  SyncFolderOf(asidePath);
  if (FolderOf(path) != FolderOf(asidePath)) SyncFolderOf(path);
  return true;
}

// Best effort: nothing is reported when the folder cannot be opened or flushed, because the rename
// or unlink before it has already taken effect.
void SyncFolderOf(const char* path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

void SimulateCrashBeforeRename(bool on) { g_crashBeforeRename = on; }

}  // namespace kq::userfile
