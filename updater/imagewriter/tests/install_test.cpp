// The installation sequence, the boot status file and the doubled boot loader, on a simulated
// machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "fixture_writers.h"
#include "fstab_config.h"
#include "install.h"
#include "machine.h"
#include "recovery_pipe.h"
#include "test_support.h"

namespace tolvu {
namespace {

using fixtures::section_volume;
using fixtures::tar_member;
using testsupport::slurp;
using testsupport::spit;

// What one simulated installation returned and printed. The -99 stands until the writer runs, so a
// volume table that did not parse cannot be mistaken for one of the results the tests expect (-1,
// 0, 1, 2 and 4).
struct install_run {
  bool configured = false;
  int result = -99;
  std::string lines;
  std::string err;
};

// A simulated phone whose device paths and /param resolve under its own temporary folder. The root
// is one setting for the whole process: the constructor points it at this machine and the
// destructor clears it. When two machines are alive, the one built last receives the writes.
struct machine : testsupport::fake_machine {
  machine() {
    machine_set_root_for_testing(root());
    std::filesystem::create_directories(at("/param"));
    device("/dev/block/param");
  }
  ~machine() { machine_set_root_for_testing(""); }

  // Runs one update from start to end: packs the members into a tar, writes a volume table and
  // parses it back, then hands both to the installer. Going through the real parser means the
  // tests also cover how policies and action keys are read.
  install_run install(const std::vector<tar_member>& members,
                      const std::vector<section_volume>& vols, const std::string& order) {
    std::string tar = dir.file("a.tar");
    fixtures::write_tar(tar, members);
    std::vector<section_volume> all = vols;
    // The status volume is added to whatever table the test gives, because an installation with a
    // critical volume stops with 2 when the table has none. A test of that case has to build its
    // table by hand.
    all.push_back({"/dev/block/param",
                   "retry",
                   "/param",
                   "emmc",
                   "param.img",
                   "param",
                   "",
                   {"action_command=param"}});
    spit(dir.file("fstab"), fixtures::section_file(all, {"retry=5", "order=" + order}));
    install_run r;
    FILE* f = fopen(dir.file("fstab").c_str(), "r");
    fstab_config config;
    // Capturing starts before the table is parsed, so complaints of the parser and of the
    // installer both end up in err, and a failed ASSERT on configured can print the reason.
    testing::internal::CaptureStderr();
    r.configured = fstab_establish(f, &config);
    fclose(f);
    FILE* lines = tmpfile();
    set_recovery_stream_for_testing(lines);
    if (r.configured) {
      int fd = open(tar.c_str(), O_RDONLY);
      r.result = write_image_from_order_listed_for_disks(fd, 0, config, nullptr);
      close(fd);
    }
    r.err = testing::internal::GetCapturedStderr();
    // The installer's stream is taken back before the file is closed, so that no later run writes
    // to a closed stream. The rewind is needed too: a stream just written to must be repositioned
    // before it is read.
    set_recovery_stream_for_testing(nullptr);
    rewind(lines);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, lines)) > 0) r.lines.append(buf, n);
    fclose(lines);
    return r;
  }
  std::string status() const { return slurp(at("/param/wqz_status")); }
};

// One name gives the whole entry: "a" becomes device /dev/block/a, mount point /a, image a.img and
// tag a, without a second device. The tests' order lists use either the image name or the tag. The
// default policy's spelling is the one the critical-volume tests here depend on.
section_volume vol(const std::string& name, const std::string& policy = "crital",
                   std::vector<std::string> keys = {}) {
  return {"/dev/block/" + name, policy, "/" + name, "emmc",
          name + ".img",        name,   "",         std::move(keys)};
}

TEST(Install, MissingImageIsSkippedAndTheRestWritten) {
  machine m;
  for (const char* d : {"a", "b", "c"}) m.device(std::string("/dev/block/") + d);
  install_run r = m.install({{"a.img", "AAAA"}, {"c.img", "CCCC"}}, {vol("a"), vol("b"), vol("c")},
                            "a.img,b.img,c.img");
  ASSERT_TRUE(r.configured) << r.err;
  EXPECT_EQ(r.result, 0) << r.err;
  EXPECT_EQ(slurp(m.at("/dev/block/a")), "AAAA");
  // The volume is critical by default, yet an image absent from the archive is no failure: its
  // partition stays empty, the run still returns 0 and the status still reaches "COMP".
  EXPECT_EQ(slurp(m.at("/dev/block/b")), "");
  EXPECT_EQ(slurp(m.at("/dev/block/c")), "CCCC");
  EXPECT_NE(r.err.find("Not found 'b.img'"), std::string::npos);
  EXPECT_NE(r.lines.find("ui_print Installing image 'a.img'...\n"), std::string::npos);
  EXPECT_EQ(r.lines.find("Installing image 'b.img'"), std::string::npos);
  EXPECT_EQ(m.status(), "COMP");
  struct stat st;
  ASSERT_EQ(stat(m.at("/param/wqz_status").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(m.mounts().find("/param"), std::string::npos);  // mounted for the status only
}

// The damaged image's first block reaches the partition before its checksum fails it.
TEST(Install, FailedCriticalImageKeepsStartedAndStops) {
  machine m;
  for (const char* d : {"a", "b"}) m.device(std::string("/dev/block/") + d);
  // The chunk itself is well formed and crc(1) puts a wrong checksum on the image, so the error
  // shows up late, with data already on the partition. That is why the status has to stay "STAR".
  std::string damaged = fixtures::sparse_writer().raw(std::string(4096, 'x')).crc(1).image();
  install_run r = m.install({{"a.img", damaged}, {"b.img", "BBBB"}},
                            {vol("a", "crital", {"action_command=ext4"}), vol("b")}, "a,b");
  ASSERT_TRUE(r.configured) << r.err;
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(m.status(), "STAR");
  EXPECT_NE(r.lines.find("ui_print Failed to write image 'a.img'.\n"), std::string::npos);
  // The second image is intact, so an empty partition here shows that the run stopped at the first
  // failure.
  EXPECT_EQ(slurp(m.at("/dev/block/b")), "");
}

TEST(Install, ResultsOfTheRun) {
  struct row {
    const char* name;
    std::vector<section_volume> vols;
    bool with_param;
    int want;
  };
  // In the second row a.img fits and comes first, but small.img has 7 bytes for a device of 2, so
  // the run is refused with 2. In the last row the entry for b has the boot-loader action but no
  // second device to hold the other copy.
  const row rows[] = {
      {"kzq image among the written: 4",
       {vol("a", "retry", {"action_command=kzq"}), vol("b")},
       true,
       4},
      {"over-size image: 2, refused before anything is written", {vol("a"), vol("small")}, true, 2},
      {"boot loader without second device last: -1",
       {vol("a"), vol("b", "retry", {"action_command=vemo3"})},
       true,
       -1},
  };
  for (const auto& r : rows) {
    machine m;
    m.device("/dev/block/a");
    m.device("/dev/block/b");
    m.device("/dev/block/small", 2);
    std::string order;
    // The list keeps a comma at its end, as in "a.img,b.img,", and the parser must accept it.
    // Images that are in the archive but not in the row's order, such as small.img in the first
    // row, are not part of that run.
    for (const auto& v : r.vols) order += v.image + ",";
    install_run run =
        m.install({{"a.img", "AAAA"}, {"b.img", "BBBB"}, {"small.img", "too big"}}, r.vols, order);
    ASSERT_TRUE(run.configured) << r.name << run.err;
    EXPECT_EQ(run.result, r.want) << r.name << "\n" << run.err;
  }
}

// The steps of machine::install are repeated here because that method adds the /param volume,
// whose absence is the point of this test.
TEST(Install, CriticalVolumeWithoutStatusVolumeStopsWithTwo) {
  machine m;
  m.device("/dev/block/a");
  spit(m.dir.file("a.tar"), fixtures::make_tar({{"a.img", "AAAA"}}));
  spit(m.dir.file("fstab"), fixtures::section_file({vol("a")}, {"retry=5", "order=a"}));
  FILE* f = fopen(m.dir.file("fstab").c_str(), "r");
  fstab_config config;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(fstab_establish(f, &config));
  fclose(f);
  int fd = open(m.dir.file("a.tar").c_str(), O_RDONLY);
  EXPECT_EQ(write_image_from_order_listed_for_disks(fd, 0, config, nullptr), 2);
  close(fd);
  // The text is not used, but the call must be made: it ends the capture, and gtest aborts if
  // another capture starts while one is open.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(slurp(m.at("/dev/block/a")), "");
}

TEST(Install, LinksAndOddFilesAreNotWrittenThrough) {
  machine m;
  std::string victim = m.dir.file("victim");
  spit(victim, "precious");
  // The partition's path leads to an ordinary file outside the device folder. Following the link
  // would overwrite that file, so the run must fail with 2 and leave its content as it was.
  std::filesystem::create_symlink(victim, m.at("/dev/block/a"));
  install_run r = m.install({{"a.img", "AAAA"}}, {vol("a", "retry")}, "a");
  EXPECT_EQ(r.result, 2);
  EXPECT_EQ(slurp(victim), "precious");

  // A status file planted as a link is not followed either.
  machine m2;
  // Building m2 moved the process-wide root to its folder, so nothing may be installed on m from
  // here on.
  m2.device("/dev/block/b");
  std::filesystem::create_symlink(victim, m2.at("/param/wqz_status"));
  install_run r2 = m2.install({{"b.img", "BBBB"}}, {vol("b")}, "b");
  EXPECT_EQ(slurp(victim), "precious");
  EXPECT_NE(r2.err.find("failed to write status"), std::string::npos) << r2.err;
}

using testsupport::boot_copy;

// One starting state of the two copies and what must be left of it. A copy counts as new when its
// first byte is 'N', the letter given to the image, while the old copies carry 'a' and 'b'.
struct boot_case {
  const char* name;
  bool a_signed, b_signed, image_signed;
  int want_result;
  bool want_a_new, want_b_new;
  bool want_a_sig, want_b_sig;  // after the run
};

TEST(BootLoader, WrittenToTheInactiveCopyAndOldSignatureClearedLast) {
  const boot_case cases[] = {
      {"A active: B written, A cleared", true, false, true, 0, false, true, false, true},
      {"B active: A written, B cleared", false, true, true, 0, true, false, true, false},
      {"none active: A written, B cleared", false, false, true, 0, true, false, true, false},
      {"image without signature: A keeps its signature", true, false, false, 2, false, true, true,
       false},
  };
  for (const auto& c : cases) {
    machine m;
    m.device("/dev/block/bootA", 0, boot_copy('a', c.a_signed));
    m.device("/dev/block/bootB", 0, boot_copy('b', c.b_signed));
    std::string image = boot_copy('N', c.image_signed);
    section_volume v = vol("boot", "crital", {"action_command=vemo3"});
    v.device = "/dev/block/bootA";
    v.second_device = "/dev/block/bootB";
    install_run r = m.install({{"boot.img", image}}, {v}, "boot");
    ASSERT_TRUE(r.configured) << c.name << r.err;
    EXPECT_EQ(r.result, c.want_result) << c.name << "\n" << r.err;
    std::string a = slurp(m.at("/dev/block/bootA")), b = slurp(m.at("/dev/block/bootB"));
    EXPECT_EQ(a[0] == 'N', c.want_a_new) << c.name;
    EXPECT_EQ(b[0] == 'N', c.want_b_new) << c.name;
    EXPECT_EQ(a.compare(kSignatureOffset, 4, "QRTX") == 0, c.want_a_sig) << c.name;
    EXPECT_EQ(b.compare(kSignatureOffset, 4, "QRTX") == 0, c.want_b_sig) << c.name;
    // The signature window is written as zeros and signed only once the copy is verified.
    std::string unsigned_image = image;
    // For a signed image the expected copy is the image itself, signature included. For the
    // unsigned one the four bytes at the signature's place must be zero whatever the image held
    // there, so the expected content is adjusted first.
    if (!c.image_signed) unsigned_image.replace(kSignatureOffset, 4, std::string(4, '\0'));
    if (c.want_b_new) {
      EXPECT_TRUE(b == unsigned_image) << c.name;
    }
    if (c.want_a_new) {
      EXPECT_TRUE(a == image) << c.name;
    }
    // This holds for the first row alone: A was active, was not rewritten and has lost its
    // signature. The four bytes must be zeros, not just something other than the mark.
    if (c.want_a_sig == false && !c.want_a_new) {
      EXPECT_EQ(a.compare(kSignatureOffset, 4, std::string(4, '\0')), 0);
    }
  }
}

TEST(BootLoader, FailedCopyIsRetriedOnTheOtherOnlyWhenThatOneIsNotActive) {
  {
    SCOPED_TRACE("A active, B cannot be opened: A is the only good copy and is left alone");
    machine m;
    m.device("/dev/block/bootA", 0, boot_copy('a', true));
    // A directory at the device's path makes opening copy B for writing fail. Retrying on A would
    // risk the one copy the phone can start from, so the run gives up with 2 and A must be
    // unchanged to the last byte.
    std::filesystem::create_directories(m.at("/dev/block/bootB"));
    section_volume v = vol("boot", "retry", {"action_command=vemo3"});
    v.device = "/dev/block/bootA";
    v.second_device = "/dev/block/bootB";
    install_run r = m.install({{"boot.img", boot_copy('N', true)}}, {v}, "boot");
    EXPECT_EQ(r.result, 2) << r.err;
    EXPECT_NE(r.err.find("Can't not write bootloader for vemie (/dev/block/bootB)"),
              std::string::npos);
    EXPECT_TRUE(slurp(m.at("/dev/block/bootA")) == boot_copy('a', true));
  }
  {
    SCOPED_TRACE("none active, A does not keep what is written: B written and signed");
    machine m;
    m.device("/dev/block/bootA", 0, boot_copy('a', false));
    // With neither copy signed, A is tried first. It must stay unsigned after losing its data, or
    // the phone could start a broken loader; B may take the retry because it was not active
    // either.
    spit(m.at("/sim/bad-blocks"), "/dev/block/bootA\n");
    m.device("/dev/block/bootB", 0, boot_copy('b', false));
    section_volume v = vol("boot", "retry", {"action_command=vemo3"});
    v.device = "/dev/block/bootA";
    v.second_device = "/dev/block/bootB";
    install_run r = m.install({{"boot.img", boot_copy('N', true)}}, {v}, "boot");
    EXPECT_EQ(r.result, 0) << r.err;
    EXPECT_NE(r.err.find("Can't not write bootloader for vemie (/dev/block/bootA)"),
              std::string::npos);
    EXPECT_TRUE(slurp(m.at("/dev/block/bootB")) == boot_copy('N', true));
    EXPECT_NE(slurp(m.at("/dev/block/bootA")).compare(kSignatureOffset, 4, "QRTX"), 0);
  }
}

// The writer is called directly, with the volume and entry filled in by hand. Both copies start
// unsigned, so A is the first target and B would be open to a retry, which makes an untouched B
// meaningful.
TEST(BootLoader, ImageWhoseDataCannotBeReadIsNotTriedOnTheOtherCopy) {
  // The archive ends halfway through the image (as a read error of the medium holding it would
  // end it): a fault of the image, so the second copy keeps what it holds.
  machine m;
  m.device("/dev/block/bootA", 0, boot_copy('a', false));
  m.device("/dev/block/bootB", 0, boot_copy('b', false));
  const std::string image = boot_copy('N', true);
  const std::string tar = fixtures::make_tar({{"boot.img", image}}, false);
  // The 512 bytes are the tar header, which still announces the full size, and half of the data
  // follows it. The entry's offset and the lseek below both point just past that header.
  spit(m.dir.file("cut.tar"), tar.substr(0, 512 + image.size() / 2));
  volume_entry volume;
  volume.image = volume.tag = "boot.img";
  volume.device = "/dev/block/bootA";
  volume.second_device = "/dev/block/bootB";
  volume.policy_record.flags = kKeyVemo3;
  image_entry entry;
  entry.name = "boot.img";
  entry.size = image.size();
  entry.offset = 512;
  int fd = open(m.dir.file("cut.tar").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 512, SEEK_SET), 512);
  testing::internal::CaptureStderr();
  int result = write_image2boot_for_vemo(fd, &volume, 0, nullptr, entry);
  std::string err = testing::internal::GetCapturedStderr();
  close(fd);
  EXPECT_EQ(result, 1) << err;
  EXPECT_NE(err.find("archive ends"), std::string::npos) << err;
  EXPECT_EQ(err.find("Give up to write bootloader"), std::string::npos) << err;
  EXPECT_TRUE(slurp(m.at("/dev/block/bootB")) == boot_copy('b', false));
  // A may hold half of the new loader by now, so it must not carry a signature.
  EXPECT_NE(slurp(m.at("/dev/block/bootA")).compare(kSignatureOffset, 4, "QRTX"), 0);
}

}  // namespace
}  // namespace tolvu
