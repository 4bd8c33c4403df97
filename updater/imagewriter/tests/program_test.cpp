// The real program as the recovery environment runs it: a pipe descriptor on the command line,
// a simulated machine under TOLVU4IMG_ROOT.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fixture_writers.h"
#include "test_support.h"

namespace tolvu {
namespace {

using fixtures::section_volume;
using testsupport::run_program;
using testsupport::slurp;
using testsupport::spit;

using testsupport::image_bytes;
using testsupport::kKey;
using testsupport::program_machine;

// Whether the process's executable is the program itself rather than an interpreter running it.
bool runs_its_own_image(pid_t pid) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  return ec || exe.filename() == std::filesystem::path(TOLVU4IMG_PROGRAM).filename();
}

section_volume boot_volume() {
  return {"/dev/block/boot", "crital", "/boot", "emmc", "boot.img", "boot", "", {}};
}

TEST(Program, WritesTheImageAndReportsOnThePipe) {
  program_machine m({boot_volume()}, "boot.img");
  m.device("/dev/block/boot");
  std::string image = image_bytes(9 << 20);  // two progress lines at 4 MiB steps
  fixtures::write_tar(m.archive, {{"boot.img", image}});
  m.mount_line("/dev/block/boot", "/boot");
  auto r = run_program(m.root(), m.args(""));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(slurp(m.at("/dev/block/boot")) == image);
  EXPECT_EQ(r.pipe.rfind("rewrite_tolvu_command 3\n", 0), 0u) << r.pipe;
  EXPECT_NE(r.pipe.find("ui_print Installing image 'boot.img'...\n"), std::string::npos) << r.pipe;
  EXPECT_NE(r.pipe.find("reset_progress \nset_progress 0.000000\n"), std::string::npos);
  size_t lines = 0;
  for (size_t at = 0; (at = r.pipe.find("progress 0.", at)) != std::string::npos; ++at) ++lines;
  EXPECT_GE(lines, 3u) << r.pipe;  // two steps and the finish
  EXPECT_EQ(slurp(m.at("/param/wqz_status")), "COMP");
  EXPECT_EQ(m.mounts().find(" /boot "), std::string::npos);  // unmounted before writing
  EXPECT_NE(r.err.find("trace(tolvu4img): tolvu4img_main: result = 0"), std::string::npos);
}

TEST(Program, RetryLimitStopsTheRunWithStarted) {
  struct row {
    int retry;
    int want_status;
    const char* want_status_file;
  };
  for (const row& r : {row{2, 0, "COMP"}, row{3, 2, "STAR"}}) {
    program_machine m({boot_volume()}, "boot.img", 3);
    m.device("/dev/block/boot");
    fixtures::write_tar(m.archive, {{"boot.img", "bootdata"}});
    auto run = run_program(m.root(), m.args("", r.retry));
    EXPECT_EQ(run.status, r.want_status) << run.err;
    EXPECT_EQ(slurp(m.at("/param/wqz_status")), r.want_status_file);
    EXPECT_EQ(run.pipe.rfind("rewrite_tolvu_command " + std::to_string(r.retry + 1) + "\n", 0), 0u);
  }
  // Manual runs send no retry command.
  program_machine m({boot_volume()}, "boot.img");
  m.device("/dev/block/boot");
  fixtures::write_tar(m.archive, {{"boot.img", "bootdata"}});
  auto run = run_program(m.root(), m.args("", 0, 1));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.pipe.find("rewrite_tolvu_command"), std::string::npos);
}

TEST(Program, ArchiveEncipheredByOpensslDecodes) {
  if (system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl not installed";
  program_machine m({boot_volume()}, "boot.img");
  m.device("/dev/block/boot");
  std::string image = image_bytes(300001);
  std::string plain = m.dir.file("plain.tar");
  fixtures::write_tar(plain, {{"boot.img", image}});
  std::string cmd = "openssl enc -aes-128-ecb -nopad -K " + fixtures::key_hex(kKey) + " -in " +
                    plain + " -out " + m.archive;
  ASSERT_EQ(system(cmd.c_str()), 0);
  spit(m.fstab, slurp(m.fstab) + "[boot]\naction_command=chiper\n");
  std::string key = fixtures::key_text(kKey);
  auto r = run_program(m.root(), m.args(key));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(slurp(m.at("/dev/block/boot")) == image);
  EXPECT_EQ(r.err.find(key), std::string::npos);  // the key is never printed
  EXPECT_EQ(r.pipe.find(key), std::string::npos);

  // The same key from a descriptor.
  spit(m.at("/dev/block/boot"), "");
  int kp[2];
  ASSERT_EQ(pipe(kp), 0);
  ASSERT_EQ(write(kp[1], (key + "\n").data(), key.size() + 1),
            static_cast<ssize_t>(key.size() + 1));
  close(kp[1]);
  auto r2 = run_program(m.root(), m.args("fd:" + std::to_string(kp[0])), kp[0]);
  EXPECT_EQ(r2.status, 0) << r2.err;
  EXPECT_TRUE(slurp(m.at("/dev/block/boot")) == image);
}

// Entries of every size against buffers that are and are not whole AES blocks: each output byte
// equals what `openssl enc -d` makes of the same archive.
TEST(Program, EncipheredEntriesAreExactForEveryBufferSize) {
  if (system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl not installed";
  const size_t sizes[] = {1, 15, 16, 17, 995, 1995, 4096 + 5};
  const uint32_t buffers[] = {16, 1000, 4096, 65536};
  kq::testing::TempDir work;
  std::vector<fixtures::tar_member> members;
  std::vector<size_t> offsets;
  size_t at = 0;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::string data = image_bytes(sizes[i] + 64 * i).substr(64 * i);
    members.push_back({"e" + std::to_string(i) + ".img", data});
    offsets.push_back(at + 512);
    at += 512 + (sizes[i] + 511) / 512 * 512;
  }
  ASSERT_TRUE(fixtures::write_tar(work.file("plain.tar"), members));
  std::string k = " -aes-128-ecb -nopad -K " + fixtures::key_hex(kKey);
  ASSERT_EQ(system(("openssl enc" + k + " -in " + work.file("plain.tar") + " -out " +
                    work.file("ciphered.tar"))
                       .c_str()),
            0);
  ASSERT_EQ(system(("openssl enc -d" + k + " -in " + work.file("ciphered.tar") + " -out " +
                    work.file("deciphered.tar"))
                       .c_str()),
            0);
  const std::string reference = slurp(work.file("deciphered.tar"));

  for (uint32_t bs : buffers) {
    std::vector<section_volume> vols;
    std::string order;
    for (size_t i = 0; i < std::size(sizes); ++i) {
      std::string n = "e" + std::to_string(i);
      vols.push_back({"/dev/block/" + n,
                      "retry",
                      "/" + n,
                      "emmc",
                      n + ".img",
                      n,
                      "",
                      {"action_command=chiper", "buffer_size=" + std::to_string(bs)}});
      order += n + ".img,";
    }
    program_machine m(vols, order);
    for (size_t i = 0; i < std::size(sizes); ++i) m.device("/dev/block/e" + std::to_string(i));
    spit(m.archive, slurp(work.file("ciphered.tar")));
    auto r = run_program(m.root(), m.args(fixtures::key_text(kKey)));
    EXPECT_EQ(r.status, 0) << "buffer " << bs;
    for (size_t i = 0; i < std::size(sizes); ++i) {
      std::string got = slurp(m.at("/dev/block/e" + std::to_string(i)));
      EXPECT_TRUE(got == reference.substr(offsets[i], sizes[i]))
          << "entry of " << sizes[i] << " bytes, buffer " << bs << ": " << got.size() << " bytes";
    }
  }
}

// An archive cut right after its last entry's data: enciphered, that entry's last AES block is
// incomplete and its last bytes cannot be deciphered, so the archive is refused before anything
// is written; plain, or cut at the block's end, it is written exactly.
TEST(Program, EncipheredEntryWithoutItsLastWholeBlockIsRefusedBeforeWriting) {
  const std::string first = image_bytes(700);
  const std::string last = image_bytes(995 + 64).substr(64);  // 62 blocks and 3 bytes
  const std::string tar = fixtures::make_tar({{"first.img", first}, {"last.img", last}}, false);
  const size_t last_end = 512 + 1024 + 512 + 995;
  ASSERT_GE(tar.size(), last_end + 13);
  const struct {
    const char* name;
    bool ciphered;
    size_t cut;
    int want_status;
  } cases[] = {
      {"enciphered, cut after the entry's last byte", true, last_end, 2},
      {"enciphered, cut after the entry's last block", true, last_end + 13, 0},
      {"plain, cut after the entry's last byte", false, last_end, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<section_volume> vols;
    for (const char* n : {"first", "last"})
      vols.push_back({std::string("/dev/block/") + n,
                      "retry",
                      std::string("/") + n,
                      "emmc",
                      std::string(n) + ".img",
                      n,
                      "",
                      {"action_command=chiper", "buffer_size=4096"}});
    program_machine m(vols, "first.img,last.img");
    m.device("/dev/block/first");
    m.device("/dev/block/last");
    const std::string archive = c.ciphered ? fixtures::aes_encipher(tar, kKey) : tar;
    spit(m.archive, archive.substr(0, c.cut));
    auto r = run_program(m.root(), m.args(c.ciphered ? fixtures::key_text(kKey) : ""));
    EXPECT_EQ(r.status, c.want_status) << r.err;
    if (c.want_status == 0) {
      EXPECT_TRUE(slurp(m.at("/dev/block/first")) == first);
      EXPECT_TRUE(slurp(m.at("/dev/block/last")) == last);
      continue;
    }
    EXPECT_NE(r.err.find("enciphered entry 'last.img' ends inside a block"), std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(m.at("/dev/block/first")).size(), 0u);
    EXPECT_EQ(slurp(m.at("/dev/block/last")).size(), 0u);
    EXPECT_EQ(r.pipe.find("Installing image"), std::string::npos) << r.pipe;
  }
}

TEST(Program, KeyIsWipedFromTheProcessTable) {
  program_machine m({boot_volume()}, "boot.img");
  m.device("/dev/block/boot");
  ASSERT_EQ(mkfifo(m.archive.c_str(), 0600), 0);  // the open of the archive waits for a writer
  std::string key = fixtures::key_text(kKey);
  std::string cmdline;
  bool interpreted = false;
  auto r = run_program(m.root(), m.args(key), -1, "rewrite_tolvu_command", [&](pid_t pid) {
    cmdline = slurp("/proc/" + std::to_string(pid) + "/cmdline");
    interpreted = !runs_its_own_image(pid);
    int w = open(m.archive.c_str(), O_WRONLY);  // lets the program go on (and fail: no archive)
    close(w);
  });
  if (interpreted) {
    // Under a user-mode emulator (qemu-user) the process table shows the emulator's own copy of
    // the arguments, which the program cannot reach: nothing to check there.
    GTEST_SKIP() << "program runs under an interpreter: its /proc cmdline is the emulator's";
  }
  EXPECT_NE(cmdline.find("recovery-text"), std::string::npos);
  EXPECT_EQ(cmdline.find(key), std::string::npos);
  EXPECT_EQ(cmdline.find(key.substr(0, 8)), std::string::npos);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find(key), std::string::npos);
}

TEST(Program, RefusedStarts) {
  program_machine m({boot_volume()}, "boot.img");
  m.device("/dev/block/boot");
  fixtures::write_tar(m.archive, {{"boot.img", "bootdata"}});
  struct row {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const row rows[] = {
      {"malformed key", m.args("00112233zz"), "malformed key"},
      {"odd key", m.args("001"), "malformed key"},
      {"too few arguments", {"x", "{pipe}", m.archive}, "usage"},
      {"bad descriptor",
       {"x", "99", m.archive, m.fstab, "", "r", "0", "0"},
       "failed open recovery channel 99"},
      {"missing section file",
       {"x", "{pipe}", m.archive, m.dir.file("none"), "", "r", "0", "0"},
       "failed fstab"},
      {"missing archive",
       {"x", "{pipe}", m.dir.file("none"), m.fstab, "", "r", "0", "0"},
       "failed open tar"},
  };
  for (const auto& r : rows) {
    auto run = run_program(m.root(), r.args);
    EXPECT_EQ(run.status, 2) << r.name;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << r.name << "\n" << run.err;
  }
  EXPECT_EQ(slurp(m.at("/dev/block/boot")), "");
}

TEST(Program, RecoveryProcessHoldingTheVolumeIsNeverKilled) {
  program_machine m({boot_volume()}, "boot.img");
  m.device("/dev/block/boot");
  fixtures::write_tar(m.archive, {{"boot.img", "bootdata"}});
  m.mount_line("/dev/block/boot", "/boot");
  m.process(getpid(), "/sbin/recovery", {{"cwd", "/boot"}});  // the program's parent
  m.process(4242, "/system/bin/sh", {{"fd/0", "/boot/log"}});
  auto r = run_program(m.root(), m.args(""));
  EXPECT_EQ(r.status, 2);
  // The scan stops at the exempt holder; whether the shell went first depends on /proc order.
  EXPECT_EQ(m.killed().find(std::to_string(getpid())), std::string::npos);
  EXPECT_NE(r.err.find("giving up on unmount /boot"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(m.at("/dev/block/boot")), "");
}

// A critical system volume holding an earlier image, the status "COMP" of an earlier update.
struct system_machine : program_machine {
  const std::string old_system = std::string(64 << 10, 'o');
  explicit system_machine(std::vector<std::string> keys = {})
      : program_machine({{"/dev/block/system", "crital", "/system", "emmc", "system.img", "system",
                          "", std::move(keys)}},
                        "system.img") {
    device("/dev/block/system", 0, old_system);
    spit(at("/param/wqz_status"), "COMP");
  }
  std::string system() const { return slurp(at("/dev/block/system")); }
  std::string status() const { return slurp(at("/param/wqz_status")); }
};

TEST(Program, StatusThatCannotBeWrittenStopsTheRunBeforeTheDeviceIsOpened) {
  system_machine m;
  std::filesystem::create_directories(m.at("/param/wqz_status.tmp/held"));
  fixtures::write_tar(m.archive, {{"system.img", image_bytes(48 << 10)}});
  auto r = run_program(m.root(), m.args(""));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("failed to write status for changing boot status"), std::string::npos);
  EXPECT_TRUE(m.system() == m.old_system) << "the system was written without the status";
  EXPECT_EQ(m.status(), "COMP");  // still true: the earlier system is whole
  EXPECT_EQ(r.pipe.find("Installing image"), std::string::npos) << r.pipe;
}

// Archives that hold none of the ordered images: nothing is written and the run fails; entries
// that were refused for their type or name are named to the user.
TEST(Program, ArchiveWithoutAnyOrderedImageIsNotAnUpdate) {
  fixtures::tar_member link{"system.img", "", '2'};
  const struct {
    const char* name;
    std::string archive;
    const char* refused;
  } cases[] = {
      {"empty archive", "", nullptr},
      {"1 MiB of zeros", std::string(1 << 20, '\0'), nullptr},
      {"a symbolic link named system.img", fixtures::make_tar({link}),
       "Archive entry 'system.img' refused: not a regular file."},
      {"an entry named ../../system.img", fixtures::make_tar({{"../../system.img", "payload"}}),
       "Archive entry '../../system.img' refused: a name outside the archive's folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    system_machine m;
    spit(m.archive, c.archive);
    auto r = run_program(m.root(), m.args(""));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.pipe.find("ui_print No image of the update is in the archive.\n"),
              std::string::npos)
        << r.pipe;
    if (c.refused) {
      EXPECT_NE(r.pipe.find(std::string("ui_print ") + c.refused + "\n"), std::string::npos)
          << r.pipe;
    } else {
      EXPECT_EQ(r.pipe.find("refused"), std::string::npos) << r.pipe;
    }
    EXPECT_TRUE(m.system() == m.old_system);
    EXPECT_EQ(m.status(), "COMP");
  }
  // One image missing of two is skipped; the other is written and the run succeeds.
  program_machine m({{"/dev/block/system", "crital", "/system", "emmc", "system.img", "system"},
                     {"/dev/block/extra", "retry", "/extra", "emmc", "extra.img", "extra"}},
                    "system.img,extra.img");
  m.device("/dev/block/system");
  m.device("/dev/block/extra");
  fixtures::write_tar(m.archive, {{"extra.img", "extra data"}});
  auto r = run_program(m.root(), m.args(""));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(m.at("/dev/block/extra")), "extra data");
  EXPECT_EQ(r.pipe.find("No image of the update"), std::string::npos) << r.pipe;
}

// A 40-byte sparse image whose one don't-care chunk asks for 16 TiB, and one whose header asks
// for more than the device holds: refused before the device is written (the header before the
// run writes anything, the chunk when the expansion reaches it).
TEST(Program, SparseImageAskingForMoreThanItsTotalIsRefusedBeforeItsFirstWrite) {
  const struct {
    const char* name;
    std::string image;
    const char* message;
    int status;
    const char* user_message;
  } cases[] = {
      {"chunk past the header's total",
       fixtures::sparse_writer().dont_care(0xFFFFFFFF).total_blocks(1).checksum(0).image(),
       "chunk 0 of 4294967295 blocks runs past the image's 1 blocks", 1,
       "ui_print Failed to write image 'system.img'."},
      {"header's total past the device",
       fixtures::sparse_writer().dont_care(0xFFFFFFFF).checksum(0).image(),
       "(17592186040320 bytes) does not fit '/dev/block/system' (65536 bytes)", 2,
       "ui_print Image 'system.img' is larger than its partition: nothing was written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.image.size(), 40u);
    system_machine m({"action_command=ext4"});
    fixtures::write_tar(m.archive, {{"system.img", c.image}});
    auto r = run_program(m.root(), m.args(""));
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(m.system() == m.old_system) << "the device was written";
    EXPECT_EQ(m.status(), "COMP") << "nothing was written: the status is as it was";
    EXPECT_NE(r.pipe.find(c.user_message), std::string::npos) << r.pipe;
  }
}

TEST(Program, ImagesBeyondFourGiB) {
  program_machine m({{"/dev/block/big", "retry", "/big", "emmc", "big.img", "big", "", {}},
                     {"/dev/block/tail", "retry", "/tail", "emmc", "tail.img", "tail", "", {}}},
                    "big.img,tail.img", 3,
                    600);  // one watchdog period per image: 4 GiB take minutes under an emulator
  const uint64_t big = (4ull << 30) + 8192 + 5;
  m.device("/dev/block/big");
  m.device("/dev/block/tail");
  // Holes of a memory file system read back without filling the page cache: much faster.
  char shm[] = "/dev/shm/tolvu4img-XXXXXX";
  std::string folder = mkdtemp(shm) ? shm : "";
  if (!folder.empty()) m.archive = folder + "/images.tar";
  fixtures::write_tar(m.archive, {{"big.img", "", '0', true, big}, {"tail.img", "after the hole"}});
  auto r = run_program(m.root(), m.args(""));
  if (!folder.empty()) std::filesystem::remove_all(folder);
  EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  EXPECT_EQ(std::filesystem::file_size(m.at("/dev/block/big")), big);
  EXPECT_EQ(slurp(m.at("/dev/block/tail")), "after the hole");
}

}  // namespace
}  // namespace tolvu
