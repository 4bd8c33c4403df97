// The one seam between the image writer and the machine: mount and unmount calls, signals to
// other processes, block-device requests and the fixed paths (/proc, /dev, mount points).
//
// TOLVU4IMG_ROOT (read once, at first use) names a folder under which every fixed absolute path
// is looked up instead of "/": "/proc/mounts" becomes "$TOLVU4IMG_ROOT/proc/mounts", a device
// "/dev/block/boot" becomes "$TOLVU4IMG_ROOT/dev/block/boot". Under a root the machine is
// simulated and nothing on the real one is mounted, unmounted or signalled:
//   - mount appends "<source> <target> <type> rw 0 0" to $ROOT/proc/mounts;
//   - unmount fails with EINVAL when the target is not listed there, with EBUSY while a process
//     directory of $ROOT/proc holds a file under it, and otherwise drops its line;
//   - a signal to a process appends "<pid> <signal>" to $ROOT/killed and removes
//     $ROOT/proc/<pid> (the process is gone).
// Paths given on the command line (archive, section file) are used as they are.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tolvu {

bool machine_simulated();
// Replaces the root for in-process tests (the environment is read only once).
void machine_set_root_for_testing(const std::string& root);

// The path as the machine sees it: root + path for absolute paths.
std::string machine_path(const std::string& path);

int machine_mount(const char* source, const char* target, const char* fs_type, unsigned long flags,
                  const void* data);
int machine_umount(const char* target);
int machine_kill(pid_t pid, int sig);

// Block-device queries (BLKSSZGET, BLKGETSIZE64).
int machine_block_sector_size(int fd, uint32_t* out);
int machine_block_size64(int fd, uint64_t* out);

// Opens a device named by the section file: the last component must not be a symbolic link
// (O_NOFOLLOW) and the file must be a block device or a regular file. -1 with errno otherwise.
int open_device(const std::string& path, int flags);

}  // namespace tolvu
