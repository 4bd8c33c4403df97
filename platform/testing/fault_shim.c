// Fault injection for tests: preloaded into a program or a JVM, it counts the writes, syncs,
// renames and unlinks made on files under one folder and, at a chosen step, fails that call with a
// chosen errno or kills the process before the call happens. Driven by its environment (read once):
//   KQ_FAULT_DIR         the folder whose files count (required; nothing counts without it)
//   KQ_FAULT_AT          the 1-based step to act on (0 or unset: only count)
//   KQ_FAULT_ACTION      "fail" or "kill"
//   KQ_FAULT_ERRNO       errno of a failed call (default EIO)
//   KQ_FAULT_CALLS       comma list of write,fsync,rename,unlink (default all four)
//   KQ_FAULT_COUNT_FILE  rewritten with the number of counted calls after each one
//   KQ_FAULT_TRACE       appended with "N call path" for each counted call
// Only calls through libc's exported symbols are seen; stdio's own writes go round them.
// Both the 32- and 64-bit offset forms of the calls are defined here, under their own names.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum { kWrite = 1, kFsync = 2, kRename = 4, kUnlink = 8 };

static char* g_dir;  // canonical folder, no trailing slash
static size_t g_dirLen;
static long g_at;
static int g_kill;
static int g_errno = EIO;
static int g_calls = kWrite | kFsync | kRename | kUnlink;
static int g_countFd = -1;
static int g_traceFd = -1;
static atomic_long g_count;
static atomic_int g_ready;

static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

static ssize_t (*RealWrite(void))(int, const void*, size_t) {
  static ssize_t (*fn)(int, const void*, size_t);
  if (fn == NULL) fn = (ssize_t(*)(int, const void*, size_t))Next("write");
  return fn;
}

static void WriteText(int fd, const char* text, int truncate) {
  if (fd < 0) return;
  if (truncate) {
    if (ftruncate(fd, 0) != 0) return;
    lseek(fd, 0, SEEK_SET);
  }
  size_t n = strlen(text);
  while (n > 0) {
    ssize_t w = RealWrite()(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= (size_t)w;
  }
}

static int ParseCalls(const char* list) {
  int mask = 0;
  if (strstr(list, "write") != NULL) mask |= kWrite;
  if (strstr(list, "fsync") != NULL) mask |= kFsync;
  if (strstr(list, "rename") != NULL) mask |= kRename;
  if (strstr(list, "unlink") != NULL) mask |= kUnlink;
  return mask;
}

__attribute__((constructor)) static void Init(void) {
  const char* dir = getenv("KQ_FAULT_DIR");
  if (dir == NULL || *dir == '\0') return;
  g_dir = realpath(dir, NULL);
  if (g_dir == NULL) return;
  g_dirLen = strlen(g_dir);
  while (g_dirLen > 1 && g_dir[g_dirLen - 1] == '/') g_dir[--g_dirLen] = '\0';
  const char* at = getenv("KQ_FAULT_AT");
  if (at != NULL) g_at = strtol(at, NULL, 10);
  const char* action = getenv("KQ_FAULT_ACTION");
  g_kill = action != NULL && strcmp(action, "kill") == 0;
  const char* err = getenv("KQ_FAULT_ERRNO");
  if (err != NULL && atoi(err) > 0) g_errno = atoi(err);
  const char* calls = getenv("KQ_FAULT_CALLS");
  if (calls != NULL && *calls != '\0') g_calls = ParseCalls(calls);
  const char* count = getenv("KQ_FAULT_COUNT_FILE");
  if (count != NULL && *count != '\0')
    g_countFd = open(count, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const char* trace = getenv("KQ_FAULT_TRACE");
  if (trace != NULL && *trace != '\0')
    g_traceFd = open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  WriteText(g_countFd, "0\n", 1);
  atomic_store(&g_ready, 1);
}

static int Under(const char* path) {
  return path != NULL && strncmp(path, g_dir, g_dirLen) == 0 &&
         (path[g_dirLen] == '/' || path[g_dirLen] == '\0');
}

// Canonical folder of `name` (relative to `dirfd`) followed by its last component; NULL when the
// folder cannot be resolved. The caller frees it.
static char* Resolve(int dirfd, const char* name) {
  if (name == NULL) return NULL;
  char* full = NULL;
  if (name[0] == '/') {
    full = strdup(name);
  } else {
    char* base = NULL;
    if (dirfd == AT_FDCWD) {
      base = getcwd(NULL, 0);
    } else {
      char link[64];
      snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
      base = realpath(link, NULL);
    }
    if (base == NULL) return NULL;
    if (asprintf(&full, "%s/%s", base, name) < 0) full = NULL;
    free(base);
  }
  if (full == NULL) return NULL;
  char* slash = strrchr(full, '/');
  char* folder = NULL;
  if (slash == full) {
    folder = strdup("/");
  } else {
    *slash = '\0';
    folder = realpath(full, NULL);
    *slash = '/';
  }
  char* out = NULL;
  if (folder != NULL && asprintf(&out, "%s%s", strcmp(folder, "/") == 0 ? "" : folder, slash) < 0)
    out = NULL;
  free(folder);
  free(full);
  return out;
}

static char* PathOfFd(int fd) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  size_t size = 256;
  for (;;) {
    char* buf = malloc(size);
    if (buf == NULL) return NULL;
    ssize_t n = readlink(link, buf, size);
    if (n < 0) {
      free(buf);
      return NULL;
    }
    if ((size_t)n < size) {
      buf[n] = '\0';
      return buf;
    }
    free(buf);
    size *= 2;
  }
}

// Counts a call on `path` (owned, freed here); 0 lets it through, -1 means fail it with g_errno.
static int Step(int kind, const char* call, char* path) {
  int act = 0;
  if (atomic_load(&g_ready) && (g_calls & kind) && Under(path)) {
    long n = atomic_fetch_add(&g_count, 1) + 1;
    char number[32];
    snprintf(number, sizeof number, "%ld\n", n);
    WriteText(g_countFd, number, 1);
    if (g_traceFd >= 0) {
      char* line = NULL;
      if (asprintf(&line, "%ld %s %s\n", n, call, path) >= 0) {
        WriteText(g_traceFd, line, 0);
        free(line);
      }
    }
    if (g_at > 0 && n == g_at) {
      if (g_kill) kill(getpid(), SIGKILL);
      act = -1;
    }
  }
  free(path);
  return act;
}

static int StepFd(int kind, const char* call, int fd) {
  if (!atomic_load(&g_ready)) return 0;
  return Step(kind, call, PathOfFd(fd));
}

static int StepAt(int kind, const char* call, int dirfd, const char* name) {
  if (!atomic_load(&g_ready)) return 0;
  return Step(kind, call, Resolve(dirfd, name));
}

#define FAIL_WITH(ret) \
  do {                 \
    errno = g_errno;   \
    return ret;        \
  } while (0)

ssize_t write(int fd, const void* buf, size_t n) {
  if (StepFd(kWrite, "write", fd) < 0) FAIL_WITH(-1);
  return RealWrite()(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  static ssize_t (*fn)(int, const void*, size_t, off_t);
  if (fn == NULL) fn = (ssize_t(*)(int, const void*, size_t, off_t))Next("pwrite");
  if (StepFd(kWrite, "pwrite", fd) < 0) FAIL_WITH(-1);
  return fn(fd, buf, n, off);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t off) {
  static ssize_t (*fn)(int, const void*, size_t, off64_t);
  if (fn == NULL) fn = (ssize_t(*)(int, const void*, size_t, off64_t))Next("pwrite64");
  if (StepFd(kWrite, "pwrite", fd) < 0) FAIL_WITH(-1);
  return fn(fd, buf, n, off);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  static ssize_t (*fn)(int, const struct iovec*, int);
  if (fn == NULL) fn = (ssize_t(*)(int, const struct iovec*, int))Next("writev");
  if (StepFd(kWrite, "writev", fd) < 0) FAIL_WITH(-1);
  return fn(fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t off) {
  static ssize_t (*fn)(int, const struct iovec*, int, off_t);
  if (fn == NULL) fn = (ssize_t(*)(int, const struct iovec*, int, off_t))Next("pwritev");
  if (StepFd(kWrite, "pwritev", fd) < 0) FAIL_WITH(-1);
  return fn(fd, iov, count, off);
}

int fsync(int fd) {
  static int (*fn)(int);
  if (fn == NULL) fn = (int (*)(int))Next("fsync");
  if (StepFd(kFsync, "fsync", fd) < 0) FAIL_WITH(-1);
  return fn(fd);
}

int fdatasync(int fd) {
  static int (*fn)(int);
  if (fn == NULL) fn = (int (*)(int))Next("fdatasync");
  if (StepFd(kFsync, "fdatasync", fd) < 0) FAIL_WITH(-1);
  return fn(fd);
}

// A rename counts when either end lies under the folder.
static int StepRename(int olddir, const char* from, int newdir, const char* to) {
  if (!atomic_load(&g_ready)) return 0;
  char* a = Resolve(olddir, from);
  char* b = Resolve(newdir, to);
  char* path = Under(b) ? b : a;
  free(path == b ? a : b);
  return Step(kRename, "rename", path);
}

int rename(const char* from, const char* to) {
  static int (*fn)(const char*, const char*);
  if (fn == NULL) fn = (int (*)(const char*, const char*))Next("rename");
  if (StepRename(AT_FDCWD, from, AT_FDCWD, to) < 0) FAIL_WITH(-1);
  return fn(from, to);
}

int renameat(int olddir, const char* from, int newdir, const char* to) {
  static int (*fn)(int, const char*, int, const char*);
  if (fn == NULL) fn = (int (*)(int, const char*, int, const char*))Next("renameat");
  if (StepRename(olddir, from, newdir, to) < 0) FAIL_WITH(-1);
  return fn(olddir, from, newdir, to);
}

int renameat2(int olddir, const char* from, int newdir, const char* to, unsigned flags) {
  static int (*fn)(int, const char*, int, const char*, unsigned);
  if (fn == NULL) fn = (int (*)(int, const char*, int, const char*, unsigned))Next("renameat2");
  if (StepRename(olddir, from, newdir, to) < 0) FAIL_WITH(-1);
  return fn(olddir, from, newdir, to, flags);
}

int unlink(const char* path) {
  static int (*fn)(const char*);
  if (fn == NULL) fn = (int (*)(const char*))Next("unlink");
  if (StepAt(kUnlink, "unlink", AT_FDCWD, path) < 0) FAIL_WITH(-1);
  return fn(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
  static int (*fn)(int, const char*, int);
  if (fn == NULL) fn = (int (*)(int, const char*, int))Next("unlinkat");
  if (StepAt(kUnlink, "unlink", dirfd, path) < 0) FAIL_WITH(-1);
  return fn(dirfd, path, flags);
}

int remove(const char* path) {
  static int (*fn)(const char*);
  if (fn == NULL) fn = (int (*)(const char*))Next("remove");
  if (StepAt(kUnlink, "remove", AT_FDCWD, path) < 0) FAIL_WITH(-1);
  return fn(path);
}
