// The memory figure of a benchmark's side: the resident-set peak of its work in a child process,
// over what was resident before the work began (shared by every family's benchmarks).
#pragma once
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace kq::bench {

inline long StatusKiB(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  long v = -1;
  while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, key, std::strlen(key)) == 0)
      v = std::strtol(line + std::strlen(key), nullptr, 10);
  if (f != nullptr) std::fclose(f);
  return v;
}

// Runs `work` in a child process, after `prepare` and with the freed heap handed back to the
// system, and gives in KiB the resident-set peak during `work` over what was resident before it;
// with `kept`, what is still resident after it (freed heap handed back again). -1 when it cannot
// be measured.
inline long ChildKiB(const std::function<void()>& prepare, const std::function<void()>& work,
                     bool kept = false) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    prepare();
    malloc_trim(0);
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    const bool reset = f != nullptr && std::fputs("5", f) >= 0;
    if (f != nullptr) std::fclose(f);
    const long before = StatusKiB("VmRSS:");
    work();
    if (kept) malloc_trim(0);
    const long after = StatusKiB(kept ? "VmRSS:" : "VmHWM:");
    const long d = reset && before >= 0 && after >= 0 ? after - before : -1;
    if (write(fd[1], &d, sizeof d) != sizeof d) _exit(1);
    _exit(0);
  }
  close(fd[1]);
  long d = -1;
  if (pid < 0 || read(fd[0], &d, sizeof d) != sizeof d) d = -1;
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return d;
}

}  // namespace kq::bench
