#include "machine.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "volume.h"

namespace tolvu {
namespace {

std::string& root_slot() {
  static std::string root = [] {
    const char* env = getenv("TOLVU4IMG_ROOT");
    std::string r = env ? env : "";
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
  }();
  return root;
}

std::mutex& sim_mutex() {
  static std::mutex m;
  return m;
}

bool append_line(const std::string& file, const std::string& line) {
  int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return ok;
}

}  // namespace

bool machine_simulated() { return !root_slot().empty(); }
void machine_set_root_for_testing(const std::string& root) { root_slot() = root; }

std::string machine_path(const std::string& path) {
  if (!machine_simulated() || path.empty() || path[0] != '/') return path;
  return root_slot() + path;
}

int machine_mount(const char* source, const char* target, const char* fs_type, unsigned long flags,
                  const void* data) {
  if (!machine_simulated()) return mount(source, target, fs_type, flags, data);
  std::lock_guard<std::mutex> lock(sim_mutex());
  std::string line = std::string(source) + " " + target + " " + fs_type + " rw 0 0\n";
  if (!append_line(machine_path("/proc/mounts"), line)) return -1;
  return 0;
}

int machine_umount(const char* target) {
  if (!machine_simulated()) return umount2(target, 0);
  std::lock_guard<std::mutex> lock(sim_mutex());
  std::string mounts = machine_path("/proc/mounts");
  std::ifstream in(mounts);
  if (!in) {
    errno = ENOENT;
    return -1;
  }
  std::ostringstream kept;
  bool found = false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string dev, dir;
    fields >> dev >> dir;
    if (!found && dir == target) {
      found = true;
      continue;
    }
    kept << line << '\n';
  }
  in.close();
  if (!found) {
    errno = EINVAL;
    return -1;
  }
  if (any_process_holds(target)) {
    errno = EBUSY;
    return -1;
  }
  std::string tmp = mounts + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << kept.str();
    if (!out) return -1;
  }
  return rename(tmp.c_str(), mounts.c_str());
}

int machine_kill(pid_t pid, int sig) {
  if (!machine_simulated()) return kill(pid, sig);
  std::lock_guard<std::mutex> lock(sim_mutex());
  std::error_code ec;
  std::filesystem::remove_all(machine_path("/proc/" + std::to_string(pid)), ec);
  if (!append_line(machine_path("/killed"), std::to_string(pid) + " " + std::to_string(sig) + "\n"))
    return -1;
  return 0;
}

int machine_block_sector_size(int fd, uint32_t* out) {
  int size = 0;
  if (ioctl(fd, BLKSSZGET, &size) < 0) return -1;
  *out = static_cast<uint32_t>(size);
  return 0;
}

int machine_block_size64(int fd, uint64_t* out) {
  uint64_t size = 0;
  if (ioctl(fd, BLKGETSIZE64, &size) < 0) return -1;
  *out = size;
  return 0;
}

int open_device(const std::string& path, int flags) {
  // O_NONBLOCK keeps a FIFO planted at the path from blocking the open; cleared below.
  int fd = open(machine_path(path).c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) < 0) {
    int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  if (!S_ISBLK(st.st_mode) && !S_ISREG(st.st_mode)) {
    close(fd);
    errno = ENODEV;
    return -1;
  }
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace tolvu
