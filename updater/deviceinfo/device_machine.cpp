/*
 * Places a replaceable root before the fixed device paths, reads small files into caller buffers,
 * and runs getprop as a child process whose output comes back through a pipe. The root is one
 * static buffer, filled from the environment at first use or by the test hook. ReadSmallFile opens
 * what MachinePath builds from it, while RunGetprop looks its program up through PATH.
 */
#include "device_machine.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tolvu_engine {

namespace {

char m_root[kPathMax];
bool m_rootRead = false;

const char* Root() {
  if (!m_rootRead) {
    m_rootRead = true;
    const char* env = getenv("TOLVUENGINE_ROOT");
    m_root[0] = '\0';
    if (env != nullptr && strlen(env) < sizeof m_root) strcpy(m_root, env);
  }
  return m_root;
}

}  // namespace

void SetRootForTesting(const char* root) {
  // Marking the root as read keeps a later Root() from replacing it with the environment's value.
  m_rootRead = true;
  snprintf(m_root, sizeof m_root, "%s", root != nullptr ? root : "");
}

bool MachinePath(const char* path, char* out, size_t capacity) {
  int n = snprintf(out, capacity, "%s%s", Root(), path);
  // snprintf returns the full length wanted, so n equal to capacity already means the last
  // character was cut.
  return n >= 0 && static_cast<size_t>(n) < capacity;
}

bool ReadSmallFile(const char* path, char* out, size_t capacity) {
  if (capacity == 0) return false;
  out[0] = '\0';
  char full[kPathMax];
  if (!MachinePath(path, full, sizeof full)) return false;
  int fd = open(full, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t used = 0;
  while (used + 1 < capacity) {
    ssize_t n = read(fd, out + used, capacity - 1 - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  out[used] = '\0';
  close(fd);
  return true;
}

bool RunGetprop(const char* name, char* out, size_t capacity) {
  if (capacity == 0) return false;
  out[0] = '\0';
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  char program[] = "getprop";
  char* argv[] = {program, const_cast<char*>(name), nullptr};
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must close before the loop, or read would never report the end of the
  // output.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return false;
  }
  // Collect what fits; read the rest to the end so the program never blocks on a full pipe.
  size_t used = 0;
  char chunk[512];
  for (;;) {
    ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size_t take = static_cast<size_t>(n);
    // Once out is full, take becomes 0 and the loop only drains the pipe.
    if (take > capacity - 1 - used) take = capacity - 1 - used;
    memcpy(out + used, chunk, take);
    used += take;
  }
  out[used] = '\0';
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace tolvu_engine
