/*
 * Mounts and unmounts volumes, clears processes that keep a mount point busy, and reads device
 * sizes. unmount_volume consults the mount table and then calls do_unmount, which alternates
 * unmount attempts with rounds of killing; find_hold decides from a process's /proc folder whether
 * it uses the path. The /proc paths come from machine_path, and mounting, unmounting and killing
 * go through machine_ calls. Failure reasons travel in errno, so the order of calls around it
 * matters.
 */
#include "volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fstab_config.h"
#include "machine.h"
#include "trace.h"

namespace tolvu {
namespace {

constexpr int kUnmountAttempts = 6;
constexpr size_t kPathMax = 4096;

// Picks the process folders out of /proc, passing over entries such as "self" or "mounts". An
// empty string is refused.
bool all_digits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

bool read_link(const std::string& link, std::string* target) {
  struct stat st;
  if (lstat(link.c_str(), &st) < 0 || !S_ISLNK(st.st_mode)) return false;
  char buf[kPathMax];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  // readlink cuts silently and adds no NUL, so a completely filled buffer may hold a truncated
  // path and is rejected.
  if (n < 0 || static_cast<size_t>(n) >= sizeof buf) return false;  // over-long targets skipped
  target->assign(buf, static_cast<size_t>(n));
  return true;
}

std::string process_name(const std::string& dir) {
  FILE* f = fopen((dir + "/cmdline").c_str(), "re");
  if (!f) return "???";
  char buf[kPathMax] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = '\0';
  // The arguments are separated by NULs, so the conversion to a string ends after the first one.
  return buf;  // the first argument
}

enum class hold_kind { none, fd, maps, cwd, root, exe };

// The first thing of process `dir` that lies under `path`.
hold_kind find_hold(const std::string& dir, const std::string& path, std::string* what) {
  // If the descriptor folder cannot be opened, the search goes on with the maps and links below.
  if (DIR* fds = opendir((dir + "/fd").c_str())) {
    while (dirent* e = readdir(fds)) {
      if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
      std::string target;
      if (read_link(dir + "/fd/" + e->d_name, &target) && path_under(target, path)) {
        *what = target;
        closedir(fds);
        return hold_kind::fd;
      }
    }
    closedir(fds);
  }
  // A mapped file, such as a library, keeps the file system busy even after its descriptor is
  // closed.
  if (FILE* maps = fopen((dir + "/maps").c_str(), "re")) {
    char line[kPathMax + 256];
    while (fgets(line, sizeof line, maps)) {
      // The path begins at the first slash of the line; anonymous mappings have none and are
      // skipped.
      char* slash = strchr(line, '/');
      if (!slash) continue;
      std::string file = slash;
      while (!file.empty() && (file.back() == '\n' || file.back() == ' ' || file.back() == '\r'))
        file.pop_back();
      if (path_under(file, path)) {
        *what = file;
        fclose(maps);
        return hold_kind::maps;
      }
    }
    fclose(maps);
  }
  const std::pair<const char*, hold_kind> links[] = {
      {"/cwd", hold_kind::cwd}, {"/root", hold_kind::root}, {"/exe", hold_kind::exe}};
  for (const auto& [name, kind] : links) {
    std::string target;
    if (read_link(dir + name, &target) && path_under(target, path)) {
      *what = target;
      return kind;
    }
  }
  return hold_kind::none;
}

}  // namespace

bool path_under(const std::string& file, const std::string& mount_path) {
  // An empty path or "/" matches nothing; otherwise a mount path of "/" would match every absolute
  // path.
  if (mount_path.size() < 2) return false;
  if (file.compare(0, mount_path.size(), mount_path) != 0) return false;
  if (mount_path.back() == '/') return true;
  // The prefix must end at a path component: "/system" covers "/system" and "/system/bin" but not
  // "/system2".
  return file.size() == mount_path.size() || file[mount_path.size()] == '/';
}

int do_mount(const char* source, const char* target, const char* fs_type, unsigned long flags,
             const void* data) {
  int result = machine_mount(source, target, fs_type, flags, data);
  if (result != 0) TW_ERROR("failed to mount '%s'", target);
  return result;
}

int mount_volume(const volume_entry& volume) {
  return do_mount(volume.device.c_str(), volume.mount_point.c_str(), volume.fs_type.c_str(), 0,
                  nullptr);
}

// Accepts either a mount point or a device name, compared exactly as the table spells it. Returns
// 0 as well when the table cannot be opened.
int is_mounted(const char* path) {
  FILE* f = fopen(machine_path("/proc/mounts").c_str(), "re");
  if (!f) {
    TW_ERROR("error opening /proc/mounts");
    return 0;
  }
  // Whole lines, whatever their length: a mount point is any path the system accepts.
  char* line = nullptr;
  size_t cap = 0;
  int found = 0;
  while (!found && getline(&line, &cap, f) > 0) {
    // A field cannot be longer than its line, so buffers of the line's capacity make the unbounded
    // %s conversions fit.
    std::vector<char> dev(cap), dir(cap);
    if (sscanf(line, "%s %s", dev.data(), dir.data()) < 2) continue;
    if (!strcmp(dir.data(), path) || !strcmp(dev.data(), path)) found = 1;
  }
  free(line);
  fclose(f);
  return found;
}

// This process, its parent and init. If one of them holds the path, the killing round fails
// instead of signalling it.
std::vector<pid_t> default_exempt_pids() { return {getpid(), getppid(), 1}; }

int unmount_volume(const volume_entry& volume) {
  if (!is_mounted(volume.mount_point.c_str())) return 0;
  if (do_unmount(volume.mount_point.c_str(), true, default_exempt_pids()) != 0) {
    TW_ERROR("failed the unmount '%s' ", volume.mount_point.c_str());
    return -1;
  }
  return 0;
}

int do_unmount(const char* path, bool kill_allowed, const std::vector<pid_t>& exempt) {
  for (int attempt = 0; attempt < kUnmountAttempts; ++attempt) {
    // EINVAL and ENOENT mean that the path is not a mount point or does not exist, so there is
    // nothing left to unmount and the call succeeds.
    if (machine_umount(path) == 0 || errno == EINVAL || errno == ENOENT) {
      TW_MTRACE("%s sucessfully unmounted\n", path);
      return 0;
    }
    // The killing round changes errno. Keeping the unmount's own value lets the final message name
    // the reason the unmount failed.
    int saved = errno;
    if (!kill_allowed || kill_processes_with_opened_files(path, exempt) == -1) {
      errno = saved;
      break;
    }
    errno = saved;
  }
  TW_ERROR("giving up on unmount %s (%s)", path, strerror(errno));
  return -1;
}

// Succeeds when no holder is found. Fails if /proc cannot be opened or an exempt process holds the
// path; holders listed before that process have been signalled by then.
int kill_processes_with_opened_files(const char* path, const std::vector<pid_t>& exempt) {
  std::string proc = machine_path("/proc");
  DIR* d = opendir(proc.c_str());
  if (!d) {
    TW_ERROR("opendir failed");
    return -1;
  }
  int result = 0;
  while (dirent* e = readdir(d)) {
    // Nine digits at most keep the value within an int: 999999999 is below 2147483647.
    if (!all_digits(e->d_name) || strlen(e->d_name) > 9) continue;
    pid_t pid = static_cast<pid_t>(atoi(e->d_name));
    std::string dir = proc + "/" + e->d_name;
    std::string name = process_name(dir);
    std::string what;
    hold_kind kind = find_hold(dir, path, &what);
    switch (kind) {
      case hold_kind::none:
        // Inside the switch, continue goes on with the next /proc entry, while break leads to the
        // exemption check and the kill.
        continue;
      case hold_kind::fd:
        TW_WARN("process fd : '%s' (%d) has open file '%s'", name.c_str(), pid, what.c_str());
        break;
      case hold_kind::maps:
        TW_WARN("process maps : '%s' (%d) has open file '%s'", name.c_str(), pid, what.c_str());
        break;
      case hold_kind::cwd:
        TW_WARN("process '%s' (%d) has cwd within '%s'", name.c_str(), pid, path);
        break;
      case hold_kind::root:
        TW_WARN("process '%s' (%d) has chroot within '%s'", name.c_str(), pid, path);
        break;
      case hold_kind::exe:
        TW_WARN("process '%s' (%d) has executable within '%s'", name.c_str(), pid, path);
        break;
    }
    if (std::find(exempt.begin(), exempt.end(), pid) != exempt.end()) {
      // TW_ERROR prints the current errno, so EBUSY is set first to give the message a fitting
      // reason.
      errno = EBUSY;
      TW_ERROR("find excepted process '%s' %d", name.c_str(), pid);
      result = -1;
      break;
    }
    TW_WARN("sending SIGKILL to process '%s' %d", name.c_str(), pid);
    machine_kill(pid, SIGKILL);
  }
  closedir(d);
  return result;
}

// Uses the same test as the killing round but sends no signal and exempts nobody, so this process
// counts as a holder too. Stops at the first match; an unreadable /proc gives false.
bool any_process_holds(const char* path) {
  DIR* d = opendir(machine_path("/proc").c_str());
  if (!d) return false;
  bool held = false;
  while (!held) {
    dirent* e = readdir(d);
    if (!e) break;
    if (!all_digits(e->d_name)) continue;
    std::string what;
    held = find_hold(machine_path("/proc") + "/" + e->d_name, path, &what) != hold_kind::none;
  }
  closedir(d);
  return held;
}

int remount_all_volume(fstab_config& config) {
  for (int i = 0; i < config.order_count; ++i) {
    const volume_entry& v = config.ordered(i);
    if (v.policy_record.remount == 0) continue;
    TW_TRACE("try to mount '%s'\n", v.mount_point.c_str());
    // A failed mount is logged by do_mount and does not stop the loop; the function returns 0
    // regardless.
    mount_volume(v);
  }
  return 0;
}

void print_mounted() {
  FILE* f = fopen(machine_path("/proc/mounts").c_str(), "re");
  if (!f) {
    TW_ERROR("error opening /proc/mounts");
    return;
  }
  char line[kLineMax];
  while (fgets(line, sizeof line, f)) {
    size_t n = strlen(line);
    if (n) line[n - 1] = '\0';
    TW_MTRACE("%s\n", line);
  }
  fclose(f);
}

// The outputs are written after the last check has passed, so a failure leaves them untouched. A
// null output pointer is skipped.
int get_disk_info(const char* path, uint64_t* byte_size, uint32_t* sector_size,
                  uint32_t* sector_count) {
  int fd = open_device(path, O_RDWR);
  if (fd < 0) {
    TW_ERROR("Could not open device '%s'.", path);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) < 0) {
    TW_ERROR("Could not stat file '%s'.", path);
    close(fd);
    return -1;
  }
  // For a regular file these values stand: its length and 512-byte sectors. A block device does
  // not report its capacity in st_size, so both are replaced below.
  uint64_t bytes = static_cast<uint64_t>(st.st_size);
  uint32_t sector = 512;
  if (S_ISBLK(st.st_mode)) {
    // A sector size of zero is refused because the sector count divides by it.
    if (machine_block_sector_size(fd, &sector) < 0 || sector == 0) {
      TW_ERROR("Could not get sector size.");
      close(fd);
      return -1;
    }
    if (machine_block_size64(fd, &bytes) < 0) {
      TW_ERROR("Could not get block device size.");
      close(fd);
      return -1;
    }
  }
  close(fd);
  if (byte_size) *byte_size = bytes;
  if (sector_size) *sector_size = sector;
  // Counts whole sectors: 1300 bytes with 512-byte sectors give 2.
  if (sector_count) *sector_count = static_cast<uint32_t>(bytes / sector);
  return 0;
}

}  // namespace tolvu
