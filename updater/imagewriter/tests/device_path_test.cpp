// Paths from the section file never lead outside through links or "..": devices and the status
// mount point, through the real program and through both path resolvers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "machine.h"
#include "test_support.h"

namespace tolvu {
namespace {

using fixtures::section_volume;
using testsupport::program_machine;
using testsupport::run_program;
using testsupport::slurp;
using testsupport::spit;

namespace fs = std::filesystem;

// One way of naming a device and whether it may reach the partition. setup adds the folders and
// links to a machine that already has the partition, and is null when the path alone makes the
// case. BothResolversAgree reads written as "the open succeeds".
struct path_case {
  const char* name;
  const char* device;  // as the section file names it
  std::function<void(program_machine&)> setup;
  bool written;  // to /dev/block/mmcblk0p5
};

// "outside" is a file of the test folder, beside (not under) the machine's root.
const path_case kCases[] = {
    {"by-name folder is a link elsewhere", "/dev/block/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.dir.file("elsewhere"));
       fs::create_symlink(m.dir.file("elsewhere"), m.at("/dev/block/by-name"));
       // A file with the right name waits behind the link, so following it would succeed and the
       // change of content would show.
       spit(m.dir.file("elsewhere/boot"), "outside");
     },
     false},
    {"device path climbing out of the root", "/../outside", nullptr, false},
    {"device path climbing and coming back", "/dev/block/../block/mmcblk0p5", nullptr, false},
    {"by-name link leading out of /dev/block", "/dev/block/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/by-name"));
       fs::create_symlink(m.dir.file("outside"), m.at("/dev/block/by-name/boot"));
     },
     false},
    {"by-name link to another link", "/dev/block/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/by-name"));
       // The first link resolves to /dev/block/alias, a name directly in /dev/block, so the
       // refusal has to come from what alias is: a link to the outside file.
       fs::create_symlink("../alias", m.at("/dev/block/by-name/boot"));
       fs::create_symlink(m.dir.file("outside"), m.at("/dev/block/alias"));
     },
     false},
    {"by-name link into a sub-folder", "/dev/block/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/by-name"));
       fs::create_directories(m.at("/dev/block/sub"));
       // The target exists, so the open is not refused for a missing file but because the link
       // ends in a folder below /dev/block and not in /dev/block itself.
       spit(m.at("/dev/block/sub/mmcblk0p5"), "");
       fs::create_symlink("/dev/block/sub/mmcblk0p5", m.at("/dev/block/by-name/boot"));
     },
     false},
    {"by-name link to a partition (absolute)", "/dev/block/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/by-name"));
       // The target is written as the machine sees it, without the test folder in front. It has to
       // be resolved from the machine's root; taken from the real root it would name a device of
       // the computer running the test.
       fs::create_symlink("/dev/block/mmcblk0p5", m.at("/dev/block/by-name/boot"));
     },
     true},
    {"by-name link to a partition (relative)", "/dev/block/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/by-name"));
       // Counted from the by-name folder, one step up is /dev/block, so this names the same
       // partition as the absolute link.
       fs::create_symlink("../mmcblk0p5", m.at("/dev/block/by-name/boot"));
     },
     true},
    // The host controller's own by-name folder, as recovery tables usually name partitions.
    {"platform by-name link to a partition (absolute)",
     "/dev/block/platform/msm_sdcc.1/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/platform/msm_sdcc.1/by-name"));
       fs::create_symlink("/dev/block/mmcblk0p5",
                          m.at("/dev/block/platform/msm_sdcc.1/by-name/boot"));
     },
     true},
    {"platform by-name link to a partition (relative)",
     "/dev/block/platform/msm_sdcc.1/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/platform/msm_sdcc.1/by-name"));
       // Three steps up from by-name pass msm_sdcc.1 and platform and end in /dev/block.
       fs::create_symlink("../../../mmcblk0p5",
                          m.at("/dev/block/platform/msm_sdcc.1/by-name/boot"));
     },
     true},
    {"platform by-name link below a two-part host",
     "/dev/block/platform/soc/7824900.sdhci/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/platform/soc/7824900.sdhci/by-name"));
       // The host has two folders here, soc and 7824900.sdhci, so four steps are needed to reach
       // /dev/block. The number of steps that is right depends on the depth of the by-name folder.
       fs::create_symlink("../../../../mmcblk0p5",
                          m.at("/dev/block/platform/soc/7824900.sdhci/by-name/boot"));
     },
     true},
    {"platform by-name link climbing too little", "/dev/block/platform/msm_sdcc.1/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/platform/msm_sdcc.1/by-name"));
       // One step up ends in the host's folder, where a file with the partition's name is placed
       // so that a wrong resolution would find something to open.
       spit(m.at("/dev/block/platform/msm_sdcc.1/mmcblk0p5"), "");
       fs::create_symlink("../mmcblk0p5", m.at("/dev/block/platform/msm_sdcc.1/by-name/boot"));
     },
     false},
    {"platform by-name link climbing out of /dev/block",
     "/dev/block/platform/msm_sdcc.1/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/platform/msm_sdcc.1/by-name"));
       // One step more than the three that reach /dev/block: the target is /dev/outside, still
       // below the machine's root but no longer in the device folder.
       fs::create_symlink("../../../../outside",
                          m.at("/dev/block/platform/msm_sdcc.1/by-name/boot"));
     },
     false},
    {"platform by-name link leading out of /dev/block",
     "/dev/block/platform/msm_sdcc.1/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.at("/dev/block/platform/msm_sdcc.1/by-name"));
       fs::create_symlink(m.dir.file("outside"),
                          m.at("/dev/block/platform/msm_sdcc.1/by-name/boot"));
     },
     false},
    {"platform host folder is a link", "/dev/block/platform/msm_sdcc.1/by-name/boot",
     [](program_machine& m) {
       fs::create_directories(m.dir.file("elsewhere/by-name"));
       fs::create_directories(m.at("/dev/block/platform"));
       fs::create_symlink(m.dir.file("elsewhere"), m.at("/dev/block/platform/msm_sdcc.1"));
       // The last link is a good one, naming the partition itself. Only the host folder on the way
       // is a link, and that alone has to stop the open.
       fs::create_symlink("/dev/block/mmcblk0p5", m.dir.file("elsewhere/by-name/boot"));
     },
     false},
    {"by-name folder without a host", "/dev/block/platform/by-name/boot",
     [](program_machine& m) {
       // The link names the right partition, but by-name stands directly under platform with no
       // host folder between, and that form of path is refused.
       fs::create_directories(m.at("/dev/block/platform/by-name"));
       fs::create_symlink("/dev/block/mmcblk0p5", m.at("/dev/block/platform/by-name/boot"));
     },
     false},
};

// Runs the real program once for each case and looks at what changed on disk as well as at the
// exit status. A path with ".." is refused even where it would come back to the right partition.
TEST(DevicePath, LinksAndClimbingNeverLeadOutside) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    program_machine m({{c.device, "retry", "/boot", "emmc", "boot.img", "boot", "", {}}},
                      "boot.img");
    spit(m.dir.file("outside"), "outside");
    m.device("/dev/block/mmcblk0p5");
    // The partition and the outside file exist before the links are made, so a link that is
    // followed finds a real file at its end.
    if (c.setup) c.setup(m);
    fixtures::write_tar(m.archive, {{"boot.img", "new boot image"}});
    auto r = run_program(m.root(), m.args(""));
    EXPECT_EQ(r.status, c.written ? 0 : 2) << r.err;
    EXPECT_EQ(slurp(m.dir.file("outside")), "outside");
    // Only the first case creates this file; the case of the linked host folder puts its boot
    // entry one folder deeper.
    if (fs::exists(m.dir.file("elsewhere/boot"))) {
      EXPECT_EQ(slurp(m.dir.file("elsewhere/boot")), "outside");
    }
    // The partition starts empty and has to stay so in the refused cases: a refusal must not fall
    // back to some other way of finding it.
    EXPECT_EQ(slurp(m.at("/dev/block/mmcblk0p5")), c.written ? "new boot image" : "");
  }
}

TEST(DevicePath, StatusMountPointThatIsALinkIsNotWrittenThrough) {
  // The volume is marked crital here, not retry as above, because the status file is what this
  // test is about.
  program_machine m({{"/dev/block/boot", "crital", "/boot", "emmc", "boot.img", "boot", "", {}}},
                    "boot.img");
  m.device("/dev/block/boot");
  // create_symlink fails where something already exists, so the folder has to go before the link
  // can take its place.
  fs::remove_all(m.at("/param"));
  fs::create_directories(m.dir.file("elsewhere"));
  fs::create_symlink(m.dir.file("elsewhere"), m.at("/param"));
  fixtures::write_tar(m.archive, {{"boot.img", "new boot image"}});
  auto r = run_program(m.root(), m.args(""));
  EXPECT_NE(r.err.find("failed to write status"), std::string::npos) << r.err;
  // The message alone would not prove that nothing was written, so the link's target is checked
  // too, including for a temporary file left behind.
  EXPECT_TRUE(fs::is_empty(m.dir.file("elsewhere")));
}

// The same paths opened in-process, by openat2 and by the walk of kernels without it.
TEST(DevicePath, BothResolversAgree) {
  // Each case gets a new machine for each resolver, so neither pass sees links left by the other.
  for (bool walk : {false, true}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (walk ? " (walk)" : " (openat2)"));
      program_machine m({}, "");
      spit(m.dir.file("outside"), "outside");
      m.device("/dev/block/mmcblk0p5");
      if (c.setup) c.setup(m);
      machine_set_root_for_testing(m.root());
      machine_walk_components_for_testing(walk);
      int fd = open_device(c.device, O_RDONLY);
      // errno is saved at once, since the calls that follow may change it before the message is
      // built.
      int error = errno;
      // Both settings are global to the process. They are put back before the checks because a
      // failing ASSERT leaves the function and would pass them on to later tests.
      machine_walk_components_for_testing(false);
      machine_set_root_for_testing("");
      EXPECT_EQ(fd >= 0, c.written) << strerror(error);
      if (fd < 0) continue;
      struct stat opened, partition;
      ASSERT_EQ(fstat(fd, &opened), 0);
      ASSERT_EQ(stat(m.at("/dev/block/mmcblk0p5").c_str(), &partition), 0);
      // A successful open is not enough: the same inode shows that the descriptor is the partition
      // itself and not another file with its name.
      EXPECT_EQ(opened.st_ino, partition.st_ino);
      close(fd);
    }
  }
}

}  // namespace
}  // namespace tolvu
