#include "machine.h"

#include <limits.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <atomic>
#include <vector>
#include <sstream>
#include <algorithm>

#include "kq/user_file.h"
#include "trace.h"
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

bool g_walk_components = false;

constexpr char kBlockFolder[] = "/dev/block";

// Components of a path, without empty and "." ones ("..", if any, kept).
std::vector<std::string> path_components(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = end + 1;
  }
  return parts;
}

// The same, false when one is "..".
bool split_components(const std::string& path, std::vector<std::string>* parts) {
  *parts = path_components(path);
  return std::find(parts->begin(), parts->end(), "..") == parts->end();
}

void close_keep_errno(int fd) {
  int e = errno;
  close(fd);
  errno = e;
}

// A partition name, "/dev/block/by-name/<name>" or "/dev/block/platform/<host>/by-name/<name>"
// (the host may take several components): its folder, its name and how many components the
// folder lies below /dev/block.
struct partition_link {
  std::string folder;
  std::string name;
  size_t depth = 0;
};

bool parse_partition_link(const std::string& path, partition_link* out) {
  std::vector<std::string> parts;
  if (path.empty() || path[0] != '/' || !split_components(path, &parts)) return false;
  size_t n = parts.size();
  if (n < 4 || parts[0] != "dev" || parts[1] != "block" || parts[n - 2] != "by-name") return false;
  // by-name directly in /dev/block, or below platform/<host>.
  if (n != 4 && !(n >= 6 && parts[2] == "platform")) return false;
  out->folder.clear();
  for (size_t i = 0; i + 1 < n; ++i) out->folder += "/" + parts[i];
  out->name = parts[n - 1];
  out->depth = n - 3;
  return true;
}

// The node directly in /dev/block that a partition link names: "/dev/block/<node>", or relative
// to the link's folder as exactly `depth` ".." components and the node. Empty otherwise.
std::string partition_node(const std::string& link, size_t depth) {
  std::vector<std::string> parts = path_components(link);
  std::string node;
  if (!link.empty() && link[0] == '/') {
    if (parts.size() == 3 && parts[0] == "dev" && parts[1] == "block") node = parts[2];
  } else if (parts.size() == depth + 1 &&
             std::all_of(parts.begin(), parts.begin() + static_cast<long>(depth),
                         [](const std::string& p) { return p == ".."; })) {
    node = parts[depth];
  }
  return node == ".." ? "" : node;
}

// Opens `parts` below `base` one component at a time, never following a link.
int walk_components(int base, const std::vector<std::string>& parts, int flags, mode_t mode) {
  if (parts.empty()) return openat(base, ".", flags | O_CLOEXEC, mode);
  // O_PATH with O_NOFOLLOW opens a link itself instead of failing: checked after each step.
  auto refuse_link = [](int fd) {
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) < 0 || S_ISLNK(st.st_mode))) {
      close(fd);
      errno = ELOOP;
      return -1;
    }
    return fd;
  };
  int dir = base;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    int next =
        refuse_link(openat(dir, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir != base) close_keep_errno(dir);
    if (next < 0) return -1;
    dir = next;
  }
  int fd = refuse_link(openat(dir, parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
  if (dir != base) close_keep_errno(dir);
  return fd;
}

// The bytes a device on a bad block keeps: its first one reads back as 0xEE.
void simulate_bad_block(int fd, const std::string& path) {
  std::ifstream in(machine_path("/sim/bad-blocks"));
  std::string line;
  while (std::getline(in, line)) {
    if (line != path) continue;
    const uint8_t bad = 0xEE;
    if (pwrite(fd, &bad, 1, 0) == 1) fsync(fd);
    return;
  }
}

int stop_after() {
  static const int n = [] {
    const char* env = getenv("TOLVU4IMG_STOP_AFTER");
    return env ? atoi(env) : 0;
  }();
  return n;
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

void machine_walk_components_for_testing(bool walk) { g_walk_components = walk; }

int open_config_path(const std::string& path, int flags, mode_t mode) {
  std::vector<std::string> parts;
  if (path.empty() || !split_components(path, &parts)) {
    errno = path.empty() ? ENOENT : EXDEV;
    return -1;
  }
  if (!(flags & O_CREAT) && (flags & O_TMPFILE) != O_TMPFILE) mode = 0;
  // A FIFO or device planted under the name never blocks the open (O_PATH takes no other flag).
  if (!(flags & O_PATH)) flags |= O_NONBLOCK;
  // Under a root an absolute path is resolved beneath it; otherwise from "/" or the working folder.
  bool beneath = machine_simulated() && path[0] == '/';
  int base = AT_FDCWD;
  if (beneath) {
    base = open(root_slot().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return -1;
  } else if (path[0] == '/') {
    base = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return -1;
  }
  std::string relative;
  for (const auto& p : parts) relative += (relative.empty() ? "" : "/") + p;
  if (relative.empty()) relative = ".";
  int fd = -1;
  bool walk = g_walk_components;
  if (!walk) {
    struct open_how how = {};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = mode;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | (beneath ? RESOLVE_BENEATH : 0);
    fd = static_cast<int>(syscall(SYS_openat2, base, relative.c_str(), &how, sizeof how));
    walk = fd < 0 && errno == ENOSYS;
  }
  if (walk) fd = walk_components(base, parts, flags, mode);
  if (base != AT_FDCWD) close_keep_errno(base);
  return fd;
}

int open_device(const std::string& path, int flags) {
  // Opened without blocking (open_config_path); blocking again below once the type is known.
  int fd = open_config_path(path, flags);
  bool by_name = false;
  partition_link partition;
  if (fd < 0 && errno == ELOOP && parse_partition_link(path, &partition)) {
    // A partition name: the folder is opened without links, the link itself is read, and its
    // target opened without links.
    int folder = open_config_path(partition.folder, O_PATH | O_DIRECTORY);
    if (folder < 0) return -1;
    char target[PATH_MAX];
    ssize_t n = readlinkat(folder, partition.name.c_str(), target, sizeof target);
    close_keep_errno(folder);
    if (n < 0) return -1;
    if (static_cast<size_t>(n) >= sizeof target) {
      errno = ENAMETOOLONG;
      return -1;
    }
    std::string node = partition_node(std::string(target, static_cast<size_t>(n)), partition.depth);
    if (node.empty()) {
      errno = ELOOP;
      return -1;
    }
    fd = open_config_path(std::string(kBlockFolder) + "/" + node, flags);
    by_name = true;
  }
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) < 0) {
    close_keep_errno(fd);
    return -1;
  }
  if (S_ISBLK(st.st_mode)) {
    if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  // Otherwise only a regular file that stands for the device: named directly, or under a root
  // behind a partition name.
  if (by_name && !machine_simulated()) {
    close(fd);
    errno = ENODEV;
    return -1;
  }
  fd = kq::userfile::KeepRegular(fd);
  if (fd < 0) errno = ENODEV;
  return fd;
}

int machine_flush_device(int fd, const std::string& path) {
  if (fsync(fd) < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) < 0) return -1;
  if (S_ISBLK(st.st_mode) && ioctl(fd, BLKFLSBUF, 0) < 0) return -1;
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);  // best effort: reads below bypass the cache
  if (machine_simulated()) simulate_bad_block(fd, path);
  return 0;
}

void machine_write_step(const char* what) {
  static std::atomic<int> steps{0};
  int n = ++steps;
  TW_TRACE("write step %d: %s", n, what);
  if (machine_simulated() && n == stop_after()) {
    TW_TRACE("power lost after write step %d", n);
    _exit(2);
  }
}

}  // namespace tolvu
