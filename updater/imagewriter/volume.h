// Volumes: mount state, unmounting with process killing, remounting and device sizes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolvu {

struct fstab_config;
struct volume_entry;

int do_mount(const char* source, const char* target, const char* fs_type, unsigned long flags,
             const void* data);
int mount_volume(const volume_entry& volume);
// 1 when /proc/mounts lists the path as a mount point or a device.
int is_mounted(const char* path);
int unmount_volume(const volume_entry& volume);
// Unmounts, killing the processes that hold files under the path when allowed. The processes
// in `exempt` are never killed: finding one of them as a holder makes the unmount give up.
int do_unmount(const char* path, bool kill_allowed, const std::vector<pid_t>& exempt);
int kill_processes_with_opened_files(const char* path, const std::vector<pid_t>& exempt);
// The image writer itself, the recovery environment that started it, and init.
std::vector<pid_t> default_exempt_pids();
int remount_all_volume(fstab_config& config);
void print_mounted();

// Byte size and sector size of a block device; for a regular file its length and 512.
// Outputs may be null.
int get_disk_info(const char* path, uint64_t* byte_size, uint32_t* sector_size,
                  uint32_t* sector_count);

// A file lies under a mount path (at least 2 characters): "/system" covers "/system" and
// "/system/bin/sh" but not "/systemx".
bool path_under(const std::string& file, const std::string& mount_path);
// True when some process of /proc holds a file, mapping, cwd, root or executable under path.
bool any_process_holds(const char* path);

}  // namespace tolvu
