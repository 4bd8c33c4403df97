// How every deliverable opens, reads and replaces the files a user keeps and the map and data files
// it reads.
//
// Opening: O_NONBLOCK|O_NOFOLLOW|O_CLOEXEC, then fstat; only a regular file is taken (a FIFO or a
// device never blocks the caller, a symbolic link at the last component is never followed) and
// the descriptor is made blocking again. A refused entry is left as it is.
//
// Replacing: the new bytes go to a temporary beside the file, created O_CREAT|O_EXCL|O_NOFOLLOW
// 0600 (whatever a crash left under that name is removed first, never written through), written,
// fsynced and renamed over the file; the folder is then fsynced. The old file stays whole until the
// new one is complete.
//
// A damaged file that cannot be restored from a backup is kept aside under a new name rather than
// overwritten, so that what the user had can still be recovered by hand.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kq::userfile {

enum class Status {
  kOk,
  kMissing,     // nothing under the name
  kNotRegular,  // a link, FIFO, folder, socket or device: refused and left alone
  kTooLarge,    // longer than the caller takes
  kFailed,      // any other error (permissions, a read error)
};
// "ok", "missing", "not a regular file", "too large", "failed": for logs and error messages.
const char* StatusText(Status status);

// The regular file under `path` open for reading, or -1 with `*status` saying why.
int OpenRead(const char* path, Status* status = nullptr);
// The regular file under `path` open for reading and writing in place (never created, never
// through a link at the last component), or -1 with `*status` saying why.
int OpenUpdate(const char* path, Status* status = nullptr);
// The same beneath a folder descriptor (`name` is one component or a relative path whose last
// component is not followed).
int OpenReadAt(int dirfd, const char* name, Status* status = nullptr);
// For descriptors opened by other means (openat2 beneath a folder): `fd` from an open with
// O_NONBLOCK (or -1 with errno set). Gives it back, blocking again, when it is a regular file;
// otherwise closes it and gives -1 with `*status` saying why.
int KeepRegular(int fd, Status* status = nullptr);
// The same as a stdio stream opened "rb"; null with `*status` on failure.
std::FILE* OpenReadStream(const char* path, Status* status = nullptr);
// The whole regular file when it holds at most `maxSize` bytes; `out` is empty unless kOk.
Status ReadAll(const char* path, std::size_t maxSize, std::vector<unsigned char>* out);
// What is under `path`, without following a link: kOk for a regular file (its length in
// `*size`), kMissing, kNotRegular or kFailed.
Status Probe(const char* path, long long* size = nullptr);

// "<path>.tmp", the default temporary of `path`.
std::string TemporaryOf(const char* path);
// A fresh temporary for writing: O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC, 0600. A leftover under the
// name (a file or a link) is removed first; a folder there makes it fail. -1 on failure.
int CreateTemporary(const char* tempPath);
// The same beneath a folder descriptor, `tempName` one component.
int CreateTemporaryAt(int dirfd, const char* tempName);
// CreateTemporary open for reading as well (O_RDWR): for a writer that has another party fill the
// temporary by its name and then reads those bytes back, and rewrites the file, through this
// descriptor.
int CreateTemporaryReadWrite(const char* tempPath);
// Flushes and closes a temporary written through `fd`; false (the descriptor closed either way)
// when the data may not be on the disk.
bool FinishTemporary(int fd);
// Renames the finished temporary over `path` and flushes the folder; on failure the temporary is
// removed and `path` is as it was.
bool Commit(const char* tempPath, const char* path);
// Replaces (or creates) `path` with the bytes through a temporary (`tempPath`, or TemporaryOf).
// False leaves the old file as it was and no temporary behind.
bool Replace(const char* path, const void* data, std::size_t size, const char* tempPath = nullptr);
// Replace for the one-component `name` beneath a folder descriptor (the folder is flushed).
bool ReplaceAt(int dirfd, const char* name, const void* data, std::size_t size,
               const char* tempName = nullptr);
// Creates `path` with the bytes through a temporary, only when nothing is under that name yet:
// false (errno EEXIST) leaves what is there untouched.
bool CreateNew(const char* path, const void* data, std::size_t size,
               const char* tempPath = nullptr);
// Renames `from` to `to` only when nothing is under `to` (errno EEXIST otherwise), and flushes the
// folders. Entries of any kind are moved as they are, links are not followed.
bool MoveNoReplace(const char* from, const char* to);
// The names damaged copies of `path` are kept under, in the order they are taken:
// "<path>.damaged", then "<path>.damaged1" .. "<path>.damaged9".
inline constexpr int kDamagedNames = 10;
// Keeps a damaged `path` under the first free one of its kDamagedNames names, `place(aside)`
// moving or linking it there (false with errno EEXIST when that name is taken). When every name is
// taken, the kept copy modified longest ago is removed and its name used: keeping a file aside
// never fails for want of a name, and at most kDamagedNames copies are kept. The name taken in
// `*where`. False (errno set) when `place` fails otherwise or no name could be freed.
bool KeepAsideWith(const char* path, const std::function<bool(const std::string& aside)>& place,
                   std::string* where = nullptr);
// Moves a damaged file out of the way to one of its damaged names (KeepAsideWith); its new name in
// `*where`. False when the file could not be moved; it is then where it was.
bool KeepAside(const char* path, std::string* where = nullptr);
// For a caller that keeps one copy of a file that did not load under a name of its own: moves
// `path` to `asidePath`, replacing the copy an earlier failure left there (a folder there makes it
// fail), and flushes the folder. A link is moved as it is, never followed. False (errno set, ENOENT
// when nothing is under `path`) leaves both names as they were.
bool KeepAsideAs(const char* path, const char* asidePath);
// A log or trace the program appends to: created 0600 when missing; a link, FIFO or anything
// else that is not a regular file is refused (null).
std::FILE* OpenAppendStream(const char* path);
// fsync of the folder holding `path` (best effort: some file systems refuse it).
void SyncFolderOf(const char* path);

// Test hook: replacements stop after the temporary is written, as a crash before the rename would
// (the temporary is left behind), and report failure.
void SimulateCrashBeforeRename(bool on);

}  // namespace kq::userfile
