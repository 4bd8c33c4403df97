// Mount state, unmounting with process killing (on a simulated machine) and device sizes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "fstab_config.h"
#include "machine.h"
#include "test_support.h"
#include "volume.h"

namespace tolvu {
namespace {

using testsupport::fake_machine;

// The root is set for the whole process, so tests using it can't overlap. The base class creates
// the folder before this constructor runs and removes it after this destructor, so the root never
// points at a deleted folder.
struct simulated : fake_machine {
  simulated() { machine_set_root_for_testing(root()); }
  ~simulated() { machine_set_root_for_testing(""); }
};

volume_entry system_volume() {
  volume_entry v;
  v.device = "/dev/block/system";
  v.mount_point = "/system";
  v.fs_type = "ext4";
  return v;
}

// A match has to end at a slash or at the end of the path: "/systemx" shares the prefix but lies
// outside. A trailing slash on the mount path makes no difference, and "/" covers nothing, so a
// root mount can't make every process a holder.
TEST(PathRule, MountPathCoversItselfAndBelow) {
  const std::tuple<const char*, const char*, bool> rows[] = {
      {"/system", "/system", true},
      {"/system/bin/sh", "/system", true},
      {"/systemx", "/system", false},
      {"/system/bin", "/system/", true},
      {"/anything", "/", false},
      {"/sys", "/system", false},
      {"/data/system/x", "/system", false},
  };
  for (const auto& [file, mount, want] : rows)
    EXPECT_EQ(path_under(file, mount), want) << file << " under " << mount;
}

TEST(Unmount, NotMountedTouchesNoProcess) {
  simulated m;
  // This process would count as a holder, but /proc/mounts has no line for /system, so the unmount
  // must succeed before looking for holders.
  m.process(4321, "/system/bin/sh", {{"cwd", "/system"}});
  EXPECT_EQ(is_mounted("/system"), 0);
  EXPECT_EQ(unmount_volume(system_volume()), 0);
  EXPECT_EQ(m.killed(), "");
  // A path that is no mount point counts as unmounted (EINVAL).
  EXPECT_EQ(do_unmount("/nowhere", true, {}), 0);
}

TEST(Unmount, HoldersAreKilledAndTheUnmountRetried) {
  struct row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;
    std::string maps;
    const char* warning;
  };
  // One row for each way a process can keep a mount busy: working directory, open descriptor,
  // mapping, root directory and executable. The open file row puts a harmless descriptor first, so
  // the search has to go past it.
  const row rows[] = {
      {"shell with cwd inside", {{"cwd", "/system/bin"}}, "", "has cwd within '/system'"},
      {"open file",
       {{"fd/3", "/dev/null"}, {"fd/4", "/system/lib/libc.so"}},
       "",
       "has open file '/system/lib/libc.so'"},
      {"mapped file", {}, "7f00-7f10 r-xp 0 08:01 12 /system/lib/libm.so \n", "process maps :"},
      {"chroot", {{"root", "/system"}}, "", "has chroot within"},
      {"executable", {{"exe", "/system/bin/vold"}}, "", "has executable within"},
  };
  for (const auto& r : rows) {
    // A new machine for each row keeps the record of kills and the mount table from carrying over.
    simulated m;
    m.mount_line("/dev/block/system", "/system");
    m.process(4321, "holder", r.links, r.maps);
    // Its directory only shares the prefix "/system", so it must survive.
    m.process(4322, "bystander", {{"cwd", "/systemx"}, {"fd/1", "/data/x"}});
    ASSERT_EQ(is_mounted("/system"), 1);
    // The mount table can be asked by device as well as by mount point.
    ASSERT_EQ(is_mounted("/dev/block/system"), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(unmount_volume(system_volume()), 0) << r.name;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(r.warning), std::string::npos) << r.name << "\n" << err;
    EXPECT_NE(err.find("sending SIGKILL to process 'holder' 4321"), std::string::npos) << r.name;
    // Each line holds a pid and a signal number, 9 being SIGKILL. Comparing the whole record also
    // proves that the bystander 4322 was spared.
    EXPECT_EQ(m.killed(), "4321 9\n") << r.name;
    EXPECT_EQ(is_mounted("/system"), 0) << r.name;
  }
}

TEST(Unmount, ExemptionIsByProcessIdNotByName) {
  simulated m;
  m.mount_line("/dev/block/system", "/system");
  // A process that merely calls itself "recovery" is no exemption.
  m.process(777, "/sbin/fake-recovery", {{"cwd", "/system"}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(unmount_volume(system_volume()), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(m.killed(), "777 9\n");

  // The writer's own process (here: the test) holding a file makes the unmount give up.
  m.mount_line("/dev/block/system", "/system");
  // getpid() puts the test's own pid into the simulated /proc, so the exemption is met by number,
  // whatever the name says.
  m.process(getpid(), "tolvu4img", {{"fd/5", "/system/app.apk"}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(unmount_volume(system_volume()), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("find excepted process"), std::string::npos) << err;
  EXPECT_NE(err.find("failed the unmount '/system'"), std::string::npos) << err;
  // The record still holds just the kill from the first half: the exempt process got no signal.
  EXPECT_EQ(m.killed(), "777 9\n");
  EXPECT_EQ(is_mounted("/system"), 1);
  // Killing not allowed: gives up at once.
  EXPECT_EQ(do_unmount("/system", false, {}), -1);
}

// `order` holds indexes into `volumes`. Neither volume is mounted at the start, so the mount of
// /cache comes from its `remount` flag, and /system, listed in the same order without the flag,
// stays unmounted.
TEST(Remount, VolumesAskingForItAreMountedAgain) {
  simulated m;
  fstab_config c;
  c.volumes = {system_volume(), system_volume()};
  c.volumes[1].mount_point = "/cache";
  c.volumes[1].policy_record.remount = 1;
  c.volume_count = 2;
  c.order_count = 2;
  c.order[0] = 0;
  c.order[1] = 1;
  EXPECT_EQ(remount_all_volume(c), 0);
  EXPECT_EQ(is_mounted("/cache"), 1);
  EXPECT_EQ(is_mounted("/system"), 0);
}

TEST(DiskInfo, RegularFilesBlockDevicesOnlyNoSymlinks) {
  simulated m;
  m.device("/dev/block/part", 3 << 20);
  uint64_t size = 0;
  uint32_t sector = 0, count = 0;
  ASSERT_EQ(get_disk_info("/dev/block/part", &size, &sector, &count), 0);
  // 3 << 20 is 3145728 bytes, which in sectors of 512 gives 6144.
  EXPECT_EQ(size, 3u << 20);
  EXPECT_EQ(sector, 512u);
  EXPECT_EQ(count, 6144u);
  // The link leads to the very file accepted above, so its refusal can only be due to its being a
  // link.
  std::filesystem::create_symlink(m.at("/dev/block/part"), m.at("/dev/block/link"));
  std::filesystem::create_directories(m.at("/dev/block/dir"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_disk_info("/dev/block/link", &size, nullptr, nullptr), -1);
  EXPECT_EQ(get_disk_info("/dev/block/dir", &size, nullptr, nullptr), -1);
  EXPECT_EQ(get_disk_info("/dev/block/none", &size, nullptr, nullptr), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not open device '/dev/block/link'"), std::string::npos) << err;
}

}  // namespace
}  // namespace tolvu
