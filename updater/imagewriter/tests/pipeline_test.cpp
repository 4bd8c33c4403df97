// The stage pipeline: pass-through copy with its limit, progress lines, deciphering, and the
// ends of input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "fixture_writers.h"
#include "pipeline.h"
#include "recovery_pipe.h"
#include "test_support.h"
#include "tolvu4img.h"
#include "watchdog.h"

namespace tolvu {
namespace {

using testsupport::slurp;
using testsupport::spit;

// One 16-byte key serves both sides: the fixtures encipher with it and the stages get it for
// deciphering, so a case fails if the two ever differ.
const uint8_t kPipelineKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xf0, 0xe0, 0xd0, 0xc0, 0xb0, 0xa0};

// Byte i is seed + i * 31 modulo 256, so seed 1 gives 1, 32, 63. As 31 is odd, the pattern repeats
// only after 256 bytes, and data shifted by fewer bytes than that compares unequal.
std::string bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 31);
  return s;
}

// Captures the recovery lines of one test.
struct recovery_capture {
  FILE* f = tmpfile();
  recovery_capture() {
    set_recovery_stream_for_testing(f);
    // The progress state outlives a test, so it starts afresh here; otherwise the total and counts
    // of an earlier test would change the lines captured.
    progress() = progress_state();
  }
  // The stream is detached before it is closed, so that no later recovery line goes to a closed
  // FILE.
  ~recovery_capture() {
    set_recovery_stream_for_testing(nullptr);
    fclose(f);
  }
  // Reads from the start on each call and leaves the position at the end, so later lines are
  // appended and a second call returns the earlier lines as well.
  std::string text() {
    fflush(f);
    rewind(f);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
  }
};

TEST(WriteByPass, LimitAndWriteErrorsFail) {
  kq::testing::TempDir dir;
  spit(dir.file("in"), bytes(1500, 1));
  int in = open(dir.file("in").c_str(), O_RDONLY);
  int out = open(dir.file("out").c_str(), O_WRONLY | O_CREAT, 0600);
  std::vector<uint8_t> buf(512);
  testing::internal::CaptureStderr();
  // With 512-byte buffers the second one brings the count to 1024, past the limit of 1000. The
  // message gives that count, yet the file holds exactly 1000 bytes: 512 from the first buffer and
  // 488 from the second.
  EXPECT_EQ(write_by_pass(in, out, buf.data(), buf.size(), nullptr, 1000, "output"), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("output :: over size.....disk size : 1000, written : 1024"), std::string::npos)
      << err;
  EXPECT_EQ(slurp(dir.file("out")), bytes(1500, 1).substr(0, 1000));
  close(out);
  // An output that refuses writes.
  lseek(in, 0, SEEK_SET);
  int ro = open(dir.file("out").c_str(), O_RDONLY);
  testing::internal::CaptureStderr();
  // A limit of 0 means no limit, so this failure can come only from the write to the read-only
  // descriptor.
  EXPECT_EQ(write_by_pass(in, ro, buf.data(), buf.size(), nullptr, 0, "output"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("failed write"), std::string::npos);
  close(ro);
  close(in);
}

TEST(Progress, LinesEveryFourMiBAndTheFinish) {
  recovery_capture cap;
  progress().total = 20u << 20;
  for (int i = 0; i < 10; ++i) report_progress(1u << 20);
  progress_finish();
  // Each line carries a share, not a position: 0.25 of 20 MiB is the 5 MiB gathered since the line
  // before. Ten reports of 1 MiB give two such lines, and the finish sends the remaining 0.5, so
  // the shares add up to 1.
  EXPECT_EQ(cap.text(), "progress 0.250000 0\nprogress 0.250000 0\nprogress 0.500000 0\n");
  progress_reset();
  EXPECT_EQ(progress().total, 0u);
  EXPECT_NE(cap.text().find("reset_progress \nset_progress 0.000000\n"), std::string::npos);
}

struct pipeline_case {
  const char* name;
  // Chooses the stage function only; expansion also needs kKeyExt4 in the flags, just as
  // deciphering needs both archive_ciphered and kKeyChiper.
  bool ext4;
  bool archive_ciphered;
  uint32_t flags;
  std::string entry;  // plain bytes of the entry
  uint64_t disk_size;
  int want_result;
  std::string want_output;  // when the result is 0
};

// Writes `entry` as the first member of an archive and runs the pipeline from its data offset.
void run_case(const pipeline_case& c) {
  kq::testing::TempDir dir;
  std::string tar = fixtures::make_tar({{"img", c.entry}});
  // The whole archive is enciphered, header included. The data offset of 512 is a multiple of the
  // 16-byte AES block, so deciphering can start there.
  spit(dir.file("a.tar"), c.archive_ciphered ? fixtures::aes_encipher(tar, kPipelineKey) : tar);
  // The device file must exist beforehand, as it is opened without O_CREAT.
  spit(dir.file("dev"), "");
  int src = open(dir.file("a.tar").c_str(), O_RDONLY);
  lseek(src, 512, SEEK_SET);
  int dev = open(dir.file("dev").c_str(), O_WRONLY);
  volume_entry v;
  v.image = "img";
  v.tag = "img";
  v.disk_size = c.disk_size;
  v.policy_record.flags = c.flags;
  v.policy_record.buffer_size = 4096;
  recovery_capture cap;
  testing::internal::CaptureStderr();
  int r = c.ext4 ? write_image2ext4(src, dev, &v, c.archive_ciphered, kPipelineKey, c.entry.size())
                 : write_image2emmc(src, dev, &v, c.archive_ciphered, kPipelineKey, c.entry.size());
  std::string err = testing::internal::GetCapturedStderr();
  close(src);
  close(dev);
  EXPECT_EQ(r, c.want_result) << c.name << "\n" << err;
  if (c.want_result == 0) {
    // Compared inside EXPECT_TRUE so that a mismatch prints the case name and not kilobytes of
    // binary data.
    EXPECT_TRUE(slurp(dir.file("dev")) == c.want_output) << c.name;
  }
}

TEST(Pipeline, StagesDecipherExpandAndLimit) {
  std::string hundred = bytes(100, 3);
  std::string big = bytes(3 * 4096 + 77, 5);
  std::string sparse_plain = bytes(8192, 7);
  std::string sparse = fixtures::sparse_writer(4096).raw(sparse_plain).dont_care(2).image();
  // The two don't-care blocks of 4096 bytes must read back as 8192 zeros, which makes the expanded
  // image 16384 bytes long.
  std::string expanded = sparse_plain + std::string(8192, '\0');
  // Must match the archive run_case builds, member name included, since one case expects its raw
  // cipher bytes from offset 512.
  std::string cipher_tar =
      fixtures::aes_encipher(fixtures::make_tar({{"img", hundred}}), kPipelineKey);
  // Result 1 is a failure during the work and 2 an input that is no sparse image. The damaged case
  // keeps the 28-byte file header and replaces the 12-byte chunk header after it, so it gets past
  // the first check and fails with 1.
  const pipeline_case cases[] = {
      {"entry of 100 bytes: exactly 100 written", false, false, 0, hundred, 0, 0, hundred},
      {"entry of 0 bytes", false, false, 0, "", 0, 0, ""},
      {"plain archive with chiper flag: not deciphered", false, false, kKeyChiper, hundred, 0, 0,
       hundred},
      {"enciphered, chiper: deciphered to the entry size", false, true, kKeyChiper, hundred, 0, 0,
       hundred},
      {"enciphered, several buffers", false, true, kKeyChiper, big, 0, 0, big},
      {"enciphered without chiper flag: bytes unchanged", false, true, 0, hundred, 0, 0,
       cipher_tar.substr(512, 100)},
      {"sparse stage without ext4 flag: passed through", true, false, 0, sparse, 0, 0, sparse},
      {"sparse expanded", true, false, kKeyExt4, sparse, 0, 0, expanded},
      {"sparse, enciphered", true, true, kKeyExt4 | kKeyChiper, sparse, 0, 0, expanded},
      {"sparse with trailing bytes", true, false, kKeyExt4, sparse + std::string(70000, 'x'), 0, 0,
       expanded},
      {"sparse damaged", true, false, kKeyExt4, sparse.substr(0, 28) + std::string(12, '\x7f'), 0,
       1, ""},
      {"not a sparse image", true, false, kKeyExt4, hundred, 0, 2, ""},
      {"device smaller than the image", false, false, 0, big, 4096, 1, ""},
      {"device exactly the image size", false, false, 0, big, big.size(), 0, big},
  };
  for (const auto& c : cases) run_case(c);
}

TEST(Pipeline, ArchiveEndingInsideTheEntryFails) {
  kq::testing::TempDir dir;
  spit(dir.file("short"), bytes(1000, 1));
  spit(dir.file("dev"), "");
  int src = open(dir.file("short").c_str(), O_RDONLY);
  int dev = open(dir.file("dev").c_str(), O_WRONLY);
  volume_entry v;
  v.image = v.tag = "img";
  recovery_capture cap;
  testing::internal::CaptureStderr();
  // The file has no tar header and is read from offset 0: 1000 of the 5000 bytes announced are
  // there, hence the 4000 in the message.
  EXPECT_EQ(write_image2emmc(src, dev, &v, 0, kPipelineKey, 5000), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("archive ends 4000 bytes before the end"),
            std::string::npos);
  close(src);
  close(dev);
}

// Enciphered input from a descriptor whose length the listing could not check (a pipe here) that
// ends inside the entry's last AES block: the stage fails rather than guess the missing bytes.
TEST(Pipeline, EncipheredInputEndingInsideTheLastBlockFails) {
  kq::testing::TempDir dir;
  const std::string entry = bytes(995, 9);
  // 995 bytes are 62 whole blocks (992 bytes) and 3 bytes of the next, which cannot be deciphered
  // without its other 13.
  const std::string cipher =
      fixtures::aes_encipher(fixtures::make_tar({{"img", entry}}), kPipelineKey).substr(512, 995);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(write(p[1], cipher.data(), cipher.size()), static_cast<ssize_t>(cipher.size()));
  // Closing the write end makes the reader see the end of input; left open, the stage would wait
  // for more.
  close(p[1]);
  spit(dir.file("dev"), "");
  int dev = open(dir.file("dev").c_str(), O_WRONLY);
  volume_entry v;
  v.image = v.tag = "img";
  v.policy_record.flags = kKeyChiper;
  v.policy_record.buffer_size = 4096;
  recovery_capture cap;
  testing::internal::CaptureStderr();
  EXPECT_EQ(write_image2emmc(p[0], dev, &v, 1, kPipelineKey, entry.size()), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("archive ends inside the last block of 'img'"), std::string::npos) << err;
  close(p[0]);
  close(dev);
  // Whatever was written is the entry's own bytes: nothing is made up for the missing ones.
  const std::string out = slurp(dir.file("dev"));
  // At most the 62 whole blocks may come out; fewer is accepted too, as long as they are a prefix
  // of the entry.
  EXPECT_LE(out.size(), 992u);
  EXPECT_EQ(entry.compare(0, out.size(), out), 0);
}

// Input that never arrives: the watchdog ends the process with status 2.
void stalled_write(int seconds) {
  // Installed before the watchdog starts: an unhandled SIGINT would end the process by signal,
  // which ExitedWithCode(2) does not accept.
  install_sigint_handler();
  // The write end stays open in this process, so the read blocks instead of reporting the end of
  // input.
  int p[2];
  if (pipe(p) < 0) _exit(99);
  int dev = open("/dev/null", O_WRONLY);
  volume_entry v;
  v.image = v.tag = "img";
  start_watchdog(seconds);
  write_image2emmc(p[0], dev, &v, 0, kPipelineKey,
                   4096);  // blocks: nothing is ever written to p[1]
  // Reached only if the write returns; 0, like the 99 above for a failed pipe, differs from the
  // expected 2 and fails the test.
  _exit(0);
}

TEST(PipelineDeathTest, StalledInputEndsWithStatusTwo) {
  // This style runs the statement in a newly executed copy of the test program, not in a bare fork
  // that could inherit state from running threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(stalled_write(1), testing::ExitedWithCode(2), "Caught SIGINT");
}

}  // namespace
}  // namespace tolvu
