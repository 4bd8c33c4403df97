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
//     $ROOT/proc/<pid> (the process is gone);
//   - a device whose path is a line of $ROOT/sim/bad-blocks does not keep what is written: after
//     every flush its first byte reads back as 0xEE;
//   - TOLVU4IMG_STOP_AFTER=N ends the process with status 2 (as the watchdog does) right after
//     the N-th write step, as a power loss would; every step is traced with its number.
// Paths given on the command line (archive, section file) are used as they are; paths from the
// section file are resolved beneath the root.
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

// Opens a path named by the section file (a device, or a mount point with O_DIRECTORY) without
// following a symbolic link in any component and refusing ".." components (EXDEV); under a root
// the resolution stays beneath it. openat2 where the kernel has it, else component by component.
// Unless O_PATH is given the open does not block (O_NONBLOCK, still set on the descriptor), so a
// FIFO planted under the name cannot hold the writer.
int open_config_path(const std::string& path, int flags, mode_t mode = 0);

// Opens a device named by the section file (as open_config_path) that must be a block device or
// a regular file. The one link followed is a partition name, "/dev/block/by-name/<name>" or
// "/dev/block/platform/<host>/by-name/<name>" (the host one or more components), and only to a
// block device node directly in /dev/block (under a root a regular file stands for it), given as
// "/dev/block/<node>" or relative to the link's folder ("../<node>", "../../../<node>", ...).
// -1 with errno otherwise.
int open_device(const std::string& path, int flags);

// Makes what was written through fd durable and drops its cached pages, so that later reads come
// from the device: fsync, and BLKFLSBUF for a block device.
int machine_flush_device(int fd, const std::string& path);

// Marks the end of one write step of an update (a device or status-file write that has been
// flushed); see TOLVU4IMG_STOP_AFTER above.
void machine_write_step(const char* what);

// For in-process tests: resolve component by component, as on kernels without openat2.
void machine_walk_components_for_testing(bool walk);

}  // namespace tolvu
